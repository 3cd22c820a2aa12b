// Prescribers (a person and its registration written together) and occupations.
#include "PersonsTest.h"
#include "platform/ui/DBGrid.h"
#include "registrations/ufrmCadMedico.h"
#include "registrations/ufrmCadOcupacao.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

// Drives the prescriber and occupation forms through their toolbar buttons and grid, then checks
// the form's state, its list, the recorded dialogs and the stored rows. The fixture's helper saves
// a prescriber through a form of its own and returns the key, so a test can open a second form on
// rows that already exist. Those keys feed Locate, direct queries and the comparison with
// Local->Coringa. A dialog's answer is queued before the click that raises it.
class Medico : public PersonsTest {
protected:
    // A prescriber saved through the form; returns its key.
    int novo(const QString& nome, const QString& crm, const QString& cboo = {},
             const QString& cdCPF = {}) {
        TfrmCadMedico f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        f.edtPessoa->setText(nome);
        f.edtCRM->setText(crm);
        f.edtCBOO->setText(cboo);
        f.edtCPF->setText(cdCPF);
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        // Op back at b marks a completed save, and the dialog texts tell why one was refused. This
        // has to be EXPECT, since ASSERT does not compile in a function that returns a value.
        EXPECT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        return f.ChaveID;
    }
};

TEST_F(Medico, ChecksRunInOrderAndNameTheWrongField) {
    // Owns CRM 1234 and CBOO 5678, which the two duplicate cases collide with, and is the single
    // row that each refused save must leave alone.
    novo(QStringLiteral("DRA. ANA"), QStringLiteral("1234"), QStringLiteral("5678"));
    struct Case {
        const char* nome;
        const char* nomeMedico;
        const char* cpf;
        const char* crm;
        const char* cboo;
        const char* mensagem;
        const char* foco;
    };
    // The first case has both a wrong CPF and an empty name, so its CPF message proves which check
    // runs first. In the last one CRM 99 is free, so the check goes on to CBOO 5678 and the focus
    // lands there.
    const Case casos[] = {
            {"wrong CPF check digit, before the name", "", "12345678900", "99", "", "CPF inválido!",
             "edtCPF"},
            {"blank name", "  ", "", "99", "", "Campo 'Nome' obrigatório!", "edtPessoa"},
            {"neither CRM nor CBOO", "DR. BRUNO", "", "", "", "Informe o CRM ou CBOO do médico(a)!",
             "edtCRM"},
            {"CRM of another prescriber", "DR. BRUNO", "", "1234", "",
             "Médico(a) já cadastrado(a), faça uma busca e evite duplicidade!", "edtCRM"},
            {"CBOO of another prescriber", "DR. BRUNO", "", "99", "5678",
             "Médico(a) já cadastrado(a), faça uma busca e evite duplicidade!", "edtCBOO"},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadMedico f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        f.edtPessoa->setText(QString::fromUtf8(c.nomeMedico));
        f.edtCPF->setText(QString::fromUtf8(c.cpf));
        f.edtCRM->setText(QString::fromUtf8(c.crm));
        f.edtCBOO->setText(QString::fromUtf8(c.cboo));
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        // Stops here when no message came, because back() on an empty container is undefined.
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information);
        EXPECT_EQ(foco(f), QLatin1String(c.foco));
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgMedico")), 1);
        // A message left over from this case would satisfy the emptiness check of the next one.
        dialogs->messages.clear();
    }
}

