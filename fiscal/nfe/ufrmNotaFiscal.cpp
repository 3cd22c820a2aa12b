#include "ufrmNotaFiscal.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/DialogMessage.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/RadioGroup.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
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

const QString InfAdicionaisPadrao = QStringLiteral(
    "DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL NÃO GERA DIREITO A CREDITO FISCAL DE ICMS, ISS E DE IPI");

QAction* itemMenu(QMenu* m, const char* nome, const QString& texto) {
    QAction* a = m->addAction(texto);
    a->setObjectName(QLatin1String(nome));
    return a;
}

} // namespace

TfrmNotaFiscal::TfrmNotaFiscal(QWidget* parent)
    : TfrmSimples(parent), Config(enotas::Configuracao::Instalacao()), m_qry(std::make_unique<db::Query>(DM->ADOConnection1)),
      m_qryCFOP(std::make_unique<db::Query>(DM->ADOConnection1)), m_qryEmissoes(std::make_unique<db::Query>(DM->ADOConnection1)) {
    setObjectName(QStringLiteral("frmNotaFiscal"));
    setWindowTitle(QStringLiteral("Nota Fiscal Eletrônica"));
    resize(1200, 720);
    montaLayout();
    conecta();
    m_pronto = true;
    // Opening: the CST list, the store filter with no store, an empty list,
    // the default freight and payment, browsing.
    MontaCSTIPI();
    MontaFiltroLoja(0);
    MontaEmissoes(false);
    MontaModalidadeFrete(ModalidadeFretePadrao);
    MontaFormaPagamento(FormaPagamentoPadrao);
    DefineOperacao(rr);
}

TfrmNotaFiscal::~TfrmNotaFiscal() = default;

void TfrmNotaFiscal::FormShow() { TfrmSimples::FormShow(); }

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
    auto* popCCe = new QMenu(tbtCCe);
    mniNovaCarta = itemMenu(popCCe, "mniNovaCarta", QStringLiteral("Nova Carta de Correção"));
    popCCe->addSeparator();
    mniImprimirCarta = itemMenu(popCCe, "mniImprimirCarta", QStringLiteral("Imprimir Carta de Correção"));
    tbtCCe->setMenu(popCCe);
    tbtCCe->setPopupMode(QToolButton::InstantPopup);
    tbtCancelarNFe = NovoBotaoBarra(barra, "tbtCancelarNFe", QStringLiteral("Cancelar"));
    tbtInutilizar = NovoBotaoBarra(barra, "tbtInutilizar", QStringLiteral("&Inutilizar"));
    barra->addSeparator();
    tbtOutros = NovoBotaoBarra(barra, "tbtOutros", QStringLiteral("Outros"));
    auto* popOutros = new QMenu(tbtOutros);
    mniGerarMovimento = itemMenu(popOutros, "mniGerarMovimento", QStringLiteral("Gerar Movimento"));
    mniDuplicar = itemMenu(popOutros, "mniDuplicar", QStringLiteral("Duplicar Registro"));
    popOutros->addSeparator();
    mniInutilizarFaixa = itemMenu(popOutros, "mniInutilizarFaixa", QStringLiteral("Inutilizar Faixa"));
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
    tbsEmissoes = montaEmissoes();
    tbsDados = montaDados();
    pgcPrincipal->addTab(tbsEmissoes, QStringLiteral("Emissões"));
    pgcPrincipal->addTab(tbsDados, QStringLiteral("Dados NFe"));
    // Only the screen switches pages: clicks on the tabs are eaten.
    pgcPrincipal->tabBar()->installEventFilter(this);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(barra);
    lay->addWidget(pgcPrincipal, 1);
}

