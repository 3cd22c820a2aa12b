/*
 * Records a supplier note typed by hand: header, charges, product lines and the XML file that goes
 * with it. The base form drives the record; this class supplies its list query, its field loading,
 * the stored-procedure parameters and the detail writing. ProdutosImportacao holds the lines by
 * product id, and gravado tells stored lines from new ones. While code fills the edits,
 * m_preenchendo keeps the change handlers quiet. Saving runs in a fixed order: validate, send the
 * XML, write header and details, then drop the replaced file; a failed save withdraws the file it
 * sent.
 */
#include "ufrmImportacaoManualNFe.h"
#include "EscolhaXmlNFe.h"
#include "core/CamposCadastro.h"
#include "platform/nfe/ChaveNFe.h"
#include "core/CodigoBarras.h"
#include "core/DM.h"
#include "core/DialogSeam.h"
#include "core/FormRegistry.h"
#include "platform/nfe/LeituraNFe.h"
#include "core/Local.h"
#include "core/SelecaoCadastro.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"
#include "core/Movimentos.h"
#include "stock/ufrmCadMovimento.h"
#include "stock/ufrmCadProduto.h"
#include "ImportacaoNFe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {
namespace manualnfe {

// The right that opens the form (the menu's "Importação de Produtos") also
// guards its writes.
constexpr int OpImportacaoProdutos = 100000015;

// Shared by three failures: a chosen file without a valid key, a failed upload and a failed write
// of the file's row.
const QString kFalhaArquivo = QStringLiteral("Não foi possível enviar o arquivo!");
const QString kDescontoAcimaDoUnitario =
        QStringLiteral("O desconto por unidade não pode ser maior que o valor unitário!");

// The CFOP codes a supplier note typed in by hand may carry.
const QString kCFOPs =
        QStringLiteral("'1102', '2101', '2102', '2124', '2401', '2403', '2910', '2949'");

// Where a party panel puts its fields.
struct CamposParte {
    // These are addresses of the form's own pointer members. NovaParte stores the widgets it
    // creates through them, so the members must not be read before it returns. Callers fill the
    // structure by position, which makes the order of the fields matter.
    QLineEdit** codigo;
    QToolButton** botao;
    QLineEdit** nome;
    QLineEdit** cnpj;
    QLineEdit** ie;
};

// A party of the note (the recipient shop, the emitting supplier): its code,
// typed or picked with the button, and its read-only name, CNPJ and state
// registration. The fields are named after `sufixo` (edtCd<sufixo>, ...).
QGroupBox* NovaParte(QWidget* pai, const QString& titulo, const char* sufixo,
                     const QString& dicaCodigo, int tamanhoCodigo, const QString& dicaBotao,
                     const QString& rotuloNome, const CamposParte& campos) {
    auto* caixa = new QGroupBox(titulo, pai);
    auto* g = new QGridLayout(caixa);
    // Returns the name as a QByteArray. The constData() pointers taken from it below live only
    // until the end of their statement, so they must not be kept in a variable.
    const auto nome = [sufixo](const char* prefixo) { return QByteArray(prefixo) + sufixo; };
    QLineEdit* codigo = *campos.codigo =
            NovoEdit(caixa, nome("edtCd").constData(), dicaCodigo, tamanhoCodigo);
    SomenteDigitos(codigo);
    // Enter in this field starts the lookup connected to returnPressed, so it is exempted from
    // acting as Tab.
    codigo->setProperty("EnterAsTab", false);
    *campos.botao = NovoBotao(caixa, nome("btn").constData(), dicaBotao, QStringLiteral("..."));
    *campos.nome = NovoEditLeitura(caixa, nome("edtNm").constData(), rotuloNome);
    *campos.cnpj = NovoEditLeitura(caixa, nome("edtCNPJ").constData(), QStringLiteral("CNPJ"), 18);
    *campos.ie = NovoEditLeitura(caixa, nome("edtIE").constData(),
                                 QStringLiteral("Inscrição Estadual"), 14);
    Celula(g, 0, 0, QStringLiteral("Código"), ComBotao(codigo, *campos.botao));
    Celula(g, 0, 1, rotuloNome, *campos.nome, 2);
    Celula(g, 2, 0, QStringLiteral("CNPJ"), *campos.cnpj);
    Celula(g, 2, 1, QStringLiteral("Inscrição Estadual"), *campos.ie);
    return caixa;
}

// Text for display only; the calculations use Currency values and do not read this text back.
QString numero(Currency v) { return regional::formatGrouped(v.toDouble(), 2); }
QString taxa(Currency v) { return regional::formatGeneral(v.toDouble()) + QLatin1Char('%'); }
// The edits hold doubles. They are turned into Currency here, before any sum or comparison of
// money, so that binary rounding does not build up across the lines.
Currency valor(const TFloatEdt* e) { return Currency::fromDouble(e->Valor()); }
// A unit value in the list: with the decimals it carries.
QString unitario(const ValorUnitario& v) { return v.formatado(); }

// `base` x `percentual` / 100, to the cent (halves away from zero), in exact arithmetic.
Currency percentual(Currency base, Currency percentualAliquota) {
    // For example, 10.25 at 10 percent is 1.025, which becomes 1.03.
    return base.percent(percentualAliquota);
}

QLineEdit* leitura(QWidget* pai, const char* nome, const QString& dica) {
    QLineEdit* e = NovoEditLeitura(pai, nome, dica);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

} // namespace manualnfe
} // namespace

// Sets up the stored procedures, the search options, the list's filters and the two data tabs. The
// search options must be in place before their change signal is connected, and the tabs are built
// last because their handlers use members created here.
TfrmImportacaoManualNFe::TfrmImportacaoManualNFe(QWidget* parent)
    : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmImportacaoManualNFe"));
    setWindowTitle(QStringLiteral("Importação Manual XML"));
    SPI.setProcedureName(QStringLiteral("SPIimportacaoManual"));
    SPU.setProcedureName(QStringLiteral("SPUimportacaoManual"));
    SPD.setProcedureName(QStringLiteral("SPDfisNotaFiscal"));
    // The same right covers inserting, changing and deleting.
    setTagInclui(manualnfe::OpImportacaoProdutos);
    setTagAltera(manualnfe::OpImportacaoProdutos);
    setTagExclui(manualnfe::OpImportacaoProdutos);
    // A failed save keeps what was typed, lines included, for the next try.
    Documento = true;
    QtdAbasFixas = 2;
    // The form is the query's parent, so Qt deletes it together with the form.
    qryAux = new db::Query(DM->ADOConnection1, this);

    // The order of these three entries is part of the logic: Período must stay at index 2, because
    // FormShow, MontaQry, cmbLocalizaPorChange and btnLocalizaClick test for that number.
    Localiza.Adiciona(QStringLiteral("Número"), QStringLiteral("N.cdNota"));
    Localiza.Adiciona(QStringLiteral("Chave"), QStringLiteral("N.chNota"));
    // The period is open at its end: MontaQry binds DtAte as the day after the last one asked for.
    Localiza.Adiciona(QStringLiteral("Período"), [](const db::Dialect&, const QString&) {
        return QStringLiteral("M.dtMovimento >= :DtDe AND M.dtMovimento < :DtAte");
    });
    Liga(cmbLocalizaPor, &QComboBox::currentIndexChanged, [this] { cmbLocalizaPorChange(); });

    // The list's own filters, beside the search.
    auto* barra = static_cast<QHBoxLayout*>(PNL->layout());
    // The cast assumes that the base form lays out PNL horizontally; another kind of layout there
    // would make it invalid.
    barra->addWidget(new QLabel(QStringLiteral("Filtrar Loja:"), PNL));
    cmbFiltroLoja = NovoCombo(PNL, "cmbFiltroLoja", QStringLiteral("Filtrar Loja"));
    barra->addWidget(cmbFiltroLoja);
    chkImportacoesXML =
            NovaCaixa(PNL, "chkImportacoesXML", QStringLiteral("Importações de Arquivo (XML)"));
    barra->addWidget(chkImportacoesXML);
    // Both filters reload the list through here. While a record is being inserted or changed the
    // list is left alone, since reopening it would replace the query behind the record on screen.
    // The search text is still cleared in that case.
    auto refazLista = [this] {
        Evento([this] {
            cmbLocalizaPorChange();
            if (Op == TOperacao::i || Op == TOperacao::u) return;
            ReabreLista(false);
        });
    };
    connect(cmbFiltroLoja, &QComboBox::currentIndexChanged, this, refazLista);
    connect(chkImportacoesXML, &QCheckBox::toggled, this, refazLista);

    auto* principal = new QVBoxLayout(tbsPrincipal);
    principal->setContentsMargins(4, 4, 4, 4);
    principal->addWidget(montaPrincipal());
    tbsProdutos = montaProdutos();
    pgcDados->addTab(tbsProdutos, QStringLiteral("Produtos"));
    resize(1000, 640);
}

// ------------------------------------------------------------------ layout

