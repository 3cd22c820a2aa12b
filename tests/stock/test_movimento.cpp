// Stock movements: what each type does to the shop stock, concurrency,
// transactions, removal, and the browser.
#include "Concurrently.h"
#include "StockTest.h"
#include "database/Procedures.h"
#include "platform/ui/EditMask.h"
#include "core/Movimentos.h"
#include "stock/ufrmCadMovimento.h"

#include <QAtomicInt>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QToolBar>

// Tests what movements do to a shop's stock, from single writes up to several clients at once, and
// the form that lists them. The fixture grants the rights for the movement types used and creates
// one shop and one product. The tests write through the movimenta helper, the movimentos service
// or the stored procedures, then compare the stock row and the number of movements and lines. One
// test reads the program's source instead of the database. BrowserMovimento builds on the fixture
// by giving the product stock and adding helpers that operate the form's search.
class Movimento : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        // Each type is written under its document's right: adjustments, sales,
        // issued NF-e and supplier notes.
        concede({100000045, 100000042, 100000088, 100000015});
        loja = criaLoja(QStringLiteral("CENTRO"));
        produto = criaProduto({QStringLiteral("1000"), QStringLiteral("ARMAÇÃO")});
    }
    // Reads one column of a movement as a QVariant, so that the caller can tell NULL from zero.
    QVariant campoMovimento(int id, const QString& c) {
        // Column names are the tests' own constants.
        return scalar(QStringLiteral("SELECT %1 FROM estMovimento WHERE idMovimento = :m").arg(c),
                      {{QStringLiteral("m"), id}});
    }
    // The date may come back as a QDateTime or as ISO text. Both are brought to QDateTime, so the
    // tests can compare exact times.
    QDateTime dataMovimento(int id) {
        const QVariant v = campoMovimento(id, QStringLiteral("dtMovimento"));
        return v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                  : db::parseIsoDateTime(v.toString());
    }
    int loja = 0, produto = 0;
};

TEST_F(Movimento, EachTypeChangesTheShopStockAsItsMeaningSays) {
    struct Caso {
        const char* nome;
        int tipo;
        int inicial; // -1: the shop has no row yet
        int quantidade;
        QVariant esperado; // null: still no row
    };
    // An entry or a sale is a difference, a count is an absolute figure: 5 in stock and a count of
    // 12 leave 12, not 17. Types 2 and 14 leave the stock alone at this stage.
    const Caso casos[] = {
            {"supplier note entry waits for the receipt", 2, 5, 3, 5},
            {"sale takes units away", 3, 5, 3, 2},
            {"a sale beyond the stock is refused", 3, 1, 3, 1},
            {"a sale of a product the shop has no row of is refused", 3, -1, 2, QVariant()},
            {"stock count sets the counted quantity", 4, 5, 12, 12},
            {"stock count creates the missing row", 4, -1, 7, 7},
            {"entry NF-e adds", 9, 5, 3, 8},
            {"exit NF-e takes away", 11, 5, 3, 2},
            {"supplier XML import waits for the receipt", 14, 5, 3, 5},
            {"a note without a row creates none", 14, -1, 3, QVariant()},
    };
    for (const Caso& c : casos) {
        // Lines and stock rows go before each case, so a quantity left by one case cannot reach
        // the next. The movement headers remain, as nothing here reads them.
        exec(QStringLiteral("DELETE FROM estMovimentoProduto"));
        exec(QStringLiteral("DELETE FROM estProdutoLoja"));
        if (c.inicial >= 0) criaEstoque(produto, loja, c.inicial);
        // A refused sale throws, and the text is checked in the handler. If such a sale went
        // through without an exception, the stock comparison after the block would catch it: 1 - 3
        // is not 1.
        try {
            movimenta(c.tipo, loja, {{produto, c.quantidade}});
        } catch (const std::exception& e) {
            EXPECT_TRUE(ivelo::exceptionMessage(e).startsWith(
                    QStringLiteral("Estoque insuficiente: o produto 1000 - ARMAÇÃO")))
                    << c.nome << ": " << ivelo::exceptionMessage(e).toStdString();
        }
        // Compared as QVariant so that a missing row (null) differs from a row holding 0 units.
        EXPECT_EQ(estoque(produto, loja), c.esperado) << c.nome;
    }
}

