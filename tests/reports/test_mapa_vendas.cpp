// The sales map: its four datasets per model and selection, the printed
// map and the workbook.
#include "RelatoriosTest.h"
#include "reports/mapavendas/PlanilhaMapaVendas.h"
#include "reports/mapavendas/ufrmImpMapaVendas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Rows of a dataset as "a|b|c": amounts (vl..., pr..., Total) with two
// decimals, so both engines print alike; NULL as nothing.
QStringList tabela(const report::DataSource& ds, const QStringList& colunas) {
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        QStringList partes;
        for (const QString& c : colunas) {
            const int i = ds.columnIndex(c);
            EXPECT_GE(i, 0) << "no column " << c.toStdString();
            const report::Value v = ds.value(r, i);
            // The column's name picks the format, so a new amount column must start with vl or pr
            // to be printed as money. Total is matched whole: TotalVenda, TotalVendaCancelada and
            // TotalCancelado are counts of sales and stay plain. A NULL is tested first and gives
            // an empty text, which keeps it distinct from an amount of 0.00.
            const bool valor = c.startsWith(u"vl"_s) || c.startsWith(u"pr"_s) || c == u"Total"_s;
            if (v.isNull())
                partes << QString();
            else if (valor)
                partes << v.toMoney().toPlainString(2);
            else
                partes << v.toText();
        }
        out << partes.join(u'|');
    }
    return out;
}

// The order here is the order of the fields in the expected rows. "CENTRO|3
// VEZES|300.00|1|480.00|1|1" reads as a plan of 300 in one sale line, within a store total of 480
// made of one active and one cancelled sale.
const QStringList CamposRelatorio{
        u"NOME"_s,       u"qtParcela"_s,          u"vlPlano"_s, u"qtVendas"_s, u"Total"_s,
        u"TotalVenda"_s, u"TotalVendaCancelada"_s};
// Unlike CamposRelatorio, the cancelled count comes before the active one, so a row ending in
// "1|2" means one cancelled and two active sales.
const QStringList CamposGeral{u"qtParcela"_s, u"vlPlano"_s,        u"qtVendas"_s,
                              u"Total"_s,     u"TotalCancelado"_s, u"TotalVenda"_s};
// The shares at the end compare like with like: prAtivo is vlFormaAtivo over vlTotalAtivo,
// prInativo is vlFormaCancelado over vlTotalCancelado. For the card at CENTRO that is 300/400 =
// 75.00 and 80/80 = 100.00.
const QStringList CamposResumo{
        u"NOME"_s,         u"nmTipoForma"_s,      u"QtdVendaAtiva"_s, u"QtdVendaCancelada"_s,
        u"vlFormaAtivo"_s, u"vlFormaCancelado"_s, u"qtVendas"_s,      u"vlTotal"_s,
        u"vlTotalAtivo"_s, u"vlTotalCancelado"_s, u"prAtivo"_s,       u"prInativo"_s};
const QStringList CamposResumoPagamento{u"nmTipoForma"_s,
                                        u"QtdVendaAtiva"_s,
                                        u"QtdVendaCancelada"_s,
                                        u"vlFormaAtivo"_s,
                                        u"vlFormaCancelado"_s,
                                        u"qtVendasTotalAtiva"_s,
                                        u"qtVendasTotalCancelada"_s,
                                        u"vlTotalAtivo"_s,
                                        u"vlTotalCancelado"_s,
                                        u"prAtivo"_s,
                                        u"prInativo"_s};

} // namespace

