/*
 * Runs the screen where NF-e are listed, written, changed, copied and deleted, and ties its tabs
 * together. DefineOperacao is the hub: it sets Op, shows either the list or the data page and
 * enables the buttons to match. ChaveID names the note in hand, and the tabs read it and the CFOP
 * data through Cabecalho. An edit starts with a confirmed CFOP, which opens the parties, products
 * and configuration; saving checks them, gathers them in notaDoEditor and returns to the list.
 * LimpaTela zeroes ChaveID, so whoever needs it after a return to browsing must set it again.
 */
#include "ufrmNotaFiscal.h"
#include "NotaFiscalCabecalho.h"
#include "NotaFiscalConfig.h"
#include "NotaFiscalEmissoes.h"
#include "NotaFiscalItens.h"
#include "NotaFiscalPartes.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/DialogMessage.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/ui/NumericEdits.h"
#include "registrations/ufrmCadCFOP.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QAction* itemMenu(QMenu* m, const char* nome, const QString& texto) {
    QAction* a = m->addAction(texto);
    a->setObjectName(QLatin1String(nome));
    return a;
}

// What the tabs know of the note: the screen's state and its CFOP band.
class CabecalhoDaTela final : public TNotaFiscalCabecalho {
public:
    // Each answer is read from the screen at the moment of the call, so the tabs keep no copy that
    // could go stale. The answers on the parties go through pgcPartes and must not be asked for
    // before montaDados has created it.
    explicit CabecalhoDaTela(TfrmNotaFiscal& f) : TNotaFiscalCabecalho(f), m_f(f) {}
    int Nota() const override { return m_f.ChaveID; }
    bool Navegando() const override { return m_f.Op == TfrmNotaFiscal::rr; }
    bool Devolucao() const override { return m_f.flCFOPDevol; }
    // Key 1 is the one CarregaCFOP stores for "1 - SAÍDA"; an entry CFOP has key 0.
    bool Saida() const override { return TGeral::ChaveComboBox(m_f.cmbTipoMovimento) == 1; }
    int LojaEmitente() const override { return m_f.pgcPartes->idLojaO; }
    bool PartesInformadas() override { return m_f.pgcPartes->Informadas(); }
    const enotas::Configuracao& Gateway() const override { return m_f.Config; }

private:
    TfrmNotaFiscal& m_f;
};

} // namespace

TfrmNotaFiscal::TfrmNotaFiscal(QWidget* parent)
    : TfrmSimples(parent),
      Config(enotas::Configuracao::Instalacao()),
      m_qryCFOP(std::make_unique<db::Query>(DM->ADOConnection1)) {
    setObjectName(QStringLiteral("frmNotaFiscal"));
    setWindowTitle(QStringLiteral("Nota Fiscal Eletrônica"));
    resize(1200, 720);
    // Comes before montaLayout, because the tabs built there take *Cabecalho in their
    // constructors. The connections follow once every widget exists.
    Cabecalho = new CabecalhoDaTela(*this);
    montaLayout();
    conecta();
    ligaAbas();
    // From here on eventFilter may look at the widgets; until now it handed everything to the
    // base.
    m_pronto = true;
    // Opening: the CST list, the store filter with no store, an empty list,
    // the default freight and payment, browsing.
    tbsProdutos->MontaCSTIPI();
    tbsEmissoes->MontaFiltroLoja(0);
    tbsEmissoes->MontaEmissoes();
    tbsConfig->MontaModalidadeFrete(TNotaFiscalConfig::ModalidadeFretePadrao);
    tbsConfig->MontaFormaPagamento(TNotaFiscalConfig::FormaPagamentoPadrao);
    // Last, since it clears the data page and needs all the tabs to be there.
    DefineOperacao(rr);
}

TfrmNotaFiscal::~TfrmNotaFiscal() = default;

// ------------------------------------------------------------------ layout

