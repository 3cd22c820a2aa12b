/*
 * Builds and drives the product registration form: a searchable list, a data page with
 * classification, lens ranges, taxes, prices and suppliers, and the stored procedures that write a
 * product. MontaQry composes the list query; SetFields copies its current row into the fields and
 * then derives taxes, margins and suppliers from it. Op, the operation in progress, and ChaveID,
 * the product's key, are shared by nearly all methods: AjustaEdicao reads Op to open or lock the
 * fields, while the supplier and tax queries read ChaveID. The combos have to be filled by
 * RetornaDados before a row can be shown, because SetFields selects their entries by key. Saving
 * runs the checks in tbtGravaClick before the base class, and parametros supplies the values
 * common to insert and update.
 */
#include "ufrmCadProduto.h"
#include "ufrmCadFabricante.h"
#include "ufrmCadGrupo.h"
#include "ufrmCadMarca.h"
#include "ufrmCadMaterial.h"
#include "ufrmCadModelo.h"
#include "ufrmHistoricoProduto.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Works out the three sale figures from gross and sale price. With a gross price of 40 and a sale
// price of 100, markup is 100 / 40 = 2.5, margem is 60 and prcMargem is 60 / 100 * 100 = 60.
Margens CalculaMargens(Currency precoBruto, Currency precoVenda) {
    Margens m;
    // A zero gross price divides by 1 instead of 0, so markup then equals the sale price itself: 0
    // and 100 give 100.
    const double divisor = precoBruto == Currency() ? 1.0 : precoBruto.toDouble();
    m.markup = precoVenda.toDouble() / divisor;
    m.margem = precoVenda - precoBruto;
    // The percentage is taken over the sale price, not the cost, and is 0 when there is no sale
    // price to divide by. Selling below cost gives a negative figure: gross 50 and sale 40 give
    // -10 / 40 * 100 = -25.
    m.prcMargem =
            precoVenda == Currency() ? 0.0 : m.margem.toDouble() / precoVenda.toDouble() * 100.0;
    return m;
}

namespace {

// The unit is stored as this text in sgUnidade, not as a key. SetFields finds it by text and falls
// back to the first entry when the stored unit is not listed, so the order matters for that case.
const QStringList Unidades{QStringLiteral("UN"), QStringLiteral("CT"), QStringLiteral("CX"),
                           QStringLiteral("DZ"), QStringLiteral("GS"), QStringLiteral("PA"),
                           QStringLiteral("PC"), QStringLiteral("PR"), QStringLiteral("PT"),
                           QStringLiteral("RL")};

QToolButton* botaoPesquisaProduto(QWidget* pai, const char* nome) {
    auto* b = NovoCampo<QToolButton>(pai, nome, QStringLiteral("Cadastrar / localizar"));
    b->setText(QStringLiteral("..."));
    return b;
}

// Reads an edit as Currency, so that subtraction and the comparison with zero are done on money
// values rather than on raw doubles.
Currency moedaProduto(const TFloatEdt* e) { return Currency::fromDouble(e->Valor()); }

} // namespace

