// Bank accounts: what an account must hold so its boletos and its 400-position
// remittance records come out right, the bank's masks, and one account per store.
#include "IveloTest.h"
#include "banking/contas/ufrmCadConta.h"
#include "core/ModalResult.h"
#include "platform/db/StoredProc.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class ContasBancarias : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        logaCom({100000164, 100000165, 100000166, 100000167});
        lojaA = loja(QStringLiteral("LOJA CENTRO"), 501);
        lojaB = loja(QStringLiteral("LOJA SHOPPING"), 502);
    }

    int loja(const QString& nome, int cd) {
        return scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (:c, :n) "
                                     "RETURNING idLoja"),
                      {{QStringLiteral("c"), cd}, {QStringLiteral("n"), nome}})
                .toInt();
    }

    // A complete bank-2 account, homologated or not.
    int conta(const QString& cedente, bool homologada) {
        return scalar(QStringLiteral(
                              "INSERT INTO finContaBancaria (idBanco, nmCedente, cdCNPJ, "
                              "cdCedente, cdAgencia, cdConta, "
                              "cdCarteira, cdAceite, cdTransmissao400, cdComplemento, "
                              "flHomologada) VALUES "
                              "(2, :n, '11222333000181', '7654321', '1234-5', '123456789', '1', "
                              "'N', "
                              "'12345678901234567890', 'I12', :h) RETURNING idContaBancaria"),
                      {{QStringLiteral("n"), cedente}, {QStringLiteral("h"), homologada ? 1 : 0}})
                .toInt();
    }

    // Fills the form with a valid bank-2 account.
    static void preencheSantander(TfrmCadConta& f) {
        f.cbbBanco->setCurrentIndex(f.cbbBanco->findText(QStringLiteral("SANTANDER")));
        f.cbbBancoChange();
        f.edtCdEmpresa->setText(QStringLiteral("4455"));
        f.edtNmCedente->setText(QStringLiteral("OTICA MODELO LTDA"));
        f.edtCdCNPJCedente->setText(QStringLiteral("11222333000181"));
        f.edtConvenio->setText(QStringLiteral("7654321"));
        f.edtCdAgencia->setText(QStringLiteral("1234-5"));
        f.edtCdConta->setText(QStringLiteral("123456789"));
        f.edtCdCarteira->setText(QStringLiteral("1"));
        f.edtChave400->setText(QStringLiteral("12345678901234567890"));
        f.edtComplemento->setText(QStringLiteral("I12"));
    }

    int lojaA = 0, lojaB = 0;
};

TEST_F(ContasBancarias, SavingRefusesFieldsTheBankFilesWouldMisplace) {
    struct Caso {
        const char* nome;
        const char* campo; // object name of the edit changed
        const char* valor;
        const char* mensagem; // null: saved
    };
    const Caso casos[] = {
            {"complement of two characters", "edtComplemento", "I1",
             "O Complemento deve ter 3 caracteres, começando por I"},
            {"complement without its I", "edtComplemento", "123",
             "O Complemento deve ter 3 caracteres, começando por I"},
            {"transmission code short", "edtChave400", "1234567890123456789",
             "O Cód. Chave 400 deve ter 20 caracteres"},
            {"agency incomplete", "edtCdAgencia", "123", "Informe a Agência completa (9999-9)"},
            {"account incomplete", "edtCdConta", "12345", "Informe os 9 dígitos da Conta"},
            {"convenio of six digits", "edtConvenio", "765432", "Informe os 7 dígitos do Convênio"},
            {"cnpj incomplete", "edtCdCNPJCedente", "1122233300",
             "Informe os 14 dígitos do CNPJ do Beneficiário"},
            {"complete account", "edtNmCedente", "OTICA MODELO LTDA", nullptr},
    };
    for (const Caso& c : casos) {
        TfrmCadConta f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::i) << c.nome;
        preencheSantander(f);
        f.findChild<QLineEdit*>(QLatin1String(c.campo))->setText(QString::fromUtf8(c.valor));
        if (c.mensagem) dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        dialogs->verifyConsumed();
        if (c.mensagem) {
            EXPECT_EQ(f.Op, TOperacao::i) << c.nome;
            EXPECT_EQ(f.focusWidget() ? f.focusWidget()->objectName() : QString(),
                      QLatin1String(c.campo))
                    << c.nome;
            EXPECT_EQ(contaLinhas(QStringLiteral("finContaBancaria")), 0) << c.nome;
        } else {
            EXPECT_EQ(f.Op, TOperacao::b) << c.nome;
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdAgencia || '|' || cdConta || '|' || cdCarteira || "
                                    "'|' || cdCedente || '|' || "
                                    "cdCNPJ || '|' || cdComplemento || '|' || flHomologada FROM "
                                    "finContaBancaria"))
                      .toString(),
              QStringLiteral("1234-5|123456789|1|7654321|11222333000181|I12|0"));
}

