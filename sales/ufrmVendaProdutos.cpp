#include "ufrmVendaProdutos.h"
#include "LinhaVenda.h"
#include "VendaNotaFiscal.h"
#include "VendaOutrosAba.h"
#include "VendaPagamentosAba.h"
#include "VendaProdutosAba.h"
#include "SolicitacoesLentesVenda.h"
#include "VendaAcoes.h"
#include "VendaFaturamentoAba.h"
#include "GeraFaturas.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/EAbort.h"
#include "core/Icones.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Regional.h"
#include "platform/ui/TButtonedEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pictures of the list's fiscal-status column, in the legend's order.
enum ImagemStatus { NaoEmitido, Cancelado, Emitido, EmitidoComErro, VendaInativa };

QIcon imagemStatus(int imagem) {
    switch (imagem) {
    case Cancelado: return Icones::DoTema("dialog-cancel", QStyle::SP_DialogCancelButton);
    case Emitido: return Icones::DoTema("dialog-ok-apply", QStyle::SP_DialogApplyButton);
    case EmitidoComErro: return Icones::DoTema("dialog-warning", QStyle::SP_MessageBoxWarning);
    case VendaInativa: return Icones::DoTema("edit-delete", QStyle::SP_TrashIcon);
    default: return Icones::DoTema("document-new", QStyle::SP_FileIcon);
    }
}

// The picture of a row: a cancelled or deactivated sale, else its fiscal document's situation.
int imagemDaLinha(int idStatus, int situacao) {
    if (idStatus == 3 || idStatus == 4) return VendaInativa;
    switch (situacao) {
    case 1: return Emitido;
    case 2: return Cancelado;
    case 0: return NaoEmitido;
    default: return EmitidoComErro;
    }
}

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
    explicit CabecalhoDoFormulario(TfrmVendaProdutos& f) : TVendaCabecalho(f), m_f(f) {}
    Venda Atual() const override { return m_f.DadosDaLinha(); }
    bool Navegando() const override { return m_f.Navegando(); }
    bool Correcao() const override { return m_f.flCorrecaoSolicitacao; }
    QDate DataVenda() const override { return m_f.dedtVenda->date(); }
    QString EmailCliente() const override {
        return (Atual().flPessoaFisica ? m_f.edtEmail : m_f.edtEmailPJ)->text().trimmed();
    }

private:
    TfrmVendaProdutos& m_f;
};

void Fundo(QWidget* w, bool editavel) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, editavel ? QColor(Qt::white) : QGuiApplication::palette().color(QPalette::Button));
    w->setPalette(p);
}

} // namespace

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
        return d.likeAsTyped(d.castText(QStringLiteral("V.cdVenda")), p);
    });
    Localiza.Adiciona(QStringLiteral("Cliente"), QStringLiteral("P.nmPessoa"));
    Localiza.Adiciona(QStringLiteral("Favorecido"), QStringLiteral("V.nmFavorecido"));
    Localiza.Adiciona(QStringLiteral("CPF"), QStringLiteral("P.cdCPFCNPJ"));
    Localiza.Adiciona(QStringLiteral("Cód. Loja"), QStringLiteral("L.cdLoja"), TipoLocaliza::Numero);
    Localiza.Adiciona(QStringLiteral("Vendedor"), QStringLiteral("U.nmUsuario"));
    Localiza.Adiciona(QStringLiteral("Nº da OS"), [](const db::Dialect& d, const QString& p) {
        return QStringLiteral("EXISTS (SELECT 1 FROM labOS OS WHERE OS.idVenda = V.idVenda AND ") +
               d.likeAsTyped(d.castText(QStringLiteral("OS.cdOS")), p) + QLatin1Char(')');
    });

    qryAux = new db::Query(DM->ADOConnection1, this);
    qryAux->setObjectName(QStringLiteral("qryAux"));
    Cabecalho = new CabecalhoDoFormulario(*this);
    montaTela();
    ligaEventos();
    resize(1000, 540);
}

TfrmVendaProdutos::~TfrmVendaProdutos() = default;

// ------------------------------------------------------------------ layout

