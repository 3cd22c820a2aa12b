// The natural-person registration: checks before a save, the CPF duplicate
// rule, the list and its searches, the address cascade and the pick-mode
// contracts its callers rely on.
#include "PersonsTest.h"
#include "core/FormRegistry.h"
#include "core/VendaPessoa.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"
#include "core/CamposCadastro.h"
#include "registrations/RegistrationsForms.h"
#include "registrations/ufrmBuscaCEP.h"
#include "registrations/ufrmCadBairro.h"
#include "registrations/ufrmCadOcupacao.h"
#include "registrations/ufrmCadPessoaFisica.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

// Drives the natural-person form by clicks and keys against rows seeded through the fixture's
// helpers, then compares the form's state, its list, the dialogs and the tables. SetUp pins the
// clock so that the age limits fall on known dates. Tests that save a new person press Inclui,
// call preencheValido and then change what they are about. Pick-mode tests set the form's inputs
// before show() and follow the chosen key through ChaveID, Local->Coringa or the open sale
// windows.
class PessoaFisica : public PersonsTest {
protected:
    void SetUp() override {
        // This override replaces the base SetUp, so the base one must be called by hand or the
        // fixture is left unprepared.
        PersonsTest::SetUp();
        // Ages are counted to the server's date.
        setClock(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    }

    // A new person with every required field valid.
    void preencheValido(TfrmCadPessoaFisica& f,
                        const QString& nome = QStringLiteral("MARIA DA SILVA"),
                        int nCpf = 123456789) {
        f.edtNome->setText(nome);
        // Makes the person 33 on the pinned date of 1 March 2024, well inside the limits of 18 and
        // 122. No address is filled in, which the form accepts. A test that saves several people
        // must pass a different nCpf each time, because a repeated CPF is refused.
        f.medtNascimento->setText(QStringLiteral("15/08/1990"));
        f.medtCPF->setText(cpf(nCpf));
        f.edtEmail->setText(QStringLiteral("maria@exemplo.com.br"));
        f.medtCelular1->setText(QStringLiteral("11987654321"));
    }

    // Only clicks; the caller queues the answer first when it expects a refusal, and reads Op
    // afterwards to learn how the save ended.
    void grava(TfrmCadPessoaFisica& f) { QTest::mouseClick(f.tbtGrava, Qt::LeftButton); }
};

TEST_F(PessoaFisica, ChecksRunInOrderAndNameTheWrongField) {
    const int campinas = cidade(QStringLiteral("Campinas"));
    const int centro = bairro(QStringLiteral("Centro"), campinas);
    const int rua =
            logradouro(QStringLiteral("Rua das Flores"), centro, QStringLiteral("13010000"));
    // Holds the CPF that the duplicate cases try to take, and is the one row that must remain
    // after each refused save.
    pessoaFisica(QStringLiteral("OUTRA PESSOA"), cpf(987654321));
    // altera spoils a form that is otherwise valid. As a std::function it can hold both the
    // lambdas without captures and the street case, which captures three keys.
    struct Case {
        const char* nome;
        std::function<void(TfrmCadPessoaFisica&)> altera;
        const char* mensagem;
        const char* foco;
        MsgIcon icone;
    };
    // Cases with a single fault pin the message, icon and focus; those with two faults pin the
    // order, since only the earlier check may speak. 11111111111 has its own entry because its
    // check digits are arithmetically right (both come out as 1), so it takes a separate rule to
    // refuse it. 12345678900 fails on the digits alone: 123456789 calls for 09.
    const Case casos[] = {
            {"blank name",
             [](TfrmCadPessoaFisica& f) { f.edtNome->setText(QStringLiteral("   ")); },
             "O campo 'nome' é obrigatório!", "edtNome", MsgIcon::Information},
            {"name checked before the CPF",
             [](TfrmCadPessoaFisica& f) {
                 f.edtNome->clear();
                 f.medtCPF->clear();
             },
             "O campo 'nome' é obrigatório!", "edtNome", MsgIcon::Information},
            {"empty birth date", [](TfrmCadPessoaFisica& f) { f.medtNascimento->clear(); },
             "A data de Nascimento digitada é inválida!", "medtNascimento", MsgIcon::Error},
            {"impossible birth date",
             [](TfrmCadPessoaFisica& f) {
                 // Complete and well formed, but February has no 31st, so it takes a calendar
                 // check and not just a filled mask to refuse it.
                 f.medtNascimento->setText(QStringLiteral("31/02/1990"));
             },
             "A data de Nascimento digitada é inválida!", "medtNascimento", MsgIcon::Error},
            {"one day short of 18",
             [](TfrmCadPessoaFisica& f) {
                 // Turns 18 on 02/03/2024, the day after the pinned date, so the age is still 17.
                 f.medtNascimento->setText(QStringLiteral("02/03/2006"));
             },
             "Idade deve ser superior a 18!", "medtNascimento", MsgIcon::Information},
            {"123 years old",
             [](TfrmCadPessoaFisica& f) {
                 // Turns 123 exactly on the pinned date; 122 itself is accepted, as the next test
                 // shows.
                 f.medtNascimento->setText(QStringLiteral("01/03/1901"));
             },
             "Verifique se a idade é realmente superior a 122 anos!", "medtNascimento",
             MsgIcon::Information},
            {"age checked before the CPF",
             [](TfrmCadPessoaFisica& f) {
                 // A four-year-old with no CPF: both checks would fail, and the age message must
                 // win.
                 f.medtNascimento->setText(QStringLiteral("01/01/2020"));
                 f.medtCPF->clear();
             },
             "Idade deve ser superior a 18!", "medtNascimento", MsgIcon::Information},
            {"empty CPF", [](TfrmCadPessoaFisica& f) { f.medtCPF->clear(); },
             "O número do CPF é inválido!", "medtCPF", MsgIcon::Information},
            {"CPF of equal digits",
             [](TfrmCadPessoaFisica& f) { f.medtCPF->setText(QStringLiteral("11111111111")); },
             "O número do CPF é inválido!", "medtCPF", MsgIcon::Information},
            {"CPF with a wrong check digit",
             [](TfrmCadPessoaFisica& f) { f.medtCPF->setText(QStringLiteral("12345678900")); },
             "O número do CPF é inválido!", "medtCPF", MsgIcon::Information},
            {"CPF of another person",
             [](TfrmCadPessoaFisica& f) { f.medtCPF->setText(cpf(987654321)); },
             "Este CPF já existe no Sistema!", "medtCPF", MsgIcon::Information},
            {"CPF checked before the e-mail",
             [](TfrmCadPessoaFisica& f) {
                 // Both fields are wrong here, and only the CPF may be reported.
                 f.medtCPF->setText(cpf(987654321));
                 f.edtEmail->setText(QStringLiteral("sem arroba"));
             },
             "Este CPF já existe no Sistema!", "medtCPF", MsgIcon::Information},
            {"bad e-mail",
             [](TfrmCadPessoaFisica& f) {
                 f.edtEmail->setText(QStringLiteral("maria.exemplo.com"));
             },
             "O email informado é inválido!", "edtEmail", MsgIcon::Information},
            {"street without a number",
             [campinas, centro, rua](TfrmCadPessoaFisica& f) {
                 // Choosing a street is what makes the number compulsory; the other cases choose
                 // none and are never asked for it. Two spaces do not count as a number.
                 f.Endereco->Carrega(SP, campinas, centro, rua);
                 f.edtNumero->setText(QStringLiteral("  "));
             },
             "Informe o número da residência!", "edtNumero", MsgIcon::Information},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new form for each case, so nothing typed for a refused save carries over into the next
        // one.
        TfrmCadPessoaFisica f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        preencheValido(f);
        // Must come after preencheValido, which would otherwise write valid values over the fault.
        c.altera(f);
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        grava(f);
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogs->messages.back().icon, c.icone);
        EXPECT_EQ(foco(f), QLatin1String(c.foco));
        // The form stays in insert state, so the user can correct the field and save again.
        EXPECT_EQ(f.Op, TOperacao::i);
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoaFisica")), 1);
        // Otherwise a case that raised no message could pass the emptiness check on the strength
        // of the previous one.
        dialogs->messages.clear();
    }
}