void TfrmNotaFiscal::montaLayout() {
    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("ToolBar1"));
    tbtNova = NovoBotaoBarra(barra, "tbtNova", QStringLiteral("&Nova NFe"));
    tbtAlterar = NovoBotaoBarra(barra, "tbtAlterar", QStringLiteral("&Alterar NFe"));
    tbtExcluir = NovoBotaoBarra(barra, "tbtExcluir", QStringLiteral("&Excluir NFe"));
    barra->addSeparator();
    tbtCancelar = NovoBotaoBarra(barra, "tbtCancelar", QStringLiteral("&Cancelar"));
    tbtGravar = NovoBotaoBarra(barra, "tbtGravar", QStringLiteral("&Gravar"));
    barra->addSeparator();
    tbtEnviar = NovoBotaoBarra(barra, "tbtEnviar", QStringLiteral("Enviar"));
    tbtConsultar = NovoBotaoBarra(barra, "tbtConsultar", QStringLiteral("Consultar"));
    tbtDANFE = NovoBotaoBarra(barra, "tbtDANFE", QStringLiteral("DANFE"));
    tbtCCe = NovoBotaoBarra(barra, "tbtCCe", QStringLiteral("CCe"));
    // The button is the menu's parent because setMenu does not take ownership.
    auto* popCCe = new QMenu(tbtCCe);
    mniNovaCarta = itemMenu(popCCe, "mniNovaCarta", QStringLiteral("Nova Carta de Correção"));
    popCCe->addSeparator();
    mniImprimirCarta =
            itemMenu(popCCe, "mniImprimirCarta", QStringLiteral("Imprimir Carta de Correção"));
    tbtCCe->setMenu(popCCe);
    // With InstantPopup a click only opens the menu, so conecta links the menu's actions and not
    // the button itself. The same goes for tbtOutros.
    tbtCCe->setPopupMode(QToolButton::InstantPopup);
    tbtCancelarNFe = NovoBotaoBarra(barra, "tbtCancelarNFe", QStringLiteral("Cancelar"));
    tbtInutilizar = NovoBotaoBarra(barra, "tbtInutilizar", QStringLiteral("&Inutilizar"));
    barra->addSeparator();
    tbtOutros = NovoBotaoBarra(barra, "tbtOutros", QStringLiteral("Outros"));
    auto* popOutros = new QMenu(tbtOutros);
    mniGerarMovimento = itemMenu(popOutros, "mniGerarMovimento", QStringLiteral("Gerar Movimento"));
    mniDuplicar = itemMenu(popOutros, "mniDuplicar", QStringLiteral("Duplicar Registro"));
    popOutros->addSeparator();
    mniInutilizarFaixa =
            itemMenu(popOutros, "mniInutilizarFaixa", QStringLiteral("Inutilizar Faixa"));
    tbtOutros->setMenu(popOutros);
    tbtOutros->setPopupMode(QToolButton::InstantPopup);
    // Kept in the layout, never shown: nothing of this screen uses them.
    btnPreverNFe = new QPushButton(QStringLiteral("Prever NFe"), this);
    btnPreverNFe->setObjectName(QStringLiteral("btnPreverNFe"));
    btnPreverXML = new QPushButton(QStringLiteral("Prever XML"), this);
    btnPreverXML->setObjectName(QStringLiteral("btnPreverXML"));
    btnVerificar = new QPushButton(QStringLiteral("Verificar"), this);
    btnVerificar->setObjectName(QStringLiteral("btnVerificar"));
    for (QPushButton* b : {btnPreverNFe, btnPreverXML, btnVerificar}) b->hide();

    pgcPrincipal = new QTabWidget(this);
    pgcPrincipal->setObjectName(QStringLiteral("pgcPrincipal"));
    pgcPrincipal->setTabPosition(QTabWidget::South);
    // The tab receives the toolbar's buttons, so the toolbar has to be built first. DefineOperacao
    // sets the state of these same buttons too.
    tbsEmissoes = new TNotaFiscalEmissoes(
            *Cabecalho, {tbtEnviar, tbtConsultar, tbtDANFE, tbtCCe, tbtCancelarNFe, tbtInutilizar},
            this);
    tbsDados = montaDados();
    pgcPrincipal->addTab(tbsEmissoes, QStringLiteral("Emissões"));
    pgcPrincipal->addTab(tbsDados, QStringLiteral("Dados NFe"));
    // Only the screen switches pages: clicks on the tabs are eaten.
    pgcPrincipal->tabBar()->installEventFilter(this);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(barra);
    lay->addWidget(pgcPrincipal, 1);
}

QWidget* TfrmNotaFiscal::montaDados() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("tbsDados"));
    pnlCabecalho = montaCabecalho();
    pnlCorpo = new QWidget(w);
    pnlCorpo->setObjectName(QStringLiteral("pnlCorpo"));
    pgcPartes = new TNotaFiscalPartes(*this, pnlCorpo);
    pgcNota = new QTabWidget(pnlCorpo);
    pgcNota->setObjectName(QStringLiteral("pgcNota"));
    tbsProdutos = new TNotaFiscalItens(*Cabecalho, pgcNota);
    tbsConfig = new TNotaFiscalConfig(*Cabecalho, pgcNota);
    // The written return type matters: without it the lambda would return a copy of the list, and
    // not the live one that tbsProdutos edits.
    tbsConfig->Itens = [this]() -> const nfe::ProdutosNota& { return tbsProdutos->ProdutosNota; };
    pgcNota->addTab(tbsProdutos, QStringLiteral("PRODUTOS"));
    pgcNota->addTab(tbsConfig, QStringLiteral("CONFIG. NFe"));

    auto* corpo = new QHBoxLayout(pnlCorpo);
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->addWidget(pgcPartes, 2);
    corpo->addWidget(pgcNota, 3);
    auto* lay = new QVBoxLayout(w);
    lay->addWidget(pnlCabecalho);
    lay->addWidget(pnlCorpo, 1);
    return w;
}

