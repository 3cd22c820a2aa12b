// Reading the old receivables report: which column layout takes a line and
// what it reads from it, how lines group into customers' blocks, and that
// every line of the file is accounted for.
#include "TestTexto.h"
#include "receivables/importacao/RelatorioDebitos.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using namespace debitos;

// A report line of 41 columns with the given cells.
QString linhaRelatorio(const std::map<int, QString>& celulas) {
    // The keys are the report's column numbers, counted from 1, hence the col - 1 below. A key
    // must lie between 1 and 41, and columns not given stay empty, so a test line holds only what
    // its layout needs. A cell must not contain a semicolon, which would shift all the columns
    // after it.
    QStringList c(41);
    for (const auto& [col, v] : celulas) c[col - 1] = v;
    return c.join(QLatin1Char(';'));
}

// The sample texts all differ, so a field read from the wrong column shows up as a wrong value.
// The sale and due dates in particular differ only in the month, and swapping them would fail the
// comparison.
const QString V = QStringLiteral("150,00");
const QString DOC = QStringLiteral("NF 77 01/03");
const QString MOV = QStringLiteral("55-12");
const QString VENDA = QStringLiteral("10/01/2024");
const QString VENC = QStringLiteral("10/02/2024");
const QString K = QStringLiteral("3");
const QString CLI = QStringLiteral("12-3");

// The expected result of one line. A layout of 0 means that no layout takes it, and the six
// expected texts are then left empty and not compared. An empty text beside a real layout number
// means that the layout matches although that field is missing.
struct CasoLayout {
    const char* nome;
    bool cliente;
    std::map<int, QString> celulas;
    int layout;
    QString valor, documento, movimento, venda, vencimento, chave;
};

