// Remittance and return folders per bank account, kept in this workstation's
// Config.ini, and the check the file processing makes before using them.
#include "IveloTest.h"
#include "banking/arquivos/PastasBoleto.h"
#include "banking/arquivos/ufrmParametros.h"
#include "core/IniFile.h"
#include "core/ModalResult.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives every test a fresh temporary directory whose Config.ini stands behind Local->Ini, plus two
// accounts of bank 1. A test runs the parameters form or PastasBoleto against that ini, so what
// one saves can be read back from the other.
class PastasBoletoTest : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas.isValid());
        // The ini is replaced before a form or PastasBoleto is used, because both work on
        // Local->Ini and would otherwise reach the settings already loaded there.
        Local->Ini = std::make_unique<IniFile>(pastas.filePath(QStringLiteral("Config.ini")));
        // The two accounts differ in nothing but cdConta, so a value showing up under the second
        // account can only mean the ini section was not keyed by the account number.
        for (const char* conta : {"0054321-7", "0011111-1"})
            exec(QStringLiteral(
                         "INSERT INTO finContaBancaria (idBanco, nmCedente, cdCNPJ, cdCedente, "
                         "cdAgencia, cdConta, cdCarteira) "
                         "VALUES (1, 'OTICA', '11222333000181', '1234567-8', '123-4', :c, '09')"),
                 {{QStringLiteral("c"), QLatin1String(conta)}});
    }
    // findText gives -1 for a missing text and 0 is the placeholder, hence the demand for an index
    // above 0. A failed ASSERT leaves this helper but not the calling test, which goes on with the
    // old selection.
    static void escolhe(TfrmParametros& f, const QString& texto) {
        const int i = f.cbbBanco->findText(texto);
        ASSERT_GT(i, 0) << texto.toStdString();
        f.cbbBanco->setCurrentIndex(i);
    }
    QTemporaryDir pastas;
};

TEST_F(PastasBoletoTest, FoldersSavedForAnAccountComeBackForThatAccountOnly) {
    const QString remessa = pastas.filePath(QStringLiteral("remessa"));
    {
        TfrmParametros f;
        f.show();
        EXPECT_EQ(f.cbbBanco->itemText(0), QStringLiteral("-- SELECIONE UMA CONTA BANCÁRIA"));
        escolhe(f, QStringLiteral("BRADESCO | 0054321-7"));
        EXPECT_EQ(f.lblBanco->text(),
                  QStringLiteral("Pasta Dos Locais de Geração de Arquivos BRADESCO | 0054321-7"));
        // Dialog answers are queued before the click, since mouseClick runs the handler before it
        // returns and the dialog asks for its answer in there.
        dialogs->input(remessa);
        QTest::mouseClick(f.btnProcurarRemessa, Qt::LeftButton);
        EXPECT_EQ(dialogs->inputs.back().title, QStringLiteral("Pasta dos arquivos de Remessa"));
        f.edtArquivoRetorno->setText(QStringLiteral("/pasta/que/nao/existe"));
        dialogs->answer(mrOk, QStringLiteral("Locais de Pasta Salvo com Sucesso!"));
        QTest::mouseClick(f.btnGravar, Qt::LeftButton);
        dialogs->verifyConsumed();
    }
    const QString secao = QStringLiteral("BOLETO (BRADESCO | 0054321-7)");
    // Read straight from the ini, so the section and key names are pinned too. Neither folder
    // exists on disk, so saving is shown to accept paths that are not there; the check comes
    // later, in PastaVerificada.
    EXPECT_EQ(Local->Ini->ReadString(secao, QStringLiteral("Pasta dos Arquivos de Remessa")),
              remessa);
    EXPECT_EQ(Local->Ini->ReadString(secao, QStringLiteral("Pasta dos Arquivos de Retorno")),
              QStringLiteral("/pasta/que/nao/existe"));

    // A second form, opened after the first was destroyed, can know the folders only from the ini.
    TfrmParametros f;
    f.show();
    escolhe(f, QStringLiteral("BRADESCO | 0054321-7"));
    EXPECT_EQ(f.edtArquivoRemessa->text(), remessa);
    escolhe(f, QStringLiteral("BRADESCO | 0011111-1"));
    // An account without a section has to clear both edits; otherwise the first account's folders
    // would stay on screen and could be saved under the second.
    EXPECT_TRUE(f.edtArquivoRemessa->text().isEmpty());
    EXPECT_TRUE(f.edtArquivoRetorno->text().isEmpty());
    f.cbbBanco->setCurrentIndex(0);
    EXPECT_EQ(f.lblBanco->text(), QStringLiteral("Pasta Dos Locais de Geração de Arquivos"));
}

