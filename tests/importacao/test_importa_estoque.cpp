// The shop stock import: "Confirmar" sets or adds quantities all or nothing,
// "Gerar Movimento" records one adjustment movement, and no line goes
// unaccounted for.
#include "ImportacaoTest.h"
#include "registrations/ufrmImportaEstoqueLoja.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Holds one shop and the products 1001 and 1002, so any other code in a file is unknown. A test
// opens the form with abre, queues the dialog answers, clicks, and then reads the tables.
class ImportaEstoqueTest : public ImportacaoTest {
protected:
    void SetUp() override {
        ImportacaoTest::SetUp();
        // Without this the inserts would run even after the base SetUp had failed.
        if (HasFatalFailure()) return;
        loja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (7, 'LOJA ESTOQUE') RETURNING idLoja")).toInt();
        for (const char* cd : {"1001", "1002"})
            exec(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idStatus) "
                                "VALUES (:cd, :ds, :ref, 1, 1)"),
                 {{QStringLiteral("cd"), QString::fromLatin1(cd)},
                  {QStringLiteral("ds"), QStringLiteral("PRODUTO ") + QString::fromLatin1(cd)},
                  {QStringLiteral("ref"), QStringLiteral("REF") + QString::fromLatin1(cd)}});
    }

    // Returns the form filled in and ready for a click. The caller owns it and must keep it while
    // reading the log or the summary label.
    std::unique_ptr<TfrmImportaEstoqueLoja> abre(const QString& arquivo, bool incrementa = false) {
        auto f = std::make_unique<TfrmImportaEstoqueLoja>();
        f->show();
        TGeral::LocalizaItemComboBox(f->cmbLoja, loja);
        f->chkIncrementa->setChecked(incrementa);
        f->beditArquivo->setText(arquivo);
        return f;
    }

    // Stays a QVariant so that a product without a stock row (null) can be told from one with a
    // stock of 0.
    QVariant estoque(const char* cd) {
        return scalar(QStringLiteral("SELECT L.qtAtual FROM estProdutoLoja L JOIN tbgProduto P ON P.idProduto = L.idProduto "
                                     "WHERE P.cdProduto = :cd AND L.idLoja = :l"),
                      {{QStringLiteral("cd"), QString::fromLatin1(cd)}, {QStringLiteral("l"), loja}});
    }

    // The fixture without its two bad lines, the unknown product 9999 and the invalid code ABC;
    // what remains imports without errors.
    QString arquivoBom() { return semLinhas(QStringLiteral("estoque.csv"), {"9999", "ABC"}); }

    int loja = 0;
};

// Halves go to the even neighbour: 2,5 gives 2, 3,5 gives 4 and -1,5 gives -2, while 2,51 is past
// the half and gives 3. The comma is the decimal mark and the point separates thousands, so
// "1.000,4" gives 1000. Text that is no number gives no value, not 0.
TEST_F(ImportaEstoqueTest, QuantidadeArredondadaMeioParaPar) {
    struct Caso {
        const char* texto;
        std::optional<qint64> esperado;
    };
    for (const Caso& c : {Caso{"2,5", 2}, Caso{"3,5", 4}, Caso{"2,51", 3}, Caso{"1.000,4", 1000}, Caso{"-1,5", -2}, Caso{"dois", std::nullopt}}) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TfrmImportaEstoqueLoja::QuantidadeArredondada(u(c.texto)), c.esperado);
    }
}

// Neither product has a stock row yet, so setting must create them. The count of 2 in the summary
// shows that the blank last line is not taken for a record.
TEST_F(ImportaEstoqueTest, ConfirmarDefineOEstoqueEIgnoraALinhaEmBrancoDoFim) {
    auto f = abre(arquivoBom());
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(estoque("1001").toInt(), 2);
    EXPECT_EQ(estoque("1002").toInt(), 4);
    EXPECT_TRUE(f->lblResumo->text().contains(QStringLiteral("gravadas: 2"))) << s(f->lblResumo->text());
}

// Product 1001 starts at 5 and ends at 8, so this mode adds 3, although the same file sets it to 2
// in the test above. Product 1002 has no row and gets one with the added 4.
TEST_F(ImportaEstoqueTest, IncrementoSomaPeloCodigoDoProduto) {
    exec(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) "
                        "SELECT idProduto, :l, 5, 0 FROM tbgProduto WHERE cdProduto = '1001'"),
         {{QStringLiteral("l"), loja}});
    auto f = abre(arquivoBom(), true);
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(estoque("1001").toInt(), 8);
    EXPECT_EQ(estoque("1002").toInt(), 4);
}

