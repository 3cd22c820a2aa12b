#include "ufrmImpPerdas.h"
#include "FiltroEstoque.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmImpPerdas::TfrmImpPerdas(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmImpPerdas"));
    filtroestoque::IniciaModelos();
    setWindowTitle(QStringLiteral("Relatório de Perdas"));
    Filtro = new TFiltroRelatorio(TFonteLojas::Atribuidas, this);
    Filtro->CriaLojas(this, QStringLiteral("Lojas:"));
    dtpInicio = TFiltroRelatorio::CriaEditData(this, QStringLiteral("dtpInicio"));
    dtpFim = TFiltroRelatorio::CriaEditData(this, QStringLiteral("dtpFim"));
    btnVisualizar = new QPushButton(QStringLiteral("Visualizar"), this);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    qryPerdas = new db::Query(DM->ADOConnection1, this);
    qryPerdas->setObjectName(QStringLiteral("qryPerdas"));

    auto* datas = new QGridLayout;
    datas->addWidget(new QLabel(QStringLiteral("Vendas do Dia"), this), 0, 0);
    datas->addWidget(new QLabel(QStringLiteral("Ao Dia"), this), 0, 1);
    datas->addWidget(dtpInicio, 1, 0);
    datas->addWidget(dtpFim, 1, 1);
    datas->addWidget(btnVisualizar, 1, 2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Filtro->Lojas, 1);
    l->addLayout(datas);
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { Evento([this] { btnVisualizarClick(); }); });
    resize(420, 460);
}

void TfrmImpPerdas::FormShow() {
    TfrmSimples::FormShow();
    Filtro->Monta();
    const QDate hoje = Local->dtServidor.date();
    dtpInicio->setText(QDate(hoje.year(), hoje.month(), 1).toString(QStringLiteral("dd/MM/yyyy")));
    dtpFim->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
}

bool TfrmImpPerdas::Prepara() {
    const std::optional<QDate> inicio = TFiltroRelatorio::LeData(dtpInicio, QStringLiteral("Verifique a data inicial!"));
    if (!inicio) return false;
    const std::optional<QDate> fim = TFiltroRelatorio::LeData(dtpFim, QStringLiteral("Verifique a data final!"));
    if (!fim) return false;
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    if (lojas.Vazia()) {
        Local->MSG_OK(QStringLiteral("Selecione ao Menos uma Loja!"), true);
        Filtro->Lojas->clb->setFocus();
        return false;
    }
    const TPeriodo periodo{*inicio, *fim};
    // The ticked stores, and only those the user is linked to.
    qryPerdas->SQL.setText(
        QStringLiteral("SELECT P.idPerda, P.dtEvento, P.dsObservacao, PR.idProduto, PR.cdProduto, PR.cdReferencia, "
                       "PR.dsProduto, G.nmGrupo, M.nmMarca, PP.qtProduto, PP.vlProduto, L.nmLoja "
                       "FROM estPerda P "
                       "JOIN tbgLoja L ON L.idLoja = P.idLoja "
                       "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :usuario "
                       "JOIN estPerdaProduto PP ON PP.idPerda = P.idPerda "
                       "JOIN tbgProduto PR ON PR.idProduto = PP.idProduto "
                       "JOIN tbgGrupo G ON G.idGrupo = PR.idGrupo "
                       "LEFT JOIN tbgMarca M ON M.idMarca = PR.idMarca "
                       "WHERE ") +
        TPeriodo::Condicao(QStringLiteral("P.dtEvento")) + TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idLoja"), lojas.Ids) +
        QStringLiteral(" ORDER BY L.nmLoja, PR.dsProduto, P.dtEvento"));
    qryPerdas->ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    periodo.Vincula(*qryPerdas);
    Local->AbreConexao(*qryPerdas);
    if (qryPerdas->RecordCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return false;
    }
    Variaveis = {{QStringLiteral("PERIODO"), periodo.Texto()},
                 {QStringLiteral("LOJAVISUALIZA"), lojas.Legenda(QStringLiteral("TODAS AS LOJAS"))}};
    frxReport.setDataset(QStringLiteral("Relatorio"), *qryPerdas);
    return true;
}

void TfrmImpPerdas::btnVisualizarClick() {
    if (!Prepara()) return;
    TFiltroRelatorio::Visualiza(frxReport, QStringLiteral("ListaPerdas.fr3"), Variaveis);
}
