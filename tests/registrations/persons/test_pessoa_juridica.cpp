// The legal-person registration: checks before a save, the CNPJ duplicate
// rule, the list and its order, and what its pick and sale modes return.
#include "PersonsTest.h"
#include "core/VendaPessoa.h"
#include "database/SqlFunctions.h"
#include "platform/ui/DBGrid.h"
#include "core/CamposCadastro.h"
#include "registrations/ufrmCadPessoaJuridica.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

// A fixture that drives the registration window the way a user would, with clicks, keys and typed
// text, then checks what reached the window, the dialogs and the database. A typical test creates
// its rows first, shows the window, opens an insert or edit, fills the form and clicks save. The
// result is read from the window's Op: a save that goes through leaves it at b, while a refused
// one stays at i (insert) or u (edit). Replies to message boxes go into the shared dialogs object
// before the click that raises them, because the click does not return until the save has run.
class PessoaJuridica : public PersonsTest {
protected:
    // Fills just enough for a save to pass. The fixed phone is the only phone given, so clearing
    // it leaves the company with none, and no address is chosen, so no street number is demanded.
    // Tests that save several companies must pass a different nCnpj each time, or the duplicate
    // rule refuses the second.
    void preencheValido(TfrmCadPessoaJuridica& f, int nCnpj = 12345678) {
        f.EdtNmFantasia->setText(QStringLiteral("ÓTICA CENTRAL"));
        f.EdtNmRazaoSocial->setText(QStringLiteral("ÓTICA CENTRAL COMÉRCIO LTDA"));
        f.EdtcdCNPJ->setText(cnpj(nCnpj));
        f.edtIE->setText(QStringLiteral("123456789"));
        f.medtTelF->setText(QStringLiteral("1133334444"));
    }
    void grava(TfrmCadPessoaJuridica& f) { QTest::mouseClick(f.tbtGrava, Qt::LeftButton); }
};