TEST_F(Movimento, SeveralLinesOfTheSameProductAddUp) {
    criaEstoque(produto, loja, 10);
    // 10 - (2 + 3 + 1) = 4. Each line has to start from the quantity the line before it left.
    movimenta(3, loja, {{produto, 2}, {produto, 3}, {produto, 1}});
    EXPECT_EQ(estoque(produto, loja).toInt(), 4);
    const int outraLoja = criaLoja(QStringLiteral("NORTE"));
    criaEstoque(produto, outraLoja, 10);
    movimenta(9, outraLoja, {{produto, 4}});
    // The entry in the second shop must leave the first shop's row of the same product as it was.
    EXPECT_EQ(estoque(produto, loja).toInt(), 4);
    EXPECT_EQ(estoque(produto, outraLoja).toInt(), 14);
}

TEST_F(Movimento, RemovingTheMovementsOfASaleGivesTheStockBack) {
    criaEstoque(produto, loja, 10);
    const int outro = criaProduto({QStringLiteral("1001"), QStringLiteral("ESTOJO")});
    criaEstoque(outro, loja, 1);
    // The last two arguments are the note and the sale: no note, and sale 55.
    movimenta(3, loja, {{produto, 2}, {outro, 1}}, 0, 55);
    // A second sale of the same product shows that the removal picks its movements by sale:
    // afterwards the stock must be 9, not 10.
    movimenta(3, loja, {{produto, 1}}, 0, 56);
    ASSERT_EQ(estoque(produto, loja).toInt(), 7);
    db::StoredProc spd(&conn(), QStringLiteral("SPDestMovimento"));
    // With a null note, the sale number alone selects what is removed.
    spd.ParamByName(QStringLiteral("@idNota")).Value = QVariant();
    spd.ParamByName(QStringLiteral("@idVenda")).Value = 55;
    spd.ParamByName(QStringLiteral("@idUsuario")).Value = idUsuario;
    spd.ExecProc();
    // The return value is the number of movements removed, one here although it had two lines.
    EXPECT_EQ(spd.Retorno().toInt(), 1);
    EXPECT_EQ(estoque(produto, loja).toInt(), 9);
    EXPECT_EQ(estoque(outro, loja).toInt(), 1);
    // What remains is sale 56 with its single line.
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 1);
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimentoProduto")), 1);

    // A count undone restores the stock it replaced.
    movimenta(4, loja, {{produto, 30}}, 0, 57);
    // The count moved the stock from 9 to 30, a difference of 21. Undoing it takes back those 21;
    // taking back the counted 30 would leave -21.
    ASSERT_EQ(estoque(produto, loja).toInt(), 30);
    // The call object is used again with the same user and null note; only the sale changes.
    spd.ParamByName(QStringLiteral("@idVenda")).Value = 57;
    spd.ExecProc();
    EXPECT_EQ(estoque(produto, loja).toInt(), 9);
}

