/*
 * Lets the user match the items of a supplier note with catalogue products, set their CFOP and
 * confirm the note into stock. The caller fills the public note fields first; FormShow then builds
 * Linhas through the supplier-note service. Linhas is the working state: the actions change it and
 * redraw the tree from it, with row r of the tree standing for element r of the list. Product
 * associations are written to the database as soon as they are made, while quantity, value, CFOP
 * and deletions stay in memory until Confirmar hands the lines to the service.
 */
#include "ufrmImportaXMLNFe.h"
#include "ufrmEditaProduto.h"
#include "ufrmSelecaoBuscaProduto.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/ui/Regional.h"
#include "stock/ufrmCadProduto.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Money for display, with two decimals and digit grouping. The double serves only the text; sums
// are made in Currency.
QString numero(Currency v) { return regional::formatGrouped(v.toDouble(), 2); }

// Quantities and unit values with the decimals the note gives them.
QString decimal(Currency v) { return ValorUnitario::fromCurrency(v).formatado(0); }

// The same role is used on two columns: on colCaption it holds the item number within the note, on
// colDescS the associated product id.
constexpr int ItemDaLinha = Qt::UserRole; // the note item's number on column 0

} // namespace

TfrmImportaXMLNFe::TfrmImportaXMLNFe(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmImportaXMLNFe"));
    setWindowTitle(QStringLiteral("Importação XML"));
    auto* layout = new QVBoxLayout(this);

    auto* barra = new QHBoxLayout;
    // Builds a toolbar button whose action runs inside Evento. The action is captured by value in
    // both lambdas because they run long after this constructor, and its local variables, are
    // gone.
    auto botao = [this, barra](const char* nome, const QString& texto, auto acao) {
        QToolButton* b = NovoBotao(this, nome, texto, texto);
        connect(b, &QToolButton::clicked, this, [this, acao] { Evento([this, acao] { acao(); }); });
        barra->addWidget(b);
        return b;
    };
    tbtExcluir = botao("tbtExcluir", QStringLiteral("&Excluir"), [this] { ExcluiLinha(); });
    tbtAlterar = botao("tbtAlterar", QStringLiteral("&Alterar"), [this] { AlteraLinha(); });
    // Reverting means building the lines again from the note, which drops the edits held in
    // memory.
    tbtReverter = botao("tbtReverter", QStringLiteral("&Reverter"), [this] { MontaProdutos(); });
    tbtCancelar =
            botao("tbtCancelar", QStringLiteral("C&ancelar"), [this] { setModalResult(mrCancel); });
    tbtConfirmar = botao("tbtConfirmar", QStringLiteral("&Confirmar"), [this] { Confirmar(); });
    barra->addStretch(1);
    layout->addLayout(barra);

    pgcTotais = new QTabWidget(this);
    pgcTotais->setObjectName(QStringLiteral("pgcTotais"));
    auto* total = new QWidget(pgcTotais);
    auto* gt = new QGridLayout(total);
    auto leitura = [](QWidget* pai, const char* nome, const QString& rotulo) {
        return NovoEditLeitura(pai, nome, rotulo);
    };
    edtBC = leitura(total, "edtBC", QStringLiteral("Base Cálc. ICMS"));
    edtICMS = leitura(total, "edtICMS", QStringLiteral("Valor do ICMS"));
    edtBCST = leitura(total, "edtBCST", QStringLiteral("Base Cálc. ICMS Subst."));
    edtST = leitura(total, "edtST", QStringLiteral("Valor do ICMS Subst."));
    edtProdutos = leitura(total, "edtProdutos", QStringLiteral("Total dos Produtos"));
    edtTotalNota = leitura(total, "edtTotalNota", QStringLiteral("Valor Total da Nota"));
    edtFrete = leitura(total, "edtFrete", QStringLiteral("Valor do Frete"));
    edtSeguro = leitura(total, "edtSeguro", QStringLiteral("Valor do Seguro"));
    edtDescontos = leitura(total, "edtDescontos", QStringLiteral("Descontos"));
    edtOutras = leitura(total, "edtOutras", QStringLiteral("Outras Despesas"));
    edtIPI = leitura(total, "edtIPI", QStringLiteral("Valor do IPI"));
    const QList<QLineEdit*> totais{edtBC,        edtICMS,      edtBCST,  edtST,
                                   edtProdutos,  edtTotalNota, edtFrete, edtSeguro,
                                   edtDescontos, edtOutras,    edtIPI};
    // Six fields to a row, and the row number steps by two. Valor Total da Nota, k = 5, lands at
    // row 0, column 5; Valor do Frete, k = 6, starts row 2, column 0. The tooltip given at
    // creation doubles as the caption.
    for (int k = 0; k < totais.size(); ++k)
        Celula(gt, (k / 6) * 2, k % 6, totais[k]->toolTip(), totais[k]);
    pgcTotais->addTab(total, QStringLiteral("Total"));
    auto* produto = new QWidget(pgcTotais);
    auto* gp = new QGridLayout(produto);
    edtItemBC = leitura(produto, "edtItemBC", QStringLiteral("Base Cálc. ICMS"));
    edtItemAliqICMS = leitura(produto, "edtItemAliqICMS", QStringLiteral("Alíquota ICMS"));
    edtItemICMS = leitura(produto, "edtItemICMS", QStringLiteral("Valor do ICMS"));
    edtItemCST = leitura(produto, "edtItemCST", QStringLiteral("CST"));
    edtItemIPI = leitura(produto, "edtItemIPI", QStringLiteral("Valor do IPI"));
    int k = 0;
    for (QLineEdit* e : {edtItemBC, edtItemAliqICMS, edtItemICMS, edtItemCST, edtItemIPI})
        Celula(gp, 0, k++, e->toolTip(), e);
    pgcTotais->addTab(produto, QStringLiteral("Produto"));
    layout->addWidget(pgcTotais);

    auto* item = new QGridLayout;
    edtCodigoDanfe = leitura(this, "edtCodigoDanfe", QStringLiteral("Código DANFE"));
    edtDescricaoDanfe = leitura(this, "edtDescricaoDanfe", QStringLiteral("Descrição DANFE"));
    edtQuantidade = leitura(this, "edtQuantidade", QStringLiteral("Quantidade"));
    edtValorUnitario = leitura(this, "edtValorUnitario", QStringLiteral("Valor Unitário"));
    cmbCFOP = NovoCombo(this, "cmbCFOP", QStringLiteral("CFOP"));
    Celula(item, 0, 0, QStringLiteral("Código DANFE"), edtCodigoDanfe);
    Celula(item, 0, 1, QStringLiteral("Descrição DANFE"), edtDescricaoDanfe, 2);
    Celula(item, 0, 3, QStringLiteral("Quantidade"), edtQuantidade);
    Celula(item, 0, 4, QStringLiteral("Valor Unitário"), edtValorUnitario);
    Celula(item, 0, 5, QStringLiteral("CFOP"), cmbCFOP);
    layout->addLayout(item);
    // QComboBox::activated fires only when the user picks an entry, not on setCurrentIndex.
    // EscolheCFOP depends on this: it puts the combo back to index 0 at its end and must not be
    // called again by doing so.
    connect(cmbCFOP, &QComboBox::activated, this,
            [this](int i) { Evento([this, i] { EscolheCFOP(i); }); });

    auto* busca = new QHBoxLayout;
    cmbFiltro = NovoCombo(this, "cmbFiltro", QStringLiteral("Filtro:"));
    cmbFiltro->addItems({QStringLiteral("CÓDIGO"), QStringLiteral("REFERÊNCIA")});
    edtPesquisa = NovoEdit(this, "edtPesquisa", QStringLiteral("Informação a ser pesquisada:"));
    btnLocalizar = NovoBotao(this, "btnLocalizar", QStringLiteral(" Localizar"),
                             QStringLiteral(" Localizar"));
    // The button and the Enter key share this handler, so both ways of searching behave the same.
    auto pesquisa = [this] { Evento([this] { PesquisaProduto(edtPesquisa->text()); }); };
    connect(btnLocalizar, &QToolButton::clicked, this, pesquisa);
    connect(edtPesquisa, &QLineEdit::returnPressed, this, pesquisa);
    busca->addWidget(new QLabel(QStringLiteral("Filtro:"), this));
    busca->addWidget(cmbFiltro);
    busca->addWidget(new QLabel(QStringLiteral("Informação a ser pesquisada:"), this));
    busca->addWidget(edtPesquisa, 1);
    busca->addWidget(btnLocalizar);
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    busca->addWidget(new QLabel(QStringLiteral("TOTAL:"), this));
    busca->addWidget(lblTotal);
    layout->addLayout(busca);

    lsvProdutos = NovaLista(this, "lsvProdutos",
                            {QStringLiteral("Cód. DANFE"), QStringLiteral("Descrição do DANFE"),
                             QStringLiteral("QTD"), QStringLiteral("CFOP"),
                             QStringLiteral("Código"), QStringLiteral("Referência"),
                             QStringLiteral("Descrição no Sistema"), QStringLiteral("Vl. Unidade"),
                             QStringLiteral("Vl. Total"), QStringLiteral("cEAN")});
    lsvProdutos->setContextMenuPolicy(Qt::CustomContextMenu);
    Liga(lsvProdutos, &QTreeWidget::itemDoubleClicked, [this] { AssociaPorCadastro(); });
    // The current item also changes while the tree is being filled, so MostraItem has to cope with
    // a missing row.
    connect(lsvProdutos, &QTreeWidget::currentItemChanged, this, [this] { MostraItem(); });
    pmnProdutos = new QMenu(this);
    // The menu's counterpart of the toolbar helper: same wrapping in Evento, same capture by
    // value.
    auto acao = [this](const QString& texto, auto f) {
        QAction* a = pmnProdutos->addAction(texto);
        connect(a, &QAction::triggered, this, [this, f] { Evento([this, f] { f(); }); });
        return a;
    };
    mniProdutos = acao(QStringLiteral("Produtos"), [this] { AssociaPorCadastro(); });
    mniAlterar = acao(QStringLiteral("Alterar"), [this] { AlteraLinha(); });
    mniLimpar = acao(QStringLiteral("Limpar"), [this] { LimpaAssociacao(); });
    mniExcluir = acao(QStringLiteral("Excluir"), [this] { ExcluiLinha(); });
    // The position arrives in viewport coordinates, as Qt item views report it, so it is mapped
    // through the viewport and not through the tree widget itself; otherwise the header would
    // shift the menu.
    connect(lsvProdutos, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        pmnProdutos->popup(lsvProdutos->viewport()->mapToGlobal(p));
    });
    layout->addWidget(lsvProdutos, 1);
    resize(1100, 600);
}

