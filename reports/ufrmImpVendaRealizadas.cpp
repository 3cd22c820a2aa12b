/*
 * Lists one row per sale in a period, with a second view of the same rows ordered by unit. The
 * constructor builds the filters; Prepara checks the period and stores, packs the ticks into a
 * FiltrosVendas and opens the query that sqlVendasRealizadas writes. The report reads that open
 * query directly instead of a copy, so the query has to live as long as the data source built on
 * it.
 */
#include "ufrmImpVendaRealizadas.h"
#include "ModelosRelatorios.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/report/SortedDataSource.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// Prepara fills this by position, and the five lists share one type: changing their order here
// alone would still compile, but filter the wrong columns.
struct FiltrosVendas {
    TPeriodo periodo;
    QList<int> lojas, unidades, vendedores, domiciliares, formas;
};

// One row per sale of the period, whatever its status.
QString sqlVendasRealizadas(const FiltrosVendas& f) {
    // A sale with no unit is named after its store, so store code 3 gives '(NÃO DEFINIDA) - LOJA
    // 3'; this keeps such sales of different stores apart in Resumo, which sorts by nmUnidade
    // alone. The labOS rows are counted in a subquery because a join would repeat the sale for
    // each one. Ticks in both seller lists narrow together: a sale must match on idVendedor and on
    // idConsultor.
    QString sql = u"SELECT V.idVenda, V.cdVenda, V.dtVenda, P.nmPessoa, V.nmFavorecido, "
                  u"V.qtProdutos, V.vlTotaProdutos, "
                  "V.vlDesconto, V.vlFinal, L.idLoja, L.cdLoja, L.nmLoja, V.idUnidade, "
                  "COALESCE(U.nmUnidade, '(NÃO DEFINIDA) - LOJA ' || CAST(L.cdLoja AS TEXT)) AS "
                  "nmUnidade, "
                  "(SELECT COUNT(*) FROM labOS OS WHERE OS.idVenda = V.idVenda) AS qtOS, "
                  "formatarCelular(P.cdTelefoneC1) AS cdTelefoneC1, "
                  "formatarCelular(P.cdTelefoneC2) AS cdTelefoneC2, "
                  "P.cdTelefoneFixo "
                  "FROM vwDetalhamentoVenda V "
                  "JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                  "JOIN vwLoja L ON L.idLoja = V.idLoja "
                  "LEFT JOIN tbgUnidade U ON U.idUnidade = V.idUnidade WHERE "_s +
                  TPeriodo::Condicao(u"V.dtVenda"_s) +
                  TFiltroRelatorio::CondicaoLojas(u"V.idLoja"_s, f.lojas) +
                  TFiltroRelatorio::CondicaoUnidades(u"V.idUnidade"_s, f.unidades) +
                  TFiltroRelatorio::CondicaoIn(u"V.idVendedor"_s, f.vendedores) +
                  TFiltroRelatorio::CondicaoIn(u"V.idConsultor"_s, f.domiciliares);
    // A sale paid several ways is listed once when any of them is ticked.
    if (!f.formas.isEmpty())
        sql += u" AND EXISTS (SELECT 1 FROM tbgVendaFormaPagamento FP WHERE FP.idVenda = V.idVenda"_s +
               TFiltroRelatorio::CondicaoIn(u"FP.idFormaPagamento"_s, f.formas) + u")"_s;
    // The bare nmUnidade is the computed column of the SELECT, so sales with no unit sort by the
    // name made up for them.
    return sql + u" ORDER BY L.nmLoja, nmUnidade, V.cdVenda"_s;
}

// Has no WHERE or ORDER BY so that each list can append its own; the added text must start with a
// space.
const QString SqlUsuariosVenda =
        u"SELECT idUsuario AS id, nmLogin || ' - ' || nmUsuario AS nome FROM vwUsuario"_s;

} // namespace

