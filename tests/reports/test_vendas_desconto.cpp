// The sales of a store without a valid fiscal coupon, with their discounts.
#include "RelatoriosTest.h"
#include "platform/ui/NumericEdits.h"
#include "reports/ufrmVendasDesconto.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Drives the form that lists a store's sales lacking a valid fiscal coupon, with their value
// before and after the discount. SetUp adds coupons, a discount, a card machine and two more sales
// to the base data, and buscaCentro then runs the usual search from store code to button. The
// tests read the result back from the tree widget, through lista for whole rows and codigos for
// their order. They also cover the totals, the row images, the column sorting and the way a typed
// store code becomes the store searched.
class VendasDescontoTest : public RelatoriosTest {
protected:
    // The base SetUp must run first, since it creates the sales, stores and users that the
    // statements below refer to.
    void SetUp() override {
        RelatoriosTest::SetUp();
        // This reaches just the sales that exist by now, so 5007 and 5008 each need the same
        // update after they are inserted.
        exec(u"UPDATE tbgVenda SET idUsuario = :u"_s, {{u"u"_s, vendedorLoja}});
        // 5001: coupon 10 (status 0) is its latest, not 9 (status 1), though
        // "9" sorts after "10" as text. 5002: a coupon numbered "A-12" and a
        // discount of 10 %. 5005 (June) has no coupon. 5007 paid by card
        // through a machine. 5008's latest coupon is valid.
        cupom(s1, u"9"_s, 1);
        cupom(s1, u"10"_s, 0);
        cupom(s2, u"A-12"_s, 0);
        exec(u"INSERT INTO segVendaDesconto (idVenda, prDesconto) VALUES (:v, 10)"_s,
             {{u"v"_s, s2}});
        // Two pieces at 500 without discount: the 1.000,00 also gives the sorting test an amount
        // with a thousands separator.
        const int s7 =
                venda(5007, centro, {}, carla, 1, QDate(2025, 7, 12), armacao, 2, 500, 0, {cartao});
        exec(u"UPDATE tbgVenda SET idUsuario = :u WHERE idVenda = :v"_s,
             {{u"u"_s, vendedorLoja}, {u"v"_s, s7}});
        // The machine below refers to this row, so it is inserted first and its key taken from
        // RETURNING.
        const int rede =
                scalar(u"INSERT INTO finRede (nmRede) VALUES ('REDE') RETURNING idRede"_s).toInt();
        const int maquina =
                scalar(u"INSERT INTO finMaquineta (cdMaquineta, idLoja, idRede) VALUES ('M1', :l, :r) RETURNING idMaquineta"_s,
                       {{u"l"_s, centro}, {u"r"_s, rede}})
                        .toInt();
        // Ties the payment line of 5007 to the machine, the data behind the ImgCartao image
        // expected on its row.
        exec(u"UPDATE tbgVendaFormaPagamento SET idMaquineta = :m WHERE idVenda = :v"_s,
             {{u"m"_s, maquina}, {u"v"_s, s7}});
        // Lies in the same store and inside the searched period, so its valid coupon alone
        // explains why it is missing from the list.
        const int s8 = venda(5008, centro, {}, diego, 1, QDate(2025, 7, 13), armacao, 1, 100, 0,
                             {dinheiro});
        exec(u"UPDATE tbgVenda SET idUsuario = :u WHERE idVenda = :v"_s,
             {{u"u"_s, vendedorLoja}, {u"v"_s, s8}});
        cupom(s8, u"10"_s, 1);
    }
    // Adds one coupon and replaces none, so two calls for a sale give it two, as for 5001. Status
    // 1 is the valid one here: it takes 5008 off the list, while status 0 leaves a sale on it.
    void cupom(int venda, const QString& numero, int status) {
        exec(u"INSERT INTO fisCupomFiscal (idVenda, cdCupomFiscal, idStatusCupomFiscal) VALUES (:v, :n, :s)"_s,
             {{u"v"_s, venda}, {u"n"_s, numero}, {u"s"_s, status}});
    }
    // Joins columns 1 to 6 of each row in the order shown. Column 0 is left out: it has no text to
    // compare here, and its data holds the sale's id.
    static QStringList lista(const QTreeWidget* l) {
        QStringList out;
        for (int i = 0; i < l->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = l->topLevelItem(i);
            out << QStringList{it->text(1), it->text(2), it->text(3),
                               it->text(4), it->text(5), it->text(6)}
                            .join(u'|');
        }
        return out;
    }
    // Gives the sale codes alone, from column 1, for tests that care about which rows appear and
    // in what order.
    static QStringList codigos(const QTreeWidget* l) {
        QStringList out;
        for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(1);
        return out;
    }
    // Code 11 is CENTRO, and the KeyDown call stands for pressing Enter in the field. The dates
    // are set after show() because the form opens on July, which would miss sale 5005 of 20 June.
    void buscaCentro(TfrmVendasDesconto& f) {
        f.show();
        f.iedtCdLoja->setValor(11);
        f.iedtCdLojaKeyDown();
        f.dedtIni->setDate(QDate(2025, 6, 1));
        f.dedtFim->setDate(QDate(2025, 7, 31));
        f.btnBuscarClick();
    }
};