TEST_F(Movimento, ParametersOfZeroAndEmptyAreStoredAsNull) {
    // The clock is fixed because the first movement carries no date and must get exactly this one.
    setClock(QDateTime(QDate(2024, 6, 1), QTime(14, 30)));
    criaEstoque(produto, loja, 1);
    movimentos::Movimento m;
    m.idLoja = loja;
    m.descricao = QStringLiteral("Venda de produtos Nº 12");
    m.idTipo = 3;
    m.valor = Currency::fromDouble(150.75);
    // Three spaces as supplier code and 0 as supplier: both mean no value and must arrive as NULL,
    // like the sale, note, NF-e and CFOP that are not set.
    m.linhas << movimentos::Linha{produto,
                                  1,
                                  ValorUnitario::fromCurrency(Currency::fromDouble(150.75)),
                                  {},
                                  QStringLiteral("   "),
                                  0};
    const movimentos::Gravado g = movimentos::Grava(conn(), idUsuario, m);
    const int id = static_cast<int>(g.idMovimento);
    ASSERT_GT(id, 0);
    for (const char* c : {"idVenda", "idNota", "idNFe", "idCFOP"})
        EXPECT_TRUE(campoMovimento(id, QLatin1String(c)).isNull()) << c;
    // The user comes from the argument to Grava; the movement structure is not given one here.
    EXPECT_EQ(campoMovimento(id, QStringLiteral("idUsuario")).toInt(), idUsuario);
    EXPECT_EQ(dataMovimento(id), QDateTime(QDate(2024, 6, 1), QTime(14, 30)));
    EXPECT_EQ(Currency::fromVariant(campoMovimento(id, QStringLiteral("vlMovimento"))),
              Currency::fromDouble(150.75));
    const db::ResultSet linha = conn().execute(
            QStringLiteral("SELECT cdProdutoFornecedor, idFornecedor, idProdutoFornecedor "
                           "FROM estMovimentoProduto"));
    ASSERT_EQ(linha.rowCount(), 1);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(linha.cell(0, c).isNull()) << c;

    // A date given as the NF-e emission writes it.
    movimentos::Movimento emissao;
    // This movement has no lines and a date of its own, which must win over the fixed clock of 1
    // June.
    emissao.idNFe = 31;
    emissao.idLoja = loja;
    emissao.descricao = QStringLiteral("Emissão da NFe 31");
    emissao.idTipo = 11;
    emissao.valor = Currency::fromInt(10);
    emissao.data = QDateTime(QDate(2024, 5, 30), QTime(9, 15));
    const int nfe = static_cast<int>(movimentos::Grava(conn(), idUsuario, emissao).idMovimento);
    EXPECT_EQ(dataMovimento(nfe), QDateTime(QDate(2024, 5, 30), QTime(9, 15)));
    EXPECT_EQ(campoMovimento(nfe, QStringLiteral("idNFe")).toInt(), 31);
}

TEST_F(Movimento, ASupplierCodeOnALineIsRememberedForTheProduct) {
    const int forn =
            criaFornecedor(QStringLiteral("DISTRIBUIDORA"), QStringLiteral("11222333000181"));
    movimentos::Movimento m;
    m.idLoja = loja;
    m.descricao = QStringLiteral("Entrada");
    m.idTipo = 2;
    m.valor = Currency::fromInt(10);
    // The same supplier code comes once with blanks around it and once without. It has to be
    // trimmed before it is looked up, or the product would end up with two remembered codes.
    m.linhas << movimentos::Linha{produto,
                                  1,
                                  ValorUnitario::fromInt(10),
                                  {},
                                  QStringLiteral(" AB-12 "),
                                  forn}
             << movimentos::Linha{
                        produto, 1, ValorUnitario::fromInt(10), {}, QStringLiteral("AB-12"), forn};
    movimentos::Grava(conn(), idUsuario, m);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgProdutoFornecedor")), 1);
    // Both lines point at the same remembered row, so the second line found the one made by the
    // first.
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COUNT(DISTINCT idProdutoFornecedor) FROM estMovimentoProduto "
                             "WHERE cdProdutoFornecedor = 'AB-12' AND idFornecedor = :f"),
                     {{QStringLiteral("f"), forn}})
                      .toInt(),
              1);
}

