/*
 * Runs the filter window of the sales map and turns its controls into one Selecao that four
 * queries share. Prepara reads the controls, opens the queries, stops when qryRelatorio has no
 * row, and then hands the datasets, their columns and the caption variables to frxReport. Paginas
 * is derived from the rows of qryRelatorio, so it has to be rebuilt after that query is opened.
 * MontaExcel reads the same four queries and the Textos that Prepara filled, so it depends on
 * Prepara having run.
 */
#include "ufrmImpMapaVendas.h"
#include "reports/ModelosRelatorios.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mapavendas {
namespace {

// Visits top-level items only; a child item would keep its own state. Column 0 is the one that
// carries the check box.
void marcaTodos(QTreeWidget* lsv, bool marcado) {
    for (int i = 0; i < lsv->topLevelItemCount(); ++i)
        lsv->topLevelItem(i)->setCheckState(0, marcado ? Qt::Checked : Qt::Unchecked);
}

// Adding a widget to the layout makes the new group box its parent, so the callers can create the
// widgets with the form as parent first. The box itself still has to be placed in a layout by the
// caller.
QGroupBox* caixa(QWidget* parent, const QString& titulo, std::initializer_list<QWidget*> widgets) {
    auto* g = new QGroupBox(titulo, parent);
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(4, 4, 4, 4);
    for (QWidget* w : widgets) l->addWidget(w);
    return g;
}

// The row key of qryRelatorio. MontaPaginas compares it from row to row to find where a page ends;
// it is not in ColunasRelatorio, so it is no export column.
const QString CampoID = u"ID"_s;

} // namespace
} // namespace mapavendas

using mapavendas::caixa;
using mapavendas::CampoID;
using mapavendas::marcaTodos;

using report::ColumnKind;

// Total is an amount, while Total Canceladas and Total Ativas are typed Integer because they are
// counts.
const report::Columns TfrmImpMapaVendas::ColunasRelatorio{
        {u"NOME"_s, u"Nome"_s, ColumnKind::Text},
        {u"qtParcela"_s, u"Plano de Pagamento"_s, ColumnKind::Text},
        {u"qtVendas"_s, u"Qt. Vendas"_s, ColumnKind::Integer},
        {u"vlPlano"_s, u"Valor"_s, ColumnKind::Money},
        {u"Total"_s, u"Total"_s, ColumnKind::Money},
        {u"TotalVendaCancelada"_s, u"Total Canceladas"_s, ColumnKind::Integer},
        {u"TotalVenda"_s, u"Total Ativas"_s, ColumnKind::Integer}};

// The cancelled count is read from TotalCancelado here, not from TotalVendaCancelada as in
// ColunasRelatorio; the two names are not interchangeable.
const report::Columns TfrmImpMapaVendas::ColunasGeral{
        {u"qtParcela"_s, u"Plano de Pagamento"_s, ColumnKind::Text},
        {u"qtVendas"_s, u"Qt. Vendas"_s, ColumnKind::Integer},
        {u"vlPlano"_s, u"Valor"_s, ColumnKind::Money},
        {u"Total"_s, u"Total"_s, ColumnKind::Money},
        {u"TotalCancelado"_s, u"Total Canceladas"_s, ColumnKind::Integer},
        {u"TotalVenda"_s, u"Total Ativas"_s, ColumnKind::Integer}};

// The two shares, prAtivo and prInativo, use the Money kind as well, although their headings mark
// them as percentages.
const report::Columns TfrmImpMapaVendas::ColunasResumoPagamento{
        {u"nmTipoForma"_s, u"Forma de Pagamento"_s, ColumnKind::Text},
        {u"QtdVendaAtiva"_s, u"Vendas Ativas"_s, ColumnKind::Integer},
        {u"vlFormaAtivo"_s, u"Valor Ativo"_s, ColumnKind::Money},
        {u"prAtivo"_s, u"Ativo(%)"_s, ColumnKind::Money},
        {u"QtdVendaCancelada"_s, u"Vendas Inativas"_s, ColumnKind::Integer},
        {u"vlFormaCancelado"_s, u"Valor Inativo"_s, ColumnKind::Money},
        {u"prInativo"_s, u"Inativo(%)"_s, ColumnKind::Money}};

