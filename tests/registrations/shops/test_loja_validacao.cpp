// The checks before a shop is saved, in their order, and the shops of type 3
// that need none of the company's.
#include "LojaTest.h"

#include <QCheckBox>

// The tests drive the real form: they fill it, spoil or leave out something, save, and then
// compare the message, the focused control and the tables. The helpers that fill and save come
// from the base fixture.
class LojaValidacao : public LojaTest {};

TEST_F(LojaValidacao, EachCheckNamesItsFieldAndSavesNothing) {
    logaCom({Fiscal});
    // This shop owns code 77 and the CNPJ built from 87654321, which the duplicate cases type into
    // the form.
    lojaDireta(77, QStringLiteral("LOJA EXISTENTE"), regiaoSul, gerente,
               pessoaJuridica(QStringLiteral("OUTRA EMPRESA LTDA"), cnpj(87654321)));
    struct Case {
        const char* nome;
        // Applied to a form that is already valid, so the change made here is the reason why the
        // save is refused.
        std::function<void(TfrmCadLoja&)> altera;
        const char* mensagem;
        // Object name of the control that must get the focus, also used to find it in the form. It
        // can differ from the control that was changed: clearing medtTelF leads to medtTel1.
        const char* foco;
    };
    const Case casos[] = {
            {"no code", [](TfrmCadLoja& f) { f.edtCodigoLoja->Clear(); },
             "Informe o campo 'Código'!", "edtCodigoLoja"},
            {"code of another shop", [](TfrmCadLoja& f) { f.edtCodigoLoja->setValor(77); },
             "Já existe uma loja cadastrada com esse código!", "edtCodigoLoja"},
            {"blank name", [](TfrmCadLoja& f) { f.edtNomeLoja->setText(QStringLiteral("   ")); },
             "Informe o campo 'Nome'!", "edtNomeLoja"},
            {"no region", [](TfrmCadLoja& f) { f.cmbRegiao->setCurrentIndex(0); },
             "Informe o campo 'Região'!", "cmbRegiao"},
            {"no type", [](TfrmCadLoja& f) { f.cmbTipoLoja->setCurrentIndex(0); },
             "Informe o campo 'Tipo Loja'!", "cmbTipoLoja"},
            {"no responsible", [](TfrmCadLoja& f) { f.cmbGerente->setCurrentIndex(0); },
             "Informe o campo 'Responsável'!", "cmbGerente"},
            {"blank trade name", [](TfrmCadLoja& f) { f.bedtPessoa->setText(QStringLiteral(" ")); },
             "Informe o campo 'Nome Fantasía'!", "bedtPessoa"},
            {"blank company name", [](TfrmCadLoja& f) { f.edtRazaoSocial->clear(); },
             "Informe o campo 'Razão Social'!", "edtRazaoSocial"},
            {"CNPJ of another shop", [](TfrmCadLoja& f) { f.medtCNPJ->setText(cnpj(87654321)); },
             "Já existe uma loja cadastrada com esse CNPJ!", "medtCNPJ"},
            {"wrong check digit",
             [](TfrmCadLoja& f) {
                 // The last of the 14 digits is a check digit. Adding one modulo 10 makes it wrong
                 // for every value, 3 becoming 4 and 9 becoming 0, while the length stays right.
                 const QString c = cnpj(12345678);
                 f.medtCNPJ->setText(c.left(13) +
                                     QString::number((c.at(13).digitValue() + 1) % 10));
             },
             "Verifique o CNPJ informado!", "medtCNPJ"},
            {"no CNPJ", [](TfrmCadLoja& f) { f.medtCNPJ->clear(); }, "Verifique o CNPJ informado!",
             "medtCNPJ"},
            {"bad e-mail", [](TfrmCadLoja& f) { f.EdtDsEmail->setText(QStringLiteral("loja@")); },
             "O email informado é inválido!", "EdtDsEmail"},
            {"no phone", [](TfrmCadLoja& f) { f.medtTelF->clear(); },
             "Informe ao menos um telefone para contato!", "medtTel1"},
            {"no tax regime", [](TfrmCadLoja& f) { f.cmbCRT->setCurrentIndex(0); },
             "Informe o 'Regime tributário'!", "cmbCRT"},
            {"no street", [](TfrmCadLoja& f) { f.cmbLogradouro->setCurrentIndex(0); },
             "Informe o Logradouro!", "cmbLogradouro"},
            {"no number", [](TfrmCadLoja& f) { f.edtNumero->clear(); },
             "Informe o número da residência!", "edtNumero"},
            {"active shop without signature",
             [](TfrmCadLoja& f) { f.mmoSignAC->setPlainText(QStringLiteral("  ")); },
             "Informe a chave da loja!", "mmoSignAC"},
            // The order: the first failing check is the one reported.
            {"code before name",
             [](TfrmCadLoja& f) {
                 // Both fields are wrong here and in the cases below. The expected message belongs
                 // to the check that comes first, which fixes the order.
                 f.edtCodigoLoja->Clear();
                 f.edtNomeLoja->clear();
             },
             "Informe o campo 'Código'!", "edtCodigoLoja"},
            {"type before responsible",
             [](TfrmCadLoja& f) {
                 f.cmbTipoLoja->setCurrentIndex(0);
                 f.cmbGerente->setCurrentIndex(0);
             },
             "Informe o campo 'Tipo Loja'!", "cmbTipoLoja"},
            {"CNPJ duplicate before the e-mail",
             [](TfrmCadLoja& f) {
                 // The CNPJ is well formed but taken, and the e-mail is malformed. The duplicate
                 // has to be reported first.
                 f.medtCNPJ->setText(cnpj(87654321));
                 f.EdtDsEmail->setText(QStringLiteral("x@"));
             },
             "Já existe uma loja cadastrada com esse CNPJ!", "medtCNPJ"},
            {"address before signature",
             [](TfrmCadLoja& f) {
                 f.edtNumero->clear();
                 f.mmoSignAC->clear();
             },
             "Informe o número da residência!", "edtNumero"},
    };
    // Counted once, after the existing shop and its company are in place. Since a refused save may
    // write nothing, the same numbers hold for all cases.
    const int lojas = contaLinhas(QStringLiteral("tbgLoja"));
    const int pessoas = contaLinhas(QStringLiteral("tbgPessoa"));
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new form for each case keeps the spoiled values of one case out of the next.
        TfrmCadLoja f;
        inclui(f);
        preencheValido(f);
        c.altera(f);
        // The answer must be queued before saving, because the message appears while the save is
        // running.
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        grava(f);
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information);
        EXPECT_EQ(foco(f), QLatin1String(c.foco));
        // The failing field's page is the one shown.
        QWidget* controle = f.findChild<QWidget*>(QLatin1String(c.foco));
        // The pointer is used in the next check, so a wrong object name must stop the test here.
        ASSERT_NE(controle, nullptr);
        EXPECT_TRUE(f.pgcDados->currentWidget()->isAncestorOf(controle));
        EXPECT_EQ(f.Op, TOperacao::i);
        // A refused save must not leave a request key in the form.
        EXPECT_TRUE(f.edtRequisicao->text().isEmpty());
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgLoja")), lojas);
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoa")), pessoas);
        // Emptied so that the next case cannot pass on the message of this one.
        dialogs->messages.clear();
    }
}

