/*
 * Builds the report of sales that have a service order, either as a preview with list, store
 * summary and payment map or as a workbook of the list alone. Both paths begin in LeSelecao, which
 * copies the panel into Lido and the caption strings; the SQL builders then read Lido and not the
 * widgets, so queries and headings describe the same selection. The three statements share Fontes
 * and Condicoes and therefore start from the same sales. Prepara fills qry and Mapa and binds them
 * to frxReport, while BitBtn1Click fills qry alone and passes on to GeraExcel.
 */
#include "ufrmImpOsSolicitadas.h"
#include "PlanilhaAgenda.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/ui/RadioGroup.h"
#include "relationship/posvenda/RelacionamentoRelatorios.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using report::ColumnKind;

// The sales of the selection: each sale once, however many service orders it
// has (the first order shown), with its partner employee's latest career.
QString Fontes(const TfrmImpOsSolicitadas::FiltroLido& f) {
    // labOS is grouped by idVenda before the join, so a sale with orders 10 and 12 gives one row
    // with cdOS 10 and its vlFinal is not repeated. The lens condition sits inside that subquery:
    // MIN then looks at lens orders only, and the inner join drops a sale that has none. The two
    // LEFT JOINs keep sales without a unit or branch. The text ends in a space because more joins
    // or the WHERE follow directly.
    return u"FROM vwDetalhamentoVenda V INNER JOIN tbgLoja L ON L.idLoja = V.idLoja "
           u"INNER JOIN (SELECT idVenda, MIN(cdOS) AS cdOS, MIN(dtOS) AS dtOS FROM labOS "_s +
           (f.SomenteLente ? u"WHERE idLente IS NOT NULL "_s : QString()) +
           u"GROUP BY idVenda) OS ON OS.idVenda = V.idVenda "
           u"INNER JOIN tbgPessoa P ON P.idPessoa = V.idPessoa "
           u"INNER JOIN dbFolha.vwUltimaCarreiraFuncionario C ON C.idFuncionario = "
           u"V.idVendedorZorvi "
           u"LEFT JOIN tbgUnidade U ON U.idUnidade = V.idUnidade "
           u"LEFT JOIN dbCorporativo.tbgFilial FI ON FI.idFilial = U.idFilial "_s;
}

// Opens the WHERE, so it must come after the last join, and callers can append further AND terms.
// It relies on the aliases V, L and FI from Fontes. The period's parameters still have to be bound
// with Vincula before the query is opened. FI comes from a LEFT JOIN, so once a regional is
// chosen, sales without a branch drop out.
QString Condicoes(const TfrmImpOsSolicitadas::FiltroLido& f) {
    QString sql = u"WHERE "_s + TPeriodo::Condicao(u"V.dtVenda"_s);
    // EXISTS instead of a join: a sale with several bookings stays one row, and the sums of the
    // map are not multiplied.
    if (f.SomenteAgendamento)
        sql += u" AND EXISTS (SELECT 1 FROM comAgendamento A WHERE A.idVenda = V.idVenda)"_s;
    return sql + TFiltroRelatorio::CondicaoIn(u"L.idRegiao"_s, f.Regioes) +
           TFiltroRelatorio::CondicaoIn(u"V.idLoja"_s, f.Lojas) +
           TFiltroRelatorio::CondicaoUnidades(u"V.idUnidade"_s, f.Unidades) +
           TFiltroRelatorio::CondicaoIn(u"V.idVendedorZorvi"_s, f.Funcionarios) +
           TFiltroRelatorio::CondicaoIn(u"FI.idRegional"_s, f.Regionais);
}

// SQL fragments on the alias V. A status outside 1 to 4 falls in neither group but still counts in
// the undivided amounts, so active plus cancelled can be less than vlForma.
const QString Ativa = u"V.idStatus IN (1, 2)"_s;
const QString Cancelada = u"V.idStatus IN (3, 4)"_s;
// The amount of one payment line: 3 instalments of 100.00 count as 300.00.
const QString ValorLinha = u"VP.vlParcela * VP.qtParcela"_s;
// Gives one row per payment line, so a sale repeats here and has to be counted with DISTINCT.
// These are inner joins: a sale without payment lines is missing from the map though the list
// shows it.
const QString LinhasPagamento =
        u"INNER JOIN tbgVendaFormaPagamento VP ON VP.idVenda = V.idVenda "
        u"INNER JOIN finFormaPagamento FP ON FP.idFormaPagamento = VP.idFormaPagamento "
        u"INNER JOIN finTipoFormaPagamento TF ON TF.idTipoForma = FP.idTipoForma "_s;

} // namespace