// The names are those of the query's columns, as no table is built in between; renaming one in
// sqlVendasRealizadas means renaming it here.
const report::Columns TfrmImpVendaRealizadas::Colunas{
        {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
        {u"nmUnidade"_s, u"Unidade"_s, ColumnKind::Text},
        {u"cdVenda"_s, u"Venda"_s, ColumnKind::Integer},
        {u"dtVenda"_s, u"Data"_s, ColumnKind::Date},
        {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
        {u"nmFavorecido"_s, u"Favorecido"_s, ColumnKind::Text},
        {u"cdTelefoneC1"_s, u"Celular 1"_s, ColumnKind::Text},
        {u"cdTelefoneC2"_s, u"Celular 2"_s, ColumnKind::Text},
        {u"cdTelefoneFixo"_s, u"Telefone"_s, ColumnKind::Text},
        {u"qtProdutos"_s, u"Qtd. Produtos"_s, ColumnKind::Integer},
        {u"vlTotaProdutos"_s, u"Total Produtos"_s, ColumnKind::Money},
        {u"vlDesconto"_s, u"Desconto"_s, ColumnKind::Money},
        {u"vlFinal"_s, u"Valor Final"_s, ColumnKind::Money},
        {u"qtOS"_s, u"Qtd. OS"_s, ColumnKind::Integer}};

TfrmImpVendaRealizadas::TfrmImpVendaRealizadas(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(u"frmImpVendaRealizadas"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Relatório de Vendas"_s);
    Filtro->CriaLojas(this);
    Filtro->CriaUnidades(this, u"- LOJA MATRIZ -"_s);
    // Offers all of vwUsuario and filters V.idVendedor, while the next list is limited to idFuncao
    // 16 and filters V.idConsultor.
    clbVendedor = Filtro->CriaLista(this, u"VENDEDOR"_s, u"Vendedor"_s,
                                    SqlUsuariosVenda + u" ORDER BY nmUsuario"_s);
    clbVendedorDomiciliar =
            Filtro->CriaLista(this, u"VENDEDOR DOMICILIAR"_s, u"VendedorDomiciliar"_s,
                              SqlUsuariosVenda + u" WHERE idFuncao = 16 ORDER BY nmUsuario"_s);
    clbFormaPagamento = Filtro->CriaLista(
            this, u"FORMA DE PAGAMENTO"_s, u"FormaPagamento"_s,
            u"SELECT idFormaPagamento AS id, dsFormaPagamento AS nome FROM finFormaPagamento "
            "ORDER BY dsFormaPagamento"_s);
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"dtpInicio"_s;
    periodo.NomeFim = u"dtpFim"_s;
    periodo.Controle = TControlePeriodo::Seletor;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    CriaVisualizar();
    ArquivoRelatorio = u"VendasRealizadas.fr3"_s;

    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Lojas, 0, 0);
    listas->addWidget(Filtro->Unidades, 0, 1);
    listas->addWidget(clbFormaPagamento, 0, 2);
    listas->addWidget(clbVendedor, 1, 0);
    listas->addWidget(clbVendedorDomiciliar, 1, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(datas);
    rodape->addStretch();
    rodape->addWidget(btnVisualizar);
    l->addLayout(rodape);
    // A click on a seller rebuilds the units as a click on a store does
    // (their ticks are lost): the form has always behaved so.
    const auto recarregaUnidades = [this] { Filtro->MontaUnidades(); };
    Liga(clbVendedor, &TListaFiltro::alterada, recarregaUnidades);
    Liga(clbVendedorDomiciliar, &TListaFiltro::alterada, recarregaUnidades);
    resize(900, 620);
}

// Relatorio and Resumo are replaced only once rows are found, so an empty period returns false and
// leaves the earlier sources in place.
bool TfrmImpVendaRealizadas::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    if (!Filtro->ExigeLoja()) return false;
    Lojas = Filtro->LegendaLojas(u"TODAS AS LOJAS"_s);
    const FiltrosVendas f{*periodo,
                          Filtro->LojasDoRelatorio(),
                          Filtro->SelecaoUnidades().Ids,
                          clbVendedor->Selecao().Ids,
                          clbVendedorDomiciliar->Selecao().Ids,
                          clbFormaPagamento->Selecao().Ids};
    // Held by a shared pointer because the report still reads the query after this method has
    // returned.
    auto q = std::make_shared<db::Query>(DM->ADOConnection1);
    q->SQL.setText(sqlVendasRealizadas(f));
    f.periodo.Vincula(*q);
    Local->AbreConexao(*q);
    if (q->RecordCount() == 0) {
        Local->MSG_OK(u"Nenhum lançamento localizado!"_s);
        return false;
    }
    // The report reads the query through the data source, which keeps it alive.
    auto dados = std::shared_ptr<report::DataSource>(new report::QueryDataSource(*q),
                                                     [q](report::DataSource* d) { delete d; });
    // The deleter destroys the data source first and lets go of its copy of q after, so the source
    // does not outlive the query it refers to.
    Relatorio = dados;
    // Sorting the same source saves running the query a second time.
    Resumo = std::make_shared<report::SortedDataSource>(dados, u"nmUnidade"_s);
    frxReport.setDataset(u"Relatorio"_s, Relatorio);
    frxReport.setDataset(u"Resumo"_s, Resumo);
    frxReport.setColumns(u"Relatorio"_s, Colunas);
    Variaveis = {{u"LOJAVISUALIZA"_s, Lojas}};
    return true;
}