TEST_F(PessoaJuridica, ChecksRunInOrderAndNameTheWrongField) {
    // The street exists so that a case can choose an address and leave its number blank.
    const int centro = bairro(QStringLiteral("Centro"), cidade(QStringLiteral("Campinas")));
    const int rua = logradouro(QStringLiteral("Rua das Flores"), centro);
    // The query has no WHERE, so it relies on Campinas being the first city returned.
    const int campinas = scalar(QStringLiteral("SELECT idCidade FROM tbgCidade")).toInt();
    // Owns the CNPJ that the last two cases try to reuse, and is the single row still expected in
    // the table after each refusal.
    pessoaJuridica(QStringLiteral("OUTRA EMPRESA LTDA"), cnpj(87654321));
    struct Case {
        const char* nome;
        std::function<void(TfrmCadPessoaJuridica&)> altera;
        const char* mensagem;
        const char* foco;
    };
    // Each case breaks one check and the one after it, so the message shows
    // which of the two runs first; the last check is also broken alone.
    const auto semNumero = [campinas, centro, rua](TfrmCadPessoaJuridica& f) {
        // Loads a complete address from state down to street but never touches edtNumero, which
        // stays blank.
        f.Endereco->Carrega(SP, campinas, centro, rua);
    };
    const auto digitoErrado = [](TfrmCadPessoaJuridica& f) {
        const QString c = cnpj(12345678);
        // Replaces only the last of the 14 characters with the next digit, wrapping 9 to 0: an
        // ending of 4 becomes 5, an ending of 9 becomes 0. The length stays right, so the refusal
        // can only come from the check digit.
        f.EdtcdCNPJ->setText(c.left(13) + QString::number((c.at(13).digitValue() + 1) % 10));
    };
    // Read downwards, the cases fix the order of the checks: registered name, CNPJ, e-mail, phone,
    // state registration, street number, then the CNPJ already in use. A new check in the form
    // needs a case here that pairs it with its neighbour.
    const Case casos[] = {
            {"blank registered name and an incomplete CNPJ",
             [](TfrmCadPessoaJuridica& f) {
                 // Two spaces rather than an empty text, so a name made only of blanks must also
                 // count as missing.
                 f.EdtNmRazaoSocial->setText(QStringLiteral("  "));
                 // Thirteen digits, one short of a full CNPJ.
                 f.EdtcdCNPJ->setText(QStringLiteral("1234567800019"));
             },
             "Verifique campo 'Razão Social'!", "EdtNmRazaoSocial"},
            {"incomplete CNPJ and a bad e-mail",
             [](TfrmCadPessoaJuridica& f) {
                 f.EdtcdCNPJ->setText(QStringLiteral("1234567800019"));
                 f.EdtDsEmail->setText(QStringLiteral("contato@"));
             },
             "Verifique o CNPJ informado!", "EdtcdCNPJ"},
            {"wrong check digit and a bad e-mail",
             [digitoErrado](TfrmCadPessoaJuridica& f) {
                 digitoErrado(f);
                 f.EdtDsEmail->setText(QStringLiteral("contato@"));
             },
             "Verifique o CNPJ informado!", "EdtcdCNPJ"},
            {"bad e-mail and no phone",
             [](TfrmCadPessoaJuridica& f) {
                 f.EdtDsEmail->setText(QStringLiteral("contato@"));
                 f.medtTelF->clear();
             },
             "O email informado é inválido!", "EdtDsEmail"},
            {"no phone and no state registration",
             [](TfrmCadPessoaJuridica& f) {
                 // Although the fixed phone is the box emptied here, the focus is expected on the
                 // first mobile box.
                 f.medtTelF->clear();
                 f.edtIE->clear();
             },
             "Informe ao menos um telefone para contato!", "medtTel1"},
            {"no state registration and a street without a number",
             [semNumero](TfrmCadPessoaJuridica& f) {
                 f.edtIE->clear();
                 semNumero(f);
             },
             "Verifique a 'Inscrição Estadual'!", "edtIE"},
            {"street without a number and the CNPJ of another company",
             [semNumero](TfrmCadPessoaJuridica& f) {
                 semNumero(f);
                 f.EdtcdCNPJ->setText(cnpj(87654321));
             },
             "Informe o número da residência!", "edtNumero"},
            {"CNPJ of another company",
             [](TfrmCadPessoaJuridica& f) { f.EdtcdCNPJ->setText(cnpj(87654321)); },
             "Este CNPJ já existe no Sistema!", "EdtcdCNPJ"},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new window for each case, because a refused save leaves the old one in insert mode
        // with its altered fields.
        TfrmCadPessoaJuridica f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        preencheValido(f);
        // Must come after preencheValido, which would otherwise overwrite the broken fields with
        // good ones.
        c.altera(f);
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        grava(f);
        // Stops the test here if nothing was shown, since calling back() on an empty list is
        // undefined.
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information);
        EXPECT_EQ(foco(f), QLatin1String(c.foco));
        // A refusal must keep the insert open and add no row, so the count stays at the one
        // company created above.
        EXPECT_EQ(f.Op, TOperacao::i);
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoaJuridica")), 1);
        // The dialogs object outlives the window, so without this a message from one case could
        // satisfy the check of the next.
        dialogs->messages.clear();
    }
}

TEST_F(PessoaJuridica, OneMobileOrTheFixedPhoneIsEnough) {
    // Each entry names the one box that will hold a phone; the other two stay empty.
    const struct {
        const char* nome;
        const char* caixa;
        QString numero;
    } casos[] = {{"first mobile", "medtTel1", QStringLiteral("11987654321")},
                 {"second mobile", "medtTel2", QStringLiteral("11987654321")},
                 {"fixed", "medtTelF", QStringLiteral("1133334444")}};
    int n = 10000000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadPessoaJuridica f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        // The increment comes first, so the three companies use 10000001, 10000002 and 10000003
        // and never meet the duplicate rule.
        preencheValido(f, ++n);
        // Removes the phone given by preencheValido, so the save depends on the box under test
        // alone. In the "fixed" case the same box is emptied and then filled again.
        f.medtTelF->clear();
        filho<QLineEdit>(&f, c.caixa)->setText(c.numero);
        grava(f);
        EXPECT_EQ(f.Op, TOperacao::b);
        EXPECT_TRUE(dialogs->messages.empty())
                << dialogs->texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoaJuridica")), 3);
}

