// Picking a product for a sale: the shop's products with their stock, lens
// products without a stock row, and the refusal of what is out of stock.
#include "ProdutoVendaTest.h"
#include "sales/ufrmLocalizaProduto.h"

#include <QPushButton>

namespace {

// One product choice and its expected outcome. The fields ilimitado and qtAtual are compared only
// when escolhido is true, so in a refused case their values have no effect.
struct CasoEscolha {
    const char* nome;
    const char* codigo;
    bool entrada;
    bool escolhido;
    bool ilimitado;
    int qtAtual;
    QStringList mensagens;
};

} // namespace

TEST_F(ProdutoVendaTest, LookupListsTheShopsProductsAndRefusesWhatIsOutOfStock) {
    // Products 100 to 102 have a stock row in shop 1 and differ only in what should allow or
    // refuse their choice: a quantity of 3, a quantity of 0, and a 0 that is not counted.
    estoque(produto(QStringLiteral("100"), QStringLiteral("ARMAÇÃO COM ESTOQUE"), 150), loja1, 3);
    estoque(produto(QStringLiteral("101"), QStringLiteral("ARMAÇÃO SEM ESTOQUE"), 150), loja1, 0);
    estoque(produto(QStringLiteral("102"), QStringLiteral("ESTOJO NÃO CONTADO"), 20, Armacoes,
                    true),
            loja1, 0);
    estoque(produto(QStringLiteral("103"), QStringLiteral("ARMAÇÃO DE OUTRA LOJA"), 150), loja2, 5);
    // The lens gets no stock row on purpose. Its key is kept for the last check, which looks for
    // the row that choosing it must create.
    const int lente = produto(QStringLiteral("200"), QStringLiteral("LENTE SEM ESTOQUE NA LOJA"),
                              300, Lentes);
    // Like the lens it has no stock row, but it is not a lens, so it must not be listed.
    produto(QStringLiteral("104"), QStringLiteral("ARMAÇÃO SEM LINHA DE ESTOQUE"), 150);

    // Product 101 appears twice: refused with quantity 0 in a sale, then accepted when flEntrada
    // is set. In that last case it also comes back marked as unlimited, although its stock is
    // counted.
    const CasoEscolha casos[] = {
            {"product in stock", "100", false, true, false, 3, {}},
            {"product out of stock",
             "101",
             false,
             false,
             false,
             0,
             {QStringLiteral("Produto em falta no estoque!")}},
            {"stock not counted", "102", false, true, true, 0, {}},
            {"lens without stock row", "200", false, true, true, 0, {}},
            {"incoming movement ignores stock", "101", true, true, true, 0, {}},
    };
    for (const CasoEscolha& c : casos) {
        SCOPED_TRACE(c.nome);
        // The dialogs object outlives the loop's forms, and texts() is compared with the whole
        // expected list, so messages of an earlier case have to go first.
        dialogs->messages.clear();
        TfrmLocalizaProduto f;
        f.idLoja = loja1;
        f.flEntrada = c.entrada;
        f.show();
        QStringList codigos;
        for (f.QRY->First(); !f.QRY->Eof(); f.QRY->Next())
            codigos << f.QRY->FieldByName(QStringLiteral("cdProduto")).AsString();
        // Product 103 is absent because its stock row belongs to shop 2, and 104 because it has
        // none. The list is the same in all five cases, so neither flEntrada nor the lens's new
        // stock row changes it.
        EXPECT_EQ(codigos, (QStringList{"100", "101", "102", "200"}))
                << "ordered by description, shop 1 and lenses only";
        // The loop above left the query at its end, and the button acts on the current row, so the
        // cursor must be moved to the wanted product. If that fails, the click would test another
        // row.
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("cdProduto"), QString::fromLatin1(c.codigo)));
        QTest::mouseClick(f.btnSelecionar, Qt::LeftButton);
        EXPECT_EQ(dialogs->texts(), c.mensagens);
        EXPECT_EQ(f.result() == mrOk, c.escolhido);
        if (!c.escolhido) continue;
        EXPECT_EQ(f.Produto.cdProduto, QString::fromLatin1(c.codigo));
        EXPECT_EQ(f.Produto.flEstoqueIlimitado, c.ilimitado);
        EXPECT_EQ(f.Produto.qtAtual, c.qtAtual);
        EXPECT_EQ(f.idProdutoLoja, f.Produto.idProdutoLoja);
        // Reads the shop back through the returned key. For the lens this proves that
        // idProdutoLoja already names a stored row of shop 1 when the form closes.
        EXPECT_EQ(scalar(QStringLiteral(
                                 "SELECT idLoja FROM estProdutoLoja WHERE idProdutoLoja = :pl"),
                         {{QStringLiteral("pl"), f.idProdutoLoja}})
                          .toInt(),
                  loja1);
    }
    // The lens picked above now has its stock row in the shop, with nothing in it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT qtAtual FROM estProdutoLoja WHERE idProduto = :p AND "
                                    "idLoja = :l"),
                     {{QStringLiteral("p"), lente}, {QStringLiteral("l"), loja1}})
                      .toInt(),
              0);
}

TEST_F(ProdutoVendaTest, LookupFiltersByTheChosenColumnAndShowsUnlimitedStockAsADash) {
    estoque(produto(QStringLiteral("100"), QStringLiteral("ARMAÇÃO AZUL"), 150), loja1, 7);
    // It has a quantity of 4 but is marked as not counted, so the dash expected below shows that
    // the mark wins over the stored number.
    estoque(produto(QStringLiteral("101"), QStringLiteral("ARMAÇÃO VERDE"), 150, Armacoes, true),
            loja1, 4);
    TfrmLocalizaProduto f;
    f.idLoja = loja1;
    f.show();
    // Index 1 selects the description as the search column. The lower-case "verde" must find
    // ARMAÇÃO VERDE, so the search ignores case and matches inside the text.
    f.cmbLocalizaPor->setCurrentIndex(1);
    f.edtBuscarPor->setText(QStringLiteral("verde"));
    QTest::mouseClick(f.btnBuscar, Qt::LeftButton);
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("qtEstoque")).AsString(), QStringLiteral("-"));
    // Searching with an empty text lifts the filter. The query then stands on its first row, which
    // by description is ARMAÇÃO AZUL, hence the counted 7.
    f.edtBuscarPor->clear();
    QTest::mouseClick(f.btnBuscar, Qt::LeftButton);
    ASSERT_EQ(f.QRY->RecordCount(), 2);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("qtEstoque")).AsString(), QStringLiteral("7"));
}