// July 2025 in the shared chain (CENTRO and NORTE visible, VALE not):
// - 6001 CENTRO, no unit, active, invoiced, seller VL, home seller VC: cash
//   (method 1) 2 x 50 and card 3 x 100, the card line on the period's last day;
// - 6002 CENTRO, unit UM, cancelled, invoiced, seller VL: card 1 x 80;
// - 6003 NORTE, no unit, active, not invoiced, seller VL: method 143 60, a
//   method of type "99" 40, and 30 of a method outside the cash;
// - 6004 VALE (not visible) and 6005 CENTRO paid in June: no row anywhere;
// - duplicata 7101 NORTE, unit DOIS, seller VL, in the map: 3 instalments of 50
//   by boleto (a method outside the cash, which duplicatas ignore).
class MapaVendasTest : public RelatoriosTest {
protected:
    void SetUp() override {
        RelatoriosTest::SetUp();
        // A fatal failure here keeps the test body from running, so a changed key is reported once
        // at its cause instead of as many wrong rows.
        ASSERT_EQ(dinheiro, 1) << "the map's cash method is key 1";
        exec(u"UPDATE finFormaPagamento SET flContabilizaCaixa = 1, idTipoForma = 1 WHERE idFormaPagamento = :f"_s,
             {{u"f"_s, dinheiro}});
        exec(u"UPDATE finFormaPagamento SET flContabilizaCaixa = 1, idTipoForma = 3 WHERE idFormaPagamento = :f"_s,
             {{u"f"_s, cartao}});
        // Method 143 has type 3 just like the card, yet the tests expect it under its own name,
        // and likewise 150. Method 160 is outside the cash: it gets no row, but its 30 still
        // enters the totals of qryResumo.
        forma(143, u"CREDIARIO PROPRIO"_s, 3, true);
        forma(150, u"OUTROS TESTE"_s, 16, true);
        forma(160, u"VALE NAO CAIXA"_s, 9, false);
        forma(117, u"BOLETO TESTE"_s, 5, false);

        const int a = vendaMapa(6001, centro, {}, 1, true, vendedorLoja, vendedorCasa);
        linha(a, dinheiro, 2, 50, QDateTime(QDate(2025, 7, 5), QTime(10, 0)));
        // Registered at 18:00 on the last day, this line disappears if the period's end is taken
        // as midnight at the start of 31 July.
        linha(a, cartao, 3, 100, QDateTime(QDate(2025, 7, 31), QTime(18, 0)));
        // The cancelled sale never forms a plan row of its own. Its 80 shows only in totals and
        // cancelled columns, as in CENTRO's 300 + 100 + 80 = 480.
        const int b = vendaMapa(6002, centro, unidadeUm, 3, true, vendedorLoja, {});
        linha(b, cartao, 1, 80, QDateTime(QDate(2025, 7, 5), QTime(11, 0)));
        const int c = vendaMapa(6003, lojaNorte, {}, 1, false, vendedorLoja, {});
        for (const auto& [f, v] : {std::pair{143, 60}, {150, 40}, {160, 30}})
            linha(c, f, 1, v, QDateTime(QDate(2025, 7, 12), QTime(9, 0)));
        linha(vendaMapa(6004, vale, {}, 1, true, vendedorLoja, {}), dinheiro, 1, 999,
              QDateTime(QDate(2025, 7, 6), QTime(9, 0)));
        // The sale itself is dated 1 July and invoiced on 2 July, so only the registration of its
        // payment on 30 June keeps it out of the map.
        linha(vendaMapa(6005, centro, {}, 1, true, vendedorLoja, {}), dinheiro, 1, 500,
              QDateTime(QDate(2025, 6, 30), QTime(23, 0)));

        // Issue and registration share one date in July through the same parameter. That date
        // places the duplicata in the period, while its instalments are dated from August to
        // October.
        const int d =
                scalar(u"INSERT INTO finDuplicata (cdDuplicata, idPessoa, idLoja, idUnidade, "
                       u"idVendedor, dtEmissao, dtRegistro, "
                       "flMapaVendas, idStatusFinanceiro) VALUES (7101, :p, :l, :u, :v, :e, :e, 1, 1) RETURNING idDuplicata"_s,
                       {{u"p"_s, ana},
                        {u"l"_s, lojaNorte},
                        {u"u"_s, unidadeDois},
                        {u"v"_s, vendedorLoja},
                        {u"e"_s, QDateTime(QDate(2025, 7, 10), QTime(10, 0))}})
                        .toInt();
        for (int m = 8; m <= 10; ++m) fatura({}, d, 50, QDate(2025, m, 10), false);
        // The instalments are created without a choice of method, so all three are moved to method
        // 117 afterwards. Its type is what the map lists as "Boleto Bancário".
        exec(u"UPDATE tbgFatura SET idFormaPagamento = 117 WHERE idDuplicata = :d"_s,
             {{u"d"_s, d}});
    }

    // The keys are given explicitly because the tests and the map refer to particular methods by
    // number.
    void forma(int id, const QString& nome, int tipo, bool caixa) {
        exec(u"INSERT INTO finFormaPagamento (idFormaPagamento, dsFormaPagamento, idTipoVenda, "
             u"idTipoForma, flContabilizaCaixa) "
             "VALUES (:id, :n, 1, :t, :c)"_s,
             {{u"id"_s, id}, {u"n"_s, nome}, {u"t"_s, tipo}, {u"c"_s, caixa ? 1 : 0}});
    }
    // Creates a sale of 1 July without payment lines; linha() has to add them before the sale can
    // show in the map. The price of 100 passed to venda() does not reach the map's amounts: sale
    // 6002 counts as 80, the value of its card line. Status 1 is used for active and 3 for
    // cancelled sales.
    int vendaMapa(int codigo, int idLoja, QVariant idUnidade, int status, bool faturada,
                  QVariant vendedor, QVariant consultor) {
        const int v = venda(codigo, idLoja, idUnidade, ana, status, QDate(2025, 7, 1), armacao, 1,
                            100, 0, {}, vendedor, consultor);
        // A sale not marked faturada gets no invoice date here. This is what makes 6003 drop out
        // when chkFaturadas is unchecked.
        if (faturada)
            exec(u"UPDATE tbgVenda SET dtFaturamento = :d WHERE idVenda = :v"_s,
                 {{u"d"_s, QDateTime(QDate(2025, 7, 2), QTime(8, 0))}, {u"v"_s, v}});
        return v;
    }
    // The map's amount for a line is parcelas times valor, so 3 x 100 gives the 300 of the card,
    // and registro decides whether the line falls in the period.
    void linha(int idVenda, int idForma, int parcelas, double valor, const QDateTime& registro) {
        exec(u"INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, qtParcela, vlParcela, dtRegistro) VALUES (:v, :f, :q, :vl, :d)"_s,
             {{u"v"_s, idVenda},
              {u"f"_s, idForma},
              {u"q"_s, parcelas},
              {u"vl"_s, valor},
              {u"d"_s, registro}});
    }
    // The form on July 2025 with the model chosen.
    void prepara(TfrmImpMapaVendas& f, int modelo) {
        // The form is shown before its fields are set, so that nothing done on showing can replace
        // the dates and the model chosen here.
        f.show();
        f.dtpIni->setDate(QDate(2025, 7, 1));
        f.dtpFim->setDate(QDate(2025, 7, 31));
        // Index 0 groups by store, 1 by seller and 2 by home seller.
        f.cmbOrdem->setCurrentIndex(modelo);
    }
    // Builds the label under which the map lists a user. It includes the key, so expected rows
    // have to be put together at run time.
    QString usuario(int id, const QString& nome) const {
        return u"login%1 - %2"_s.arg(id).arg(nome);
    }
};