TEST_F(PessoaJuridica, ANewCompanyIsSavedWithItsCodeAndShownAlone) {
    // Already in the table, so the list check after the save can tell "only the new company" from
    // "every company".
    pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112));
    const int centro = bairro(QStringLiteral("Centro"), cidade(QStringLiteral("Campinas")));
    const int rua =
            logradouro(QStringLiteral("Rua das Flores"), centro, QStringLiteral("13010000"));
    TfrmCadPessoaJuridica f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    // The code box shows zeros during the insert; the real code is compared after the save.
    EXPECT_EQ(f.edtCodigo->text(), QStringLiteral("00000"));
    // A new company starts on the placeholder of every combo.
    EXPECT_EQ(f.cmbTipoContribuinte->currentIndex(), 0);
    EXPECT_EQ(f.cmbCRT->itemText(0), QStringLiteral("- REGIME TRIBUTÁRIO -"));
    EXPECT_EQ(f.cmbCRT->itemText(1), QStringLiteral("01 - SIMPLES NACIONAL"));
    preencheValido(f);
    // The address is chosen from the widest level to the narrowest. The city's key is read from
    // item 1 of its combo, item 0 being the placeholder, so the state has to be chosen first.
    escolhe(f.cmbEstadoL, SP);
    escolhe(f.cmbCidadeL, f.cmbCidadeL->itemData(1).toInt());
    escolhe(f.cmbBairro, centro);
    escolhe(f.cmbLogradouro, rua);
    // Nobody types this postcode: it is the one given to the street when it was created, and
    // choosing the street brings it in.
    EXPECT_EQ(TextoMascara(f.medtCEP), QStringLiteral("13010000"));
    // Choosing another ICMS type, as a user does, leaves the address as it is.
    escolhe(f.cmbTipoContribuinte, 1);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbTipoContribuinte), 1);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbEstadoL), SP);
    EXPECT_EQ(f.cmbCidadeL->currentIndex(), 1);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbBairro), centro);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbLogradouro), rua);
    EXPECT_EQ(TextoMascara(f.medtCEP), QStringLiteral("13010000"));
    // Needed now that a street is chosen, because a street without a number is refused.
    f.edtNumero->setText(QStringLiteral("10"));
    escolhe(f.cmbCRT, 3);
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b);
    // Comparing with a list of one value checks two things: the grid shows only the company just
    // saved, and its CNPJ column is formatted rather than raw.
    EXPECT_EQ(coluna(f, QStringLiteral("CNPJ")),
              QStringList{database::formatarCNPJ(cnpj(12345678))});
    // The code is assigned during the save, so the expected text is read from the database by the
    // new key instead of being written here.
    const QString codigo =
            scalar(QStringLiteral("SELECT cdPessoa FROM tbgPessoa WHERE idPessoa = :id"),
                   {{QStringLiteral("id"), f.ChaveID}})
                    .toString();
    EXPECT_EQ(f.edtCodigo->text(), codigo);
    // The registration is spread over two tables sharing idPessoa: the trade name, address and
    // ICMS type sit in tbgPessoa, the registered name, CRT and IE indicator in tbgPessoaJuridica.
    // The cells below are read by position, so the column order of this SELECT matters.
    const db::ResultSet r = conn().execute(
            QStringLiteral("SELECT J.nmRazaoSocial, P.nmPessoa, P.flPessoaFisica, P.idLogradouro, "
                           "J.idCRT, J.idIndIEDest, P.idTipoContribuinteICMS "
                           "FROM tbgPessoa P JOIN tbgPessoaJuridica J ON J.idPessoa = P.idPessoa "
                           "WHERE J.cdCNPJ = '") +
            cnpj(12345678) + QStringLiteral("'"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.cell(0, 0).toString(), QStringLiteral("ÓTICA CENTRAL COMÉRCIO LTDA"));
    EXPECT_EQ(r.cell(0, 1).toString(), QStringLiteral("ÓTICA CENTRAL"));
    // Zero in flPessoaFisica is what marks the row as a company and not an individual.
    EXPECT_EQ(r.cell(0, 2).toInt(), 0);
    EXPECT_EQ(r.cell(0, 3).toInt(), rua);
    EXPECT_EQ(r.cell(0, 4).toInt(), 3);
    // The recipient IE indicator follows the ICMS type (contributor).
    EXPECT_EQ(r.cell(0, 6).toInt(), 1);
    // J.idIndIEDest holds a key into fisIndIEDest, so it is translated to cdIndIEDest before the
    // comparison; the key itself need not be 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdIndIEDest FROM fisIndIEDest WHERE idIndIEDest = :i"),
                     {{QStringLiteral("i"), r.cell(0, 5)}})
                      .toInt(),
              1);
}

