/*
 * Builds the sale form with its list, header panel, data page and tabs, and carries a sale through
 * browsing, inserting, editing, saving and deleting. The row under the list cursor is the source
 * of a shown sale: SetFields copies it to the controls, while DadosDaLinha and VendaDaLista hand
 * it to the tabs and menu actions. The tabs share one header object, Cabecalho, whose signals
 * refresh the total, products and invoices after a change. A save validates first, then fills the
 * insert or update procedure through parametros, and finally reloads the controls from the row.
 * ChaveID and the mode in Op decide which of these paths and buttons are open.
 */
#include "ufrmVendaProdutos.h"
#include "LinhaVenda.h"
#include "ListaVendas.h"
#include "SolicitacoesLentesVenda.h"
#include "VendaAcoes.h"
#include "VendaCliente.h"
#include "VendaFaturamentoAba.h"
#include "VendaNotaFiscal.h"
#include "VendaOutrosAba.h"
#include "VendaPagamentosAba.h"
#include "VendaProdutosAba.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/EAbort.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Regional.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a bold value label that reads N/D until a sale fills it. LimpaCabecalho puts the same text
// back, so both places must agree on it.
QLabel* NovoValor(QWidget* pai, const char* nome) {
    auto* l = new QLabel(QStringLiteral("N/D"), pai);
    l->setObjectName(QLatin1String(nome));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// What the tabs know of the sale: the form's list row and state.
class CabecalhoDoFormulario final : public TVendaCabecalho {
public:
    // Keeps a reference to the form, not a copy of the sale, so the tabs see the current row and
    // mode on each call. The form must outlive this object.
    explicit CabecalhoDoFormulario(TfrmVendaProdutos& f) : TVendaCabecalho(f), m_f(f) {}
    // Reads the list row anew on each call. A tab that needs the same sale over several steps
    // should keep the returned value, since the cursor may move in between.
    Venda Atual() const override { return m_f.DadosDaLinha(); }
    bool Navegando() const override { return m_f.Navegando(); }
    bool Correcao() const override { return m_f.flCorrecaoSolicitacao; }
    QDate DataVenda() const override { return m_f.dedtVenda->date(); }
    // The person type comes from the list row, not from cmbTipo, so a type picked during an edit
    // has no effect here until it is saved and the row reloaded.
    QString EmailCliente() const override { return m_f.pgcCliente->Email(Atual().flPessoaFisica); }

private:
    TfrmVendaProdutos& m_f;
};

} // namespace

// Sets up the procedures and searches first, then the shared objects, then the screen, and
// connects the events last, because ligaEventos uses widgets that montaTela creates.
TfrmVendaProdutos::TfrmVendaProdutos(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmVendaProdutos"));
    setWindowTitle(QStringLiteral("Venda de Produtos"));
    SPI.setProcedureName(QStringLiteral("SPItbgVenda"));
    SPU.setProcedureName(QStringLiteral("SPUtbgVenda"));
    SPD.setProcedureName(QStringLiteral("SPDtbgVenda"));
    Documento = true;
    QtdAbasFixas = 1;
    LinhasLista = 20;
    PGC->setTabText(PGC->indexOf(tbsLista), QStringLiteral("Lista"));
    PGC->setTabText(PGC->indexOf(tbsDados), QStringLiteral("&Detalhes"));

    // Every search text is bound; the code and the lens order match as typed.
    Localiza.Adiciona(QStringLiteral("Código"), [](const db::Dialect& d, const QString& p) {
        // The code is cast to text because the search matches it against a typed pattern with
        // LIKE.
        return d.likeAsTyped(d.castText(QStringLiteral("V.cdVenda")), p);
    });
    Localiza.Adiciona(QStringLiteral("Cliente"), QStringLiteral("P.nmPessoa"));
    Localiza.Adiciona(QStringLiteral("Favorecido"), QStringLiteral("V.nmFavorecido"));
    Localiza.Adiciona(QStringLiteral("CPF"), QStringLiteral("P.cdCPFCNPJ"));
    Localiza.Adiciona(QStringLiteral("Cód. Loja"), QStringLiteral("L.cdLoja"),
                      TipoLocaliza::Numero);
    Localiza.Adiciona(QStringLiteral("Vendedor"), QStringLiteral("U.nmUsuario"));
    Localiza.Adiciona(QStringLiteral("Nº da OS"), [](const db::Dialect& d, const QString& p) {
        // EXISTS keeps one list row per sale. A join to labOS would repeat a sale that has several
        // matching orders.
        return QStringLiteral("EXISTS (SELECT 1 FROM labOS OS WHERE OS.idVenda = V.idVenda AND ") +
               d.likeAsTyped(d.castText(QStringLiteral("OS.cdOS")), p) + QLatin1Char(')');
    });

    // One auxiliary query serves all the lookup combos and the credit notice, so each user must
    // finish with it before the next one starts.
    qryAux = new db::Query(DM->ADOConnection1, this);
    qryAux->setObjectName(QStringLiteral("qryAux"));
    // Must exist before montaTela runs: montaAbas dereferences it to build the tabs, and
    // ligaEventos connects to its signals.
    Cabecalho = new CabecalhoDoFormulario(*this);
    montaTela();
    ligaEventos();
    resize(1000, 540);
}

TfrmVendaProdutos::~TfrmVendaProdutos() = default;

// ------------------------------------------------------------------ layout

void TfrmVendaProdutos::montaTela() {
    // The bar comes first because montaAbas later appends the invoicing tab's actions to
    // popOpcoes, which montaBarra creates.
    montaBarra();
    montaCabecalho();
    montaDados();
    montaAbas();
    montaLegenda();
}