// One row per sale. The ORDER BY repeats the COALESCE of the unit name, so sales without a unit
// sort under the label they are shown with. QtAgendamento is 1 or 0, not the number of bookings,
// so adding it up counts the sales that have one.
QString TfrmImpOsSolicitadas::SqlLista(const FiltroLido& f) {
    return u"SELECT V.idVenda, V.cdVenda, V.dtVenda, OS.cdOS, OS.dtOS, V.idLoja, L.nmLoja, "
           u"COALESCE(V.idUnidade, 0) AS idUnidade, "
           u"COALESCE(U.nmUnidade, 'NÃO DEFINIDA') AS nmUnidade, C.nmFuncionario, C.Cargo, "
           u"V.vlFinal, P.nmPessoa, "
           u"CASE WHEN EXISTS (SELECT 1 FROM comAgendamento A WHERE A.idVenda = V.idVenda) THEN "
           u"'SIM' ELSE 'NÃO' END AS flAgendamento, "
           u"CASE WHEN EXISTS (SELECT 1 FROM comAgendamento A WHERE A.idVenda = V.idVenda) THEN 1 ELSE 0 END AS QtAgendamento "_s +
           Fontes(f) + Condicoes(f) +
           u" ORDER BY L.nmLoja, COALESCE(U.nmUnidade, 'NÃO DEFINIDA'), V.dtVenda, V.cdVenda"_s;
}

// Groups by the first column: type '99' and forms 143 and 144 appear under the form's own name,
// the others merge under their type. GROUP BY and ORDER BY go by position, and 4 is vlForma, so a
// column put in before it changes the sort. A sale paid twice in one group counts once there, but
// a sale paid in two groups counts in both rows.
QString TfrmImpOsSolicitadas::SqlMapa(const FiltroLido& f) {
    return u"SELECT CASE WHEN TF.cdTipoForma = '99' OR FP.idFormaPagamento IN (143, 144) THEN "
           u"FP.dsFormaPagamento "
           u"ELSE TF.nmTipoForma END AS nmTipoForma, "
           u"COUNT(DISTINCT CASE WHEN "_s +
           Ativa +
           u" THEN V.idVenda END) AS QtdVendaAtiva, "
           u"COUNT(DISTINCT CASE WHEN "_s +
           Cancelada +
           u" THEN V.idVenda END) AS QtdVendaCancelada, "
           u"SUM("_s +
           ValorLinha +
           u") AS vlForma, "
           u"SUM(CASE WHEN "_s +
           Ativa + u" THEN "_s + ValorLinha +
           u" ELSE 0 END) AS vlFormaAtivo, "
           u"SUM(CASE WHEN "_s +
           Cancelada + u" THEN "_s + ValorLinha + u" ELSE 0 END) AS vlFormaCancelado "_s +
           Fontes(f) + LinhasPagamento + Condicoes(f) +
           u" AND FP.flContabilizaCaixa = 1 GROUP BY 1 ORDER BY 4 DESC, 1"_s;
}