TEST_F(PessoaJuridica, ATradeNameOfTwoHundredCharactersIsKeptWhole) {
    TfrmCadPessoaJuridica f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    preencheValido(f);
    // Overwrites the short trade name set by preencheValido, so this call has to follow it.
    f.EdtNmFantasia->setText(nomeCompleto());
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // Read back from the table rather than from the box, so a name cut short on its way to the
    // database would show up as a difference.
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmPessoa FROM tbgPessoa WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), f.ChaveID}})
                      .toString(),
              nomeCompleto());
}

TEST_F(PessoaJuridica, AlteringKeepsItsOwnCnpjButCannotTakeAnothers) {
    const int alfa = pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112));
    pessoaJuridica(QStringLiteral("BETA LTDA"), cnpj(22222223));
    TfrmCadPessoaJuridica f;
    f.show();
    // The edit button works on the list's current row, so the list is moved to ALFA first.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idPessoa"), alfa));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // Only the trade name changes. ALFA's own CNPJ goes through the duplicate check again, which
    // must leave out the row being edited or no company could ever be altered.
    f.EdtNmFantasia->setText(QStringLiteral("ALFA ÓTICAS"));
    grava(f);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmPessoa FROM tbgPessoa WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), alfa}})
                      .toString(),
              QStringLiteral("ALFA ÓTICAS"));

    // The first save closed the edit, so a second one is opened before trying BETA's CNPJ.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    f.EdtcdCNPJ->setText(cnpj(22222223));
    dialogs->answer(mrOk, QStringLiteral("Este CNPJ já existe no Sistema!"));
    grava(f);
    // Still in edit mode: the refusal neither saves nor abandons the change.
    EXPECT_EQ(f.Op, TOperacao::u);
}

// The number in each name is padded to two digits so that text order equals numeric order;
// unpadded, "EMPRESA 10" would sort before "EMPRESA 2".
TEST_F(PessoaJuridica, TheFirstPageIsTheFirst25ByRegisteredName) {
    // Inserted in an order of their own, so the list's order is not the insertion's.
    for (int i = 30; i >= 1; --i)
        pessoaJuridica(QStringLiteral("EMPRESA %1 LTDA").arg(i, 2, 10, QLatin1Char('0')),
                       cnpj(40000000 + i));
    TfrmCadPessoaJuridica f;
    f.show();
    const QStringList razoes = coluna(f, QStringLiteral("nmRazaoSocial"));
    // Asserted before first() and last(), which need a list that is not empty.
    ASSERT_EQ(razoes.size(), 25);
    EXPECT_EQ(razoes.first(), QStringLiteral("EMPRESA 01 LTDA"));
    EXPECT_EQ(razoes.last(), QStringLiteral("EMPRESA 25 LTDA"));
    // The limit of 25 belongs to the opening list only: a search matching all 30 returns all 30.
    // The lower-case text also shows that case is ignored.
    pesquisa(f, QStringLiteral("Razão Social"), QStringLiteral("empresa"));
    EXPECT_EQ(f.QRY->RecordCount(), 30);
}