TEST_F(Movimento, AMovementInsideTheCallersTransactionGoesWithItsRollback) {
    criaEstoque(produto, loja, 10);
    // Builds an exit movement for an NF-e. The number is also how a movement is found again below.
    auto saida = [this](int nfe, QList<movimentos::Linha> linhas) {
        movimentos::Movimento m;
        m.idNFe = nfe;
        m.idLoja = loja;
        m.descricao = QStringLiteral("Emissão da NFe %1").arg(nfe);
        m.idTipo = 11;
        m.valor = Currency::fromInt(10);
        m.linhas = linhas;
        return m;
    };
    {
        // Without a Commit the guard rolls back when the block ends, even though Grava itself has
        // succeeded by then.
        db::TransactionGuard tx(DM->ADOConnection1);
        movimentos::Grava(conn(), idUsuario, saida(7, {{produto, 4, ValorUnitario::fromInt(10)}}));
        EXPECT_EQ(estoque(produto, loja).toInt(), 6);
        // A failing line reaches the caller as an exception naming the line's product...
        try {
            // The first line is valid and the second names a product that does not exist. The unit
            // already taken by the first line has to be given back: the stock stays at 6, not 5.
            movimentos::Grava(conn(), idUsuario,
                              saida(9, {{produto, 1, ValorUnitario::fromInt(10)},
                                        {999999, 1, ValorUnitario::fromInt(10),
                                         QStringLiteral("PRODUTO INEXISTENTE")}}));
            ADD_FAILURE() << "a line of no product was written";
        } catch (const std::exception& e) {
            EXPECT_TRUE(ivelo::exceptionMessage(e).contains(QStringLiteral("PRODUTO INEXISTENTE")))
                    << ivelo::exceptionMessage(e).toStdString();
        }
        // ...leaving nothing of its own movement...
        EXPECT_EQ(
                scalar(QStringLiteral("SELECT COUNT(*) FROM estMovimento WHERE idNFe = 9")).toInt(),
                0);
        // The 4 units of NF-e 7 are still taken, so the failed call undid its own work and not the
        // caller's earlier movement.
        EXPECT_EQ(estoque(produto, loja).toInt(), 6);
        // ...and the caller rolls everything back.
    }
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimentoProduto")), 0);
    EXPECT_EQ(estoque(produto, loja).toInt(), 10);

    {
        // The same write with a Commit stays, which shows that the loss above came from the
        // caller's rollback alone.
        db::TransactionGuard tx(DM->ADOConnection1);
        movimentos::Grava(conn(), idUsuario, saida(8, {{produto, 4, ValorUnitario::fromInt(10)}}));
        tx.Commit();
    }
    EXPECT_EQ(estoque(produto, loja).toInt(), 6);
}

