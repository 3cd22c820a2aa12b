/*
 * Builds the report of sales in status 3 or 4 within a period, narrowed by store and unit. The
 * constructor lays out the filters and creates one query that lives as long as the form. Prepara
 * reads the period, rebuilds that query's SQL from the filters, opens it and hands it to the
 * report with its columns and variables. It answers false before touching the report's dataset
 * when there is no period or no sale matches.
 */
#include "ufrmImpVendasCanceladas.h"
#include "ModelosRelatorios.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// The store and unit conditions follow the period condition directly, so each must bring its own
// leading AND or be empty. The unit is a LEFT JOIN: a sale without one still appears, as unit 0
// named 'N/C'.
QString sqlCanceladas(const QList<int>& lojas, const QList<int>& unidades) {
    return u"SELECT V.idVenda, V.cdVenda, V.dtVenda, V.qtProdutos, V.vlFinal, P.nmPessoa, "
           u"L.idLoja, L.nmLoja, "
           "COALESCE(V.idUnidade, 0) AS idUnidade, COALESCE(U.nmUnidade, 'N/C') AS nmUnidade "
           "FROM vwDetalhamentoVenda V "
           "JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
           "JOIN tbgLoja L ON L.idLoja = V.idLoja "
           "LEFT JOIN tbgUnidade U ON U.idUnidade = V.idUnidade "
           "WHERE V.idStatus IN (3, 4) AND "_s +
           TPeriodo::Condicao(u"V.dtVenda"_s) +
           TFiltroRelatorio::CondicaoLojas(u"V.idLoja"_s, lojas) +
           TFiltroRelatorio::CondicaoUnidades(u"V.idUnidade"_s, unidades) +
           u" ORDER BY L.nmLoja, nmUnidade, P.nmPessoa, V.cdVenda"_s;
}

} // namespace

const report::Columns TfrmImpVendasCanceladas::Colunas{
        {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
        {u"nmUnidade"_s, u"Unidade"_s, ColumnKind::Text},
        {u"cdVenda"_s, u"Venda"_s, ColumnKind::Integer},
        {u"dtVenda"_s, u"Data"_s, ColumnKind::Date},
        {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
        {u"qtProdutos"_s, u"Qtd. Produtos"_s, ColumnKind::Integer},
        {u"vlFinal"_s, u"Valor Final"_s, ColumnKind::Money}};

TfrmImpVendasCanceladas::TfrmImpVendasCanceladas(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(u"frmImpVendasCanceladas"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Vendas Canceladas"_s);
    cmbLoja = Filtro->CriaComboLoja(this, u"- TODAS AS LOJAS -"_s);
    Filtro->CriaUnidades(this, u"- VENDAS DA LOJA -"_s);
    Filtro->Unidades->chkTodos->setText(u"Marcar / Desmarcar todos"_s);
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"dtpInicio"_s;
    periodo.NomeFim = u"dtpFim"_s;
    periodo.Controle = TControlePeriodo::Seletor;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    btnGerarResumo = CriaVisualizar(u"btnGerarResumo"_s);
    ArquivoRelatorio = u"VendasCanceladas.fr3"_s;
    // Owned by the form and not local to Prepara, because the report is given the query itself and
    // not a copy of its rows made here.
    qryRelatorio = new db::Query(DM->ADOConnection1, this);
    qryRelatorio->setObjectName(u"qryRelatorio"_s);

    auto* campos = new QFormLayout;
    campos->addRow(u"Loja"_s, cmbLoja);
    campos->addRow(u"Período"_s, datas);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addWidget(Filtro->Unidades, 1);
    l->addWidget(btnGerarResumo, 0, Qt::AlignRight);
    resize(460, 520);
}

bool TfrmImpVendasCanceladas::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    Periodo = *periodo;
    // The same query serves each run, so the previous rows and parameters are dropped before the
    // new SQL is set and the period bound to it.
    qryRelatorio->Close();
    qryRelatorio->Parameters.Clear();
    qryRelatorio->SQL.setText(
            sqlCanceladas(Filtro->LojasDoRelatorio(), Filtro->SelecaoUnidades().Ids));
    Periodo.Vincula(*qryRelatorio);
    Local->AbreConexao(*qryRelatorio);
    if (qryRelatorio->RecordCount() == 0) {
        Local->MSG_OK(u"Nenhum lançamento localizado!"_s);
        return false;
    }
    frxReport.setDataset(u"Relatorio"_s, *qryRelatorio);
    frxReport.setColumns(u"Relatorio"_s, Colunas);
    // The store shown is the combo's current text, so with no store chosen the report prints the
    // combo's own caption for that entry.
    Variaveis = {{u"PERIODO"_s, Periodo.Texto()}, {u"LOJAVISUALIZA"_s, cmbLoja->currentText()}};
    return true;
}
