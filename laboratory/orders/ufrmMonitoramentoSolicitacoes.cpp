#include "ufrmMonitoramentoSolicitacoes.h"
#include "FiltrosOS.h"
#include "ListaOS.h"
#include "ufrmSolicitacaoLentes.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Icones.h"
#include "core/Local.h"
#include "core/Seguranca.h"
#include "core/ufrmMensagemJustificativa.h"
#include "database/procedures/lab/Laboratorio.h"
#include "laboratory/Permissoes.h"
#include "platform/ui/NumericEdits.h"
#include "sales/ufrmAlteraProduto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
using Col = TfrmMonitoramentoSolicitacoes::Coluna;
enum PapelMonitoramento {
    MonEtapa = Qt::UserRole + 1,
    MonStatus,
    MonSolicitante,
    MonCentro,
    MonOrdem
};

// The sort of the list lives for the whole run, shared by every opening.
int g_colunaOrdem = Col::ColImagem;
Qt::SortOrder g_ordem = Qt::AscendingOrder;

// A row compares by the kind of its column: codes as numbers, the request
// date as a date, the rest as text regardless of case.
class ItemOS : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& outro) const override {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (c == Col::ColOS || c == Col::ColVenda)
            return text(c).toLongLong() < outro.text(c).toLongLong();
        if (c == Col::ColData)
            return data(c, MonOrdem).toDateTime() < outro.data(c, MonOrdem).toDateTime();
        return text(c).compare(outro.text(c), Qt::CaseInsensitive) < 0;
    }
};
} // namespace

TfrmMonitoramentoSolicitacoes::TfrmMonitoramentoSolicitacoes(QWidget* parent)
    : TfrmSimples(parent), qryDados(DM->ADOConnection1) {
    setObjectName(u"frmMonitoramentoSolicitacoes"_s);
    setWindowTitle(u"Solicitações de Ordem de serviço"_s);
    auto* barra = new QToolBar(this);
    tbVisualizar = NovoBotaoBarra(barra, "tbVisualizar", u"VISUALIZAR"_s);
    tbModificar = NovoBotaoBarra(barra, "tbModificar", u"MODIFICAR"_s);
    tbProduto = NovoBotaoBarra(barra, "tbProduto", u"PRODUTO"_s);
    tbRejeitar = NovoBotaoBarra(barra, "tbRejeitar", u"REJEITAR"_s);
    btnObservacao = NovoBotaoBarra(barra, "btnObservacao", u"OBSERVAÇÃO"_s);

    using C = TFiltroOS::Campo;
    // A panel without a title, under the screen's heading.
    Filtro = new TFiltroOS({.titulo = QString(),
                            .campos = {{C::CodigoOS, 0, 0},
                                       {C::Inicio, 0, 1},
                                       {C::Fim, 0, 2},
                                       {C::Loja, 2, 0},
                                       {C::Unidade, 2, 1},
                                       {C::Solicitante, 2, 2},
                                       {C::Centro, 4, 0, 2},
                                       {C::Atividade, 4, 2},
                                       {C::Status, 0, 3},
                                       {C::Concluidas, 6, 0}}},
                           this);
    chkVendasAutorizadas =
            NovaCaixa(Filtro, "chkVendasAutorizadas", u"Vendas com a EMISSÃO autorizada"_s);
    chkCanceladas = NovaCaixa(Filtro, "chkCanceladas", u"Vendas Canceladas"_s);
    Button1 = NovoBotaoAcao(Filtro, "Button1", u"Localizar"_s);
    Filtro->Grade()->addWidget(chkVendasAutorizadas, 6, 1);
    Filtro->Grade()->addWidget(chkCanceladas, 6, 2);
    Filtro->Grade()->addWidget(Button1, 6, 3);

    LSV = NovaLista(this, "LSV",
                    {QString(), u"Centro de Responsabilidade"_s, u"Nº OS"_s, u"Nº Venda"_s,
                     u"Lente"_s, u"Data Solicitação"_s, u"Loja Solicitante"_s, u"Unidade"_s,
                     u"Status OS"_s, u"Atividade Atual"_s, u"Solicitante"_s, u"Cliente"_s});
    LSV->setToolTip(
            u"Por Padrão ao Abrir a Tela é ordenado decrescente por Data da Solicitação, Porém\n"
            "Pode ser Ordenador por qualquer coluna, bastando Clicar na mesma"_s);
    LSV->header()->setSectionsClickable(true);
    lblTotalOS = new QLabel(this);
    lblTotalOS->setObjectName(u"lblTotalOS"_s);
    lblTotalCancelada = new QLabel(this);
    lblTotalCancelada->setObjectName(u"lblTotalCancelada"_s);
    auto* totais = new QHBoxLayout;
    totais->addStretch();
    totais->addWidget(lblTotalCancelada);
    totais->addWidget(lblTotalOS);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(barra);
    lay->addWidget(NovoTitulo(this, u"MONITORAMENTO DE OS"_s));
    lay->addWidget(Filtro);
    lay->addWidget(LSV, 1);
    lay->addLayout(totais);
    resize(1100, 640);

    Liga(Button1, &QPushButton::clicked, &TfrmMonitoramentoSolicitacoes::MontaSolicitacoes);
    Liga(Filtro->iedtSolicitacao, &QLineEdit::returnPressed,
         &TfrmMonitoramentoSolicitacoes::MontaSolicitacoes);
    Liga(Filtro->cmbStatusOs, &QComboBox::currentIndexChanged,
         &TfrmMonitoramentoSolicitacoes::MontaSolicitacoes);
    Liga(tbVisualizar, &QToolButton::clicked, &TfrmMonitoramentoSolicitacoes::tbVisualizarClick);
    Liga(tbModificar, &QToolButton::clicked, &TfrmMonitoramentoSolicitacoes::tbModificarClick);
    Liga(tbProduto, &QToolButton::clicked, &TfrmMonitoramentoSolicitacoes::tbProdutoClick);
    Liga(tbRejeitar, &QToolButton::clicked, &TfrmMonitoramentoSolicitacoes::tbRejeitarClick);
    Liga(btnObservacao, &QToolButton::clicked, &TfrmMonitoramentoSolicitacoes::btnObservacaoClick);
    Liga(LSV, &QTreeWidget::currentItemChanged, &TfrmMonitoramentoSolicitacoes::LSVChange);
    Liga(LSV->header(), &QHeaderView::sectionClicked, [this](int c) { LSVColumnClick(c); });
    Liga(&Seguranca::Aviso(), &Seguranca::AvisoPermissoes::alteradas, [this] {
        AplicaPermissoes();
        Filtro->MontaCentros();
    });
}

