/*
 * Tests the connection layer that the forms use through Local: parsing of version and server
 * texts, single-value reads, updates guarded by a row count, and what happens when the connection
 * drops. The first two tests call static functions and need no database; the others use the
 * fixture's database, clock and recorded dialogs. For a lost connection they cut the session for
 * real, let AbreConexao open the reconnect dialog and act inside it. Branches on isPostgres are
 * there because a server session is ended from another session, while the embedded database is
 * just closed.
 */
#include "IveloTest.h"
#include "core/ufrmErro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(Versao, SplitsOnPointsSoTwoDigitPartsStayWhole) {
    struct Case {
        const char* name;
        QString versao;
        QStringList parts;
    };
    // The result has four parts, with "0" filled in at the end: "3.1" gives 3, 1, 0, 0.
    const Case cases[] = {
            {"one digit each", QStringLiteral("2.0.8.8"), {"2", "0", "8", "8"}},
            {"a part of ten", QStringLiteral("2.0.10.1"), {"2", "0", "10", "1"}},
            {"missing parts", QStringLiteral("3.1"), {"3", "1", "0", "0"}},
    };
    for (const auto& c : cases) EXPECT_EQ(TLocal::PartesVersao(c.versao), c.parts) << c.name;
}

TEST(ServerText, OnlyHostPortAndDatabaseComeFromConfig) {
    struct Case {
        const char* name;
        QString servidor;
        db::Engine engine;
        QString host;
        int port;
        QString file;
    };
    // The text after the comma is the port and the part from the backslash on is dropped, so
    // "db.loja.local\SQLEXPRESS,19800" leaves the host and 19800. A missing port, or one above
    // 65535 such as 99999, becomes 5432. Semicolons have no meaning here, so connection options
    // can't be slipped in through the host. A text that is a file path selects Sqlite.
    const Case cases[] = {
            {"host instance port",
             QStringLiteral("db.loja.local\\SQLEXPRESS,19800"),
             db::Engine::Postgres,
             QStringLiteral("db.loja.local"),
             19800,
             {}},
            {"host only",
             QStringLiteral("10.1.1.1"),
             db::Engine::Postgres,
             QStringLiteral("10.1.1.1"),
             5432,
             {}},
            {"semicolons stay in the host",
             QStringLiteral("h;user=postgres;sslmode=disable,5433"),
             db::Engine::Postgres,
             QStringLiteral("h;user=postgres;sslmode=disable"),
             5433,
             {}},
            {"bad port ignored",
             QStringLiteral("h,99999"),
             db::Engine::Postgres,
             QStringLiteral("h"),
             5432,
             {}},
            {"file path is embedded",
             QStringLiteral("/var/lib/ivelo/x.sqlite"),
             db::Engine::Sqlite,
             {},
             0,
             QStringLiteral("/var/lib/ivelo/x.sqlite")},
    };
    const QByteArray saved = qgetenv("IVELO_DATABASEUSER");
    // A known login makes the check on s.user independent of the machine the test runs on.
    qputenv("IVELO_DATABASEUSER", "ivelo");
    for (const auto& c : cases) {
        const db::ConnectionSettings s =
                TGeral::SettingsFor(c.servidor, QStringLiteral("dbComercial"));
        EXPECT_EQ(s.engine, c.engine) << c.name;
        // Host, port, database and user are compared for a server, the file for an embedded
        // database.
        if (c.engine == db::Engine::Postgres) {
            EXPECT_EQ(s.host, c.host) << c.name;
            EXPECT_EQ(s.port, c.port) << c.name;
            EXPECT_EQ(s.database, QStringLiteral("dbComercial")) << c.name;
            EXPECT_EQ(s.user, QStringLiteral("ivelo"))
                    << c.name << ": the login never comes from the server text";
        } else {
            EXPECT_EQ(s.file, c.file) << c.name;
        }
    }
    qputenv("IVELO_DATABASEUSER", saved);
}

class ConexaoTest : public IveloTest {};