void TfrmImportaXMLNFe::FormShow() {
    TfrmSimples::FormShow();
    // Editing lines belongs to custom imports; an authorised note is read-only.
    for (QWidget* w : {static_cast<QWidget*>(tbtExcluir), static_cast<QWidget*>(tbtAlterar)})
        w->setEnabled(flPersonalizada);
    mniAlterar->setEnabled(flPersonalizada);
    mniExcluir->setEnabled(flPersonalizada);
    // This block comes after the custom-import settings on purpose: for a note that is both custom
    // and authorised, the buttons enabled above must end up disabled.
    if (flAutorizado) {
        tbtExcluir->setEnabled(false);
        tbtConfirmar->setEnabled(false);
        tbtReverter->setEnabled(false);
        cmbCFOP->setEnabled(false);
    }
    auto poe = [](QLineEdit* e, Currency v) { e->setText(numero(v)); };
    // These figures come from the note as it was read and do not follow later edits of the lines;
    // the running sum of the lines is shown apart, in lblTotal.
    poe(edtBC, Nota.vBC);
    poe(edtICMS, Nota.vICMS);
    poe(edtBCST, Nota.vBCST);
    poe(edtST, Nota.vST);
    poe(edtProdutos, Nota.vProd);
    poe(edtTotalNota, Nota.vNF);
    poe(edtFrete, Nota.vFrete);
    poe(edtSeguro, Nota.vSeg);
    poe(edtDescontos, Nota.vDesc);
    poe(edtOutras, Nota.vOutro);
    poe(edtIPI, Nota.vIPI);
    MontaCFOP();
    MontaProdutos();
    pgcTotais->setCurrentIndex(0);
    // MontaProdutos has just made the first row current; this undoes it when the form opens, so
    // that no line starts out as the chosen one.
    lsvProdutos->setCurrentItem(nullptr);
    edtPesquisa->setFocus();
}