TEST_F(MapaVendasTest, TheFourDatasetsPerModelAndSelection) {
    struct Caso {
        const char* nome;
        int modelo;
        bool naoFaturadas;
        QStringList lojas, unidades;
        QStringList relatorio, geral, resumo, resumoPagamento;
    };
    const QString VL = usuario(vendedorLoja, u"VENDEDOR LOJA"_s);
    const QString VC = usuario(vendedorCasa, u"VENDEDOR CASA"_s);
    // These texts hide the fixture's cartao, which is the key of the method. Inside this test the
    // name stands for the type's label.
    const QString cartao = u"Cartão de Crédito"_s, boleto = u"Boleto Bancário"_s;
    // The same in every model where every sale has a known seller.
    const QStringList geralTodas{u"3 VEZES|300.00|1|500.00|1|2"_s, u"3 VEZES|150.00|1|150.00|0|1"_s,
                                 u"1 VEZ|100.00|1|500.00|1|2"_s, u"A VISTA|100.00|1|500.00|1|2"_s};
    // The shares are taken over the 500 of all active sales: 300 gives 60.00, 100 gives 20.00, 60
    // gives 12.00 and 40 gives 8.00. The duplicata is measured against its own 150, hence 100.00,
    // and as it has no cancelled total those fields are NULL, not zero.
    const QStringList pagamentoTodas{
            cartao + u"|1|1|300.00|80.00|2|1|500.00|80.00|60.00|100.00"_s,
            boleto + u"|1|0|150.00|0.00|1|0|150.00||100.00|"_s,
            u"Dinheiro|1|0|100.00|0.00|2|1|500.00|80.00|20.00|0.00"_s,
            u"CREDIARIO PROPRIO|1|0|60.00|0.00|2|1|500.00|80.00|12.00|0.00"_s,
            u"OUTROS TESTE|1|0|40.00|0.00|2|1|500.00|80.00|8.00|0.00"_s};
    // Two totals for NORTE differ on purpose. In the plan rows its sales total 100 (60 + 40), but
    // in the store summary they total 130, because the 30 of method 160 is counted there without a
    // row: 60/130 = 46.15 and 40/130 = 30.77. By seller the same happens with 580 and 610: the
    // active part is 530, so the card has 300/530 = 56.60. Duplicatas keep totals of their own and
    // are not merged with sales, so "3 VEZES" can appear twice under one name.
    const Caso casos[] = {
            {"by store: the cash line of two instalments counts once in its plan, twice in the "
             "totals; 143 and type 99 by name",
             0,
             true,
             {},
             {},
             {u"CENTRO|3 VEZES|300.00|1|480.00|1|1"_s, u"CENTRO|A VISTA|50.00|1|480.00|1|1"_s,
              u"NORTE|3 VEZES|150.00|1|150.00|1|0"_s, u"NORTE|1 VEZ|100.00|1|100.00|1|0"_s},
             geralTodas,
             {u"CENTRO|"_s + cartao + u"|1|1|300.00|80.00|2|480.00|400.00|80.00|75.00|100.00"_s,
              u"CENTRO|Dinheiro|1|0|100.00|0.00|2|480.00|400.00|80.00|25.00|0.00"_s,
              u"NORTE|"_s + boleto + u"|1|0|150.00|0.00|1|150.00|150.00||100.00|"_s,
              u"NORTE|CREDIARIO PROPRIO|1|0|60.00|0.00|1|130.00|130.00||46.15|"_s,
              u"NORTE|OUTROS TESTE|1|0|40.00|0.00|1|130.00|130.00||30.77|"_s},
             pagamentoTodas},
            {"sales not invoiced left out of the rows and the subtotals; duplicatas kept",
             0,
             false,
             {},
             {},
             {u"CENTRO|3 VEZES|300.00|1|480.00|1|1"_s, u"CENTRO|A VISTA|50.00|1|480.00|1|1"_s,
              u"NORTE|3 VEZES|150.00|1|150.00|1|0"_s},
             {u"3 VEZES|300.00|1|400.00|1|1"_s, u"3 VEZES|150.00|1|150.00|0|1"_s,
              u"A VISTA|100.00|1|400.00|1|1"_s},
             {u"CENTRO|"_s + cartao + u"|1|1|300.00|80.00|2|480.00|400.00|80.00|75.00|100.00"_s,
              u"CENTRO|Dinheiro|1|0|100.00|0.00|2|480.00|400.00|80.00|25.00|0.00"_s,
              u"NORTE|"_s + boleto + u"|1|0|150.00|0.00|1|150.00|150.00||100.00|"_s},
             {cartao + u"|1|1|300.00|80.00|1|1|400.00|80.00|75.00|100.00"_s,
              boleto + u"|1|0|150.00|0.00|1|0|150.00||100.00|"_s,
              u"Dinheiro|1|0|100.00|0.00|1|1|400.00|80.00|25.00|0.00"_s}},
            {"unit 0 keeps the sales without a unit; nothing cancelled is left, the inactive "
             "shares stay empty",
             0,
             true,
             {},
             {u"- UNIDADE NÃO INFORMADA -"_s},
             {u"CENTRO|3 VEZES|300.00|1|400.00|1|0"_s, u"CENTRO|A VISTA|50.00|1|400.00|1|0"_s,
              u"NORTE|1 VEZ|100.00|1|100.00|1|0"_s},
             {u"3 VEZES|300.00|1|500.00|0|2"_s, u"1 VEZ|100.00|1|500.00|0|2"_s,
              u"A VISTA|100.00|1|500.00|0|2"_s},
             {u"CENTRO|"_s + cartao + u"|1|0|300.00|0.00|1|400.00|400.00||75.00|"_s,
              u"CENTRO|Dinheiro|1|0|100.00|0.00|1|400.00|400.00||25.00|"_s,
              u"NORTE|CREDIARIO PROPRIO|1|0|60.00|0.00|1|130.00|130.00||46.15|"_s,
              u"NORTE|OUTROS TESTE|1|0|40.00|0.00|1|130.00|130.00||30.77|"_s},
             {cartao + u"|1|0|300.00|0.00|2|0|500.00||60.00|"_s,
              u"Dinheiro|1|0|100.00|0.00|2|0|500.00||20.00|"_s,
              u"CREDIARIO PROPRIO|1|0|60.00|0.00|2|0|500.00||12.00|"_s,
              u"OUTROS TESTE|1|0|40.00|0.00|2|0|500.00||8.00|"_s}},
            {"by seller: the store not visible counts nowhere",
             1,
             true,
             {},
             {},
             {VL + u"|3 VEZES|300.00|1|580.00|2|1"_s, VL + u"|3 VEZES|150.00|1|150.00|1|0"_s,
              VL + u"|1 VEZ|100.00|1|580.00|2|1"_s, VL + u"|A VISTA|50.00|1|580.00|2|1"_s},
             geralTodas,
             {VL + u"|"_s + cartao + u"|1|1|300.00|80.00|3|610.00|530.00|80.00|56.60|100.00"_s,
              VL + u"|"_s + boleto + u"|1|0|150.00|0.00|1|150.00|150.00||100.00|"_s,
              VL + u"|Dinheiro|1|0|100.00|0.00|3|610.00|530.00|80.00|18.87|0.00"_s,
              VL + u"|CREDIARIO PROPRIO|1|0|60.00|0.00|3|610.00|530.00|80.00|11.32|0.00"_s,
              VL + u"|OUTROS TESTE|1|0|40.00|0.00|3|610.00|530.00|80.00|7.55|0.00"_s},
             pagamentoTodas},
            {"by seller with one store ticked: the seller's totals still cover the other visible "
             "store",
             1,
             true,
             {u"CENTRO"_s},
             {},
             {VL + u"|3 VEZES|300.00|1|580.00|2|1"_s, VL + u"|A VISTA|50.00|1|580.00|2|1"_s},
             {u"3 VEZES|300.00|1|400.00|1|1"_s, u"A VISTA|100.00|1|400.00|1|1"_s},
             {VL + u"|"_s + cartao + u"|1|1|300.00|80.00|3|610.00|530.00|80.00|56.60|100.00"_s,
              VL + u"|Dinheiro|1|0|100.00|0.00|3|610.00|530.00|80.00|18.87|0.00"_s},
             {cartao + u"|1|1|300.00|80.00|1|1|400.00|80.00|75.00|100.00"_s,
              u"Dinheiro|1|0|100.00|0.00|1|1|400.00|80.00|25.00|0.00"_s}},
            {"by home seller: sales without one take no part; duplicatas go by their seller",
             2,
             true,
             {},
             {},
             {VL + u"|3 VEZES|150.00|1|150.00|1|0"_s, VC + u"|3 VEZES|300.00|1|400.00|1|0"_s,
              VC + u"|A VISTA|50.00|1|400.00|1|0"_s},
             {u"3 VEZES|300.00|1|400.00|0|1"_s, u"3 VEZES|150.00|1|150.00|0|1"_s,
              u"A VISTA|100.00|1|400.00|0|1"_s},
             {VL + u"|"_s + boleto + u"|1|0|150.00|0.00|1|150.00|150.00||100.00|"_s,
              VC + u"|"_s + cartao + u"|1|0|300.00|0.00|1|400.00|400.00||75.00|"_s,
              VC + u"|Dinheiro|1|0|100.00|0.00|1|400.00|400.00||25.00|"_s},
             {cartao + u"|1|0|300.00|0.00|1|0|400.00||75.00|"_s,
              boleto + u"|1|0|150.00|0.00|1|0|150.00||100.00|"_s,
              u"Dinheiro|1|0|100.00|0.00|1|0|400.00||25.00|"_s}},
    };
    for (const Caso& k : casos) {
        // Each case gets a new form, since ticked stores and units would otherwise add up from
        // case to case.
        TfrmImpMapaVendas f;
        prepara(f, k.modelo);
        // Checked means that sales without an invoice date are included as well.
        f.chkFaturadas->setChecked(k.naoFaturadas);
        for (const QString& l : k.lojas) marca(f.Filtro->Lojas, l);
        for (const QString& u : k.unidades) marca(f.Filtro->Unidades, u);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        // One call to Prepara() fills all four queries, so they are compared for the same
        // selection. The case's name tells which one failed.
        EXPECT_EQ(tabela(report::QueryDataSource(f.qryRelatorio), CamposRelatorio), k.relatorio)
                << k.nome;
        EXPECT_EQ(tabela(report::QueryDataSource(f.qryGeral), CamposGeral), k.geral) << k.nome;
        EXPECT_EQ(tabela(report::QueryDataSource(f.qryResumo), CamposResumo), k.resumo) << k.nome;
        EXPECT_EQ(tabela(report::QueryDataSource(f.qryResumoPagamento), CamposResumoPagamento),
                  k.resumoPagamento)
                << k.nome;
    }
}