TEST_F(VendasDescontoTest, SalesWithoutAValidCouponAndTheirDiscount) {
    TfrmVendasDesconto f;
    buscaCentro(f);
    EXPECT_EQ(lista(f.lsvRegistros),
              (QStringList{u"5005|20/06/2025 10:00|BRUNO|R$ 100,00|R$ 100,00|0,00"_s,
                           u"5001|02/07/2025 10:00|ANA|R$ 90,00|R$ 90,00|0,00"_s,
                           u"5002|05/07/2025 10:00|BRUNO|R$ 400,00|R$ 360,00|10,00"_s,
                           u"5007|12/07/2025 10:00|CARLA|R$ 1.000,00|R$ 1.000,00|0,00"_s}));
    struct Imagem {
        int linha, imagem;
    };
    // The size is asserted before the rows are indexed, as a shorter list would be read out of
    // bounds.
    ASSERT_EQ(f.Registros.size(), 4u);
    // Rows 0, 2 and 3 are 5005, 5002 and 5007: no card machine, a discount, and a card machine.
    const Imagem imagens[] = {{0, TfrmVendasDesconto::ImgSemCartao},
                              {2, TfrmVendasDesconto::ImgDesconto},
                              {3, TfrmVendasDesconto::ImgCartao}};
    for (const Imagem& i : imagens)
        EXPECT_EQ(f.Registros[static_cast<size_t>(i.linha)].nnImagem, i.imagem) << i.linha;
    // The row keeps the database id of the sale, which is not its code 5002.
    EXPECT_EQ(f.lsvRegistros->topLevelItem(2)->data(0, Qt::UserRole + 1).toInt(), s2);
    // The origin adds 100 + 90 + 400 + 1000 = 1590. Only 5002 changes, by 10 % of 400, so the new
    // total is 40 less.
    EXPECT_EQ(f.lblTotalOrigem->text(), u"TOTAL ORIGEM: R$ 1.590,00"_s);
    EXPECT_EQ(f.lblTotalFinal->text(), u"TOTAL NOVO: R$ 1.550,00"_s);
}

TEST_F(VendasDescontoTest, AmountsSortAsNumbersAndDatesAsDates) {
    TfrmVendasDesconto f;
    buscaCentro(f);
    struct Caso {
        const char* nome;
        int coluna;
        QStringList ordem;
    };
    // The cases share one form and depend on their order: a second click on a column reverses it,
    // and a click on another column starts ascending again. As text, "R$ 1.000,00" would come
    // before "R$ 90,00", and 02/07 before 20/06.
    const Caso casos[] = {
            {"amounts as numbers, not as their text",
             TfrmVendasDesconto::ColOrigem,
             {u"5001"_s, u"5005"_s, u"5002"_s, u"5007"_s}},
            {"the same column again: descending",
             TfrmVendasDesconto::ColOrigem,
             {u"5007"_s, u"5002"_s, u"5005"_s, u"5001"_s}},
            {"the final value",
             TfrmVendasDesconto::ColFinal,
             {u"5001"_s, u"5005"_s, u"5002"_s, u"5007"_s}},
            {"dates as dates: June before July",
             TfrmVendasDesconto::ColData,
             {u"5005"_s, u"5001"_s, u"5002"_s, u"5007"_s}},
            {"codes as numbers",
             TfrmVendasDesconto::ColCodigo,
             {u"5001"_s, u"5002"_s, u"5005"_s, u"5007"_s}},
    };
    for (const Caso& k : casos) {
        f.lsvRegistrosColumnClick(k.coluna);
        EXPECT_EQ(codigos(f.lsvRegistros), k.ordem) << k.nome;
    }
}

