#include "IveloTest.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QColor kBranco(255, 255, 255);
const QColor kCinza(0xD7, 0xD9, 0xDB); // 14408151
const QString kDinheiro = QStringLiteral("\"R$ \"###,##0.00");

class ExcelTest : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        excel::setFileOpener([this](const QString& path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override {
        excel::setFileOpener({});
        IveloTest::TearDown();
    }
    // What a user opening the file would find.
    excel::Workbook roundTrip(const excel::Workbook& wb) {
        const QString path = dir.filePath(QStringLiteral("rt%1.xlsx").arg(++saved));
        wb.save(path);
        return excel::readWorkbook(path);
    }
    QStringList opened;
    QTemporaryDir dir;
    int saved = 0;
};

} // namespace

TEST_F(ExcelTest, CellWritersFollowTheHouseStyle) {
    excel::Workbook wb;
    excel::Worksheet& ws = wb.addSheet();
    Local->AddCabecalhoExcel(6, 1, QStringLiteral("Produto"), ws);
    Local->AddConteudoExcel(7, 1, QStringLiteral("0123"), false, ws);
    Local->AddConteudoExcel(8, 1, 1234.5, true, ws);
    Local->AddRodapeExcel(9, 1, QStringLiteral("TOTAIS"), false, false, ws);
    Local->AddRodapeExcel(9, 7, QStringLiteral("=SUM(G7:G8)"), true, true, ws);
    const excel::Worksheet back = std::move(roundTrip(wb).sheet(0));

    const excel::Style cab = back.effectiveStyle(6, 1);
    EXPECT_EQ(back.value(6, 1), QVariant(QStringLiteral("Produto")));
    EXPECT_EQ(cab.fontSize, 10.0);
    EXPECT_EQ(cab.bold, true);
    EXPECT_EQ(cab.fontColor, kBranco);
    EXPECT_EQ(cab.fill, QColor(56, 150, 150)) << "CorSistema";

    EXPECT_EQ(back.value(7, 1), QVariant(QStringLiteral("0123")));
    EXPECT_EQ(back.effectiveStyle(7, 1).numberFormat, QStringLiteral("@"));
    EXPECT_EQ(back.effectiveStyle(7, 1).fill, kBranco) << "odd row";
    EXPECT_EQ(back.effectiveStyle(7, 1).fontSize, 9.0);
    EXPECT_EQ(back.value(8, 1), QVariant(1234.5));
    EXPECT_EQ(back.effectiveStyle(8, 1).numberFormat, kDinheiro);
    EXPECT_EQ(back.effectiveStyle(8, 1).fill, kCinza) << "even row";
    EXPECT_EQ(back.text(8, 1), QStringLiteral("R$ 1.234,50"));

    EXPECT_EQ(back.value(9, 1), QVariant(QStringLiteral("TOTAIS")));
    EXPECT_EQ(back.effectiveStyle(9, 1).bold, true);
    EXPECT_FALSE(back.effectiveStyle(9, 1).numberFormat.has_value());
    EXPECT_EQ(back.formula(9, 7), QStringLiteral("=SUM(G7:G8)"));
    EXPECT_EQ(back.effectiveStyle(9, 7).numberFormat, kDinheiro);
    EXPECT_EQ(back.effectiveStyle(9, 7).fill, QColor(56, 150, 150));
}

class ExportTest : public ExcelTest {
protected:
    void SetUp() override {
        ExcelTest::SetUp();
        exec(QStringLiteral("CREATE TABLE tst_exporta (id INTEGER, nmProduto VARCHAR(60), vlVenda "
                            "NUMERIC(15,2), "
                            "prcMarkup DOUBLE PRECISION, dtVenda DATE, dtCadastro TIMESTAMP, "
                            "flAtivo SMALLINT, qtEstoque INTEGER)"));
        exec(QStringLiteral("INSERT INTO tst_exporta VALUES (1, 'Armação Acetato', 1234.50, 0.125, "
                            "'2025-02-28', "
                            "'2025-02-28 14:30:00', 1, 7)"));
        exec(QStringLiteral("INSERT INTO tst_exporta VALUES (2, 'Lente O''Neil', 0.10, 2.5, NULL, "
                            "NULL, 0, 0)"));
        exec(QStringLiteral("INSERT INTO tst_exporta VALUES (3, 'Estojo', 15.00, 1.005, "
                            "'2025-12-31', NULL, 1, 12)"));
    }
    const QList<TColumnExcel> colunas{{QStringLiteral("nmProduto"), QStringLiteral("Produto")},
                                      {QStringLiteral("vlVenda"), QStringLiteral("Valor")},
                                      {QStringLiteral("prcMarkup"), QStringLiteral("Markup")},
                                      {QStringLiteral("dtVenda"), QStringLiteral("Venda")},
                                      {QStringLiteral("dtCadastro"), QStringLiteral("Cadastro")},
                                      {QStringLiteral("flAtivo"), QStringLiteral("Ativo")},
                                      {QStringLiteral("qtEstoque"), QStringLiteral("Qtd.")}};
};