TEST_F(PessoaJuridica, SearchesByCnpjNameRegisteredNameAndCode) {
    const int alfa = pessoaJuridica(QStringLiteral("ALFA COMÉRCIO LTDA"), cnpj(11111112),
                                    QStringLiteral("ÓTICA ALFA"));
    const int beta = pessoaJuridica(QStringLiteral("BETA SERVIÇOS LTDA"), cnpj(22222223),
                                    QStringLiteral("ÓTICA BETA"));
    // The code is generated when the company is created, so the test looks it up to have something
    // to search for.
    const QString cdBeta =
            scalar(QStringLiteral("SELECT cdPessoa FROM tbgPessoa WHERE idPessoa = :id"),
                   {{QStringLiteral("id"), beta}})
                    .toString();
    // The expected ids are in list order, by registered name, so ALFA comes before BETA. The names
    // are searched without accents or capitals: "otica" must find "ÓTICA" and "servicos" must find
    // "SERVIÇOS".
    const struct {
        const char* opcao;
        QString texto;
        QList<int> esperados;
    } casos[] = {
            {"CNPJ", cnpj(11111112), {alfa}},
            // The CNPJ is compared as typed, no wildcards added.
            {"CNPJ", cnpj(11111112).left(8), {}},
            // A "%" or "_" typed is itself, as a backslash is.
            {"CNPJ", cnpj(11111112).left(8) + QLatin1Char('%'), {}},
            {"CNPJ", cnpj(11111112).left(13) + QLatin1Char('_'), {}},
            {"CNPJ", cnpj(11111112).left(8) + QLatin1Char('\\'), {}},
            {"Nome", QStringLiteral("otica"), {alfa, beta}},
            {"Razão Social", QStringLiteral("servicos"), {beta}},
            {"Código", cdBeta, {beta}},
    };
    TfrmCadPessoaJuridica f;
    f.show();
    // No replies are queued for these searches, so messages are let through here, and the loop
    // below fails the test if one of them carries the Error icon.
    dialogs->allowUnscriptedMessages = true;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.opcao) + " " + c.texto.toStdString());
        pesquisa(f, QString::fromUtf8(c.opcao), c.texto);
        QList<int> achados;
        // Ids are compared instead of names, and in order, so an extra, missing or misplaced row
        // fails the case.
        for (const QString& id : coluna(f, QStringLiteral("idPessoa"))) achados << id.toInt();
        EXPECT_EQ(achados, c.esperados);
        for (const auto& m : dialogs->messages)
            EXPECT_NE(m.icon, MsgIcon::Error) << m.text.toStdString();
        dialogs->messages.clear();
    }
}

// A CNPJ with letters (given since July 2026) is typed through the mask in
// either case, checked by its digits, kept in upper case, shown formatted and
// found by a search typed either way; a wrong check digit is refused.
TEST_F(PessoaJuridica, AnAlphanumericCnpjIsTypedCheckedKeptShownAndFound) {
    TfrmCadPessoaJuridica f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    preencheValido(f);
    // Sends real key presses, because setText would not exercise typing through the mask. The box
    // is emptied and the cursor put at the start, since keys go in wherever the cursor stands.
    // Only the 14 characters are typed, without the punctuation.
    auto digita = [&f](const char* texto) {
        f.EdtcdCNPJ->clear();
        f.EdtcdCNPJ->setFocus();
        f.EdtcdCNPJ->setCursorPosition(0);
        QTest::keyClicks(f.EdtcdCNPJ, QString::fromLatin1(texto));
    };
    // Ends in 36 where the valid number ends in 35, so one wrong check digit is the whole
    // difference between the two attempts.
    digita("12abc34501de36");
    dialogs->answer(mrOk, QStringLiteral("Verifique o CNPJ informado!"));
    grava(f);
    EXPECT_EQ(f.Op, TOperacao::i);
    // The refused insert is still open with its other fields filled, so only the CNPJ is typed
    // again.
    digita("12abc34501de35");
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const int id = f.ChaveID;
    // Stored in upper case and without punctuation, although it was typed in lower case.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdCNPJ FROM tbgPessoaJuridica WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), id}})
                      .toString(),
              QStringLiteral("12ABC34501DE35"));
    EXPECT_EQ(coluna(f, QStringLiteral("CNPJ")), QStringList{QStringLiteral("12.ABC.345/01DE-35")});
    // The SQL function for a CPF is given a CNPJ on purpose: it has to recognise the 14-character
    // value, letters included, and format it accordingly.
    EXPECT_EQ(scalar(QStringLiteral("SELECT formatarCPF(cdCNPJ) FROM tbgPessoaJuridica WHERE "
                                    "idPessoa = :id"),
                     {{QStringLiteral("id"), id}})
                      .toString(),
              QStringLiteral("12.ABC.345/01DE-35"))
            << "a person's document column shows it as a CNPJ";
    // A second company, so that a search returning every row would not pass for a match.
    pessoaJuridica(QStringLiteral("OUTRA LTDA"), cnpj(87654321));
    for (const QString& texto :
         {QStringLiteral("12ABC34501DE35"), QStringLiteral("12abc34501de35")}) {
        pesquisa(f, QStringLiteral("CNPJ"), texto);
        EXPECT_EQ(coluna(f, QStringLiteral("idPessoa")), QStringList{QString::number(id)})
                << texto.toStdString();
    }
}