// The counts cannot be had by adding up the rows of SqlMapa, since a sale paid in two forms would
// count twice; hence a query of its own. Without GROUP BY it returns one row even when no sale
// matches, and COALESCE turns the NULL sums of that case into 0. Its conditions must stay equal to
// those of SqlMapa, or the percentages lose their base.
QString TfrmImpOsSolicitadas::SqlTotaisMapa(const FiltroLido& f) {
    return u"SELECT COUNT(DISTINCT CASE WHEN "_s + Ativa +
           u" THEN V.idVenda END) AS qtVendasTotalAtiva, "
           u"COUNT(DISTINCT CASE WHEN "_s +
           Cancelada +
           u" THEN V.idVenda END) AS qtVendasTotalCancelada, "
           u"COALESCE(SUM("_s +
           ValorLinha +
           u"), 0) AS vlTotal, "
           u"COALESCE(SUM(CASE WHEN "_s +
           Ativa + u" THEN "_s + ValorLinha +
           u" ELSE 0 END), 0) AS vlTotalAtivo, "
           u"COALESCE(SUM(CASE WHEN "_s +
           Cancelada + u" THEN "_s + ValorLinha + u" ELSE 0 END), 0) AS vlTotalCancelado "_s +
           Fontes(f) + LinhasPagamento + Condicoes(f) + u" AND FP.flContabilizaCaixa = 1"_s;
}

// Takes 100 as a Currency and multiplies and divides in one step: 25.00 of 200.00 gives 12.50.
// Each share is rounded by itself, so three equal parts give 33.33 each and add up to 99.99.
std::optional<Currency> TfrmImpOsSolicitadas::Participacao(Currency parte, Currency total) {
    if (total.raw() == 0) return std::nullopt;
    return Currency::fromRaw(100 * Currency::Scale).mulDiv(parte.raw(), total.raw(), 2);
}

// The field names must match the column aliases of SqlLista. The order counts too, because
// GeraExcel picks the centred columns by number.
const report::Columns TfrmImpOsSolicitadas::ColunasLista{
        {u"nmLoja"_s, u"LOJA"_s, ColumnKind::Text},
        {u"nmUnidade"_s, u"UNIDADE"_s, ColumnKind::Text},
        {u"nmPessoa"_s, u"CLIENTE"_s, ColumnKind::Text},
        {u"nmFuncionario"_s, u"FUNCIONÁRIO"_s, ColumnKind::Text},
        {u"Cargo"_s, u"FUNÇÃO"_s, ColumnKind::Text},
        {u"cdVenda"_s, u"CÓD. VENDA"_s, ColumnKind::Integer},
        {u"dtVenda"_s, u"DT. VENDA"_s, ColumnKind::Date},
        {u"vlFinal"_s, u"VL. VENDA"_s, ColumnKind::Money}};

// MontaMapa fills its rows by position in this order. prAtivo and prInativo have no column in
// SqlMapa and are calculated there. The definition must stay above CamposMapa, which is built from
// it during static initialisation.
const report::Columns TfrmImpOsSolicitadas::ColunasMapa{
        {u"nmTipoForma"_s, u"Forma"_s, ColumnKind::Text},
        {u"QtdVendaAtiva"_s, u"Qtd. Ativas"_s, ColumnKind::Integer},
        {u"QtdVendaCancelada"_s, u"Qtd. Canceladas"_s, ColumnKind::Integer},
        {u"vlForma"_s, u"Valor"_s, ColumnKind::Money},
        {u"vlFormaAtivo"_s, u"Valor Ativo"_s, ColumnKind::Money},
        {u"vlFormaCancelado"_s, u"Valor Cancelado"_s, ColumnKind::Money},
        {u"prAtivo"_s, u"% Ativo"_s, ColumnKind::Number},
        {u"prInativo"_s, u"% Cancelado"_s, ColumnKind::Number}};

namespace {
// The map's own columns and the selection's totals every row carries.
const QStringList CamposMapa = report::fieldsOf(TfrmImpOsSolicitadas::ColunasMapa) +
                               QStringList{u"qtVendasTotalAtiva"_s, u"qtVendasTotalCancelada"_s,
                                           u"vlTotal"_s, u"vlTotalAtivo"_s, u"vlTotalCancelado"_s};
} // namespace

