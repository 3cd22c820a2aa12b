// Report loading of the program (folder "Relatorios", the user's variables),
// queries as datasets, and the preview and print dialogs through the seam.
#include "IveloTest.h"
#include "ReportTestUtil.h"
#include "platform/db/Query.h"
#include "platform/report/Error.h"
#include "platform/report/PreviewDialog.h"

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

using report::Report;

namespace {

// Sets the shop and user data from which CarregaRelatorio builds the variables CNPJ, LOJA and
// USUARIO. The apostrophe in Nome makes the quoting visible, since USUARIO joins nmLogin and Nome
// into one text.
class CarregaRelatorio : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        Local->cdCNPJL = QStringLiteral("12.345.678/0001-90");
        Local->nmLoja = QStringLiteral("Ótica Centro");
        Local->nmLogin = QStringLiteral("joana");
        Local->Nome = QStringLiteral("Joana D'Arc");
    }
    void TearDown() override {
        // Runs after a failed assertion too, so no installed layout stays behind for the next
        // test.
        for (const QString& f : installed) QFile::remove(f);
        IveloTest::TearDown();
    }
    // Puts a layout into the report folder beside the program.
    void install(const QString& fixture, const QString& as) {
        QDir().mkpath(TGeral::DiretorioRelatorios());
        const QString target = TGeral::DiretorioRelatorios() + as;
        // QFile::copy refuses to overwrite, so a file left at the target would make the install
        // fail.
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(rt::fixture(fixture), target));
        installed << target;
    }
    QStringList installed;
};

// The report first gets a layout and a variable of its own, so that the checks show the failed
// load dropping both: isEmpty() holds and PERIODO is not among the names.
TEST_F(CarregaRelatorio, MissingFileLeavesAnEmptyReportWithTheThreeVariables) {
    Report rep;
    rt::load(rep, QStringLiteral("grouped.ivr"));
    rep.setVariable(QStringLiteral("PERIODO"), report::Value(QStringLiteral("antigo")));
    // Starts as true, so that EXPECT_FALSE passes only if the call returned false.
    bool carregou = true;
    EXPECT_NO_THROW(carregou = Local->CarregaRelatorio(QStringLiteral("NaoExiste.fr3"), rep));
    EXPECT_FALSE(carregou);
    EXPECT_TRUE(rep.isEmpty());
    EXPECT_EQ(rep.variableNames(), (QStringList{QStringLiteral("CNPJ"), QStringLiteral("LOJA"),
                                                QStringLiteral("USUARIO")}));
    // Each value is a quoted text; the apostrophe of the name is doubled inside it.
    EXPECT_EQ(rep.variableExpression(QStringLiteral("USUARIO")),
              QStringLiteral("'joana - Joana D''Arc'"));
    EXPECT_EQ(rep.variableExpression(QStringLiteral("CNPJ")),
              QStringLiteral("'12.345.678/0001-90'"));
    // The lookup ignores case, and the value comes back without the outer quotes and with a single
    // apostrophe.
    EXPECT_EQ(rep.variableValue(QStringLiteral("usuario")).toText(),
              QStringLiteral("joana - Joana D'Arc"));
    EXPECT_EQ(rep.variableValue(QStringLiteral("Loja")).toText(), QStringLiteral("Ótica Centro"));
    EXPECT_EQ(rep.prepare().pageCount(), 0);
    // The caller previews it as usual: an empty preview (with no layout, no columns).
    dialogs->confereExportacaoDasPreviews = false;
    // The handler is registered before showPreview(), which opens the dialog it answers; its
    // return value stands for the user's button.
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [](QDialog& d) {
        auto* pages = d.findChild<QLabel*>(QStringLiteral("lblPaginas"));
        EXPECT_TRUE(pages && pages->text().contains(QStringLiteral("de 0")));
        return static_cast<int>(mrOk);
    });
    rep.showPreview();
}

