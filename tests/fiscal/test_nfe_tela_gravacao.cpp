// The NF-e being composed: the tax arithmetic of its items and totals (sale
// and return CFOPs, their rounding, hand-set values), and the writes of the
// screen - save, copy, delete, the stock movement and its removal after a
// cancel - each all or nothing.
#include "NFeTest.h"
#include "fiscal/nfe/GravacaoNFe.h"

#include <functional>

using namespace nfe;

namespace {

// Parses a decimal literal into Currency. EXPECT_TRUE is non-fatal, so a literal that does not
// parse marks the test as failed, prints the text and still returns c to the caller.
Currency C(const char* t) {
    Currency c;
    EXPECT_TRUE(Currency::parse(QLatin1String(t), c)) << t;
    return c;
}

// ------------------------------------------------------------ arithmetic

struct CasoItem {
    // One row of the item table. Amounts stay as text until C() parses them, so no binary floating
    // point enters the expected values. The rows are filled by position, so a new field must be
    // added at the same place in every row.
    const char* nome;
    bool devolucao;
    int qt;
    const char *valor, *desconto, *base, *aliqICMS, *aliqIPI, *baseST, *aliqST;
    const char *total, *icms, *ipi, *st;
};

// Each row becomes a test of its own, named after nome. GoogleTest requires those names to be
// unique within the suite and made only of ASCII letters and digits, with the underscores used
// here accepted in practice.
class FormulasItem : public ::testing::TestWithParam<CasoItem> {};

TEST_P(FormulasItem, ValoresDoItem) {
    const CasoItem& k = GetParam();
    EntradaItem e;
    e.idProdutoLoja = 1;
    e.qtProduto = k.qt;
    e.vlProduto = C(k.valor);
    e.vlDesconto = C(k.desconto);
    e.vlBaseICMS = C(k.base);
    e.aliqICMS = C(k.aliqICMS);
    e.aliqIPI = C(k.aliqIPI);
    e.vBCST = C(k.baseST);
    e.pICMSST = C(k.aliqST);
    const TProdutoNota p = MontaItem(e, k.devolucao);
    // Both sides are printed with four decimals before they are compared, so "30" and "30.0000"
    // count as equal, and a leftover fraction of a cent such as 0.125 against 0.13 still shows up.
    EXPECT_EQ(p.vlTotal.toPlainString(4), C(k.total).toPlainString(4));
    EXPECT_EQ(p.vICMS.toPlainString(4), C(k.icms).toPlainString(4));
    EXPECT_EQ(p.vIPI.toPlainString(4), C(k.ipi).toPlainString(4));
    EXPECT_EQ(p.vICMSST.toPlainString(4), C(k.st).toPlainString(4));
}

// Sale "venda": 2 x (10 - 1) = 18, ICMS 18% of 18 = 3.24, IPI 5% = 0.90. Return "devolucao": total
// 3 x 10 = 30, IPI 10% of 3 x (10 - 2) = 2.40, ICMS 12% of 3 x 8 = 2.88, so the ICMS base is per
// unit and is multiplied by the quantity. The 0.125 results tell the rounding apart from
// half-to-even, which would give 0.12.
INSTANTIATE_TEST_SUITE_P(
        Casos, FormulasItem,
        ::testing::Values(
                // total = qt x (value - discount); taxes on it, to the cent half away from zero
                CasoItem{"venda", false, 2, "10", "1", "0", "18", "5", "0", "0", "18", "3.24",
                         "0.90", "0"},
                CasoItem{"venda_meio_centavo_para_cima", false, 1, "0.25", "0", "0", "50", "50",
                         "0", "0", "0.25", "0.13", "0.13", "0"},
                CasoItem{"venda_base_icms_ignorada", false, 3, "10", "0", "99", "10", "0", "0", "0",
                         "30", "3", "0", "0"},
                // return: total ignores the discount; IPI on value - discount, ICMS on its own base; half away from zero
                CasoItem{"devolucao", true, 3, "10", "2", "8", "12", "10", "0", "0", "30", "2.88",
                         "2.40", "0"},
                CasoItem{"devolucao_0125_vira_013", true, 1, "0.25", "0", "0.25", "50", "50", "0",
                         "0", "0.25", "0.13", "0.13", "0"},
                CasoItem{"devolucao_0375_vira_038", true, 1, "0.75", "0", "0.75", "50", "50", "0",
                         "0", "0.75", "0.38", "0.38", "0"},
                CasoItem{"devolucao_acima_do_meio_sobe", true, 1, "0.2501", "0", "0.2501", "50",
                         "50", "0", "0", "0.2501", "0.13", "0.13", "0"},
                // ICMS ST: rate x qt x base, half away from zero, whatever the CFOP
                CasoItem{"st_exato", false, 2, "10", "0", "0", "0", "0", "10", "12.5", "20", "0",
                         "0", "2.50"},
                CasoItem{"st_meio_centavo_sobe", false, 1, "10", "0", "0", "0", "0", "0.25", "50",
                         "10", "0", "0", "0.13"},
                CasoItem{"st_sem_aliquota", true, 1, "10", "0", "0", "0", "0", "30", "0", "10", "0",
                         "0", "0"}),
        [](const ::testing::TestParamInfo<CasoItem>& i) { return std::string(i.param.nome); });

// The ST mode and margin typed by the user reach the item only when there is an ST base. Without
// one the mode becomes -1 and the margin is left empty, while the IPI framing code is kept either
// way.
TEST(ItemNFe, ModalidadeEMargemSoComBaseST) {
    EntradaItem e;
    e.qtProduto = 1;
    e.vlProduto = C("10");
    e.modalidadeST = 4;
    e.pMVAST = C("40");
    e.cdEnqIPI = QStringLiteral("001");
    const TProdutoNota sem = MontaItem(e, false);
    EXPECT_EQ(sem.modBCST, -1);
    EXPECT_FALSE(sem.pMVAST.has_value());
    EXPECT_EQ(sem.cdEnqIPI, QStringLiteral("001"));
    e.vBCST = C("12");
    const TProdutoNota com = MontaItem(e, false);
    EXPECT_EQ(com.modBCST, 4);
    // This has to be fatal: the next check dereferences the optional, which is undefined behaviour
    // when it is empty.
    ASSERT_TRUE(com.pMVAST.has_value());
    EXPECT_EQ(*com.pMVAST, C("40"));
}

// One row of hand-set taxes: the three values passed in, whether they are accepted, and what the
// item must hold afterwards. The last three strings are read only for accepted rows, which is why
// the refused row can leave them empty.
struct CasoF2 {
    const char* nome;
    bool devolucao;
    const char *valor, *desconto;
    const char *icms, *ipi, *st;
    bool aceito;
    const char *aliqICMS, *aliqIPI, *vICMSST;
};

class ImpostosManuais : public ::testing::TestWithParam<CasoF2> {};

// The item starts with rates of 7 and 3 and an ICMS ST of 10% x 10 = 1. These differ from the
// values being set, so the result shows which fields AlteraImpostos recalculated and which it left
// alone.
TEST_P(ImpostosManuais, F2) {
    const CasoF2& k = GetParam();
    EntradaItem e;
    e.qtProduto = 1;
    e.vlProduto = C(k.valor);
    e.vlDesconto = C(k.desconto);
    e.aliqICMS = C("7");
    e.aliqIPI = C("3");
    e.vBCST = C("10");
    e.pICMSST = C("10");
    TProdutoNota p = MontaItem(e, k.devolucao);
    // Copy taken before the call, because AlteraImpostos changes the item in place.
    const TProdutoNota antes = p;
    EXPECT_EQ(AlteraImpostos(p, k.devolucao, C(k.icms), C(k.ipi), C(k.st)), k.aceito);
    // A refusal must leave the item as it was, with no value changed ahead of its rate. Returning
    // here also keeps the empty expected strings away from C().
    if (!k.aceito) {
        EXPECT_EQ(p.vICMS, antes.vICMS);
        EXPECT_EQ(p.aliqICMS, antes.aliqICMS);
        EXPECT_EQ(p.vIPI, antes.vIPI);
        return;
    }
    EXPECT_EQ(p.vICMS, C(k.icms));
    EXPECT_EQ(p.vIPI, C(k.ipi));
    EXPECT_EQ(p.aliqICMS.toPlainString(4), C(k.aliqICMS).toPlainString(4));
    EXPECT_EQ(p.aliqIPI.toPlainString(4), C(k.aliqIPI).toPlainString(4));
    EXPECT_EQ(p.vICMSST.toPlainString(4), C(k.vICMSST).toPlainString(4));
}

// Sale: 36 / 200 gives 18% and 10 / 200 gives 5%, while the ST of 9 passed in is ignored and stays
// 1. With four decimals, 1 / 30 becomes 3.3333%. Return: the rates stay 7 and 3 and the ST becomes
// 9. A sale of 10 with a discount of 10 would divide by zero, so it is refused; a return derives
// no rate and accepts the same amounts.
INSTANTIATE_TEST_SUITE_P(
        Casos, ImpostosManuais,
        ::testing::Values(
                // a sale derives the rates from the item total and keeps its ICMS ST
                CasoF2{"venda", false, "200", "0", "36", "10", "9", true, "18", "5", "1"},
                CasoF2{"venda_taxa_com_quatro_casas", false, "30", "0", "1", "0", "0", true,
                       "3.3333", "0", "1"},
                // a return takes the three values as they are
                CasoF2{"devolucao", true, "200", "0", "36", "10", "9", true, "7", "3", "9"},
                // a sale whose value equals its discount has nothing to take a rate of
                CasoF2{"venda_total_zero", false, "10", "10", "1", "1", "0", false, "", "", ""},
                CasoF2{"devolucao_total_zero", true, "10", "10", "1", "1", "0", true, "7", "3",
                       "0"}),
        [](const ::testing::TestParamInfo<CasoF2>& i) { return std::string(i.param.nome); });

// The same two items are totalled as a sale and as a return. Freight and ICMS ST are set on the
// items as well as passed in or expected, so each mode shows which source it uses.
TEST(TotaisNFe, VendaEDevolucao) {
    ProdutosNota itens;
    EntradaItem a;
    a.idProdutoLoja = 1;
    a.qtProduto = 2;
    a.vlProduto = C("50");
    a.vlDesconto = C("5");
    a.vlBaseICMS = C("40");
    a.aliqICMS = C("10");
    a.aliqIPI = C("10");
    a.vlOutro = C("3");
    a.vlFrete = C("4");
    a.vBCST = C("10");
    a.pICMSST = C("10");
    // b differs from a only in its stock row and its quantity of 1, so per-unit amounts weigh 2 +
    // 1 and per-item amounts weigh 1 + 1.
    EntradaItem b = a;
    b.idProdutoLoja = 2;
    b.qtProduto = 1;

    // sale: base is value - discount, total nota = base + freight + insurance + others + IPI
    ASSERT_TRUE(itens.adiciona(MontaItem(a, false)));
    ASSERT_TRUE(itens.adiciona(MontaItem(b, false)));
    // A stock row can be in the list only once. The second add returns false and the totals below
    // still count two items.
    EXPECT_FALSE(itens.adiciona(MontaItem(a, false)));
    const TotaisNota v = CalculaTotais(itens, false, C("7"), C("1"));
    // qtProdutos counts the lines and qtPecas the units, 2 + 1.
    EXPECT_EQ(v.qtProdutos, 2);
    EXPECT_EQ(v.qtPecas, 3);
    EXPECT_EQ(v.TotalProdutos, C("150"));
    EXPECT_EQ(v.Desconto, C("15"));
    // Products 2 x 50 + 50 = 150, less discounts of 2 x 5 + 5 = 15. The items' own base of 40
    // plays no part in a sale.
    EXPECT_EQ(v.BaseICMS, C("135"));
    EXPECT_EQ(v.IPI, C("13.5"));
    EXPECT_EQ(v.ICMS, C("13.5"));
    // The other costs belong to the line and are not multiplied by the quantity: 3 + 3 = 6.
    EXPECT_EQ(v.Outros, C("6"));
    // The items carry an ICMS ST of 2 and 1, but a sale leaves it out of the totals. The freight
    // is the 7 passed in, not the 4 on each item.
    EXPECT_EQ(v.ICMSST, C("0"));
    EXPECT_EQ(v.Frete, C("7"));
    EXPECT_EQ(v.TotalNota, C("162.5")); // 135 + 7 + 1 + 6 + 13.5

    // return: products - discount, items' own base and freight, ICMS ST counted
    ProdutosNota dev;
    dev.adiciona(MontaItem(a, true));
    dev.adiciona(MontaItem(b, true));
    // The freight of 999 is a marker: a return takes 4 + 4 = 8 from its items, so the number would
    // stand out in the total if the argument were used.
    const TotaisNota d = CalculaTotais(dev, true, C("999"), C("0"));
    // Here the items' own base counts, per unit: 40 x 2 + 40 x 1 = 120. The ICMS ST is 10% of 10 x
    // 2 plus 10% of 10 x 1, which makes 3.
    EXPECT_EQ(d.BaseICMS, C("120"));
    EXPECT_EQ(d.Frete, C("8"));
    EXPECT_EQ(d.ICMSST, C("3"));
    EXPECT_EQ(d.IPI, C("13.5"));
    EXPECT_EQ(d.vlItens, C("150"));
    EXPECT_EQ(d.TotalNota, C("165.5")); // 150 + 8 + 0 + 6 + 13.5 + 3 - 15
    // The argument is the stock row and not a position: removing index 1 would have left item 1 as
    // the first one.
    ASSERT_TRUE(dev.remove(1));
    EXPECT_EQ(dev.itens().first().idProdutoLoja, 2);
}

// ------------------------------------------------------------ writes

class GravacaoNFe : public NFeTest {
protected:
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked here before the login and the inserts rely on what it prepared.
    void SetUp() override {
        NFeTest::SetUp();
        if (HasFatalFailure()) return;
        dialogs->allowUnscriptedMessages = true;
        // Who issues NF-e holds the NF-e's operation, under which its stock moves.
        logaCom({100000088}, QStringLiteral("EMISSOR"));
        // The opening stocks of 10 and 5 are what the stock checks in the tests below count from.
        armacao = produto(QStringLiteral("ARM-1"), loja, 10);
        lente = produto(QStringLiteral("LNT-2"), loja, 5);
    }
    // A product with a stock row in `idLoja`; returns the stock row.
    int produto(const QString& ref, int idLoja, int qt) {
        // The counter goes into cdProduto, so products created in the same test get different
        // codes.
        const int p =
                scalar(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, "
                                      "vlVenda, vlCusto, idGrupo) "
                                      "VALUES (:c, :d, :r, 100, 40, 1) RETURNING idProduto"),
                       {{QStringLiteral("c"), QStringLiteral("55") + QString::number(++produtos)},
                        {QStringLiteral("d"), QStringLiteral("Produto ") + ref},
                        {QStringLiteral("r"), ref}})
                        .toInt();
        return scalar(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual) "
                                     "VALUES (:p, :l, :q) RETURNING idProdutoLoja"),
                      {{QStringLiteral("p"), p},
                       {QStringLiteral("l"), idLoja},
                       {QStringLiteral("q"), qt}})
                .toInt();
    }
    // Builds an item through MontaItem, as the arithmetic tests do, with a fixed ICMS of 18% and
    // no IPI rate. Expected values follow from that: 2 x 10.50 = 21 gives an ICMS of 3.78.
    TProdutoNota item(int idProdutoLoja, int qt, const char* valor, bool devolucao = false) {
        EntradaItem e;
        e.idProdutoLoja = idProdutoLoja;
        e.qtProduto = qt;
        e.vlProduto = C(valor);
        e.aliqICMS = C("18");
        e.idCSTIPI = 14;
        e.cdEnqIPI = QStringLiteral("001");
        return MontaItem(e, devolucao);
    }
    // Builds a note in memory only; its idNFe is filled in by the tests once GravaNota returns it.
    // The line breaks in the two texts are deliberate, as saving must turn them into spaces. The
    // result of adiciona is dropped, so passing the same stock row twice would quietly give a
    // shorter note.
    NotaNFe novaNota(int destinatario, std::initializer_list<TProdutoNota> itens) {
        NotaNFe n;
        n.idCFOP = cfopVenda;
        n.dsOperacao = QStringLiteral("Venda de mercadoria\r\nadquirida");
        n.dsInfAdicionais = QStringLiteral("linha 1\nlinha 2");
        n.idEmitente = pjLoja;
        n.idDestinatario = destinatario;
        n.idModalidadeFrete = 6;
        n.idTipoFormaPagamento = 17;
        for (const TProdutoNota& p : itens) n.itens.adiciona(p);
        return n;
    }
    int estoque(int idProdutoLoja) {
        return scalar(QStringLiteral("SELECT qtAtual FROM estProdutoLoja WHERE idProdutoLoja = :p"),
                      {{QStringLiteral("p"), idProdutoLoja}})
                .toInt();
    }
    // Stock of the same product in another store. A stock row belongs to one store, so the query
    // goes from the given row to its product and on to that store's rows. COALESCE gives 0 when
    // the store has no row for the product yet.
    int estoqueDe(int idProdutoLoja, int idLoja) {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(B.qtAtual), 0) FROM estProdutoLoja A "
                                     "JOIN estProdutoLoja B ON B.idProduto = A.idProduto "
                                     "WHERE A.idProdutoLoja = :p AND B.idLoja = :l"),
                      {{QStringLiteral("p"), idProdutoLoja}, {QStringLiteral("l"), idLoja}})
                .toInt();
    }
    // Both hold the id of a stock row, idProdutoLoja, and not of a product. Notes and stock
    // queries use this id.
    int armacao = 0;
    int lente = 0;
};

