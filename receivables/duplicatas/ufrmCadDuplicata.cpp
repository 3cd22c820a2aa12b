/*
 * Runs the registration form of duplicatas: it lists them, inserts, edits and deletes them through
 * stored procedures, and acts on their boletos, status and collection notes. A new record gets its
 * instalments from GeraPlano, which rebuilds the plan as value, count or first due date change,
 * while a saved one reloads its instalments from the database and keeps its plan locked. ChaveID
 * names the duplicata the actions work on, and m_idPessoa, m_idNfe and m_idStatus hold what the
 * visible fields only display. cmbTipoChange clears the customer and chkMapaVendasClick clears the
 * NF-e, so code that fills those fields has to call these handlers first and set the values
 * afterwards.
 */
#include "ufrmCadDuplicata.h"
#include "Duplicatas.h"
#include "ufrmObservacaoCobranca.h"
#include "banking/impressao/ufrmImprimeBoleto.h"
#include "core/AbaLinhas.h"
#include "core/FormRegistry.h"
#include "core/ufrmMensagemJustificativa.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmCadPessoaFisica.h"
#include "receivables/ledger/Eventos.h"
#include "registrations/ufrmCadPessoaJuridica.h"
#include "sales/ufrmHistoricoVenda.h"
#include "database/SqlPessoa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

using namespace recebiveis;
using namespace Qt::StringLiterals;

namespace {

// cmbTipoChange swaps these two masks on edtCPF: index 0 of cmbTipo takes the CPF mask, any other
// index the CNPJ one.
const QString MascaraCPF = QStringLiteral("!999.999.999-99;0;_");
const QString MascaraCNPJ = TGeral::MascaraCNPJ;

// The columns of an instalment, as the list and the procedure name them.
const QString ParcelaId = u"idFatura"_s;
// These names are used on both sides: SqlParcelas returns columns under them and GeraPlano sets
// the same keys on plan lines. A rename in one place alone would leave the list, the insert
// parameters and the boleto actions reading empty values.
const QString ParcelaReferencia = u"cdReferencia"_s;
const QString ParcelaVencimento = u"dtVencimento"_s;
const QString ParcelaValor = u"vlFatura"_s;
const QString ParcelaForma = u"idFormaPagamento"_s;
const QString ParcelaBoleto = u"idBoleto"_s;
const QString ParcelaPago = u"dtPago"_s;

// Gives two decimals and no currency sign; callers that want "R$ " put it in front themselves.
QString dinheiro(Currency v) { return regional::formatGrouped(v.toDouble(), 2); }
// A null date gives an empty text, which is how an unpaid instalment shows a blank payment column.
QString dataParcela(const QVariant& v) {
    return v.isNull() ? QString() : v.toDate().toString(u"dd/MM/yyyy"_s);
}
// Reads the value the same way from a plan line, where GeraPlano stored it, and from a database
// line, so totals and the insert can treat both alike.
Currency valorParcela(const TAbaLinhas::Linha& l) {
    return Currency::fromVariant(l.value(ParcelaValor));
}

} // namespace

// Each instalment with its latest boleto: the boleto of the instalment no
// later one follows, searched by the instalment's key (a view of every
// instalment's latest boleto would be grouped whole first).
QString TfrmCadDuplicata::SqlParcelas() {
    // The NOT EXISTS keeps one row per instalment: with boletos 5 and 9, row 5 is dropped because
    // 9 is greater, and row 9 stays. Without it the instalment would be listed twice and counted
    // twice in TotalLista. The left joins keep instalments that have no boleto, bank, user or
    // settling store. Instalments flagged as excluded are left out, and the key breaks ties
    // between equal due dates so the order is stable.
    return u"SELECT F.idFatura, F.cdReferencia, F.dtVencimento, F.vlFatura, F.dtPago, F.vlPago, "
           u"F.idFormaPagamento, "
           "FP.dsFormaPagamento, B.idBoleto, B.nnNossoNumero, BK.nmBanco, "_s +
           sqlpessoa::Usuario(u"U"_s, u"NomeEUsuario"_s) +
           u" AS NomeEUsuario, LB.nmLoja AS nmLojaBaixa "
           "FROM tbgFatura F "
           "LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
           "LEFT JOIN finBoleto B ON B.idFatura = F.idFatura AND NOT EXISTS (SELECT 1 FROM "
           "finBoleto BD WHERE BD.idFatura = F.idFatura AND BD.idBoleto > B.idBoleto) "
           "LEFT JOIN finBanco BK ON BK.idBanco = B.idBanco "_s +
           sqlpessoa::JuntaUsuario(u"U"_s, u"F.idUsuario"_s) +
           u"LEFT JOIN tbgLoja LB ON LB.idLoja = F.idLojaBaixa "
           "WHERE F.idDuplicata = :idDono AND F.flExcluida = 0 ORDER BY F.dtVencimento, F.idFatura"_s;
}

// Builds the tabs before connecting the tab signals, because the handlers compare the shown page
// with tbsOutros and tsHistoricoCobranca, which montaOutros and montaCobranca create.
TfrmCadDuplicata::TfrmCadDuplicata(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadDuplicata"));
    setWindowTitle(QStringLiteral("Cadastro de Duplicatas"));
    // The parameters of these three procedures are filled by SetInsert, SetUpdate and SetDelete;
    // SetKey reads the new key back from the first one.
    SPI.setProcedureName(QStringLiteral("SPIfinDuplicata2"));
    SPU.setProcedureName(QStringLiteral("SPUfinDuplicata"));
    SPD.setProcedureName(QStringLiteral("SPDfinDuplicata"));
    // The code is cast to text before the contains test, so part of a code is enough to find a
    // duplicata.
    Localiza.Adiciona(QStringLiteral("Código"), [](const db::Dialect& d, const QString& p) {
        return d.contains(d.castText(QStringLiteral("D.cdDuplicata")), p);
    });
    Localiza.Adiciona(QStringLiteral("Código do Cliente"), QStringLiteral("P.cdPessoa"),
                      TipoLocaliza::Numero);
    Localiza.Adiciona(QStringLiteral("Cliente"), QStringLiteral("P.nmPessoa"));
    Localiza.Adiciona(QStringLiteral("Loja"), QStringLiteral("L.nmLoja"));
    setTag(100000017);
    setTagInclui(100000065);
    setTagAltera(100000066);
    setTagExclui(100000067);
    QtdAbasFixas = 1;
    Documento = true;
    // One helper query serves the combos and the customer and NF-e lookups. The lookups close it
    // and clear its parameters before setting new SQL, so that no bind of the previous use is left
    // over; nothing may rely on its contents between two calls.
    qryAux = new db::Query(DM->ADOConnection1, this);
    qryAux->setObjectName(QStringLiteral("qryAux"));

    tbtHistorico = new QToolButton(ToolBar1);
    tbtHistorico->setObjectName(QStringLiteral("tbtHistorico"));
    tbtHistorico->setText(QStringLiteral("Histórico"));
    tbtHistorico->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    tbtHistorico->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbtHistorico->setMinimumSize(56, 36);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(tbtHistorico);
    Liga(tbtHistorico, &QToolButton::clicked, [this] { tbtHistoricoClick(); });

    montaInformacoes();
    montaOutros();
    montaCobranca();
    // Changing the outer tab puts the inner one back on its first page. The status and collection
    // pages load on currentChanged, so leaving them here makes their next opening load them again.
    connect(PGC, &QTabWidget::currentChanged, this, [this] { pgcDados->setCurrentIndex(0); });
    // Status and collection notes are read when their page is opened, not with the record, so
    // moving through the list does not pay for the notes query.
    connect(pgcDados, &QTabWidget::currentChanged, this, [this](int i) {
        if (pgcDados->widget(i) == tbsOutros)
            Evento([this] { tbsOutrosShow(); });
        else if (pgcDados->widget(i) == tsHistoricoCobranca)
            Evento([this] { tsHistoricoCobrancaShow(); });
    });
    resize(900, 640);
}

