// The deletion of a sale's unpaid instalment from the sale form.
#include "Recebiveis.h"
#include "database/Procedures.h"

namespace database {

void registerFinExclusaoFaturaVenda() {
    using db::ProcContext;
    // Marks an instalment of a sale as deleted, only while it is still open:
    // the update itself re-checks it, so an instalment posted meanwhile on
    // another workstation is kept. 1, or -1 when it was paid or is gone.
    db::ProcRegistry::add(QStringLiteral("SPDtbgFatura3"), {QStringLiteral("@idFatura"), QStringLiteral("@nmLoginConectado")},
        [](ProcContext& c) {
            const QVariant id = c.in(QStringLiteral("@idFatura"));
            if (id.isNull() || id.toLongLong() <= 0) return c.setRetorno(-1);
            recebiveis::AtuaComo(c, c.inText(QStringLiteral("@nmLoginConectado")));
            const qint64 n = c.exec(QStringLiteral("UPDATE tbgFatura SET flExcluida = 1 WHERE idFatura = :f AND idVenda IS NOT NULL "
                                                   "AND vlPago IS NULL AND flExcluida = 0"),
                                    {{QStringLiteral("f"), id.toLongLong()}})
                                 .rowsAffected;
            c.setRetorno(n == 1 ? 1 : -1);
        });
}

} // namespace database