QWidget* TfrmNotaFiscal::montaCabecalho() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("pnlCabecalho"));
    edtCFOP = NovoEdit(w, "edtCFOP", QStringLiteral("CFOP"), 4);
    SomenteDigitos(edtCFOP);
    btnCFOP = NovoBotao(w, "btnCFOP", QStringLiteral("Localizar CFOP"), QStringLiteral("..."));
    cmbTipoMovimento = NovoCombo(w, "cmbTipoMovimento", QStringLiteral("TIPO MOVIMENTO"));
    // The user never picks here: CarregaCFOP fills this box and the sender's, and MontaCSOSN the
    // CSOSN one.
    cmbTipoMovimento->setEnabled(false);
    mmoDescricao = NovoCampo<QPlainTextEdit>(w, "mmoDescricao", QStringLiteral("DESCRIÇÃO"));
    mmoDescricao->setReadOnly(true);
    mmoDescricao->setMaximumHeight(50);
    cmbRemetente = NovoCombo(w, "cmbRemetente", QStringLiteral("REMETENTE "));
    cmbRemetente->setEnabled(false);
    cmbCSOSN = NovoCombo(w, "cmbCSOSN", QStringLiteral("CÓDIGO DE SITUAÇÃO DA OPERAÇÃO DO S. N."));
    cmbCSOSN->setEnabled(false);
    auto* g = new QGridLayout(w);
    Celula(g, 0, 0, QStringLiteral("CFOP"), ComBotao(edtCFOP, btnCFOP));
    Celula(g, 0, 1, QStringLiteral("TIPO MOVIMENTO"), cmbTipoMovimento);
    Celula(g, 0, 2, QStringLiteral("DESCRIÇÃO"), mmoDescricao);
    Celula(g, 0, 3, QStringLiteral("REMETENTE "), cmbRemetente);
    Celula(g, 0, 4, QStringLiteral("CÓDIGO DE SITUAÇÃO DA OPERAÇÃO DO S. N."), cmbCSOSN);
    g->setColumnStretch(2, 1);
    return w;
}

void TfrmNotaFiscal::conecta() {
    Liga(tbtNova, &QToolButton::clicked, [this] { tbtNovaClick(); });
    Liga(tbtAlterar, &QToolButton::clicked, [this] { tbtAlterarClick(); });
    Liga(tbtExcluir, &QToolButton::clicked, [this] { tbtExcluirClick(); });
    // Cancelling is just the return to browsing, whose LimpaTela drops what was typed.
    Liga(tbtCancelar, &QToolButton::clicked, [this] { DefineOperacao(rr); });
    Liga(tbtGravar, &QToolButton::clicked, [this] { tbtGravarClick(); });
    Liga(tbtEnviar, &QToolButton::clicked, [this] { tbsEmissoes->tbtEnviarClick(); });
    Liga(tbtConsultar, &QToolButton::clicked, [this] { tbsEmissoes->tbtConsultarClick(); });
    Liga(tbtDANFE, &QToolButton::clicked, [this] { tbsEmissoes->tbtDANFEClick(); });
    Liga(mniNovaCarta, &QAction::triggered, [this] { tbsEmissoes->mniNovaCartaClick(); });
    Liga(mniImprimirCarta, &QAction::triggered, [this] { tbsEmissoes->mniImprimirCartaClick(); });
    Liga(tbtCancelarNFe, &QToolButton::clicked, [this] { tbsEmissoes->tbtCancelarNFeClick(); });
    Liga(tbtInutilizar, &QToolButton::clicked, [this] { tbsEmissoes->tbtInutilizarClick(); });
    Liga(mniGerarMovimento, &QAction::triggered, [this] { tbsEmissoes->mniGerarMovimentoClick(); });
    Liga(mniDuplicar, &QAction::triggered, [this] { mniDuplicarClick(); });
    Liga(mniInutilizarFaixa, &QAction::triggered,
         [this] { tbsEmissoes->mniInutilizarFaixaClick(); });
    Liga(edtCFOP, &QLineEdit::textChanged, [this] { edtCFOPChange(); });
    // Reacts to the text whoever sets it: CarregaCFOP filling the memo enables the parties, and
    // edtCFOPChange or LimpaTela emptying it disables them.
    connect(mmoDescricao, &QPlainTextEdit::textChanged, this, [this] {
        // The operation memo rule: a CFOP shown enables the parties.
        if (!mmoDescricao->toPlainText().isEmpty()) {
            tmpCFOP = edtCFOP->text().trimmed();
            pgcPartes->setEnabled(true);
        } else {
            pgcPartes->setEnabled(false);
        }
    });
    Liga(btnCFOP, &QToolButton::clicked, [this] { btnCFOPClick(); });
    edtCFOP->setProperty("EnterAsTab", false);
    // Enter in this field confirms the CFOP, which eventFilter handles.
    edtCFOP->installEventFilter(this);
}

