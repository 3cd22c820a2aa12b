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
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The path hangs off IVELO_SOURCE_DIR, so the tests can run from a build folder. With the variable
// unset, QDir gets an empty string, which Qt takes as the current directory, and the fixture is
// then looked up from there.
QString fixtureDebitos() {
    return QDir(qEnvironmentVariable("IVELO_SOURCE_DIR"))
            .filePath(QStringLiteral("tests/data/importacao/debitos.csv"));
}

class ImportaDebitosTest : public RecebiveisTest {
protected:
    // An ASSERT that fails in the base SetUp returns from that function alone, so HasFatalFailure
    // has to stop this one before it inserts into a database that may not be ready.
    void SetUp() override {
        RecebiveisTest::SetUp();
        if (HasFatalFailure()) return;
        // These codes are what the imported blocks are matched against.
        // ClienteDesconhecidoDesfazTudo renumbers 25 to take its match away, so a change to either
        // code reaches several tests.
        for (int cd : {17, 25})
            exec(QStringLiteral("INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica) VALUES "
                                "(:cd, :nm, 1)"),
                 {{QStringLiteral("cd"), cd},
                  {QStringLiteral("nm"), QStringLiteral("CLIENTE %1").arg(cd)}});
        ASSERT_TRUE(dir.isValid());
    }

    // The fixture without its unreadable line.
    QString arquivoSemErro() {
        QFile f(fixtureDebitos());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Splitting on '\n' leaves any '\r' at the end of its line, and a final break yields an
        // empty last element. Joining with '\n' thus gives back the same bytes, final break
        // included, which the import needs: it refuses a last line without one.
        QList<QByteArray> linhas = f.readAll().split('\n');
        linhas.removeIf([](const QByteArray& l) { return l.contains("sem data nenhuma"); });
        const QString destino = dir.filePath(QStringLiteral("debitos_ok.csv"));
        // The QFile goes out of scope on return, which flushes and closes the copy before the
        // caller hands its path to the form.
        QFile o(destino);
        EXPECT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(linhas.join('\n'));
        return destino;
    }

    // Gives back a shown form with store, payment method and file filled in, so that a test has
    // just to queue the dialog answers and click Button1. An empty path leaves the file field
    // blank, which PedeLojaFormaEArquivo relies on.
    std::unique_ptr<TfrmImportaDebitos> abre(const QString& arquivo) {
        auto f = std::make_unique<TfrmImportaDebitos>();
        f->show();
        TGeral::LocalizaItemComboBox(f->cmbLoja, loja);
        TGeral::LocalizaItemComboBox(f->cmbFormaPagamento, carne);
        f->beditArquivo->setText(arquivo);
        return f;
    }

    int conta(const QString& sql) { return scalar(sql).toInt(); }

    // Holds the input copies as well as the error file of the run that saves one. QTemporaryDir
    // deletes the folder with the fixture object, so no file passes from one test to the next.
    QTemporaryDir dir;
};

TEST_F(ImportaDebitosTest, ImportaUmaDuplicataPorMovimento) {
    auto f = abre(arquivoSemErro());
    // The answer is queued before the click because the dialog opens while click() is still
    // running. verifyConsumed then proves that the expected message did come up.
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    dialogs->verifyConsumed();
    // Customer 17: movement 900-1 (which its first instalment takes too) and
    // 901-1; customer 25 shows none and gets one code from the sequence.
    const db::ResultSet d = conn().execute(
            QStringLiteral("SELECT D.cdDuplicata, P.cdPessoa, D.idLoja, D.dsObservacao, "
                           "COUNT(F.idFatura), SUM(F.vlFatura) "
                           "FROM finDuplicata D JOIN tbgPessoa P ON P.idPessoa = D.idPessoa JOIN "
                           "tbgFatura F ON F.idDuplicata = D.idDuplicata "
                           "GROUP BY D.cdDuplicata, P.cdPessoa, D.idLoja, D.dsObservacao ORDER BY "
                           "P.cdPessoa, D.cdDuplicata"));
    // One row per duplicata, ordered by customer and code: 9001 and 9011 for customer 17, then the
    // one for customer 25. Cells 4 and 5 are the number of instalments and their sum.
    ASSERT_EQ(d.rowCount(), 3);
    // Movement 900-1 is stored as 9001, the number and its suffix run together; 901-1 likewise
    // becomes 9011.
    EXPECT_EQ(d.cell(0, 0).toInt(), 9001);
    EXPECT_EQ(d.cell(0, 4).toInt(), 2);
    EXPECT_EQ(d.cell(1, 0).toInt(), 9011);
    EXPECT_EQ(Currency::fromVariant(d.cell(1, 5)).raw(), 2505000);
    EXPECT_EQ(d.cell(2, 1).toInt(), 25);
    EXPECT_EQ(d.cell(2, 4).toInt(), 2);
    EXPECT_EQ(Currency::fromVariant(d.cell(2, 5)).raw(), 24000000);
    EXPECT_EQ(d.cell(0, 2).toInt(), loja);
    EXPECT_EQ(s(d.cell(0, 3).toString()), s(debitos::ObservacaoImportacao));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM tbgFatura WHERE idFormaPagamento = %1 AND "
                                   "idLojaLanca = %2 "
                                   "AND cdReferencia = '01/03'")
                            .arg(carne)
                            .arg(loja)),
              1);
    // The five are the two instalments of 9001, the two of customer 25 and the one left for 9011.
    EXPECT_TRUE(f->lblResumo->text().contains(QStringLiteral("gravadas: 5")))
            << s(f->lblResumo->text());
    EXPECT_EQ(f->ProgressBar1->value(), 0);
}