TEST_F(PessoaFisica, AgeLimitsThemselvesPass) {
    // The server's date is 01/03/2024.
    const struct {
        const char* nome;
        const char* nascimento;
    } casos[] = {{"exactly 18", "01/03/2006"}, {"exactly 122", "01/03/1902"}};
    // Both people are really saved, so each needs a CPF of its own: ++n gives 200000001 and then
    // 200000002.
    int n = 200000000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadPessoaFisica f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        preencheValido(f, QString::fromUtf8(c.nome).toUpper(), ++n);
        // Replaces the birth date that preencheValido has just set. 01/03/2006 is 18 years to the
        // day before the pinned date and 01/03/1902 is 122, so both limits are inclusive.
        f.medtNascimento->setText(QString::fromUtf8(c.nascimento));
        grava(f);
        EXPECT_EQ(f.Op, TOperacao::b);
        EXPECT_TRUE(dialogs->messages.empty())
                << dialogs->texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoaFisica")), 2);
}

TEST_F(PessoaFisica, ANewPersonWithoutAddressIsSavedAndListedAlone) {
    // Already stored, so finding only MARIA in the list after the save proves that it was narrowed
    // to her.
    pessoaFisica(QStringLiteral("ANTONIO"), cpf(111222333));
    TfrmCadPessoaFisica f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // A new person is a non-contributor of ICMS until told otherwise.
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbTipoContribuinte), 2);
    preencheValido(f);
    f.edtApelido->setText(QStringLiteral("MARIAZINHA"));
    // Index 1 is read back below as flMasculino = 0.
    f.cmbSexo->setCurrentIndex(1);
    f.fedtRemuneracao->setValor(2500.5);
    f.edtPai->setText(QStringLiteral("JOSÉ"));
    grava(f);
    // ChaveID is used in the query below, so a refused save has to stop the test here.
    ASSERT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(coluna(f, QStringLiteral("nmPessoa")), QStringList{QStringLiteral("MARIA DA SILVA")});
    const db::ResultSet r = conn().execute(
            QStringLiteral("SELECT P.cdPessoa, P.flPessoaFisica, P.idLogradouro, F.cdCPF, "
                           "F.flMasculino, F.vlRemuneracao, F.dtNascimento, "
                           "P.idTipoContribuinteICMS, F.nmPai, P.cdTelefoneC1, F.dsApelido FROM "
                           "tbgPessoa P JOIN tbgPessoaFisica F "
                           "ON F.idPessoa = P.idPessoa WHERE P.idPessoa = :id"),
            [&] {
                // The lambda lets the parameters be filled by name inside the call's argument.
                // ChaveID holds the key of the person just saved.
                db::Params p;
                p.ParamByName(QStringLiteral("id")).Value = f.ChaveID;
                return p;
            }());
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_GT(r.cell(0, 0).toInt(), 0);
    EXPECT_EQ(r.cell(0, 1).toInt(), 1);
    // With no street chosen the key is stored as NULL, not as the 0 that an unselected combo
    // gives.
    EXPECT_TRUE(r.cell(0, 2).isNull());
    EXPECT_EQ(r.cell(0, 3).toString(), cpf(123456789));
    EXPECT_EQ(r.cell(0, 4).toInt(), 0);
    // Both sides are compared as raw Currency values, so the check does not hang on how the
    // database returns the number.
    EXPECT_EQ(Currency::fromVariant(r.cell(0, 5)).raw(), Currency::fromDouble(2500.5).raw());
    // Keeps the yyyy-MM-dd part only, so a time after it would not matter. 15/08/1990 on screen
    // becomes 1990-08-15.
    EXPECT_EQ(r.cell(0, 6).toString().left(10), QStringLiteral("1990-08-15"));
    EXPECT_EQ(r.cell(0, 7).toInt(), 2);
    EXPECT_EQ(r.cell(0, 8).toString(), QStringLiteral("JOSÉ"));
    EXPECT_EQ(r.cell(0, 9).toString(), QStringLiteral("11987654321"));
    EXPECT_EQ(r.cell(0, 10).toString(), QStringLiteral("MARIAZINHA"));
    // The code was not typed: after the save the box shows the one stored with the person.
    EXPECT_EQ(f.edtCodigo->text(), r.cell(0, 0).toString());
}