// The lens goes first although its stock row was created last, so reading the items back sorted by
// stock row would fail the order check.
TEST_F(GravacaoNFe, SalvaCabecalhoItensNaOrdemEZeroComoNulo) {
    const int id =
            GravaNota(novaNota(empresa, {item(lente, 1, "80"), item(armacao, 2, "10.50")}), 1);
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT dsOperacao FROM fisNotaFiscalEletronica WHERE idNFe = :n"),
                     {{QStringLiteral("n"), id}})
                      .toString(),
              QStringLiteral("Venda de mercadoria adquirida"));
    EXPECT_EQ(
            scalar(QStringLiteral(
                           "SELECT dsInfAdicionais FROM fisNotaFiscalEletronica WHERE idNFe = :n"),
                   {{QStringLiteral("n"), id}})
                    .toString(),
            QStringLiteral("linha 1 linha 2"));
    // Amounts of zero and a carrier that was not chosen are stored as null, and so are the number
    // and the situation, which a note that was only saved does not have yet.
    for (const char* c : {"vlFrete", "vlSeguro", "vlDesconto", "vlOutrosCustos", "idTransportadora",
                          "cdNFE", "idSituacaoNFe"})
        EXPECT_TRUE(scalar(QStringLiteral("SELECT %1 FROM fisNotaFiscalEletronica WHERE idNFe = :n")
                                   .arg(QLatin1String(c)),
                           {{QStringLiteral("n"), id}})
                            .isNull())
                << c;
    // 1 x 80 + 2 x 10.50 = 101, with no freight, insurance, other costs or IPI to add.
    EXPECT_EQ(Currency::fromVariant(scalar(
                      QStringLiteral(
                              "SELECT vlTotalNota FROM fisNotaFiscalEletronica WHERE idNFe = :n"),
                      {{QStringLiteral("n"), id}})),
              C("101"));
    // items in the order they were added, IPI framing as text
    const NotaNFe lida = LeNota(id);
    ASSERT_EQ(lida.itens.size(), 2);
    EXPECT_EQ(lida.itens.itens().at(0).idProdutoLoja, lente);
    EXPECT_EQ(lida.itens.itens().at(1).idProdutoLoja, armacao);
    EXPECT_EQ(lida.itens.itens().at(1).cdEnqIPI, QStringLiteral("001"));
    EXPECT_EQ(lida.itens.itens().at(1).vlTotal, C("21"));
    EXPECT_EQ(lida.itens.itens().at(1).vICMS, C("3.78"));
    EXPECT_EQ(lida.idTipoFormaPagamento, 17);
    EXPECT_EQ(lida.idModalidadeFrete, 6);
}

