/*
 * Produces the book of lens orders of a period, by store and prescriber, with both eyes'
 * prescription. FormShow fills the prescriber combo and preselects the current store; Prepara then
 * reads the period, and MontaRelatorio rebuilds and opens the form's query from the filters. The
 * query object itself becomes the report's dataset, so it belongs to the form and is reused on
 * each run. The optional prescriber filter touches two places that must agree: the SQL text and
 * the parameter binding.
 */
#include "ufrmListagemDeDioptrias.h"
#include "ModelosRelatorios.h"
#include "core/DM.h"
#include "core/Geral.h"
#include "core/Local.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// The store chosen is compared with the sale's store while the book shows
// the order's store: the two may differ, and the book has always done so.
QString sqlSolicitacoes(const QList<int>& lojas, bool medico) {
    // The frame is an inner join and the lens a LEFT JOIN on the same view: an order without a
    // matching frame is not listed, while one without a lens appears with an empty description.
    // The :idMedico placeholder exists only when medico is true, so the caller must bind it in
    // exactly that case. The store id leads the ordering, which keeps two stores of the same name
    // apart.
    return u"SELECT O.idOS, O.cdOS, O.dtOS, O.dtConsulta, O.idStatusOS, L.nmLoja, O.nmPaciente, "
           u"O.idMedico, M.cdCRM, "
           "M.nmPessoa AS nmMedico, O.idArmacao, A.dsProduto AS dsArmacao, O.idLente, "
           "COALESCE(LE.dsProduto, '') AS dsLente, "
           "O.oelEsferico, O.oelCilindrico, O.oelEixo, O.oelDP, O.odlEsferico, O.odlCilindrico, "
           "O.odlEixo, O.odlDP, "
           "O.oepEsferico, O.oepCilindrico, O.oepEixo, O.oepDP, O.odpEsferico, O.odpCilindrico, "
           "O.odpEixo, O.odpDP, "
           "O.Ponte, O.Adicao, O.AM, O.AH, O.AV, O.DP, O.CO, O.ALT, O.dbloco, O.dsObservacao, "
           "O.idUsuario, O.idLoja, "
           "O.idWorkflowAtividade, O.nnNFE, V.idVenda, V.cdVenda, PF.nmPessoa "
           "FROM labOS O "
           "JOIN vwMedico M ON M.idMedico = O.idMedico "
           "JOIN tbgVenda V ON V.idVenda = O.idVenda "
           "JOIN vwPessoaFisica PF ON PF.idPessoa = V.idPessoa "
           "JOIN vwProdutoOS A ON A.idVendaProduto = O.idArmacao "
           "LEFT JOIN vwProdutoOS LE ON LE.idVendaProduto = O.idLente "
           "JOIN tbgLoja L ON L.idLoja = O.idLoja "
           "WHERE M.cdCRM IS NOT NULL AND "_s +
           TPeriodo::Condicao(u"O.dtOS"_s) + TFiltroRelatorio::CondicaoLojas(u"V.idLoja"_s, lojas) +
           (medico ? u" AND O.idMedico = :idMedico"_s : QString()) +
           u" ORDER BY L.idLoja, L.nmLoja, M.nmPessoa, O.cdOS"_s;
}

} // namespace