// Delete removes a line only while the product list has the focus, so that the key keeps its usual
// meaning in the search field. The same conditions hold as for the toolbar button: a custom import
// that is not authorised. Other keys go on to the base form.
void TfrmImportaXMLNFe::FormKeyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete && focusWidget() == lsvProdutos && flPersonalizada &&
        !flAutorizado) {
        e->accept();
        Evento([this] { ExcluiLinha(); });
        return;
    }
    TfrmSimples::FormKeyDown(e);
}

// ------------------------------------------------------------------ loading

void TfrmImportaXMLNFe::MontaCFOP() {
    // Loads the CFOP codes this form offers. The list is fixed in the query, so a new code must be
    // added here and must also exist in fisCFOP.
    db::Query qry(DM->ADOConnection1);
    qry.SQL.setText(QStringLiteral("SELECT idCFOP, cdCFOP FROM fisCFOP WHERE cdCFOP IN ('1102', "
                                   "'2101', '2102', '2124', '2401', "
                                   "'2403', '2910') ORDER BY idCFOP"));
    Local->AbreConexao(qry);
    Local->MontaComboBox(QString(), QStringLiteral("idCFOP"), QStringLiteral("cdCFOP"), cmbCFOP,
                         &qry);
    cmbCFOP->setCurrentIndex(0);
}