void TfrmMonitoramentoSolicitacoes::AplicaPermissoes() {
    tbVisualizar->setEnabled(lab::PossuiOperacao(lab::OperacaoVisualizar));
    tbProduto->setEnabled(lab::PossuiOperacao(lab::OperacaoProduto));
    tbRejeitar->setEnabled(lab::PossuiOperacao(lab::OperacaoRejeitar));
    LSVChange();
}

void TfrmMonitoramentoSolicitacoes::FormShow() {
    TfrmSimples::FormShow();
    AplicaPermissoes();
    tbModificar->setEnabled(false);
    btnObservacao->setEnabled(true);
    Filtro->Monta();
    MontaSolicitacoes();
}

void TfrmMonitoramentoSolicitacoes::MontaSolicitacoes() {
    lab::FiltroOS f;
    if (!Filtro->Le(f)) return;
    f.visibilidade = lab::VisibilidadeOS::LojasECentroOuLojaAtual;
    f.idUsuario = Local->idUsuario;
    f.idLojaAtual = Local->idLoja;
    f.somenteCanceladas = chkCanceladas->isChecked();
    f.somenteEmissaoAutorizada = chkVendasAutorizadas->isChecked();
    const lab::ConsultaOS c = lab::MontaConsultaOS(DM->ADOConnection1->dialect(), f);
    qryDados.Close();
    qryDados.Parameters = c.params;
    qryDados.SQL.setText(c.sql);
    Local->AbreConexao(qryDados);
    // A new search shows the query's order until the next click on a column.
    LSV->setSortingEnabled(false);
    LSV->header()->setSortIndicatorShown(false);
    LSV->clear();
    int canceladas = 0;
    auto campo = [this](const char* nome) { return qryDados.FieldByName(QLatin1String(nome)); };
    for (qryDados.First(); !qryDados.Eof(); qryDados.Next()) {
        auto* item = new ItemOS(LSV);
        item->setData(0, Qt::UserRole, campo("idOS").AsLargeInt());
        item->setData(0, MonEtapa, campo("idWorkflowAtividade").AsLargeInt());
        item->setData(0, MonStatus, campo("idStatusOS").AsInteger());
        item->setData(0, MonSolicitante, campo("idUsuario").AsLargeInt());
        item->setData(0, MonCentro, campo("idCentroResponsabilidade").AsLargeInt());
        item->setData(0, Qt::UserRole + 10, campo("nnImagem").AsInteger());
        item->setIcon(0, Icones::StatusOS(campo("nnImagem").AsInteger()));
        const QDateTime dt = campo("dtOS").AsDateTime();
        item->setText(Col::ColCentro, campo("nmCentro").AsString().trimmed());
        item->setText(Col::ColOS, campo("cdOS").AsString().trimmed());
        item->setText(Col::ColVenda, campo("cdVenda").AsString().trimmed());
        item->setText(Col::ColLente, campo("nmLente").AsString().trimmed());
        item->setText(Col::ColData, dt.toString(u"dd/MM/yyyy HH:mm"_s));
        item->setData(Col::ColData, MonOrdem, dt);
        item->setText(Col::ColLoja, campo("nmLoja").AsString().trimmed());
        item->setText(Col::ColUnidade, campo("nmUnidade").AsString().trimmed());
        item->setText(Col::ColStatus, campo("nmStatusOS").AsString().trimmed());
        item->setText(Col::ColAtividade, campo("nmAtividade").AsString().trimmed());
        item->setText(Col::ColSolicitante, campo("NomeEUsuario").AsString().trimmed());
        item->setText(Col::ColCliente, campo("nmPaciente").AsString().trimmed());
        canceladas += campo("flVendaCancelada").AsInteger();
    }
    qryDados.Close();
    lblTotalOS->setText(u"TOTAL OS\n%1"_s.arg(LSV->topLevelItemCount()));
    lblTotalCancelada->setText(u"TOTAL VENDA CANCELADA\n%1"_s.arg(canceladas));
    LSVChange();
}