QWidget* TfrmNotaFiscal::montaEmissoes() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("tbsEmissoes"));
    cmbFiltro = NovoCombo(w, "cmbFiltro", QStringLiteral("Filtros:"));
    cmbFiltro->insertItem(FiltroCodigo, QStringLiteral("Código"));
    cmbFiltro->insertItem(FiltroChave, QStringLiteral("Chave"));
    cmbFiltro->insertItem(FiltroData, QStringLiteral("Data"));
    cmbFiltro->insertItem(FiltroSituacao, QStringLiteral("Situação"));
    edtPesquisa = NovoEdit(w, "edtPesquisa", QStringLiteral("Pesquisar por:"));
    cmbLoja = NovoCombo(w, "cmbLoja", QStringLiteral("Loja:"));
    cmbLoja->setMinimumWidth(240);
    btnBuscar = new QPushButton(QStringLiteral("Buscar"), w);
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    auto* filtros = new QGridLayout;
    Celula(filtros, 0, 0, QStringLiteral("Filtros:"), cmbFiltro);
    Celula(filtros, 0, 1, QStringLiteral("Pesquisar por:"), edtPesquisa);
    Celula(filtros, 0, 2, QStringLiteral("Loja:"), cmbLoja);
    filtros->addWidget(btnBuscar, 1, 3);

    lsvEmissoes = NovaLista(w, "lsvEmissoes",
                            {QStringLiteral("Nº da NFe"), QStringLiteral("Série"), QStringLiteral("CFOP"), QStringLiteral("Situação"),
                             QStringLiteral("Chave NFe"), QStringLiteral("Dt. Registro"), QStringLiteral("Emitente"),
                             QStringLiteral("Destinatário"), QStringLiteral("ID da Nota")});
    lsvEmissoes->setColumnWidth(1, 40);
    lsvEmissoes->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvEmissoes->setContextMenuPolicy(Qt::ActionsContextMenu);
    mniCopiarID = new QAction(QStringLiteral("Copiar ID da Nota"), lsvEmissoes);
    mniCopiarID->setObjectName(QStringLiteral("mniCopiarID"));
    lsvEmissoes->addAction(mniCopiarID);

    auto* lay = new QVBoxLayout(w);
    lay->addLayout(filtros);
    lay->addWidget(lsvEmissoes, 1);
    return w;
}

QWidget* TfrmNotaFiscal::montaDados() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("tbsDados"));
    pnlCabecalho = montaCabecalho();
    pnlCorpo = new QWidget(w);
    pnlCorpo->setObjectName(QStringLiteral("pnlCorpo"));

    pgcPartes = new QTabWidget(pnlCorpo);
    pgcPartes->setObjectName(QStringLiteral("pgcPartes"));
    tbsEmitente = montaEmpresa(Emitente, "Emitente", nullptr);
    tbsEmitente->setObjectName(QStringLiteral("tbsEmitente"));
    rgTipoDestinatario = new RadioGroup(QStringLiteral("TIPO DESTINATÁRIO"), pnlCorpo);
    rgTipoDestinatario->setObjectName(QStringLiteral("rgTipoDestinatario"));
    rgTipoDestinatario->setItems({QStringLiteral("LOJA"), QStringLiteral("CLIENTE"), QStringLiteral("FORNECEDOR")});
    rgTipoDestinatario->setColumns(3);
    rgTipoDestinatario->setItemIndex(0);
    tbsDestinoPJ = montaEmpresa(DestinoPJ, "DestinoPJ", rgTipoDestinatario);
    tbsDestinoPJ->setObjectName(QStringLiteral("tbsDestinoPJ"));
    tbsDestinoPF = montaPessoa();
    pgcPartes->addTab(tbsEmitente, QStringLiteral("Emitente"));
    pgcPartes->addTab(tbsDestinoPJ, QStringLiteral("Destino PJ"));
    pgcPartes->addTab(tbsDestinoPF, QStringLiteral("Destino PF"));

    pgcNota = new QTabWidget(pnlCorpo);
    pgcNota->setObjectName(QStringLiteral("pgcNota"));
    tbsProdutos = montaProdutos();
    tbsConfig = montaConfig();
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