QWidget* TfrmImportacaoManualNFe::montaPrincipal() {
    // Builds the main tab: the two parties, the note's data, the tax totals and the remarks.
    // Widgets are stored in members as they are created, and the connections are made at the end,
    // once the fields they use exist.
    auto* w = new QWidget(tbsPrincipal);
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);

    auto* topo = new QHBoxLayout;
    // The suffix Loja yields the object names edtCdLoja, btnLoja, edtNmLoja, edtCNPJLoja and
    // edtIELoja. The addresses in braces follow the order of CamposParte.
    auto* dest = manualnfe::NovaParte(w, QStringLiteral("Destinatário"), "Loja",
                                      QStringLiteral("Código da Loja"), 6,
                                      QStringLiteral("Pesquisar loja"), QStringLiteral("Loja"),
                                      {&edtCdLoja, &btnLoja, &edtNmLoja, &edtCNPJLoja, &edtIELoja});
    topo->addWidget(dest, 1);
    auto* emitente = manualnfe::NovaParte(
            w, QStringLiteral("Emitente"), "Fornecedor", QStringLiteral("Código do Fornecedor"), 9,
            QStringLiteral("Pesquisar fornecedor"), QStringLiteral("Fornecedor"),
            {&edtCdFornecedor, &btnFornecedor, &edtNmFornecedor, &edtCNPJFornecedor,
             &edtIEFornecedor});
    topo->addWidget(emitente, 1);
    lay->addLayout(topo);

    auto* dados = new QGroupBox(QStringLiteral("Dados da Nota"), w);
    auto* gn = new QGridLayout(dados);
    edtNumeroNota = NovoEdit(dados, "edtNumeroNota", QStringLiteral("Número da Nota"), 50);
    edtSerie = NovoEdit(dados, "edtSerie", QStringLiteral("Série"), 50);
    edtChaveNota = NovoEdit(dados, "edtChaveNota", QStringLiteral("Chave da Nota"), 44);
    SomenteChaveAcesso(edtChaveNota);
    dtpEmissao = NovoCampo<DateTimePicker>(dados, "dtpEmissao", QStringLiteral("Data da Emissão"));
    dtpRegistro =
            NovoCampo<DateTimePicker>(dados, "dtpRegistro", QStringLiteral("Data da Registro"));
    for (DateTimePicker* d : {dtpEmissao, dtpRegistro})
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The registration date is shown but not typed: tbtIncluiClick sets it to the server's date
    // and SetFields to the stored one.
    dtpRegistro->setReadOnly(true);
    cmbCFOP = NovoCombo(dados, "cmbCFOP", QStringLiteral("CFOP"));
    edtXML = NovoEditLeitura(dados, "edtXML", QStringLiteral("Informe o caminho do XML:"));
    btnXML = NovoBotao(dados, "btnXML", QStringLiteral("Selecione o XML da NFE"),
                       QStringLiteral("..."));
    btnVerificarAnexo =
            NovoBotao(dados, "btnVerificarAnexo", QStringLiteral("Verificar se existe anexo"),
                      QStringLiteral("Verificar se existe anexo"));
    btnRemoverAnexo = NovoBotao(dados, "btnRemoverAnexo", QStringLiteral("Remover anexo"),
                                QStringLiteral("Remover anexo"));
    // Celula is given even rows only, here and in the other panels, which leaves the odd ones free
    // between two rows of fields.
    Celula(gn, 0, 0, QStringLiteral("Número da Nota"), edtNumeroNota);
    Celula(gn, 0, 1, QStringLiteral("Série"), edtSerie);
    Celula(gn, 0, 2, QStringLiteral("Chave da Nota"), edtChaveNota, 2);
    Celula(gn, 2, 0, QStringLiteral("Data da Emissão"), dtpEmissao);
    Celula(gn, 2, 1, QStringLiteral("Data da Registro"), dtpRegistro);
    Celula(gn, 2, 2, QStringLiteral("CFOP"), cmbCFOP);
    auto* xml = new QWidget(dados);
    auto* lx = new QHBoxLayout(xml);
    lx->setContentsMargins(0, 0, 0, 0);
    lx->addWidget(edtXML, 1);
    lx->addWidget(btnXML);
    lx->addWidget(btnVerificarAnexo);
    lx->addWidget(btnRemoverAnexo);
    Celula(gn, 4, 0, QStringLiteral("Informe o caminho do XML:"), xml, 4);
    lay->addWidget(dados);

    auto* imposto = new QGroupBox(QStringLiteral("Cálculo do Imposto"), w);
    auto* gi = new QGridLayout(imposto);
    edtBcICMS = manualnfe::leitura(imposto, "edtBcICMS", QStringLiteral("BC. ICMS"));
    edtVlICMS = manualnfe::leitura(imposto, "edtVlICMS", QStringLiteral("Vl. ICMS"));
    edtTotalProdutos =
            manualnfe::leitura(imposto, "edtTotalProdutos", QStringLiteral("Total Produtos"));
    edtTotalNota = manualnfe::leitura(imposto, "edtTotalNota", QStringLiteral("Total Nota"));
    edtTotalIPI = manualnfe::leitura(imposto, "edtTotalIPI", QStringLiteral("Vl. Total IPI"));
    edtDescProd = manualnfe::leitura(imposto, "edtDescProd", QStringLiteral("Desc. Prod"));
    edtFrete = NovoCampo<TFloatEdt>(imposto, "edtFrete", QStringLiteral("Vl. Frete"));
    edtSeguro = NovoCampo<TFloatEdt>(imposto, "edtSeguro", QStringLiteral("Vl. Seguro"));
    edtOutrosCustos =
            NovoCampo<TFloatEdt>(imposto, "edtOutrosCustos", QStringLiteral("Outros Custos"));
    edtDescSubtotal =
            NovoCampo<TFloatEdt>(imposto, "edtDescSubtotal", QStringLiteral("Desc. Subtotal"));
    Celula(gi, 0, 0, QStringLiteral("BC. ICMS"), edtBcICMS);
    Celula(gi, 0, 1, QStringLiteral("Vl. ICMS"), edtVlICMS);
    Celula(gi, 0, 2, QStringLiteral("Vl. Total IPI"), edtTotalIPI);
    Celula(gi, 0, 3, QStringLiteral("Desc. Prod"), edtDescProd);
    Celula(gi, 0, 4, QStringLiteral("Total Produtos"), edtTotalProdutos);
    Celula(gi, 2, 0, QStringLiteral("Vl. Frete"), edtFrete);
    Celula(gi, 2, 1, QStringLiteral("Vl. Seguro"), edtSeguro);
    Celula(gi, 2, 2, QStringLiteral("Outros Custos"), edtOutrosCustos);
    Celula(gi, 2, 3, QStringLiteral("Desc. Subtotal"), edtDescSubtotal);
    Celula(gi, 2, 4, QStringLiteral("Total Nota"), edtTotalNota);
    lay->addWidget(imposto);

    auto* obs = new QGroupBox(QStringLiteral("Informações Adicionais / Observações"), w);
    auto* lo = new QVBoxLayout(obs);
    mmoObservacoes = NovoCampo<QPlainTextEdit>(obs, "mmoObservacoes",
                                               QStringLiteral("Informações Adicionais"));
    mmoObservacoes->setMaximumHeight(70);
    lo->addWidget(mmoObservacoes);
    lay->addWidget(obs);
    lay->addStretch(1);

    Liga(edtCdLoja, &QLineEdit::returnPressed, [this] { BuscaLoja(); });
    Liga(edtCdFornecedor, &QLineEdit::returnPressed, [this] { BuscaFornecedor(); });
    Liga(btnLoja, &QToolButton::clicked, [this] { EscolheLoja(); });
    Liga(btnFornecedor, &QToolButton::clicked, [this] { EscolheFornecedor(); });
    Liga(btnXML, &QToolButton::clicked, [this] { EscolheXML(); });
    Liga(btnVerificarAnexo, &QToolButton::clicked, [this] { VerificaAnexo(); });
    Liga(btnRemoverAnexo, &QToolButton::clicked, [this] { RemoverAnexo(); });
    // Freight, insurance and other costs change the note total while they are typed. During
    // filling the handler does nothing, and SetFields and tbtIncluiClick compute the totals once
    // at their end.
    for (TFloatEdt* e : {edtFrete, edtSeguro, edtOutrosCustos})
        connect(e, &TNumericEdtBase::OnChange, this, [this] {
            if (!m_preenchendo) Evento([this] { CalculaTotais(); });
        });
    // The subtotal discount is checked when the focus leaves it and not on each keystroke. With
    // 20.00 of discount on the lines, typing 50 passes through 5, which would be refused half way.
    edtDescSubtotal->installEventFilter(this);
    return w;
}