TEST_F(ConexaoTest, VolteReturnsNullOrTheDefaultWhenThereIsNoRow) {
    EXPECT_TRUE(Local->Volte(QStringLiteral("SELECT 1 AS x WHERE 1 = 0"), QStringLiteral("x"))
                        .isNull());
    EXPECT_EQ(Local->Volte(QStringLiteral("SELECT 1 AS x WHERE 1 = 0"), QStringLiteral("x"), 7)
                      .toInt(),
              7);
    // The column is asked for as X and found as x, so names match whatever their case. The bound
    // 41 gives 41 + 1 = 42.
    EXPECT_EQ(Local->Volte(QStringLiteral("SELECT :a + 1 AS x"), QStringLiteral("X"),
                           {{QStringLiteral("a"), 41}})
                      .toInt(),
              42);
    // A column the query doesn't have is an error even though a row exists; null and the default
    // are for a missing row.
    EXPECT_THROW(Local->Volte(QStringLiteral("SELECT 1 AS x"), QStringLiteral("y")), db::DbError);
}

TEST_F(ConexaoTest, DataServidorIsTheServerClock) {
    const QDateTime when(QDate(2026, 12, 16), QTime(9, 30, 0));
    // With the clock fixed the comparison can be exact; against a running clock the two values
    // would differ.
    setClock(when);
    EXPECT_EQ(Local->DataServidor(), when);
}

TEST_F(ConexaoTest, QueryCommitsOnlyWhenTheRowCountMatches) {
    exec(QStringLiteral("INSERT INTO tbgVenda (idStatusFinanceiro) VALUES (1)"));
    exec(QStringLiteral("INSERT INTO tbgVenda (idStatusFinanceiro) VALUES (1)"));
    // The update touches two rows while one is announced, so Query returns false and undoes it.
    // The count of 0 that follows proves the undo, and the same update announced as 2 is kept.
    EXPECT_FALSE(Local->Query(QStringLiteral("UPDATE tbgVenda SET idStatusFinanceiro = 3"), 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgVenda WHERE idStatusFinanceiro = 3"))
                      .toInt(),
              0);
    EXPECT_TRUE(Local->Query(QStringLiteral("UPDATE tbgVenda SET idStatusFinanceiro = 3"), 2));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgVenda WHERE idStatusFinanceiro = 3"))
                      .toInt(),
              2);
}

TEST_F(ConexaoTest, SyntaxErrorsReachTheCallerWithTheServerText) {
    db::Query q(DM->ADOConnection1);
    q.SQL.Add(QStringLiteral("SELECT FROM WHERE"));
    try {
        Local->AbreConexao(q);
        // Reached only when AbreConexao threw nothing; FAIL also leaves the test.
        FAIL() << "no error";
    } catch (const ivelo::Exception& e) {
        // Only this word is looked for, in either case, because the rest of the message depends on
        // the database engine.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("syntax"), Qt::CaseInsensitive))
                << e.Message().toStdString();
    }
    EXPECT_TRUE(dialogs->modalsShown.empty()) << "a syntax error is no reason to reconnect";
}

TEST_F(ConexaoTest, ALostConnectionWaitsInTheReconnectDialogAndTheQueryResumes) {
    int shown = 0;
    // The handler runs in place of the plain display of the form. It looks at the form first and
    // then calls exec, whose event loop lets the form reconnect. The cast relies on the class name
    // given here.
    dialogs->onModal(QStringLiteral("TfrmErro"), [&](QDialog& d) {
        ++shown;
        auto& frm = static_cast<TfrmErro&>(d);
        EXPECT_EQ(frm.Label2->text(), QStringLiteral("Sem Conexão"));
        EXPECT_FALSE(frm.flPermiteSair);
        return d.exec(); // reconnects by itself
    });
    if (TestDatabase::isPostgres()) {
        // Another session ends ours, as a server restart would.
        db::Connection killer;
        killer.setSettings(settings);
        killer.Open();
        // The number has to be asked through conn(), since pg_backend_pid answers for the session
        // that runs it; asked through killer, it would end killer itself.
        const QVariant pid = conn().scalar(QStringLiteral("SELECT pg_backend_pid()"));
        db::Params p;
        p.ParamByName(QStringLiteral("p")).Value = pid;
        killer.execute(QStringLiteral("SELECT pg_terminate_backend(:p)"), p);
    } else {
        conn().Close();
    }
    db::Query q(DM->ADOConnection1);
    q.SQL.Add(QStringLiteral("SELECT COUNT(*) AS n FROM finStatusFinanceiro"));
    Local->AbreConexao(q);
    // The result arrives in the same q after a single call, so the caller doesn't have to repeat
    // the query once the connection is back.
    EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), 4);
    EXPECT_EQ(shown, 1);
}

