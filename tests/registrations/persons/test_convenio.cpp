// Partner agreements: the phone rules, the required address, the list and its search.
#include "PersonsTest.h"
#include "database/procedures/tbg/Referencias.h"
#include "core/CamposCadastro.h"
#include "registrations/ufrmBuscaCEP.h"
#include "registrations/ufrmCadConvenio.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

// Drives the partner-agreement form by clicks and scripted dialog answers, then compares the form,
// its list and the table. The fixture writes one city, district and street, whose keys all the
// helpers share. `preencheValido` brings a new record to a state that can be saved, and tests
// alter it from there, while `convenio` writes rows straight to the table for the tests on
// listing, searching and deleting. Dialog answers have to be queued before the click that opens
// the dialog. The last test leaves the form aside and asks which columns refer to the address
// tables.
class Convenio : public PersonsTest {
protected:
    void SetUp() override {
        PersonsTest::SetUp();
        // Each address row needs the key of the level above it, so the order is city, district,
        // street. The street also carries the postal code that the form is later expected to show.
        campinas = cidade(QStringLiteral("Campinas"));
        centro = bairro(QStringLiteral("Centro"), campinas);
        rua = logradouro(QStringLiteral("Rua das Flores"), centro, QStringLiteral("13010000"));
    }
    // Leaves the form in a state that passes the checks, with the mobile as its only phone. It
    // expects the form to be in insert or edit mode already.
    void preencheValido(TfrmCadConvenio& f,
                        const QString& nome = QStringLiteral("CONVÊNIO SAÚDE")) {
        f.edtDescricao->setText(nome);
        f.medtTel1->setText(QStringLiteral("11987654321"));
        // The combos are set from the state down to the street, because choosing an upper level
        // again empties the lower one. The "no street" case below relies on just that.
        escolhe(f.cmbEstado, SP);
        escolhe(f.cmbCidade, campinas);
        escolhe(f.cmbBairro, centro);
        escolhe(f.cmbLogradouro, rua);
        // The blanks around the number are deliberate: the saved value is expected to be "120".
        f.edtNumero->setText(QStringLiteral(" 120 "));
    }
    // Skips the form and its checks and returns the new key. It uses the fixture's street, since
    // an agreement without one does not appear in the list.
    int convenio(const QString& nome) {
        return scalar(QStringLiteral("INSERT INTO tbgConvenio (nmConvenio, idLogradouro, "
                                     "nnEndereco, cdTelefoneFixo) "
                                     "VALUES (:n, :l, '1', '1133334444') RETURNING idConvenio"),
                      {{QStringLiteral("n"), nome}, {QStringLiteral("l"), rua}})
                .toInt();
    }
    int campinas = 0, centro = 0, rua = 0;
};

TEST_F(Convenio, ChecksRunInOrderAndNameTheWrongField) {
    // One way to spoil a valid form, with the message, the icon and the focused control that must
    // follow.
    struct Case {
        const char* nome;
        std::function<void(TfrmCadConvenio&)> altera;
        const char* mensagem;
        const char* foco;
        MsgIcon icone;
    };
    // Each entry breaks a single rule, so the message can only come from that rule. Mobiles need
    // 11 digits and are tried with 10, and the fixed phone needs 10 and is tried with 9. Clearing
    // `medtTel1` is enough for "no phone" because no other phone was filled in. "No street" picks
    // the current district again, which runs its change handler and drops the chosen street.
    const Case casos[] = {
            {"empty name", [](TfrmCadConvenio& f) { f.edtDescricao->clear(); },
             "Campo Obrigatório!", "edtDescricao", MsgIcon::Error},
            {"mobile of 10 digits",
             [](TfrmCadConvenio& f) { f.medtTel1->setText(QStringLiteral("1198765432")); },
             "Informe um telefone correto!", "medtTel1", MsgIcon::Information},
            {"second mobile of 10 digits",
             [](TfrmCadConvenio& f) { f.medtTel2->setText(QStringLiteral("1198765432")); },
             "Informe um telefone correto!", "medtTel2", MsgIcon::Information},
            {"fixed phone of 9 digits",
             [](TfrmCadConvenio& f) { f.medtTelFixo->setText(QStringLiteral("113333444")); },
             "Informe um telefone correto!", "medtTelFixo", MsgIcon::Information},
            {"no phone", [](TfrmCadConvenio& f) { f.medtTel1->clear(); },
             "Informe ao menos um telefone para contato!", "medtTel1", MsgIcon::Information},
            {"no street",
             [](TfrmCadConvenio& f) { escolhe(f.cmbBairro, TGeral::ChaveComboBox(f.cmbBairro)); },
             "Campo Obrigatório!", "cmbLogradouro", MsgIcon::Error},
            {"no number", [](TfrmCadConvenio& f) { f.edtNumero->clear(); }, "Campo Obrigatório!",
             "edtNumero", MsgIcon::Error},
    };
    // Every database holds the agreement that stands for "none".
    const int antes = contaLinhas(QStringLiteral("tbgConvenio"));
    // A new form for each case keeps the text, focus and mode of one case from reaching the next.
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadConvenio f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        preencheValido(f);
        c.altera(f);
        // Queued before the click, since the message opens while the click is still being handled.
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogs->messages.back().icon, c.icone);
        EXPECT_EQ(foco(f), QLatin1String(c.foco));
        // A refused save keeps the form in insert mode, so the user can correct the field, and
        // writes no row.
        EXPECT_EQ(f.Op, TOperacao::i);
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgConvenio")), antes);
        // Without this, the check above that some message appeared would be met in the next case
        // by the message of this one.
        dialogs->messages.clear();
    }
}

