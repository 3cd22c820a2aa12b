/*
 * Feeds SELECT statements to the plan reader and checks what it reports: tables read whole, views
 * copied and statements counted. The fixture makes two tables with an index on each join or search
 * column, a view joining them, and 50 rows in each table. Most tests explain one statement and
 * look at the names the plan lists, while the last watches the connection through a counter
 * object.
 */
#include "IveloTest.h"
#include "PlanoConsulta.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The plan reader that the statement tests of every folder rely on: it must
// tell a search by a key from a read of the whole table on both engines, and
// on SQLite a view copied whole from one the join reads through.
class PlanoConsultaTest : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        exec(u"CREATE TABLE tst_cab (id INTEGER PRIMARY KEY, nome VARCHAR(20), cd INTEGER)"_s);
        exec(u"CREATE INDEX ix_tst_cab_cd ON tst_cab (cd)"_s);
        exec(u"CREATE TABLE tst_lin (id INTEGER PRIMARY KEY, idcab INTEGER, vl INTEGER)"_s);
        exec(u"CREATE INDEX ix_tst_lin_cab ON tst_lin (idcab)"_s);
        exec(u"CREATE VIEW tst_vw AS SELECT c.id, l.vl FROM tst_cab c JOIN tst_lin l ON "
             "l.idcab = c.id"_s);
        for (int i = 1; i <= 50; ++i) {
            // The one value given for :i fills both id and cd, so row 7 has cd 7 and nome N7.
            exec(u"INSERT INTO tst_cab (id, nome, cd) VALUES (:i, :n, :i)"_s,
                 {{u"i"_s, i}, {u"n"_s, u"N%1"_s.arg(i)}});
            exec(u"INSERT INTO tst_lin (id, idcab, vl) VALUES (:i, :i, :i)"_s, {{u"i"_s, i}});
        }
    }
};

TEST_F(PlanoConsultaTest, ASearchByAKeyReadsNoTableWhole) {
    const plano::Plano p = plano::explica(conn(), u"SELECT nome FROM tst_cab c WHERE c.cd = :cd"_s,
                                          {{u"cd"_s, 7}});
    EXPECT_THAT(p.lidasInteiras, IsEmpty()) << qPrintable(p.texto());
}

TEST_F(PlanoConsultaTest, AConditionNoIndexServesReadsTheTableWhole) {
    const plano::Plano p = plano::explica(conn(), u"SELECT cd FROM tst_cab c WHERE c.nome = :n"_s,
                                          {{u"n"_s, u"N7"_s}});
    // Tables are reported by their alias. Asking for "C" finds c, so the filter ignores case, and
    // tst_lin stays out because the statement does not read it.
    EXPECT_THAT(p.lidasInteirasDentre({u"C"_s, u"tst_lin"_s}), ElementsAre(u"c"_s))
            << qPrintable(p.texto());
}

TEST_F(PlanoConsultaTest, AnOrderGivenByAnIndexIsStillAWholeRead) {
    // The index supplies the order, but with no WHERE each row is still visited.
    const plano::Plano p = plano::explica(conn(), u"SELECT cd FROM tst_cab c ORDER BY c.cd"_s);
    EXPECT_THAT(p.lidasInteiras, ElementsAre(u"c"_s)) << qPrintable(p.texto());
}

TEST_F(PlanoConsultaTest, SqliteCopiesAJoinViewBehindALeftJoinAndNotBehindAnInnerOne) {
    if (TestDatabase::isPostgres()) GTEST_SKIP() << "PostgreSQL pulls the view into the join";
    const QString esquerda =
            u"SELECT v.vl FROM tst_cab x LEFT JOIN tst_vw v ON v.id = x.id WHERE x.id = :id"_s;
    EXPECT_THAT(plano::explica(conn(), esquerda, {{u"id"_s, 3}}).copiadas,
                ElementsAre(u"tst_vw"_s));
    const QString interna =
            u"SELECT v.vl FROM tst_cab x JOIN tst_vw v ON v.id = x.id WHERE x.id = :id"_s;
    const plano::Plano p = plano::explica(conn(), interna, {{u"id"_s, 3}});
    EXPECT_THAT(p.copiadas, IsEmpty()) << qPrintable(p.texto());
    EXPECT_THAT(p.lidasInteiras, IsEmpty()) << qPrintable(p.texto());
}

TEST_F(PlanoConsultaTest, TheCounterSeesEveryStatementAndNamesTheRepeatedOnes) {
    plano::ContaComandos conta(conn());
    // The values 0 and 1 differ but the text is the same, so this counts as one statement run
    // twice, even though id 0 finds no row.
    for (int i = 0; i < 2; ++i) scalar(u"SELECT nome FROM tst_cab WHERE id = :i"_s, {{u"i"_s, i}});
    scalar(u"SELECT COUNT(*) FROM tst_lin"_s);
    // The fragment is in lower case and the statement says FROM, so the match ignores case.
    EXPECT_EQ(conta.vezes(u"from tst_cab"_s), 2);
    EXPECT_EQ(conta.total(), 3);
    EXPECT_THAT(conta.repetidos(), ElementsAre(u"2x SELECT nome FROM tst_cab WHERE id = :i"_s));
}
