#include "ufrmImpCorrecaoVenda.h"
#include "core/DM.h"
#include "laboratory/orders/LayoutsLaboratorio.h"
#include "core/Local.h"
#include "platform/ui/RadioGroup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using report::ColumnKind;

// One row per request of the selection.
QString sqlAnaliticoCorrecoes(const TFiltroCorrecoes& f) {
    return u"SELECT S.idSolicitacao, S.idStatus, ST.nmStatus, L.nmLoja, V.cdVenda, PC.nmPessoa AS "
           u"nmCliente, "
           "PS.nmPessoa AS nmSolicitante, PA.nmPessoa AS nmAtendente, S.dtSolicitacao, "
           "S.dtAtendimento, S.dsSolicitacao, "
           "S.dsAtendimento "
           "FROM tbgVendaSolicitacao S "
           "JOIN tbgVenda V ON V.idVenda = S.idVenda "
           "JOIN tbgPessoa PC ON PC.idPessoa = V.idPessoa "
           "JOIN tbgPessoa PS ON PS.idPessoa = S.idUsuarioSolicita "
           "JOIN tbgLoja L ON L.idLoja = V.idLoja "
           "JOIN tbgStatusSolicitacao ST ON ST.idStatusSolicitacao = S.idStatus "
           "LEFT JOIN tbgPessoa PA ON PA.idPessoa = S.idUsuarioAtende "
           "WHERE "_s +
           TPeriodo::Condicao(u"S.dtSolicitacao"_s) + u" AND V.idLoja IN "_s +
           db::Dialect::inList(f.Lojas) +
           TFiltroRelatorio::CondicaoIn(u"S.idUsuarioSolicita"_s, f.Usuarios) +
           TFiltroRelatorio::CondicaoIn(u"S.idStatus"_s, f.Status);
}

// The requests of the selection counted by state within one of its columns.
QString sqlResumoCorrecoes(const TFiltroCorrecoes& f, const QString& coluna) {
    return u"SELECT X."_s + coluna + u" AS "_s + coluna +
           u", SUM(CASE WHEN X.idStatus = 1 THEN 1 ELSE 0 END) AS qtdS, "
           "SUM(CASE WHEN X.idStatus = 2 THEN 1 ELSE 0 END) AS qtdA, "
           "SUM(CASE WHEN X.idStatus = 3 THEN 1 ELSE 0 END) AS qtdR, COUNT(*) AS qtdT FROM ("_s +
           sqlAnaliticoCorrecoes(f) + u") X GROUP BY X."_s + coluna + u" ORDER BY X."_s + coluna;
}

report::Columns colunasResumoCorrecoes(const QString& coluna, const QString& titulo) {
    return {{coluna, titulo, ColumnKind::Text},
            {u"qtdS"_s, u"ABERTA"_s, ColumnKind::Integer},
            {u"qtdA"_s, u"ATENDIDA"_s, ColumnKind::Integer},
            {u"qtdR"_s, u"REJEITADA"_s, ColumnKind::Integer},
            {u"qtdT"_s, u"TOTAIS"_s, ColumnKind::Integer}};
}

} // namespace