TEST_F(ContasBancarias, TheDatabaseRefusesTheSameFieldsFromAnyCaller) {
    db::StoredProc sp(&conn(), QStringLiteral("SPIfinContaBancaria"));
    const QList<std::pair<const char*, QVariant>> valores = {
            {"@idBanco", 2},
            {"@nmCedente", QStringLiteral("OTICA")},
            {"@cdCNPJ", QStringLiteral("11222333000181")},
            {"@cdCedente", QStringLiteral("7654321")},
            {"@cdAgencia", QStringLiteral("1234-5")},
            {"@cdConta", QStringLiteral("123456789")},
            {"@cdCarteira", QStringLiteral("1")},
            {"@cdAceite", QStringLiteral("N")},
            {"@cdTransmissao400", QStringLiteral("12345678901234567890")},
            {"@cdComplemento", QStringLiteral("AB")},
            {"@QtdBoletoRegistrar", 0},
            {"@QtdMaxParcelaAtraso", 0}};
    for (const auto& [nome, valor] : valores) sp.ParamByName(QLatin1String(nome)).Value = valor;
    sp.ParamByName(QStringLiteral("@idContaBancaria")).Direction = db::ParamDirection::InputOutput;
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName(QStringLiteral("@Retorno")).Value.toInt(), -1);
    EXPECT_EQ(contaLinhas(QStringLiteral("finContaBancaria")), 0);
}

TEST_F(ContasBancarias, EachBankHasItsMasksAndBeneficiaryField) {
    TfrmCadConta f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    preencheSantander(f);
    EXPECT_FALSE(f.edtCdCedente->isVisibleTo(&f));
    EXPECT_TRUE(f.edtConvenio->isVisibleTo(&f));
    EXPECT_EQ(f.lblCedente->text(), QStringLiteral("Convênio:"));
    f.edtCdCarteira->setText(QStringLiteral("12"));
    EXPECT_EQ(f.edtCdCarteira->text(), QStringLiteral("1"));

    f.cbbBanco->setCurrentIndex(f.cbbBanco->findText(QStringLiteral("BRADESCO")));
    f.cbbBancoChange();
    EXPECT_TRUE(f.edtCdCedente->isVisibleTo(&f));
    EXPECT_FALSE(f.edtConvenio->isVisibleTo(&f));
    EXPECT_EQ(f.lblCedente->text(), QStringLiteral("Cód. Beneficiário:"));
    for (QLineEdit* e : {f.edtCdAgencia, f.edtCdConta, f.edtCdCarteira, f.edtConvenio})
        EXPECT_TRUE(e->text().remove(QLatin1Char('-')).trimmed().isEmpty())
                << e->objectName().toStdString();
    f.edtCdCarteira->setText(QStringLiteral("09"));
    EXPECT_EQ(f.edtCdCarteira->text(), QStringLiteral("09"));
    EXPECT_GT(f.cmbEspecieDoc->count(), 1);
    EXPECT_EQ(f.cmbEspecieDoc->itemText(0), QStringLiteral("--ESCOLHA UMA ESPECIE"));
}

