// The shop stock import: "Confirmar" sets or adds quantities all or nothing,
// "Gerar Movimento" records one adjustment movement, and no line goes
// unaccounted for.
#include "ImportacaoTest.h"
#include "registrations/ufrmImportaEstoqueLoja.h"
#include "registrations/ImportacaoLegado.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Drives the stock import form through its widgets against a real database. Each test starts from
// one shop and two catalogue products, 1001 and 1002, with no stock row inserted for either.
// Replies to message boxes are queued on `dialogs` before the click that raises them, because
// click() runs the import to its end, message box included; verifyConsumed() then checks that the
// queued replies were used.
class ImportaEstoqueTest : public ImportacaoTest {
protected:
    void SetUp() override {
        ImportacaoTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // inserts below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        logaCom({100000018}); // "Importação": the stock file sets the shops' stock
        // The key comes from RETURNING and need not equal the shop code 7, so tests must compare
        // with `loja`.
        loja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (7, 'LOJA "
                                     "ESTOQUE') RETURNING idLoja"))
                       .toInt();
        // The products go in without a row in estProdutoLoja, so a stock seen later was written by
        // the import or by the test itself.
        for (const char* cd : {"1001", "1002"})
            exec(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, "
                                "idGrupo, idStatus) "
                                "VALUES (:cd, :ds, :ref, 1, 1)"),
                 {{QStringLiteral("cd"), QString::fromLatin1(cd)},
                  {QStringLiteral("ds"), QStringLiteral("PRODUTO ") + QString::fromLatin1(cd)},
                  {QStringLiteral("ref"), QStringLiteral("REF") + QString::fromLatin1(cd)}});
    }

    // Returns the form ready to run but not yet run: the test chooses the operation by clicking
    // Button1 (set or add) or Button2 (movement). `incrementa` matters to Button1, where it turns
    // setting into adding. The caller owns the form, which must outlive the checks on its labels
    // and logs.
    std::unique_ptr<TfrmImportaEstoqueLoja> abre(const QString& arquivo, bool incrementa = false) {
        auto f = std::make_unique<TfrmImportaEstoqueLoja>();
        f->show();
        TGeral::LocalizaItemComboBox(f->cmbLoja, loja);
        f->chkIncrementa->setChecked(incrementa);
        f->beditArquivo->setText(arquivo);
        return f;
    }

    // Returns a QVariant so that a test can tell a missing stock row (null) from a stored zero;
    // toInt() would give 0 for both.
    QVariant estoque(const char* cd) {
        return scalar(
                QStringLiteral("SELECT L.qtAtual FROM estProdutoLoja L JOIN tbgProduto P ON "
                               "P.idProduto = L.idProduto "
                               "WHERE P.cdProduto = :cd AND L.idLoja = :l"),
                {{QStringLiteral("cd"), QString::fromLatin1(cd)}, {QStringLiteral("l"), loja}});
    }

    // Leaves out the unknown product 9999 and the invalid code ABC, so that what remains can be
    // imported without a refusal. Its two quantity columns differ for 1001: setting gives 2,
    // adding or moving gives 3.
    QString arquivoBom() { return semLinhas(QStringLiteral("estoque.csv"), {"9999", "ABC"}); }

    // A file of the old layout written as given.
    QString arquivo(const QString& nome, const QByteArray& corpo) {
        const QString destino = pasta.filePath(nome);
        QFile o(destino);
        EXPECT_TRUE(o.open(QIODevice::WriteOnly));
        o.write("CODIGO;REFERENCIA;DESCRICAO;QTDE;UN;LOCAL;OBS;QT\r\n" + corpo);
        return destino;
    }

    int loja = 0;
};

// The parser takes the Brazilian format, with a dot for thousands and a comma for decimals, and
// reports text that is no number as nullopt instead of zero. It lets negative figures through;
// refusing them is left to the line checks.
TEST_F(ImportaEstoqueTest, QuantidadeArredondadaMeioParaPar) {
    struct Caso {
        const char* texto;
        std::optional<qint64> esperado;
    };
    // An exact half goes to the even neighbour, so 2,5 gives 2 while 3,5 gives 4 and -1,5 gives
    // -2. Past the half the nearest integer wins: 2,51 gives 3.
    for (const Caso& c : {Caso{"2,5", 2}, Caso{"3,5", 4}, Caso{"2,51", 3}, Caso{"1.000,4", 1000},
                          Caso{"-1,5", -2}, Caso{"dois", std::nullopt}}) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TfrmImportaEstoqueLoja::QuantidadeArredondada(u(c.texto)), c.esperado);
    }
}

