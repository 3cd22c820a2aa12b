// The analytic cash: which amounts come in, each on its side of the summary
// (neutral, money in, money out), the methods of the "99" payment type summed
// on their own, and only the user's stores and the period.
#include "BoletoTest.h"
#include "banking/relatorios/ufrmImpCaixa.h"
#include "core/ModalResult.h"
#include "platform/db/Currency.h"
#include "platform/ui/DateTimePicker.h"

#include <QComboBox>
#include <QListWidget>
#include <map>
#include <tuple>

namespace {

// Feeds the cash report with sale payments, settled invoices and cash entries, then checks the
// rows, totals and summaries that MontaRelatorio builds. SetUp links the user to loja and
// registers payment methods and movement types; the helpers pagamento, paga and lancamento refer
// to those ids, so they rely on it having run. A method's registration decides whether its amounts
// count and how they are grouped, and a movement type decides whether an entry adds or subtracts.
// Each test inserts its rows before building the report and reads the form's datasets afterwards.
class Caixa : public BoletoTest {
protected:
    void SetUp() override {
        BoletoTest::SetUp();
        // The base SetUp may stop at a fatal assertion, which does not stop this override; going
        // on would use a store and user that may not exist.
        if (HasFatalFailure()) return;
        // Gives the session the same instant the helpers stamp on today's rows, so "today" means
        // one thing for both the form and the data.
        Local->dtServidor = Agora;
        logaCom({100000028}, QStringLiteral("CAIXA"));
        liga(loja);
        forma(1, "DINHEIRO", 1, 1, true);
        forma(200, "CARTAO CREDITO", 2, 3, true);
        forma(201, "VALE DA CASA", 1, 16, true); // payment type "99"
        forma(202, "CORTESIA", 1, 1, false);     // does not count in the cash
        forma(300, "CREDIARIO", 3, 6, true);     // the instalments' own method
        saida = tipo("DESPESA", false);
        entrada = tipo("APORTE", true);
    }

    void liga(int idLoja) {
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), idLoja}});
    }

    // Deletes a row with the same id first, so the insert cannot collide with a method already
    // registered under it. tipoForma is the payment type used for grouping, and conta = false
    // keeps the method's amounts out of the cash.
    void forma(int id, const char* ds, int tipoVenda, int tipoForma, bool conta) {
        exec(QStringLiteral("DELETE FROM finFormaPagamento WHERE idFormaPagamento = :id"),
             {{QStringLiteral("id"), id}});
        exec(QStringLiteral("INSERT INTO finFormaPagamento (idFormaPagamento, dsFormaPagamento, "
                            "idTipoVenda, idTipoForma, flContabilizaCaixa) "
                            "VALUES (:id, :ds, :tv, :tf, :c)"),
             {{QStringLiteral("id"), id},
              {QStringLiteral("ds"), QString::fromUtf8(ds)},
              {QStringLiteral("tv"), tipoVenda},
              {QStringLiteral("tf"), tipoForma},
              {QStringLiteral("c"), conta ? 1 : 0}});
    }

    // flEntrada is what gives an entry its direction: the amounts passed to lancamento are
    // positive even for money taken out.
    int tipo(const char* ds, bool flEntrada) {
        return scalar(QStringLiteral("INSERT INTO finTipoMovimento (dsTipoMovimento, flEntrada) "
                                     "VALUES (:d, :f) RETURNING idTipoMovimento"),
                      {{QStringLiteral("d"), QString::fromUtf8(ds)},
                       {QStringLiteral("f"), flEntrada ? 1 : 0}})
                .toInt();
    }

    // parcela is the value of one instalment, not of the whole payment: qt 2 with "25.00" is
    // reported as 50.00. quando goes into dtRegistro, the date that places the payment inside or
    // outside the period.
    void pagamento(int idVenda, int idForma, int qt, const char* parcela, const QDateTime& quando) {
        exec(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, "
                            "qtParcela, vlParcela, dtRegistro) "
                            "VALUES (:v, :f, :q, :p, :d)"),
             {{QStringLiteral("v"), idVenda},
              {QStringLiteral("f"), idForma},
              {QStringLiteral("q"), qt},
              {QStringLiteral("p"), QString::fromUtf8(parcela)},
              {QStringLiteral("d"), quando}});
    }

    // Inserts an invoice already paid in full at Agora. Pass 0 for the owner that does not apply:
    // it is stored as NULL, so the invoice belongs either to a sale or to a duplicata. Method 300
    // is the invoice's own, while formaBaixa is the one it was settled with; a null formaBaixa
    // leaves the method to be found through the finPagamento rows.
    int paga(int idVenda, int idDuplicata, const char* valor, QVariant formaBaixa) {
        return scalar(QStringLiteral(
                              "INSERT INTO tbgFatura (idVenda, idDuplicata, idFormaPagamento, "
                              "cdReferencia, dtVencimento, vlFatura, "
                              "dtPago, vlPago, idLojaBaixa, idFormaPagamentoBaixa, idUsuario) "
                              "VALUES (:v, :d, 300, '1/2', :dt, :vl, :dt, :vl, :l, :fb, :u) "
                              "RETURNING idFatura"),
                      {{QStringLiteral("v"), idVenda > 0 ? QVariant(idVenda) : QVariant()},
                       {QStringLiteral("d"), idDuplicata > 0 ? QVariant(idDuplicata) : QVariant()},
                       {QStringLiteral("dt"), Agora},
                       {QStringLiteral("vl"), QString::fromUtf8(valor)},
                       {QStringLiteral("l"), loja},
                       {QStringLiteral("fb"), formaBaixa},
                       {QStringLiteral("u"), Local->idUsuario}})
                .toInt();
    }

    // Writes quando to both the movement and the registration date, so an entry is wholly inside
    // or wholly outside the period. The store is fixed to loja; a row for another store needs its
    // own insert.
    void lancamento(int idTipo, int idForma, const char* valor, const QDateTime& quando) {
        exec(QStringLiteral("INSERT INTO finMovimentoFinanceiro (cdMovimentoFinanceiro, "
                            "dsMovimentoFinanceiro, idLoja, idFuncionario, "
                            "idTipoMovimento, vlMovimento, dtMovimento, dtRegistro, "
                            "idFormaPagamento, idUsuarioGrava) "
                            "VALUES (nextval('sq_cdmovimentofinanceiro'), 'MOVIMENTO', :l, :u, :t, "
                            ":v, :d, :d, :f, :u)"),
             {{QStringLiteral("l"), loja},
              {QStringLiteral("u"), Local->idUsuario},
              {QStringLiteral("t"), idTipo},
              {QStringLiteral("v"), QString::fromUtf8(valor)},
              {QStringLiteral("d"), quando},
              {QStringLiteral("f"), idForma}});
    }

    int saida = 0, entrada = 0;
};