// A method registered without a payment type (before the registration asked
// for one) is listed under its own name: its sale counts in the store's rows
// as in the store's total, and the store's shares add up to 100 %.
TEST_F(MapaVendasTest, AMethodWithoutATypeKeepsARowOfItsOwn) {
    // Leaving idTipoForma out of the insert stores NULL. A plain join to the payment types would
    // lose this method's row while its 70 stayed in the totals.
    exec(u"INSERT INTO finFormaPagamento (idFormaPagamento, dsFormaPagamento, idTipoVenda, "
         u"flContabilizaCaixa) VALUES (170, 'SEM TIPO', 1, 1)"_s);
    const int v = vendaMapa(6006, lojaNorte, {}, 1, true, vendedorLoja, {});
    linha(v, 170, 1, 70, QDateTime(QDate(2025, 7, 20), QTime(9, 0)));
    TfrmImpMapaVendas f;
    prepara(f, 0);
    ASSERT_TRUE(f.Prepara());
    const QStringList resumo = tabela(report::QueryDataSource(f.qryResumo),
                                      {u"NOME"_s, u"nmTipoForma"_s, u"vlFormaAtivo"_s});
    EXPECT_TRUE(resumo.contains(u"NORTE|SEM TIPO|70.00"_s)) << resumo.join(u'\n').toStdString();
    // The summary over all stores must keep the method as well, since it is a query of its own.
    EXPECT_TRUE(tabela(report::QueryDataSource(f.qryResumoPagamento),
                       {u"nmTipoForma"_s, u"vlFormaAtivo"_s})
                        .contains(u"SEM TIPO|70.00"_s));
}

