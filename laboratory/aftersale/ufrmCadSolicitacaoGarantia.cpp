#include "ufrmCadSolicitacaoGarantia.h"
#include "AbaHistoricoGarantia.h"
#include "AgenteGarantia.h"
#include "ConsultasGarantia.h"
#include "DadosSolicitacaoGarantia.h"
#include "LigacoesSolicitacaoGarantia.h"
#include "ufrmCadStatusSolicitacao.h"
#include "ufrmGerarCreditoGarantia.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmMensagemJustificativa.h"
#include "platform/ui/DBGrid.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString SemFiltro = u"--SEM"_s;
const QString ChaveSolicitacao = u"idSolicitacao"_s;

// The dots of the list, one per colour position a status may hold.
const QList<QIcon>& icones() {
    static const QList<QIcon> i = [] {
        QList<QIcon> l;
        for (const TfrmCadStatusSolicitacao::Cor& c : TfrmCadStatusSolicitacao::Cores()) {
            QPixmap p(16, 16);
            p.fill(Qt::transparent);
            QPainter g(&p);
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(Qt::NoPen);
            g.setBrush(c.cor);
            g.drawEllipse(QRectF(1, 1, 14, 14));
            l << QIcon(p);
        }
        return l;
    }();
    return i;
}

} // namespace

TfrmCadSolicitacaoGarantia::TfrmCadSolicitacaoGarantia(QWidget* parent)
    : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(u"frmCadSolicitacaoGarantia"_s);
    setWindowTitle(u"Cadastro de Solicitação de Garantia"_s);
    SPD.setProcedureName(u"SPDcomSolicitacaoGarantia"_s);
    setTagInclui(garantias::OpRegistrar);
    setTagAltera(garantias::OpAlterarStatus);
    setTagExclui(garantias::OpExcluir);
    // While a request is inserted or edited only its own page shows.
    QtdAbasFixas = 1;
    montaLista();
    montaBarra();
    montaDados();
    resize(1000, 640);

    connect(QRY, &db::Query::opened, this, [this] {
        AtualizaTotal();
        AvisaMudancaSolicitacao();
    });
    connect(QRY, &db::Query::closed, this, [this] {
        AtualizaTotal();
        AvisaMudancaSolicitacao();
    });
    connect(QRY, &db::Query::currentChanged, this, [this](int) { AvisaMudancaSolicitacao(); });
    garantias::LigaAnexosEOpcoes(*this);
}

// ------------------------------------------------------------------ list

void TfrmCadSolicitacaoGarantia::montaLista() {
    cmbLocalizaPor->addItems(garantias::TitulosFiltro());
    auto* lista = qobject_cast<QVBoxLayout*>(tbsLista->layout());
    auto* pnlFiltroDois = new QFrame(tbsLista);
    pnlFiltroDois->setObjectName(u"pnlFiltroDois"_s);
    auto* barra = new QHBoxLayout(pnlFiltroDois);
    barra->setContentsMargins(4, 0, 4, 4);
    cbbFiltroDois = new QComboBox(pnlFiltroDois);
    cbbFiltroDois->setObjectName(u"cbbFiltroDois"_s);
    cbbFiltroDois->addItem(SemFiltro);
    cbbFiltroDois->addItems(garantias::TitulosFiltro());
    EdtTextoLocalizaDois = new QLineEdit(pnlFiltroDois);
    EdtTextoLocalizaDois->setObjectName(u"EdtTextoLocalizaDois"_s);
    EdtTextoLocalizaDois->setProperty("EnterAsTab", false);
    barra->addWidget(new QLabel(u"Localizar por:"_s, pnlFiltroDois));
    barra->addWidget(cbbFiltroDois);
    barra->addWidget(new QLabel(u"Informação a ser pesquisada:"_s, pnlFiltroDois));
    barra->addWidget(EdtTextoLocalizaDois, 1);
    lista->insertWidget(lista->indexOf(PNL) + 1, pnlFiltroDois);

    pnlTotal = new QLabel(tbsLista);
    pnlTotal->setObjectName(u"pnlTotal"_s);
    pnlTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont negrito = pnlTotal->font();
    negrito.setBold(true);
    pnlTotal->setFont(negrito);
    lista->insertWidget(lista->indexOf(dbg) + 1, pnlTotal);

    // The dot of the row's status, drawn in the column without field.
    dbg->datasetModel()->decorator = [this](int linha, int coluna, int papel) -> QVariant {
        if (coluna >= 0 || papel != Qt::DecorationRole) return {};
        const int c = QRY->fieldIndex(u"dsCor"_s);
        if (c < 0) return {};
        const int cor = QRY->value(linha, c).toInt();
        return cor >= 0 && cor < icones().size() ? QVariant(icones()[cor]) : QVariant();
    };
    Liga(EdtTextoLocalizaDois, &QLineEdit::returnPressed,
         &TfrmCadSolicitacaoGarantia::btnLocalizaClick);
}

