// The acting login of a session, as the database's audit of instalments reads it.
#include "IveloTest.h"
#include "TestDatabase.h"
#include "database/UsuarioConectado.h"

#include <functional>

namespace {

class Auditoria : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        idVenda = scalar(QStringLiteral(
                                 "INSERT INTO tbgVenda (cdVenda) VALUES (1001) RETURNING idVenda"))
                          .toInt();
    }
    int insereFatura(const QString& login, double valor) {
        db::Params p;
        p.ParamByName(QStringLiteral("v")).Value = idVenda;
        p.ParamByName(QStringLiteral("f")).Value = valor;
        database::ExecutaAuditado(conn(), login,
                                  QStringLiteral("INSERT INTO tbgFatura (idVenda, cdReferencia, "
                                                 "vlFatura) VALUES (:v, '01/01', :f)"),
                                  p);
        return scalar(QStringLiteral("SELECT MAX(idFatura) FROM tbgFatura")).toInt();
    }
    // The audit rows of an instalment, oldest first: login, operation, value.
    QStringList auditoria(int idFatura) {
        db::Params p;
        p.ParamByName(QStringLiteral("f")).Value = idFatura;
        const db::ResultSet r =
                conn().execute(QStringLiteral("SELECT COALESCE(nmUsuario, '(nenhum)'), cdOperacao, "
                                              "vlFatura, dsTipoFatura FROM segFaturaBAK "
                                              "WHERE idFatura = :f ORDER BY idFaturaBak"),
                               p);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringLiteral("%1 %2 %3 %4")
                            .arg(r.cell(i, 0).toString(), r.cell(i, 1).toString().trimmed(),
                                 QString::number(r.cell(i, 2).toDouble()), r.cell(i, 3).toString());
        return out;
    }
    int idVenda = 0;
};

TEST_F(Auditoria, EveryVersionOfAnInstalmentNamesTheLoginThatActed) {
    const int f = insereFatura(QStringLiteral("joana"), 100);
    db::Params p;
    p.ParamByName(QStringLiteral("f")).Value = f;
    database::ExecutaAuditado(
            conn(), QStringLiteral("pedro"),
            QStringLiteral("UPDATE tbgFatura SET vlFatura = 90 WHERE idFatura = :f"), p);
    EXPECT_EQ(auditoria(f), (QStringList{QStringLiteral("joana I 100 VENDA"),
                                         QStringLiteral("pedro A 90 VENDA")}));
}

TEST_F(Auditoria, WritesOfTheSessionCarryTheLoginDefinedAtLogin) {
    database::DefineUsuarioConectado(conn(), QStringLiteral("ana"));
    EXPECT_EQ(database::UsuarioConectado(conn()), QStringLiteral("ana"));
    // A write that does not go through the helper (a procedure's own) is audited too.
    exec(QStringLiteral("INSERT INTO tbgFatura (idVenda, vlFatura) VALUES (:v, 50)"),
         {{QStringLiteral("v"), idVenda}});
    const int f = scalar(QStringLiteral("SELECT MAX(idFatura) FROM tbgFatura")).toInt();
    EXPECT_EQ(auditoria(f), QStringList{QStringLiteral("ana I 50 VENDA")});
}

TEST_F(Auditoria, AWriteWithoutAnActingLoginIsStillAudited) {
    EXPECT_TRUE(database::UsuarioConectado(conn()).isEmpty());
    exec(QStringLiteral("INSERT INTO tbgFatura (idVenda, vlFatura) VALUES (:v, 70)"),
         {{QStringLiteral("v"), idVenda}});
    const int f = scalar(QStringLiteral("SELECT MAX(idFatura) FROM tbgFatura")).toInt();
    EXPECT_EQ(auditoria(f), QStringList{QStringLiteral("(nenhum) I 70 VENDA")});
}

TEST_F(Auditoria, AnEmptyLoginIsRefusedAndWritesNothing) {
    for (const QString& login : {QString(), QStringLiteral("   ")}) {
        EXPECT_THROW(insereFatura(login, 10), db::DbError);
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgFatura")), 0);
        EXPECT_EQ(contaLinhas(QStringLiteral("segFaturaBAK")), 0);
    }
}

TEST_F(Auditoria, ARolledBackWriteLeavesNeitherAuditNorItsLogin) {
    database::DefineUsuarioConectado(conn(), QStringLiteral("ana"));
    {
        db::TransactionGuard tx(conn());
        insereFatura(QStringLiteral("intruso"), 10);
        tx.Rollback();
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("segFaturaBAK")), 0);
    EXPECT_EQ(database::UsuarioConectado(conn()), QStringLiteral("ana"));
}

// The session remembers which login it holds so that a batch acting as one
// user writes it once; a rollback that undid the change must not leave it
// believing the undone login is in place.
TEST_F(Auditoria, ALoginChangeUndoneByARollbackIsMadeAgainByTheNextWrite) {
    struct Case {
        const char* name;
        bool confirmaFora; // the enclosing transaction commits
        std::function<void()> desfeita;
    };
    const Case cases[] = {
            {"defined in a rolled-back transaction", false,
             [&] { database::DefineUsuarioConectado(conn(), QStringLiteral("bruno")); }},
            {"written with a rolled-back audited write", false,
             [&] { insereFatura(QStringLiteral("bruno"), 5); }},
            {"defined in a savepoint rolled back inside a committed transaction", true,
             [&] {
                 db::TransactionGuard dentro(conn());
                 database::DefineUsuarioConectado(conn(), QStringLiteral("bruno"));
                 dentro.Rollback();
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database::DefineUsuarioConectado(conn(), QStringLiteral("ana"));
        {
            db::TransactionGuard tx(conn());
            c.desfeita();
            if (c.confirmaFora)
                tx.Commit();
            else
                tx.Rollback();
        }
        EXPECT_EQ(database::UsuarioConectado(conn()), QStringLiteral("ana"));
        const int f = insereFatura(QStringLiteral("bruno"), 20);
        EXPECT_EQ(auditoria(f), QStringList{QStringLiteral("bruno I 20 VENDA")});
        EXPECT_EQ(database::UsuarioConectado(conn()), QStringLiteral("bruno"));
    }
}

TEST_F(Auditoria, EachSessionKeepsItsOwnLogin) {
    database::DefineUsuarioConectado(conn(), QStringLiteral("ana"));
    db::Connection outra;
    outra.setSettings(conn().settings());
    outra.Open();
    database::DefineUsuarioConectado(outra, QStringLiteral("bruno"));
    outra.ExecSQL(QStringLiteral("INSERT INTO tbgFatura (idVenda, vlFatura) VALUES (:v, 30)"), [&] {
        db::Params p;
        p.ParamByName(QStringLiteral("v")).Value = idVenda;
        return p;
    }());
    const int f = scalar(QStringLiteral("SELECT MAX(idFatura) FROM tbgFatura")).toInt();
    EXPECT_EQ(auditoria(f), QStringList{QStringLiteral("bruno I 30 VENDA")});
    EXPECT_EQ(database::UsuarioConectado(conn()), QStringLiteral("ana"));
}

TEST_F(Auditoria, AReconnectedSessionGetsTheLoginBack) {
    Local->nmLogin = QStringLiteral("carla");
    Local->Logado = true;
    QString erro;
    ASSERT_TRUE(Local->ConectaBD(erro)) << erro.toStdString();
    EXPECT_EQ(database::UsuarioConectado(conn()), QStringLiteral("carla"));
}

} // namespace
