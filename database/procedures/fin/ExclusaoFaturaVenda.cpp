// The deletion of a sale's unpaid instalment from the sale form.
#include "Recebiveis.h"
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idFatura = u"@idFatura"_s;
const QString nmLoginConectado = u"@nmLoginConectado"_s;

const QString sqlExcluiParcelaAberta =
        u"UPDATE tbgFatura SET flExcluida = 1 WHERE idFatura = :f AND idVenda IS NOT NULL AND "
        "vlPago IS NULL AND flExcluida = 0"_s;
const QString sqlLiberaLinhasDaVenda =
        u"UPDATE tbgVendaFormaPagamento SET flGeradoParcela = 0 "
        "WHERE idVenda = (SELECT idVenda FROM tbgFatura WHERE idFatura = :f) AND NOT EXISTS "
        "(SELECT 1 FROM tbgFatura F WHERE F.idVenda = tbgVendaFormaPagamento.idVenda AND "
        "F.flExcluida = 0)"_s;

// Marks an instalment of a sale as deleted, only while it is still open:
// the update itself re-checks it, so an instalment posted meanwhile on
// another workstation is kept. 1, or -1 when it was paid or is gone.
// Deleting the sale's last live one makes its payment lines not
// generated again.
void SPDtbgFatura3(ProcContext& c) {
    const QVariant id = c.in(idFatura);
    if (id.isNull() || id.toLongLong() <= 0) return c.setRetorno(-1);
    recebiveis::AtuaComo(c, c.inText(nmLoginConectado));
    const qint64 n = c.exec(sqlExcluiParcelaAberta, {{u"f"_s, id.toLongLong()}}).rowsAffected;
    if (n != 1) return c.setRetorno(-1);
    // The last live instalment gone, the sale's payment lines can be
    // generated again (in this same transaction, so a failure keeps both).
    c.exec(sqlLiberaLinhasDaVenda, {{u"f"_s, id.toLongLong()}});
    c.setRetorno(1);
}

} // namespace

void registerFinExclusaoFaturaVenda() {
    db::ProcRegistry::add(u"SPDtbgFatura3"_s, {idFatura, nmLoginConectado}, SPDtbgFatura3);
}

} // namespace database