TEST_F(ExportTest, RowsStandUnderTheirHeadingsFormattedByType) {
    db::Query q(&conn());
    q.SQL.Add(QStringLiteral("SELECT * FROM tst_exporta ORDER BY id"));
    q.Open();
    q.Last(); // the export starts from the first row wherever the query stands
    excel::Workbook wb;
    Local->ExportAdoQueryToExcel(3, 2, q, colunas, wb.addSheet());
    const excel::Workbook back = roundTrip(wb);
    const excel::Worksheet& ws = back.sheet(0);

    for (int i = 0; i < colunas.size(); ++i) {
        EXPECT_EQ(ws.value(3, 2 + i), QVariant(colunas[i].AliasName));
        EXPECT_EQ(ws.effectiveStyle(3, 2 + i).bold, true);
        EXPECT_EQ(ws.effectiveStyle(3, 2 + i).fill, QColor(56, 150, 150));
    }
    EXPECT_EQ(ws.cell(4, 1), nullptr) << "nothing left of the heading's first column";

    struct Expect {
        const char* name;
        int row, col;
        QVariant value;
        QString format;
    };
    const Expect cells[] = {
            {"text", 4, 2, QStringLiteral("Armação Acetato"), QStringLiteral("@")},
            {"quote in text", 5, 2, QStringLiteral("Lente O'Neil"), QStringLiteral("@")},
            {"money", 4, 3, 1234.5, kDinheiro},
            {"small money", 5, 3, 0.1, kDinheiro},
            {"float, half to even", 4, 4, 0.12, QStringLiteral("###,##0.00")},
            {"float", 5, 4, 2.5, QStringLiteral("###,##0.00")},
            {"date", 4, 5, QDate(2025, 2, 28), QStringLiteral("dd/mm/yyyy")},
            {"date-time keeps its time", 4, 6, QDateTime(QDate(2025, 2, 28), QTime(14, 30)),
             QStringLiteral("dd/mm/yyyy")},
            {"flag true", 4, 7, QStringLiteral("Sim"), QString()},
            {"flag false", 5, 7, QStringLiteral("Não"), QString()},
            {"integer as a number", 4, 8, 7.0, QStringLiteral("0")},
            {"zero as a number", 5, 8, 0.0, QStringLiteral("0")},
    };
    for (const Expect& e : cells) {
        EXPECT_EQ(ws.value(e.row, e.col), e.value) << e.name;
        EXPECT_EQ(ws.effectiveStyle(e.row, e.col).numberFormat.value_or(QString()), e.format)
                << e.name;
        EXPECT_EQ(ws.effectiveStyle(e.row, e.col).fontSize, 9.0) << e.name;
    }
    EXPECT_TRUE(ws.value(5, 5).isNull()) << "an empty date is an empty cell";
    EXPECT_EQ(ws.effectiveStyle(5, 5).fill, kBranco) << "empty cells keep the band";
    EXPECT_EQ(ws.effectiveStyle(4, 2).fill, kCinza) << "row 4 is even";
    EXPECT_EQ(ws.effectiveStyle(5, 2).fill, kBranco) << "row 5 is odd";
    EXPECT_EQ(ws.effectiveStyle(6, 2).fill, kCinza);
    EXPECT_EQ(ws.lastRow(), 6);
    for (int c = 2; c <= 8; ++c)
        EXPECT_TRUE(ws.columnWidth(c).has_value()) << "column " << c << " auto-fitted";
    EXPECT_GT(*ws.columnWidth(2), *ws.columnWidth(8)) << "the product names need the widest column";
}

TEST_F(ExportTest, EmptyQueryWritesOnlyTheHeadingsAndMissingFieldsRaise) {
    db::Query q(&conn());
    q.SQL.Add(QStringLiteral("SELECT * FROM tst_exporta WHERE id < 0"));
    q.Open();
    excel::Workbook wb;
    excel::Worksheet& ws = wb.addSheet();
    Local->ExportAdoQueryToExcel(3, 1, q, colunas, ws);
    EXPECT_EQ(ws.lastRow(), 3);
    EXPECT_TRUE(ws.columnWidth(1).has_value()) << "the headings are fitted too";

    db::Query all(&conn());
    all.SQL.Add(QStringLiteral("SELECT * FROM tst_exporta"));
    all.Open();
    excel::Workbook other;
    EXPECT_THROW(Local->ExportAdoQueryToExcel(3, 1, all,
                                              {{QStringLiteral("naoExiste"), QStringLiteral("X")}},
                                              other.addSheet()),
                 db::DbError);
}

