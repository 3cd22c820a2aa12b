// The credit granted on a sale: set, changed or cleared, with who did it in
// the sale's change history.
#include "database/Procedures.h"
#include "platform/db/Currency.h"

namespace database {

void registerTbgVendaCredito() {
    using db::ProcContext;
    // @vlCredito Null clears the credit. @Retorno 1, or -1 when the sale does
    // not exist or the value is negative.
    db::ProcRegistry::add(QStringLiteral("SPUVenda_vlCredito"),
        {QStringLiteral("@idVenda"), QStringLiteral("@nmLogin"), QStringLiteral("@vlCredito")}, [](ProcContext& c) {
            const QVariant id = c.in(QStringLiteral("@idVenda"));
            const QVariant entrada = c.in(QStringLiteral("@vlCredito"));
            const Currency valor = Currency::fromVariant(entrada).roundedToCents();
            const db::ResultSet atual =
                c.exec(QStringLiteral("SELECT vlCredito FROM tbgVenda WHERE idVenda = :id") + c.dialect().forUpdate(), {{QStringLiteral("id"), id}});
            if (atual.rowCount() == 0 || valor < Currency()) {
                c.setRetorno(-1);
                return;
            }
            const QVariant novo = entrada.isNull() ? QVariant() : valor.toVariant();
            c.exec(QStringLiteral("UPDATE tbgVenda SET vlCredito = :v WHERE idVenda = :id"), {{QStringLiteral("v"), novo}, {QStringLiteral("id"), id}});
            auto texto = [](const QVariant& v) {
                return v.isNull() ? QStringLiteral("-") : Currency::fromVariant(v).roundedToCents().toPlainString(2);
            };
            c.exec(QStringLiteral("INSERT INTO tbgVendaAlteracao (idVenda, dsAlteracao, nmLoginConectado, dtAlteracao) "
                                  "VALUES (:id, :d, :l, ivelo_now())"),
                   {{QStringLiteral("id"), id},
                    {QStringLiteral("d"), QStringLiteral("vlCredito: %1 -> %2").arg(texto(atual.cell(0, 0)), texto(novo))},
                    {QStringLiteral("l"), c.inText(QStringLiteral("@nmLogin")).left(20)}});
            c.setRetorno(1);
        });
}

} // namespace database