// The fields named here must exist in the query's SELECT, which also returns ids and measures that
// have no column. The sphere, cylinder and axis values are shown as text, just as they are stored;
// Adicao is the one formatted as a number.
const report::Columns TfrmListagemDeDioptrias::Colunas{
        {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
        {u"nmMedico"_s, u"Médico"_s, ColumnKind::Text},
        {u"cdCRM"_s, u"CRM"_s, ColumnKind::Text},
        {u"cdOS"_s, u"OS"_s, ColumnKind::Integer},
        {u"dtOS"_s, u"Data"_s, ColumnKind::Date},
        {u"nmPaciente"_s, u"Paciente"_s, ColumnKind::Text},
        {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
        {u"dsArmacao"_s, u"Armação"_s, ColumnKind::Text},
        {u"dsLente"_s, u"Lente"_s, ColumnKind::Text},
        {u"odlEsferico"_s, u"OD Longe Esf."_s, ColumnKind::Text},
        {u"odlCilindrico"_s, u"OD Longe Cil."_s, ColumnKind::Text},
        {u"odlEixo"_s, u"OD Longe Eixo"_s, ColumnKind::Text},
        {u"oelEsferico"_s, u"OE Longe Esf."_s, ColumnKind::Text},
        {u"oelCilindrico"_s, u"OE Longe Cil."_s, ColumnKind::Text},
        {u"oelEixo"_s, u"OE Longe Eixo"_s, ColumnKind::Text},
        {u"odpEsferico"_s, u"OD Perto Esf."_s, ColumnKind::Text},
        {u"odpCilindrico"_s, u"OD Perto Cil."_s, ColumnKind::Text},
        {u"odpEixo"_s, u"OD Perto Eixo"_s, ColumnKind::Text},
        {u"oepEsferico"_s, u"OE Perto Esf."_s, ColumnKind::Text},
        {u"oepCilindrico"_s, u"OE Perto Cil."_s, ColumnKind::Text},
        {u"oepEixo"_s, u"OE Perto Eixo"_s, ColumnKind::Text},
        {u"Adicao"_s, u"Adição"_s, ColumnKind::Number},
        {u"DP"_s, u"DP"_s, ColumnKind::Text}};

TfrmListagemDeDioptrias::TfrmListagemDeDioptrias(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(u"frmListagemDeDioptrias"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Listagem de Dioptrias"_s);
    cmbLoja = Filtro->CriaComboLoja(this, u"- LOJA -"_s);
    // Created empty here and filled in FormShow.
    cmbMedico = new QComboBox(this);
    cmbMedico->setObjectName(u"cmbMedico"_s);
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"dtpInicio"_s;
    periodo.NomeFim = u"dtpFim"_s;
    periodo.Controle = TControlePeriodo::Seletor;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    // Comes before the layout, which places the inherited btnVisualizar.
    CriaVisualizar();
    ArquivoRelatorio = u"SolicitacaoLentesFiltros.fr3"_s;
    qrySolicitacao = new db::Query(DM->ADOConnection1, this);
    qrySolicitacao->setObjectName(u"qrySolicitacao"_s);

    auto* campos = new QFormLayout;
    campos->addRow(u"Período"_s, datas);
    campos->addRow(u"Loja"_s, cmbLoja);
    campos->addRow(u"Médico"_s, cmbMedico);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addWidget(btnVisualizar, 0, Qt::AlignRight);
    resize(460, 200);
}

// The store is selected after the base FormShow has run, so nothing the base does on showing can
// override the choice. The prescribers are read again each time the form is shown, so new ones
// appear without rebuilding it.
void TfrmListagemDeDioptrias::FormShow() {
    TfrmRelatorio::FormShow();
    TGeral::LocalizaItemComboBox(cmbLoja, Local->idLoja);
    db::Query q(DM->ADOConnection1);
    // The aliases id and nome are the names given to MontaComboBox below: the id becomes the key
    // that MontaRelatorio reads back, the name is what the user sees.
    q.SQL.setText(u"SELECT M.idMedico AS id, PF.nmPessoa AS nome FROM vwPessoaFisica PF "
                  "JOIN vwMedico M ON M.idPessoa = PF.idPessoa ORDER BY PF.nmPessoa"_s);
    Local->AbreConexao(q);
    Local->MontaComboBox(u"- MÉDICO OFTALMOLOGISTA-"_s, u"id"_s, u"nome"_s, cmbMedico, &q);
}

// Opens qrySolicitacao for the given period and the current state of the two combos. It shows no
// message on an empty result; Prepara checks the count afterwards. A prescriber key of 0 means no
// filter.
void TfrmListagemDeDioptrias::MontaRelatorio(const TPeriodo& periodo) {
    const int medico = TGeral::ChaveComboBox(cmbMedico);
    // The query still holds the rows and parameters of the previous run. Clearing them matters
    // when a prescriber was chosen before and none is now, as the new SQL no longer has :idMedico.
    qrySolicitacao->Close();
    qrySolicitacao->Parameters.Clear();
    qrySolicitacao->SQL.setText(sqlSolicitacoes(Filtro->LojasDoRelatorio(), medico != 0));
    periodo.Vincula(*qrySolicitacao);
    // Guarded by the same test that put the placeholder into the SQL; binding it without a
    // prescriber would name a parameter the text does not have.
    if (medico != 0) qrySolicitacao->ParamByName(u"idMedico"_s).Value = medico;
    Local->AbreConexao(*qrySolicitacao);
}

bool TfrmListagemDeDioptrias::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    MontaRelatorio(*periodo);
    if (qrySolicitacao->RecordCount() == 0) {
        Local->MSG_OK(u"Nenhum resultado encontrado!"_s);
        return false;
    }
    // The variables set below take the store name and CNPJ from the session in Local, not from
    // cmbLoja, so they stay the same whichever store is being listed.
    frxReport.setDataset(u"qrySolicitacao"_s, *qrySolicitacao);
    frxReport.setColumns(u"qrySolicitacao"_s, Colunas);
    // Usuario is the report's USUARIO (names are one without regard to case):
    // the book shows the login alone.
    Variaveis = {{u"Usuario"_s, Local->nmLogin},
                 {u"Loja"_s, Local->nmLoja},
                 {u"CNPJ"_s, Local->cdCNPJL}};
    return true;
}