TEST_F(ConexaoTest, TheUserCanLeaveTheReconnectDialogAndNothingIsCommitted) {
    exec(QStringLiteral("INSERT INTO tbgVenda (idStatusFinanceiro) VALUES (1)"));
    const QString servidor = Local->Servidor;
    // The transaction is left open on purpose: the update below is still pending when the session
    // ends, and the end of the test checks that it was lost.
    conn().BeginTrans();
    exec(QStringLiteral("UPDATE tbgVenda SET idStatusFinanceiro = 3"));
    // The server becomes unreachable: every reconnect fails until the user leaves.
    Local->Servidor = QStringLiteral("127.0.0.1,1");
    if (TestDatabase::isPostgres()) {
        db::Connection killer;
        killer.setSettings(settings);
        killer.Open();
        db::Params p;
        // Read while the session is still alive; once it is ended there is nobody to ask.
        p.ParamByName(QStringLiteral("p")).Value =
                conn().scalar(QStringLiteral("SELECT pg_backend_pid()"));
        killer.execute(QStringLiteral("SELECT pg_terminate_backend(:p)"), p);
    } else {
        conn().Close();
    }
    dialogs->onModal(QStringLiteral("TfrmErro"), [](QDialog& d) {
        auto& frm = static_cast<TfrmErro&>(d);
        // exec blocks, so the click has to come from a timer that fires inside its event loop.
        // Passing the form as context cancels the timer if the form goes first. After 300 ms at
        // least one attempt must have been counted.
        QTimer::singleShot(300, &frm, [&frm] {
            EXPECT_GT(frm.Tentativas, 0);
            frm.btnSair->click();
        });
        return d.exec();
    });
    db::Query q(DM->ADOConnection1);
    q.SQL.Add(QStringLiteral("SELECT 1 AS n"));
    // Leaving the dialog reaches the caller as an exception, so code after AbreConexao doesn't go
    // on with a query that never opened.
    EXPECT_THROW(Local->AbreConexao(q), ivelo::Exception);
    // Back on the real server: the half-done update was not committed.
    Local->Servidor = servidor;
    QString erro;
    ASSERT_TRUE(Local->ConectaBD(erro));
    // The only row still holds 1 from the committed insert, not the 3 of the open transaction.
    EXPECT_EQ(scalar(QStringLiteral("SELECT idStatusFinanceiro FROM tbgVenda")).toInt(), 1);
}

TEST_F(ConexaoTest, StatusChangeIsRecordedAndOnlyOneMeansSuccess) {
    // Sale and duplicata share the id 10 on purpose: a change made in the wrong table would show
    // in the checks that follow.
    exec(QStringLiteral("INSERT INTO tbgVenda (idVenda, idStatusFinanceiro) VALUES (10, 1)"));
    exec(QStringLiteral(
            "INSERT INTO finDuplicata (idDuplicata, idStatusFinanceiro) VALUES (10, 1)"));
    EXPECT_TRUE(Local->AlteraStatusFinanceiro(3, 10, true));
    EXPECT_EQ(scalar(QStringLiteral("SELECT idStatusFinanceiro FROM tbgVenda WHERE idVenda = 10"))
                      .toInt(),
              3);
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT idStatusFinanceiro FROM finDuplicata WHERE idDuplicata = 10"))
                      .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmLoginConectado FROM finHistoricoStatusFinanceiro"))
                      .toString(),
              QStringLiteral("teste"));
    EXPECT_FALSE(Local->AlteraStatusFinanceiro(3, 999, true)) << "an unknown sale";
    // Id 10 exists in both tables, so status 9 is the only reason left for the refusal.
    EXPECT_FALSE(Local->AlteraStatusFinanceiro(9, 10, false)) << "an unknown status";
}