TEST_F(CarregaRelatorio, LoadsFromTheReportFolderAndPrintsTheUserAndTheServerDate) {
    install(QStringLiteral("cabecalho.ivr"), QStringLiteral("TesteCabecalho.ivr"));
    // Pins the time that the last text prints as 15/03/2024 10:20:30.
    setClock(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    Report rep;
    // The caller asks for .fr3 and the file on disk ends in .ivr: the load has to swap the
    // extension.
    ASSERT_TRUE(Local->CarregaRelatorio(QStringLiteral("TesteCabecalho.fr3"), rep));
    EXPECT_FALSE(rep.isEmpty());
    // Set after the load, which drops variables set earlier. The argument is an expression, so the
    // period goes through quoted(); bare, 01/03/2024 would be read as divisions.
    rep.setVariableExpression(QStringLiteral("PERIODO"),
                              report::quoted(QStringLiteral("01/03/2024 a 15/03/2024")));
    const QStringList t = rep.prepare().pages.front().texts();
    EXPECT_EQ(t,
              (QStringList{
                      QStringLiteral("ÓTICA CENTRO"), QStringLiteral("CNPJ: 12.345.678/0001-90"),
                      QStringLiteral("USUÁRIO: JOANA - JOANA D'ARC"),
                      QStringLiteral("PERÍODO: 01/03/2024 a 15/03/2024"),
                      QStringLiteral("Impresso em 15/03/2024 10:20:30 por joana - Joana D'Arc")}));
}

// A layout that exists but cannot be read throws, where a missing one only returns false.
TEST_F(CarregaRelatorio, ABrokenLayoutIsReported) {
    install(QStringLiteral("quebrado.ivr"), QStringLiteral("TesteQuebrado.ivr"));
    Report rep;
    EXPECT_THROW(Local->CarregaRelatorio(QStringLiteral("TesteQuebrado.fr3"), rep),
                 report::ReportError);
}

// Three times 0.10 must equal 0.3. Summed as binary doubles it gives 0.30000000000000004 and the
// footer would print inexato, so the total has to be kept in decimal.
TEST_F(CarregaRelatorio, QueriesFeedTheReportWithExactMoney) {
    exec(QStringLiteral("CREATE TABLE tstVendaRelatorio (idLoja INTEGER, nmLoja VARCHAR(40), "
                        "vlVenda NUMERIC(15,2), dtVenda DATE)"));
    const struct {
        int loja;
        const char* nome;
        const char* valor;
    } rows[] = {{1, "Centro", "0.10"},
                {1, "Centro", "0.10"},
                {1, "Centro", "0.10"},
                {2, "Norte", "1234.56"}};
    for (const auto& r : rows)
        exec(QStringLiteral("INSERT INTO tstVendaRelatorio VALUES (:l, :n, :v, :d)"),
             {{QStringLiteral("l"), r.loja},
              {QStringLiteral("n"), QString::fromLatin1(r.nome)},
              {QStringLiteral("v"), QString::fromLatin1(r.valor).toDouble()},
              {QStringLiteral("d"), QDate(2024, 3, 1)}});
    db::Query q(&conn());
    // The group breaks where idLoja changes from one row to the next, so the rows of a shop must
    // be adjacent.
    q.SQL.Add(QStringLiteral(
            "SELECT idLoja, nmLoja, vlVenda, dtVenda FROM tstVendaRelatorio ORDER BY idLoja"));
    q.Open();
    const char* xml = R"(<report><page>
      <group name="G" condition="idLoja">
        <data name="D" dataset="Relatorio" height="5"><text name="dt" x="0" y="0" w="40" h="5" format="dd/mm/yyyy">[dtVenda]</text></data>
        <groupFooter height="5"><text name="soma" x="0" y="0" w="190" h="5">[nmLoja]: [SUM(vlVenda)] [IIF(SUM(vlVenda) = 0.3, 'exato', 'inexato')]</text></groupFooter>
      </group></page></report>)";
    Report rep;
    rep.loadFromXml(xml);
    rep.setDataset(QStringLiteral("Relatorio"), q);
    const report::Document& doc = rep.prepare();
    EXPECT_EQ(rt::texts(doc, QStringLiteral("soma")),
              (QStringList{QStringLiteral("Centro: 0,3 exato"),
                           QStringLiteral("Norte: 1234,56 inexato")}));
    EXPECT_EQ(rt::texts(doc, QStringLiteral("dt")).front(), QStringLiteral("01/03/2024"));
    exec(QStringLiteral("DROP TABLE tstVendaRelatorio"));
}

