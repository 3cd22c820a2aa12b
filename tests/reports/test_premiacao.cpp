// The award report: what the sellers of a function earn on products, cash
// payments and paid instalments in the award month.
#include "PremiacaoTest.h"
#include "reports/premiacao/Premiacao.h"
#include "reports/premiacao/ufrmImpPremiacao.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// A row as "form|Qtd|base|paid|award %|fee %|withheld|Valor|product award|status|credited".
QString texto(const premiacao::Linha& l) {
    // The amounts are printed with two fixed decimals, so an expected row can be compared as plain
    // text and a difference of one cent shows. The sale code and the employee's product award
    // total are left out, because daVenda selects by the first and another test checks the second.
    return QStringList{l.dsFormaPagamento,
                       QString::number(l.Qtd),
                       l.VlPagoComissao.toPlainString(2),
                       l.VlPago.toPlainString(2),
                       l.prComissao.toPlainString(2),
                       l.vlTaxa.toPlainString(2),
                       l.vlRetido.toPlainString(2),
                       l.Valor.toPlainString(2),
                       l.vlComissao.toPlainString(2),
                       QString::number(l.idStatus),
                       l.NomeEUsuario}
            .join(u'|');
}

} // namespace

// Gives the tests below one set of sales, built so that a sale differs from a plain one in one
// respect at a time: instalments, product awards, discount, period edges, status, partner plan,
// consultant or store. Adding a sale, or moving a date into the period, changes the per-employee
// totals and the row order that the ordering test spells out in full.
class Premiacao : public PremiacaoTest {
protected:
    // The base SetUp must run first, since the forms, products, employees and stores used here
    // come from it. The card award is set to 3 % for the consultant's function and 1 % for the
    // manager's. Sellers show 5 % for the same form, so the percentage in a row tells which
    // function's table was applied.
    void SetUp() override {
        PremiacaoTest::SetUp();
        const int tabelaConsultor = novaTabela(fConsultor, QDate(2025, 1, 1), QDate(2025, 12, 31));
        formaNaTabela(tabelaConsultor, cartao, 3);
        const int tabelaGerente = novaTabela(fGerente, QDate(2025, 1, 1), QDate(2025, 12, 31));
        formaNaTabela(tabelaGerente, cartao, 1);

        using L = LinhaVenda;
        using P = Pagamento;
        // The payment holds a number of instalments and the amount of one, so 3 and 100 make the
        // 300.00 that the report shows as paid.
        venda(1001, lojaOutra, vendedorA, {}, {}, 1, {L{armacao, 1, 300, 0, em(1, 3)}},
              {P{cartao, 3, 100, em(10, 3)}});
        // The three lines add up to 2 x 50 + 3 x 20 + 240 = 400, the amount paid. Taking out the
        // two awarded products, 100 and 60, leaves 240 for the payment award, and 5 % of that is
        // 12.00.
        venda(1002, lojaOutra, vendedorA, {}, {}, 1,
              {L{premio, 2, 50, 0, em(1, 3)}, L{premioFixo, 3, 20, 0, em(1, 3)},
               L{armacao, 1, 240, 0, em(1, 3)}},
              {P{cartao, 1, 400, em(10, 3)}});
        // The lines come to 120 with a discount of 20, so 100 was paid. The awarded product alone
        // accounts for 100, which leaves 120 - 100 - 20 = 0 and therefore no payment row.
        venda(1003, lojaOutra, vendedorA, {}, {}, 1,
              {L{premio, 2, 50, 0, em(1, 3)}, L{armacao, 1, 20, 20, em(1, 3)}},
              {P{cartao, 1, 100, em(10, 3)}});
        const int s4 = venda(1004, lojaOutra, vendedorA, {}, {}, 1,
                             {L{armacao, 1, 300, 0, em(27, 2)}}, {P{crediario, 3, 100, em(27, 2)}});
        // Store credit earns when an instalment is paid, not when the sale is made. Of the three
        // payments, the first two fall inside the period and the third, at midnight opening the
        // 26th, is one minute too late. The row therefore counts 2 instalments and 200.00.
        parcelaPaga(s4, crediario, 100, em(1, 3));
        parcelaPaga(s4, crediario, 100, em(25, 3, 23, 59));
        parcelaPaga(s4, crediario, 100, em(26, 3, 0, 0));
        venda(1005, lojaOutra, vendedorB, {}, {}, 1, {L{armacao, 1, 100, 0, em(1, 3)}},
              {P{cartao, 1, 100, em(25, 3, 23, 59)}});
        // Each date here misses the period by as little as possible: the product line and one
        // payment come at the first minute of the 26th of March, the other payment at the last
        // minute of the 25th of February. The armacao line is dated inside the period but carries
        // no product award, so no row is expected.
        venda(1006, lojaOutra, vendedorB, {}, {}, 1,
              {L{armacao, 1, 100, 0, em(1, 3)}, L{premio, 1, 50, 0, em(26, 3, 0, 0)}},
              {P{cartao, 1, 50, em(26, 3, 0, 0)}, P{cartao, 1, 100, em(25, 2, 23, 59)}});
        // Status 3 on the sale comes out as status 0 in the report's rows. The product award stays
        // at 10 % of 50 = 5.00, while the card row keeps 200.00 as paid with a base of 0.00.
        venda(1007, lojaOutra, vendedorB, {}, {}, 3,
              {L{premio, 1, 50, 0, em(2, 3)}, L{armacao, 1, 200, 0, em(2, 3)}},
              {P{cartao, 1, 200, em(2, 3)}});
        exec(u"INSERT INTO tbgConvenio (idConvenio, nmConvenio) VALUES (3, 'CONVENIO TRES')"_s);
        // Compare with sale 1009: both name a partner plan, but under plan 3 the payment of 150
        // yields no row and only the product award of 5.00 remains.
        venda(1008, lojaOutra, vendedorB, {}, 3, 1,
              {L{premio, 1, 50, 0, em(3, 3)}, L{armacao, 1, 100, 0, em(3, 3)}},
              {P{cartao, 1, 150, em(3, 3)}});
        // Plan 42 is not inserted by this SetUp, unlike plan 3, and the sale is still expected in
        // the report with its full 80.00.
        venda(1009, lojaOutra, vendedorB, {}, 42, 1, {L{armacao, 1, 80, 0, em(3, 3)}},
              {P{cartao, 1, 80, em(3, 3)}});
        // One sale with both a seller and a consultant, so that the same payment can be read under
        // two functions: 5.00 for the seller at 5 % and 3.00 for the consultant at 3 %.
        venda(1010, lojaOutra, vendedorA, consultor, {}, 1, {L{armacao, 1, 100, 0, em(4, 3)}},
              {P{cartao, 1, 100, em(4, 3)}});
        // The only sale in the manager's store. Its seller belongs to another function, which lets
        // the by-store cases tell the store's responsible from the person who sold.
        venda(1011, lojaGerente, vendedorB, {}, {}, 1, {L{armacao, 1, 500, 0, em(5, 3)}},
              {P{cartao, 1, 500, em(5, 3)}});
    }