TEST_F(PessoaFisica, ANameOfTwoHundredCharactersIsKeptWhole) {
    TfrmCadPessoaFisica f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    preencheValido(f, nomeCompleto());
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // Read from the table and not from the form, so a cut made by the column or by a parameter
    // would show up too.
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmPessoa FROM tbgPessoa WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), f.ChaveID}})
                      .toString(),
              nomeCompleto());
}

TEST_F(PessoaFisica, TheDocumentFunctionFormatsEitherACpfOrACnpj) {
    struct Caso {
        const char* nome;
        QVariant documento;
        QVariant esperado;
    };
    // Length alone cannot decide the format. A formatted CPF has 11 digits plus 3 marks, the same
    // 14 characters as a bare CNPJ, and must come back unchanged. 11222333/00018 is also 14
    // characters, but its slash rules it out. Anything that is not exactly 11 or 14 digits passes
    // through as it came, and NULL stays NULL.
    const Caso casos[] = {
            {"CPF", QStringLiteral("12345678909"), QStringLiteral("123.456.789-09")},
            {"CNPJ", QStringLiteral("11222333000181"), QStringLiteral("11.222.333/0001-81")},
            {"a CPF already formatted is 14 characters but no CNPJ",
             QStringLiteral("123.456.789-09"), QStringLiteral("123.456.789-09")},
            {"too short", QStringLiteral("123456789"), QStringLiteral("123456789")},
            {"eleven characters, not all digits", QStringLiteral("1234567890X"),
             QStringLiteral("1234567890X")},
            {"fourteen characters, not all digits", QStringLiteral("11222333/00018"),
             QStringLiteral("11222333/00018")},
            {"no document", QVariant(), QVariant()},
    };
    for (const Caso& c : casos) {
        const QVariant v = scalar(QStringLiteral("SELECT formatarCPF(:d) AS doc"),
                                  {{QStringLiteral("d"), c.documento}});
        // Null is compared on its own because toString() turns it into an empty string, which
        // would hide the difference.
        EXPECT_EQ(v.isNull(), c.esperado.isNull()) << c.nome;
        EXPECT_EQ(v.toString(), c.esperado.toString()) << c.nome;
    }
}

TEST_F(PessoaFisica, AlteringKeepsItsOwnCpfButCannotTakeAnothers) {
    const int maria = pessoaFisica(QStringLiteral("MARIA"), cpf(123456789));
    pessoaFisica(QStringLiteral("ZULMIRA"), cpf(987654321));
    TfrmCadPessoaFisica f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idPessoa"), maria));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // The box shows the CPF with its mask, so TextoMascara is used to compare the bare digits.
    EXPECT_EQ(TextoMascara(f.medtCPF), cpf(123456789));
    f.edtNome->setText(QStringLiteral("MARIA APARECIDA"));
    grava(f);
    EXPECT_EQ(f.Op, TOperacao::b);
    // MARIA's CPF is already in the table under her own key; no message means that the duplicate
    // check skips the person being edited.
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmPessoa FROM tbgPessoa WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), maria}})
                      .toString(),
              QStringLiteral("MARIA APARECIDA"));

    // The same form goes on from the row just saved. The refusal below also proves that this row
    // is still MARIA, since ZULMIRA could keep her own CPF.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    f.medtCPF->setText(cpf(987654321));
    dialogs->answer(mrOk, QStringLiteral("Este CPF já existe no Sistema!"));
    grava(f);
    EXPECT_EQ(f.Op, TOperacao::u);
    // The refused CPF must not have reached the table, whatever the box still shows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdCPF FROM tbgPessoaFisica WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), maria}})
                      .toString(),
              cpf(123456789));
}

TEST_F(PessoaFisica, TheListShowsTwentyUntilASearchFindsEveryMatch) {
    // Two-digit padding keeps CLIENTE 01 first in name order, and adding i gives each person a
    // different CPF.
    for (int i = 1; i <= 25; ++i)
        pessoaFisica(QStringLiteral("CLIENTE %1").arg(i, 2, 10, QLatin1Char('0')),
                     cpf(300000000 + i));
    TfrmCadPessoaFisica f;
    f.show();
    // Five of the 25 stay out of the opening list; the search below has no such limit and brings
    // them all.
    EXPECT_EQ(f.QRY->RecordCount(), 20);
    EXPECT_EQ(coluna(f, QStringLiteral("nmPessoa")).first(), QStringLiteral("CLIENTE 01"));
    pesquisa(f, QStringLiteral("Nome"), QStringLiteral("cliente"));
    EXPECT_EQ(f.QRY->RecordCount(), 25);
}

