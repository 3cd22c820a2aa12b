// The customer import: the code file is only read, homonyms take successive
// codes, a failed customer goes to the error file under the header, and a
// second run of the same files changes nothing.
#include "ImportacaoTest.h"
#include "registrations/ufrmImportaClientes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Runs the import form on the customer fixture, either with a code file or with codes generated by
// the import. A test opens a form with abre, queues the answers to the dialogs and clicks Button1,
// or lets roda do both, then checks the tables, the log and the error file. Each test starts from
// its own copy of the code file.
class ImportaClientesTest : public ImportacaoTest {
protected:
    // With geraCodigo the second file stays empty and the box is ticked; otherwise the codes come
    // from the copied file. Tests that need another customer file replace the path afterwards.
    // Returning a pointer lets two forms exist side by side in one test.
    std::unique_ptr<TfrmImportaClientes> abre(bool geraCodigo = false) {
        auto f = std::make_unique<TfrmImportaClientes>();
        f->show();
        f->beditArquivo->setText(fixture(QStringLiteral("clientes.csv")));
        if (!geraCodigo) f->beditArquivo2->setText(codigos);
        f->CheckBox1->setChecked(geraCodigo);
        return f;
    }
    // The path is set before the copy so that abre can use it. A failed copy is fatal for the
    // test, since the comparison of the code file would mean nothing without it.
    void SetUp() override {
        ImportacaoTest::SetUp();
        if (HasFatalFailure()) return;
        // The code file the user picks: a copy the test can compare afterwards.
        codigos = pasta.filePath(QStringLiteral("codigos.csv"));
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("clientes_codigos.csv")), codigos));
    }
    // Each run: two customers fail (no code, short line) and are saved.
    void roda(TfrmImportaClientes& f) {
        // Yes accepts saving the failed customers, which leads to the request for a folder; that
        // is why the input is queued second. Tests that answer No queue no folder.
        dialogs->answer(mrYes, QStringLiteral("Importação concluída com erros."));
        dialogs->input(pasta.path());
        f.Button1->click();
        dialogs->verifyConsumed();
    }
    // The checks read cells by position, so the column order matters: 3 is the CPF, 6 the CNPJ, 8
    // the street. The outer joins keep a person who has no document or address row in the result,
    // so a gap shows as a null cell instead of a lost line. Sorting by code fixes the row numbers.
    db::ResultSet pessoas() {
        return conn().execute(QStringLiteral(
                "SELECT P.cdPessoa, P.nmPessoa, P.flPessoaFisica, F.cdCPF, F.cdRG, F.flMasculino, "
                "J.cdCNPJ, J.nmRazaoSocial, "
                "L.nmLogradouro, L.cdCEP, P.nnEndereco, P.cdTelefoneC2 FROM tbgPessoa P "
                "LEFT JOIN tbgPessoaFisica F ON F.idPessoa = P.idPessoa LEFT JOIN "
                "tbgPessoaJuridica J ON J.idPessoa = P.idPessoa "
                "LEFT JOIN tbgLogradouro L ON L.idLogradouro = P.idLogradouro WHERE P.cdPessoa IN "
                "(101, 202, 303, 404, 505) "
                "ORDER BY P.cdPessoa"));
    }
    QString codigos;
};