// The stock service is the one writer of movements: no other code of the
// program names any procedure the database offers to write, change or remove
// movements or their lines (every SP?estMovimento*, whatever its version, the
// stock import's own among them) or to bring a note's goods into a shop's
// stock, and no form is created to write one.
TEST(EscritorDeMovimentos, OnlyTheStockServiceRunsTheMovementProcedures) {
    // The source folder comes from the environment. Requiring a file known to be in it stops the
    // test when the variable is missing or wrong, before the scan runs over some other folder.
    const QDir raiz(qEnvironmentVariable("IVELO_SOURCE_DIR"));
    ASSERT_TRUE(raiz.exists(QStringLiteral("core/Movimentos.cpp"))) << raiz.path().toStdString();
    // The registry has to be filled before its names are read. Taking the names from there brings
    // a newly added version of a procedure into the check without a change here.
    database::registerAllProcedures();
    // Anchored at the start only, so any suffix matches: SPIestMovimento6 and
    // SPIestMovimentoProduto2 both do, and so does a name that differs only in case.
    static const QRegularExpression escritor(
            QStringLiteral("^(SP[IUD]estMovimento|SPIestAlteraEstoque)"),
            QRegularExpression::CaseInsensitiveOption);
    QStringList procedimentos;
    for (const QString& nome : db::ProcRegistry::names())
        if (escritor.match(nome).hasMatch()) procedimentos << nome;
    // The procedures that insert movements and lines, and those that write
    // them by another name (the stock import's), are among them.
    for (const char* p :
         {"SPIestMovimento6", "SPIestMovimentoProduto", "SPIestMovimento2",
          "SPIestMovimentoProduto2", "SPDestMovimento", "SPIestAlteraEstoqueImportacao"})
        EXPECT_TRUE(procedimentos.contains(QLatin1String(p))) << p;
    // Writers a form used to offer, called on a form created only for the call.
    const QStringList escritoresDeFormulario{QStringLiteral("InsereMovimento("),
                                             QStringLiteral("InsereProdutosMovimento("),
                                             QStringLiteral(".InsereHistorico(")};
    // The one file that may name the procedures. The form calls listed above are looked for in it
    // as well.
    const QString servico = raiz.filePath(QStringLiteral("core/Movimentos.cpp"));
    QStringList achados;
    int lidos = 0;
    // The folders are listed by hand, so a new one is checked only after it is added here.
    // Subfolders are included.
    for (const char* pasta :
         {"app", "core", "admin", "registrations", "stock", "sales", "fiscal", "receivables",
          "laboratory", "banking", "relationship", "reports", "platform"}) {
        QDirIterator it(raiz.filePath(QLatin1String(pasta)),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString arquivo = it.next();
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
            const QString texto = QString::fromUtf8(f.readAll());
            ++lidos;
            // The name has to stand between quotes. This way a comment that mentions a procedure
            // does not count, and SPIestMovimento2 is not found inside SPIestMovimentoProduto2 or
            // any longer name.
            if (arquivo != servico)
                for (const QString& p : procedimentos)
                    if (texto.contains(QLatin1Char('"') + p + QLatin1Char('"')))
                        achados << raiz.relativeFilePath(arquivo) + QStringLiteral(": ") + p;
            for (const QString& e : escritoresDeFormulario)
                if (texto.contains(e))
                    achados << raiz.relativeFilePath(arquivo) + QStringLiteral(": ") + e;
        }
    }
    // An empty or misplaced folder yields no files and no findings, which would look like success.
    // The minimum of files read rules that out.
    EXPECT_GT(lidos, 100);
    EXPECT_TRUE(achados.isEmpty()) << achados.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Movimento, ConcurrentMovementsOnTheSameProductLoseNoUnits) {
    if (!TestDatabase::isPostgres()) GTEST_SKIP() << "several writers at once are a server matter";
    const int outroProduto = criaProduto({QStringLiteral("1002"), QStringLiteral("LENTE")});
    // Enough for the sales in any order: the even writers take 1 + 3 + 5 + 7 = 16 units a round,
    // 240 in 15 rounds, so no sale of this product is refused even if they all come first.
    criaEstoque(produto, loja, 1000);
    // outroProduto starts without a row: the writers race to create it. It
    // allows negative stock and the writers may sell, so the sales that come
    // before the receipts go through.
    exec(QStringLiteral("UPDATE tbgProduto SET flSemContagem = 1 WHERE idProduto = :p"),
         {{QStringLiteral("p"), outroProduto}});
    concede({100000042});
    constexpr int escritores = 8;
    constexpr int rodadas = 15;
    // Each writer works on a connection of its own, so the transactions really compete in the
    // server.
    const QStringList erros = runConcurrently(settings, escritores, [&](db::Connection& c, int i) {
        for (int r = 0; r < rodadas; ++r) {
            // The header and both lines are committed together, so the rows a round has changed
            // stay locked until its end.
            db::TransactionGuard tx(c);
            db::StoredProc mov(&c, QStringLiteral("SPIestMovimento6"));
            mov.ParamByName(QStringLiteral("@dsMovimento")).Value = QStringLiteral("concorrente");
            // Even writers sell (type 3) and odd ones receive (type 9), so the same row is raised
            // and lowered at the same time.
            mov.ParamByName(QStringLiteral("@idTipoMovimento")).Value = i % 2 == 0 ? 3 : 9;
            mov.ParamByName(QStringLiteral("@idLoja")).Value = loja;
            mov.ParamByName(QStringLiteral("@idUsuario")).Value = idUsuario;
            mov.ExecProc();
            const QVariant id = mov.ParamByName(QStringLiteral("@idMovimento")).Value;
            // Every writer takes the two products in the same order. With opposite orders two
            // transactions could each hold the row the other one waits for, and the server would
            // abort one as a deadlock.
            for (int p : {produto, outroProduto}) {
                db::StoredProc linha(&c, QStringLiteral("SPIestMovimentoProduto"));
                linha.ParamByName(QStringLiteral("@idMovimento")).Value = id;
                linha.ParamByName(QStringLiteral("@idProduto")).Value = p;
                linha.ParamByName(QStringLiteral("@qtProduto")).Value = i + 1;
                linha.ExecProc();
            }
            tx.Commit();
        }
    });
    // Checked first, because one failed round would also make the totals below wrong.
    ASSERT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    // Even writers sell i + 1 units per round, odd ones receive i + 1.
    int saldo = 0;
    // Per round the sales take 16 units and the entries bring 2 + 4 + 6 + 8 = 20, a gain of 4.
    // Over 15 rounds that is 60, so the stocks must end at 1060 and 60. A lost update would shift
    // one of them.
    for (int i = 0; i < escritores; ++i) saldo += (i % 2 == 0 ? -(i + 1) : i + 1) * rodadas;
    EXPECT_EQ(estoque(produto, loja).toInt(), 1000 + saldo);
    EXPECT_EQ(estoque(outroProduto, loja).toInt(), saldo);
    // All writers may find the row missing at the start, yet only one row may come out of it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estProdutoLoja WHERE idProduto = :p"),
                     {{QStringLiteral("p"), outroProduto}})
                      .toInt(),
              1);
}