TEST_F(PessoaFisica, SearchesByAccentedNameCpfRgAndCode) {
    // The two RGs differ only by a final digit, so the search for MG123 shows whether it matches
    // the whole value or just its start.
    const int jose = pessoaFisica(QStringLiteral("JOSÉ CONCEIÇÃO"), cpf(123456789),
                                  QDate(1970, 1, 1), QStringLiteral("MG123"));
    const int joao = pessoaFisica(QStringLiteral("JOÃO JOSEFINO"), cpf(987654321),
                                  QDate(1970, 1, 1), QStringLiteral("MG1234"));
    pessoaFisica(QStringLiteral("PEDRO"), cpf(555666777));
    // The code is given when the person is stored, so the test has to read it back before it can
    // search for it.
    const QString cdJose =
            scalar(QStringLiteral("SELECT cdPessoa FROM tbgPessoa WHERE idPessoa = :id"),
                   {{QStringLiteral("id"), jose}})
                    .toString();
    // "José" finds both people because accents and case are ignored and JOSEFINO contains JOSE. RG
    // is matched whole: MG123 does not bring MG1234. A code followed by a backslash equals no
    // stored code, so it finds nobody.
    const struct {
        const char* opcao;
        QString texto;
        QList<int> esperados;
    } casos[] = {
            {"Nome", QStringLiteral("conceicao"), {jose}},
            {"Nome", QStringLiteral("José"), {jose, joao}},
            {"CPF", cpf(987654321), {joao}},
            // Punctuation is not stripped: the CPF is searched as its digits.
            {"CPF", QStringLiteral("987.654.321"), {}},
            {"RG", QStringLiteral("MG123"), {jose}},
            {"Código", cdJose, {jose}},
            // Quotes and wildcards typed by the user are values, never SQL.
            {"Nome", QStringLiteral("' OR 1=1 --"), {}},
            // A backslash in the code is just a character.
            {"Código", cdJose + QLatin1Char('\\'), {}},
    };
    TfrmCadPessoaFisica f;
    f.show();
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.opcao) + " " + c.texto.toStdString());
        // A search that finds nobody may raise a notice, which would otherwise count as an
        // unexpected dialog.
        if (c.esperados.isEmpty()) dialogs->allowUnscriptedMessages = true;
        pesquisa(f, QString::fromUtf8(c.opcao), c.texto);
        QList<int> achados;
        for (const QString& id : coluna(f, QStringLiteral("idPessoa"))) achados << id.toInt();
        // List equality includes the order, so the "José" case also fixes jose before joao.
        EXPECT_EQ(achados, c.esperados);
        // A notice that nothing was found is acceptable. An error icon is not, as it would mean
        // that the typed text broke the query.
        for (const auto& m : dialogs->messages)
            EXPECT_NE(m.icon, MsgIcon::Error) << m.text.toStdString();
        dialogs->messages.clear();
    }
    dialogs->messages.clear();
}

TEST_F(PessoaFisica, ShowingAPersonLoadsBothAddressCascades) {
    const int campinas = cidade(QStringLiteral("Campinas"));
    // In another state than the residence, so a form that mixed up the two cascades would show the
    // wrong state as well as the wrong city.
    const int niteroi = cidade(QStringLiteral("Niterói"), RJ);
    const int centro = bairro(QStringLiteral("Centro"), campinas);
    const int rua =
            logradouro(QStringLiteral("Rua das Flores"), centro, QStringLiteral("13010000"));
    const int id = pessoaFisica(QStringLiteral("MARIA"), cpf(123456789));
    // The trailing space in the complement is deliberate: the form must show it trimmed, as
    // checked below.
    exec(QStringLiteral("UPDATE tbgPessoa SET idLogradouro = :r, nnEndereco = '12', dsComplemento "
                        "= 'APTO 3 ' WHERE idPessoa = :id"),
         {{QStringLiteral("r"), rua}, {QStringLiteral("id"), id}});
    // Only the birth city is stored, so the form has to work out the birth state from it.
    exec(QStringLiteral("UPDATE tbgPessoaFisica SET idCidadeNascimento = :c, flNegativada = 1 "
                        "WHERE idPessoa = :id"),
         {{QStringLiteral("c"), niteroi}, {QStringLiteral("id"), id}});
    TfrmCadPessoaFisica f;
    f.show();
    // The Cidade column shows the name in capitals, though the city was created as Campinas.
    EXPECT_EQ(coluna(f, QStringLiteral("Cidade")), QStringList{QStringLiteral("CAMPINAS")});
    f.PGC->setCurrentWidget(f.tbsDados);
    // The combos without the L suffix hold the birth place, Niterói in RJ; those with it hold the
    // residence, Campinas in SP.
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbEstado), RJ);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbCidade), niteroi);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbEstadoL), SP);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbCidadeL), campinas);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbBairro), centro);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbLogradouro), rua);
    EXPECT_EQ(TextoMascara(f.medtCEP), QStringLiteral("13010000"));
    EXPECT_EQ(f.edtNumero->text(), QStringLiteral("12"));
    EXPECT_EQ(f.edtComplemento->text(), QStringLiteral("APTO 3"));
    // This test sets no birth date; it is the one pessoaFisica gives when the caller passes none.
    EXPECT_EQ(f.medtNascimento->text(), QStringLiteral("10/05/1980"));
    EXPECT_EQ(f.cmbSPC->currentText(), QStringLiteral("SIM"));
}