// What one tab changed, the others follow.
void TfrmNotaFiscal::ligaAbas() {
    Liga(tbsEmissoes, &TNotaFiscalEmissoes::NotaEscolhida, [this](int idNFe) {
        // The order counts: DefineOperacao clears ChaveID through LimpaTela, so the chosen note is
        // stored after it.
        if (Op != rr) DefineOperacao(rr);
        ChaveID = idNFe;
    });
    Liga(tbsEmissoes, &TNotaFiscalEmissoes::FaixaInutilizada, [this] { DefineOperacao(rr); });
    Liga(tbsEmissoes, &TNotaFiscalEmissoes::MovimentoGerado, [this] {
        // Only while browsing, so that the product list of a note being edited is left alone.
        if (Op == rr) tbsProdutos->lsvProdutos->clear();
    });
    Liga(pgcPartes, &TNotaFiscalPartes::EmitenteMudou, [this] { tbsProdutos->Limpa(); });
    Liga(pgcPartes, &TNotaFiscalPartes::RegimeDestinatario,
         [this](int cdCRT) { MontaCSOSN(cdCRT); });
    Liga(pgcPartes, &TNotaFiscalPartes::DestinatarioEscolhido, [this] {
        pgcNota->setCurrentWidget(tbsProdutos);
        tbsProdutos->edtCodigo->setFocus();
    });
    Liga(tbsProdutos, &TNotaFiscalItens::ItensMudaram, [this] { tbsConfig->FreteDaDevolucao(); });
    // Fires only when the page really changes, also when DefineOperacao goes back to page 0.
    // Leaving the configuration brings the parties back to the emitter's page.
    Liga(pgcNota, &QTabWidget::currentChanged, [this] {
        if (pgcNota->currentWidget() == tbsConfig)
            tbsConfig->AoMostrar();
        else
            pgcPartes->setCurrentWidget(pgcPartes->tbsEmitente);
    });
}

bool TfrmNotaFiscal::eventFilter(QObject* watched, QEvent* event) {
    // A filter can be called while the constructor is still building, when pgcPrincipal and
    // edtCFOP may not be set yet.
    if (!m_pronto) return TfrmSimples::eventFilter(watched, event);
    // The wheel is included because a QTabBar changes page on it too. setCurrentWidget in
    // DefineOperacao is a call and not an event, so it still works.
    if (watched == pgcPrincipal->tabBar() &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::Wheel))
        return true;
    if (watched == edtCFOP && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the keypad. The key is eaten even when
        // edtCFOPEnter does nothing, for instance with three digits typed.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Evento([this] { edtCFOPEnter(); });
            return true;
        }
    }
    return TfrmSimples::eventFilter(watched, event);
}

void TfrmNotaFiscal::FormKeyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) {
        e->accept();
        tbsEmissoes->MontaEmissoes();
        return;
    }
    TfrmSimples::FormKeyDown(e);
}

// ------------------------------------------------------------------ the list

QStringList TfrmNotaFiscal::OpcoesDeBusca() const { return tbsEmissoes->OpcoesDeBusca(); }
// Searching this screen means searching the list of notes, so the three methods only pass the call
// on to that tab.
void TfrmNotaFiscal::Busca(int opcao, const QString& texto) { tbsEmissoes->Busca(opcao, texto); }
int TfrmNotaFiscal::Encontrados() const { return tbsEmissoes->Encontrados(); }

bool TfrmNotaFiscal::EmiteNotaVenda(int idNFe, int idLoja) {
    // Set before the call, so that Cabecalho->Nota() already names this note while the tab works
    // on it.
    ChaveID = idNFe;
    return tbsEmissoes->EmiteNotaVenda(idNFe, idLoja);
}

// ------------------------------------------------------------------ states

