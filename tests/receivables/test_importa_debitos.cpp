// The receivables import end to end: the form reads the old report, writes
// one duplicata per movement number with its instalments, and keeps nothing
// when a line or a customer stands in the way.
#include "RecebiveisTest.h"
#include "TestTexto.h"
#include "receivables/importacao/ImportaDebitos.h"
#include "receivables/importacao/ufrmImportaDebitos.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

QString fixtureDebitos() {
    return QDir(qEnvironmentVariable("IVELO_SOURCE_DIR")).filePath(QStringLiteral("tests/data/importacao/debitos.csv"));
}

class ImportaDebitosTest : public RecebiveisTest {
protected:
    void SetUp() override {
        RecebiveisTest::SetUp();
        if (HasFatalFailure()) return;
        for (int cd : {17, 25})
            exec(QStringLiteral("INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica) VALUES (:cd, :nm, 1)"),
                 {{QStringLiteral("cd"), cd}, {QStringLiteral("nm"), QStringLiteral("CLIENTE %1").arg(cd)}});
        ASSERT_TRUE(dir.isValid());
    }

    // The fixture without its unreadable line.
    QString arquivoSemErro() {
        QFile f(fixtureDebitos());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QByteArray> linhas = f.readAll().split('\n');
        linhas.removeIf([](const QByteArray& l) { return l.contains("sem data nenhuma"); });
        const QString destino = dir.filePath(QStringLiteral("debitos_ok.csv"));
        QFile o(destino);
        EXPECT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(linhas.join('\n'));
        return destino;
    }

    std::unique_ptr<TfrmImportaDebitos> abre(const QString& arquivo) {
        auto f = std::make_unique<TfrmImportaDebitos>();
        f->show();
        TGeral::LocalizaItemComboBox(f->cmbLoja, loja);
        TGeral::LocalizaItemComboBox(f->cmbFormaPagamento, carne);
        f->beditArquivo->setText(arquivo);
        return f;
    }

    int conta(const QString& sql) { return scalar(sql).toInt(); }

    QTemporaryDir dir;
};

TEST_F(ImportaDebitosTest, ImportaUmaDuplicataPorMovimento) {
    auto f = abre(arquivoSemErro());
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    dialogs->verifyConsumed();
    // Customer 17: movement 900-1 (which its first instalment takes too) and
    // 901-1; customer 25 shows none and gets one code from the sequence.
    const db::ResultSet d = conn().execute(QStringLiteral(
        "SELECT D.cdDuplicata, P.cdPessoa, D.idLoja, D.dsObservacao, COUNT(F.idFatura), SUM(F.vlFatura) "
        "FROM finDuplicata D JOIN tbgPessoa P ON P.idPessoa = D.idPessoa JOIN tbgFatura F ON F.idDuplicata = D.idDuplicata "
        "GROUP BY D.cdDuplicata, P.cdPessoa, D.idLoja, D.dsObservacao ORDER BY P.cdPessoa, D.cdDuplicata"));
    ASSERT_EQ(d.rowCount(), 3);
    EXPECT_EQ(d.cell(0, 0).toInt(), 9001);
    EXPECT_EQ(d.cell(0, 4).toInt(), 2);
    EXPECT_EQ(d.cell(1, 0).toInt(), 9011);
    EXPECT_EQ(Currency::fromVariant(d.cell(1, 5)).raw(), 2505000);
    EXPECT_EQ(d.cell(2, 1).toInt(), 25);
    EXPECT_EQ(d.cell(2, 4).toInt(), 2);
    EXPECT_EQ(Currency::fromVariant(d.cell(2, 5)).raw(), 24000000);
    EXPECT_EQ(d.cell(0, 2).toInt(), loja);
    EXPECT_EQ(s(d.cell(0, 3).toString()), s(debitos::ObservacaoImportacao));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM tbgFatura WHERE idFormaPagamento = %1 AND idLojaLanca = %2 "
                                   "AND cdReferencia = '01/03'").arg(carne).arg(loja)),
              1);
    EXPECT_TRUE(f->lblResumo->text().contains(QStringLiteral("gravadas: 5"))) << s(f->lblResumo->text());
    EXPECT_EQ(f->ProgressBar1->value(), 0);
}

TEST_F(ImportaDebitosTest, OMesmoArquivoDuasVezesNaoCobraDuasVezes) {
    const QString arquivo = arquivoSemErro();
    auto f = abre(arquivo);
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    const int total = conta(QStringLiteral("SELECT CAST(SUM(vlFatura) AS INTEGER) FROM tbgFatura"));
    // The second run is refused: customer 25's block has no movement number
    // and is known by the file and its line; the others by their numbers.
    dialogs->answer(mrNo, QStringLiteral("Importação concluída com erros."));
    f->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("finDuplicata")), 3);
    EXPECT_EQ(conta(QStringLiteral("SELECT CAST(SUM(vlFatura) AS INTEGER) FROM tbgFatura")), total);
    EXPECT_TRUE(f->lblResumo->text().contains(QStringLiteral("nada foi gravado")));
    // Even alone, the block without a number is refused the second time.
    const debitos::TRelatorioDebitos rel = debitos::LeRelatorioDebitos(importacao::LeLinhas(arquivo));
    debitos::TRelatorioDebitos so25;
    for (const debitos::TBlocoCliente& b : rel.Blocos)
        if (b.CodigoCliente == 25) so25.Blocos << b;
    ASSERT_EQ(so25.Blocos.size(), 1);
    debitos::TParametrosGravacao p{loja, carne, 1, QStringLiteral("teste"), importacao::DigestArquivo(arquivo)};
    const debitos::TResultadoGravacao g = debitos::GravaDebitos(conn(), so25, p);
    ASSERT_EQ(g.Erros.size(), 1);
    EXPECT_TRUE(g.Erros[0].contains(QStringLiteral("já foi importado"))) << s(g.Erros[0]);
}