TEST_F(PessoaFisica, TheResidenceCascadeReloadsEachLevelBelowTheOneChanged) {
    const int campinas = cidade(QStringLiteral("Campinas"));
    const int santos = cidade(QStringLiteral("Santos"));
    const int centro = bairro(QStringLiteral("Centro"), campinas);
    const int gonzaga = bairro(QStringLiteral("Gonzaga"), santos);
    const int flores =
            logradouro(QStringLiteral("Rua das Flores"), centro, QStringLiteral("13010000"));
    const int praia =
            logradouro(QStringLiteral("Avenida da Praia"), gonzaga, QStringLiteral("11060000"));
    // Belongs to RJ and must not appear among the SP cities, which is why the count below is 3 and
    // not 4.
    cidade(QStringLiteral("Niterói"), RJ);
    TfrmCadPessoaFisica f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    escolhe(f.cmbEstadoL, SP);
    EXPECT_EQ(f.cmbCidadeL->count(), 3); // placeholder, Campinas, Santos
    EXPECT_EQ(f.cmbCidadeL->itemText(0), QStringLiteral("- CIDADES -"));
    escolhe(f.cmbCidadeL, santos);
    // The placeholder and Gonzaga; Centro belongs to Campinas and stays out.
    EXPECT_EQ(f.cmbBairro->count(), 2);
    escolhe(f.cmbBairro, gonzaga);
    EXPECT_EQ(f.cmbLogradouro->itemText(1), QStringLiteral("Avenida da Praia"));
    escolhe(f.cmbLogradouro, praia);
    // The postal code comes from the chosen street; nobody typed it.
    EXPECT_EQ(TextoMascara(f.medtCEP), QStringLiteral("11060000"));

    // Another city empties the districts and streets below it.
    escolhe(f.cmbCidadeL, campinas);
    // Key 0 is the placeholder. The district list is loaded for the new city but nothing is
    // picked, so the streets shrink to their own placeholder and the postal code empties.
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbBairro), 0);
    EXPECT_EQ(f.cmbLogradouro->count(), 1);
    EXPECT_EQ(TextoMascara(f.medtCEP), QString());
    escolhe(f.cmbBairro, centro);
    escolhe(f.cmbLogradouro, flores);
    // May come after the cascade because it touches no address box. The number on the next line is
    // needed only because a street is now chosen.
    preencheValido(f);
    f.edtNumero->setText(QStringLiteral("100"));

    // The birth place has its own two combos.
    escolhe(f.cmbEstado, RJ);
    // Position 0 is the placeholder, so 1 is the first city of RJ. No birth city is picked, and
    // the save still goes through.
    EXPECT_EQ(f.cmbCidade->itemText(1), QStringLiteral("Niterói"));
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b);
    // Choosing a birth state after the residence must not disturb the street already chosen.
    EXPECT_EQ(scalar(QStringLiteral("SELECT idLogradouro FROM tbgPessoa WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), f.ChaveID}})
                      .toInt(),
              flores);
    EXPECT_EQ(coluna(f, QStringLiteral("nmLogradouro")),
              QStringList{QStringLiteral("Rua das Flores")});
}

TEST_F(PessoaFisica, NewDistrictAndStreetComeBackSelected) {
    logaCom(codigosEndereco());
    const int campinas = cidade(QStringLiteral("Campinas"));
    TfrmCadPessoaFisica f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);

    // With no city selected the button must refuse, instead of opening a district form that has no
    // city to belong to.
    dialogs->answer(mrOk, QStringLiteral("Selecione o município!"));
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    EXPECT_EQ(foco(f), QStringLiteral("cmbCidadeL"));

    escolhe(f.cmbEstadoL, SP);
    escolhe(f.cmbCidadeL, campinas);
    // No real key is -1, so if the handler never runs the comparison with campinas fails.
    int cidadeDoCadastro = -1;
    // Plays the user's part when the person form opens the district form: it adds a district and
    // saves. The city is noted first, to prove that the chosen one was passed on.
    dialogs->onModal(QStringLiteral("TfrmCadBairro"), [&](QDialog& d) {
        auto& b = dynamic_cast<TfrmCadBairro&>(d);
        cidadeDoCadastro = b.idCidade;
        d.show();
        QTest::mouseClick(b.tbtInclui, Qt::LeftButton);
        b.EdtNmBairro->setText(QStringLiteral("Cambuí"));
        QTest::mouseClick(b.tbtGrava, Qt::LeftButton);
        // Hands back the result the form itself ended with, so the person form reacts to the real
        // outcome and not to a fixed mrOk.
        return d.result();
    });
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(cidadeDoCadastro, campinas);
    EXPECT_EQ(f.cmbBairro->currentText(), QStringLiteral("Cambuí"));
    // Comparing the key as well as the text shows that the combo was reloaded with the stored row,
    // not just given a caption.
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbBairro),
              scalar(QStringLiteral("SELECT idBairro FROM tbgBairro WHERE nmBairro = 'Cambuí'"))
                      .toInt());

    dialogs->onModal(QStringLiteral("TfrmCadLogradouro"), [&](QDialog& d) {
        // The street form is handled through its base class, so its own boxes have to be found by
        // object name; renaming them breaks these two look-ups.
        auto& l = dynamic_cast<TfrmCad_SP&>(d);
        d.show();
        QTest::mouseClick(l.tbtInclui, Qt::LeftButton);
        l.findChild<QLineEdit*>(QStringLiteral("edtNmLogradouro"))
                ->setText(QStringLiteral("Rua Nova"));
        l.findChild<QLineEdit*>(QStringLiteral("edtCdCEP"))->setText(QStringLiteral("13025000"));
        QTest::mouseClick(l.tbtGrava, Qt::LeftButton);
        return d.result();
    });
    QTest::mouseClick(f.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(f.cmbLogradouro->currentText(), QStringLiteral("Rua Nova"));
    // The postal code typed in the street form arrives with the new street, just as it does for
    // one picked from the list.
    EXPECT_EQ(TextoMascara(f.medtCEP), QStringLiteral("13025000"));
}

