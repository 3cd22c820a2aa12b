// The deletion of a sale's unpaid instalment from the sale form.
#include "Recebiveis.h"
#include "database/Procedures.h"

namespace database {

void registerFinExclusaoFaturaVenda() {
    using db::ProcContext;
    // Marks an instalment of a sale as deleted, only while it is still open:
    // the update itself re-checks it, so an instalment posted meanwhile on
    // another workstation is kept. 1, or -1 when it was paid or is gone.
    // Deleting the sale's last live one makes its payment lines not
    // generated again.
    db::ProcRegistry::add(QStringLiteral("SPDtbgFatura3"), {QStringLiteral("@idFatura"), QStringLiteral("@nmLoginConectado")},
        [](ProcContext& c) {
            const QVariant id = c.in(QStringLiteral("@idFatura"));
            if (id.isNull() || id.toLongLong() <= 0) return c.setRetorno(-1);
            recebiveis::AtuaComo(c, c.inText(QStringLiteral("@nmLoginConectado")));
            const qint64 n = c.exec(QStringLiteral("UPDATE tbgFatura SET flExcluida = 1 WHERE idFatura = :f AND idVenda IS NOT NULL "
                                                   "AND vlPago IS NULL AND flExcluida = 0"),
                                    {{QStringLiteral("f"), id.toLongLong()}})
                                 .rowsAffected;
            if (n != 1) return c.setRetorno(-1);
            // The last live instalment gone, the sale's payment lines can be
            // generated again (in this same transaction, so a failure keeps both).
            c.exec(QStringLiteral("UPDATE tbgVendaFormaPagamento SET flGeradoParcela = 0 WHERE idVenda = "
                                  "(SELECT idVenda FROM tbgFatura WHERE idFatura = :f) AND NOT EXISTS "
                                  "(SELECT 1 FROM tbgFatura F WHERE F.idVenda = tbgVendaFormaPagamento.idVenda AND F.flExcluida = 0)"),
                   {{QStringLiteral("f"), id.toLongLong()}});
            c.setRetorno(1);
        });
}

} // namespace database
