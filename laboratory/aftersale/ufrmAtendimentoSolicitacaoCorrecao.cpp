#include "ufrmAtendimentoSolicitacaoCorrecao.h"
#include "ufrmCadOcorrencia.h"
#include "core/AtendimentoCorrecao.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "core/Icones.h"
#include "core/Local.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/EditMask.h"
#include "sales/ufrmCadSolicitacaoCorrecaoVenda.h"
#include "sales/ufrmVendaProdutos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const QString TfrmAtendimentoSolicitacaoCorrecao::TituloVendaAtendimento =
        u"Venda de Produtos - Atendimento"_s;

namespace {
constexpr int StatusSolicitacaoAberta = 1;
constexpr int StatusSolicitacaoAtendida = 2;
constexpr int StatusSolicitacaoRejeitada = 3;
const QString FormatoDataAtendimento = u"dd/MM/yyyy"_s;
const QString SemSelecao = u"Selecione Uma Solicitação Para Abrir o Atendimento!"_s;
const QString ChaveSolicitacaoCorrecao = u"idSolicitacao"_s;

// A masked date as the filter reads it: blank or a bare digit or two is no
// filter; anything longer must be a date.
struct DataFiltro {
    bool valida = true;
    QDate dia; // set when the edit holds a complete date
};
DataFiltro leDataFiltro(const QLineEdit* e) {
    const QString t = ui::maskText(e).trimmed();
    if (t.size() <= 4) return {};
    const QDate d = QDate::fromString(t, FormatoDataAtendimento);
    return {d.isValid(), d};
}

QIcon iconeStatus(int status) {
    switch (status) {
    case StatusSolicitacaoAberta:
        return Icones::DoTema("emblem-important", QStyle::SP_MessageBoxWarning);
    case StatusSolicitacaoAtendida:
        return Icones::DoTema("emblem-default", QStyle::SP_DialogApplyButton);
    case StatusSolicitacaoRejeitada:
        return Icones::DoTema("process-stop", QStyle::SP_DialogCancelButton);
    default: return {};
    }
}

// Puts an MDI child's window at (x, 0) of the work area; a form shown as a
// window of its own (no main window) at that place on the screen.
void posicionaAtendimento(TfrmSimples* f, int x) {
    if (QMdiSubWindow* sub = f->JanelaMDI())
        sub->move(x, 0);
    else
        f->move(x, 0);
}
int larguraAtendimento(TfrmSimples* f) {
    QMdiSubWindow* sub = f->JanelaMDI();
    return sub ? sub->width() : f->frameGeometry().width();
}
} // namespace

