/*
 * Exercises the login from the user check up to the start of the program, with the dialogs
 * answered by script. The first tests call Local->Fazer_Login directly and read the stored digest
 * and expiry back, to see what a login or a password change wrote. The next ones press the
 * password-change form through its checks. The LoginFormTest cases build the real login window
 * against reachable and unreachable servers. Scripted answers are queued before the call that
 * opens the dialogs, in the order they will appear, and the clock is fixed wherever an expiry or a
 * deactivation date is compared with today.
 */
#include "LoginFixture.h"
#include "core/ufrmAlteraSenha.h"
#include "core/ufrmLogin.h"
#include "core/ufrmPrincipalPai.h"
#include "database/UsuarioConectado.h"

#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Fills the password-change form and presses "Alterar Senha".
ScriptedResponder::ModalScript trocaSenha(const QString& atual, const QString& nova,
                                          const QString& repetida = {}) {
    // Captures by copy because the script runs later, when the form opens; by then the strings
    // passed to trocaSenha may be gone. The value returned is the result the button left on the
    // form, so a refused change is not reported as an accepted one.
    return [=](QDialog& d) {
        auto& f = dynamic_cast<TfrmAlteraSenha&>(d);
        f.EdtSenhaAtual->setText(atual);
        f.EdtSenhaNova->setText(nova);
        // Without a third argument the new password is repeated as it is, which is what a
        // successful change needs.
        f.EdtSenhaNova2->setText(repetida.isEmpty() ? nova : repetida);
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
        return f.result();
    };
}
} // namespace

TEST_F(LoginTest, EveryRefusalShowsItsMessageAndLeavesNobodyLoggedIn) {
    setClock(agora);
    // Midnight at the start of today, so that a deactivation dated today is tested on its first
    // day: jose is refused on 10/03 itself. His password is right, which leaves the date as the
    // reason for the refusal.
    const QDateTime hoje(agora.date(), QTime(0, 0));
    criaUsuario(QStringLiteral("maria"), Senha::GeraDigest(QStringLiteral("certa1")));
    criaUsuario(QStringLiteral("jose"), Senha::GeraDigest(QStringLiteral("certa1")), {}, hoje);
    criaUsuario(QStringLiteral("semsenha"), QString());
    struct Case {
        const char* name;
        QString login;
        QString senha;
        QString mensagem;
    };
    const Case cases[] = {
            {"unknown user", QStringLiteral("pedro"), QStringLiteral("x"),
             QStringLiteral("USUÁRIO 'PEDRO' NÃO CADASTRADO!")},
            {"inactive since today", QStringLiteral("jose"), QStringLiteral("certa1"),
             QStringLiteral("USUÁRIO 'JOSE' DESATIVADO A PARTIR DO DIA 10/03/2026\r\rSem premissão "
                            "para acessar o programa.")},
            {"wrong password", QStringLiteral("maria"), QStringLiteral("errada"),
             QStringLiteral("Senha incorreta! Tente novamente.")},
            {"no digest stored", QStringLiteral("semsenha"), QStringLiteral("qualquer"),
             QStringLiteral("Senha incorreta! Tente novamente.")},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the count of one below means this refusal spoke once and the
        // text at index 0 is its own.
        dialogs->messages.clear();
        dialogs->answer(mrOk);
        EXPECT_FALSE(Local->Fazer_Login(c.login, c.senha)) << c.name;
        EXPECT_FALSE(Local->Logado) << c.name;
        ASSERT_EQ(dialogs->messages.size(), 1u) << c.name;
        EXPECT_EQ(dialogs->messages[0].text, c.mensagem) << c.name;
        EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Error) << c.name;
    }
    // An empty login or password is refused without a word.
    EXPECT_FALSE(Local->Fazer_Login(QString(), QStringLiteral("x")));
    EXPECT_FALSE(Local->Fazer_Login(QStringLiteral("maria"), QString()));
}

TEST_F(LoginTest, ADatabaseWithoutUsersSaysSo) {
    // An empty user table has a message of its own, distinct from the "NÃO CADASTRADO" one an
    // unknown login gets when other users exist.
    dialogs->answer(mrOk, QStringLiteral("AINDA NÃO EXISTEM USUÁRIOS CADASTRADOS NO SISTEMA!"));
    EXPECT_FALSE(Local->Fazer_Login(QStringLiteral("admin"), QStringLiteral("x")));
}

