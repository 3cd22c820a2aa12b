// The product import: cutting the fixed columns at the header's titles, the
// code rule, and the run over a report with page lines, a repeated header, a
// line before the header and a bad code.
#include "ImportacaoTest.h"
#include "registrations/ImportaProduto.h"
#include "registrations/ufrmImportaProduto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Codes are trimmed, stripped of leading zeros and kept to eight digits. A letter makes the code
// invalid, whereas an empty code is not refused but becomes "0".
TEST(ImportaProdutoRegras, CodigoDoCatalogo) {
    struct Caso {
        const char* nome;
        const char* codigo;
        std::optional<QString> esperado;
    };
    // Which eight digits survive depends on the length: the 13-digit 7891234567895 keeps its last
    // eight, 34567895, while the 10-digit 1234567890 keeps its first eight, 12345678.
    for (const Caso& c :
         {Caso{"ean13", "7891234567895", QStringLiteral("34567895")},
          Caso{"zeros_a_esquerda", "00123", QStringLiteral("123")},
          Caso{"dez_digitos", "1234567890", QStringLiteral("12345678")},
          Caso{"com_brancos", "  4567 ", QStringLiteral("4567")},
          Caso{"letra", "12A45", std::nullopt}, Caso{"vazio", "", QStringLiteral("0")}}) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(importaproduto::Codigo(u(c.codigo)), c.esperado);
    }
}

TEST(ImportaProdutoRegras, CabecalhoELinhasDePagina) {
    const QString cab = QStringLiteral(
            " NM_PRO PR_VND CD_REF CD_MAT NM_MAT CD_COR NM_COR NM_TAM PR_CST PR_SIT PR_ORI");
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(importaproduto::Cabecalho(cab).has_value());
    // The values are positions where the line is cut: NM_PRO starts at index 1, after the leading
    // space. Dropping that space moves it to index 0, and the line is no longer taken for a
    // header.
    EXPECT_EQ(importaproduto::Cabecalho(cab)->front(), 1);
    EXPECT_FALSE(importaproduto::Cabecalho(cab.mid(1)).has_value())
            << "NM_PRO at the very start is no header";
    QString faltando;
    // There are three outcomes to tell apart: no value for a line that is no header, an empty list
    // for a header with a title missing, and the cut points for a complete one. `faltando`
    // receives the first missing title, CD_REF here, although others are missing too.
    EXPECT_TRUE(importaproduto::Cabecalho(QStringLiteral(" NM_PRO PR_VND"), &faltando)->empty());
    EXPECT_EQ(s(faltando), "CD_REF");
    EXPECT_TRUE(importaproduto::LinhaDePagina(QStringLiteral("Relatório   Data: 01/03/2024")));
    // The header test wins over the page mark: a line with the titles is not dropped for
    // containing "Data:".
    EXPECT_FALSE(importaproduto::LinhaDePagina(cab + QStringLiteral(" Data:")));
    // Each mark shifts the later cut points by one.
    EXPECT_EQ(s(importaproduto::Marca(QStringLiteral("AABBCC"), {2, 4})), "AA|BB|CC");
}

class ImportaProdutoTest : public ImportacaoTest {
protected:
    // Group 2 is chosen so that a product created by the import can be told from one that a test
    // inserts under group 1.
    std::unique_ptr<TfrmImportaProduto> abre(const QString& arquivo, bool atualizar = false) {
        auto f = std::make_unique<TfrmImportaProduto>();
        f->show();
        TGeral::LocalizaItemComboBox(f->cmbGrupo, 2);
        f->chkAtualizar->setChecked(atualizar);
        f->beditArquivo->setText(arquivo);
        return f;
    }
};

