// Printing boletos: the barcode and the PIX QR code read back with a scanner
// from the rendered page, the payer's document as its kind is written, the
// printed marks and the event they leave on the sale or duplicata.
#include "BoletoTest.h"
#include "../platform/report/ReportTestUtil.h"
#include "banking/boleto/GeraBoleto.h"
#include "banking/impressao/ufrmImprimeBoleto.h"
#include "fakes/FakePixBoleto.h"
#include "platform/report/Painter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Issues boletos for test faturas, builds or previews the print form from a comma-separated list
// of fatura ids, and compares the rendered page and the database with what was stored. The fixture
// creates faturas with their boletos, reads stored columns back and counts printed marks and
// events. Building the report with MontaRelatorio has no lasting effect, while ImprimeBoleto(true)
// opens the preview, marks the boletos and records one event. A test that reaches the preview
// therefore scripts its dialog with fechaPreview beforehand.
class ImprimeBoleto : public BoletoTest {
protected:
    void SetUp() override {
        BoletoTest::SetUp();
        // A fatal assertion only leaves the base SetUp, not this one, so without this check the
        // account would be created on a half-built fixture.
        if (HasFatalFailure()) return;
        idConta = conta(2, loja);
        dialogs->allowUnscriptedMessages = false;
    }

    // Returns the fatura id even when issuing fails: the ASSERT macros cannot be used in a
    // function that returns a value, so the failure is recorded and the test goes on. The zero
    // defaults go straight to fatura for a charge with no sale or duplicata named.
    int comBoleto(const QDate& vencimento, const QString& valor, int idVenda = 0,
                  int idDuplicata = 0) {
        const int f = fatura(vencimento, valor, idVenda, idDuplicata);
        QString erro;
        EXPECT_TRUE(uBoleto::GeraBoleto(f, erro)) << erro.toStdString();
        return f;
    }

    // Going through vwUltimoBoleto gives the value of the fatura's latest boleto, which matters
    // once one has been cancelled and issued again. The column name is spliced into the text
    // because an identifier cannot be bound, so pass only literals; the id is bound.
    QString campo(int idFatura, const char* coluna) {
        return scalar(QStringLiteral("SELECT B.%1 FROM finBoleto B INNER JOIN vwUltimoBoleto U ON "
                                     "U.idBoleto = B.idBoleto WHERE U.idFatura = :f")
                              .arg(QLatin1String(coluna)),
                      {{QStringLiteral("f"), idFatura}})
                .toString();
    }

    // Counts over the whole table, not per fatura, so an expected number must include each boleto
    // the test has issued.
    int impressos() {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM finBoleto WHERE flImpresso = 1"))
                .toInt();
    }

    // The sale and duplicata event tables share these two columns, so one query serves both. Type
    // and text must both match, and the count covers the whole table.
    int eventos(const QString& tabela) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idTipoEvento = 11 AND dsEvento "
                                     "= 'IMPRESSÃO DE BOLETO'")
                              .arg(tabela))
                .toInt();
    }

    // Runs the preview and closes it, counting previews.
    void fechaPreview() {
        // A printed document: its exports follow the page.
        dialogs->confereExportacaoDasPreviews = false;
        // The handler stands in for the user closing the preview. It captures the fixture, so the
        // count outlives the form. A test that prints twice calls fechaPreview again before the
        // second print.
        dialogs->onModal(QStringLiteral("report::PreviewDialog"), [this](QDialog&) {
            ++previews;
            return static_cast<int>(mrOk);
        });
    }

    // Renders the page at 300 dpi and decodes only the area around one item. Item positions are in
    // millimetres, so k is 300 / 25.4, about 11.8 pixels per millimetre: an item 100 mm wide
    // covers about 1181 pixels.
    static QStringList lidos(const report::Page& page, const report::Item& item) {
        const double dpi = 300, k = dpi / 25.4;
        const QImage img = report::renderPageImage(page, dpi);
        // Rounding to the aligned rectangle goes outwards, so no bar at the edge is cut. The extra
        // 30 pixels, about 2.5 mm, leave the blank margin a decoder needs around a code.
        return rt::decode(img.copy(QRectF(item.rect.x() * k, item.rect.y() * k,
                                          item.rect.width() * k, item.rect.height() * k)
                                           .toAlignedRect()
                                           .adjusted(-30, -30, 30, 30)));
    }

    int idConta = 0;
    int previews = 0;
};