TEST_F(ContasBancarias, AStoreIsCollectedByOneAccountOnly) {
    const int primeira = conta(QStringLiteral("PRIMEIRA"), true);
    const int segunda = conta(QStringLiteral("SEGUNDA"), true);
    const int pendente = conta(QStringLiteral("PENDENTE"), false);
    TfrmCadConta f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("nmCedente"), QStringLiteral("PENDENTE")));
    f.PGC->setCurrentWidget(f.tbsDados);
    EXPECT_FALSE(f.pgcDados->isTabVisible(f.pgcDados->indexOf(f.tbsLojas)));

    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("nmCedente"), QStringLiteral("PRIMEIRA")));
    f.PGC->setCurrentWidget(f.tbsLista);
    f.PGC->setCurrentWidget(f.tbsDados);
    ASSERT_TRUE(f.pgcDados->isTabVisible(f.pgcDados->indexOf(f.tbsLojas)));
    f.pgcDados->setCurrentWidget(f.tbsLojas);
    dialogs->answer(mrOk, QStringLiteral("Selecione uma Loja!"));
    f.btnAdicionarClick();
    f.cbbLoja->setCurrentIndex(f.cbbLoja->findText(QStringLiteral("LOJA CENTRO")));
    f.btnAdicionarClick();
    EXPECT_EQ(f.cbbLoja->findText(QStringLiteral("LOJA CENTRO")), -1);
    ASSERT_EQ(f.lsvFiliais->topLevelItemCount(), 1);
    EXPECT_EQ(f.lsvFiliais->topLevelItem(0)->text(0), QStringLiteral("LOJA CENTRO"));

    // Neither another account's form nor a direct call links the store again.
    db::StoredProc sp(&conn(), QStringLiteral("SPIfinContaBancariaLoja"));
    sp.ParamByName(QStringLiteral("@idLojaContaBancaria")).Direction =
            db::ParamDirection::InputOutput;
    sp.ParamByName(QStringLiteral("@idLoja")).Value = lojaA;
    sp.ParamByName(QStringLiteral("@idContaBancaria")).Value = segunda;
    EXPECT_ANY_THROW(sp.ExecProc());
    sp.ParamByName(QStringLiteral("@idLoja")).Value = lojaB;
    sp.ParamByName(QStringLiteral("@idContaBancaria")).Value = pendente;
    EXPECT_ANY_THROW(sp.ExecProc());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vwContaBancariaLoja WHERE idLojaConta = "
                                    ":l AND idContaBancaria = :c"),
                     {{QStringLiteral("l"), lojaA}, {QStringLiteral("c"), primeira}})
                      .toInt(),
              1);
    EXPECT_EQ(contaLinhas(QStringLiteral("finContaBancariaLoja")), 1);

    // Removing the link offers the store again.
    f.lsvFiliais->setCurrentItem(f.lsvFiliais->topLevelItem(0));
    dialogs->answer(mrYes, QStringLiteral("Deseja Realmente Remover a Loja LOJA CENTRO ?"));
    QTest::keyClick(f.lsvFiliais, Qt::Key_Delete);
    EXPECT_EQ(f.lsvFiliais->topLevelItemCount(), 0);
    EXPECT_GT(f.cbbLoja->findText(QStringLiteral("LOJA CENTRO")), 0);
    dialogs->verifyConsumed();
}