QWidget* TfrmNotaFiscal::montaConfig() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("tbsConfig"));
    mmoInfAdicionais = NovoCampo<QPlainTextEdit>(w, "mmoInfAdicionais", QStringLiteral("Dados Adicionais e Observações"));
    mmoInfAdicionais->setPlainText(InfAdicionaisPadrao);
    mmoInfAdicionais->setMaximumHeight(70);
    auto decimal = [w](const char* nome, const QString& dica, int casas = 2, bool leitura = true) {
        auto* e = NovoCampo<TDecimalEdt>(w, nome, dica);
        e->setCasasDecimais(casas);
        e->setReadOnly(leitura);
        return e;
    };
    edtDescontoNota = decimal("edtDescontoNota", QStringLiteral("Desconto"));
    edtChave = NovoEdit(w, "edtChave", QStringLiteral("Chave do Documento"), 44);
    imgChaveValida = new QLabel(QStringLiteral("✔"), w);
    imgChaveValida->setObjectName(QStringLiteral("imgChaveValida"));
    imgChaveValida->setToolTip(QStringLiteral("Chave Válida!"));
    imgChaveInvalida = new QLabel(QStringLiteral("✖"), w);
    imgChaveInvalida->setObjectName(QStringLiteral("imgChaveInvalida"));
    imgChaveInvalida->setToolTip(QStringLiteral("Chave Inválida"));
    imgChaveValida->hide();
    imgChaveInvalida->hide();
    cmbTipoDoc = NovoCombo(w, "cmbTipoDoc", QStringLiteral("Tipo"));
    cmbTipoDoc->setEnabled(false);
    edtCredito = decimal("edtCredito", QStringLiteral("Crédito na Loja"), 4, false);
    cmbModalidadeFrete = NovoCombo(w, "cmbModalidadeFrete", QStringLiteral("Modalidade do Frete"));
    cmbFormaPagamento = NovoCombo(w, "cmbFormaPagamento", QStringLiteral("Forma Pagamento"));

    grpImposto = new QGroupBox(QStringLiteral("CÁLCULO DO IMPOSTO"), w);
    grpImposto->setObjectName(QStringLiteral("grpImposto"));
    edtBaseICMSNota = decimal("edtBaseICMSNota", QStringLiteral("Base ICMS"));
    edtVlICMS = decimal("edtVlICMS", QStringLiteral("Vl. ICMS"));
    edtVlFCP = decimal("edtVlFCP", QStringLiteral("Vl. FCP"));
    edtVlFCPST = decimal("edtVlFCPST", QStringLiteral("Vl. FCP ST"));
    edtTotalProdutos = decimal("edtTotalProdutos", QStringLiteral("Total Produtos"));
    edtTotalNota = decimal("edtTotalNota", QStringLiteral("Total Nota"));
    edtTotalIPI = decimal("edtTotalIPI", QStringLiteral("Vl. Total IPI"));
    edtVlFrete = decimal("edtVlFrete", QStringLiteral("Vl. Frete"), 2, false);
    edtVlOutros = decimal("edtVlOutros", QStringLiteral("Vl. Outros"));
    edtVlICMSST = decimal("edtVlICMSST", QStringLiteral("Vl. ICMS ST"));
    edtVlSeguro = decimal("edtVlSeguro", QStringLiteral("Vl. Seguro"));
    edtVlSeguro->hide();
    auto* gi = new QGridLayout(grpImposto);
    const std::pair<QString, TDecimalEdt*> campos[] = {
        {QStringLiteral("Base ICMS"), edtBaseICMSNota}, {QStringLiteral("Vl. ICMS"), edtVlICMS},
        {QStringLiteral("Vl. FCP"), edtVlFCP},          {QStringLiteral("Vl. FCP ST"), edtVlFCPST},
        {QStringLiteral("Total Produtos"), edtTotalProdutos}, {QStringLiteral("Total Nota"), edtTotalNota},
        {QStringLiteral("Vl. Total IPI"), edtTotalIPI}, {QStringLiteral("Vl. Frete"), edtVlFrete},
        {QStringLiteral("Vl. Outros"), edtVlOutros},    {QStringLiteral("Vl. ICMS ST"), edtVlICMSST}};
    int i = 0;
    for (const auto& [rotulo, campo] : campos) {
        Celula(gi, (i / 4) * 2, i % 4, rotulo, campo);
        ++i;
    }

    auto* g = new QGridLayout(w);
    Celula(g, 0, 0, QStringLiteral("Dados Adicionais e Observações"), mmoInfAdicionais, 4);
    Celula(g, 2, 0, QStringLiteral("Desconto"), edtDescontoNota);
    lblChave = new QLabel(QStringLiteral("Chave do Documento"), w);
    lblChave->setObjectName(QStringLiteral("lblChave"));
    lblTipoDoc = new QLabel(QStringLiteral("Tipo"), w);
    lblTipoDoc->setObjectName(QStringLiteral("lblTipoDoc"));
    lblCredito = new QLabel(QStringLiteral("Crédito na Loja"), w);
    lblCredito->setObjectName(QStringLiteral("lblCredito"));
    auto* chave = new QHBoxLayout;
    chave->addWidget(edtChave, 1);
    chave->addWidget(imgChaveValida);
    chave->addWidget(imgChaveInvalida);
    g->addWidget(lblChave, 4, 0);
    g->addLayout(chave, 5, 0, 1, 2);
    g->addWidget(lblTipoDoc, 4, 2);
    g->addWidget(cmbTipoDoc, 5, 2);
    g->addWidget(lblCredito, 4, 3);
    g->addWidget(edtCredito, 5, 3);
    Celula(g, 6, 0, QStringLiteral("Modalidade do Frete"), cmbModalidadeFrete, 2);
    Celula(g, 6, 2, QStringLiteral("Forma Pagamento"), cmbFormaPagamento, 2);
    g->addWidget(grpImposto, 8, 0, 1, 4);
    g->setRowStretch(9, 1);
    return w;
}