TEST_F(MapaVendasTest, TickedUsersAreTheHomeSellersOfSalesAndTheSellersOfDuplicatas) {
    TfrmImpMapaVendas f;
    prepara(f, 2);
    for (int i = 0; i < f.lsvUsuarios->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = f.lsvUsuarios->topLevelItem(i);
        // The label starts with the login and key, so the user is found by the end of the text. No
        // other user is ticked.
        if (item->text(0).endsWith(u"VENDEDOR CASA"_s)) item->setCheckState(0, Qt::Checked);
    }
    ASSERT_TRUE(f.Prepara());
    const QString VC = usuario(vendedorCasa, u"VENDEDOR CASA"_s);
    // Only sale 6001 has this home seller. The duplicata would be listed by its seller, VENDEDOR
    // LOJA, who is not ticked, so its 150 is missing here.
    EXPECT_EQ(tabela(report::QueryDataSource(f.qryRelatorio), CamposRelatorio),
              (QStringList{VC + u"|3 VEZES|300.00|1|400.00|1|0"_s,
                           VC + u"|A VISTA|50.00|1|400.00|1|0"_s}));
}

TEST_F(MapaVendasTest, NothingInThePeriodSaysSoAndShowsNothing) {
    TfrmImpMapaVendas f;
    prepara(f, 0);
    // One of the duplicata's instalments is dated 10 August, yet the result must be empty: neither
    // it nor the sales were registered in this month.
    f.dtpIni->setDate(QDate(2025, 8, 1));
    f.dtpFim->setDate(QDate(2025, 8, 31));
    dialogs->answer(mrOk, u"Nenhum lançamento localizado!"_s);
    f.btnVisualizarClick();
    // The preview must not open after the message, so no modal window may have been recorded.
    EXPECT_TRUE(dialogs->modalsShown.empty());
}