// A method registered without a payment type (before the registration asked
// for one) is summed on its own, under its own name, never left out.
TEST_F(Caixa, AMethodWithoutATypeIsItsOwnKind) {
    // idTipoForma is left out of the column list on purpose, which is the case being tested.
    exec(QStringLiteral("INSERT INTO finFormaPagamento (idFormaPagamento, dsFormaPagamento, "
                        "idTipoVenda, flContabilizaCaixa) VALUES (203, 'SEM TIPO', 1, 1)"));
    pagamento(venda, 203, 1, "15.00", Agora);
    TfrmImpCaixa f;
    f.show();
    ASSERT_TRUE(f.MontaRelatorio());
    QStringList tipos;
    for (f.qryPagamentoResumo.First(); !f.qryPagamentoResumo.Eof(); f.qryPagamentoResumo.Next())
        tipos << f.qryPagamentoResumo.FieldByName(QStringLiteral("idTipoForma")).AsString() +
                         QLatin1Char(':') +
                         f.qryPagamentoResumo.FieldByName(QStringLiteral("nmTipoForma")).AsString();
    // With no type to group by, the method's own id and name stand in for the type's, giving 203
    // and SEM TIPO.
    EXPECT_EQ(tipos, QStringList{QStringLiteral("203:SEM TIPO")});
}