// Bundles the caller's fields for the service. The braces fill the structure by position, so the
// order here must follow its declaration. MontaProdutos and Confirmar both use it and so describe
// the same note.
notafornecedor::NotaRegistrada TfrmImportaXMLNFe::Registro() const {
    return {idNota, idLoja, idFornecedor, flValidado, flPersonalizada};
}

// Rebuilds the lines from the note and replaces Linhas whole. Changed quantities, unit values,
// CFOPs and deleted lines are lost, which is what Reverter relies on. Associations that PoeProduto
// has already stored are not undone here.
void TfrmImportaXMLNFe::MontaProdutos() {
    Linhas = notafornecedor::Linhas(*DM->ADOConnection1, Nota, Registro());
    // With the tree emptied first, MostraLinhas finds no current row to restore, and the selection
    // below starts again from the top.
    lsvProdutos->clear();
    MostraLinhas();
    if (lsvProdutos->topLevelItemCount() > 0)
        lsvProdutos->setCurrentItem(lsvProdutos->topLevelItem(0));
    lsvProdutos->setFocus();
}

// The row number doubles as the index into Linhas, because MostraLinhas adds one top-level item
// per line in list order. Sorting the tree on its own would break this link. The result is -1 when
// nothing is current, and callers must test for it.
int TfrmImportaXMLNFe::LinhaAtual() const {
    QTreeWidgetItem* i = lsvProdutos->currentItem();
    return i ? lsvProdutos->indexOfTopLevelItem(i) : -1;
}

void TfrmImportaXMLNFe::MostraLinhas() {
    // Read before the tree is cleared, since clearing destroys the current item.
    const int atual = LinhaAtual();
    lsvProdutos->clear();
    for (const notafornecedor::Linha& l : Linhas) {
        auto* i = new QTreeWidgetItem(lsvProdutos);
        i->setText(colCaption, l.cProd);
        // The item number ties the row to the note even after other lines are deleted and the row
        // numbers have moved.
        i->setData(colCaption, ItemDaLinha, l.nItem);
        i->setText(colDesc, l.xProd);
        i->setText(colQTD, decimal(l.quantidade));
        i->setText(colCFOP, l.cdCFOP);
        i->setText(colCod, l.cdProduto);
        i->setText(colRef, l.cdReferencia);
        i->setText(colDescS, l.dsProduto);
        i->setData(colDescS, ItemDaLinha, l.idProduto);
        // The unit value as the note gives it; the line's total to the cent,
        // the figure the lines add up to.
        i->setText(colVlU, l.valorUnitario.formatado());
        i->setText(colVlT, numero(l.total()));
        i->setText(colcEAN, l.cEAN);
    }
    // After a deletion the same row number may hold the next line or be gone. With three rows,
    // deleting row 1 selects the line that moved up into it; deleting row 2 leaves two rows, so
    // the old index is out of range and no row is restored.
    if (atual >= 0 && atual < lsvProdutos->topLevelItemCount())
        lsvProdutos->setCurrentItem(lsvProdutos->topLevelItem(atual));
    AtualizaTotal();
}