TEST_F(GravacaoNFe, UmItemRecusadoDesfazONota) {
    // A stock row of another store cannot be an item of this store's note.
    const int deOutraLoja = produto(QStringLiteral("OUT-1"), outraLoja, 3);
    const int antes = contaLinhas(QStringLiteral("fisNotaFiscalEletronica"));
    // The valid item comes first on purpose: by the time the second is refused there may already
    // be a header and an item to undo. Both tables are checked afterwards.
    EXPECT_THROW(
            GravaNota(novaNota(empresa, {item(armacao, 1, "10"), item(deOutraLoja, 1, "10")}), 1),
            std::exception);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscalEletronica")), antes);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisProdutoNFe")), 0);

    // An edit that fails keeps the stored note as it was.
    NotaNFe n = novaNota(empresa, {item(armacao, 1, "10")});
    // With idNFe set, the next GravaNota edits this note instead of inserting a new one.
    n.idNFe = GravaNota(n, 1);
    n.itens.limpa();
    n.itens.adiciona(item(lente, 2, "30"));
    n.itens.adiciona(item(deOutraLoja, 1, "10"));
    EXPECT_THROW(GravaNota(n, 1), std::exception);
    const NotaNFe lida = LeNota(n.idNFe);
    // The stored item is still the frame, so neither the removal of the old items nor the
    // insertion of the lens survived the failed edit.
    ASSERT_EQ(lida.itens.size(), 1);
    EXPECT_EQ(lida.itens.itens().first().idProdutoLoja, armacao);
}