// Builds the products tab: the search, the line being typed with its taxes, the toolbar and the
// list of added lines. The widget has no parent yet; the constructor hands it to pgcDados, which
// takes ownership through addTab.
QWidget* TfrmImportacaoManualNFe::montaProdutos() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("tbsProdutos"));
    auto* lay = new QVBoxLayout(w);

    auto* topo = new QHBoxLayout;
    auto* busca = new QGroupBox(QStringLiteral("BUSCAR PRODUTO"), w);
    auto* gb = new QGridLayout(busca);
    edtCdProduto = NovoEdit(busca, "edtCdProduto", QStringLiteral("Código do Produto"), 20);
    SomenteDigitos(edtCdProduto);
    // As with the party codes, Enter must reach returnPressed to look the product up.
    edtCdProduto->setProperty("EnterAsTab", false);
    btnProduto = NovoBotao(busca, "btnProduto", QStringLiteral("Pesquisar produto"),
                           QStringLiteral("..."));
    edtDsProduto = NovoEditLeitura(busca, "edtDsProduto", QStringLiteral("Descrição"));
    edtReferencia = NovoEditLeitura(busca, "edtReferencia", QStringLiteral("Referência"));
    Celula(gb, 0, 0, QStringLiteral("Código do Produto"), ComBotao(edtCdProduto, btnProduto));
    Celula(gb, 0, 1, QStringLiteral("Descrição"), edtDsProduto, 2);
    Celula(gb, 0, 3, QStringLiteral("Referência"), edtReferencia);
    topo->addWidget(busca, 1);
    lay->addLayout(topo);

    auto* valores = new QHBoxLayout;
    auto* gv = new QGroupBox(QStringLiteral("VALORES"), w);
    auto* lv = new QGridLayout(gv);
    edtVlUnitario = NovoCampo<TValorUnitarioEdt>(gv, "edtVlUnitario", QStringLiteral("Valor(Un.)"));
    edtQuantidade = NovoCampo<TIntegerEdt>(gv, "edtQuantidade", QStringLiteral("Quantidade"));
    edtVlDesconto = NovoCampo<TFloatEdt>(gv, "edtVlDesconto", QStringLiteral("Valor(Desc)"));
    edtVlCusto = NovoCampo<TValorUnitarioEdt>(gv, "edtVlCusto", QStringLiteral("Valor(Custo)"));
    Celula(lv, 0, 0, QStringLiteral("Valor(Un.)"), edtVlUnitario);
    Celula(lv, 0, 1, QStringLiteral("Quantidade"), edtQuantidade);
    Celula(lv, 0, 2, QStringLiteral("Valor(Desc)"), edtVlDesconto);
    Celula(lv, 0, 3, QStringLiteral("Valor(Custo)"), edtVlCusto);
    valores->addWidget(gv, 2);
    auto* gicms = new QGroupBox(QStringLiteral("ICMS"), w);
    auto* li = new QGridLayout(gicms);
    edtAliqICMS = NovoCampo<TFloatEdt>(gicms, "edtAliqICMS", QStringLiteral("Aliq. ICMS"));
    edtBcICMSItem = manualnfe::leitura(gicms, "edtBcICMSItem", QStringLiteral("BC. ICMS"));
    edtVlICMSItem = manualnfe::leitura(gicms, "edtVlICMSItem", QStringLiteral("Vl. ICMS"));
    auto* aliq = new QWidget(gicms);
    auto* la = new QHBoxLayout(aliq);
    la->setContentsMargins(0, 0, 0, 0);
    la->addWidget(edtAliqICMS);
    la->addWidget(new QLabel(QStringLiteral("%"), aliq));
    Celula(li, 0, 0, QStringLiteral("Aliq. ICMS"), aliq);
    Celula(li, 0, 1, QStringLiteral("BC. ICMS"), edtBcICMSItem);
    Celula(li, 0, 2, QStringLiteral("Vl. ICMS"), edtVlICMSItem);
    valores->addWidget(gicms, 1);
    auto* gipi = new QGroupBox(QStringLiteral("IPI"), w);
    auto* lp = new QGridLayout(gipi);
    edtAliqIPI = NovoCampo<TFloatEdt>(gipi, "edtAliqIPI", QStringLiteral("Aliq. IPI"));
    edtVlIPIItem = manualnfe::leitura(gipi, "edtVlIPIItem", QStringLiteral("Vl. IPI"));
    Celula(lp, 0, 0, QStringLiteral("Aliq. IPI"), edtAliqIPI);
    Celula(lp, 0, 1, QStringLiteral("Vl. IPI"), edtVlIPIItem);
    valores->addWidget(gipi, 1);
    lay->addLayout(valores);

    auto* barra = new QToolBar(w);
    barra->setObjectName(QStringLiteral("tlbProdutos"));
    tbtConfirma = NovoBotaoBarra(barra, "tbtConfirma", QStringLiteral(" &Confirma"));
    tbtLimpar = NovoBotaoBarra(barra, "tbtLimpar", QStringLiteral(" &Limpar Dados"));
    tbtExcluirProduto = NovoBotaoBarra(barra, "tbtExcluirProduto", QStringLiteral(" &Excluir"));
    tbtRemoverTodos = NovoBotaoBarra(barra, "tbtRemoverTodos", QStringLiteral(" &Remover Todos"));
    // Products of a note leave it only with the whole note.
    tbtExcluirProduto->setEnabled(false);
    tbtRemoverTodos->setEnabled(false);
    lay->addWidget(barra);

    auto* titulo = new QLabel(QStringLiteral("PRODUTOS ADICIONADOS"), w);
    lay->addWidget(titulo);
    lsvProdutos = NovaLista(w, "lsvProdutos",
                            {QStringLiteral("Descrição no Sistema"), QStringLiteral("Código"),
                             QStringLiteral("Referência"), QStringLiteral("Qtde"),
                             QStringLiteral("Vl. Unitário"), QStringLiteral("Vl. Desconto"),
                             QStringLiteral("Vl. Total"), QStringLiteral("BC. ICMS"),
                             QStringLiteral("Vl. ICMS"), QStringLiteral("Vl. IPI"),
                             QStringLiteral("Aliq. ICMS"), QStringLiteral("Aliq. IPI"),
                             QStringLiteral("Vl. Custo")});
    // The order of the headings above must match the col constants that MontaListaProdutos writes
    // to.
    lsvProdutos->header()->resizeSection(colDescricao, 220);
    lay->addWidget(lsvProdutos, 1);

    Liga(edtCdProduto, &QLineEdit::returnPressed, [this] { BuscaProduto(); });
    Liga(btnProduto, &QToolButton::clicked, [this] { EscolheProduto(); });
    Liga(tbtConfirma, &QToolButton::clicked, [this] { AdicionaProduto(); });
    Liga(tbtLimpar, &QToolButton::clicked, [this] { LimpaProduto(); });
    Liga(tbtRemoverTodos, &QToolButton::clicked, [this] { RemoveTodos(); });
    // Recomputes both taxes of the line being typed, since they share the same base. The lambda is
    // copied into the handlers below, so it outlives this method.
    auto impostos = [this] {
        CalculaICMS();
        CalculaIPI();
    };
    // The tax figures shown beside the rates are a preview; AdicionaProduto computes them again
    // from the edits when the line is added.
    connect(edtAliqICMS, &TNumericEdtBase::OnChange, this, [this] {
        if (!m_preenchendo) Evento([this] { CalculaICMS(); });
    });
    connect(edtAliqIPI, &TNumericEdtBase::OnChange, this, [this] {
        if (!m_preenchendo) Evento([this] { CalculaIPI(); });
    });
    // The preview is refreshed only once there is a unit value. Without this test, aliquotaAceita
    // could complain about a missing unit value, and clear the rate, while the user is still
    // typing it.
    for (TValorUnitarioEdt* e : {edtVlUnitario, edtVlCusto})
        connect(e, &TNumericEdtBase::OnChange, this, [this, impostos] {
            if (!m_preenchendo && edtVlUnitario->Valor() > ValorUnitario()) Evento(impostos);
        });
    connect(edtVlDesconto, &TNumericEdtBase::OnChange, this, [this, impostos] {
        if (!m_preenchendo && edtVlDesconto->Valor() > 0) Evento(impostos);
    });
    connect(edtQuantidade, &TNumericEdtBase::OnChange, this, [this, impostos] {
        if (!m_preenchendo && edtQuantidade->Valor() > 0) Evento(impostos);
    });
    return w;
}

void TfrmImportacaoManualNFe::FormShow() {
    TfrmCad_SPMestreDetalhe::FormShow();
    // "Período" is the search offered first.
    cmbLocalizaPor->setCurrentIndex(2);
    tbtRemoverTodos->setEnabled(false);
}

// Watches only the subtotal discount, and only during an insert or change, so that looking through
// saved notes raises no complaint. The event is always passed on to the base class, so the edit
// still handles its own loss of focus.
bool TfrmImportacaoManualNFe::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtDescSubtotal && event->type() == QEvent::FocusOut && !m_preenchendo &&
        (Op == TOperacao::i || Op == TOperacao::u)) {
        Evento([this] {
            // The focus is given back from the event loop and not at once: within FocusOut the
            // move to the next widget is still under way and would take the focus away again.
            if (!ConfereDescontoSubtotal())
                QTimer::singleShot(0, edtDescSubtotal, [this] { edtDescSubtotal->setFocus(); });
        });
    }
    return TfrmCad_SPMestreDetalhe::eventFilter(watched, event);
}

// ------------------------------------------------------------------ list

void TfrmImportacaoManualNFe::MontaQry(bool PreencherCampos) {
    // Notes are joined to their stock movement, so a note without one is not listed. Supplier and
    // file are optional. The subquery picks the newest file row by its id, so a note with several
    // file rows does not appear several times.
    const QString select =
            QStringLiteral("SELECT N.idNota, N.cdNota, N.cdSerie, N.chNota, N.dtRegistro, "
                           "N.dtEmissao, L.idLoja, L.cdLoja, L.nmLoja, "
                           "F.idPessoaJuridica, F.cdFornecedor, F.nmRazaoSocial, M.idMovimento, "
                           "M.vlMovimento, M.idCFOP, N.dsInfAdicionais, "
                           "N.vlFrete, N.vlSeguro, N.vlDesconto, N.vlOutrosCustos, N.vlTotalNota, "
                           "A.nmArquivo, N.flManual "
                           "FROM fisNotaFiscal N "
                           "JOIN tbgLoja L ON L.idLoja = N.idLoja "
                           "JOIN estMovimento M ON M.idNota = N.idNota "
                           "LEFT JOIN vwFornecedor F ON F.idPessoaJuridica = N.idEmitente "
                           "LEFT JOIN fisArquivoNotaFiscal A ON A.idArquivoNotaFiscal = "
                           "(SELECT MAX(X.idArquivoNotaFiscal) FROM fisArquivoNotaFiscal X WHERE "
                           "X.idNotaFiscal = N.idNota)");
    // The record being written or refreshed is found whatever the filters say.
    const bool umRegistro = FiltraPelaChave(PreencherCampos);
    // The filter combo stores the shop's id as the key of its entry; only a key above zero narrows
    // the list, so the heading entry means any shop.
    const int loja = TGeral::ChaveComboBox(cmbFiltroLoja);
    QStringList filtros;
    // Unless the user asks for file imports too, only notes typed by hand are listed.
    if (!umRegistro && !chkImportacoesXML->isChecked()) filtros << QStringLiteral("N.flManual = 1");
    if (!umRegistro && loja > 0) filtros << QStringLiteral("M.idLoja = :idLojaFiltro");
    MontaLista(select, QStringLiteral("N.idNota"), QStringLiteral("N.idNota DESC"), PreencherCampos,
               filtros.join(QStringLiteral(" AND ")));
    // Bound under the same condition that put the placeholder into the query above; the two tests
    // must change together.
    if (!umRegistro && loja > 0) QRY->ParamByName(QStringLiteral("idLojaFiltro")).Value = loja;
    // The period's parameters exist only when the list is being searched by Período, the entry at
    // index 2. The dates were read by btnLocalizaClick before the query is built.
    if (!umRegistro && Op == TOperacao::l && cmbLocalizaPor->currentIndex() == 2) {
        QRY->ParamByName(QStringLiteral("DtDe")).Value = DtDe;
        // One day is added because the condition is a strict "less than". A search from 10 to 12
        // March compares with 13 March, so movements made at any hour of the 12th are included.
        QRY->ParamByName(QStringLiteral("DtAte")).Value = DtAte.addDays(1);
    }
}

void TfrmImportacaoManualNFe::SetVisible() {
    // The columns are added from nothing each time, so a second call does not double them.
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("cdNota"), QStringLiteral("Código"), 80, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("chNota"), QStringLiteral("Chave"), 300, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("cdSerie"), QStringLiteral("Série"), 50, taCenter, dbg,
                           0);
    TGeral::AdicionaColuna(QStringLiteral("vlMovimento"), QStringLiteral("Valor(R$)"), 90,
                           taRightJustify, dbg, 1);
    TGeral::AdicionaColuna(QStringLiteral("nmLoja"), QStringLiteral("Loja"), 160, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmRazaoSocial"), QStringLiteral("Fornecedor"), 220,
                           taLeftJustify, dbg, 0);
}