TEST_F(ContasBancarias, AnOrdinaryUserChangesInstructionsButNotTheAccountItself) {
    const int id = conta(QStringLiteral("OTICA"), false);
    TfrmCadConta f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idContaBancaria"), id));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    for (QWidget* w :
         QList<QWidget*>{f.cbbBanco, f.edtCdAgencia, f.edtCdConta, f.edtCdCarteira, f.edtConvenio})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f.edtDsInstrucoes1->isEnabled());
    EXPECT_FALSE(f.grpHomologacao->isEnabled());
    f.edtDsInstrucoes1->setText(QStringLiteral("NAO RECEBER APOS 30 DIAS"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsInstrucao1 FROM finContaBancaria")).toString(),
              QStringLiteral("NAO RECEBER APOS 30 DIAS"));

    // The procedure holds the same line for a caller that skips the form.
    db::StoredProc sp(&conn(), QStringLiteral("SPUfinContaBancaria"));
    const QList<std::pair<const char*, QVariant>> valores = {
            {"@idContaBancaria", id},
            {"@idUsuario", Local->idUsuario},
            {"@idBanco", 2},
            {"@nmCedente", QStringLiteral("OTICA")},
            {"@cdCNPJ", QStringLiteral("11222333000181")},
            {"@cdCedente", QStringLiteral("7654321")},
            {"@cdAgencia", QStringLiteral("9999-9")},
            {"@cdConta", QStringLiteral("123456789")},
            {"@cdCarteira", QStringLiteral("1")},
            {"@cdAceite", QStringLiteral("N")},
            {"@cdTransmissao400", QStringLiteral("12345678901234567890")},
            {"@cdComplemento", QStringLiteral("I12")},
            {"@QtdBoletoRegistrar", 0},
            {"@QtdMaxParcelaAtraso", 0}};
    for (const auto& [nome, valor] : valores) sp.ParamByName(QLatin1String(nome)).Value = valor;
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName(QStringLiteral("@Retorno")).Value.toInt(), -1);
    exec(QStringLiteral("UPDATE tbgParametro SET vlInteger = :u WHERE idParametro = 80"),
         {{QStringLiteral("u"), Local->idUsuario}});
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName(QStringLiteral("@Retorno")).Value.toInt(), id);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdAgencia FROM finContaBancaria")).toString(),
              QStringLiteral("9999-9"));
}

} // namespace

namespace {

TEST_F(ContasBancarias, HomologationAndPixAreSetByHoldersOfTheirOperationOnly) {
    const int id = conta(QStringLiteral("OTICA"), false);
    logaCom({100000164, 100000166, 100000272}, QStringLiteral("HOMOLOGADOR"));
    TfrmCadConta f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idContaBancaria"), id));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_TRUE(f.grpHomologacao->isEnabled());
    f.chkHomologada->setChecked(true);
    f.chkGeraPix->setChecked(true);
    f.edtChavePix->setText(QStringLiteral("11222333000181"));
    f.edtURLWebServicePIX->setText(QStringLiteral("http://pix.exemplo.test/boleto"));
    dialogs->answer(mrOk, QStringLiteral("Uma conta que gera PIX precisa da Chave PIX e do "
                                         "endereço do serviço (https://)."));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(scalar(QStringLiteral("SELECT flHomologada FROM finContaBancaria")).toInt(), 0);

    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idContaBancaria"), id));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    f.chkHomologada->setChecked(true);
    f.chkGeraPix->setChecked(true);
    f.edtChavePix->setText(QStringLiteral("11222333000181"));
    f.edtURLWebServicePIX->setText(QStringLiteral("https://pix.exemplo.test/boleto"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(scalar(QStringLiteral("SELECT flHomologada || '|' || flGeraPix || '|' || "
                                    "dsURLWebServicePIX FROM finContaBancaria"))
                      .toString(),
              QStringLiteral("1|1|https://pix.exemplo.test/boleto"));
    EXPECT_TRUE(f.pgcDados->isTabVisible(f.pgcDados->indexOf(f.tbsLojas)));

    // Without the operation the database refuses the change, whoever calls.
    logaCom({100000164, 100000166});
    db::StoredProc sp(&conn(), QStringLiteral("SPUfinContaBancariaHomologacao"));
    sp.ParamByName(QStringLiteral("@idContaBancaria")).Value = id;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ParamByName(QStringLiteral("@flHomologada")).Value = 0;
    sp.ParamByName(QStringLiteral("@flGeraPix")).Value = 0;
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName(QStringLiteral("@Retorno")).Value.toInt(), -1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT flHomologada FROM finContaBancaria")).toInt(), 1);
}

} // namespace