// Creates the fields of the first tab, lays them out and connects them last, so that filling the
// widgets while building sets off no handler.
void TfrmCadDuplicata::montaInformacoes() {
    pgcDados->setTabText(0, QStringLiteral("Informações"));
    auto* g = new QGridLayout(tbsPrincipal);
    edtCodigo = NovoEditLeitura(tbsPrincipal, "edtCodigo", QStringLiteral("Código"), 10);
    QFont negrito = edtCodigo->font();
    negrito.setBold(true);
    edtCodigo->setFont(negrito);
    cmbTipo = NovoCombo(tbsPrincipal, "cmbTipo", QStringLiteral("Tipo de Pessoa"));
    cmbTipo->addItems({QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA")});
    Label9 = new QLabel(QStringLiteral("CPF"), tbsPrincipal);
    Label9->setObjectName(QStringLiteral("Label9"));
    edtCPF = NovoEditMascara(tbsPrincipal, "edtCPF", QStringLiteral("CPF"), MascaraCPF);
    // Enter in this field runs the customer lookup through returnPressed, so the key must not be
    // turned into a Tab here.
    edtCPF->setProperty("EnterAsTab", false);
    bedtNome = new TButtonedEdit(tbsPrincipal);
    bedtNome->setNome(QStringLiteral("bedtNome"));
    bedtNome->setToolTip(QStringLiteral("Cliente"));
    dtpEmissao = NovoCampo<QDateEdit>(tbsPrincipal, "dtpEmissao", QStringLiteral("Emissão"));
    dtpEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpEmissao->setCalendarPopup(true);
    cmbVendedor = NovoCombo(tbsPrincipal, "cmbVendedor", QStringLiteral("Vendedor"));
    cmbLoja = NovoCombo(tbsPrincipal, "cmbLoja", QStringLiteral("Loja"));
    cmbConvenio = NovoCombo(tbsPrincipal, "cmbConvenio", QStringLiteral("Convênio"));
    chkMapaVendas =
            NovaCaixa(tbsPrincipal, "chkMapaVendas", QStringLiteral("Gerar Mapa de Vendas"));
    lblNfe = new QLabel(QStringLiteral("Nº NFe"), tbsPrincipal);
    lblNfe->setObjectName(QStringLiteral("lblNfe"));
    edtNumNfe = NovoCampo<TIntegerEdt>(tbsPrincipal, "edtNumNfe", QStringLiteral("Nº NFe"));
    mmoObservacao =
            NovoCampo<QPlainTextEdit>(tbsPrincipal, "mmoObservacao", QStringLiteral("Observação"));
    mmoObservacao->setMaximumHeight(70);
    LimitaTexto(mmoObservacao, 250);

    Celula(g, 0, 0, QStringLiteral("Código"), edtCodigo);
    Celula(g, 0, 1, QStringLiteral("Tipo"), cmbTipo);
    g->addWidget(Label9, 0, 2);
    g->addWidget(edtCPF, 1, 2);
    Celula(g, 0, 3, QStringLiteral("Cliente"), bedtNome, 2);
    Celula(g, 1, 0, QStringLiteral("Emissão"), dtpEmissao);
    Celula(g, 1, 1, QStringLiteral("Vendedor"), cmbVendedor, 2);
    Celula(g, 1, 3, QStringLiteral("Loja"), cmbLoja, 2);
    Celula(g, 2, 0, QStringLiteral("Convênio"), cmbConvenio, 2);
    g->addWidget(chkMapaVendas, 5, 2);
    g->addWidget(lblNfe, 4, 3);
    g->addWidget(edtNumNfe, 5, 3);
    Celula(g, 3, 0, QStringLiteral("Observação"), mmoObservacao, 5);

    Panel2 = new QWidget(tbsPrincipal);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* p = new QGridLayout(Panel2);
    p->setContentsMargins(0, 0, 0, 0);
    dedtVencimento =
            NovoCampo<QDateEdit>(Panel2, "dedtVencimento", QStringLiteral("VENC. INICIAL"));
    dedtVencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    fedtValor = NovoCampo<TFloatEdt>(Panel2, "fedtValor", QStringLiteral("VALOR"));
    iedtQtParcelas = NovoCampo<TIntegerEdt>(Panel2, "iedtQtParcelas", QStringLiteral("QTDE"));
    Label8 = new QLabel(QStringLiteral("Total: "), Panel2);
    Label8->setObjectName(QStringLiteral("Label8"));
    // The tab has to exist before the next two lines, which take its list widget and hand the tab
    // to the base form. No code in this form calls the insert procedure of the lines itself; it
    // only supplies the configuration built in criaAbaFaturas.
    tbsFaturas = criaAbaFaturas(Panel2);
    lsvFaturas = tbsFaturas->lsvLinhas;
    AdicionaAbaLinhas(tbsFaturas);
    btnGeraBoleto = new QToolButton(Panel2);
    btnGeraBoleto->setObjectName(QStringLiteral("btnGeraBoleto"));
    btnGeraBoleto->setText(QStringLiteral("Boleto "));
    btnGeraBoleto->setPopupMode(QToolButton::MenuButtonPopup);
    PopBoleto = new QMenu(btnGeraBoleto);
    PopBoleto->setObjectName(QStringLiteral("PopBoleto"));
    menuGerarBoleto = PopBoleto->addAction(QStringLiteral("Gerar Boleto"));
    menuGerarBoleto->setObjectName(QStringLiteral("menuGerarBoleto"));
    menuGerarBoleto->setProperty("Tag", 100000169);
    menuCancelarBoleto = PopBoleto->addAction(QStringLiteral("Cancelar Boleto"));
    menuCancelarBoleto->setObjectName(QStringLiteral("menuCancelarBoleto"));
    menuCancelarBoleto->setProperty("Tag", 100000170);
    btnGeraBoleto->setMenu(PopBoleto);
    btnImpBoleto = new QPushButton(QStringLiteral("Imprimir Boleto "), Panel2);
    btnImpBoleto->setObjectName(QStringLiteral("btnImpBoleto"));
    btnImpBoleto->setProperty("Tag", 100000219);
    btnImpBoleto->setAutoDefault(false);
    Celula(p, 0, 0, QStringLiteral("VENC. INICIAL"), dedtVencimento);
    Celula(p, 0, 1, QStringLiteral("VALOR"), fedtValor);
    Celula(p, 0, 2, QStringLiteral("QTDE"), iedtQtParcelas);
    p->addWidget(btnGeraBoleto, 1, 4);
    p->addWidget(btnImpBoleto, 1, 5);
    p->addWidget(tbsFaturas, 2, 0, 1, 6);
    p->addWidget(Label8, 3, 0, 1, 2);
    p->setColumnStretch(3, 1);
    g->addWidget(Panel2, 8, 0, 1, 5);
    g->setRowStretch(8, 1);

    // The activated signal comes only from a choice made by the user. SetFields and edtNumNfeExit
    // set the index from code, which does not emit it, and so they call cmbTipoChange themselves.
    connect(cmbTipo, &QComboBox::activated, this, [this] { cmbTipoChange(); });
    Liga(edtCPF, &QLineEdit::returnPressed, [this] { edtCPFKeyDown(); });
    Liga(bedtNome, &TButtonedEdit::RightButtonClick, [this] { bedtNomeRightButtonClick(); });
    Liga(chkMapaVendas, &QCheckBox::clicked, [this] { chkMapaVendasClick(); });
    // editingFinished also comes when the field merely loses focus. The guard keeps the NF-e
    // lookup from running, and from replacing customer and value, while the field is hidden,
    // disabled or read-only.
    connect(edtNumNfe, &QLineEdit::editingFinished, this, [this] {
        if (edtNumNfe->isVisible() && edtNumNfe->isEnabled() && !edtNumNfe->isReadOnly())
            Evento([this] { edtNumNfeExit(); });
    });
    // The casts give the list one element type, as the two editors are of different classes. A
    // change in either rebuilds the plan; code that loads saved values has to block their signals
    // first.
    for (TNumericEdtBase* e :
         {static_cast<TNumericEdtBase*>(fedtValor), static_cast<TNumericEdtBase*>(iedtQtParcelas)})
        connect(e, &TNumericEdtBase::OnChange, this, [this] { GeraPlano(); });
    connect(dedtVencimento, &QDateEdit::dateChanged, this, [this] { GeraPlano(); });
    Liga(menuGerarBoleto, &QAction::triggered, [this] { menuGerarBoletoClick(); });
    Liga(menuCancelarBoleto, &QAction::triggered, [this] { menuCancelarBoletoClick(); });
    Liga(btnImpBoleto, &QPushButton::clicked, [this] { btnImpBoletoClick(); });
    // Run once by hand so the NF-e fields start hidden, matching the unticked box.
    chkMapaVendasClick();
}

// A new duplicata is offered its plan, written whole with it; a saved one
// lists its live instalments, to be ticked for the boleto actions. The plan
// follows the value, the count and the first due date, so its lines are
// neither typed nor removed one by one.
TAbaLinhas* TfrmCadDuplicata::criaAbaFaturas(QWidget* pai) {
    // The configuration tells the generic line tab how to show, read and insert instalments; its
    // lambdas get one line at a time and hold no state of the form.
    TAbaLinhas::Config c;
    c.nomeLista = u"lsvFaturas"_s;
    c.colunas = {
            {ParcelaReferencia, u"Referência"_s, 80, {}},
            {ParcelaVencimento, u"Vencimento"_s, 80, dataParcela},
            // A plan line shows its value as money, a written one as the number.
            {ParcelaValor,
             u"Vl. Fatura"_s,
             90,
             {},
             Qt::AlignLeft | Qt::AlignVCenter,
             [](const TAbaLinhas::Linha& l) {
                 // Only lines read from the database carry idFatura, since GeraPlano sets no such
                 // key. Its presence therefore tells a saved line from a planned one: the same
                 // value shows as "33,34" when saved and "R$ 33,34" when planned.
                 return (l.contains(ParcelaId) ? QString() : u"R$ "_s) + dinheiro(valorParcela(l));
             }},
            {u"dsFormaPagamento"_s, u"Forma de Pagamento"_s, 130, {}},
            {ParcelaBoleto,
             u"Nosso Número"_s,
             140,
             {},
             Qt::AlignLeft | Qt::AlignVCenter,
             [](const TAbaLinhas::Linha& l) {
                 // Whether there is a boleto is decided by its key, not by its number. Without
                 // this test an instalment that has none would show a bare " - " made of two empty
                 // texts.
                 if (l.value(ParcelaBoleto).isNull()) return QString();
                 return l.value(u"nnNossoNumero"_s).toString() + u" - "_s +
                        l.value(u"nmBanco"_s).toString().trimmed();
             }},
            {ParcelaPago, u"Pagamento"_s, 80, dataParcela},
            {u"vlPago"_s, u"Vl. Pago"_s, 90,
             [](const QVariant& v) {
                 // The null test separates "not paid" (blank) from a payment of zero, which would
                 // show as "R$ 0,00".
                 return v.isNull() ? QString() : u"R$ "_s + dinheiro(Currency::fromVariant(v));
             }},
            {u"NomeEUsuario"_s, u"Usuário"_s, 150, {}},
            {u"nmLojaBaixa"_s, u"Loja da Baixa"_s, 150, {}},
    };
    // With the key column and the marking of saved lines, GravadasMarcadas can hand the boleto
    // actions the ticked instalments, each with a real idFatura.
    c.colunaChave = ParcelaId;
    c.marcaGravadas = true;
    c.fixas = true;
    // Dark green marks an instalment that has a payment date, black one that is still open; the
    // paid amount plays no part in it.
    c.cor = [](const TAbaLinhas::Linha& l) {
        return l.value(ParcelaPago).isNull() ? QColor(Qt::black) : QColor(Qt::darkGreen);
    };
    c.consulta = SqlParcelas();
    c.procInsere = u"SPItbgFatura"_s;
    // Fills one call of the insert procedure per planned line. The duplicata's key comes in as an
    // argument because it exists only after the master record has been inserted.
    c.parametrosInsere = [](db::StoredProc& sp, int idDuplicata, const TAbaLinhas::Linha& l) {
        // Null, because the instalment is new and has no key yet.
        sp.ParamByName(u"@idFatura"_s).Value = QVariant();
        sp.ParamByName(u"@idDuplicata"_s).Value = idDuplicata;
        sp.ParamByName(u"@idFormaPagamento"_s).Value = l.value(ParcelaForma);
        sp.ParamByName(u"@cdReferencia"_s).Value = l.value(ParcelaReferencia).toString().trimmed();
        // The plan holds a plain date; the parameter gets a date and time, set to the start of
        // that day.
        sp.ParamByName(u"@dtVencimento"_s).Value = l.value(ParcelaVencimento).toDate().startOfDay();
        sp.ParamByName(u"@vlFatura"_s).Value = valorParcela(l).toVariant();
        // The launching store is the one the user is working in, not the store chosen in cmbLoja
        // for the duplicata.
        sp.ParamByName(u"@idLojaLanca"_s).Value = Local->idLoja;
        // The login is cut to 20 characters here and in the other procedure calls of this form
        // that send it; a longer one is shortened rather than sent whole.
        sp.ParamByName(u"@nmLoginConectado"_s).Value = Local->nmLogin.left(20);
    };
    c.falhaInsere = u"Não foi possível gravar as parcelas da duplicata!"_s;
    auto* aba = new TAbaLinhas(c, this, pai);
    aba->setObjectName(u"tbsFaturas"_s);
    return aba;
}

// Builds the status tab. The page has no parent at first; addTab takes ownership of it, and its
// children go with it.
void TfrmCadDuplicata::montaOutros() {
    tbsOutros = new QWidget;
    tbsOutros->setObjectName(QStringLiteral("tbsOutros"));
    auto* g = new QGridLayout(tbsOutros);
    edtStatus = NovoEditLeitura(tbsOutros, "edtStatus", QStringLiteral("Status do contrato:"), 20);
    edtStatus->setAutoFillBackground(true);
    btnAtivarVenda = new QPushButton(QStringLiteral("Ativar Duplicata"), tbsOutros);
    btnAtivarVenda->setObjectName(QStringLiteral("btnAtivarVenda"));
    btnAtivarVenda->setProperty("Tag", 100000074);
    btnCancelarVenda = new QPushButton(QStringLiteral("Cancelar Duplicata"), tbsOutros);
    btnCancelarVenda->setObjectName(QStringLiteral("btnCancelarVenda"));
    btnCancelarVenda->setProperty("Tag", 100000074);
    btnNegociar = new QPushButton(QStringLiteral("Negociar Duplicata"), tbsOutros);
    btnNegociar->setObjectName(QStringLiteral("btnNegociar"));
    btnNegociar->setProperty("Tag", 100000075);
    // In a dialog Qt lets Enter press an auto-default button. Turning that off keeps a stray Enter
    // from starting an activation, a cancellation or a negotiation.
    for (QPushButton* b : {btnAtivarVenda, btnCancelarVenda, btnNegociar}) b->setAutoDefault(false);
    g->addWidget(new QLabel(QStringLiteral("Status do contrato:"), tbsOutros), 0, 0);
    g->addWidget(edtStatus, 0, 1);
    g->addWidget(btnAtivarVenda, 1, 0);
    g->addWidget(btnCancelarVenda, 1, 1);
    g->addWidget(btnNegociar, 1, 2);
    g->setRowStretch(2, 1);
    g->setColumnStretch(3, 1);
    pgcDados->addTab(tbsOutros, QStringLiteral("Outros"));
    Liga(btnAtivarVenda, &QPushButton::clicked, [this] { btnAtivarVendaClick(); });
    Liga(btnCancelarVenda, &QPushButton::clicked, [this] { btnCancelarVendaClick(); });
    Liga(btnNegociar, &QPushButton::clicked, [this] { btnNegociarClick(); });
}

// Builds the collection notes tab with an empty list; tsHistoricoCobrancaShow fills it when the
// page is opened and again after a new note.
void TfrmCadDuplicata::montaCobranca() {
    tsHistoricoCobranca = new QWidget;
    tsHistoricoCobranca->setObjectName(QStringLiteral("tsHistoricoCobranca"));
    auto* l = new QVBoxLayout(tsHistoricoCobranca);
    lsvCobranca = NovaLista(
            tsHistoricoCobranca, "lsvCobranca",
            {QStringLiteral("Data"), QStringLiteral("Funcionário"), QStringLiteral("Observação")});
    lsvCobranca->setSelectionBehavior(QAbstractItemView::SelectRows);
    Button7 = new QPushButton(QStringLiteral("Novo Registro"), tsHistoricoCobranca);
    Button7->setObjectName(QStringLiteral("Button7"));
    Button7->setAutoDefault(false);
    l->addWidget(lsvCobranca, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(Button7);
    l->addLayout(b);
    pgcDados->addTab(tsHistoricoCobranca, QStringLiteral("Cobrança"));
    Liga(Button7, &QPushButton::clicked, [this] { Button7Click(); });
}

// The boleto buttons start hidden and appear only once tbtAlteraClick has opened a saved
// duplicata, since a boleto needs instalments that already have keys.
void TfrmCadDuplicata::FormShow() {
    TfrmCad_SPMestreDetalhe::FormShow();
    mostraBotoesBoleto(false);
}

// ------------------------------------------------------------------- hooks

void TfrmCadDuplicata::MontaQry(bool PreencherCampos) {
    // The list query also feeds SetFields and the checks before issuing boletos, so columns the
    // grid does not show (cdCEP, cdCPFCNPJ, flPessoaFisica) must stay. vlTotal takes the paid
    // amount where there is one and the face value otherwise: instalments of 100, one paid with
    // 105 and one open, give 205. COALESCE turns "no instalments" into 0. The inner joins hide a
    // duplicata whose person or store is not in the views. The four-argument arg() replaces all
    // markers in one pass, so a percent sign inside an inserted fragment is not expanded again.
    MontaLista(QStringLiteral("SELECT D.idDuplicata, D.cdDuplicata, D.idPessoa, D.idLoja, "
                              "D.idVendedor, D.idConvenio, D.dtEmissao, D.dtRegistro, "
                              "D.dsObservacao, D.idUsuario, D.flMapaVendas, D.idNfe, "
                              "D.idStatusFinanceiro AS idStatus, D.idStatusAdimplencia, "
                              "P.cdPessoa, P.nmPessoa, P.cdCPFCNPJ, P.flPessoaFisica, P.Tipo, "
                              "P.nnEndereco, P.dsComplemento, P.idLogradouro, "
                              "CAST(P.cdPessoa AS TEXT) || ' - ' || P.nmPessoa AS Nome, "
                              "D.dtRegistro AS Data, "
                              // Each listed duplicata's own instalments, summed for it.
                              "(SELECT COALESCE(SUM(CASE WHEN PV.vlPago IS NOT NULL THEN "
                              "PV.vlPago ELSE PV.vlFatura END), 0) FROM tbgFatura PV WHERE "
                              "PV.idDuplicata = D.idDuplicata AND PV.flExcluida = 0) AS vlTotal, "
                              "(SELECT COUNT(*) FROM tbgFatura PV WHERE PV.idDuplicata = "
                              "D.idDuplicata AND PV.flExcluida = 0) AS qtFaturas, "
                              "L.nmLoja, N.cdNFE AS cdNFe, "
                              "(SELECT MIN(PV.dtVencimento) FROM tbgFatura PV WHERE PV.idDuplicata "
                              "= D.idDuplicata AND PV.flExcluida = 0) "
                              "AS dtPrimeiroVencimento, "
                              "E.nmLogradouro, E.cdCEP, %1 AS nmBairro, %2 AS nmCidade, "
                              "%3 AS sgEstado "
                              "FROM finDuplicata D "
                              "INNER JOIN vwPessoa P ON P.idPessoa = D.idPessoa "
                              "INNER JOIN vwLoja L ON L.idLoja = D.idLoja %4"
                              "LEFT JOIN fisNotaFiscalEletronica N ON N.idNFe = D.idNfe")
                       .arg(sqlpessoa::Endereco(QStringLiteral("E"), QStringLiteral("nmBairro")),
                            sqlpessoa::Endereco(QStringLiteral("E"), QStringLiteral("nmCidade")),
                            sqlpessoa::Endereco(QStringLiteral("E"), QStringLiteral("sgEstado")),
                            sqlpessoa::JuntaEndereco(QStringLiteral("E"),
                                                     QStringLiteral("P.idLogradouro"))),
               QStringLiteral("D.idDuplicata"),
               QStringLiteral("D.dtRegistro DESC, D.idDuplicata DESC"), PreencherCampos);
}

// Offers only the stores linked to the connected user in segUsuarioLoja; idLoja is the one to
// select, and RetornaDados passes 0 for a blank form.
void TfrmCadDuplicata::montaComboLoja(int idLoja) {
    MontaComboSQL(qryAux,
                  QStringLiteral("SELECT L.idLoja, L.nmLoja FROM vwLoja L INNER JOIN "
                                 "segUsuarioLoja U ON U.idLoja = L.idLoja "
                                 "WHERE U.idPessoa = :u ORDER BY L.nmLoja"),
                  QStringLiteral("- LOJA -"), QStringLiteral("idLoja"), QStringLiteral("nmLoja"),
                  cmbLoja, idLoja, {{QStringLiteral("u"), Local->idUsuario}});
}

// Offers the users of vwUsuario without filtering by store. The salesperson is optional:
// ValidaGravacao does not ask for one.
void TfrmCadDuplicata::montaComboVendedor(int idVendedor) {
    MontaComboSQL(
            qryAux,
            QStringLiteral("SELECT idUsuario, NomeEUsuario FROM vwUsuario ORDER BY nmUsuario"),
            QStringLiteral("- VENDEDORES -"), QStringLiteral("idUsuario"),
            QStringLiteral("NomeEUsuario"), cmbVendedor, idVendedor);
}

// "SEM CONVÊNIO" has a key of its own, offered first whether or not a row of
// the table holds it, and chosen for a duplicata without agreement.
void TfrmCadDuplicata::montaComboConvenio(int idConvenio) {
    // The query leaves out the "no agreement" row because it is added by hand below; otherwise a
    // table that holds that key would list it twice.
    MontaComboSQL(qryAux,
                  QStringLiteral("SELECT idConvenio, TRIM(nmConvenio) AS nmConvenio FROM "
                                 "tbgConvenio WHERE idConvenio <> %1 "
                                 "ORDER BY nmConvenio")
                          .arg(SemConvenio),
                  QStringLiteral("- CONVÊNIO -"), QStringLiteral("idConvenio"),
                  QStringLiteral("nmConvenio"), cmbConvenio);
    // Position 1 puts it right after the "- CONVÊNIO -" prompt at position 0 and ahead of the
    // agreements read from the table.
    cmbConvenio->insertItem(1, QStringLiteral("SEM CONVÊNIO"), SemConvenio);
    // preencheParametros stores "no agreement" as null, so a key that is not above 0 is turned
    // back into SemConvenio here for the combo to show the same choice again.
    TGeral::LocalizaItemComboBox(cmbConvenio, idConvenio > 0 ? idConvenio : SemConvenio);
}

// Fills the combos with nothing preselected; SetFields builds them again with the keys of the
// record it shows.
void TfrmCadDuplicata::RetornaDados() {
    montaComboLoja(0);
    montaComboVendedor(0);
    montaComboConvenio(0);
}

// The field names must match the aliases in MontaQry: "Data" is the registration date there, not
// the issue date, and "Nome" joins the customer's code and name.
void TfrmCadDuplicata::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("cdDuplicata"), QStringLiteral("Código"), 70});
    dbg->addColumn({QStringLiteral("Data"), QStringLiteral("Data"), 80,
                    Qt::AlignLeft | Qt::AlignVCenter, db::ColumnFormat::Date});
    dbg->addColumn({QStringLiteral("nmLoja"), QStringLiteral("Loja"), 200});
    dbg->addColumn({QStringLiteral("Nome"), QStringLiteral("Cliente"), 320});
}