TfrmAtendimentoSolicitacaoCorrecao::TfrmAtendimentoSolicitacaoCorrecao(QWidget* parent)
    : TfrmSimples(parent) {
    setObjectName(u"frmAtendimentoSolicitacaoCorrecao"_s);
    setWindowTitle(u"Atendimento - Solicitações de Correção de Venda"_s);
    qrySolicitacoes = new db::Query(DM->ADOConnection1, this);
    qrySolicitacoes->setObjectName(u"qrySolicitacoes"_s);
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(u"qryDados"_s);

    auto* banner = NovoTitulo(this, u"SOLICITAÇÕES DE CORREÇÕES DE VENDA"_s);
    edtInicio = TFiltroRelatorio::CriaEditData(this, u"edtInicio"_s);
    edtFim = TFiltroRelatorio::CriaEditData(this, u"edtFim"_s);
    cmbLoja = NovoCombo(this, "cmbLoja", u"Loja"_s);
    cmbStatus = NovoCombo(this, "cmbStatus", u"Status"_s);
    btnFiltrar = NovoBotaoAcao(this, "btnFiltrar", u"Filtrar"_s);
    LSV = NovaLista(this, "LSV",
                    {QString(), u"Nº Venda"_s, u"Cliente"_s, u"Loja"_s, u"Nº Solicitação"_s,
                     u"Data Solicitação"_s, u"Usuário Solicita"_s, u"Status"_s,
                     u"Dt. Atendimento"_s, u"Usuário Atende"_s});
    LSV->setToolTip(u"Duplo Clique Para Atender a Solicitação."_s);
    LSV->setContextMenuPolicy(Qt::CustomContextMenu);
    PopOpcoes = new QMenu(this);
    PopOpcoes->setObjectName(u"PopOpcoes"_s);
    MarcarComoAtendida1 = PopOpcoes->addAction(u"Marcar Como Atendida"_s);
    MarcarComoAtendida1->setObjectName(u"MarcarComoAtendida1"_s);
    RejeitarAtendimento1 = PopOpcoes->addAction(u"Rejeitar Atendimento"_s);
    RejeitarAtendimento1->setObjectName(u"RejeitarAtendimento1"_s);
    MarcarComoNoAtendida1 = PopOpcoes->addAction(u"Marcar Como Não Atendida"_s);
    MarcarComoNoAtendida1->setObjectName(u"MarcarComoNoAtendida1"_s);
    IncluirOcorrncia1 = PopOpcoes->addAction(u"Incluir Ocorrência"_s);
    IncluirOcorrncia1->setObjectName(u"IncluirOcorrncia1"_s);
    lblTotalOS = new QLabel(this);
    lblTotalOS->setObjectName(u"lblTotalOS"_s);
    lblTotalOS->setAlignment(Qt::AlignCenter);

    auto* filtros = new QGridLayout;
    Celula(filtros, 0, 0, u"Do Dia"_s, edtInicio);
    Celula(filtros, 0, 1, u"Ao dia:"_s, edtFim);
    Celula(filtros, 0, 2, u"Loja:"_s, cmbLoja);
    Celula(filtros, 0, 3, u"Status:"_s, cmbStatus);
    filtros->addWidget(btnFiltrar, 1, 4);
    filtros->addWidget(lblTotalOS, 0, 5, 2, 1);
    filtros->setColumnStretch(2, 1);
    auto* l = new QVBoxLayout(this);
    l->addWidget(banner);
    l->addLayout(filtros);
    l->addWidget(LSV, 1);
    resize(980, 520);

    Liga(btnFiltrar, &QPushButton::clicked, &TfrmAtendimentoSolicitacaoCorrecao::btnFiltrarClick);
    Liga(LSV, &QTreeWidget::itemDoubleClicked, &TfrmAtendimentoSolicitacaoCorrecao::LSVDblClick);
    connect(LSV, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopOpcoes->popup(LSV->viewport()->mapToGlobal(p)); });
    Liga(MarcarComoAtendida1, &QAction::triggered,
         &TfrmAtendimentoSolicitacaoCorrecao::MarcarComoAtendida1Click);
    Liga(RejeitarAtendimento1, &QAction::triggered,
         &TfrmAtendimentoSolicitacaoCorrecao::RejeitarAtendimento1Click);
    Liga(MarcarComoNoAtendida1, &QAction::triggered,
         &TfrmAtendimentoSolicitacaoCorrecao::MarcarComoNoAtendida1Click);
    Liga(IncluirOcorrncia1, &QAction::triggered,
         &TfrmAtendimentoSolicitacaoCorrecao::IncluirOcorrncia1Click);
}

void TfrmAtendimentoSolicitacaoCorrecao::FormShow() {
    TfrmSimples::FormShow();
    const TPeriodo mes =
            TCampoPeriodo::Padrao(TPadraoPeriodo::MesCorrente, Local->dtServidor.date());
    edtInicio->setText(mes.Inicio.toString(FormatoDataAtendimento));
    edtFim->setText(mes.Fim.toString(FormatoDataAtendimento));
    MontaComboSQL(qryDados, u"SELECT idLoja, nmLoja FROM tbgLoja ORDER BY nmLoja"_s,
                  u"- TODAS AS LOJAS -"_s, u"idLoja"_s, u"nmLoja"_s, cmbLoja);
    MontaComboSQL(
            qryDados,
            u"SELECT idStatusSolicitacao, nmStatus FROM tbgStatusSolicitacao ORDER BY nmStatus"_s,
            u"- TODOS OS STATUS -"_s, u"idStatusSolicitacao"_s, u"nmStatus"_s, cmbStatus);
}

void TfrmAtendimentoSolicitacaoCorrecao::btnFiltrarClick() {
    if (!leDataFiltro(edtInicio).valida) {
        Local->MSG_OK(u"Verifique a Data Inicial Informada!"_s, true);
        edtInicio->setFocus();
        return;
    }
    if (!leDataFiltro(edtFim).valida) {
        Local->MSG_OK(u"Verifique a Data Final Informada!"_s, true);
        edtFim->setFocus();
        return;
    }
    MontaLista();
}

