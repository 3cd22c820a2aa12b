// Batch changes: the ticked products' columns in one write, the stock rows of
// one product in many stores, and lens-type pictures decoded defensively.
#include "StockTest.h"
#include "platform/ui/NumericEdits.h"
#include "stock/ImagemPng.h"
#include "stock/ufrmAlteraEstoqueLojaLote.h"
#include "stock/ufrmAlteraLoteProduto.h"
#include "stock/ufrmCadImagemTipoLente.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

// Tests batch edits of products, batch creation of stock rows and the lens-type picture form. The
// Lote fixture supplies two brands and two products that start with equal brand and NCM; its tests
// set the widgets, call the button handlers directly and compare the database columns afterwards.
// The picture tests share one generated PNG: the decoder is tried with it and with damaged input,
// and then the form is fed through files and through a row inserted behind its back.
class Lote : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        marcaA = criaClassificacao(QStringLiteral("tbgMarca"), QStringLiteral("MARCA A"));
        marcaB = criaClassificacao(QStringLiteral("tbgMarca"), QStringLiteral("MARCA B"));
        // The code 123 is the beginning of 1234, so a search by prefix or by part of the code
        // would return both products.
        p123 = criaProduto({QStringLiteral("123"), QStringLiteral("ARMACAO 123")});
        p1234 = criaProduto({QStringLiteral("1234"), QStringLiteral("ARMACAO 1234")});
        // Without a WHERE this sets both products alike, so a difference found later was made by
        // the form.
        exec(QStringLiteral("UPDATE tbgProduto SET idMarca = :m, NCM = '90031100'"),
             {{QStringLiteral("m"), marcaA}});
    }
    // Returns one column of a product as text. A NULL comes back as an empty string, which toInt
    // turns into 0. The name is put into the SQL because an identifier cannot be a bound
    // parameter; the id is bound.
    QString coluna(int id, const char* col) {
        // Column names are the tests' own constants.
        return scalar(QStringLiteral("SELECT %1 FROM tbgProduto WHERE idProduto = :id")
                              .arg(QLatin1String(col)),
                      {{QStringLiteral("id"), id}})
                .toString();
    }
    int marcaA = 0, marcaB = 0, p123 = 0, p1234 = 0;
};

TEST_F(Lote, SearchByCodeIsExact) {
    TfrmAlteraLoteProduto f;
    f.show();
    f.cmbLocalizaPor->setCurrentIndex(1);
    f.edtLocaliza->setText(QStringLiteral("123"));
    f.btnBuscarClick();
    ASSERT_EQ(f.lsvProdutos->topLevelItemCount(), 1);
    EXPECT_EQ(f.lsvProdutos->topLevelItem(0)->text(0), QStringLiteral("123"));
}

TEST_F(Lote, OnlyTheTickedOptionsChangeTheTickedProducts) {
    TfrmAlteraLoteProduto f;
    f.show();
    f.edtLocaliza->setText(QStringLiteral("ARMACAO"));
    // The search choice is left as the form opens it, and the description text finds both
    // products.
    f.btnBuscarClick();
    ASSERT_EQ(f.lsvProdutos->topLevelItemCount(), 2);
    f.lsvProdutos->topLevelItem(0)->setCheckState(0, Qt::Checked); // ARMACAO 123
    // The brand option is ticked when the form opens and is left so. These three are cleared
    // because a ticked option needs a value of its own.
    for (QCheckBox* c : {f.chkMaterial, f.chkModelo, f.chkFabricante}) c->setChecked(false);
    TGeral::LocalizaItemComboBox(f.cmbMarca, marcaB);
    f.chkStatus->setChecked(true);
    // Position 1 of the list stands for status 2; both products start with status 1.
    f.cmbStatus->setCurrentIndex(1);
    f.btnAtualizarClick();
    EXPECT_EQ(coluna(p123, "idMarca").toInt(), marcaB);
    EXPECT_EQ(coluna(p123, "idStatus").toInt(), 2);
    // The NCM option was not ticked, so the column keeps its value even though the row itself was
    // updated.
    EXPECT_EQ(coluna(p123, "NCM"), QStringLiteral("90031100"));
    EXPECT_EQ(coluna(p1234, "idMarca").toInt(), marcaA);
    EXPECT_EQ(coluna(p1234, "idStatus").toInt(), 1);

    // The NCM alone, for both products now.
    f.lsvProdutos->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // With both rows ticked explicitly, the test does not depend on whether the first update kept
    // or cleared the ticks.
    f.lsvProdutos->topLevelItem(1)->setCheckState(0, Qt::Checked);
    for (QCheckBox* c : {f.chkMarca, f.chkStatus}) c->setChecked(false);
    f.chkNCM->setChecked(true);
    f.edtNCM->setText(QStringLiteral("90041000"));
    f.btnAtualizarClick();
    EXPECT_EQ(coluna(p1234, "NCM"), QStringLiteral("90041000"));
    EXPECT_EQ(coluna(p123, "NCM"), QStringLiteral("90041000"));
    EXPECT_EQ(coluna(p123, "idMarca").toInt(), marcaB);
}

// Each step removes just the obstacle reported before it: first nothing is selected, then a ticked
// option has no value, then no option is ticked at all. A change in the order of the checks would
// bring up another message than the queued one.
TEST_F(Lote, TheChecksComeInTheirOrder) {
    TfrmAlteraLoteProduto f;
    f.show();
    dialogs->answer(mrOk, QStringLiteral("Nenhum produto selecionado!"));
    f.btnAtualizarClick();
    f.edtLocaliza->setText(QStringLiteral("ARMACAO"));
    f.btnBuscarClick();
    f.lsvProdutos->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dialogs->answer(mrOk, QStringLiteral("Informe a marca!"));
    f.btnAtualizarClick();
    for (QCheckBox* c : {f.chkMarca, f.chkMaterial, f.chkModelo, f.chkFabricante})
        c->setChecked(false);
    dialogs->answer(mrOk, QStringLiteral("Selecione ao menos uma opção de atualização!"));
    f.btnAtualizarClick();
    dialogs->verifyConsumed();
}