    // An employee id of 0 asks for the whole function. The period is the award month, from the
    // 26th of one month to the 25th of the next with both days included, and the sales above are
    // dated around those two edges.
    premiacao::Filtro filtro(int idFuncao, int idFuncionario, bool porLoja) const {
        premiacao::Filtro f;
        f.idFuncao = idFuncao;
        f.idFuncionario = idFuncionario;
        f.porLoja = porLoja;
        f.inicio = QDate(2025, 2, 26);
        f.fim = QDate(2025, 3, 25);
        return f;
    }

    // Keeps the order in which Calcula returned the rows, so the comparisons check order as well
    // as content. A sale without rows gives an empty list, which is how the cases state that it
    // takes no part.
    QStringList daVenda(const QList<premiacao::Linha>& linhas, int cdVenda) const {
        QStringList out;
        for (const premiacao::Linha& l : linhas)
            if (l.cdVenda == cdVenda) out << texto(l);
        return out;
    }
};

TEST_F(Premiacao, EachSaleEarnsAsItsTableAndItsPaymentsSay) {
    enum Relatorio { Vendedores, Ana, Consultores, GerenteGil, Gerentes };
    // A case names the report to look in, the sale, and the complete list of rows expected for it,
    // so an unexpected extra row fails just as a missing one does.
    struct Caso {
        const char* nome;
        Relatorio relatorio;
        int cdVenda;
        QStringList linhas;
    };
    const QString ana = u"ana - ANA VENDEDORA"_s, bia = u"bia - BIA VENDEDORA"_s;
    const QString cartaoTipo = u"CARTÃO DE CRÉDITO"_s;
    const Caso casos[] = {
            {"a cash payment of 3 instalments: the fee of 3 withheld, then 5 %",
             Vendedores,
             1001,
             {cartaoTipo + u"|3|300.00|300.00|5.00|2.00|6.00|14.70|0.00|1|"_s + ana}},
            {"a percentage and a fixed product award (10.00 for 3 units); the payment earns on "
             "what they leave",
             Vendedores,
             1002,
             {u"PREMIAÇÃO PRODUTO - PORCENTAGEM|2|0.00|100.00|10.00|0.00|0.00|0.00|10.00|1|"_s +
                      ana,
              u"PREMIAÇÃO PRODUTO - VALOR|3|0.00|60.00|10.00|0.00|0.00|0.00|10.00|1|"_s + ana,
              cartaoTipo + u"|1|240.00|240.00|5.00|0.00|0.00|12.00|0.00|1|"_s + ana}},
            {"nothing left after product awards and discount: product rows only",
             Vendedores,
             1003,
             {u"PREMIAÇÃO PRODUTO - PORCENTAGEM|2|0.00|100.00|10.00|0.00|0.00|0.00|10.00|1|"_s +
              ana}},
            {"two instalments paid in the month (the 25th at 23:59 included): the fee of 2",
             Vendedores,
             1004,
             {u"CREDIARIO LOJA|2|200.00|200.00|2.00|1.00|2.00|3.96|0.00|1|"_s + ana}},
            {"a payment registered on the 25th at 23:59 counts",
             Vendedores,
             1005,
             {cartaoTipo + u"|1|100.00|100.00|5.00|0.00|0.00|5.00|0.00|1|"_s + bia}},
            {"registered on the 26th, or on the 25th of the month before: outside the month",
             Vendedores,
             1006,
             {}},
            {"a cancelled sale shows what was paid and earns nothing on it",
             Vendedores,
             1007,
             {u"PREMIAÇÃO PRODUTO - PORCENTAGEM|1|0.00|50.00|10.00|0.00|0.00|0.00|5.00|0|"_s + bia,
              cartaoTipo + u"|1|0.00|200.00|5.00|0.00|0.00|0.00|0.00|0|"_s + bia}},
            {"partner plan 3: product awards only",
             Vendedores,
             1008,
             {u"PREMIAÇÃO PRODUTO - PORCENTAGEM|1|0.00|50.00|10.00|0.00|0.00|0.00|5.00|1|"_s +
              bia}},
            {"another partner plan takes part",
             Vendedores,
             1009,
             {cartaoTipo + u"|1|80.00|80.00|5.00|0.00|0.00|4.00|0.00|1|"_s + bia}},
            {"the seller is credited for an ordinary function",
             Vendedores,
             1010,
             {cartaoTipo + u"|1|100.00|100.00|5.00|0.00|0.00|5.00|0.00|1|"_s + ana}},
            {"function 16 credits the consultant",
             Consultores,
             1010,
             {cartaoTipo + u"|1|100.00|100.00|3.00|0.00|0.00|3.00|0.00|1|caio - CAIO CONSULTOR"_s}},
            {"one employee: another's sale is not his", Ana, 1005, {}},
            {"one employee: his own sale",
             Ana,
             1001,
             {cartaoTipo + u"|3|300.00|300.00|5.00|2.00|6.00|14.70|0.00|1|"_s + ana}},
            {"by store, one employee: the sales of his store under their seller",
             GerenteGil,
             1011,
             {cartaoTipo + u"|1|500.00|500.00|1.00|0.00|0.00|5.00|0.00|1|"_s + bia}},
            {"by store, one employee: another store's sale is not his", GerenteGil, 1001, {}},
            {"by store, the function: under the store's responsible",
             Gerentes,
             1011,
             {cartaoTipo + u"|1|500.00|500.00|1.00|0.00|0.00|5.00|0.00|1|gil - GIL GERENTE"_s}},
    };
    // GerenteGil and Gerentes differ only in the employee id. That alone changes whose name the
    // rows of sale 1011 carry: the seller's when one employee is asked for, the store's
    // responsible when the whole function is.
    const std::map<Relatorio, premiacao::Filtro> filtros{
            {Vendedores, filtro(fVendedor, 0, false)},
            {Ana, filtro(fVendedor, vendedorA, false)},
            {Consultores, filtro(fConsultor, 0, false)},
            {GerenteGil, filtro(fGerente, gerente, true)},
            {Gerentes, filtro(fGerente, 0, true)}};
    std::map<Relatorio, QList<premiacao::Linha>> calculados;
    // Calcula runs once per filter and the cases share the results, so a failing case points at
    // the rows of one report and not at a different run.
    for (const auto& [r, f] : filtros) calculados[r] = premiacao::Calcula(conn(), f);
    for (const Caso& c : casos)
        EXPECT_EQ(daVenda(calculados[c.relatorio], c.cdVenda), c.linhas) << c.nome;
}

