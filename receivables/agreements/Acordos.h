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
    qint64 idVenda = 0; // exactly one of the two
    qint64 idDuplicata = 0;
    qint64 idFuncionario = 0;
    qint64 idUsuarioGrava = 0;
    QDate dtAcordo;
    Currency vlOriginal, vlMulta, vlDesconto;
    // Added on top of what is owed by a holder of the surcharge operation; the
    // new instalments then add up to original + interest - discount + this.
    Currency vlAcrescimo;
    QString dsObservacao;
    QString nmLogin;
    int diasQuebra = 0;             // tbgParametro row 53
    qint64 idStatusAdimplencia = 0; // the band of the sale or duplicata as listed
};

struct ParcelaAcordo {
    qint64 idFormaPagamento = 0;
    QString cdReferencia;
    QDate dtVencimento;
    Currency vlFatura;
    qint64 idLojaLanca = 0;
    Currency vlFaturaTaxa; // net of the card machine's fee; none when 0
    // Settled at once (card, finance company, cash): paid on its due date, at
    // the recording user's store, with this method.
    bool quitada = false;
    qint64 idFormaPagamentoBaixa = 0;
};

// One payment entry of a value agreement: a method, how many monthly
// instalments from the first due date, and the amount they cover (the
// typed value plus the surcharge).
struct EntradaAcordo {
    qint64 idFormaPagamento = 0;
    QString dsFormaPagamento;
    int qtForma = 1;
    Currency vlForma;
    Currency vlAcrescimo; // part of vlForma
    QDate dtVencimento;
    double vlTaxaMaquineta = 0; // percent
    int idTipoVenda = 0;
    bool flEmiteCarne = false;
};

// One new instalment as the agreement's view lists it.
struct ParcelaSimulada {
    int entrada = 0;      // index into the entries
    QString cdReferencia; // "01/03", "001/120"
    QDate dtVencimento;
    Currency vlFatura;
};

// The new instalments of the entries, in entry order: each entry split to the
// cent (the remainder on its first instalment, so they add up to vlForma),
// a month apart, numbered across all of them with the total count.
QList<ParcelaSimulada> SimulaAcordo(const QList<EntradaAcordo>& entradas);
// The instalment a simulated line writes: the machine fee taken off, and
// settled at once for methods paid on the spot.
ParcelaAcordo ParcelaDoAcordo(const EntradaAcordo& e, const ParcelaSimulada& p, qint64 idLojaLanca);

// The text of the agreement event.
inline const QString TextoEventoAcordo = QStringLiteral("Efetuado acordo financeiro com o cliente");

// Days after an agreement instalment's due date at which the agreement is
// broken (tbgParametro row 53); throws when the row is missing or empty.
int DiasQuebraAcordo(db::Connection& conn);

// Value agreement: the record, its new instalments, the replaced open ones
// excluded and the type-1 event. The new instalments must add up to the
// agreed total (original + interest - discount + surcharge) to the cent.
// Returns the agreement's key.
qint64 GravaAcordoValor(db::Connection& conn, const AcordoNovo& a,
                        const QList<ParcelaAcordo>& novas, const QList<qint64>& substituidas);

// Due-date agreement: the record, the chosen instalments linked with their new
// due dates and the type-1 event. Returns the agreement's key.
qint64 GravaAcordoVencimento(db::Connection& conn, const AcordoNovo& a,
                             const QList<QPair<qint64, QDate>>& novosVencimentos);

// Cancels an agreement; false when the database refuses it (already
// cancelled, or an instalment of it is paid).
bool CancelaAcordo(db::Connection& conn, qint64 idAcordo, bool flVenda, const QString& nmLogin);

} // namespace recebiveis