TEST(MapaVendas, PlanShareIsAFractionToTwoDecimalsOfItsPercentage) {
    struct Caso {
        const char *plano, *total;
        double fracao;
    };
    const Caso casos[] = {{"150", "150", 1.0},
                          {"1", "3", 0.3333},
                          {"2", "3", 0.6667},
                          {"0", "0", 0.0},
                          {"50", "480", 0.1042}};
    // The operands are parsed from text to stay exact decimals. Comparison is exact too, so the
    // function has to round: 50/480 is 10.4166... %, becomes 10.42 % and is returned as 0.1042. A
    // total of zero gives 0 instead of a division.
    for (const Caso& k : casos) {
        Currency plano, total;
        Currency::parse(QString::fromLatin1(k.plano), plano);
        Currency::parse(QString::fromLatin1(k.total), total);
        EXPECT_EQ(mapavendas::FracaoPlano(plano, total), k.fracao) << k.plano << "/" << k.total;
    }
}

TEST_F(MapaVendasTest, APagePerStoreTheWholeSelectionAndItsCharts) {
    TfrmImpMapaVendas f;
    prepara(f, 0);
    // The handler is registered before the click because the preview is modal and would otherwise
    // wait for an answer. Cancelling it leaves the report's variables and data ready for the
    // checks below.
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    f.btnVisualizarClick();
    EXPECT_EQ(f.frxReport.variableValue(u"TIPO"_s).toText(), u"LOJA"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"PERIODO"_s).toText(), u"01/07/2025 a 31/07/2025"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"LOJAVISUALIZA"_s).toText(), u"TODAS AS LOJAS"_s);
    EXPECT_EQ(f.frxReport.variableValue(u"UNIDADESVISUALIZA"_s).toText(), u"TODAS AS UNIDADES"_s);
    const report::Document& doc = f.frxReport.prepare();
    ASSERT_EQ(doc.pageCount(), 4) << "a page per store, the whole selection, the charts";
    // These lists of texts hide the fixture's store key centro within the test. The pages come in
    // the order of the stores' names, then the summary.
    const QStringList centro = doc.pages[0].texts(), norte = doc.pages[1].texts(),
                      geral = doc.pages[2].texts();
    EXPECT_TRUE(centro.contains(u"MAPA DE VENDAS - LOJA"_s));
    EXPECT_TRUE(centro.contains(u" CENTRO"_s));
    // The store's plans with their shares of its total, its counts, then its payment types only.
    for (const QString& t : {u" A VISTA"_s, u"10,42 %"_s, u"TOTAL CANCELADAS: 1"_s,
                             u"TOTAL ATIVAS: 1"_s, u"TOTAL GERAL: 2"_s, u" Cartão de Crédito"_s})
        EXPECT_TRUE(centro.contains(t)) << t.toStdString();
    // The boleto belongs to the duplicata of NORTE, so finding it here would mean that the payment
    // types are not limited to the page's store.
    EXPECT_FALSE(centro.contains(u" Boleto Bancário"_s));
    for (const QString& t :
         {u" NORTE"_s, u"TOTAL CANCELADAS: 0"_s, u" Boleto Bancário"_s, u" CREDIARIO PROPRIO"_s})
        EXPECT_TRUE(norte.contains(t)) << t.toStdString();
    // The three are sales 6001, 6002 and 6003. The duplicata is in the amounts but not in this
    // count.
    for (const QString& t : {u" RESUMO GERAL"_s, u"TOTAL GERAL: 3"_s, u" OUTROS TESTE"_s})
        EXPECT_TRUE(geral.contains(t)) << t.toStdString();

    const report::Page& graficos = doc.pages[3];
    EXPECT_TRUE(graficos.texts().contains(u" RESUMO GERAL - GRÁFICO"_s));
    // Reads the points of a chart's first series as "category=value". A missing item, chart or
    // series gives an empty list, so the comparison fails with a readable difference instead of
    // reading through a null pointer.
    const auto pontos = [&graficos](const char* nome) {
        const report::Item* item = graficos.find(QString::fromLatin1(nome));
        QStringList out;
        if (!item || !item->chart || item->chart->series.empty()) return out;
        for (const auto& p : item->chart->series.front().points)
            out << p.category + u'=' + QString::number(p.value);
        return out;
    };
    // The two "3 VEZES" points are the sales plan and the duplicata plan, which the chart keeps
    // apart as the rows do.
    EXPECT_EQ(pontos("GraficoPlanos"),
              (QStringList{u"3 VEZES=300"_s, u"3 VEZES=150"_s, u"1 VEZ=100"_s, u"A VISTA=100"_s}));
    EXPECT_EQ(pontos("GraficoFormas"),
              (QStringList{u"CARTÃO DE CRÉDITO=300"_s, u"BOLETO BANCÁRIO=150"_s, u"DINHEIRO=100"_s,
                           u"CREDIARIO PROPRIO=60"_s, u"OUTROS TESTE=40"_s}));
}