TEST_F(Convenio, AFixedPhoneAloneIsEnoughAndTheSavedAgreementIsListedAlone) {
    // A second agreement in the table gives the later list check its meaning: only the saved one
    // may be listed after the save.
    convenio(QStringLiteral("OUTRO"));
    TfrmCadConvenio f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    preencheValido(f);
    // Takes away the mobile, leaving the fixed phone as the only one. The emptied box must be
    // stored as NULL.
    f.medtTel1->clear();
    f.medtTelFixo->setText(QStringLiteral("1933334444"));
    // Blanks alone count as no value, so `dsSite` is expected to be NULL.
    f.edtSite->setText(QStringLiteral("  "));
    f.mmoObservacao->setPlainText(QStringLiteral("Desconto de 10%"));
    // Nothing in the test types the postal code. It comes from the street chosen in
    // `preencheValido`.
    EXPECT_EQ(TextoMascara(f.medtCEP), QStringLiteral("13010000"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // Stops here if the save failed, because the checks below read the list's current row. The
    // messages received are printed to show why it was refused.
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(coluna(f, QStringLiteral("nmConvenio")),
              QStringList{QStringLiteral("CONVÊNIO SAÚDE")});
    EXPECT_EQ(coluna(f, QStringLiteral("Cidade")), QStringList{QStringLiteral("Campinas - SP")});
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nnEndereco")).AsString(), QStringLiteral("120"));
    EXPECT_TRUE(f.QRY->FieldByName(QStringLiteral("dsSite")).IsNull());
    EXPECT_TRUE(f.QRY->FieldByName(QStringLiteral("cdTelefoneC1")).IsNull());
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("cdTelefoneFixo")).AsString(),
              QStringLiteral("1933334444"));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("dsObservacao")).AsString(),
              QStringLiteral("Desconto de 10%"));

    // Shown again, the agreement brings its whole address back.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // The state appears as name and abbreviation, while the levels below it are compared by key.
    EXPECT_EQ(f.cmbEstado->currentText(), QStringLiteral("São Paulo - SP"));
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbCidade), campinas);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbBairro), centro);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbLogradouro), rua);
    EXPECT_EQ(TextoMascara(f.medtCEP), QStringLiteral("13010000"));
}

TEST_F(Convenio, SearchingByNameFindsTheNamesThatBeginWithTheText) {
    const int saude = convenio(QStringLiteral("SAÚDE TOTAL"));
    convenio(QStringLiteral("PLANO SAÚDE"));
    const int sindicato = convenio(QStringLiteral("SINDICATO"));
    // An agreement without a street is not listed.
    exec(QStringLiteral("INSERT INTO tbgConvenio (nmConvenio) VALUES ('SEM ENDEREÇO')"));
    TfrmCadConvenio f;
    f.show();
    // Three rows are the ones made by `convenio`. Neither the row without a street nor the one
    // that stands for "none" is counted.
    EXPECT_EQ(f.QRY->RecordCount(), 3);
    // The lower-case "s" must match upper-case names. "PLANO SAÚDE" contains an S but does not
    // begin with it, so it stays out.
    pesquisa(f, QStringLiteral("Nome"), QStringLiteral("s"));
    QStringList esperados{QString::number(saude), QString::number(sindicato)};
    EXPECT_EQ(coluna(f, QStringLiteral("idConvenio")), esperados);
}

