/*
 * Calculates the awards earned in a period by one employee or by everyone of a function. Calcula
 * picks the award table in force on the first day and gathers rows from three queries, on product
 * lines, payments registered and instalments paid, which share the joins and the condition built
 * by credito. Payment rows carry their base as an exact fraction until Calcula applies fee and
 * percentage, so rounding happens once. Product awards are then totalled per person across all the
 * rows. Tabela and TabelaStatus only lay out finished rows for a report.
 */
#include "Premiacao.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QPair>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace premiacao {

namespace {

// Who a sale credits and which sales the report covers: the seller (the
// consultant for the home sellers), restricted to the employee or the
// function; by the store's responsible for a function paid on its stores.
struct Credito {
    // Joins for whichever query is being built; they refer to V, so tbgVenda has to be joined
    // under that alias before them.
    QString juncoes;
    QString nome;
    // Begins with AND, because it is appended to a WHERE clause that already has conditions. It
    // contains either :funcionario or :funcao, and abre binds the one that fits.
    QString condicao;
};

Credito credito(const Filtro& f) {
    // The join to U is an inner one, so a sale whose chosen column matches no user stays out of
    // the report.
    const QString pessoa = f.idFuncao == FuncaoConsultor ? u"V.idConsultor"_s : u"V.idVendedor"_s;
    Credito c;
    c.juncoes = u" JOIN tbgLoja L ON L.idLoja = V.idLoja LEFT JOIN tbgPessoa P ON P.idPessoa = "
                u"V.idPessoa "
                "JOIN vwUsuario U ON U.idUsuario = "_s +
                pessoa;
    c.nome = u"U.NomeEUsuario"_s;
    // A given employee takes precedence over the function. With porLoja the sales are those of the
    // stores the employee is responsible for, and nome remains that of the seller on the sale.
    if (f.idFuncionario > 0) {
        c.condicao = f.porLoja ? u" AND L.idResponsavel = :funcionario"_s
                               : u" AND U.idUsuario = :funcionario"_s;
    } else if (!f.porLoja) {
        c.condicao = u" AND U.idFuncao = :funcao"_s;
    } else {
        // UL is the store's responsible. The rows are named after that person, so sales by
        // different sellers of the store add up under one name.
        c.juncoes += u" JOIN vwUsuario UL ON UL.idUsuario = L.idResponsavel"_s;
        c.nome = u"UL.NomeEUsuario"_s;
        c.condicao = u" AND UL.idFuncao = :funcao"_s;
    }
    return c;
}

// Per sale: its products' total and discount, what its lines of award
// products sold for, and how many instalments its payment lines make.
const QString PremiacaoTotaisVenda =
        u" LEFT JOIN (SELECT X.idVenda, SUM(X.qtProduto * X.vlVenda) AS vlTotaProdutos, "
        u"SUM(COALESCE(X.vlDesconto, 0)) AS vlDescontoVenda "
        "FROM tbgVendaProduto X GROUP BY X.idVenda) T ON T.idVenda = V.idVenda "
        "LEFT JOIN (SELECT X.idVenda, SUM(X.qtProduto * X.vlVenda) AS vlPagoPorProduto FROM "
        "tbgVendaProduto X "
        "JOIN estProdutoLoja XL ON XL.idProdutoLoja = X.idProdutoLoja "
        "JOIN finComissaoProduto XC ON XC.idProduto = XL.idProduto AND XC.idComissao = :idComissao "
        "AND XC.dtInicio <= :ini AND XC.dtFinal >= :ini GROUP BY X.idVenda) PP ON PP.idVenda = "
        "V.idVenda "
        "LEFT JOIN (SELECT X.idVenda, SUM(X.qtParcela) AS qtTotalParcela FROM "
        "tbgVendaFormaPagamento X GROUP BY X.idVenda) QP "
        "ON QP.idVenda = V.idVenda"_s;

// Ends with a comma because each query appends the credited name next. P and L come from the joins
// in Credito.
const QString PremiacaoColunasVenda =
        u"V.idVenda, V.cdVenda, V.idLoja, V.idStatusFinanceiro AS idStatusVenda, P.nmPessoa, L.nmLoja, "_s;

// A sale with no partner plan is not one of plan 3: it takes part.
const QString PremiacaoCondicaoPagamentos =
        u" AND COALESCE(V.idConvenio, 0) <> :convenio AND V.flNaoComissiona = 0"_s;

// Takes award products by the date their line was registered. Unlike the payment queries it does
// not exclude the plan bound as :convenio, which is why abre gets false for it.
QString sqlProdutos(const Credito& c) {
    return u"SELECT "_s + PremiacaoColunasVenda + c.nome +
           u" AS NomeEUsuario, VP.qtProduto, VP.vlVenda, COALESCE(VP.vlDesconto, 0) AS "
           u"vlDescontoLinha, CP.prComissao, CP.flValor "
           "FROM tbgVendaProduto VP JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
           "JOIN finComissaoProduto CP ON CP.idProduto = PL.idProduto AND CP.idComissao = "
           ":idComissao "
           "AND CP.dtInicio <= :ini AND CP.dtFinal >= :ini "
           "JOIN tbgVenda V ON V.idVenda = VP.idVenda"_s +
           c.juncoes +
           u" WHERE VP.dtRegistro >= :ini AND VP.dtRegistro < :fimMaisUm AND V.flNaoComissiona = 0"_s +
           c.condicao + u" ORDER BY V.cdVenda, VP.idVendaProduto"_s;
}

// Payment lines by registration date. The condition on idTipoVenda and flParcelamentoAvista is the
// opposite of the one in sqlParcelas, so no payment form can be counted in both sections; a change
// to one needs the same change in the other. A form without a row in finComissaoModalidade for
// this table earns nothing and drops out.
QString sqlAVista(const Credito& c) {
    return u"SELECT "_s + PremiacaoColunasVenda + c.nome +
           u" AS NomeEUsuario, VFP.idFormaPagamento, VFP.qtParcela, VFP.vlParcela, "
           u"FP.dsFormaPagamento, FP.idTipoForma, "
           "TF.nmTipoForma, TF.cdTipoForma, CM.prComissao, T.vlTotaProdutos, T.vlDescontoVenda, "
           "PP.vlPagoPorProduto, QP.qtTotalParcela "
           "FROM tbgVendaFormaPagamento VFP JOIN finFormaPagamento FP ON FP.idFormaPagamento = "
           "VFP.idFormaPagamento "
           "LEFT JOIN finTipoFormaPagamento TF ON TF.idTipoForma = FP.idTipoForma "
           "JOIN finComissaoModalidade CM ON CM.idFormaPagamento = VFP.idFormaPagamento AND "
           "CM.idComissao = :idComissao "
           "JOIN tbgVenda V ON V.idVenda = VFP.idVenda"_s +
           c.juncoes + PremiacaoTotaisVenda +
           u" WHERE (FP.idTipoVenda = 2 OR FP.flParcelamentoAvista = 1) AND VFP.dtRegistro >= :ini AND VFP.dtRegistro < :fimMaisUm"_s +
           PremiacaoCondicaoPagamentos + c.condicao +
           u" ORDER BY V.cdVenda, VFP.idVendaFormaPagamento"_s;
}

// Live instalments only: one an agreement replaced was never paid as itself.
QString sqlParcelas(const Credito& c) {
    return u"SELECT "_s + PremiacaoColunasVenda + c.nome +
           u" AS NomeEUsuario, F.idFormaPagamento, F.vlPago, FP.dsFormaPagamento, CM.prComissao, "
           "T.vlTotaProdutos, T.vlDescontoVenda, PP.vlPagoPorProduto, QP.qtTotalParcela "
           "FROM vwFatura F JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
           "JOIN finComissaoModalidade CM ON CM.idFormaPagamento = F.idFormaPagamento AND "
           "CM.idComissao = :idComissao "
           "JOIN tbgVenda V ON V.idVenda = F.idVenda"_s +
           c.juncoes + PremiacaoTotaisVenda +
           u" WHERE FP.idTipoVenda <> 2 AND FP.flParcelamentoAvista = 0 AND F.dtPago >= :ini AND F.dtPago < :fimMaisUm"_s +
           PremiacaoCondicaoPagamentos + c.condicao + u" ORDER BY V.cdVenda, F.idFatura"_s;
}

// Binds what the three queries have in common and opens the result. The tests here must mirror
// those in credito and in the SQL, since a parameter can be bound only if the text contains it.
void abre(db::Query& q, const QString& sql, const Filtro& f, int idComissao, bool pagamentos) {
    q.SQL.setText(sql);
    q.ParamByName(u"idComissao"_s).Value = idComissao;
    q.ParamByName(u"ini"_s).Value = QDateTime(f.inicio, QTime(0, 0));
    // The upper limit is midnight of the following day and is excluded: a period ending on 31
    // January takes in payments at any hour of the 31st and none from 1 February.
    q.ParamByName(u"fimMaisUm"_s).Value = QDateTime(f.fim.addDays(1), QTime(0, 0));
    if (pagamentos) q.ParamByName(u"convenio"_s).Value = ConvenioSemPremiacao;
    if (f.idFuncionario > 0)
        q.ParamByName(u"funcionario"_s).Value = f.idFuncionario;
    else
        q.ParamByName(u"funcao"_s).Value = f.idFuncao;
    q.Open();
}

// Reduces the sale's status to two values: 3 and 4 become 0, any other becomes 1. Only rows with 1
// get a payment base in somaBase and Calcula.
int statusDaVenda(int idStatusFinanceiro) {
    return idStatusFinanceiro == 3 || idStatusFinanceiro == 4 ? 0 : 1;
}

// The columns every section reads of its sale.
Linha linhaDaVenda(const db::Query& q) {
    Linha l;
    l.NomeEUsuario = q.FieldByName(u"NomeEUsuario"_s).AsString().trimmed();
    l.nmPessoa = q.FieldByName(u"nmPessoa"_s).AsString().trimmed();
    l.nmLoja = q.FieldByName(u"nmLoja"_s).AsString().trimmed();
    l.cdVenda = q.FieldByName(u"cdVenda"_s).AsInteger();
    l.idStatus = statusDaVenda(q.FieldByName(u"idStatusVenda"_s).AsInteger());
    l.prComissao = q.FieldByName(u"prComissao"_s).AsCurrency();
    return l;
}

// What a payment of the sale pays awards on: the whole payment, or, when
// product awards already pay part of the sale, its share of what is left.
struct VendaPagamentos {
    // Can be zero or negative, when product awards and discounts cover the whole sale; the callers
    // skip the sale in that case.
    Currency restante;
    bool temProduto = false;
    // Instalments across all payment lines of the sale, used as the divisor that shares out
    // restante.
    int qtTotalParcela = 0;
};

// Reads figures of the whole sale, which are repeated on each of its payment rows and so must not
// be added up.
VendaPagamentos vendaPagamentos(const db::Query& q) {
    VendaPagamentos v;
    const Currency pagoPorProduto = q.FieldByName(u"vlPagoPorProduto"_s).AsCurrency();
    v.temProduto = pagoPorProduto > Currency();
    v.restante = Restante(q.FieldByName(u"vlTotaProdutos"_s).AsCurrency(), pagoPorProduto,
                          q.FieldByName(u"vlDescontoVenda"_s).AsCurrency());
    v.qtTotalParcela = q.FieldByName(u"qtTotalParcela"_s).AsInteger();
    return v;
}

// Rows of a payment section added up by their grouping key, in the order
// their first payment came.
class Agrupamento {
public:
    // For a known key, nova is ignored and the existing row is returned for the caller to add to.
    // The reference points into the list and may dangle after the next insertion, so it should be
    // used before calling this again.
    Linha& linha(const QString& chave, const Linha& nova) {
        const auto it = m_indice.constFind(chave);
        if (it != m_indice.constEnd()) return m_linhas[*it];
        // The size before the append is the index the new row will have. Indexes stay valid when
        // the list grows, which pointers would not.
        m_indice.insert(chave, static_cast<int>(m_linhas.size()));
        m_linhas << nova;
        return m_linhas.last();
    }
    const QList<Linha>& linhas() const { return m_linhas; }

private:
    QHash<QString, int> m_indice;
    QList<Linha> m_linhas;
};

// A base of numerador / divisor added to the row (one sale, so the same
// divisor throughout). VlPago and VlPagoComissao show the sum to four
// decimals; the fee and the award are taken on the exact sum.
void somaBase(Linha& l, Currency numerador, int64_t divisor) {
    // With equal divisors only the numerators add up: three shares of 100/3 make 300/3, exactly
    // 100, where rounded shares would give 99.9999.
    if (l.baseDivisor == divisor) {
        l.baseNumerador += numerador;
    } else {
        // Brings both fractions to a common divisor: 10/1 plus 20/3 becomes (10 x 3 + 20 x 1) / 3
        // = 50/3, shown as 16.6667.
        l.baseNumerador = l.baseNumerador * divisor + numerador * l.baseDivisor;
        l.baseDivisor *= divisor;
    }
    l.VlPago = l.baseNumerador.mulDiv(1, l.baseDivisor, 4);
    // A cancelled sale shows what was paid and earns nothing on it.
    if (l.idStatus == 1) l.VlPagoComissao = l.VlPago;
}

// Gives one row per product line, without grouping. The award is complete here in vlComissao; the
// fraction used for payments is left untouched.
QList<Linha> produtos(db::Connection& conn, const Filtro& f, const Credito& c, int idComissao) {
    db::Query q(&conn);
    abre(q, sqlProdutos(c), f, idComissao, false);
    QList<Linha> out;
    for (q.First(); !q.Eof(); q.Next()) {
        Linha l = linhaDaVenda(q);
        const bool porValor = q.FieldByName(u"flValor"_s).AsInteger() == 1;
        l.dsFormaPagamento = u"PREMIAÇÃO PRODUTO - "_s + (porValor ? u"VALOR"_s : u"PORCENTAGEM"_s);
        // The two keys stand in for a payment form, so product rows with fixed and percentage
        // awards sort as separate groups in TabelaStatus.
        l.idFormaPagamento = l.idFormaOriginal =
                porValor ? ChaveProdutoValor : ChaveProdutoPorcentagem;
        l.Qtd = q.FieldByName(u"qtProduto"_s).AsInteger();
        // Quantity times unit price less the line's discount: 3 at 50.00 with 10.00 off gives
        // 140.00.
        l.VlPago = q.FieldByName(u"vlVenda"_s).AsCurrency() * static_cast<int64_t>(l.Qtd) -
                   q.FieldByName(u"vlDescontoLinha"_s).AsCurrency();
        l.vlComissao = PremioProduto(porValor, l.prComissao, l.VlPago);
        out << l;
    }
    return out;
}

// Gives one row per sale, form and number of instalments, adding together payment lines that agree
// on the whole key.
QList<Linha> aVista(db::Connection& conn, const Filtro& f, const Credito& c, int idComissao) {
    db::Query q(&conn);
    abre(q, sqlAVista(c), f, idComissao, true);
    Agrupamento grupos;
    for (q.First(); !q.Eof(); q.Next()) {
        const VendaPagamentos venda = vendaPagamentos(q);
        // Nothing is left to award: for a sale of 300.00 whose award products sold for 300.00, the
        // payments are skipped.
        if (venda.restante <= Currency()) continue;
        Linha nova = linhaDaVenda(q);
        const int forma = q.FieldByName(u"idFormaPagamento"_s).AsInteger();
        const int tipo = q.FieldByName(u"idTipoForma"_s).AsInteger();
        const bool propria =
                forma == FormaPropria1 || forma == FormaPropria2 ||
                q.FieldByName(u"cdTipoForma"_s).AsString().trimmed() == TipoFormaProprio;
        // Forms treated as their own are shown by their name and id; the rest are shown under
        // their type. idFormaOriginal keeps the real form in both cases, because the fees are
        // looked up by it.
        nova.dsFormaPagamento =
                propria ? q.FieldByName(u"dsFormaPagamento"_s).AsString().trimmed()
                        : q.FieldByName(u"nmTipoForma"_s).AsString().trimmed().toUpper();
        nova.idFormaPagamento = propria ? forma : tipo;
        nova.idFormaOriginal = forma;
        nova.Qtd = q.FieldByName(u"qtParcela"_s).AsInteger();
        // The key covers what must not be mixed in one row. Qtd is part of it because the fee
        // depends on the number of instalments, so payments in 2 and in 3 instalments stay apart.
        // The separator keeps 1 and 23 from reading the same as 12 and 3.
        const QString chave = QStringList{q.FieldByName(u"idVenda"_s).AsString(),
                                          nova.NomeEUsuario,
                                          QString::number(forma),
                                          QString::number(tipo),
                                          nova.prComissao.toPlainString(4),
                                          q.FieldByName(u"idLoja"_s).AsString(),
                                          QString::number(nova.idStatus),
                                          QString::number(nova.Qtd)}
                                      .join(u'\x1f');
        Linha& l = grupos.linha(chave, nova);
        // Without award products the base is the amount paid, such as 3 x 100.00. Otherwise it is
        // a share of the rest: with 250.00 left and 2 of the sale's 3 instalments, 500/3, about
        // 166.67. The check on the total prevents a division by zero.
        if (!venda.temProduto)
            somaBase(l, q.FieldByName(u"vlParcela"_s).AsCurrency() * static_cast<int64_t>(nova.Qtd),
                     1);
        else if (venda.qtTotalParcela > 0)
            somaBase(l, venda.restante * static_cast<int64_t>(nova.Qtd), venda.qtTotalParcela);
    }
    return grupos.linhas();
}

// Gives one row per sale and form, counting the instalments paid within the period.
QList<Linha> parcelas(db::Connection& conn, const Filtro& f, const Credito& c, int idComissao) {
    db::Query q(&conn);
    abre(q, sqlParcelas(c), f, idComissao, true);
    Agrupamento grupos;
    for (q.First(); !q.Eof(); q.Next()) {
        const VendaPagamentos venda = vendaPagamentos(q);
        if (venda.restante <= Currency()) continue;
        Linha nova = linhaDaVenda(q);
        const int forma = q.FieldByName(u"idFormaPagamento"_s).AsInteger();
        nova.dsFormaPagamento = q.FieldByName(u"dsFormaPagamento"_s).AsString().trimmed();
        nova.idFormaPagamento = nova.idFormaOriginal = forma;
        // Qtd is left out of this key, unlike in aVista, because here it is the running count of
        // the row itself.
        const QString chave = QStringList{q.FieldByName(u"idVenda"_s).AsString(),
                                          nova.NomeEUsuario,
                                          QString::number(forma),
                                          nova.prComissao.toPlainString(4),
                                          q.FieldByName(u"idLoja"_s).AsString(),
                                          QString::number(nova.idStatus)}
                                      .join(u'\x1f');
        Linha& l = grupos.linha(chave, nova);
        // The final count, not the number agreed in the sale, is what Calcula uses to look up the
        // fee.
        l.Qtd += 1;
        // One instalment's share of what product awards leave.
        if (!venda.temProduto)
            somaBase(l, q.FieldByName(u"vlPago"_s).AsCurrency(), 1);
        else if (venda.qtTotalParcela > 0)
            somaBase(l, venda.restante, venda.qtTotalParcela);
    }
    return grupos.linhas();
}

// Loads the fees once, keyed by form and number of instalments, so that Calcula needs no query per
// row. If a pair occurs twice, the row read last wins.
QHash<QPair<int, int>, Currency> taxas(db::Connection& conn) {
    db::Query q(&conn);
    q.SQL.setText(u"SELECT idFormaPagamento, qtParcelas, vlTaxa FROM finTaxaFormaPagamento"_s);
    q.Open();
    QHash<QPair<int, int>, Currency> out;
    for (q.First(); !q.Eof(); q.Next())
        out.insert({q.FieldByName(u"idFormaPagamento"_s).AsInteger(),
                    q.FieldByName(u"qtParcelas"_s).AsInteger()},
                   q.FieldByName(u"vlTaxa"_s).AsCurrency());
    return out;
}

report::Value texto(const QString& s) { return report::Value(s); }

} // namespace