TEST_F(ImportaEstoqueTest, ConfirmarDefineOEstoqueEIgnoraALinhaEmBrancoDoFim) {
    auto f = abre(arquivoBom());
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    dialogs->verifyConsumed();
    // Setting reads the QTDE column, hence 2 here, where adding the same file counts 3 for this
    // product from the QT column.
    EXPECT_EQ(estoque("1001").toInt(), 2);
    EXPECT_EQ(estoque("1002").toInt(), 4);
    EXPECT_TRUE(f->lblResumo->text().contains(QStringLiteral("gravadas: 2")))
            << s(f->lblResumo->text());
}

TEST_F(ImportaEstoqueTest, IncrementoSomaPeloCodigoDoProduto) {
    // Product 1001 starts at 5 and 1002 without a row, which covers both an update and a first
    // insert in one run.
    exec(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) "
                        "SELECT idProduto, :l, 5, 0 FROM tbgProduto WHERE cdProduto = '1001'"),
         {{QStringLiteral("l"), loja}});
    auto f = abre(arquivoBom(), true);
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    dialogs->verifyConsumed();
    // 5 held plus 3 from the QT column gives 8. Product 1002 had nothing to add to, so it ends at
    // the file's 4.
    EXPECT_EQ(estoque("1001").toInt(), 8);
    EXPECT_EQ(estoque("1002").toInt(), 4);
}

TEST_F(ImportaEstoqueTest, UmaLinhaRuimDesfazTudoEVaiParaOArquivoDeErros) {
    // The stock of 5 is there to be kept: had the good line for 1001 been saved, it would read 2.
    exec(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) "
                        "SELECT idProduto, :l, 5, 0 FROM tbgProduto WHERE cdProduto = '1001'"),
         {{QStringLiteral("l"), loja}});
    auto f = abre(fixture(QStringLiteral("estoque.csv")));
    // Answering yes leads to a second prompt for a folder, which input() fills in; the error file
    // is then written there. Tests that answer mrNo queue no folder.
    dialogs->answer(mrYes, QStringLiteral("Importação concluída com erros."));
    dialogs->input(pasta.path());
    f->Button1->click();
    dialogs->verifyConsumed();
    // The lines for 1001 and 1002 are good by themselves, yet neither is kept: 1001 stays at 5 and
    // 1002 gets no row.
    EXPECT_EQ(estoque("1001").toInt(), 5);
    EXPECT_TRUE(estoque("1002").isNull());
    // The unknown product and the invalid code, after the titles.
    const QStringList log = f->mmoLog->toPlainText().split(QLatin1Char('\n'));
    // Fatal, because the checks below index into the list.
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("9999;")));
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("ABC;")));
    // The error file repeats the title line before the refused lines, so it has the layout of an
    // import file.
    EXPECT_TRUE(arquivoErros(QStringLiteral(".csv"))
                        .startsWith(QStringLiteral(
                                "CODIGO;REFERENCIA;DESCRICAO;QTDE;UN;LOCAL;OBS;QT\r\n9999;")));
    EXPECT_TRUE(f->lblResumo->text().contains(QStringLiteral("nada foi gravado")));
}

TEST_F(ImportaEstoqueTest, GerarMovimentoGravaUmAcertoComUmaLinhaPorProduto) {
    auto f = abre(arquivoBom());
    // No reply is queued: a movement that succeeds shows no message, which the next check
    // confirms.
    f->Button2->click();
    EXPECT_TRUE(dialogs->messages.empty());
    const db::ResultSet m =
            conn().execute(QStringLiteral("SELECT idMovimento, idTipoMovimento, idLoja, "
                                          "dsMovimento, idUsuario FROM estMovimento"));
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.cell(0, 1).toInt(), 4);
    EXPECT_EQ(m.cell(0, 2).toInt(), loja);
    EXPECT_EQ(s(m.cell(0, 3).toString()), "Acerto de estoque físico via importação de CSV");
    EXPECT_EQ(m.cell(0, 4).toInt(), Local->idUsuario);
    // The movement takes its quantities from the QT column: 3 for 1001 plus 4 for 1002 gives 7.
    EXPECT_EQ(
            scalar(QStringLiteral(
                           "SELECT SUM(qtProduto) FROM estMovimentoProduto WHERE idMovimento = :m"),
                   {{QStringLiteral("m"), m.cell(0, 0)}})
                    .toInt(),
            7);
    // Recording the movement also brings the shop's stock up to date, from no row to 3 and 4.
    EXPECT_EQ(estoque("1001").toInt(), 3);
    EXPECT_EQ(estoque("1002").toInt(), 4);
}