// Shared by SetInsert and SetUpdate, so both procedures must accept every parameter named here.
// The instalment fields are not among them: the plan is written line by line through the lines
// tab.
void TfrmCadDuplicata::preencheParametros(db::StoredProc& sp) {
    const int convenio = TGeral::ChaveComboBox(cmbConvenio);
    sp.ParamByName(QStringLiteral("@idPessoa")).Value = m_idPessoa;
    sp.ParamByName(QStringLiteral("@idLoja")).Value = TGeral::ChaveComboBox(cmbLoja);
    // Both the prompt and the "SEM CONVÊNIO" item end up as null, so the special key is not stored
    // with the duplicata.
    sp.ParamByName(QStringLiteral("@idConvenio")).Value =
            convenio > 0 && convenio != SemConvenio ? QVariant(convenio) : QVariant();
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ParamByName(QStringLiteral("@idVendedor")).Value =
            TGeral::RetornaNulo(TGeral::ChaveComboBox(cmbVendedor));
    sp.ParamByName(QStringLiteral("@dsObservacao")).Value =
            TGeral::RetornaNulo(mmoObservacao->toPlainText());
    // The issue date goes as text in year-month-day order, which reads the same whatever the
    // regional settings.
    sp.ParamByName(QStringLiteral("@dtEmissao")).Value =
            dtpEmissao->date().toString(QStringLiteral("yyyy-MM-dd"));
    sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = Local->nmLogin.left(20);
    sp.ParamByName(QStringLiteral("@flMapaVendas")).Value = chkMapaVendas->isChecked();
    // The NF-e is sent only while the box is ticked; otherwise 0 goes through RetornaNulo, the
    // same path an absent salesperson takes.
    sp.ParamByName(QStringLiteral("@idNfe")).Value =
            TGeral::RetornaNulo(chkMapaVendas->isChecked() ? m_idNfe : 0);
}