// Creates all the controls in code and connects them at the end, because the handlers touch other
// controls: cmbGrupoChange needs gbLente, and CalculaMargens needs the price and margin edits. No
// data is read here.
TfrmCadProduto::TfrmCadProduto(QWidget* parent)
    : TfrmCad_SP(parent),
      SPDtbgProdutoFornecedor(DM->ADOConnection1, QStringLiteral("SPDtbgProdutoFornecedor")) {
    setObjectName(QStringLiteral("frmCadProduto"));
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));
    // SetInsert, SetUpdate and SetDelete fill the parameters of these three procedures, and SetKey
    // reads the new key and code back from SPI.
    SPI.setProcedureName(QStringLiteral("SPItbgProduto2"));
    SPU.setProcedureName(QStringLiteral("SPUtbgProduto2"));
    SPD.setProcedureName(QStringLiteral("SPDtbgProduto"));
    // The catalogue is large: the first 25 until the user searches.
    LinhasLista = 25;
    // One query object serves the combos, the tax figures and the supplier list. Each use replaces
    // its SQL, so a result has to be read completely before calling another method that uses it.
    qryDados = new db::Query(DM->ADOConnection1, this);
    // Only the code asks for a starts-with match; the other two use the default mode of Adiciona.
    // The P prefix is the alias of tbgProduto in MontaQry, so the two places must change together.
    Localiza.Adiciona(QStringLiteral("Código "), QStringLiteral("P.cdProduto"),
                      TipoLocaliza::IniciaCom);
    Localiza.Adiciona(QStringLiteral("Descrição"), QStringLiteral("P.dsProduto"));
    Localiza.Adiciona(QStringLiteral("Referência"), QStringLiteral("P.cdReferencia"));

    // List filter by status, beside the search.
    auto* barra = static_cast<QHBoxLayout*>(PNL->layout());
    cmbStatusFiltro = new QComboBox(PNL);
    cmbStatusFiltro->setObjectName(QStringLiteral("cmbStatusFiltro"));
    // The position of each entry is its meaning: MontaQry uses index 1 and 2 directly as idStatus,
    // and index 0 as no filter. Reordering or inserting entries would filter by the wrong status.
    cmbStatusFiltro->addItems(
            {QStringLiteral("- TODOS -"), QStringLiteral("ATIVO"), QStringLiteral("INATIVO")});
    // Both widgets are inserted at position 0, the combo first, so the label ends up to its left.
    barra->insertWidget(0, cmbStatusFiltro);
    barra->insertWidget(0, new QLabel(QStringLiteral("Status:"), PNL));
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so restoring
    // the filter in tbsDadosShow does not reopen the list. While inserting or editing the choice
    // is ignored here, which keeps the current row in place under the edit.
    Liga(cmbStatusFiltro, &QComboBox::activated, [this] {
        if (Op == TOperacao::i || Op == TOperacao::u) return;
        ReabreLista(false);
    });

    tbtHistorico = new QToolButton(ToolBar1);
    tbtHistorico->setObjectName(QStringLiteral("tbtHistorico"));
    tbtHistorico->setText(QStringLiteral("&Histórico"));
    tbtHistorico->setToolTip(QStringLiteral("Histórico de compras do produto"));
    tbtHistorico->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    tbtHistorico->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbtHistorico->setMinimumSize(56, 36);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(tbtHistorico);
    Liga(tbtHistorico, &QToolButton::clicked, [this] { tbtHistoricoClick(); });

    // ---- the product
    auto* dados = new QVBoxLayout(tbsDados);
    auto* grade = new QGridLayout;
    dados->addLayout(grade);
    auto rotulo = [this](const QString& t) { return new QLabel(t, tbsDados); };
    EdtCdProduto = NovoCampo<QLineEdit>(tbsDados, "EdtCdProduto", QStringLiteral("Código"));
    EdtCdProduto->setMaxLength(13);
    EdtDescricao = NovoCampo<QLineEdit>(tbsDados, "EdtDescricao", QStringLiteral("Descrição"));
    EdtDescricao->setMaxLength(150);
    MaiusculasAoDigitar(EdtDescricao);
    EdtReferencia = NovoCampo<QLineEdit>(tbsDados, "EdtReferencia", QStringLiteral("Referência"));
    EdtReferencia->setMaxLength(100);
    MaiusculasAoDigitar(EdtReferencia);
    grade->addWidget(rotulo(QStringLiteral("Código")), 0, 0);
    grade->addWidget(EdtCdProduto, 1, 0);
    grade->addWidget(rotulo(QStringLiteral("Descrição")), 0, 1, 1, 3);
    grade->addWidget(EdtDescricao, 1, 1, 1, 3);
    grade->addWidget(rotulo(QStringLiteral("Referência")), 0, 4, 1, 2);
    grade->addWidget(EdtReferencia, 1, 4, 1, 2);

    // Holds the addresses of the member pointers, not their values, because the widgets do not
    // exist yet: the loop below creates each one and stores it in the form's member.
    struct Classificacao {
        QComboBox** cmb;
        QToolButton** btn;
        const char* nomeCmb;
        const char* nomeBtn;
        const char* rotulo;
    };
    const Classificacao classificacoes[] = {
            {&cmbGrupo, &btnGrupo, "cmbGrupo", "btnGrupo", "Grupo"},
            {&cmbMarca, &btnMarca, "cmbMarca", "btnMarca", "Marca"},
            {&cmbModelo, &btnModelo, "cmbModelo", "btnModelo", "Modelo"},
            {&cmbFabricante, &btnFabricante, "cmbFabricante", "btnFabricante", "Fabricante"},
            {&cmbMaterial, &btnMaterial, "cmbMaterial", "btnMaterial", "Material"},
    };
    int coluna = 0;
    for (const Classificacao& c : classificacoes) {
        *c.cmb = NovoCampo<QComboBox>(tbsDados, c.nomeCmb, QString::fromUtf8(c.rotulo));
        *c.btn = botaoPesquisaProduto(tbsDados, c.nomeBtn);
        auto* linha = new QHBoxLayout;
        linha->setSpacing(1);
        linha->addWidget(*c.cmb, 1);
        linha->addWidget(*c.btn);
        // Three classifications fit in a band, and a band takes two grid rows, the label above the
        // field. Material has coluna 4: its label goes to row 2 + (4 / 3) * 2 = 4 and column 4 % 3
        // * 2 = 2, and its field to row 5.
        grade->addWidget(rotulo(QString::fromUtf8(c.rotulo)), 2 + (coluna / 3) * 2, coluna % 3 * 2,
                         1, 2);
        grade->addLayout(linha, 3 + (coluna / 3) * 2, coluna % 3 * 2, 1, 2);
        ++coluna;
    }
    cmbStatus = NovoCampo<QComboBox>(tbsDados, "cmbStatus", QStringLiteral("Status do Produto"));
    // The usual move to the next field on Enter is turned off for the controls where FormKeyDown
    // gives Enter its own effect; the same goes for the NCM, CEST and sale price edits.
    cmbStatus->setProperty("EnterAsTab", false);
    cmbUnidade = NovoCampo<QComboBox>(tbsDados, "cmbUnidade", QStringLiteral("Unidade"));
    cmbUnidade->addItems(Unidades);
    chkSemContagem = NovoCampo<QCheckBox>(tbsDados, "chkSemContagem",
                                          QStringLiteral("Permite estoque negativo "));
    chkSemContagem->setText(QStringLiteral("Permite estoque negativo "));
    // Rows 4 and 5 at column 4 are the third place of the second band, which the five
    // classifications leave free. A sixth classification would land on top of the unit.
    grade->addWidget(rotulo(QStringLiteral("Unidade")), 4, 4);
    grade->addWidget(cmbUnidade, 5, 4);
    grade->addWidget(rotulo(QStringLiteral("Status do Produto")), 6, 0);
    grade->addWidget(cmbStatus, 7, 0);
    grade->addWidget(chkSemContagem, 7, 1, 1, 2);

    // ---- lens ranges
    gbLente = new QGroupBox(QStringLiteral("Específicações da Lente"), tbsDados);
    gbLente->setObjectName(QStringLiteral("gbLente"));
    auto* lente = new QGridLayout(gbLente);
    // Creates a whole number edit inside the lens box; a digitos of 0 means that no length limit
    // is set. Having gbLente as parent is what lets LimpaLente find the edit.
    auto inteiro = [this](const char* nome, const QString& dica, int digitos) {
        auto* e = NovoCampo<TIntegerEdt>(gbLente, nome, dica);
        if (digitos > 0) e->setMaxLength(digitos);
        return e;
    };
    auto decimal = [this](const char* nome, const QString& dica) {
        auto* e = NovoCampo<TDecimalEdt>(gbLente, nome, dica);
        e->setCasasDecimais(2);
        e->setMaxDigitado(5);
        return e;
    };
    iedtDiametroMin = inteiro("iedtDiametroMin", QStringLiteral("Diâmetro mínimo"), 0);
    iedtDiametroMax = inteiro("iedtDiametroMax", QStringLiteral("Diâmetro máximo"), 0);
    iedtAbbe = inteiro("iedtAbbe", QStringLiteral("ABBE"), 0);
    iedtAlturaMin = inteiro("iedtAlturaMin", QStringLiteral("Altura mínima"), 2);
    iedtAlturaMax = inteiro("iedtAlturaMax", QStringLiteral("Altura máxima"), 2);
    dedtEsfericoMin = decimal("dedtEsfericoMin", QStringLiteral("Esférico mínimo"));
    dedtEsfericoMax = decimal("dedtEsfericoMax", QStringLiteral("Esférico máximo"));
    dedtCilindricoMin = decimal("dedtCilindricoMin", QStringLiteral("Cilíndrico mínimo"));
    dedtCilindricoMax = decimal("dedtCilindricoMax", QStringLiteral("Cilíndrico máximo"));
    dedtAdicaoMin = decimal("dedtAdicaoMin", QStringLiteral("Adição mínima"));
    dedtAdicaoMax = decimal("dedtAdicaoMax", QStringLiteral("Adição máxima"));
    // Made apart from the decimal helper because it gets the two decimal places but not the
    // setMaxDigitado limit of the range edits.
    dedtIR = NovoCampo<TDecimalEdt>(gbLente, "dedtIR", QStringLiteral("I.R."));
    dedtIR->setCasasDecimais(2);
    // Unlike the classification table, this one copies the pointers, so it has to come after all
    // the range edits are created.
    const struct {
        const char* rotulo;
        QLineEdit* min;
        QLineEdit* max;
    } faixas[] = {{"DIÂMETRO", iedtDiametroMin, iedtDiametroMax},
                  {"ALTURA", iedtAlturaMin, iedtAlturaMax},
                  {"ESFÉRICO", dedtEsfericoMin, dedtEsfericoMax},
                  {"CILÍNDRICO", dedtCilindricoMin, dedtCilindricoMax},
                  {"ADIÇÃO", dedtAdicaoMin, dedtAdicaoMax}};
    int l = 0;
    for (const auto& f : faixas) {
        lente->addWidget(new QLabel(QString::fromUtf8(f.rotulo), gbLente), l, 0);
        lente->addWidget(f.min, l, 1);
        lente->addWidget(new QLabel(QStringLiteral("a"), gbLente), l, 2);
        lente->addWidget(f.max, l, 3);
        ++l;
    }
    // These two have a single value instead of a range, so they use the free columns to the right
    // of the first two ranges.
    lente->addWidget(new QLabel(QStringLiteral("ABBE"), gbLente), 0, 4);
    lente->addWidget(iedtAbbe, 0, 5);
    lente->addWidget(new QLabel(QStringLiteral("I.R."), gbLente), 1, 4);
    lente->addWidget(dedtIR, 1, 5);
    dados->addWidget(gbLente);

    // ---- taxes, values, suppliers
    PGCTributos = new QTabWidget(tbsDados);
    PGCTributos->setObjectName(QStringLiteral("PGCTributos"));
    // The pages are created without a parent; addTab hands them to the tab widget, which then owns
    // them.
    tbsTributacao = new QWidget;
    tbsTributacao->setObjectName(QStringLiteral("tbsTributacao"));
    tbsValores = new QWidget;
    tbsValores->setObjectName(QStringLiteral("tbsValores"));
    tbsFornecedores = new QWidget;
    tbsFornecedores->setObjectName(QStringLiteral("tbsFornecedores"));
    PGCTributos->addTab(tbsTributacao, QStringLiteral("Tributação"));
    PGCTributos->addTab(tbsValores, QStringLiteral("Valores"));
    PGCTributos->addTab(tbsFornecedores, QStringLiteral("Fornecedores"));
    dados->addWidget(PGCTributos, 1);

    auto* trib = new QGridLayout(tbsTributacao);
    edtcdNCM = NovoCampo<QLineEdit>(tbsTributacao, "edtcdNCM", QStringLiteral("NCM"));
    edtcdNCM->setMaxLength(8);
    edtcdNCM->setProperty("EnterAsTab", false);
    edtCEST = NovoCampo<QLineEdit>(tbsTributacao, "edtCEST", QStringLiteral("CEST"));
    edtCEST->setMaxLength(7);
    edtCEST->setProperty("EnterAsTab", false);
    cmbSituacao = NovoCampo<QComboBox>(tbsTributacao, "cmbSituacao",
                                       QStringLiteral("Situação Tributária"));
    cmbOrigem =
            NovoCampo<QComboBox>(tbsTributacao, "cmbOrigem", QStringLiteral("Origem do Produto"));
    fedtICMSVenda =
            NovoCampo<TFloatEdt>(tbsTributacao, "fedtICMSVenda", QStringLiteral("ICMS Venda"));
    fedtICMSCompra =
            NovoCampo<TFloatEdt>(tbsTributacao, "fedtICMSCompra", QStringLiteral("ICMS Compra"));
    iedtIPI = NovoCampo<TFloatEdt>(tbsTributacao, "iedtIPI", QStringLiteral("IPI"));
    // The row given is that of the label; the field goes one row below it. That is why the rows in
    // the table are even: IPI at 4 puts its edit in row 5.
    const struct {
        const char* rotulo;
        QWidget* w;
        int linha, coluna, largura;
    } tributos[] = {{"NCM", edtcdNCM, 0, 0, 1},
                    {"CEST", edtCEST, 0, 1, 1},
                    {"Situação Tributária", cmbSituacao, 2, 0, 2},
                    {"Origem do Produto", cmbOrigem, 4, 0, 2},
                    {"ICMS Venda", fedtICMSVenda, 0, 2, 1},
                    {"ICMS Compra", fedtICMSCompra, 2, 2, 1},
                    {"IPI", iedtIPI, 4, 2, 1}};
    for (const auto& t : tributos) {
        trib->addWidget(new QLabel(QString::fromUtf8(t.rotulo), tbsTributacao), t.linha, t.coluna,
                        1, t.largura);
        trib->addWidget(t.w, t.linha + 1, t.coluna, 1, t.largura);
    }
    // Row 6 is the first one below the fields and takes the spare height, keeping the fields
    // together at the top.
    trib->setRowStretch(6, 1);

    auto* val = new QGridLayout(tbsValores);
    fedtVlPrecoBruto =
            NovoCampo<TFloatEdt>(tbsValores, "fedtVlPrecoBruto", QStringLiteral("Preço Bruto"));
    fedtvlDesconto = NovoCampo<TFloatEdt>(tbsValores, "fedtvlDesconto", QStringLiteral("Desconto"));
    fedtvlLiquido = NovoCampo<TFloatEdt>(tbsValores, "fedtvlLiquido", QStringLiteral("Líquido"));
    fedtVlCustoNota =
            NovoCampo<TFloatEdt>(tbsValores, "fedtVlCustoNota", QStringLiteral("Valor de Custo"));
    // Two edits have markup in their names. This one is an amount that is stored in vlCustoMarkUp
    // and can be typed; fedtMarkup is the ratio that CalculaMargens computes and is only shown.
    edtMarkup = NovoCampo<TFloatEdt>(tbsValores, "edtMarkup", QStringLiteral("Valor MarkUp"));
    fedtVlVenda = NovoCampo<TFloatEdt>(tbsValores, "fedtVlVenda", QStringLiteral("Preço de Venda"));
    fedtVlVenda->setProperty("EnterAsTab", false);
    fedtMarkup = NovoCampo<TFloatEdt>(tbsValores, "fedtMarkup", QStringLiteral("Markup"));
    fedtPrcMargem = NovoCampo<TFloatEdt>(tbsValores, "fedtPrcMargem", QStringLiteral("Margem (%)"));
    fedtMargem = NovoCampo<TFloatEdt>(tbsValores, "fedtMargem", QStringLiteral("Margem (R$)"));
    auto* aquisicao = new QGroupBox(QStringLiteral("AQUISIÇÃO"), tbsValores);
    auto* venda = new QGroupBox(QStringLiteral("VENDA"), tbsValores);
    auto* ga = new QGridLayout(aquisicao);
    auto* gv = new QGridLayout(venda);
    const struct {
        QGridLayout* g;
        const char* rotulo;
        QWidget* w;
        int coluna;
    } valores[] = {{ga, "Preço Bruto", fedtVlPrecoBruto, 0},
                   {ga, "Desconto", fedtvlDesconto, 1},
                   {ga, "Líquido", fedtvlLiquido, 2},
                   {ga, "Valor de Custo", fedtVlCustoNota, 3},
                   {ga, "Valor MarkUp", edtMarkup, 4},
                   {gv, "Preço de Venda", fedtVlVenda, 0},
                   {gv, "Markup", fedtMarkup, 1},
                   {gv, "Margem (%)", fedtPrcMargem, 2},
                   {gv, "Margem (R$)", fedtMargem, 3}};
    for (const auto& v : valores) {
        // The labels get no parent here; adding them to the layout of a group box makes that box
        // their parent.
        v.g->addWidget(new QLabel(QString::fromUtf8(v.rotulo)), 0, v.coluna);
        v.g->addWidget(v.w, 1, v.coluna);
    }
    val->addWidget(aquisicao, 0, 0);
    val->addWidget(venda, 1, 0);
    val->setRowStretch(2, 1);

    auto* forn = new QVBoxLayout(tbsFornecedores);
    // This toolbar is enabled only while the supplier list has rows; MontaFornecedores and
    // AjustaEdicao both apply that rule.
    tlbFornecedor = new QToolBar(tbsFornecedores);
    tlbFornecedor->setObjectName(QStringLiteral("tlbFornecedor"));
    tbtExcluiFornecedor = new QToolButton(tlbFornecedor);
    tbtExcluiFornecedor->setObjectName(QStringLiteral("tbtExcluiFornecedor"));
    tbtExcluiFornecedor->setText(QStringLiteral(" &Excluir"));
    tbtRemoveFornecedores = new QToolButton(tlbFornecedor);
    tbtRemoveFornecedores->setObjectName(QStringLiteral("tbtRemoveFornecedores"));
    tbtRemoveFornecedores->setText(QStringLiteral(" &Remover Todos"));
    tlbFornecedor->addWidget(tbtExcluiFornecedor);
    tlbFornecedor->addWidget(tbtRemoveFornecedores);
    lsvFornecedor = new QTreeWidget(tbsFornecedores);
    lsvFornecedor->setObjectName(QStringLiteral("lsvFornecedor"));
    lsvFornecedor->setRootIsDecorated(false);
    lsvFornecedor->setHeaderLabels({QStringLiteral("Cod. Produto"), QStringLiteral("Fornecedor"),
                                    QStringLiteral("Razão Social"), QStringLiteral("CNPJ")});
    forn->addWidget(tlbFornecedor);
    forn->addWidget(lsvFornecedor, 1);
    Liga(tbtExcluiFornecedor, &QToolButton::clicked, [this] { tbtExcluiFornecedorClick(); });
    Liga(tbtRemoveFornecedores, &QToolButton::clicked, [this] { tbtRemoveFornecedoresClick(); });

    // Shown, never typed: the shop's and the latest purchase's taxes and the figures computed from the prices.
    m_somenteLeitura = {fedtICMSVenda, fedtICMSCompra, iedtIPI,       fedtvlDesconto,
                        fedtvlLiquido, fedtMarkup,     fedtPrcMargem, fedtMargem};

    // This signal also fires when code changes the selection, so picking the group in SetFields
    // runs cmbGrupoChange and empties the lens ranges. Whoever loads lens values must do so after
    // selecting the group.
    Liga(cmbGrupo, &QComboBox::currentIndexChanged, [this] { cmbGrupoChange(); });
    Liga(fedtVlVenda, &TFloatEdt::OnChange, [this] { CalculaMargens(); });
    // Each search button passes the registration form to open, the combo to select in and the
    // method that refills that combo.
    Liga(btnGrupo, &QToolButton::clicked,
         [this] { AbreClassificacao<TfrmCadGrupo>(cmbGrupo, &TfrmCadProduto::MontaGrupos); });
    Liga(btnMarca, &QToolButton::clicked,
         [this] { AbreClassificacao<TfrmCadMarca>(cmbMarca, &TfrmCadProduto::MontaMarcas); });
    Liga(btnModelo, &QToolButton::clicked,
         [this] { AbreClassificacao<TfrmCadModelo>(cmbModelo, &TfrmCadProduto::MontaModelos); });
    Liga(btnFabricante, &QToolButton::clicked, [this] {
        AbreClassificacao<TfrmCadFabricante>(cmbFabricante, &TfrmCadProduto::MontaFabricantes);
    });
    Liga(btnMaterial, &QToolButton::clicked, [this] {
        AbreClassificacao<TfrmCadMaterial>(cmbMaterial, &TfrmCadProduto::MontaMateriais);
    });
    resize(860, 640);
}