void TfrmNotaFiscal::conecta() {
    auto evento = [this](auto* origem, auto sinal, std::function<void()> fn) {
        connect(origem, sinal, this, [this, fn] { Evento(fn); });
    };
    evento(tbtNova, &QToolButton::clicked, [this] { tbtNovaClick(); });
    evento(tbtAlterar, &QToolButton::clicked, [this] { tbtAlterarClick(); });
    evento(tbtExcluir, &QToolButton::clicked, [this] { tbtExcluirClick(); });
    evento(tbtCancelar, &QToolButton::clicked, [this] { DefineOperacao(rr); });
    evento(tbtGravar, &QToolButton::clicked, [this] { tbtGravarClick(); });
    evento(tbtEnviar, &QToolButton::clicked, [this] { tbtEnviarClick(); });
    evento(tbtConsultar, &QToolButton::clicked, [this] { tbtConsultarClick(); });
    evento(tbtDANFE, &QToolButton::clicked, [this] { tbtDANFEClick(); });
    evento(mniNovaCarta, &QAction::triggered, [this] { mniNovaCartaClick(); });
    evento(mniImprimirCarta, &QAction::triggered, [this] { mniImprimirCartaClick(); });
    evento(tbtCancelarNFe, &QToolButton::clicked, [this] { tbtCancelarNFeClick(); });
    evento(tbtInutilizar, &QToolButton::clicked, [this] { tbtInutilizarClick(); });
    evento(mniGerarMovimento, &QAction::triggered, [this] { mniGerarMovimentoClick(); });
    evento(mniDuplicar, &QAction::triggered, [this] { mniDuplicarClick(); });
    evento(mniInutilizarFaixa, &QAction::triggered, [this] { mniInutilizarFaixaClick(); });
    evento(btnBuscar, &QPushButton::clicked, [this] { btnBuscarClick(); });
    evento(mniCopiarID, &QAction::triggered, [this] {
        Linha l;
        if (linhaSelecionada(l)) QApplication::clipboard()->setText(l.dsIDNota);
    });
    evento(lsvEmissoes, &QTreeWidget::itemSelectionChanged, [this] { selecionaNaLista(); });
    evento(cmbFiltro, &QComboBox::currentIndexChanged, [this] {
        if (cmbFiltro->currentIndex() == FiltroData)
            edtPesquisa->setInputMask(QStringLiteral("\\De: 99/99/9999  \\até:  99/99/9999;_"));
        else {
            edtPesquisa->setInputMask(QString());
            edtPesquisa->clear();
        }
    });
    evento(pgcNota, &QTabWidget::currentChanged, [this] {
        if (pgcNota->currentWidget() == tbsConfig) tbsConfigShow();
        else pgcPartes->setCurrentWidget(tbsEmitente);
    });
    evento(edtVlFrete, &TDecimalEdt::OnChange, [this] { CalculaTotais(); });
    connect(edtCFOP, &QLineEdit::textChanged, this, [this] { Evento([this] { edtCFOPChange(); }); });
    connect(mmoDescricao, &QPlainTextEdit::textChanged, this, [this] {
        // The operation memo rule: a CFOP shown enables the parties.
        if (!mmoDescricao->toPlainText().isEmpty()) {
            tmpCFOP = edtCFOP->text().trimmed();
            pgcPartes->setEnabled(true);
        } else {
            pgcPartes->setEnabled(false);
        }
    });
    evento(btnCFOP, &QToolButton::clicked, [this] { btnCFOPClick(); });
    evento(Emitente.btnCodigo, &QToolButton::clicked, [this] { btnEmitenteClick(); });
    evento(DestinoPJ.btnCodigo, &QToolButton::clicked, [this] { btnDestinoPJClick(); });
    evento(DestinoPF.btnCodigo, &QToolButton::clicked, [this] { btnDestinoPFClick(); });
    connect(rgTipoDestinatario, &RadioGroup::itemIndexChanged, this, [this] { limpaEmpresa(DestinoPJ, true); edtContribuinte->clear(); });
    connect(edtChave, &QLineEdit::textChanged, this, [this] { Evento([this] { edtChaveChange(); }); });
    evento(btnProduto, &QToolButton::clicked, [this] { btnProdutoClick(); });
    evento(btnAdd, &QPushButton::clicked, [this] { btnAddClick(); });
    evento(btnLimpaItem, &QToolButton::clicked, [this] { LimpaItem(); });
    connect(edtCodigo, &QLineEdit::textChanged, this, [this] {
        const QString t = edtCodigo->text().trimmed();
        if (!t.isEmpty() && Produto.idProdutoLoja != 0 && t != Produto.cdProduto) Evento([this] { LimpaItem(); });
    });
    connect(cmbModalidadeST, &QComboBox::currentIndexChanged, this, [this](int i) {
        const bool margem = i == 4;
        edtMVAST->setEnabled(margem);
        if (!margem) edtMVAST->setValor(0);
    });
    for (QObject* o : {static_cast<QObject*>(edtCFOP), static_cast<QObject*>(Emitente.edtCodigo),
                       static_cast<QObject*>(DestinoPJ.edtCodigo), static_cast<QObject*>(DestinoPF.edtCodigo),
                       static_cast<QObject*>(edtCodigo), static_cast<QObject*>(lsvProdutos), static_cast<QObject*>(edtFrete),
                       static_cast<QObject*>(edtMVAST)})
        o->installEventFilter(this);
}