TfrmImpOsSolicitadas::TfrmImpOsSolicitadas(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Todas, parent) {
    setObjectName(u"frmImpOsSolicitadas"_s);
    relacionamento::IniciaModelos();
    setWindowTitle(u"Venda por Agendamento"_s);
    qry = new db::Query(DM->ADOConnection1, this);
    Filtro->CriaRegioes(this, u"REGIÃO"_s);
    Filtro->CriaLojas(this, u"LOJAS"_s);
    Filtro->CriaUnidades(this, u"- UNIDADE NÃO INFORMADA -"_s, u"UNIDADES"_s);
    clbFuncionario = Filtro->CriaLista(this, u"FUNCIONÁRIO ZORVI"_s, u"Funcionario"_s,
                                       u"SELECT DISTINCT idFuncionario AS id, nmFuncionario AS "
                                       u"nome FROM dbFolha.vwCarreiraAtiva "
                                       u"ORDER BY nmFuncionario, idFuncionario"_s);
    clbFuncionario->chkTodos->setText(u"Marcar / Desmarcar todos"_s);
    clbRegional = Filtro->CriaLista(
            this, u"REGIONAL ZORVI"_s, u"Regional"_s,
            u"SELECT idRegional AS id, nmRegional AS nome FROM dbCorporativo.tbgRegional ORDER BY nmRegional"_s);
    // The period field creates both edits; medtInicio and medtFim only point to them.
    TCampoPeriodo* datas = Filtro->CriaPeriodo(
            this, TDefinicaoPeriodo::VendasDoDia(u"medtInicio"_s, u"medtFim"_s));
    medtInicio = datas->edtInicio;
    medtFim = datas->edtFim;
    chkAgendamento = NovaCaixa(this, "chkAgendamento", u"Exibir Somente Vendas com Agendamento"_s);
    chkLente = NovaCaixa(this, "chkLente", u"Exibir Somente Vendas Com Pedido de Lente Feito"_s);
    // Same default as FiltroLido::SomenteLente: until the user unticks it, sales without a lens
    // order are left out.
    chkLente->setChecked(true);
    rgNivel = new RadioGroup(u"Nível do Relatório (Filtro Somente Pro Visualizar)"_s, this);
    rgNivel->setObjectName(u"rgNivel"_s);
    // The items must keep the order of the enum Nivel, since the item index is compared with its
    // values.
    rgNivel->setItems({u"Tudo"_s, u"Somente Analítico"_s, u"Somente Resumo Por Loja"_s,
                       u"Somente Mapa de Venda"_s});
    rgNivel->setItemIndex(Tudo);
    btnGerarResumo = CriaVisualizar(u"btnGerarResumo"_s);
    // In a Qt dialog, Enter in another field can press an auto-default button; this keeps it from
    // starting the preview.
    btnGerarResumo->setAutoDefault(false);
    ArquivoRelatorio = u"SolicitacoesOS.fr3"_s;
    BitBtn1 = NovoBotaoAcao(this, "BitBtn1", u"Exportar"_s);

    auto* grupoPeriodo = new QGroupBox(u"PERÍODO"_s, this);
    (new QVBoxLayout(grupoPeriodo))->addWidget(datas);
    auto* outros = new QGroupBox(u"OUTROS FILTROS"_s, this);
    auto* lo = new QVBoxLayout(outros);
    lo->addWidget(chkAgendamento);
    lo->addWidget(chkLente);
    lo->addWidget(rgNivel);
    auto* g = new QGridLayout;
    g->addWidget(grupoPeriodo, 0, 0);
    g->addWidget(Filtro->Regioes, 1, 0);
    // Stores and units span two rows, beside the period and the regions stacked in column 0.
    g->addWidget(Filtro->Lojas, 0, 1, 2, 1);
    g->addWidget(Filtro->Unidades, 0, 2, 2, 1);
    g->addWidget(clbFuncionario, 2, 0);
    g->addWidget(clbRegional, 2, 1);
    g->addWidget(outros, 2, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnGerarResumo);
    botoes->addWidget(BitBtn1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g, 1);
    l->addLayout(botoes);
    Liga(BitBtn1, &QPushButton::clicked, &TfrmImpOsSolicitadas::BitBtn1Click);
    resize(900, 640);
}