void TfrmNotaFiscal::DefineOperacao(TOperacaoNota op) {
    // Op goes first: the page changes below can signal the tabs, and Navegando() must already give
    // them the new state.
    Op = op;
    pgcPartes->setCurrentIndex(0);
    pgcNota->setCurrentIndex(0);
    for (QToolButton* b :
         {tbtExcluir, tbtEnviar, tbtConsultar, tbtDANFE, tbtCCe, tbtCancelarNFe, tbtInutilizar}) {
        b->setVisible(true);
        // These buttons act on a listed note, so they work only in rr; in dd, as in ii and uu,
        // they stay visible but disabled.
        b->setEnabled(op == rr);
    }
    // These three follow the operation rights that Local reports, whatever op is.
    mniGerarMovimento->setEnabled(Local->PossuiOperacao(TNotaFiscalEmissoes::OpGerarMovimento));
    mniDuplicar->setEnabled(Local->PossuiOperacao(OpDuplicar));
    mniInutilizarFaixa->setEnabled(Local->PossuiOperacao(TNotaFiscalEmissoes::OpInutilizarFaixa));
    switch (op) {
    case ii:
    case uu:
        // The page must be enabled before edtCFOP->setFocus() below, as a disabled widget does not
        // take the focus. Nothing is cleared here: the fields are empty from the LimpaTela of the
        // browsing state before.
        tbsDados->setEnabled(true);
        pgcPrincipal->setCurrentWidget(tbsDados);
        edtCFOP->setStyleSheet(QString());
        // The body stays closed until a CFOP is confirmed; for uu, CarregaNota opens it again, so
        // it has to run after this line.
        habilitaCorpo(false);
        tbtCancelar->setEnabled(true);
        tbtGravar->setEnabled(true);
        tbtNova->setEnabled(false);
        tbtAlterar->setEnabled(false);
        edtCFOP->setFocus();
        // Loads whatever ChaveID holds, so the caller sets it before asking for uu.
        if (op == uu) CarregaNota(ChaveID);
        break;
    case rr:
    case dd:
        LimpaTela();
        tbsDados->setEnabled(false);
        pgcPrincipal->setCurrentWidget(tbsEmissoes);
        // LimpaTela has just zeroed ChaveID, so it is taken again from the selected row. With no
        // selection it stays 0.
        if (TNotaFiscalEmissoes::Linha l;
            tbsEmissoes->TemSelecao() && tbsEmissoes->linhaSelecionada(l))
            ChaveID = l.idNFe;
        tbtNova->setEnabled(true);
        tbtAlterar->setEnabled(true);
        break;
    }
}

// pnlCorpo holds the parties, the products and the configuration. The CFOP band lies outside it
// and stays usable when the body is closed.
void TfrmNotaFiscal::habilitaCorpo(bool sim) { pnlCorpo->setEnabled(sim); }

void TfrmNotaFiscal::LimpaTela() {
    ChaveID = 0;
    idCFOP = 0;
    tbsProdutos->LimpaItem();
    tbsProdutos->ProdutosNota.limpa();
    {
        // With its signals on, clearing the field would run edtCFOPChange in the middle of this
        // method; the lines around do the same work. The block ends with the braces.
        const QSignalBlocker b(edtCFOP);
        edtCFOP->clear();
    }
    tmpCFOP.clear();
    mmoDescricao->clear();
    cmbTipoMovimento->clear();
    cmbRemetente->clear();
    cmbCSOSN->clear();
    pgcPartes->Limpa();
    tbsConfig->Limpa();
    // The list and the totals are redone only now, after ProdutosNota and the configuration have
    // been emptied.
    tbsProdutos->MontaListaProdutos();
    tbsConfig->CalculaTotais();
    habilitaCorpo(false);
    tbtCancelar->setEnabled(false);
    tbtGravar->setEnabled(false);
}

void TfrmNotaFiscal::tbtNovaClick() {
    DefineOperacao(ii);
    tbsProdutos->cmbModalidadeST->setCurrentIndex(0);
}

void TfrmNotaFiscal::tbtAlterarClick() {
    TNotaFiscalEmissoes::Linha l;
    if (!tbsEmissoes->TemSelecao())
        return void(Local->MSG_OK(QStringLiteral("Nenhuma NFe selecionada!")));
    // TemSelecao was checked above, so the result is not looked at again; l is used for the
    // situation and the id.
    tbsEmissoes->linhaSelecionada(l);
    if (l.idSituacao != 0)
        return void(Local->MSG_OK(QStringLiteral("Só é possível Alterar NFe não enviadas!")));
    // Must come before DefineOperacao(uu), which loads the note ChaveID names.
    ChaveID = l.idNFe;
    DefineOperacao(uu);
    tbsProdutos->cmbModalidadeST->setCurrentIndex(0);
}

// ------------------------------------------------------------------ CFOP

void TfrmNotaFiscal::edtCFOPChange() {
    // tmpCFOP is the last confirmed code. With 5102 confirmed, deleting the 2 leaves 510, which
    // differs: the id, type and description go, and the emptied memo disables the parties. Typing
    // the 2 again does not bring them back, since tmpCFOP is now empty; the code has to be
    // confirmed anew.
    if (edtCFOP->text().trimmed() == tmpCFOP) return;
    idCFOP = 0;
    tmpCFOP.clear();
    mmoDescricao->clear();
    cmbTipoMovimento->clear();
    cmbRemetente->setCurrentIndex(-1);
}

void TfrmNotaFiscal::edtCFOPEnter() {
    // Only a complete code of four characters is looked up; a shorter one is ignored without a
    // message. While flBusca is set, btnCFOPClick is putting the code in and loads it itself.
    if (flBusca || edtCFOP->text().trimmed().size() != 4) return;
    if (!CarregaCFOP()) return;
    habilitaCorpo(true);
    pgcPartes->setCurrentWidget(pgcPartes->tbsEmitente);
    pgcPartes->Emitente.edtCodigo->setFocus();
}