TEST_F(ImportaClientesTest, ImportaComOsCodigosDoArquivo2) {
    // Raw bytes, so even a changed line ending would be noticed after the run.
    const QByteArray antes = conteudo(codigos);
    auto f = abre();
    roda(*f);
    const db::ResultSet p = pessoas();
    // Five codes are asked for and four rows expected: 101, 202, 303 and 404. Code 505 must not
    // have been used. The assertion is fatal because the cells below are read by row number.
    ASSERT_EQ(p.rowCount(), 4);
    EXPECT_EQ(p.cell(0, 0).toInt(), 101);
    EXPECT_EQ(s(p.cell(0, 1).toString()), "MARIA DA SILVA");
    EXPECT_EQ(s(p.cell(0, 3).toString()), "52998224725");
    EXPECT_EQ(s(p.cell(0, 4).toString()), "123456789");
    EXPECT_EQ(p.cell(0, 5).toInt(), 0);
    EXPECT_EQ(s(p.cell(0, 8).toString()), "RUA DIREITA");
    EXPECT_EQ(s(p.cell(0, 9).toString()), "01001000");
    EXPECT_EQ(s(p.cell(0, 10).toString()), "10");
    EXPECT_EQ(s(p.cell(0, 11).toString()), "11999990000");
    // An invalid CPF is imported without a document; an empty RG as zeros.
    EXPECT_EQ(p.cell(1, 0).toInt(), 202);
    EXPECT_TRUE(p.cell(1, 3).isNull());
    EXPECT_EQ(s(p.cell(1, 4).toString()), "00000000000");
    EXPECT_EQ(p.cell(1, 5).toInt(), 1);
    // A company: the trade name is the person's name.
    EXPECT_EQ(p.cell(2, 0).toInt(), 303);
    EXPECT_EQ(s(p.cell(2, 1).toString()), "ÓTICA BOA VISTA");
    EXPECT_EQ(p.cell(2, 2).toInt(), 0);
    EXPECT_EQ(s(p.cell(2, 6).toString()), "11222333000181");
    EXPECT_EQ(s(p.cell(2, 7).toString()), "ÓTICA BOA VISTA LTDA");
    // The second homonym takes the second line of that name.
    EXPECT_EQ(p.cell(3, 0).toInt(), 404);
    EXPECT_EQ(s(p.cell(3, 1).toString()), "JOSÉ SOUZA");
    // The code file is as the user left it.
    EXPECT_EQ(conteudo(codigos), antes);
    // The fixed clock gives the error file a predictable name. Dropping empty parts removes the
    // piece after the final line break, which leaves the heading and the two failed customers.
    const QStringList erros =
            arquivoErros(QStringLiteral(".csv")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(erros.size(), 3);
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("Nome|Fantasia|")));
    EXPECT_TRUE(erros[1].startsWith(QStringLiteral("SEM C")));
    EXPECT_TRUE(erros[2].startsWith(QStringLiteral("LINHA CURTA")));
    EXPECT_TRUE(f->lblResumo->text().contains(
            QStringLiteral("gravadas: 4 | com erro: 2 | ignoradas: 1")));
}

TEST_F(ImportaClientesTest, SegundaExecucaoNaoDuplicaNinguem) {
    auto f = abre();
    roda(*f);
    // Counted after the first run, so the figures already include its customers and streets.
    const int pessoasAntes = contaLinhas(QStringLiteral("tbgPessoa"));
    const int ruasAntes = contaLinhas(QStringLiteral("tbgLogradouro"));
    auto g = abre();
    roda(*g);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoa")), pessoasAntes);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgLogradouro")), ruasAntes);
    EXPECT_EQ(pessoas().rowCount(), 4);
    // The second run still reports four customers as saved, although the row counts stay as they
    // were.
    EXPECT_TRUE(g->lblResumo->text().contains(QStringLiteral("gravadas: 4")));
}

TEST_F(ImportaClientesTest, CodigoDeOutraPessoaERecusado) {
    // Takes code 101, which the code file assigns to MARIA DA SILVA, before the import runs. The
    // customer must then be refused and logged, and the existing person must keep both code and
    // name.
    exec(QStringLiteral("INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica) VALUES (101, "
                        "'OUTRA PESSOA', 1)"));
    auto f = abre();
    dialogs->answer(mrNo, QStringLiteral("Importação concluída com erros."));
    f->Button1->click();
    dialogs->verifyConsumed();
    EXPECT_EQ(s(scalar(QStringLiteral("SELECT nmPessoa FROM tbgPessoa WHERE cdPessoa = 101"))
                        .toString()),
              "OUTRA PESSOA");
    EXPECT_TRUE(f->mmoLog->toPlainText().contains(QStringLiteral("MARIA DA SILVA")));
}