// The key parameter goes in as null and is declared InputOutput so that the procedure can hand
// back the new key, which SetKey reads after the call.
void TfrmCadDuplicata::SetInsert() {
    SPI.ParamByName(QStringLiteral("@idDuplicata")).Direction = db::ParamDirection::InputOutput;
    SPI.ParamByName(QStringLiteral("@idDuplicata")).Value = QVariant();
    preencheParametros(SPI);
}

// Needs ChaveID to point at the edited row; SetFields sets it from the list. Besides the fields it
// sends a description of what was changed.
void TfrmCadDuplicata::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idDuplicata")).Value = ChaveID;
    preencheParametros(SPU);
    SPU.ParamByName(QStringLiteral("@Alteracoes")).Value = MontaDescricaoAlteracao(false, false);
}

// The procedure deletes the instalments with the duplicata, in its own
// transaction: all of it or nothing.
void TfrmCadDuplicata::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idDuplicata")).Value = ChaveID;
    SPD.ParamByName(QStringLiteral("@nmLoginConectado")).Value = Local->nmLogin.left(20);
}

// Must run after the insert has been executed, because the parameter still holds the null set by
// SetInsert until then.
void TfrmCadDuplicata::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idDuplicata")).Value.toInt();
}

// Sets the customer's key, name and document together. What is saved is m_idPessoa; the two texts
// are only display, so changing them alone would show one person and store another. Call it after
// cmbTipoChange, which wipes all three.
void TfrmCadDuplicata::defineCliente(int id, const QString& nome, const QString& documento) {
    m_idPessoa = id;
    bedtNome->setText(nome.trimmed());
    edtCPF->setText(documento.trimmed());
}