// ------------------------------------------------------------------- list

void TfrmCadProduto::MontaQry(bool PreencherCampos) {
    // The filter text is built from a number that can only be 1 or 2, so it can be joined into the
    // SQL without a parameter.
    QString filtro;
    const int status = cmbStatusFiltro->currentIndex();
    if (status == 1 || status == 2)
        filtro = QStringLiteral("P.idStatus = ") + QString::number(status);
    QRY->Close();
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    // The left joins keep products that have no origin or tax situation in the list. The sale
    // price is selected a second time as pr, the name that the list column and its formatter in
    // SetVisible use.
    QRY->SQL.Add(QStringLiteral(
            "SELECT P.*, O.cdOrigemMercadoria || ' - ' || O.dsOrigemMercadoria AS dsOrigem, "
            "S.cdSituacaoTributaria || ' - ' || S.dsSituacaoTributaria AS dsSituacao, P.vlVenda AS "
            "pr "
            "FROM tbgProduto P "
            "LEFT JOIN fisOrigemMercadoria O ON O.idOrigemMercadoria = P.idOrigemMercadoria "
            "LEFT JOIN fisSituacaoTributaria S ON S.idSituacaoTributaria = "
            "P.idSituacaoTributaria"));
    // A condition that is true for each row lets the following ones be added with AND, whether or
    // not the status filter is present.
    QRY->SQL.Add(QStringLiteral("WHERE 1 = 1"));
    if (!filtro.isEmpty()) QRY->SQL.Add(QStringLiteral("AND ") + filtro);
    // Reading one product by its key takes precedence over the search; the search condition is
    // added only when the key is not used and the operation is the search.
    if (FiltraPelaChave(PreencherCampos)) {
        QRY->SQL.Add(QStringLiteral("AND P.idProduto = :ChaveID"));
        QRY->ParamByName(QStringLiteral("ChaveID")).Value = ChaveID;
    } else if (Op == TOperacao::l) {
        // Added without an AND in front, so the returned text has to bring its own connective.
        QRY->SQL.Add(CondicaoLocaliza());
    }
    // The code breaks ties between equal descriptions, so that the rows kept by the limit do not
    // depend on the order the database happens to return.
    QRY->SQL.Add(QStringLiteral("ORDER BY P.dsProduto, P.cdProduto") + LimiteLista());
}

