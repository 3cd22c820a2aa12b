/*
 * Lists the service orders that pass the filter and runs moves, deliveries and openings on the
 * selected one. Each row read becomes a Linha in m_linhas, and its tree item keeps the index that
 * leads Selecionada back to it. A toolbar action is first judged by lab::RecusaTramite on the
 * listed values, then confirmed by the user, and the list is rebuilt once it has gone through.
 * SomenteAtividadeAgencia, set by AplicaPermissoes, steers the buttons, the activity combo and the
 * query, so it has to be current before the other two are built.
 */
#include "ufrmAcompanhamentoOS.h"
#include "FiltrosOS.h"
#include "ListaOS.h"
#include "ufrmModificarAtividade.h"
#include "ufrmSolicitacaoLentes.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Icones.h"
#include "core/Local.h"
#include "core/Seguranca.h"
#include "core/ufrmMensagemJustificativa.h"
#include "database/procedures/lab/Laboratorio.h"
#include "platform/ui/NumericEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Agency users only see and hand over orders at the agency.
constexpr int OperacaoAgencia = 100000222;
// Enables the "Alterar" menu entry only; AlterarClick still demands that the user be the one
// responsible.
constexpr int OperacaoAlterar = 100000237;
// Wording for the confirmation question only; the destination step itself comes from the listed
// row's idAgencia.
const QString Agencia = u"ENVIO À AGÊNGIA ZORVI"_s;
} // namespace

// Builds and connects the widgets without reading any order; the data waits for FormShow.
TfrmAcompanhamentoOS::TfrmAcompanhamentoOS(QWidget* parent)
    : TfrmSimples(parent), qrySolicitacoes(DM->ADOConnection1) {
    setObjectName(u"frmAcompanhamentoOS"_s);
    setWindowTitle(u"Acompanhementos de OS's"_s);
    auto* barra = new QToolBar(this);
    tbModificar = NovoBotaoBarra(barra, "tbModificar", u"AGUARDANDO RETIRADA"_s);
    tbModificar->setToolTip(u"Define Atividade Para ser Entregue na Loja"_s);
    tbAgencia = NovoBotaoBarra(barra, "tbAgencia", u"ENVIAR P/ AGÊNCIA"_s);
    tbRejeitar = NovoBotaoBarra(barra, "tbRejeitar", u"REJEITAR ATIVIDADE"_s);
    tbConfirmar = NovoBotaoBarra(barra, "tbConfirmar", u"FINALIZAR ENTREGA"_s);
    tbConfirmar->setToolTip(u"Confirmar Entrega"_s);

    using C = TFiltroOS::Campo;
    Filtro = new TFiltroOS({.titulo = u"Filtros"_s,
                            .campos = {{C::Inicio, 0, 0},
                                       {C::Fim, 0, 1},
                                       {C::Loja, 0, 2},
                                       {C::Unidade, 0, 3},
                                       {C::Atividade, 2, 0},
                                       {C::CodigoOS, 2, 1},
                                       {C::NomeCliente, 2, 2},
                                       {C::Concluidas, 3, 3}},
                            // The agency rule picks the activities (MontaAtividades).
                            .atividadesDoCentro = false},
                           this);
    ChkExibirConcluidas = Filtro->ChkExibirConcluidas;
    btnFiltrar = NovoBotaoAcao(Filtro, "btnFiltrar", u"Filtrar"_s);
    // Placed in the panel's own grid, so the button is laid out with the filter fields and not by
    // the form's layout.
    Filtro->Grade()->addWidget(btnFiltrar, 4, 3);

    // The first column has no caption: it shows the status icon and holds the item's hidden data.
    LSV = NovaLista(this, "LSV",
                    {QString(), u"Nº OS"_s, u"Atividade Atual"_s, u"Cliente"_s,
                     u"Dt. Solicitação"_s, u"Loja Solicitante"_s, u"Unidade"_s});
    LSV->setToolTip(u"Botão Direito Sobre a OS Para Mais Opções"_s);
    // Without this policy the tree does not emit customContextMenuRequested, and the menu
    // connected below would not open.
    LSV->setContextMenuPolicy(Qt::CustomContextMenu);
    pmnLista = new QMenu(this);
    Visualizar = pmnLista->addAction(u"Visualizar"_s);
    Visualizar->setObjectName(u"Visualizar"_s);
    Alterar = pmnLista->addAction(u"Alterar"_s);
    Alterar->setObjectName(u"Alterar"_s);
    lblTotalCancelada = new QLabel(this);
    lblTotalCancelada->setObjectName(u"lblTotalCancelada"_s);
    lblTotalOS = new QLabel(this);
    lblTotalOS->setObjectName(u"lblTotalOS"_s);

    auto* totais = new QHBoxLayout;
    totais->addStretch();
    totais->addWidget(lblTotalCancelada);
    totais->addWidget(lblTotalOS);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(barra);
    lay->addWidget(NovoTitulo(this, u"ACOMPANHAMENTO OS - LOJA/AGÊNCIA"_s));
    lay->addWidget(Filtro);
    lay->addWidget(LSV, 1);
    lay->addLayout(totais);
    resize(980, 600);

    Liga(btnFiltrar, &QPushButton::clicked, &TfrmAcompanhamentoOS::MontaSolicitacao);
    const std::pair<QToolButton*, lab::TramiteEntrega> acoes[] = {
            {tbModificar, lab::TramiteEntrega::AguardandoRetirada},
            {tbAgencia, lab::TramiteEntrega::EnviarAgencia},
            {tbRejeitar, lab::TramiteEntrega::RejeitarAtividade},
            {tbConfirmar, lab::TramiteEntrega::FinalizarEntrega}};
    // The action is copied into each lambda because the table is local to the constructor and is
    // gone when a button is clicked.
    for (const auto& [botao, acao] : acoes)
        Liga(botao, &QToolButton::clicked, [this, a = acao] { ExecutaTramite(a); });
    Liga(Visualizar, &QAction::triggered, &TfrmAcompanhamentoOS::VisualizarClick);
    Liga(Alterar, &QAction::triggered, &TfrmAcompanhamentoOS::AlterarClick);
    // The signal gives the point in viewport coordinates; mapping it from the tree itself would
    // put the menu off by the height of the header.
    connect(LSV, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmnLista->popup(LSV->viewport()->mapToGlobal(p)); });
    // The old flag is kept before AplicaPermissoes overwrites it, so the combo and the list are
    // reloaded only when the user became or ceased to be an agency user; other changes just switch
    // buttons and the menu entry.
    Liga(&Seguranca::Aviso(), &Seguranca::AvisoPermissoes::alteradas, [this] {
        const bool agencia = SomenteAtividadeAgencia;
        AplicaPermissoes();
        // An agency user sees only the agency's orders: the list follows.
        if (agencia != SomenteAtividadeAgencia) {
            MontaAtividades();
            MontaSolicitacao();
        }
    });
}