TEST_F(PessoaJuridica, PickModeReturnsTheColumnsCallersRead) {
    // Never expected in the result: with two companies saved, a count of one shows that the window
    // opened on the requested key alone.
    pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112));
    const int beta = pessoaJuridica(QStringLiteral("BETA LTDA"), cnpj(22222223));
    TfrmCadPessoaJuridica f;
    // These are set before show(), because the list is expected to be narrowed as soon as the
    // window appears. ChaveID is an input here, naming the company to open on.
    f.Secundaria = true;
    f.flLoja = true;
    f.ChaveID = beta;
    f.LocalizaID = true;
    f.show();
    EXPECT_EQ(f.QRY->RecordCount(), 1);
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(f.result(), mrOk);
    // The caller receives the chosen key as text through Coringa, along with the mrOk result.
    EXPECT_EQ(Local->Coringa, QString::number(beta));
    // The columns a caller may read from the query after the window closes. fieldIndex gives a
    // negative number for a missing name, so renaming or dropping one in the SELECT fails here,
    // naming the column.
    for (const char* c : {"idPessoa",
                          "cdPessoa",
                          "nmPessoa",
                          "cdTelefoneFixo",
                          "cdTelefoneC1",
                          "cdTelefoneC2",
                          "dsEmail",
                          "cdCNPJ",
                          "CNPJ",
                          "nmRazaoSocial",
                          "idCRT",
                          "cdIE",
                          "cdIM",
                          "idEstado",
                          "idCidade",
                          "idBairro",
                          "idLogradouro",
                          "nmCidade",
                          "nmBairro",
                          "nmLogradouro",
                          "cdCEP",
                          "nnEndereco",
                          "dsComplemento",
                          "idTipoContribuinteICMS",
                          "dsTipoContribuinteICMS"})
        EXPECT_GE(f.QRY->fieldIndex(QLatin1String(c)), 0) << c;
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmRazaoSocial")).AsString(),
              QStringLiteral("BETA LTDA"));
    // cdCNPJ has to stay the bare value; the formatted one is the separate CNPJ column.
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("cdCNPJ")).AsString(), cnpj(22222223));
}

TEST_F(PessoaJuridica, SaleModeHandsTheCompanyToTheSaleWindow) {
    const int alfa = pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112));
    // Stands in for the sale window and records the ids it receives. It is never passed to the
    // form directly, so it has to exist before the row is picked.
    VendaDeTeste venda;
    TfrmCadPessoaJuridica f;
    f.Secundaria = true;
    f.flCadastroVenda = true;
    f.show();
    // Return on the grid picks the current row, which can only be ALFA, the one company saved.
    QTest::keyClick(f.dbg, Qt::Key_Return);
    EXPECT_EQ(venda.recebidos, QList<int>{alfa});
    // Picking also closes the window, with no click on OK.
    EXPECT_FALSE(f.isVisible());
}

TEST_F(PessoaJuridica, ACompanyThatIsASupplierIsNotDeleted) {
    const int alfa = pessoaJuridica(QStringLiteral("ALFA LTDA"), cnpj(11111112));
    const int beta = pessoaJuridica(QStringLiteral("BETA LTDA"), cnpj(22222223));
    // This row refers to BETA, and that is what makes its deletion fail.
    exec(QStringLiteral("INSERT INTO estFornecedor (idPessoa) VALUES (:p)"),
         {{QStringLiteral("p"), beta}});
    TfrmCadPessoaJuridica f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idPessoa"), beta));
    // Two replies in the order the boxes appear: yes to the confirmation, then OK to the failure
    // notice.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir"));
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idPessoa"), alfa));
    // Only the confirmation is scripted this time, because nothing refers to ALFA and its deletion
    // goes through.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(coluna(f, QStringLiteral("nmRazaoSocial")), QStringList{QStringLiteral("BETA LTDA")});
    // Counts tbgPessoa as well as the list, so a deletion that removed the company but left its
    // person row behind would be noticed.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoa")), 1);
}
