#pragma once
// Corrections of instalments and of a sale's payment lines by direct updates:
// each change is one audited batch (the database records the acting login)
// in one transaction, refused whole when a row is not in a state the change
// allows or the user lacks the right.
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace recebiveis {

inline constexpr int OpAlterarValorFatura = 100000301;
inline constexpr int OpAlterarFormaPagamento = 100000302;

enum class CampoFatura {
    Referencia, // any instalment
    Vencimento, // open instalments only: a paid one keeps the due date it was paid against
    Pagamento,  // paid instalments only
    Valor       // open instalments only, by holders of OpAlterarValorFatura
};

// The new value of each instalment (text for a reference, a date, or money).
void AlteraFaturas(db::Connection& conn, CampoFatura campo,
                   const QList<QPair<qint64, QVariant>>& alteracoes, qint64 idUsuario,
                   const QString& nmLogin);

// New registration dates (`registro`) or first due dates of payment lines.
void AlteraPagamentos(db::Connection& conn, bool registro, const QList<qint64>& linhas,
                      const QDate& data, qint64 idUsuario, const QString& nmLogin);

// References from `inicial` ("05/12"): 05/12, 06/12 ... one per row.
QStringList NovasReferencias(const QString& inicial, int quantidade);

} // namespace recebiveis