// Ana's total is 10.00 + 10.00 from sale 1002 and 10.00 from 1003, so 30.00. Bia's is 5.00 from
// the cancelled 1007 and 5.00 from 1008, so 10.00. The total is repeated on all rows of the
// employee, including sales that have no product award.
TEST_F(Premiacao, ProductAwardsAddUpPerEmployeeAndTheFunctionIsOrderedByEmployee) {
    const QList<premiacao::Linha> linhas = premiacao::Calcula(conn(), filtro(fVendedor, 0, false));
    QStringList ordem;
    for (const premiacao::Linha& l : linhas) {
        // The key joins the first three letters of the employee's text, the sale and the
        // employee's total. These letters are enough here because the two sellers' logins are ana
        // and bia.
        const QString chave = l.NomeEUsuario.left(3) + u' ' + QString::number(l.cdVenda) + u' ' +
                              l.vlPremiacaoProduto.toPlainString(2);
        // Only neighbouring rows with the same key are merged. If the rows of one sale were
        // scattered, or its total varied between them, the key would appear again and the
        // comparison below would fail.
        if (ordem.isEmpty() || ordem.last() != chave) ordem << chave;
    }
    // Cancelled sales keep their product awards in the sum; the period's rows only.
    EXPECT_EQ(ordem, (QStringList{u"ana 1001 30.00"_s, u"ana 1002 30.00"_s, u"ana 1003 30.00"_s,
                                  u"ana 1004 30.00"_s, u"ana 1010 30.00"_s, u"bia 1005 10.00"_s,
                                  u"bia 1007 10.00"_s, u"bia 1008 10.00"_s, u"bia 1009 10.00"_s,
                                  u"bia 1011 10.00"_s}));
    // The last argument selects rows by status, 1 for active and 0 for cancelled. The two tables
    // together must hold as many rows as the whole list, so that no row is lost in the split. The
    // two cancelled rows are the product and the card row of sale 1007.
    const auto ativas = premiacao::TabelaStatus(linhas, false, 1);
    const auto canceladas = premiacao::TabelaStatus(linhas, false, 0);
    EXPECT_EQ(ativas->rowCount() + canceladas->rowCount(), linhas.size());
    EXPECT_EQ(canceladas->rowCount(), 2);
    // The function's rows: the employee's name after the product award.
    EXPECT_EQ(ativas->columnIndex(u"NomeEUsuario"_s), ativas->columnIndex(u"vlComissao"_s) + 1);
    // With the flag true the name moves to the first column, so code that reads these tables by
    // position has to know which of the two layouts it was given.
    EXPECT_EQ(premiacao::Tabela(linhas, true)->columnIndex(u"NomeEUsuario"_s), 0);
}