void TfrmNotaFiscal::btnCFOPClick() {
    TfrmCadCFOP form(this);
    if (!nfe::EscolheNoCadastro(form, true)) return;
    // The pick confirms the code as Enter does: its type, return flag and
    // sender come with it.
    flBusca = true;
    edtCFOP->setText(form.QRY->FieldByName(QStringLiteral("cdCFOP")).AsString().trimmed());
    flBusca = false;
    // The code is read again under this query's own flDesativado = 0 condition, so a pick that it
    // does not find will not open the body.
    if (!CarregaCFOP()) return;
    habilitaCorpo(true);
}

bool TfrmNotaFiscal::CarregaCFOP() {
    const QString codigo = edtCFOP->text().trimmed();
    // The query is a member and stays open after the return: MontaCSOSN later reads the CSOSN
    // columns of this same row, once the recipient's regime is known.
    db::Query& q = *m_qryCFOP;
    q.Close();
    q.Parameters.Clear();
    // The sender is an inner join, so a CFOP without one counts as not found. The three CSOSN are
    // left joins and may be missing; S2 comes from idCSOSNPJ and S3 from idCSOSNPF.
    q.SQL.setText(QStringLiteral(
            "SELECT C.idCFOP, C.cdCFOP, C.dsCFOP, C.flEntrada, C.flDesativado, C.flDevolucao, "
            "R.idRemetenteCFOP, R.cdRemetenteCFOP, "
            "R.dsRemetenteCFOP, S1.idCSOSN AS idCSOSN1, S1.cdCSOSN || ' - ' || S1.dsCSOSN AS "
            "dsCSOSN1, "
            "S2.idCSOSN AS idCSOSN2, S2.cdCSOSN || ' - ' || S2.dsCSOSN AS dsCSOSN2, "
            "S3.idCSOSN AS idCSOSN3, S3.cdCSOSN || ' - ' || S3.dsCSOSN AS dsCSOSN3 "
            "FROM fisCFOP C INNER JOIN fisRemetenteCFOP R ON R.idRemetenteCFOP = C.idRemetenteCFOP "
            "LEFT JOIN fisCSOSN S1 ON S1.idCSOSN = C.idCSOSNPJSN LEFT JOIN fisCSOSN S2 ON "
            "S2.idCSOSN = C.idCSOSNPJ "
            "LEFT JOIN fisCSOSN S3 ON S3.idCSOSN = C.idCSOSNPF WHERE C.cdCFOP = :cd AND "
            "C.flDesativado = 0"));
    q.ParamByName(QStringLiteral("cd")).Value = codigo;
    Local->AbreConexao(q);
    if (q.IsEmpty()) {
        Local->MSG_OK(QStringLiteral("Não foi possível localizar o CFOP: ") + codigo +
                      QStringLiteral("\r\rVerifique se o mesmo encontra-se habilitado."));
        return false;
    }
    idCFOP = q.FieldByName(QStringLiteral("idCFOP")).AsInteger();
    tmpCFOP = codigo;
    // Filling the memo fires its textChanged handler, which enables the parties.
    mmoDescricao->setPlainText(q.FieldByName(QStringLiteral("dsCFOP")).AsString().trimmed());
    flCFOPDevol = q.FieldByName(QStringLiteral("flDevolucao")).AsBoolean();
    const bool entrada = q.FieldByName(QStringLiteral("flEntrada")).AsBoolean();
    cmbTipoMovimento->clear();
    // The key, not the text, is what Saida() and notaDoEditor read: flEntrada true stores 0, and
    // false stores 1, an outgoing note.
    cmbTipoMovimento->addItem(entrada ? QStringLiteral("0 - ENTRADA") : QStringLiteral("1 - SAÍDA"),
                              entrada ? 0 : 1);
    cmbTipoMovimento->setCurrentIndex(0);
    // AplicaCFOP gets no argument. What it may ask Cabecalho, whether this is a return and whether
    // it goes out, rests on flCFOPDevol and cmbTipoMovimento, so both are set above.
    tbsConfig->AplicaCFOP();
    cmbRemetente->clear();
    cmbRemetente->addItem(q.FieldByName(QStringLiteral("dsRemetenteCFOP")).AsString().trimmed(),
                          q.FieldByName(QStringLiteral("cdRemetenteCFOP")).AsInteger());
    cmbRemetente->setCurrentIndex(0);
    return true;
}