void TfrmImportacaoManualNFe::RetornaDados() {
    {
        // Refilling the combo changes its index, which would otherwise reload the list through the
        // filter's handler in the middle of the fill.
        const QSignalBlocker b(cmbFiltroLoja);
        MontaComboSQL(qryAux, QStringLiteral("SELECT idLoja, nmLoja FROM tbgLoja ORDER BY nmLoja"),
                      QStringLiteral("- LOJAS -"), QStringLiteral("idLoja"),
                      QStringLiteral("nmLoja"), cmbFiltroLoja);
    }
    // The heading entry matters to ValidaGravacao, which takes index 0 or below as no CFOP chosen.
    // The codes come from kCFOPs, so the combo offers only what a typed note may carry.
    MontaComboSQL(qryAux,
                  QStringLiteral("SELECT idCFOP, cdCFOP FROM fisCFOP WHERE cdCFOP IN (") +
                          manualnfe::kCFOPs + QStringLiteral(") ORDER BY idCFOP"),
                  QStringLiteral("- CFOP -"), QStringLiteral("idCFOP"), QStringLiteral("cdCFOP"),
                  cmbCFOP);
}

void TfrmImportacaoManualNFe::cmbLocalizaPorChange() {
    // The date mask belongs to the Período search only. The text is cleared after the mask
    // changes, because what was typed for one kind of search has no meaning in another.
    ui::setEditMask(EdtTextoLocaliza, cmbLocalizaPor->currentIndex() == 2
                                              ? TfrmCadMovimento::MascaraData
                                              : QString());
    EdtTextoLocaliza->clear();
}

void TfrmImportacaoManualNFe::btnLocalizaClick() {
    // LePeriodo fills DtDe and DtAte, which MontaQry reads later. If the period cannot be read,
    // the search stops here and the list stays as it is.
    if (cmbLocalizaPor->currentIndex() == 2 &&
        !TfrmCadMovimento::LePeriodo(EdtTextoLocaliza, DtDe, DtAte))
        return;
    TfrmCad_SPMestreDetalhe::btnLocalizaClick();
}

// ------------------------------------------------------------------ record

void TfrmImportacaoManualNFe::Foco() {
    edtNumeroNota->setFocus();
    edtNumeroNota->selectAll();
}

void TfrmImportacaoManualNFe::SetFields() {
    // Copies the current record of the list into the form. The flag keeps the change handlers from
    // recalculating and complaining over half-filled fields. The rollback restores the earlier
    // value instead of setting false, so a caller that already raised the flag, such as
    // tbtCancelaClick, keeps it raised.
    const QScopedValueRollback<bool> p(m_preenchendo, true);
    auto f = [this](const char* nome) { return QRY->FieldByName(QLatin1String(nome)); };
    // Both ids must be set before CarregaProdutos runs, since they are the keys of its query.
    ChaveID = f("idNota").AsInteger();
    idMovimento = f("idMovimento").AsInteger();
    edtNumeroNota->setText(f("cdNota").AsString().trimmed());
    edtSerie->setText(f("cdSerie").AsString().trimmed());
    edtChaveNota->setText(f("chNota").AsString().trimmed());
    dtpEmissao->setDate(f("dtEmissao").AsDateTime().date());
    dtpRegistro->setDate(f("dtRegistro").AsDateTime().date());
    TGeral::LocalizaItemComboBox(cmbCFOP, f("idCFOP").AsInteger());
    // Only the code is copied; BuscaLoja looks the shop up again and sets idLoja and the read-only
    // fields, just as when the code is typed.
    edtCdLoja->setText(f("cdLoja").AsString());
    BuscaLoja();
    // The supplier comes from a left join and may be missing. It is then cleared directly, because
    // a lookup with an empty code would show the not-found message.
    if (f("cdFornecedor").IsNull()) {
        edtCdFornecedor->clear();
        LimpaFornecedor();
    } else {
        edtCdFornecedor->setText(f("cdFornecedor").AsString());
        BuscaFornecedor();
    }
    edtFrete->setValor(f("vlFrete").AsCurrency().toDouble());
    edtSeguro->setValor(f("vlSeguro").AsCurrency().toDouble());
    edtOutrosCustos->setValor(f("vlOutrosCustos").AsCurrency().toDouble());
    edtDescSubtotal->setValor(f("vlDesconto").AsCurrency().toDouble());
    mmoObservacoes->setPlainText(f("dsInfAdicionais").AsString());
    // From here on the saved file is the current one; a file chosen earlier but not sent is
    // forgotten, so that it cannot be attached to another note.
    m_arquivoGravado = f("nmArquivo").AsString().trimmed();
    m_arquivoEscolhido.clear();
    m_chaveEscolhida.clear();
    edtXML->setText(m_arquivoGravado);
    CarregaProdutos();
    LimpaProduto();
    // Last, because the totals need both the charges set above and the lines just loaded.
    CalculaTotais();
}

// Replaces the lines in memory with those stored for the current note, then redraws the list.
// Without a note or a movement the list simply ends up empty.
void TfrmImportacaoManualNFe::CarregaProdutos() {
    ProdutosImportacao.clear();
    if (ChaveID > 0 && idMovimento > 0) {
        db::Query q(DM->ADOConnection1);
        // Quantity and unit value come from the movement line, taxes and discount from the newest
        // tax row of that product within this note. The left join keeps a line that has no tax
        // row.
        q.SQL.setText(QStringLiteral(
                "SELECT MP.idProduto, P.dsProduto, P.cdProduto, P.cdReferencia, MP.qtProduto, "
                "MP.vlProduto, P.vlCustoNota, "
                "T.aliqICMS, T.aliqIPI, T.vlICMS, T.vlIPI, T.vlBcICMS, T.vlDesconto "
                "FROM estMovimentoProduto MP "
                "JOIN tbgProduto P ON P.idProduto = MP.idProduto "
                "LEFT JOIN tbgTributacaoProduto T ON T.idTributacaoProduto = (SELECT "
                "MAX(X.idTributacaoProduto) "
                "  FROM tbgTributacaoProduto X WHERE X.idNota = :n AND X.idProduto = MP.idProduto) "
                "WHERE MP.idMovimento = :m ORDER BY MP.idMovimentoProduto"));
        q.ParamByName(QStringLiteral("n")).Value = ChaveID;
        q.ParamByName(QStringLiteral("m")).Value = idMovimento;
        Local->AbreConexao(q);
        for (q.First(); !q.Eof(); q.Next()) {
            auto c = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
            TProduto l;
            l.idProduto = c("idProduto").AsInteger();
            l.dsProduto = c("dsProduto").AsString().trimmed();
            l.cdProduto = c("cdProduto").AsString().trimmed();
            l.cdReferencia = c("cdReferencia").AsString().trimmed();
            l.qtProduto = c("qtProduto").AsInteger();
            // Every decimal the stored unit value has: a note read from its
            // XML keeps up to ten, and saving it again must not cut them.
            l.vlProduto = ValorUnitario::fromVariant(c("vlProduto").Value());
            l.vlDesconto = c("vlDesconto").AsCurrency();
            l.AliqICMS = c("aliqICMS").AsCurrency();
            l.AliqIPI = c("aliqIPI").AsCurrency();
            l.vlICMS = c("vlICMS").AsCurrency();
            l.vlIPI = c("vlIPI").AsCurrency();
            l.vlBcICMS = c("vlBcICMS").AsCurrency();
            // The cost is read from the product's own record in the catalogue, not from the note's
            // rows.
            l.vlCusto = ValorUnitario::fromVariant(c("vlCustoNota").Value());
            // Marks the line as already stored. GravaDetalhes skips such lines, so that saving the
            // note again does not bring the same goods into stock twice.
            l.gravado = true;
            ProdutosImportacao.insert(l.idProduto, l);
        }
    }
    MontaListaProdutos();
}