// One row per layout, cells placed where the report's description of that
// layout puts them; a few more rows for the alternatives of a field.
const std::vector<CasoLayout>& casosLayout() {
    // Many rows differ from a neighbour by a single column, so changing one layout's conditions
    // can move lines to another. Some rows fix a fallback: l29_venc_da_venda has no due date and
    // takes the sale date, and l35_venc_6 skips the "X" in column 5 for the date in column 6. In
    // l41_fica_com_29 layout 29 wins and leaves the key in column 39 unread. The "X", "Y" and "Z"
    // rows show that layouts 42 to 45 hand on the sale text without requiring a date.
    static const std::vector<CasoLayout> casos{
        // Customer lines: column 1 holds the customer's code.
        {"l01", true, {{1, CLI}, {12, V}, {21, DOC}, {26, MOV}, {27, VENDA}, {20, VENC}, {37, K}}, 1, V, DOC, MOV, VENDA, VENC, K},
        {"l02", true, {{1, CLI}, {13, V}, {22, DOC}, {27, MOV}, {28, VENDA}, {20, VENC}, {38, K}}, 2, V, DOC, MOV, VENDA, VENC, K},
        {"l02_chave_39", true, {{1, CLI}, {13, V}, {22, DOC}, {27, MOV}, {28, VENDA}, {20, VENC}, {39, K}}, 2, V, DOC, MOV, VENDA, VENC, K},
        {"l03", true, {{1, CLI}, {13, V}, {22, DOC}, {28, MOV}, {29, VENDA}, {21, VENC}, {38, K}}, 3, V, DOC, MOV, VENDA, VENC, K},
        {"l04", true, {{1, CLI}, {12, V}, {20, DOC}, {25, MOV}, {26, VENDA}, {19, VENC}, {36, K}}, 4, V, DOC, MOV, VENDA, VENC, K},
        {"l05", true, {{1, CLI}, {12, V}, {20, DOC}, {25, MOV}, {27, VENDA}, {19, VENC}, {37, K}}, 5, V, DOC, MOV, VENDA, VENC, K},
        {"l06", true, {{1, CLI}, {11, V}, {19, DOC}, {25, MOV}, {27, VENDA}, {18, VENC}, {38, K}}, 6, V, DOC, MOV, VENDA, VENC, K},
        {"l06_mov_26_chave_36", true, {{1, CLI}, {11, V}, {19, DOC}, {26, MOV}, {27, VENDA}, {18, VENC}, {36, K}}, 6, V, DOC, MOV, VENDA, VENC, K},
        {"l07", true, {{1, CLI}, {11, V}, {20, DOC}, {25, MOV}, {26, VENDA}, {18, VENC}, {37, K}}, 7, V, DOC, MOV, VENDA, VENC, K},
        {"l07_doc_19_chave_35", true, {{1, CLI}, {11, V}, {19, DOC}, {25, MOV}, {26, VENDA}, {18, VENC}, {35, K}}, 7, V, DOC, MOV, VENDA, VENC, K},
        {"l08", true, {{1, CLI}, {11, V}, {19, DOC}, {25, MOV}, {28, VENDA}, {18, VENC}, {38, K}}, 8, V, DOC, MOV, VENDA, VENC, K},
        {"l09", true, {{1, CLI}, {11, V}, {19, DOC}, {24, MOV}, {25, VENDA}, {18, VENC}, {34, K}}, 9, V, DOC, MOV, VENDA, VENC, K},
        {"l10", true, {{1, CLI}, {9, V}, {14, DOC}, {19, MOV}, {22, VENDA}, {13, VENC}, {26, K}}, 10, V, DOC, MOV, VENDA, VENC, K},
        {"l11", true, {{1, CLI}, {10, V}, {15, DOC}, {20, MOV}, {21, VENDA}, {14, VENC}, {25, K}}, 11, V, DOC, MOV, VENDA, VENC, K},
        {"l11_valor_9_doc_16", true, {{1, CLI}, {9, V}, {16, DOC}, {20, MOV}, {21, VENDA}, {14, VENC}, {26, K}}, 11, V, DOC, MOV, VENDA, VENC, K},
        {"l12_sem_movimento", true, {{1, CLI}, {10, V}, {15, DOC}, {20, VENDA}, {14, VENC}, {24, K}}, 12, V, DOC, {}, VENDA, VENC, K},
        {"l13", true, {{1, CLI}, {11, V}, {16, DOC}, {21, VENDA}, {15, VENC}, {26, K}}, 13, V, DOC, {}, VENDA, VENC, K},
        {"l14", true, {{1, CLI}, {11, V}, {16, DOC}, {21, MOV}, {22, VENDA}, {15, VENC}, {27, K}}, 14, V, DOC, MOV, VENDA, VENC, K},
        {"l15", true, {{1, CLI}, {11, V}, {16, DOC}, {21, MOV}, {23, VENDA}, {15, VENC}, {28, K}}, 15, V, DOC, MOV, VENDA, VENC, K},
        {"l16", true, {{1, CLI}, {9, V}, {15, DOC}, {20, MOV}, {23, VENDA}, {14, VENC}, {27, K}}, 16, V, DOC, MOV, VENDA, VENC, K},
        {"l17", true, {{1, CLI}, {10, V}, {15, DOC}, {20, MOV}, {22, VENDA}, {14, VENC}, {26, K}}, 17, V, DOC, MOV, VENDA, VENC, K},
        {"l18", true, {{1, CLI}, {12, V}, {18, DOC}, {22, MOV}, {23, VENDA}, {16, VENC}, {27, K}}, 18, V, DOC, MOV, VENDA, VENC, K},
        {"l19", true, {{1, CLI}, {12, V}, {17, DOC}, {22, MOV}, {24, VENDA}, {16, VENC}, {29, K}}, 19, V, DOC, MOV, VENDA, VENC, K},
        {"l20", true, {{1, CLI}, {12, V}, {17, DOC}, {23, MOV}, {25, VENDA}, {16, VENC}, {29, K}}, 20, V, DOC, MOV, VENDA, VENC, K},
        {"l21", true, {{1, CLI}, {12, V}, {18, DOC}, {22, VENDA}, {16, VENC}, {27, K}}, 21, V, DOC, {}, VENDA, VENC, K},
        {"l22", true, {{1, CLI}, {9, V}, {15, DOC}, {19, VENDA}, {13, VENC}, {22, K}}, 22, V, DOC, {}, VENDA, VENC, K},
        {"l23", true, {{1, CLI}, {9, V}, {14, DOC}, {19, MOV}, {20, VENDA}, {13, VENC}, {24, K}}, 23, V, DOC, MOV, VENDA, VENC, K},
        {"l24", true, {{1, CLI}, {9, V}, {15, DOC}, {19, MOV}, {18, VENDA}, {12, VENC}, {23, K}}, 24, V, DOC, MOV, VENDA, VENC, K},
        {"l24_sem_chave", true, {{1, CLI}, {9, V}, {15, DOC}, {19, MOV}, {18, VENDA}, {12, VENC}}, 24, V, DOC, MOV, VENDA, VENC, {}},
        {"l25", true, {{1, CLI}, {9, V}, {15, DOC}, {19, MOV}, {21, VENDA}, {13, VENC}, {25, K}}, 25, V, DOC, MOV, VENDA, VENC, K},
        {"l26", true, {{1, CLI}, {12, V}, {19, DOC}, {24, MOV}, {25, VENDA}, {17, VENC}, {30, K}}, 26, V, DOC, MOV, VENDA, VENC, K},
        {"l27", true, {{1, CLI}, {13, V}, {19, DOC}, {23, MOV}, {24, VENDA}, {17, VENC}, {28, K}}, 27, V, DOC, MOV, VENDA, VENC, K},
        {"l28", true, {{1, CLI}, {13, V}, {22, DOC}, {29, MOV}, {30, VENDA}, {21, VENC}, {40, K}}, 28, V, DOC, MOV, VENDA, VENC, K},
        // Continuation lines.
        {"l29_venc_18", false, {{11, V}, {21, DOC}, {28, VENDA}, {18, VENC}, {38, K}}, 29, V, DOC, {}, VENDA, VENC, K},
        {"l29_venc_da_venda", false, {{13, V}, {19, DOC}, {28, VENDA}, {37, K}}, 29, V, DOC, {}, VENDA, VENDA, K},
        {"l30", false, {{12, V}, {20, DOC}, {25, MOV}, {27, VENDA}, {18, VENC}, {38, K}}, 30, V, DOC, MOV, VENDA, VENC, K},
        {"l30_venc_19", false, {{11, V}, {20, DOC}, {27, VENDA}, {19, VENC}, {36, K}}, 30, V, DOC, {}, VENDA, VENC, K},
        {"l31", false, {{11, V}, {20, DOC}, {25, MOV}, {26, VENDA}, {19, VENC}, {35, K}}, 31, V, DOC, MOV, VENDA, VENC, K},
        {"l31_venc_18", false, {{11, V}, {20, DOC}, {26, VENDA}, {18, VENC}, {38, K}}, 31, V, DOC, {}, VENDA, VENC, K},
        {"l31_sem_vencimento", false, {{11, V}, {20, DOC}, {26, VENDA}, {38, K}}, 31, V, DOC, {}, VENDA, {}, K},
        {"l32", false, {{13, V}, {22, DOC}, {28, MOV}, {29, VENDA}, {21, VENC}, {39, K}}, 32, V, DOC, MOV, VENDA, VENC, K},
        {"l33", false, {{1, V}, {4, DOC}, {12, MOV}, {15, VENDA}, {6, VENC}, {19, K}}, 33, V, DOC, MOV, VENDA, VENC, K},
        {"l34", false, {{1, V}, {6, DOC}, {11, MOV}, {14, VENDA}, {5, VENC}, {18, K}}, 34, V, DOC, MOV, VENDA, VENC, K},
        {"l34_alternativas", false, {{1, V}, {7, DOC}, {12, MOV}, {14, VENDA}, {5, VENC}, {19, K}}, 34, V, DOC, MOV, VENDA, VENC, K},
        {"l35", false, {{1, V}, {7, DOC}, {11, MOV}, {12, VENDA}, {5, VENC}, {17, K}}, 35, V, DOC, MOV, VENDA, VENC, K},
        {"l35_venc_6", false, {{1, V}, {7, DOC}, {11, MOV}, {12, VENDA}, {5, QStringLiteral("X")}, {6, VENC}, {14, K}}, 35, V, DOC, MOV, VENDA, VENC, K},
        {"l36", false, {{1, V}, {7, DOC}, {11, MOV}, {13, VENDA}, {5, VENC}, {26, K}}, 36, V, DOC, MOV, VENDA, VENC, K},
        {"l37", false, {{1, V}, {6, DOC}, {11, VENDA}, {5, VENC}, {16, K}}, 37, V, DOC, {}, VENDA, VENC, K},
        {"l38", false, {{1, V}, {6, DOC}, {10, VENDA}, {5, VENC}, {14, K}}, 38, V, DOC, {}, VENDA, VENC, K},
        {"l38_venc_4", false, {{1, V}, {4, VENC}, {6, DOC}, {10, VENDA}, {16, K}}, 38, V, DOC, {}, VENDA, VENC, K},
        {"l38_sem_chave", false, {{1, V}, {6, DOC}, {10, VENDA}, {5, VENC}}, 38, V, DOC, {}, VENDA, VENC, {}},
        // 39 and 41 test what 31 and 29 already took: those come first.
        {"l39_fica_com_31", false, {{11, V}, {19, DOC}, {25, MOV}, {26, VENDA}, {18, VENC}, {37, K}}, 31, V, DOC, MOV, VENDA, VENC, K},
        {"l40", false, {{11, V}, {19, DOC}, {24, MOV}, {25, VENDA}, {18, VENC}, {34, K}}, 40, V, DOC, MOV, VENDA, VENC, K},
        {"l41_fica_com_29", false, {{11, V}, {19, DOC}, {28, VENDA}, {18, VENC}, {39, K}}, 29, V, DOC, {}, VENDA, VENC, {}},
        {"l42_venda_28", false, {{11, V}, {20, DOC}, {25, MOV}, {28, QStringLiteral("X")}, {18, VENC}, {37, K}}, 42, V, DOC, MOV, QStringLiteral("X"), VENC, K},
        {"l42_venda_27", false, {{11, V}, {20, DOC}, {25, MOV}, {27, QStringLiteral("Y")}, {18, VENC}, {37, K}}, 42, V, DOC, MOV, QStringLiteral("Y"), VENC, K},
        {"l43", false, {{11, V}, {20, DOC}, {25, MOV}, {27, QStringLiteral("Y")}, {18, VENC}, {38, K}}, 43, V, DOC, MOV, QStringLiteral("Y"), VENC, K},
        {"l44", false, {{11, V}, {20, DOC}, {25, MOV}, {26, QStringLiteral("Z")}, {18, VENC}, {36, K}}, 44, V, DOC, MOV, QStringLiteral("Z"), VENC, K},
        {"l45", false, {{11, V}, {19, DOC}, {25, MOV}, {26, QStringLiteral("Z")}, {18, VENC}, {35, K}}, 45, V, DOC, MOV, QStringLiteral("Z"), VENC, K},
        {"nenhum_cliente", true, {{1, CLI}, {12, V}, {21, DOC}}, 0, {}, {}, {}, {}, {}, {}},
        {"nenhuma_continuacao", false, {{11, V}, {18, VENC}}, 0, {}, {}, {}, {}, {}, {}},
    };
    // The list is a function-local static, so it is built on first use and the reference stays
    // valid when the suite is registered.
    return casos;
}