TEST_F(Movimento, AMovementRemovedByManyClientsAtOnceIsUndoneOnce) {
    if (!TestDatabase::isPostgres()) GTEST_SKIP() << "several writers at once are a server matter";
    criaEstoque(produto, loja, 100);
    constexpr int vendas = 20;
    constexpr int clientes = 6;
    for (int v = 1; v <= vendas; ++v) movimenta(3, loja, {{produto, 2}}, 0, v);
    // 20 sales of 2 units leave 60 of the 100.
    ASSERT_EQ(estoque(produto, loja).toInt(), 100 - 2 * vendas);
    // Every client removes every sale's movement, in the same order, as a
    // sale re-issued from several workstations at once would.
    QAtomicInt removidos;
    const QStringList erros = runConcurrently(settings, clientes, [&](db::Connection& c, int) {
        for (int v = 1; v <= vendas; ++v) {
            db::StoredProc spd(&c, QStringLiteral("SPDestMovimento"));
            // As the note is null, each call removes by sale number.
            spd.ParamByName(QStringLiteral("@idNota")).Value = QVariant();
            spd.ParamByName(QStringLiteral("@idVenda")).Value = v;
            spd.ParamByName(QStringLiteral("@idUsuario")).Value = idUsuario;
            spd.ExecProc();
            // The counter is shared by the client threads, so it is atomic. Relaxed order is
            // enough, since the sum is read only after all of them have finished.
            removidos.fetchAndAddRelaxed(spd.Retorno().toInt());
        }
    });
    ASSERT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    // Had each of the 6 clients given back the 40 units, the stock would stand at 300. The client
    // that comes second must find nothing left to undo.
    EXPECT_EQ(estoque(produto, loja).toInt(), 100);
    EXPECT_EQ(removidos.loadRelaxed(), vendas) << "each movement is reported removed by one client";
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimentoProduto")), 0);
}

// ------------------------------------------------------------------ browser

class BrowserMovimento : public Movimento {
protected:
    // The base fixture goes first because it creates the product and the shop used here.
    void SetUp() override {
        Movimento::SetUp();
        criaEstoque(produto, loja, 10);
    }
    // Reads the keys by row number and in the query's order, so the lists the tests compare also
    // check the sorting.
    QList<int> ids(TfrmCadMovimento& f) {
        QList<int> out;
        for (int r = 0; r < f.QRY->RecordCount(); ++r)
            out << f.QRY->value(r, f.QRY->fieldIndex(QStringLiteral("idMovimento"))).toInt();
        return out;
    }
    // The search entry is chosen before the text is set, because the entry decides whether the
    // field has a date mask.
    void pesquisa(TfrmCadMovimento& f, int entrada, const QString& texto) {
        f.cmbLocalizaPor->setCurrentIndex(entrada);
        f.EdtTextoLocaliza->setText(texto);
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    }
    // Types the two dates of the period into their places of the masked field.
    void pesquisaPeriodo(TfrmCadMovimento& f, const QString& inicio, const QString& fim) {
        f.cmbLocalizaPor->setCurrentIndex(0);
        f.EdtTextoLocaliza->clear();
        // The start date begins at position 4 of the masked text and the end date at 22. Real key
        // presses are sent so that the mask places the digits; an empty string types nothing and
        // leaves that date blank.
        f.EdtTextoLocaliza->setCursorPosition(4);
        QTest::keyClicks(f.EdtTextoLocaliza, inicio);
        f.EdtTextoLocaliza->setCursorPosition(22);
        QTest::keyClicks(f.EdtTextoLocaliza, fim);
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    }
};

