// The demo catalogue of a fresh install.
#include "TestDatabase.h"
#include "database/Setup.h"

#include <gtest/gtest.h>

// Runs a complete install with demo data on an empty database and checks the catalogue at two
// moments: in a step that runs during the install on the connection it is given, and with plain
// queries once the install has returned. The step has to be added before initialise is called to
// be part of that install. The connection lives in an inner block so that it is gone before the
// database is dropped.
TEST(InstalacaoEstoque, AFreshInstallWithDemoDataHasACatalogueStockedInEveryShop) {
    const db::ConnectionSettings s = TestDatabase::createEmpty();
    {
        db::Connection c;
        c.setSettings(s);
        c.Open();
        // Checked inside the install, after the demo rows of every subsystem.
        database::addInstallStep(
                QStringLiteral("teste: conferência do catálogo"),
                [](db::Connection& conn, database::InstallResult&) {
                    EXPECT_GE(
                            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbgProduto")).toInt(),
                            9);
                    // Together with the next check this ties nnIR to group 2: at least one product
                    // there has it, and none outside does.
                    EXPECT_GE(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbgProduto WHERE "
                                                         "idGrupo = 2 AND nnIR IS NOT NULL"))
                                      .toInt(),
                              1);
                    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbgProduto WHERE "
                                                         "idGrupo <> 2 AND nnIR IS NOT NULL"))
                                      .toInt(),
                              0);
                    // One stock row for each product in each shop: 9 products in 3 shops would
                    // need 27. Comparing counts keeps the check valid when demo rows are added.
                    EXPECT_EQ(
                            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM estProdutoLoja"))
                                    .toInt(),
                            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbgProduto")).toInt() *
                                    conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tbgLoja"))
                                            .toInt());
                });
        const database::InstallResult r = database::initialise(c, true);
        EXPECT_TRUE(r.fresh);
        // The demo rows leave the keys and the product codes free for new rows.
        EXPECT_GT(
                c
                        .scalar(QStringLiteral(
                                "INSERT INTO tbgGrupo (nmGrupo) VALUES ('NOVO') RETURNING idGrupo"))
                        .toInt(),
                4);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM estTipoMovimento WHERE "
                                          "idTipoMovimento IN (2, 3, 4, 9, 11, 14)"))
                          .toInt(),
                  6);
    }
    TestDatabase::drop(s);
}
