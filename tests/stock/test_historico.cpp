// The purchase history of a product.
#include "StockTest.h"
#include "stock/ufrmHistoricoProduto.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

// Fixture for the history screen. A purchase needs two parts here: the tax row written by item()
// and a stock movement tied to the same note. The tests vary one or the other to see which lines
// appear.
class Historico : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        concede({100000015}); // the back office that imports the notes
        loja = criaLoja(QStringLiteral("CENTRO"));
        produto = criaProduto({QStringLiteral("900"), QStringLiteral("LENTE MONOFOCAL"),
                               QStringLiteral("LM-1"), 2});
        outro = criaProduto({QStringLiteral("901"), QStringLiteral("LENTE BIFOCAL"),
                             QStringLiteral("LB-1"), 2});
    }
    // One item of a supplier note: its tax row.
    void item(int idNota, int idProduto, double vlBruto, double aliqIPI) {
        // Product, note, gross value and IPI rate vary; quantity, discount and the other taxes are
        // fixed because the tests do not look at them. This row alone does not make a purchase:
        // the test must also call movimenta() for the note.
        exec(QStringLiteral(
                     "INSERT INTO tbgTributacaoProduto (idProduto, idNota, qtProduto, vlBruto, "
                     "vlDesconto, aliqIPI, vlIPI, "
                     "aliqICMS, vlICMS, vlBcICMS) VALUES (:p, :n, 1, :b, 0, :a, 1, 18, 2, 10)"),
             {{QStringLiteral("p"), idProduto},
              {QStringLiteral("n"), idNota},
              {QStringLiteral("b"), vlBruto},
              {QStringLiteral("a"), aliqIPI}});
    }
    // Reads a column from top to bottom, so comparing the result checks the order of the lines as
    // well as their text.
    QStringList coluna(const TfrmHistoricoProduto& h, int c) {
        QStringList out;
        for (int i = 0; i < h.lsvHistorico->topLevelItemCount(); ++i)
            out << h.lsvHistorico->topLevelItem(i)->text(c);
        return out;
    }
    int loja = 0, produto = 0, outro = 0;
};

// Notes 1001 and 1002 bring the product in with movement type 2. Note 1003 carries it under type
// 14 and note 1004 carries another product, so neither may appear.
TEST_F(Historico, OneLinePerItemOfEachNoteThatBroughtTheProductIn) {
    const QDateTime marco(QDate(2024, 3, 10), QTime(9, 0));
    const int notaA = criaNota(QStringLiteral("1001"), loja, marco);
    const int notaB = criaNota(QStringLiteral("1002"), loja, marco.addDays(20));
    const int notaNormal = criaNota(QStringLiteral("1003"), loja, marco.addDays(30));
    const int notaOutro = criaNota(QStringLiteral("1004"), loja, marco.addDays(40));
    // Note A carries the product on two items, note B on one.
    item(notaA, produto, 10, 5);
    item(notaA, produto, 1200.5, 6);
    item(notaA, outro, 99, 1);
    item(notaB, produto, 30, 0);
    item(notaNormal, produto, 40, 0);
    item(notaOutro, outro, 50, 0);
    // The product stands twice in the movement, as it does in the tax rows. Matching the two by
    // note and product alone would pair them 2 x 2 and show four lines for this note instead of
    // two.
    movimenta(2, loja, {{produto, 1}, {produto, 1}, {outro, 1}}, notaA);
    // Three units on a single item still give one line: the lines follow the items, not the
    // quantity.
    movimenta(2, loja, {{produto, 3}}, notaB);
    movimenta(14, loja, {{produto, 2}}, notaNormal);
    movimenta(2, loja, {{outro, 2}}, notaOutro);
    // Supplier links used to multiply the lines.
    for (const char* cnpj : {"11222333000181", "44555666000172"}) {
        // With two suppliers linked to the product, a join through the links would turn the three
        // expected lines into six.
        const int f = criaFornecedor(QStringLiteral("FORNECEDOR %1").arg(QLatin1String(cnpj)),
                                     QLatin1String(cnpj));
        exec(QStringLiteral("INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, "
                            "cdProdutoFornecedor) VALUES (:p, :f, 'C')"),
             {{QStringLiteral("p"), produto}, {QStringLiteral("f"), f}});
    }

    TfrmHistoricoProduto h;
    // The product is set before show(), since the title, label and lines are read right after it.
    h.idProduto = QString::number(produto);
    h.show();
    EXPECT_EQ(h.windowTitle(), QStringLiteral("Histórico de Compras"));
    EXPECT_EQ(h.lblProduto->text(), QStringLiteral("LM-1 - LENTE MONOFOCAL"));
    // Newest note first; as many lines as the notes have items of the product.
    EXPECT_EQ(coluna(h, 0), (QStringList{QStringLiteral("1002"), QStringLiteral("1001"),
                                         QStringLiteral("1001")}));
    EXPECT_EQ(coluna(h, 4), (QStringList{QStringLiteral("30,00"), QStringLiteral("10,00"),
                                         QStringLiteral("1.200,50")}));
    EXPECT_EQ(coluna(h, 2), (QStringList{QStringLiteral("0,00%"), QStringLiteral("5,00%"),
                                         QStringLiteral("6,00%")}));
    const QString hoje = Local->DataServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    // Column 1 is the day the movement was written, not the note's issue date: the notes are dated
    // 2024, yet the lines show the server's current day.
    EXPECT_EQ(coluna(h, 1), (QStringList{hoje, hoje, hoje}));

    // Sorting: ascending, then reversed on the same column; another column starts ascending.
    h.lsvHistoricoColumnClick(4);
    // The expected order is that of the text, not of the amounts: '.' comes before '0', so
    // "1.200,50" stands ahead of "10,00".
    EXPECT_EQ(coluna(h, 4), (QStringList{QStringLiteral("1.200,50"), QStringLiteral("10,00"),
                                         QStringLiteral("30,00")}));
    h.lsvHistoricoColumnClick(4);
    EXPECT_EQ(coluna(h, 4), (QStringList{QStringLiteral("30,00"), QStringLiteral("10,00"),
                                         QStringLiteral("1.200,50")}));
    h.lsvHistoricoColumnClick(2);
    // The previous click left column 4 descending; the new column must not inherit that direction.
    EXPECT_EQ(coluna(h, 2), (QStringList{QStringLiteral("0,00%"), QStringLiteral("5,00%"),
                                         QStringLiteral("6,00%")}));
}