void TfrmNotaFiscal::MontaCSOSN(int cdCRT) {
    db::Query& q = *m_qryCFOP;
    // Works on the row CarregaCFOP left open; with no CFOP loaded there is nothing to choose from
    // and the box stays as it is.
    if (!q.Active() || q.IsEmpty()) return;
    const char* id = nullptr;
    const char* ds = nullptr;
    // Regimes 1 to 3 take the CFOP's S2 pair and 4 takes S3: cdCRT 2 shows dsCSOSN2 with idCSOSN2
    // as its key. Other values leave the box untouched.
    if (cdCRT >= 1 && cdCRT <= 3) {
        id = "idCSOSN2";
        ds = "dsCSOSN2";
    } else if (cdCRT == 4) {
        id = "idCSOSN3";
        ds = "dsCSOSN3";
    } else {
        return;
    }
    cmbCSOSN->clear();
    if (!q.FieldByName(QLatin1String(id)).IsNull())
        cmbCSOSN->addItem(q.FieldByName(QLatin1String(ds)).AsString().trimmed(),
                          q.FieldByName(QLatin1String(id)).AsInteger());
    // A CFOP without a CSOSN for this regime leaves the box empty, with index -1.
    cmbCSOSN->setCurrentIndex(cmbCSOSN->count() > 0 ? 0 : -1);
}

// ------------------------------------------------------------------ load

void TfrmNotaFiscal::CarregaNota(int idNFe) {
    // A query of its own, because CarregaCFOP reuses m_qryCFOP halfway through while the fields of
    // this one are still to be read.
    db::Query q(DM->ADOConnection1);
    // MIN(idLoja) keeps a company with several stores from repeating the note. The recipient is
    // tested as a store first, then as a supplier, then as a plain person: one that is both store
    // and supplier gives TipoDestino 0 and the store's code.
    q.SQL.setText(QStringLiteral(
            "SELECT NF.idNFe, NF.cdNFE, NF.dtEmissao, C.cdCFOP, NF.idTipoForma, "
            "NF.idModalidadeFrete, NF.dsInfAdicionais, "
            "LE.cdLoja, CASE WHEN LD.idLoja IS NOT NULL THEN LD.cdLoja WHEN F.idPessoa IS NOT NULL "
            "THEN F.cdFornecedor ELSE P.cdPessoa END "
            "AS cdDestinatario, CASE WHEN LD.idLoja IS NOT NULL THEN 0 WHEN F.idPessoa IS NOT NULL "
            "THEN 2 ELSE 1 END AS TipoDestino, "
            "P.flPessoaFisica, NF.vlFrete, NF.vlOutrosCustos, COALESCE(DR.cdTipo, 0) AS cdTipo, "
            "DR.chDoc, DR.vlCreditoGerado "
            "FROM fisNotaFiscalEletronica NF "
            "INNER JOIN fisCFOP C ON C.idCFOP = NF.idCFOP "
            "LEFT JOIN tbgLoja LE ON LE.idLoja = (SELECT MIN(L.idLoja) FROM tbgLoja L WHERE "
            "L.idPessoaJuridica = NF.idEmitente) "
            "LEFT JOIN tbgLoja LD ON LD.idLoja = (SELECT MIN(L.idLoja) FROM tbgLoja L WHERE "
            "L.idPessoaJuridica = NF.idDestinatario) "
            "LEFT JOIN tbgPessoa P ON P.idPessoa = NF.idDestinatario "
            "LEFT JOIN estFornecedor F ON F.idPessoa = P.idPessoa "
            "LEFT JOIN vwDocReferenciadoNFe DR ON DR.idNFe = NF.idNFe WHERE NF.idNFe = :n"));
    q.ParamByName(QStringLiteral("n")).Value = idNFe;
    Local->AbreConexao(q);
    if (q.IsEmpty()) return;
    edtCFOP->setText(q.FieldByName(QStringLiteral("cdCFOP")).AsString().trimmed());
    // The result is not tested: if the CFOP is no longer found, the rest of the note is still
    // shown, but idCFOP stays 0 and validaNota refuses to save until a CFOP is confirmed.
    CarregaCFOP();
    habilitaCorpo(true);
    auto campo = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
    // The parties go before the items: an EmitenteMudou from pgcPartes runs tbsProdutos->Limpa(),
    // which must not come after the items are loaded.
    pgcPartes->Mostra(campo("cdLoja").AsString(), campo("cdDestinatario").AsString(),
                      campo("TipoDestino").AsInteger(), campo("flPessoaFisica").AsBoolean());
    tbsConfig->Mostra(campo("vlFrete").AsFloat(), campo("dsInfAdicionais").AsString());
    ChaveID = idNFe;
    tbsProdutos->Mostra(nfe::LeNota(idNFe).itens);
    tbsConfig->CalculaTotais();
    tbsConfig->MostraPagamento(campo("idModalidadeFrete").AsInteger(),
                               campo("idTipoForma").AsInteger(), campo("chDoc").AsString(),
                               campo("vlCreditoGerado").AsFloat());
    // A note with an issue date can be looked at but not saved: with Op back at rr, tbtGravarClick
    // refuses it.
    Op = q.FieldByName(QStringLiteral("dtEmissao")).IsNull() ? uu : rr;
}

// ------------------------------------------------------------------ save

