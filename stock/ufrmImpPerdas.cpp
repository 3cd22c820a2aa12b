/*
 * Builds the losses report from a store list, a period and one query. The constructor creates the
 * filter controls, the view button and an empty query; Prepara later reads the filter, writes the
 * query text anew, runs it and hands its rows, variables and columns to the report. Prepara
 * answers false, with no dataset handed over, when the period or the store is missing or no loss
 * is found.
 */
#include "ufrmImpPerdas.h"
#include "FiltroEstoque.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmImpPerdas::TfrmImpPerdas(QWidget* parent) : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(QStringLiteral("frmImpPerdas"));
    filtroestoque::IniciaModelos();
    setWindowTitle(QStringLiteral("Relatório de Perdas"));
    Filtro->CriaLojas(this, QStringLiteral("Lojas:"));
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = QStringLiteral("dtpInicio");
    periodo.NomeFim = QStringLiteral("dtpFim");
    periodo.RotuloInicio = QStringLiteral("Vendas do Dia");
    periodo.RotuloFim = QStringLiteral("Ao Dia");
    // dtpInicio and dtpFim are the edits this control creates, not copies, so they are valid only
    // as long as the control lives.
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    dtpInicio = datas->edtInicio;
    dtpFim = datas->edtFim;
    CriaVisualizar();
    ArquivoRelatorio = QStringLiteral("ListaPerdas.fr3");
    qryPerdas = new db::Query(DM->ADOConnection1, this);
    qryPerdas->setObjectName(QStringLiteral("qryPerdas"));

    auto* linha = new QHBoxLayout;
    linha->addWidget(datas);
    linha->addWidget(btnVisualizar);
    auto* l = new QVBoxLayout(this);
    // The stretch of 1 gives the store list the extra height when the window grows; the row with
    // dates and button has no stretch.
    l->addWidget(Filtro->Lojas, 1);
    l->addLayout(linha);
    resize(420, 460);
}

// The checks run from the cheapest on, and each one that fails returns before the database is
// asked. The query gives one row per product of a loss, so a loss of two products fills two rows.
// The left join keeps products that have no brand.
bool TfrmImpPerdas::Prepara() {
    const std::optional<TPeriodo> lido = Filtro->LePeriodo();
    if (!lido) return false;
    if (!Filtro->ExigeLoja(QStringLiteral("Selecione ao Menos uma Loja!"), true)) return false;
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    // Refers to the value inside lido, which lives to the end of the method.
    const TPeriodo& periodo = *lido;
    // The ticked stores, and only those the user is linked to.
    qryPerdas->SQL.setText(
            QStringLiteral(
                    "SELECT P.idPerda, P.dtEvento, P.dsObservacao, PR.idProduto, PR.cdProduto, "
                    "PR.cdReferencia, "
                    "PR.dsProduto, G.nmGrupo, M.nmMarca, PP.qtProduto, PP.vlProduto, PP.qtProduto "
                    "* PP.vlProduto AS vlTotal, L.nmLoja "
                    "FROM estPerda P "
                    "JOIN tbgLoja L ON L.idLoja = P.idLoja "
                    "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :usuario "
                    "JOIN estPerdaProduto PP ON PP.idPerda = P.idPerda "
                    "JOIN tbgProduto PR ON PR.idProduto = PP.idProduto "
                    "JOIN tbgGrupo G ON G.idGrupo = PR.idGrupo "
                    "LEFT JOIN tbgMarca M ON M.idMarca = PR.idMarca "
                    "WHERE ") +
            TPeriodo::Condicao(QStringLiteral("P.dtEvento")) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idLoja"), lojas.Ids) +
            QStringLiteral(" ORDER BY L.nmLoja, PR.dsProduto, P.dtEvento"));
    // Parameters are filled after the text is set, since the text is what names them. Vincula
    // supplies the period values for the test that Condicao wrote into the text, so the two belong
    // together.
    qryPerdas->ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    periodo.Vincula(*qryPerdas);
    Local->AbreConexao(*qryPerdas);
    // An empty result ends here with a message, and the report keeps whatever it was given before.
    if (qryPerdas->RecordCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return false;
    }
    Variaveis = {
            {QStringLiteral("PERIODO"), periodo.Texto()},
            {QStringLiteral("LOJAVISUALIZA"), lojas.Legenda(QStringLiteral("TODAS AS LOJAS"))}};
    frxReport.setDataset(QStringLiteral("Relatorio"), *qryPerdas);
    using report::ColumnKind;
    // The dataset name must equal the one given to setDataset, and each field name must be a
    // column of the query. The total is computed there: 3 pieces at 10.50 give a vlTotal of 31.50.
    frxReport.setColumns(
            QStringLiteral("Relatorio"),
            {{QStringLiteral("nmLoja"), QStringLiteral("Loja"), ColumnKind::Text},
             {QStringLiteral("dtEvento"), QStringLiteral("Data"), ColumnKind::DateTime},
             {QStringLiteral("cdProduto"), QStringLiteral("Código"), ColumnKind::Text},
             {QStringLiteral("cdReferencia"), QStringLiteral("Referência"), ColumnKind::Text},
             {QStringLiteral("dsProduto"), QStringLiteral("Produto"), ColumnKind::Text},
             {QStringLiteral("nmGrupo"), QStringLiteral("Grupo"), ColumnKind::Text},
             {QStringLiteral("qtProduto"), QStringLiteral("Qtde."), ColumnKind::Integer},
             {QStringLiteral("vlProduto"), QStringLiteral("Valor (Un.)"), ColumnKind::Money},
             {QStringLiteral("vlTotal"), QStringLiteral("Total"), ColumnKind::Money}});
    return true;
}