void TfrmMonitoramentoSolicitacoes::LSVChange() {
    const QTreeWidgetItem* it = LSV->currentItem();
    const QString centro = it ? it->data(0, MonCentro).toString() : QString();
    tbModificar->setEnabled(it && lab::PossuiOperacao(lab::OperacaoModificar) &&
                            Local->CentrosUsuario.contains(centro));
}

void TfrmMonitoramentoSolicitacoes::LSVColumnClick(int coluna) {
    if (coluna == g_colunaOrdem)
        g_ordem = g_ordem == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    g_colunaOrdem = coluna;
    LSV->sortItems(g_colunaOrdem, g_ordem);
    LSV->header()->setSortIndicator(g_colunaOrdem, g_ordem);
    LSV->header()->setSortIndicatorShown(true);
}

std::optional<lab::OSListada>
TfrmMonitoramentoSolicitacoes::Selecionada(const QString& semSelecao) {
    const QTreeWidgetItem* it = LSV->currentItem();
    if (!it || !it->isSelected()) {
        Local->MSG_OK(semSelecao);
        return std::nullopt;
    }
    return lab::OSListada{it->data(0, Qt::UserRole).toLongLong(), it->text(Col::ColOS),
                          it->data(0, MonEtapa).toLongLong(), it->data(0, MonStatus).toInt(),
                          it->data(0, MonSolicitante).toLongLong()};
}

void TfrmMonitoramentoSolicitacoes::AbreSolicitacao(bool altera) {
    const auto os = Selecionada(u"Selecione uma solicitação!"_s);
    if (!os) return;
    if (altera && os->idStatusOS == lab::StatusOSConcluida) {
        Local->MSG_OK(u"Não é possível alterar uma OS concluída!"_s);
        return;
    }
    {
        TfrmSolicitacaoLentes f(this);
        f.Ope = altera ? TOpe::Atualizando : TOpe::Visualizando;
        f.ChaveID = static_cast<int>(os->idOS);
        Local->ShowModal(f);
    }
    if (altera) MontaSolicitacoes();
}

void TfrmMonitoramentoSolicitacoes::tbVisualizarClick() { AbreSolicitacao(false); }

void TfrmMonitoramentoSolicitacoes::tbModificarClick() { AbreSolicitacao(true); }

void TfrmMonitoramentoSolicitacoes::tbProdutoClick() {
    TfrmAlteraProduto f(this);
    Local->ShowModal(f);
}

void TfrmMonitoramentoSolicitacoes::tbRejeitarClick() {
    const auto os = Selecionada(u"Selecione uma solicitação!"_s);
    if (!os) return;
    if (os->idStatusOS == lab::StatusOSRejeitada) {
        Local->MSG_OK(u"A OS já foi rejeitada!"_s);
        return;
    }
    // The right is checked again where the rejection is written.
    if (!lab::PossuiOperacao(lab::OperacaoRejeitar)) {
        Local->MSG_OK(u"Sem permissão para rejeitar a OS."_s, true);
        return;
    }
    QString justificativa;
    {
        TfrmMensagemJustificativa j(this);
        j.setWindowTitle(u"Motivo"_s);
        j.lblTitulo->setText(u"JUSTIFIQUE A DESAUTORIZAÇÃO"_s);
        if (Local->ShowModal(j) == mrOk) justificativa = j.msg;
    }
    if (!justificativa.isEmpty()) {
        try {
            lab::RejeitaOS(*DM->ADOConnection1, *os, justificativa,
                           {Local->idLoja, Local->idUsuario});
            Local->MSG_OK(u"OS rejeitada com Sucesso"_s);
        } catch (...) {
            MontaSolicitacoes();
            throw;
        }
    }
    MontaSolicitacoes();
}

void TfrmMonitoramentoSolicitacoes::btnObservacaoClick() {
    const auto os = Selecionada(u"Selecione a \"OS\" que deseja Incluir um Histórico"_s);
    if (!os) return;
    QString texto;
    {
        TfrmMensagemJustificativa j(this);
        j.setWindowTitle(u"OS: "_s + os->cdOS);
        j.lblTitulo->setText(u"Informe a Descrição do Histórico"_s);
        if (Local->ShowModal(j) == mrOk) texto = j.msg;
    }
    if (texto.isEmpty()) return;
    lab::ObservaOS(*DM->ADOConnection1, *os, texto, {Local->idLoja, Local->idUsuario});
    Local->MSG_OK(u"Observação Salva com Sucesso pra OS"_s);
}