TEST_F(ImportaDebitosTest, UmaLinhaIlegivelDesfazTudoEVaiParaOArquivoDeErros) {
    auto f = abre(fixtureDebitos());
    dialogs->answer(mrYes, QStringLiteral("Importação concluída com erros."));
    dialogs->input(dir.path());
    f->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("finDuplicata")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFatura")), 0);
    EXPECT_TRUE(f->mmoLog->toPlainText().startsWith(QStringLiteral("Linha 9: nenhum leiaute"))) << s(f->mmoLog->toPlainText());
    EXPECT_TRUE(f->lblResumo->text().contains(QStringLiteral("nada foi gravado")));
    QFile erros(QDir(dir.path()).filePath(QStringLiteral("ArquivoErros_25032026100000.csv")));
    ASSERT_TRUE(erros.open(QIODevice::ReadOnly));
    EXPECT_TRUE(erros.readAll().startsWith("Linha 9: nenhum leiaute"));
}

// A copy that stopped inside its last line: that line is named and nothing is written.
TEST_F(ImportaDebitosTest, UmArquivoCortadoNaUltimaLinhaDesfazTudo) {
    QFile f(arquivoSemErro());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray corpo = f.readAll();
    f.close();
    while (corpo.endsWith('\n') || corpo.endsWith('\r')) corpo.chop(1);
    corpo.chop(3);
    const QString destino = dir.filePath(QStringLiteral("debitos_cortado.csv"));
    QFile o(destino);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(corpo);
    o.close();
    auto form = abre(destino);
    dialogs->answer(mrNo, QStringLiteral("Importação concluída com erros."));
    form->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("finDuplicata")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFatura")), 0);
    EXPECT_TRUE(form->mmoLog->toPlainText().contains(QStringLiteral("a última linha do arquivo termina sem quebra de linha")))
        << s(form->mmoLog->toPlainText());
}

TEST_F(ImportaDebitosTest, ClienteDesconhecidoDesfazTudo) {
    exec(QStringLiteral("UPDATE tbgPessoa SET cdPessoa = 99 WHERE cdPessoa = 25"));
    auto f = abre(arquivoSemErro());
    dialogs->answer(mrNo, QStringLiteral("Importação concluída com erros."));
    f->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("finDuplicata")), 0);
    EXPECT_TRUE(f->mmoLog->toPlainText().contains(QStringLiteral("Cliente 25 (linha 8): cliente não cadastrado")))
        << s(f->mmoLog->toPlainText());
}

TEST_F(ImportaDebitosTest, ParcelaRecusadaPeloRazaoDesfazTudo) {
    // A reference longer than the ledger keeps is refused by it.
    debitos::TRelatorioDebitos rel;
    debitos::TBlocoCliente b;
    b.CodigoCliente = 17;
    b.Linha = 1;
    debitos::TFaturaCliente fat;
    fat.Linha = 1;
    fat.Chave = 1;
    fat.vlFatura = Currency::fromInt(10);
    fat.dtVenda = QDate(2024, 1, 5);
    fat.dtVencimento = QDate(2024, 2, 5);
    fat.cdReferencia = QStringLiteral("12345/678");
    b.Faturas << fat;
    rel.Blocos << b;
    debitos::TParametrosGravacao p{loja, carne, 1, QStringLiteral("teste")};
    const debitos::TResultadoGravacao g = debitos::GravaDebitos(conn(), rel, p);
    ASSERT_EQ(g.Erros.size(), 1);
    EXPECT_TRUE(g.Erros[0].startsWith(QStringLiteral("Linha 1: parcela do cliente 17 recusada")));
    EXPECT_EQ(g.Parcelas, 0);
}

TEST_F(ImportaDebitosTest, PedeLojaFormaEArquivo) {
    struct Caso {
        const char* nome;
        bool loja, forma, arquivo;
        const char* mensagem;
    };
    for (const Caso& c : {Caso{"sem_loja", false, true, true, "Informe a loja do lancamento!"},
                          Caso{"sem_forma", true, false, true, "Informe a forma de pagamento!"},
                          Caso{"sem_arquivo", true, true, false, "O arquivo de importação não foi informado!"}}) {
        SCOPED_TRACE(c.nome);
        auto f = abre(c.arquivo ? fixtureDebitos() : QString());
        if (!c.loja) f->cmbLoja->setCurrentIndex(0);
        if (!c.forma) f->cmbFormaPagamento->setCurrentIndex(0);
        dialogs->answer(mrOk, u(c.mensagem));
        f->Button1->click();
        dialogs->verifyConsumed();
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("finDuplicata")), 0);
}

} // namespace
