// The payment lines of a sale. A line is checked again here against the
// sale's products and the lines it already has, so no workstation pays a sale
// beyond its total; a line of store credit takes its amount from the sale
// that holds the credit in the same transaction, by a decrement that only
// succeeds while the credit covers it, so two workstations cannot spend one
// credit twice. Removing such a line gives the amount back.
#include "ParametrosPessoa.h"
#include "RegrasPagamentoVenda.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"
#include "platform/db/Exception.h"
#include "platform/db/ResultSet.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace venda;

// Removing a payment line.
constexpr int OperacaoRemoverPagamento = 100000085;
// Payment type of the customer's credit at the chain.
constexpr int TipoFormaCredito = 6;

const QString idVendaFormaPagamento = u"@idVendaFormaPagamento"_s;
const QString idVenda = u"@idVenda"_s;
const QString idFormaPagamento = u"@idFormaPagamento"_s;
const QString dtVencimento = u"@dtVencimento"_s;
const QString qtParcela = u"@qtParcela"_s;
const QString vlParcela = u"@vlParcela"_s;
const QString prcDesconto = u"@prcDesconto"_s;
const QString vlTaxaMaquineta = u"@vlTaxaMaquineta"_s;
const QString idMaquineta = u"@idMaquineta"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString cdAutorizacao = u"@cdAutorizacao"_s;
const QString cdNSU = u"@cdNSU"_s;
const QString idVendaCredito = u"@idVendaCredito"_s;
const QString Alteracoes = u"@Alteracoes"_s;

const QString sqlClienteDaVenda = u"SELECT idPessoa FROM tbgVenda WHERE idVenda = :v"_s;

// The customer of the sale, its row locked so the sale's lines change one
// writer at a time; 0 when there is no such sale.
qint64 clienteDaVendaBloqueada(ProcContext& c, qint64 venda) {
    return c.scalar(sqlClienteDaVenda + c.dialect().forUpdate(), {{u"v"_s, venda}}).toLongLong();
}

const QString sqlTotalDosProdutos = u"SELECT COALESCE(SUM(qtProduto * vlVenda - vlDesconto), 0) "
                                    "FROM tbgVendaProduto WHERE idVenda = :v"_s;
const QString sqlLinhasDePagamento = u"SELECT qtParcela, vlParcela FROM tbgVendaFormaPagamento "
                                     "WHERE idVenda = :v"_s;

// What the sale still has to be paid: its products' total less its lines.
Currency restanteDaVenda(ProcContext& c, qint64 venda) {
    const Currency total = Currency::fromVariant(c.scalar(sqlTotalDosProdutos, {{u"v"_s, venda}}));
    const db::ResultSet linhas = c.exec(sqlLinhasDePagamento, {{u"v"_s, venda}});
    Currency informado;
    for (int i = 0; i < linhas.rowCount(); ++i)
        informado += TotalLinhaPagamento(linhas.cell(i, 0).toLongLong(),
                                         Currency::fromVariant(linhas.cell(i, 1)));
    return total.roundedToCents() - informado;
}