// When the period is refused it returns before assigning anything, so Lido and the captions keep
// the previous selection together.
bool TfrmImpOsSolicitadas::LeSelecao() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    const TSelecaoFiltro regioes = Filtro->SelecaoRegioes(), lojas = Filtro->SelecaoLojas(),
                         unidades = Filtro->SelecaoUnidades(),
                         funcionarios = clbFuncionario->Selecao(),
                         regionais = clbRegional->Selecao();
    // Filled by position in the order of FiltroLido. The five lists have the same type, so
    // swapping two would compile and filter the wrong columns.
    Lido = {*periodo,
            regioes.Ids,
            lojas.Ids,
            unidades.Ids,
            funcionarios.Ids,
            regionais.Ids,
            chkAgendamento->isChecked(),
            chkLente->isChecked()};
    nmRegiao = regioes.Legenda(u"TODAS AS REGIÕES"_s);
    nmLOja = lojas.Legenda(u"TODAS AS LOJAS"_s);
    nmUnidade = unidades.Legenda(u"TODAS AS UNIDADES"_s);
    nmFuncionario = funcionarios.Legenda(u"TODOS OS FUNCIONÁRIOS"_s);
    nmRegional = regionais.Legenda(u"TODAS AS REGIONAIS"_s);
    return true;
}

// Needs Lido from LeSelecao. qry is reused from run to run, so it is closed and its old parameters
// dropped before the new text is set; the dates are bound last, before opening.
void TfrmImpOsSolicitadas::MontaRelatorio() {
    qry->Close();
    qry->Parameters.Clear();
    qry->SQL.setText(SqlLista(Lido));
    Lido.Periodo.Vincula(*qry);
    Local->AbreConexao(*qry);
}

// Reads the totals first, because each row's percentages divide by them. Both queries are local;
// what the report needs is copied into Mapa, which outlives them.
void TfrmImpOsSolicitadas::MontaMapa() {
    db::Query totais(DM->ADOConnection1);
    totais.SQL.setText(SqlTotaisMapa(Lido));
    Lido.Periodo.Vincula(totais);
    Local->AbreConexao(totais);
    const auto total = [&totais](const QString& c) { return totais.FieldByName(c).AsCurrency(); };
    const Currency ativo = total(u"vlTotalAtivo"_s), cancelado = total(u"vlTotalCancelado"_s);
    // Same order as the five total fields at the end of CamposMapa.
    const std::vector<report::Value> colunasTotais{
            report::Value(totais.FieldByName(u"qtVendasTotalAtiva"_s).AsLargeInt()),
            report::Value(totais.FieldByName(u"qtVendasTotalCancelada"_s).AsLargeInt()),
            report::Value(total(u"vlTotal"_s)), report::Value(ativo), report::Value(cancelado)};

    db::Query q(DM->ADOConnection1);
    q.SQL.setText(SqlMapa(Lido));
    Lido.Periodo.Vincula(q);
    Local->AbreConexao(q);
    // A new table for each run, so rows of an earlier selection do not remain.
    Mapa = std::make_shared<report::TableDataSource>(CamposMapa);
    // A missing share becomes an empty value, not 0: without cancelled sales the column stays
    // blank.
    const auto percentual = [](std::optional<Currency> p) {
        return p ? report::Value(*p) : report::Value();
    };
    for (q.First(); !q.Eof(); q.Next()) {
        const Currency vlAtivo = q.FieldByName(u"vlFormaAtivo"_s).AsCurrency();
        const Currency vlCancelado = q.FieldByName(u"vlFormaCancelado"_s).AsCurrency();
        std::vector<report::Value> linha{
                report::Value::fromVariant(q.FieldByName(u"nmTipoForma"_s).Value()),
                report::Value(q.FieldByName(u"QtdVendaAtiva"_s).AsLargeInt()),
                report::Value(q.FieldByName(u"QtdVendaCancelada"_s).AsLargeInt()),
                report::Value(q.FieldByName(u"vlForma"_s).AsCurrency()),
                report::Value(vlAtivo),
                report::Value(vlCancelado),
                percentual(Participacao(vlAtivo, ativo)),
                percentual(Participacao(vlCancelado, cancelado))};
        // Eight values of the row plus five totals make the 13 fields of CamposMapa, so the totals
        // can be read from whichever row is current.
        linha.insert(linha.end(), colunasTotais.begin(), colunasTotais.end());
        Mapa->appendRow(std::move(linha));
    }
}