TEST_F(PessoaFisica, ANewStreetNeedsADistrict) {
    TfrmCadPessoaFisica f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    dialogs->answer(mrOk, QStringLiteral("Selecione o bairro!"));
    QTest::mouseClick(f.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    // With no district the focus goes to the number box, whereas the missing city above sends it
    // to the city combo.
    EXPECT_EQ(foco(f), QStringLiteral("edtNumero"));
}

TEST_F(PessoaFisica, ThePostalCodeLookUpFillsTheAddress) {
    const int santos = cidade(QStringLiteral("Santos"));
    const int gonzaga = bairro(QStringLiteral("Gonzaga"), santos);
    const int praia =
            logradouro(QStringLiteral("Avenida da Praia"), gonzaga, QStringLiteral("11060000"));
    // The look-up's complement is trimmed, and N/D counts as having none and leaves the box empty.
    const struct {
        const char* nome;
        QString complemento;
        QString esperado;
    } casos[] = {{"with a complement", QStringLiteral(" lado par "), QStringLiteral("lado par")},
                 {"without one", QStringLiteral("N/D"), QString()}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadPessoaFisica f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        // Number and complement are filled beforehand so that the test can tell a box that was
        // cleared from one that was never touched.
        f.edtNumero->setText(QStringLiteral("55"));
        f.edtComplemento->setText(QStringLiteral("ANTIGO"));
        // Has to be set before the click, because the look-up opens and is answered within it.
        respondeBuscaCEP(QStringLiteral("11060000"), SP, santos, gonzaga, praia, c.complemento);
        QTest::mouseClick(f.SpeedButton4, Qt::LeftButton);
        EXPECT_EQ(TGeral::ChaveComboBox(f.cmbEstadoL), SP);
        EXPECT_EQ(TGeral::ChaveComboBox(f.cmbCidadeL), santos);
        EXPECT_EQ(TGeral::ChaveComboBox(f.cmbBairro), gonzaga);
        EXPECT_EQ(TGeral::ChaveComboBox(f.cmbLogradouro), praia);
        EXPECT_EQ(TextoMascara(f.medtCEP), QStringLiteral("11060000"));
        EXPECT_EQ(f.edtComplemento->text(), c.esperado);
        // The number belonged to the address being replaced, so it is cleared and must be typed
        // again.
        EXPECT_EQ(f.edtNumero->text(), QString());
    }

    // A look-up that found nothing in the registry changes nothing.
    TfrmCadPessoaFisica f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.edtNumero->setText(QStringLiteral("55"));
    // The dialog is accepted but hands over no address. mrOk alone must not clear the number or
    // move the combos.
    dialogs->onModal(QStringLiteral("TfrmBuscaCEP"),
                     [](QDialog&) { return static_cast<int>(mrOk); });
    QTest::mouseClick(f.SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(f.edtNumero->text(), QStringLiteral("55"));
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbEstadoL), 0);
}

TEST_F(PessoaFisica, ANewOccupationComesBackSelected) {
    TfrmCadPessoaFisica f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // Adds the occupation through the real form, so the combo can only show it after reading the
    // table again.
    dialogs->onModal(QStringLiteral("TfrmCadOcupacao"), [](QDialog& d) {
        auto& o = dynamic_cast<TfrmCadOcupacao&>(d);
        d.show();
        QTest::mouseClick(o.tbtInclui, Qt::LeftButton);
        o.edtOcupacao->setText(QStringLiteral("ÓPTICO"));
        QTest::mouseClick(o.tbtGrava, Qt::LeftButton);
        return d.result();
    });
    QTest::mouseClick(f.SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(f.cmbProfissao->currentText(), QStringLiteral("ÓPTICO"));
    // The reload must keep the placeholder in first place, or the user could no longer leave the
    // occupation unset.
    EXPECT_EQ(f.cmbProfissao->itemText(0), QStringLiteral("- PROFISSÕES -"));
}

// ------------------------------------------------------------- pick mode

TEST_F(PessoaFisica, PickModeReturnsTheChosenRowWithTheColumnsCallersRead) {
    const int campinas = cidade(QStringLiteral("Campinas"));
    const int rua =
            logradouro(QStringLiteral("Rua das Flores"), bairro(QStringLiteral("Centro"), campinas),
                       QStringLiteral("13010000"));
    // A second person makes the choice a real one: without the Locate below, Return might pick
    // ANA.
    pessoaFisica(QStringLiteral("ANA"), cpf(111222333));
    const int maria = pessoaFisica(QStringLiteral("MARIA"), cpf(123456789));
    exec(QStringLiteral(
                 "UPDATE tbgPessoa SET idLogradouro = :r, nnEndereco = '7' WHERE idPessoa = :id"),
         {{QStringLiteral("r"), rua}, {QStringLiteral("id"), maria}});
    TfrmCadPessoaFisica f;
    // Set before show(), so the form opens in pick mode with the OK button visible and the SPC
    // combo hidden.
    f.Secundaria = true;
    f.show();
    EXPECT_TRUE(f.btnOK->isVisible());
    EXPECT_FALSE(f.cmbSPC->isVisible());
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idPessoa"), maria));
    QTest::keyClick(f.dbg, Qt::Key_Return);
    EXPECT_EQ(f.result(), mrOk);
    // The key is handed over twice, as a number in the form and as text in Local->Coringa, and
    // callers may read either.
    EXPECT_EQ(f.ChaveID, maria);
    EXPECT_EQ(Local->Coringa, QString::number(maria));
    // The contract with callers, which read the chosen row by column name, so a renamed or dropped
    // column breaks them at run time. Some pairs look alike but differ: cdCPF holds the digits and
    // CPF the formatted text; nmCidade keeps the stored case and Cidade is in capitals;
    // idCidadeNascimento is the birth city and idCidadeLogradouro that of the residence.
    const QStringList colunas{"idPessoa",
                              "cdPessoa",
                              "nmPessoa",
                              "dsApelido",
                              "cdTelefoneFixo",
                              "cdTelefoneC1",
                              "cdTelefoneC2",
                              "dsEmail",
                              "dtNascimento",
                              "cdCPF",
                              "CPF",
                              "cdRG",
                              "flMasculino",
                              "idEstadoCivil",
                              "idProfissao",
                              "idCidadeNascimento",
                              "idEstado",
                              "idEstadoLogradouro",
                              "nmEstadoLogradouro",
                              "idCidadeLogradouro",
                              "idBairro",
                              "idLogradouro",
                              "nmCidade",
                              "Cidade",
                              "nmBairro",
                              "nmLogradouro",
                              "sgEstado",
                              "cdCEP",
                              "nnEndereco",
                              "dsComplemento",
                              "flNegativada",
                              "nmPai",
                              "nmMae",
                              "vlRemuneracao",
                              "nmEmpresa",
                              "cdTelefoneComercial",
                              "idTipoContribuinteICMS",
                              "dsTipoContribuinteICMS"};
    // A loop with EXPECT reports each missing column by name, instead of stopping at the first.
    for (const QString& c : colunas) EXPECT_GE(f.QRY->fieldIndex(c), 0) << c.toStdString();
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmPessoa")).AsString(), QStringLiteral("MARIA"));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("CPF")).AsString(),
              QStringLiteral("123.456.789-09"));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmLogradouro")).AsString(),
              QStringLiteral("Rua das Flores"));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmCidade")).AsString(),
              QStringLiteral("Campinas"));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("sgEstado")).AsString(), QStringLiteral("SP"));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nnEndereco")).AsString(), QStringLiteral("7"));
}