void TfrmVendaProdutos::montaBarra() {
    tbtOpcoes = new QToolButton(ToolBar1);
    tbtOpcoes->setObjectName(QStringLiteral("tbtOpcoes"));
    tbtOpcoes->setText(QStringLiteral("Opções"));
    tbtOpcoes->setPopupMode(QToolButton::InstantPopup);
    tbtOpcoes->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    popOpcoes = new QMenu(tbtOpcoes);
    popOpcoes->setObjectName(QStringLiteral("popOpcoes"));
    mniLinkGarantia = popOpcoes->addAction(QStringLiteral("Link Garantia - Cliente"));
    mniLinkGarantia->setObjectName(QStringLiteral("mniLinkGarantia"));
    mniImprimirFicha = popOpcoes->addAction(QStringLiteral("Imprimir Ficha Venda"));
    mniImprimirFicha->setObjectName(QStringLiteral("mniImprimirFicha"));
    vendas::InstalaNotaFiscalVenda(*this);
    tbtOpcoes->setMenu(popOpcoes);
    // QToolBar shows and hides an added widget through the action that addWidget returns. That
    // action is kept in actOpcoes, and calling setVisible on tbtOpcoes itself would not do the
    // job.
    actOpcoes = ToolBar1->addWidget(tbtOpcoes);
    actOpcoes->setObjectName(QStringLiteral("actOpcoes"));
    actOpcoes->setVisible(false);
    // Histories and the correction request of the sale on the list row.
    auto menuBarra = [this](const char* nome, const QString& texto) {
        // Each button gets an empty menu of its own as a child. The caller adds the entries
        // through menu() on the returned button.
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(nome));
        b->setText(texto);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMenu(new QMenu(b));
        ToolBar1->addWidget(b);
        return b;
    };
    tbtHistorico = menuBarra("tbtHistorico", QStringLiteral("H&istórico"));
    mniHistoricoVenda = tbtHistorico->menu()->addAction(QStringLiteral("Venda"));
    mniHistoricoVenda->setObjectName(QStringLiteral("mniHistoricoVenda"));
    mniHistoricoFatura = tbtHistorico->menu()->addAction(QStringLiteral("Fatura"));
    mniHistoricoFatura->setObjectName(QStringLiteral("mniHistoricoFatura"));
    tbtSolicitacao = menuBarra("tbtSolicitacao", QStringLiteral("Solicitação"));
    mniCorrecaoVenda = tbtSolicitacao->menu()->addAction(QStringLiteral("Correção de Venda"));
    mniCorrecaoVenda->setObjectName(QStringLiteral("mniCorrecaoVenda"));
}

void TfrmVendaProdutos::montaAbas() {
    tbsProduto = new TVendaProdutosAba(*Cabecalho);
    pgcDados->addTab(tbsProduto, QStringLiteral("Produtos"));
    TabSheet1 = new TVendaPagamentosAba(*Cabecalho);
    pgcDados->addTab(TabSheet1, QStringLiteral("Pagamento"));
    tbsFaturamento = new TVendaFaturamentoAba(*Cabecalho);
    pgcDados->addTab(tbsFaturamento, QStringLiteral("Faturamento"));
    tbsPedido = new QWidget;
    tbsPedido->setObjectName(QStringLiteral("tbsPedido"));
    fraSolicitacoes = new TSolicitacoesLentesVenda(tbsPedido);
    (new QVBoxLayout(tbsPedido))->addWidget(fraSolicitacoes);
    pgcDados->addTab(tbsPedido, QStringLiteral("Laboratório"));
    TabSheet2 = new TVendaOutrosAba(*Cabecalho);
    pgcDados->addTab(TabSheet2, QStringLiteral("Outros"));
    // The laboratory page starts hidden but stays in pgcDados, and SetFields still loads its
    // requests for each sale. It can therefore be shown later without being built again.
    pgcDados->setTabVisible(pgcDados->indexOf(tbsPedido), false);
    // These entries land below the ones montaBarra put in the menu. The tab keeps control of the
    // actions, and the menu only displays them.
    popOpcoes->addActions(tbsFaturamento->AcoesOpcoes());
}

void TfrmVendaProdutos::montaLegenda() {
    // The cast is unchecked, so this relies on the base form laying out tbsLista in a QVBoxLayout.
    // Position 2 also depends on what the base form has placed there before.
    static_cast<QVBoxLayout*>(tbsLista->layout())->insertWidget(2, vendas::NovaLegenda(tbsLista));
    // The model asks this function for extra cell data. Normal columns, other roles and a closed
    // query get an empty QVariant, so ImagemDaLinha is called only while QRY has rows to read
    // from.
    dbg->datasetModel()->decorator = [this](int row, int col, int role) -> QVariant {
        if (col >= 0 || role != Qt::DecorationRole || !QRY->Active()) return {};
        return vendas::ImagemDaLinha(*QRY, row);
    };
}

