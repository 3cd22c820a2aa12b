// Upgrading a database that already works: the previous release's database,
// with its rows, brought to this release's schema by the migrations; the
// minimum version an upgrade raises; and what a migration that drops and
// creates objects again keeps of them on PostgreSQL.
#include "BaseAnterior.h"
#include "IveloTest.h"
#include "TestDatabase.h"
#include "core/Atualizacao.h"
#include "database/Migrations.h"
#include "database/Release.h"
#include "receivables/cashdesk/Estorno.h"
#include "receivables/ledger/Carne.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

db::Params params(std::initializer_list<std::pair<QString, QVariant>> valores) {
    db::Params p;
    for (const auto& [k, v] : valores) p.ParamByName(k).Value = v;
    return p;
}

// Roles of one test on the shared server, dropped at its end.
class Papeis {
public:
    explicit Papeis(db::Connection& c) : m_c(c) {}
    ~Papeis() {
        for (const QString& p : std::as_const(m_nomes)) {
            try {
                m_c.ExecSQL(u"DROP OWNED BY %1"_s.arg(p));
                m_c.ExecSQL(u"DROP ROLE %1"_s.arg(p));
            } catch (...) {}
        }
    }
    QString cria(const QString& base) {
        const QString nome =
                u"%1_%2_%3"_s.arg(base).arg(QCoreApplication::applicationPid()).arg(m_nomes.size());
        m_c.ExecSQL(u"DROP ROLE IF EXISTS %1"_s.arg(nome));
        m_c.ExecSQL(u"CREATE ROLE %1"_s.arg(nome));
        m_nomes << nome;
        return nome;
    }

private:
    db::Connection& m_c;
    QStringList m_nomes;
};

// Owner, the readers' SELECT and the comment of a relation of the public schema.
struct Guarda {
    QString dono;
    bool leitorLe = false;
    QString comentario;
    QString comentarioColuna;
    bool operator==(const Guarda&) const = default;
};
void PrintTo(const Guarda& g, std::ostream* os) {
    *os << "{dono " << g.dono.toStdString() << ", leitor " << (g.leitorLe ? "lê" : "não lê")
        << ", \"" << g.comentario.toStdString() << "\", coluna \""
        << g.comentarioColuna.toStdString() << "\"}";
}
Guarda guarda(db::Connection& c, const QString& relacao, const QString& leitor,
              const QString& coluna = {}) {
    const db::ResultSet r = c.execute(
            u"SELECT pg_get_userbyid(c.relowner), has_table_privilege(:l, c.oid, 'SELECT'), "
            "obj_description(c.oid, 'pg_class'), "
            "(SELECT col_description(c.oid, a.attnum) FROM pg_attribute a WHERE a.attrelid = "
            "c.oid AND a.attname = :col) "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = 'public' AND c.relname = LOWER(:r)"_s,
            params({{u"l"_s, leitor}, {u"r"_s, relacao}, {u"col"_s, coluna.toLower()}}));
    if (r.rowCount() == 0) return {};
    return {r.cell(0, 0).toString(), r.cell(0, 1).toBool(), r.cell(0, 2).toString(),
            r.cell(0, 3).toString()};
}

// The program's user owns every table and view of the public schema, as when
// it created them; `leitor`, when given, reads every view, each commented.
void entregaAoPrograma(db::Connection& c, const QString& programa, const QString& leitor = {}) {
    c.ExecSQL(u"DO $$ DECLARE r RECORD; BEGIN FOR r IN SELECT c.relname, c.relkind FROM pg_class c "
              "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public' AND "
              "c.relkind IN ('r', 'v') LOOP EXECUTE format('ALTER %s public.%I OWNER TO %I', "
              "CASE r.relkind WHEN 'v' THEN 'VIEW' ELSE 'TABLE' END, r.relname, '%1'); "
              "IF r.relkind = 'v' AND '%2' <> '' THEN "
              "EXECUTE format('GRANT SELECT ON public.%I TO %I', r.relname, '%2'); "
              "EXECUTE format('COMMENT ON VIEW public.%I IS %L', r.relname, 'visão ' || "
              "r.relname); END IF; END LOOP; END $$"_s.arg(programa, leitor));
}