// Sets up the list columns. The old ones are cleared first, so calling this again does not repeat
// them.
void TfrmCadProduto::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("cdProduto"), QStringLiteral("Código"), 100,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("dsProduto"), QStringLiteral("Descrição"), 350,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("cdReferencia"), QStringLiteral("Referência"), 155,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("pr"), QStringLiteral("Preço"), 80, taRightJustify, dbg,
                           0);
    // Only the displayed text is changed: the value is read as Currency and written with two
    // decimals and digit grouping after the currency sign.
    dbg->setFieldText(QStringLiteral("pr"), [](const QVariant& v) {
        return QStringLiteral("R$ ") +
               regional::formatGrouped(Currency::fromVariant(v).toDouble(), 2);
    });
}

// Fills a combo through the shared query. The parameters here are the text column and then the key
// column, while MontaComboSQL takes them the other way round, so watch the order when calling
// either.
void TfrmCadProduto::PreencheCombo(QComboBox* cmb, const QString& textoPadrao, const QString& sql,
                                   const QString& texto, const QString& chave) {
    MontaComboSQL(qryDados, sql, textoPadrao, chave, texto, cmb);
}

// The five classification lists are separate methods with the same signature, so that
// AbreClassificacao can receive one as a pointer and refill just the affected combo. Their
// placeholder text is the entry that tbtGravaClick rejects as not chosen.
void TfrmCadProduto::MontaGrupos() {
    PreencheCombo(cmbGrupo, QStringLiteral("- GRUPOS -"),
                  QStringLiteral("SELECT idGrupo, nmGrupo FROM tbgGrupo ORDER BY nmGrupo"),
                  QStringLiteral("nmGrupo"), QStringLiteral("idGrupo"));
}
void TfrmCadProduto::MontaMarcas() {
    PreencheCombo(cmbMarca, QStringLiteral("- MARCAS -"),
                  QStringLiteral("SELECT idMarca, nmMarca FROM tbgMarca ORDER BY nmMarca"),
                  QStringLiteral("nmMarca"), QStringLiteral("idMarca"));
}
void TfrmCadProduto::MontaModelos() {
    PreencheCombo(cmbModelo, QStringLiteral("- MODELOS -"),
                  QStringLiteral("SELECT idModelo, nmModelo FROM tbgModelo ORDER BY nmModelo"),
                  QStringLiteral("nmModelo"), QStringLiteral("idModelo"));
}
void TfrmCadProduto::MontaFabricantes() {
    PreencheCombo(
            cmbFabricante, QStringLiteral("- FABRICANTES -"),
            QStringLiteral(
                    "SELECT idFabricante, nmFabricante FROM tbgFabricante ORDER BY nmFabricante"),
            QStringLiteral("nmFabricante"), QStringLiteral("idFabricante"));
}
void TfrmCadProduto::MontaMateriais() {
    PreencheCombo(
            cmbMaterial, QStringLiteral("- MATERIAL -"),
            QStringLiteral("SELECT idMaterial, nmMaterial FROM tbgMaterial ORDER BY nmMaterial"),
            QStringLiteral("nmMaterial"), QStringLiteral("idMaterial"));
}