TEST_F(ImportaEstoqueTest, GerarMovimentoComProdutoDesconhecidoNaoGravaNada) {
    auto f = abre(fixture(QStringLiteral("estoque.csv")));
    dialogs->answer(0, QStringLiteral("Linha 4: Produto 9999 não cadastrado"));
    f->Button2->click();
    dialogs->verifyConsumed();
    // Neither the header nor stock from the good lines may remain after the stop.
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("estProdutoLoja")), 0);
}

TEST_F(ImportaEstoqueTest, GerarMovimentoSemLinhaValidaAvisaENaoGravaCabecalho) {
    const QString arquivo = pasta.filePath(QStringLiteral("vazio.csv"));
    QFile o(arquivo);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    // One line has an invalid code and the other is blank. Both are skipped, and with no product
    // line left the header must not be written either.
    o.write("CODIGO;REFERENCIA;DESCRICAO;QTDE;UN;LOCAL;OBS;QT\r\nABC;;;;;;;1\r\n\r\n");
    // Closed by hand because `o` stays in scope while the form reads the file, and buffered bytes
    // might not be on disk yet.
    o.close();
    auto f = abre(arquivo);
    dialogs->answer(mrOk, QStringLiteral("nenhum movimento foi gerado"));
    f->Button2->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 0);
}

TEST_F(ImportaEstoqueTest, PedeLojaEArquivo) {
    auto f = abre(QString());
    dialogs->answer(mrOk, QStringLiteral("O arquivo de importação não foi informado!"));
    f->Button1->click();
    // The first item stands for no shop. The file name is still empty at this point, so the
    // message expected next also shows that the shop is checked before the file.
    f->cmbLoja->setCurrentIndex(0);
    dialogs->answer(mrOk, QStringLiteral("Informe a loja do lancamento!"));
    f->Button2->click();
    TGeral::LocalizaItemComboBox(f->cmbLoja, loja);
    f->beditArquivo->setText(pasta.filePath(QStringLiteral("nao_existe.csv")));
    dialogs->answer(mrOk, QStringLiteral("Erro na abertura do arquivo!"));
    f->Button1->click();
    dialogs->verifyConsumed();
}

// Button1 in set mode must leave a movement behind as well as the new stock figure, since the
// accounting view is what the inventory reads. When the stock already equals the file there is no
// difference to record, so a repeated run succeeds but adds no movement.
TEST_F(ImportaEstoqueTest, AStockImportIsAnAdjustmentMovementTheFiscalInventorySees) {
    auto f = abre(arquivoBom());
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 1);
    // The accounting stock the inventory is taken from holds what was imported.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(C.qtProduto) FROM vwEstoqueMovimentoContabil C "
                                    "JOIN tbgProduto P ON P.idProduto = C.idProduto "
                                    "WHERE P.cdProduto = '1002' AND C.idLoja = :l"),
                     {{QStringLiteral("l"), loja}})
                      .toInt(),
              4);
    // The same file set again changes nothing and writes no second movement.
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(estoque("1002").toInt(), 4);
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 1);
}

// Adding is not repeatable the way setting is: a second run would take 1001 from 3 to 6, so the
// file itself is recognised and refused.
TEST_F(ImportaEstoqueTest, TheSameFileAddedOrMovedTwiceIsRefusedTheSecondTime) {
    auto f = abre(arquivoBom(), true);
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    // The message quotes the time of the first import, so this holds only while the clock the
    // import reads stays fixed at that moment.
    dialogs->answer(mrOk, QStringLiteral("Este arquivo já foi importado em 25/03/2026 10:00"));
    f->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(estoque("1001").toInt(), 3);
    EXPECT_EQ(estoque("1002").toInt(), 4);

    // The file already added is still accepted once as a movement, so the two operations remember
    // their files separately. Only the second click here is refused.
    f->Button2->click();
    dialogs->answer(mrOk, QStringLiteral("Este arquivo já foi importado em 25/03/2026 10:00"));
    f->Button2->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 2); // the addition's and the movement's
}