// With prComissao 5 and a line of 200.00, a fixed award pays 5.00 and a percentage award 10.00.
Currency PremioProduto(bool flValor, Currency prComissao, Currency valorLinha) {
    // A fixed award is per line sold, whatever its quantity.
    return flValor ? prComissao : valorLinha.percent(prComissao);
}

// The fee kept back, rounded to cents in one step. The base is still a numerator, so the divisor
// enters here: 600.00 over 3 at a fee of 5 gives 10.00.
Currency Retido(Currency base, Currency taxa, int64_t divisor) {
    return base.mulDiv(taxa.raw(), 100 * Currency::Scale * divisor, 2);
}

// Applies the percentage to what remains after the fee, in a single division so that only the
// result is rounded. A base of 200.00 with a fee of 5 and a percentage of 2 gives 200 x 0.95 x
// 0.02 = 3.80.
Currency ValorPremiacao(Currency base, Currency taxa, Currency percentual, int64_t divisor) {
    constexpr int64_t Cem = 100 * Currency::Scale;
    // Both rates are raw scaled integers, so each brings in one factor of Cem to divide out.
    return base.mulDiv((Cem - taxa.raw()) * percentual.raw(), Cem * Cem * divisor, 2);
}

// Sale total less award products and discounts: 500.00 with 200.00 and 50.00 leaves 250.00. The
// result is not held at zero.
Currency Restante(Currency vlTotaProdutos, Currency vlPagoPorProduto, Currency vlDesconto) {
    return vlTotaProdutos - (vlPagoPorProduto + vlDesconto);
}