TEST_F(ConexaoTest, AccessHistoryRowIsClosedWithTheServerTime) {
    setClock(QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
    DM->spiAcesso.Parameters.Clear();
    DM->spiAcesso.ParamByName(QStringLiteral("@idUsuario")).Value = 1;
    DM->spiAcesso.ParamByName(QStringLiteral("@idLoja")).Value = 1;
    DM->spiAcesso.ParamByName(QStringLiteral("@dtInicioAcesso")).Value = Local->DataServidor();
    DM->spiAcesso.ExecProc();
    // The new row's id is an output parameter, there only after ExecProc. It is handed on through
    // Local because AtualizaHistoricoAcesso takes no argument.
    Local->idUltimoAcesso =
            DM->spiAcesso.ParamByName(QStringLiteral("@idHistoricoAcesso")).Value.toInt();
    ASSERT_GT(Local->idUltimoAcesso, 0);
    // Moving the clock makes the end time differ from the start, so a copied 08:00 would be
    // noticed.
    setClock(QDateTime(QDate(2026, 5, 1), QTime(18, 15)));
    Local->AtualizaHistoricoAcesso();
    db::Query q(DM->ADOConnection1);
    q.SQL.Add(QStringLiteral("SELECT dtInicioAcesso, dtFimAcesso FROM segHistoricoAcesso"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("dtFimAcesso")).AsDateTime(),
              QDateTime(QDate(2026, 5, 1), QTime(18, 15)));
}

TEST_F(ConexaoTest, SalvaTextoSQLWritesOnlyWhereAFolderIsConfigured) {
    QTemporaryDir dir;
    db::Query q(DM->ADOConnection1);
    q.SQL.Add(QStringLiteral("SELECT 1"));
    // Called before the setting exists. The same call is repeated after the folder is written to
    // the settings, so the folder is the only difference between them.
    Local->SalvaTextoSQL(q, QStringLiteral("consulta.sql"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "no folder, nothing written";
    Local->Ini->WriteString(QStringLiteral("KOV"), QStringLiteral("CaminhoSalvarTextoSQL"),
                            dir.path());
    Local->SalvaTextoSQL(q, QStringLiteral("consulta.sql"));
    // The file name given by the caller gets the prefix IVELO_, and dir.path() has no final slash,
    // so SalvaTextoSQL has to join folder and name correctly.
    QFile f(dir.filePath(QStringLiteral("IVELO_consulta.sql")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("SELECT 1"));
}

TEST_F(ConexaoTest, ProcessoExisteFindsThisProgram) {
    // The test looks for its own process, so no helper program has to be started.
    EXPECT_TRUE(Local->ProcessoExiste(QStringLiteral("TEST_CORE")));
    EXPECT_FALSE(Local->ProcessoExiste(QStringLiteral("nao-existe-ivelo.exe")));
}

TEST_F(ConexaoTest, WorkingFolderAndConfigLiveUnderLocalData) {
    // The final slash is part of the value: code such as the Config.ini check below appends file
    // names directly.
    EXPECT_TRUE(Local->PastaTemporaria.endsWith(QStringLiteral("/Corporativo/Ivelo/")));
    EXPECT_TRUE(QDir(Local->PastaTemporaria).exists());
    EXPECT_EQ(Local->Ini->FileName(), Local->PastaTemporaria + QStringLiteral("Config.ini"));
    // These two expectations name the current version, so a new version number has to be entered
    // here as well.
    EXPECT_EQ(Local->Versao, QStringLiteral("2.0.8.8"));
    EXPECT_EQ(Local->nnVersao3, QStringLiteral("8"));
}