// A view (or table) dropped and created again by a migration keeps its owner,
// its grants and its comments; what the migration itself grants or says of
// the new object stands.
TEST(PreservaObjetos, WhatAMigrationDropsAndCreatesAgainKeepsItsOwnerGrantsAndComments) {
    if (!TestDatabase::isPostgres()) GTEST_SKIP() << "owners and grants are PostgreSQL's";
    const db::ConnectionSettings s = TestDatabase::createEmpty();
    db::Connection c;
    c.setSettings(s);
    c.Open();
    Papeis papeis(c);
    const QString dono = papeis.cria(u"ivelo_dono"_s);
    const QString leitor = papeis.cria(u"ivelo_leitor"_s);
    using database::Migration;
    QList<Migration> migracoes{{1, u"base"_s,
                                u"CREATE TABLE tst_t (id INTEGER PRIMARY KEY, nome VARCHAR(20));\n"
                                "CREATE VIEW tst_v AS SELECT id, nome FROM tst_t;"_s}};
    database::migrate(c, migracoes);
    for (const QString& sql :
         {u"ALTER TABLE tst_t OWNER TO %1"_s, u"ALTER VIEW tst_v OWNER TO %1"_s,
          u"GRANT SELECT ON tst_v TO %2"_s, u"GRANT SELECT, INSERT ON tst_t TO %2"_s,
          u"COMMENT ON VIEW tst_v IS 'as vendas do dia'"_s,
          u"COMMENT ON COLUMN tst_v.nome IS 'quem comprou'"_s,
          u"COMMENT ON TABLE tst_t IS 'as vendas'"_s})
        c.ExecSQL(QString(sql).replace(u"%1"_s, dono).replace(u"%2"_s, leitor));
    const Guarda visao{dono, true, u"as vendas do dia"_s, u"quem comprou"_s};
    const Guarda tabela{dono, true, u"as vendas"_s, QString()};

    struct Caso {
        const char* nome;
        const char* sql;
        Guarda visao;
        Guarda tabela;
    };
    const Caso casos[] = {
            {"a view rebuilt with one more column",
             "DROP VIEW tst_v;\nCREATE VIEW tst_v AS SELECT id, nome, 1 AS novo FROM tst_t;", visao,
             tabela},
            {"a table rebuilt under its name, and its view",
             "CREATE TABLE tst_t2 (id INTEGER PRIMARY KEY, nome VARCHAR(40));\n"
             "INSERT INTO tst_t2 SELECT id, nome FROM tst_t;\nDROP VIEW tst_v;\nDROP TABLE tst_t;\n"
             "ALTER TABLE tst_t2 RENAME TO tst_t;\n"
             "CREATE VIEW tst_v AS SELECT id, nome FROM tst_t;",
             visao, tabela},
            {"a view rebuilt with a comment of its own",
             "DROP VIEW tst_v;\nCREATE VIEW tst_v AS SELECT id, nome FROM tst_t;\n"
             "COMMENT ON VIEW tst_v IS 'as vendas, por cliente';",
             {dono, true, u"as vendas, por cliente"_s, u"quem comprou"_s},
             tabela},
            {"a view renamed away: nothing comes back to a new name",
             "ALTER VIEW tst_v RENAME TO tst_v_antiga;\n"
             "CREATE VIEW tst_v AS SELECT id FROM tst_t;",
             {dono, true, u"as vendas, por cliente"_s, u"quem comprou"_s},
             tabela},
    };
    int versao = 1;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        migracoes << Migration{++versao, u"caso"_s, QString::fromUtf8(k.sql)};
        database::migrate(c, migracoes);
        if (versao == 5) {
            // The renamed view kept its own (k.visao); the new one is the upgrader's.
            EXPECT_EQ(guarda(c, u"tst_v_antiga"_s, leitor, u"nome"_s), k.visao);
            EXPECT_NE(guarda(c, u"tst_v"_s, leitor).dono, dono);
            EXPECT_FALSE(guarda(c, u"tst_v"_s, leitor).leitorLe);
            continue;
        }
        EXPECT_EQ(guarda(c, u"tst_v"_s, leitor, u"nome"_s), k.visao);
        EXPECT_EQ(guarda(c, u"tst_t"_s, leitor), k.tabela);
        EXPECT_TRUE(c.scalar(u"SELECT has_table_privilege(:l, 'tst_t', 'INSERT')"_s,
                             params({{u"l"_s, leitor}}))
                            .toBool());
    }
    c.Close();
    TestDatabase::drop(s);
}