// The dialog decides: cancelling makes print(true) return false, and accepting prints to whatever
// the handler set on the dialog's printer.
TEST_F(CarregaRelatorio, PrintingGoesThroughThePrintDialog) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("impresso.pdf"));
    Report rep;
    rt::load(rep, QStringLiteral("grouped.ivr"), QStringLiteral("grouped.json"));
    dialogs->onModal(QStringLiteral("QPrintDialog"),
                     [](QDialog&) { return static_cast<int>(mrCancel); });
    EXPECT_FALSE(rep.print(true));
    EXPECT_FALSE(QFile::exists(out));
    dialogs->onModal(QStringLiteral("QPrintDialog"), [&](QDialog& d) {
        // The cast relies on the handler being registered for QPrintDialog. The printer is
        // redirected to a PDF file before the dialog returns, so printing needs no device.
        QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(out);
        return static_cast<int>(mrOk);
    });
    EXPECT_TRUE(rep.print(true));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Counts page objects in the raw PDF. The [^s] leaves out the /Type /Pages node of the page
    // tree, so 5 is the number of pages; Latin-1 turns each byte into one character, which keeps
    // binary data from upsetting the text.
    EXPECT_EQ(QString::fromLatin1(f.readAll())
                      .count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))),
              5);
}

TEST_F(CarregaRelatorio, PreviewIsReadOnlyAndPagesThroughTheReport) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("exportado.pdf"));
    Report rep;
    rt::load(rep, QStringLiteral("grouped.ivr"), QStringLiteral("grouped.json"));
    // A layout made up for the preview itself declares no columns.
    dialogs->confereExportacaoDasPreviews = false;
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [&](QDialog& d) {
        auto& preview = static_cast<report::PreviewDialog&>(d);
        QStringList buttons;
        // Unnamed buttons and those with a qt_ name are left out, since Qt adds such children
        // itself. Sorting makes the comparison independent of the order of the children.
        for (auto* b : d.findChildren<QToolButton*>())
            if (!b->objectName().isEmpty() && !b->objectName().startsWith(QLatin1String("qt_")))
                buttons << b->objectName();
        buttons.sort();
        // Print, export, navigation, zoom and close: nothing edits the report or its page setup.
        EXPECT_EQ(buttons,
                  (QStringList{QStringLiteral("btnAnterior"), QStringLiteral("btnCsv"),
                               QStringLiteral("btnFechar"), QStringLiteral("btnImprimir"),
                               QStringLiteral("btnJpeg"), QStringLiteral("btnPdf"),
                               QStringLiteral("btnPrimeira"), QStringLiteral("btnProxima"),
                               QStringLiteral("btnUltima"), QStringLiteral("btnXlsx"),
                               QStringLiteral("btnZoomMais"), QStringLiteral("btnZoomMenos")}));
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("lblPaginas"))->text(),
                  QStringLiteral(" de 5 "));
        // currentPage() counts from 0 and the page box from 1, so after one step they read 1 and
        // 2.
        QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("btnProxima")), Qt::LeftButton);
        EXPECT_EQ(preview.currentPage(), 1);
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("edtPagina"))->value(), 2);
        QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("btnUltima")), Qt::LeftButton);
        EXPECT_EQ(preview.currentPage(), 4);
        // Already on the last page, index 4 of 5: another step must stay there.
        QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("btnProxima")), Qt::LeftButton);
        EXPECT_EQ(preview.currentPage(), 4);
        const double before = preview.zoom();
        QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("btnZoomMais")), Qt::LeftButton);
        EXPECT_GT(preview.zoom(), before);
        // Export: the file chooser goes through the seam; a cancelled choice writes nothing.
        dialogs->input(std::nullopt);
        QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("btnCsv")), Qt::LeftButton);
        // The answer is queued before the click, because the click opens the chooser and asks for
        // it at once.
        dialogs->input(pdf);
        QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("btnPdf")), Qt::LeftButton);
        return static_cast<int>(mrOk);
    });
    rep.showPreview();
    EXPECT_TRUE(QFile::exists(pdf));
    // The PDF is the only file, so the cancelled CSV export left nothing behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("exportado.pdf")});
    // Both choosers are recorded, the cancelled one included; the size is asserted before
    // inputs[1] is read.
    ASSERT_EQ(dialogs->inputs.size(), 2u);
    EXPECT_EQ(dialogs->inputs[1].kind, InputKind::SaveFile);
}

} // namespace