TEST_F(ImportaDebitosTest, OMesmoArquivoDuasVezesNaoCobraDuasVezes) {
    const QString arquivo = arquivoSemErro();
    auto f = abre(arquivo);
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    // Taken between the two runs, so the later comparison is against what the first run really
    // wrote and not against a figure copied from the fixture.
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
    const debitos::TRelatorioDebitos rel =
            debitos::LeRelatorioDebitos(importacao::LeLinhas(arquivo));
    // The other blocks are left out so that the refusal can't come from their movement numbers.
    // The block is copied from a reading of the whole file and so keeps its original line, half of
    // what identifies it.
    debitos::TRelatorioDebitos so25;
    for (const debitos::TBlocoCliente& b : rel.Blocos)
        if (b.CodigoCliente == 25) so25.Blocos << b;
    ASSERT_EQ(so25.Blocos.size(), 1);
    // The last value is the digest of the same file the form imported. Together with the line it
    // lets GravaDebitos recognise the block; a digest of another file would not match the first
    // run.
    debitos::TParametrosGravacao p{loja, carne, 1, QStringLiteral("teste"),
                                   importacao::DigestArquivo(arquivo)};
    const debitos::TResultadoGravacao g = debitos::GravaDebitos(conn(), so25, p);
    ASSERT_EQ(g.Erros.size(), 1);
    EXPECT_TRUE(g.Erros[0].contains(QStringLiteral("já foi importado"))) << s(g.Erros[0]);
}

TEST_F(ImportaDebitosTest, UmaLinhaIlegivelDesfazTudoEVaiParaOArquivoDeErros) {
    auto f = abre(fixtureDebitos());
    // Answering yes makes the form ask for a folder, which the queued input supplies. The tests
    // that answer mrNo queue no input for that reason.
    dialogs->answer(mrYes, QStringLiteral("Importação concluída com erros."));
    dialogs->input(dir.path());
    f->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("finDuplicata")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFatura")), 0);
    EXPECT_TRUE(f->mmoLog->toPlainText().startsWith(QStringLiteral("Linha 9: nenhum leiaute")))
            << s(f->mmoLog->toPlainText());
    EXPECT_TRUE(f->lblResumo->text().contains(QStringLiteral("nada foi gravado")));
    // The full name is expected, digits included, and they read as 25/03/2026 10:00:00, so the
    // form must see that fixed time for the file to be found.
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
    // The breaks are stripped first so that the three bytes come out of the data. On a file ending
    // in "\r\n", chop(3) alone would take the break and a single character of the last line.
    corpo.chop(3);
    const QString destino = dir.filePath(QStringLiteral("debitos_cortado.csv"));
    QFile o(destino);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(corpo);
    // Closed by hand because the object is still in scope when the form reads the file; bytes left
    // in its buffer would be absent from what the import sees.
    o.close();
    auto form = abre(destino);
    dialogs->answer(mrNo, QStringLiteral("Importação concluída com erros."));
    form->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("finDuplicata")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFatura")), 0);
    EXPECT_TRUE(form->mmoLog->toPlainText().contains(
            QStringLiteral("a última linha do arquivo termina sem quebra de linha")))
            << s(form->mmoLog->toPlainText());
}