// Unlike the stock import, this one keeps the good lines when others fail: three products are
// saved although two lines are refused.
TEST_F(ImportaProdutoTest, ImportaCadaLinhaELogaAsRecusadasSobUmCabecalho) {
    auto f = abre(fixture(QStringLiteral("produtos.txt")));
    dialogs->answer(mrYes, QStringLiteral("Importação concluída com erros."));
    dialogs->input(pasta.path());
    f->Button1->click();
    dialogs->verifyConsumed();
    // The left joins keep a product whose material, origin or tax situation was not filled in.
    // Sorting by the code as text fixes the rows the checks rely on: 123, 12345678, 34567895.
    const db::ResultSet p = conn().execute(QStringLiteral(
            "SELECT P.cdProduto, P.dsProduto, P.vlVenda, P.vlCusto, P.cdReferencia, P.idGrupo, "
            "M.nmMaterial, "
            "O.cdOrigemMercadoria, S.cdSituacaoTributaria FROM tbgProduto P LEFT JOIN tbgMaterial "
            "M ON M.idMaterial = P.idMaterial "
            "LEFT JOIN fisOrigemMercadoria O ON O.idOrigemMercadoria = P.idOrigemMercadoria "
            "LEFT JOIN fisSituacaoTributaria S ON S.idSituacaoTributaria = P.idSituacaoTributaria "
            "ORDER BY P.cdProduto"));
    ASSERT_EQ(p.rowCount(), 3);
    EXPECT_EQ(s(p.cell(0, 0).toString()), "123");
    EXPECT_EQ(s(p.cell(0, 7).toString()), "1");
    EXPECT_EQ(s(p.cell(0, 8).toString()), "40");
    EXPECT_EQ(s(p.cell(1, 0).toString()), "12345678");
    EXPECT_EQ(Currency::fromVariant(p.cell(1, 2)).raw(), 155000);
    EXPECT_TRUE(p.cell(1, 6).isNull());
    EXPECT_EQ(s(p.cell(2, 0).toString()), "34567895");
    EXPECT_EQ(s(p.cell(2, 1).toString()), "ARMACAO AÇO");
    EXPECT_EQ(Currency::fromVariant(p.cell(2, 2)).raw(), 12345000);
    EXPECT_EQ(Currency::fromVariant(p.cell(2, 3)).raw(), 6002500);
    EXPECT_EQ(s(p.cell(2, 4).toString()), "REF-A");
    // The group comes from the form's combo box, as the report has no column for it.
    EXPECT_EQ(p.cell(2, 5).toInt(), 2);
    EXPECT_EQ(s(p.cell(2, 6).toString()), "ACETATO");
    // The header once, the line met before it as read, the bad code with its marks.
    const QStringList log = f->mmoLog->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("CD_PRO")));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("1234          ANTES DO CABECALHO")));
    // The refused line is logged with a bar at each cut point, which shows the user how the fixed
    // columns were divided.
    EXPECT_TRUE(
            log[2].startsWith(QStringLiteral("12A45         |CODIGO RUIM         |10,00     |")))
            << s(log[2]);
    const QStringList arquivo =
            arquivoErros(QStringLiteral(".txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The same three lines as the log. SkipEmptyParts drops the empty piece after the last line
    // break, which would otherwise count as a fourth.
    EXPECT_EQ(arquivo.size(), 3);
    // The three counts must account for every line of the report: 3 + 2 + 4 = 9.
    EXPECT_TRUE(f->lblResumo->text().contains(
            QStringLiteral("gravadas: 3 | com erro: 2 | ignoradas: 4")))
            << s(f->lblResumo->text());
}

TEST_F(ImportaProdutoTest, AtualizarMudaSoAReferencia) {
    // Each of these values differs from what an ordinary import would store, so a field changed by
    // mistake shows up below.
    exec(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, "
                        "idStatus, vlVenda) "
                        "VALUES ('123', 'LENTE', 'ANTIGA', 1, 1, 50)"));
    // Three product lines remain, and of their codes only 123 is in the catalogue.
    const QString arquivo =
            semLinhas(QStringLiteral("produtos.txt"), {"ANTES DO CABECALHO", "CODIGO RUIM"});
    auto f = abre(arquivo, true);
    dialogs->answer(mrNo, QStringLiteral("Importação concluída com erros."));
    f->Button1->click();
    dialogs->verifyConsumed();
    // Update mode does not insert: the other two codes are refused instead of being added.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgProduto")), 1);
    const db::ResultSet p = conn().execute(
            QStringLiteral("SELECT cdReferencia, dsProduto, vlVenda, idGrupo FROM tbgProduto"));
    EXPECT_EQ(s(p.cell(0, 0).toString()), "REF-B");
    EXPECT_EQ(s(p.cell(0, 1).toString()), "LENTE");
    // Still group 1, although group 2 is selected in the form.
    EXPECT_EQ(p.cell(0, 3).toInt(), 1);
    // The two codes not in the catalogue are refused.
    EXPECT_EQ(f->mmoLog->toPlainText().split(QLatin1Char('\n')).size(), 3);
}

