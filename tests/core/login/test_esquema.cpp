// The login compares the database's schema with the one the program carries:
// a database a newer release upgraded is refused, naming both versions; one
// still at an older schema is refused with the command that upgrades it, or
// upgraded from the login by a user who administers versions.
#include "LoginFixture.h"
#include "core/Seguranca.h"
#include "core/ufrmLogin.h"
#include "database/Migrations.h"
#include "database/Release.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Encerrado = u"\r\rEste aplicativo será encerrado."_s;

// The program's migrations but its newest: a database one upgrade behind.
QList<database::Migration> semAUltima() {
    QList<database::Migration> m = database::builtInMigrations();
    m.removeLast();
    return m;
}

int esquemaDoPrograma() { return database::builtInMigrations().last().version; }

} // namespace

class EsquemaTest : public LoginTest {
protected:
    // The form writes the main connection as "dbComercial"; a test database
    // has a name of its own.
    void abre(TfrmLogin& frm) {
        const QString banco = Local->DataBase;
        if (Local->ConexaoPrincipal) Local->ConexaoPrincipal->Database = banco;
        frm.FormActivate();
    }
    void entra(TfrmLogin& frm, const QString& login, const QString& senha) {
        frm.edtLogin->setText(login);
        frm.edtSenha->setText(senha);
        QTest::keyClick(frm.edtSenha, Qt::Key_Return);
    }
};

// A program at schema N facing a database at N+1, which a newer release
// upgraded: it says which release that was and ends before anyone logs in.
TEST_F(EsquemaTest, ADatabaseANewerReleaseUpgradedIsRefusedNamingBothVersions) {
    criaUsuario(u"maria"_s, Senha::GeraDigest(u"certa1"_s));
    const int n = esquemaDoPrograma();
    exec(u"INSERT INTO ivelo_schema_version (version, name, applied_at, release_number) "
         "VALUES (:v, 'futura', '2026-07-01T08:00:00', '9.0.0.0')"_s,
         {{u"v"_s, n + 1}});
    TfrmLogin frm;
    dialogs->answer(mrOk);
    abre(frm);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              u"O banco de dados está no esquema %1, gravado pela versão 9.0.0.0 do programa, "
              "mais novo que o que esta versão (2.0.8.8) conhece (esquema %2).\r\r"
              "Instale a versão 9.0.0.0 do programa, ou uma mais nova, para continuar."_s.arg(n + 1)
                              .arg(n) +
                      Encerrado);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Error);
    EXPECT_TRUE(Local->AplicacaoEncerrada());
    EXPECT_FALSE(frm.FecharComOK);
    EXPECT_FALSE(frm.edtLogin->isVisibleTo(&frm));
    EXPECT_FALSE(Local->Logado);
}

// A database at N-1, one migration behind the program: who logs in decides.
struct CasoAntigo {
    const char* nome;
    bool administra; // holds the operation that administers versions
    const char* senha;
    int resposta; // to the upgrade question; 0: none is asked
    bool atualiza, entra, encerra;
};

class EsquemaAntigoTest : public EsquemaTest, public ::testing::WithParamInterface<CasoAntigo> {
protected:
    db::ConnectionSettings novoBanco() override { return TestDatabase::createAt(semAUltima()); }
};

TEST_P(EsquemaAntigoTest, AnOlderDatabaseIsUpgradedOnlyByWhoAdministersVersions) {
    const CasoAntigo& k = GetParam();
    setClock(agora);
    const int id = criaUsuario(u"maria"_s, Senha::GeraDigest(u"certa1"_s));
    if (k.administra) daOperacoes(id, {Seguranca::OperacaoSistemasEVersoes});
    const int n = esquemaDoPrograma();
    const database::SchemaState antes = database::schemaState(conn());
    ASSERT_TRUE(antes.older());
    const QString descricao =
            u"O banco de dados está no esquema %1 (versão %2 do programa) e esta versão "
            "(2.0.8.8) precisa do esquema %3: falta 1 etapa de atualização.\r\r"
            "O banco de dados é atualizado com o comando \"ivelo --init-db\", com o programa "
            "fechado em todos os outros terminais."_s.arg(antes.databaseSchema)
                    .arg(database::programRelease())
                    .arg(n);

    TfrmLogin frm;
    abre(frm);
    EXPECT_TRUE(dialogs->messages.empty()) << "nothing is said before someone logs in";
    ASSERT_TRUE(frm.edtLogin->isVisibleTo(&frm));
    if (QString::fromLatin1(k.senha) != u"certa1"_s) {
        dialogs->answer(mrOk, u"Senha incorreta! Tente novamente."_s);
    } else if (!k.administra) {
        dialogs->answer(mrOk, descricao + u"\r\rPeça a atualização ao administrador do sistema."_s +
                                      Encerrado);
    } else {
        dialogs->answer(k.resposta, descricao + u"\r\rO seu usuário pode atualizá-lo agora. "
                                                "Antes, feche o programa em todos os outros "
                                                "terminais"_s);
        if (k.atualiza)
            dialogs->answer(
                    mrOk, u"Banco de dados atualizado para o esquema %1 (versão %2)."_s.arg(n).arg(
                                  database::programRelease()));
    }
    entra(frm, u"maria"_s, QString::fromLatin1(k.senha));
    dialogs->verifyConsumed();
    EXPECT_EQ(frm.FecharComOK, k.entra);
    EXPECT_EQ(Local->Logado, k.entra);
    EXPECT_EQ(Local->AplicacaoEncerrada(), k.encerra);
    EXPECT_EQ(database::schemaState(conn()).older(), !k.atualiza);
    if (!k.entra && !k.encerra) EXPECT_TRUE(frm.edtSenha->isVisibleTo(&frm));
}

std::string nomeDoCaso(const ::testing::TestParamInfo<CasoAntigo>& i) {
    static const char* nomes[] = {"NaoAdministra", "SenhaErrada", "NaoAtualiza", "Atualiza"};
    return nomes[i.index];
}

INSTANTIATE_TEST_SUITE_P(Casos, EsquemaAntigoTest,
                         ::testing::Values(CasoAntigo{"a user who does not administer versions",
                                                      false, "certa1", 0, false, false, true},
                                           CasoAntigo{"a wrong password", true, "errada", 0, false,
                                                      false, false},
                                           CasoAntigo{"the administrator does not upgrade", true,
                                                      "certa1", mrNo, false, false, true},
                                           CasoAntigo{"the administrator upgrades and logs in",
                                                      true, "certa1", mrYes, true, true, false}),
                         nomeDoCaso);

// A database nobody created the schema of is refused with the command that creates it.
class EsquemaVazioTest : public EsquemaTest {
protected:
    db::ConnectionSettings novoBanco() override { return TestDatabase::createEmpty(); }
    // Nothing to write into: only the fixture's own settings file.
    void SetUp() override {
        IveloTest::SetUp();
        QFile::remove(Local->Ini->FileName());
        Local->Ini = std::make_unique<IniFile>(Local->Ini->FileName());
    }
};

TEST_F(EsquemaVazioTest, ADatabaseWithoutTheSchemaIsRefusedWithTheCommandThatCreatesIt) {
    TfrmLogin frm;
    dialogs->answer(mrOk, u"O banco de dados ainda não tem as tabelas do programa.\r\r"
                          "Crie-as com o comando \"ivelo --init-db\"."_s +
                                  Encerrado);
    abre(frm);
    EXPECT_TRUE(Local->AplicacaoEncerrada());
    EXPECT_FALSE(frm.edtLogin->isVisibleTo(&frm));
}