// Shows the note's own figures for the current row, not the edited ones: a line changed through
// AlteraLinha still shows its original quantity and unit value here. The lookup goes by item
// number, because row positions stop matching the note's items once a line is deleted.
void TfrmImportaXMLNFe::MostraItem() {
    const int r = LinhaAtual();
    if (r < 0 || r >= Linhas.size()) return;
    const ItemNFeXml* it = nullptr;
    for (const ItemNFeXml& i : Nota.itens)
        if (i.nItem == Linhas.at(r).nItem) it = &i;
    // Without a matching item the fields keep what they showed before.
    if (!it) return;
    edtCodigoDanfe->setText(it->cProd);
    edtDescricaoDanfe->setText(it->xProd);
    edtQuantidade->setText(decimal(it->qCom));
    edtValorUnitario->setText(it->vUnCom.formatado());
    edtItemBC->setText(numero(it->vBC));
    edtItemAliqICMS->setText(numero(it->pICMS));
    edtItemICMS->setText(numero(it->vICMS));
    edtItemCST->setText(it->CST);
    edtItemIPI->setText(numero(it->vIPI));
}

Currency TfrmImportaXMLNFe::Total() const { return notafornecedor::Total(Linhas); }

void TfrmImportaXMLNFe::AtualizaTotal() {
    lblTotal->setText(QStringLiteral("R$ ") + numero(Total()));
}

// ------------------------------------------------------------------ association

void TfrmImportaXMLNFe::PoeProduto(int linha, int idProduto, const QString& codigo,
                                   const QString& referencia, const QString& descricao) {
    // Stores the supplier's code and barcode against the product first, then changes the line in
    // memory. The reference points into Linhas, so nothing may add or remove elements while it is
    // in use; MostraLinhas only reads the list.
    notafornecedor::Linha& l = Linhas[linha];
    // The line shows the product only once the association is stored: a line
    // that only looked associated would be confirmed without one.
    if (!notafornecedor::Associa(*DM->ADOConnection1, idFornecedor, idProduto, l.cProd, l.cEAN)) {
        Local->MSG_OK(QStringLiteral("Não Foi possível associar o produto!"));
        return;
    }
    l.idProduto = idProduto;
    l.cdProduto = codigo;
    l.cdReferencia = referencia;
    l.dsProduto = descricao;
    MostraLinhas();
}

// Finds the first line, from the top, that has no product, and makes it the current row as a side
// effect. An empty product code is the test, so a line cleared by LimpaAssociacao becomes a
// candidate again. Returns -1 when there is no such line.
int TfrmImportaXMLNFe::BuscaLinhaSemProduto() {
    for (int r = 0; r < Linhas.size(); ++r) {
        if (Linhas.at(r).cdProduto.isEmpty()) {
            lsvProdutos->setCurrentItem(lsvProdutos->topLevelItem(r));
            return r;
        }
    }
    return -1;
}

// A product found by the search goes to the first line without one, not to the row the user has
// selected. This lets the user work down the note by searching again and again. To change a given
// line, AssociaPorCadastro is the way.
void TfrmImportaXMLNFe::LocalizaProduto(const QString& codProduto, const QString& cdReferencia,
                                        const QString& dsProduto, int idProduto) {
    const int r = BuscaLinhaSemProduto();
    if (r < 0) {
        Local->MSG_OK(QStringLiteral("Nenhum produto marcado!"));
        return;
    }
    PoeProduto(r, idProduto, codProduto, cdReferencia, dsProduto);
}