// The migration that widened the note value columns dropped and created again
// the stock ledger views. Run by another database user than the program's,
// the upgrade leaves them to the program as they were: its own, readable by
// the reporting role.
TEST(PreservaObjetos, TheStockLedgerViewsRebuiltByAnUpgradeStayTheProgramsAndReadable) {
    if (!TestDatabase::isPostgres()) GTEST_SKIP() << "owners and grants are PostgreSQL's";
    QList<database::Migration> antes;
    int reconstroi = 0;
    for (const database::Migration& m : database::builtInMigrations()) {
        if (m.name == QLatin1String("valor_unitario_nota")) reconstroi = m.version;
        if (reconstroi == 0) antes << m;
    }
    ASSERT_GT(reconstroi, 0);
    const db::ConnectionSettings s = TestDatabase::createAt(antes);
    db::Connection c;
    c.setSettings(s);
    c.Open();
    Papeis papeis(c);
    const QString programa = papeis.cria(u"ivelo_programa"_s);
    const QString relatorios = papeis.cria(u"ivelo_relatorios"_s);
    // The program's user owns what it made; reports read the ledger views.
    entregaAoPrograma(c, programa);
    const QStringList visoes{u"vwEstoqueMovimentoContabil"_s};
    for (const QString& v : visoes) {
        c.ExecSQL(u"GRANT SELECT ON %1 TO %2"_s.arg(v, relatorios));
        c.ExecSQL(u"COMMENT ON VIEW %1 IS 'razão de estoque'"_s.arg(v));
    }
    database::migrate(c);
    ASSERT_FALSE(database::schemaState(c).older());
    for (const QString& v : visoes) {
        SCOPED_TRACE(v.toStdString());
        EXPECT_EQ(guarda(c, v, relatorios), (Guarda{programa, true, u"razão de estoque"_s, {}}));
        // The program reads it as itself.
        db::TransactionGuard tx(c);
        c.ExecSQL(u"SET LOCAL ROLE %1"_s.arg(programa));
        EXPECT_NO_THROW(c.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(v)));
        tx.Rollback();
    }
    c.Close();
    TestDatabase::drop(s);
}