// Loads all the combos that are selected by key. It must have run before SetFields or an insert
// tries to select an entry, or there would be nothing to find.
void TfrmCadProduto::RetornaDados() {
    MontaGrupos();
    MontaMarcas();
    MontaMateriais();
    MontaModelos();
    MontaFabricantes();
    // Code and description are joined into one column for display, while the sorting goes by
    // description alone. The key remains a separate column.
    PreencheCombo(cmbSituacao, QStringLiteral("- SITUAÇÃO TIBUTÁRIA -"),
                  QStringLiteral("SELECT idSituacaoTributaria, cdSituacaoTributaria || ' - ' || "
                                 "dsSituacaoTributaria AS ds "
                                 "FROM fisSituacaoTributaria ORDER BY dsSituacaoTributaria"),
                  QStringLiteral("ds"), QStringLiteral("idSituacaoTributaria"));
    PreencheCombo(cmbOrigem, QStringLiteral("- ORIGEM DA MERCADORIA -"),
                  QStringLiteral("SELECT idOrigemMercadoria, cdOrigemMercadoria || ' - ' || "
                                 "dsOrigemMercadoria AS ds "
                                 "FROM fisOrigemMercadoria ORDER BY dsOrigemMercadoria"),
                  QStringLiteral("ds"), QStringLiteral("idOrigemMercadoria"));
    PreencheCombo(cmbStatus, QString(),
                  QStringLiteral("SELECT idStatus, nmStatus FROM tbgStatus ORDER BY nmStatus"),
                  QStringLiteral("nmStatus"), QStringLiteral("idStatus"));
}

// Opens a registration form over this one and brings its choice back into the combo. Leaving it
// without mrOk keeps the combo as it was, with neither a refill nor a new selection.
template <typename Form>
void TfrmCadProduto::AbreClassificacao(QComboBox* cmb, void (TfrmCadProduto::*preenche)()) {
    Form f(this);
    f.Secundaria = true;
    if (Local->ShowModal(f) != mrOk) return;
    (this->*preenche)();
    // The other form leaves the chosen key in Local->Coringa. The combo is refilled first, because
    // a record created just now would otherwise not be among its entries.
    TGeral::LocalizaItemComboBox(cmb, Local->Coringa.toInt());
    // Called outright so that the lens box follows the group without relying on the signal, which
    // does not come when the index stays the same.
    if (cmb == cmbGrupo) cmbGrupoChange();
}

// ------------------------------------------------------------ data tab

void TfrmCadProduto::SetFields() {
    // Shorthand for a field of the list's current row. The row must exist; tbsDadosShow and
    // tbtCancelaClick check TemRegistros before calling this method.
    auto f = [this](const char* nome) { return QRY->FieldByName(QLatin1String(nome)); };
    // Set before anything else because MontaTributacao and MontaFornecedores further down query by
    // this key.
    ChaveID = f("idProduto").AsInteger();
    EdtCdProduto->setText(f("cdProduto").AsString().trimmed());
    EdtDescricao->setText(f("dsProduto").AsString().trimmed());
    EdtReferencia->setText(f("cdReferencia").AsString().trimmed());
    // A changed group fires cmbGrupoChange, which clears the lens edits. The ranges are therefore
    // loaded further down, after this selection.
    TGeral::LocalizaItemComboBox(cmbGrupo, f("idGrupo").AsInteger());
    TGeral::LocalizaItemComboBox(cmbMarca, f("idMarca").AsInteger());
    TGeral::LocalizaItemComboBox(cmbModelo, f("idModelo").AsInteger());
    TGeral::LocalizaItemComboBox(cmbFabricante, f("idFabricante").AsInteger());
    TGeral::LocalizaItemComboBox(cmbMaterial, f("idMaterial").AsInteger());
    TGeral::LocalizaItemComboBox(cmbStatus, f("idStatus").AsInteger());
    TGeral::LocalizaItemComboBox(cmbSituacao, f("idSituacaoTributaria").AsInteger());
    TGeral::LocalizaItemComboBox(cmbOrigem, f("idOrigemMercadoria").AsInteger());
    // findText returns -1 for a unit that is not in the list, and qMax turns that into 0, the
    // first entry.
    cmbUnidade->setCurrentIndex(qMax(0, cmbUnidade->findText(f("sgUnidade").AsString().trimmed())));
    chkSemContagem->setChecked(f("flSemContagem").AsBoolean());
    edtcdNCM->setText(f("NCM").AsString().trimmed());
    edtCEST->setText(f("CEST").AsString().trimmed());
    // The captions and the columns differ: the gross price is stored in vlCusto, while the field
    // labelled as cost value is stored in vlCustoNota. parametros uses the same pairing when
    // saving.
    fedtVlPrecoBruto->setValor(f("vlCusto").AsCurrency().toDouble());
    fedtVlCustoNota->setValor(f("vlCustoNota").AsCurrency().toDouble());
    edtMarkup->setValor(f("vlCustoMarkUp").AsCurrency().toDouble());
    fedtVlVenda->setValor(f("vlVenda").AsCurrency().toDouble());

    // Needed besides the clearing in cmbGrupoChange: moving between two products of the same group
    // leaves the index unchanged, so no signal comes.
    LimpaLente();
    const struct {
        TIntegerEdt* e;
        const char* campo;
    } inteiros[] = {{iedtDiametroMin, "nnDiametroMin"},
                    {iedtDiametroMax, "nnDiametroMax"},
                    {iedtAbbe, "nnAbbe"},
                    {iedtAlturaMin, "nnAlturaMin"},
                    {iedtAlturaMax, "nnAlturaMax"}};
    // An empty range shows 0 written like any other value of its box.
    for (const auto& i : inteiros) i.e->setValor(f(i.campo).IsNull() ? 0 : f(i.campo).AsInteger());
    const struct {
        TDecimalEdt* e;
        const char* campo;
    } decimais[] = {{dedtEsfericoMin, "nnEsfericoMin"},
                    {dedtEsfericoMax, "nnEsfericoMax"},
                    {dedtCilindricoMin, "nnCilindricoMin"},
                    {dedtCilindricoMax, "nnCilindricoMax"},
                    {dedtAdicaoMin, "nnAdicaoMin"},
                    {dedtAdicaoMax, "nnAdicaoMax"},
                    {dedtIR, "nnIR"}};
    // A null shows as 0 here too, so an edit does not keep the value of the product shown before.
    for (const auto& d : decimais) d.e->setValor(f(d.campo).IsNull() ? 0.0 : f(d.campo).AsFloat());

    // The order counts: the net price in MontaTributacao and the margins both read the prices set
    // above, and AjustaEdicao comes last because it depends on the selected group and on the
    // number of suppliers loaded.
    MontaTributacao();
    CalculaMargens();
    MontaFornecedores();
    AjustaEdicao();
}