TEST_F(ImportaDebitosTest, ClienteDesconhecidoDesfazTudo) {
    // Customer 17 keeps its code, so its blocks could still be written. Finding no duplicata
    // afterwards shows that one unknown customer holds back the whole file and not just its own
    // block.
    exec(QStringLiteral("UPDATE tbgPessoa SET cdPessoa = 99 WHERE cdPessoa = 25"));
    auto f = abre(arquivoSemErro());
    dialogs->answer(mrNo, QStringLiteral("Importação concluída com erros."));
    f->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("finDuplicata")), 0);
    EXPECT_TRUE(f->mmoLog->toPlainText().contains(
            QStringLiteral("Cliente 25 (linha 8): cliente não cadastrado")))
            << s(f->mmoLog->toPlainText());
}

TEST_F(ImportaDebitosTest, ParcelaRecusadaPeloRazaoDesfazTudo) {
    // A reference longer than the ledger keeps is refused by it.
    debitos::TRelatorioDebitos rel;
    // The block is built by hand and goes straight to GravaDebitos, past the reader and the form.
    // Customer, amount and dates are plausible, which leaves the reference as the cause of the
    // refusal.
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
    // The digest is left out and takes its default value.
    debitos::TParametrosGravacao p{loja, carne, 1, QStringLiteral("teste")};
    const debitos::TResultadoGravacao g = debitos::GravaDebitos(conn(), rel, p);
    ASSERT_EQ(g.Erros.size(), 1);
    EXPECT_TRUE(g.Erros[0].startsWith(QStringLiteral("Linha 1: parcela do cliente 17 recusada")));
    EXPECT_EQ(g.Parcelas, 0);
}