// The minimum version an upgrade leaves: this release, flagged on the row the
// release tool registered when there is one, never lowered, one per system.
TEST(VersaoMinima, AnUpgradeRaisesTheMinimumVersionToItsRelease) {
    struct Versao {
        const char* numero;
        bool ativa;
        bool minima;
    };
    struct Caso {
        const char* nome;
        QList<Versao> registradas;
        const char* minima; // after the upgrade
        bool ativa;         // the minimum's row is offered for download
        int linhas;         // rows of the system afterwards
    };
    const Caso casos[] = {
            {"nothing registered", {}, "7.0.0.3", false, 1},
            {"an older minimum",
             {{"7.0.0.1", true, true}, {"7.0.0.2", true, false}},
             "7.0.0.3",
             false,
             3},
            {"the release registered by the release tool",
             {{"7.0.0.1", true, true}, {"7.0.0.3", true, false}},
             "7.0.0.3",
             true,
             2},
            {"a newer minimum stays", {{"7.1.0.0", true, true}}, "7.1.0.0", true, 1},
    };
    int versao = 99000;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const db::ConnectionSettings s = TestDatabase::create();
        db::Connection c;
        c.setSettings(s);
        c.Open();
        for (const Versao& v : k.registradas) {
            const QStringList p = QString::fromLatin1(v.numero).split(u'.');
            c.ExecSQL(u"INSERT INTO segVersaoSistema (idSistema, nnVersao1, nnVersao2, nnVersao3, "
                      "nnVersao4, dtLancamento, flAtiva, flVersaoMinima) SELECT idSistema, :a, "
                      ":b, :c, :d, '2026-01-01 10:00:00', :at, :mi FROM segSistema WHERE "
                      "nmSistema = 'IVELO'"_s,
                      params({{u"a"_s, p[0].toInt()},
                              {u"b"_s, p[1].toInt()},
                              {u"c"_s, p[2].toInt()},
                              {u"d"_s, p[3].toInt()},
                              {u"at"_s, v.ativa ? 1 : 0},
                              {u"mi"_s, v.minima ? 1 : 0}}));
        }
        QList<database::Migration> migracoes = database::builtInMigrations();
        migracoes << database::Migration{++versao, u"seguinte"_s, u"SELECT 1"_s};
        ASSERT_EQ(database::migrate(c, migracoes, u"7.0.0.3"_s), 1);
        const db::ResultSet r = c.execute(
                u"SELECT nnVersao1 || '.' || nnVersao2 || '.' || nnVersao3 || '.' || nnVersao4, "
                "flAtiva FROM segVersaoSistema WHERE flVersaoMinima = 1"_s);
        ASSERT_EQ(r.rowCount(), 1) << "one minimum";
        EXPECT_EQ(r.cell(0, 0).toString(), QString::fromLatin1(k.minima));
        EXPECT_EQ(r.cell(0, 1).toInt() == 1, k.ativa);
        EXPECT_EQ(c.scalar(u"SELECT COUNT(*) FROM segVersaoSistema"_s).toInt(), k.linhas);
        c.Close();
        TestDatabase::drop(s);
    }
    // A new database has no older programs to keep out.
    const db::ConnectionSettings s = TestDatabase::createEmpty();
    db::Connection c;
    c.setSettings(s);
    c.Open();
    database::migrate(c, database::builtInMigrations(), u"7.0.0.3"_s);
    EXPECT_EQ(c.scalar(u"SELECT COUNT(*) FROM segVersaoSistema"_s).toInt(), 0);
    c.Close();
    TestDatabase::drop(s);
}

// ---------------------------------------------------------------- the fixture

class VersaoAnterior : public IveloTest {
protected:
    db::ConnectionSettings novoBanco() override {
        const db::ConnectionSettings s = TestDatabase::createAt(baseanterior::migracoes());
        QFile f(baseanterior::arquivo(TestDatabase::engine()));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        db::Connection c;
        c.setSettings(s);
        c.Open();
        baseanterior::carrega(c, QString::fromUtf8(f.readAll()));
        c.Close();
        return s;
    }

    // Each table's rows, as literals of the columns it has now.
    struct Tabela {
        QStringList colunas;
        QStringList linhas;
    };
    QMap<QString, Tabela> retrato() {
        QMap<QString, Tabela> out;
        for (const QString& t : baseanterior::tabelas(conn())) {
            Tabela x;
            x.colunas = baseanterior::colunas(conn(), t);
            x.linhas = baseanterior::linhas(conn(), t, x.colunas);
            out.insert(t, x);
        }
        return out;
    }
    QMap<QString, int> linhasDasVisoes() {
        QMap<QString, int> out;
        for (const QString& v : baseanterior::visoes(conn()))
            out.insert(v, scalar(u"SELECT COUNT(*) FROM %1"_s.arg(v)).toInt());
        return out;
    }

