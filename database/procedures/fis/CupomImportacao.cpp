// Coupons repaired from their XML file: a coupon emitted but never recorded
// is tied to its sale with its emission event, or a recorded coupon gets the
// number, key and sale of the file. A key already recorded on another coupon
// row is refused, so one coupon never ends up on two rows. @Retorno is the
// coupon's key, or -1 when refused.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

#include <QRegularExpression>

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idCupomFiscal = QStringLiteral("@idCupomFiscal");
const QString cdCupomFiscal = QStringLiteral("@cdCupomFiscal");
const QString chCupomFiscal = QStringLiteral("@chCupomFiscal");
const QString idVenda = QStringLiteral("@idVenda");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString dtEvento = QStringLiteral("@dtEvento");

bool digitos(const QString& t, int minimo, int maximo) {
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return t.size() >= minimo && t.size() <= maximo && re.match(t).hasMatch();
}

// The number and key as sent, when they are a coupon's; the sale locked.
bool valida(ProcContext& c, qint64 venda, const QString& numero, const QString& chave) {
    if (!digitos(numero, 1, 10) || !digitos(chave, 44, 44) || venda <= 0) return false;
    return !c.scalar(QStringLiteral("SELECT idVenda FROM tbgVenda WHERE idVenda = :v") + c.dialect().forUpdate(),
                     {{QStringLiteral("v"), venda}}).isNull();
}

bool chaveEmOutroCupom(ProcContext& c, const QString& chave, qint64 cupom) {
    return !c.scalar(QStringLiteral("SELECT 1 FROM fisCupomFiscal WHERE chCupomFiscal = :k AND idCupomFiscal <> :c"),
                     {{QStringLiteral("k"), chave}, {QStringLiteral("c"), cupom}}).isNull();
}

} // namespace

void registerFisCupomImportacao() {
    db::ProcRegistry::add(QStringLiteral("SPIfisCupomFiscal_IMPORTACAO"),
                          {idCupomFiscal, cdCupomFiscal, chCupomFiscal, idVenda, idUsuario, dtEvento}, [](ProcContext& c) {
        const QString numero = texto(c, cdCupomFiscal);
        const QString k = texto(c, chCupomFiscal);
        const qint64 venda = chave(c, idVenda);
        if (!valida(c, venda, numero, k) || chaveEmOutroCupom(c, k, 0)) {
            c.setRetorno(-1);
            return;
        }
        const QVariant quando = c.isNull(dtEvento) ? c.scalar(QStringLiteral("SELECT ") + c.dialect().now()) : c.in(dtEvento);
        Valores v;
        v(QStringLiteral("n"), numero)(QStringLiteral("k"), k)(QStringLiteral("v"), venda)
         (QStringLiteral("u"), chaveOuNula(c, idUsuario))(QStringLiteral("d"), quando);
        const qint64 id = c.conn.execute(QStringLiteral(
            "INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, idVenda, idStatusCupomFiscal, flCancelado, idUsuario, "
            "dtRegistro, dtEmissao) VALUES (:n, :k, :v, 1, 0, :u, ivelo_now(), :d) RETURNING idCupomFiscal"),
            v.params()).cell(0, 0).toLongLong();
        v(QStringLiteral("c"), id);
        c.conn.execute(QStringLiteral(
            "INSERT INTO fisEventoCupomFiscal (idCupomFiscal, idTipoEvento, dsEvento, idUsuario, dtEvento) "
            "VALUES (:c, 1, 'Cupom fiscal emitido', :u, :d)"), v.params());
        c.out(idCupomFiscal, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("spufisCupomFiscal_IMPORTACAO"), {idCupomFiscal, cdCupomFiscal, chCupomFiscal, idVenda},
                          [](ProcContext& c) {
        const qint64 cupom = chave(c, idCupomFiscal);
        const QString numero = texto(c, cdCupomFiscal);
        const QString k = texto(c, chCupomFiscal);
        const qint64 venda = chave(c, idVenda);
        if (cupom <= 0 || !valida(c, venda, numero, k) || chaveEmOutroCupom(c, k, cupom)) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("UPDATE fisCupomFiscal SET cdCupomFiscal = :n, chCupomFiscal = :k, idVenda = :v "
                                               "WHERE idCupomFiscal = :c"),
                                {{QStringLiteral("n"), numero}, {QStringLiteral("k"), k}, {QStringLiteral("v"), venda},
                                 {QStringLiteral("c"), cupom}}).rowsAffected;
        c.setRetorno(n == 1 ? cupom : -1);
    });
}

} // namespace database