void TfrmCadSolicitacaoGarantia::FormShow() {
    TfrmCad_SPMestreDetalhe::FormShow();
    cmbLocalizaPor->setCurrentIndex(garantias::FiltroStatus);
}

void TfrmCadSolicitacaoGarantia::MontaQry(bool PreencherCampos) {
    QList<garantias::CriterioLista> criterios;
    if (Op == TOperacao::l) {
        criterios << garantias::CriterioLista{cmbLocalizaPor->currentIndex(),
                                              EdtTextoLocaliza->text()};
        if (cbbFiltroDois->currentIndex() > 0)
            criterios << garantias::CriterioLista{cbbFiltroDois->currentIndex() - 1,
                                                  EdtTextoLocalizaDois->text()};
    }
    const std::optional<int> so =
            FiltraPelaChave(PreencherCampos) ? std::optional<int>(ChaveID) : std::nullopt;
    garantias::MontaLista(*QRY, Local->idUsuario, so, criterios);
}

void TfrmCadSolicitacaoGarantia::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QString(), QString(), 20, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"cdSolicitacao"_s, u"Nº"_s, 30, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"nmTipoSolicitacao"_s, u"Tipo"_s, 120, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"nmLoja"_s, u"Loja"_s, 150, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"dtRegistro"_s, u"Registro"_s, 70, taLeftJustify, dbg, 2);
    TGeral::AdicionaColuna(u"Produto"_s, u"Produto"_s, 200, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"dsStatus"_s, u"Status"_s, 80, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"nmPessoa"_s, u"Cliente"_s, 160, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"NomeEUsuario"_s, u"Usuário"_s, 150, taLeftJustify, dbg, 0);
}

void TfrmCadSolicitacaoGarantia::AtualizaTotal() {
    pnlTotal->setText(u"Total Garantias: "_s +
                      QString::number(QRY->Active() ? QRY->RecordCount() : 0));
}

int TfrmCadSolicitacaoGarantia::SolicitacaoAtual() const {
    if (!TemRegistros() || QRY->currentRow() < 0) return 0;
    return QRY->FieldByName(ChaveSolicitacao).AsInteger();
}

void TfrmCadSolicitacaoGarantia::AvisaMudancaSolicitacao() {
    const int atual = SolicitacaoAtual();
    if (atual == m_solicitacaoAvisada) return;
    m_solicitacaoAvisada = atual;
    emit SolicitacaoAtualMudou(atual);
}

void TfrmCadSolicitacaoGarantia::tbsListaShow() {
    cmbLocalizaPor->setCurrentIndex(garantias::FiltroStatus);
    TfrmCad_SPMestreDetalhe::tbsListaShow();
}

void TfrmCadSolicitacaoGarantia::btnLocalizaClick() {
    if (cbbFiltroDois->currentIndex() > 0 && EdtTextoLocalizaDois->text().trimmed().isEmpty()) {
        Local->MSG_OK(u"Selecione um Segundo Filtro! Informe o que Deseja ser Pesquisado."_s);
        EdtTextoLocalizaDois->setFocus();
        return;
    }
    TfrmCad_SPMestreDetalhe::btnLocalizaClick();
}