TEST_F(LoginTest, AnArgon2idUserLogsInAndTheUserFieldsAreFilled) {
    setClock(agora);
    // The expiry is midnight of tomorrow, the nearest date that does not yet force a change.
    // ARefusedForcedChangeEndsTheProgram uses midnight of today, which already does.
    const int id = criaUsuario(QStringLiteral("maria"), Senha::GeraDigest(QStringLiteral("certa1")),
                               QDateTime(agora.date().addDays(1), QTime(0, 0)));
    daOperacoes(id, {100000001});
    // Typed in capitals although the user was created as "maria"; the other tests log in with
    // small letters, so the case of the login does not matter.
    EXPECT_TRUE(Local->Fazer_Login(QStringLiteral("MARIA"), QStringLiteral("certa1")));
    EXPECT_TRUE(Local->Logado);
    EXPECT_EQ(Local->idUsuario, id);
    EXPECT_EQ(Local->Nome, QStringLiteral("MARIA DA SILVA"));
    EXPECT_EQ(Local->idLoja, idLoja);
    EXPECT_EQ(Local->nmLoja, QStringLiteral("LOJA CENTRO"));
    EXPECT_EQ(Local->cdCNPJL, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(Local->dtServidor, agora);
    EXPECT_DOUBLE_EQ(Local->prcDesconto, 12.5);
    EXPECT_EQ(Local->nmLogin, QStringLiteral("MARIA"));
    EXPECT_EQ(database::UsuarioConectado(conn()), QStringLiteral("MARIA"))
            << "the session's acting login for the audit";
}

TEST_F(LoginTest, AnOldMd5DigestIsAcceptedOnceAndReplaced) {
    const QDateTime vencimento(agora.date().addMonths(3), QTime(0, 0));
    setClock(agora);
    // The hex is put in small letters here, while the accented-password test stores it just as
    // MD5Hex returns it; both must match.
    const int id = criaUsuario(QStringLiteral("maria"),
                               Senha::MD5Hex(QStringLiteral("antiga1")).toLower(), vencimento);
    EXPECT_TRUE(Local->Fazer_Login(QStringLiteral("maria"), QStringLiteral("antiga1")));
    const QString novo = digestDe(id);
    // The login is the moment when the typed password is at hand, so the new digest can be made
    // from it without asking the user anything.
    EXPECT_TRUE(novo.startsWith(QLatin1String("$argon2id$"))) << novo.toStdString();
    EXPECT_EQ(Senha::Verifica(QStringLiteral("antiga1"), novo), Senha::Resultado::Confere);
    EXPECT_EQ(vencimentoDe(id), vencimento.date()) << "the expiry stays as it was";
    // The second login goes through the new digest. Argon2 digests include a salt, so a rewrite
    // with a fresh one would change the stored text even for the same password, and the comparison
    // below would show it.
    EXPECT_TRUE(Local->Fazer_Login(QStringLiteral("maria"), QStringLiteral("antiga1")));
    EXPECT_EQ(digestDe(id), novo) << "a current digest is not rewritten";
}

// The old digest turned every accented letter into "?": a password typed with
// another accent matches too. Such a login gets in, as it always did, but must
// choose a new password at once, and the owner's digest is never replaced by
// the text that was typed.
TEST_F(LoginTest, AnAccentedPasswordOnAnOldDigestKeepsItAndMustBeChanged) {
    const QDateTime vencimento(agora.date().addMonths(3), QTime(0, 0));
    setClock(agora);
    // "Óculos1" and "Áculos1" both become "?culos1" before hashing, so they share one old digest
    // and the login cannot tell which was typed.
    const QString antigo = Senha::MD5Hex(QStringLiteral("Óculos1"));
    const int id = criaUsuario(QStringLiteral("maria"), antigo, vencimento);

    // The three answers follow the road of a forced change given up: the warning, the form closed
    // with Cancel, then the notice that access is denied.
    dialogs->answer(mrOk, QStringLiteral("ATENÇÃO! SUA SENHA PRECISA SER ALTERADA!"));
    dialogs->onModal(QStringLiteral("TfrmAlteraSenha"), [](QDialog&) { return int(mrCancel); });
    dialogs->answer(
            mrOk,
            QStringLiteral(
                    "Como a senha não foi alterada, o acesso ao sistema não será permitido."));
    // The password matched the old digest, yet the result is false: the login counts as done once
    // the forced change has gone through, not before.
    EXPECT_FALSE(Local->Fazer_Login(QStringLiteral("maria"), QStringLiteral("Áculos1")));
    EXPECT_FALSE(Local->Logado);
    EXPECT_TRUE(Local->AplicacaoEncerrada());
    EXPECT_EQ(digestDe(id), antigo) << "the owner's digest stays";
    EXPECT_EQ(vencimentoDe(id), vencimento.date());

    // The owner still gets in with the real password, and the change replaces the digest.
    dialogs->answer(mrOk, QStringLiteral("ATENÇÃO! SUA SENHA PRECISA SER ALTERADA!"));
    // The form is given the real current password, and the stored digest becomes that of
    // "lentes22". The check further down shows the gain: the other accent, which matched the old
    // digest, no longer matches.
    dialogs->onModal(QStringLiteral("TfrmAlteraSenha"),
                     trocaSenha(QStringLiteral("Óculos1"), QStringLiteral("lentes22")));
    dialogs->answer(mrOk, QStringLiteral("A sua senha foi alterada com sucesso!"));
    EXPECT_TRUE(Local->Fazer_Login(QStringLiteral("maria"), QStringLiteral("Óculos1")));
    EXPECT_TRUE(Local->Logado);
    EXPECT_EQ(Senha::Verifica(QStringLiteral("lentes22"), digestDe(id)), Senha::Resultado::Confere);
    EXPECT_EQ(Senha::Verifica(QStringLiteral("Áculos1"), digestDe(id)),
              Senha::Resultado::NaoConfere);
}

TEST_F(LoginTest, AnExpiredPasswordMustBeChangedAndTheNewExpiryCountsFromToday) {
    setClock(agora);
    // Expired more than a year ago: twelve months from the old expiry would
    // still lie in the past.
    const int id =
            criaUsuario(QStringLiteral("maria"), Senha::GeraDigest(QStringLiteral("velha12")),
                        QDateTime(agora.date().addMonths(-15), QTime(0, 0)));
    // An expired password has a different warning from the one shown for an accented old digest,
    // though both lead to the same change form.
    dialogs->answer(mrOk, QStringLiteral("ATENÇÃO! SUA SENHA EXPIROU!"));
    dialogs->onModal(QStringLiteral("TfrmAlteraSenha"),
                     trocaSenha(QStringLiteral("velha12"), QStringLiteral("nova123")));
    dialogs->answer(mrOk, QStringLiteral("A sua senha foi alterada com sucesso!"));
    // The login is made with the old password and still succeeds: the change happens inside this
    // same call, and the user does not have to log in again with the new one.
    EXPECT_TRUE(Local->Fazer_Login(QStringLiteral("maria"), QStringLiteral("velha12")));
    // Twelve months from 10/03/2026 give 10/03/2027. Counted from the old expiry, 10/12/2024, they
    // would give 10/12/2025, and the user would be asked to change again at the next login.
    EXPECT_EQ(vencimentoDe(id), agora.date().addMonths(12));
    EXPECT_EQ(Senha::Verifica(QStringLiteral("nova123"), digestDe(id)), Senha::Resultado::Confere);
    EXPECT_FALSE(Local->AplicacaoEncerrada());
}

TEST_F(LoginTest, ARefusedForcedChangeEndsTheProgram) {
    setClock(agora);
    // A password whose expiry is today is already expired: the date marks the first day it no
    // longer serves.
    criaUsuario(QStringLiteral("maria"), Senha::GeraDigest(QStringLiteral("velha12")),
                QDateTime(agora.date(), QTime(0, 0)));
    dialogs->answer(mrOk, QStringLiteral("SUA SENHA EXPIROU"));
    dialogs->onModal(QStringLiteral("TfrmAlteraSenha"), [](QDialog&) { return int(mrCancel); });
    dialogs->answer(
            mrOk,
            QStringLiteral(
                    "Como a senha não foi alterada, o acesso ao sistema não será permitido."));
    EXPECT_FALSE(Local->Fazer_Login(QStringLiteral("maria"), QStringLiteral("velha12")));
    EXPECT_TRUE(Local->AplicacaoEncerrada());
}

// Each case breaks one check and the one after it, so the message shows which
// of the two runs first; the last check is also broken alone.
TEST_F(LoginTest, PasswordChangeChecksInOrder) {
    // A current password shorter than the minimum, so "same as the current
    // one" and "too short" can both be broken at once.
    const int id = criaUsuario(QStringLiteral("maria"), Senha::GeraDigest(QStringLiteral("a1b2")));
    // No login runs in this test, so the user whose password is being changed is set by hand; the
    // form has no field for it.
    Local->idUsuario = id;
    struct Case {
        const char* name;
        QString atual, nova, repetida;
        int nivelExigido;
        QString mensagem;
    };
    // The current password "a1b2" has four characters, under the minimum of six. In the row that
    // repeats it as the new one, both rules are broken and the message names the equality. "abc"
    // with level 2 breaks length and complexity and the message names the length, while "abcdefg"
    // has seven characters and so reaches the complexity check.
    const Case cases[] = {
            {"no current password, which is also wrong",
             {},
             QStringLiteral("nova12"),
             QStringLiteral("nova12"),
             1,
             QStringLiteral("Você deve digitar a senha atual!")},
            {"wrong current password and no new one",
             QStringLiteral("outra1"),
             {},
             {},
             1,
             QStringLiteral("A senha atual está incorreta!")},
            {"no new password and a repetition that differs",
             QStringLiteral("a1b2"),
             {},
             QStringLiteral("nova12"),
             1,
             QStringLiteral("Você deve digitar a nova senha!")},
            {"repetition differs from a new password equal to the current one",
             QStringLiteral("a1b2"), QStringLiteral("a1b2"), QStringLiteral("a1b3"), 1,
             QStringLiteral("As Novas Senhas que foram digitadas estão diferentes!")},
            {"same as the current one and too short", QStringLiteral("a1b2"),
             QStringLiteral("a1b2"), QStringLiteral("a1b2"), 1,
             QStringLiteral("A Nova Senha não pode ser igual à senha atual.")},
            {"too short and too simple", QStringLiteral("a1b2"), QStringLiteral("abc"),
             QStringLiteral("abc"), 2,
             QStringLiteral("ERRO: A senha deve conter no mínimo 6 caracteres.")},
            {"too simple", QStringLiteral("a1b2"), QStringLiteral("abcdefg"),
             QStringLiteral("abcdefg"), 2,
             QStringLiteral("A senha deve ter no mínimo o nível MÉDIO de complexidade. Foi "
                            "digitada uma senha de nível FÁCIL.")},
    };
    for (const auto& c : cases) {
        TfrmAlteraSenha f;
        // Level 1 accepts an easy password and level 2 asks for at least MÉDIO, so the rows that
        // use 2 are those where complexity is also broken.
        f.NivelComplexidadeExigido = c.nivelExigido;
        f.EdtSenhaAtual->setText(c.atual);
        f.EdtSenhaNova->setText(c.nova);
        f.EdtSenhaNova2->setText(c.repetida);
        dialogs->messages.clear();
        dialogs->answer(mrOk, c.mensagem);
        f.btnOKClick();
        // A QDialog starts with result 0, and accepting or closing it would set another value. The
        // form is never shown here, so this stands for "still open".
        EXPECT_EQ(f.result(), 0) << c.name << ": the form stays open";
        ASSERT_EQ(dialogs->messages.size(), 1u) << c.name;
        EXPECT_EQ(dialogs->messages.back().text, c.mensagem) << c.name;
    }
    // After all the refusals the stored digest still matches the first password: a failed check
    // writes nothing.
    EXPECT_EQ(Senha::Verifica(QStringLiteral("a1b2"), digestDe(id)), Senha::Resultado::Confere);
}

TEST_F(LoginTest, TwoVoluntaryChangesAskForThePasswordOfTheFirstAndKeepTheExpiry) {
    const QDateTime vencimento(QDate(2027, 1, 31), QTime(0, 0));
    const int id = criaUsuario(QStringLiteral("maria"), Senha::GeraDigest(QStringLiteral("atual1")),
                               vencimento);
    Local->idUsuario = id;
    // The second round gives as current password the new one of the first. It passes if the form
    // checks against what the database holds now, and fails if it compares with a digest kept from
    // before.
    for (const auto& [atual, nova] :
         {std::pair{QStringLiteral("atual1"), QStringLiteral("segunda2")},
          std::pair{QStringLiteral("segunda2"), QStringLiteral("terceira3")}}) {
        TfrmAlteraSenha f;
        // A voluntary change leaves the expiry at 31/01/2027, as checked at the end, where the
        // forced change of an expired password moves it twelve months on from today.
        f.AlteracaoObrigatoria = false;
        dialogs->onModal(QStringLiteral("TfrmAlteraSenha"), trocaSenha(atual, nova));
        dialogs->answer(mrOk, QStringLiteral("A sua senha foi alterada com sucesso!"));
        EXPECT_EQ(Local->ShowModal(f), mrOk);
    }
    EXPECT_EQ(Senha::Verifica(QStringLiteral("terceira3"), digestDe(id)),
              Senha::Resultado::Confere);
    EXPECT_EQ(vencimentoDe(id), vencimento.date());
}

// ---------------------------------------------------------------- login form

class LoginFormTest : public LoginTest {
protected:
    // The form writes the main connection as "dbComercial"; a test database
    // has a name of its own.
    void usaBancoDeTeste(const QString& banco) {
        // Call this after the form is built, since building it writes the main connection, and
        // before FormActivate, which connects. The name has to be read from Local->DataBase before
        // the form exists.
        if (Local->ConexaoPrincipal) Local->ConexaoPrincipal->Database = banco;
    }
    QString servidorRuim() const {
        // An unreachable place of the kind the engine under test expects: a server address for
        // PostgreSQL, a file in a missing folder for the embedded database.
        return TestDatabase::isPostgres() ? QStringLiteral("127.0.0.1,1")
                                          : QStringLiteral("/nao-existe/ivelo/x.sqlite");
    }
};

TEST_F(LoginFormTest, FallsBackToTheSecondaryServer) {
    // The good server and database are copied before Local->Servidor is replaced, because they are
    // what the secondary connection must end up with.
    const QString bom = Local->Servidor;
    const QString banco = Local->DataBase;
    Local->Ini->WriteString(QStringLiteral("Conexao.Secundaria"), QStringLiteral("Servidor"), bom);
    Local->Ini->WriteString(QStringLiteral("Conexao.Secundaria"), QStringLiteral("Database"),
                            banco);
    // Replaced before the form is built: its constructor writes the current server to the
    // "Conexao.Principal" section, which the next check reads back.
    Local->Servidor = servidorRuim();
    TfrmLogin frm;
    EXPECT_EQ(
            Local->Ini->ReadString(QStringLiteral("Conexao.Principal"), QStringLiteral("Servidor")),
            servidorRuim());
    EXPECT_FALSE(frm.cmbConexao->isVisibleTo(&frm)) << "no test connection: no chooser";
    // One error is expected, for the main server. The secondary one then connects, and
    // Local->Servidor and Local->Conexao move to it.
    dialogs->answer(mrOk, QStringLiteral("Erro: "));
    frm.FormActivate();
    EXPECT_EQ(Local->Servidor, bom);
    EXPECT_EQ(Local->Conexao, Local->ConexaoSecundaria.get());
    EXPECT_TRUE(DM->ADOConnection1->Connected());
    EXPECT_TRUE(frm.edtLogin->isVisibleTo(&frm));
    EXPECT_EQ(frm.lblMensagens->text(),
              QStringLiteral("Digite seu login e senha para acessar o sistema."));
}

TEST_F(LoginFormTest, NoServerReachableEndsTheProgram) {
    Local->Servidor = servidorRuim();
    TfrmLogin frm;
    // The scripted text is the beginning of the message; the full text, which depends on the
    // driver, is examined at the end of the test.
    dialogs->answer(mrOk, QStringLiteral("Erro: "));
    dialogs->answer(mrOk, QStringLiteral("ERRO: Não foi possível conectar ao banco de dados.\r\rA "
                                         "aplicação será encerrada!"));
    frm.FormActivate();
    EXPECT_TRUE(Local->AplicacaoEncerrada());
    EXPECT_FALSE(frm.FecharComOK);
    // The error names its class and says what went wrong.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    const QString prefixo = QStringLiteral("Erro: EDatabaseError.\r\r");
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(prefixo))
            << dialogs->messages[0].text.toStdString();
    // Trimming drops the two line ends of the prefix, so the message passes when some text follows
    // the class name, and not when only blank lines do.
    EXPECT_GT(dialogs->messages[0].text.trimmed().size(), prefixo.trimmed().size())
            << dialogs->messages[0].text.toStdString();
}