// Searches the catalogue by exact code or by part of the reference, and hands the chosen product
// to LocalizaProduto. False means that the text was empty or nothing was found. True means only
// that the search had results: it is also returned when the user cancels the selection.
bool TfrmImportaXMLNFe::PesquisaProduto(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Campo da busca vazio!"));
        return false;
    }
    db::Query qry(DM->ADOConnection1);
    // Index 1 is REFERÊNCIA, the second entry added in the constructor; the order there must stay
    // as it is.
    const bool porReferencia = cmbFiltro->currentIndex() == 1;
    // The supplier condition sits in the join and not in WHERE, so products this supplier has
    // never been linked to are still found. A product with two codes for the supplier comes back
    // as two rows.
    qry.SQL.setText(QStringLiteral("SELECT P.idProduto, P.dsProduto, P.cdProduto, P.cdReferencia, "
                                   "PF.cdProdutoFornecedor "
                                   "FROM tbgProduto P "
                                   "LEFT JOIN tbgProdutoFornecedor PF ON PF.idProduto = "
                                   "P.idProduto AND PF.idFornecedor = :f "
                                   "WHERE ") +
                    (porReferencia ? DM->ADOConnection1->dialect().contains(
                                             QStringLiteral("P.cdReferencia"), QStringLiteral(":t"))
                                   : QStringLiteral("P.cdProduto = :t")) +
                    QStringLiteral(" ORDER BY P.cdProduto"));
    qry.ParamByName(QStringLiteral("f")).Value = idFornecedor;
    qry.ParamByName(QStringLiteral("t")).Value = db::Dialect::searchText(t);
    Local->AbreConexao(qry);
    if (qry.IsEmpty()) {
        Local->MSG_OK(QStringLiteral("Nenhum produto encontrado!"));
        edtPesquisa->setFocus();
        return false;
    }
    auto f = [&qry](const char* n) {
        return qry.FieldByName(QLatin1String(n)).AsString().trimmed();
    };
    int escolhido = 0;
    // A single row is taken without asking. With more, the user picks from a dialog, and
    // cancelling leaves escolhido at 0, which skips the association below.
    if (qry.RecordCount() == 1) {
        qry.First();
        escolhido = qry.FieldByName(QStringLiteral("idProduto")).AsInteger();
    } else {
        TfrmSelecaoBuscaProduto dlg(this);
        for (qry.First(); !qry.Eof(); qry.Next())
            dlg.Adiciona(qry.FieldByName(QStringLiteral("idProduto")).AsInteger(), f("cdProduto"),
                         f("cdReferencia"), f("cdProdutoFornecedor"), f("dsProduto"));
        if (Local->ShowModal(dlg) == mrOk) escolhido = dlg.idProduto;
    }
    if (escolhido > 0) {
        // The query is walked again to fetch the chosen product's texts. The break matters: a
        // product can fill several rows, and going on would give it to the next free line as well.
        for (qry.First(); !qry.Eof(); qry.Next()) {
            if (qry.FieldByName(QStringLiteral("idProduto")).AsInteger() != escolhido) continue;
            LocalizaProduto(f("cdProduto"), f("cdReferencia"), f("dsProduto"), escolhido);
            break;
        }
    }
    // The search is reset after a cancelled selection too, ready for the next product.
    cmbFiltro->setCurrentIndex(0);
    edtPesquisa->clear();
    edtPesquisa->setFocus();
    return true;
}

// Associates the current row, whether or not it already has a product, with one picked in the
// catalogue form. Double click and the Produtos menu entry both end here, so the authorised state
// is checked inside the method and not only on the controls.
void TfrmImportaXMLNFe::AssociaPorCadastro() {
    if (flAutorizado) {
        Local->MSG_OK(QStringLiteral("Desautorize o envio para editar!"));
        return;
    }
    const int linha = LinhaAtual();
    if (linha < 0) {
        Local->MSG_OK(QStringLiteral("Nenhum Produto Selecionado!"));
        return;
    }
    TfrmCadProduto f(this);
    f.Secundaria = true;
    f.OcultarBarraSuperior();
    // OK alone is not enough: the catalogue may hold no record, and the fields read below come
    // from its current one.
    if (Local->ShowModal(f) != mrOk || !f.TemRegistros()) return;
    PoeProduto(linha, f.QRY->FieldByName(QStringLiteral("idProduto")).AsInteger(),
               f.QRY->FieldByName(QStringLiteral("cdProduto")).AsString().trimmed(),
               f.QRY->FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed(),
               f.QRY->FieldByName(QStringLiteral("dsProduto")).AsString().trimmed());
}

void TfrmImportaXMLNFe::LimpaAssociacao() {
    const int linha = LinhaAtual();
    if (linha < 0) {
        Local->MSG_OK(QStringLiteral("Nenhum produto selecionado!"));
        return;
    }
    // The stored association is removed before the line is changed, and the call needs the old
    // product id, so the id is zeroed only afterwards. If the removal fails, the line stays as it
    // was.
    notafornecedor::Linha& l = Linhas[linha];
    if (!notafornecedor::RemoveAssociacao(*DM->ADOConnection1, idFornecedor, l.idProduto, l.cProd,
                                          l.cEAN)) {
        Local->MSG_OK(QStringLiteral("Erro ao remover associação!"));
        return;
    }
    l.idProduto = 0;
    // The CFOP goes together with the product texts; quantity and unit value belong to the note
    // and stay.
    for (QString* c : {&l.cdCFOP, &l.dsProduto, &l.cdReferencia, &l.cdProduto}) c->clear();
    MostraLinhas();
}

