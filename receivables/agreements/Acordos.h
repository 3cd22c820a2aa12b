#pragma once
// Agreements as the agreement forms save and cancel them: each action in one
// transaction (joining the caller's), its event included; any refusal raises
// and nothing of the action stays.
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace recebiveis {

struct AcordoNovo {
    qint64 idVenda = 0;     // exactly one of the two
    qint64 idDuplicata = 0;
    qint64 idFuncionario = 0;
    qint64 idUsuarioGrava = 0;
    QDate dtAcordo;
    Currency vlOriginal, vlMulta, vlDesconto;
    QString dsObservacao;
    QString nmLogin;
    int diasQuebra = 0; // tbgParametro row 53
};

struct ParcelaAcordo {
    qint64 idFormaPagamento = 0;
    QString cdReferencia;
    QDate dtVencimento;
    Currency vlFatura;
    qint64 idLojaLanca = 0;
};

// The text of the agreement event.
inline const QString TextoEventoAcordo = QStringLiteral("Efetuado acordo financeiro com o cliente");

// Days after an agreement instalment's due date at which the agreement is
// broken (tbgParametro row 53); throws when the row is missing or empty.
int DiasQuebraAcordo(db::Connection& conn);

// Value agreement: the record, its new instalments, the replaced open ones
// excluded and the type-1 event. Returns the agreement's key.
qint64 GravaAcordoValor(db::Connection& conn, const AcordoNovo& a, const QList<ParcelaAcordo>& novas,
                        const QList<qint64>& substituidas);

// Due-date agreement: the record, the chosen instalments linked with their new
// due dates and the type-1 event. Returns the agreement's key.
qint64 GravaAcordoVencimento(db::Connection& conn, const AcordoNovo& a, const QList<QPair<qint64, QDate>>& novosVencimentos);

// Cancels an agreement; false when the database refuses it (already
// cancelled, or an instalment of it is paid).
bool CancelaAcordo(db::Connection& conn, qint64 idAcordo, bool flVenda, const QString& nmLogin);

} // namespace recebiveis
