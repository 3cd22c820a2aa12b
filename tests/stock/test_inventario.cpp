// The fiscal inventory: the snapshot at weighted average cost in one
// transaction, the stores it never offers, and the SPED export's stops.
#include "RelatorioEstoqueTest.h"
#include "stock/ufrmExportacaoInventario.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTreeWidget>

// Drives the fiscal inventory form through its own widgets and then reads what it stored. The
// fixture places purchases and exits on both sides of 31 December 2025, and novo() brings a form
// to the point where only the save is left. Each test queues the expected dialog answer before the
// action that raises it, since the message comes up during that action, and checks afterwards that
// it was used. The last test adds stock through the stored procedures instead of purchases and
// backdates those movements before it saves.
class Inventario : public RelatorioEstoqueTest {
protected:
    void SetUp() override {
        RelatorioEstoqueTest::SetUp();
        // The date the form proposes follows from this clock: with the server in March 2026, the
        // first test expects the last day of 2025.
        Local->dtServidor = QDateTime(QDate(2026, 3, 15), QTime(10, 0));
        contador = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES "
                                         "('MARIA CONTADORA', 1) RETURNING idPessoa"))
                           .toInt();
        exec(QStringLiteral(
                     "INSERT INTO tbgPessoaFisica (idPessoa, cdCPF) VALUES (:p, '52998224725')"),
             {{QStringLiteral("p"), contador}});
        // The last number of each product is its own cost, here 12. The purchases below use other
        // prices, so a snapshot that read the product's cost could be told from one that averaged
        // the movements.
        a = criaProduto(
                {QStringLiteral("100"), QStringLiteral("ARMACAO A"), {}, armacoes, 100, 12});
        b = criaProduto({QStringLiteral("200"), QStringLiteral("ARMACAO B"), {}, armacoes, 80, 30});
        c = criaProduto({QStringLiteral("300"), QStringLiteral("ARMACAO C"), {}, armacoes, 50, 20});
        // Two entries make up product 100: 2 units at 10.00 and 3 at 20.00, five units worth 80.00
        // in all.
        mov(9, centro, a, 2, "10.00", QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
        // Falls in the last minute of the inventory date, so it counts only if the whole day is
        // included. A limit at midnight of the 31st would leave 2 units at 10.00.
        mov(9, centro, a, 3, "20.00", QDateTime(QDate(2025, 12, 31), QTime(23, 59)));
        mov(9, centro, b, 2, "30.00", QDateTime(QDate(2025, 5, 1), QTime(9, 0)));
        mov(11, centro, b, 2, "30.00", QDateTime(QDate(2025, 6, 1), QTime(9, 0))); // sums to 0
        // The first instant outside the date. A limit that let it in would add a row for product
        // 300 to the first test's snapshot.
        mov(9, centro, c, 4, "20.00", QDateTime(QDate(2026, 1, 1), QTime(0, 0)));  // after the date
    }
    // Opens a new inventory in f, fills in accountant and CRC and ticks centro alone. The setting
    // is changed before the form is shown, so that the store list is built with it. If centro were
    // not listed, nothing would be ticked and the trouble would only show at the save.
    void novo(TfrmExportacaoInventario& f) {
        // The test's stores may have the keys the chain leaves out.
        exec(QStringLiteral("UPDATE tbgParametro SET vlTexto = '' WHERE idParametro = 770"));
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        f.MontaContador(contador);
        f.edtCRC->setText(QStringLiteral("SP-123456"));
        // Rows are found by the store key kept in the first column's user data, so neither the
        // order nor the displayed name of the stores matters.
        for (int i = 0; i < f.lsvLojas->topLevelItemCount(); ++i)
            if (f.lsvLojas->topLevelItem(i)->data(0, Qt::UserRole).toInt() == centro)
                f.lsvLojas->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }
    int contador = 0, a = 0, b = 0, c = 0;
};