void TfrmVendaProdutos::montaTela() {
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
    actOpcoes = ToolBar1->addWidget(tbtOpcoes);
    actOpcoes->setObjectName(QStringLiteral("actOpcoes"));
    actOpcoes->setVisible(false);
    // Histories and the correction request of the sale on the list row.
    auto menuBarra = [this](const char* nome, const QString& texto) {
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

    montaCabecalho();
    montaDados();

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
    popOpcoes->addActions(tbsFaturamento->AcoesOpcoes());
    pgcDados->setTabVisible(pgcDados->indexOf(tbsPedido), false);

    // The list's legend.
    auto* legenda = new QFrame(tbsLista);
    legenda->setObjectName(QStringLiteral("pnlLegenda"));
    auto* l = new QHBoxLayout(legenda);
    l->setContentsMargins(4, 0, 4, 0);
    auto item = [&](int imagem, const QString& texto) {
        auto* figura = new QLabel(legenda);
        figura->setPixmap(imagemStatus(imagem).pixmap(16, 16));
        l->addWidget(figura);
        l->addWidget(new QLabel(texto, legenda));
    };
    l->addWidget(new QLabel(QStringLiteral("Status CFE:"), legenda));
    item(NaoEmitido, QStringLiteral("Não Emitido"));
    item(Cancelado, QStringLiteral("Cancelado"));
    item(Emitido, QStringLiteral("Emitido"));
    item(EmitidoComErro, QStringLiteral("Emitido com erro"));
    l->addSpacing(24);
    l->addWidget(new QLabel(QStringLiteral("Status Venda:"), legenda));
    item(VendaInativa, QStringLiteral("Cancelada / Desativada"));
    l->addStretch();
    static_cast<QVBoxLayout*>(tbsLista->layout())->insertWidget(2, legenda);

    dbg->datasetModel()->decorator = [this](int row, int col, int role) -> QVariant {
        if (col >= 0 || role != Qt::DecorationRole || !QRY->Active()) return {};
        const int status = QRY->fieldIndex(QStringLiteral("idStatus"));
        const int situacao = QRY->fieldIndex(QStringLiteral("flCupomEmitido"));
        if (status < 0 || situacao < 0) return {};
        return imagemStatus(imagemDaLinha(QRY->value(row, status).toInt(), QRY->value(row, situacao).toInt()));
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
    lblTotal->setText(regional::formatGrouped(0, 2));
    QFont grande = lblTotal->font();
    grande.setPointSize(grande.pointSize() + 6);
    lblTotal->setFont(grande);
    const std::pair<QString, QLabel*> campos[] = {{QStringLiteral("CÓDIGO"), lblCodigo}, {QStringLiteral("CLIENTE"), lblCliente},
                                                   {QStringLiteral("CPF/CNPJ"), lblCPFCNPJ}, {QStringLiteral("LOJA"), lblLoja},
                                                   {QStringLiteral("DT. VENDA"), lblDtVenda}};
    int coluna = 0;
    for (const auto& [rotulo, valor] : campos) {
        g->addWidget(new QLabel(rotulo, Panel1), 0, coluna);
        g->addWidget(valor, 1, coluna);
        ++coluna;
    }
    // Room for a shop's name, a CNPJ and a date: only the customer's column stretches.
    const QFontMetrics m(lblCodigo->font());
    lblCodigo->setMinimumWidth(m.horizontalAdvance(QStringLiteral("0000000")));
    lblCPFCNPJ->setMinimumWidth(m.horizontalAdvance(QStringLiteral("00.000.000/0000-00")));
    lblLoja->setMinimumWidth(m.horizontalAdvance(QStringLiteral("LOJA SHOPPING CENTRO")));
    lblDtVenda->setMinimumWidth(m.horizontalAdvance(QStringLiteral("00/00/0000")));
    g->setColumnStretch(1, 1);
    g->addWidget(lblTotal, 0, coluna, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    static_cast<QVBoxLayout*>(tbsDados->layout())->insertWidget(0, Panel1);
}

void TfrmVendaProdutos::montaDados() {
    pgcDados->setTabText(0, QStringLiteral("Dados"));
    auto* raiz = new QVBoxLayout(tbsPrincipal);
    auto* cab = new QGridLayout;
    edtnnVenda = NovoEditLeitura(tbsPrincipal, "edtnnVenda", QStringLiteral("Código"), 10);
    edtnnVenda->setEnabled(false);
    cmbTipo = NovoCombo(tbsPrincipal, "cmbTipo", QStringLiteral("Tipo"));
    cmbTipo->addItems({QStringLiteral("PESSOA FÍSICA"), QStringLiteral("PESSOA JURÍDICA")});
    dedtVenda = NovoCampo<QDateTimeEdit>(tbsPrincipal, "dedtVenda", QStringLiteral("Venda"));
    dedtVenda->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    dedtVenda->setCalendarPopup(true);
    cmbUnidade = NovoCombo(tbsPrincipal, "cmbUnidade", QStringLiteral("Unidade da Venda"));
    cmbConvenio = NovoCombo(tbsPrincipal, "cmbConvenio", QStringLiteral("Convênio"));
    cmbConsultor = NovoCombo(tbsPrincipal, "cmbConsultor", QStringLiteral("Vendedor Domiciliar"));
    cmbVendedor = NovoCombo(tbsPrincipal, "cmbVendedor", QStringLiteral("Consultor Optico"));
    cmbTipoVenda = NovoCombo(tbsPrincipal, "cmbTipoVenda", QStringLiteral("Tipo de Venda"));
    edtFavorecido = NovoEdit(tbsPrincipal, "edtFavorecido", QStringLiteral("Nome do favorecido"), 200);
    MaiusculasAoDigitar(edtFavorecido);
    cmbTipoPagamento = NovoCombo(tbsPrincipal, "cmbTipoPagamento", QStringLiteral("Tipo Cobrança"));
    edtStatusAdimplencia = NovoEditLeitura(tbsPrincipal, "edtStatusAdimplencia", QStringLiteral("Status Adimplência"), 20);
    edtStatusAdimplencia->setEnabled(false);
    Celula(cab, 0, 0, QStringLiteral("Código"), edtnnVenda);
    Celula(cab, 0, 1, QStringLiteral("Tipo"), cmbTipo);
    Celula(cab, 0, 2, QStringLiteral("Venda*"), dedtVenda);
    Celula(cab, 0, 3, QStringLiteral("Unidade da Venda"), cmbUnidade);
    Celula(cab, 0, 4, QStringLiteral("Convênio*"), cmbConvenio);
    Celula(cab, 2, 0, QStringLiteral("Vendedor Domiciliar"), cmbConsultor, 2);
    Celula(cab, 2, 2, QStringLiteral("Consultor Optico*"), cmbVendedor, 2);
    Celula(cab, 2, 4, QStringLiteral("Tipo de Venda"), cmbTipoVenda);
    Celula(cab, 4, 0, QStringLiteral("Nome do favorecido"), edtFavorecido, 2);
    Celula(cab, 4, 2, QStringLiteral("Tipo Cobrança"), cmbTipoPagamento, 2);
    Celula(cab, 4, 4, QStringLiteral("Status Adimplência"), edtStatusAdimplencia);
    raiz->addLayout(cab);

    lblNegativada = new QLabel(QStringLiteral("*Cliente possui pendências financeiras, contate o setor de fidelização"), tbsPrincipal);
    lblNegativada->setObjectName(QStringLiteral("lblNegativada"));
    lblNegativada->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblNegativada->hide();

    pgcCliente = new QTabWidget(tbsPrincipal);
    pgcCliente->setObjectName(QStringLiteral("pgcCliente"));
    tbsCliente = new QWidget;
    tbsCliente->setObjectName(QStringLiteral("tbsCliente"));
    tbsEmpresa = new QWidget;
    tbsEmpresa->setObjectName(QStringLiteral("tbsEmpresa"));
    tbsEndereco = new QWidget;
    tbsEndereco->setObjectName(QStringLiteral("tbsEndereco"));
    tbsAvalistas = new QWidget;
    tbsAvalistas->setObjectName(QStringLiteral("tbsAvalistas"));
    pgcCliente->addTab(tbsCliente, QStringLiteral("CLIENTE (F6)"));
    pgcCliente->addTab(tbsEmpresa, QStringLiteral("EMPRESA (F7)"));
    pgcCliente->addTab(tbsEndereco, QStringLiteral("ENDEREÇO (F8)"));
    pgcCliente->addTab(tbsAvalistas, QStringLiteral("AVALISTAS (F9)"));
    montaCliente();
    montaEmpresa();
    montaEndereco();
    montaAvalistas();
    raiz->addWidget(pgcCliente, 1);
}

void TfrmVendaProdutos::montaCliente() {
    auto* g = new QGridLayout(tbsCliente);
    edtCPF = NovoEditMascara(tbsCliente, "edtCPF", QStringLiteral("CPF"), QStringLiteral("!999.999.999-99;0;_"));
    btnLocalizaCPF = NovoBotao(tbsCliente, "btnLocalizaCPF", QStringLiteral("Localizar pessoa física"), QStringLiteral("..."));
    edtRG = NovoEdit(tbsCliente, "edtRG", QStringLiteral("RG"), 20);
    edtNome = NovoEdit(tbsCliente, "edtNome", QStringLiteral("Nome"), 200);
    medtNascimento = NovoEditMascara(tbsCliente, "medtNascimento", QStringLiteral("Nascimento"), QStringLiteral("!99/99/9999;1;_"));
    edtSexo = NovoEdit(tbsCliente, "edtSexo", QStringLiteral("Sexo"), 10);
    edtEstadoCivil = NovoEdit(tbsCliente, "edtEstadoCivil", QStringLiteral("Estado Civil"), 50);
    edtOcupacao = NovoEdit(tbsCliente, "edtOcupacao", QStringLiteral("Ocupação"), 100);
    edtNaturalidade = NovoEdit(tbsCliente, "edtNaturalidade", QStringLiteral("Naturalidade / UF"), 100);
    medtCelular1 = NovoEditMascara(tbsCliente, "medtCelular1", QStringLiteral("Celular 1"), MascaraCelular);
    medtCelular2 = NovoEditMascara(tbsCliente, "medtCelular2", QStringLiteral("Celular 2"), MascaraCelular);
    medtTelefoneFixo = NovoEditMascara(tbsCliente, "medtTelefoneFixo", QStringLiteral("Telefone Fixo"), MascaraFixo);
    edtEmail = NovoEdit(tbsCliente, "edtEmail", QStringLiteral("Email"), 100);
    edtApelido = NovoEdit(tbsCliente, "edtApelido", QStringLiteral("Apelido"), 30);
    edtPai = NovoEdit(tbsCliente, "edtPai", QStringLiteral("Nome do pai"), 100);
    edtMae = NovoEdit(tbsCliente, "edtMae", QStringLiteral("Nome da mãe"), 100);
    edtRemuneracao = NovoEdit(tbsCliente, "edtRemuneracao", QStringLiteral("Remuneração"), 20);
    edtEmpresa = NovoEdit(tbsCliente, "edtEmpresa", QStringLiteral("Empresa"), 100);
    medtTelefoneEmpresa = NovoEditMascara(tbsCliente, "medtTelefoneEmpresa", QStringLiteral("Telefone"), MascaraCelular);
    Celula(g, 0, 0, QStringLiteral("CPF*"), ComBotao(edtCPF, btnLocalizaCPF));
    Celula(g, 0, 1, QStringLiteral("RG"), edtRG);
    Celula(g, 0, 2, QStringLiteral("Nome*"), edtNome, 3);
    Celula(g, 2, 0, QStringLiteral("Nascimento*"), medtNascimento);
    Celula(g, 2, 1, QStringLiteral("Sexo"), edtSexo);
    Celula(g, 2, 2, QStringLiteral("Estado Civil"), edtEstadoCivil);
    Celula(g, 2, 3, QStringLiteral("Ocupação"), edtOcupacao);
    Celula(g, 2, 4, QStringLiteral("Naturalidade / UF"), edtNaturalidade);
    Celula(g, 4, 0, QStringLiteral("Celular 1*"), medtCelular1);
    Celula(g, 4, 1, QStringLiteral("Celular 2"), medtCelular2);
    Celula(g, 4, 2, QStringLiteral("Telefone Fixo"), medtTelefoneFixo);
    Celula(g, 4, 3, QStringLiteral("Email"), edtEmail, 2);
    Celula(g, 6, 0, QStringLiteral("Apelido"), edtApelido);
    Celula(g, 6, 1, QStringLiteral("Nome do pai"), edtPai, 2);
    Celula(g, 6, 3, QStringLiteral("Nome da mãe"), edtMae, 2);
    Celula(g, 8, 0, QStringLiteral("Remuneração"), edtRemuneracao);
    Celula(g, 8, 1, QStringLiteral("Empresa"), edtEmpresa, 2);
    Celula(g, 8, 3, QStringLiteral("Telefone"), medtTelefoneEmpresa);
    g->addWidget(lblNegativada, 10, 0, 1, 5);
    g->setRowStretch(11, 1);
}

void TfrmVendaProdutos::montaEmpresa() {
    auto* g = new QGridLayout(tbsEmpresa);
    edtCNPJ = NovoEditMascara(tbsEmpresa, "edtCNPJ", QStringLiteral("CNPJ"), QStringLiteral("99999999999999;0;_"));
    btnLocalizaCNPJ = NovoBotao(tbsEmpresa, "btnLocalizaCNPJ", QStringLiteral("Localizar pessoa jurídica"), QStringLiteral("..."));
    edtNomeFantasia = NovoEdit(tbsEmpresa, "edtNomeFantasia", QStringLiteral("Nome Fantasia"), 200);
    edtRazaoSocial = NovoEdit(tbsEmpresa, "edtRazaoSocial", QStringLiteral("Razão Social"), 150);
    medtCelular1PJ = NovoEditMascara(tbsEmpresa, "medtCelular1PJ", QStringLiteral("Celular 1"), MascaraCelular);
    medtCelular2PJ = NovoEditMascara(tbsEmpresa, "medtCelular2PJ", QStringLiteral("Celular 2"), MascaraCelular);
    medtTelefoneFixoPJ = NovoEditMascara(tbsEmpresa, "medtTelefoneFixoPJ", QStringLiteral("Telefone Fixo"), MascaraFixo);
    edtEmailPJ = NovoEdit(tbsEmpresa, "edtEmailPJ", QStringLiteral("Email"), 100);
    Celula(g, 0, 0, QStringLiteral("CNPJ"), ComBotao(edtCNPJ, btnLocalizaCNPJ));
    Celula(g, 0, 1, QStringLiteral("Nome Fantasia"), edtNomeFantasia, 2);
    Celula(g, 0, 3, QStringLiteral("Razão Social"), edtRazaoSocial, 2);
    Celula(g, 2, 0, QStringLiteral("Celular 1*"), medtCelular1PJ);
    Celula(g, 2, 1, QStringLiteral("Celular 2"), medtCelular2PJ);
    Celula(g, 2, 2, QStringLiteral("Telefone Fixo"), medtTelefoneFixoPJ);
    Celula(g, 2, 3, QStringLiteral("Email"), edtEmailPJ, 2);
    g->setRowStretch(4, 1);
}

void TfrmVendaProdutos::montaEndereco() {
    auto* g = new QGridLayout(tbsEndereco);
    edtLogradouro = NovoEdit(tbsEndereco, "edtLogradouro", QStringLiteral("Logradouro"), 200);
    edtNumero = NovoEdit(tbsEndereco, "edtNumero", QStringLiteral("Número"), 10);
    edtComplemento = NovoEdit(tbsEndereco, "edtComplemento", QStringLiteral("Complemento"), 100);
    edtBairro = NovoEdit(tbsEndereco, "edtBairro", QStringLiteral("Bairro"), 100);
    edtMunicipio = NovoEdit(tbsEndereco, "edtMunicipio", QStringLiteral("Município"), 100);
    edtCEP = NovoEdit(tbsEndereco, "edtCEP", QStringLiteral("CEP"), 9);
    Celula(g, 0, 0, QStringLiteral("Logradouro"), edtLogradouro, 3);
    Celula(g, 0, 3, QStringLiteral("Número*"), edtNumero);
    Celula(g, 2, 0, QStringLiteral("Complemento"), edtComplemento);
    Celula(g, 2, 1, QStringLiteral("Bairro"), edtBairro);
    Celula(g, 2, 2, QStringLiteral("Município"), edtMunicipio);
    Celula(g, 2, 3, QStringLiteral("CEP"), edtCEP);
    g->setRowStretch(4, 1);
}

void TfrmVendaProdutos::montaAvalistas() {
    auto* linha = new QHBoxLayout(tbsAvalistas);
    for (int n : {1, 2}) {
        Avalista& a = avalista(n);
        const QByteArray sufixo = QByteArray::number(n);
        a.grupo = new QGroupBox(QStringLiteral("Avalista %1").arg(n), tbsAvalistas);
        a.grupo->setObjectName(QLatin1String("gbAvalista" + sufixo));
        auto* g = new QGridLayout(a.grupo);
        a.bedtNome = new TButtonedEdit(a.grupo);
        a.bedtNome->setNome(QLatin1String("bedtAvalista" + sufixo));
        a.bedtNome->setToolTip(QStringLiteral("Nome do Avalista %1").arg(n));
        a.edtCPF = NovoEditLeitura(a.grupo, QByteArray("edtCPFAvalista" + sufixo).constData(), QStringLiteral("CPF do Avalista %1").arg(n), 14);
        a.medtCelular1 = NovoEditMascara(a.grupo, QByteArray("medtCelular1Avalista" + sufixo).constData(),
                                         QStringLiteral("Celular 1 do Avalista %1").arg(n), MascaraCelular);
        a.medtCelular2 = NovoEditMascara(a.grupo, QByteArray("medtCelular2Avalista" + sufixo).constData(),
                                         QStringLiteral("Celular 2 do Avalista %1").arg(n), MascaraCelular);
        a.medtTelefoneFixo = NovoEditMascara(a.grupo, QByteArray("medtTelefoneFixoAvalista" + sufixo).constData(),
                                             QStringLiteral("Telefone Fixo do Avalista %1").arg(n), MascaraFixo);
        a.edtEndereco = NovoEditLeitura(a.grupo, QByteArray("edtEnderecoAvalista" + sufixo).constData(),
                                        QStringLiteral("Endereço do Avalista %1").arg(n));
        a.btnLimpa = NovoBotao(a.grupo, QByteArray("btnLimpaAvalista" + sufixo).constData(),
                               QStringLiteral("Remover o Avalista %1").arg(n), QStringLiteral("X"));
        Celula(g, 0, 0, QStringLiteral("Nome*"), a.bedtNome, 3);
        g->addWidget(a.btnLimpa, 1, 3);
        Celula(g, 2, 0, QStringLiteral("CPF"), a.edtCPF);
        Celula(g, 2, 1, QStringLiteral("Celular 1*"), a.medtCelular1);
        Celula(g, 2, 2, QStringLiteral("Celular 2"), a.medtCelular2);
        Celula(g, 4, 0, QStringLiteral("Telefone Fixo"), a.medtTelefoneFixo);
        Celula(g, 4, 1, QStringLiteral("Endereço"), a.edtEndereco, 3);
        g->setRowStretch(6, 1);
        linha->addWidget(a.grupo);
    }
    // The first guarantor's fields are display only.
    for (QLineEdit* e : {Avalista1.medtCelular1, Avalista1.medtCelular2, Avalista1.medtTelefoneFixo}) e->setReadOnly(true);
}

// ------------------------------------------------------------------ events

void TfrmVendaProdutos::ligaEventos() {
    connect(Cabecalho, &TVendaCabecalho::TotaisMudaram, this,
            [this] { lblTotal->setText(QStringLiteral("TOTAL . : ") + linhavenda::Moeda(Cabecalho->Total().toDouble())); });
    Liga(Cabecalho, &TVendaCabecalho::ProdutosMudaram, [this] { tbsProduto->Monta(); });
    Liga(Cabecalho, &TVendaCabecalho::FaturasMudaram, [this] {
        VerificaBotoes();
        tbsFaturamento->MontaFaturas();
    });
    connect(pgcDados, &QTabWidget::currentChanged, this, [this] { Evento([this] { pgcDadosChange(); }); });
    connect(cmbTipo, &QComboBox::activated, this, [this] { Evento([this] { AplicaTipoCliente(); }); });
    connect(edtCPF, &QLineEdit::editingFinished, this, [this] { Evento([this] { BuscaCPF(); }); });
    connect(edtCNPJ, &QLineEdit::textEdited, this, [this] { Evento([this] { BuscaCNPJ(); }); });
    connect(btnLocalizaCPF, &QToolButton::clicked, this, [this] { Evento([this] { AbreCadastroPessoa(true); }); });
    connect(btnLocalizaCNPJ, &QToolButton::clicked, this, [this] { Evento([this] { AbreCadastroPessoa(false); }); });
    for (int n : {1, 2}) {
        connect(avalista(n).bedtNome, &TButtonedEdit::RightButtonClick, this, [this, n] { Evento([this, n] { LocalizaAvalista(n); }); });
        connect(avalista(n).btnLimpa, &QToolButton::clicked, this, [this, n] { Evento([this, n] { LimpaAvalista(n); }); });
    }
    connect(mniLinkGarantia, &QAction::triggered, this,
            [this] { Evento([this] { VendaAcoes::GeraLinkGarantia(VendaDaLista(), this); }); });
    connect(mniImprimirFicha, &QAction::triggered, this, [this] { Evento([this] { VendaAcoes::ImprimeFichaVenda(VendaDaLista(), this); }); });
    connect(mniHistoricoVenda, &QAction::triggered, this, [this] { Evento([this] { VendaAcoes::HistoricoVenda(VendaDaLista(), this); }); });
    connect(mniHistoricoFatura, &QAction::triggered, this,
            [this] { Evento([this] { VendaAcoes::HistoricoFatura(VendaDaLista(), tbsFaturamento->FaturaSelecionada(), this); }); });
    connect(mniCorrecaoVenda, &QAction::triggered, this, [this] { Evento([this] { VendaAcoes::CorrecaoVenda(VendaDaLista(), this); }); });
    LigaChecagemTelefones();
}

void TfrmVendaProdutos::FormShow() {
    TfrmCad_SPMestreDetalhe::FormShow();
    PermissaoEspecial = Local->PossuiOperacao(OpDataRetroativa);
    TabSheet2->AjustaPermissoes();
}

void TfrmVendaProdutos::keyPressEvent(QKeyEvent* e) {
    int pagina = -1;
    switch (e->key()) {
    case Qt::Key_F6: pagina = pgcCliente->indexOf(tbsCliente); break;
    case Qt::Key_F7: pagina = pgcCliente->indexOf(tbsEmpresa); break;
    case Qt::Key_F8: pagina = pgcCliente->indexOf(tbsEndereco); break;
    case Qt::Key_F9: pagina = pgcCliente->indexOf(tbsAvalistas); break;
    default: break;
    }
    if (pagina < 0) {
        TfrmCad_SPMestreDetalhe::keyPressEvent(e);
        return;
    }
    e->accept();
    if (pgcCliente->isTabVisible(pagina)) pgcCliente->setCurrentIndex(pagina);
}

void TfrmVendaProdutos::pgcDadosChange() {
    if (pgcDados->currentWidget() == tbsProduto) tbsProduto->AoMostrar();
    if (pgcDados->currentWidget() == TabSheet1 && TemRegistros()) TabSheet1->Monta();
    if (pgcDados->currentWidget() == tbsFaturamento && TemRegistros()) tbsFaturamento->MontaFaturas();
    if (pgcDados->currentWidget() == TabSheet2 && TemRegistros()) TabSheet2->Monta();
    if (pgcDados->currentWidget() == tbsPedido && TemRegistros()) MontaSolicitacoes();
    VerificaBotoes();
}

void TfrmVendaProdutos::tbsListaShow() {
    actOpcoes->setVisible(false);
    if (QRY->Active() && ChaveID > 0) QRY->Locate(QStringLiteral("idVenda"), ChaveID);
    TfrmCad_SPMestreDetalhe::tbsListaShow();
    VerificaBotoes();
}

void TfrmVendaProdutos::tbsDadosShow() {
    actOpcoes->setVisible(true);
    TfrmCad_SPMestreDetalhe::tbsDadosShow();
    VerificaBotoes();
    if (Op != TOperacao::i) return;
    // A new sale: today's date in the user's shop, nobody chosen yet.
    AplicaTipoCliente();
    LimpaCabecalho();
    lblLoja->setText(Local->nmLoja);
    QtdDiasRetroativo = Local->Volte(QStringLiteral("SELECT QtdDiasRetroativoVenda FROM tbgLoja WHERE idLoja = :l"),
                                     QStringLiteral("QtdDiasRetroativoVenda"), Binds{{QStringLiteral("l"), Local->idLoja}}, 0)
                            .toInt();
    dedtVenda->setEnabled(true);
    Fundo(dedtVenda, true);
    dedtVenda->setDateTime(Local->DataServidor());
    MontaUnidades(Local->idLoja, 0);
    TGeral::LocalizaItemComboBox(cmbConvenio, ConvenioPadrao);
    LimpaCamposPessoa();
    MontaAvalistas(0, 0);
    edtStatusAdimplencia->clear();
    for (QLineEdit* e : {edtCPF, edtCNPJ}) {
        e->setReadOnly(false);
        Fundo(e, true);
        e->clear();
    }
    Foco();
}

// -------------------------------------------------------------------- list

void TfrmVendaProdutos::MontaQry(bool PreencherCampos) {
    // Totals of the sale's lines; the other columns come from the sale view,
    // the customer, the addresses, the shop and the seller.
    MontaLista(QStringLiteral(
                   "SELECT V.idVenda, V.cdVenda, V.dtVenda, V.dtVenda AS Data, V.dtFaturamento, "
                   "%1 || ' - ' || P.nmPessoa AS nmPessoa, COALESCE(V.nmFavorecido, P.nmPessoa) AS Cliente, V.idPessoa, "
                   "PF.dsApelido, PF.nmMae, PF.nmPai, PF.vlRemuneracao, P.nmRazaoSocial, P.cdCPFCNPJ, PF.flMasculino, PF.cdRG, "
                   "PF.dtNascimento, PF.idEstadoCivil, PF.idProfissao, P.dsEmail, P.cdTelefoneC1, P.cdTelefoneC2, "
                   "P.cdTelefoneFixo, PF.idCidadeNascimento, CN.idEstado AS idEstadoNascimento, V.flPessoaFisica, "
                   "E.idBairro, E.nmBairro, E.idCidade, E.nmCidade, E.idEstado, E.nmEstado, E.nmLogradouro, E.cdCEP, "
                   "P.nnEndereco, P.dsComplemento, P.idLogradouro, V.idVendedor, V.idConsultor, V.idConvenio, V.idTipoVenda, "
                   "V.idUsuario, V.idStatus, V.nmStatus, V.nmFavorecido, V.idUnidade, "
                   "COALESCE((SELECT SUM(VP.qtProduto) FROM tbgVendaProduto VP WHERE VP.idVenda = V.idVenda), 0) AS qtProdutos, "
                   "COALESCE((SELECT SUM(VP.qtProduto * VP.vlVenda - VP.vlDesconto) FROM tbgVendaProduto VP "
                   "WHERE VP.idVenda = V.idVenda), 0) AS vlFinal, "
                   "V.idTipoFormaPagamento, V.idAvalista1, V.idAvalista2, V.idTipoCobranca, V.idVendedorZorvi, V.idNFe, "
                   "E.nmCidade || ', ' || E.sgEstado AS Cidade, "
                   "CASE WHEN V.flPessoaFisica = 1 THEN 'Pessoa Física' ELSE 'Pessoa Jurídica' END AS Tipo, "
                   "L.idLoja, L.nmLoja, PL.idParametroEmpresa, SA.nmStatusAdimplencia, U.NomeEUsuario, P.flNegativada, "
                   "CASE WHEN EXISTS (SELECT 1 FROM segUsuario F WHERE F.idPessoa = V.idPessoa) THEN 1 ELSE 0 END AS flFuncionario, "
                   "L.QtdDiasRetroativoVenda, L.flENotas, V.cdCupom, V.chCupom, V.nmTipo, V.flCupomEmitido "
                   "FROM vwDetalhamentoVenda V "
                   "INNER JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                   "LEFT JOIN tbgPessoaFisica PF ON PF.idPessoa = V.idPessoa "
                   "LEFT JOIN tbgCidade CN ON CN.idCidade = PF.idCidadeNascimento "
                   "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                   "INNER JOIN tbgLoja L ON L.idLoja = V.idLoja "
                   "LEFT JOIN tbgParametrosEmpresaLoja PL ON PL.idLoja = L.idLoja "
                   "LEFT JOIN tbgStatusAdimplencia SA ON SA.idStatusAdimplencia = V.idStatusAdimplencia "
                   "LEFT JOIN vwUsuario U ON U.idUsuario = V.idVendedor "
                   "INNER JOIN segUsuarioLoja UL ON UL.idLoja = V.idLoja")
                   .arg(DM->ADOConnection1->dialect().castText(QStringLiteral("P.cdPessoa"))),
               QStringLiteral("V.idVenda"), QStringLiteral("V.flCupomEmitido, V.dtFaturamento DESC, V.idVenda DESC"),
               PreencherCampos,
               Op == TOperacao::b && !PreencherCampos ? QStringLiteral("UL.idPessoa = :idUsuario AND L.idLoja = :idLoja")
                                                      : QStringLiteral("UL.idPessoa = :idUsuario"));
    QRY->ParamByName(QStringLiteral("idUsuario")).Value = Local->idUsuario;
    if (Op == TOperacao::b && !PreencherCampos) QRY->ParamByName(QStringLiteral("idLoja")).Value = Local->idLoja;
}

void TfrmVendaProdutos::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QString(), QString(), 12, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("cdVenda"), QStringLiteral("Código"), 40, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("Data"), QStringLiteral("Data"), 70, taLeftJustify, dbg, 2);
    TGeral::AdicionaColuna(QStringLiteral("nmPessoa"), QStringLiteral("Cliente"), 275, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmLoja"), QStringLiteral("Loja"), 140, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("Cidade"), QStringLiteral("Cidade"), 100, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("vlFinal"), QStringLiteral("Total (R$)"), 60, taRightJustify, dbg, 1);
    TGeral::AdicionaColuna(QStringLiteral("NomeEUsuario"), QStringLiteral("Vendedor"), 220, taLeftJustify, dbg, 0);
}

// ----------------------------------------------------------------- lookups

void TfrmVendaProdutos::MontaUnidades(int idLoja, int idUnidade) {
    MontaComboSQL(qryAux, QStringLiteral("SELECT idUnidade, nmUnidade FROM tbgUnidade WHERE idLoja = :l ORDER BY nmUnidade"),
                  QStringLiteral("- UNIDADES -"), QStringLiteral("idUnidade"), QStringLiteral("nmUnidade"), cmbUnidade, idUnidade,
                  Binds{{QStringLiteral("l"), idLoja}});
}

void TfrmVendaProdutos::RetornaDados() {
    AplicaTipoCliente();
    MontaComboSQL(qryAux,
                  QStringLiteral("SELECT idUsuario, nmLogin || ' - ' || nmUsuario AS nmUsuario FROM vwUsuario "
                                 "WHERE idFuncao = :f ORDER BY nmLogin"),
                  QStringLiteral("- CONSULTORES OTP -"), QStringLiteral("idUsuario"), QStringLiteral("nmUsuario"), cmbConsultor, 0,
                  Binds{{QStringLiteral("f"), FuncaoConsultor}});
    MontaUnidades(Local->idLoja, 0);
    MontaComboSQL(qryAux, QStringLiteral("SELECT idTipoVenda, nmTipoVenda FROM tbgTipoVenda ORDER BY idTipoVenda"),
                  QStringLiteral("- TIPO DE VENDA -"), QStringLiteral("idTipoVenda"), QStringLiteral("nmTipoVenda"), cmbTipoVenda);
    MontaComboSQL(qryAux, QStringLiteral("SELECT idUsuario, nmLogin || ' - ' || nmUsuario AS nmUsuario FROM vwUsuario ORDER BY nmLogin"),
                  QStringLiteral("- VENDEDORES -"), QStringLiteral("idUsuario"), QStringLiteral("nmUsuario"), cmbVendedor);
    MontaComboSQL(qryAux, QStringLiteral("SELECT idConvenio, TRIM(nmConvenio) AS nmConvenio FROM tbgConvenio ORDER BY nmConvenio"),
                  QString(), QStringLiteral("idConvenio"), QStringLiteral("nmConvenio"), cmbConvenio, ConvenioPadrao);
    MontaComboSQL(qryAux, QStringLiteral("SELECT idTipoCobranca, nmTipoCobranca FROM finTipoCobranca ORDER BY nmTipoCobranca"),
                  QStringLiteral("- SELECIONE O MODELO DE COBRANÇA -"), QStringLiteral("idTipoCobranca"),
                  QStringLiteral("nmTipoCobranca"), cmbTipoPagamento);
}

// ----------------------------------------------------------------- showing

void TfrmVendaProdutos::LimpaCabecalho() {
    for (QLabel* l : {lblCodigo, lblCliente, lblCPFCNPJ, lblLoja, lblDtVenda}) l->setText(QStringLiteral("N/D"));
}

void TfrmVendaProdutos::SetFields() {
    auto campo = [this](const char* nome) { return QRY->FieldByName(QLatin1String(nome)); };
    pgcCliente->setCurrentIndex(0);
    ChaveID = campo("idVenda").AsInteger();
    idPessoa = campo("idPessoa").AsInteger();
    edtnnVenda->setText(campo("cdVenda").AsString());
    dedtVenda->setDateTime(campo("dtVenda").AsDateTime());
    QtdDiasRetroativo = campo("QtdDiasRetroativoVenda").AsInteger();
    lblCodigo->setText(campo("cdVenda").AsString());
    lblCliente->setText(campo("nmPessoa").AsString());
    lblDtVenda->setText(campo("dtVenda").AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    lblLoja->setText(campo("nmLoja").AsString());
    edtFavorecido->setText(campo("nmFavorecido").AsString());
    MontaUnidades(campo("idLoja").AsInteger(), campo("idUnidade").AsInteger());
    edtStatusAdimplencia->setText(campo("nmStatusAdimplencia").AsString());
    flNegativada = campo("flNegativada").AsBoolean();
    lblNegativada->setVisible(flNegativada);
    TGeral::LocalizaItemComboBox(cmbConvenio, campo("idConvenio").AsInteger());
    TGeral::LocalizaItemComboBox(cmbVendedor, campo("idVendedor").AsInteger());
    TGeral::LocalizaItemComboBox(cmbConsultor, campo("idConsultor").AsInteger());
    TGeral::LocalizaItemComboBox(cmbTipoVenda, campo("idTipoVenda").AsInteger());
    TGeral::LocalizaItemComboBox(cmbTipoPagamento, campo("idTipoCobranca").AsInteger());
    TabSheet2->MostraDocumento(campo("nmTipo").AsString(), campo("cdCupom").AsString(), campo("chCupom").AsString());
    const bool fisica = campo("flPessoaFisica").AsBoolean();
    cmbTipo->setCurrentIndex(fisica ? 0 : 1);
    AplicaTipoCliente();
    const QString documento = campo("cdCPFCNPJ").AsString().trimmed();
    lblCPFCNPJ->setText(fisica ? TGeral::FormataCPF(documento) : TGeral::FormataCNPJ(documento));
    MontaDadosPessoa(idPessoa);
    idAvalista1 = campo("idAvalista1").AsInteger();
    idAvalista2 = campo("idAvalista2").AsInteger();
    MontaAvalistas(idAvalista1, idAvalista2);
    MontaSolicitacoes();
    VerificaBotoes();
    tbsProduto->Monta();
    TabSheet1->Monta();
    tbsFaturamento->MontaMenuFiscal();
    tbsFaturamento->MontaFaturas();
    GravaInformacoesJanela();
    for (QLineEdit* e : {edtCPF, edtCNPJ}) {
        e->setReadOnly(true);
        Fundo(e, false);
    }
}

TVendaCabecalho::Venda TfrmVendaProdutos::DadosDaLinha() const {
    if (!TemRegistros()) return {};
    auto campo = [this](const char* nome) { return QRY->FieldByName(QLatin1String(nome)); };
    TVendaCabecalho::Venda v;
    v.idVenda = campo("idVenda").AsInteger();
    v.cdVenda = campo("cdVenda").AsString();
    v.idLoja = campo("idLoja").AsInteger();
    v.idUsuario = campo("idUsuario").AsInteger();
    v.idPessoa = campo("idPessoa").AsInteger();
    v.flPessoaFisica = campo("flPessoaFisica").AsBoolean();
    v.idLogradouro = campo("idLogradouro").IsNull() ? 0 : campo("idLogradouro").AsInteger();
    v.cdCEP = campo("cdCEP").AsString().trimmed();
    v.cdCPFCNPJ = campo("cdCPFCNPJ").AsString().trimmed();
    v.idNFe = campo("idNFe").IsNull() ? 0 : campo("idNFe").AsInteger();
    v.flENotas = campo("flENotas").AsBoolean();
    v.nmStatusAdimplencia = campo("nmStatusAdimplencia").AsString();
    return v;
}

bool TfrmVendaProdutos::Navegando() const { return ChaveID > 0 && Op == TOperacao::b && TemRegistros(); }

VendaAtual TfrmVendaProdutos::VendaDaLista() const {
    if (!TemRegistros()) return {};
    auto campo = [this](const char* nome) { return QRY->FieldByName(QLatin1String(nome)); };
    return VendaAtual{campo("idVenda").AsInteger(), campo("cdVenda").AsString(), campo("nmPessoa").AsString(),
                      campo("Cliente").AsString(), campo("idLoja").AsInteger()};
}

void TfrmVendaProdutos::MontaSolicitacoes() {
    fraSolicitacoes->Venda = VendaDaLista();
    fraSolicitacoes->MontaSolicitacoes();
}

void TfrmVendaProdutos::Foco() {
    cmbTipo->setFocus();
}

// ------------------------------------------------------------ buttons

void TfrmVendaProdutos::VerificaBotoes() {
    tbtOpcoes->setEnabled(false);
    const bool faturas = TemRegistros() && ChaveID > 0 && Op == TOperacao::b && vendas::TemFaturas(ChaveID);
    if (faturas) tbtOpcoes->setEnabled(true);
    tbsFaturamento->VerificaBotoes();
    tbsProduto->VerificaBotoes();
}

void TfrmVendaProdutos::tbtIncluiClick() {
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
}

void TfrmVendaProdutos::tbtAlteraClick() {
    if (!ExigeRegistro()) return;
    ChaveID = QRY->FieldByName(QStringLiteral("idVenda")).AsInteger();
    if (!flCorrecaoSolicitacao && !Local->PossuiOperacao(OpAlterarFaturada) && !vendas::UltimoCupom(ChaveID).isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não é possível alterar uma venda já faturada!"));
        return;
    }
    TfrmCad_SPMestreDetalhe::tbtAlteraClick();
    if (Op != TOperacao::u) return;
    tbtOpcoes->setEnabled(false);
    dedtVenda->setEnabled(PermissaoEspecial);
    Fundo(dedtVenda, PermissaoEspecial);
}

void TfrmVendaProdutos::tbtCancelaClick() {
    TfrmCad_SPMestreDetalhe::tbtCancelaClick();
    actOpcoes->setVisible(false);
}

void TfrmVendaProdutos::tbtExcluiClick() {
    if (!ExigeRegistro()) return;
    ChaveID = QRY->FieldByName(QStringLiteral("idVenda")).AsInteger();
    const Binds venda{{QStringLiteral("v"), ChaveID}};
    auto existe = [&](const QString& tabela) {
        // Table names are the code's own.
        return !Local->Volte(QStringLiteral("SELECT 1 AS x FROM %1 WHERE idVenda = :v").arg(tabela) + db::Dialect::limit(1),
                             QStringLiteral("x"), venda)
                    .isNull();
    };
    QString recusa;
    if (vendas::TemFaturas(ChaveID)) recusa = QStringLiteral("Existem faturas lançadas!");
    else if (existe(QStringLiteral("labOS"))) recusa = QStringLiteral("Existem OS cadastradas!");
    else if (existe(QStringLiteral("tbgVendaProduto"))) recusa = QStringLiteral("Existem produtos adicionados nesta venda!");
    else if (existe(QStringLiteral("fisCupomFiscal"))) recusa = QStringLiteral("Existe um ou mais CFe para essa venda!");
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
    if (Op == TOperacao::i && !PermissaoEspecial && data.startOfDay() < agora.addDays(-QtdDiasRetroativo))
        return Recusa(QStringLiteral("Não é possível cadastrar uma venda com Data Retroativa Com Mais de %1 Dias!").arg(QtdDiasRetroativo),
                      dedtVenda);
    if (data > agora.date()) return Recusa(QStringLiteral("Não é possível cadastrar uma venda com data futura!"), dedtVenda);
    if (cmbTipo->currentIndex() == 0 && flNegativada) return Recusa(QStringLiteral("Cliente com pendência financeira!"), edtCPF, true);
    if (TGeral::ChaveComboBox(cmbVendedor) == 0) return Recusa(QStringLiteral("Informe o consultor optico!"), cmbVendedor);
    // A required list never saves empty.
    if (TGeral::ChaveComboBox(cmbConvenio) <= 0) return Recusa(QStringLiteral("Informe o convênio!"), cmbConvenio);
    if (!(cmbTipo->currentIndex() == 0 ? VerificaCamposPF() : VerificaCamposPJ())) return false;
    if (idPessoa <= 0) return Recusa(QStringLiteral("Informe a Pessoa!"), edtLogradouro);
    if (idLogradouro <= 0) return Recusa(QStringLiteral("Informe o Logradouro!"), edtLogradouro);
    if (edtNumero->text().trimmed().isEmpty()) return Recusa(QStringLiteral("Informe o número da residência!"), edtNumero);
    if (Op == TOperacao::u && !ExistemAlteracoes()) {
        Local->MSG_OK(QStringLiteral("Não foram detectadas alterações no registro."));
        tbtCancelaClick();
        return false;
    }
    return true;
}

void TfrmVendaProdutos::parametros(db::StoredProc& sp) {
    auto p = [&sp](const char* nome) -> QVariant& { return sp.ParamByName(QLatin1String(nome)).Value; };
    auto nulo = [](const QVariant& v) { return TGeral::RetornaNulo(v); };
    p("@flPessoaFisica") = cmbTipo->currentIndex() == 0;
    p("@dtVenda") = dedtVenda->dateTime();
    p("@idPessoa") = idPessoa;
    // A new sale is the workstation's shop's; an edited one keeps its own.
    p("@idLoja") = Op == TOperacao::u ? QRY->FieldByName(QStringLiteral("idLoja")).AsInteger() : Local->idLoja;
    p("@idUnidade") = nulo(TGeral::ChaveComboBox(cmbUnidade));
    p("@idVendedor") = nulo(TGeral::ChaveComboBox(cmbVendedor));
    p("@idConsultor") = nulo(TGeral::ChaveComboBox(cmbConsultor));
    p("@idConvenio") = nulo(TGeral::ChaveComboBox(cmbConvenio));
    p("@idUsuario") = Local->idUsuario;
    p("@idTipoVenda") = nulo(TGeral::ChaveComboBox(cmbTipoVenda));
    p("@idTipoCobranca") = nulo(TGeral::ChaveComboBox(cmbTipoPagamento));
    p("@nmLoginConectado") = Local->nmLogin.left(20);
    p("@nmFavorecido") = nulo(edtFavorecido->text());
    p("@idAvalista1") = nulo(idAvalista1);
    p("@idAvalista2") = nulo(idAvalista2);
}

void TfrmVendaProdutos::SetInsert() {
    SPI.ParamByName(QStringLiteral("@idVenda")).Direction = db::ParamDirection::Output;
    parametros(SPI);
}

void TfrmVendaProdutos::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idVenda")).Value = ChaveID;
    parametros(SPU);
    // The names of the changed fields, no values.
    SPU.ParamByName(QStringLiteral("@Alteracoes")).Value = MontaDescricaoAlteracao(false, false);
}

void TfrmVendaProdutos::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idVenda")).Value = ChaveID;
    SPD.ParamByName(QStringLiteral("@nmLoginConectado")).Value = Local->nmLogin.left(20);
}

void TfrmVendaProdutos::SetKey() { ChaveID = SPI.ParamByName(QStringLiteral("@idVenda")).Value.toInt(); }

void TfrmVendaProdutos::tbtGravaClick() {
    const TOperacao antes = Op;
    TfrmCad_SPMestreDetalhe::tbtGravaClick();
    // A refused save keeps the form editing (nothing was written).
    if ((antes != TOperacao::i && antes != TOperacao::u) || Op != TOperacao::b) return;
    if (TemRegistros()) SetFields();
    flCorrecaoSolicitacao = false;
    if (antes == TOperacao::i) AvisaCreditoCliente();
}

void TfrmVendaProdutos::AvisaCreditoCliente() {
    qryAux->Close();
    qryAux->Parameters.Clear();
    qryAux->SQL.setText(QStringLiteral("SELECT cdVenda, vlCredito FROM tbgVenda WHERE idPessoa = :p AND vlCredito > 0 ORDER BY idVenda") +
                        db::Dialect::limit(1));
    qryAux->ParamByName(QStringLiteral("p")).Value = idPessoa;
    Local->AbreConexao(*qryAux);
    if (qryAux->IsEmpty()) {
        qryAux->Close();
        return;
    }
    const QString texto = QStringLiteral("O Cliente possui um Crédito de ") +
                          regional::formatGrouped(qryAux->FieldByName(QStringLiteral("vlCredito")).AsCurrency().toDouble(), 2) +
                          QStringLiteral("\r") + QStringLiteral("Referente a uma Garantia na Venda Nº ") +
                          qryAux->FieldByName(QStringLiteral("cdVenda")).AsString();
    qryAux->Close();
    Local->MSG_OK(texto);
}