TEST_F(Medico, OneRegistrationIsEnoughAndACpfMayRepeat) {
    // Two prescribers take the same CPF and the third takes none; all three saves must pass,
    // unlike a repeated CRM or CBOO.
    const int crm = novo(QStringLiteral("DR. CARLOS"), QStringLiteral("1111"), {}, cpf(123456789));
    const int cboo =
            novo(QStringLiteral("DRA. DÉBORA"), {}, QStringLiteral("2222"), cpf(123456789));
    const int semCpf = novo(QStringLiteral("DR. EDSON"), QStringLiteral("3333"));
    EXPECT_GT(crm, 0);
    EXPECT_GT(cboo, 0);
    EXPECT_GT(semCpf, 0);
    // Each prescriber is a natural person of its own, written with it.
    const db::ResultSet r = conn().execute(
            QStringLiteral("SELECT M.cdCRM, M.cdCBOO, F.cdCPF, P.nmPessoa, P.flPessoaFisica, "
                           "P.cdPessoa FROM tbgMedico M "
                           "JOIN tbgPessoa P ON P.idPessoa = M.idPessoa JOIN tbgPessoaFisica F ON "
                           "F.idPessoa = M.idPessoa ORDER BY M.idMedico"));
    // The inner joins drop a prescriber whose person rows are missing, so a count of 3 also proves
    // both were written. Ordered by idMedico, row 0 is CARLOS, row 1 DÉBORA and row 2 EDSON.
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.cell(0, 0).toString(), QStringLiteral("1111"));
    // A box left empty is stored as NULL, not as an empty string; the same holds for EDSON's CPF
    // below.
    EXPECT_TRUE(r.cell(0, 1).isNull());
    EXPECT_EQ(r.cell(1, 2).toString(), cpf(123456789));
    EXPECT_EQ(r.cell(1, 3).toString(), QStringLiteral("DRA. DÉBORA"));
    EXPECT_EQ(r.cell(1, 4).toInt(), 1);
    EXPECT_TRUE(r.cell(2, 2).isNull());
    EXPECT_GT(r.cell(2, 5).toInt(), 0);
}

TEST_F(Medico, ANameOfTwoHundredCharactersIsKeptWhole) {
    const int id = novo(nomeCompleto(), QStringLiteral("1234"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT P.nmPessoa FROM tbgMedico M JOIN tbgPessoa P ON "
                                    "P.idPessoa = M.idPessoa "
                                    "WHERE M.idMedico = :id"),
                     {{QStringLiteral("id"), id}})
                      .toString(),
              nomeCompleto());
}

TEST_F(Medico, AlteringKeepsItsOwnCrmAndUpdatesThePerson) {
    const int ana = novo(QStringLiteral("DRA. ANA"), QStringLiteral("1234"));
    novo(QStringLiteral("DR. BRUNO"), QStringLiteral("5555"));
    TfrmCadMedico f;
    f.show();
    // Altera works on the current row, so going on without a match could edit BRUNO instead.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idMedico"), ana));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    f.edtPessoa->setText(QStringLiteral("DRA. ANA PAULA"));
    f.cmbGenero->setCurrentIndex(1);
    f.medtTel1->setText(QStringLiteral("11987654321"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    // CRM 1234 is already in the table, under this same prescriber; silence shows that the
    // duplicate check leaves out the row being edited.
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // Two prescribers are stored but one is listed: after a save the list narrows to the saved
    // row.
    EXPECT_EQ(coluna(f, QStringLiteral("nmPessoa")), QStringList{QStringLiteral("DRA. ANA PAULA")});
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("flMasculino")).AsBoolean(), false);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("cdTelefoneC1")).AsString(),
              QStringLiteral("11987654321"));

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    f.edtCRM->setText(QStringLiteral("5555"));
    dialogs->answer(mrOk, QStringLiteral("Médico(a) já cadastrado(a)"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // The refused save stays in edit state u instead of returning to b.
    EXPECT_EQ(f.Op, TOperacao::u);
}

TEST_F(Medico, SearchAndPickModeReturnTheColumnsTheLensOrderReads) {
    novo(QStringLiteral("DRA. ANA"), QStringLiteral("1234"));
    const int bruno =
            novo(QStringLiteral("DR. BRUNO"), QStringLiteral("9876"), QStringLiteral("4321"));
    TfrmCadMedico f;
    f.Secundaria = true;
    f.show();
    // "87" lies inside 9876 and not in 1234, so the CRM search matches part of the number.
    pesquisa(f, QStringLiteral("CRM"), QStringLiteral("87"));
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    pesquisa(f, QStringLiteral("CBOO"), QStringLiteral("4321"));
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    QTest::keyClick(f.dbg, Qt::Key_Return);
    EXPECT_EQ(f.result(), mrOk);
    EXPECT_EQ(Local->Coringa, QString::number(bruno));
    // Callers read these columns by name; fieldIndex is negative for one the query lacks, and the
    // message names it.
    for (const char* c : {"idMedico", "idPessoa", "nmPessoa", "dsEmail", "cdCPF", "cdTelefoneC1",
                          "cdTelefoneC2", "cdTelefoneFixo", "flMasculino", "cdCRM", "cdCBOO"})
        EXPECT_GE(f.QRY->fieldIndex(QLatin1String(c)), 0) << c;
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("cdCRM")).AsString(), QStringLiteral("9876"));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmPessoa")).AsString(),
              QStringLiteral("DR. BRUNO"));
}