// NORTE alone: a duplicata plan and a sales plan in one block, whose totals
// are those of its last (sales) row.
TEST_F(MapaVendasTest, TheWorkbooksCellMap) {
    TfrmImpMapaVendas f;
    prepara(f, 0);
    marca(f.Filtro->Lojas, u"NORTE"_s);
    QTemporaryDir pasta;
    // The folder is used as a prefix for file names, so it needs the closing slash. The directory
    // is removed with pasta at the end of the test, so the workbook has to be read before that.
    Local->PastaTemporaria = pasta.path() + u'/';
    QString aberto;
    // Replaces the opening of the file in the desktop's program and keeps the path the form passes
    // on.
    excel::setFileOpener([&aberto](const QString& p) {
        aberto = p;
        return true;
    });
    f.btnExcelClick();
    // The opener holds a reference to the local aberto, so it is taken out again before this test
    // ends.
    excel::setFileOpener({});
    ASSERT_FALSE(aberto.isEmpty()) << "the workbook goes to the desktop's program";
    // The workbook is read back from the saved file, so the checks cover what was written to disk
    // and not just the cells in memory.
    const excel::Workbook wb = excel::readWorkbook(aberto);
    ASSERT_EQ(wb.sheetCount(), 4);
    QStringList nomes;
    for (int i = 0; i < wb.sheetCount(); ++i) nomes << wb.sheet(i).name();
    EXPECT_EQ(nomes, (QStringList{u"Analítico"_s, u"Analítico - Forma Pagamento"_s,
                                  u"Resumo_Plano"_s, u"Resumo_Forma"_s}));

    struct Celula {
        int folha, linha, coluna;
        QString texto;
    };
    // Sheets count from 0, rows and columns from 1. CREDIARIO PROPRIO has 46,15% on sheet 1 but
    // 60,00% on sheet 3: the store summary divides 60 by 130, including the 30 of method 160, and
    // the overall one by 100 without it. On sheet 0 the block has its name in row 7, headings in
    // 9, plans in 10 and 11, an empty row and the totals in 13.
    const Celula celulas[] = {
            {0, 1, 1, u"MAPA DE VENDAS - ANALÍTICO"_s},
            {0, 2, 1, u"Tipo: LOJA"_s},
            {0, 3, 1, u"Loja: NORTE"_s},
            {0, 4, 1, u"Unidades: TODAS AS UNIDADES"_s},
            {0, 5, 1, u"Perído: 01/07/2025 a 31/07/2025"_s},
            {0, 7, 1, u"NORTE"_s},
            {0, 8, 1, u"VENDAS POR PLANO DE PAGAMENTO"_s},
            {0, 9, 1, u"Plano de Pagamento"_s},
            {0, 9, 4, u"Percentual"_s},
            {0, 10, 1, u"3 VEZES"_s},
            {0, 10, 2, u"1"_s},
            {0, 10, 3, u"R$ 150,00"_s},
            {0, 10, 4, u"100,00%"_s},
            {0, 11, 1, u"1 VEZ"_s},
            {0, 12, 1, QString()},
            {0, 13, 2, u"TOTAL CANCELADAS: 0"_s},
            {0, 13, 3, u"TOTAL ATIVAS: 1"_s},
            {0, 13, 4, u"TOTAL GERAL: 1"_s},
            {1, 1, 1, u"MAPA DE VENDAS - ANALÍTICO FORMA PAGAMENTO"_s},
            {1, 7, 1, u"VENDAS POR FORMA DE PAGAMENTO"_s},
            {1, 8, 1, u"LOJA"_s},
            {1, 8, 8, u"Inativo(%)"_s},
            {1, 9, 1, u"NORTE"_s},
            {1, 9, 2, u"Boleto Bancário"_s},
            {1, 9, 4, u"R$ 150,00"_s},
            {1, 10, 5, u"46,15%"_s},
            {1, 10, 8, QString()},
            {2, 1, 1, u"MAPA DE VENDAS - RESUMO POR PLANO PAGAMENTO"_s},
            {2, 9, 1, u"3 VEZES"_s},
            {2, 10, 4, u"100,00%"_s},
            {2, 13, 1, u"TOTAL CANCELADAS: 0"_s},
            {2, 14, 1, u"TOTAL ATIVAS: 1"_s},
            {2, 15, 1, u"TOTAL GERAL: 1"_s},
            {3, 1, 1, u"MAPA DE VENDAS - RESUMO POR FORMA DE PAGAMENTO"_s},
            {3, 8, 7, u"Inativo(%)"_s},
            {3, 10, 1, u"CREDIARIO PROPRIO"_s},
            {3, 10, 4, u"60,00%"_s},
    };
    for (const Celula& c : celulas)
        EXPECT_EQ(wb.sheet(c.folha).text(c.linha, c.coluna), c.texto)
                << c.folha << " " << c.linha << "," << c.coluna;
    // Counts and shares are numbers in their formats, so the sheet adds them up.
    struct Numero {
        int folha, linha, coluna;
        double valor;
        QString formato;
    };
    // Shares are stored as fractions and shown as percentages by the format. 0.4615 is 60/130
    // already rounded to four places, so the cell holds the same figure that it displays.
    const Numero numeros[] = {
            {0, 10, 2, 1, u"0"_s},       {0, 10, 4, 1.0, u"0.00%"_s},
            {1, 9, 3, 1, u"0"_s},        {1, 10, 5, 0.4615, u"0.00%"_s},
            {2, 10, 4, 1.0, u"0.00%"_s}, {3, 10, 4, 0.6, u"0.00%"_s},
    };
    for (const Numero& n : numeros) {
        const QVariant v = wb.sheet(n.folha).value(n.linha, n.coluna);
        EXPECT_TRUE(v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                    v.typeId() == QMetaType::Int)
                << n.folha << " " << n.linha << "," << n.coluna << ": " << v.typeName();
        EXPECT_DOUBLE_EQ(v.toDouble(), n.valor) << n.folha << " " << n.linha << "," << n.coluna;
        EXPECT_EQ(wb.sheet(n.folha)
                          .effectiveStyle(n.linha, n.coluna)
                          .numberFormat.value_or(QString()),
                  n.formato)
                << n.folha << " " << n.linha << "," << n.coluna;
    }
    // Row shading follows the sheet's row, not the place in the block.
    EXPECT_EQ(wb.sheet(0).effectiveStyle(10, 1).fill.value_or(QColor()).rgb(),
              excel::colorFromBgr(TGeralExcel::CorCinzaClaro).rgb());
    EXPECT_EQ(wb.sheet(0).effectiveStyle(11, 1).fill.value_or(QColor()).rgb(),
              excel::colorFromBgr(TGeralExcel::CorBranca).rgb());
    // The store's heading spans the block's four columns here, and the title of the payment sheet
    // spans its eight.
    EXPECT_TRUE(wb.sheet(0).merges().contains(excel::Range{7, 1, 7, 4}));
    EXPECT_TRUE(wb.sheet(1).merges().contains(excel::Range{7, 1, 7, 8}));
    // Nothing may follow the totals in row 15, nor the third payment type in row 11 on the next
    // sheet.
    EXPECT_EQ(wb.sheet(2).lastRow(), 15);
    EXPECT_EQ(wb.sheet(3).lastRow(), 11);
}