// An old Config.ini in the Windows code page and a home folder whose name that
// code page cannot hold: the server written at the start must read back as the
// same path, or no start ever finds the database again.
TEST_F(LoginFormTest, AServerPathTheCodePageCannotHoldStillConnects) {
    // A PostgreSQL server is given by address, so a folder name never enters its settings.
    if (TestDatabase::isPostgres()) GTEST_SKIP() << "only the embedded database is a path";
    {
        // The inner block closes the file before it is read again, so the new IniFile below finds
        // the complete contents.
        QFile f(Local->Ini->FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QStringEncoder ansi("windows-1252");
        f.write(ansi(QStringLiteral("[KOV]\r\nCaminhoSalvarTextoSQL=C:\\Relatórios\r\n")));
    }
    // A new object on the same file makes the settings start from the old encoding, as a start of
    // the program would.
    Local->Ini = std::make_unique<IniFile>(Local->Ini->FileName());
    QTemporaryDir pasta;
    const QFileInfo arquivo(Local->Servidor);
    const QString casa = pasta.filePath(QStringLiteral("Łukasz Żółć"));
    // The link gives the folder of the test database a second name, so the same file can be
    // reached through a path with letters such as "Ł" that windows-1252 does not have.
    ASSERT_TRUE(QFile::link(arquivo.absolutePath(), casa));
    const QString servidor = casa + QLatin1Char('/') + arquivo.fileName();
    Local->Servidor = servidor;
    TfrmLogin frm;
    frm.FormActivate();
    EXPECT_EQ(Local->Servidor, servidor);
    EXPECT_TRUE(DM->ADOConnection1->Connected());
    EXPECT_TRUE(frm.edtLogin->isVisibleTo(&frm));
    // The old entry must survive too: writing a server the code page cannot hold must not spoil
    // the "ó" that was already stored in it.
    EXPECT_EQ(
            Local->Ini->ReadString(QStringLiteral("KOV"), QStringLiteral("CaminhoSalvarTextoSQL")),
            QStringLiteral("C:\\Relatórios"));
}

TEST_F(LoginFormTest, TheTestConnectionIsChosenByName) {
    // The section is filled before the form is built, because its presence puts the second entry
    // in the chooser. Without it, as in the fallback test, the chooser stays hidden.
    Local->Ini->WriteString(QStringLiteral("Conexao.Teste"), QStringLiteral("Servidor"),
                            Local->Servidor);
    Local->Ini->WriteString(QStringLiteral("Conexao.Teste"), QStringLiteral("Database"),
                            Local->DataBase);
    const QString bom = Local->Servidor;
    // With the main server out of reach, ending up on the good one shows that the chosen
    // connection was used.
    Local->Servidor = servidorRuim();
    TfrmLogin frm;
    ASSERT_EQ(frm.cmbConexao->count(), 2);
    // The index is looked up by its text, so the test does not depend on the order of the entries.
    frm.SRV = frm.cmbConexao->findText(QStringLiteral("Teste"));
    frm.FormActivate();
    EXPECT_EQ(Local->Conexao, Local->ConexaoDeTeste.get());
    EXPECT_EQ(Local->Servidor, bom);
    EXPECT_TRUE(frm.cmbConexao->isVisibleTo(&frm));
}

TEST_F(LoginFormTest, AutomaticLoginWithAWrongPasswordFallsBackToTheFields) {
    setClock(agora);
    criaUsuario(QStringLiteral("maria"), Senha::GeraDigest(QStringLiteral("certa1")));
    const QString banco = Local->DataBase;
    TfrmLogin frm;
    usaBancoDeTeste(banco);
    frm.L = QStringLiteral("maria");
    frm.S = QStringLiteral("errada");
    dialogs->answer(mrOk, QStringLiteral("Senha incorreta! Tente novamente."));
    frm.FormActivate();
    EXPECT_FALSE(frm.FecharComOK);
    EXPECT_TRUE(frm.edtSenha->isVisibleTo(&frm));
    EXPECT_EQ(frm.edtLogin->text(), QStringLiteral("maria"));
    // The typed password is used now, not the one of the command line.
    frm.edtSenha->setText(QStringLiteral("certa1"));
    // Return in the password field submits the form, the same as a user would do after typing.
    QTest::keyClick(frm.edtSenha, Qt::Key_Return);
    EXPECT_TRUE(frm.FecharComOK);
    EXPECT_TRUE(frm.edtSenha->text().isEmpty()) << "the password is not kept";
    // A login through the form also records an access, and idUltimoAcesso is the key of that row.
    // The query below finds the row by it and checks that it carries the user's shop.
    EXPECT_GT(Local->idUltimoAcesso, 0);
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT idLoja FROM segHistoricoAcesso WHERE idHistoricoAcesso = :h"),
                     {{QStringLiteral("h"), Local->idUltimoAcesso}})
                      .toInt(),
              idLoja);
}