// The date passed in is the first day of the award month, and 0 means that no table applies. A
// table that starts on 27/02 misses a month opening on 26/02 by one day. Both ends of the validity
// are included: 27/02 finds the new table and 31/12 still finds the sellers' one, which is gone on
// 01/01.
TEST_F(Premiacao, OnlyATableInForceOnTheFirstDayOfTheMonthCounts) {
    const int supervisor = funcao(u"SUPERVISOR"_s, false);
    const int tabela = novaTabela(supervisor, QDate(2025, 2, 27), QDate(2025, 12, 31));
    EXPECT_EQ(premiacao::TabelaEmVigor(conn(), supervisor, QDate(2025, 2, 26)), 0);
    EXPECT_EQ(premiacao::TabelaEmVigor(conn(), supervisor, QDate(2025, 2, 27)), tabela);
    EXPECT_EQ(premiacao::TabelaEmVigor(conn(), fVendedor, QDate(2025, 12, 31)), tabelaVendedor);
    EXPECT_EQ(premiacao::TabelaEmVigor(conn(), fVendedor, QDate(2026, 1, 1)), 0);
}

// Instalments of a sale with product awards whose payment lines say in how
// many instalments it was paid (none, or none counted): an instalment's share
// of what the awards leave cannot be told, so it is listed earning nothing
// instead of stopping the whole report.
TEST_F(Premiacao, AnInstalmentOfASaleWithoutPaymentLinesEarnsNothingAndTheReportRuns) {
    using L = LinhaVenda;
    using P = Pagamento;
    // The empty payment list is the first way to have no instalment count. The instalment of 100
    // is paid inside the period, so the sale does reach the report.
    const int semLinhas =
            venda(1012, lojaOutra, vendedorA, {}, {}, 1,
                  {L{premio, 1, 50, 0, em(6, 3)}, L{armacao, 1, 200, 0, em(6, 3)}}, {});
    parcelaPaga(semLinhas, crediario, 100, em(7, 3));
    // The second way: a payment line exists but declares 0 instalments, which would be a division
    // by zero if the share were computed directly. Both sales must give the same two rows, with
    // 5.00 for the product and 0.00 for the instalment.
    const int zeroParcelas = venda(1013, lojaOutra, vendedorA, {}, {}, 1,
                                   {L{premio, 1, 50, 0, em(6, 3)}, L{armacao, 1, 200, 0, em(6, 3)}},
                                   {P{crediario, 0, 250, em(6, 3)}});
    parcelaPaga(zeroParcelas, crediario, 100, em(7, 3));
    QList<premiacao::Linha> linhas;
    // The list is declared outside because the assignment happens inside the macro. An exception
    // ends the test here, before the comparisons could run on an empty list.
    ASSERT_NO_THROW(linhas = premiacao::Calcula(conn(), filtro(fVendedor, 0, false)));
    const QString ana = u"ana - ANA VENDEDORA"_s;
    for (int cdVenda : {1012, 1013})
        EXPECT_EQ(
                daVenda(linhas, cdVenda),
                (QStringList{
                        u"PREMIAÇÃO PRODUTO - PORCENTAGEM|1|0.00|50.00|10.00|0.00|0.00|0.00|5.00|1|"_s +
                                ana,
                        u"CREDIARIO LOJA|1|0.00|0.00|2.00|0.00|0.00|0.00|0.00|1|"_s + ana}))
                << cdVenda;
    // The sales around them are as before.
    EXPECT_EQ(daVenda(linhas, 1001),
              (QStringList{u"CARTÃO DE CRÉDITO|3|300.00|300.00|5.00|2.00|6.00|14.70|0.00|1|"_s +
                           ana}));
}