// --------------------------------------------------------------- toolbar

void TfrmCadSolicitacaoGarantia::montaBarra() {
    tbOpcoes = NovoBotaoBarra(ToolBar1, "tbOpcoes", u"Opções"_s);
    tbOpcoes->setPopupMode(QToolButton::InstantPopup);
    mnuOpcoes = new QMenu(tbOpcoes);
    mnuOpcoes->setObjectName(u"mnuOpcoes"_s);
    tbOpcoes->setMenu(mnuOpcoes);
    auto acao = [this](const char* nome, const QString& texto, int operacao,
                       void (TfrmCadSolicitacaoGarantia::*metodo)()) {
        QAction* a = mnuOpcoes->addAction(texto);
        a->setObjectName(QLatin1String(nome));
        if (operacao != 0) a->setProperty("Tag", operacao);
        Liga(a, &QAction::triggered, metodo);
        return a;
    };
    AbrirVenda1 =
            acao("AbrirVenda1", u"Abrir Venda"_s, 0, &TfrmCadSolicitacaoGarantia::AbrirVenda1Click);
    GerarCrditodeVenda1 =
            acao("GerarCrditodeVenda1", u"Gerar Crédito de Venda"_s, garantias::OpGerarCredito,
                 &TfrmCadSolicitacaoGarantia::GerarCrditodeVenda1Click);
    CancelarCrditodeVenda1 = acao("CancelarCrditodeVenda1", u"Cancelar Crédito de Venda"_s,
                                  garantias::OpCancelarCredito,
                                  &TfrmCadSolicitacaoGarantia::CancelarCrditodeVenda1Click);

    tbDesativar = NovoBotaoBarra(ToolBar1, "tbDesativar", u"Desativar"_s);
    tbDesativar->setToolTip(u"Ao Clicar irá desativar a Solicitação"_s);
    tbDesativar->setProperty("Tag", garantias::OpDesativar);
    tbgFinalizar = NovoBotaoBarra(ToolBar1, "tbgFinalizar", u"Finalizar"_s);
    tbgFinalizar->setProperty("Tag", garantias::OpFinalizar);
    Liga(tbDesativar, &QToolButton::clicked, &TfrmCadSolicitacaoGarantia::tbDesativarClick);
    Liga(tbgFinalizar, &QToolButton::clicked, &TfrmCadSolicitacaoGarantia::tbgFinalizarClick);
}

void TfrmCadSolicitacaoGarantia::MostraBotoesStatus(bool visiveis) {
    // A button on a toolbar shows and hides through its action.
    for (QAction* a : ToolBar1->actions()) {
        QWidget* w = ToolBar1->widgetForAction(a);
        if (w == tbDesativar || w == tbgFinalizar) a->setVisible(visiveis);
    }
}

// ------------------------------------------------------------ data tab

void TfrmCadSolicitacaoGarantia::montaDados() {
    pgcDados->setTabText(0, u"Dados"_s);
    tbsAnexos = new QWidget;
    tbsAnexos->setObjectName(u"tbsAnexos"_s);
    pgcDados->addTab(tbsAnexos, u"Anexos"_s);
    tbsHistorico = new TAbaHistoricoGarantia(this);
    pgcDados->addTab(tbsHistorico, u"Histórico"_s);
    // The notes are read each time their page is shown.
    Liga(pgcDados, &QTabWidget::currentChanged, [this](int i) {
        if (pgcDados->widget(i) == tbsHistorico) tbsHistorico->Monta(SolicitacaoAtual());
    });

    fraDados = new TDadosSolicitacaoGarantia(*this, tbsPrincipal);
    (new QVBoxLayout(tbsPrincipal))->addWidget(fraDados);
}

void TfrmCadSolicitacaoGarantia::RetornaDados() { fraDados->MontaListas(); }

void TfrmCadSolicitacaoGarantia::tbsDadosShow() {
    TfrmCad_SPMestreDetalhe::tbsDadosShow();
    fraDados->ReiniciaCampos();
}

