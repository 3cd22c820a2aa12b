#include "ufrmImpFeedback.h"
#include "RelacionamentoRelatorios.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Dialect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using report::ColumnKind;

// The feedback of the period on the sales of the filter's stores and units.
QString sqlFeedback(const TfrmImpFeedback::FiltroLido& f) {
    QString sql = u"SELECT F.idFeedback, F.dtRegistro, F.dsObservacao, T.dsTipoFeedback, "
                  u"V.idVenda, V.cdVenda, V.dtVenda, "
                  "P.nmPessoa, U.NomeEUsuario, L.idLoja, L.nmLoja, UN.idUnidade, UN.nmUnidade, "
                  "CASE WHEN T.flNegativo = 1 THEN 'RECLAMAÇÃO' ELSE 'ELOGIO' END AS Tipo "
                  "FROM comFeedback F "
                  "JOIN comTipoFeedback T ON T.idTipoFeedback = F.idTipoFeedback "
                  "JOIN vwUsuario U ON U.idUsuario = F.idUsuario "
                  "JOIN tbgVenda V ON V.idVenda = F.idVenda "
                  "JOIN tbgLoja L ON L.idLoja = V.idLoja "
                  "JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                  "LEFT JOIN tbgUnidade UN ON UN.idUnidade = V.idUnidade "
                  "WHERE "_s +
                  TPeriodo::Condicao(u"F.dtRegistro"_s) + u" AND V.idLoja IN "_s +
                  db::Dialect::inList(f.Lojas) +
                  TFiltroRelatorio::CondicaoUnidades(u"V.idUnidade"_s, f.Unidades);
    if (f.Tipo == TfrmImpFeedback::Positivo)
        sql += u" AND T.flNegativo = 0"_s;
    else if (f.Tipo == TfrmImpFeedback::Negativo)
        sql += u" AND T.flNegativo = 1"_s;
    return sql +
           u" ORDER BY L.nmLoja, COALESCE(UN.nmUnidade, ''), V.idVenda, Tipo, F.dtRegistro DESC"_s;
}

} // namespace

const report::Columns TfrmImpFeedback::Colunas{
        {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
        {u"nmUnidade"_s, u"Unidade"_s, ColumnKind::Text},
        {u"dtRegistro"_s, u"Data"_s, ColumnKind::DateTime},
        {u"Tipo"_s, u"Tipo"_s, ColumnKind::Text},
        {u"cdVenda"_s, u"Venda"_s, ColumnKind::Integer},
        {u"dtVenda"_s, u"Dt. Venda"_s, ColumnKind::Date},
        {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
        {u"dsTipoFeedback"_s, u"Feedback"_s, ColumnKind::Text},
        {u"dsObservacao"_s, u"Observação"_s, ColumnKind::Text},
        {u"NomeEUsuario"_s, u"Usuário"_s, ColumnKind::Text}};

TfrmImpFeedback::TfrmImpFeedback(QWidget* parent) : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(u"frmImpFeedback"_s);
    relacionamento::IniciaModelos();
    setWindowTitle(u"Elogios e Reclamações"_s);
    cmbLoja = Filtro->CriaComboLoja(this, u"- SEM FILTRO POR LOJA -"_s);
    clbUnidades = Filtro->CriaUnidades(this, u"VENDAS DA LOJA"_s, u"Unidades"_s);
    clbUnidades->ItemGenericoMarcado = true;
    clbUnidades->chkTodos->setText(u"Marcar / Desmarcar todos"_s);
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"dtpInicio"_s;
    periodo.NomeFim = u"dtpFim"_s;
    periodo.RotuloInicio = u"Vendas entre:"_s;
    periodo.RotuloFim = u"e"_s;
    periodo.Controle = TControlePeriodo::Seletor;
    periodo.Padrao = TPadraoPeriodo::InicioMesAteHoje;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    dtpInicio = datas->dtpInicio;
    dtpFim = datas->dtpFim;
    cmbTipoFeedback = new QComboBox(this);
    cmbTipoFeedback->setObjectName(u"cmbTipoFeedback"_s);
    cmbTipoFeedback->addItems({u"TODOS"_s, u"POSITIVO"_s, u"NEGATIVO"_s});
    CriaVisualizar();
    ArquivoRelatorio = u"Feedback.fr3"_s;
    qryRelatorio = new db::Query(DM->ADOConnection1, this);
    qryRelatorio->setObjectName(u"qryRelatorio"_s);

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(u"Loja:"_s, this), 0, 0);
    topo->addWidget(cmbLoja, 0, 1);
    topo->setColumnStretch(1, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(datas);
    rodape->addWidget(new QLabel(u"Tipo Feedback:"_s, this));
    rodape->addWidget(cmbTipoFeedback);
    rodape->addStretch();
    rodape->addWidget(btnVisualizar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(clbUnidades, 1);
    l->addLayout(rodape);
    resize(640, 460);
}

void TfrmImpFeedback::MontaLojasFeedback() { Filtro->MontaLojas(); }

void TfrmImpFeedback::MontaUnidadesFeedback() { Filtro->MontaUnidades(); }

void TfrmImpFeedback::MontaRelatorioFeedback(const FiltroLido& filtro) {
    qryRelatorio->Close();
    qryRelatorio->Parameters.Clear();
    qryRelatorio->SQL.setText(sqlFeedback(filtro));
    filtro.Periodo.Vincula(*qryRelatorio);
    Local->AbreConexao(*qryRelatorio);
}

bool TfrmImpFeedback::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    const TSelecaoFiltro unidades = Filtro->SelecaoUnidades();
    const FiltroLido filtro{*periodo, Filtro->LojasDoRelatorio(), unidades.Ids,
                            cmbTipoFeedback->currentIndex()};
    MontaRelatorioFeedback(filtro);
    if (qryRelatorio->RecordCount() == 0) {
        Local->MSG_OK(u"Nenhum lançamento localizado!"_s);
        return false;
    }
    Variaveis = {{u"PERIODO"_s, filtro.Periodo.Texto()},
                 {u"LOJAVISUALIZA"_s, cmbLoja->currentText()},
                 {u"UNIDADESVISUALIZA"_s, unidades.Legenda(u"- TODAS AS UNIDADES"_s)}};
    frxReport.setDataset(u"Relatorio"_s, *qryRelatorio);
    frxReport.setColumns(u"Relatorio"_s, Colunas);
    return true;
}