TEST_F(Convenio, DeletingRemovesOnlyTheSelectedAgreement) {
    const int a = convenio(QStringLiteral("A"));
    const int b = convenio(QStringLiteral("B"));
    TfrmCadConvenio f;
    f.show();
    // Deleting acts on the current row, so the cursor is put on A first.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idConvenio"), a));
    // The answer names only a part of the expected question.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(coluna(f, QStringLiteral("idConvenio")), QStringList{QString::number(b)});
}

TEST_F(Convenio, ThePostalCodeLookUpAndANewStreetFillTheAddress) {
    // Must come before the street form is opened, as that form needs these codes in pick mode.
    logaCom(codigosEndereco());
    const int gonzaga = bairro(QStringLiteral("Gonzaga"), cidade(QStringLiteral("Santos")));
    TfrmCadConvenio f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // With no city chosen yet, the district button only asks for the city, so one message is all
    // that has to be scripted.
    dialogs->answer(mrOk, QStringLiteral("Selecione o município!"));
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    // The dialog hands back the whole address at once. Its complement "N/D" is not taken over: the
    // complement box must stay empty.
    respondeBuscaCEP(QStringLiteral("13010000"), SP, campinas, centro, rua, QStringLiteral("N/D"));
    QTest::mouseClick(f.SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbLogradouro), rua);
    EXPECT_EQ(f.edtComplemento->text(), QString());

    // The key of Santos was not kept when the district was made, so it is read back by name. The
    // state is still São Paulo from the look-up, which is why the city can be chosen directly.
    escolhe(f.cmbCidade,
            scalar(QStringLiteral("SELECT idCidade FROM tbgCidade WHERE nmCidade = 'Santos'"))
                    .toInt());
    escolhe(f.cmbBairro, gonzaga);
    // Plays the user inside the street form that the button opens: include, type the name, save.
    // The cast to a reference throws if another kind of dialog arrives under this name.
    dialogs->onModal(QStringLiteral("TfrmCadLogradouro"), [](QDialog& d) {
        auto& l = dynamic_cast<TfrmCad_SP&>(d);
        d.show();
        QTest::mouseClick(l.tbtInclui, Qt::LeftButton);
        l.findChild<QLineEdit*>(QStringLiteral("edtNmLogradouro"))
                ->setText(QStringLiteral("Avenida da Praia"));
        QTest::mouseClick(l.tbtGrava, Qt::LeftButton);
        return d.result();
    });
    QTest::mouseClick(f.SpeedButton2, Qt::LeftButton);
    // The test never picks the new street in the combo; it has to be selected there when the form
    // returns.
    EXPECT_EQ(f.cmbLogradouro->currentText(), QStringLiteral("Avenida da Praia"));
}

// The address merges move every reference to a merged row; the persons' and
// agreements' addresses are among them.
TEST_F(Convenio, AddressMergesFindThePersonAndAgreementAddresses) {
    // Brings each reference to one spelling, so quotes, case and schema do not matter:
    // public."tbgPessoa"."idLogradouro" becomes tbgpessoa.idlogradouro. The text is lowered before
    // "public." is removed because that removal is case-sensitive.
    const auto nomes = [&](const QString& tabela) {
        QStringList out;
        for (const database::Referencia& r : database::referenciasPara(conn(), tabela))
            out << QString(r.tabela + QLatin1Char('.') + r.coluna)
                            .remove(QLatin1Char('"'))
                            .toLower()
                            .remove(QStringLiteral("public."));
        return out;
    };
    EXPECT_TRUE(nomes(QStringLiteral("tbgLogradouro"))
                        .contains(QStringLiteral("tbgpessoa.idlogradouro")));
    EXPECT_TRUE(nomes(QStringLiteral("tbgLogradouro"))
                        .contains(QStringLiteral("tbgconvenio.idlogradouro")));
    // This column is not called `idCidade`, so a search for references by equal column names would
    // miss it.
    EXPECT_TRUE(nomes(QStringLiteral("tbgCidade"))
                        .contains(QStringLiteral("tbgpessoafisica.idcidadenascimento")));
}