TEST_F(LoginFormTest, OnlyALoginOnTheCommandLineFillsTheFieldWithoutLoggingIn) {
    criaUsuario(QStringLiteral("maria"), Senha::GeraDigest(QStringLiteral("certa1")));
    const QString banco = Local->DataBase;
    TfrmLogin frm;
    usaBancoDeTeste(banco);
    frm.L = QStringLiteral("maria");
    frm.FormActivate();
    // With no password there is nothing to try, so the form stays open, shows the login already
    // filled in and waits for the password.
    EXPECT_FALSE(frm.FecharComOK);
    EXPECT_EQ(frm.edtLogin->text(), QStringLiteral("maria"));
    EXPECT_TRUE(frm.edtSenha->isVisibleTo(&frm));
}

// At start-up the login shows before any main window exists: the window is
// built for a user who got in, and never for one who gave up.
TEST_F(LoginFormTest, StartUpBuildsTheMainWindowOnlyAfterTheLogin) {
    setClock(agora);
    criaUsuario(QStringLiteral("maria"), Senha::GeraDigest(QStringLiteral("certa1")));
    const QString banco = Local->DataBase;
    int construidas = 0;
    // Counts the windows as it builds them, so the test can tell when Inicia asks for one and when
    // it does not.
    const auto cria = [&] {
        ++construidas;
        return std::make_unique<TfrmPrincipalPai>();
    };
    dialogs->onEveryModal(QStringLiteral("TfrmBoasVindas"), [](QDialog&) { return int(mrOk); });
    bool semJanela = false;
    dialogs->onModal(QStringLiteral("TfrmLogin"), [&](QDialog& d) {
        // Taken down while the login is open, the one moment when the absence of a window can be
        // seen, and asserted after Inicia returns.
        semJanela = construidas == 0 && !Local->JanelaPrincipal;
        auto& login = dynamic_cast<TfrmLogin&>(d);
        // Done inside the script because Inicia builds the login form itself, so the test has no
        // earlier chance to restore the database name.
        usaBancoDeTeste(banco);
        login.FormActivate();
        return login.result();
    });
    // The two arguments make the login automatic: FormActivate logs in without typed fields, and
    // its result tells Inicia to go on to the window.
    const std::unique_ptr<TfrmPrincipalPai> w = TfrmPrincipalPai::Inicia(
            {QStringLiteral("Login=maria"), QStringLiteral("Senha=certa1")}, cria);
    EXPECT_TRUE(semJanela) << "the login showed before the main window was built";
    ASSERT_TRUE(w);
    EXPECT_EQ(construidas, 1);
    EXPECT_EQ(Local->JanelaPrincipal, w.get());
    EXPECT_EQ(w->lblUsuario->text(), QStringLiteral("MARIA"));
    EXPECT_FALSE(Local->AplicacaoEncerrada());

    // The second start is given up at the login. The factory must not run, so the counter stays at
    // 1 and Inicia returns null. It comes last because it marks the application as ended, which
    // the check above requires to be false.
    dialogs->onModal(QStringLiteral("TfrmLogin"), [](QDialog&) { return int(mrCancel); });
    EXPECT_EQ(TfrmPrincipalPai::Inicia({}, cria), nullptr);
    EXPECT_EQ(construidas, 1) << "no window for a login given up";
    EXPECT_TRUE(Local->AplicacaoEncerrada());
}