// Copies the current row of the list into the fields. Several steps clear what later ones fill, so
// their order matters.
void TfrmCadDuplicata::SetFields() {
    const auto f = [this](const char* nome) { return QRY->FieldByName(QLatin1String(nome)); };
    ChaveID = f("idDuplicata").AsInteger();
    // The index is set from code, which does not emit activated, hence the direct call to
    // cmbTipoChange. That call also empties the customer and must come before defineCliente.
    cmbTipo->setCurrentIndex(f("Tipo").AsString() == QLatin1String("F") ? 0 : 1);
    cmbTipoChange();
    edtCodigo->setText(f("cdDuplicata").AsString());
    defineCliente(f("idPessoa").AsInteger(), f("nmPessoa").AsString(), f("cdCPFCNPJ").AsString());
    // Keeps the saved store apart from the combo, which the user may change while editing;
    // menuGerarBoletoClick looks up the bank account by this one.
    m_idLojaLista = f("idLoja").AsInteger();
    montaComboLoja(m_idLojaLista);
    montaComboVendedor(f("idVendedor").AsInteger());
    montaComboConvenio(f("idConvenio").AsInteger());
    mmoObservacao->setPlainText(f("dsObservacao").AsString().trimmed());
    {
        // With signals blocked, loading the value and the count does not call GeraPlano, so it
        // cannot touch the listed instalments.
        const QSignalBlocker b1(dedtVencimento), b2(fedtValor), b3(iedtQtParcelas);
        fedtValor->setValor(f("vlTotal").AsCurrency().toDouble());
        iedtQtParcelas->setValor(f("qtFaturas").AsInteger());
    }
    dtpEmissao->setDate(f("dtEmissao").AsDateTime().date());
    m_idStatus = f("idStatus").AsInteger();
    chkMapaVendas->setChecked(f("flMapaVendas").AsInteger() == 1);
    // setChecked does not emit clicked, so the handler is called by hand. It resets m_idNfe and
    // the number to 0, which is why both are filled only after it.
    chkMapaVendasClick();
    if (chkMapaVendas->isChecked()) {
        m_idNfe = f("idNfe").AsInteger();
        edtNumNfe->setValor(f("cdNFe").AsString().toInt());
    }
    // The plan's first due date is the earliest instalment's; the base lists them.
    if (!f("dtPrimeiroVencimento").IsNull()) {
        // Blocked for the same reason as the value and the count: a date that is loaded is not a
        // date that was typed. Without instalments the date stays as it was.
        const QSignalBlocker b(dedtVencimento);
        dedtVencimento->setDate(f("dtPrimeiroVencimento").AsDate());
    }
    // Reads m_idStatus, set a few lines above from the row.
    mostraStatus();
    // Comes last, when every field holds its saved value, so that what is recorded of the window
    // is the unedited record.
    GravaInformacoesJanela();
}

void TfrmCadDuplicata::Foco() { cmbTipo->setFocus(); }

