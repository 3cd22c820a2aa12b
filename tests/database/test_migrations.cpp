#include "TestDatabase.h"
#include "database/Migrations.h"
#include "platform/db/DbError.h"

#include <QDateTime>
#include <gtest/gtest.h>

// Areas number their migrations in ranges; a database upgraded in place must
// get a lower-numbered migration that arrives after a higher one was applied.
TEST(Migrations, AnUnrecordedLowerNumberedMigrationStillRuns) {
    const db::ConnectionSettings s = TestDatabase::createEmpty();
    db::Connection c;
    c.setSettings(s);
    c.Open();
    using database::Migration;
    EXPECT_EQ(
            database::migrate(c, {Migration{900, QStringLiteral("alta"),
                                            QStringLiteral("CREATE TABLE tst_alta (x INTEGER)")}}),
            1);
    const QList<Migration> later = {
            Migration{500, QStringLiteral("baixa"),
                      QStringLiteral("CREATE TABLE tst_baixa (x INTEGER)")},
            Migration{900, QStringLiteral("alta"),
                      QStringLiteral("CREATE TABLE tst_alta (x INTEGER)")},
    };
    EXPECT_EQ(database::migrate(c, later), 1) << "only the unrecorded one runs";
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM tst_baixa")).toInt(), 0);
    EXPECT_EQ(database::migrate(c, later), 0);
    c.Close();
    TestDatabase::drop(s);
}

// A database that already holds two pending counts of one shop still gets the
// "one pending count per shop" index: the count started last stays pending,
// the other is closed as it stands (no stock change), its note naming the one
// that stayed open and keeping what it said before.
TEST(Migrations, TwoPendingCountsOfOneShopLeaveTheOneStartedLastPending) {
    const db::ConnectionSettings s = TestDatabase::createEmpty();
    db::Connection c;
    c.setSettings(s);
    c.Open();
    QList<database::Migration> antes;
    for (const database::Migration& m : database::builtInMigrations())
        if (m.name != QLatin1String("balanco_pendente_unico")) antes << m;
    database::migrate(c, antes);

    const auto loja = [&](const char* nome) {
        c.execute(QStringLiteral("INSERT INTO tbgLoja (nmLoja) VALUES ('%1')")
                          .arg(QLatin1String(nome)));
        return c.scalar(QStringLiteral("SELECT MAX(idLoja) FROM tbgLoja")).toInt();
    };
    const int centro = loja("CENTRO"), norte = loja("NORTE");
    struct Contagem {
        int codigo;
        int loja;
        const char* inicio;
        const char* observacao;
    };
    const Contagem contagens[] = {
            {11, centro, "2026-03-01T08:00:00", "vitrine"},
            {12, centro, "2026-03-02T08:00:00", nullptr},
            {13, centro, "2026-02-20T08:00:00", nullptr},
            {21, norte, "2026-03-01T08:00:00", nullptr},
    };
    for (const Contagem& k : contagens) {
        db::Params p;
        p.ParamByName(QStringLiteral("c")).Value = k.codigo;
        p.ParamByName(QStringLiteral("l")).Value = k.loja;
        p.ParamByName(QStringLiteral("i")).Value =
                QDateTime::fromString(QString::fromLatin1(k.inicio), Qt::ISODate);
        p.ParamByName(QStringLiteral("o")).Value =
                k.observacao ? QVariant(QString::fromLatin1(k.observacao)) : QVariant();
        c.ExecSQL(QStringLiteral("INSERT INTO estBalanco (cdBalanco, dtInicio, idLoja, flPendente, "
                                 "dsObservacaoFinalizado) "
                                 "VALUES (:c, :i, :l, 1, :o)"),
                  p);
    }

    ASSERT_EQ(database::migrate(c), 1);

    const auto pendente = [&](int codigo) {
        return c.scalar(QStringLiteral("SELECT flPendente FROM estBalanco WHERE cdBalanco = %1")
                                .arg(codigo))
                .toInt();
    };
    const auto nota = [&](int codigo) {
        return c.scalar(QStringLiteral("SELECT dsObservacaoFinalizado FROM estBalanco WHERE "
                                       "cdBalanco = %1")
                                .arg(codigo))
                .toString();
    };
    EXPECT_EQ(pendente(12), 1) << "the count started last stays open";
    EXPECT_EQ(pendente(21), 1) << "another shop's only count is untouched";
    EXPECT_TRUE(nota(21).isEmpty());
    for (int fechada : {11, 13}) {
        EXPECT_EQ(pendente(fechada), 0) << fechada;
        EXPECT_TRUE(nota(fechada).contains(QStringLiteral("outra contagem pendente, a 12,")))
                << nota(fechada).toStdString();
        EXPECT_TRUE(c.scalar(QStringLiteral("SELECT dtFim FROM estBalanco WHERE cdBalanco = %1")
                                     .arg(fechada))
                            .isNull());
        EXPECT_TRUE(
                c.scalar(QStringLiteral("SELECT idMovimento FROM estBalanco WHERE cdBalanco = %1")
                                 .arg(fechada))
                        .isNull());
    }
    EXPECT_TRUE(nota(11).endsWith(QStringLiteral(" | vitrine"))) << nota(11).toStdString();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM estBalanco")).toInt(), 4)
            << "no count is removed";

    // From now on the database itself refuses a second pending count.
    EXPECT_THROW(
            c.execute(QStringLiteral(
                              "INSERT INTO estBalanco (cdBalanco, dtInicio, idLoja, flPendente) "
                              "VALUES (14, '2026-03-03 08:00:00', %1, 1)")
                              .arg(centro)),
            db::DbError);
    c.Close();
    TestDatabase::drop(s);
}