TEST_F(Caixa, EveryAmountOfThePeriodFallsOnItsSideOfTheSummary) {
    const QDateTime hoje = Agora;
    const QDateTime ontem = Agora.addDays(-1);
    // A sale paid in cash, by card, with a "99" method and with a method the cash does not count.
    pagamento(venda, 1, 1, "100.00", hoje);
    pagamento(venda, 200, 2, "25.00", hoje);
    pagamento(venda, 201, 1, "30.00", hoje);
    // CORTESIA has the same payment type as DINHEIRO, so only its flag keeps it out; 999.00 is
    // large enough to upset the totals if it slipped in.
    pagamento(venda, 202, 1, "999.00", hoje);
    // An instalment of the sale paid in cash; two of a duplicata settled by one
    // payment of 100 (60 by card, 40 in cash).
    paga(venda, 0, "80.00", 1);
    const int d = duplicata(cliente);
    // The null settlement method forces the report to look at the payment's own split between card
    // and cash.
    const int f1 = paga(0, d, "50.00", QVariant());
    const int f2 = paga(0, d, "50.00", QVariant());
    const int pg = scalar(QStringLiteral("INSERT INTO finPagamento (idUsuario, vlRecebido, "
                                         "dtRegistro) VALUES (:u, 100, :d) RETURNING idPagamento"),
                          {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("d"), hoje}})
                           .toInt();
    for (const auto& [forma, valor] : {std::pair{200, "60.00"}, std::pair{1, "40.00"}})
        exec(QStringLiteral("INSERT INTO finPagamentoFormaPagamento (idPagamento, "
                            "idFormaPagamento, vlPagamento) VALUES (:p, :f, :v)"),
             {{QStringLiteral("p"), pg},
              {QStringLiteral("f"), forma},
              {QStringLiteral("v"), QString::fromUtf8(valor)}});
    // One payment with two methods and two invoices makes four combinations when joined. The
    // report must still show 60 and 40, not 120 and 80.
    for (int f : {f1, f2})
        exec(QStringLiteral(
                     "INSERT INTO finPagamentoFatura (idPagamento, idFatura) VALUES (:p, :f)"),
             {{QStringLiteral("p"), pg}, {QStringLiteral("f"), f}});
    // Entries: money put in the drawer, a card entry, money taken out; and one of yesterday.
    lancamento(entrada, 1, "500.00", hoje);
    lancamento(entrada, 200, "70.00", hoje);
    lancamento(saida, 1, "25.00", hoje);
    // Yesterday's 1000.00 would turn up in the money-out total of 25 if the period were ignored.
    lancamento(saida, 1, "1000.00", ontem);
    // A store the user is not linked to.
    const int alheia = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (77, "
                                             "'ALHEIA') RETURNING idLoja"))
                               .toInt();
    // Written out in full because lancamento always uses loja. Apart from the store, it is an
    // ordinary entry of today, so the store link is the one thing that can exclude it.
    exec(QStringLiteral("INSERT INTO finMovimentoFinanceiro (cdMovimentoFinanceiro, "
                        "dsMovimentoFinanceiro, idLoja, idFuncionario, "
                        "idTipoMovimento, vlMovimento, dtMovimento, dtRegistro, idFormaPagamento, "
                        "idUsuarioGrava) "
                        "VALUES (nextval('sq_cdmovimentofinanceiro'), 'ALHEIO', :l, :u, :t, 300, "
                        ":d, :d, 1, :u)"),
         {{QStringLiteral("l"), alheia},
          {QStringLiteral("u"), Local->idUsuario},
          {QStringLiteral("t"), entrada},
          {QStringLiteral("d"), hoje}});

    TfrmImpCaixa f;
    f.show();
    ASSERT_TRUE(f.MontaRelatorio());

    // One summary row copied into plain values, so it can be searched and compared without going
    // back to the dataset.
    struct Linha {
        QString tipo, modalidade;
        int classe;
        Currency valor, saldo;
        QString valorString;
    };
    std::vector<Linha> linhas;
    const auto& r = *f.Resumo;
    // Finds columns by name, so the test does not depend on their order in the dataset.
    auto col = [&r](const char* n) { return r.columnIndex(QLatin1String(n)); };
    for (int i = 0; i < r.rowCount(); ++i)
        linhas.push_back({r.value(i, col("Tipo")).toText(), r.value(i, col("Modalidade")).toText(),
                          int(r.value(i, col("TipoMovimento")).toInt()),
                          r.value(i, col("valor")).toMoney().roundedToCents(),
                          r.value(i, col("vlSaldo")).toMoney().roundedToCents(),
                          r.value(i, col("ValorString")).toText()});
    struct Esperada {
        const char* tipo;
        const char* modalidade;
        int classe;
        double valor, saldo;
        const char* valorString;
    };
    // classe 0 is neutral "(=)", 1 is money in "(+)" and 2 is money out "(-)". The balance does
    // not simply follow the class: a neutral sale payment has balance 0, while a neutral receipt
    // or entry carries its full amount, as with 60 and 70. Money out keeps a positive valor and a
    // negative saldo.
    const Esperada esperadas[] = {
            {"VENDA", "DINHEIRO", 1, 100, 100, "(+) 100,00"},
            {"VENDA", "CARTAO CREDITO", 0, 50, 0, "(=) 50,00"},
            {"VENDA", "VALE DA CASA", 0, 30, 0, "(=) 30,00"},
            {"RECEB. V", "DINHEIRO", 1, 80, 80, "(+) 80,00"},
            {"RECEB. D", "CARTAO CREDITO", 0, 60, 60, "(=) 60,00"},
            {"RECEB. D", "DINHEIRO", 1, 40, 40, "(+) 40,00"},
            {"LANÇAMENTO", "APORTE - DINHEIRO", 1, 500, 500, "(+) 500,00"},
            {"LANÇAMENTO", "APORTE - CARTAO CREDITO", 0, 70, 70, "(=) 70,00"},
            {"LANÇAMENTO", "DESPESA - DINHEIRO", 2, 25, -25, "(-) 25,00"},
    };
    // Checked before the search: the expected pairs are all different, so equal sizes plus a match
    // for each one leave no room for an extra row.
    ASSERT_EQ(linhas.size(), std::size(esperadas));
    for (const Esperada& e : esperadas) {
        // Matches on type and method together, since DINHEIRO alone appears under VENDA, RECEB. V
        // and RECEB. D. Row order is not tested.
        const auto it = std::find_if(linhas.begin(), linhas.end(), [&e](const Linha& l) {
            return l.tipo == QString::fromUtf8(e.tipo) &&
                   l.modalidade == QString::fromUtf8(e.modalidade);
        });
        ASSERT_NE(it, linhas.end()) << e.tipo << " " << e.modalidade;
        EXPECT_EQ(it->classe, e.classe) << e.modalidade;
        EXPECT_EQ(it->valor, Currency::fromDouble(e.valor)) << e.modalidade;
        EXPECT_EQ(it->saldo, Currency::fromDouble(e.saldo)) << e.modalidade;
        EXPECT_EQ(it->valorString, QString::fromUtf8(e.valorString)) << e.modalidade;
    }
    // The totals are columns of the dataset, read here from its first row. Neutral is 50 + 30 + 60
    // + 70 = 210, money in is 100 + 80 + 40 + 500 = 720, and money out is 25.
    EXPECT_EQ(r.value(0, col("vlTotalNeutro")).toMoney().roundedToCents(), Currency::fromInt(210));
    EXPECT_EQ(r.value(0, col("vlTotalEntrada")).toMoney().roundedToCents(), Currency::fromInt(720));
    EXPECT_EQ(r.value(0, col("vlTotalSaida")).toMoney().roundedToCents(), Currency::fromInt(25));

    // The payment kinds: the "99" method is its own kind, under its own name.
    QStringList tipos;
    for (f.qryPagamentoResumo.First(); !f.qryPagamentoResumo.Eof(); f.qryPagamentoResumo.Next())
        tipos << f.qryPagamentoResumo.FieldByName(QStringLiteral("idTipoForma")).AsString() +
                         QLatin1Char(':') +
                         f.qryPagamentoResumo.FieldByName(QStringLiteral("nmTipoForma")).AsString();
    // Here order counts, as the list is compared unsorted. Types 1 and 3 show the name of the
    // type, not of the method, while VALE DA CASA is listed under its method id 201 instead of its
    // type 16.
    EXPECT_EQ(tipos,
              (QStringList{QStringLiteral("1:Dinheiro"), QStringLiteral("3:Cartão de Crédito"),
                           QStringLiteral("201:VALE DA CASA")}));
    // Three receipts although four method and invoice pairs exist for the duplicata: 80 in cash,
    // then 60 by card and 40 in cash. The three entries split into two inward and one outward.
    EXPECT_EQ(f.qryRecebimentos.RecordCount(), 3);
    EXPECT_EQ(f.qryLancamentos.RecordCount(), 3);
    EXPECT_EQ(f.LancamentoResumoEntrada->rowCount(), 2);
    EXPECT_EQ(f.LancamentoResumoSaida->rowCount(), 1);

    // The layout reads every dataset it names.
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    dialogs->verifyConsumed();
    EXPECT_GT(f.frxReport.document().pages.size(), 0u);
}