// Built by putting NOME in front of ColunasResumoPagamento. Static members are initialised in the
// order of their definitions in a source file, so this one has to stay below the list it copies.
const report::Columns TfrmImpMapaVendas::ColunasResumo =
        report::Columns{{u"NOME"_s, u"Nome"_s, ColumnKind::Text}} +
        TfrmImpMapaVendas::ColunasResumoPagamento;

// Creates the controls first, then places them in two columns, and connects the signals last. The
// object names are set by hand, also on controls that Filtro creates.
TfrmImpMapaVendas::TfrmImpMapaVendas(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Visiveis, parent) {
    setObjectName(u"frmImpMapaVendas"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Mapa de Vendas"_s);
    for (db::Query* q : {&qryRelatorio, &qryResumo, &qryGeral, &qryResumoPagamento})
        q->setConnection(DM->ADOConnection1);

    TDefinicaoPeriodo periodo =
            TDefinicaoPeriodo::VendasDoDia(u"dtpIni"_s, u"dtpFim"_s, TControlePeriodo::Seletor);
    periodo.Padrao = TPadraoPeriodo::InicioMesAteHoje; // the map of the month so far
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    // The two date edits belong to the period control; these members are only shortcuts to them.
    dtpIni = datas->dtpInicio;
    dtpFim = datas->dtpFim;
    Filtro->CriaRegioes(this, u"REGIÃO"_s);
    Filtro->CriaLojas(this);
    Filtro->CriaUnidades(this, u"- UNIDADE NÃO INFORMADA -"_s);
    Filtro->Unidades->clb->setObjectName(u"clbUnidades"_s);
    Filtro->Unidades->chkTodos->setObjectName(u"chkUnidades"_s);
    Filtro->CriaComboFuncao(this)->setMaxVisibleItems(12);
    lsvUsuarios = Filtro->CriaVendedores(this);
    lsvUsuarios->setObjectName(u"lsvUsuarios"_s);
    lsvUsuarios->setHeaderLabels({u"USUÁRIOS"_s});
    chkVendedor = new QCheckBox(u"Marcar / Desmarcar todos"_s, this);
    chkVendedor->setObjectName(u"chkVendedor"_s);
    lsvConvenio = new QTreeWidget(this);
    lsvConvenio->setObjectName(u"lsvConvenio"_s);
    lsvConvenio->setRootIsDecorated(false);
    lsvConvenio->setHeaderLabels({u"DESCRIÇÃO"_s});
    chkConvenios = new QCheckBox(u"Marca / Desmarca Todos"_s, this);
    chkConvenios->setObjectName(u"chkConvenios"_s);
    chkFaturadas = new QCheckBox(u"Exibir Vendas Não Faturadas"_s, this);
    chkFaturadas->setObjectName(u"chkFaturadas"_s);
    // Starts ticked, in line with the default of NaoFaturadas in TFiltroMapa.
    chkFaturadas->setChecked(true);
    cmbOrdem = new QComboBox(this);
    cmbOrdem->setObjectName(u"cmbOrdem"_s);
    // The index is the model the queries read.
    cmbOrdem->addItems({u"LOJA"_s, u"VENDEDOR"_s, u"VENDEDOR DOMICILIAR"_s});
    btnGerarResumo = CriaVisualizar(u"btnGerarResumo"_s);
    CriaExcel();
    ArquivoRelatorio = u"MapaDeVendas.fr3"_s;
    NomeExcel = u"MapaDeVendas"_s;

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(caixa(this, u"PERÍODO"_s, {datas}));
    esquerda->addWidget(Filtro->Regioes, 1);
    esquerda->addWidget(Filtro->Lojas, 2);
    esquerda->addWidget(Filtro->Unidades, 2);
    auto* funcao = new QFormLayout;
    funcao->addRow(u"Função:"_s, Filtro->cmbFuncao);
    auto* vendedor = caixa(this, u"VENDEDOR"_s, {lsvUsuarios, chkVendedor});
    // The cast holds because caixa gives its box a QVBoxLayout. Index 0 puts the function combo
    // above the user list it was built with.
    static_cast<QVBoxLayout*>(vendedor->layout())->insertLayout(0, funcao);
    auto* outros = new QFormLayout;
    outros->addRow(chkFaturadas);
    outros->addRow(u"Modelo do Relatório:"_s, cmbOrdem);
    auto* gbOutros = new QGroupBox(u"OUTROS FILTROS"_s, this);
    gbOutros->setLayout(outros);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnGerarResumo);
    botoes->addWidget(btnExcel);
    auto* direita = new QVBoxLayout;
    direita->addWidget(vendedor, 3);
    direita->addWidget(caixa(this, u"CONVÊNIOS"_s, {lsvConvenio, chkConvenios}), 2);
    direita->addWidget(gbOutros);
    direita->addLayout(botoes);
    auto* l = new QHBoxLayout(this);
    l->addLayout(esquerda, 1);
    l->addLayout(direita, 1);

    // clicked fires on a user's click and not on setChecked, so code that changes the box leaves
    // the ticks of the list alone.
    Liga(chkVendedor, &QCheckBox::clicked,
         [this](bool marcado) { marcaTodos(lsvUsuarios, marcado); });
    Liga(chkConvenios, &QCheckBox::clicked,
         [this](bool marcado) { marcaTodos(lsvConvenio, marcado); });
    setFixedSize(900, 640);
}