// A text of at most 50 characters, trimmed; Null when blank.
QVariant codigo(const ProcContext& c, const QString& param) {
    const QString t = texto(c, param).left(50);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

const QString sqlCreditoDaVenda =
        u"SELECT vlCredito FROM tbgVenda WHERE idVenda = :c AND idPessoa = :p"_s;
const QString sqlExisteMaquineta =
        u"SELECT 1 FROM finMaquineta WHERE idMaquineta = :m AND idRede = :r AND flDesativada = 0"_s;

// The line as the payment rules see it, from the method's row (type of
// sale, type of method, NSU required, network).
PagamentoVenda pagamentoDaLinha(ProcContext& c, qint64 venda, qint64 cliente,
                                const db::ResultSet& forma) {
    PagamentoVenda p;
    p.tipoVenda = forma.cell(0, 0).toInt();
    p.qtParcela = static_cast<int>(chave(c, qtParcela));
    const Currency parcela = Currency::fromVariant(c.in(vlParcela));
    p.valor = TotalLinhaPagamento(p.qtParcela, parcela);
    p.restante = restanteDaVenda(c, venda);
    p.credito = forma.cell(0, 1).toInt() == TipoFormaCredito;
    const qint64 vendaCredito = chave(c, idVendaCredito);
    if (p.credito)
        p.creditoDisponivel = Currency::fromVariant(
                c.scalar(sqlCreditoDaVenda, {{u"c"_s, vendaCredito}, {u"p"_s, cliente}}));
    p.exigeNSU = forma.cell(0, 2).toBool();
    p.autorizacao = texto(c, cdAutorizacao);
    p.nsu = texto(c, cdNSU);
    // A terminal of the method's network still in use.
    p.maquineta = !c.scalar(sqlExisteMaquineta,
                            {{u"m"_s, chave(c, idMaquineta)}, {u"r"_s, forma.cell(0, 3)}})
                           .isNull();
    return p;
}

// The line's discount is the method's as registered; a percentage the
// caller sends is only compared with it (it becomes the early-payment
// discount of every instalment of the line).
QVariant descontoDaForma(const ProcContext& c, const db::ResultSet& forma) {
    const Currency prcForma = Currency::fromVariant(forma.cell(0, 4));
    if (Currency::fromVariant(c.in(prcDesconto)) != prcForma)
        throw ivelo::Exception(
                u"O desconto da forma de pagamento (%1%) difere do cadastrado para a forma (%2%)."_s
                        .arg(Currency::fromVariant(c.in(prcDesconto)).toPlainString(),
                             prcForma.toPlainString()));
    return prcForma == Currency() ? QVariant() : prcForma.toVariant();
}

const QString sqlLeFormaPagamento =
        u"SELECT idTipoVenda, COALESCE(idTipoForma, 0), flHabilitaNSU, idRede, prcDesconto "
        "FROM finFormaPagamento WHERE idFormaPagamento = :f AND flDesativada = 0"_s;
const QString sqlGastaCredito =
        u"UPDATE tbgVenda SET vlCredito = vlCredito - :x WHERE idVenda = :c AND idPessoa = :p "
        "AND vlCredito >= :x"_s;
const QString sqlInsereLinha =
        u"INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, dtVencimento, "
        "qtParcela, vlParcela, prcDesconto, vlTaxaMaquineta, idMaquineta, idUsuario, "
        "cdAutorizacao, cdNSU, dtRegistro, flGeradoParcela, idVendaCredito, vlCredito) "
        "VALUES (:v, :f, :d, :q, :vp, :prc, :t, :m, :u, :a, :n, ivelo_now(), 0, :vc, :cr) "
        "RETURNING idVendaFormaPagamento"_s;

// Adds a payment line; @idVendaFormaPagamento and @Retorno give its key,
// -1 when the sale or the method is unknown, the line breaks a payment
// rule (more than the sale still owes, more than the credit it spends...)
// or the credit was spent meanwhile.
void SPItbgVendaFormaPagamento2(ProcContext& c) {
    c.out(idVendaFormaPagamento, QVariant());
    const qint64 venda = chave(c, idVenda);
    const qint64 cliente = clienteDaVendaBloqueada(c, venda);
    const db::ResultSet forma = c.exec(sqlLeFormaPagamento, {{u"f"_s, chave(c, idFormaPagamento)}});
    if (cliente == 0 || forma.rowCount() == 0) return c.setRetorno(-1);

    const PagamentoVenda p = pagamentoDaLinha(c, venda, cliente, forma);
    const qint64 vendaCredito = chave(c, idVendaCredito);
    const Currency parcela = Currency::fromVariant(c.in(vlParcela));
    if (VerificaPagamento(p) != RecusaPagamento::Nenhuma || parcela <= Currency())
        return c.setRetorno(-1);

    if (p.credito) {
        // The decrement itself decides: a credit spent meanwhile leaves no row to change.
        const qint64 n =
                c.exec(sqlGastaCredito,
                       {{u"x"_s, p.valor.toVariant()}, {u"c"_s, vendaCredito}, {u"p"_s, cliente}})
                        .rowsAffected;
        if (n != 1) return c.setRetorno(-1);
    }
    const QVariant prc = descontoDaForma(c, forma);
    const QVariant taxa =
            c.in(vlTaxaMaquineta).toDouble() <= 0 ? QVariant() : c.in(vlTaxaMaquineta);
    const qint64 id =
            c.exec(sqlInsereLinha, {{u"v"_s, venda},
                                    {u"f"_s, chave(c, idFormaPagamento)},
                                    {u"d"_s, c.in(dtVencimento)},
                                    {u"q"_s, p.qtParcela},
                                    {u"vp"_s, parcela.toVariant()},
                                    {u"prc"_s, prc},
                                    {u"t"_s, taxa},
                                    {u"m"_s, chaveOuNula(c, idMaquineta)},
                                    {u"u"_s, chaveOuNula(c, idUsuario)},
                                    {u"a"_s, codigo(c, cdAutorizacao)},
                                    {u"n"_s, codigo(c, cdNSU)},
                                    {u"vc"_s, p.credito ? QVariant(vendaCredito) : QVariant()},
                                    {u"cr"_s, p.credito ? p.valor.toVariant() : QVariant()}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(idVendaFormaPagamento, id);
    c.setRetorno(id);
}

[[noreturn]] void recusa(const QString& mensagem) { throw ivelo::Exception(mensagem); }

const QString sqlParcelasDaLinha =
        u"SELECT F.idFatura, F.vlPago, (SELECT COUNT(*) FROM finBoleto B "
        "WHERE B.idFatura = F.idFatura) FROM tbgFatura F WHERE F.idVenda = :v AND "
        "F.flExcluida = 0 AND F.idVendaFormaPagamento = :l"_s;
const QString sqlExisteParcelaSemLinha =
        u"SELECT 1 FROM tbgFatura WHERE idVenda = :v AND flExcluida = 0 AND "
        "idVendaFormaPagamento IS NULL AND idFormaPagamento = :f"_s;
const QString sqlExcluiParcelaAberta =
        u"UPDATE tbgFatura SET flExcluida = 1 WHERE idFatura = :f AND vlPago IS NULL AND "
        "flExcluida = 0"_s;

// The instalments generated from a line go with it, before any credit it
// spent is given back: none may be settled (a settled one is reversed first),
// none may carry a boleto (cancelled at the bank from the invoice list), and
// the open ones are marked deleted here, in the same transaction.
void removeParcelasDaLinha(ProcContext& c, qint64 venda, qint64 linha, bool gerada,
                           const QVariant& forma) {
    const db::ResultSet f = c.exec(sqlParcelasDaLinha, {{u"v"_s, venda}, {u"l"_s, linha}});
    if (gerada && f.rowCount() == 0 &&
        !c.scalar(sqlExisteParcelaSemLinha + db::Dialect::limit(1),
                  {{u"v"_s, venda}, {u"f"_s, forma}})
                 .isNull())
        // Instalments of this method written before lines were linked to
        // them: which are this line's cannot be told, so none is touched.
        recusa(u"As faturas desta forma de pagamento já foram geradas: exclua-as na aba "
               "Faturamento antes de remover a forma de pagamento."_s);
    for (int i = 0; i < f.rowCount(); ++i) {
        if (!f.cell(i, 1).isNull())
            recusa(u"Esta forma de pagamento tem faturas pagas: estorne-as antes de remover a forma de pagamento."_s);
        if (f.cell(i, 2).toLongLong() > 0)
            recusa(u"Esta forma de pagamento tem faturas com boleto: exclua-as na aba "
                   "Faturamento antes de remover a forma de pagamento."_s);
    }
    for (int i = 0; i < f.rowCount(); ++i)
        if (c.exec(sqlExcluiParcelaAberta, {{u"f"_s, f.cell(i, 0)}}).rowsAffected != 1)
            recusa(u"Uma fatura desta forma de pagamento foi paga por outra estação; nada foi removido."_s);
}

const QString sqlLeLinha =
        u"SELECT idVendaCredito, vlCredito, flGeradoParcela, idFormaPagamento "
        "FROM tbgVendaFormaPagamento WHERE idVendaFormaPagamento = :l AND idVenda = :v"_s;
const QString sqlExisteEnvioPagamento =
        u"SELECT 1 FROM fisEnvioPagamento WHERE idVendaFormaPagamento = :l"_s;
const QString sqlDevolveCredito = u"UPDATE tbgVenda SET vlCredito = COALESCE(vlCredito, 0) + :x "
                                  "WHERE idVenda = :c"_s;
const QString sqlExcluiLinha =
        u"DELETE FROM tbgVendaFormaPagamento WHERE idVendaFormaPagamento = :l"_s;
const QString sqlInsereVendaAlteracao =
        u"INSERT INTO tbgVendaAlteracao (idVenda, dsAlteracao, idUsuario, dtAlteracao) "
        "VALUES (:v, :d, :u, ivelo_now())"_s;

// Removes a payment line of a sale, giving back the store credit it
// spent, and records why; 1, or -1 when it is not a line of the sale, it
// was announced to the payment integrator or the user may not remove lines.
void SPDtbgVendaFormaPagamento2(ProcContext& c) {
    const qint64 venda = chave(c, idVenda);
    const qint64 linha = chave(c, idVendaFormaPagamento);
    if (clienteDaVendaBloqueada(c, venda) == 0 ||
        !UsuarioPossuiOperacao(c, chave(c, idUsuario), OperacaoRemoverPagamento))
        return c.setRetorno(-1);
    const db::ResultSet l = c.exec(sqlLeLinha, {{u"l"_s, linha}, {u"v"_s, venda}});
    if (l.rowCount() == 0) return c.setRetorno(-1);
    // A card payment announced to the payment integrator keeps its line.
    if (!c.scalar(sqlExisteEnvioPagamento, {{u"l"_s, linha}}).isNull()) return c.setRetorno(-1);
    removeParcelasDaLinha(c, venda, linha, l.cell(0, 2).toInt() != 0, l.cell(0, 3));
    if (!l.cell(0, 0).isNull()) {
        const qint64 n = c.exec(sqlDevolveCredito,
                                {{u"x"_s, Currency::fromVariant(l.cell(0, 1)).toVariant()},
                                 {u"c"_s, l.cell(0, 0)}})
                                 .rowsAffected;
        if (n != 1) return c.setRetorno(-1);
    }
    c.exec(sqlExcluiLinha, {{u"l"_s, linha}});
    c.exec(sqlInsereVendaAlteracao, {{u"v"_s, venda},
                                     {u"d"_s, texto(c, Alteracoes).left(500)},
                                     {u"u"_s, chaveOuNula(c, idUsuario)}});
    c.setRetorno(1);
}

const QString sqlLeParcelasDaLinha =
        u"SELECT qtParcela, vlParcela, flGeradoParcela FROM tbgVendaFormaPagamento "
        "WHERE idVendaFormaPagamento = :l"_s;
const QString sqlAlteraParcelasDaLinha =
        u"UPDATE tbgVendaFormaPagamento SET qtParcela = :q, vlParcela = :v "
        "WHERE idVendaFormaPagamento = :l"_s;
const QString sqlAlteraAutorizacao =
        u"UPDATE tbgVendaFormaPagamento SET cdAutorizacao = :a, cdNSU = :n "
        "WHERE idVendaFormaPagamento = :l"_s;

// The card's authorisation code and NSU of a line and, when the checkout
// gives them, its instalment count and the instalment value after the
// sale's released discount. The values may only lower what the line
// pays (never below a cent per instalment) and only before its
// instalments exist. 1, or -1 when a code is blank, there is no such
// line or the values are refused.
void SPUtbgVendaFormaPagamento(ProcContext& c) {
    const QVariant a = codigo(c, cdAutorizacao), n = codigo(c, cdNSU);
    if (a.isNull() || n.isNull()) return c.setRetorno(-1);
    const qint64 linha = chave(c, idVendaFormaPagamento);
    if (!c.isNull(qtParcela) || !c.isNull(vlParcela)) {
        const db::ResultSet l =
                c.exec(sqlLeParcelasDaLinha + c.dialect().forUpdate(), {{u"l"_s, linha}});
        if (l.rowCount() == 0) return c.setRetorno(-1);
        const qint64 qt = chave(c, qtParcela);
        const Currency parcela = Currency::fromVariant(c.in(vlParcela));
        const Currency total = TotalLinhaPagamento(qt, parcela);
        if (l.cell(0, 2).toInt() != 0 || qt < 1 || qt > MaximoParcelas || parcela <= Currency() ||
            total > TotalLinhaPagamento(l.cell(0, 0).toLongLong(),
                                        Currency::fromVariant(l.cell(0, 1))) ||
            total < Currency::fromRaw(100) * static_cast<int64_t>(qt))
            return c.setRetorno(-1);
        c.exec(sqlAlteraParcelasDaLinha,
               {{u"q"_s, qt}, {u"v"_s, parcela.toVariant()}, {u"l"_s, linha}});
    }
    const qint64 linhas =
            c.exec(sqlAlteraAutorizacao, {{u"a"_s, a}, {u"n"_s, n}, {u"l"_s, linha}}).rowsAffected;
    c.setRetorno(linhas == 1 ? 1 : -1);
}

} // namespace

void registerTbgVendaFormaPagamento() {
    db::ProcRegistry::add(u"SPItbgVendaFormaPagamento2"_s,
                          {idVendaFormaPagamento, idVenda, idFormaPagamento, dtVencimento,
                           qtParcela, vlParcela, prcDesconto, vlTaxaMaquineta, idMaquineta,
                           idUsuario, cdAutorizacao, cdNSU, idVendaCredito},
                          SPItbgVendaFormaPagamento2);
    db::ProcRegistry::add(u"SPDtbgVendaFormaPagamento2"_s,
                          {idVendaFormaPagamento, Alteracoes, idUsuario, idVenda},
                          SPDtbgVendaFormaPagamento2);
    db::ProcRegistry::add(u"SPUtbgVendaFormaPagamento"_s,
                          {idVendaFormaPagamento, cdAutorizacao, cdNSU, qtParcela, vlParcela},
                          SPUtbgVendaFormaPagamento);
}

} // namespace database