// Edits the quantity and unit value of the current line in memory. Nothing is written to the
// database here; Confirmar later passes the changed line on. The reference into Linhas stays valid
// while the dialog is open, because the dialog is modal and the list does not change size.
void TfrmImportaXMLNFe::AlteraLinha() {
    if (!flPersonalizada) return;
    const int linha = LinhaAtual();
    if (linha < 0) {
        Local->MSG_OK(QStringLiteral("Nenhum regitro selecionado!"));
        return;
    }
    notafornecedor::Linha& l = Linhas[linha];
    // The dialog edits whole units: a fractional quantity is not cut to fit it.
    if (const QString recusa = notafornecedor::RecusaQuantidade(l); !recusa.isEmpty()) {
        Local->MSG_OK(recusa);
        return;
    }
    TfrmEditaProduto dlg(this);
    // The raw value counts units of 1/Scale, so the division gives whole units: 12 is held as 12 x
    // Scale and comes back as 12. The refusal above is what makes this integer division lose
    // nothing.
    dlg.setProduto(l.xProd, static_cast<int>(l.quantidade.raw() / Currency::Scale),
                   l.valorUnitario);
    // Cancelling returns before the line is touched.
    if (Local->ShowModal(dlg) != mrOk) return;
    l.quantidade = Currency::fromInt(dlg.Quantidade());
    l.valorUnitario = dlg.ValorUnitario();
    MostraLinhas();
}

// Drops the current line from memory after a confirmation; the note itself, in Nota, keeps its
// item, so Reverter brings the line back. The row is checked before the question, so the user is
// not asked to confirm deleting nothing.
void TfrmImportaXMLNFe::ExcluiLinha() {
    if (!flPersonalizada) return;
    const int linha = LinhaAtual();
    if (linha < 0) {
        Local->MSG_OK(QStringLiteral("Nenhum regitro selecionado!"));
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Tem certeza que deseja excluir?")) != mrYes) return;
    Linhas.removeAt(linha);
    MostraLinhas();
}

// Works as a command and not as a field: the chosen code is written to the whole list of lines,
// replacing codes set before, and the combo then returns to its first entry. An index below zero
// means that there is no entry to apply.
void TfrmImportaXMLNFe::EscolheCFOP(int indice) {
    if (indice < 0) return;
    const QString codigo = cmbCFOP->itemText(indice).trimmed();
    for (notafornecedor::Linha& l : Linhas) l.cdCFOP = codigo;
    MostraLinhas();
    cmbCFOP->setCurrentIndex(0);
}

// ------------------------------------------------------------------ confirmation

void TfrmImportaXMLNFe::Confirmar() {
    // Checked here as well as on the button, so that a call from elsewhere cannot confirm an
    // authorised note.
    if (flAutorizado) return;
    // What cannot be confirmed is named (line, product or total) before anything is written.
    if (const QString motivo = notafornecedor::RecusaConfirmacao(Nota, Linhas); !motivo.isEmpty()) {
        Local->MSG_OK(motivo);
        return;
    }
    notafornecedor::Resultado r;
    try {
        // The user and the server's date go in together as the author and moment of the
        // confirmation; the workstation's clock is not used.
        r = notafornecedor::Confirma(*DM->ADOConnection1, {Local->idUsuario, Local->DataServidor()},
                                     Nota, Registro(), Linhas);
    } catch (const std::exception& e) {
        // An exception is turned into the same kind of message a refusal carries, so that one
        // branch below can report both.
        r.mensagem = ivelo::exceptionMessage(e);
    }
    if (!r.ok) {
        Local->MSG_OK(QStringLiteral("Associação falhou!") + QStringLiteral("\n\n") + r.mensagem);
        // The form stays open with Linhas intact, so the user can correct something and confirm
        // again.
        return;
    }
    Local->MSG_OK(QStringLiteral("Associação concluída!"));
    setModalResult(mrOk);
}