bool TfrmNotaFiscal::eventFilter(QObject* watched, QEvent* event) {
    if (!m_pronto) return TfrmSimples::eventFilter(watched, event);
    if (watched == pgcPrincipal->tabBar() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::Wheel))
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        auto trata = [this](const std::function<void()>& fn) {
            Evento(fn);
            return true;
        };
        if (enter && watched == edtCFOP) return trata([this] { edtCFOPEnter(); });
        if (enter && watched == Emitente.edtCodigo) return trata([this] { edtEmitenteEnter(); });
        if (enter && watched == DestinoPJ.edtCodigo) return trata([this] { edtDestinoPJEnter(); });
        if (enter && watched == DestinoPF.edtCodigo) return trata([this] { edtDestinoPFEnter(); });
        if (enter && watched == edtCodigo) return trata([this] { edtCodigoEnter(); });
        if (enter && (watched == edtFrete || watched == edtMVAST)) return trata([this] { edtDesconto->setFocus(); });
        if (watched == lsvProdutos) {
            if (k->key() == Qt::Key_Delete) return trata([this] { RemoveItemSelecionado(); });
            if (k->key() == Qt::Key_F2) return trata([this] { AlteraImpostosSelecionado(); });
        }
    }
    return TfrmSimples::eventFilter(watched, event);
}

void TfrmNotaFiscal::FormKeyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) {
        e->accept();
        MontaEmissoes(false);
        return;
    }
    TfrmSimples::FormKeyDown(e);
}

// ------------------------------------------------------------------ states

void TfrmNotaFiscal::DefineOperacao(TOperacaoNota op) {
    Op = op;
    pgcPartes->setCurrentIndex(0);
    pgcNota->setCurrentIndex(0);
    for (QToolButton* b : {tbtExcluir, tbtEnviar, tbtConsultar, tbtDANFE, tbtCCe, tbtCancelarNFe, tbtInutilizar}) {
        b->setVisible(true);
        b->setEnabled(op == rr);
    }
    mniGerarMovimento->setEnabled(Local->PossuiOperacao(OpGerarMovimento));
    mniDuplicar->setEnabled(Local->PossuiOperacao(OpDuplicar));
    mniInutilizarFaixa->setEnabled(Local->PossuiOperacao(OpInutilizarFaixa));
    switch (op) {
    case ii:
    case uu:
        tbsDados->setEnabled(true);
        pgcPrincipal->setCurrentWidget(tbsDados);
        edtCFOP->setStyleSheet(QString());
        habilitaCorpo(false);
        tbtCancelar->setEnabled(true);
        tbtGravar->setEnabled(true);
        tbtNova->setEnabled(false);
        tbtAlterar->setEnabled(false);
        edtCFOP->setFocus();
        if (op == uu) CarregaNota(ChaveID);
        break;
    case rr:
    case dd:
        LimpaTela();
        tbsDados->setEnabled(false);
        pgcPrincipal->setCurrentWidget(tbsEmissoes);
        {
            Linha l;
            QTreeWidgetItem* it = lsvEmissoes->currentItem();
            if (it && it->isSelected() && linhaSelecionada(l)) ChaveID = l.idNFe;
        }
        tbtNova->setEnabled(true);
        tbtAlterar->setEnabled(true);
        break;
    }
}

void TfrmNotaFiscal::habilitaCorpo(bool sim) { pnlCorpo->setEnabled(sim); }

