/*
 * Reports the bookings of a period, filtered by store, region, unit, booking employee and
 * registering user, on screen or as an Excel sheet. FormShow fills the filter lists; Prepara reads
 * the filters into Lido, opens qry with the SQL from SqlRelatorio and hands it to the report.
 * MontaExcel writes its sheet from that same Lido and open qry, so it needs a Prepara that
 * returned true. Colunas describes the fields for both outputs.
 */
#include "ufrmImpAgendamentos.h"
#include "PlanilhaAgenda.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "relationship/posvenda/RelacionamentoRelatorios.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
using report::ColumnKind;
} // namespace

// One row per booking of the period's service days.
QString TfrmImpAgendamentos::SqlRelatorio(const FiltroLido& f) {
    // Builds the SQL for one phone: the booking's number if it has one, otherwise the person's,
    // formatted and followed by a separator. A null number makes the concatenation null, which the
    // outer COALESCE turns into empty text, so a missing phone leaves no stray separator.
    const auto telefone = [](const QString& funcao, const QString& coluna) {
        return u"COALESCE(%1(COALESCE(AG.%2, P.%2)) || ' | ', '')"_s.arg(funcao, coluna);
    };
    // The person is reached through the sale, so until a booking has a sale the name comes from
    // the booking itself and Venda shows 'N/C'. The sale code is cast to text because COALESCE
    // mixes it with that text. The left joins keep bookings that lack a unit, street, sale or
    // employee; without a street the address is null.
    QString sql =
            u"SELECT A.idAgendaAtendimento, COALESCE(P.nmPessoa, AG.nmPessoa) AS nmPessoa, "
            u"AG.dtRegistro, L.idLoja, L.cdLoja, "
            u"L.nmLoja, U.idUnidade, COALESCE(U.nmUnidade, '-Não Definida-') AS nmUnidade, "
            u"E.nmLogradouro || ', ' || AG.nnEndereco || ' - ' || E.nmBairro || ', ' || E.nmCidade "
            u"|| ' - ' || E.sgEstado || "
            u"', ' || E.cdCEP AS Endereco, "
            u"COALESCE(US.nmUsuario, 'REPRESENTANTE ÓTICA NÃO DEFINIDO') AS nmRepresentanteOtica, "
            u"COALESCE(F.nmFuncionario, 'REPRESENTANTE ZORVI NÃO DEFINIDO') AS "
            u"nmRepresentanteZorvi, "
            u"COALESCE("_s +
            DM->ADOConnection1->dialect().castText(u"V.cdVenda"_s) + u", 'N/C') AS Venda, "_s +
            telefone(u"formatarTelefoneFixo"_s, u"cdTelefoneFixo"_s) + u" || "_s +
            telefone(u"formatarCelular"_s, u"cdTelefoneC1"_s) + u" || "_s +
            telefone(u"formatarCelular"_s, u"cdTelefoneC2"_s) +
            u" AS cdTelefones "
            u"FROM tbgAgendaAtendimento A INNER JOIN comAgendamento AG ON AG.idAgenda = "
            u"A.idAgendaAtendimento "
            u"INNER JOIN vwLoja L ON L.idLoja = A.idLoja LEFT JOIN tbgUnidade U ON U.idUnidade = "
            u"A.idUnidade "
            u"LEFT JOIN dbCorporativo.tbgFilial FI ON FI.idFilial = U.idFilial LEFT JOIN "
            u"vwEndereco E ON E.idLogradouro = AG.idLogradouro "
            u"LEFT JOIN tbgVenda V ON V.idVenda = AG.idVenda LEFT JOIN vwPessoa P ON P.idPessoa = "
            u"V.idPessoa "
            u"LEFT JOIN vwUsuario US ON US.idUsuario = AG.idUsuario "
            u"LEFT JOIN dbFolha.folFuncionario F ON F.idFuncionario = AG.idRepresentanteZorvi WHERE "_s +
            TPeriodo::Condicao(u"A.dtAgendamento"_s) + u" AND A.idLoja IN "_s +
            db::Dialect::inList(f.Lojas) +
            TFiltroRelatorio::CondicaoIn(u"A.idUnidade"_s, f.Unidades);
    // Each optional condition brings its own parameter into the SQL. Prepara binds these under the
    // same tests, and the two places must change together. Filtering by region also drops bookings
    // whose unit is missing or has no branch.
    if (f.idRegional > 0) sql += u" AND FI.idRegional = :regional"_s;
    if (f.idFuncionario > 0) sql += u" AND AG.idRepresentanteZorvi = :funcionario"_s;
    if (f.idUsuario > 0) sql += u" AND AG.idUsuario = :usuario"_s;
    // The booking key comes last so that bookings with the same store, unit and registration time
    // keep a fixed order.
    return sql + u" ORDER BY L.nmLoja, U.nmUnidade, AG.dtRegistro DESC, AG.idAgendamento"_s;
}