const report::Columns TfrmImpCorrecaoVenda::ColunasAnalitico{
        {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
        {u"cdVenda"_s, u"Cód. Venda"_s, ColumnKind::Integer},
        {u"dtSolicitacao"_s, u"Dt. Solicitacao"_s, ColumnKind::Date},
        {u"nmSolicitante"_s, u"Solicitante"_s, ColumnKind::Text},
        {u"nmStatus"_s, u"Status"_s, ColumnKind::Text},
        {u"dtAtendimento"_s, u"Dt. Atendimento"_s, ColumnKind::Date},
        {u"nmAtendente"_s, u"Atendente"_s, ColumnKind::Text},
        {u"dsSolicitacao"_s, u"Solicitação"_s, ColumnKind::Text},
        {u"dsAtendimento"_s, u"Atendimento"_s, ColumnKind::Text}};
const report::Columns TfrmImpCorrecaoVenda::ColunasResumoLoja =
        colunasResumoCorrecoes(u"nmLoja"_s, u"Loja"_s);
const report::Columns TfrmImpCorrecaoVenda::ColunasResumoUsuario =
        colunasResumoCorrecoes(u"nmSolicitante"_s, u"Usuário"_s);

TfrmImpCorrecaoVenda::TfrmImpCorrecaoVenda(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Visiveis, parent) {
    setObjectName(u"frmImpCorrecaoVenda"_s);
    setWindowTitle(u"Relatório de Correções de Vendas"_s);
    lab::IniciaLayouts();
    Filtro->CriaLojas(this, u"LOJAS"_s);
    clbStatus = Filtro->CriaLista(
            this, u"STATUS"_s, u"Status"_s,
            u"SELECT idStatusSolicitacao AS id, nmStatus AS nome FROM tbgStatusSolicitacao ORDER BY nmStatus"_s);
    clbUsuario = Filtro->CriaLista(
            this, u"USUÁRIOS"_s, u"Usuario"_s,
            u"SELECT idUsuario AS id, NomeEUsuario AS nome FROM vwUsuario WHERE dtInativo IS NULL ORDER BY nmLogin"_s);
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"edtIni"_s;
    periodo.NomeFim = u"edtFim"_s;
    periodo.RotuloInicio = u"Inicial"_s;
    periodo.RotuloFim = u"Final"_s;
    periodo.Padrao = TPadraoPeriodo::MesCorrente;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    edtIni = datas->edtInicio;
    edtFim = datas->edtFim;
    rgTipo = new RadioGroup(u"Tipo Relatório"_s, this);
    rgTipo->setObjectName(u"rgTipo"_s);
    rgTipo->setItems({u"Todos"_s, u"Analítico"_s, u"Resumos"_s});
    rgTipo->setItemIndex(Todos);
    btnVer = CriaVisualizar(u"btnVer"_s);
    ArquivoRelatorio = u"CorrecaoVenda.fr3"_s;
    for (db::Query** q : {&qryAnalitico, &qryResumoLoja, &qryResumoUsuario})
        *q = new db::Query(DM->ADOConnection1, this);

    auto* caixaPeriodo = new QGroupBox(u"PERÍODO"_s, this);
    (new QVBoxLayout(caixaPeriodo))->addWidget(datas);
    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Lojas, 0, 0);
    listas->addWidget(clbStatus, 0, 1);
    listas->addWidget(clbUsuario, 0, 2);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(caixaPeriodo);
    baixo->addWidget(rgTipo);
    baixo->addStretch();
    baixo->addWidget(btnVer);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(baixo);
    resize(900, 520);
}

void TfrmImpCorrecaoVenda::Abre(db::Query* q, const QString& sql) {
    q->Close();
    q->Parameters.Clear();
    q->SQL.setText(sql);
    Selecao.Periodo.Vincula(*q);
    Local->AbreConexao(*q);
}

bool TfrmImpCorrecaoVenda::Prepara() {
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    const TSelecaoFiltro status = clbStatus->Selecao();
    LojaF = u"Lojas: "_s + lojas.Legenda(u"SEM FILTRO POR LOJA"_s);
    StatusF = u"Status: "_s + status.Legenda(u"SEM FILTRO POR STATUS"_s);
    const std::optional<TPeriodo> lido = Filtro->LePeriodo();
    if (!lido) return false;
    Selecao.Periodo = *lido;
    Selecao.Lojas = Filtro->LojasDoRelatorio();
    Selecao.Status = status.Ids;
    Selecao.Usuarios = clbUsuario->Selecao().Ids;

    // Day by day within a store and sale (the date, not its text).
    Abre(qryAnalitico,
         sqlAnaliticoCorrecoes(Selecao) +
                 u" ORDER BY L.nmLoja, V.cdVenda, S.dtSolicitacao, S.idSolicitacao"_s);
    Abre(qryResumoLoja, sqlResumoCorrecoes(Selecao, u"nmLoja"_s));
    Abre(qryResumoUsuario, sqlResumoCorrecoes(Selecao, u"nmSolicitante"_s));
    frxReport.setDataset(u"Analitico"_s, *qryAnalitico);
    frxReport.setDataset(u"ResumoLoja"_s, *qryResumoLoja);
    frxReport.setDataset(u"ResumoUsuario"_s, *qryResumoUsuario);
    frxReport.setColumns(u"Analitico"_s, ColunasAnalitico);
    frxReport.setColumns(u"ResumoLoja"_s, ColunasResumoLoja);
    frxReport.setColumns(u"ResumoUsuario"_s, ColunasResumoUsuario);
    Variaveis = {{u"Periodo"_s, u"Período De "_s + Selecao.Periodo.Texto()},
                 {u"LojaF"_s, LojaF},
                 {u"StatusF"_s, StatusF}};
    return true;
}

void TfrmImpCorrecaoVenda::EscolhePaginas() {
    const int tipo = rgTipo->ItemIndex();
    frxReport.setPageVisible(1, tipo != Analitico);
    frxReport.setPageVisible(0, tipo != Resumos);
}