// Separates two rules: one payment inside the period brings in the whole sale with its older
// payments, but the summary by kind adds up just the payments made in the period.
TEST_F(Caixa, LastMonthsSaleWithAPaymentTodayComesWithAllItsLinesAndOnlyTodaysCountInTheKinds) {
    const QDateTime passado = Agora.addMonths(-1);
    pagamento(venda, 1, 1, "40.00", passado);
    pagamento(venda, 200, 1, "60.00", Agora);
    const int produto =
            scalar(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, "
                                  "vlVenda, idStatus) "
                                  "VALUES ('P1', 'ARMACAO AZUL', 'P1', 40, 1) RETURNING idProduto"))
                    .toInt();
    const int pl = scalar(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual) "
                                         "VALUES (:p, :l, 10) RETURNING idProdutoLoja"),
                          {{QStringLiteral("p"), produto}, {QStringLiteral("l"), loja}})
                           .toInt();
    // Two lines, the first priced below the sale's total.
    for (const auto& [qt, preco, desconto] :
         {std::tuple{1, "40.00", "0"}, std::tuple{2, "35.00", "10.00"}})
        exec(QStringLiteral("INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, "
                            "vlVenda, vlDesconto) VALUES (:v, :p, :q, :u, :d)"),
             {{QStringLiteral("v"), venda},
              {QStringLiteral("p"), pl},
              {QStringLiteral("q"), qt},
              {QStringLiteral("u"), QString::fromUtf8(preco)},
              {QStringLiteral("d"), QString::fromUtf8(desconto)}});
    TfrmImpCaixa f;
    f.show();
    ASSERT_TRUE(f.MontaRelatorio());
    // Both payments are listed, but the kinds hold a single row, the card payment of today; last
    // month's cash does not count.
    EXPECT_EQ(f.qryPagamento.RecordCount(), 2);
    EXPECT_EQ(f.qryPagamentoResumo.RecordCount(), 1);
    f.qryPagamento.First();
    // The first row reads 100, not the 40.00 or 60.00 of a single payment.
    EXPECT_EQ(f.qryPagamento.FieldByName(QStringLiteral("vlLancado")).AsCurrency().roundedToCents(),
              Currency::fromInt(100));

    // The group header prints the sale's total, not the price of its first line.
    std::map<QString, Currency> somadas, informadas;
    ASSERT_GT(f.qryVendas.RecordCount(), 0);
    // There is one row per product line, so the net value is summed by sale: 40 - 0 + 70 - 10 =
    // 100. vlTotalVenda is repeated on each row and must be overwritten, not added.
    for (f.qryVendas.First(); !f.qryVendas.Eof(); f.qryVendas.Next()) {
        const QString id = f.qryVendas.FieldByName(QStringLiteral("idVenda")).AsString();
        somadas[id] = somadas[id] +
                      f.qryVendas.FieldByName(QStringLiteral("vlTotal")).AsCurrency() -
                      f.qryVendas.FieldByName(QStringLiteral("vlDesconto")).AsCurrency();
        informadas[id] = f.qryVendas.FieldByName(QStringLiteral("vlTotalVenda")).AsCurrency();
    }
    for (const auto& [id, total] : somadas)
        EXPECT_EQ(informadas[id].roundedToCents(), total.roundedToCents()) << id.toStdString();
    // Comparing the two maps shows that they agree; this fixed figure also catches both being
    // wrong in the same way.
    EXPECT_EQ(informadas[QString::number(venda)].roundedToCents(), Currency::fromInt(100));

    // Only "VENDAS DA LOJA" ticked: the rows without unit; a unit of the store alone: none of them.
    const int unidade = scalar(QStringLiteral("INSERT INTO tbgUnidade (cdUnidade, nmUnidade, "
                                              "idLoja) VALUES (901, 'QUIOSQUE', :l) "
                                              "RETURNING idUnidade"),
                               {{QStringLiteral("l"), loja}})
                                .toInt();
    // The unit was inserted after the form opened, so its list has to be rebuilt before the new
    // entry can be ticked.
    f.Filtro->MontaUnidades();
    ASSERT_EQ(f.clbUnidades->clb->count(), 2);
    // Item 0 is the store's own sales. The test sale has no unit, so it stays in and the kinds
    // still hold one row.
    f.clbUnidades->clb->item(0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(f.MontaRelatorio());
    EXPECT_EQ(f.qryPagamentoResumo.RecordCount(), 1);
    // Unticked first so the unit is the sole choice; with both ticked, the sale without a unit
    // would still match.
    f.clbUnidades->clb->item(0)->setCheckState(Qt::Unchecked);
    f.clbUnidades->clb->item(1)->setCheckState(Qt::Checked);
    // Makes sure item 1 is the unit just inserted, otherwise an empty result would prove nothing
    // about it.
    ASSERT_EQ(f.clbUnidades->clb->item(1)->data(Qt::UserRole).toInt(), unidade);
    ASSERT_TRUE(f.MontaRelatorio());
    EXPECT_EQ(f.qryPagamentoResumo.RecordCount(), 0);

    // Nothing at all in the period.
    f.clbUnidades->MarcaTodos(false);
    // With the units cleared, the dates alone empty the report: both payments are later than
    // January 2024. The button must then show the message, and no preview is prepared for here.
    f.dtpIni->setDate(QDate(2024, 1, 1));
    f.dtpFim->setDate(QDate(2024, 1, 2));
    dialogs->answer(mrOk, QStringLiteral("Nenhum lançamento localizado!"));
    f.btnVisualizarClick();
    dialogs->verifyConsumed();
}

} // namespace
