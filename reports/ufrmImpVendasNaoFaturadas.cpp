/*
 * Lists the sales of a period whose net value differs, in cents, from the sum of their payment
 * lines. Prepara turns the filters into one grouped query, compares the two amounts of each row in
 * memory and copies only the differing sales into Lista. That one list feeds both the detail and
 * the per-store summary, and EscolhePaginas then decides whether the detail page is shown. The
 * query can be local because the report reads Lista, not the query.
 */
#include "ufrmImpVendasNaoFaturadas.h"
#include "ModelosRelatorios.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/report/SortedDataSource.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// The members are filled by position in Prepara and share one type, so swapping two of them would
// still compile and filter by the wrong ids. Keep this order and the initializer in step.
struct FiltrosDivergentes {
    QList<int> regioes, lojas, unidades, status, formas;
};

// Per sale, its net value and what its payment lines add up to. With a
// payment filter only the lines of those methods count, and a sale without
// any of them is not listed (the condition on the joined lines has always
// worked so).
QString sqlDivergentes(const FiltrosDivergentes& f) {
    // Each payment line adds its number of instalments times the instalment value: 3 of 33.33 give
    // 99.99. Without a payment filter, a sale with no lines gets 0 through the LEFT JOIN and
    // COALESCE. With a filter, a sale of 100.00 paid 60.00 by a ticked form and 40.00 by another
    // sums to 60.00 and so counts as differing.
    return u"SELECT V.idVenda, V.cdVenda, V.dtVenda, L.nmLoja, P.nmPessoa, V.vlTotaProdutos - "
           u"V.vlDesconto AS ValorVenda, "
           "COALESCE(SUM(VP.qtParcela * VP.vlParcela), 0) AS VlPagamento "
           "FROM vwDetalhamentoVenda V "
           "JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
           "JOIN tbgLoja L ON L.idLoja = V.idLoja "
           "LEFT JOIN tbgVendaFormaPagamento VP ON VP.idVenda = V.idVenda "
           "LEFT JOIN finFormaPagamento F ON F.idFormaPagamento = VP.idFormaPagamento WHERE "_s +
           TPeriodo::Condicao(u"V.dtVenda"_s) +
           TFiltroRelatorio::CondicaoIn(u"V.idStatus"_s, f.status) +
           TFiltroRelatorio::CondicaoIn(u"VP.idFormaPagamento"_s, f.formas) +
           TFiltroRelatorio::CondicaoIn(u"L.idRegiao"_s, f.regioes) +
           TFiltroRelatorio::CondicaoLojas(u"V.idLoja"_s, f.lojas) +
           TFiltroRelatorio::CondicaoUnidades(u"V.idUnidade"_s, f.unidades) +
           u" GROUP BY V.idVenda, V.cdVenda, V.dtVenda, L.nmLoja, P.nmPessoa, V.vlTotaProdutos, "
           u"V.vlDesconto "
           "ORDER BY L.nmLoja, V.dtVenda, V.cdVenda"_s;
}

// The order here is the order of the values given to appendRow in Prepara; change both together.
// The names are also those that Colunas and the summary's sort refer to.
const QStringList CamposDivergentes{u"idVenda"_s,  u"cdVenda"_s,    u"dtVenda"_s,    u"nmLoja"_s,
                                    u"nmPessoa"_s, u"ValorVenda"_s, u"VlPagamento"_s};

} // namespace