TEST_F(ImprimeBoleto, BarcodeAndQrCodeReadBackFromBothLayouts) {
    fakes::FakePixBoleto pix;
    ASSERT_TRUE(pix.ok()) << pix.error().toStdString();
    // A code as the service returns it, CRC16 included.
    const QString qr = QStringLiteral("00020101021226590014br.gov.bcb.pix2537pix.banco.example/qr/"
                                      "v2/cobv/9d36b84f5204000053039865406150.75"
                                      "5802BR5913OTICA EXEMPLO6008CURITIBA62070503***63044721");
    // The fake service hands this text out, so the same string can later be compared with what the
    // scanner reads from the page.
    pix.registra(qr, QStringLiteral("https://banco.example/qr/1.png"));
    // A store of its own keeps the PIX account away from the fixture's store, so one run has a
    // boleto with a QR code and one without.
    const int lojaPix = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (33, "
                                              "'LOJA PIX') RETURNING idLoja"))
                                .toInt();
    conta(2, lojaPix, true, pix.enderecoServico());
    // The fatura is tied to the PIX store through this sale: its own call names only vendaPix, and
    // the store is set here.
    const int vendaPix = scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, "
                                               "idLoja) VALUES (nextval('sq_cdvenda'), :d, :p, :l) "
                                               "RETURNING idVenda"),
                                {{QStringLiteral("d"), Agora},
                                 {QStringLiteral("p"), cliente},
                                 {QStringLiteral("l"), lojaPix}})
                                 .toInt();
    const int semPix = comBoleto(QDate(2025, 4, 10), QStringLiteral("150.75"));
    const int comPix = fatura(QDate(2025, 5, 10), QStringLiteral("150.75"), vendaPix);
    QString erro;
    net::Options o;
    // The fake service's CA file has to travel in the request options. comBoleto takes no options,
    // so this fatura is created first and its boleto issued by a direct call.
    o.extraCaFile = fakes::FakePixBoleto::caFile();
    ASSERT_TRUE(uBoleto::GeraBoleto(comPix, erro, o)) << erro.toStdString();

    for (const bool grande : {false, true}) {
        TfrmImprimeBoleto f;
        f.idFaturas = QStringLiteral("%1, %2").arg(semPix).arg(comPix);
        f.flBoletoGrande = grande;
        f.MontaRelatorio();
        const report::Document& doc = f.frxReportBoleto.prepare();
        const auto barras = rt::items(doc, QStringLiteral("cdCodBarras"));
        // Fatal on purpose: the loop below indexes esperados by position, and a third barcode
        // would run past its two entries.
        ASSERT_EQ(barras.size(), 2u) << grande;
        const QStringList esperados = {campo(semPix, "cdCodBarras"), campo(comPix, "cdCodBarras")};
        for (size_t i = 0; i < barras.size(); ++i) {
            const report::Item& it = *barras[i].item;
            EXPECT_TRUE(it.barcodeError.isEmpty()) << it.barcodeError.toStdString();
            EXPECT_EQ(it.barcodeValue, esperados.at(static_cast<int>(i))) << grande;
            // The decoder puts the symbology before the value, so this checks the kind of barcode
            // as well as its digits. Looking for it in a list tolerates another code caught in the
            // margin.
            EXPECT_TRUE(
                    lidos(doc.pages[static_cast<size_t>(barras[i].page)], it)
                            .contains(QStringLiteral("I2/5:") + esperados.at(static_cast<int>(i))))
                    << grande << " "
                    << lidos(doc.pages[static_cast<size_t>(barras[i].page)], it)
                               .join(QLatin1Char(','))
                               .toStdString();
        }
        EXPECT_EQ(rt::texts(doc, QStringLiteral("dsLinhaDigitavel")),
                  (QStringList{campo(semPix, "dsLinhaDigitavel"),
                               campo(comPix, "dsLinhaDigitavel")}));
        // Only the PIX boleto carries a QR code, and it reads back as the service's code.
        const auto codigos = rt::items(doc, QStringLiteral("qrPix"));
        ASSERT_EQ(codigos.size(), 1u) << grande;
        EXPECT_TRUE(lidos(doc.pages[static_cast<size_t>(codigos[0].page)], *codigos[0].item)
                            .contains(QStringLiteral("QR-Code:") + qr))
                << grande;
        // The small layout puts both boletos on one sheet; the large one gives each its own, hence
        // two pages.
        EXPECT_EQ(doc.pageCount(), grande ? 2 : 1);
    }
    // Building the report marks nothing.
    EXPECT_EQ(impressos(), 0);
}

