// The coupons of a sale as the fiscal-manager route records them: a coupon
// with its first event in one step, and the later events (cancellation).
#include "database/Procedures.h"
#include "database/procedures/fin/Recebiveis.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;

const QString idEventoCupomFiscal = u"@idEventoCupomFiscal"_s;

const QString pIdCupom = u"@idCupomFiscal"_s;
const QString pCdCupom = u"@cdCupomFiscal"_s;
const QString pChCupom = u"@chCupomFiscal"_s;
const QString pIdVenda = u"@idVenda"_s;
const QString pIdUsuario = u"@idUsuario"_s;
const QString pTipo = u"@idTipoEvento"_s;
const QString pDsEvento = u"@dsEvento"_s;
const QString pIdNota = u"@dsIDNota"_s;

// The width of fisEventoCupomFiscal.dsEvento.
constexpr int TamanhoEvento = 350;

const QString sqlInsereEvento =
        u"INSERT INTO fisEventoCupomFiscal (idCupomFiscal, idTipoEvento, dsEvento, idUsuario, "
        "dtEvento) VALUES (:c, :t, :d, :u, ivelo_now()) RETURNING idEventoCupomFiscal"_s;

qint64 insereEvento(ProcContext& c, qint64 cupom, qint64 tipo, const QString& texto,
                    const QVariant& usuario) {
    return c.exec(sqlInsereEvento, {{u"c"_s, cupom},
                                    {u"t"_s, tipo},
                                    {u"d"_s, texto.left(TamanhoEvento)},
                                    {u"u"_s, usuario}})
            .cell(0, 0)
            .toLongLong();
}

const QString sqlExisteVenda = u"SELECT 1 FROM tbgVenda WHERE idVenda = :v"_s;
const QString sqlChaveEmUso = u"SELECT 1 FROM fisCupomFiscal WHERE chCupomFiscal = :k"_s;
const QString sqlInsereCupom =
        u"INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, idVenda, "
        "idStatusCupomFiscal, flCancelado, dsIDNota, idUsuario, dtRegistro, dtEmissao) "
        "VALUES (:cd, :ch, :v, :s, 0, :n, :u, ivelo_now(), CASE WHEN :s2 = 1 THEN ivelo_now() "
        "END) RETURNING idCupomFiscal"_s;

// A coupon the agent answered for: emitted (event 1, valid) or sent without
// confirmation (event 7, kept as not valid). An access key belongs to one
// coupon only, so a key already recorded is refused: it is another sale's.
void SPIfisCupomFiscal3(ProcContext& c) {
    const qint64 venda = chave(c, pIdVenda);
    const qint64 tipo = chave(c, pTipo);
    if (tipo != 1 && tipo != 7)
        recebiveis::Recusa(u"Tipo de evento de cupom inválido: %1."_s.arg(tipo));
    if (c.scalar(sqlExisteVenda, {{u"v"_s, venda}}).isNull())
        recebiveis::Recusa(u"Cupom não gravado: venda %1 inexistente."_s.arg(venda));
    const QString chaveAcesso = texto(c, pChCupom);
    if (!chaveAcesso.isEmpty() && !c.scalar(sqlChaveEmUso, {{u"k"_s, chaveAcesso}}).isNull())
        recebiveis::Recusa(
                u"Cupom não gravado: a chave %1 já pertence a outro cupom."_s.arg(chaveAcesso));
    const QVariant usuario = chaveOuNula(c, pIdUsuario);
    const qint64 id = c.exec(sqlInsereCupom,
                             {{u"cd"_s, textoOuNulo(c, pCdCupom)},
                              {u"ch"_s, chaveAcesso.isEmpty() ? QVariant() : QVariant(chaveAcesso)},
                              {u"v"_s, venda},
                              {u"s"_s, tipo},
                              {u"n"_s, textoOuNulo(c, pIdNota)},
                              {u"u"_s, usuario},
                              {u"s2"_s, tipo}})
                              .cell(0, 0)
                              .toLongLong();
    insereEvento(c, id, tipo, texto(c, pDsEvento), usuario);
    c.out(pIdCupom, id);
    c.setRetorno(id);
}

const QString sqlExisteTipoEvento =
        u"SELECT 1 FROM fisTipoEventoCupomFiscal WHERE idTipoEvento = :t"_s;
const QString sqlExisteCupom = u"SELECT 1 FROM fisCupomFiscal WHERE idCupomFiscal = :c"_s;
const QString sqlCancelaCupom =
        u"UPDATE fisCupomFiscal SET flCancelado = 1, idStatusCupomFiscal = 2 "
        "WHERE idCupomFiscal = :c AND flCancelado = 0"_s;

// An event of a recorded coupon. A cancellation (2) marks the coupon
// cancelled once; a coupon cancelled already is refused.
void SPIfisEventoCupomFiscal(ProcContext& c) {
    const qint64 cupom = chave(c, pIdCupom);
    const qint64 tipo = chave(c, pTipo);
    if (c.scalar(sqlExisteTipoEvento, {{u"t"_s, tipo}}).isNull())
        recebiveis::Recusa(u"Tipo de evento de cupom inválido: %1."_s.arg(tipo));
    if (c.scalar(sqlExisteCupom, {{u"c"_s, cupom}}).isNull())
        recebiveis::Recusa(u"Evento não gravado: cupom %1 inexistente."_s.arg(cupom));
    if (tipo == 2) {
        const qint64 n = c.exec(sqlCancelaCupom, {{u"c"_s, cupom}}).rowsAffected;
        if (n != 1) recebiveis::Recusa(u"O cupom %1 já está cancelado."_s.arg(cupom));
    }
    const qint64 id = insereEvento(c, cupom, tipo, texto(c, pDsEvento), chaveOuNula(c, pIdUsuario));
    c.out(idEventoCupomFiscal, id);
    c.setRetorno(id);
}

} // namespace

void registerFisCupomFiscal() {
    db::ProcRegistry::add(
            u"SPIfisCupomFiscal3"_s,
            {pIdCupom, pCdCupom, pChCupom, pIdVenda, pIdUsuario, pTipo, pDsEvento, pIdNota},
            SPIfisCupomFiscal3);
    db::ProcRegistry::add(u"SPIfisEventoCupomFiscal"_s,
                          {idEventoCupomFiscal, pIdCupom, pTipo, pDsEvento, pIdUsuario},
                          SPIfisEventoCupomFiscal);
}

} // namespace database