// Returns false at the first rule broken, with the field concerned passed to Recusa. The tests on
// value, maximum count and total apply only to an insert, since the plan of a saved duplicata is
// locked.
bool TfrmCadDuplicata::ValidaGravacao() {
    const bool inserindo = Op == TOperacao::i;
    // The name alone is not enough: text without a key in m_idPessoa would leave the duplicata
    // without a customer.
    if (bedtNome->text().trimmed().isEmpty() || m_idPessoa <= 0)
        return Recusa(QStringLiteral("Informe o Cliente!"), bedtNome);
    if (TGeral::ChaveComboBox(cmbLoja) <= 0)
        return Recusa(QStringLiteral("Informe a loja do lançamento!"), cmbLoja);
    // Rounded exactly as GeraPlano rounds it before splitting, so the comparison with the list's
    // total below is exact to the cent.
    const Currency valor = Currency::fromDouble(fedtValor->Valor()).roundedToCents();
    if (inserindo && valor == Currency())
        return Recusa(QStringLiteral("Informe o valor da duplicata!"), fedtValor);
    // Must come before the total is compared: above the limit the plan is empty, and the user
    // would get the vaguer message about the values instead of the limit.
    if (inserindo && iedtQtParcelas->Valor() > MaxParcelasDuplicata)
        return Recusa(QStringLiteral("Informe no máximo %1 parcelas!").arg(MaxParcelasDuplicata),
                      iedtQtParcelas);
    // Compares the typed value with the plan that will be written: 100,00 in three gives 33,34 +
    // 33,33 + 33,33 = 100,00 and passes. An empty plan totals 0, so on insert a negative value or
    // a count of 0 already stops here.
    if (inserindo && valor != TotalLista())
        return Recusa(QStringLiteral("Verifique os valores informados!"), fedtValor);
    // Also applies to an update, where the count is the number of live instalments that SetFields
    // loaded.
    if (iedtQtParcelas->Valor() == 0)
        return Recusa(QStringLiteral("Informe o número de parcelas!"), iedtQtParcelas);
    if (TGeral::ChaveComboBox(cmbConvenio) <= 0)
        return Recusa(QStringLiteral("Informe o convênio!"), cmbConvenio);
    if (chkMapaVendas->isChecked() && m_idNfe <= 0)
        return Recusa(QStringLiteral("Nota Fiscal Não Identificada"), edtNumNfe);
    // An update without changes ends the edit as a cancel would. The false returned keeps the
    // update procedure from being called for nothing.
    if (Op == TOperacao::u && !ExistemAlteracoes()) {
        Local->MSG_OK(QStringLiteral("Não foram detectadas alterações no registro."));
        tbtCancelaClick();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- toolbar

void TfrmCadDuplicata::habilitaCamposPlano(bool habilitados) {
    // The casts give the list a common type, as the two widgets are of different classes.
    for (QWidget* w :
         {static_cast<QWidget*>(dedtVencimento), static_cast<QWidget*>(iedtQtParcelas)})
        w->setEnabled(habilitados);
    // With the sales map ticked the value comes from the NF-e total, so it stays locked even when
    // the rest of the plan is open.
    fedtValor->setEnabled(habilitados && !chkMapaVendas->isChecked());
}

void TfrmCadDuplicata::mostraBotoesBoleto(bool visiveis) {
    btnGeraBoleto->setVisible(visiveis);
    btnImpBoleto->setVisible(visiveis);
}

// Starts a blank duplicata. The state kept outside the fields (customer, NF-e, status) has to be
// reset as well, or the new record would carry over that of the one shown before.
void TfrmCadDuplicata::tbtIncluiClick() {
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    // The base decides whether the insert really starts; if it did not, the fields still belong to
    // the current record and are left alone.
    if (Op != TOperacao::i) return;
    cmbTipoChange();
    m_idPessoa = 0;
    m_idNfe = 0;
    m_idStatus = Ativa;
    chkMapaVendas->setChecked(false);
    // Called by hand because setChecked does not emit clicked; it hides the NF-e fields and sets
    // the value field's enabled state.
    chkMapaVendasClick();
    mostraBotoesBoleto(false);
    // The blocker lasts to the end of the method, so the date change raises no rebuild and the
    // plan is made once, by the GeraPlano call at the end, with all fields in place.
    const QSignalBlocker b(dedtVencimento);
    dedtVencimento->setDate(Local->dtServidor.date());
    dtpEmissao->setDate(Local->dtServidor.date());
    habilitaCamposPlano(true);
    GeraPlano();
}

// Opening a saved duplicata never changes its plan: only its boletos.
void TfrmCadDuplicata::tbtAlteraClick() {
    TfrmCad_SPMestreDetalhe::tbtAlteraClick();
    // If the base did not enter editing, the plan fields and the boleto buttons keep their state.
    if (Op != TOperacao::u) return;
    habilitaCamposPlano(false);
    mostraBotoesBoleto(true);
}

// Unlocks the plan fields and hides the boleto buttons before the base leaves the edit.
// ValidaGravacao also comes through here when nothing was changed.
void TfrmCadDuplicata::tbtCancelaClick() {
    habilitaCamposPlano(true);
    mostraBotoesBoleto(false);
    TfrmCad_SPMestreDetalhe::tbtCancelaClick();
}

// After the base call, Op tells whether the save went through: a refused or failed one stays in
// insert or update, and the fields keep their editing state.
void TfrmCadDuplicata::tbtGravaClick() {
    TfrmCad_SPMestreDetalhe::tbtGravaClick();
    if (Op == TOperacao::i || Op == TOperacao::u) return; // not saved: still editing
    habilitaCamposPlano(true);
    mostraBotoesBoleto(false);
}

void TfrmCadDuplicata::tbtExcluiClick() {
    // The instalments of the row to delete, whatever the data tab showed last.
    if (TemRegistros()) {
        // The key is taken from the list's current row and the instalments are read again.
        // Otherwise the payment test below could look at the instalments of another duplicata, the
        // last one opened on the data tab.
        ChaveID = QRY->FieldByName(u"idDuplicata"_s).AsInteger();
        ListaFaturas();
    }
    for (const TAbaLinhas::Linha& l : tbsFaturas->Linhas())
        if (!l.value(ParcelaPago).isNull()) {
            // One paid instalment is enough to stop the deletion before the base is called, so the
            // procedure that removes the instalments is not run.
            Local->MSG_OK(QStringLiteral("Existe uma ou mais faturas que já foram pagas. Realize o "
                                         "estorno antes de excluir!"));
            return;
        }
    TfrmCad_SPMestreDetalhe::tbtExcluiClick();
}

// -------------------------------------------------------------- customer

void TfrmCadDuplicata::cmbTipoChange() {
    // Document and name belong to a person of the former type, so they go together with the key.
    // Callers that set a customer do it after this method. The clearing also comes before the mask
    // changes, so no old digits are fitted into the new format.
    edtCPF->clear();
    bedtNome->clear();
    m_idPessoa = 0;
    const bool fisica = cmbTipo->currentIndex() == 0;
    Label9->setText(fisica ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
    edtCPF->setToolTip(Label9->text());
    ui::setEditMask(edtCPF, fisica ? MascaraCPF : MascaraCNPJ);
}

// Looks the customer up by the document typed. The mask's punctuation is removed first, as the
// query compares for equality. If several people share the document, the first row is taken.
void TfrmCadDuplicata::edtCPFKeyDown() {
    // A CNPJ may carry letters (alphanumeric CNPJs); a CPF is digits.
    const QString doc = cmbTipo->currentIndex() == 0 ? TGeral::RetornaNumeros(TextoMascara(edtCPF))
                                                     : TGeral::LimpaCNPJ(TextoMascara(edtCPF));
    qryAux->Close();
    qryAux->Parameters.Clear();
    qryAux->SQL.setText(QStringLiteral(
            "SELECT idPessoa, nmPessoa, cdCPFCNPJ FROM vwPessoa WHERE cdCPFCNPJ = :doc"));
    qryAux->ParamByName(QStringLiteral("doc")).Value = doc;
    Local->AbreConexao(*qryAux);
    // An empty document is refused even when rows came back, because people registered with a
    // blank one would match it. The customer already on the form, if any, is left unchanged.
    if (qryAux->IsEmpty() || doc.isEmpty()) {
        qryAux->Close();
        Local->MSG_OK(QStringLiteral("Nenhum cadastro encontrado!"));
        return;
    }
    defineCliente(qryAux->FieldByName(QStringLiteral("idPessoa")).AsInteger(),
                  qryAux->FieldByName(QStringLiteral("nmPessoa")).AsString(),
                  qryAux->FieldByName(QStringLiteral("cdCPFCNPJ")).AsString());
    qryAux->Close();
}

// Opens the registration of natural or legal persons, by the type chosen, as a picker, and takes
// the row its list stands on when it closes with OK. The casts are needed because the two branches
// create different classes.
void TfrmCadDuplicata::bedtNomeRightButtonClick() {
    const bool fisica = cmbTipo->currentIndex() == 0;
    std::unique_ptr<TfrmCad_SP> f(fisica ? static_cast<TfrmCad_SP*>(new TfrmCadPessoaFisica)
                                         : static_cast<TfrmCad_SP*>(new TfrmCadPessoaJuridica));
    f->Secundaria = true;
    f->OcultarBarraSuperior();
    // A cancelled window or an empty list leaves the present customer untouched.
    if (Local->ShowModal(*f) != mrOk || !f->QRY->Active() || f->QRY->IsEmpty()) return;
    const auto c = [&f](const char* nome) {
        return f->QRY->FieldByName(QLatin1String(nome)).AsString();
    };
    // The two registrations name the document column differently, so it is chosen by the type that
    // decided which form was opened.
    defineCliente(f->QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger(), c("nmPessoa"),
                  fisica ? c("cdCPF") : c("cdCNPJ"));
    cmbVendedor->setFocus();
}

// ------------------------------------------------------------------ NF-e

void TfrmCadDuplicata::chkMapaVendasClick() {
    // Runs both on a click and from code that has just set the box. It always forgets the NF-e, so
    // a ticked box has to be followed by a fresh lookup or, in SetFields, by loading the saved
    // key.
    const bool nfe = chkMapaVendas->isChecked();
    lblNfe->setVisible(nfe);
    edtNumNfe->setVisible(nfe);
    // The value can be typed only when no NF-e supplies it and no saved duplicata is being edited.
    fedtValor->setEnabled(!nfe && Op != TOperacao::u);
    m_idNfe = 0;
    edtNumNfe->setValor(0);
}

// The NF-e of the number typed issued by the chosen store: its total becomes
// the value and its recipient the customer.
void TfrmCadDuplicata::edtNumNfeExit() {
    // The store limits the search through its legal person as issuer, because different issuers
    // can use the same note number. The store must therefore be chosen before the number is typed.
    qryAux->Close();
    qryAux->Parameters.Clear();
    qryAux->SQL.setText(
            QStringLiteral("SELECT N.idNFe, N.vlTotalNota, N.idDestinatario, P.nmPessoa, ") +
            sqlpessoa::Pessoa(QStringLiteral("P"), QStringLiteral("cdCPFCNPJ")) +
            QStringLiteral(" AS cdCPFCNPJ, P.flPessoaFisica "
                           "FROM fisNotaFiscalEletronica N INNER JOIN tbgLoja L ON "
                           "L.idPessoaJuridica = N.idEmitente ") +
            sqlpessoa::JuntaPessoa(QStringLiteral("P"), QStringLiteral("N.idDestinatario")) +
            QStringLiteral("WHERE N.cdNFE = :nf AND L.idLoja = :loja"));
    // The number is bound as text, as the note's code is compared in text form.
    qryAux->ParamByName(QStringLiteral("nf")).Value = QString::number(edtNumNfe->Valor());
    qryAux->ParamByName(QStringLiteral("loja")).Value = TGeral::ChaveComboBox(cmbLoja);
    Local->AbreConexao(*qryAux);
    // Clearing m_idNfe makes ValidaGravacao refuse the save while the box is ticked; without it, a
    // key found earlier would be saved beside a number that does not match it.
    if (qryAux->IsEmpty()) {
        qryAux->Close();
        m_idNfe = 0;
        Local->MSG_OK(QStringLiteral(
                "Não Encontrato Nota Fiscal pro Código Informado e Loja Selecionada!"));
        return;
    }
    const auto f = [this](const char* nome) { return qryAux->FieldByName(QLatin1String(nome)); };
    m_idNfe = f("idNFe").AsInteger();
    const int destinatario = f("idDestinatario").AsInteger();
    const QString nome = f("nmPessoa").AsString(), doc = f("cdCPFCNPJ").AsString();
    cmbTipo->setCurrentIndex(f("flPessoaFisica").AsInteger() == 1 ? 0 : 1);
    // Comes before defineCliente because it empties the customer; the recipient's data was copied
    // to locals above.
    cmbTipoChange();
    defineCliente(destinatario, nome, doc);
    fedtValor->setValor(f("vlTotalNota").AsCurrency().toDouble());
    qryAux->Close();
    // Called directly, so the plan follows the note's total whether or not setting the value
    // raised OnChange.
    GeraPlano();
}

// ------------------------------------------------------------------- plan

// While inserting, the plan follows the value, the count and the first due
// date; a saved duplicata keeps the instalments it has.
void TfrmCadDuplicata::GeraPlano() {
    // Outside an insert nothing is rebuilt, so saved instalments are not replaced by a computed
    // plan even if a plan field changes.
    if (Op != TOperacao::i) return;
    QList<TAbaLinhas::Linha> linhas;
    // By the rules of PlanoDuplicata, 100,00 in 3 from 31/01 gives 33,34 on 31/01, 33,33 on the
    // last day of February and 33,33 on 31/03, with references "1/3" to "3/3". A value or count of
    // 0 gives no lines, so a half-filled form simply shows an empty plan.
    for (const ParcelaPlanejada& p :
         PlanoDuplicata(Currency::fromDouble(fedtValor->Valor()).roundedToCents(),
                        iedtQtParcelas->Valor(), dedtVencimento->date())) {
        // The line gets no idFatura on purpose: that absence is what marks it as planned. The
        // payment method is set twice, as text for the list and as key for the insert.
        TAbaLinhas::Linha l;
        l.set(ParcelaReferencia, p.cdReferencia);
        l.set(ParcelaVencimento, p.dtVencimento);
        l.set(ParcelaValor, p.vlFatura.toVariant());
        l.set(u"dsFormaPagamento"_s, u"CREDIÁRIO"_s);
        l.set(ParcelaForma, FormaPagamentoCrediario);
        linhas << l;
    }
    // Offers the whole new plan in one go, also when it is empty, so that no line of an earlier
    // value or count remains.
    tbsFaturas->Oferece(linhas);
    atualizaTotal();
}

// Adds the face values in Currency, free of binary rounding, which the equality test in
// ValidaGravacao relies on. Payments are not considered: an instalment of 100 paid with 105 counts
// 100 here but 105 in the value field, which SetFields fills from vlTotal.
Currency TfrmCadDuplicata::TotalLista() const {
    Currency total;
    for (const TAbaLinhas::Linha& l : tbsFaturas->Linhas()) total += valorParcela(l);
    return total;
}

void TfrmCadDuplicata::atualizaTotal() {
    Label8->setText(QStringLiteral("Total: ") + dinheiro(TotalLista()));
}

// Reads the instalments of ChaveID again, so the key must be set first. The boleto actions call it
// to show the new state of each line.
void TfrmCadDuplicata::ListaFaturas() {
    tbsFaturas->Monta(ChaveID);
    atualizaTotal();
}

// --------------------------------------------------------------- boletos

void TfrmCadDuplicata::menuGerarBoletoClick() {
    // Counts the bank accounts of the store saved with the duplicata; the 0 passed last is the
    // result when the query yields nothing, which is refused too.
    if (Local->Volte(QStringLiteral("SELECT COUNT(*) AS n FROM vwContaBancariaLoja WHERE "
                                    "idLojaConta = :l"),
                     QStringLiteral("n"), Binds{{QStringLiteral("l"), m_idLojaLista}}, 0)
                .toInt() == 0) {
        Local->MSG_OK(QStringLiteral("Loja Sem Informação de banco Para Geração de Boleto"), true);
        return;
    }
    // Postal code and document are taken from the saved row, not from the fields, so edits not yet
    // saved do not count.
    if (!Local->VerificarCEP(QRY->FieldByName(QStringLiteral("cdCEP")).AsString().trimmed(), true))
        return;
    if (!Local->VerificaCPF_CNPJ(QRY->FieldByName(QStringLiteral("cdCPFCNPJ")).AsString().trimmed(),
                                 QRY->FieldByName(QStringLiteral("flPessoaFisica")).AsInteger() ==
                                         1))
        return;
    const QList<TAbaLinhas::Linha> marcadas = tbsFaturas->GravadasMarcadas();
    QDate primeiro;
    // One ticked instalment that already has a boleto stops the whole action, so nothing is issued
    // in part for this reason. The loop also finds the earliest due date; if that one is not
    // overdue, neither are the others.
    for (const TAbaLinhas::Linha& l : marcadas) {
        if (!l.value(ParcelaBoleto).isNull()) {
            Local->MSG_OK(QStringLiteral("Já existe boleto lançado para alguma fatura selecionada. "
                                         "Você deve Cancelar o boleto "
                                         "existente para poder gerar um novo."),
                          true);
            return;
        }
        const QDate d = l.value(ParcelaVencimento).toDate();
        if (!primeiro.isValid() || d < primeiro) primeiro = d;
    }
    // Today is asked now: a window left open since yesterday must not accept
    // an instalment that fell due meanwhile.
    if (marcadas.isEmpty() || Local->DataServidor() > primeiro.startOfDay().addDays(1)) {
        Local->MSG_OK(QStringLiteral("Para gerar pagamentos a mensalidade não pode estar vencida!"),
                      true);
        return;
    }
    QList<ResultadoBoleto> parcelas;
    // The boleto key is 0 because none exists yet, and ok starts false, so an entry counts as a
    // success only once the action has marked it.
    for (const TAbaLinhas::Linha& l : marcadas)
        parcelas << ResultadoBoleto{l.value(ParcelaId).toLongLong(),
                                    0,
                                    l.value(ParcelaReferencia).toString().trimmed(),
                                    false,
                                    {}};
    const QList<ResultadoBoleto> r =
            GeraBoletosDuplicata(*DM->ADOConnection1, ChaveID, Local->idUsuario, parcelas);
    const bool tudo =
            std::all_of(r.begin(), r.end(), [](const ResultadoBoleto& b) { return b.ok; });
    // Reloaded whether or not all went well, since some instalments may have received a boleto
    // before or after one that failed.
    ListaFaturas();
    // The summary covers each instalment; the message is flagged as an error as soon as one of
    // them failed.
    Local->MSG_OK(ResumoBoletos(r, QStringLiteral("Boletos Gerado com Sucesso"),
                                QStringLiteral("Erro ao gerar boleto!")),
                  !tudo);
}

void TfrmCadDuplicata::menuCancelarBoletoClick() {
    // Ticked instalments without a boleto are skipped silently; the action is refused only when
    // none of the ticked ones has any.
    QList<ResultadoBoleto> parcelas;
    for (const TAbaLinhas::Linha& l : tbsFaturas->GravadasMarcadas())
        if (!l.value(ParcelaBoleto).isNull())
            parcelas << ResultadoBoleto{l.value(ParcelaId).toLongLong(),
                                        l.value(ParcelaBoleto).toLongLong(),
                                        l.value(ParcelaReferencia).toString().trimmed(),
                                        false,
                                        {}};
    if (parcelas.isEmpty()) {
        Local->MSG_OK(QStringLiteral("ERRO: Selecione os boletos que serão cancelados."), true);
        return;
    }
    const QList<ResultadoBoleto> r =
            CancelaBoletosDuplicata(*DM->ADOConnection1, ChaveID, Local->idUsuario, parcelas);
    const bool tudo =
            std::all_of(r.begin(), r.end(), [](const ResultadoBoleto& b) { return b.ok; });
    // Some cancellations may have succeeded even if others failed, so the list is read again
    // before the summary is shown.
    ListaFaturas();
    Local->MSG_OK(ResumoBoletos(r, QStringLiteral("Operação realizada com sucesso!"),
                                QStringLiteral("Erro ao cancelar boleto!")),
                  !tudo);
}

// Passes the keys of the ticked saved instalments, whether or not they have a boleto; no test for
// one is made here.
void TfrmCadDuplicata::btnImpBoletoClick() {
    QList<int> faturas;
    for (const TAbaLinhas::Linha& l : tbsFaturas->GravadasMarcadas())
        faturas << l.value(ParcelaId).toInt();
    TfrmImprimeBoleto::Imprime(faturas, true, true);
}

// ------------------------------------------------------- status and notes

void TfrmCadDuplicata::mostraStatus() {
    edtStatus->setText(
            Local->Volte(QStringLiteral("SELECT nmStatusFinanceiro FROM finStatusFinanceiro WHERE "
                                        "idStatusFinanceiro = :s"),
                         QStringLiteral("nmStatusFinanceiro"),
                         Binds{{QStringLiteral("s"), m_idStatus}}, QString())
                    .toString());
    QPalette p = edtStatus->palette();
    // Starts again from the style's standard colours; otherwise a status without a case, such as
    // Desativada, would keep the colours of the one shown before.
    const QPalette padrao = style()->standardPalette();
    p.setColor(QPalette::Base, padrao.color(QPalette::Base));
    p.setColor(QPalette::Text, padrao.color(QPalette::Text));
    switch (m_idStatus) {
    case Ativa:
        p.setColor(QPalette::Base, QColor(242, 255, 242));
        p.setColor(QPalette::Text, QColor(0, 125, 0));
        break;
    case ComAcordo:
        p.setColor(QPalette::Base, QColor(255, 249, 249));
        p.setColor(QPalette::Text, QColor(255, 204, 0));
        break;
    case Cancelada:
        p.setColor(QPalette::Base, QColor(255, 253, 249));
        p.setColor(QPalette::Text, QColor(128, 0, 0));
        break;
    default: break;
    }
    edtStatus->setPalette(p);
}

// Only repaints m_idStatus; the duplicata's status itself is not read again from its row.
void TfrmCadDuplicata::tbsOutrosShow() { mostraStatus(); }

void TfrmCadDuplicata::btnNegociarClick() {
    const QList<TAbaLinhas::Linha>& linhas = tbsFaturas->Linhas();
    // An empty list gives false as well, so a duplicata without instalments is refused with the
    // same message as one fully paid.
    const bool aberta = std::any_of(linhas.begin(), linhas.end(), [](const TAbaLinhas::Linha& l) {
        return l.value(ParcelaPago).isNull();
    });
    if (!aberta) {
        Local->MSG_OK(QStringLiteral("Não existem faturas em aberto!"));
        return;
    }
    // The agreement form is reached by name: it hands back whether an agreement was made.
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(QStringLiteral("TfrmAcordo")));
    // The unique_ptr keeps ownership while f is just a typed view of it. A name that is not
    // registered and a form of another type both end in the message below.
    auto* f = qobject_cast<TfrmSimples*>(w.get());
    if (!f) {
        Local->MSG_OK(QStringLiteral("O cadastro de acordos não está disponível."), true);
        return;
    }
    // The form is known only by its base type, so its inputs and its result travel as Qt
    // properties. They have to be set before ShowModal and keep exactly these names.
    f->setProperty("flCadVenda", true);
    f->setProperty("flVenda", false);
    f->setProperty("idDuplicata", ChaveID);
    f->Position = TfrmSimples::poScreenCenter;
    if (Local->ShowModal(*f) != mrOk || !f->property("flAcordoEfetuado").toBool()) return;
    // Changes the form's own copy of the status; the only thing this method writes to the database
    // itself is the event.
    m_idStatus = ComAcordo;
    mostraStatus();
    escreveEvento(EventoAcordo, QStringLiteral("Cadastro de Acordo"));
}

// Turns a database error into a message and false, so that a failed event does not break off the
// action that called it. btnNegociarClick ignores the result, as the user has already been told.
bool TfrmCadDuplicata::escreveEvento(int tipo, const QString& texto) {
    try {
        RegistraEventoDuplicata(*DM->ADOConnection1, ChaveID, Local->idUsuario, tipo, texto);
        return true;
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return false;
    }
}

void TfrmCadDuplicata::btnAtivarVendaClick() {
    // Activation is only the way back from a cancellation; active, negotiated and deactivated
    // duplicatas are refused.
    if (m_idStatus != Cancelada) {
        Local->MSG_OK(QStringLiteral("Só é possível ativar duplicatas com o status 'Cancelada'!"));
        return;
    }
    TfrmMensagemJustificativa j;
    j.setWindowTitle(QStringLiteral("Ativação de Duplicata"));
    j.lblTitulo->setText(QStringLiteral("Justifique a Ativação:"));
    if (Local->ShowModal(j) != mrOk) return;
    // Confirming the window with a blank reason does not count, because the reason becomes part of
    // the event text.
    if (j.msg.trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não foi possível Ativar a Duplicata!\n\nÉ necessário que "
                                     "tenha uma justificativa."),
                      true);
        return;
    }
    // Status and event are written together, so no activation is left without its reason.
    // m_idStatus changes only after this succeeds, and a refusal leaves the form showing the old
    // status.
    if (!AlteraStatusDuplicata(
                *DM->ADOConnection1, ChaveID, Ativa, Local->idUsuario, Local->nmLogin,
                QStringLiteral("Duplicatava ativada com sucesso! - motivo: ") + j.msg.trimmed())) {
        Local->MSG_OK(QStringLiteral("Erro ao alterar o status da Duplicata"), true);
        return;
    }
    Local->MSG_OK(QStringLiteral("Status alterado com sucesso!"));
    m_idStatus = Ativa;
    mostraStatus();
}