// Draws the list from the map. A QMap is walked in key order, so the lines appear by product id
// and not in the order they were typed.
void TfrmImportacaoManualNFe::MontaListaProdutos() {
    lsvProdutos->clear();
    for (const TProduto& p : ProdutosImportacao) {
        auto* i = new QTreeWidgetItem(lsvProdutos);
        i->setText(colDescricao, p.dsProduto);
        i->setData(colDescricao, Qt::UserRole, p.idProduto);
        i->setText(colCodigo, p.cdProduto);
        i->setText(colReferencia, p.cdReferencia);
        i->setText(colQtde, QString::number(p.qtProduto));
        i->setText(colVlUnitario, manualnfe::unitario(p.vlProduto));
        i->setText(colVlDesconto, manualnfe::numero(p.vlDesconto));
        i->setText(colVlTotal, manualnfe::numero(p.vlTotal()));
        i->setText(colBcICMS, manualnfe::numero(p.vlBcICMS));
        i->setText(colVlICMS, manualnfe::numero(p.vlICMS));
        i->setText(colVlIPI, manualnfe::numero(p.vlIPI));
        i->setText(colAliqICMS, manualnfe::taxa(p.AliqICMS));
        i->setText(colAliqIPI, manualnfe::taxa(p.AliqIPI));
        i->setText(colVlCusto, manualnfe::unitario(p.vlCusto));
        // This loop relies on the numeric columns being contiguous, from colQtde to colVlCusto.
        for (int c = colQtde; c <= colVlCusto; ++c)
            i->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrmImportacaoManualNFe::tbtIncluiClick() {
    // Clearing the data tab must leave the list's filters as the user set them.
    const int loja = cmbFiltroLoja->currentIndex();
    const bool xml = chkImportacoesXML->isChecked();
    const int tipo = cmbLocalizaPor->currentIndex();
    const QString busca = EdtTextoLocaliza->text();
    {
        const QScopedValueRollback<bool> p(m_preenchendo, true);
        // The base class clears controls when a new record starts. With the signals blocked,
        // neither that clearing nor the restoring below reloads the list.
        const QSignalBlocker b1(cmbFiltroLoja), b2(chkImportacoesXML), b3(cmbLocalizaPor);
        TfrmCad_SPMestreDetalhe::tbtIncluiClick();
        cmbFiltroLoja->setCurrentIndex(loja);
        chkImportacoesXML->setChecked(xml);
        cmbLocalizaPor->setCurrentIndex(tipo);
        EdtTextoLocaliza->setText(busca);
    }
    // The base class may decline to start an insert. The state then stays as it was, and only the
    // filters have been restored.
    if (Op != TOperacao::i) return;
    const QScopedValueRollback<bool> p(m_preenchendo, true);
    ProdutosImportacao.clear();
    MontaListaProdutos();
    LimpaProduto();
    // Zero ids mean "not chosen": ValidaGravacao refuses a note without shop or supplier, and the
    // movement id is filled by SetKey after the insert.
    idLoja = idFornecedorPJ = idMovimento = 0;
    m_arquivoGravado.clear();
    m_arquivoEscolhido.clear();
    m_chaveEscolhida.clear();
    edtXML->clear();
    // Both dates start from the server's clock, so a workstation with a wrong date does not affect
    // them.
    const QDate hoje = Local->DataServidor().date();
    dtpEmissao->setDate(hoje);
    dtpRegistro->setDate(hoje);
    // Marks a note that is not stored yet. Only then may RemoveTodos empty the list, and only then
    // does AdicionaProduto skip its reminder to save.
    flInserindo = true;
    tbtRemoverTodos->setEnabled(true);
    CalculaTotais();
}

void TfrmImportacaoManualNFe::tbtAlteraClick() {
    TfrmCad_SPMestreDetalhe::tbtAlteraClick();
    // The base class may refuse the change, and then nothing here applies. For a saved note,
    // removing the lines stays disabled.
    if (Op != TOperacao::u) return;
    flInserindo = false;
    tbtRemoverTodos->setEnabled(false);
}

void TfrmImportacaoManualNFe::tbtCancelaClick() {
    TfrmCad_SPMestreDetalhe::tbtCancelaClick();
    // What was typed and not saved goes: lines, the chosen XML.
    flInserindo = false;
    tbtRemoverTodos->setEnabled(false);
    m_arquivoEscolhido.clear();
    m_chaveEscolhida.clear();
    // With a record in the list, SetFields puts its stored values and lines back in place of what
    // was typed. Without one there is nothing to read, so only the lines are emptied.
    const QScopedValueRollback<bool> p(m_preenchendo, true);
    if (TemRegistros())
        SetFields();
    else {
        ProdutosImportacao.clear();
        MontaListaProdutos();
    }
}

void TfrmImportacaoManualNFe::SetDelete() {
    // The parameters are rebuilt on each call, so that no value from an earlier deletion remains.
    SPD.Parameters.Clear();
    SPD.ParamByName(QStringLiteral("@idNota")).Value = ChaveID;
    SPD.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
}

// Fills the parameters that inserting and updating have in common; SetInsert and SetUpdate add
// their own ids around it. A new field of the note belongs here and in both stored procedures.
void TfrmImportacaoManualNFe::ParametrosNota(db::StoredProc& sp) {
    const Totais t = TotaisAtuais();
    // The movement carries the total of the products alone. The note's total, sent as @vlTotalNota
    // below, also has IPI, freight, insurance, other costs and the discount beyond the lines.
    sp.ParamByName(QStringLiteral("@vlMovimento")).Value = TGeral::RetornaNulo(t.TotalProdutos);
    sp.ParamByName(QStringLiteral("@idFornecedorPJ")).Value = TGeral::RetornaNulo(idFornecedorPJ);
    sp.ParamByName(QStringLiteral("@idLoja")).Value = TGeral::RetornaNulo(idLoja);
    sp.ParamByName(QStringLiteral("@idCFOP")).Value =
            TGeral::RetornaNulo(TGeral::ChaveComboBox(cmbCFOP));
    // Dates go as ISO text, year first, so the reading does not depend on the regional day and
    // month order.
    sp.ParamByName(QStringLiteral("@dtEmissao")).Value =
            dtpEmissao->date().toString(QStringLiteral("yyyy-MM-dd"));
    sp.ParamByName(QStringLiteral("@dtRegistro")).Value =
            dtpRegistro->date().toString(QStringLiteral("yyyy-MM-dd"));
    sp.ParamByName(QStringLiteral("@cdNota")).Value = TGeral::RetornaNulo(edtNumeroNota->text());
    sp.ParamByName(QStringLiteral("@cdSerie")).Value = TGeral::RetornaNulo(edtSerie->text());
    sp.ParamByName(QStringLiteral("@chNota")).Value = TGeral::RetornaNulo(edtChaveNota->text());
    // Cut to 300 characters; anything typed beyond that is not stored.
    sp.ParamByName(QStringLiteral("@dsInfAdicionais")).Value =
            TGeral::RetornaNulo(mmoObservacoes->toPlainText().left(300));
    sp.ParamByName(QStringLiteral("@vlFrete")).Value =
            TGeral::RetornaNulo(manualnfe::valor(edtFrete));
    sp.ParamByName(QStringLiteral("@vlSeguro")).Value =
            TGeral::RetornaNulo(manualnfe::valor(edtSeguro));
    sp.ParamByName(QStringLiteral("@vlDesconto")).Value =
            TGeral::RetornaNulo(manualnfe::valor(edtDescSubtotal));
    sp.ParamByName(QStringLiteral("@vlOutrosCustos")).Value =
            TGeral::RetornaNulo(manualnfe::valor(edtOutrosCustos));
    sp.ParamByName(QStringLiteral("@vlTotalNota")).Value = TGeral::RetornaNulo(t.TotalNota);
}

void TfrmImportacaoManualNFe::SetInsert() {
    SPI.Parameters.Clear();
    // Both ids are sent empty and carry the new keys back; SetKey reads them from these same
    // parameters.
    SPI.ParamByName(QStringLiteral("@idNota")).Value = QVariant();
    SPI.ParamByName(QStringLiteral("@idMovimento")).Value = QVariant();
    SPI.ParamByName(QStringLiteral("@dsMovimento")).Value =
            QStringLiteral("Importação manual de NFE!");
    SPI.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    ParametrosNota(SPI);
}

// The note and its movement are addressed by the ids that SetFields, or SetKey after an insert,
// left in the members.
void TfrmImportacaoManualNFe::SetUpdate() {
    SPU.Parameters.Clear();
    SPU.ParamByName(QStringLiteral("@idNota")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@idMovimento")).Value = idMovimento;
    SPU.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    ParametrosNota(SPU);
}

// Takes the ids that the insert procedure returned. It must run after that procedure and before
// GravaDetalhes, which refuses to write lines under an id of zero. An empty result converts to 0
// and so ends in that refusal.
void TfrmImportacaoManualNFe::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idNota")).Value.toInt();
    idMovimento = SPI.ParamByName(QStringLiteral("@idMovimento")).Value.toInt();
}

// ------------------------------------------------------------------ save

bool TfrmImportacaoManualNFe::ValidaGravacao() {
    // The checks run in order and stop at the first failure, with a message and the focus on the
    // field to correct. Nothing has been sent or written at this point, so a refusal leaves
    // nothing to undo.
    const QString chave = edtChaveNota->text().trimmed();
    if (edtNumeroNota->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Informe o número da nota!"), edtNumeroNota);
    if (chave.isEmpty()) return Recusa(QStringLiteral("Informe a chave da nota!"), edtChaveNota);
    // Only a new note is checked for a repeated key; a note being changed would find itself.
    if (Op == TOperacao::i &&
        Local->Volte(QStringLiteral("SELECT COUNT(*) AS qt FROM fisNotaFiscal WHERE chNota = :c"),
                     QStringLiteral("qt"), {{QStringLiteral("c"), chave}}, 0)
                        .toInt() > 0)
        return Recusa(QStringLiteral("A nota informada já foi cadastrada!"), edtChaveNota);
    if (!ValidarChaveNFe(chave))
        return Recusa(QStringLiteral("Informe uma chave válida!"), edtChaveNota);
    if (edtSerie->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Informe a série sa nota!"), edtSerie);
    if (edtXML->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Anexe o arquivo XML da nota!"), btnXML);
    // The field shows the file as its 44-character key followed by .xml, so the first 44
    // characters must equal the typed key. This catches a key edited after the file was chosen.
    if (edtXML->text().trimmed().left(44) != chave)
        return Recusa(
                QStringLiteral("Existe uma divergência entre o arquivo XML e a chave informada!"),
                edtChaveNota);
    // Index 0 is the heading entry, and -1 means that nothing is selected.
    if (cmbCFOP->currentIndex() <= 0)
        return Recusa(QStringLiteral("Informe CFOP da nota!"), cmbCFOP);
    if (idFornecedorPJ == 0)
        return Recusa(QStringLiteral("Informe os dados do emitente!"), edtCdFornecedor);
    if (idLoja == 0)
        return Recusa(QStringLiteral("Informe os dados da loja destinatária!"), edtCdLoja);
    const Totais t = TotaisAtuais();
    // An empty list also adds up to zero, so this one test covers a note without lines.
    if (t.TotalProdutos.raw() == 0)
        return Recusa(QStringLiteral("Informe os produtos da nota fiscal"), edtCdProduto);
    // The discount is per unit, so it is compared with the unit value and not with the line's
    // total. A discount equal to the unit value passes. Lines loaded from the database are tested
    // as well as those typed now.
    for (const TProduto& p : ProdutosImportacao)
        if (ValorUnitario::fromCurrency(p.vlDesconto) > p.vlProduto)
            return Recusa(manualnfe::kDescontoAcimaDoUnitario + QStringLiteral(" (") + p.dsProduto +
                                  QLatin1Char(')'),
                          edtCdProduto);
    // A note pays for goods: it never totals nothing or less.
    if (t.TotalNota.raw() <= 0)
        return Recusa(QStringLiteral("Verifique o valor total da nota!"), edtFrete);
    return true;
}

// The portal name of the file chosen in this session. It is built from the key read out of the
// XML, so it has meaning only after EscolheXML has accepted a file; callers test
// m_arquivoEscolhido first.
QString TfrmImportacaoManualNFe::NomeArquivo() const {
    return m_chaveEscolhida + QStringLiteral(".xml");
}

// Saves the note in steps that can be undone: check, send the new file, write the record, and only
// then delete the file it replaces. Each failure path clears m_enviado, restores idMovimento and
// withdraws the new file, so the note goes on pointing to the file it had.
void TfrmImportacaoManualNFe::tbtGravaClick() {
    if (Op != TOperacao::i && Op != TOperacao::u) {
        TfrmCad_SPMestreDetalhe::tbtGravaClick();
        return;
    }
    // The right is tested before the fields, so a user without it is not led through corrections
    // first.
    if (!AutorizaEscrita(Op) || !ValidaGravacao()) return;

    // The new XML goes to the portal before anything is written, under the
    // name of its key; the transaction holds no lock while the network works.
    const QString anterior = m_arquivoGravado;
    QString enviado;
    if (!m_arquivoEscolhido.isEmpty()) {
        try {
            Local->AnexarArquivoAutenticado(m_arquivoEscolhido, NomeArquivo(), QStringLiteral("I"),
                                            PastaPortal);
        } catch (const EAbort&) {
            // EAbort is a silent cancel and must travel on without a message, so it is caught
            // ahead of the general handler.
            throw;
        } catch (const std::exception& e) {
            Local->MSG_OK(manualnfe::kFalhaArquivo + QStringLiteral("\r\r") +
                                  ivelo::exceptionMessage(e),
                          true);
            return;
        }
        enviado = NomeArquivo();
    }
    // A file this save sent that the note does not keep leaves the portal again.
    auto desfazEnvio = [&] {
        // When the new file has the same name as the stored one, it has overwritten it on the
        // portal. Deleting it would leave the saved note without its file, so it stays.
        if (enviado.isEmpty() || enviado == anterior) return;
        try {
            Local->ApagaArquivo(PastaPortal, enviado);
        } catch (const std::exception& e) {
            // A failed clean-up is reported but not thrown, so that it does not hide the error
            // that made the save fail.
            Local->MSG_ERRO(e);
        }
    };

    // GravaDetalhes reads this to learn that a file row has to be written. It is cleared on each
    // way out, so that a later save without a new file does not write the row again.
    m_enviado = enviado;
    // SetKey may put a new id here during a save that then fails. Keeping that id would make the
    // form take an unsaved note for one that has a movement.
    const int movimentoAntes = idMovimento;
    bool gravou = false;
    try {
        gravou = GravaRegistro();
    } catch (const EAbort&) {
        m_enviado.clear();
        idMovimento = movimentoAntes;
        desfazEnvio();
        throw;
    } catch (const std::exception& e) {
        m_enviado.clear();
        idMovimento = movimentoAntes;
        desfazEnvio();
        Local->MSG_OK(QStringLiteral("Aconteceu um erro ao tentar gravar: ") +
                              QStringLiteral("\r\r") + ivelo::exceptionMessage(e),
                      true);
        return;
    }
    m_enviado.clear();
    if (!gravou) {
        idMovimento = movimentoAntes;
        desfazEnvio();
        return;
    }

    // Committed: the lines are the note's, the new file is its file, and the
    // file it replaced (another key's) may go.
    for (TProduto& p : ProdutosImportacao) p.gravado = true;
    if (!enviado.isEmpty()) {
        // A file under another key is no longer used by the note. It is deleted only now, after
        // the save, and a failure here is shown without undoing the save.
        if (!anterior.isEmpty() && anterior != enviado) {
            try {
                Local->ApagaArquivo(PastaPortal, anterior);
            } catch (const std::exception& e) {
                Local->MSG_ERRO(e);
            }
        }
        // The new file becomes the stored one, and the choice is forgotten so that the next save
        // does not send it again.
        m_arquivoGravado = enviado;
        m_arquivoEscolhido.clear();
        m_chaveEscolhida.clear();
    }
    flInserindo = false;
    tbtRemoverTodos->setEnabled(false);
    ReabreLista(true);
    Op = TOperacao::b;
    RecarregaLinhas();
    AjustaAbasAposGravar();
    // The call names TfrmCad and so passes over the immediate base class: the writing has been
    // done above, and the operation has already gone back to browsing.
    TfrmCad::tbtGravaClick();
}

// Writes what belongs to the note besides its header, using the ids the header save left behind.
// Lines already stored are skipped throughout. An exception from one of the services ends up in
// tbtGravaClick, which withdraws the file.
bool TfrmImportacaoManualNFe::GravaDetalhes() {
    if (ChaveID <= 0 || idMovimento <= 0)
        return RecusaGravacao(Op == TOperacao::i ? QStringLiteral("Tentativa de Inserir falhou!")
                                                 : QStringLiteral("Tentativa de Alterar falhou!"));
    // A new note writes all its lines; a changed one those added since it was
    // opened: the movement lines (through the stock service), their tax rows,
    // then the stock they bring in, as the notes read from their XML do.
    QList<movimentos::Linha> linhas;
    QList<movimentos::Entrada> entradas;
    for (const TProduto& p : ProdutosImportacao) {
        if (p.gravado) continue;
        linhas << movimentos::Linha{p.idProduto, p.qtProduto, p.vlProduto, p.dsProduto};
        entradas << movimentos::Entrada{p.idProduto, p.qtProduto, p.dsProduto};
    }
    movimentos::AcrescentaLinhas(*DM->ADOConnection1, Local->idUsuario, idMovimento, idLoja,
                                 linhas);
    for (const TProduto& p : ProdutosImportacao) {
        if (p.gravado) continue;
        notafornecedor::Tributacao t;
        t.idProduto = p.idProduto;
        // The form works in whole units while the service takes decimal quantities, hence the
        // conversion.
        t.quantidade = Currency::fromInt(p.qtProduto);
        t.vlBruto = p.vlProduto;
        t.vlCustoNota = p.vlCusto;
        t.vlDesconto = p.vlDesconto;
        t.aliqIPI = p.AliqIPI;
        t.vlIPI = p.vlIPI;
        t.aliqICMS = p.AliqICMS;
        t.vlICMS = p.vlICMS;
        t.vlBcICMS = p.vlBcICMS;
        notafornecedor::GravaTributacao(*DM->ADOConnection1, ChaveID, t);
    }
    movimentos::EntradaPelaNota(*DM->ADOConnection1, Local->idUsuario, ChaveID, idLoja, entradas);
    // Runs only when this save sent a file. The old row is removed before the new one is inserted,
    // so the note ends up with the file just sent; otherwise the existing row is left untouched.
    if (!m_enviado.isEmpty()) {
        db::StoredProc del(DM->ADOConnection1, QStringLiteral("SPDfisArquivoNotaFiscal"));
        del.ParamByName(QStringLiteral("@idNotaFiscal")).Value = ChaveID;
        del.ExecProc();
        db::StoredProc ins(DM->ADOConnection1, QStringLiteral("SPIfisArquivoNotaFiscal"));
        ins.ParamByName(QStringLiteral("@idArquivoNotaFiscal")).Value = QVariant();
        ins.ParamByName(QStringLiteral("@idNotaFiscal")).Value = ChaveID;
        ins.ParamByName(QStringLiteral("@nmArquivo")).Value = m_enviado;
        ins.ExecProc();
        // Either a refused delete or an insert that returned no key counts as a failure of the
        // attachment, and the method reports the whole save as refused.
        if (del.Recusou() || ins.Chave() == 0) return RecusaGravacao(manualnfe::kFalhaArquivo);
    }
    return true;
}

// ------------------------------------------------------------------ lookups

void TfrmImportacaoManualNFe::LimpaLoja() {
    // A zero id is what makes ValidaGravacao refuse the note, so text from an earlier lookup must
    // not outlive it. The typed code is left for the user to correct.
    idLoja = 0;
    for (QLineEdit* e : {edtNmLoja, edtCNPJLoja, edtIELoja}) e->clear();
}

void TfrmImportacaoManualNFe::LimpaFornecedor() {
    idFornecedorPJ = 0;
    for (QLineEdit* e : {edtNmFornecedor, edtCNPJFornecedor, edtIEFornecedor}) e->clear();
}

// Turns the typed shop code into idLoja and fills the read-only fields. SetFields and EscolheLoja
// also go through here, so there is one place where the shop gets set.
void TfrmImportacaoManualNFe::BuscaLoja() {
    bool numeroValido = false;
    const qint64 codigo = edtCdLoja->text().trimmed().toLongLong(&numeroValido);
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT idLoja, cdLoja, nmLoja, cdCNPJ, cdIE FROM vwLoja WHERE cdLoja = :c"));
    // Text that is not a whole number, empty text included, is bound as null. An SQL comparison
    // with null matches no row, and the test below sends this case down the not-found path.
    q.ParamByName(QStringLiteral("c")).Value = numeroValido ? QVariant(codigo) : QVariant();
    Local->AbreConexao(q);
    if (!numeroValido || q.RecordCount() == 0) {
        // The former shop is dropped before the message appears, so the note cannot be saved with
        // a shop other than the code shown.
        LimpaLoja();
        Local->MSG_OK(QStringLiteral("Nenhuma Loja com esse código foi encontrada!"));
        edtCdLoja->setFocus();
        return;
    }
    idLoja = q.FieldByName(QStringLiteral("idLoja")).AsInteger();
    edtNmLoja->setText(q.FieldByName(QStringLiteral("nmLoja")).AsString().trimmed());
    edtCNPJLoja->setText(
            TGeral::FormataCNPJ(q.FieldByName(QStringLiteral("cdCNPJ")).AsString().trimmed()));
    edtIELoja->setText(q.FieldByName(QStringLiteral("cdIE")).AsString().trimmed());
}

// The supplier's counterpart of BuscaLoja, with the same handling of bad or unknown codes. The id
// kept is idPessoaJuridica, the one the stored procedures receive as the supplier.
void TfrmImportacaoManualNFe::BuscaFornecedor() {
    bool numeroValido = false;
    const qint64 codigo = edtCdFornecedor->text().trimmed().toLongLong(&numeroValido);
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT cdFornecedor, idPessoaJuridica, nmRazaoSocial, cdCNPJ, "
                                 "cdIE FROM vwFornecedor WHERE cdFornecedor = :c"));
    q.ParamByName(QStringLiteral("c")).Value = numeroValido ? QVariant(codigo) : QVariant();
    Local->AbreConexao(q);
    if (!numeroValido || q.RecordCount() == 0) {
        LimpaFornecedor();
        Local->MSG_OK(QStringLiteral("Nenhum fornecedor com esse código foi encontrado!"));
        edtCdFornecedor->setFocus();
        return;
    }
    // A supplier may lack some of its data; a null field shows as N/D instead of looking like an
    // empty answer.
    auto texto = [&q](const char* nome) {
        const auto campo = q.FieldByName(QLatin1String(nome));
        return campo.IsNull() ? QStringLiteral("N/D") : campo.AsString().trimmed();
    };
    idFornecedorPJ = q.FieldByName(QStringLiteral("idPessoaJuridica")).AsInteger();
    edtNmFornecedor->setText(texto("nmRazaoSocial"));
    const QString cnpj = texto("cdCNPJ");
    // The placeholder is text and not a number, so it is kept away from the CNPJ formatter.
    edtCNPJFornecedor->setText(cnpj == QLatin1String("N/D") ? cnpj : TGeral::FormataCNPJ(cnpj));
    edtIEFornecedor->setText(texto("cdIE"));
}

void TfrmImportacaoManualNFe::EscolheLoja() {
    // The form is created by name through the registry and owned by the smart pointer, which frees
    // it on each return. The cast gives null both when nothing was created and when the form is of
    // another kind; the method then ends without changes.
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(QStringLiteral("TfrmCadLoja")));
    auto* f = dynamic_cast<TfrmCad_SP*>(w.get());
    if (!f) return;
    f->OcultarBarraSuperior();
    const int id = SelecionaNoCadastro(*this, *f);
    if (id <= 0) return;
    // The selection returns an id while BuscaLoja works by code, so the id is translated first.
    // Picking and typing thus follow the same path.
    edtCdLoja->setText(Local->Volte(QStringLiteral("SELECT cdLoja FROM tbgLoja WHERE idLoja = :i"),
                                    QStringLiteral("cdLoja"), {{QStringLiteral("i"), id}})
                               .toString());
    BuscaLoja();
}

void TfrmImportacaoManualNFe::EscolheFornecedor() {
    std::unique_ptr<QWidget> w(
            FormRegistry::instance().create(QStringLiteral("TfrmCadFornecedor")));
    auto* f = dynamic_cast<TfrmCad_SP*>(w.get());
    if (!f) return;
    const int id = SelecionaNoCadastro(*this, *f);
    if (id <= 0) return;
    // The catalogue's id is matched with idPessoa here to get the supplier's code, and
    // BuscaFornecedor does the rest.
    edtCdFornecedor->setText(
            Local->Volte(QStringLiteral(
                                 "SELECT cdFornecedor FROM estFornecedor WHERE idPessoa = :i"),
                         QStringLiteral("cdFornecedor"), {{QStringLiteral("i"), id}})
                    .toString());
    BuscaFornecedor();
}

// ------------------------------------------------------------------ products

void TfrmImportacaoManualNFe::LimpaProduto() {
    // Empties the line being typed. The code field is not touched: a caller that wants it empty,
    // such as AdicionaProduto, clears it itself. The flag keeps the clearing of the edits from
    // starting the tax calculation.
    const QScopedValueRollback<bool> p(m_preenchendo, true);
    idProduto = 0;
    idProdutoNovo = 0;
    for (QLineEdit* e : {edtDsProduto, edtReferencia, edtBcICMSItem, edtVlICMSItem, edtVlIPIItem})
        e->clear();
    for (TNumericEdtBase* e :
         std::initializer_list<TNumericEdtBase*>{edtVlUnitario, edtQuantidade, edtVlDesconto,
                                                 edtVlCusto, edtAliqICMS, edtAliqIPI}) {
        e->Clear();
        e->MostraValor();
    }
}

// Puts a catalogue product on the line being typed; both the code search and the selection form
// end here. A product already among the lines is refused, since the map holds one line per
// product. In that case idProduto is not changed and the result is false.
bool TfrmImportacaoManualNFe::MostraProduto(int id, const QString& cdProduto,
                                            const QString& dsProduto, const QString& cdReferencia,
                                            Currency vlCusto, Currency vlCustoNota) {
    idProdutoNovo = id;
    if (ProdutosImportacao.contains(id)) {
        Local->MSG_OK(QStringLiteral("Produto já adicionado!"));
        return false;
    }
    const QScopedValueRollback<bool> p(m_preenchendo, true);
    idProduto = id;
    edtCdProduto->setText(cdProduto);
    edtDsProduto->setText(dsProduto);
    edtReferencia->setText(cdReferencia);
    // Unit value and cost start from the product's two catalogue costs as suggestions; the user
    // may overwrite both. Quantity is left to be typed, so it gets the focus.
    edtVlUnitario->setValor(ValorUnitario::fromCurrency(vlCusto));
    edtVlCusto->setValor(ValorUnitario::fromCurrency(vlCustoNota));
    edtQuantidade->setFocus();
    return true;
}

// Looks a product up by its code after NormalizaCodigoBarras has treated the typed text. When
// several products share the code, the one with the lowest id is taken, because the rows are
// ordered by id. Returns true only when the product is on the line, ready to be completed.
bool TfrmImportacaoManualNFe::BuscaProduto() {
    const QString codigo = NormalizaCodigoBarras(edtCdProduto->text().trimmed());
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT idProduto, dsProduto, cdProduto, cdReferencia, vlCusto, "
                                 "vlCustoNota FROM tbgProduto "
                                 "WHERE cdProduto = :c ORDER BY idProduto") +
                  db::Dialect::limit(10));
    q.ParamByName(QStringLiteral("c")).Value = codigo;
    Local->AbreConexao(q);
    if (q.RecordCount() == 0) {
        const QString digitado = edtCdProduto->text();
        // The product shown before is cleared, so that it cannot be added under a code that was
        // not found.
        LimpaProduto();
        edtCdProduto->setText(digitado);
        Local->MSG_OK(QStringLiteral("Nenhum produto com esse código foi encontrado!"));
        return false;
    }
    q.First();
    return MostraProduto(q.FieldByName(QStringLiteral("idProduto")).AsInteger(),
                         q.FieldByName(QStringLiteral("cdProduto")).AsString().trimmed(),
                         q.FieldByName(QStringLiteral("dsProduto")).AsString().trimmed(),
                         q.FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed(),
                         q.FieldByName(QStringLiteral("vlCusto")).AsCurrency(),
                         q.FieldByName(QStringLiteral("vlCustoNota")).AsCurrency());
}