TEST_F(BrowserMovimento, ListsEveryMovementOfTheUsersShopsWithOrWithoutANote) {
    // A movement is written in this shop below. The user has no access to it, so it must appear
    // neither in the list nor in the shop box.
    const int alheia = criaLoja(QStringLiteral("LOJA DE OUTRO"), false);
    criaEstoque(produto, alheia, 1);
    const int nota =
            criaNota(QStringLiteral("4321"), loja, QDateTime(QDate(2024, 1, 5), QTime(8, 0)));
    // The clock is moved before each movement to give them different dates, and with that a known
    // order in the list.
    setClock(QDateTime(QDate(2024, 1, 10), QTime(9, 0)));
    const int venda = movimenta(3, loja, {{produto, 2}}, 0, 10);
    setClock(QDateTime(QDate(2024, 1, 11), QTime(9, 0)));
    const int entrada = movimenta(2, loja, {{produto, 3}, {produto, 1}}, nota);
    setClock(QDateTime(QDate(2024, 1, 12), QTime(9, 0)));
    movimenta(3, alheia, {{produto, 1}});
    TfrmCadMovimento f;
    f.show();
    EXPECT_FALSE(f.ToolBar1->isVisible());
    // Newest first. The note's entry has two lines but makes one row, and the sale without a note
    // is not lost.
    EXPECT_EQ(ids(f), (QList<int>{entrada, venda}));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("cdNota")).AsString(), QStringLiteral("4321"));
    // The first row is the current one after opening: 3 + 1 = 4 units, and at 10.00 each they make
    // the 40 checked next.
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("qtProduto")).AsInteger(), 4);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("vlTotal")).AsCurrency(), Currency::fromInt(40));

    // The data tab of the sale's movement, read-only.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idMovimento"), venda));
    f.PGC->setCurrentWidget(f.tbsDados);
    EXPECT_EQ(f.edtMovimento->text(), QString::number(venda));
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbNmLoja), loja);
    EXPECT_EQ(TGeral::ChaveComboBox(f.CmbTipoMovimento), 3);
    EXPECT_EQ(f.mmoDescricao->toPlainText(), QStringLiteral("Movimento de teste"));
    // 2 units at 10.00, written with a decimal comma.
    EXPECT_EQ(f.edtTotal->text(), QStringLiteral("20,00"));
    ASSERT_EQ(f.lsvProdutos->topLevelItemCount(), 1);
    EXPECT_EQ(f.lsvProdutos->topLevelItem(0)->text(0), QStringLiteral("ARMAÇÃO"));
    EXPECT_EQ(f.lsvProdutos->topLevelItem(0)->text(1), QStringLiteral("1000"));
    EXPECT_EQ(f.lsvProdutos->topLevelItem(0)->text(2), QStringLiteral("2"));
    EXPECT_EQ(f.lsvProdutos->topLevelItem(0)->text(4), QStringLiteral("R$ 20,00"));
    EXPECT_TRUE(f.edtMovimento->isReadOnly());
    EXPECT_FALSE(f.cmbNmLoja->isEnabled());
    // The shops the user may see, after the generic first item.
    EXPECT_EQ(f.cmbNmLoja->count(), 2);
}