    // The waiver links of the fixture: an authorised request whose
    // instalment is settled, one whose settlement was reversed (both decided
    // before the links kept their settlement), one decided by the previous
    // release, an open and a rejected request.
    struct Vinculo {
        int idDispensa;
        int idFatura;
        int idVenda;
        int status;
        bool baixada; // the link has its settlement moment
        bool paga;    // the instalment is settled
    };
    QList<Vinculo> vinculos() {
        const db::ResultSet r = conn().execute(
                u"SELECT L.idDispensa, L.idFatura, F.idVenda, D.idStatusDispensa, "
                "CASE WHEN L.dtBaixa IS NULL THEN 0 ELSE 1 END, "
                "CASE WHEN F.vlPago IS NULL THEN 0 ELSE 1 END "
                "FROM finFaturaDispensa L JOIN finDispensa D ON D.idDispensa = L.idDispensa "
                "JOIN tbgFatura F ON F.idFatura = L.idFatura ORDER BY L.idDispensa"_s);
        QList<Vinculo> out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << Vinculo{r.cell(i, 0).toInt(),      r.cell(i, 1).toInt(),
                           r.cell(i, 2).toInt(),      r.cell(i, 3).toInt(),
                           r.cell(i, 4).toInt() == 1, r.cell(i, 5).toInt() == 1};
        return out;
    }
    int usuario(const QString& login) {
        return scalar(u"SELECT idPessoa FROM segUsuario WHERE nmLogin = :l"_s, {{u"l"_s, login}})
                .toInt();
    }

    // The cash desk posting the instalment at nothing; the refusal, or empty.
    QString baixaSemPagamento(int idFatura) {
        recebiveis::ParcelaBaixa p;
        p.idFatura = idFatura;
        recebiveis::Baixa b;
        b.dtPago = Dia;
        b.idUsuario = usuario(u"caixa"_s);
        b.idLojaBaixa = scalar(u"SELECT MIN(idLoja) FROM tbgLoja WHERE cdLoja = 11"_s).toInt();
        b.nmLogin = u"caixa"_s;
        const int dinheiro =
                scalar(u"SELECT idFormaPagamento FROM finFormaPagamento WHERE dsFormaPagamento = "
                       "'DINHEIRO'"_s)
                        .toInt();
        try {
            recebiveis::BaixaParcelas(conn(), b, {p}, dinheiro, QString());
        } catch (const std::exception& e) {
            return ivelo::exceptionMessage(e);
        }
        return {};
    }
    void estorna(int idVenda, int idFatura) {
        const db::ResultSet r = conn().execute(
                u"SELECT idUsuario, idLojaBaixa FROM tbgFatura WHERE idFatura = :f"_s,
                params({{u"f"_s, idFatura}}));
        recebiveis::EstornaParcelas(
                conn(), true, idVenda, u"Dispensa lançada de novo por engano"_s,
                usuario(u"financeiro"_s), u"financeiro"_s,
                {{idFatura, r.cell(0, 0).toLongLong(), r.cell(0, 1).toLongLong(), Dia.date()}});
    }
    bool aberta(int idFatura) {
        return scalar(u"SELECT vlPago FROM tbgFatura WHERE idFatura = :f"_s, {{u"f"_s, idFatura}})
                .isNull();
    }

    // A day the third sale's second instalment is not yet overdue.
    static inline const QDateTime Dia{QDate(2026, 3, 12), QTime(11, 0)};
};