// 100.00 with 1 of 3 instalments gives 33.3333. A total of zero or less returns zero instead of
// dividing.
Currency Parte(Currency restante, int qtParcelas, int qtTotalParcela) {
    if (qtTotalParcela <= 0) return {};
    return restante.mulDiv(qtParcelas, qtTotalParcela, 4);
}

int TabelaEmVigor(db::Connection& conn, int idFuncao, const QDate& inicio) {
    db::Query q(&conn);
    // One table of a function is in force on a given day (the tables'
    // procedures refuse overlapping periods).
    q.SQL.setText(u"SELECT idComissao FROM finComissao WHERE idFuncao = :f AND dtInicio <= :ini "
                  u"AND dtFinal >= :ini "
                  "ORDER BY dtInicio DESC, idComissao DESC"_s);
    q.ParamByName(u"f"_s).Value = idFuncao;
    q.ParamByName(u"ini"_s).Value = QDateTime(inicio, QTime(0, 0));
    q.Open();
    // Zero means that no table covers the day, and Calcula then returns no rows.
    return q.RecordCount() == 0 ? 0 : q.FieldByName(u"idComissao"_s).AsInteger();
}

// The table is chosen by the first day alone, so a period that runs into a later table is still
// calculated with the first.
QList<Linha> Calcula(db::Connection& conn, const Filtro& f) {
    const int idComissao = TabelaEmVigor(conn, f.idFuncao, f.inicio);
    if (idComissao == 0) return {};
    const Credito c = credito(f);
    QList<Linha> linhas = produtos(conn, f, c, idComissao);
    linhas += aVista(conn, f, c, idComissao);
    linhas += parcelas(conn, f, c, idComissao);

    const QHash<QPair<int, int>, Currency> taxa = taxas(conn);
    QHash<QString, Currency> premioProduto;
    for (Linha& l : linhas) {
        // A form and instalment count without a registered fee gets the default value, so nothing
        // is held back.
        l.vlTaxa = taxa.value({l.idFormaOriginal, l.Qtd});
        // The exact numerator is used, not the rounded VlPago. A row with status 0 gets a zero
        // base, hence no fee and no award on its payments.
        const Currency base = l.idStatus == 1 ? l.baseNumerador : Currency();
        l.vlRetido = Retido(base, l.vlTaxa, l.baseDivisor);
        l.Valor = ValorPremiacao(base, l.vlTaxa, l.prComissao, l.baseDivisor);
        premioProduto[l.NomeEUsuario] += l.vlComissao;
    }
    // Needs a second pass, because the total is known only after all rows are read. It is the
    // person's total repeated on each row: awards of 10.00 and 15.00 put 25.00 on both, so the
    // column must not be summed.
    for (Linha& l : linhas) l.vlPremiacaoProduto = premioProduto.value(l.NomeEUsuario);

    const bool porFuncionario = f.idFuncionario > 0;
    // By person and then sale, or by sale alone for a single employee. The stable sort leaves rows
    // of the same sale in the order they were gathered: products, payments, instalments.
    std::stable_sort(linhas.begin(), linhas.end(),
                     [porFuncionario](const Linha& a, const Linha& b) {
                         if (!porFuncionario && a.NomeEUsuario != b.NomeEUsuario)
                             return a.NomeEUsuario < b.NomeEUsuario;
                         return a.cdVenda < b.cdVenda;
                     });
    return linhas;
}