TEST_F(GravacaoNFe, NotaEnviadaNaoSeAlteraNemSeExclui) {
    NotaNFe n = novaNota(empresa, {item(armacao, 1, "10")});
    n.idNFe = GravaNota(n, 1);
    // The situation is written directly in the table, so the note counts as sent without any
    // transmission taking place.
    exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET idSituacaoNFe = 1 WHERE idNFe = :n"),
         {{QStringLiteral("n"), n.idNFe}});
    n.itens.adiciona(item(lente, 1, "10"));
    EXPECT_THROW(GravaNota(n, 1), std::exception);
    // n now holds two items in memory; only a fresh read shows that the second was not stored.
    EXPECT_EQ(LeNota(n.idNFe).itens.size(), 1);
    EXPECT_THROW(ExcluiNota(n.idNFe), std::exception);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscalEletronica")), 1);
}

TEST_F(GravacaoNFe, DevolucaoGuardaODocumentoReferenciadoEOCredito) {
    // The fiscal coupon the return refers to. The view must find its key through the type and the
    // id saved with the note.
    const int cupom = scalar(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, "
                                            "chCupomFiscal, idStatusCupomFiscal) "
                                            "VALUES ('55', :c, 1) RETURNING idCupomFiscal"),
                             {{QStringLiteral("c"), ChaveReferenciada}})
                              .toInt();
    NotaNFe n = novaNota(cliente, {item(armacao, 1, "10", true)});
    n.idCFOP = cfopDevolucao;
    n.flDevolucao = true;
    n.cdTipoDoc = 1;
    n.idDoc = cupom;
    n.vlCredito = C("12.5");
    n.idNFe = GravaNota(n, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT chDoc FROM vwDocReferenciadoNFe WHERE idNFe = :n"),
                     {{QStringLiteral("n"), n.idNFe}})
                      .toString(),
              ChaveReferenciada);
    const NotaNFe lida = LeNota(n.idNFe);
    EXPECT_EQ(lida.cdTipoDoc, 1);
    EXPECT_EQ(lida.vlCredito, C("12.5"));
    // a non-return CFOP drops it
    n.idCFOP = cfopVenda;
    // idDoc and vlCredito are left set, so the reference has to go because of the operation and
    // the type, not because the caller cleared every field.
    n.flDevolucao = false;
    n.cdTipoDoc = 0;
    GravaNota(n, 1);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisDocReferenciadoNFe")), 0);
    // a document that is not one of the chain's is refused with the whole save
    n.cdTipoDoc = 3;
    n.idDoc = 999;
    n.itens.limpa();
    // An empty item list is not what is refused, since a note without items can be saved. The
    // document is, and the stored item must outlive the clearing of the list.
    EXPECT_THROW(GravaNota(n, 1), std::exception);
    EXPECT_EQ(LeNota(n.idNFe).itens.size(), 1);
}

