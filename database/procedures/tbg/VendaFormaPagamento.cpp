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

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;
using namespace venda;

// Removing a payment line.
constexpr int OperacaoRemoverPagamento = 100000085;
// Payment type of the customer's credit at the chain.
constexpr int TipoFormaCredito = 6;

const QString idVendaFormaPagamento = QStringLiteral("@idVendaFormaPagamento");
const QString idVenda = QStringLiteral("@idVenda");
const QString idFormaPagamento = QStringLiteral("@idFormaPagamento");
const QString dtVencimento = QStringLiteral("@dtVencimento");
const QString qtParcela = QStringLiteral("@qtParcela");
const QString vlParcela = QStringLiteral("@vlParcela");
const QString prcDesconto = QStringLiteral("@prcDesconto");
const QString vlTaxaMaquineta = QStringLiteral("@vlTaxaMaquineta");
const QString idMaquineta = QStringLiteral("@idMaquineta");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString cdAutorizacao = QStringLiteral("@cdAutorizacao");
const QString cdNSU = QStringLiteral("@cdNSU");
const QString idVendaCredito = QStringLiteral("@idVendaCredito");
const QString Alteracoes = QStringLiteral("@Alteracoes");

// The customer of the sale, its row locked so the sale's lines change one
// writer at a time; 0 when there is no such sale.
qint64 clienteDaVendaBloqueada(ProcContext& c, qint64 venda) {
    return c.scalar(QStringLiteral("SELECT idPessoa FROM tbgVenda WHERE idVenda = :v") + c.dialect().forUpdate(),
                    {{QStringLiteral("v"), venda}})
        .toLongLong();
}

// What the sale still has to be paid: its products' total less its lines.
Currency restanteDaVenda(ProcContext& c, qint64 venda) {
    const Currency total = Currency::fromVariant(
        c.scalar(QStringLiteral("SELECT COALESCE(SUM(qtProduto * vlVenda - vlDesconto), 0) FROM tbgVendaProduto WHERE idVenda = :v"),
                 {{QStringLiteral("v"), venda}}));
    const db::ResultSet linhas = c.exec(QStringLiteral("SELECT qtParcela, vlParcela FROM tbgVendaFormaPagamento WHERE idVenda = :v"),
                                        {{QStringLiteral("v"), venda}});
    Currency informado;
    for (int i = 0; i < linhas.rowCount(); ++i)
        informado += TotalLinhaPagamento(linhas.cell(i, 0).toLongLong(), Currency::fromVariant(linhas.cell(i, 1)));
    return total.roundedToCents() - informado;
}