// The first name in each entry must match a column or alias selected by SqlRelatorio. DATA shows
// when the booking was registered, while the period filter works on the service day, so dates
// outside the chosen period can appear here.
const report::Columns TfrmImpAgendamentos::Colunas{
        {u"nmLoja"_s, u"LOJA"_s, ColumnKind::Text},
        {u"nmUnidade"_s, u"UNIDADE"_s, ColumnKind::Text},
        {u"dtRegistro"_s, u"DATA"_s, ColumnKind::Date},
        {u"Venda"_s, u"CÓD. VENDA"_s, ColumnKind::Text},
        {u"nmPessoa"_s, u"CLIENTE"_s, ColumnKind::Text},
        {u"cdTelefones"_s, u"TELEFONES"_s, ColumnKind::Text},
        {u"Endereco"_s, u"ENDEREÇO"_s, ColumnKind::Text},
        {u"nmRepresentanteOtica"_s, u"REPRESENTANTE ÓTICA"_s, ColumnKind::Text},
        {u"nmRepresentanteZorvi"_s, u"REPRESENTANTE ZORVI"_s, ColumnKind::Text}};

TfrmImpAgendamentos::TfrmImpAgendamentos(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(u"frmImpAgendamentos"_s);
    relacionamento::IniciaModelos();
    setWindowTitle(u"Agendamento"_s);
    qry = new db::Query(DM->ADOConnection1, this);
    cmbLoja = Filtro->CriaComboLoja(this, u"- SEM FILTRO POR LOJA -"_s);
    cmbRegiao = NovoCombo(this, "cmbRegiao", u"Região"_s);
    clbUnidades = Filtro->CriaLista(this, u"Unidades"_s, u"Unidades"_s, QString());
    clbUnidades->chkTodos->setText(u"Marcar / Desmarcar todos"_s);
    // Supplies the query of the unit list, using the store and region selected when the list is
    // built. With stores 3 and 5 in the combo, no choice lists the units of both, and choosing 5
    // lists only its own.
    clbUnidades->Consulta = [this](db::Query& q) {
        QList<int> lojas = ChavesCombo(cmbLoja);
        if (TGeral::ChaveComboBox(cmbLoja) > 0) lojas = {TGeral::ChaveComboBox(cmbLoja)};
        QString sql =
                u"SELECT U.idUnidade AS id, UPPER(U.nmUnidade) AS nome FROM tbgUnidade U "
                u"LEFT JOIN dbCorporativo.tbgFilial F ON F.idFilial = U.idFilial WHERE U.idLoja IN "_s +
                db::Dialect::inList(lojas);
        if (TGeral::ChaveComboBox(cmbRegiao) > 0) sql += u" AND F.idRegional = :r"_s;
        q.SQL.setText(sql + u" ORDER BY UPPER(U.nmUnidade), U.idUnidade"_s);
        // The :r parameter is in the SQL only when a region was chosen, so it is bound under the
        // same condition.
        if (TGeral::ChaveComboBox(cmbRegiao) > 0)
            q.ParamByName(u"r"_s).Value = TGeral::ChaveComboBox(cmbRegiao);
    };
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"medtInicio"_s;
    periodo.NomeFim = u"medtFim"_s;
    periodo.RotuloInicio = u"Agendamentos entre:"_s;
    periodo.RotuloFim = u"e"_s;
    // The form opens with the current month as its period.
    periodo.Padrao = TPadraoPeriodo::MesCorrente;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    medtInicio = datas->edtInicio;
    medtFim = datas->edtFim;
    cmbFuncionarioMarca = NovoCombo(this, "cmbFuncionarioMarca", u"Agendamentos marcados por"_s);
    cmbUsuarioCadastra = NovoCombo(this, "cmbUsuarioCadastra", u"Agendamentos cadastrados por"_s);
    btnGerarResumo = CriaVisualizar(u"btnGerarResumo"_s);
    BitBtn1 = CriaExcel(u"BitBtn1"_s, u" Exporta p/ Excel"_s);
    // Push buttons in a Qt dialog are auto-default, so Enter pressed in a filter box would
    // otherwise start a report or an export.
    for (QPushButton* b : {btnGerarResumo, BitBtn1}) b->setAutoDefault(false);
    ArquivoRelatorio = u"Agendamentos.fr3"_s;
    NomeExcel = u"Agendamentos"_s;

    auto* local = new QGroupBox(u"LOCAL"_s, this);
    auto* gl = new QGridLayout(local);
    Celula(gl, 0, 0, u"Loja:"_s, cmbLoja);
    Celula(gl, 2, 0, u"Região:"_s, cmbRegiao);
    gl->addWidget(clbUnidades, 4, 0);
    auto* outros = new QGroupBox(u"OUTROS"_s, this);
    auto* go = new QGridLayout(outros);
    Celula(go, 0, 0, u"Agendamentos marcados por:"_s, cmbFuncionarioMarca);
    Celula(go, 2, 0, u"Agendamentos cadastrados por:"_s, cmbUsuarioCadastra);
    auto* grupoPeriodo = new QGroupBox(u"PERÍODO"_s, this);
    (new QVBoxLayout(grupoPeriodo))->addWidget(datas);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnGerarResumo);
    botoes->addWidget(BitBtn1);
    auto* l = new QVBoxLayout(this);
    l->addWidget(local, 1);
    l->addWidget(grupoPeriodo);
    l->addWidget(outros);
    l->addLayout(botoes);
    // activated is raised only by the user's choice, which is why FormShow builds the unit list
    // itself.
    Liga(cmbLoja, &QComboBox::activated, [this] { clbUnidades->Monta(); });
    Liga(cmbRegiao, &QComboBox::activated, [this] { clbUnidades->Monta(); });
    resize(520, 600);
}