bool TfrmImpOsSolicitadas::Prepara() {
    if (!LeSelecao()) return false;
    const int nivel = rgNivel->ItemIndex();
    // Both datasets are bound whatever the level: the hidden pages still name them.
    MontaRelatorio();
    MontaMapa();
    // The two sets can differ: sales without a payment line that counts for the cash desk give
    // rows in qry and none in Mapa. Level Tudo then goes on, while SomenteMapa stops with the
    // message.
    const bool vazio = nivel == SomenteMapa ? Mapa->rowCount() == 0 : qry->RecordCount() == 0;
    if (vazio) {
        Local->MSG_OK(u"Nenhum lançamento localizado!"_s);
        return false;
    }
    // Bound again on each run, after MontaMapa, because Mapa is then a new object.
    frxReport.setDataset(u"Relatorio"_s, *qry);
    frxReport.setColumns(u"Relatorio"_s, ColunasLista);
    frxReport.setDataset(u"Mapa"_s, Mapa);
    frxReport.setColumns(u"Mapa"_s, ColunasMapa);
    Variaveis = {{u"Periodo"_s, u"Vendas Entre: "_s +
                                        Lido.Periodo.Inicio.toString(u"dd/MM/yyyy"_s) + u" e "_s +
                                        Lido.Periodo.Fim.toString(u"dd/MM/yyyy"_s)},
                 {u"RegiaoF"_s, u"Região: "_s + nmRegiao},
                 {u"LojaF"_s, u"Lojas: "_s + nmLOja},
                 {u"UnidadeF"_s, u"Unidades: "_s + nmUnidade},
                 {u"FuncionarioF"_s, u"Funcionário(Zorvi): "_s + nmFuncionario},
                 {u"RegionalF"_s, u"Regional(Zorvi): "_s + nmRegional}};
    return true;
}

// Pages count from 0 and the single levels from 1, so level n shows page n - 1: SomenteResumo is 2
// and shows page 1. Tudo shows all three.
void TfrmImpOsSolicitadas::EscolhePaginas() {
    const int nivel = rgNivel->ItemIndex();
    frxReport.setPageVisible(0, nivel == Tudo || nivel == SomenteAnalitico);
    frxReport.setPageVisible(1, nivel == Tudo || nivel == SomenteResumo);
    frxReport.setPageVisible(2, nivel == Tudo || nivel == SomenteMapa);
}

// Expects qry open with the rows of Lido. It starts from an empty workbook, so a second export
// does not add its sheet to the first.
void TfrmImpOsSolicitadas::GeraExcel() {
    Excel = excel::Workbook();
    TPlanilhaAgenda p;
    p.Titulo = u"Vendas Por Agendamento"_s;
    p.FiltrosG = {u"PERÍODO: "_s + Lido.Periodo.Texto(),
                  u"USUÁRIO: "_s + Local->nmLogin.toUpper() + u" - "_s + Local->Nome,
                  u"REGIÃO: "_s + nmRegiao, u"LOJAS: "_s + nmLOja};
    p.FiltrosH = {u"UNIDADES: "_s + nmUnidade, u"FUNCIONÁRIO: "_s + nmFuncionario,
                  u"REGIONAL(Zorvi): "_s + nmRegional};
    p.TamanhoCabecalho = 9;
    p.FiltrosItalico = true;
    // Counted from 1, these are the last three of the eight columns: sale code, date and amount.
    p.Centradas = {6, 7, 8};
    EscrevePlanilhaAgenda(Excel.addSheet(u"VENDA POR AGENDAMENTO"_s), p, ColunasLista,
                          report::QueryDataSource(*qry));
}

void TfrmImpOsSolicitadas::BitBtn1Click() {
    if (!LeSelecao()) return;
    MontaRelatorio();
    // Tested before GeraExcel, so an empty selection leaves the last workbook as it was and shows
    // none.
    if (qry->RecordCount() == 0) {
        Local->MSG_OK(u"Nenhum lançamento localizado!"_s);
        return;
    }
    GeraExcel();
    Local->MostraExcel(Excel, u"VendaPorAgendamento"_s);
}