// A text of at most 50 characters, trimmed; Null when blank.
QVariant codigo(const ProcContext& c, const QString& param) {
    const QString t = texto(c, param).left(50);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

void insereLinha(ProcContext& c) {
    c.out(idVendaFormaPagamento, QVariant());
    const qint64 venda = chave(c, idVenda);
    const qint64 cliente = clienteDaVendaBloqueada(c, venda);
    const db::ResultSet forma = c.exec(QStringLiteral("SELECT idTipoVenda, COALESCE(idTipoForma, 0), flHabilitaNSU, idRede, prcDesconto "
                                                      "FROM finFormaPagamento WHERE idFormaPagamento = :f AND flDesativada = 0"),
                                       {{QStringLiteral("f"), chave(c, idFormaPagamento)}});
    if (cliente == 0 || forma.rowCount() == 0) return c.setRetorno(-1);

    PagamentoVenda p;
    p.tipoVenda = forma.cell(0, 0).toInt();
    p.qtParcela = static_cast<int>(chave(c, qtParcela));
    const Currency parcela = Currency::fromVariant(c.in(vlParcela));
    p.valor = TotalLinhaPagamento(p.qtParcela, parcela);
    p.restante = restanteDaVenda(c, venda);
    p.credito = forma.cell(0, 1).toInt() == TipoFormaCredito;
    const qint64 vendaCredito = chave(c, idVendaCredito);
    if (p.credito)
        p.creditoDisponivel = Currency::fromVariant(c.scalar(
            QStringLiteral("SELECT vlCredito FROM tbgVenda WHERE idVenda = :c AND idPessoa = :p"),
            {{QStringLiteral("c"), vendaCredito}, {QStringLiteral("p"), cliente}}));
    p.exigeNSU = forma.cell(0, 2).toBool();
    p.autorizacao = texto(c, cdAutorizacao);
    p.nsu = texto(c, cdNSU);
    // A terminal of the method's network still in use.
    p.maquineta = !c.scalar(QStringLiteral("SELECT 1 FROM finMaquineta WHERE idMaquineta = :m AND idRede = :r AND flDesativada = 0"),
                            {{QStringLiteral("m"), chave(c, idMaquineta)}, {QStringLiteral("r"), forma.cell(0, 3)}})
                       .isNull();
    if (VerificaPagamento(p) != RecusaPagamento::Nenhuma || parcela <= Currency()) return c.setRetorno(-1);

    if (p.credito) {
        // The decrement itself decides: a credit spent meanwhile leaves no row to change.
        const qint64 n = c.exec(QStringLiteral("UPDATE tbgVenda SET vlCredito = vlCredito - :x "
                                               "WHERE idVenda = :c AND idPessoa = :p AND vlCredito >= :x"),
                                {{QStringLiteral("x"), p.valor.toVariant()},
                                 {QStringLiteral("c"), vendaCredito},
                                 {QStringLiteral("p"), cliente}})
                             .rowsAffected;
        if (n != 1) return c.setRetorno(-1);
    }
    // The line's discount is the method's as registered; a percentage the
    // caller sends is only compared with it (it becomes the early-payment
    // discount of every instalment of the line).
    const Currency prcForma = Currency::fromVariant(forma.cell(0, 4));
    if (Currency::fromVariant(c.in(prcDesconto)) != prcForma)
        throw ivelo::Exception(QStringLiteral("O desconto da forma de pagamento (%1%) difere do cadastrado para a forma (%2%).")
                                   .arg(Currency::fromVariant(c.in(prcDesconto)).toPlainString(), prcForma.toPlainString()));
    const QVariant prc = prcForma == Currency() ? QVariant() : prcForma.toVariant();
    const QVariant taxa = c.in(vlTaxaMaquineta).toDouble() <= 0 ? QVariant() : c.in(vlTaxaMaquineta);
    const qint64 id =
        c.exec(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, dtVencimento, qtParcela, vlParcela, "
                              "prcDesconto, vlTaxaMaquineta, idMaquineta, idUsuario, cdAutorizacao, cdNSU, dtRegistro, "
                              "flGeradoParcela, idVendaCredito, vlCredito) "
                              "VALUES (:v, :f, :d, :q, :vp, :prc, :t, :m, :u, :a, :n, ivelo_now(), 0, :vc, :cr) "
                              "RETURNING idVendaFormaPagamento"),
               {{QStringLiteral("v"), venda},
                {QStringLiteral("f"), chave(c, idFormaPagamento)},
                {QStringLiteral("d"), c.in(dtVencimento)},
                {QStringLiteral("q"), p.qtParcela},
                {QStringLiteral("vp"), parcela.toVariant()},
                {QStringLiteral("prc"), prc},
                {QStringLiteral("t"), taxa},
                {QStringLiteral("m"), chaveOuNula(c, idMaquineta)},
                {QStringLiteral("u"), chaveOuNula(c, idUsuario)},
                {QStringLiteral("a"), codigo(c, cdAutorizacao)},
                {QStringLiteral("n"), codigo(c, cdNSU)},
                {QStringLiteral("vc"), p.credito ? QVariant(vendaCredito) : QVariant()},
                {QStringLiteral("cr"), p.credito ? p.valor.toVariant() : QVariant()}})
            .cell(0, 0)
            .toLongLong();
    c.out(idVendaFormaPagamento, id);
    c.setRetorno(id);
}

[[noreturn]] void recusa(const QString& mensagem) { throw ivelo::Exception(mensagem); }