TEST_F(ImprimeBoleto, ThePayersDocumentIsFormattedByItsKind) {
    const int empresa = pessoaJuridica(QStringLiteral("EMPRESA CLIENTE LTDA"), CNPJ);
    const int vendaEmpresa =
            scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja) "
                                  "VALUES (nextval('sq_cdvenda'), :d, :p, :l) "
                                  "RETURNING idVenda"),
                   {{QStringLiteral("d"), Agora},
                    {QStringLiteral("p"), empresa},
                    {QStringLiteral("l"), loja}})
                    .toInt();
    const int pessoa = comBoleto(QDate(2025, 4, 10), QStringLiteral("10.00"));
    const int firma = comBoleto(QDate(2025, 4, 11), QStringLiteral("10.00"), vendaEmpresa);
    TfrmImprimeBoleto f;
    f.idFaturas = QStringLiteral("%1,%2").arg(pessoa).arg(firma);
    f.MontaRelatorio();
    const report::Document& doc = f.frxReportBoleto.prepare();
    // The person's 11 digits are grouped 3-3-3-2 as a CPF, and the company's 14 digits 2-3-3/4-2
    // as a CNPJ. The order follows the due dates, 10 and 11 April.
    EXPECT_EQ(rt::texts(doc, QStringLiteral("nmSacado")),
              (QStringList{QStringLiteral("ANA-MARIA, FILHA - 529.982.247-25"),
                           QStringLiteral("EMPRESA CLIENTE LTDA - 11.222.333/0001-81")}));
    // value(0) yields an empty string when the item is absent, so the test fails on the comparison
    // instead of reading out of range.
    EXPECT_EQ(rt::texts(doc, QStringLiteral("nmCedente")).value(0),
              QStringLiteral("OTICA MODELO LTDA - CNPJ: 11.222.333/0001-81"));
    // Preparing the report walks the same query, so the cursor is put back on the first row before
    // its fields are read.
    f.qryImpBoleto.First();
    EXPECT_EQ(f.qryImpBoleto.FieldByName(QStringLiteral("TipoDoc")).AsString(),
              QStringLiteral("CPF"));
    f.qryImpBoleto.Next();
    EXPECT_EQ(f.qryImpBoleto.FieldByName(QStringLiteral("TipoDoc")).AsString(),
              QStringLiteral("CNPJ"));
    EXPECT_EQ(f.qryImpBoleto.FieldByName(QStringLiteral("CpfCnpjFormatado")).AsString(),
              QStringLiteral("11.222.333/0001-81"));
}

TEST_F(ImprimeBoleto, APreviewMarksEveryBoletoAndRecordsOneEventOnTheFirstSale) {
    const int outraVenda =
            scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja) "
                                  "VALUES (nextval('sq_cdvenda'), :d, :p, :l) "
                                  "RETURNING idVenda"),
                   {{QStringLiteral("d"), Agora},
                    {QStringLiteral("p"), cliente},
                    {QStringLiteral("l"), loja}})
                    .toInt();
    const int tarde = comBoleto(QDate(2025, 6, 10), QStringLiteral("10.00"));
    const int cedo = comBoleto(QDate(2025, 4, 10), QStringLiteral("10.00"), outraVenda);
    fechaPreview();
    TfrmImprimeBoleto f;
    // The later due date is listed, and was issued, first. The checks below therefore show that
    // the sale picked is that of the boleto due 10 April, not that of the first id in the list.
    f.idFaturas = QStringLiteral("%1,%2").arg(tarde).arg(cedo);
    f.ImprimeBoleto(true);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(impressos(), 2);
    EXPECT_EQ(f.nnTipo, 1);
    EXPECT_EQ(f.ChaveID, outraVenda);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgEventoVenda WHERE idVenda = :v AND "
                                    "idTipoEvento = 11"),
                     {{QStringLiteral("v"), outraVenda}})
                      .toInt(),
              1);
    // Together with the count for outraVenda this shows that no other sale received an event: one
    // on that sale, one in the whole table.
    EXPECT_EQ(eventos(QStringLiteral("tbgEventoVenda")), 1);
    dialogs->verifyConsumed();
}