const report::Columns TfrmImpVendasNaoFaturadas::Colunas{
        {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
        {u"cdVenda"_s, u"Venda"_s, ColumnKind::Integer},
        {u"dtVenda"_s, u"Data"_s, ColumnKind::Date},
        {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
        {u"ValorVenda"_s, u"Valor Venda"_s, ColumnKind::Money},
        {u"VlPagamento"_s, u"Valor Pagamento"_s, ColumnKind::Money}};

bool TfrmImpVendasNaoFaturadas::Diverge(const Currency& valorVenda, const Currency& pagamento) {
    // A difference below a cent after rounding is ignored: 100.00 and 100.004 agree, while 100.00
    // and 99.99 (3 instalments of 33.33) diverge.
    return valorVenda.roundedToCents() != pagamento.roundedToCents();
}

TfrmImpVendasNaoFaturadas::TfrmImpVendasNaoFaturadas(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Visiveis, parent) {
    setObjectName(u"frmImpVendasNaoFaturadas"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Vendas Valores Divergente"_s);
    Filtro->CriaRegioes(this, u"REGIÃO"_s);
    Filtro->CriaLojas(this);
    Filtro->CriaUnidades(this, u"- UNIDADE NÃO INFORMADA -"_s);
    // The aliases id and nome are shared by the queries of both lists built here; the ids ticked
    // come back through Selecao().Ids and go into the IN conditions.
    clbStatus = Filtro->CriaLista(
            this, u"STATUS"_s, u"Status"_s,
            u"SELECT idStatusFinanceiro AS id, nmStatusFinanceiro AS nome FROM finStatusFinanceiro "
            "ORDER BY nmStatusFinanceiro"_s);
    clbFormaPagamento = Filtro->CriaLista(
            this, u"FORMAS DE PAGAMENTO"_s, u"FormaPagamento"_s,
            u"SELECT idFormaPagamento AS id, dsFormaPagamento AS nome FROM finFormaPagamento "
            "ORDER BY dsFormaPagamento"_s);
    TCampoPeriodo* datas =
            Filtro->CriaPeriodo(this, TDefinicaoPeriodo::VendasDoDia(u"dtpIni"_s, u"dtpFim"_s,
                                                                     TControlePeriodo::Seletor));
    // This box does not change which sales are read. It is consulted only in EscolhePaginas, so
    // the summary covers the same rows whether or not the detail is printed.
    chkResumo = new QCheckBox(u"Exibir Apenas Resumos"_s, this);
    chkResumo->setObjectName(u"chkResumo"_s);
    btnGerarResumo = CriaVisualizar(u"btnGerarResumo"_s);
    ArquivoRelatorio = u"VendasNaoFaturadas.fr3"_s;

    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Regioes, 0, 0);
    listas->addWidget(Filtro->Lojas, 0, 1);
    listas->addWidget(Filtro->Unidades, 0, 2);
    listas->addWidget(clbStatus, 1, 0);
    listas->addWidget(clbFormaPagamento, 1, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(datas);
    rodape->addWidget(chkResumo);
    rodape->addStretch();
    rodape->addWidget(btnGerarResumo);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(rodape);
    resize(860, 560);
}

bool TfrmImpVendasNaoFaturadas::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    Periodo = *periodo;
    const FiltrosDivergentes f{Filtro->SelecaoRegioes().Ids, Filtro->LojasDoRelatorio(),
                               Filtro->SelecaoUnidades().Ids, clbStatus->Selecao().Ids,
                               clbFormaPagamento->Selecao().Ids};
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(sqlDivergentes(f));
    Periodo.Vincula(q);
    Local->AbreConexao(q);
    // A new list for each run, so rows of an earlier report never mix with the current ones.
    Lista = std::make_shared<report::TableDataSource>(CamposDivergentes);
    for (q.First(); !q.Eof(); q.Next()) {
        // The amounts are rounded before they are stored, so the report prints the very values
        // that were compared.
        const Currency venda = q.FieldByName(u"ValorVenda"_s).AsCurrency().roundedToCents();
        const Currency pagamento = q.FieldByName(u"VlPagamento"_s).AsCurrency().roundedToCents();
        if (!Diverge(venda, pagamento)) continue;
        Lista->appendRow(
                {q.FieldByName(u"idVenda"_s).AsInteger(), q.FieldByName(u"cdVenda"_s).AsInteger(),
                 q.FieldByName(u"dtVenda"_s).AsDateTime(), q.FieldByName(u"nmLoja"_s).AsString(),
                 q.FieldByName(u"nmPessoa"_s).AsString(), venda, pagamento});
    }
    // The test is on the filtered list and not on the query: the period may have sales and still
    // leave nothing to report when all of them agree.
    if (Lista->rowCount() == 0) {
        Local->MSG_OK(u"Nenhuma Registro Localizada!"_s);
        return false;
    }
    frxReport.setDataset(u"Lista"_s, Lista);
    // The summary is the same Lista seen in order of store name, so its figures cannot drift from
    // the detail's.
    frxReport.setDataset(u"ResumoLoja"_s,
                         std::make_shared<report::SortedDataSource>(Lista, u"nmLoja"_s));
    frxReport.setColumns(u"Lista"_s, Colunas);
    // The captions print the filters beside the result; the text passed to each one is meant for a
    // filter with nothing selected.
    Variaveis = {{u"Periodo"_s, u"Período De "_s + Periodo.Texto()},
                 {u"RegiaoFiltro"_s,
                  u"Região: "_s + Filtro->SelecaoRegioes().Legenda(u"SEM FILTRO POR REGIÃO"_s)},
                 {u"LojaFiltro"_s, u"Loja: "_s + Filtro->LegendaLojas(u"SEM FILTRO POR LOJA"_s)},
                 {u"UnidadeFiltro"_s,
                  u"Unidade: "_s + Filtro->SelecaoUnidades().Legenda(u"SEM FILTRO POR UNIDADE"_s)}};
    return true;
}

void TfrmImpVendasNaoFaturadas::EscolhePaginas() {
    // Only the summary: the list's page is left out.
    frxReport.setPageVisible(u"Lista"_s, !chkResumo->isChecked());
}