void TfrmNotaFiscal::LimpaTela() {
    ChaveID = 0;
    idCFOP = 0;
    idLojaO = 0;
    idEmitente = 0;
    idDestinatario = 0;
    cdCNPJO.clear();
    cdCNPJD.clear();
    LimpaItem();
    ProdutosNota.limpa();
    {
        const QSignalBlocker b(edtCFOP);
        edtCFOP->clear();
    }
    tmpCFOP.clear();
    mmoDescricao->clear();
    cmbTipoMovimento->clear();
    cmbRemetente->clear();
    cmbCSOSN->clear();
    limpaEmpresa(Emitente, true);
    limpaEmpresa(DestinoPJ, true);
    edtContribuinte->clear();
    limpaPessoa(true);
    // The settings of a note go with it: a new note starts from the defaults.
    mmoInfAdicionais->setPlainText(InfAdicionaisPadrao);
    edtChave->clear();
    cmbTipoDoc->clear();
    cdTipoDoc = 0;
    edtCredito->Clear();
    edtVlFrete->Clear();
    TGeral::LocalizaItemComboBox(cmbModalidadeFrete, ModalidadeFretePadrao);
    TGeral::LocalizaItemComboBox(cmbFormaPagamento, FormaPagamentoPadrao);
    MontaListaProdutos();
    CalculaTotais();
    habilitaCorpo(false);
    tbtCancelar->setEnabled(false);
    tbtGravar->setEnabled(false);
}

void TfrmNotaFiscal::tbtNovaClick() {
    DefineOperacao(ii);
    cmbModalidadeST->setCurrentIndex(0);
}

void TfrmNotaFiscal::tbtAlterarClick() {
    Linha l;
    QTreeWidgetItem* it = lsvEmissoes->currentItem();
    if (!it || !it->isSelected()) return void(Local->MSG_OK(QStringLiteral("Nenhuma NFe selecionada!")));
    linhaSelecionada(l);
    if (l.idSituacao != 0) return void(Local->MSG_OK(QStringLiteral("Só é possível Alterar NFe não enviadas!")));
    ChaveID = l.idNFe;
    DefineOperacao(uu);
    cmbModalidadeST->setCurrentIndex(0);
}

void TfrmNotaFiscal::MontaModalidadeFrete(int id) {
    if (!m_modalidadesMontadas) {
        m_qry->Close();
        m_qry->Parameters.Clear();
        m_qry->SQL.setText(QStringLiteral("SELECT idModalidadeFrete, UPPER(" ) +
                           QStringLiteral("CAST(cdModalidadeFrete AS VARCHAR(5)) || ' - ' || dsModalidadeFrete) AS dsModalidade "
                                          "FROM fisModalidadeFrete ORDER BY cdModalidadeFrete"));
        Local->AbreConexao(*m_qry);
        Local->MontaComboBox(QString(), QStringLiteral("idModalidadeFrete"), QStringLiteral("dsModalidade"), cmbModalidadeFrete, m_qry.get());
        m_modalidadesMontadas = true;
    }
    TGeral::LocalizaItemComboBox(cmbModalidadeFrete, id);
}

void TfrmNotaFiscal::MontaFormaPagamento(int id) {
    if (!m_formasMontadas) {
        m_qry->Close();
        m_qry->Parameters.Clear();
        m_qry->SQL.setText(QStringLiteral("SELECT idTipoForma, UPPER(cdTipoForma || ' - ' || nmTipoForma) AS dsForma "
                                          "FROM finTipoFormaPagamento ORDER BY CAST(cdTipoForma AS INTEGER)"));
        Local->AbreConexao(*m_qry);
        Local->MontaComboBox(QString(), QStringLiteral("idTipoForma"), QStringLiteral("dsForma"), cmbFormaPagamento, m_qry.get());
        m_formasMontadas = true;
    }
    TGeral::LocalizaItemComboBox(cmbFormaPagamento, id);
}

void TfrmNotaFiscal::tbsConfigShow() {
    CalculaTotais();
    for (QLabel* l : {lblChave, lblTipoDoc}) l->setEnabled(flCFOPDevol);
    lblCredito->setVisible(flCFOPDevol);
    for (QWidget* e : {static_cast<QWidget*>(edtChave), static_cast<QWidget*>(edtCredito)}) {
        e->setEnabled(flCFOPDevol);
        e->setStyleSheet(flCFOPDevol ? QString() : QStringLiteral("background-color: #d3d3d3;"));
    }
}

// ------------------------------------------------------------------ load