// A long report (blocks of a customer line, three continuation lines and the
// block end: one duplicata of four instalments each).
QString relatorioLongo(const QString& caminho, int blocos, int blocoDiferente,
                       const QString& clienteDiferente, const QString& valorDiferente) {
    // Builds one line of 41 semicolon-separated cells from pairs of column and text; columns not
    // named stay empty. Columns count from 1, so {12, valor} lands in c[11], after eleven
    // semicolons. A column outside 1 to 41 would index past the list.
    const auto linha = [](std::initializer_list<std::pair<int, QString>> celulas) {
        QStringList c(41);
        for (const auto& [col, v] : celulas) c[col - 1] = v;
        return c.join(QLatin1Char(';'));
    };
    QStringList l;
    for (int b = 0; b < blocos; ++b) {
        // A blocoDiferente of -1 matches no block, which gives a uniform report. An empty
        // clienteDiferente or valorDiferente keeps the normal value, so a caller can vary just one
        // of the two.
        const bool diferente = b == blocoDiferente;
        // Without their dash, 1-7 and 2-5 are the codes registered in SetUp.
        const QString cliente = diferente && !clienteDiferente.isEmpty()
                                        ? clienteDiferente
                                        : (b % 2 ? u"1-7"_s : u"2-5"_s);
        const QString valor = diferente && !valorDiferente.isEmpty() ? valorDiferente : u"100,00"_s;
        // Each block gets a movement of its own, 100000-1, 100001-1 and so on, which is why the
        // number of duplicatas equals the number of blocks.
        const QString mov = u"%1-1"_s.arg(100000 + b);
        // The customer line carries the first instalment itself. Its reference, movement and due
        // date sit in columns 21, 26 and 20, while the continuation lines below use 20, 25 and 18;
        // the two sets must not be merged.
        l << linha({{1, cliente},
                    {12, valor},
                    {21, u"NF %1 1/4"_s.arg(b)},
                    {26, mov},
                    {27, u"05/01/2024"_s},
                    {20, u"05/02/2024"_s},
                    {37, u"1"_s}});
        // Instalments 2 to 4 fall due a month apart: p = 2 gives 05/03/2024 and p = 4 gives
        // 05/05/2024, following the 05/02/2024 of the customer line.
        for (int p = 2; p <= 4; ++p)
            l << linha({{12, valor},
                        {20, u"NF %1 %2/4"_s.arg(b).arg(p)},
                        {25, mov},
                        {27, u"05/01/2024"_s},
                        {18, u"05/%1/2024"_s.arg(p + 1, 2, 10, QLatin1Char('0'))},
                        {38, QString::number(p)}});
        l << u";;;SubTotal:;;400,00"_s;
    }
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // Every line ended, as the old system writes them: a last line without
    // its break is refused as cut.
    f.write((l.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    return caminho;
}

// Half-way through a long report, the database refuses an instalment (as a
// full disk or a lost lock would) or the ledger refuses a duplicata: nothing
// of the run stays written, and the next run of a sound file goes in whole.
TEST_F(ImportaDebitosTest, UmaFalhaNoMeioDeUmRelatorioLongoNaoDeixaNadaGravado) {
    struct Caso {
        const char* nome;
        const char* cliente; // of the block in the middle, when another
        const char* valor;
        const char* mensagens[2];
    };
    // An empty cliente or valor leaves that part of the middle block normal. The messages stand in
    // the order the dialogs appear, and nullptr marks an unused place: the database fault shows
    // its own text before the summary, the unknown customer just the summary.
    const Caso casos[] = {
            {"erro_do_banco", "", "999,99", {"falha simulada", "Importação concluída com erros."}},
            {"cliente_desconhecido", "9-9", "", {"Importação concluída com erros.", nullptr}},
    };
    // The faulty block is number 150, counted from 0, so 150 sound blocks with 600 instalments
    // stand before it in the file.
    constexpr int blocos = 300;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // PostgreSQL needs a separate function for the trigger to call, while SQLite takes the
        // body inside it. In both, the trigger fires on the amount 999.99 alone, so it stays idle
        // in the unknown-customer case.
        if (TestDatabase::isPostgres()) {
            exec(u"CREATE FUNCTION falha_simulada() RETURNS trigger LANGUAGE plpgsql AS "
                 "$$ BEGIN RAISE EXCEPTION 'falha simulada'; END $$"_s);
            exec(u"CREATE TRIGGER tr_falha BEFORE INSERT ON tbgFatura FOR EACH ROW WHEN "
                 u"(NEW.vlFatura = 999.99) "
                 "EXECUTE FUNCTION falha_simulada()"_s);
        } else {
            exec(u"CREATE TRIGGER tr_falha BEFORE INSERT ON tbgFatura FOR EACH ROW WHEN "
                 u"NEW.vlFatura = 999.99 "
                 "BEGIN SELECT RAISE(ABORT, 'falha simulada'); END"_s);
        }
        auto f = abre(relatorioLongo(dir.filePath(u"%1.csv"_s.arg(QLatin1String(c.nome))), blocos,
                                     blocos / 2, u(c.cliente), u(c.valor)));
        // The fault message is merely acknowledged; the summary is answered no, which declines the
        // error file.
        for (const char* m : c.mensagens)
            if (m) dialogs->answer(std::strcmp(m, "falha simulada") == 0 ? mrOk : mrNo, u(m));
        f->Button1->click();
        dialogs->verifyConsumed();
        EXPECT_EQ(contaLinhas(u"finDuplicata"_s), 0);
        EXPECT_EQ(contaLinhas(u"tbgFatura"_s), 0);
        // The rollback has to take in the import keys as well as the duplicatas and instalments.
        EXPECT_EQ(contaLinhas(u"tbgImportacaoChave"_s), 0);
        EXPECT_TRUE(f->lblResumo->text().contains(u"nada foi gravado"_s))
                << s(f->lblResumo->text());
        // The failed run must have ended its transaction, or the DROP statements and the next run
        // would take place inside it.
        EXPECT_EQ(conn().InTransaction(), 0);
        // PostgreSQL wants the table named. The trigger goes before its function because it
        // depends on it, and both must be gone before the next case creates them again.
        exec(TestDatabase::isPostgres() ? u"DROP TRIGGER tr_falha ON tbgFatura"_s
                                        : u"DROP TRIGGER tr_falha"_s);
        if (TestDatabase::isPostgres()) exec(u"DROP FUNCTION falha_simulada()"_s);
    }
    // This file repeats the movement numbers of the failed runs, 100000-1 to 100299-1, so its
    // success also shows that none of them was left registered.
    auto f = abre(relatorioLongo(dir.filePath(u"inteiro.csv"_s), blocos, -1, {}, {}));
    dialogs->answer(mrOk, u"Importação concluída sem erros!"_s);
    f->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(u"finDuplicata"_s), blocos);
    EXPECT_EQ(contaLinhas(u"tbgFatura"_s), blocos * 4);
}

TEST_F(ImportaDebitosTest, PedeLojaFormaEArquivo) {
    struct Caso {
        const char* nome;
        bool loja, forma, arquivo;
        const char* mensagem;
    };
    // Each case leaves out one of the three inputs and keeps the other two, so the message can be
    // tied to the missing one.
    for (const Caso& c :
         {Caso{"sem_loja", false, true, true, "Informe a loja do lancamento!"},
          Caso{"sem_forma", true, false, true, "Informe a forma de pagamento!"},
          Caso{"sem_arquivo", true, true, false, "O arquivo de importação não foi informado!"}}) {
        SCOPED_TRACE(c.nome);
        // The fixture still has its unreadable line, which does no harm here: the expected message
        // comes before the file's content matters.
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