TEST_F(ImprimeBoleto, ADuplicataGetsItsEventAndNothingIsLeftForPaidInstalments) {
    const int dup = duplicata(cliente);
    const int f1 = comBoleto(QDate(2025, 4, 10), QStringLiteral("10.00"), 0, dup);
    fechaPreview();
    {
        TfrmImprimeBoleto f;
        f.idFaturas = QString::number(f1);
        f.flBoletoGrande = true;
        f.ImprimeBoleto(true);
        // The form reports 2 when the event belongs to a duplicata, 1 for a sale, and 0 when there
        // was nothing to print.
        EXPECT_EQ(f.nnTipo, 2);
    }
    EXPECT_EQ(eventos(QStringLiteral("finDuplicataEvento")), 1);
    // Paid meanwhile: an empty report, nothing marked, no event.
    exec(QStringLiteral("UPDATE finBoleto SET flImpresso = 0"));
    // The fatura is paid in full, 10 of 10.00. The printed mark was cleared just above, so a count
    // of zero at the end proves that the second print set none.
    exec(QStringLiteral("UPDATE tbgFatura SET vlPago = 10, dtPago = :d WHERE idFatura = :f"),
         {{QStringLiteral("d"), Agora}, {QStringLiteral("f"), f1}});
    // The preview still opens for an empty report, so it needs a second handler; previews ends at
    // 2.
    fechaPreview();
    TfrmImprimeBoleto f;
    f.idFaturas = QString::number(f1);
    f.ImprimeBoleto(true);
    EXPECT_EQ(f.nnTipo, 0);
    EXPECT_EQ(f.ChaveID, 0);
    EXPECT_EQ(impressos(), 0);
    EXPECT_EQ(eventos(QStringLiteral("finDuplicataEvento")), 1);
    EXPECT_EQ(previews, 2);
}

TEST_F(ImprimeBoleto, OnlyTheStandingBoletoOfAnInstalmentPrints) {
    const int f = comBoleto(QDate(2025, 4, 10), QStringLiteral("10.00"));
    const int primeiro = ultimoBoleto(f);
    uBoleto::MarcaBoletoImpresso(primeiro);
    ASSERT_TRUE(uBoleto::CancelaBoleto(primeiro));
    // Cancelled at the bank: it is not handed out again.
    TfrmImprimeBoleto cancelado;
    cancelado.idFaturas = QString::number(f);
    cancelado.MontaRelatorio();
    EXPECT_EQ(cancelado.qryImpBoleto.RecordCount(), 0);

    QString erro;
    ASSERT_TRUE(uBoleto::GeraBoleto(f, erro)) << erro.toStdString();
    TfrmImprimeBoleto novo;
    // Only the first entry may yield a row. The SQL fragment and the negative number add nothing,
    // and the later reads of finBoleto would fail if the DROP had run.
    novo.idFaturas = QStringLiteral("%1, x; DROP TABLE finBoleto, -3").arg(f);
    novo.MontaRelatorio();
    ASSERT_EQ(novo.qryImpBoleto.RecordCount(), 1);
    EXPECT_EQ(novo.qryImpBoleto.FieldByName(QStringLiteral("idBoleto")).AsInteger(),
              ultimoBoleto(f));
    // Issuing again creates a new boleto with its own id instead of reviving the cancelled one.
    EXPECT_NE(ultimoBoleto(f), primeiro);
}

TEST_F(ImprimeBoleto, WithoutItsEventNothingIsMarkedOrPrinted) {
    const int f = comBoleto(QDate(2025, 4, 10), QStringLiteral("10.00"));
    // Without its row in tbgTipoEvento the print event cannot be recorded, and the form must stop
    // with a message before it marks or shows anything.
    exec(QStringLiteral("DELETE FROM tbgTipoEvento WHERE idTipoEvento = 11"));
    dialogs->answer(mrOk, QStringLiteral("evento de impressão"));
    TfrmImprimeBoleto form;
    form.idFaturas = QString::number(f);
    form.ImprimeBoleto(true);
    EXPECT_EQ(impressos(), 0);
    EXPECT_EQ(previews, 0);
    dialogs->verifyConsumed();
}

TEST_F(ImprimeBoleto, ThePdfHoldsEveryBoleto) {
    const int a = comBoleto(QDate(2025, 4, 10), QStringLiteral("10.00"));
    const int b = comBoleto(QDate(2025, 5, 10), QStringLiteral("20.00"));
    const int c = comBoleto(QDate(2025, 6, 10), QStringLiteral("30.00"));
    TfrmImprimeBoleto f;
    f.idFaturas = QStringLiteral("%1,%2,%3").arg(a).arg(b).arg(c);
    f.MontaRelatorio();
    EXPECT_EQ(f.frxReportBoleto.prepare().pageCount(), 2); // two boletos to a sheet
    // The directory is removed with its contents when it goes out of scope. The file object is
    // declared after it and so is closed first.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("boletos.pdf"));
    f.frxReportBoleto.exportPdf(pdf);
    QFile arq(pdf);
    ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
    // A PDF starts with these five bytes. An empty or cut-off export gives fewer and fails the
    // comparison.
    EXPECT_TRUE(arq.read(5) == "%PDF-");
}

} // namespace