TEST_F(VendasDescontoTest, OnlyTheUsersStoresAndAStoreIsNeeded) {
    TfrmVendasDesconto f;
    f.show();
    EXPECT_EQ(f.dedtIni->date(), QDate(2025, 7, 1));
    EXPECT_EQ(f.dedtFim->date(), QDate(2025, 7, 31));
    // No store has been chosen yet, so the search must stop with this message.
    dialogs->answer(mrOk, u"Informe uma loja para realizar a busca!"_s);
    f.btnBuscarClick();
    f.iedtCdLoja->setValor(13);
    dialogs->answer(mrOk, u"Nenhuma Loja com esse código foi encontrada!"_s);
    f.iedtCdLojaKeyDown();
    EXPECT_EQ(f.idLoja, 0) << "VALE is not one of the user's stores";
    f.iedtCdLoja->setValor(12);
    f.iedtCdLojaKeyDown();
    EXPECT_EQ(f.idLoja, lojaNorte);
    EXPECT_EQ(f.edtLoja->text(), u"NORTE"_s);
    // A period without sales brings no message, just an empty list and both totals at zero.
    f.dedtIni->setDate(QDate(2020, 1, 1));
    f.dedtFim->setDate(QDate(2020, 1, 31));
    f.btnBuscarClick();
    EXPECT_EQ(f.lsvRegistros->topLevelItemCount(), 0);
    EXPECT_EQ(f.lblTotalOrigem->text(), u"TOTAL ORIGEM: R$ 0,00"_s);
    EXPECT_EQ(f.lblTotalFinal->text(), u"TOTAL NOVO: R$ 0,00"_s);
}

// A code typed and left without Enter (Tab, a click on "Buscar") is the store
// searched: never the one an earlier Enter chose while the field shows another.
TEST_F(VendasDescontoTest, TheTypedCodeIsTheStoreSearchedHoweverItIsLeft) {
    TfrmVendasDesconto f;
    f.show();
    f.iedtCdLoja->setValor(12);
    f.iedtCdLojaKeyDown();
    ASSERT_EQ(f.idLoja, lojaNorte);
    // No KeyDown follows, so idLoja still holds NORTE and the search itself has to look up code
    // 11.
    f.iedtCdLoja->setValor(11);
    f.dedtIni->setDate(QDate(2025, 6, 1));
    f.dedtFim->setDate(QDate(2025, 7, 31));
    f.btnBuscarClick();
    EXPECT_EQ(f.idLoja, centro);
    EXPECT_EQ(f.edtLoja->text(), u"CENTRO"_s);
    EXPECT_EQ(codigos(f.lsvRegistros), (QStringList{u"5005"_s, u"5001"_s, u"5002"_s, u"5007"_s}));

    // A typed code of no store of the user's: said, nothing searched.
    f.iedtCdLoja->setValor(13);
    dialogs->answer(mrOk, u"Nenhuma Loja com esse código foi encontrada!"_s);
    // The failed lookup must also clear the store, its name and the four rows left by the search
    // before.
    f.btnBuscarClick();
    EXPECT_EQ(f.idLoja, 0);
    EXPECT_EQ(f.edtLoja->text(), QString());
    EXPECT_EQ(f.lsvRegistros->topLevelItemCount(), 0);
}