TEST_F(GravacaoNFe, DuplicarCopiaSemNumeroChaveNemSituacao) {
    NotaNFe n = novaNota(empresa, {item(armacao, 1, "10"), item(lente, 3, "20")});
    n.idNFe = GravaNota(n, 1);
    // Fills the columns a copy must not inherit. Without this they would be null in the original
    // too and the checks below would prove nothing.
    exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET cdNFE = '77', chNFE = :c, "
                        "idSituacaoNFe = 1, dtEmissao = :d, dsIDNota = 'NFe-9' "
                        "WHERE idNFe = :n"),
         {{QStringLiteral("c"), ChaveReferenciada},
          {QStringLiteral("d"), Agora},
          {QStringLiteral("n"), n.idNFe}});
    // The source has situation 1, which blocks editing and deleting but not copying.
    const int copia = DuplicaNota(n.idNFe, 1);
    ASSERT_NE(copia, n.idNFe);
    for (const char* c : {"cdNFE", "chNFE", "idSituacaoNFe", "dtEmissao", "dsIDNota"})
        EXPECT_TRUE(scalar(QStringLiteral("SELECT %1 FROM fisNotaFiscalEletronica WHERE idNFe = :n")
                                   .arg(QLatin1String(c)),
                           {{QStringLiteral("n"), copia}})
                            .isNull())
                << c;
    const NotaNFe lida = LeNota(copia);
    ASSERT_EQ(lida.itens.size(), 2);
    EXPECT_EQ(lida.itens.itens().at(1).qtProduto, 3);

    // a copy that cannot be written whole leaves nothing
    exec(QStringLiteral("UPDATE estProdutoLoja SET idLoja = :o WHERE idProdutoLoja = :p"),
         {{QStringLiteral("o"), outraLoja}, {QStringLiteral("p"), lente}});
    const int notas = contaLinhas(QStringLiteral("fisNotaFiscalEletronica"));
    EXPECT_THROW(DuplicaNota(n.idNFe, 1), std::exception);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscalEletronica")), notas);
}