// The lookup used after a selection, where the id is already known. If the product can no longer
// be read, the line simply stays as it is.
void TfrmImportacaoManualNFe::ProdutoPeloId(int id) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT idProduto, dsProduto, cdProduto, cdReferencia, vlCusto, "
                                 "vlCustoNota FROM tbgProduto "
                                 "WHERE idProduto = :i"));
    q.ParamByName(QStringLiteral("i")).Value = id;
    Local->AbreConexao(q);
    if (q.RecordCount() == 0) return;
    MostraProduto(id, q.FieldByName(QStringLiteral("cdProduto")).AsString().trimmed(),
                  q.FieldByName(QStringLiteral("dsProduto")).AsString().trimmed(),
                  q.FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed(),
                  q.FieldByName(QStringLiteral("vlCusto")).AsCurrency(),
                  q.FieldByName(QStringLiteral("vlCustoNota")).AsCurrency());
}

void TfrmImportacaoManualNFe::EscolheProduto() {
    TfrmCadProduto f(this);
    const int id = SelecionaNoCadastro(*this, f);
    if (id <= 0) return;
    // Clearing comes after the selection, so cancelling keeps the line as it was. It comes before
    // the new product, so that quantity, discount and rates typed for the previous one are not
    // carried over.
    LimpaProduto();
    ProdutoPeloId(id);
}