// The instalments generated from a line go with it, before any credit it
// spent is given back: none may be settled (a settled one is reversed first),
// none may carry a boleto (cancelled at the bank from the invoice list), and
// the open ones are marked deleted here, in the same transaction.
void removeParcelasDaLinha(ProcContext& c, qint64 venda, qint64 linha, bool gerada, const QVariant& forma) {
    const db::ResultSet f = c.exec(
        QStringLiteral("SELECT F.idFatura, F.vlPago, (SELECT COUNT(*) FROM finBoleto B WHERE B.idFatura = F.idFatura) "
                       "FROM tbgFatura F WHERE F.idVenda = :v AND F.flExcluida = 0 AND F.idVendaFormaPagamento = :l"),
        {{QStringLiteral("v"), venda}, {QStringLiteral("l"), linha}});
    if (gerada && f.rowCount() == 0 &&
        !c.scalar(QStringLiteral("SELECT 1 FROM tbgFatura WHERE idVenda = :v AND flExcluida = 0 AND idVendaFormaPagamento IS NULL "
                                 "AND idFormaPagamento = :f") + db::Dialect::limit(1),
                  {{QStringLiteral("v"), venda}, {QStringLiteral("f"), forma}})
             .isNull())
        // Instalments of this method written before lines were linked to
        // them: which are this line's cannot be told, so none is touched.
        recusa(QStringLiteral("As faturas desta forma de pagamento já foram geradas: exclua-as na aba Faturamento antes de "
                              "remover a forma de pagamento."));
    for (int i = 0; i < f.rowCount(); ++i) {
        if (!f.cell(i, 1).isNull())
            recusa(QStringLiteral("Esta forma de pagamento tem faturas pagas: estorne-as antes de remover a forma de pagamento."));
        if (f.cell(i, 2).toLongLong() > 0)
            recusa(QStringLiteral("Esta forma de pagamento tem faturas com boleto: exclua-as na aba Faturamento antes de "
                                  "remover a forma de pagamento."));
    }
    for (int i = 0; i < f.rowCount(); ++i)
        if (c.exec(QStringLiteral("UPDATE tbgFatura SET flExcluida = 1 WHERE idFatura = :f AND vlPago IS NULL AND flExcluida = 0"),
                   {{QStringLiteral("f"), f.cell(i, 0)}})
                .rowsAffected != 1)
            recusa(QStringLiteral("Uma fatura desta forma de pagamento foi paga por outra estação; nada foi removido."));
}

void removeLinha(ProcContext& c) {
    const qint64 venda = chave(c, idVenda);
    const qint64 linha = chave(c, idVendaFormaPagamento);
    if (clienteDaVendaBloqueada(c, venda) == 0 || !UsuarioPossuiOperacao(c, chave(c, idUsuario), OperacaoRemoverPagamento))
        return c.setRetorno(-1);
    const db::ResultSet l = c.exec(QStringLiteral("SELECT idVendaCredito, vlCredito, flGeradoParcela, idFormaPagamento "
                                                  "FROM tbgVendaFormaPagamento WHERE idVendaFormaPagamento = :l AND idVenda = :v"),
                                   {{QStringLiteral("l"), linha}, {QStringLiteral("v"), venda}});
    if (l.rowCount() == 0) return c.setRetorno(-1);
    // A card payment announced to the payment integrator keeps its line.
    if (!c.scalar(QStringLiteral("SELECT 1 FROM fisEnvioPagamento WHERE idVendaFormaPagamento = :l"), {{QStringLiteral("l"), linha}})
             .isNull())
        return c.setRetorno(-1);
    removeParcelasDaLinha(c, venda, linha, l.cell(0, 2).toInt() != 0, l.cell(0, 3));
    if (!l.cell(0, 0).isNull()) {
        const qint64 n = c.exec(QStringLiteral("UPDATE tbgVenda SET vlCredito = COALESCE(vlCredito, 0) + :x WHERE idVenda = :c"),
                                {{QStringLiteral("x"), Currency::fromVariant(l.cell(0, 1)).toVariant()}, {QStringLiteral("c"), l.cell(0, 0)}})
                             .rowsAffected;
        if (n != 1) return c.setRetorno(-1);
    }
    c.exec(QStringLiteral("DELETE FROM tbgVendaFormaPagamento WHERE idVendaFormaPagamento = :l"), {{QStringLiteral("l"), linha}});
    c.exec(QStringLiteral("INSERT INTO tbgVendaAlteracao (idVenda, dsAlteracao, idUsuario, dtAlteracao) VALUES (:v, :d, :u, ivelo_now())"),
           {{QStringLiteral("v"), venda}, {QStringLiteral("d"), texto(c, Alteracoes).left(500)}, {QStringLiteral("u"), chaveOuNula(c, idUsuario)}});
    c.setRetorno(1);
}

} // namespace