void TfrmNotaFiscal::CarregaNota(int idNFe) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
        "SELECT NF.idNFe, NF.cdNFE, NF.dtEmissao, C.cdCFOP, NF.idTipoForma, NF.idModalidadeFrete, NF.dsInfAdicionais, "
        "LE.cdLoja, CASE WHEN LD.idLoja IS NOT NULL THEN LD.cdLoja WHEN F.idPessoa IS NOT NULL THEN F.cdFornecedor ELSE P.cdPessoa END "
        "AS cdDestinatario, CASE WHEN LD.idLoja IS NOT NULL THEN 0 WHEN F.idPessoa IS NOT NULL THEN 2 ELSE 1 END AS TipoDestino, "
        "P.flPessoaFisica, NF.vlFrete, NF.vlOutrosCustos, COALESCE(DR.cdTipo, 0) AS cdTipo, DR.chDoc, DR.vlCreditoGerado "
        "FROM fisNotaFiscalEletronica NF "
        "INNER JOIN fisCFOP C ON C.idCFOP = NF.idCFOP "
        "LEFT JOIN tbgLoja LE ON LE.idLoja = (SELECT MIN(L.idLoja) FROM tbgLoja L WHERE L.idPessoaJuridica = NF.idEmitente) "
        "LEFT JOIN tbgLoja LD ON LD.idLoja = (SELECT MIN(L.idLoja) FROM tbgLoja L WHERE L.idPessoaJuridica = NF.idDestinatario) "
        "LEFT JOIN tbgPessoa P ON P.idPessoa = NF.idDestinatario "
        "LEFT JOIN estFornecedor F ON F.idPessoa = P.idPessoa "
        "LEFT JOIN vwDocReferenciadoNFe DR ON DR.idNFe = NF.idNFe WHERE NF.idNFe = :n"));
    q.ParamByName(QStringLiteral("n")).Value = idNFe;
    Local->AbreConexao(q);
    if (q.IsEmpty()) return;
    edtCFOP->setText(q.FieldByName(QStringLiteral("cdCFOP")).AsString().trimmed());
    CarregaCFOP();
    habilitaCorpo(true);
    pgcPartes->setCurrentWidget(tbsEmitente);
    Emitente.edtCodigo->setText(q.FieldByName(QStringLiteral("cdLoja")).AsString());
    CarregaEmitente();
    const QString destino = q.FieldByName(QStringLiteral("cdDestinatario")).AsString();
    if (q.FieldByName(QStringLiteral("flPessoaFisica")).AsBoolean()) {
        pgcPartes->setCurrentWidget(tbsDestinoPF);
        DestinoPF.edtCodigo->setText(destino);
        CarregaDestinatarioPF();
    } else {
        {
            const QSignalBlocker b(rgTipoDestinatario);
            rgTipoDestinatario->setItemIndex(q.FieldByName(QStringLiteral("TipoDestino")).AsInteger());
        }
        pgcPartes->setCurrentWidget(tbsDestinoPJ);
        DestinoPJ.edtCodigo->setText(destino);
        CarregaDestinatarioPJ();
    }
    edtVlFrete->setValor(q.FieldByName(QStringLiteral("vlFrete")).AsFloat());
    mmoInfAdicionais->setPlainText(q.FieldByName(QStringLiteral("dsInfAdicionais")).AsString());
    ProdutosNota = nfe::LeNota(idNFe).itens;
    ChaveID = idNFe;
    MontaListaProdutos();
    CalculaTotais();
    MontaModalidadeFrete(q.FieldByName(QStringLiteral("idModalidadeFrete")).AsInteger());
    MontaFormaPagamento(q.FieldByName(QStringLiteral("idTipoForma")).AsInteger());
    if (flCFOPDevol) {
        edtChave->setText(q.FieldByName(QStringLiteral("chDoc")).AsString().trimmed());
        edtCredito->setValor(q.FieldByName(QStringLiteral("vlCreditoGerado")).AsFloat());
    }
    Op = q.FieldByName(QStringLiteral("dtEmissao")).IsNull() ? uu : rr;
}

// ------------------------------------------------------------------ save

nfe::NotaNFe TfrmNotaFiscal::notaDoEditor() const {
    nfe::NotaNFe n;
    n.idNFe = Op == ii ? 0 : ChaveID;
    n.idCFOP = idCFOP;
    n.flDevolucao = flCFOPDevol;
    n.dsOperacao = mmoDescricao->toPlainText();
    n.dsInfAdicionais = mmoInfAdicionais->toPlainText();
    n.idEmitente = idEmitente;
    n.idDestinatario = idDestinatario;
    n.flSaida = TGeral::ChaveComboBox(cmbTipoMovimento) == 1;
    n.vlFrete = Currency::fromDouble(edtVlFrete->Valor());
    n.vlSeguro = Currency::fromDouble(edtVlSeguro->Valor());
    n.idTransportadora = idTransportadora;
    n.idModalidadeFrete = TGeral::ChaveComboBox(cmbModalidadeFrete);
    n.idTipoFormaPagamento = TGeral::ChaveComboBox(cmbFormaPagamento);
    n.cdTipoDoc = cdTipoDoc;
    n.idDoc = cdTipoDoc != 0 ? TGeral::ChaveComboBox(cmbTipoDoc) : 0;
    n.vlCredito = Currency::fromDouble(edtCredito->Valor());
    n.itens = ProdutosNota;
    return n;
}