// The shop's sale rate and the taxes of the product's latest purchase.
void TfrmCadProduto::MontaTributacao() {
    // The query is shared, so it is closed and its old parameters are dropped before the new SQL
    // names its own.
    qryDados->Close();
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(QStringLiteral("SELECT aliqICMS FROM vwLoja WHERE idLoja = :l"));
    qryDados->ParamByName(QStringLiteral("l")).Value = Local->idLoja;
    Local->AbreConexao(*qryDados);
    fedtICMSVenda->setValor(qryDados->IsEmpty()
                                    ? 0.0
                                    : qryDados->FieldByName(QStringLiteral("aliqICMS")).AsFloat());
    qryDados->Close();

    qryDados->Parameters.Clear();
    // The highest idTributacaoProduto is taken as the latest purchase, and the limit leaves at
    // most that one row.
    qryDados->SQL.setText(QStringLiteral("SELECT vlICMS, aliqIPI, vlDesconto FROM "
                                         "tbgTributacaoProduto WHERE idProduto = :p "
                                         "ORDER BY idTributacaoProduto DESC") +
                          db::Dialect::limit(1));
    qryDados->ParamByName(QStringLiteral("p")).Value = ChaveID;
    Local->AbreConexao(*qryDados);
    // Without a purchase, the compra rate, IPI and discount become 0 instead of keeping the
    // figures of the product shown before. During an insert ChaveID is 0 at this point.
    const bool tem = !qryDados->IsEmpty();
    fedtICMSCompra->setValor(
            tem ? qryDados->FieldByName(QStringLiteral("vlICMS")).AsCurrency().toDouble() : 0.0);
    iedtIPI->setValor(tem ? qryDados->FieldByName(QStringLiteral("aliqIPI")).AsFloat() : 0.0);
    fedtvlDesconto->setValor(
            tem ? qryDados->FieldByName(QStringLiteral("vlDesconto")).AsCurrency().toDouble()
                : 0.0);
    qryDados->Close();
    // Net is gross less the latest purchase's discount: 100 and 15 give 85. Both edits must
    // already hold their values, which is why this comes last and why SetFields sets the gross
    // price before calling here.
    fedtvlLiquido->setValor(
            (moedaProduto(fedtVlPrecoBruto) - moedaProduto(fedtvlDesconto)).toDouble());
}

// Rebuilds the supplier list from the database for the product in ChaveID, and enables its toolbar
// only if rows came back.
void TfrmCadProduto::MontaFornecedores() {
    lsvFornecedor->clear();
    // A product not yet stored has the key 0 and no suppliers to read, so the list just stays
    // empty.
    if (ChaveID > 0) {
        qryDados->Close();
        qryDados->Parameters.Clear();
        // The left join keeps a supplier link in the list even if the view has no row for that
        // supplier; the link can then still be removed.
        qryDados->SQL.setText(QStringLiteral(
                "SELECT PF.idFornecedor, PF.cdProdutoFornecedor, F.nmFantasia, F.nmRazaoSocial, "
                "formatarCNPJ(F.cdCNPJ) AS CNPJ FROM tbgProdutoFornecedor PF "
                "LEFT JOIN vwFornecedor F ON F.idFornecedor = PF.idFornecedor "
                "WHERE PF.idProduto = :p ORDER BY PF.idProdutoFornecedor"));
        qryDados->ParamByName(QStringLiteral("p")).Value = ChaveID;
        Local->AbreConexao(*qryDados);
        for (qryDados->First(); !qryDados->Eof(); qryDados->Next()) {
            auto* item = new QTreeWidgetItem(lsvFornecedor);
            item->setText(0,
                          qryDados->FieldByName(QStringLiteral("cdProdutoFornecedor")).AsString());
            // The supplier's key travels hidden in column 0, next to the visible product code. The
            // two removal handlers read both from there to identify the link.
            item->setData(0, Qt::UserRole,
                          qryDados->FieldByName(QStringLiteral("idFornecedor")).AsInteger());
            item->setText(1, qryDados->FieldByName(QStringLiteral("nmFantasia")).AsString());
            item->setText(2, qryDados->FieldByName(QStringLiteral("nmRazaoSocial")).AsString());
            item->setText(3, qryDados->FieldByName(QStringLiteral("CNPJ")).AsString());
        }
        qryDados->Close();
    }
    tlbFornecedor->setEnabled(lsvFornecedor->topLevelItemCount() > 0);
}

void TfrmCadProduto::CalculaMargens() {
    // The leading :: picks the free function at the top; without it the name would mean this
    // method, which takes no arguments.
    const Margens m = ::CalculaMargens(moedaProduto(fedtVlPrecoBruto), moedaProduto(fedtVlVenda));
    fedtMarkup->setValor(m.markup);
    fedtMargem->setValor(m.margem.toDouble());
    fedtPrcMargem->setValor(m.prcMargem);
}

// Finds the edits by their base type among all descendants of the lens box, so a numeric edit
// added to that box later is cleared without changes here.
void TfrmCadProduto::LimpaLente() {
    for (TNumericEdtBase* e : gbLente->findChildren<TNumericEdtBase*>()) e->Clear();
}

// A new group invalidates the ranges typed for the old one, so they are cleared at once. The box
// then opens only while inserting or editing a product of the lens group.
void TfrmCadProduto::cmbGrupoChange() {
    LimpaLente();
    gbLente->setEnabled((Op == TOperacao::i || Op == TOperacao::u) &&
                        TGeral::ChaveComboBox(cmbGrupo) == GrupoLente);
}

// Browsing shows everything read-only; inserting and editing open the fields
// (the code only on insert). The supplier list acts whatever the operation.
void TfrmCadProduto::AjustaEdicao() {
    const bool editando = Op == TOperacao::i || Op == TOperacao::u;
    // findChildren also goes down into the tab pages and the lens box, so the edits on all of them
    // are covered, including the numeric ones that derive from QLineEdit.
    for (QLineEdit* e : tbsDados->findChildren<QLineEdit*>()) {
        // An edit whose parent is a combo is part of that combo and follows its enabled state, set
        // below.
        if (qobject_cast<QComboBox*>(e->parentWidget())) continue;
        e->setReadOnly(!editando || m_somenteLeitura.contains(e));
    }
    // Only children of the data page are searched; the status filter belongs to the search panel
    // and is not affected.
    for (QComboBox* c : tbsDados->findChildren<QComboBox*>()) c->setEnabled(editando);
    for (QCheckBox* c : tbsDados->findChildren<QCheckBox*>()) c->setEnabled(editando);
    for (QToolButton* b : {btnGrupo, btnMarca, btnModelo, btnFabricante, btnMaterial})
        b->setEnabled(editando);
    // Same condition as in cmbGrupoChange, but without clearing, so the ranges that SetFields has
    // just loaded remain.
    gbLente->setEnabled(editando && TGeral::ChaveComboBox(cmbGrupo) == GrupoLente);

    const bool codigoEditavel = Op == TOperacao::i;
    // Overrides what the loop above did to this edit: the code can be typed during an insert but
    // not during an update, which does not send it to the procedure either.
    EdtCdProduto->setReadOnly(!codigoEditavel);
    EdtCdProduto->setFocusPolicy(codigoEditavel ? Qt::StrongFocus : Qt::NoFocus);
    QPalette p = EdtCdProduto->palette();
    // The button colour makes the locked code look like part of the form, and white marks it as
    // open for typing.
    p.setColor(QPalette::Base,
               codigoEditavel ? QColor(Qt::white) : palette().color(QPalette::Button));
    EdtCdProduto->setPalette(p);
    tlbFornecedor->setEnabled(lsvFornecedor->topLevelItemCount() > 0);
}