// Fills in the tax values of a line from its total and its two rates. Both taxes use the same base
// and IPI is not added to the ICMS base. A line of 200.00 with 18 percent ICMS and 5 percent IPI
// gets a base of 200.00, ICMS of 36.00 and IPI of 10.00. Without an ICMS rate the base is zero as
// well.
void TfrmImportacaoManualNFe::CalculaImpostos(TProduto& p) {
    const Currency base = p.vlTotal();
    p.vlBcICMS = p.AliqICMS.raw() > 0 ? base : Currency();
    p.vlICMS = p.AliqICMS.raw() > 0 ? manualnfe::percentual(base, p.AliqICMS) : Currency();
    p.vlIPI = p.AliqIPI.raw() > 0 ? manualnfe::percentual(base, p.AliqIPI) : Currency();
}

namespace {
namespace manualnfe {

// The line being typed, as its edits hold it.
TfrmImportacaoManualNFe::TProduto linhaDigitada(const TfrmImportacaoManualNFe& f) {
    // Collects the edits into a line and computes its taxes. CalculaICMS and CalculaIPI use it for
    // the preview and AdicionaProduto for the line it adds, so both show the same figures. It
    // checks nothing; the callers do that.
    TfrmImportacaoManualNFe::TProduto p;
    p.idProduto = f.idProduto;
    p.dsProduto = f.edtDsProduto->text().trimmed();
    p.cdProduto = f.edtCdProduto->text().trimmed();
    p.cdReferencia = f.edtReferencia->text().trimmed();
    p.qtProduto = f.edtQuantidade->Valor();
    p.vlProduto = f.edtVlUnitario->Valor();
    p.vlDesconto = manualnfe::valor(f.edtVlDesconto);
    p.AliqICMS = manualnfe::valor(f.edtAliqICMS);
    p.AliqIPI = manualnfe::valor(f.edtAliqIPI);
    p.vlCusto = f.edtVlCusto->Valor();
    TfrmImportacaoManualNFe::CalculaImpostos(p);
    return p;
}

// A rate is a percent: at most 100, and only on a unit value. False (the rate
// cleared, the faulty field focused) after telling the user.
bool aliquotaAceita(TFloatEdt* aliquota, TValorUnitarioEdt* unitario, bool& preenchendo) {
    // The limit is tested first: 100 is accepted and 100.01 is not. A rate of zero needs no unit
    // value, so an empty line raises no message. After a refusal the focus goes to the rate if it
    // is too high, or to the unit value if that is missing.
    QWidget* foco = nullptr;
    if (manualnfe::valor(aliquota) > Currency::fromInt(100)) {
        Local->MSG_OK(QStringLiteral("Aliquita não pode ser superior a 100%!"));
        foco = aliquota;
    } else if (aliquota->Valor() > 0 && !(unitario->Valor() > ValorUnitario())) {
        Local->MSG_OK(QStringLiteral("Informe o valor unitário!"));
        foco = unitario;
    }
    if (!foco) return true;
    // Clearing the rate is itself a change. The flag and the blocked signals keep it from calling
    // the calculation again while it is still running.
    const QScopedValueRollback<bool> p(preenchendo, true);
    const QSignalBlocker b(aliquota);
    aliquota->Clear();
    aliquota->MostraValor();
    foco->setFocus();
    return false;
}

} // namespace manualnfe
} // namespace

void TfrmImportacaoManualNFe::CalculaICMS() {
    if (m_preenchendo) return;
    // Checked before the line is read, because a refused rate is cleared and linhaDigitada must
    // see the edit as it then stands.
    const bool aceita = manualnfe::aliquotaAceita(edtAliqICMS, edtVlUnitario, m_preenchendo);
    const TProduto p = manualnfe::linhaDigitada(*this);
    // Without an accepted rate above zero the fields are left blank, not shown as 0.00.
    edtBcICMSItem->setText(aceita && p.AliqICMS.raw() > 0 ? manualnfe::numero(p.vlBcICMS)
                                                          : QString());
    edtVlICMSItem->setText(aceita && p.AliqICMS.raw() > 0 ? manualnfe::numero(p.vlICMS)
                                                          : QString());
}

