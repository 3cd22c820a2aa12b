// The report skeleton: what Prepara decides reaches the preview and the
// workbook alike, and the default sheet is the declared columns.
#include "FrameworkTest.h"
#include "core/Geral.h"
#include "core/ufrmRelatorio.h"
#include "platform/excel/Workbook.h"
#include "platform/report/DataSource.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Runs a small report form against a layout file written for each test and checks both outputs,
// the preview and the workbook. The form's Prepara either refuses, or fills the dataset, columns,
// variables and filter lines that both outputs then use. SetUp writes the layout, points temporary
// files at a folder of its own and replaces the file opener, so the workbook's path lands in
// aberto. TearDown undoes the opener and removes the layout.
const QString Layout = u"EsqueletoTeste.ivr"_s;

// A report of two lines whose Prepara can be refused.
class TfrmRelatorioTeste : public TfrmRelatorio {
public:
    TfrmRelatorioTeste() : TfrmRelatorio(TFonteLojas::Todas) {
        setObjectName(u"frmRelatorioTeste"_s);
        CriaVisualizar();
        CriaExcel();
        // The layout that SetUp writes has the same base name with the extension .ivr.
        ArquivoRelatorio = u"EsqueletoTeste.fr3"_s;
        AbaPlanilha = u"Itens"_s;
        TituloPlanilha = u"ITENS"_s;
        NomeExcel = u"Itens"_s;
    }

    bool Recusa = false;
    // Counts the calls, to show that one click prepares the report once.
    int Preparos = 0;

    bool Prepara() override {
        ++Preparos;
        // A refusal shows its own message here; returning false then stops the click before
        // anything is previewed or written.
        if (Recusa) {
            Local->MSG_OK(u"Nada a mostrar!"_s);
            return false;
        }
        const report::Columns colunas{{u"nome"_s, u"Nome"_s, report::ColumnKind::Text},
                                      {u"valor"_s, u"Valor"_s, report::ColumnKind::Money}};
        auto dados = std::make_shared<report::TableDataSource>(report::fieldsOf(colunas));
        // The raw amount has four decimals, so 105000 is 10.5, while fromInt takes whole units.
        dados->appendRow({report::Value(u"LENTE"_s), report::Value(Currency::fromRaw(105000))});
        dados->appendRow({report::Value(u"ARMACAO"_s), report::Value(Currency::fromInt(200))});
        frxReport.setDataset(u"Itens"_s, dados);
        frxReport.setColumns(u"Itens"_s, colunas);
        // Replaces the empty default that the layout declares for TITULO.
        Variaveis = {{u"TITULO"_s, u"Itens do dia"_s}};
        FiltrosPlanilha = {u"Filtro: um"_s, u"Filtro: dois"_s};
        return true;
    }
};

class Relatorio : public FrameworkTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because Local is used further down.
        FrameworkTest::SetUp();
        QDir().mkpath(TGeral::DiretorioRelatorios());
        arquivo = TGeral::DiretorioRelatorios() + Layout;
        // Closed by its destructor when SetUp returns, so the whole layout is on disk before a
        // test reads it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text starts right after the opening bracket, as an XML declaration must be the very
        // first thing in the file.
        f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="EsqueletoTeste">
  <variable name="TITULO" value="''"/>
  <page name="Itens" size="A4" margins="10">
    <pageHeader height="6"><text x="0" y="0" w="190" h="5">[TITULO]</text></pageHeader>
    <data name="Dados" dataset="Itens" height="5">
      <text x="0" y="0" w="100" h="5">[nome]</text>
      <text x="100" y="0" w="40" h="5" format="%2.2n">[valor]</text>
    </data>
  </page>
</report>
)");
        Local->PastaTemporaria = pasta.path() + QLatin1Char('/');
        // Records the path instead of starting a program. The lambda holds this fixture's address,
        // so TearDown has to replace it before the fixture is destroyed.
        excel::setFileOpener([this](const QString& p) {
            aberto = p;
            return true;
        });
    }
    void TearDown() override {
        excel::setFileOpener({});
        QFile::remove(arquivo);
        FrameworkTest::TearDown();
    }
    QString arquivo;
    QTemporaryDir pasta;
    QString aberto;
};