void TfrmCadProduto::tbsDadosShow() {
    tbsDados->setEnabled(true);
    if (Op == TOperacao::i) {
        // Limpa empties the form's inputs, so the list filter is remembered and put back; the
        // user's filter is not part of the new product.
        const int filtro = cmbStatusFiltro->currentIndex();
        Limpa();
        cmbStatusFiltro->setCurrentIndex(filtro);
        // Must precede MontaTributacao, which would otherwise show the purchase taxes of the
        // product that was selected before the insert.
        ChaveID = 0;
        lsvFornecedor->clear();
        // A new product starts with the status of key 1, the same value that the list filter uses
        // for its second entry.
        TGeral::LocalizaItemComboBox(cmbStatus, 1);
        // Even a new product gets figures here: the sale rate comes from the shop, while the
        // purchase part finds no row to read and goes to 0.
        MontaTributacao();
        CalculaMargens();
    } else if (TemRegistros()) {
        SetFields();
    }
    PGCTributos->setCurrentWidget(tbsTributacao);
    // SetFields already does this for an existing row, but an insert or an empty list does not
    // pass through it, and the fields would keep the state of the previous operation.
    AjustaEdicao();
    if (Op == TOperacao::i || Op == TOperacao::u) Foco();
}

// Starts at the description rather than the code: the code is locked outside an insert, and even
// there tbtGravaClick accepts it empty.
void TfrmCadProduto::Foco() {
    EdtDescricao->setFocus();
    EdtDescricao->selectAll();
}

void TfrmCadProduto::tbtCancelaClick() {
    // The base class goes first because it ends the operation, and AjustaEdicao below decides by
    // Op.
    TfrmCad_SP::tbtCancelaClick();
    tbsDados->setEnabled(true);
    // Reloading the current row discards what was typed. With an empty list there is no row to
    // read, so this is skipped.
    if (TemRegistros()) SetFields();
    PGCTributos->setCurrentWidget(tbsTributacao);
    AjustaEdicao();
}

void TfrmCadProduto::AjustaAbasAposGravar() {
    tbsDados->setEnabled(true);
    PGCTributos->setCurrentWidget(tbsTributacao);
    AjustaEdicao();
}

// ---------------------------------------------------------------- saving

void TfrmCadProduto::parametros(db::StoredProc& sp) {
    // Returns a reference to the parameter's value, so the lines below can assign to it directly.
    // This method covers what insert and update share; the key, and the code on an insert, are set
    // by the callers.
    auto p = [&sp](const char* nome) -> QVariant& {
        return sp.ParamByName(QLatin1String(nome)).Value;
    };
    p("@idOrigemMercadoria") = TGeral::ChaveComboBox(cmbOrigem);
    p("@idSituacaoTributaria") = TGeral::ChaveComboBox(cmbSituacao);
    p("@idStatus") = TGeral::ChaveComboBox(cmbStatus);
    p("@idGrupo") = TGeral::ChaveComboBox(cmbGrupo);
    p("@idMarca") = TGeral::ChaveComboBox(cmbMarca);
    p("@idModelo") = TGeral::ChaveComboBox(cmbModelo);
    p("@idFabricante") = TGeral::ChaveComboBox(cmbFabricante);
    p("@idMaterial") = TGeral::ChaveComboBox(cmbMaterial);
    p("@vlVenda") = moedaProduto(fedtVlVenda).toVariant();
    p("@vlCusto") = moedaProduto(fedtVlPrecoBruto).toVariant();
    // These two costs go through RetornaNulo, as do the NCM and CEST texts below, while the sale
    // and gross prices are sent as they are.
    p("@vlCustoNota") = TGeral::RetornaNulo(moedaProduto(fedtVlCustoNota));
    p("@vlCustoMarkUp") = TGeral::RetornaNulo(moedaProduto(edtMarkup));
    p("@flSemContagem") = chkSemContagem->isChecked();
    p("@cdReferencia") = EdtReferencia->text().trimmed();
    p("@dsProduto") = EdtDescricao->text().trimmed();
    p("@NCM") = TGeral::RetornaNulo(edtcdNCM->text());
    p("@CEST") = TGeral::RetornaNulo(edtCEST->text());
    p("@sgUnidade") = cmbUnidade->currentText().trimmed();

    // Lens ranges belong to the lens group; any other group stores none,
    // whatever was typed before the group changed.
    const bool lente = TGeral::ChaveComboBox(cmbGrupo) == GrupoLente;
    // Outside the lens group each value becomes an invalid QVariant, which is sent as null. With
    // the lens group it passes unchanged, so a 0 in a range is stored as 0.
    auto valor = [lente](QVariant v) { return lente ? v : QVariant(); };
    p("@nnDiametroMin") = valor(iedtDiametroMin->Valor());
    p("@nnDiametroMax") = valor(iedtDiametroMax->Valor());
    // Unlike the range limits, a 0 here means not informed and is sent as null even for a lens;
    // nnIR below is treated the same way.
    p("@nnAbbe") = valor(iedtAbbe->Valor() > 0 ? QVariant(iedtAbbe->Valor()) : QVariant());
    p("@nnAlturaMin") = valor(iedtAlturaMin->Valor());
    p("@nnAlturaMax") = valor(iedtAlturaMax->Valor());
    p("@nnEsfericoMin") = valor(dedtEsfericoMin->Valor());
    p("@nnEsfericoMax") = valor(dedtEsfericoMax->Valor());
    p("@nnCilindricoMin") = valor(dedtCilindricoMin->Valor());
    p("@nnCilindricoMax") = valor(dedtCilindricoMax->Valor());
    p("@nnAdicaoMin") = valor(dedtAdicaoMin->Valor());
    p("@nnAdicaoMax") = valor(dedtAdicaoMax->Valor());
    p("@nnIR") = valor(dedtIR->Valor() != 0 ? QVariant(dedtIR->Valor()) : QVariant());
}

void TfrmCadProduto::SetInsert() {
    // Goes in empty and comes back with the key of the new product, which SetKey reads.
    SPI.ParamByName(QStringLiteral("@idProduto")).Value = QVariant();
    SPI.ParamByName(QStringLiteral("@cdProduto")).Value = EdtCdProduto->text().trimmed();
    parametros(SPI);
}

void TfrmCadProduto::SetUpdate() {
    // The key selects the row to change. The code is not sent, in keeping with AjustaEdicao, which
    // locks it during an update.
    SPU.ParamByName(QStringLiteral("@idProduto")).Value = ChaveID;
    parametros(SPU);
}

void TfrmCadProduto::SetDelete() { SPD.ParamByName(QStringLiteral("@idProduto")).Value = ChaveID; }

// Uses the output of the insert procedure. The code is read back as well, because it may have been
// left empty, and the field should show what the procedure returned.
void TfrmCadProduto::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idProduto")).Value.toInt();
    EdtCdProduto->setText(SPI.ParamByName(QStringLiteral("@cdProduto")).Value.toString());
}

// Common ending of a failed check: shows the message and leaves the cursor in the field concerned.
// It returns nothing, so callers can leave their own void method with a single return statement.
void TfrmCadProduto::Recusa(const QString& mensagem, QWidget* campo, QWidget* aba) {
    // The tab comes first, because a field on a hidden page cannot take the focus visibly.
    if (aba) PGCTributos->setCurrentWidget(aba);
    Local->MSG_OK(mensagem);
    campo->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(campo)) e->selectAll();
}

