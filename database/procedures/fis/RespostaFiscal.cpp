// The card-payment integrator's records. The integrator's answer to a fiscal answer: one row per announced payment
// and coupon. Recording the same answer twice (a retry after a lost reply)
// keeps the first row and returns its key; @Retorno is -1 when the payment
// or the coupon does not exist.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString nnProtocolo = QStringLiteral("@nnProtocolo");
const QString cdRetorno = QStringLiteral("@cdRetorno");
const QString idCupomFiscal = QStringLiteral("@idCupomFiscal");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString idEnvioPagamento = QStringLiteral("@idEnvioPagamento");
const QString idVendaFormaPagamento = QStringLiteral("@idVendaFormaPagamento");
const QString qtParcela = QStringLiteral("@qtParcela");
const QString vlParcela = QStringLiteral("@vlParcela");
const QString cdAutorizacao = QStringLiteral("@cdAutorizacao");
const QString cdNSU = QStringLiteral("@cdNSU");

} // namespace

void registerFisRespostaFiscal() {
    db::ProcRegistry::add(QStringLiteral("SPIfisRespostaFiscal"), {nnProtocolo, cdRetorno, idCupomFiscal, idUsuario, idEnvioPagamento},
                          [](ProcContext& c) {
        const qint64 envio = chave(c, idEnvioPagamento);
        const qint64 cupom = chave(c, idCupomFiscal);
        const bool existem =
            envio > 0 && cupom > 0 &&
            !c.scalar(QStringLiteral("SELECT 1 FROM fisEnvioPagamento E, fisCupomFiscal C "
                                     "WHERE E.idEnvioPagamento = :e AND C.idCupomFiscal = :c"),
                      {{QStringLiteral("e"), envio}, {QStringLiteral("c"), cupom}}).isNull();
        if (!existem) {
            c.setRetorno(-1);
            return;
        }
        const QVariant anterior = c.scalar(QStringLiteral("SELECT idRespostaFiscal FROM fisRespostaFiscal "
                                                          "WHERE idEnvioPagamento = :e AND idCupomFiscal = :c"),
                                           {{QStringLiteral("e"), envio}, {QStringLiteral("c"), cupom}});
        if (!anterior.isNull()) {
            c.setRetorno(anterior);
            return;
        }
        // The peer's texts are cut to their columns: the answer was already
        // accepted by the integrator and must be recorded whole or not at all.
        Valores v;
        v(QStringLiteral("p"), texto(c, nnProtocolo).left(30))(QStringLiteral("r"), texto(c, cdRetorno).left(50))
         (QStringLiteral("c"), cupom)(QStringLiteral("u"), chaveOuNula(c, idUsuario))(QStringLiteral("e"), envio);
        const qint64 id = c.conn.execute(QStringLiteral(
            "INSERT INTO fisRespostaFiscal (nnProtocolo, cdRetorno, idCupomFiscal, idUsuario, idEnvioPagamento, dtRegistro) "
            "VALUES (:p, :r, :c, :u, :e, ivelo_now()) RETURNING idRespostaFiscal"), v.params()).cell(0, 0).toLongLong();
        c.setRetorno(id);
    });

    // What the payment integrator's terminal answered for a card payment
    // line: its authorisation code and NSU (both required) and the
    // instalments it was paid in. The instalments change only while the
    // line's invoices do not exist yet (at most 12, of a positive value).
    // 1, or -1.
    db::ProcRegistry::add(QStringLiteral("SPUtbgVendaFormaPagamento_Integrador"),
                          {idVendaFormaPagamento, qtParcela, vlParcela, cdAutorizacao, cdNSU}, [](ProcContext& c) {
        const qint64 linha = chave(c, idVendaFormaPagamento);
        const qint64 n = c.isNull(qtParcela) ? 0 : c.inInt(qtParcela);
        const Currency valor = Currency::fromVariant(c.in(vlParcela)).roundedToCents();
        const QString autorizacao = texto(c, cdAutorizacao).left(50);
        const QString nsu = texto(c, cdNSU).left(50);
        const db::ResultSet atual = c.exec(QStringLiteral("SELECT qtParcela, vlParcela, flGeradoParcela FROM tbgVendaFormaPagamento "
                                                          "WHERE idVendaFormaPagamento = :l") + c.dialect().forUpdate(),
                                           {{QStringLiteral("l"), linha}});
        if (n < 1 || n > 12 || valor <= Currency() || autorizacao.isEmpty() || nsu.isEmpty() || atual.rowCount() != 1) {
            c.setRetorno(-1);
            return;
        }
        const bool mudaParcelas = atual.cell(0, 0).toLongLong() != n ||
                                  Currency::fromVariant(atual.cell(0, 1)).roundedToCents() != valor;
        if (mudaParcelas && atual.cell(0, 2).toInt() != 0) {
            c.setRetorno(-1);
            return;
        }
        const qint64 feitas = c.exec(QStringLiteral("UPDATE tbgVendaFormaPagamento SET qtParcela = :n, vlParcela = :v, "
                                                    "cdAutorizacao = :a, cdNSU = :s WHERE idVendaFormaPagamento = :l"),
                                     {{QStringLiteral("n"), n}, {QStringLiteral("v"), valor.toVariant()}, {QStringLiteral("a"), autorizacao},
                                      {QStringLiteral("s"), nsu}, {QStringLiteral("l"), linha}})
                                  .rowsAffected;
        c.setRetorno(feitas == 1 ? 1 : -1);
    });
}

} // namespace database