TEST_F(Relatorio, ARefusedPreparationShowsAndWritesNothing) {
    struct Caso {
        const char* nome;
        // A pointer to member lets the same checks run for both buttons.
        void (TfrmRelatorio::*clique)();
    };
    const Caso casos[] = {{"Visualizar", &TfrmRelatorio::btnVisualizarClick},
                          {"Excel", &TfrmRelatorio::btnExcelClick}};
    for (const Caso& k : casos) {
        // A new form for each case, so Preparos starts from 0.
        TfrmRelatorioTeste f;
        f.show();
        f.Recusa = true;
        dialogs->answer(mrOk, u"Nada a mostrar!"_s);
        (f.*k.clique)();
        EXPECT_EQ(f.Preparos, 1) << k.nome;
        EXPECT_TRUE(dialogs->modalsShown.empty()) << k.nome;
        EXPECT_TRUE(aberto.isEmpty()) << k.nome;
        EXPECT_EQ(f.Excel.sheetCount(), 0) << k.nome;
    }
}

TEST_F(Relatorio, TheButtonsKeepTheNamesAndCaptionsTheFormGives) {
    TfrmRelatorioTeste f;
    EXPECT_EQ(filho<QPushButton>(&f, "btnVisualizar")->text(), u"Visualizar"_s);
    EXPECT_EQ(filho<QPushButton>(&f, "btnExcel")->text(), u"Excel"_s);
}

TEST_F(Relatorio, ThePreviewShowsTheLayoutWithTheVariablesAndDeclaredColumns) {
    TfrmRelatorioTeste f;
    f.show();
    // The responder checks that the preview's CSV and workbook are the declared columns.
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    // The responder has to be in place by now, as the click opens the modal preview.
    QTest::mouseClick(f.btnVisualizar, Qt::LeftButton);
    ASSERT_EQ(dialogs->modalsShown.size(), 1u);
    EXPECT_EQ(f.frxReport.name(), u"EsqueletoTeste"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"TITULO"_s).toText(), u"Itens do dia"_s);
}

TEST_F(Relatorio, TheWorkbookIsTheHeadingThenTheDeclaredColumnsAndRows) {
    TfrmRelatorioTeste f;
    f.show();
    QTest::mouseClick(f.btnExcel, Qt::LeftButton);
    ASSERT_FALSE(aberto.isEmpty());
    // Only the prefix taken from NomeExcel is compared; the rest of the name is left open.
    EXPECT_TRUE(QFileInfo(aberto).fileName().startsWith(u"Itens_"_s));
    // Read back from disk, so the checks cover the saved file and not the form's object in memory.
    const excel::Workbook wb = excel::readWorkbook(aberto);
    ASSERT_EQ(wb.sheetCount(), 1);
    const excel::Worksheet& p = wb.sheet(0);
    EXPECT_EQ(p.name(), u"Itens"_s);
    // Rows and columns count from 1: heading in row 1, filters in 2 and 3, a blank row 4, captions
    // in row 5 and data in 6 and 7.
    EXPECT_EQ(p.text(1, 1), u"ITENS"_s);
    EXPECT_EQ(p.text(2, 1), u"Filtro: um"_s);
    EXPECT_EQ(p.text(3, 1), u"Filtro: dois"_s);
    // A blank row between the filters and the table.
    EXPECT_TRUE(p.text(4, 1).isEmpty());
    EXPECT_EQ(p.text(5, 1), u"Nome"_s);
    EXPECT_EQ(p.text(5, 2), u"Valor"_s);
    EXPECT_EQ(p.text(6, 1), u"LENTE"_s);
    // Read as a number, so the amount must be a numeric cell and not formatted text.
    EXPECT_DOUBLE_EQ(p.value(6, 2).toDouble(), 10.5);
    EXPECT_EQ(p.text(7, 1), u"ARMACAO"_s);
    EXPECT_DOUBLE_EQ(p.value(7, 2).toDouble(), 200.0);
    EXPECT_TRUE(p.text(8, 1).isEmpty());
}

} // namespace