// The partner plans are read when the window is shown, not when it is built, after the base class
// has done its own part.
void TfrmImpMapaVendas::FormShow() {
    TfrmRelatorio::FormShow();
    MontaConvenios();
}

// Fills the list that SelecaoListView later reads the ticked Ids from, in order of name.
void TfrmImpMapaVendas::MontaConvenios() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(u"SELECT idConvenio, nmConvenio FROM tbgConvenio ORDER BY nmConvenio"_s);
    Local->MontaCheckListView(u"idConvenio"_s, u"nmConvenio"_s, lsvConvenio, &q);
}

// Fills Selecao and Textos before any query is opened, because the four Monta methods take no
// arguments and read the selection from the member.
bool TfrmImpMapaVendas::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    // Leaves before Selecao is touched, so an unreadable period keeps the previous selection and
    // its open datasets.
    if (!periodo) return false;
    Selecao.Periodo = *periodo;
    Selecao.Regioes = Filtro->SelecaoRegioes().Ids;
    Selecao.Lojas = Filtro->LojasDoRelatorio();
    Selecao.Unidades = Filtro->SelecaoUnidades().Ids;
    Selecao.Convenios = SelecaoListView(lsvConvenio).Ids;
    Selecao.Pessoas = SelecaoListView(lsvUsuarios).Ids;
    Selecao.NaoFaturadas = chkFaturadas->isChecked();
    // The cast relies on the combo and the enum having the same order: VENDEDOR is entry 1 and
    // Modelo::Vendedor is 1. Sorting the combo or inserting an entry in the middle would select
    // another model without any error.
    Selecao.modelo = static_cast<mapavendas::Modelo>(cmbOrdem->currentIndex());
    Textos = {cmbOrdem->currentText(), Filtro->LegendaLojas(u"TODAS AS LOJAS"_s),
              Filtro->SelecaoUnidades().Legenda(u"TODAS AS UNIDADES"_s), *periodo};
    MontaRelatorio();
    MontaResumo();
    MontaGeral();
    MontaResumoPagamento();
    // Only the per-key dataset decides whether there is a report; the other three are already open
    // by then and are not tested.
    if (qryRelatorio.IsEmpty()) {
        Local->MSG_OK(u"Nenhum lançamento localizado!"_s);
        return false;
    }
    // Creates a new Paginas object on each run, so it has to come before setDataset, or the report
    // would be given the one of the previous run.
    MontaPaginas();
    frxReport.setDataset(u"Relatorio"_s, qryRelatorio);
    frxReport.setDataset(u"Resumo"_s, qryResumo);
    frxReport.setDataset(u"Geral"_s, qryGeral);
    frxReport.setDataset(u"ResumoPagamento"_s, qryResumoPagamento);
    frxReport.setDataset(u"Paginas"_s, Paginas);
    frxReport.setColumns(u"Relatorio"_s, ColunasRelatorio);
    frxReport.setColumns(u"Resumo"_s, ColunasResumo);
    frxReport.setColumns(u"Geral"_s, ColunasGeral);
    frxReport.setColumns(u"ResumoPagamento"_s, ColunasResumoPagamento);
    Variaveis = {{u"TIPO"_s, Textos.Modelo},
                 {u"PERIODO"_s, Textos.Periodo.Texto()},
                 {u"LOJAVISUALIZA"_s, Textos.Lojas},
                 {u"UNIDADESVISUALIZA"_s, Textos.Unidades}};
    return true;
}