void TfrmCadSolicitacaoGarantia::SetFields() {
    ChaveID = QRY->FieldByName(ChaveSolicitacao).AsInteger();
    fraDados->Mostra(*QRY, ChaveID);
}

void TfrmCadSolicitacaoGarantia::Foco() { fraDados->Foco(); }

void TfrmCadSolicitacaoGarantia::AbrirVenda1Click() {
    if (!TemRegistros() || QRY->FieldByName(u"cdVenda"_s).IsNull()) {
        Local->MSG_OK(u"Somente Solicitação de Venda pode Ser Aberta Aqui"_s, true);
        return;
    }
    TDadosSolicitacaoGarantia::AbreVenda(QRY->FieldByName(u"cdVenda"_s).AsString().trimmed());
}

// ---------------------------------------------------------------- saving

void TfrmCadSolicitacaoGarantia::tbtIncluiClick() {
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    if (Op != TOperacao::i) return;
    ChaveID = 0;
    MostraBotoesStatus(false);
    fraDados->IniciaInclusao();
}

void TfrmCadSolicitacaoGarantia::tbtAlteraClick() {
    if (!ExigeRegistro()) return;
    if (QRY->FieldByName(u"flFinaliza"_s).AsInteger() != 0) {
        Local->MSG_OK(u"Não é possível alterar uma solicitação finalizada."_s);
        return;
    }
    TfrmCad_SPMestreDetalhe::tbtAlteraClick();
    if (Op == TOperacao::u) MostraBotoesStatus(true);
}

void TfrmCadSolicitacaoGarantia::tbtCancelaClick() {
    TfrmCad_SPMestreDetalhe::tbtCancelaClick();
    MostraBotoesStatus(true);
}

bool TfrmCadSolicitacaoGarantia::ValidaGravacao() { return fraDados->Valida(); }

void TfrmCadSolicitacaoGarantia::tbtGravaClick() {
    if (Op != TOperacao::i && Op != TOperacao::u) return;
    if (!AutorizaEscrita(Op) || !ValidaGravacao()) return;
    garantias::Resultado r;
    try {
        if (Op == TOperacao::i)
            r = garantias::Registra(*DM->ADOConnection1, garantias::AgenteLogado(),
                                    fraDados->DadosDaTela(), fraDados->OcorrenciaDaTela());
        else
            r = garantias::Altera(*DM->ADOConnection1, garantias::AgenteLogado(), ChaveID,
                                  fraDados->DadosDaTela(), fraDados->StatusEscolhido());
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        Local->MSG_OK(u"Erro ao gravar solicitação."_s + u'\n' + ivelo::exceptionMessage(e), true);
        return;
    }
    // Refused: nothing was written and the request stays as the user left it.
    if (!r.ok) {
        Local->MSG_OK(r.mensagem, true);
        return;
    }
    ChaveID = r.idSolicitacao;
    ReabreLista(true);
    Op = TOperacao::b;
    // The page shows the request as saved: its number and date are the database's.
    if (TemRegistros()) SetFields();
    RecarregaLinhas();
    AjustaAbasAposGravar();
    TfrmCad::tbtGravaClick();
    MostraBotoesStatus(true);
}

void TfrmCadSolicitacaoGarantia::SetDelete() {
    SPD.ParamByName(u"@idSolicitacao"_s).Value = ChaveID;
}

// -------------------------------------------------------- status actions

void TfrmCadSolicitacaoGarantia::RecarregaAposAcao() {
    Operacao(TOperacao::b);
    PGC->setCurrentWidget(tbsLista);
    LayoutNavegacao();
    ReabreLista(false);
    RecarregaLinhas();
}