// Columns and values are matched by position only, so a column added or moved in one list has to
// change in the other too.
std::shared_ptr<report::TableDataSource> Tabela(const QList<Linha>& linhas, bool porFuncionario) {
    QStringList colunas{
            u"nmPessoa"_s,         u"nmLoja"_s,          u"cdVenda"_s,  u"dsFormaPagamento"_s,
            u"idFormaPagamento"_s, u"idFormaOriginal"_s, u"Qtd"_s,      u"VlPagoComissao"_s,
            u"VlPago"_s,           u"prComissao"_s,      u"idStatus"_s, u"vlComissao"_s};
    // The name comes first for one employee and otherwise after vlComissao; the row code below
    // makes the same choice.
    if (porFuncionario)
        colunas.prepend(u"NomeEUsuario"_s);
    else
        colunas << u"NomeEUsuario"_s;
    colunas << u"vlTaxa"_s << u"Valor"_s << u"vlRetido"_s << u"vlPremiacaoProduto"_s;
    auto t = std::make_shared<report::TableDataSource>(colunas);
    t->reserve(static_cast<int>(linhas.size()));
    for (const Linha& l : linhas) {
        std::vector<report::Value> r{
                texto(l.nmPessoa),  texto(l.nmLoja),   l.cdVenda,  texto(l.dsFormaPagamento),
                l.idFormaPagamento, l.idFormaOriginal, l.Qtd,      l.VlPagoComissao,
                l.VlPago,           l.prComissao,      l.idStatus, l.vlComissao};
        if (porFuncionario)
            r.insert(r.begin(), texto(l.NomeEUsuario));
        else
            r.push_back(texto(l.NomeEUsuario));
        r.insert(r.end(), {l.vlTaxa, l.Valor, l.vlRetido, l.vlPremiacaoProduto});
        t->appendRow(std::move(r));
    }
    return t;
}

std::shared_ptr<report::TableDataSource> TabelaStatus(const QList<Linha>& linhas,
                                                      bool porFuncionario, int idStatus) {
    QList<Linha> filtradas;
    for (const Linha& l : linhas)
        if (l.idStatus == idStatus) filtradas << l;
    // Sorting by form keeps the incoming order among rows of one form, so rows from Calcula remain
    // in sale order within it.
    std::stable_sort(filtradas.begin(), filtradas.end(),
                     [porFuncionario](const Linha& a, const Linha& b) {
                         if (!porFuncionario && a.NomeEUsuario != b.NomeEUsuario)
                             return a.NomeEUsuario < b.NomeEUsuario;
                         return a.idFormaPagamento < b.idFormaPagamento;
                     });
    return Tabela(filtradas, porFuncionario);
}

} // namespace premiacao