void TfrmAtendimentoSolicitacaoCorrecao::MontaLista() {
    const QDate inicio = leDataFiltro(edtInicio).dia;
    const QDate fim = leDataFiltro(edtFim).dia;
    const int loja = TGeral::ChaveComboBox(cmbLoja);
    const int status = TGeral::ChaveComboBox(cmbStatus);
    QString sql = u"SELECT S.idSolicitacao, S.idVenda, S.idStatus, S.dtSolicitacao, "
                  u"S.dtAtendimento, V.cdVenda, L.nmLoja, "
                  "ST.nmStatus, PS.nmPessoa AS Solicitante, PA.nmPessoa AS Atendente, PC.nmPessoa "
                  "AS Cliente "
                  "FROM tbgVendaSolicitacao S "
                  "JOIN tbgStatusSolicitacao ST ON ST.idStatusSolicitacao = S.idStatus "
                  "JOIN tbgPessoa PS ON PS.idPessoa = S.idUsuarioSolicita "
                  "JOIN tbgVenda V ON V.idVenda = S.idVenda "
                  "JOIN tbgPessoa PC ON PC.idPessoa = V.idPessoa "
                  "JOIN tbgLoja L ON L.idLoja = V.idLoja "
                  "LEFT JOIN tbgPessoa PA ON PA.idPessoa = S.idUsuarioAtende "
                  "WHERE 1 = 1"_s;
    if (inicio.isValid()) sql += u" AND S.dtSolicitacao >= :inicio"_s;
    if (fim.isValid()) sql += u" AND S.dtSolicitacao < :fimMaisUm"_s;
    if (loja > 0) sql += u" AND V.idLoja = :loja"_s;
    if (status > 0) sql += u" AND S.idStatus = :status"_s;
    qrySolicitacoes->Close();
    qrySolicitacoes->Parameters.Clear();
    qrySolicitacoes->SQL.setText(sql + u" ORDER BY S.dtSolicitacao, S.idSolicitacao"_s);
    if (inicio.isValid()) qrySolicitacoes->ParamByName(u"inicio"_s).Value = inicio.startOfDay();
    if (fim.isValid())
        qrySolicitacoes->ParamByName(u"fimMaisUm"_s).Value = fim.addDays(1).startOfDay();
    if (loja > 0) qrySolicitacoes->ParamByName(u"loja"_s).Value = loja;
    if (status > 0) qrySolicitacoes->ParamByName(u"status"_s).Value = status;
    Local->AbreConexao(*qrySolicitacoes);

    LSV->clear();
    auto texto = [this](const char* campo) {
        return qrySolicitacoes->FieldByName(QLatin1String(campo)).AsString().trimmed();
    };
    auto data = [this](const char* campo) {
        const db::Field f = qrySolicitacoes->FieldByName(QLatin1String(campo));
        return f.IsNull() ? QString() : f.AsDateTime().date().toString(FormatoDataAtendimento);
    };
    for (qrySolicitacoes->First(); !qrySolicitacoes->Eof(); qrySolicitacoes->Next()) {
        auto* item = new QTreeWidgetItem(LSV);
        item->setData(0, Qt::UserRole,
                      qrySolicitacoes->FieldByName(ChaveSolicitacaoCorrecao).AsInteger());
        item->setIcon(0, iconeStatus(qrySolicitacoes->FieldByName(u"idStatus"_s).AsInteger()));
        const QStringList colunas{
                texto("cdVenda"),       texto("Cliente"),      texto("nmLoja"),
                texto("idSolicitacao"), data("dtSolicitacao"), texto("Solicitante"),
                texto("nmStatus"),      data("dtAtendimento"), texto("Atendente")};
        for (int i = 0; i < colunas.size(); ++i) item->setText(i + 1, colunas[i]);
    }
    qrySolicitacoes->First();
    lblTotalOS->setText(u"TOTAL\n"_s + QString::number(qrySolicitacoes->RecordCount()));
}

bool TfrmAtendimentoSolicitacaoCorrecao::LocalizaSelecionada() {
    QTreeWidgetItem* item = LSV->currentItem();
    if (!item || !item->isSelected() ||
        !qrySolicitacoes->Locate(ChaveSolicitacaoCorrecao, item->data(0, Qt::UserRole))) {
        Local->MSG_OK(SemSelecao, true);
        LSV->setFocus();
        return false;
    }
    return true;
}