// A deactivated duplicata is out of the receivables for good: it is neither
// cancelled nor activated from here.
void TfrmCadDuplicata::btnCancelarVendaClick() {
    // A duplicata with an agreement can be cancelled only by a user who holds the special
    // operation; the other refusals below apply to every user.
    if (m_idStatus == ComAcordo && !Local->PossuiOperacao(OperacaoCancelaComAcordo)) {
        Local->MSG_OK(QStringLiteral("Não é possível cancelar uma duplicata que possui acordos!"));
        return;
    }
    if (m_idStatus == Cancelada) {
        Local->MSG_OK(QStringLiteral("A venda já está com o status 'Cancelada'!"));
        return;
    }
    if (m_idStatus == Desativada) {
        Local->MSG_OK(QStringLiteral("Não é possível cancelar uma duplicata desativada!"));
        return;
    }
    TfrmMensagemJustificativa j;
    j.setWindowTitle(QStringLiteral("Cancelamento de Duplicata"));
    j.lblTitulo->setText(QStringLiteral("Justifique o cancelamento:"));
    if (Local->ShowModal(j) != mrOk) return;
    if (j.msg.trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não foi possível cancelar a Duplicata!\n\nÉ necessário que o "
                                     "cancelamento tenha uma justificativa."),
                      true);
        return;
    }
    if (!AlteraStatusDuplicata(
                *DM->ADOConnection1, ChaveID, Cancelada, Local->idUsuario, Local->nmLogin,
                QStringLiteral("Cancelamento da Duplicata - motivo: ") + j.msg.trimmed())) {
        Local->MSG_OK(QStringLiteral("Erro ao alterar o status da Duplicata"), true);
        return;
    }
    Local->MSG_OK(QStringLiteral("Status alterado com sucesso!"));
    // The list is reopened to pick up the new status, and the fields are filled again from its
    // current row. SetFields runs only if the list still has rows, so m_idStatus is also set
    // directly afterwards.
    ReabreLista(true);
    if (TemRegistros()) SetFields();
    m_idStatus = Cancelada;
    mostraStatus();
}