TEST_F(PastasBoletoTest, SavingAsksForTheAccountAndBothFolders) {
    struct Caso {
        const char* nome;
        bool conta;
        const char* remessa;
        const char* retorno;
        const char* mensagem;
        const char* foco;
    };
    // Each case leaves out one thing. The remittance case holds a single blank, so a folder made
    // of spaces counts as missing.
    const Caso casos[] = {
            {"no account", false, "/a", "/b", "Informe o Banco", "cbbBanco"},
            {"no remittance folder", true, " ", "/b", "Informe a Pasta do Arquivo de Remessa",
             "edtArquivoRemessa"},
            {"no return folder", true, "/a", "", "Informe a Pasta do Arquivo de Retorno",
             "edtArquivoRetorno"},
    };
    for (const Caso& c : casos) {
        TfrmParametros f;
        f.show();
        if (c.conta) escolhe(f, QStringLiteral("BRADESCO | 0054321-7"));
        f.edtArquivoRemessa->setText(QLatin1String(c.remessa));
        f.edtArquivoRetorno->setText(QLatin1String(c.retorno));
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.btnGravar, Qt::LeftButton);
        dialogs->verifyConsumed();
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error) << c.nome;
        // A form without a focused widget yields an empty name, which fails the comparison instead
        // of dereferencing null.
        EXPECT_EQ(f.focusWidget() ? f.focusWidget()->objectName() : QString(),
                  QLatin1String(c.foco))
                << c.nome;
    }
    // The second and third cases had this account chosen, so the missing section shows that a
    // refused save writes neither folder.
    EXPECT_FALSE(Local->Ini->SectionExists(QStringLiteral("BOLETO (BRADESCO | 0054321-7)")));
}

TEST_F(PastasBoletoTest, TheProcessingRefusesAMissingOrUnknownFolder) {
    // The blanks around both arguments are trimmed: " BRADESCO " and "0054321-7 " give the same
    // section the form writes.
    const QString secao =
            PastasBoleto::SecaoConta(QStringLiteral(" BRADESCO "), QStringLiteral("0054321-7 "));
    ASSERT_EQ(secao, QStringLiteral("BOLETO (BRADESCO | 0054321-7)"));
    const QString linha2 = QStringLiteral("\nClique no menu 'Financeiro - Boletos - Parâmetros "
                                          "Geração Arquivo'  e Depois Escolha o Banco Bradesco");

    dialogs->answer(
            mrOk,
            QStringLiteral("Configure a pasta onde devem ser gerados os arquivos de Remessa.") +
                    linha2);
    // Nothing was saved in this ini yet, so the path read is empty: the user is told to configure
    // it and the caller gets an empty string.
    EXPECT_TRUE(PastasBoleto::PastaVerificada(*Local->Ini, secao, PastasBoleto::Tipo::Remessa)
                        .isEmpty());

    PastasBoleto::GravaPastas(*Local->Ini, secao, pastas.path(),
                              QStringLiteral("/pasta/que/nao/existe"));
    dialogs->answer(
            mrOk,
            QStringLiteral("A pasta configurada para geração dos arquivos de Remessa é inválida.") +
                    linha2);
    EXPECT_TRUE(PastasBoleto::PastaVerificada(*Local->Ini, secao, PastasBoleto::Tipo::Retorno)
                        .isEmpty());
    dialogs->verifyConsumed();
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);

    // No answer is queued for this call: a folder that exists is returned as it was saved, without
    // a message.
    EXPECT_EQ(PastasBoleto::PastaVerificada(*Local->Ini, secao, PastasBoleto::Tipo::Remessa),
              pastas.path());
}

} // namespace