void TfrmImpAgendamentos::FormShow() {
    TfrmRelatorio::FormShow();
    db::Query q(DM->ADOConnection1);
    // The region, employee and user lists offer just those that occur in bookings, so a choice
    // that could never match is not shown.
    MontaComboSQL(
            &q,
            u"SELECT DISTINCT R.idRegional, R.nmRegional FROM tbgAgendaAtendimento A "
            u"INNER JOIN comAgendamento AG ON AG.idAgenda = A.idAgendaAtendimento "
            u"INNER JOIN tbgUnidade U ON U.idUnidade = A.idUnidade "
            u"INNER JOIN dbCorporativo.tbgFilial F ON F.idFilial = U.idFilial "
            u"INNER JOIN dbCorporativo.tbgRegional R ON R.idRegional = F.idRegional ORDER BY R.nmRegional"_s,
            u"- REGIONAIS -"_s, u"idRegional"_s, u"nmRegional"_s, cmbRegiao);
    // The unit list is built after the region combo is filled, because its query reads the region
    // selected there.
    clbUnidades->Monta();
    MontaComboSQL(
            &q,
            u"SELECT DISTINCT F.idFuncionario, F.nmFuncionario FROM comAgendamento AG "
            u"INNER JOIN dbFolha.folFuncionario F ON F.idFuncionario = AG.idRepresentanteZorvi ORDER BY F.nmFuncionario"_s,
            u"- FUNCIONÁRIOS -"_s, u"idFuncionario"_s, u"nmFuncionario"_s, cmbFuncionarioMarca);
    // nmUsuario is selected although the combo shows NomeEUsuario: with SELECT DISTINCT, databases
    // commonly require the ORDER BY column to be in the select list.
    MontaComboSQL(
            &q,
            u"SELECT DISTINCT U.idUsuario, U.NomeEUsuario, U.nmUsuario FROM comAgendamento AG "
            u"INNER JOIN vwUsuario U ON U.idUsuario = AG.idUsuario ORDER BY U.nmUsuario"_s,
            u"- USUÁRIOS -"_s, u"idUsuario"_s, u"NomeEUsuario"_s, cmbUsuarioCadastra);
}

