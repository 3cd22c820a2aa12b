// The duplicata receivables of one store and the customer's financial record.
#include "ContasReceberTest.h"
#include "platform/report/Document.h"
#include "receivables/reports/ufrmImpContasReceberDuplicatas.h"
#include "receivables/reports/ufrmImpFichaCliente.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>

using ContasDuplicatas = ContasReceberTest;

// Each case drives Prepara to one of two ends: true, with the rows left in Relatorio, or false,
// after a message. Rows are compared in order as well as in content.
TEST_F(ContasDuplicatas, OneStoresDuplicataInstalmentsPaidOrNot) {
    // The fields stand in the order of the column list passed to linhas further down, so a change
    // to either must be made in both.
    const QString p1a = QStringLiteral("DANIEL|1/2|15/02/2026|200.00|25/03/2026");
    const QString p1b = QStringLiteral("DANIEL|2/2|15/03/2026|200.00|25/03/2026");
    // This name begins with an equals sign and its reference with a minus. Both are expected in
    // the rows with those first characters in place and nothing put before them.
    const QString p2 =
            QStringLiteral("=HYPERLINK(\"http://x\";\"y\")|-1/1|03/02/2026|150.00|25/03/2026");
    struct Caso {
        const char* nome;
        int loja; // 0: the combo's first item
        QDate ini, fim;
        // An empty function means the form is run with its default filters. The loop tests for
        // that first, since calling an empty std::function throws.
        std::function<void(TfrmImpContasReceberDuplicatas&)> ajusta;
        QStringList linhas;
        // nullptr marks a case that must succeed. Any text means both that this message appears
        // and that Prepara returns false.
        const char* mensagem;
    };
    const QDate fev(2026, 2, 1), hoje(2026, 3, 25);
    // The period applies to the due date: ending it on 15/02 keeps instalment 1/2, due that day,
    // and drops 2/2, due 15/03. Rows are grouped by duplicata id, not by date, so with d1 below d2
    // DANIEL's 15/02 row comes before the one due 03/02. The ids come from the fixture, hence the
    // comparison.
    const Caso casos[] = {
            {"no store chosen", 0, fev, hoje, {}, {}, "Informe a Loja que deseja visualizar!"},
            {"paid and open alike, by duplicata",
             loja,
             fev,
             hoje,
             {},
             (d1 < d2 ? QStringList{p1a, p1b, p2} : QStringList{p2, p1a, p1b}),
             nullptr},
            {"the last day is included",
             loja,
             fev,
             QDate(2026, 2, 15),
             {},
             (d1 < d2 ? QStringList{p1a, p2} : QStringList{p2, p1a}),
             nullptr},
            {"a band none of them is in",
             loja,
             fev,
             hoje,
             [](TfrmImpContasReceberDuplicatas& f) { marca(f.clbAdimplencia, 3); },
             {},
             "Nenhum lançamento localizado!"},
            {"a method none of them uses",
             loja,
             fev,
             hoje,
             [this](TfrmImpContasReceberDuplicatas& f) { marca(f.clbFormaPagamento, dinheiro); },
             {},
             "Nenhum lançamento localizado!"},
            {"a store without duplicatas",
             lojaSul,
             fev,
             hoje,
             {},
             {},
             "Nenhum lançamento localizado!"},
    };
    for (const Caso& c : casos) {
        // A new form for each case keeps the store, dates and marked boxes of one case out of the
        // next.
        TfrmImpContasReceberDuplicatas f;
        f.show();
        EXPECT_EQ(f.cmbLoja->count(), 3) << "the user's two stores after the first item";
        // With loja at 0 the combo stays on its first item, which is what brings up the request to
        // choose a store.
        if (c.loja) f.cmbLoja->setCurrentIndex(f.cmbLoja->findData(c.loja));
        f.dtpIni->setDate(c.ini);
        f.dtpFim->setDate(c.fim);
        if (c.ajusta) c.ajusta(f);
        // The answer has to be queued before Prepara runs, because the message opens inside that
        // call.
        if (c.mensagem) dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(f.Prepara(), c.mensagem == nullptr) << c.nome;
        if (!c.mensagem)
            EXPECT_EQ(linhas(*f.Relatorio,
                             {QStringLiteral("nmPessoa"), QStringLiteral("cdReferencia"),
                              QStringLiteral("dtVencimento"), QStringLiteral("vlFatura"),
                              QStringLiteral("dtRegistro")}),
                      c.linhas)
                    << c.nome;
        dialogs->verifyConsumed();
    }
}

using FichaCliente = ContasReceberTest;