void TfrmCadSolicitacaoGarantia::tbgFinalizarClick() {
    if (!ExigeRegistro()) return;
    if (QRY->FieldByName(u"idStatusSolicitacao"_s).AsInteger() != garantias::StatusEnviadaLoja) {
        Local->MSG_OK(u"Somente Garantias com Status Enviado a Loja Pode Ser Finalizado!"_s);
        return;
    }
    if (Local->MSG_SIM_NAO(u"Deseja finalizar a solicitação ?"_s) != mrYes) return;
    const garantias::Resultado r =
            garantias::Finaliza(*DM->ADOConnection1, garantias::AgenteLogado(), SolicitacaoAtual());
    if (!r.ok) {
        Local->MSG_OK(r.mensagem, true);
        return;
    }
    RecarregaAposAcao();
    Local->MSG_OK(u"Solicitação finalizada com sucesso!"_s);
}

void TfrmCadSolicitacaoGarantia::tbDesativarClick() {
    if (!ExigeRegistro()) return;
    const int id = SolicitacaoAtual();
    TfrmMensagemJustificativa j;
    j.setWindowTitle(u"Desativar Solicitação Garantia"_s);
    j.lblTitulo->setText(u"Justificativa:"_s);
    // The justification becomes the request's note.
    LimitaTexto(j.mmoMsg, garantias::TamanhoNota);
    if (Local->ShowModal(j) != mrOk) return;
    if (Local->MSG_SIM_NAO(u"Deseja Desativar a solicitação ?"_s) != mrYes) return;
    const garantias::Resultado r =
            garantias::Desativa(*DM->ADOConnection1, garantias::AgenteLogado(), id, j.msg);
    if (!r.ok) {
        Local->MSG_OK(r.mensagem, true);
        return;
    }
    RecarregaAposAcao();
    Local->MSG_OK(u"Solicitação Desativada com sucesso!"_s);
}

// --------------------------------------------------------- sale credit

void TfrmCadSolicitacaoGarantia::GerarCrditodeVenda1Click() {
    if (!ExigeRegistro()) return;
    if (QRY->FieldByName(u"cdVenda"_s).IsNull()) {
        Local->MSG_OK(u"Somente Solicitação de Venda pode Ser Aberta Aqui"_s, true);
        return;
    }
    if (!QRY->FieldByName(u"vlCredito"_s).IsNull()) {
        Local->MSG_OK(u"A venda Selecionada Já possui um Crédito Cadastrado!"_s, true);
        return;
    }
    const int id = SolicitacaoAtual();
    TfrmGerarCreditoGarantia f;
    f.Limites = garantias::Limites(*DM->ADOConnection1, id);
    if (Local->ShowModal(f) != mrOk) return;
    // The sale is read again where the credit is written: a credit given
    // since this list was read is refused there, not overwritten.
    const garantias::Resultado r =
            garantias::GeraCredito(*DM->ADOConnection1, garantias::AgenteLogado(), id, f.Valor(),
                                   f.Descricao(), Local->nmLogin);
    if (!r.ok) {
        Local->MSG_OK(u"Erro ao Gerar o Crédito"_s + u'\n' + r.mensagem.trimmed(), true);
        return;
    }
    Local->MSG_OK(u"Crédito Cadastrado com Sucesso"_s);
}

void TfrmCadSolicitacaoGarantia::CancelarCrditodeVenda1Click() {
    if (!ExigeRegistro()) return;
    if (QRY->FieldByName(u"cdVenda"_s).IsNull()) {
        Local->MSG_OK(u"Somente Solicitação de Venda pode Ser Aberta Aqui"_s);
        return;
    }
    if (QRY->FieldByName(u"vlCredito"_s).IsNull()) {
        Local->MSG_OK(u"A venda Selecionada NÃO possui um Crédito Cadastrado!"_s);
        return;
    }
    const garantias::Resultado r = garantias::CancelaCredito(
            *DM->ADOConnection1, garantias::AgenteLogado(), SolicitacaoAtual(), Local->nmLogin);
    if (!r.ok) {
        Local->MSG_OK(u"Erro ao Cancelar o Crédito"_s + u'\n' + r.mensagem, true);
        return;
    }
    Local->MSG_OK(u"Crédito Cancelado com Sucesso"_s);
}