// Returns true only with at least one row, leaving qry open for the outputs to read. Without a
// usable period it stops before touching the query, so an earlier result stays as it was.
bool TfrmImpAgendamentos::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    // The values are matched to the members by position. The last three are plain keys for region,
    // booking employee and registering user; swapping them would compile and filter by the wrong
    // one.
    Lido = {*periodo,
            Filtro->LojasDoRelatorio(),
            clbUnidades->Selecao().Ids,
            TGeral::ChaveComboBox(cmbRegiao),
            TGeral::ChaveComboBox(cmbFuncionarioMarca),
            TGeral::ChaveComboBox(cmbUsuarioCadastra)};
    qry->Close();
    // The set of parameters changes with the filters. Clearing them keeps a :regional from an
    // earlier run from lingering when the new SQL no longer has it.
    qry->Parameters.Clear();
    qry->SQL.setText(SqlRelatorio(Lido));
    // Binds the values for the period condition that SqlRelatorio put into the SQL.
    Lido.Periodo.Vincula(*qry);
    if (Lido.idRegional > 0) qry->ParamByName(u"regional"_s).Value = Lido.idRegional;
    if (Lido.idFuncionario > 0) qry->ParamByName(u"funcionario"_s).Value = Lido.idFuncionario;
    if (Lido.idUsuario > 0) qry->ParamByName(u"usuario"_s).Value = Lido.idUsuario;
    Local->AbreConexao(*qry);
    if (qry->RecordCount() == 0) {
        Local->MSG_OK(u"Nenhum lançamento localizado!"_s);
        return false;
    }
    frxReport.setDataset(u"Relatorio"_s, *qry);
    frxReport.setColumns(u"Relatorio"_s, Colunas);
    // With no store chosen, LOJAVISUALIZA carries the combo's own '- SEM FILTRO POR LOJA -' text
    // into the report.
    Variaveis = {{u"PERIODO"_s, Lido.Periodo.Texto()},
                 {u"LOJAVISUALIZA"_s, cmbLoja->currentText()}};
    return true;
}

// Builds the workbook from the rows Prepara left open, without running the query again. The period
// in the heading comes from Lido, so it describes the rows exported even if the boxes were changed
// since.
void TfrmImpAgendamentos::MontaExcel() {
    // Starting from a new workbook keeps the sheet of an earlier export out of this one.
    Excel = excel::Workbook();
    TPlanilhaAgenda p;
    p.Titulo = u"Relatório de Agendamentos"_s;
    p.FiltrosG = {u"PERÍODO: "_s + Lido.Periodo.Texto(),
                  u"USUÁRIO: "_s + Local->nmLogin.toUpper() + u" - "_s + Local->Nome};
    // Centring and widths go by column position and not by field name, so inserting or moving an
    // entry in Colunas means revising these lists too.
    p.Centradas = {3, 6, 7, 8, 9};
    p.Larguras = {23, 33, 45, 45, 45, 15, 15, 15};
    p.AutoAjuste = true;
    EscrevePlanilhaAgenda(Excel.addSheet(u"AGENDAMENTOS"_s), p, Colunas,
                          report::QueryDataSource(*qry));
}