// Each case holds a bad line that must be refused with its line number and reason, leaving no
// stock and no movement.
TEST_F(ImportaEstoqueTest, BadLinesAreRefusedNamingTheLineOnBothEngines) {
    struct Caso {
        const char* nome;
        QByteArray corpo;
        bool incrementa;
        const char* motivo;
    };
    // The column that is checked follows the mode: -5 sits in QTDE and is refused when setting, -7
    // sits in QT and is refused when adding. The field count is compared with the title's 8, so a
    // line of 4 fields is refused even though its QTDE is present. The ceiling lies below
    // 1000000000, which would still fit a signed 32-bit integer; 2147483648 is one more than such
    // an integer can hold.
    const Caso casos[] = {
            {"a short line does not borrow another column", "1001;REF1001;A;2,5\r\n", false,
             "Linha 2: a linha tem 4 campos e o título 8"},
            {"a last line cut mid-field", "1001;REF1001;A;2,5;UN;;;3\r\n1002;REF10", false,
             "Linha 3: a linha tem 2 campos"},
            {"a negative stock set", "1001;REF1001;A;-5;UN;;;3\r\n", false,
             "Linha 2: Quantidade negativa (-5)"},
            {"a negative addition", "1001;REF1001;A;1;UN;;;-7\r\n", true,
             "Linha 2: Quantidade negativa (-7)"},
            {"an absurd figure", "1001;REF1001;A;1.000.000.000;UN;;;3\r\n", false,
             "Linha 2: Quantidade 1000000000 acima do máximo"},
            {"past the column", "1001;REF1001;A;1;UN;;;2147483648\r\n", true,
             "Linha 2: Quantidade 2147483648 acima do máximo"},
            {"a control character", "1001;REF\x1b[31m;A;1;UN;;;3\r\n", false,
             "Linha 2: caractere de controle ou inválido (código U+001B)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every round overwrites the same file and opens a new form, so the reasons shown belong
        // to this case alone.
        auto f = abre(arquivo(QStringLiteral("ruim.csv"), c.corpo), c.incrementa);
        dialogs->answer(mrNo, QStringLiteral("Importação concluída com erros."));
        f->Button1->click();
        dialogs->verifyConsumed();
        EXPECT_TRUE(f->mmoMotivos->toPlainText().contains(u(c.motivo)))
                << s(f->mmoMotivos->toPlainText());
        // A missing row and a row holding zero both count as no stock.
        EXPECT_TRUE(estoque("1001").isNull() || estoque("1001").toInt() == 0);
        EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 0);
    }
}

TEST_F(ImportaEstoqueTest, AUtf8FileIsReadAsUtf8AndAMixedOneIsRefused) {
    // The byte order mark is dropped and must not end up in the first field. In these literals a
    // hex escape runs on over following hex digits, so the character after it must not be one of
    // 0-9 or A-F.
    EXPECT_EQ(importacao::DecodificaLinhas(
                      QByteArray("\xEF\xBB\xBFJOS\xC3\x89;1\r\nCONCEI\xC3\x87\xC3\x83O;2\r\n")),
              (QStringList{u("JOSÉ;1"), u("CONCEIÇÃO;2")}));
    // A lone C9 followed by a semicolon is not valid UTF-8, so the file is read in a single-byte
    // encoding, where that byte is É.
    EXPECT_EQ(importacao::DecodificaLinhas(QByteArray("JOS\xC9;1\r\n")),
              (QStringList{u("JOSÉ;1")}));
    try {
        importacao::DecodificaLinhas(QByteArray("JOS\xC9;1\r\nCONCEI\xC3\x87\xC3\x83O;2\r\n"));
        ADD_FAILURE() << "a mixed file was read";
    } catch (const importacao::ArquivoRecusado& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Linha 2: texto em UTF-8")))
                << s(e.Message());
    }
}

} // namespace