nfe::NotaNFe TfrmNotaFiscal::notaDoEditor() const {
    nfe::NotaNFe n;
    // ChaveID may still name the note selected in the list when a new one is started, so ii sends
    // 0. The id that GravaNota returns then becomes ChaveID.
    n.idNFe = Op == ii ? 0 : ChaveID;
    n.idCFOP = idCFOP;
    n.flDevolucao = flCFOPDevol;
    n.dsOperacao = mmoDescricao->toPlainText();
    n.idEmitente = pgcPartes->idEmitente;
    n.idDestinatario = pgcPartes->idDestinatario;
    n.flSaida = TGeral::ChaveComboBox(cmbTipoMovimento) == 1;
    n.idTransportadora = idTransportadora;
    tbsConfig->PreencheNota(n);
    n.itens = tbsProdutos->ProdutosNota;
    return n;
}

bool TfrmNotaFiscal::validaNota() {
    // The checks stop at the first refusal, in the order CFOP, parties, products, configuration.
    // idCFOP is also 0 when a code was typed but not confirmed, so digits in the field are not
    // enough.
    if (idCFOP == 0) {
        RecusaCampo(QStringLiteral("Informe o CFOP da nota!"), edtCFOP);
        return false;
    }
    if (!pgcPartes->Valida()) return false;
    if (tbsProdutos->ProdutosNota.isEmpty()) {
        RecusaCampo(QStringLiteral("Informe os produtos da nota!"), tbsProdutos->edtCodigo);
        return false;
    }
    return tbsConfig->Valida();
}

void TfrmNotaFiscal::tbtGravarClick() {
    if (!validaNota()) return;
    if (Op == ii || Op == uu) {
        const bool novo = Op == ii;
        // Worked out once more before notaDoEditor gathers the values of the tabs.
        tbsConfig->CalculaTotais();
        try {
            TDialogMessage::ShowWaitMessage(QStringLiteral("Gravando NFe ..."), [&] {
                ChaveID = nfe::GravaNota(notaDoEditor(), Local->idUsuario);
            });
            Local->MSG_OK(novo ? QStringLiteral("Registro gravado com sucesso!")
                               : QStringLiteral("Registro alterado com sucesso!"));
        } catch (const EAbort&) {
            // EAbort is passed on and not reported as a failed save; its handler has to stand
            // before the general one.
            throw;
        } catch (const std::exception&) {
            Local->MSG_OK(QStringLiteral("Aconteceu um erro!\r\rNão foi possível gerar a nota "
                                         "fiscal, tente novamente."),
                          true);
        }
    } else {
        Local->MSG_OK(QStringLiteral("Não é possível alterar essa nota!"));
    }
    aposAcao();
}

// After a save or a copy: the emitter's store selected, only the note listed, browsing.
void TfrmNotaFiscal::aposAcao() {
    // Both values are copied first because DefineOperacao(rr) clears ChaveID and the parties; the
    // note is put back at the end.
    const int nota = ChaveID;
    const int loja = pgcPartes->idLojaO;
    tbsEmissoes->MontaFiltroLoja(loja);
    tbsEmissoes->MontaEmissoes(nota);
    DefineOperacao(rr);
    ChaveID = nota;
}

void TfrmNotaFiscal::tbtExcluirClick() {
    TNotaFiscalEmissoes::Linha l;
    if (!tbsEmissoes->TemSelecao())
        return void(Local->MSG_OK(QStringLiteral("Nenhuma NFe selecionada!")));
    tbsEmissoes->linhaSelecionada(l);
    // Only situation 0, a note not yet sent, can be deleted, the same condition as for changing
    // one.
    if (l.idSituacao != 0)
        return void(Local->MSG_OK(QStringLiteral("A NFe selecionada não pode ser excluída!")));
    if (Local->MSG_SIM_NAO(
                QStringLiteral("tem certeza que deseja apagar o registro selecionado ?")) != mrYes)
        return;
    // A refusal by ExcluiNota and an exception both end as false and give the same message; the
    // list is read again only after a deletion.
    bool ok = false;
    try {
        ok = nfe::ExcluiNota(l.idNFe);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok)
        tbsEmissoes->MontaEmissoes();
    else
        Local->MSG_OK(QStringLiteral("Não foi possível excluir!"), true);
}

void TfrmNotaFiscal::mniDuplicarClick() {
    TNotaFiscalEmissoes::Linha l;
    if (!tbsEmissoes->linhaSelecionada(l)) return;
    // The copy is written whole (header, items, referenced document) or not at all.
    ChaveID = l.idNFe;
    // Loads the source note into the editor, though nobody edits it: this fills pgcPartes, whose
    // idLojaO aposAcao needs to select the emitter's store.
    DefineOperacao(uu);
    try {
        // ChaveID now names the copy, so aposAcao lists the copy; if this throws, the handler puts
        // the source back and that one is listed.
        ChaveID = nfe::DuplicaNota(l.idNFe, Local->idUsuario);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("Não foi possível duplicar a NFe:\r\r") +
                              ivelo::exceptionMessage(e),
                      true);
        ChaveID = l.idNFe;
    }
    aposAcao();
}