// These are plain calculations on amounts, so the test needs neither the fixture nor its sales.
TEST(PremiacaoCalculo, OneRoundingToTheCent) {
    struct Caso {
        const char* nome;
        Currency obtido;
        const char* esperado;
    };
    // Amounts are parsed from text so that 33.3333 or 2.5 enter as exact decimals, without passing
    // through a binary floating-point value that could tip a half cent either way.
    const auto c = [](const char* t) {
        Currency v;
        Currency::parse(QString::fromLatin1(t), v);
        return v;
    };
    // The close pairs show when to round. For 33.3333 at a 2.5 % fee and 3 %, the exact award is
    // just under 0.975 and gives 0.97, while rounding to 32.50 after the fee would give 0.98. A
    // true third of 100 gives exactly 0.975 and so 0.98, which is why the number of shares is
    // passed along instead of an amount already divided. A share out of 0 instalments is 0.00, not
    // a division error.
    const Caso casos[] = {
            {"a fixed award is per line, not per unit",
             premiacao::PremioProduto(true, c("10"), c("30")), "10.00"},
            {"a percentage of the line, half a cent up",
             premiacao::PremioProduto(false, c("12.5"), c("33.33")), "4.17"},
            {"fee withheld", premiacao::Retido(c("300"), c("2")), "6.00"},
            {"award on what the fee leaves", premiacao::ValorPremiacao(c("300"), c("2"), c("5")),
             "14.70"},
            {"rounded once, not after the fee",
             premiacao::ValorPremiacao(c("33.3333"), c("2.5"), c("3")), "0.97"},
            {"one of three shares of 100 at a 2.5 % fee and 3 %: 0.975 exactly",
             premiacao::ValorPremiacao(c("100"), c("2.5"), c("3"), 3), "0.98"},
            {"the fee of one of three shares of 100 at 2.5 %: 0.8333",
             premiacao::Retido(c("100"), c("2.5"), 3), "0.83"},
            {"two of three shares of 100 at a 2.5 % fee and 3 %: 1.95",
             premiacao::ValorPremiacao(c("200"), c("2.5"), c("3"), 3), "1.95"},
            {"half a cent goes up", premiacao::ValorPremiacao(c("0.10"), c("0"), c("5")), "0.01"},
            {"nothing left", premiacao::Restante(c("120"), c("100"), c("20")), "0.00"},
            {"three of six instalments", premiacao::Parte(c("100"), 3, 6), "50.00"},
            {"one of three instalments, to the cent", premiacao::Parte(c("100"), 1, 3), "33.33"},
            {"no instalments declared: no share", premiacao::Parte(c("100"), 1, 0), "0.00"},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(k.obtido.toPlainString(2), QString::fromLatin1(k.esperado)) << k.nome;
}

TEST_F(Premiacao, TheFormProposesTheAwardMonthAndOffersFunctionsWithATable) {
    // This function is added before the form is created and has no award table, so its absence
    // from the list below can only come from the form's own selection.
    funcao(u"SEM TABELA"_s, false);
    TfrmImpPremiacao f;
    f.show();
    EXPECT_EQ(f.edtInicio->text(), u"26/02/2025"_s);
    EXPECT_EQ(f.edtFinal->text(), u"25/03/2025"_s);
    QStringList funcoes;
    for (int i = 0; i < f.cbbFuncao->count(); ++i) funcoes << f.cbbFuncao->itemText(i);
    EXPECT_EQ(funcoes, (QStringList{u"--ESCOLHA UMA FUNÇÃO"_s, u"CONSULTOR"_s, u"GERENTE"_s,
                                    u"VENDEDOR"_s}));
    // Until a function is chosen, the employee list holds just its prompt line.
    EXPECT_EQ(f.cbbFuncionario->count(), 1);
    f.cbbFuncao->setCurrentIndex(f.cbbFuncao->findText(u"VENDEDOR"_s));
    // The handler is called directly after the selection, so the employee list is filled for the
    // function now current. Only the sellers may appear, not the consultant or the manager.
    f.cbbFuncaoChange();
    QStringList funcionarios;
    for (int i = 0; i < f.cbbFuncionario->count(); ++i)
        funcionarios << f.cbbFuncionario->itemText(i);
    EXPECT_EQ(funcionarios, (QStringList{u"--ESCOLHA UM FUNCIONÁRIO"_s, u"ana - ANA VENDEDORA"_s,
                                         u"bia - BIA VENDEDORA"_s}));
}

// In each case the fields checked before the faulty one are valid, so the message belongs to that
// field: 31/02 is no calendar date, and the blank mask is an end date never typed. The last case
// passes these checks and fails only because the period of 2024 has no rows.
TEST_F(Premiacao, TheFormChecksItsFiltersInOrder) {
    struct Caso {
        const char* nome;
        QString funcao, inicio, fim, mensagem;
    };
    const Caso casos[] = {
            {"no function", QString(), u"26/02/2025"_s, u"25/03/2025"_s, u"Escolha uma Função!"_s},
            {"start", u"VENDEDOR"_s, u"31/02/2025"_s, u"25/03/2025"_s,
             u"Verifique a Data Inicial Informada!"_s},
            {"end", u"VENDEDOR"_s, u"26/02/2025"_s, u"  /  /    "_s,
             u"Verifique a Data Final Informada!"_s},
            {"nothing in the period", u"VENDEDOR"_s, u"26/02/2024"_s, u"25/03/2024"_s,
             u"Nenhum Registro Encontrado Pros Filtros Usados"_s},
    };
    for (const Caso& c : casos) {
        TfrmImpPremiacao f;
        f.show();
        if (!c.funcao.isEmpty()) f.cbbFuncao->setCurrentIndex(f.cbbFuncao->findText(c.funcao));
        f.edtInicio->setText(c.inicio);
        f.edtFinal->setText(c.fim);
        // The answer is registered before Prepara runs, because the message box opens inside that
        // call.
        dialogs->answer(mrOk, c.mensagem);
        EXPECT_FALSE(f.Prepara()) << c.nome;
        // Reading the last message of an empty list would be undefined, so the test stops here if
        // Prepara refused without saying why.
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().text, c.mensagem) << c.nome;
    }
}

