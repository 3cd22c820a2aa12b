// The coupons of a sale as the fiscal-manager route records them: a coupon
// with its first event in one step, and the later events (cancellation).
#include "database/Procedures.h"
#include "database/procedures/fin/Recebiveis.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;

const QString pIdCupom = QStringLiteral("@idCupomFiscal");
const QString pCdCupom = QStringLiteral("@cdCupomFiscal");
const QString pChCupom = QStringLiteral("@chCupomFiscal");
const QString pIdVenda = QStringLiteral("@idVenda");
const QString pIdUsuario = QStringLiteral("@idUsuario");
const QString pTipo = QStringLiteral("@idTipoEvento");
const QString pDsEvento = QStringLiteral("@dsEvento");
const QString pIdNota = QStringLiteral("@dsIDNota");

// The width of fisEventoCupomFiscal.dsEvento.
constexpr int TamanhoEvento = 350;

qint64 insereEvento(ProcContext& c, qint64 cupom, qint64 tipo, const QString& texto, const QVariant& usuario) {
    return c.exec(QStringLiteral("INSERT INTO fisEventoCupomFiscal (idCupomFiscal, idTipoEvento, dsEvento, idUsuario, dtEvento) "
                                 "VALUES (:c, :t, :d, :u, ivelo_now()) RETURNING idEventoCupomFiscal"),
                  {{QStringLiteral("c"), cupom},
                   {QStringLiteral("t"), tipo},
                   {QStringLiteral("d"), texto.left(TamanhoEvento)},
                   {QStringLiteral("u"), usuario}})
        .cell(0, 0)
        .toLongLong();
}
} // namespace

void registerFisCupomFiscal() {
    // A coupon the agent answered for: emitted (event 1, valid) or sent without
    // confirmation (event 7, kept as not valid). An access key belongs to one
    // coupon only, so a key already recorded is refused: it is another sale's.
    db::ProcRegistry::add(QStringLiteral("SPIfisCupomFiscal3"),
        {pIdCupom, pCdCupom, pChCupom, pIdVenda, pIdUsuario, pTipo, pDsEvento, pIdNota},
        [](ProcContext& c) {
            const qint64 venda = chave(c, pIdVenda);
            const qint64 tipo = chave(c, pTipo);
            if (tipo != 1 && tipo != 7) recebiveis::Recusa(QStringLiteral("Tipo de evento de cupom inválido: %1.").arg(tipo));
            if (c.scalar(QStringLiteral("SELECT 1 FROM tbgVenda WHERE idVenda = :v"), {{QStringLiteral("v"), venda}}).isNull())
                recebiveis::Recusa(QStringLiteral("Cupom não gravado: venda %1 inexistente.").arg(venda));
            const QString chaveAcesso = texto(c, pChCupom);
            if (!chaveAcesso.isEmpty() &&
                !c.scalar(QStringLiteral("SELECT 1 FROM fisCupomFiscal WHERE chCupomFiscal = :k"), {{QStringLiteral("k"), chaveAcesso}}).isNull())
                recebiveis::Recusa(QStringLiteral("Cupom não gravado: a chave %1 já pertence a outro cupom.").arg(chaveAcesso));
            const QVariant usuario = chaveOuNula(c, pIdUsuario);
            const qint64 id = c.exec(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, idVenda, idStatusCupomFiscal, "
                                                    "flCancelado, dsIDNota, idUsuario, dtRegistro, dtEmissao) "
                                                    "VALUES (:cd, :ch, :v, :s, 0, :n, :u, ivelo_now(), "
                                                    "CASE WHEN :s2 = 1 THEN ivelo_now() END) RETURNING idCupomFiscal"),
                                     {{QStringLiteral("cd"), textoOuNulo(c, pCdCupom)},
                                      {QStringLiteral("ch"), chaveAcesso.isEmpty() ? QVariant() : QVariant(chaveAcesso)},
                                      {QStringLiteral("v"), venda},
                                      {QStringLiteral("s"), tipo},
                                      {QStringLiteral("n"), textoOuNulo(c, pIdNota)},
                                      {QStringLiteral("u"), usuario},
                                      {QStringLiteral("s2"), tipo}})
                                  .cell(0, 0)
                                  .toLongLong();
            insereEvento(c, id, tipo, texto(c, pDsEvento), usuario);
            c.out(pIdCupom, id);
            c.setRetorno(id);
        });

    // An event of a recorded coupon. A cancellation (2) marks the coupon
    // cancelled once; a coupon cancelled already is refused.
    db::ProcRegistry::add(QStringLiteral("SPIfisEventoCupomFiscal"),
        {QStringLiteral("@idEventoCupomFiscal"), pIdCupom, pTipo, pDsEvento, pIdUsuario},
        [](ProcContext& c) {
            const qint64 cupom = chave(c, pIdCupom);
            const qint64 tipo = chave(c, pTipo);
            if (c.scalar(QStringLiteral("SELECT 1 FROM fisTipoEventoCupomFiscal WHERE idTipoEvento = :t"), {{QStringLiteral("t"), tipo}}).isNull())
                recebiveis::Recusa(QStringLiteral("Tipo de evento de cupom inválido: %1.").arg(tipo));
            if (c.scalar(QStringLiteral("SELECT 1 FROM fisCupomFiscal WHERE idCupomFiscal = :c"), {{QStringLiteral("c"), cupom}}).isNull())
                recebiveis::Recusa(QStringLiteral("Evento não gravado: cupom %1 inexistente.").arg(cupom));
            if (tipo == 2) {
                const qint64 n = c.exec(QStringLiteral("UPDATE fisCupomFiscal SET flCancelado = 1, idStatusCupomFiscal = 2 "
                                                       "WHERE idCupomFiscal = :c AND flCancelado = 0"),
                                        {{QStringLiteral("c"), cupom}})
                                     .rowsAffected;
                if (n != 1) recebiveis::Recusa(QStringLiteral("O cupom %1 já está cancelado.").arg(cupom));
            }
            const qint64 id = insereEvento(c, cupom, tipo, texto(c, pDsEvento), chaveOuNula(c, pIdUsuario));
            c.out(QStringLiteral("@idEventoCupomFiscal"), id);
            c.setRetorno(id);
        });
}

} // namespace database