void TfrmCadDuplicata::tbtHistoricoClick() {
    // Takes the key from the list's current row, so the history follows the selection even if the
    // data tab was not opened for it. 0 stands for an empty list.
    ChaveID = TemRegistros() ? QRY->FieldByName(QStringLiteral("idDuplicata")).AsInteger() : 0;
    if (ChaveID == 0) {
        Local->MSG_OK(QStringLiteral("Nenhuma Duplicata selecionada!"));
        return;
    }
    TfrmHistoricoVenda h;
    h.idDuplicata = ChaveID;
    h.lblTitulo->setText(QStringLiteral("HISTÓRICO DA DUPLICATA"));
    Local->ShowModal(h);
}

void TfrmCadDuplicata::tsHistoricoCobrancaShow() {
    // Emptied first because this runs at every opening of the tab and after every new note;
    // otherwise the notes would pile up.
    lsvCobranca->clear();
    // A local query, so the shared qryAux is left alone. Newest notes come first, and the key
    // orders those with the same date.
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT O.idHistoricoCobranca, O.dtRegistro, U.NomeEUsuario, O.dsObservacao "
            "FROM comHistoricoCobrancaDuplicata O INNER JOIN vwUsuario U ON U.idUsuario = "
            "O.idUsuario "
            "WHERE O.idDuplicata = :d ORDER BY O.dtRegistro DESC, O.idHistoricoCobranca DESC"));
    q.ParamByName(QStringLiteral("d")).Value = ChaveID;
    Local->AbreConexao(q);
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(
                lsvCobranca, {q.FieldByName(QStringLiteral("dtRegistro"))
                                      .AsDateTime()
                                      .toString(QStringLiteral("dd/MM/yyyy")),
                              q.FieldByName(QStringLiteral("NomeEUsuario")).AsString().trimmed(),
                              q.FieldByName(QStringLiteral("dsObservacao")).AsString().trimmed()});
        // The note's key is kept on the item out of sight, as no column shows it.
        it->setData(0, Qt::UserRole,
                    q.FieldByName(QStringLiteral("idHistoricoCobranca")).AsInteger());
    }
}

void TfrmCadDuplicata::Button7Click() {
    TfrmObservacaoCobranca f;
    // The dialog is used here without its reminder date, which this procedure has no parameter
    // for, so label and field are hidden.
    f.Label1->hide();
    f.dedtLembrete->hide();
    if (Local->ShowModal(f) != mrOk) return;
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIcomHistoricoCobrancaDuplicata"));
    // Sent as null and returned by the procedure, like the key in SetInsert; the test on Chave()
    // below depends on it.
    sp.ParamByName(QStringLiteral("@idHistoricoCobranca")).Direction =
            db::ParamDirection::InputOutput;
    sp.ParamByName(QStringLiteral("@idHistoricoCobranca")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@idDuplicata")).Value = ChaveID;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    // The note is stored at the start of the chosen day. Notes of one day therefore share the same
    // moment, and their order in the list comes from the key.
    sp.ParamByName(QStringLiteral("@dtRegistro")).Value = f.dedtObservacao->date().startOfDay();
    sp.ParamByName(QStringLiteral("@dsObservacao")).Value =
            TGeral::RetornaNulo(f.edtObservacao->toPlainText());
    sp.ExecProc();
    // No key returned means the note was not written. The list is read again in both cases, so it
    // shows what the database really holds.
    if (sp.Chave() == 0)
        Local->MSG_OK(QStringLiteral("Não foi possível gravar a observação de cobrança."), true);
    tsHistoricoCobrancaShow();
}