TEST_F(PessoaFisica, APersonSavedInPickModeIsReturnedAtOnce) {
    pessoaFisica(QStringLiteral("ANA"), cpf(111222333));
    TfrmCadPessoaFisica f;
    f.Secundaria = true;
    // Has to be set before show(), since it acts while the form opens and saves the user the click
    // on Inclui.
    f.Inclui = true;
    f.show();
    // Inclui starts a new record as the form opens.
    EXPECT_EQ(f.Op, TOperacao::i);
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsDados);
    preencheValido(f);
    grava(f);
    // In pick mode a save also makes the choice: the form ends with mrOk and nobody has to press
    // OK.
    EXPECT_EQ(f.result(), mrOk);
    // Looked up by CPF in the table, so the expected key does not come from the form under test.
    const int nova = scalar(QStringLiteral("SELECT idPessoa FROM tbgPessoaFisica WHERE cdCPF = :c"),
                            {{QStringLiteral("c"), cpf(123456789)}})
                             .toInt();
    EXPECT_EQ(f.ChaveID, nova);
    EXPECT_EQ(Local->Coringa, QString::number(nova));
    // ANA is stored too, yet the query holds only the new person, so a caller reading the current
    // row gets the right one.
    EXPECT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger(), nova);
}

TEST_F(PessoaFisica, LocalizaIdShowsOnlyThatPersonOnce) {
    pessoaFisica(QStringLiteral("ANA"), cpf(111222333));
    const int maria = pessoaFisica(QStringLiteral("MARIA"), cpf(123456789));
    TfrmCadPessoaFisica f;
    f.Secundaria = true;
    f.ChaveID = maria;
    // Works together with ChaveID, and both are set before show(): the opening list then holds
    // that person alone.
    f.LocalizaID = true;
    f.show();
    EXPECT_EQ(coluna(f, QStringLiteral("nmPessoa")), QStringList{QStringLiteral("MARIA")});
    // The flag is used up by the first load. If it stayed on, the search below would still be
    // limited to MARIA instead of finding both names with an "a".
    EXPECT_FALSE(f.LocalizaID);
    pesquisa(f, QStringLiteral("Nome"), QStringLiteral("a"));
    EXPECT_EQ(coluna(f, QStringLiteral("nmPessoa")),
              (QStringList{QStringLiteral("ANA"), QStringLiteral("MARIA")}));
}

TEST_F(PessoaFisica, ConsultaOpensALookUpOnly) {
    pessoaFisica(QStringLiteral("ANA"), cpf(111222333));
    TfrmCadPessoaFisica f;
    f.Secundaria = true;
    f.Consulta = true;
    f.show();
    EXPECT_TRUE(f.ModoLocalizar());
    // Without the toolbar there is no button to add, change or delete; picking with Return still
    // works.
    EXPECT_FALSE(f.ToolBar1->isVisible());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Localizar Pessoas Física"));
    QTest::keyClick(f.dbg, Qt::Key_Return);
    EXPECT_EQ(f.result(), mrOk);
    EXPECT_EQ(Local->Coringa, QString::number(f.ChaveID));
}

TEST_F(PessoaFisica, SaleModeHandsThePersonToEveryOpenSaleWindow) {
    const int maria = pessoaFisica(QStringLiteral("MARIA"), cpf(123456789));
    // Two sale windows are open at once. The second is held by a pointer so that it can be closed
    // halfway through the test.
    VendaDeTeste venda1;
    auto venda2 = std::make_unique<VendaDeTeste>();
    TfrmCadPessoaFisica f;
    f.Secundaria = true;
    f.flCadastroVenda = true;
    f.ChaveID = maria;
    f.LocalizaID = true;
    f.show(); // modeless, as the sale window shows it
    QTest::keyClick(f.dbg, Qt::Key_Return);
    // Each open window must receive the person once; a second delivery would make the list longer.
    EXPECT_EQ(venda1.recebidos, QList<int>{maria});
    EXPECT_EQ(venda2->recebidos, QList<int>{maria});
    EXPECT_FALSE(f.isVisible());

    // A closed sale window is no longer reached.
    venda2.reset();
    TfrmCadPessoaFisica g;
    g.Secundaria = true;
    g.flCadastroVenda = true;
    g.show();
    // No key is given this time: MARIA is the only person stored, so OK picks her. The first
    // window then holds her twice, once from each form.
    QTest::mouseClick(g.btnOK, Qt::LeftButton);
    EXPECT_EQ(venda1.recebidos, (QList<int>{maria, maria}));
    EXPECT_EQ(IVendaPessoa::Abertas().size(), 1);
}

TEST_F(PessoaFisica, SaleModeDeliversANewlySavedPerson) {
    VendaDeTeste venda;
    TfrmCadPessoaFisica f;
    f.Secundaria = true;
    f.flCadastroVenda = true;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    preencheValido(f);
    grava(f);
    // Guards the comparison below, where a key of 0 on both sides would otherwise pass as a
    // delivery.
    ASSERT_GT(f.ChaveID, 0);
    // The save delivers the person by itself, with no OK afterwards, and the form closes.
    EXPECT_EQ(venda.recebidos, QList<int>{f.ChaveID});
    EXPECT_FALSE(f.isVisible());
}

TEST_F(PessoaFisica, SaleModeWithoutASaleWindowJustCloses) {
    pessoaFisica(QStringLiteral("MARIA"), cpf(123456789));
    // A window left registered by another test would receive the person, and the case with nobody
    // to deliver to would go untested.
    ASSERT_TRUE(IVendaPessoa::Abertas().isEmpty());
    TfrmCadPessoaFisica f;
    f.Secundaria = true;
    f.flCadastroVenda = true;
    f.show();
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    // With nobody to receive the person the form still ends as accepted, not as cancelled.
    EXPECT_EQ(f.result(), mrOk);
}