TEST_F(ImportaProdutoTest, CodigoJaCadastradoERecusado) {
    const QString arquivo =
            semLinhas(QStringLiteral("produtos.txt"), {"ANTES DO CABECALHO", "CODIGO RUIM"});
    auto f = abre(arquivo);
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    // A second form runs the same file with update off, so its three codes now exist and are
    // refused, and the count stays at 3.
    auto g = abre(arquivo);
    dialogs->answer(mrNo, QStringLiteral("Importação concluída com erros."));
    g->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgProduto")), 3);
    EXPECT_TRUE(g->lblResumo->text().contains(QStringLiteral("gravadas: 0 | com erro: 3")));
}

TEST_F(ImportaProdutoTest, UmBomNoInicioPrecoNegativoELinhaCortada) {
    QByteArray corpo = conteudo(fixture(QStringLiteral("produtos.txt")));
    // The mark is put before the first bytes of the report, as an editor saving in UTF-8 may do.
    corpo.prepend("\xEF\xBB\xBF");
    corpo += "55555         PRECO NEGATIVO      -10,00    REF-E     01     RESINA    07     PRETO  "
             " 52     5,00      0      0\r\n";
    corpo += "66666         CORTADA             10,00     REF-F     01     RESI";
    const QString arquivo = pasta.filePath(QStringLiteral("produtos_bom.txt"));
    QFile o(arquivo);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(corpo);
    // Closed before the form opens the path, so that the appended lines are on disk.
    o.close();
    auto f = abre(arquivo);
    dialogs->answer(mrNo, QStringLiteral("Importação concluída com erros."));
    f->Button1->click();
    dialogs->verifyConsumed();
    // The BOM does not hide the header: the good lines come in as without it.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgProduto")), 3);
    const QString motivos = f->mmoMotivos->toPlainText();
    EXPECT_TRUE(motivos.contains(QStringLiteral("Linha 10: preço negativo"))) << s(motivos);
    EXPECT_TRUE(
            motivos.contains(QStringLiteral("Linha 11: a linha termina antes da coluna PR_ORI")))
            << s(motivos);
    // The two refusals the report already had plus the two appended lines make 4.
    EXPECT_TRUE(f->lblResumo->text().contains(QStringLiteral("gravadas: 3 | com erro: 4")))
            << s(f->lblResumo->text());
}

TEST_F(ImportaProdutoTest, PedeGrupoEArquivo) {
    auto f = abre(QString());
    // The group and the file are both missing now, and the group is reported first. Once it is
    // chosen, the same click gets as far as the file.
    f->cmbGrupo->setCurrentIndex(0);
    dialogs->answer(mrOk, QStringLiteral("Informe o Grupo dos Produtos!"));
    f->Button1->click();
    TGeral::LocalizaItemComboBox(f->cmbGrupo, 2);
    dialogs->answer(mrOk, QStringLiteral("O arquivo de importação não foi informado!"));
    f->Button1->click();
    dialogs->verifyConsumed();
}

} // namespace