// The recipient is another store of the chain, so one note gives two movements: an exit from the
// issuer and a mirrored entry at the recipient.
TEST_F(GravacaoNFe, MovimentoEntreLojasEEstornoNoCancelamento) {
    NotaNFe n = novaNota(pjOutraLoja, {item(armacao, 4, "10"), item(lente, 1, "30")});
    n.idNFe = GravaNota(n, 1);
    exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET cdNFE = '321' WHERE idNFe = :n"),
         {{QStringLiteral("n"), n.idNFe}});
    ASSERT_EQ(GeraMovimento(n.idNFe), Movimento::Gerado);
    // Ordered by idMovimento, the issuer's movement comes first and the mirror second, and the row
    // numbers below depend on that. The subquery counts the items of each movement.
    const db::ResultSet m =
            conn().execute(QStringLiteral("SELECT idLoja, idTipoMovimento, dsMovimento, "
                                          "(SELECT COUNT(*) FROM estMovimentoProduto P WHERE "
                                          "P.idMovimento = M.idMovimento) "
                                          "FROM estMovimento M WHERE idNFe = ") +
                           QString::number(n.idNFe) + QStringLiteral(" ORDER BY idMovimento"));
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.cell(0, 0).toInt(), loja);
    EXPECT_EQ(m.cell(0, 1).toInt(), MovimentoSaidaNFe);
    EXPECT_EQ(m.cell(0, 2).toString(), QStringLiteral("Emissão da NFe 321"));
    EXPECT_EQ(m.cell(0, 3).toInt(), 2);
    EXPECT_EQ(m.cell(1, 0).toInt(), outraLoja);
    EXPECT_EQ(m.cell(1, 1).toInt(), MovimentoEntradaNFe);
    EXPECT_EQ(m.cell(1, 2).toString(), QStringLiteral("Recebimento da NFe 321"));
    // The issuer goes from 10 to 6, and the 4 frames appear in the other store, which had no stock
    // of that product.
    EXPECT_EQ(estoque(armacao), 6);
    EXPECT_EQ(estoqueDe(armacao, outraLoja), 4);

    // Generating again reports JaGerado and writes nothing. Otherwise a repeated call would move
    // the stock twice.
    EXPECT_EQ(GeraMovimento(n.idNFe), Movimento::JaGerado);
    EXPECT_EQ(QuantidadeMovimentos(n.idNFe), 2);

    // Returns the number of movements removed, here the exit and its mirror, and stamps the
    // cancellation date on the note in the same call.
    EXPECT_EQ(CancelaNotaData_RemoviMovimentos(n.idNFe), 2);
    EXPECT_EQ(QuantidadeMovimentos(n.idNFe), 0);
    EXPECT_EQ(estoque(armacao), 10);
    EXPECT_EQ(estoque(lente), 5);
    EXPECT_EQ(estoqueDe(armacao, outraLoja), 0);
    EXPECT_FALSE(
            scalar(QStringLiteral(
                           "SELECT dtCancelamento FROM fisNotaFiscalEletronica WHERE idNFe = :n"),
                   {{QStringLiteral("n"), n.idNFe}})
                    .isNull());
}