// ---------------------------------------------------------------- delete

TEST_F(PessoaFisica, DeletingRemovesThePersonUnlessSomethingPointsToIt) {
    const int ana = pessoaFisica(QStringLiteral("ANA"), cpf(111222333));
    const int usuario = pessoaFisica(QStringLiteral("BRUNO"), cpf(123456789));
    // The user record refers to BRUNO, which is what blocks his delete later on; ANA has nothing
    // pointing to her.
    exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (:id, 'bruno')"),
         {{QStringLiteral("id"), usuario}});
    TfrmCadPessoaFisica f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idPessoa"), ana));
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(coluna(f, QStringLiteral("nmPessoa")), QStringList{QStringLiteral("BRUNO")});
    // Only BRUNO's row is left, so ANA's tbgPessoa row went together with her natural-person row.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoa")), 1);

    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idPessoa"), usuario));
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir"));
    // Answers the failure notice, which comes after the confirmation has been accepted with the
    // same click.
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    // A refused delete must leave the natural-person row in place as well, not take away half of
    // the person.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoaFisica")), 1);
}

// Forms of earlier subsystems (the user registration) create the person form
// by class name and set its inputs by property name.
TEST_F(PessoaFisica, CallersByClassNameSetTheInputsByPropertyName) {
    pessoaFisica(QStringLiteral("ANA"), cpf(111222333));
    const int maria = pessoaFisica(QStringLiteral("MARIA"), cpf(123456789));
    // The registry is shared by the whole process, so another test may have filled it already; the
    // check avoids registering the forms twice.
    if (!FormRegistry::instance().contains(QStringLiteral("TfrmCadPessoaFisica")))
        registerRegistrationsForms();
    std::unique_ptr<QWidget> w(
            FormRegistry::instance().create(QStringLiteral("TfrmCadPessoaFisica")));
    // Such a caller knows only the base class. Secundaria and ChaveID are members of it, while
    // LocalizaID has to be set by property name.
    auto* f = qobject_cast<TfrmCad_SP*>(w.get());
    ASSERT_NE(f, nullptr);
    f->Secundaria = true;
    f->ChaveID = maria;
    // setProperty returns true only for a property the class declares. For an unknown name it
    // silently adds a dynamic one and returns false, so this check catches a renamed or undeclared
    // input.
    EXPECT_TRUE(f->setProperty("LocalizaID", true));
    f->show();
    EXPECT_EQ(coluna(*f, QStringLiteral("nmPessoa")), QStringList{QStringLiteral("MARIA")});

    std::unique_ptr<QWidget> g(
            FormRegistry::instance().create(QStringLiteral("TfrmCadPessoaFisica")));
    EXPECT_TRUE(g->setProperty("Inclui", true));
    EXPECT_TRUE(g->setProperty("flCadastroVenda", true));
    g->show();
    // Shows that the value set by name really reached the form: it opened with a new record
    // started.
    EXPECT_EQ(qobject_cast<TfrmCad_SP*>(g.get())->Op, TOperacao::i);
    std::unique_ptr<QWidget> j(
            FormRegistry::instance().create(QStringLiteral("TfrmCadPessoaJuridica")));
    EXPECT_TRUE(j->setProperty("flLoja", true));
}

TEST_F(PessoaFisica, TabFollowsTheScreenAndPassesOverTheReadOnlyBoxes) {
    TfrmCadPessoaFisica f;
    f.show();
    // Keyboard focus exists only in the active window. Without this and the wait below,
    // focusWidget() could be null and no Tab would be sent.
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.edtNome->setFocus();
    QStringList visitados;
    // Tab goes round without end, so 40 steps put a bound on the walk. The focus is tested again
    // after each key because a step may leave no widget focused.
    for (int i = 0; i < 40 && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget()) visitados << QApplication::focusWidget()->objectName();
    }
    // Row by row as the screen shows them: UF, Naturalidade and Profissão (with
    // its button) before the parents' names, the contact box after them.
    const QStringList esperado{QStringLiteral("edtApelido"),   QStringLiteral("medtNascimento"),
                               QStringLiteral("medtCPF"),      QStringLiteral("edtRG"),
                               QStringLiteral("cmbSexo"),      QStringLiteral("cmbEstadoCivil"),
                               QStringLiteral("cmbEstado"),    QStringLiteral("cmbProfissao"),
                               QStringLiteral("SpeedButton3"), QStringLiteral("edtPai"),
                               QStringLiteral("edtMae"),       QStringLiteral("edtEmail"),
                               QStringLiteral("medtCelular1"), QStringLiteral("medtCelular2")};
    // Keeps the first visit to each expected box and drops everything else, so a second lap or an
    // extra control does not upset the comparison.
    QStringList naOrdem;
    for (const QString& n : visitados)
        if (esperado.contains(n) && !naOrdem.contains(n)) naOrdem << n;
    // On failure the complete walk is printed, including the stops that were filtered out.
    EXPECT_EQ(naOrdem, esperado) << visitados.join(u' ').toStdString();
    EXPECT_FALSE(visitados.contains(QStringLiteral("edtCodigo")));
    EXPECT_FALSE(visitados.contains(QStringLiteral("edtEmpresa")));
    // No state was chosen, so the birth city combo may or may not take the focus, and it is left
    // out of the expected list. indexOf gives -1 when it was never visited; if it was, it must lie
    // between the state and the occupation.
    const qsizetype naturalidade = visitados.indexOf(QStringLiteral("cmbCidade"));
    if (naturalidade >= 0) {
        EXPECT_GT(naturalidade, visitados.indexOf(QStringLiteral("cmbEstado")));
        EXPECT_LT(naturalidade, visitados.indexOf(QStringLiteral("cmbProfissao")));
    }
}