// What the supplier billed per unit shows with every decimal the note gave
// (an NF-e's unit value has up to ten).
TEST_F(Historico, TheUnitValueShowsEveryDecimalTheNoteGave) {
    const QDateTime marco(QDate(2024, 3, 10), QTime(9, 0));
    const int notaA = criaNota(QStringLiteral("1101"), loja, marco);
    const int notaB = criaNota(QStringLiteral("1102"), loja, marco.addDays(1));
    item(notaA, produto, 0.0123456789, 0);
    item(notaB, produto, 16.6667, 0);
    movimenta(2, loja, {{produto, 1}}, notaA);
    movimenta(2, loja, {{produto, 1}}, notaB);
    TfrmHistoricoProduto h;
    h.idProduto = QString::number(produto);
    h.show();
    // The later note comes first, so 16,6667 precedes 0,0123456789. Neither value is cut to two
    // decimals or padded to ten.
    EXPECT_EQ(coluna(h, 4),
              (QStringList{QStringLiteral("16,6667"), QStringLiteral("0,0123456789")}));
}

TEST_F(Historico, TheAcquisitionDateSortsAsADate) {
    const int notaA =
            criaNota(QStringLiteral("A"), loja, QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    const int notaB =
            criaNota(QStringLiteral("B"), loja, QDateTime(QDate(2024, 1, 2), QTime(8, 0)));
    item(notaA, produto, 1, 0);
    item(notaB, produto, 1, 0);
    // Written on 05/02/2024 and 20/01/2024: as text "05/02" would sort first.
    setClock(QDateTime(QDate(2024, 2, 5), QTime(10, 0)));
    // The movement takes its date from the clock, so the clock is set before each write. Note A is
    // issued first but written last, which keeps the issue date from giving the expected order by
    // accident.
    movimenta(2, loja, {{produto, 1}}, notaA);
    setClock(QDateTime(QDate(2024, 1, 20), QTime(10, 0)));
    movimenta(2, loja, {{produto, 1}}, notaB);
    TfrmHistoricoProduto h;
    h.idProduto = QString::number(produto);
    h.show();
    h.lsvHistoricoColumnClick(1);
    // Ascending by date puts 20 January ahead of 5 February, the reverse of what comparing the
    // texts would give.
    EXPECT_EQ(coluna(h, 1),
              (QStringList{QStringLiteral("20/01/2024"), QStringLiteral("05/02/2024")}));
    h.lsvHistoricoColumnClick(1);
    EXPECT_EQ(coluna(h, 1),
              (QStringList{QStringLiteral("05/02/2024"), QStringLiteral("20/01/2024")}));
}

TEST_F(Historico, AProductNeverBoughtShowsNothing) {
    const int nota =
            criaNota(QStringLiteral("77"), loja, QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    item(nota, produto, 10, 0);
    // The note has a tax row for the product, but its movement is of type 14, so the product does
    // not count as bought.
    movimenta(14, loja, {{produto, 1}}, nota);
    TfrmHistoricoProduto h;
    h.idProduto = QString::number(produto);
    h.show();
    EXPECT_EQ(h.lsvHistorico->topLevelItemCount(), 0);
    // With no purchase found the label has neither reference nor description, and just the
    // separator between them is left.
    EXPECT_EQ(h.lblProduto->text(), QStringLiteral(" - "));
}