TEST_F(Medico, DeletingAPrescriberRemovesItsPerson) {
    const int ana = novo(QStringLiteral("DRA. ANA"), QStringLiteral("1234"));
    TfrmCadMedico f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idMedico"), ana));
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgMedico")), 0);
    // ANA was the only person stored, so zero rows here means the delete reached her tbgPessoa row
    // as well.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoa")), 0);
}

TEST_F(Medico, OccupationsAreListedWholeAndSearched) {
    // Padding to three digits makes text order equal number order, which puts OCUPAÇÃO 001 first
    // in the list.
    for (int i = 1; i <= 120; ++i)
        exec(QStringLiteral("INSERT INTO tbgProfissao (dsProfissao) VALUES (:d)"),
             {{QStringLiteral("d"),
               QStringLiteral("OCUPAÇÃO %1").arg(i, 3, 10, QLatin1Char('0'))}});
    exec(QStringLiteral("INSERT INTO tbgProfissao (dsProfissao) VALUES ('ÓPTICO')"));
    TfrmCadOcupacao f;
    f.show();
    // 120 numbered rows plus ÓPTICO: the list is not cut to a first page.
    EXPECT_EQ(f.QRY->RecordCount(), 121);
    EXPECT_EQ(coluna(f, QStringLiteral("dsProfissao")).first(), QStringLiteral("OCUPAÇÃO 001"));
    // Typed in lower case and without the accent, it still finds ÓPTICO, and leaves it as the row
    // that Altera edits next.
    pesquisa(f, QStringLiteral("Ocupação"), QStringLiteral("optico"));
    EXPECT_EQ(coluna(f, QStringLiteral("dsProfissao")), QStringList{QStringLiteral("ÓPTICO")});

    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // The outer spaces are there to be trimmed by the save.
    f.edtOcupacao->setText(QStringLiteral("  ÓPTICO OPTOMETRISTA "));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(coluna(f, QStringLiteral("dsProfissao")),
              QStringList{QStringLiteral("ÓPTICO OPTOMETRISTA")});
}

TEST_F(Medico, AnOccupationSomeoneHoldsIsNotDeleted) {
    const int id = scalar(QStringLiteral("INSERT INTO tbgProfissao (dsProfissao) VALUES ('ÓPTICO') "
                                         "RETURNING idProfissao"))
                           .toInt();
    const int pessoa = pessoaFisica(QStringLiteral("ANA"), cpf(123456789));
    // This reference from a person is what makes the delete below fail.
    exec(QStringLiteral("UPDATE tbgPessoaFisica SET idProfissao = :p WHERE idPessoa = :id"),
         {{QStringLiteral("p"), id}, {QStringLiteral("id"), pessoa}});
    TfrmCadOcupacao f;
    f.show();
    // Two dialogs follow one click, first the confirmation and then the failure notice, so both
    // answers are queued beforehand.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir"));
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgProfissao")), 1);
}