TEST_F(ImportaClientesTest, GerarCDSemArquivo2MostraOsCodigosDados) {
    // Without the two failing customers the run can end with the message for no errors.
    const QString arquivo = semLinhas(QStringLiteral("clientes.csv"), {"SEM C", "LINHA CURTA"});
    auto f = abre(true);
    f->beditArquivo->setText(arquivo);
    dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
    f->Button1->click();
    dialogs->verifyConsumed();
    const QStringList novos = f->mmoLog->toPlainText().split(QLatin1Char('\n'));
    // One log line for each of the four customers, each ending in the name after its new code.
    ASSERT_EQ(novos.size(), 4);
    EXPECT_TRUE(novos[0].endsWith(QStringLiteral(" - JOSÉ SOUZA"))) << s(novos[0]);
}

TEST_F(ImportaClientesTest, GerarCDDuasVezesNaoDuplicaQuemNaoTemDocumento) {
    const QString arquivo = semLinhas(QStringLiteral("clientes.csv"), {"SEM C", "LINHA CURTA"});
    // A fresh form for each pass, so nothing remembered by the first can prevent the duplicates;
    // only what is in the database can.
    for (int vez = 0; vez < 2; ++vez) {
        auto f = abre(true);
        f->beditArquivo->setText(arquivo);
        dialogs->answer(mrOk, QStringLiteral("Importação concluída sem erros!"));
        f->Button1->click();
        dialogs->verifyConsumed();
    }
    // The file itself has two people of this name, so two is right after both passes: merging by
    // name would give 1, inserting again would give 4.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgPessoa WHERE nmPessoa = :n"),
                     {{QStringLiteral("n"), u("JOSÉ SOUZA")}})
                      .toInt(),
              2);
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM tbgPessoa WHERE nmPessoa = 'MARIA DA SILVA'"))
                      .toInt(),
              1);
}

TEST_F(ImportaClientesTest, UmArquivoEmUtf8EUmCaractereDeControle) {
    const QString arquivo = pasta.filePath(QStringLiteral("clientes_utf8.csv"));
    QFile o(arquivo);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write("Nome|Fantasia|Tipo|CPF/"
            "CNPJ|RG|Sexo|CEP|Endere\xC3\xA7o|N\xC3\xBAmero|Complemento|Bairro|Cidade|UF|Telefone|"
            "Celular|\r\n"
            "JOS\xC3\x89 UTF||F|||M||||||||||\r\n"
            "CONTROLE||F|||M||RUA\x1b[2J|1||CENTRO|CAMPINAS|SP|||\r\n");
    // Closing flushes the content to disk before the import reads it.
    o.close();
    auto f = abre(true);
    f->beditArquivo->setText(arquivo);
    dialogs->answer(mrNo, QStringLiteral("Importação concluída com erros."));
    f->Button1->click();
    dialogs->verifyConsumed();
    // Found only if the two bytes C3 89 were decoded as the single letter É; read as Latin-1 the
    // name would differ.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgPessoa WHERE nmPessoa = :n"),
                     {{QStringLiteral("n"), u("JOSÉ UTF")}})
                      .toInt(),
              1);
    // The bad character is in the street, yet the whole customer is refused, while the line before
    // it is still imported.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgPessoa WHERE nmPessoa = 'CONTROLE'"))
                      .toInt(),
              0);
    EXPECT_TRUE(f->mmoMotivos->toPlainText().contains(
            QStringLiteral("Linha 3: caractere de controle ou inválido (código U+001B)")))
            << s(f->mmoMotivos->toPlainText());
}

TEST_F(ImportaClientesTest, PedeOArquivo1) {
    auto f = abre();
    // Only the customer file is cleared; the code file remains set, so the message must come from
    // the first field.
    f->beditArquivo->clear();
    dialogs->answer(mrOk, QStringLiteral("O arquivo de importação não foi informado!"));
    f->Button1->click();
    dialogs->verifyConsumed();
}

} // namespace