void TfrmNotaFiscal::tbtGravarClick() {
    if (idCFOP == 0) return RecusaCampo(QStringLiteral("Informe o CFOP da nota!"), edtCFOP);
    if (idEmitente == 0) return RecusaCampo(QStringLiteral("Informe a empresa emitente da nota!"), Emitente.edtCodigo);
    if (idDestinatario == 0) return RecusaCampo(QStringLiteral("Informe o destinatário da nota!"), DestinoPJ.edtCodigo);
    if (!flPessoaFisica && !Local->VerificarCEP(DestinoPJ.edtCEP->text(), false))
        return RecusaCampo(QStringLiteral("Verifique o CEP do destinatário!"), DestinoPJ.edtCodigo);
    if (flPessoaFisica && !TGeral::ValidaCPF(TGeral::RetornaNumeros(DestinoPF.edtCPF->text())))
        return RecusaCampo(QStringLiteral("Verifique o CPF do destinatário!"), DestinoPF.edtCodigo);
    if (flPessoaFisica && !Local->VerificarCEP(DestinoPF.edtCEP->text(), false))
        return RecusaCampo(QStringLiteral("Verifique o CEP do destinatário!"), DestinoPF.edtCodigo);
    if (ProdutosNota.isEmpty()) return RecusaCampo(QStringLiteral("Informe os produtos da nota!"), edtCodigo);
    if (flCFOPDevol && cdTipoDoc == 0) return RecusaCampo(QStringLiteral("Informe uma chave válida!"), edtChave);

    if (Op == ii || Op == uu) {
        const bool novo = Op == ii;
        CalculaTotais();
        try {
            TDialogMessage::ShowWaitMessage(QStringLiteral("Gravando NFe ..."),
                                            [&] { ChaveID = nfe::GravaNota(notaDoEditor(), Local->idUsuario); });
            Local->MSG_OK(novo ? QStringLiteral("Registro gravado com sucesso!") : QStringLiteral("Registro alterado com sucesso!"));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            Local->MSG_OK(QStringLiteral("Aconteceu um erro!\r\rNão foi possível gerar a nota fiscal, tente novamente."), true);
        }
    } else {
        Local->MSG_OK(QStringLiteral("Não é possível alterar essa nota!"));
    }
    aposAcao();
}

// After a save or a copy: the emitter's store selected, only the note listed, browsing.
void TfrmNotaFiscal::aposAcao() {
    const int nota = ChaveID;
    const int loja = idLojaO;
    MontaFiltroLoja(loja);
    ChaveID = nota;
    MontaEmissoes(true);
    DefineOperacao(rr);
    ChaveID = nota;
}

void TfrmNotaFiscal::tbtExcluirClick() {
    Linha l;
    QTreeWidgetItem* it = lsvEmissoes->currentItem();
    if (!it || !it->isSelected()) return void(Local->MSG_OK(QStringLiteral("Nenhuma NFe selecionada!")));
    linhaSelecionada(l);
    if (l.idSituacao != 0) return void(Local->MSG_OK(QStringLiteral("A NFe selecionada não pode ser excluída!")));
    if (Local->MSG_SIM_NAO(QStringLiteral("tem certeza que deseja apagar o registro selecionado ?")) != mrYes) return;
    bool ok = false;
    try {
        ok = nfe::ExcluiNota(l.idNFe);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) MontaEmissoes(false);
    else Local->MSG_OK(QStringLiteral("Não foi possível excluir!"), true);
}

void TfrmNotaFiscal::mniDuplicarClick() {
    Linha l;
    if (!linhaSelecionada(l)) return;
    // The copy is written whole (header, items, referenced document) or not at all.
    ChaveID = l.idNFe;
    DefineOperacao(uu);
    try {
        ChaveID = nfe::DuplicaNota(l.idNFe, Local->idUsuario);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("Não foi possível duplicar a NFe:\r\r") + ivelo::exceptionMessage(e), true);
        ChaveID = l.idNFe;
    }
    aposAcao();
}