// The good lines must be undone together with the bad ones: 1001 keeps its 5.
TEST_F(ImportaEstoqueTest, UmaLinhaRuimDesfazTudoEVaiParaOArquivoDeErros) {
    exec(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) "
                        "SELECT idProduto, :l, 5, 0 FROM tbgProduto WHERE cdProduto = '1001'"),
         {{QStringLiteral("l"), loja}});
    auto f = abre(fixture(QStringLiteral("estoque.csv")));
    // Yes accepts the offer to save the rejected lines, and the input after it names the folder.
    // Both are queued before the click, in the order in which the form asks.
    dialogs->answer(mrYes, QStringLiteral("Importação concluída com erros."));
    dialogs->input(pasta.path());
    f->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(estoque("1001").toInt(), 5);
    // Null, not 0: the row for 1002 must not exist at all after the rollback.
    EXPECT_TRUE(estoque("1002").isNull());
    // The unknown product and the invalid code, after the titles.
    const QStringList log = f->mmoLog->toPlainText().split(QLatin1Char('\n'));
    // The titles plus the two rejected lines. It is an ASSERT because the next checks index the
    // list.
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("9999;")));
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("ABC;")));
    // The error file repeats the title line before the rejected lines, so it has the same layout
    // as the file that was imported.
    EXPECT_TRUE(arquivoErros(QStringLiteral(".csv")).startsWith(QStringLiteral("CODIGO;REFERENCIA;DESCRICAO;QTDE;UN;LOCAL;OBS;QT\r\n9999;")));
    EXPECT_TRUE(f->lblResumo->text().contains(QStringLiteral("nada foi gravado")));
}

// On success this button shows no message, so the test checks that none appeared and then reads
// the movement back.
TEST_F(ImportaEstoqueTest, GerarMovimentoGravaUmAcertoComUmaLinhaPorProduto) {
    auto f = abre(arquivoBom());
    f->Button2->click();
    EXPECT_TRUE(dialogs->messages.empty());
    const db::ResultSet m = conn().execute(QStringLiteral("SELECT idMovimento, idTipoMovimento, idLoja, dsMovimento, idUsuario FROM estMovimento"));
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.cell(0, 1).toInt(), 4);
    EXPECT_EQ(m.cell(0, 2).toInt(), loja);
    EXPECT_EQ(s(m.cell(0, 3).toString()), "Acerto de estoque físico via importação de CSV");
    EXPECT_EQ(m.cell(0, 4).toInt(), Local->idUsuario);
    // 3 for product 1001 and 4 for 1002. The same numbers must appear as stock below, since the
    // movement also updates the shop's quantities.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(qtProduto) FROM estMovimentoProduto WHERE idMovimento = :m"),
                     {{QStringLiteral("m"), m.cell(0, 0)}}).toInt(), 7);
    EXPECT_EQ(estoque("1001").toInt(), 3);
    EXPECT_EQ(estoque("1002").toInt(), 4);
}

// An unknown product stops the whole movement here, with a message that names the line; no error
// log is offered as with the other button. The known products in the file must leave neither a
// movement nor a stock row.
TEST_F(ImportaEstoqueTest, GerarMovimentoComProdutoDesconhecidoNaoGravaNada) {
    auto f = abre(fixture(QStringLiteral("estoque.csv")));
    dialogs->answer(0, QStringLiteral("Linha 4: Produto 9999 não cadastrado"));
    f->Button2->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("estProdutoLoja")), 0);
}

TEST_F(ImportaEstoqueTest, GerarMovimentoSemLinhaValidaAvisaENaoGravaCabecalho) {
    const QString arquivo = pasta.filePath(QStringLiteral("vazio.csv"));
    QFile o(arquivo);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    // An invalid code and a blank line: unlike an unknown product, neither stops the run, but
    // nothing is left to record. The text ends in a line break, so it is not refused as cut short.
    o.write("CODIGO;REFERENCIA;DESCRICAO;QTDE;UN;LOCAL;OBS;QT\r\nABC;;;;;;;1\r\n\r\n");
    // Closed explicitly so that the bytes are written before the form opens the file.
    o.close();
    auto f = abre(arquivo);
    dialogs->answer(mrOk, QStringLiteral("nenhum movimento foi gerado"));
    f->Button2->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 0);
}

// Goes through the three refusals on one form. The file is still empty when the second click
// complains about the shop, so the movement button checks the shop first.
TEST_F(ImportaEstoqueTest, PedeLojaEArquivo) {
    auto f = abre(QString());
    dialogs->answer(mrOk, QStringLiteral("O arquivo de importação não foi informado!"));
    f->Button1->click();
    // The first entry of the list stands for no shop chosen.
    f->cmbLoja->setCurrentIndex(0);
    dialogs->answer(mrOk, QStringLiteral("Informe a loja do lancamento!"));
    f->Button2->click();
    TGeral::LocalizaItemComboBox(f->cmbLoja, loja);
    f->beditArquivo->setText(pasta.filePath(QStringLiteral("nao_existe.csv")));
    dialogs->answer(mrOk, QStringLiteral("Erro na abertura do arquivo!"));
    f->Button1->click();
    dialogs->verifyConsumed();
}

} // namespace