void TfrmAcompanhamentoOS::FormShow() {
    TfrmSimples::FormShow();
    Filtro->Monta();
    // Has to run before the two calls below: both read SomenteAtividadeAgencia, which is false
    // until it is set here.
    AplicaPermissoes();
    MontaAtividades();
    MontaSolicitacao();
}

void TfrmAcompanhamentoOS::AplicaPermissoes() {
    SomenteAtividadeAgencia = Local->PossuiOperacao(OperacaoAgencia);
    Alterar->setEnabled(Local->PossuiOperacao(OperacaoAlterar));
    for (QToolButton* b : {tbModificar, tbRejeitar, tbAgencia})
        b->setEnabled(!SomenteAtividadeAgencia);
    // Open to agency and store users alike; whether the selected order can be delivered is decided
    // by RecusaTramite at the click.
    tbConfirmar->setEnabled(true);
}

// An agency user gets a combo holding the agency's activity alone, the others the whole table by
// name. It borrows qrySolicitacoes, so it must not be called while MontaSolicitacao is still
// walking through its rows.
void TfrmAcompanhamentoOS::MontaAtividades() {
    if (SomenteAtividadeAgencia)
        MontaComboSQL(&qrySolicitacoes,
                      u"SELECT idAtividade, nmAtividade FROM labAtividade WHERE idAtividade = :a"_s,
                      QString(), u"idAtividade"_s, u"nmAtividade"_s, Filtro->cmbAtividade,
                      lab::AtividadeAgencia, {{u"a"_s, lab::AtividadeAgencia}});
    else
        MontaComboSQL(&qrySolicitacoes,
                      u"SELECT idAtividade, nmAtividade FROM labAtividade ORDER BY nmAtividade"_s,
                      u"- ATIVIDADES -"_s, u"idAtividade"_s, u"nmAtividade"_s,
                      Filtro->cmbAtividade);
}

