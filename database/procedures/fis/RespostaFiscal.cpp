// The card-payment integrator's records. The integrator's answer to a fiscal answer: one row per announced payment
// and coupon. Recording the same answer twice (a retry after a lost reply)
// keeps the first row and returns its key; @Retorno is -1 when the payment
// or the coupon does not exist.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString nnProtocolo = u"@nnProtocolo"_s;
const QString cdRetorno = u"@cdRetorno"_s;
const QString idCupomFiscal = u"@idCupomFiscal"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString idEnvioPagamento = u"@idEnvioPagamento"_s;
const QString idVendaFormaPagamento = u"@idVendaFormaPagamento"_s;
const QString qtParcela = u"@qtParcela"_s;
const QString vlParcela = u"@vlParcela"_s;
const QString cdAutorizacao = u"@cdAutorizacao"_s;
const QString cdNSU = u"@cdNSU"_s;

const QString sqlExisteEnvioECupom = u"SELECT 1 FROM fisEnvioPagamento E, fisCupomFiscal C "
                                     "WHERE E.idEnvioPagamento = :e AND C.idCupomFiscal = :c"_s;
const QString sqlRespostaExistente =
        u"SELECT idRespostaFiscal FROM fisRespostaFiscal WHERE idEnvioPagamento = :e AND "
        "idCupomFiscal = :c"_s;
const QString sqlInsereRespostaFiscal =
        u"INSERT INTO fisRespostaFiscal (nnProtocolo, cdRetorno, idCupomFiscal, idUsuario, "
        "idEnvioPagamento, dtRegistro) VALUES (:p, :r, :c, :u, :e, ivelo_now()) "
        "RETURNING idRespostaFiscal"_s;

void SPIfisRespostaFiscal(ProcContext& c) {
    const qint64 envio = chave(c, idEnvioPagamento);
    const qint64 cupom = chave(c, idCupomFiscal);
    const bool existem =
            envio > 0 && cupom > 0 &&
            !c.scalar(sqlExisteEnvioECupom, {{u"e"_s, envio}, {u"c"_s, cupom}}).isNull();
    if (!existem) {
        c.setRetorno(-1);
        return;
    }
    const QVariant anterior = c.scalar(sqlRespostaExistente, {{u"e"_s, envio}, {u"c"_s, cupom}});
    if (!anterior.isNull()) {
        c.setRetorno(anterior);
        return;
    }
    // The peer's texts are cut to their columns: the answer was already
    // accepted by the integrator and must be recorded whole or not at all.
    const qint64 id = c.exec(sqlInsereRespostaFiscal, {{u"p"_s, texto(c, nnProtocolo).left(30)},
                                                       {u"r"_s, texto(c, cdRetorno).left(50)},
                                                       {u"c"_s, cupom},
                                                       {u"u"_s, chaveOuNula(c, idUsuario)},
                                                       {u"e"_s, envio}})
                              .cell(0, 0)
                              .toLongLong();
    c.setRetorno(id);
}

const QString sqlLeLinha =
        u"SELECT qtParcela, vlParcela, flGeradoParcela FROM tbgVendaFormaPagamento "
        "WHERE idVendaFormaPagamento = :l"_s;
const QString sqlAlteraLinha =
        u"UPDATE tbgVendaFormaPagamento SET qtParcela = :n, vlParcela = :v, cdAutorizacao = :a, "
        "cdNSU = :s WHERE idVendaFormaPagamento = :l"_s;

// What the payment integrator's terminal answered for a card payment
// line: its authorisation code and NSU (both required) and the
// instalments it was paid in. The instalments change only while the
// line's invoices do not exist yet (at most 12, of a positive value).
// 1, or -1.
void SPUtbgVendaFormaPagamento_Integrador(ProcContext& c) {
    const qint64 linha = chave(c, idVendaFormaPagamento);
    const qint64 n = c.isNull(qtParcela) ? 0 : c.inInt(qtParcela);
    const Currency valor = Currency::fromVariant(c.in(vlParcela)).roundedToCents();
    const QString autorizacao = texto(c, cdAutorizacao).left(50);
    const QString nsu = texto(c, cdNSU).left(50);
    const db::ResultSet atual = c.exec(sqlLeLinha + c.dialect().forUpdate(), {{u"l"_s, linha}});
    if (n < 1 || n > 12 || valor <= Currency() || autorizacao.isEmpty() || nsu.isEmpty() ||
        atual.rowCount() != 1) {
        c.setRetorno(-1);
        return;
    }
    const bool mudaParcelas = atual.cell(0, 0).toLongLong() != n ||
                              Currency::fromVariant(atual.cell(0, 1)).roundedToCents() != valor;
    if (mudaParcelas && atual.cell(0, 2).toInt() != 0) {
        c.setRetorno(-1);
        return;
    }
    const qint64 feitas = c.exec(sqlAlteraLinha, {{u"n"_s, n},
                                                  {u"v"_s, valor.toVariant()},
                                                  {u"a"_s, autorizacao},
                                                  {u"s"_s, nsu},
                                                  {u"l"_s, linha}})
                                  .rowsAffected;
    c.setRetorno(feitas == 1 ? 1 : -1);
}

} // namespace

void registerFisRespostaFiscal() {
    db::ProcRegistry::add(u"SPIfisRespostaFiscal"_s,
                          {nnProtocolo, cdRetorno, idCupomFiscal, idUsuario, idEnvioPagamento},
                          SPIfisRespostaFiscal);
    db::ProcRegistry::add(u"SPUtbgVendaFormaPagamento_Integrador"_s,
                          {idVendaFormaPagamento, qtParcela, vlParcela, cdAutorizacao, cdNSU},
                          SPUtbgVendaFormaPagamento_Integrador);
}

} // namespace database