TEST_F(Lote, StockRowsOfOneProductInManyStoresComeThroughAMovement) {
    concede({100000236}); // "Alterar Estoque Lote"
    const int l1 = criaLoja(QStringLiteral("LOJA 1")), l2 = criaLoja(QStringLiteral("LOJA 2")),
              l3 = criaLoja(QStringLiteral("LOJA 3"));
    const int comEstoque = criaLoja(QStringLiteral("LOJA COM ESTOQUE"));
    // The false makes this a shop the user has no access to, so it must be missing from the list
    // below.
    criaLoja(QStringLiteral("ALHEIA"), false);
    criaEstoque(p123, comEstoque, 1);
    TfrmAlteraEstoqueLojaLote f;
    f.show();
    f.EscolheProduto(p123);
    ASSERT_EQ(f.clbLojas->count(), 3); // neither the store with a row nor another user's
    for (int i = 0; i < 3; ++i) f.clbLojas->item(i)->setCheckState(Qt::Checked);
    f.edtDisponiveis->setValor(4);
    f.edtQtIdeal->setValor(2);
    dialogs->answer(mrOk, QStringLiteral("3 LOJAS TIVERAM O PRODUTO ADICIONADO COM SUCESSO!"));
    f.btnGravarClick();
    dialogs->verifyConsumed();
    for (int l : {l1, l2, l3}) EXPECT_EQ(estoque(p123, l).toInt(), 4);
    // Three stores with 4 units each give 12. The unit in the store that already had stock is not
    // among them, because the helper that created it wrote no movement line.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(SUM(qtEstoque), 0) FROM estMovimentoProduto "
                                    "WHERE idProduto = :p"),
                     {{QStringLiteral("p"), p123}})
                      .toInt(),
              12);
    // After a successful save the form goes back to having no product and an empty store list, so
    // a second click cannot repeat the write for the same choice.
    EXPECT_EQ(f.idProduto, 0);
    EXPECT_EQ(f.clbLojas->count(), 0);
}

namespace {
// A tiny image written by the program's own encoder, so decoding it is also a round trip through
// both halves of imagempng.
QByteArray pngValido() {
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::blue);
    return imagempng::Codifica(img);
}
} // namespace

TEST(ImagemPng, OnlyWellFormedPngIsDecoded) {
    // The PNG signature and header chunk take 8 + 25 = 33 bytes. Cutting at 40 keeps a correct
    // beginning and loses the image data, so checking the signature alone would not be enough.
    QByteArray truncado = pngValido().left(40);
    QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
    struct Caso {
        const char* nome;
        QByteArray dados;
        bool valido;
    };
    // The filler after the JPEG start bytes makes that case longer than the truncated PNG, so its
    // size does not give it away.
    const Caso casos[] = {{"a PNG", pngValido(), true},
                          {"empty", {}, false},
                          {"not a PNG", jpeg + QByteArray(100, 'x'), false},
                          {"a truncated PNG", truncado, false}};
    for (const Caso& c : casos) {
        QString erro;
        const QImage img = imagempng::Decodifica(c.dados, erro);
        // Image and error text exclude each other: valid input gives an image and no message,
        // refused input a null image and a message.
        EXPECT_EQ(!img.isNull(), c.valido) << c.nome;
        EXPECT_EQ(erro.isEmpty(), c.valido) << c.nome << ": " << erro.toStdString();
    }
}

class ImagemTipoLente : public StockTest {};

TEST_F(ImagemTipoLente, APictureIsRequiredTheDescriptionIsNot) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("lente.png"));
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pngValido());
    // Closing flushes the buffered bytes to disk before the form opens the file by its path.
    f.close();
    const QString falso = dir.filePath(QStringLiteral("falso.png"));
    QFile g(falso);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // Plain text under a .png name: the content has to decide, not the extension.
    g.write("isto nao e png");
    g.close();

    TfrmCadImagemTipoLente form;
    form.show();
    QTest::mouseClick(form.tbtInclui, Qt::LeftButton);
    dialogs->answer(mrOk, QStringLiteral("A Imagem é Obrigatória"));
    QTest::mouseClick(form.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgImagem")), 0);
    dialogs->answer(mrOk, QStringLiteral("ERRO: "));
    // The refused file comes first, so the next load also shows that a failed one does not block
    // the form.
    EXPECT_FALSE(form.CarregaImagem(falso));
    EXPECT_TRUE(form.CarregaImagem(png));
    QTest::mouseClick(form.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgImagem")), 1);
    // The description was left blank and is stored as NULL, not as an empty string.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT dsImagem FROM tbgImagem")).isNull());

    // A stored picture that is no PNG is reported when its record is shown.
    exec(QStringLiteral("INSERT INTO tbgImagem (dsImagem, Imagem) VALUES ('RUIM', :b)"),
         {{QStringLiteral("b"), QByteArray("GIF89a....")}});
    // The query is built and opened again so that the row just inserted by SQL is in it; SetFields
    // then shows the record Locate has moved to.
    form.MontaQry(false);
    form.QRY->Open();
    ASSERT_TRUE(form.QRY->Locate(QStringLiteral("dsImagem"), QStringLiteral("RUIM")));
    dialogs->answer(mrOk, QStringLiteral("ERRO: "));
    form.SetFields();
    // The refused bytes are not kept in the form's picture buffer.
    EXPECT_TRUE(form.MSImage.isEmpty());
    dialogs->verifyConsumed();
}
