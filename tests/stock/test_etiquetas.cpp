// Shelf labels: one per unit of a note's products or of hand-picked products,
// rendered by the label layouts and read back with a barcode reader.
#include "ReportTestUtil.h"
#include "StockTest.h"
#include "platform/report/Painter.h"
#include "platform/report/Report.h"
#include "stock/nfe/ufrmImpressaoEtiqueta.h"
#include "platform/ui/NumericEdits.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Fixture for the label tests. Each test starts with an empty label destination and a shop whose
// code is 7, and preview dialogs are answered by the handler set here. Labels are judged by
// reading their barcodes back from rendered pages, not by inspecting the report's data.
class EtiquetaTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        // Destino() is reached without a form, so what it holds outlives one. Without this reset,
        // the shop chosen in one test would carry over into the next.
        TfrmImpressaoEtiqueta::Destino() = {};
        idLoja = criaLoja(QStringLiteral("ÓTICA CENTRO"));
        // The code is fixed at 7 so that a test can type it into edtCdLoja; the generated idLoja
        // is not known in advance.
        exec(QStringLiteral("UPDATE tbgLoja SET cdLoja = 7 WHERE idLoja = :l"),
             {{QStringLiteral("l"), idLoja}});
        // A printed document: its exports follow the page.
        dialogs->confereExportacaoDasPreviews = false;
        dialogs->onEveryModal(QStringLiteral("report::PreviewDialog"),
                              [](QDialog&) { return int(mrOk); });
    }
    // Every barcode of the prepared labels, as read from the rendered pages.
    QStringList codigos(report::Report& rep) {
        const report::Document& doc = rep.prepare();
        QStringList lidos;
        // Item rectangles are in millimetres, so k turns them into pixels: 600 / 25.4 is about
        // 23.6 pixels per millimetre, and a code 30 mm wide spans about 709 pixels.
        const double dpi = 600, k = dpi / 25.4;
        for (const report::Page& page : doc.pages) {
            const report::Item* code = page.find(QStringLiteral("codigoBarras"));
            // A page without a barcode adds nothing, so the size of the result counts labels with
            // a code, not pages.
            if (!code) continue;
            const QImage img = report::renderPageImage(page, dpi);
            // The crop grows by 20 pixels, about 0.85 mm, on each side, because a barcode reader
            // needs blank space around the bars to find where the code begins and ends.
            lidos << rt::decode(img.copy(QRectF(code->rect.x() * k, code->rect.y() * k,
                                                code->rect.width() * k, code->rect.height() * k)
                                                 .toAlignedRect()
                                                 .adjusted(-20, -20, 20, 20)));
        }
        return lidos;
    }
    int idLoja = 0;
};

} // namespace

// Short codes are padded on the left and long ones cut on the right: "12345" gets eight zeros,
// while the fifteen digits of the second code lose their final "45".
TEST_F(EtiquetaTest, BarcodeValueIsTheCodeInThirteenCharacters) {
    EXPECT_EQ(TfrmImpressaoEtiqueta::CodigoBarras(QStringLiteral("12345")),
              QStringLiteral("0000000012345"));
    EXPECT_EQ(TfrmImpressaoEtiqueta::CodigoBarras(QStringLiteral("123456789012345")),
              QStringLiteral("1234567890123"));
}