// Works as CalculaICMS does, on the IPI rate; there is no separate base to show for it.
void TfrmImportacaoManualNFe::CalculaIPI() {
    if (m_preenchendo) return;
    const bool aceita = manualnfe::aliquotaAceita(edtAliqIPI, edtVlUnitario, m_preenchendo);
    const TProduto p = manualnfe::linhaDigitada(*this);
    edtVlIPIItem->setText(aceita && p.AliqIPI.raw() > 0 ? manualnfe::numero(p.vlIPI) : QString());
}

// Moves the typed line into ProdutosImportacao once product, quantity, unit value and discount
// pass their checks. Nothing is written to the database: the line waits for tbtGravaClick. A
// refusal leaves the edits as they are, so the user can correct them and try again.
void TfrmImportacaoManualNFe::AdicionaProduto() {
    // Both are tested because LimpaProduto empties the description and the id together; a code
    // that was typed but not looked up leaves no product to add.
    if (edtDsProduto->text().trimmed().isEmpty() || idProduto <= 0) {
        RecusaCampo(QStringLiteral("Informe o produto."), edtCdProduto);
        return;
    }
    if (edtQuantidade->Valor() <= 0) {
        RecusaCampo(QStringLiteral("Informe a quantidade de itens!"), edtQuantidade);
        return;
    }
    if (!(edtVlUnitario->Valor() > ValorUnitario())) {
        RecusaCampo(QStringLiteral("Informe o valor unitário!"), edtVlUnitario);
        return;
    }
    // Both amounts are per unit. A discount of 10.00 on a unit value of 10.00 is accepted, 10.01
    // is not.
    if (ValorUnitario::fromCurrency(manualnfe::valor(edtVlDesconto)) > edtVlUnitario->Valor()) {
        RecusaCampo(manualnfe::kDescontoAcimaDoUnitario, edtVlDesconto);
        return;
    }
    // Inserting under an existing key would replace the earlier line without a word, so the
    // repeated product is stopped here too.
    if (ProdutosImportacao.contains(idProduto)) {
        Local->MSG_OK(QStringLiteral("Produto já adicionado!"));
        return;
    }
    TProduto p = manualnfe::linhaDigitada(*this);
    // Marks the line as one that GravaDetalhes still has to write.
    p.gravado = false;
    // A line added to a saved note waits for the save, like every other change.
    if (!flInserindo && idMovimento > 0)
        Local->MSG_OK(
                QStringLiteral("INFORMAÇÃO") + QLatin1Char('\n') +
                QStringLiteral("Após Fazer todas as alterãções desejadas, clicar em ACEITAR"));
    ProdutosImportacao.insert(p.idProduto, p);
    // The list and totals are redrawn from the map before the edits are cleared, so the new line
    // is visible at once. The code is then emptied separately and takes the focus for the next
    // product.
    MontaListaProdutos();
    CalculaTotais();
    LimpaProduto();
    edtCdProduto->clear();
    edtCdProduto->setFocus();
}

void TfrmImportacaoManualNFe::RemoveTodos() {
    // Allowed only for a note that is not saved yet. GravaDetalhes adds lines and does not delete
    // any, so emptying the list of a saved note would not remove its stored lines.
    if (!flInserindo) return;
    ProdutosImportacao.clear();
    MontaListaProdutos();
    CalculaTotais();
}

// ------------------------------------------------------------------ totals

TfrmImportacaoManualNFe::Totais TfrmImportacaoManualNFe::Soma(const QMap<int, TProduto>& linhas,
                                                              Currency frete, Currency seguro,
                                                              Currency outros,
                                                              Currency descontoSubtotal) {
    // Adds up the lines and the charges without touching the form, so the result depends only on
    // the arguments. Validation, the save's parameters and the screen all reach it through
    // TotaisAtuais.
    Totais t;
    for (const TProduto& p : linhas) {
        // The discount is kept per unit, so it is multiplied by the quantity: 2.00 on 5 units adds
        // 10.00.
        t.DescProd += p.vlDesconto * static_cast<int64_t>(p.qtProduto);
        t.TotalProdutos += p.vlTotal();
        t.TotalIPI += p.vlIPI;
        t.VlICMS += p.vlICMS;
        t.BcICMS += p.vlBcICMS;
    }
    // Only the part of the subtotal discount that goes beyond the lines' own discounts is
    // subtracted. With products of 300.00, IPI of 15.00, freight of 20.00, line discounts of 10.00
    // and a subtotal discount of 25.00, the extra is 15.00 and the note totals 320.00. A smaller
    // subtotal discount subtracts nothing. ICMS is summed for display but not added to the total.
    const Currency alemDasLinhas =
            descontoSubtotal > t.DescProd ? descontoSubtotal - t.DescProd : Currency();
    t.TotalNota = t.TotalProdutos + t.TotalIPI + frete + seguro + outros - alemDasLinhas;
    return t;
}

// Takes the charges from the edits as they stand now, so callers get current totals without having
// to refresh the screen first.
TfrmImportacaoManualNFe::Totais TfrmImportacaoManualNFe::TotaisAtuais() const {
    return Soma(ProdutosImportacao, manualnfe::valor(edtFrete), manualnfe::valor(edtSeguro),
                manualnfe::valor(edtOutrosCustos), manualnfe::valor(edtDescSubtotal));
}

// Only writes the totals to the read-only fields. ParametrosNota and ValidaGravacao compute them
// again instead of reading these texts back.
void TfrmImportacaoManualNFe::CalculaTotais() {
    const Totais t = TotaisAtuais();
    edtDescProd->setText(manualnfe::numero(t.DescProd));
    edtTotalProdutos->setText(manualnfe::numero(t.TotalProdutos));
    edtTotalIPI->setText(manualnfe::numero(t.TotalIPI));
    edtVlICMS->setText(manualnfe::numero(t.VlICMS));
    edtBcICMS->setText(manualnfe::numero(t.BcICMS));
    edtTotalNota->setText(manualnfe::numero(t.TotalNota));
}

// The subtotal discount has to cover at least what the lines already discount; an equal amount
// passes. With 10.00 of discount on the lines, leaving the field at zero is refused as well. The
// totals are redrawn only when the amount is accepted.
bool TfrmImportacaoManualNFe::ConfereDescontoSubtotal() {
    if (manualnfe::valor(edtDescSubtotal) < TotaisAtuais().DescProd) {
        RecusaCampo(QStringLiteral("Verifique o valor do desconto!"), edtDescSubtotal);
        return false;
    }
    CalculaTotais();
    return true;
}

// ------------------------------------------------------------------ XML file

void TfrmImportacaoManualNFe::EscolheXML() {
    // Only chooses the file: it is sent by tbtGravaClick when the note is saved. Cancelling the
    // choice, or picking a file that is not accepted, leaves the previous choice in place.
    const std::optional<QString> escolhido = EscolheXmlNFe();
    if (!escolhido) return;
    QString chave;
    try {
        chave = LeArquivoNFeXml(*escolhido).chave.trimmed();
    } catch (const std::exception&) {
        // A file that cannot be read is treated like one without a key, so both cases end in the
        // same message below.
        chave.clear();
    }
    // The key names the file on the portal: only a valid access key may.
    if (!ValidarChaveNFe(chave)) {
        Local->MSG_OK(manualnfe::kFalhaArquivo);
        return;
    }
    // Path and key are set together, because NomeArquivo builds the portal name from the key. The
    // field then shows that name and not the local path, and ValidaGravacao compares its first 44
    // characters with the typed key.
    m_arquivoEscolhido = *escolhido;
    m_chaveEscolhida = chave;
    edtXML->setText(NomeArquivo());
}

// Removes the stored file of the note: first from the portal, then its row in the database.
// RemoverAnexo calls it after the user agrees, and VerificaAnexo when the portal does not have the
// file.
void TfrmImportacaoManualNFe::RemoveAnexo() {
    if (m_arquivoGravado.isEmpty()) {
        edtXML->clear();
        return;
    }
    // If the portal does not report the deletion, the row is kept, so that the note still knows
    // the name of its file.
    if (!Local->ApagaArquivo(PastaPortal, m_arquivoGravado)) return;
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDfisArquivoNotaFiscal"));
    sp.ParamByName(QStringLiteral("@idNotaFiscal")).Value = ChaveID;
    sp.ExecProc();
    // The remembered name is cleared only after the procedure's result has been accepted.
    sp.ExigeAceite(QStringLiteral("O arquivo da nota não foi removido."));
    m_arquivoGravado.clear();
    // A file chosen but not sent yet keeps its name on screen; only the stored one is gone.
    if (m_arquivoEscolhido.isEmpty()) edtXML->clear();
}

void TfrmImportacaoManualNFe::RemoverAnexo() {
    if (edtXML->text().trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Nenhum arquivo anexado!"));
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Tem certeza que deseja remover o arquivo ?")) != mrYes)
        return;
    // A file chosen and not yet sent is only forgotten.
    if (!m_arquivoEscolhido.isEmpty()) {
        m_arquivoEscolhido.clear();
        m_chaveEscolhida.clear();
        // The field goes back to the saved file's name, or to empty when the note has none. A
        // second removal would then act on that saved file.
        edtXML->setText(m_arquivoGravado);
        return;
    }
    RemoveAnexo();
}

void TfrmImportacaoManualNFe::VerificaAnexo() {
    // Only a file stored with the note can be checked; one merely chosen in this session has not
    // reached the portal.
    if (edtXML->text().trimmed().isEmpty() || m_arquivoGravado.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Nenhuma nota a ser baixada!"));
        return;
    }
    bool existe = false;
    try {
        existe = Local->ExisteArquivo(Local->URLAnexo(SubpastaAnexos + m_arquivoGravado));
    } catch (const EAbort&) {
        // As in the save, a silent cancel goes on to the caller and is not taken for a failed
        // check.
        throw;
    } catch (const std::exception&) {
        // Not knowing is no reason to forget the file.
        Local->MSG_OK(
                QStringLiteral("Não foi verificar a disponibilidade do XML, tente novamente."));
        return;
    }
    if (existe) {
        Local->MSG_OK(QStringLiteral("O XML da NFe já foi enviado!"));
        return;
    }
    // Reached only when the portal answered that the file is not there. RemoveAnexo is then asked
    // to drop the note's reference, so that a new XML can be attached.
    RemoveAnexo();
    Local->MSG_OK(QStringLiteral("O XML da NFe não foi enviado corretamente!"), true);
}