void TfrmVendaProdutos::montaCabecalho() {
    Panel1 = new QFrame(tbsDados);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(Panel1);
    g->setContentsMargins(6, 4, 6, 4);
    lblCodigo = NovoValor(Panel1, "lblCodigo");
    lblCliente = NovoValor(Panel1, "lblCliente");
    lblCPFCNPJ = NovoValor(Panel1, "lblCPFCNPJ");
    lblLoja = NovoValor(Panel1, "lblLoja");
    lblDtVenda = NovoValor(Panel1, "lblDtVenda");
    lblTotal = NovoValor(Panel1, "lblTotal");
    // Unlike the other labels, the total starts as a formatted zero with two decimals, and
    // LimpaCabecalho does not touch it.
    lblTotal->setText(regional::formatGrouped(0, 2));
    QFont grande = lblTotal->font();
    grande.setPointSize(grande.pointSize() + 6);
    lblTotal->setFont(grande);
    // The array order is the column order: code in column 0, customer in 1, up to the sale date in
    // 4. Moving the customer also means changing the setColumnStretch call below.
    const std::pair<QString, QLabel*> campos[] = {{QStringLiteral("CÓDIGO"), lblCodigo},
                                                  {QStringLiteral("CLIENTE"), lblCliente},
                                                  {QStringLiteral("CPF/CNPJ"), lblCPFCNPJ},
                                                  {QStringLiteral("LOJA"), lblLoja},
                                                  {QStringLiteral("DT. VENDA"), lblDtVenda}};
    int coluna = 0;
    for (const auto& [rotulo, valor] : campos) {
        g->addWidget(new QLabel(rotulo, Panel1), 0, coluna);
        g->addWidget(valor, 1, coluna);
        ++coluna;
    }
    // Room for a shop's name, a CNPJ and a date: only the customer's column stretches.
    const QFontMetrics m(lblCodigo->font());
    // Widths are measured on sample texts in the bold font of the values, so the columns don't
    // jump when another sale is shown. One label's metrics serve for all, since NovoValor gives
    // them the same font.
    lblCodigo->setMinimumWidth(m.horizontalAdvance(QStringLiteral("0000000")));
    lblCPFCNPJ->setMinimumWidth(m.horizontalAdvance(QStringLiteral("00.000.000/0000-00")));
    lblLoja->setMinimumWidth(m.horizontalAdvance(QStringLiteral("LOJA SHOPPING CENTRO")));
    lblDtVenda->setMinimumWidth(m.horizontalAdvance(QStringLiteral("00/00/0000")));
    g->setColumnStretch(1, 1);
    // After the loop coluna is 5, the first free column, and the total spans both rows there. A
    // field added to the array moves it along by itself.
    g->addWidget(lblTotal, 0, coluna, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    // Index 0 puts the panel above everything the base form placed on the page, so it stays
    // visible whichever inner tab is in front.
    static_cast<QVBoxLayout*>(tbsDados->layout())->insertWidget(0, Panel1);
}

// Creates the edit controls, places them in a grid and puts the customer's pages below.
// RetornaDados fills most of the combos later; only cmbTipo gets its items here.
void TfrmVendaProdutos::montaDados() {
    pgcDados->setTabText(0, QStringLiteral("Dados"));
    auto* raiz = new QVBoxLayout(tbsPrincipal);
    auto* cab = new QGridLayout;
    edtnnVenda = NovoEditLeitura(tbsPrincipal, "edtnnVenda", QStringLiteral("Código"), 10);
    edtnnVenda->setEnabled(false);
    cmbTipo = NovoCombo(tbsPrincipal, "cmbTipo", QStringLiteral("Tipo"));
    // The order of the two items carries meaning: index 0 is a natural person and index 1 a
    // company. SetFields, AplicaTipoCliente, ValidaGravacao and parametros all test the index, not
    // the text.
    cmbTipo->addItems({QStringLiteral("PESSOA FÍSICA"), QStringLiteral("PESSOA JURÍDICA")});
    dedtVenda = NovoCampo<QDateTimeEdit>(tbsPrincipal, "dedtVenda", QStringLiteral("Venda"));
    dedtVenda->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    dedtVenda->setCalendarPopup(true);
    cmbUnidade = NovoCombo(tbsPrincipal, "cmbUnidade", QStringLiteral("Unidade da Venda"));
    cmbConvenio = NovoCombo(tbsPrincipal, "cmbConvenio", QStringLiteral("Convênio"));
    cmbConsultor = NovoCombo(tbsPrincipal, "cmbConsultor", QStringLiteral("Vendedor Domiciliar"));
    cmbVendedor = NovoCombo(tbsPrincipal, "cmbVendedor", QStringLiteral("Consultor Optico"));
    cmbTipoVenda = NovoCombo(tbsPrincipal, "cmbTipoVenda", QStringLiteral("Tipo de Venda"));
    edtFavorecido =
            NovoEdit(tbsPrincipal, "edtFavorecido", QStringLiteral("Nome do favorecido"), 200);
    MaiusculasAoDigitar(edtFavorecido);
    cmbTipoPagamento = NovoCombo(tbsPrincipal, "cmbTipoPagamento", QStringLiteral("Tipo Cobrança"));
    edtStatusAdimplencia = NovoEditLeitura(tbsPrincipal, "edtStatusAdimplencia",
                                           QStringLiteral("Status Adimplência"), 20);
    edtStatusAdimplencia->setEnabled(false);
    Celula(cab, 0, 0, QStringLiteral("Código"), edtnnVenda);
    Celula(cab, 0, 1, QStringLiteral("Tipo"), cmbTipo);
    Celula(cab, 0, 2, QStringLiteral("Venda*"), dedtVenda);
    Celula(cab, 0, 3, QStringLiteral("Unidade da Venda"), cmbUnidade);
    Celula(cab, 0, 4, QStringLiteral("Convênio*"), cmbConvenio);
    // The lower rows hold three fields each, so two of them are widened to fill the five columns
    // of the first row: 2 + 2 + 1.
    Celula(cab, 2, 0, QStringLiteral("Vendedor Domiciliar"), cmbConsultor, 2);
    Celula(cab, 2, 2, QStringLiteral("Consultor Optico*"), cmbVendedor, 2);
    Celula(cab, 2, 4, QStringLiteral("Tipo de Venda"), cmbTipoVenda);
    Celula(cab, 4, 0, QStringLiteral("Nome do favorecido"), edtFavorecido, 2);
    Celula(cab, 4, 2, QStringLiteral("Tipo Cobrança"), cmbTipoPagamento, 2);
    Celula(cab, 4, 4, QStringLiteral("Status Adimplência"), edtStatusAdimplencia);
    raiz->addLayout(cab);
    pgcCliente = new TVendaCliente(*this, tbsPrincipal);
    // A callback instead of a stored flag, so the customer's pages get the mode as it is at the
    // moment they ask.
    pgcCliente->Incluindo = [this] { return Op == TOperacao::i; };
    raiz->addWidget(pgcCliente, 1);
}

// ------------------------------------------------------------------ events

void TfrmVendaProdutos::ligaEventos() {
    // Connects widgets and the shared header to the form's handlers. The menu actions call
    // VendaDaLista when they are triggered, so they act on the row selected then, not on the one
    // present when the form was built.
    Liga(pgcDados, &QTabWidget::currentChanged, [this] { pgcDadosChange(); });
    // Qt emits activated only when the user picks an item. Code that sets the index, such as
    // SetFields, has to call AplicaTipoCliente itself.
    Liga(cmbTipo, &QComboBox::activated, [this] { AplicaTipoCliente(); });
    Liga(mniLinkGarantia, &QAction::triggered,
         [this] { VendaAcoes::GeraLinkGarantia(VendaDaLista(), this); });
    Liga(mniImprimirFicha, &QAction::triggered,
         [this] { VendaAcoes::ImprimeFichaVenda(VendaDaLista(), this); });
    Liga(mniHistoricoVenda, &QAction::triggered,
         [this] { VendaAcoes::HistoricoVenda(VendaDaLista(), this); });
    // Besides the sale, this history needs the invoice selected on the invoicing tab, which is
    // also read at the moment of the click.
    Liga(mniHistoricoFatura, &QAction::triggered, [this] {
        VendaAcoes::HistoricoFatura(VendaDaLista(), tbsFaturamento->FaturaSelecionada(), this);
    });
    Liga(mniCorrecaoVenda, &QAction::triggered,
         [this] { VendaAcoes::CorrecaoVenda(VendaDaLista(), this); });
    // What one tab changed, the others and the header show.
    connect(Cabecalho, &TVendaCabecalho::TotaisMudaram, this, [this] {
        // The total is taken from the header object rather than from the list row, so it follows a
        // change made on a tab before the list is read again.
        lblTotal->setText(QStringLiteral("TOTAL . : ") +
                          linhavenda::Moeda(Cabecalho->Total().toDouble()));
    });
    Liga(Cabecalho, &TVendaCabecalho::ProdutosMudaram, [this] { tbsProduto->Monta(); });
    Liga(Cabecalho, &TVendaCabecalho::FaturasMudaram, [this] {
        // Buttons are refreshed as well as the invoice list, because the options button depends on
        // whether the sale has invoices.
        VerificaBotoes();
        tbsFaturamento->MontaFaturas();
    });
}

void TfrmVendaProdutos::FormShow() {
    TfrmCad_SPMestreDetalhe::FormShow();
    // The permission is read once per showing and kept. It lifts the retroactive limit for new
    // sales and unlocks the date when an existing sale is edited.
    PermissaoEspecial = Local->PossuiOperacao(OpDataRetroativa);
    TabSheet2->AjustaPermissoes();
}

void TfrmVendaProdutos::keyPressEvent(QKeyEvent* e) {
    // The customer's pages get the key first. When they use it the event is accepted and the base
    // form never sees it, so a shortcut there wins over one of the form.
    if (pgcCliente->MostraPaginaDaTecla(e->key())) return e->accept();
    TfrmCad_SPMestreDetalhe::keyPressEvent(e);
}

// Each tab reloads what it shows when it comes to the front.
void TfrmVendaProdutos::pgcDadosChange() {
    // Only the page in front is loaded. Every page but the products one also needs a row in the
    // list; tbsProduto is called even without rows and must cope with that itself.
    QWidget* atual = pgcDados->currentWidget();
    if (atual == tbsProduto) tbsProduto->AoMostrar();
    if (atual == TabSheet1 && TemRegistros()) TabSheet1->Monta();
    if (atual == tbsFaturamento && TemRegistros()) tbsFaturamento->MontaFaturas();
    if (atual == TabSheet2 && TemRegistros()) TabSheet2->Monta();
    if (atual == tbsPedido && TemRegistros()) MontaSolicitacoes();
    VerificaBotoes();
}

void TfrmVendaProdutos::tbsListaShow() {
    actOpcoes->setVisible(false);
    // Returns the cursor to the sale last worked on before the base class shows the list. A
    // ChaveID of 0 means no sale yet, and the cursor stays where it is.
    if (QRY->Active() && ChaveID > 0) QRY->Locate(QStringLiteral("idVenda"), ChaveID);
    TfrmCad_SPMestreDetalhe::tbsListaShow();
    VerificaBotoes();
}

void TfrmVendaProdutos::tbsDadosShow() {
    actOpcoes->setVisible(true);
    TfrmCad_SPMestreDetalhe::tbsDadosShow();
    VerificaBotoes();
    // A new sale's defaults are set last, so nothing the base class does while showing the page
    // can overwrite them.
    if (Op == TOperacao::i) IniciaInclusao();
}

void TfrmVendaProdutos::IniciaInclusao() {
    // The order matters: AplicaTipoCliente writes an empty document mask to the header,
    // LimpaCabecalho replaces it with N/D, and only then is the shop's name set, which
    // LimpaCabecalho would otherwise erase.
    AplicaTipoCliente();
    LimpaCabecalho();
    lblLoja->setText(Local->nmLoja);
    // A new sale belongs to the workstation's shop, so that shop's day limit applies. This
    // replaces the limit SetFields took from the sale shown before.
    QtdDiasRetroativo =
            Local->Volte(QStringLiteral(
                                 "SELECT QtdDiasRetroativoVenda FROM tbgLoja WHERE idLoja = :l"),
                         QStringLiteral("QtdDiasRetroativoVenda"),
                         Binds{{QStringLiteral("l"), Local->idLoja}}, 0)
                    .toInt();
    // An earlier edit by a user without the special permission may have left the date disabled, so
    // it is enabled again for the new sale.
    dedtVenda->setEnabled(true);
    vendas::FundoEditavel(dedtVenda, true);
    // The date starts from the server's clock, the same one ValidaGravacao compares it with, so a
    // wrong workstation clock does not matter.
    dedtVenda->setDateTime(Local->DataServidor());
    MontaUnidades(Local->idLoja, 0);
    TGeral::LocalizaItemComboBox(cmbConvenio, ConvenioPadrao);
    pgcCliente->LimpaCamposPessoa();
    pgcCliente->MontaAvalistas(ChaveID, 0, 0);
    edtStatusAdimplencia->clear();
    // The customer's document is released for a new sale. SetFields makes the opposite call when
    // an existing sale is shown.
    pgcCliente->LiberaDocumento(true);
    Foco();
}

// -------------------------------------------------------------------- list

void TfrmVendaProdutos::MontaQry(bool PreencherCampos) {
    // Lists the sales tied to the connected user through UL. When browsing without filling the
    // fields, the list is narrowed further to the workstation's shop. Sales with no coupon issued
    // sort first, then the latest invoiced, with the highest idVenda deciding ties.
    MontaLista(vendas::ConsultaLista(DM->ADOConnection1->dialect()), QStringLiteral("V.idVenda"),
               QStringLiteral("V.flCupomEmitido, V.dtFaturamento DESC, V.idVenda DESC"),
               PreencherCampos,
               Op == TOperacao::b && !PreencherCampos
                       ? QStringLiteral("UL.idPessoa = :idUsuario AND L.idLoja = :idLoja")
                       : QStringLiteral("UL.idPessoa = :idUsuario"));
    QRY->ParamByName(QStringLiteral("idUsuario")).Value = Local->idUsuario;
    // Must repeat the condition used for the filter above, because :idLoja is in the SQL only in
    // that case.
    if (Op == TOperacao::b && !PreencherCampos)
        QRY->ParamByName(QStringLiteral("idLoja")).Value = Local->idLoja;
}

void TfrmVendaProdutos::SetVisible() {
    // The old columns go first, so calling this again rebuilds the grid instead of adding every
    // column twice.
    dbg->clearColumns();
    TGeral::AdicionaColuna(QString(), QString(), 12, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("cdVenda"), QStringLiteral("Código"), 40, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("Data"), QStringLiteral("Data"), 70, taLeftJustify, dbg,
                           2);
    TGeral::AdicionaColuna(QStringLiteral("nmPessoa"), QStringLiteral("Cliente"), 275,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmLoja"), QStringLiteral("Loja"), 140, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("Cidade"), QStringLiteral("Cidade"), 100, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("vlFinal"), QStringLiteral("Total (R$)"), 60,
                           taRightJustify, dbg, 1);
    TGeral::AdicionaColuna(QStringLiteral("NomeEUsuario"), QStringLiteral("Vendedor"), 220,
                           taLeftJustify, dbg, 0);
}

// ----------------------------------------------------------------- lookups

void TfrmVendaProdutos::MontaUnidades(int idLoja, int idUnidade) {
    // Offers only the units of the given shop and selects idUnidade, with 0 for no choice. It must
    // run again whenever the shop changes, or the sale's unit would be missing from the list.
    MontaComboSQL(qryAux,
                  QStringLiteral("SELECT idUnidade, nmUnidade FROM tbgUnidade WHERE idLoja = :l "
                                 "ORDER BY nmUnidade"),
                  QStringLiteral("- UNIDADES -"), QStringLiteral("idUnidade"),
                  QStringLiteral("nmUnidade"), cmbUnidade, idUnidade,
                  Binds{{QStringLiteral("l"), idLoja}});
}

void TfrmVendaProdutos::RetornaDados() {
    // Loads the lookup combos that SetFields later positions by key. If they were not filled
    // first, LocalizaItemComboBox would have no items to find.
    AplicaTipoCliente();
    // Only users with the FuncaoConsultor function are offered here, while cmbVendedor further
    // down lists every user of the view.
    MontaComboSQL(
            qryAux,
            QStringLiteral(
                    "SELECT idUsuario, nmLogin || ' - ' || nmUsuario AS nmUsuario FROM vwUsuario "
                    "WHERE idFuncao = :f ORDER BY nmLogin"),
            QStringLiteral("- CONSULTORES OTP -"), QStringLiteral("idUsuario"),
            QStringLiteral("nmUsuario"), cmbConsultor, 0,
            Binds{{QStringLiteral("f"), FuncaoConsultor}});
    MontaUnidades(Local->idLoja, 0);
    MontaComboSQL(qryAux,
                  QStringLiteral(
                          "SELECT idTipoVenda, nmTipoVenda FROM tbgTipoVenda ORDER BY idTipoVenda"),
                  QStringLiteral("- TIPO DE VENDA -"), QStringLiteral("idTipoVenda"),
                  QStringLiteral("nmTipoVenda"), cmbTipoVenda);
    MontaComboSQL(qryAux,
                  QStringLiteral("SELECT idUsuario, nmLogin || ' - ' || nmUsuario AS nmUsuario "
                                 "FROM vwUsuario ORDER BY nmLogin"),
                  QStringLiteral("- VENDEDORES -"), QStringLiteral("idUsuario"),
                  QStringLiteral("nmUsuario"), cmbVendedor);
    // The trimmed name keeps its column name through the alias, since the combo reads the field by
    // that name. ConvenioPadrao is preselected, as IniciaInclusao does for each new sale.
    MontaComboSQL(qryAux,
                  QStringLiteral("SELECT idConvenio, TRIM(nmConvenio) AS nmConvenio FROM "
                                 "tbgConvenio ORDER BY nmConvenio"),
                  QString(), QStringLiteral("idConvenio"), QStringLiteral("nmConvenio"),
                  cmbConvenio, ConvenioPadrao);
    MontaComboSQL(qryAux,
                  QStringLiteral("SELECT idTipoCobranca, nmTipoCobranca FROM finTipoCobranca ORDER "
                                 "BY nmTipoCobranca"),
                  QStringLiteral("- SELECIONE O MODELO DE COBRANÇA -"),
                  QStringLiteral("idTipoCobranca"), QStringLiteral("nmTipoCobranca"),
                  cmbTipoPagamento);
}

// ----------------------------------------------------------------- showing

void TfrmVendaProdutos::LimpaCabecalho() {
    for (QLabel* l : {lblCodigo, lblCliente, lblCPFCNPJ, lblLoja, lblDtVenda})
        l->setText(QStringLiteral("N/D"));
}

void TfrmVendaProdutos::AplicaTipoCliente() {
    // An index of -1, when nothing is selected, counts as a natural person, just like index 0.
    // Only index 1 gives a company.
    const bool pf = cmbTipo->currentIndex() <= 0;
    pgcCliente->AplicaTipo(pf);
    // A sale shown puts its customer's document here afterwards.
    lblCPFCNPJ->setText(pf ? QStringLiteral("000.000.000-00")
                           : QStringLiteral("00.000.000/0000-00"));
}

void TfrmVendaProdutos::MontaDadosPessoa(int idPessoaChave) {
    pgcCliente->MontaDadosPessoa(idPessoaChave);
}

// Copies the list row to the header, the controls and the tabs. The keys are set first, because
// the calls further down use ChaveID and idPessoa to load related data.
void TfrmVendaProdutos::SetFields() {
    auto campo = [this](const char* nome) { return QRY->FieldByName(QLatin1String(nome)); };
    pgcCliente->setCurrentIndex(0);
    ChaveID = campo("idVenda").AsInteger();
    pgcCliente->idPessoa = campo("idPessoa").AsInteger();
    edtnnVenda->setText(campo("cdVenda").AsString());
    dedtVenda->setDateTime(campo("dtVenda").AsDateTime());
    QtdDiasRetroativo = campo("QtdDiasRetroativoVenda").AsInteger();
    lblCodigo->setText(campo("cdVenda").AsString());
    lblCliente->setText(campo("nmPessoa").AsString());
    lblDtVenda->setText(campo("dtVenda").AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    lblLoja->setText(campo("nmLoja").AsString());
    edtFavorecido->setText(campo("nmFavorecido").AsString());
    // The units are reloaded for the sale's own shop, which may differ from the workstation's shop
    // that RetornaDados used.
    MontaUnidades(campo("idLoja").AsInteger(), campo("idUnidade").AsInteger());
    edtStatusAdimplencia->setText(campo("nmStatusAdimplencia").AsString());
    pgcCliente->MostraNegativada(campo("flNegativada").AsBoolean());
    TGeral::LocalizaItemComboBox(cmbConvenio, campo("idConvenio").AsInteger());
    TGeral::LocalizaItemComboBox(cmbVendedor, campo("idVendedor").AsInteger());
    TGeral::LocalizaItemComboBox(cmbConsultor, campo("idConsultor").AsInteger());
    TGeral::LocalizaItemComboBox(cmbTipoVenda, campo("idTipoVenda").AsInteger());
    TGeral::LocalizaItemComboBox(cmbTipoPagamento, campo("idTipoCobranca").AsInteger());
    TabSheet2->MostraDocumento(campo("nmTipo").AsString(), campo("cdCupom").AsString(),
                               campo("chCupom").AsString());
    const bool fisica = campo("flPessoaFisica").AsBoolean();
    // The type must be set before AplicaTipoCliente reads it, and that call must come before the
    // document is written, since it puts a mask in the same label.
    cmbTipo->setCurrentIndex(fisica ? 0 : 1);
    AplicaTipoCliente();
    const QString documento = campo("cdCPFCNPJ").AsString().trimmed();
    lblCPFCNPJ->setText(fisica ? TGeral::FormataCPF(documento) : TGeral::FormataCNPJ(documento));
    pgcCliente->MontaDadosPessoa(pgcCliente->idPessoa);
    pgcCliente->MontaAvalistas(ChaveID, campo("idAvalista1").AsInteger(),
                               campo("idAvalista2").AsInteger());
    MontaSolicitacoes();
    VerificaBotoes();
    tbsProduto->Monta();
    TabSheet1->Monta();
    tbsFaturamento->MontaMenuFiscal();
    tbsFaturamento->MontaFaturas();
    // Runs once the controls and tabs above are filled, so it works with the complete sale and not
    // with a mix of two rows.
    GravaInformacoesJanela();
    pgcCliente->LiberaDocumento(false);
}

TVendaCabecalho::Venda TfrmVendaProdutos::DadosDaLinha() const {
    // With no row the caller gets an empty Venda instead of an error, so tabs can ask at any time.
    if (!TemRegistros()) return {};
    auto campo = [this](const char* nome) { return QRY->FieldByName(QLatin1String(nome)); };
    TVendaCabecalho::Venda v;
    v.idVenda = campo("idVenda").AsInteger();
    v.cdVenda = campo("cdVenda").AsString();
    v.idLoja = campo("idLoja").AsInteger();
    v.idUsuario = campo("idUsuario").AsInteger();
    v.idPessoa = campo("idPessoa").AsInteger();
    v.flPessoaFisica = campo("flPessoaFisica").AsBoolean();
    // A sale without an address has null here and is reported as 0. The fiscal note's idNFe below
    // follows the same rule.
    v.idLogradouro = campo("idLogradouro").IsNull() ? 0 : campo("idLogradouro").AsInteger();
    v.cdCEP = campo("cdCEP").AsString().trimmed();
    v.cdCPFCNPJ = campo("cdCPFCNPJ").AsString().trimmed();
    v.idNFe = campo("idNFe").IsNull() ? 0 : campo("idNFe").AsInteger();
    v.flENotas = campo("flENotas").AsBoolean();
    v.nmStatusAdimplencia = campo("nmStatusAdimplencia").AsString();
    return v;
}

bool TfrmVendaProdutos::Navegando() const {
    // True only while an existing sale is loaded and neither an insert nor an edit is under way.
    // The tabs get the same answer through Cabecalho.
    return ChaveID > 0 && Op == TOperacao::b && TemRegistros();
}

VendaAtual TfrmVendaProdutos::VendaDaLista() const {
    if (!TemRegistros()) return {};
    auto campo = [this](const char* nome) { return QRY->FieldByName(QLatin1String(nome)); };
    // The values are matched by position. The customer's two texts stand side by side and have the
    // same type, so swapping them would compile without any warning.
    return VendaAtual{campo("idVenda").AsInteger(), campo("cdVenda").AsString(),
                      campo("nmPessoa").AsString(), campo("Cliente").AsString(),
                      campo("idLoja").AsInteger()};
}

void TfrmVendaProdutos::MontaSolicitacoes() {
    // The frame takes its sale from this field, so it has to be set before the requests are
    // loaded. Without a row it receives an empty VendaAtual.
    fraSolicitacoes->Venda = VendaDaLista();
    fraSolicitacoes->MontaSolicitacoes();
}

void TfrmVendaProdutos::Foco() { cmbTipo->setFocus(); }

// ------------------------------------------------------------ buttons

void TfrmVendaProdutos::VerificaBotoes() {
    // Navegando is tested first, so TemFaturas is not called while editing or before a sale is
    // loaded.
    tbtOpcoes->setEnabled(Navegando() && vendas::TemFaturas(ChaveID));
    tbsFaturamento->VerificaBotoes();
    tbsProduto->VerificaBotoes();
}

// Adds nothing to the base class. The defaults of a new sale come from IniciaInclusao, once
// tbsDadosShow runs in insert mode.
void TfrmVendaProdutos::tbtIncluiClick() { TfrmCad_SPMestreDetalhe::tbtIncluiClick(); }

void TfrmVendaProdutos::tbtAlteraClick() {
    if (!ExigeRegistro()) return;
    // The key is taken from the row again, because the cursor may have moved since SetFields last
    // ran.
    ChaveID = QRY->FieldByName(QStringLiteral("idVenda")).AsInteger();
    // A sale that has a coupon can be edited in two cases: the form was opened for a correction
    // request, or the user holds OpAlterarFaturada. The coupon is looked up only when neither
    // applies.
    if (!flCorrecaoSolicitacao && !Local->PossuiOperacao(OpAlterarFaturada) &&
        !vendas::UltimoCupom(ChaveID).isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não é possível alterar uma venda já faturada!"));
        return;
    }
    TfrmCad_SPMestreDetalhe::tbtAlteraClick();
    // The base class may decline the edit. The controls below change only once the mode is really
    // update, otherwise browsing would be left with a disabled button.
    if (Op != TOperacao::u) return;
    tbtOpcoes->setEnabled(false);
    // Without the special permission the date of an existing sale is locked, with its background
    // changed to match. A new sale always has it open.
    dedtVenda->setEnabled(PermissaoEspecial);
    vendas::FundoEditavel(dedtVenda, PermissaoEspecial);
}

void TfrmVendaProdutos::tbtCancelaClick() {
    TfrmCad_SPMestreDetalhe::tbtCancelaClick();
    // The options button is hidden after the base class has run, because showing the data page on
    // the way would make it visible again.
    actOpcoes->setVisible(false);
}

void TfrmVendaProdutos::tbtExcluiClick() {
    if (!ExigeRegistro()) return;
    ChaveID = QRY->FieldByName(QStringLiteral("idVenda")).AsInteger();
    const Binds venda{{QStringLiteral("v"), ChaveID}};
    // Tells whether a table has at least one row for this sale; one row is enough, hence the
    // limit. A table name can't be a bound parameter, so it is put into the text, while the sale's
    // key stays bound.
    auto existe = [&](const QString& tabela) {
        // Table names are the code's own.
        return !Local->Volte(QStringLiteral("SELECT 1 AS x FROM %1 WHERE idVenda = :v")
                                             .arg(tabela) +
                                     db::Dialect::limit(1),
                             QStringLiteral("x"), venda)
                        .isNull();
    };
    QString recusa;
    // The checks stop at the first hit, so the user sees one reason at a time and later tables are
    // not queried. A sale with both invoices and products is refused for its invoices.
    if (vendas::TemFaturas(ChaveID))
        recusa = QStringLiteral("Existem faturas lançadas!");
    else if (existe(QStringLiteral("labOS")))
        recusa = QStringLiteral("Existem OS cadastradas!");
    else if (existe(QStringLiteral("tbgVendaProduto")))
        recusa = QStringLiteral("Existem produtos adicionados nesta venda!");
    else if (existe(QStringLiteral("fisCupomFiscal")))
        recusa = QStringLiteral("Existe um ou mais CFe para essa venda!");
    if (!recusa.isEmpty()) {
        Local->MSG_OK(recusa);
        return;
    }
    TfrmCad_SPMestreDetalhe::tbtExcluiClick();
}

// -------------------------------------------------------------------- save

bool TfrmVendaProdutos::ValidaGravacao() {
    // Today is asked now: a session opened yesterday must not take yesterday for today.
    const QDateTime agora = Local->DataServidor();
    const QDate data = dedtVenda->date();
    // The day limit covers new sales only. Edits need no such check, since tbtAlteraClick keeps
    // the date locked for users without PermissaoEspecial.
    if (Op == TOperacao::i && !PermissaoEspecial &&
        data.startOfDay() < agora.addDays(-QtdDiasRetroativo))
        return Recusa(QStringLiteral("Não é possível cadastrar uma venda com Data Retroativa Com "
                                     "Mais de %1 Dias!")
                              .arg(QtdDiasRetroativo),
                      dedtVenda);
    // Only the dates are compared, so a time later today passes: at 10:00 a sale marked 18:00
    // today is accepted and one for tomorrow is not. This holds for inserts and edits, whatever
    // the permission.
    if (data > agora.date())
        return Recusa(QStringLiteral("Não é possível cadastrar uma venda com data futura!"),
                      dedtVenda);
    // A pending debt blocks the sale only for a natural person; a company goes on to the next
    // checks.
    const bool pf = cmbTipo->currentIndex() == 0;
    if (pf && pgcCliente->flNegativada)
        return Recusa(QStringLiteral("Cliente com pendência financeira!"), pgcCliente->edtCPF,
                      true);
    if (TGeral::ChaveComboBox(cmbVendedor) == 0)
        return Recusa(QStringLiteral("Informe o consultor optico!"), cmbVendedor);
    // A required list never saves empty.
    if (TGeral::ChaveComboBox(cmbConvenio) <= 0)
        return Recusa(QStringLiteral("Informe o convênio!"), cmbConvenio);
    if (!pgcCliente->Valida(pf)) return false;
    // Comes last, so wrong data is reported before a lack of changes. An edit without changes is
    // cancelled, and false keeps the caller from writing it.
    if (Op == TOperacao::u && !ExistemAlteracoes()) {
        Local->MSG_OK(QStringLiteral("Não foram detectadas alterações no registro."));
        tbtCancelaClick();
        return false;
    }
    return true;
}

void TfrmVendaProdutos::parametros(db::StoredProc& sp) {
    // Returns a reference to the parameter's value, so the assignments below write straight into
    // the procedure. Returning a copy would compile but leave the parameters unset.
    auto p = [&sp](const char* nome) -> QVariant& {
        return sp.ParamByName(QLatin1String(nome)).Value;
    };
    auto nulo = [](const QVariant& v) { return TGeral::RetornaNulo(v); };
    // Insert and update share this list, so both procedures must accept every name in it. A new
    // field of the sale is added here once; only the key and the change description are set
    // elsewhere.
    p("@flPessoaFisica") = cmbTipo->currentIndex() == 0;
    p("@dtVenda") = dedtVenda->dateTime();
    p("@idPessoa") = pgcCliente->idPessoa;
    // A new sale is the workstation's shop's; an edited one keeps its own.
    p("@idLoja") = Op == TOperacao::u ? QRY->FieldByName(QStringLiteral("idLoja")).AsInteger()
                                      : Local->idLoja;
    p("@idUnidade") = nulo(TGeral::ChaveComboBox(cmbUnidade));
    p("@idVendedor") = nulo(TGeral::ChaveComboBox(cmbVendedor));
    p("@idConsultor") = nulo(TGeral::ChaveComboBox(cmbConsultor));
    p("@idConvenio") = nulo(TGeral::ChaveComboBox(cmbConvenio));
    // This is the connected user on an edit too, not the idUsuario stored in the row.
    p("@idUsuario") = Local->idUsuario;
    p("@idTipoVenda") = nulo(TGeral::ChaveComboBox(cmbTipoVenda));
    p("@idTipoCobranca") = nulo(TGeral::ChaveComboBox(cmbTipoPagamento));
    // The login is cut to 20 characters, and SetDelete cuts it the same way. A longer login is
    // passed shortened, not refused.
    p("@nmLoginConectado") = Local->nmLogin.left(20);
    p("@nmFavorecido") = nulo(edtFavorecido->text());
    p("@idAvalista1") = nulo(pgcCliente->idAvalista1);
    p("@idAvalista2") = nulo(pgcCliente->idAvalista2);
}

void TfrmVendaProdutos::SetInsert() {
    // The key is created by the procedure and comes back through this parameter, where SetKey
    // reads it.
    SPI.ParamByName(QStringLiteral("@idVenda")).Direction = db::ParamDirection::Output;
    parametros(SPI);
}

void TfrmVendaProdutos::SetUpdate() {
    // Here the key goes in, so ChaveID must still be the sale that tbtAlteraClick took from the
    // row.
    SPU.ParamByName(QStringLiteral("@idVenda")).Value = ChaveID;
    parametros(SPU);
    // The names of the changed fields, no values.
    SPU.ParamByName(QStringLiteral("@Alteracoes")).Value = MontaDescricaoAlteracao(false, false);
}

void TfrmVendaProdutos::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idVenda")).Value = ChaveID;
    SPD.ParamByName(QStringLiteral("@nmLoginConectado")).Value = Local->nmLogin.left(20);
}

void TfrmVendaProdutos::SetKey() {
    // Meaningful only after the insert procedure has run. A parameter left null would turn into 0,
    // which the rest of the form reads as no sale.
    ChaveID = SPI.ParamByName(QStringLiteral("@idVenda")).Value.toInt();
}

void TfrmVendaProdutos::tbtGravaClick() {
    // The mode is remembered because the base class changes Op when a save succeeds, and the steps
    // below need to know whether it was an insert or an edit.
    const TOperacao antes = Op;
    TfrmCad_SPMestreDetalhe::tbtGravaClick();
    // A refused save keeps the form editing (nothing was written).
    if ((antes != TOperacao::i && antes != TOperacao::u) || Op != TOperacao::b) return;
    // Shows what the database now holds, including anything the procedure filled in, such as the
    // sale's code.
    if (TemRegistros()) SetFields();
    // The correction exemption lasts for one completed save. A refused save returns before this
    // line, so the user can fix the data and try again under the same request.
    flCorrecaoSolicitacao = false;
    // Only a new sale brings up the notice; an edit does not repeat it.
    if (antes == TOperacao::i) AvisaCreditoCliente();
}

void TfrmVendaProdutos::AvisaCreditoCliente() {
    // The query was last used by a lookup combo, so its old result and parameters are cleared
    // before the new text is set.
    qryAux->Close();
    qryAux->Parameters.Clear();
    // Takes only the customer's earliest sale with credit, by key. With credit on sales 10 and 14,
    // the message names sale 10 and its amount, not the sum of the two.
    qryAux->SQL.setText(QStringLiteral("SELECT cdVenda, vlCredito FROM tbgVenda WHERE idPessoa = "
                                       ":p AND vlCredito > 0 ORDER BY idVenda") +
                        db::Dialect::limit(1));
    qryAux->ParamByName(QStringLiteral("p")).Value = pgcCliente->idPessoa;
    Local->AbreConexao(*qryAux);
    if (qryAux->IsEmpty()) {
        qryAux->Close();
        return;
    }
    // The text is completed while the query is open, since its fields can't be read after Close.
    const QString texto =
            QStringLiteral("O Cliente possui um Crédito de ") +
            regional::formatGrouped(
                    qryAux->FieldByName(QStringLiteral("vlCredito")).AsCurrency().toDouble(), 2) +
            QStringLiteral("\r") + QStringLiteral("Referente a uma Garantia na Venda Nº ") +
            qryAux->FieldByName(QStringLiteral("cdVenda")).AsString();
    qryAux->Close();
    // Shown after the query is closed, so no result stays open while the message waits for the
    // user.
    Local->MSG_OK(texto);
}