// Carries no state of its own. Each row of the table becomes a separate test, so one layout
// failing does not hide the others.
class LayoutDebitos : public ::testing::TestWithParam<CasoLayout> {};

TEST_P(LayoutDebitos, ReconheceOsCamposDaLinha) {
    const CasoLayout& caso = GetParam();
    const importacao::Colunas c(linhaRelatorio(caso.celulas), QLatin1Char(';'));
    // The kind of line is checked first because the next call is given the expected kind, not the
    // one found here. A wrong answer from LinhaDeCliente would otherwise go unseen.
    ASSERT_EQ(LinhaDeCliente(c), caso.cliente);
    TFaturaCliente f;
    // The return value is the number of the layout that took the line, and f receives the texts of
    // its fields. The number is compared before the fields, since another layout may read the same
    // texts from the same columns.
    ASSERT_EQ(ReconheceParcela(c, caso.cliente, f), caso.layout);
    // With no layout there are no fields to compare.
    if (caso.layout == 0) return;
    // The fields are compared as the report's own text. Turning them into amounts, dates and keys
    // belongs to LeRelatorioDebitos, tested further down.
    EXPECT_EQ(s(f.Valor), s(caso.valor));
    EXPECT_EQ(s(f.Documento), s(caso.documento));
    EXPECT_EQ(s(f.Movimento), s(caso.movimento));
    EXPECT_EQ(s(f.DataVenda), s(caso.venda));
    EXPECT_EQ(s(f.DataVencimento), s(caso.vencimento));
    EXPECT_EQ(s(f.TextoChave), s(caso.chave));
}