// Blocks follow the row key, not the name: two stores called alike stay apart.
TEST_F(MapaVendasTest, StoresOfTheSameNameKeepBlocksOfTheirOwn) {
    // NORTE now carries the other store's name but keeps its key, so only the key can separate the
    // two blocks.
    exec(u"UPDATE tbgLoja SET nmLoja = 'CENTRO' WHERE idLoja = :l"_s, {{u"l"_s, lojaNorte}});
    TfrmImpMapaVendas f;
    prepara(f, 0);
    ASSERT_TRUE(f.Prepara());
    // The workbook is built directly from the queries, without a file. The summary by name comes
    // before the overall plans in the arguments, which is not the order in which the other test
    // compares the datasets.
    const excel::Workbook wb = mapavendas::Planilha(
            report::QueryDataSource(f.qryRelatorio), report::QueryDataSource(f.qryResumo),
            report::QueryDataSource(f.qryGeral), report::QueryDataSource(f.qryResumoPagamento),
            f.Textos);
    const excel::Worksheet& p = wb.sheet(0);
    // First block: rows 10-11, totals at 13; the second starts two rows further.
    EXPECT_EQ(p.text(7, 1), u"CENTRO"_s);
    // The cancelled sale belongs to the real CENTRO, so 1 here and 0 in row 22 prove that each
    // block kept its own counts.
    EXPECT_EQ(p.text(13, 2), u"TOTAL CANCELADAS: 1"_s);
    EXPECT_EQ(p.text(16, 1), u"CENTRO"_s);
    EXPECT_EQ(p.text(19, 1), u"3 VEZES"_s);
    EXPECT_EQ(p.text(22, 2), u"TOTAL CANCELADAS: 0"_s);
    // Both blocks have two plans and the same height: rows 7 to 13 and 16 to 22.
    EXPECT_EQ(p.lastRow(), 22);
}

// A cancelled sale worth nothing makes the cancelled total 0: its shares are
// left empty instead of failing the division.
TEST_F(MapaVendasTest, ACancelledTotalOfZeroLeavesTheInactiveSharesEmpty) {
    // Status 3 with a cash line of 0 gives NORTE a cancelled sale whose total is zero, not NULL.
    linha(vendaMapa(6010, lojaNorte, {}, 3, true, vendedorLoja, {}), dinheiro, 1, 0,
          QDateTime(QDate(2025, 7, 12), QTime(11, 0)));
    TfrmImpMapaVendas f;
    prepara(f, 0);
    marca(f.Filtro->Lojas, u"NORTE"_s);
    ASSERT_TRUE(f.Prepara());
    // An empty vlTotalCancelado means that no cancelled document exists, as for the duplicata,
    // while 0.00 comes from sale 6010. In both situations prInativo is empty. The active share of
    // Dinheiro is a true 0.00, because 0 is divided by the active 130.
    EXPECT_EQ(tabela(report::QueryDataSource(f.qryResumo),
                     {u"nmTipoForma"_s, u"vlTotalCancelado"_s, u"prAtivo"_s, u"prInativo"_s}),
              (QStringList{u"Boleto Bancário||100.00|"_s, u"CREDIARIO PROPRIO|0.00|46.15|"_s,
                           u"OUTROS TESTE|0.00|30.77|"_s, u"Dinheiro|0.00|0.00|"_s}));
    // The overall summary divides in a query of its own, so the zero total has to be handled there
    // too.
    EXPECT_EQ(tabela(report::QueryDataSource(f.qryResumoPagamento),
                     {u"nmTipoForma"_s, u"vlTotalCancelado"_s, u"prInativo"_s}),
              (QStringList{u"Boleto Bancário||"_s, u"CREDIARIO PROPRIO|0.00|"_s,
                           u"OUTROS TESTE|0.00|"_s, u"Dinheiro|0.00|"_s}));
}