// The previous release's database, upgraded: every row of every table is
// still there as it was, but for the changes the migrations of this release
// mean to make, and every view shows as many rows. A migration that changes
// rows on purpose adds its table to the list below with the reason.
TEST_F(VersaoAnterior, TheUpgradeKeepsEveryRowAndMakesOnlyItsIntendedChanges) {
    setClock(Dia); // the views that count by the server's date count alike before and after
    const database::SchemaState antes = database::schemaState(conn());
    ASSERT_TRUE(antes.older());
    EXPECT_EQ(antes.databaseRelease, baseanterior::Versao);
    EXPECT_EQ(antes.databaseSchema, baseanterior::UltimaMigracao);
    EXPECT_LT(database::compareReleases(baseanterior::Versao, database::programRelease()), 0)
            << "this release needs a number of its own";
    const QMap<QString, Tabela> r0 = retrato();
    const QMap<QString, int> v0 = linhasDasVisoes();
    const QList<Vinculo> l0 = vinculos();

    const int aplicadas = database::migrate(conn());
    EXPECT_EQ(aplicadas, antes.missing.size());
    const database::SchemaState depois = database::schemaState(conn());
    EXPECT_FALSE(depois.older());
    EXPECT_FALSE(depois.newer());
    EXPECT_EQ(depois.databaseRelease, database::programRelease());

    struct Mudanca {
        const char* tabela;
        int saem, entram; // rows; -1: any number
        const char* porque;
    };
    const Mudanca esperadas[] = {
            {"ivelo_schema_version", 0, -1, "the migrations applied"},
            {"finFaturaDispensa", 2, 2,
             "the waivers settled before the links kept the moment are marked settled"},
            {"finBoleto", 1, 1, "the paid mark an earlier release's reversal left is cleared"},
            {"segVersaoSistema", 0, 1, "the minimum version raised to this release"},
            {"sqlite_sequence", -1, -1, "the counter of segVersaoSistema's new row"},
    };
    for (auto it = r0.cbegin(); it != r0.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QStringList agora = baseanterior::linhas(conn(), it.key(), it->colunas);
        QStringList saem, entram;
        {
            QStringList a = it->linhas, b = agora;
            for (const QString& l : std::as_const(it->linhas))
                if (!b.removeOne(l)) saem << l;
            for (const QString& l : std::as_const(agora))
                if (!a.removeOne(l)) entram << l;
        }
        const Mudanca* m = nullptr;
        for (const Mudanca& e : esperadas)
            if (it.key().compare(QLatin1String(e.tabela), Qt::CaseInsensitive) == 0) m = &e;
        if (it.key().compare(u"sqlite_sequence"_s, Qt::CaseInsensitive) == 0) {
            for (const QString& l : saem + entram)
                EXPECT_TRUE(l.startsWith(u"'segVersaoSistema'"_s, Qt::CaseInsensitive))
                        << l.toStdString();
            continue;
        }
        const int saemEsperadas = m ? m->saem : 0, entramEsperadas = m ? m->entram : 0;
        if (saemEsperadas >= 0)
            EXPECT_EQ(saem.size(), saemEsperadas) << saem.join(u'\n').toStdString();
        if (entramEsperadas >= 0)
            EXPECT_EQ(entram.size(), entramEsperadas) << entram.join(u'\n').toStdString();
    }
    const QMap<QString, int> v1 = linhasDasVisoes();
    for (auto it = v0.cbegin(); it != v0.cend(); ++it)
        EXPECT_EQ(v1.value(it.key(), -1), it.value()) << it.key().toStdString();

    // The intended changes themselves: the links, and nothing else of them.
    const QList<Vinculo> l1 = vinculos();
    ASSERT_EQ(l1.size(), l0.size());
    int marcados = 0;
    for (qsizetype i = 0; i < l0.size(); ++i) {
        const Vinculo& a = l0[i];
        const bool marca = a.status == 3 && !a.baixada;
        EXPECT_EQ(l1[i].baixada, a.baixada || marca) << "waiver " << a.idDispensa;
        marcados += marca;
    }
    EXPECT_EQ(marcados, 2) << "the fixture's two waivers decided before the links kept the moment";
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM finBoleto B JOIN tbgFatura F ON F.idFatura = "
                     "B.idFatura WHERE B.dtPago IS NOT NULL AND F.vlPago IS NULL"_s)
                      .toInt(),
              0)
            << "no open instalment keeps a bank's paid mark";
}