void TfrmAcompanhamentoOS::MontaSolicitacao() {
    lab::FiltroOS f;
    // When the panel does not give a valid filter, the list on screen stays as it was.
    if (!Filtro->Le(f)) return;
    // The orders and patients of a store are seen by the users linked to it.
    f.visibilidade = lab::VisibilidadeOS::LojasDoUsuario;
    f.idUsuario = Local->idUsuario;
    f.idLojaAtual = Local->idLoja;
    // Overrides whatever activity the panel returned, so the restriction does not depend on what
    // the combo holds.
    if (SomenteAtividadeAgencia) f.idAtividade = lab::AtividadeAgencia;
    const lab::ConsultaOS c = lab::MontaConsultaOS(DM->ADOConnection1->dialect(), f);
    qrySolicitacoes.Close();
    qrySolicitacoes.Parameters = c.params;
    qrySolicitacoes.SQL.setText(c.sql);
    Local->AbreConexao(qrySolicitacoes);
    // The items and m_linhas are emptied together, because an item's index means nothing against
    // another set of rows. Any pointer obtained from Selecionada dies here.
    LSV->clear();
    m_linhas.clear();
    int canceladas = 0;
    auto campo = [this](const char* nome) {
        return qrySolicitacoes.FieldByName(QLatin1String(nome));
    };
    for (qrySolicitacoes.First(); !qrySolicitacoes.Eof(); qrySolicitacoes.Next()) {
        Linha l;
        // Filled by position, in the field order of OSListada. Step, status and requester are the
        // values releOS later compares with the stored order, so they must be kept as they were
        // read.
        l.os = {campo("idOS").AsLargeInt(), campo("cdOS").AsString().trimmed(),
                campo("idWorkflowAtividade").AsLargeInt(), campo("idStatusOS").AsInteger(),
                campo("idUsuario").AsLargeInt()};
        l.idAtividade = campo("idAtividade").AsInteger();
        l.flPresente = campo("flPresente").AsInteger() == 1;
        l.idResponsavel = campo("idResponsavel").AsLargeInt();
        l.idAnterior = campo("idWorkflowAtividadeAnterior").AsLargeInt();
        l.idProxima = campo("idWorkflowAtividadeProxima").AsLargeInt();
        l.idAgencia = campo("idWorkflowAtividadeAgencia").AsLargeInt();
        l.idUltima = campo("idWorkflowUltimaAtividade").AsLargeInt();
        l.nmAnterior = campo("nmAtividadeAnterior").AsString().trimmed();
        l.nmProxima = campo("nmAtividadeProxima").AsString().trimmed();
        l.nmAtividade = campo("nmAtividade").AsString().trimmed();
        l.nmPaciente = campo("nmPaciente").AsString().trimmed();
        l.nmLoja = campo("nmLoja").AsString().trimmed();
        l.nmUnidade = campo("nmUnidade").AsString().trimmed();
        // The flag is summed as a number: rows with 1, 0 and 1 give a total of 2.
        canceladas += campo("flVendaCancelada").AsInteger();
        auto* item = new QTreeWidgetItem(LSV);
        item->setData(0, Qt::UserRole, l.os.idOS);
        // The index is the size before the append at the end of the loop, so the first row gets 0.
        // Appending `l` earlier, or skipping a row between the two, would tie items to the wrong
        // order.
        item->setData(0, Qt::UserRole + 1, static_cast<int>(m_linhas.size()));
        item->setData(0, Qt::UserRole + 2, campo("nnImagem").AsInteger());
        item->setIcon(0, Icones::StatusOS(campo("nnImagem").AsInteger()));
        item->setText(1, l.os.cdOS);
        item->setText(2, l.nmAtividade);
        item->setText(3, l.nmPaciente);
        item->setText(4, campo("dtOS").AsDate().toString(u"dd/MM/yyyy"_s));
        item->setText(5, l.nmLoja);
        item->setText(6, l.nmUnidade);
        m_linhas << l;
    }
    qrySolicitacoes.Close();
    lblTotalCancelada->setText(u"TOTAL VENDA CANCELADA\n%1"_s.arg(canceladas));
    // Counts all the listed rows, those of cancelled sales included.
    lblTotalOS->setText(u"TOTAL OS\n%1"_s.arg(m_linhas.size()));
}

// The pointer leads into m_linhas and is good only until the next MontaSolicitacao; a caller that
// rebuilds the list must copy the row first.
const TfrmAcompanhamentoOS::Linha* TfrmAcompanhamentoOS::Selecionada() const {
    const QTreeWidgetItem* it = LSV->currentItem();
    // An item can stay current after it has been deselected, so being current is not enough to act
    // on it.
    if (!it || !it->isSelected()) return nullptr;
    return &m_linhas[it->data(0, Qt::UserRole + 1).toInt()];
}