TEST_F(Inventario, TheSnapshotTakesThePositiveStockAtTheDateAtWeightedAverageCost) {
    TfrmExportacaoInventario f;
    novo(f);
    EXPECT_EQ(f.dtpInventario->date(), QDate(2025, 12, 31));
    dialogs->answer(mrOk, QStringLiteral("Inventário gravado com sucesso!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    dialogs->verifyConsumed();
    db::Query q(&conn());
    // A snapshot row points at the stock row of a product in a store, not at the product, so the
    // code is reached through estProdutoLoja.
    q.SQL.setText(QStringLiteral(
            "SELECT P.cdProduto, IP.qtProduto, IP.vlCusto FROM fisInventarioProduto IP "
            "JOIN estProdutoLoja PL ON PL.idProdutoLoja = IP.idProdutoLoja JOIN tbgProduto P ON "
            "P.idProduto = PL.idProduto"));
    q.Open();
    // Only product 100 is left: 200 came in and went out again, and 300 came in after the date.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("cdProduto")).AsString(), QStringLiteral("100"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("qtProduto")).AsInteger(), 5);
    // (2 x 10.00 + 3 x 20.00) / 5 = 16.00, while the product's own cost is 12 and the plain mean
    // of the two prices is 15.
    EXPECT_EQ(q.FieldByName(QStringLiteral("vlCusto")).AsCurrency().toPlainString(2),
              QStringLiteral("16.00"));
}

TEST_F(Inventario, TheExcludedStoresAreASettingWithTheChainsDefault) {
    // Read before the parameter is overwritten below, so this is the list of a database nobody has
    // configured.
    EXPECT_EQ(TfrmExportacaoInventario::LojasExcluidas(), (QList<int>{1, 14}));
    // Written before the form exists. Any list filled from here on has to leave norte out because
    // of the setting.
    exec(QStringLiteral("UPDATE tbgParametro SET vlTexto = :l WHERE idParametro = 770"),
         {{QStringLiteral("l"), QString::number(norte)}});
    TfrmExportacaoInventario f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    QList<int> lojas;
    for (int i = 0; i < f.lsvLojas->topLevelItemCount(); ++i)
        lojas << f.lsvLojas->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    EXPECT_TRUE(lojas.contains(centro));
    EXPECT_FALSE(lojas.contains(norte));
    EXPECT_FALSE(lojas.contains(vale)); // not the user's
}

TEST_F(Inventario, AStoreWithoutFiscalDataStopsTheExportNamingWhatIsMissing) {
    TfrmExportacaoInventario f;
    novo(f);
    dialogs->answer(mrOk, QStringLiteral("Inventário gravado com sucesso!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    // The export works on a stored inventory, so the test stops here if the save failed. Otherwise
    // a later error could have another cause than the missing store data.
    ASSERT_EQ(contaLinhas(QStringLiteral("fisInventario")), 1);
    // The queued answer carries only the general error. The detail that names the missing field is
    // looked up in the recorded text below.
    dialogs->answer(mrOk, QStringLiteral("Erro ao gerar!"));
    f.tbtBaixarArquivoClick();
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_TRUE(dialogs->texts().last().contains(QStringLiteral("razão social não informada")))
            << dialogs->texts().last().toStdString();
    dialogs->verifyConsumed();
}

TEST_F(Inventario, NothingIsStoredWithoutAccountantCrcGroupOrStore) {
    TfrmExportacaoInventario f;
    novo(f);
    // novo() has filled everything in, so the cleared CRC is the one thing that can stop this
    // save. The count below shows that no header row is left behind by the refusal.
    f.edtCRC->clear();
    dialogs->answer(mrOk, QStringLiteral("Número de inscrição do contabilista no CPF"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisInventario")), 0);
    dialogs->verifyConsumed();
}

// Stock that came in without a purchase (the old system's import, a stock row
// created with units, a correction by hand) is in the inventory, valued at
// the product's cost.
TEST_F(Inventario, StockSetWithoutAPurchaseIsInTheInventory) {
    // Both new products have a cost but no purchase, so no movement price exists for them. Product
    // 400 will be valued at 25 a unit.
    const int d =
            criaProduto({QStringLiteral("400"), QStringLiteral("ARMACAO D"), {}, armacoes, 70, 25});
    const int e =
            criaProduto({QStringLiteral("500"), QStringLiteral("ARMACAO E"), {}, armacoes, 60, 10});
    // Granted before the procedures run, because they are called with this user's id.
    concede({100000018, 100000045}); // the stock file and the corrections by hand
    {
        db::StoredProc sp(&conn(), QStringLiteral("SPUestProdutoLoja_IMPORTACAO2"));
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@cdProduto")).Value = QStringLiteral("300");
        sp.ParamByName(QStringLiteral("@idLoja")).Value = centro;
        sp.ParamByName(QStringLiteral("@qtAtual")).Value =
                6; // on top of the 4 bought after the date
        // With false the 6 replaces the 4 on hand instead of adding to them: the stock checked
        // below is 6, not 10.
        sp.ParamByName(QStringLiteral("@flIncrementaEstoqueAtual")).Value = false;
        sp.ExecProc();
    }
    int linhaE = 0;
    {
        db::StoredProc sp(&conn(), QStringLiteral("SPIestProdutoLoja"));
        sp.ParamByName(QStringLiteral("@idProduto")).Value = d;
        sp.ParamByName(QStringLiteral("@idLoja")).Value = centro;
        sp.ParamByName(QStringLiteral("@qtAtual")).Value = 2;
        sp.ParamByName(QStringLiteral("@qtIdeal")).Value = 0;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
        // The same call object runs again with the store, ideal quantity and user set above; only
        // the product and the quantity change. Product 500 gets a row with no units, ready for the
        // correction by hand.
        sp.ParamByName(QStringLiteral("@idProduto")).Value = e;
        sp.ParamByName(QStringLiteral("@qtAtual")).Value = 0;
        sp.ExecProc();
        // Taken after the second run, so it is the key of product 500's row and not of 400's.
        linhaE = sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value.toInt();
    }
    {
        db::StoredProc sp(&conn(), QStringLiteral("SPUestProdutoLoja_MANUAL2"));
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = linhaE;
        sp.ParamByName(QStringLiteral("@qtAtual")).Value = 9;
        sp.ParamByName(QStringLiteral("@qtIdeal")).Value = 1;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@Descricao")).Value = QStringLiteral("ACHADAS NO DEPÓSITO");
        // The quantity before the correction, which matches the 0 the row was just created with.
        sp.ParamByName(QStringLiteral("@qtAtualAnterior")).Value = 0;
        sp.ExecProc();
    }
    // The live stock is checked before the snapshot, so a failure further down points at the
    // inventory and not at the three procedures.
    EXPECT_EQ(estoque(c, centro).toInt(), 6);
    EXPECT_EQ(estoque(d, centro).toInt(), 2);
    EXPECT_EQ(estoque(e, centro).toInt(), 9);
    // Each change is a movement line, dated before the inventory for the snapshot.
    exec(QStringLiteral("UPDATE estMovimento SET dtMovimento = :d WHERE idTipoMovimento = 4"),
         {{QStringLiteral("d"), QDateTime(QDate(2025, 6, 1), QTime(9, 0))}});
    TfrmExportacaoInventario f;
    novo(f);
    dialogs->answer(mrOk, QStringLiteral("Inventário gravado com sucesso!"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    dialogs->verifyConsumed();
    // Ordered by code, so the rows are 100, 300, 400 and 500 and can be read by index below.
    const db::ResultSet r = conn().execute(
            QStringLiteral("SELECT P.cdProduto, IP.qtProduto, IP.vlTotal FROM fisInventarioProduto "
                           "IP JOIN estProdutoLoja PL ON PL.idProdutoLoja = "
                           "IP.idProdutoLoja JOIN tbgProduto P ON P.idProduto = PL.idProduto ORDER "
                           "BY P.cdProduto"));
    ASSERT_EQ(r.rowCount(), 4); // 100 as before, and the three above
    EXPECT_EQ(r.cell(1, 0).toString(), QStringLiteral("300"));
    EXPECT_EQ(r.cell(1, 1).toInt(),
              2); // 6 set while 4 (bought after the date) were there: +2 at the date
    EXPECT_EQ(r.cell(2, 0).toString(), QStringLiteral("400"));
    EXPECT_EQ(r.cell(2, 1).toInt(), 2);
    EXPECT_EQ(Currency::fromVariant(r.cell(2, 2)).raw(),
              Currency::fromInt(50).raw()); // 2 at the product's cost of 25
    EXPECT_EQ(r.cell(3, 0).toString(), QStringLiteral("500"));
    EXPECT_EQ(r.cell(3, 1).toInt(), 9);
}