// The SQL text depends on the dialect of the connection and on the selection, so it is built again
// for each run instead of being kept.
void TfrmImpMapaVendas::MontaRelatorio() {
    mapavendas::Prepara(qryRelatorio,
                        mapavendas::SqlRelatorio(DM->ADOConnection1->dialect(), Selecao), Selecao,
                        Local->idUsuario);
    Local->AbreConexao(qryRelatorio);
}

void TfrmImpMapaVendas::MontaResumo() {
    mapavendas::Prepara(qryResumo, mapavendas::SqlResumo(DM->ADOConnection1->dialect(), Selecao),
                        Selecao, Local->idUsuario);
    Local->AbreConexao(qryResumo);
}

void TfrmImpMapaVendas::MontaGeral() {
    mapavendas::Prepara(qryGeral, mapavendas::SqlGeral(DM->ADOConnection1->dialect(), Selecao),
                        Selecao, Local->idUsuario);
    Local->AbreConexao(qryGeral);
}

void TfrmImpMapaVendas::MontaResumoPagamento() {
    mapavendas::Prepara(qryResumoPagamento,
                        mapavendas::SqlResumoPagamento(DM->ADOConnection1->dialect(), Selecao),
                        Selecao, Local->idUsuario);
    Local->AbreConexao(qryResumoPagamento);
}

// Copies the last row of each run of equal IDs. With IDs 7, 7, 9, row 0 is skipped because row 1
// has the same ID, and rows 1 and 2 are copied, giving two pages. The final row has no successor
// and is copied in any case; with no rows Paginas stays empty.
void TfrmImpMapaVendas::MontaPaginas() {
    const report::QueryDataSource relatorio(qryRelatorio);
    const int id = relatorio.columnIndex(CampoID);
    const QStringList campos{CampoID, u"NOME"_s, u"TotalVenda"_s, u"TotalVendaCancelada"_s};
    QList<int> colunas;
    // Positions are looked up once, in the order of campos, so that each linha lines up with the
    // columns Paginas was created with.
    for (const QString& c : campos) colunas << relatorio.columnIndex(c);
    Paginas = std::make_shared<report::TableDataSource>(campos);
    // The rows of a key follow each other; its page shows the totals its last row carries.
    for (int r = 0; r < relatorio.rowCount(); ++r) {
        if (r + 1 < relatorio.rowCount() && relatorio.value(r + 1, id) == relatorio.value(r, id))
            continue;
        std::vector<report::Value> linha;
        for (int c : colunas) linha.push_back(relatorio.value(r, c));
        Paginas->appendRow(std::move(linha));
    }
}

// Opens nothing itself: the sources wrap the queries as Prepara left them, so the workbook shows
// the same selection as the preview.
void TfrmImpMapaVendas::MontaExcel() {
    Excel = mapavendas::Planilha(
            report::QueryDataSource(qryRelatorio), report::QueryDataSource(qryResumo),
            report::QueryDataSource(qryGeral), report::QueryDataSource(qryResumoPagamento), Textos);
}