TEST_F(BrowserMovimento, TheDateSearchTakesWholeDaysAndChecksBothDates) {
    // The four movements sit on the edges of March: the last minute of February, the first instant
    // of March, its last second and the first instant of April.
    setClock(QDateTime(QDate(2024, 2, 29), QTime(23, 59)));
    const int fevereiro = movimenta(3, loja, {{produto, 1}});
    setClock(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    const int inicio = movimenta(3, loja, {{produto, 1}});
    setClock(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
    const int fim = movimenta(3, loja, {{produto, 1}});
    setClock(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    movimenta(3, loja, {{produto, 1}});
    TfrmCadMovimento f;
    f.show();
    ASSERT_EQ(f.cmbLocalizaPor->itemText(0), QStringLiteral("Data"));
    EXPECT_EQ(ui::editMask(f.EdtTextoLocaliza), TfrmCadMovimento::MascaraData);
    pesquisaPeriodo(f, QStringLiteral("01032024"), QStringLiteral("31032024"));
    // The end date covers its whole day, so 23:59:59 on the 31st is in and midnight of 1 April is
    // out.
    EXPECT_EQ(ids(f), (QList<int>{fim, inicio}));
    // The same date twice means a single day. This result also stays on screen as the reference
    // for the cases that follow.
    pesquisaPeriodo(f, QStringLiteral("29022024"), QStringLiteral("29022024"));
    EXPECT_EQ(ids(f), (QList<int>{fevereiro}));

    struct Caso {
        const char* nome;
        const char* inicio;
        const char* fim;
        const char* mensagem;
        int posicao;
    };
    // The impossible dates have the full eight digits, so it takes the calendar to refuse them: 31
    // February and 32 March. The positions are where each date starts in the mask.
    const Caso casos[] = {
            {"no start date", "", "01032024", "A data inicial foi digitada errada.", 4},
            {"impossible start date", "31022024", "01032024", "A data inicial foi digitada errada.",
             4},
            {"no end date", "01032024", "", "A data final foi digitada errada.", 22},
            {"impossible end date", "01032024", "32032024", "A data final foi digitada errada.",
             22}};
    for (const Caso& c : casos) {
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        pesquisaPeriodo(f, QString::fromLatin1(c.inicio), QString::fromLatin1(c.fim));
        // The most recent message is compared as a whole, so a wrong start date cannot pass with
        // the message for the end date.
        EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem)) << c.nome;
        // The selection starts at the date that has to be corrected, so the user can type over it.
        EXPECT_EQ(f.EdtTextoLocaliza->selectionStart(), c.posicao) << c.nome;
        EXPECT_EQ(ids(f), (QList<int>{fevereiro})) << c.nome; // no search ran
        dialogs->verifyConsumed();
    }

    // Other entries take no mask.
    f.cmbLocalizaPor->setCurrentIndex(1);
    EXPECT_TRUE(ui::editMask(f.EdtTextoLocaliza).isEmpty());
}

TEST_F(BrowserMovimento, ProductSearchesSumOnlyTheMatchingLines) {
    const int estojo = criaProduto({QStringLiteral("2000"), QStringLiteral("ESTOJO")});
    // Exactly what the two sales take, 5 + 1, so neither is refused.
    criaEstoque(estojo, loja, 6);
    const int ambos = movimenta(3, loja, {{produto, 2}, {estojo, 5}});
    const int soEstojo = movimenta(3, loja, {{estojo, 1}});
    TfrmCadMovimento f;
    f.show();
    // Lower case and without accents, yet it has to find ARMAÇÃO.
    pesquisa(f, 1, QStringLiteral("armacao"));
    EXPECT_EQ(ids(f), (QList<int>{ambos}));
    // The sale also holds 5 cases, but only the line that matched is summed: 2, not 7.
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("qtProduto")).AsInteger(), 2);
    pesquisa(f, 2, QStringLiteral("2000"));
    // The mixed sale is found through its second line as well, so a match on any line is enough.
    EXPECT_EQ(ids(f), (QList<int>{soEstojo, ambos}));
    // The code must match in full: 200 does not find 2000.
    pesquisa(f, 2, QStringLiteral("200"));
    EXPECT_TRUE(ids(f).isEmpty());
    // The shop's name is searched by part and in any case, and so is the description in the next
    // search; both find the two sales.
    pesquisa(f, 3, QStringLiteral("centr"));
    EXPECT_EQ(ids(f).size(), 2);
    pesquisa(f, 4, QStringLiteral("teste"));
    EXPECT_EQ(ids(f).size(), 2);
}