// Settled at nothing before the upgrade, a waived instalment is not settled at
// nothing again after it, whether its settlement is reversed after the
// upgrade or already was before it, as with a waiver this release decided.
TEST_F(VersaoAnterior, AWaiverSettledBeforeTheUpgradeIsNotSettledAgainAfterIt) {
    setClock(Dia);
    const QList<Vinculo> todos = vinculos();
    const auto vinculo = [&](bool baixada, bool paga) {
        for (const Vinculo& v : todos)
            if (v.status == 3 && v.baixada == baixada && v.paga == paga) return v;
        ADD_FAILURE() << "no such waiver in the fixture";
        return Vinculo{};
    };
    const Vinculo paga = vinculo(false, true);
    const Vinculo estornada = vinculo(false, false);
    const Vinculo destaVersao = vinculo(true, true);

    // The fault: on the previous release's database the reversed one is taken.
    {
        db::TransactionGuard tx(conn());
        EXPECT_EQ(baixaSemPagamento(estornada.idFatura), QString());
        EXPECT_FALSE(aberta(estornada.idFatura));
        tx.Rollback();
    }

    database::migrate(conn());
    struct Caso {
        const char* nome;
        Vinculo vinculo;
        bool estornaAntes;
    };
    const Caso casos[] = {
            {"settled before the upgrade, reversed after it", paga, true},
            {"settled and reversed before the upgrade", estornada, false},
            {"decided by the previous release, reversed after the upgrade", destaVersao, true},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        if (k.estornaAntes) estorna(k.vinculo.idVenda, k.vinculo.idFatura);
        ASSERT_TRUE(aberta(k.vinculo.idFatura));
        EXPECT_NE(baixaSemPagamento(k.vinculo.idFatura), QString());
        EXPECT_TRUE(aberta(k.vinculo.idFatura));
    }
}

// An owner, a reporting role's grants and the comments on the previous
// release's tables and views outlive the upgrade, whatever its migrations
// drop and create again.
TEST_F(VersaoAnterior, TheUpgradeKeepsTheOwnerGrantsAndCommentsOfEveryTableAndView) {
    if (!TestDatabase::isPostgres()) GTEST_SKIP() << "owners and grants are PostgreSQL's";
    Papeis papeis(conn());
    const QString programa = papeis.cria(u"ivelo_programa"_s);
    const QString relatorios = papeis.cria(u"ivelo_relatorios"_s);
    entregaAoPrograma(conn(), programa, relatorios);
    const auto guardas = [&] {
        QMap<QString, Guarda> out;
        const db::ResultSet r = conn().execute(
                u"SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                "c.relnamespace WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v')"_s);
        for (int i = 0; i < r.rowCount(); ++i)
            out.insert(r.cell(i, 0).toString(),
                       guarda(conn(), r.cell(i, 0).toString(), relatorios));
        return out;
    };
    const QMap<QString, Guarda> antes = guardas();
    database::migrate(conn());
    const QMap<QString, Guarda> depois = guardas();
    for (auto it = antes.cbegin(); it != antes.cend(); ++it)
        EXPECT_EQ(depois.value(it.key()), it.value()) << it.key().toStdString();
}

// A program of the previous release, whose own check is the registered
// minimum version, refuses the upgraded database.
TEST_F(VersaoAnterior, TheUpgradedDatabaseRefusesThePreviousReleasesProgram) {
    EXPECT_FALSE(Atualizacao::VersaoMinima()) << "nothing kept it out before";
    database::migrate(conn());
    const std::optional<VersaoSistema> minima = Atualizacao::VersaoMinima();
    ASSERT_TRUE(minima);
    EXPECT_EQ(minima->Texto(), database::programRelease());
    EXPECT_LT(VersaoSistema::DeTexto(baseanterior::Versao), *minima);
    EXPECT_FALSE(VersaoSistema::DeTexto(database::programRelease()) < *minima);
}

} // namespace