// For an entry note the issuer receives goods, so it gets the entry type, 9, and its stock rises
// from 10 to 12. The recipient is a client and not a store, so there is no mirror and only one
// movement.
TEST_F(GravacaoNFe, NotaDeEntradaTrocaOsTiposEClienteSoMovimentaOEmitente) {
    NotaNFe n = novaNota(cliente, {item(armacao, 2, "10")});
    n.flSaida = false;
    n.idNFe = GravaNota(n, 1);
    ASSERT_EQ(GeraMovimento(n.idNFe), Movimento::Gerado);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estMovimento WHERE idNFe = :n AND "
                                    "idTipoMovimento = 9 AND idLoja = :l"),
                     {{QStringLiteral("n"), n.idNFe}, {QStringLiteral("l"), loja}})
                      .toInt(),
              1);
    EXPECT_EQ(QuantidadeMovimentos(n.idNFe), 1);
    EXPECT_EQ(estoque(armacao), 12);

    // A note without items can be saved, but it produces no movement, not even an empty one.
    const int vazia = GravaNota(novaNota(cliente, {}), 1);
    EXPECT_EQ(GeraMovimento(vazia), Movimento::SemItens);
    EXPECT_EQ(QuantidadeMovimentos(vazia), 0);
}

TEST_F(GravacaoNFe, MovimentoQueFalhaNoEspelhoNaoDeixaNada) {
    NotaNFe n = novaNota(pjOutraLoja, {item(armacao, 4, "10")});
    n.idNFe = GravaNota(n, 1);
    // The mirror's type is missing: the second movement fails after the first was written.
    exec(QStringLiteral("DELETE FROM estTipoMovimento WHERE idTipoMovimento = 9"));
    // The exit of 4 frames had already been written when the mirror failed. Movement, items and
    // stock must all return to their earlier state, or the goods would leave one store without
    // reaching the other.
    EXPECT_THROW(GeraMovimento(n.idNFe), std::exception);
    EXPECT_EQ(QuantidadeMovimentos(n.idNFe), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimentoProduto")), 0);
    EXPECT_EQ(estoque(armacao), 10);
}

TEST_F(GravacaoNFe, ExcluirNotaComMovimentoDevolveOEstoque) {
    NotaNFe n = novaNota(cliente, {item(armacao, 3, "10")});
    n.idNFe = GravaNota(n, 1);
    ASSERT_EQ(GeraMovimento(n.idNFe), Movimento::Gerado);
    EXPECT_EQ(estoque(armacao), 7);
    // Deleting has to return the stock and remove the movement along with the note: 10 - 3 = 7,
    // then back to 10.
    EXPECT_TRUE(ExcluiNota(n.idNFe));
    EXPECT_EQ(estoque(armacao), 10);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscalEletronica")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 0);
}

// Undoing a note's stock (deleting the unsent note or cancelling it) is
// done under the NF-e's operation, like writing it: a user without it is
// refused and the stock stays as the note left it.
TEST_F(GravacaoNFe, DesfazerOMovimentoExigeAOperacaoDaNFe) {
    // Holds each way of undoing as a callable, so both go through the same steps and k.nome tells
    // which one failed.
    struct Caso {
        const char* nome;
        std::function<void(int)> desfaz;
    };
    const Caso casos[] = {
            {"deleting the note", [](int id) { ExcluiNota(id); }},
            {"cancelling the note", [](int id) { CancelaNotaData_RemoviMovimentos(id); }},
    };
    for (const Caso& k : casos) {
        // Log in again on every pass, because the previous one ended under another user and the
        // note has to be written by someone who holds the operation.
        logaCom({100000088}, QStringLiteral("EMISSOR"));
        NotaNFe n = novaNota(cliente, {item(armacao, 3, "10")});
        n.idNFe = GravaNota(n, Local->idUsuario);
        ASSERT_EQ(GeraMovimento(n.idNFe), Movimento::Gerado) << k.nome;
        // Read after the movement, so it is 7 in both passes: the first pass puts the 3 units back
        // before the second begins.
        const int antes = estoque(armacao);
        logaCom({}, QStringLiteral("SEM OPERACAO"));
        EXPECT_THROW(k.desfaz(n.idNFe), std::exception) << k.nome;
        EXPECT_EQ(estoque(armacao), antes) << k.nome;
        EXPECT_EQ(QuantidadeMovimentos(n.idNFe), 1) << k.nome;
        // A different user from the one who issued the note: what counts is holding the operation,
        // not having written the note.
        logaCom({100000088}, QStringLiteral("OUTRO EMISSOR"));
        k.desfaz(n.idNFe);
        EXPECT_EQ(estoque(armacao), antes + 3) << k.nome;
        EXPECT_EQ(QuantidadeMovimentos(n.idNFe), 0) << k.nome;
    }
}

TEST_F(GravacaoNFe, RemocaoQueFalhaPodeSerRefeita) {
    NotaNFe n = novaNota(cliente, {item(armacao, 3, "10")});
    n.idNFe = GravaNota(n, 1);
    ASSERT_EQ(GeraMovimento(n.idNFe), Movimento::Gerado);
    // Renaming the table makes the removal fail in the database. The name is restored before the
    // checks, since the retry needs the table.
    exec(QStringLiteral("ALTER TABLE estMovimentoProduto RENAME TO estMovimentoProdutoFora"));
    EXPECT_THROW(CancelaNotaData_RemoviMovimentos(n.idNFe), std::exception);
    exec(QStringLiteral("ALTER TABLE estMovimentoProdutoFora RENAME TO estMovimentoProduto"));
    // The failed attempt left the movement and the stock of 7 untouched, so the note can still be
    // cancelled in full.
    EXPECT_EQ(QuantidadeMovimentos(n.idNFe), 1);
    EXPECT_EQ(estoque(armacao), 7);
    EXPECT_EQ(CancelaNotaData_RemoviMovimentos(n.idNFe), 1);
    EXPECT_EQ(estoque(armacao), 10);
    // A further call finds nothing to remove, returns 0 and does not add the 3 units a second
    // time.
    EXPECT_EQ(CancelaNotaData_RemoviMovimentos(n.idNFe), 0);
    EXPECT_EQ(estoque(armacao), 10);
}

} // namespace