TEST_F(ExportTest, ComputedColumnsAreFormattedAlikeOnBothEngines) {
    db::Query q(&conn());
    q.SQL.Add(
            QStringLiteral("SELECT SUM(vlVenda) AS vlTotal, COUNT(*) AS qtItens FROM tst_exporta"));
    q.Open();
    excel::Workbook wb;
    excel::Worksheet& ws = wb.addSheet();
    Local->ExportAdoQueryToExcel(1, 1, q,
                                 {{QStringLiteral("vlTotal"), QStringLiteral("Total")},
                                  {QStringLiteral("qtItens"), QStringLiteral("Itens")}},
                                 ws);
    EXPECT_DOUBLE_EQ(ws.value(2, 1).toDouble(), 1249.6);
    EXPECT_EQ(ws.effectiveStyle(2, 1).numberFormat, kDinheiro);
    EXPECT_EQ(ws.value(2, 2), QVariant(3.0)) << "a count is a number";
    EXPECT_EQ(ws.effectiveStyle(2, 2).numberFormat, QStringLiteral("0"));
}

// What a body cell holds decides its format: numbers and dates stay numbers
// and dates a sheet adds up and sorts; text stays text.
TEST_F(ExcelTest, BodyCellsKeepNumbersAsNumbers) {
    excel::Workbook wb;
    excel::Worksheet& ws = wb.addSheet();
    struct Caso {
        const char* nome;
        QVariant valor;
        QVariant lido;
        QString formato;
        QString texto;
    };
    const Caso casos[] = {
            {"count", 12, 12.0, QStringLiteral("0"), QStringLiteral("12")},
            {"big count", qint64(123456), 123456.0, QStringLiteral("0"), QStringLiteral("123456")},
            {"share", 0.5, 0.5, QString(), QStringLiteral("0,5")},
            {"date", QDate(2025, 7, 31), QDate(2025, 7, 31), QStringLiteral("dd/mm/yyyy"),
             QStringLiteral("31/07/2025")},
            {"code written as text", QStringLiteral("0012"), QStringLiteral("0012"),
             QStringLiteral("@"), QStringLiteral("0012")},
    };
    int linha = 1;
    for (const Caso& c : casos) Local->AddConteudoExcel(linha++, 1, c.valor, false, ws);
    Local->AddConteudoExcel(linha, 1, 0.1042, TGeralExcel::FormatoPercentual, ws);
    const excel::Workbook back = roundTrip(wb);
    linha = 1;
    for (const Caso& c : casos) {
        EXPECT_EQ(back.sheet(0).value(linha, 1), c.lido) << c.nome;
        EXPECT_EQ(back.sheet(0).effectiveStyle(linha, 1).numberFormat.value_or(QString()),
                  c.formato)
                << c.nome;
        EXPECT_EQ(back.sheet(0).text(linha, 1), c.texto) << c.nome;
        ++linha;
    }
    EXPECT_EQ(back.sheet(0).value(linha, 1), QVariant(0.1042));
    EXPECT_EQ(back.sheet(0).text(linha, 1), QStringLiteral("10,42%"));
}

TEST_F(ExcelTest, MostraExcelWritesTheFileAndOpensIt) {
    excel::Workbook wb;
    Local->AddCabecalhoExcel(1, 1, QStringLiteral("Título"), wb.addSheet());
    const QString path = Local->MostraExcel(wb, QStringLiteral("Estoque Contábil"));
    ASSERT_EQ(opened, QStringList{path});
    EXPECT_TRUE(path.endsWith(QStringLiteral(".xlsx")));
    EXPECT_TRUE(path.startsWith(Local->PastaTemporaria));
    EXPECT_EQ(excel::readWorkbook(path).sheet(0).value(1, 1), QVariant(QStringLiteral("Título")));

    // Without a spreadsheet program the workbook is still there: a notice
    // names it, no error.
    excel::setFileOpener([](const QString&) { return false; });
    dialogs->answer(mrOk, QStringLiteral("A planilha foi gravada em"));
    const QString semPrograma = Local->MostraExcel(wb);
    EXPECT_TRUE(QFile::exists(semPrograma));
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_TRUE(dialogs->messages.back().text.contains(QDir::toNativeSeparators(semPrograma)));
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information);
    excel::setFileOpener({});
    dialogs->answer(mrOk, QStringLiteral("programa de planilhas"));
    EXPECT_TRUE(QFile::exists(Local->MostraExcel(wb))) << "nothing is launched without a screen";
}