// Goes from the selection to the refusal test, then to the delivery dialog or to the choice of
// destination, the question and the move. Each early return leaves the order and the list
// untouched.
void TfrmAcompanhamentoOS::ExecutaTramite(lab::TramiteEntrega acao) {
    const Linha* l = Selecionada();
    if (!l) {
        RecusaCampo(u"Nenhum Registro Selecionado"_s, LSV, true);
        return;
    }
    // Judges the row as listed, to refuse before asking anything; a change made by someone else
    // since then is caught later by MoveOS, inside its transaction.
    if (const QString recusa = lab::RecusaTramite(acao, l->idAtividade, l->flPresente,
                                                  SomenteAtividadeAgencia, l->os.idStatusOS);
        !recusa.isEmpty()) {
        RecusaCampo(recusa, LSV, true);
        return;
    }
    const lab::Operador quem{Local->idLoja, Local->idUsuario};
    const Linha linha = *l; // the list is rebuilt below
    // A delivery needs no destination here: the dialog receives the listed copy of the order, and
    // the list is rebuilt only when it closes with mrOk.
    if (acao == lab::TramiteEntrega::FinalizarEntrega) {
        TfrmModificarAtividade f(this);
        f.OS = linha.os;
        f.edtPaciente->setText(linha.nmPaciente);
        f.edtAtividade->setText(linha.nmAtividade);
        f.edtLoja->setText(linha.nmLoja);
        f.edtUnidade->setText(linha.nmUnidade);
        if (Local->ShowModal(f) == mrOk) MontaSolicitacao();
        return;
    }
    qint64 destino = 0;
    // Both forward moves keep this type; only the way back replaces it.
    int tipo = lab::EventoAvanco;
    QString pergunta, justificativa, semDestino;
    switch (acao) {
    case lab::TramiteEntrega::AguardandoRetirada:
        destino = linha.idProxima;
        semDestino = u"A OS não tem atividade seguinte no workflow da loja."_s;
        pergunta =
                u"Confirma Modificação Para a Atividade "_s + linha.nmProxima.toUpper() + u" ?"_s;
        break;
    case lab::TramiteEntrega::EnviarAgencia:
        destino = linha.idAgencia;
        semDestino = u"O workflow da loja não tem a atividade de agência."_s;
        pergunta = u"Confirma Modificação Para a Atividade "_s + Agencia + u" ?"_s;
        break;
    // Only RejeitarAtividade gets here, since FinalizarEntrega has already returned. It moves the
    // order one step back with a return event and does not go through lab::RejeitaOS, which leaves
    // the step alone.
    default: {
        destino = linha.idAnterior;
        tipo = lab::EventoRetorno;
        semDestino = u"A OS não tem atividade anterior no workflow da loja."_s;
        // Leaves before the justification is asked for, so the user does not type a text for a
        // move that the test below turns down.
        if (destino <= 0) break;
        TfrmMensagemJustificativa j(this);
        // A cancelled dialog leaves the text empty and so ends in the same message as a blank
        // justification.
        if (Local->ShowModal(j) == mrOk) justificativa = j.msg;
        if (justificativa.isEmpty()) {
            Local->MSG_OK(u"Informe a Justificativa"_s, true);
            return;
        }
        pergunta = u"Confirma Re-envio Para a Atividade "_s + linha.nmAnterior.toUpper() + u" ?"_s;
        break;
    }
    }
    // Without a step to go to nothing is asked nor written.
    if (destino <= 0) {
        Local->MSG_OK(semDestino, true);
        return;
    }
    if (Local->MSG_SIM_NAO(pergunta) != mrYes) return;
    try {
        // Refusals arrive as exceptions. The handler returns without rebuilding the list, so after
        // "mudou desde que a lista foi montada" the old rows remain until the user filters again.
        lab::MoveOS(*DM->ADOConnection1, linha.os, destino, tipo, justificativa, semDestino, quem);
    } catch (const std::exception& e) {
        Local->MSG_OK(u"Erro ao Alterar\n"_s + ivelo::exceptionMessage(e), true);
        return;
    }
    MontaSolicitacao();
}

// The caller must have checked that an order is selected, because the selection is dereferenced
// here without a test. The mode and the key are set before the form is shown.
void TfrmAcompanhamentoOS::AbreSolicitacao(bool altera) {
    TfrmSolicitacaoLentes f(this);
    f.Ope = altera ? TOpe::Atualizando : TOpe::Visualizando;
    f.ChaveID = static_cast<int>(Selecionada()->os.idOS);
    f.OcultaAlteracaoProdutos();
    Local->ShowModal(f);
}

void TfrmAcompanhamentoOS::VisualizarClick() {
    if (!Selecionada()) {
        Local->MSG_OK(u"Selecione uma solicitação!"_s);
        return;
    }
    AbreSolicitacao(false);
}

void TfrmAcompanhamentoOS::AlterarClick() {
    const Linha* l = Selecionada();
    if (!l) {
        Local->MSG_OK(u"Selecione uma solicitação!"_s);
        return;
    }
    // Tested before the responsible user, so a concluded order is refused to everyone with the
    // same message.
    if (l->os.idStatusOS == lab::StatusOSConcluida) {
        Local->MSG_OK(u"Não é possível alterar uma OS concluída!"_s);
        return;
    }
    if (l->idResponsavel != Local->idUsuario) {
        Local->MSG_OK(u"Somente o Responsável pela Loja pode Alterar a OS!"_s);
        return;
    }
    AbreSolicitacao(true);
}