void registerTbgVendaFormaPagamento() {
    // Adds a payment line; @idVendaFormaPagamento and @Retorno give its key,
    // -1 when the sale or the method is unknown, the line breaks a payment
    // rule (more than the sale still owes, more than the credit it spends...)
    // or the credit was spent meanwhile.
    db::ProcRegistry::add(QStringLiteral("SPItbgVendaFormaPagamento2"),
                          {idVendaFormaPagamento, idVenda, idFormaPagamento, dtVencimento, qtParcela, vlParcela, prcDesconto,
                           vlTaxaMaquineta, idMaquineta, idUsuario, cdAutorizacao, cdNSU, idVendaCredito},
                          insereLinha);

    // Removes a payment line of a sale, giving back the store credit it
    // spent, and records why; 1, or -1 when it is not a line of the sale, it
    // was announced to the payment integrator or the user may not remove lines.
    db::ProcRegistry::add(QStringLiteral("SPDtbgVendaFormaPagamento2"), {idVendaFormaPagamento, Alteracoes, idUsuario, idVenda},
                          removeLinha);

    // The card's authorisation code and NSU of a line and, when the checkout
    // gives them, its instalment count and the instalment value after the
    // sale's released discount. The values may only lower what the line
    // pays (never below a cent per instalment) and only before its
    // instalments exist. 1, or -1 when a code is blank, there is no such
    // line or the values are refused.
    db::ProcRegistry::add(QStringLiteral("SPUtbgVendaFormaPagamento"), {idVendaFormaPagamento, cdAutorizacao, cdNSU, qtParcela, vlParcela},
        [](ProcContext& c) {
            const QVariant a = codigo(c, cdAutorizacao), n = codigo(c, cdNSU);
            if (a.isNull() || n.isNull()) return c.setRetorno(-1);
            const qint64 linha = chave(c, idVendaFormaPagamento);
            if (!c.isNull(qtParcela) || !c.isNull(vlParcela)) {
                const db::ResultSet l = c.exec(QStringLiteral("SELECT qtParcela, vlParcela, flGeradoParcela FROM tbgVendaFormaPagamento "
                                                              "WHERE idVendaFormaPagamento = :l") + c.dialect().forUpdate(),
                                               {{QStringLiteral("l"), linha}});
                if (l.rowCount() == 0) return c.setRetorno(-1);
                const qint64 qt = chave(c, qtParcela);
                const Currency parcela = Currency::fromVariant(c.in(vlParcela));
                const Currency total = TotalLinhaPagamento(qt, parcela);
                if (l.cell(0, 2).toInt() != 0 || qt < 1 || qt > MaximoParcelas || parcela <= Currency() ||
                    total > TotalLinhaPagamento(l.cell(0, 0).toLongLong(), Currency::fromVariant(l.cell(0, 1))) ||
                    total < Currency::fromRaw(100) * static_cast<int64_t>(qt))
                    return c.setRetorno(-1);
                c.exec(QStringLiteral("UPDATE tbgVendaFormaPagamento SET qtParcela = :q, vlParcela = :v WHERE idVendaFormaPagamento = :l"),
                       {{QStringLiteral("q"), qt}, {QStringLiteral("v"), parcela.toVariant()}, {QStringLiteral("l"), linha}});
            }
            const qint64 linhas = c.exec(QStringLiteral("UPDATE tbgVendaFormaPagamento SET cdAutorizacao = :a, cdNSU = :n "
                                                        "WHERE idVendaFormaPagamento = :l"),
                                         {{QStringLiteral("a"), a}, {QStringLiteral("n"), n}, {QStringLiteral("l"), linha}})
                                      .rowsAffected;
            c.setRetorno(linhas == 1 ? 1 : -1);
        });
}

} // namespace database