TEST_F(LojaValidacao, ADeactivatedShopNeedsNoSignature) {
    logaCom({Fiscal});
    TfrmCadLoja f;
    inclui(f);
    preencheValido(f);
    // The signature is the one thing missing, and ticking the deactivated box must be enough to do
    // without it.
    f.mmoSignAC->clear();
    f.chkDesativada->setChecked(true);
    grava(f);
    // If the save was refused, the collected dialog texts are printed and show which check stopped
    // it.
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(campoLoja(f.ChaveID, QStringLiteral("flDesativada")).toInt(), 1);
    // The empty signature has to be stored as null, not as an empty text.
    EXPECT_TRUE(campoLoja(f.ChaveID, QStringLiteral("SignAC")).isNull());
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("Status")).AsString(), QStringLiteral("Não"));
}

TEST_F(LojaValidacao, AShopWithoutACompanyNeedsOnlyCodeNameRegionAndType) {
    const int pessoas = contaLinhas(QStringLiteral("tbgPessoa"));
    TfrmCadLoja f;
    inclui(f);
    // The company's fields are filled before the type is chosen, so that the choice has something
    // to empty.
    f.bedtPessoa->setText(QStringLiteral("RESTO DE OUTRA LOJA"));
    f.medtCNPJ->setText(cnpj(555));
    escolhe(f.cmbEstadoL, SP);
    escolhe(f.cmbCidadeL, campinas);
    f.edtNumero->setText(QStringLiteral("9"));
    escolhe(f.cmbTipoLoja, TfrmCadLoja::TipoSemPessoaJuridica);
    // The company's group is emptied and closed.
    EXPECT_FALSE(f.GroupBox5->isEnabled());
    EXPECT_EQ(f.bedtPessoa->text(), QString());
    EXPECT_EQ(TextoMascara(f.medtCNPJ), QString());
    EXPECT_EQ(f.edtNumero->text(), QString());
    // Key 0 means that no state is selected.
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbEstadoL), 0);
    // Another type opens it again.
    escolhe(f.cmbTipoLoja, 1);
    EXPECT_TRUE(f.GroupBox5->isEnabled());
    // Back to the type without a company before saving. Opening the group again in between must
    // not bring the company's checks back.
    escolhe(f.cmbTipoLoja, TfrmCadLoja::TipoSemPessoaJuridica);

    // With the type chosen above, these three values are all the shop gets. Responsible, phone,
    // tax regime, street and signature stay missing, and the save must still pass.
    f.edtCodigoLoja->setValor(900);
    f.edtNomeLoja->setText(QStringLiteral("ADMINISTRAÇÃO"));
    escolhe(f.cmbRegiao, regiaoSul);
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs->messages.empty());
    const db::ResultSet r = conn().execute(
            QStringLiteral("SELECT cdLoja, nmLoja, idRegiao, idTipoLoja, idResponsavel, "
                           "idPessoaJuridica, chRequisicao FROM tbgLoja WHERE idLoja = ") +
            QString::number(f.ChaveID));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.cell(0, 0).toInt(), 900);
    EXPECT_EQ(r.cell(0, 1).toString(), QStringLiteral("ADMINISTRAÇÃO"));
    EXPECT_EQ(r.cell(0, 2).toInt(), regiaoSul);
    EXPECT_EQ(r.cell(0, 3).toInt(), TfrmCadLoja::TipoSemPessoaJuridica);
    // What the shop does not have is stored as null, so no row points at a person that does not
    // exist.
    EXPECT_TRUE(r.cell(0, 4).isNull());
    EXPECT_TRUE(r.cell(0, 5).isNull());
    // No request key for it.
    EXPECT_TRUE(r.cell(0, 6).isNull());
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoa")), pessoas);

    // Shown again, its company group stays closed.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // The group must also be closed when a stored shop is loaded for editing, not just when the
    // user changes the type.
    EXPECT_FALSE(f.GroupBox5->isEnabled());
    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
}
