// Coupons repaired from their XML file: a coupon emitted but never recorded
// is tied to its sale with its emission event, or a recorded coupon gets the
// number, key and sale of the file. A key already recorded on another coupon
// row is refused, so one coupon never ends up on two rows. @Retorno is the
// coupon's key, or -1 when refused.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idCupomFiscal = u"@idCupomFiscal"_s;
const QString cdCupomFiscal = u"@cdCupomFiscal"_s;
const QString chCupomFiscal = u"@chCupomFiscal"_s;
const QString idVenda = u"@idVenda"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString dtEvento = u"@dtEvento"_s;

bool digitos(const QString& t, int minimo, int maximo) {
    static const QRegularExpression re(u"^[0-9]+$"_s);
    return t.size() >= minimo && t.size() <= maximo && re.match(t).hasMatch();
}

const QString sqlExisteVenda = u"SELECT idVenda FROM tbgVenda WHERE idVenda = :v"_s;

// The number and key as sent, when they are a coupon's; the sale locked.
bool valida(ProcContext& c, qint64 venda, const QString& numero, const QString& chave) {
    if (!digitos(numero, 1, 10) || !digitos(chave, 44, 44) || venda <= 0) return false;
    return !c.scalar(sqlExisteVenda + c.dialect().forUpdate(), {{u"v"_s, venda}}).isNull();
}

const QString sqlChaveEmOutroCupom =
        u"SELECT 1 FROM fisCupomFiscal WHERE chCupomFiscal = :k AND idCupomFiscal <> :c"_s;

bool chaveEmOutroCupom(ProcContext& c, const QString& chave, qint64 cupom) {
    return !c.scalar(sqlChaveEmOutroCupom, {{u"k"_s, chave}, {u"c"_s, cupom}}).isNull();
}

const QString sqlAgora = u"SELECT "_s;
const QString sqlInsereCupom =
        u"INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, idVenda, "
        "idStatusCupomFiscal, flCancelado, idUsuario, dtRegistro, dtEmissao) "
        "VALUES (:n, :k, :v, 1, 0, :u, ivelo_now(), :d) RETURNING idCupomFiscal"_s;
const QString sqlInsereEventoEmitido =
        u"INSERT INTO fisEventoCupomFiscal (idCupomFiscal, idTipoEvento, dsEvento, idUsuario, "
        "dtEvento) VALUES (:c, 1, 'Cupom fiscal emitido', :u, :d)"_s;

void SPIfisCupomFiscal_IMPORTACAO(ProcContext& c) {
    const QString numero = texto(c, cdCupomFiscal);
    const QString k = texto(c, chCupomFiscal);
    const qint64 venda = chave(c, idVenda);
    if (!valida(c, venda, numero, k) || chaveEmOutroCupom(c, k, 0)) {
        c.setRetorno(-1);
        return;
    }
    const QVariant quando =
            c.isNull(dtEvento) ? c.scalar(sqlAgora + c.dialect().now()) : c.in(dtEvento);
    const db::Params v{{u"n"_s, numero},
                       {u"k"_s, k},
                       {u"v"_s, venda},
                       {u"u"_s, chaveOuNula(c, idUsuario)},
                       {u"d"_s, quando}};
    const qint64 id = c.exec(sqlInsereCupom, v).cell(0, 0).toLongLong();
    c.exec(sqlInsereEventoEmitido, v, {{u"c"_s, id}});
    c.out(idCupomFiscal, id);
    c.setRetorno(id);
}

const QString sqlAlteraCupom =
        u"UPDATE fisCupomFiscal SET cdCupomFiscal = :n, chCupomFiscal = :k, idVenda = :v "
        "WHERE idCupomFiscal = :c"_s;

void spufisCupomFiscal_IMPORTACAO(ProcContext& c) {
    const qint64 cupom = chave(c, idCupomFiscal);
    const QString numero = texto(c, cdCupomFiscal);
    const QString k = texto(c, chCupomFiscal);
    const qint64 venda = chave(c, idVenda);
    if (cupom <= 0 || !valida(c, venda, numero, k) || chaveEmOutroCupom(c, k, cupom)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlAlteraCupom,
                            {{u"n"_s, numero}, {u"k"_s, k}, {u"v"_s, venda}, {u"c"_s, cupom}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? cupom : -1);
}

} // namespace

void registerFisCupomImportacao() {
    db::ProcRegistry::add(
            u"SPIfisCupomFiscal_IMPORTACAO"_s,
            {idCupomFiscal, cdCupomFiscal, chCupomFiscal, idVenda, idUsuario, dtEvento},
            SPIfisCupomFiscal_IMPORTACAO);
    db::ProcRegistry::add(u"spufisCupomFiscal_IMPORTACAO"_s,
                          {idCupomFiscal, cdCupomFiscal, chCupomFiscal, idVenda},
                          spufisCupomFiscal_IMPORTACAO);
}

} // namespace database