// The record of one customer is whole: the stores the user may see govern
// lists and reports across customers, not this one customer's own debt.
TEST_F(FichaCliente, EveryInstalmentOfTheCustomerInEveryStore) {
    // A sale's reference here is the month of its due date (10/01 gives 1), while a duplicata
    // shows its instalment, such as 1/2. dtRegistro is filled for duplicatas even when unpaid, so
    // it is no sign of payment; vlPago is.
    const QStringList colunas{QStringLiteral("Tipo"),         QStringLiteral("cdReferencia"),
                              QStringLiteral("dtVencimento"), QStringLiteral("flVencida"),
                              QStringLiteral("qtDias"),       QStringLiteral("vlMulta"),
                              QStringLiteral("vlPago"),       QStringLiteral("dtRegistro"),
                              QStringLiteral("nmLoja")};
    struct Caso {
        const char* nome;
        int pessoa;
        QStringList linhas;
    };
    // Rows of both types and all stores are merged by due date. Interest at LOJA RECEBER starts
    // after 5 days at 2 % a month: 200.00 due 15/02 and settled on 25/03 is 38 days, so 200 x 2 x
    // 33 / 3000 = 4.40. An instalment not yet due shows 0 days and 0.00. flVencida is 1 just for
    // open instalments past their date, so a late but settled one shows 0.
    const Caso casos[] = {
            {"sales and a duplicata; interest to the payment day for settled ones, to now for open "
             "ones",
             c2,
             {QStringLiteral("Venda|2|01/02/2026|1|52|1.57|||LOJA RECEBER"),
              QStringLiteral("Duplicata|1/2|15/02/2026|0|38|4.40|200.00|25/03/2026|LOJA RECEBER"),
              QStringLiteral("Venda|2|20/02/2026|0|33|1.12|60.00||LOJA RECEBER"),
              QStringLiteral("Venda|3|01/03/2026|1|24|0.63|||LOJA RECEBER"),
              QStringLiteral("Duplicata|2/2|15/03/2026|1|10|0.67||25/03/2026|LOJA RECEBER"),
              QStringLiteral("Venda|3|18/03/2026|0|7|0.08|60.00||LOJA RECEBER"),
              QStringLiteral("Venda|3|19/03/2026|0|6|0.04|60.00||LOJA RECEBER"),
              QStringLiteral("Venda|5|01/05/2026|0|0|0.00|||LOJA SUL")}},
            {"due today is not overdue; the sale in a store the user does not see is the "
             "customer's too",
             c1,
             {QStringLiteral("Venda|1|10/01/2026|0|74|4.60|100.00||LOJA RECEBER"),
              QStringLiteral("Venda|2|10/02/2026|1|43|2.53|||LOJA RECEBER"),
              QStringLiteral("Venda|3|01/03/2026|1|24|0.00|||LOJA OUTRA"),
              QStringLiteral("Venda|3|25/03/2026|0|0|0.00|||LOJA RECEBER"),
              QStringLiteral("Venda|4|10/04/2026|0|0|0.00|||LOJA RECEBER")}},
    };
    for (const Caso& c : casos) {
        TfrmImpFichaCliente f;
        f.show();
        // The id is set directly, without going through the search; Prepara needs nothing else to
        // find the customer.
        f.idPessoa = c.pessoa;
        ASSERT_TRUE(f.Prepara()) << c.nome;
        EXPECT_EQ(texto(linhas(*f.QRY, colunas)), texto(c.linhas)) << c.nome;
    }
}

// The totals are read from the items of the printed document, since they are worked out by the
// report rather than by a query column checked here.
TEST_F(FichaCliente, ClosingTotalsAndProducts) {
    TfrmImpFichaCliente f;
    f.show();
    // c1 owes 100.00 since 10/02 at LOJA RECEBER and 500.00 since 01/03 at LOJA OUTRA, which makes
    // the 600,00 overdue. The 2.53 interest on the first is not part of that total.
    f.idPessoa = c1;
    // The preview's exports are checked as it opens: the customer heads every instalment.
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [](QDialog&) { return mrOk; });
    f.btnVisualizarClick();
    const report::Document& doc = f.frxReport.document();
    // Every match on every page is collected, so a total printed twice fails the comparison just
    // as a missing one does.
    QStringList atrasado, aVencer;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items) {
            if (item.name == QLatin1String("totalAtrasado")) atrasado << item.text;
            if (item.name == QLatin1String("totalAVencer")) aVencer << item.text;
        }
    EXPECT_EQ(atrasado, QStringList{QStringLiteral("R$ 600,00")})
            << "the 500,00 of a store the user does not see is owed too";
    EXPECT_EQ(aVencer, QStringList{QStringLiteral("R$ 140,00")})
            << "open lines not yet overdue only, the settled one left out";

    // The same form is run again for another customer, so the product rows must be those of c2
    // alone, with nothing left from c1.
    f.idPessoa = c2;
    ASSERT_TRUE(f.Prepara());
    EXPECT_EQ(linhas(*f.qryFichaProduto, {QStringLiteral("dtVenda"), QStringLiteral("qtProduto"),
                                          QStringLiteral("dsProduto"), QStringLiteral("nmLoja")}),
              QStringList{QStringLiteral("05/03/2026|1|ARMACAO AZUL|LOJA RECEBER")});
}

TEST_F(FichaCliente, NoCustomerNoRowsAndACancelledSearch) {
    TfrmImpFichaCliente f;
    f.show();
    EXPECT_EQ(f.Label12->text(), QStringLiteral("CPF"));
    // idPessoa has not been set yet, so Prepara stops at the request for a customer.
    dialogs->answer(mrOk, QStringLiteral("Informe o Cliente!"));
    EXPECT_FALSE(f.Prepara());

    // The name is typed in by hand next to the id so that the last checks can tell whether either
    // of them was changed.
    f.idPessoa = cliente; // JOANA, without instalments
    f.bedtPessoa->setText(QStringLiteral("JOANA PAGADORA"));
    dialogs->answer(mrOk, QStringLiteral("Nenhum resultado encontrado!"));
    EXPECT_FALSE(f.Prepara());

    // Index 1 of the type combo turns the label to CNPJ and makes the search button open the
    // company form, which is cancelled here.
    dialogs->onModal(QStringLiteral("TfrmCadPessoaJuridica"), [](QDialog&) { return mrCancel; });
    f.cmbTipo->setCurrentIndex(1);
    EXPECT_EQ(f.Label12->text(), QStringLiteral("CNPJ"));
    f.bedtPessoaRightButtonClick();
    // Neither the change of type nor the cancelled search may clear the customer already chosen.
    EXPECT_EQ(f.idPessoa, cliente);
    EXPECT_EQ(f.bedtPessoa->text(), QStringLiteral("JOANA PAGADORA"));
    dialogs->verifyConsumed();
}