// The row's nome becomes part of the test's name, so it must be unique in the table and hold only
// ASCII letters, digits and underscores, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(Leiautes, LayoutDebitos, ::testing::ValuesIn(casosLayout()),
                         [](const ::testing::TestParamInfo<CasoLayout>& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------- blocks

QString cliente(const char* codigo, const char* venc, const char* mov, const char* chave, const char* valor = "100,00",
                const char* doc = "NF 10 01/02") {
    // Fills the columns of layout 1, as in row l01: amount in 12, document in 21, movement in 26,
    // sale in 27, due date in 20 and key in 37. Passing "" leaves a cell as if it had not been
    // given, which is how the tests below leave out a movement or a key.
    return linhaRelatorio({{1, QString::fromUtf8(codigo)}, {12, u(valor)}, {21, u(doc)}, {26, u(mov)}, {27, QStringLiteral("05/01/2024")},
                           {20, u(venc)}, {37, u(chave)}});
}
QString continuacao(const char* venc, const char* mov, const char* chave, const char* valor = "100,00",
                    const char* doc = "NF 10 02/02") {
    // Fills the columns of layout 30, as in row l30. Column 1 stays empty, so the line has no
    // customer of its own and depends on the customer line before it.
    return linhaRelatorio({{12, u(valor)}, {20, u(doc)}, {25, u(mov)}, {27, QStringLiteral("05/01/2024")}, {18, u(venc)}, {38, u(chave)}});
}
// Ends a customer's block. Lines after it belong to no customer until the next customer line.
const QString SubTotal = QStringLiteral(";;;SubTotal:;;300,00");

// Every line is in exactly one place: ignored, refused or an instalment.
void contaTodas(const TRelatorioDebitos& r) {
    // A line that is dropped without being counted, or counted in two places, breaks this sum. The
    // tests call it on each report they read, whatever else they check. A new outcome for a line
    // would need its own term here.
    EXPECT_EQ(r.Lidas, r.Ignoradas + static_cast<int>(r.Recusadas.size()) + r.Parcelas());
}

TEST(RelatorioDebitos, BlocosPorClienteComParcelasEmOrdemDeChave) {
    // The heading rows come before any customer, and the blank row and the "Lojas" row stand
    // inside the first block, before its subtotal. The loose row after the subtotal has no block
    // to join. All of these must be ignored, not refused.
    const QStringList linhas{
        QStringLiteral("Morvek Gerenciador - Versão 5;;;"),
        QStringLiteral("Emissão: 01/03/2024;;Pág 1"),
        cliente("1-7", "05/02/2024", "900-1", "2"),
        continuacao("05/03/2024", "", "1"),
        QStringLiteral(""),
        QStringLiteral("Lojas: 1;;;"),
        SubTotal,
        QStringLiteral("linha solta entre blocos"),
        cliente("2-5", "05/02/2024", "", "1"),
        SubTotal,
    };
    const TRelatorioDebitos r = LeRelatorioDebitos(linhas);
    contaTodas(r);
    EXPECT_TRUE(r.Recusadas.isEmpty());
    // The size is asserted because the lines below index into the blocks.
    ASSERT_EQ(r.Blocos.size(), 2);
    // The hyphen is dropped and the digits are joined, so "1-7" becomes 17 and "2-5" becomes 25.
    EXPECT_EQ(r.Blocos[0].CodigoCliente, 17);
    ASSERT_EQ(r.Blocos[0].Faturas.size(), 2);
    // Instalments are ordered by key, not by their place in the file. The continuation line has
    // key 1 and so comes before the customer line, which has key 2.
    EXPECT_EQ(r.Blocos[0].Faturas[0].Chave, 1);
    // Linha counts from 1 over all the lines of the input, headings included. The continuation is
    // the fourth text in the list, and sorting must not change its number.
    EXPECT_EQ(r.Blocos[0].Faturas[0].Linha, 4);
    // Dates are read day first: "05/03/2024" is 5 March.
    EXPECT_EQ(r.Blocos[0].Faturas[0].dtVencimento, QDate(2024, 3, 5));
    // The reference is the number pair at the end of the document "NF 10 01/02".
    EXPECT_EQ(s(r.Blocos[0].Faturas[1].cdReferencia), "01/02");
    // Raw amounts are in ten-thousandths, so 100,00 is 100 x 10000.
    EXPECT_EQ(r.Blocos[0].Faturas[1].vlFatura.raw(), 1000000);
    EXPECT_EQ(r.Blocos[1].CodigoCliente, 25);
}

// linhaRecusada counts from 1 within linhas. motivo is only a fragment of the expected message, so
// the rest of the wording may change without breaking the test.
struct CasoRecusa {
    const char* nome;
    QStringList linhas;
    int linhaRecusada;
    const char* motivo;
};

TEST(RelatorioDebitos, LinhasRecusadasComMotivo) {
    // A line can match a layout and still be refused. The last row repeats l31_sem_vencimento,
    // which layout 31 accepts without a due date, and the missing date is then the reason for
    // refusal. For a repeated key the first instalment stays and the later line is refused.
    const std::vector<CasoRecusa> casos{
        {"sem_leiaute", {cliente("1-7", "05/02/2024", "", "1"), linhaRelatorio({{12, QStringLiteral("5,00")}}), SubTotal}, 2, "nenhum leiaute"},
        {"chave_repetida", {cliente("1-7", "05/02/2024", "", "1"), continuacao("05/03/2024", "", "1"), SubTotal}, 2, "chave 1 repetida"},
        {"sem_chave", {cliente("1-7", "05/02/2024", "", ""), SubTotal}, 1, "sem a chave"},
        {"valor_invalido", {cliente("1-7", "05/02/2024", "", "1", "cem"), SubTotal}, 1, "valor \"cem\""},
        {"movimento_invalido", {cliente("1-7", "05/02/2024", "AB-C", "1"), SubTotal}, 1, "movimento"},
        {"cliente_invalido", {cliente("X-Y", "05/02/2024", "", "1"), continuacao("05/03/2024", "", "2"), SubTotal}, 1, "código do cliente"},
        {"sem_vencimento_31", {cliente("1-7", "05/02/2024", "", "1"),
                               linhaRelatorio({{11, QStringLiteral("5,00")}, {20, QStringLiteral("NF 1")}, {26, QStringLiteral("05/01/2024")}, {38, QStringLiteral("2")}}),
                               SubTotal}, 2, "data de vencimento"},
    };
    for (const CasoRecusa& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TRelatorioDebitos r = LeRelatorioDebitos(caso.linhas);
        contaTodas(r);
        // Without a refusal, index 0 below would be out of range.
        ASSERT_FALSE(r.Recusadas.isEmpty());
        EXPECT_EQ(r.Recusadas[0].Linha, caso.linhaRecusada);
        EXPECT_TRUE(r.Recusadas[0].Motivo.contains(u(caso.motivo))) << s(r.Recusadas[0].Motivo);
    }
}

TEST(RelatorioDebitos, ParcelasDeClienteRecusadoNaoPassamParaOutro) {
    const TRelatorioDebitos r = LeRelatorioDebitos(
        {cliente("1-7", "05/02/2024", "", "1"), SubTotal, cliente("X-Y", "05/02/2024", "", "1"), continuacao("05/03/2024", "", "2"), SubTotal});
    contaTodas(r);
    ASSERT_EQ(r.Blocos.size(), 1);
    EXPECT_EQ(r.Blocos[0].Faturas.size(), 1);
    ASSERT_EQ(r.Recusadas.size(), 2);
    EXPECT_TRUE(r.Recusadas[1].Motivo.contains(QStringLiteral("cliente recusado na linha 3")));
}

TEST(RelatorioDebitos, ClienteSemSubTotalFechaOBlocoAnterior) {
    // There is no subtotal between the two customers, so the second customer line has to close the
    // first block as well as open its own. Both customers use key 1 without a clash, because keys
    // need to be unique only within a block.
    const TRelatorioDebitos r = LeRelatorioDebitos(
        {cliente("1-7", "05/02/2024", "", "1"), continuacao("05/03/2024", "", "2"), cliente("2-5", "05/02/2024", "", "1"), SubTotal});
    contaTodas(r);
    ASSERT_EQ(r.Blocos.size(), 2);
    EXPECT_EQ(r.Blocos[0].CodigoCliente, 17);
    EXPECT_EQ(r.Blocos[0].Faturas.size(), 2);
    EXPECT_EQ(r.Blocos[1].CodigoCliente, 25);
    EXPECT_EQ(r.Blocos[1].Faturas.size(), 1);
}

TEST(RelatorioDebitos, LinhasQueNaoAbremBloco) {
    // Each text contains a hyphen, as a customer's code does, and the other cells would fit layout
    // 1. Such lines are ignored without a refusal, whereas "X-Y" in the tests above is refused as
    // a bad code.
    for (const char* col1 : {"Morvek-Sistemas", "Seleção: A-Z", "DEXMORA-DESCONTOFOLHA"}) {
        SCOPED_TRACE(col1);
        const TRelatorioDebitos r = LeRelatorioDebitos({cliente(col1, "05/02/2024", "", "1"), SubTotal});
        EXPECT_TRUE(r.Blocos.isEmpty());
        EXPECT_TRUE(r.Recusadas.isEmpty());
        contaTodas(r);
    }
}

TEST(RelatorioDebitos, LeituraDeValoresECodigos) {
    // The currency sign and the thousands point are dropped and the comma marks the decimals:
    // 1234.56 x 10000 = 12345600.
    EXPECT_EQ(importacao::LeMoeda(QStringLiteral("R$ 1.234,56"))->raw(), 12345600);
    // A percent sign is dropped without dividing by 100, so the value stays 12.5, raw 125000.
    EXPECT_EQ(importacao::LeMoeda(QStringLiteral("12,5%"))->raw(), 125000);
    // One stray letter makes the whole text invalid; the digits before it are not used.
    EXPECT_FALSE(importacao::LeMoeda(QStringLiteral("12.5a")).has_value());
    // A time of day is not taken for a date.
    EXPECT_FALSE(importacao::LeData(QStringLiteral("10:30")).has_value());
    // The pattern fits but February has no 31st, so the result is empty and not moved to a nearby
    // day.
    EXPECT_FALSE(importacao::LeData(QStringLiteral("31/02/2024")).has_value());
    // Movement codes lose their hyphen in the same way as customer codes, and a letter in the code
    // gives no value.
    EXPECT_EQ(*CodigoMovimento(QStringLiteral("12-345")), 12345);
    EXPECT_FALSE(CodigoMovimento(QStringLiteral("A-1")).has_value());
}

} // namespace