TEST_F(EtiquetaTest, NoteLabelsOnePerUnitWithReadableBarcodes) {
    const int a = criaProduto(
            {QStringLiteral("12345"), QStringLiteral("ARMAÇÃO D'OURO"), QStringLiteral("AB-12")});
    const int b = criaProduto({QStringLiteral("678"), QStringLiteral("ESTOJO")});
    const int nota =
            criaNota(QStringLiteral("991"), idLoja, QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    // The quantities moved for the note decide the labels: 3 of one product and 1 of the other
    // make the four barcodes expected below, grouped by product.
    movimentaComoEstoquista(14, idLoja, {{a, 3}, {b, 1}}, nota);

    TfrmImpressaoEtiqueta form;
    form.show();
    form.MontaProdutos(QStringLiteral("991"));
    ASSERT_EQ(form.grdProdutos->rowCount(), 2);
    form.chkVisualizar->setChecked(true);
    form.Imprimir();
    ASSERT_TRUE(form.Relatorio);
    const QStringList lidos = codigos(*form.Relatorio);
    EXPECT_EQ(lidos, (QStringList{QStringLiteral("CODE-128:0000000012345"),
                                  QStringLiteral("CODE-128:0000000012345"),
                                  QStringLiteral("CODE-128:0000000012345"),
                                  QStringLiteral("CODE-128:0000000000678")}));
    const report::Page& primeira = form.Relatorio->prepare().pages[0];
    EXPECT_TRUE(primeira.texts().contains(QStringLiteral("ARMAÇÃO D'OURO")))
            << primeira.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(primeira.texts().contains(QStringLiteral("R$ 100,00")))
            << primeira.texts().join(QLatin1Char('|')).toStdString();

    // Editing "Qtd" to 1 prints one label of the product; all zero prints nothing and says so.
    form.grdProdutos->item(0, 4)->setText(QStringLiteral("1"));
    form.Imprimir();
    // One label of the first product plus the untouched one of the second makes 2.
    EXPECT_EQ(codigos(*form.Relatorio).size(), 2);
    form.grdProdutos->item(0, 4)->setText(QStringLiteral("0"));
    form.grdProdutos->item(1, 4)->setText(QStringLiteral("0"));
    // The answer is queued before Imprimir() because the message appears during that call.
    dialogs->answer(mrOk, QStringLiteral("Nenhuma etiqueta a imprimir"));
    form.Imprimir();
}

TEST_F(EtiquetaTest, HandPickedLabelsKeepOneLinePerProductAndShop) {
    criaProduto({QStringLiteral("555"), QStringLiteral("LENTE")});
    const int outra = criaLoja(QStringLiteral("ÓTICA BAIRRO"));
    exec(QStringLiteral("UPDATE tbgLoja SET cdLoja = 8 WHERE idLoja = :l"),
         {{QStringLiteral("l"), outra}});
    TfrmImpressaoEtiqueta form;
    form.show();
    // Follows the order of a user's work: shop, product, quantity, then the add. The shop comes
    // first because a line belongs to a product and a shop together.
    auto adiciona = [&](const QString& loja, int qtd) {
        form.edtCdLoja->setText(loja);
        form.EscolheLoja();
        form.BuscarProduto(QStringLiteral("555"));
        form.edtQtd->setValor(qtd);
        form.Adicionar();
    };
    adiciona(QStringLiteral("7"), 2);
    adiciona(QStringLiteral("7"), 1);
    ASSERT_EQ(form.lsvProdutos->topLevelItemCount(), 1)
            << "the same product for the same shop keeps one line";
    // Adding the pair again replaces the quantity and does not sum it: 2 followed by 1 leaves 1,
    // not 3.
    EXPECT_EQ(form.lsvProdutos->topLevelItem(0)->text(4), QStringLiteral("1"));
    adiciona(QStringLiteral("8"), 2);
    EXPECT_EQ(form.lsvProdutos->topLevelItemCount(), 2);
    EXPECT_EQ(TfrmImpressaoEtiqueta::Destino().nmLoja, QStringLiteral("ÓTICA BAIRRO"));
    EXPECT_EQ(Local->ParametroLoja.idLoja, 0) << "the fiscal clients' shop is not the labels'";

    form.chkVisualizar->setChecked(true);
    form.Imprimir();
    // The line of shop 7 gives 1 label and the line of shop 8 gives 2, so the same code is read
    // three times.
    EXPECT_EQ(codigos(*form.Relatorio), QStringList(3, QStringLiteral("CODE-128:0000000000555")));
    EXPECT_TRUE(form.Relatorio->prepare().pages[0].texts().contains(QStringLiteral("R$ 100,00")))
            << "hand-picked labels show the price as note labels do";
}