void TfrmAtendimentoSolicitacaoCorrecao::LSVDblClick() {
    if (!LocalizaSelecionada()) return;
    const int idSolicitacao = qrySolicitacoes->FieldByName(ChaveSolicitacaoCorrecao).AsInteger();
    const int idVenda = qrySolicitacoes->FieldByName(u"idVenda"_s).AsInteger();
    const bool aberta =
            qrySolicitacoes->FieldByName(u"idStatus"_s).AsInteger() == StatusSolicitacaoAberta;
    const QString cdVenda = qrySolicitacoes->FieldByName(u"cdVenda"_s).AsString().trimmed();

    auto* pedido = new TfrmCadSolicitacaoCorrecaoVenda;
    pedido->idVenda = idVenda;
    pedido->idSolicitacao = idSolicitacao;
    pedido->Position = TfrmSimples::poDesigned;
    Local->MostraFormulario(pedido);
    posicionaAtendimento(pedido, 0);
    if (!aberta) return;

    // The sale opens for correction beside the request, found in its list;
    // the request dialog closes it once the request is attended or rejected.
    auto* venda = new TfrmVendaProdutos;
    venda->flCorrecaoSolicitacao = true;
    venda->setWindowTitle(TituloVendaAtendimento);
    venda->Position = TfrmSimples::poDesigned;
    AtendimentoCorrecao::Registra(venda, idVenda);
    Local->MostraFormulario(venda);
    posicionaAtendimento(venda, larguraAtendimento(pedido));
    venda->cmbLocalizaPor->setCurrentIndex(0);
    venda->EdtTextoLocaliza->setText(cdVenda);
    venda->btnLocalizaClick();
}

bool TfrmAtendimentoSolicitacaoCorrecao::AlteraStatus(int idStatus, const QVariant& idUsuarioAtende,
                                                      const QVariant& dsAtendimento) {
    db::StoredProc sp(DM->ADOConnection1, u"SPUtbgVendaSolicitacao"_s);
    sp.ParamByName(u"@idSolicitacao"_s).Value =
            qrySolicitacoes->FieldByName(ChaveSolicitacaoCorrecao).AsInteger();
    sp.ParamByName(u"@idUsuarioAtende"_s).Value = idUsuarioAtende;
    sp.ParamByName(u"@dsAtendimento"_s).Value = dsAtendimento;
    sp.ParamByName(u"@idStatus"_s).Value = idStatus;
    sp.ExecProc();
    if (sp.Recusou()) {
        Local->MSG_OK(u"Erro ao Atender!"_s, true);
        return false;
    }
    return true;
}

void TfrmAtendimentoSolicitacaoCorrecao::MarcarComoAtendida1Click() {
    if (!LocalizaSelecionada()) return;
    if (!AlteraStatus(StatusSolicitacaoAtendida, Local->idUsuario, QString(u""_s))) return;
    Local->MSG_OK(u"Solicitação Atendida com Sucesso!"_s);
    MontaLista();
}

void TfrmAtendimentoSolicitacaoCorrecao::RejeitarAtendimento1Click() {
    if (!LocalizaSelecionada()) return;
    // The request dialog asks the reason (20 characters at least), keeps it
    // with the rejection and notifies the requester, all or nothing.
    TfrmCadSolicitacaoCorrecaoVenda pedido(this);
    pedido.idSolicitacao = qrySolicitacoes->FieldByName(ChaveSolicitacaoCorrecao).AsInteger();
    pedido.SomenteRejeicao = true;
    if (Local->ShowModal(pedido) == mrOk) MontaLista();
}

void TfrmAtendimentoSolicitacaoCorrecao::MarcarComoNoAtendida1Click() {
    if (!LocalizaSelecionada()) return;
    if (!AlteraStatus(StatusSolicitacaoAberta, QVariant(), QVariant())) return;
    Local->MSG_OK(u"Solicitação Marcada Como Não Atendida com Sucesso!"_s);
    MontaLista();
}

void TfrmAtendimentoSolicitacaoCorrecao::IncluirOcorrncia1Click() {
    if (!LocalizaSelecionada()) return;
    const int idVenda = qrySolicitacoes->FieldByName(u"idVenda"_s).AsInteger();
    const QString cdVenda = qrySolicitacoes->FieldByName(u"cdVenda"_s).AsString();
    auto* ocorrencia = new TfrmCadOcorrencia;
    Local->MostraFormulario(ocorrencia);
    ocorrencia->tbtIncluiClick();
    ocorrencia->DefineVenda(idVenda, cdVenda);
}