void TfrmCadProduto::tbtGravaClick() {
    const bool inserindo = Op == TOperacao::i;
    // Tells whether some product already has this value in the given column. The value goes in as
    // a parameter; only the column name is joined into the text, and a query without a result
    // counts as 0.
    auto existe = [](const char* coluna, const QString& valor) {
        // Column names are this form's own constants.
        return Local->Volte(QStringLiteral("SELECT COUNT(*) AS qt FROM tbgProduto WHERE %1 = :v")
                                    .arg(QLatin1String(coluna)),
                            QStringLiteral("qt"), {{QStringLiteral("v"), valor}}, 0)
                       .toInt() > 0;
    };
    const QString codigo = EdtCdProduto->text().trimmed();
    // An empty code is let through on an insert. On an update the check would find the product
    // itself, and the code is locked anyway.
    if (inserindo && !codigo.isEmpty() && existe("cdProduto", codigo))
        return Recusa(QStringLiteral("O código informado já foi associado a outro produto!"),
                      EdtCdProduto);
    if (EdtDescricao->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Preencha o Campo 'Descrição'!"), EdtDescricao);
    const QString referencia = EdtReferencia->text().trimmed();
    if (referencia.isEmpty())
        return Recusa(QStringLiteral("Preencha o Campo 'Referência'!"), EdtReferencia);
    // Checked only on an insert, since during an update the count would include the product being
    // edited.
    if (inserindo && existe("cdReferencia", referencia))
        return Recusa(QStringLiteral("A referência informada já foi associada a outro produto!"),
                      EdtReferencia);
    const struct {
        QComboBox* cmb;
        const char* mensagem;
    } classificacoes[] = {{cmbGrupo, "Selecione o 'Grupo'!"},
                          {cmbMarca, "Selecione a 'Marca'!"},
                          {cmbMaterial, "Selecione o 'Material'!"},
                          {cmbModelo, "Selecione o 'Modelo'!"},
                          {cmbFabricante, "Selecione o 'Fabricante'!"}};
    // Index 0 is the placeholder and -1 means no selection, so both count as not chosen. The first
    // missing one stops the save, in the order of the table.
    for (const auto& c : classificacoes)
        if (c.cmb->currentIndex() <= 0) return Recusa(QString::fromUtf8(c.mensagem), c.cmb);
    if (edtcdNCM->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Preencha o Campo 'NCM'!"), edtcdNCM, tbsTributacao);
    if (cmbSituacao->currentIndex() <= 0)
        return Recusa(QStringLiteral("Selecione a situação tributária da mercadoria!"), cmbSituacao,
                      tbsTributacao);
    if (cmbOrigem->currentIndex() <= 0)
        return Recusa(QStringLiteral("Selecione a origem da mercadoria!"), cmbOrigem,
                      tbsTributacao);
    // Compared as Currency rather than double. The price is on another tab, so Recusa is given the
    // page to open first.
    if (moedaProduto(fedtVlVenda) == Currency())
        return Recusa(QStringLiteral("Preencha o Campo 'Valor de Venda'!"), fedtVlVenda,
                      tbsValores);

    // Reached only when all the checks above have passed; each failed one has already returned,
    // leaving the operation open for correction.
    TfrmCad_SP::tbtGravaClick();
    PGCTributos->setCurrentWidget(tbsTributacao);
    AjustaEdicao();
}

// --------------------------------------------------------------- keys

void TfrmCadProduto::FormKeyDown(QKeyEvent* e) {
    // Handles Enter for a few controls and leaves any other key or control alone. It steps through
    // the tabs: status to NCM, NCM or CEST to the gross price, and the sale price to saving.
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return;
    QWidget* w = focusWidget();
    if (w == cmbStatus) {
        // The page is shown before its field gets the focus, as the field may be on a hidden tab
        // until then.
        PGCTributos->setCurrentWidget(tbsTributacao);
        edtcdNCM->setFocus();
        e->accept();
    } else if (w == edtcdNCM || w == edtCEST) {
        PGCTributos->setCurrentWidget(tbsValores);
        fedtVlPrecoBruto->setFocus();
        e->accept();
    } else if (w == fedtVlVenda) {
        // Accepted before the button test, so Enter in this field is consumed even when saving is
        // not possible.
        e->accept();
        // The button's state decides whether saving is allowed now. Without this test, Enter would
        // run the save while the form is only being browsed.
        if (tbtGrava->isEnabled()) tbtGravaClick();
    }
}

// ------------------------------------------------------------ toolbar extras

void TfrmCadProduto::tbtHistoricoClick() {
    // During an insert the list still stands on some other product, so its key is not used; 0
    // stands for no product and leads to the message below.
    const int id = Op != TOperacao::i && TemRegistros()
                           ? QRY->FieldByName(QStringLiteral("idProduto")).AsInteger()
                           : 0;
    if (id == 0) {
        Local->MSG_OK(QStringLiteral("Selecione um produto"));
        return;
    }
    TfrmHistoricoProduto h(this);
    h.idProduto = QString::number(id);
    Local->ShowModal(h);
}

void TfrmCadProduto::tbtExcluiFornecedorClick() {
    QTreeWidgetItem* item = lsvFornecedor->currentItem();
    if (!item) return;
    if (Local->MSG_SIM_NAO(
                QStringLiteral("Tem certeza que deseja remover o fornecedor da lista ?")) != mrYes)
        return;
    SPDtbgProdutoFornecedor.Parameters.Clear();
    // The link is identified by three values together: supplier, the supplier's code for the
    // product, and the product. The first two come from the list row, the third from ChaveID.
    SPDtbgProdutoFornecedor.ParamByName(QStringLiteral("@idFornecedor")).Value =
            item->data(0, Qt::UserRole);
    SPDtbgProdutoFornecedor.ParamByName(QStringLiteral("@cdProdutoFornecedor")).Value =
            item->text(0);
    SPDtbgProdutoFornecedor.ParamByName(QStringLiteral("@idProduto")).Value = ChaveID;
    SPDtbgProdutoFornecedor.ExecProc();
    // Reads the list again instead of deleting the item, so the display matches the database and
    // the toolbar is disabled once the last supplier is gone.
    MontaFornecedores();
}

void TfrmCadProduto::tbtRemoveFornecedoresClick() {
    if (lsvFornecedor->topLevelItemCount() == 0) return;
    if (Local->MSG_SIM_NAO(
                QStringLiteral("Tem certeza que deseja limpar a lista de fornecedores ?")) != mrYes)
        return;
    {
        // The removals form one unit: Commit comes after the last one, so an exception on the way
        // skips it. The inner block ends the guard before the list is read again.
        db::TransactionGuard tx(DM->ADOConnection1);
        // The loop only reads the list and removes nothing from it, so the indexes stay valid
        // until the reload.
        for (int i = 0; i < lsvFornecedor->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = lsvFornecedor->topLevelItem(i);
            SPDtbgProdutoFornecedor.Parameters.Clear();
            SPDtbgProdutoFornecedor.ParamByName(QStringLiteral("@idFornecedor")).Value =
                    item->data(0, Qt::UserRole);
            SPDtbgProdutoFornecedor.ParamByName(QStringLiteral("@cdProdutoFornecedor")).Value =
                    item->text(0);
            SPDtbgProdutoFornecedor.ParamByName(QStringLiteral("@idProduto")).Value = ChaveID;
            SPDtbgProdutoFornecedor.ExecProc();
        }
        tx.Commit();
    }
    MontaFornecedores();
}