// The mode is the function's: with no employee chosen, a function paid on
// its stores credits each store's responsible.
TEST_F(Premiacao, TheFormPrintsTheFunctionOrTheEmployeePages) {
    struct Caso {
        const char* nome;
        QString funcao, funcionario;
        bool paginasFuncionario;
        QString credito;
    };
    const Caso casos[] = {
            {"a function paid on its stores, no employee", u"GERENTE"_s, QString(), false,
             u"gil - GIL GERENTE"_s},
            {"one employee", u"VENDEDOR"_s, u"bia - BIA VENDEDORA"_s, true,
             u"bia - BIA VENDEDORA"_s},
    };
    for (const Caso& c : casos) {
        TfrmImpPremiacao f;
        f.show();
        f.cbbFuncao->setCurrentIndex(f.cbbFuncao->findText(c.funcao));
        // This has to come before the employee is looked up, since the lookup searches the list
        // that the handler fills for the chosen function.
        f.cbbFuncaoChange();
        if (!c.funcionario.isEmpty())
            f.cbbFuncionario->setCurrentIndex(f.cbbFuncionario->findText(c.funcionario));
        // The preview is modal and would block the click, so the reply that closes it is set up
        // beforehand. The rows, page choice and variables stay in the form and are checked after
        // it closes.
        dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
        f.btnVisualizarClick();
        ASSERT_FALSE(f.Linhas.isEmpty()) << c.nome;
        EXPECT_EQ(f.Linhas.first().NomeEUsuario, c.credito) << c.nome;
        // Pages 0 and 1 belong to the single-employee layout and page 2 to the function layout.
        // One of the two layouts must be hidden, or the same rows would be printed twice.
        EXPECT_EQ(f.frxReport.pageVisible(0), c.paginasFuncionario) << c.nome;
        EXPECT_EQ(f.frxReport.pageVisible(1), c.paginasFuncionario) << c.nome;
        EXPECT_EQ(f.frxReport.pageVisible(2), !c.paginasFuncionario) << c.nome;
        EXPECT_EQ(f.frxReport.variableValue(u"Competencia"_s).toText(),
                  u"Período: 26/02/2025  a  25/03/2025"_s)
                << c.nome;
        EXPECT_EQ(f.frxReport.variableValue(u"Funcao"_s).toText(), u"Função: "_s + c.funcao)
                << c.nome;
        // With no employee chosen, the heading carries the prompt text of the list as it stands,
        // not an empty value.
        EXPECT_EQ(f.frxReport.variableValue(u"Funcionario"_s).toText(),
                  u"Funcionário: "_s +
                          (c.funcionario.isEmpty() ? u"--ESCOLHA UM FUNCIONÁRIO"_s : c.funcionario))
                << c.nome;
    }
}
