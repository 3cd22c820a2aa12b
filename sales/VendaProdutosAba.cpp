/*
 * Runs the product entry and the product list of one sale. A code or the lookup dialog yields a
 * product, AdicionaProduto copies it into the entry fields and P keeps it, and tbtConfirmaClick
 * checks the fields and has gravaLinha write the line. ProdutosVenda holds the lines in memory
 * under their database keys, and each row of lsvProdutos carries the same key, which is how the
 * change and removal handlers get from the selection to the line. After a change the totals are
 * worked out again from ProdutosVenda and handed to the sale's header, or Monta reads everything
 * back from the database.
 */
#include "VendaProdutosAba.h"
#include "LinhaVenda.h"
#include "VendaCabecalho.h"
#include "ufrmAlteraValorProdutoVenda.h"
#include "ufrmLocalizaProduto.h"
#include "core/CamposCadastro.h"
#include "core/CodigoBarras.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmMensagemJustificativa.h"
#include "core/ufrmSimples.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/PercentualValor.h"
#include "platform/ui/TButtonedEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace linhavenda;
using namespace Qt::StringLiterals;

namespace {

// The name is read as Latin-1, so it must stay plain ASCII. The parent owns the field, here and in
// numero below.
QLineEdit* somenteLeitura(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    return e;
}

template <typename T>
T* numero(QWidget* pai, const char* nome) {
    auto* e = new T(pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

// An empty style sheet drops the red again and gives the widget back its inherited look.
void cor(QWidget* w, bool vermelho) { w->setStyleSheet(vermelho ? u"color: red;"_s : QString()); }

// Rounds the field to the cent before any arithmetic: 33.333 with quantity 3 becomes 33.33 and
// then 99.99. The discount checks and the written line both start from this value, so they agree.
Currency dinheiro(const TFloatEdt* e) { return Currency::fromDouble(e->Valor()).roundedToCents(); }

// Tells the user and then puts the focus on the field to correct. It returns void so that a void
// handler can refuse and leave in one return statement.
void recusaEntrada(const QString& texto, QWidget* foco, bool erro = false) {
    Local->MSG_OK(texto, erro);
    foco->setFocus();
}

} // namespace

// The order matters: montaTela creates the widgets, whose pointers hold nothing usable before it,
// liga connects them, and VerificaBotoes sets their first enabled state.
TVendaProdutosAba::TVendaProdutosAba(TVendaCabecalho& venda, QWidget* parent)
    : QWidget(parent), m_venda(venda) {
    setObjectName(u"tbsProduto"_s);
    montaTela();
    liga();
    VerificaBotoes();
}

void TVendaProdutosAba::montaTela() {
    auto* lay = new QVBoxLayout(this);
    auto* barra = new QToolBar(this);
    barra->setObjectName(u"tlbProdutos"_s);
    auto botao = [barra](const char* nome, const QString& texto) {
        return NovoBotaoBarra(barra, nome, texto);
    };
    tbtConfirma = botao("tbtConfirma", u" &Confirma"_s);
    tbtLimpar = botao("tbtLimpar", u" &Limpar Dados"_s);
    tbtExcluirProduto = botao("tbtExcluirProduto", u" &Excluir"_s);
    tbtRemoverTodos = botao("tbtRemoverTodos", u" &Remover Todos"_s);
    tbtAlterarValores = botao("tbtAlterarValores", u"Alterar Valores"_s);
    tbtAlterarProduto = botao("tbtAlterarProduto", u"Alterar Produto"_s);
    lay->addWidget(barra);

    auto* campos = new QGridLayout;
    bedtcdProduto = new TButtonedEdit(this);
    bedtcdProduto->setNome(u"bedtcdProduto"_s);
    bedtcdProduto->setReadOnly(false);
    // Enter in this field starts the search, so the form's usual step to the next field is turned
    // off; bedtcdProdutoEnter makes that step itself when the code is already confirmed.
    bedtcdProduto->setProperty("EnterAsTab", false);
    SomenteDigitos(bedtcdProduto);
    edtDescricao = somenteLeitura(this, "edtDescricao");
    edtReferencia = somenteLeitura(this, "edtReferencia");
    edtMarca = somenteLeitura(this, "edtMarca");
    edtModelo = somenteLeitura(this, "edtModelo");
    fedtValor = numero<TFloatEdt>(this, "fedtValor");
    iedtQtd = numero<TIntegerEdt>(this, "iedtQtd");
    int coluna = 0;
    // Puts a label in row 0 and its field in row 1, then moves on by the field's width. The code
    // takes column 0, the description columns 1 to 3, so the reference lands in column 4. The
    // order of the calls below is therefore the order on screen.
    auto campo = [&](const QString& rotulo, QWidget* w, int largura = 1) {
        campos->addWidget(new QLabel(rotulo, this), 0, coluna);
        campos->addWidget(w, 1, coluna, 1, largura);
        coluna += largura;
    };
    campo(u"Código de Barras"_s, bedtcdProduto);
    campo(u"Descrição"_s, edtDescricao, 3);
    campo(u"Referência"_s, edtReferencia);
    campo(u"Marca"_s, edtMarca);
    campo(u"Modelo"_s, edtModelo);
    campo(u"Valor(Un.)"_s, fedtValor);
    campo(u"Quantidade"_s, iedtQtd);
    lay->addLayout(campos);

    auto* linha = new QHBoxLayout;
    auto* grpDesconto = new QGroupBox(u"Desconto"_s, this);
    grpDesconto->setObjectName(u"grpDesconto"_s);
    auto* d = new QHBoxLayout(grpDesconto);
    fedtDesconto = numero<TFloatEdt>(grpDesconto, "fedtDesconto");
    fedtPorcentagem = numero<TFloatEdt>(grpDesconto, "fedtPorcentagem");
    d->addWidget(new QLabel(u"Desconto"_s, grpDesconto));
    d->addWidget(fedtDesconto);
    d->addWidget(new QLabel(u"Porcentagem"_s, grpDesconto));
    d->addWidget(fedtPorcentagem);
    d->addWidget(new QLabel(u"%"_s, grpDesconto));
    linha->addWidget(grpDesconto);
    linha->addWidget(
            new QLabel(
                    u"Forma de Pagamento FINANCEIRA\nO Desconto Aplicado não pode Passar do valor de Tabela"_s,
                    this),
            1);
    fedtProdutos = numero<TFloatEdt>(this, "fedtProdutos");
    fedtTotalDesc = numero<TFloatEdt>(this, "fedtTotalDesc");
    fedtTotalAPagar = numero<TFloatEdt>(this, "fedtTotalAPagar");
    for (auto [rotulo, e] : {std::pair{"PRODUTOS", fedtProdutos},
                             {"DESCONTO", fedtTotalDesc},
                             {"TOTAL", fedtTotalAPagar}}) {
        auto* v = new QVBoxLayout;
        v->addWidget(new QLabel(QLatin1String(rotulo), this));
        // The three totals are for display; AlteraDetalhamento fills them and nothing is typed
        // here.
        e->setEnabled(false);
        v->addWidget(e);
        linha->addLayout(v);
    }
    lay->addLayout(linha);

    lsvProdutos = new QTreeWidget(this);
    lsvProdutos->setObjectName(u"lsvProdutos"_s);
    lsvProdutos->setRootIsDecorated(false);
    lsvProdutos->setHeaderLabels({u"Código"_s, u"Referência"_s, u"Produto"_s, u"Quantidade"_s,
                                  u"Valor (Un.)"_s, u"Desconto (Tot.)"_s});
    // The product's description takes what the other columns leave.
    lsvProdutos->header()->setStretchLastSection(false);
    lsvProdutos->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 2 is "Produto" in the labels above; moving the columns means changing this index, and
    // the order of the texts in mostraLinha too.
    lsvProdutos->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    lay->addWidget(lsvProdutos, 1);
}

void TVendaProdutosAba::liga() {
    TfrmSimples& f = m_venda.Form();
    f.Liga(bedtcdProduto, &QLineEdit::returnPressed, [this] { bedtcdProdutoEnter(); });
    f.Liga(bedtcdProduto, &TButtonedEdit::RightButtonClick,
           [this] { bedtcdProdutoRightButtonClick(); });
    f.Liga(tbtConfirma, &QToolButton::clicked, [this] { tbtConfirmaClick(); });
    f.Liga(tbtLimpar, &QToolButton::clicked, [this] { LimpaCampos(); });
    f.Liga(tbtExcluirProduto, &QToolButton::clicked, [this] { tbtExcluirProdutoClick(); });
    f.Liga(tbtRemoverTodos, &QToolButton::clicked, [this] { tbtRemoverTodosClick(); });
    f.Liga(tbtAlterarProduto, &QToolButton::clicked, [this] { tbtAlterarProdutoClick(); });
    f.Liga(tbtAlterarValores, &QToolButton::clicked, [this] { tbtAlterarValoresClick(); });
    // Excluir and the two Alterar buttons depend on the selected row, so each change of selection
    // has to set them again.
    connect(lsvProdutos, &QTreeWidget::itemSelectionChanged, this, [this] { VerificaBotoes(); });
    // The percentage follows the discount; a percentage typed sets the discount
    // however it is confirmed (made before the Enter handlers below).
    parDesconto = new TPercentualValor(
            fedtDesconto, fedtPorcentagem,
            [this] { return dinheiro(fedtValor) * static_cast<int64_t>(iedtQtd->Valor()); }, this);
    // Compares the discount with unit value times quantity: at 2 x 10.00, a discount of 20.00
    // stands and 20.01 is put back to zero. While value or quantity is zero there is nothing to
    // compare with, so the discount is left alone until the line is confirmed. The fields are
    // reset before the message, and a zero discount cannot meet the condition again.
    connect(fedtDesconto, &TFloatEdt::OnChange, this, [this] {
        const Currency bruto = dinheiro(fedtValor) * static_cast<int64_t>(iedtQtd->Valor());
        if (dinheiro(fedtDesconto) > bruto && bruto > Currency()) {
            fedtDesconto->setValor(0);
            fedtPorcentagem->setValor(0);
            Local->MSG_OK(u"O valor do desconto não pode ser superior ao do produto!"_s);
        }
    });
    for (QLineEdit* e :
         {static_cast<QLineEdit*>(fedtDesconto), static_cast<QLineEdit*>(fedtPorcentagem)}) {
        // Enter in either discount field confirms the line instead of moving on. This path does
        // not go through the Confirma button, so it works even while that button is disabled;
        // tbtConfirmaClick has to check P for itself.
        e->setProperty("EnterAsTab", false);
        f.Liga(e, &QLineEdit::returnPressed, [this] { tbtConfirmaClick(); });
    }
    // Against the product picked in the lookup: more units than it has, less than its table price.
    auto cores = [this] {
        // Stock is compared only for a product that is counted and limited; the price comparison
        // below applies to any product. The red is a hint only, the refusals come in
        // tbtConfirmaClick.
        const bool lookup = P.has_value() && !P->flEstoqueIlimitado && !P->flSemContagem;
        cor(iedtQtd, lookup && iedtQtd->Valor() != 0 && iedtQtd->Valor() > P->qtAtual);
        cor(fedtValor,
            P.has_value() && fedtValor->Valor() != 0 && fedtValor->Valor() < P->vlTabela);
    };
    connect(iedtQtd, &TIntegerEdt::OnChange, this, cores);
    connect(fedtValor, &TFloatEdt::OnChange, this, cores);
}

void TVendaProdutosAba::AoMostrar() {
    // prJustificaDesconto starts at 0, and 0 means that no reason is asked, so this has to run
    // before lines are confirmed. A missing parameter also gives 0.
    prJustificaDesconto = Local->Volte(u"SELECT vlReal FROM tbgParametro WHERE idParametro = 52"_s,
                                       u"vlReal"_s, {}, 0)
                                  .toDouble();
    VerificaBotoes();
}

// Sets the enabled state from the sale's state, P and the list, so it has to be called after any
// of them changes.
void TVendaProdutosAba::VerificaBotoes() {
    const bool venda = m_venda.Navegando();
    // A tree can have a current item with nothing selected, so both are tested before the buttons
    // that act on a row are enabled.
    const bool selecionado = venda && lsvProdutos->currentItem() != nullptr &&
                             !lsvProdutos->selectedItems().isEmpty();
    for (QWidget* w : {static_cast<QWidget*>(bedtcdProduto), static_cast<QWidget*>(fedtValor),
                       static_cast<QWidget*>(iedtQtd), static_cast<QWidget*>(fedtDesconto),
                       static_cast<QWidget*>(fedtPorcentagem), static_cast<QWidget*>(tbtLimpar)})
        w->setEnabled(venda);
    tbtConfirma->setEnabled(venda && P.has_value());
    tbtExcluirProduto->setEnabled(selecionado);
    tbtRemoverTodos->setEnabled(venda && lsvProdutos->topLevelItemCount() > 0);
    tbtAlterarValores->setEnabled(selecionado && Local->PossuiOperacao(OpAlterarValores));
    tbtAlterarProduto->setEnabled(selecionado && Local->PossuiOperacao(OpAlterarProduto));
}

// ----------------------------------------------------------------- showing

void TVendaProdutosAba::Monta() {
    // Rows, entry fields and ProdutosVenda are all replaced, so references into ProdutosVenda and
    // row pointers taken before this call must not be used after it.
    lsvProdutos->clear();
    LimpaCampos();
    ProdutosVenda = vendas::LeProdutos(m_venda.idVenda());
    for (auto it = ProdutosVenda.cbegin(); it != ProdutosVenda.cend(); ++it)
        mostraLinha(it.key(), it.value());
    // Comes after the rows are in place because the count handed to the header is taken from the
    // list.
    AlteraDetalhamento();
    VerificaBotoes();
}

void TVendaProdutosAba::mostraLinha(int idVendaProduto, const vendas::LinhaProduto& l) {
    auto* item = new QTreeWidgetItem(lsvProdutos, {l.produto.cdProduto, l.produto.cdReferencia,
                                                   l.produto.dsProduto, QString::number(l.qtVenda),
                                                   Numero(l.vlVenda.toDouble()),
                                                   Numero(l.vlDesconto.toDouble())});
    // The key travels hidden in column 0; linhaSelecionada reads it back from the same column and
    // role.
    item->setData(0, Qt::UserRole, idVendaProduto);
}

// Needs ProdutosVenda and the list to be in step already: the amounts come from the first and the
// number of lines from the second.
void TVendaProdutosAba::AlteraDetalhamento() {
    Valor = vendas::ValorBruto(ProdutosVenda);
    Desconto = vendas::Descontos(ProdutosVenda);
    fedtProdutos->setValor(Valor.toDouble());
    fedtTotalDesc->setValor(Desconto.toDouble());
    fedtTotalAPagar->setValor((Valor - Desconto).toDouble());
    m_venda.setTotais(Valor, Desconto, lsvProdutos->topLevelItemCount());
}

void TVendaProdutosAba::LimpaCampos() {
    // P goes first, so that the change handlers of the fields emptied below find no product to
    // compare with. The lines already in the sale are not touched.
    P.reset();
    for (QLineEdit* e :
         {static_cast<QLineEdit*>(bedtcdProduto), edtDescricao, edtReferencia, edtMarca, edtModelo})
        e->clear();
    for (TFloatEdt* e : {fedtValor, fedtDesconto, fedtPorcentagem}) e->setValor(0);
    iedtQtd->setValor(0);
    cor(iedtQtd, false);
    cor(fedtValor, false);
    VerificaBotoes();
}

// ------------------------------------------------------------ the product

// The sale's own shop: the user's current shop is not touched.
std::optional<TProduto> TVendaProdutosAba::BuscaCodigoBarras(const QString& codigo) {
    db::Query q(DM->ADOConnection1);
    // Only products with status 1 in the given shop are found. If several share the code, the one
    // with the lowest idProdutoLoja wins, through the ordering and the limit of one row; the limit
    // is added at the end in the form the database dialect wants.
    q.SQL.setText(
            u"SELECT idProdutoLoja, idProduto, dsProduto, qtAtual, cdProduto, cdReferencia, "
            u"nmMarca, nmModelo, nmFabricante, "
            "vlVenda, flSemContagem, flValorTabela, idGrupo FROM vwProduto "
            "WHERE idStatus = 1 AND cdProduto = :codigo AND idLoja = :loja ORDER BY idProdutoLoja"_s +
            db::Dialect::limit(1));
    // The typed text goes through the normalisation first, so what is searched may differ from
    // what the field shows.
    q.ParamByName(u"codigo"_s).Value = NormalizaCodigoBarras(codigo);
    q.ParamByName(u"loja"_s).Value = vendas::LojaGravada(m_venda.idVenda());
    Local->AbreConexao(q);
    // The user is told here, so a caller that gets nothing back need not show a message of its
    // own.
    if (q.IsEmpty()) {
        Local->MSG_OK(u"Nenhum produto com esse código foi encontrado!"_s);
        return std::nullopt;
    }
    auto campo = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
    TProduto p;
    p.idProdutoLoja = campo("idProdutoLoja").AsInteger();
    p.idProduto = campo("idProduto").AsInteger();
    p.dsProduto = campo("dsProduto").AsString().trimmed();
    p.qtAtual = campo("qtAtual").AsInteger();
    // The code is trimmed because AdicionaProduto writes it into the field and bedtcdProdutoEnter
    // later compares that text with P exactly.
    p.cdProduto = campo("cdProduto").AsString().trimmed();
    p.cdReferencia = campo("cdReferencia").AsString().trimmed();
    p.nmMarca = campo("nmMarca").AsString().trimmed();
    p.nmModelo = campo("nmModelo").AsString().trimmed();
    p.nmFabricante = campo("nmFabricante").AsString().trimmed();
    p.vlTabela = campo("vlVenda").AsFloat();
    p.flSemContagem = campo("flSemContagem").AsBoolean();
    p.flValorTabela = campo("flValorTabela").AsBoolean();
    p.idGrupo = campo("idGrupo").AsInteger();
    return p;
}

std::optional<TProduto> TVendaProdutosAba::AdicionaProduto(int idProdutoLoja,
                                                           const TProduto& produto) {
    // A shop product may appear on one line only. A duplicate returns nothing before any field is
    // written; both callers store that result in P, which leaves Confirma disabled.
    for (const vendas::LinhaProduto& l : std::as_const(ProdutosVenda))
        if (l.produto.idProdutoLoja == idProdutoLoja) {
            Local->MSG_OK(u"Produto já adicionado!"_s);
            return std::nullopt;
        }
    // The caller's product stays as it is. The copy is what becomes P, with its tax rate and gross
    // value starting at zero.
    TProduto copia = produto;
    copia.aliqICMS = 0;
    copia.vlBruto = 0;
    bedtcdProduto->setText(copia.cdProduto);
    edtDescricao->setText(copia.dsProduto);
    edtReferencia->setText(copia.cdReferencia);
    edtMarca->setText(copia.nmMarca);
    edtModelo->setText(copia.nmModelo);
    fedtValor->setValor(copia.vlTabela);
    fedtDesconto->setValor(0);
    fedtPorcentagem->setValor(0);
    // A new product starts with one unit at table price and no discount, replacing whatever was
    // typed for the previous one.
    iedtQtd->setValor(1);
    return copia;
}

void TVendaProdutosAba::bedtcdProdutoEnter() {
    // The code of the product just found is confirmed: Enter goes on to its
    // values, as it does from every field, instead of looking it up again.
    if (P && bedtcdProduto->text() == P->cdProduto) return EnterAsTab::avanca(bedtcdProduto);
    const QString codigo = bedtcdProduto->text();
    // Drops the earlier product before searching, so a failed search cannot leave it behind to be
    // confirmed under the new code.
    P.reset();
    if (const std::optional<TProduto> p = BuscaCodigoBarras(codigo)) {
        P = AdicionaProduto(p->idProdutoLoja, *p);
    } else {
        // The typed code stays in its field so that the user can correct it.
        for (QLineEdit* e : {edtDescricao, edtReferencia, edtMarca, edtModelo}) e->clear();
        fedtValor->setValor(0);
        fedtDesconto->setValor(0);
        fedtPorcentagem->setValor(0);
    }
    VerificaBotoes();
}

void TVendaProdutosAba::bedtcdProdutoRightButtonClick() {
    TfrmLocalizaProduto f(&m_venda.Form());
    // The lookup is limited to the shop recorded for the sale, the same one BuscaCodigoBarras
    // uses.
    f.idLoja = vendas::LojaGravada(m_venda.idVenda());
    // Cancelling the dialog keeps the product being entered. Accepting replaces P, with nothing if
    // the chosen product is already in the sale.
    if (Local->ShowModal(f) == mrOk) P = AdicionaProduto(f.idProdutoLoja, f.Produto);
    VerificaBotoes();
}

// ------------------------------------------------------------ a new line

bool TVendaProdutosAba::recusaPorDocumentos(bool correcaoLibera, const QString& textoCupom) {
    // A correction lifts both tests below, but only for callers that allow it. Invoices are tested
    // before the coupon, so with both present the user reads the invoice message. True means
    // refused and already told, and the caller just leaves.
    const bool liberado = correcaoLibera && m_venda.Correcao();
    const int idVenda = m_venda.idVenda();
    if (!liberado && vendas::TemFaturas(idVenda)) {
        Local->MSG_OK(u"Venda Com Faturas Já Geradas!"_s, true);
        return true;
    }
    if (!liberado && !vendas::UltimoCupom(idVenda).isEmpty()) {
        Local->MSG_OK(textoCupom, true);
        return true;
    }
    return false;
}

void TVendaProdutosAba::tbtConfirmaClick() {
    // Must come before the discount is read below: a percentage typed and confirmed with Enter may
    // not have reached the discount field yet.
    parDesconto->Confirma();
    const int idVenda = m_venda.idVenda();
    if (!m_venda.Correcao() && vendas::TemFaturas(idVenda) &&
        !vendas::UltimoCupom(idVenda).isEmpty()) {
        Local->MSG_OK(u"Venda Com Faturas Já Geradas!"_s, true);
        return;
    }
    // Everything below reads through P, which is empty when the Enter key brings the user here
    // without a product.
    if (bedtcdProduto->text().trimmed().isEmpty() || !P)
        return recusaEntrada(u"Informe o produto."_s, bedtcdProduto);
    if (P->idProdutoLoja <= 0)
        return recusaEntrada(u"Produto Não Identificado"_s, bedtcdProduto, true);
    const int qt = iedtQtd->Valor();
    // Selling the whole stock is allowed: with 5 in stock, 5 passes and 6 is refused.
    if (!P->flSemContagem && !P->flEstoqueIlimitado && P->qtAtual < qt)
        return recusaEntrada(MensagemEstoque(P->qtAtual), iedtQtd);
    const Currency valor = dinheiro(fedtValor), desconto = dinheiro(fedtDesconto);
    // The table price is rounded like the typed value, so that equal prices compare as equal and a
    // stray fraction of a cent does not count as a difference.
    const Currency tabela = Currency::fromDouble(P->vlTabela).roundedToCents();
    const double limite = LimiteDescontoAtual();
    const RecusaLinha r =
            database::venda::VerificaLinha(qt, valor, desconto, tabela, P->flValorTabela, limite);
    if (r != RecusaLinha::Nenhuma) {
        // The focus goes to the field behind the refusal: quantity, unit value, or the discount
        // for every other reason.
        QWidget* foco = r == RecusaLinha::Quantidade ? static_cast<QWidget*>(iedtQtd)
                        : r == RecusaLinha::ValorTabela || r == RecusaLinha::ValorUnitario
                                ? static_cast<QWidget*>(fedtValor)
                                : static_cast<QWidget*>(fedtDesconto);
        return recusaEntrada(Mensagem(r, tabela, limite), foco);
    }
    QString justificativa;
    const Currency bruto = valor * static_cast<int64_t>(qt);
    // A parameter of 0 switches this off. With 10 as the parameter, a discount of 10.00 on 2 x
    // 50.00 is exactly 10% and already asks for a reason; the tiny tolerance keeps a quotient that
    // floating point puts just under 10 from slipping by.
    if (prJustificaDesconto > 0 &&
        desconto.toDouble() / bruto.toDouble() * 100.0 >= prJustificaDesconto - 1e-9) {
        TfrmMensagemJustificativa j(&m_venda.Form());
        if (Local->ShowModal(j) == mrOk) justificativa = j.msg.trimmed();
        // Cancelling the dialog and confirming it blank end the same way: nothing is written and
        // the entry stays on screen.
        if (justificativa.isEmpty())
            return recusaEntrada(
                    u"A justificativa para o Percentual acima do Limite é Necessário."_s,
                    fedtDesconto);
    }
    const int idVendaProduto = gravaLinha(qt, valor, desconto, justificativa);
    // gravaLinha has already told the user; the fields keep their contents for another try.
    if (idVendaProduto == 0) return;
    // The line is stored before LimpaCampos, which empties P. The totals come last, once the new
    // row is in the list to be counted.
    ProdutosVenda.insert(idVendaProduto, vendas::LinhaProduto{*P, qt, valor, desconto});
    mostraLinha(idVendaProduto, ProdutosVenda[idVendaProduto]);
    LimpaCampos();
    AlteraDetalhamento();
}

// Needs P to hold a product. Its sale values are set first, because the caller copies P into
// ProdutosVenda after the write.
int TVendaProdutosAba::gravaLinha(int qt, Currency valor, Currency desconto,
                                  const QString& justificativa) {
    P->qtVenda = qt;
    P->vlVenda = valor.toDouble();
    P->vlDesconto = desconto.toDouble();
    try {
        db::TransactionGuard tx(DM->ADOConnection1);
        db::StoredProc sp(DM->ADOConnection1, u"SPItbgVendaProduto"_s);
        // The procedure returns the new line's key here; it is read after ExecProc and becomes the
        // key in ProdutosVenda and in the list.
        sp.ParamByName(u"@idVendaProduto"_s).Direction = db::ParamDirection::Output;
        sp.ParamByName(u"@idVenda"_s).Value = m_venda.idVenda();
        sp.ParamByName(u"@idProdutoLoja"_s).Value = P->idProdutoLoja;
        sp.ParamByName(u"@qtProduto"_s).Value = qt;
        sp.ParamByName(u"@vlDesconto"_s).Value = desconto.toVariant();
        sp.ParamByName(u"@vlVenda"_s).Value = valor.toVariant();
        sp.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
        sp.ParamByName(u"@Alteracoes"_s).Value = u"Produto adicionado: "_s + P->cdProduto +
                                                 u" | "_s + P->dsProduto + u" ("_s +
                                                 QString::number(qt) + u")."_s;
        sp.ParamByName(u"@dtRegistro"_s).Value = Local->DataServidor();
        sp.ExecProc();
        // Leaves without reaching Commit, as does any exception below, and 0 tells the caller to
        // add nothing to the list.
        if (sp.Recusou()) {
            Local->MSG_OK(u"Erro ao incluir!"_s, true);
            return 0;
        }
        const int id = sp.ParamByName(u"@idVendaProduto"_s).Value.toInt();
        // The reason is recorded before Commit, so a failure while recording it also keeps the
        // line from being committed.
        if (!justificativa.isEmpty())
            m_venda.GravaEvento(u"Desconto Produto: Justificativa: "_s + justificativa, 2);
        tx.Commit();
        return id;
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return 0;
    }
}

// ------------------------------------------------------- changing lines

int TVendaProdutosAba::linhaSelecionada(const QString& recusa) {
    // A row without a key reads as 0. The test against ProdutosVenda matters because the callers
    // then use its [] operator, which would add a blank line for an unknown key.
    QTreeWidgetItem* item = lsvProdutos->currentItem();
    const int id = item ? item->data(0, Qt::UserRole).toInt() : 0;
    if (id != 0 && ProdutosVenda.contains(id)) return id;
    Local->MSG_OK(recusa, true);
    lsvProdutos->setFocus();
    return 0;
}

std::optional<QString> TVendaProdutosAba::justificativa(const QString& titulo) {
    TfrmMensagemJustificativa j(&m_venda.Form());
    j.setWindowTitle(titulo);
    j.lblTitulo->setText(u"Justificativa:"_s);
    // Cancelling gives no value, and the callers stop silently; confirming a blank text gives an
    // empty string, which they refuse with a message.
    if (Local->ShowModal(j) != mrOk) return std::nullopt;
    return j.msg.trimmed();
}

void TVendaProdutosAba::tbtExcluirProdutoClick() {
    if (recusaPorDocumentos(true, u"Venda Com Cupom Fiscal Já Emitido!"_s)) return;
    const int id = linhaSelecionada(u"Nenhum Registro Selecionado!"_s);
    if (id == 0) return;
    const std::optional<QString> motivo = justificativa(u"Excluir Produto"_s);
    if (!motivo) return;
    if (motivo->isEmpty()) {
        Local->MSG_OK(
                u"Não foi possível Excluir o Produto!\r\rÉ necessário que Seja Informado uma justificativa."_s,
                true);
        return;
    }
    // A reference into ProdutosVenda, valid only until the line is removed below, so the
    // parameters and the log text are built first.
    const vendas::LinhaProduto& l = ProdutosVenda[id];
    db::StoredProc sp(DM->ADOConnection1, u"SPDtbgVendaProduto"_s);
    sp.ParamByName(u"@idVendaProduto"_s).Value = id;
    sp.ParamByName(u"@idProdutoLoja"_s).Value = l.produto.idProdutoLoja;
    sp.ParamByName(u"@qtProduto"_s).Value = l.qtVenda;
    sp.ParamByName(u"@idVenda"_s).Value = m_venda.idVenda();
    sp.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
    sp.ParamByName(u"@Alteracoes"_s).Value =
            u"Produto Removido: "_s + l.produto.cdProduto + u" | "_s + l.produto.dsProduto +
            u" ("_s + QString::number(l.qtVenda) + u"). | Motivo: "_s + *motivo;
    sp.ParamByName(u"@dtRegistro"_s).Value = Local->DataServidor();
    sp.ParamByName(u"@flExcluirMovimento"_s).Value = false;
    sp.ExecProc();
    if (sp.Recusou()) {
        Local->MSG_OK(u"Erro ao excluir!"_s, true);
        return;
    }
    // Memory and list change only after the procedure accepted the removal. The row is deleted
    // before AlteraDetalhamento, which counts the rows.
    ProdutosVenda.remove(id);
    delete lsvProdutos->currentItem();
    VerificaBotoes();
    AlteraDetalhamento();
}

void TVendaProdutosAba::tbtRemoverTodosClick() {
    // Unlike removing a single line, a correction does not lift the refusal here.
    if (recusaPorDocumentos(false, u"Venda Com Cupom Fiscal Já Emitido!"_s)) return;
    if (lsvProdutos->topLevelItemCount() == 0) {
        Local->MSG_OK(u"Nenhum produto encontrado!"_s);
        return;
    }
    const std::optional<QString> motivo = justificativa(u"Excluir Produtos"_s);
    if (!motivo) return;
    if (motivo->isEmpty()) {
        Local->MSG_OK(
                u"Não foi possível Remover OS Produtos!\r\rÉ necessário que Seja Informado uma justificativa."_s,
                true);
        return;
    }
    // The last question comes after the reason is given; any answer but yes leaves the sale as it
    // was.
    if (Local->MSG_SIM_NAO(u"Deseja limpar tudo ?"_s) != mrYes) return;
    RemoveProdutos(*motivo);
}

// Does not ask anything or look for invoices and coupon; tbtRemoverTodosClick does that first, and
// any other caller has to decide it for itself. On an exception the list stays as shown, though
// the entry fields are already empty.
void TVendaProdutosAba::RemoveProdutos(const QString& motivo) {
    LimpaCampos();
    try {
        db::TransactionGuard tx(DM->ADOConnection1);
        vendas::ExcluiProdutos(m_venda.idVenda(), ProdutosVenda, motivo, false);
        tx.Commit();
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    Monta();
}

void TVendaProdutosAba::tbtAlterarProdutoClick() {
    if (recusaPorDocumentos(true, u"Venda Com Cupom Fiscal Já Emitido!"_s)) return;
    const int id = linhaSelecionada(u"Selecione O Produto que deseja Alterar!"_s);
    if (id == 0) return;
    // A copy of the line as it was, for the "De" half of the log text.
    const vendas::LinhaProduto antes = ProdutosVenda[id];
    TfrmLocalizaProduto f(&m_venda.Form());
    f.idLoja = vendas::LojaGravada(m_venda.idVenda());
    if (Local->ShowModal(f) != mrOk) return;
    // Only the product is exchanged, so the same quantity appears on both sides of the log text.
    const QString qt = QString::number(antes.qtVenda);
    try {
        db::TransactionGuard tx(DM->ADOConnection1);
        db::StoredProc sp(DM->ADOConnection1, u"prAlterarProdutoDaVenda"_s);
        sp.ParamByName(u"@idVendaProduto"_s).Value = id;
        sp.ParamByName(u"@idProdutoLoja"_s).Value = f.idProdutoLoja;
        sp.ParamByName(u"@idLoja"_s).Value = f.idLoja;
        sp.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
        sp.ParamByName(u"@Alteracoes"_s).Value =
                u"Produto Alterado: De "_s + antes.produto.cdProduto + u" | "_s +
                antes.produto.dsProduto + u" ("_s + qt + u").  Para "_s + f.Produto.cdProduto +
                u" | "_s + f.Produto.dsProduto + u" ("_s + qt + u"). "_s;
        sp.ExecProc();
        // A refusal is told like any failure: the line stays as it was.
        sp.ExigeChave(u"Erro ao alterar o produto, nenhuma alteração foi gravada"_s);
        tx.Commit();
    } catch (const std::exception&) {
        // The user gets one fixed message whatever the cause; the exception's own text is not
        // shown.
        Local->MSG_OK(u"Erro ao alterar o produto, nenhuma alteração foi gravada"_s);
        return;
    }
    Local->MSG_OK(u"Produto Alterado\rInformar a Loja Para Alteração dos Valores do Pagamento!"_s);
    // The line is read back from the database instead of being patched here, so the list and
    // totals show what was stored.
    Monta();
}

void TVendaProdutosAba::tbtAlterarValoresClick() {
    if (recusaPorDocumentos(true, u"Venda Com Cupom Já Emitido!"_s)) return;
    const int id = linhaSelecionada(u"Nenhum Registro Selecionado!"_s);
    if (id == 0) return;
    // The dialog is filled from this reference before it opens; Monta replaces the lines
    // afterwards, so it must not be used past that call.
    const vendas::LinhaProduto& l = ProdutosVenda[id];
    TfrmAlteraValorProdutoVenda f(&m_venda.Form());
    f.idProdutoVenda = id;
    f.Produto = l.produto;
    f.lblProduto->setText(l.produto.cdProduto + u" | "_s + l.produto.dsProduto);
    f.iedtQuantidade->setValor(l.qtVenda);
    f.fedtValor->setValor(l.vlVenda.toDouble());
    f.fedtDesconto->setValor(l.vlDesconto.toDouble());
    // Only an accepted dialog reloads the lines; cancelling keeps the list and whatever was being
    // entered.
    if (Local->ShowModal(f) == mrOk) Monta();
    VerificaBotoes();
}
