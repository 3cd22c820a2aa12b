/*
 * Builds and runs the product tab of an invoice: an editor for one item above the list of the
 * items already added. A code typed or picked in the search dialog is looked up into Produto, the
 * item being edited; the Add button checks the fields and turns them into an entry of
 * ProdutosNota. That collection is the real data, and the tree is only its picture: a change is
 * made to the collection first, then the tree and the totals are rebuilt from it and ItensMudaram
 * is emitted. The header object supplies the store, the direction of the note and whether it is a
 * return, so those must be known before a product is looked up.
 */
#include "NotaFiscalItens.h"
#include "NotaFiscalCabecalho.h"
#include "ufrmAlteraValorImpostoNota.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/ui/NumericEdits.h"
#include "sales/ufrmLocalizaProduto.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// Column numbers of lsvProdutos. The order must match the captions given in montaLista, since the
// rows are filled by these numbers; a column added in one place has to be added at the same
// position in the other.
enum ColunaItemNFe {
    cCodigo,
    cReferencia,
    cDescricao,
    cICMS,
    cVlICMS,
    cIPI,
    cVlIPI,
    cQtde,
    cValor,
    cDesconto,
    cTotal,
    cOutros,
    cEnq,
    cCST,
    cBaseICMS,
    cFrete,
    cBaseST,
    cAliqST,
    cVlST,
    cModalidade,
    cMargem
};

QString comCasasItem(Currency v, int casas) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', casas);
}

// The value in full: its decimals without the trailing zeros.
QString completoItem(Currency v) {
    // Trimming stops as soon as the point itself is gone, so zeros of the whole part survive:
    // "10.0000" shrinks to "10." and then "10", never "1", while "1.5000" ends as "1,5". Thousands
    // are not grouped here, unlike in comCasasItem.
    QString t = v.toPlainString(4);
    while (t.contains(QLatin1Char('.')) &&
           (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Reads either kind of numeric field as Currency by testing its real type. A field that is neither
// decimal nor integer, or a null pointer, gives zero rather than an error.
Currency valorEdt(const TNumericEdtBase* e) {
    if (auto* d = qobject_cast<const TDecimalEdt*>(e)) return Currency::fromDouble(d->Valor());
    if (auto* i = qobject_cast<const TIntegerEdt*>(e)) return Currency::fromInt(i->Valor());
    return {};
}

} // namespace

// The order of the steps matters: montaEditor and montaLista add themselves to the layout created
// here, which they fetch with layout(), and liga connects widgets that both must have created. The
// editor is built first so that it sits above the list.
TNotaFiscalItens::TNotaFiscalItens(TNotaFiscalCabecalho& nota, QWidget* parent)
    : QWidget(parent), m_nota(nota), m_qry(new db::Query(DM->ADOConnection1, this)) {
    setObjectName(QStringLiteral("tbsProdutos"));
    new QVBoxLayout(this);
    montaEditor();
    montaLista();
    liga();
}

TNotaFiscalItens::~TNotaFiscalItens() = default;

// Connects the signals once the widgets exist. Filling the modality combo in montaEditor happens
// earlier, so it does not reach the handler below.
void TNotaFiscalItens::liga() {
    TfrmSimples& f = m_nota.Form();
    f.Liga(btnProduto, &QToolButton::clicked, [this] { btnProdutoClick(); });
    f.Liga(btnAdd, &QPushButton::clicked, [this] { btnAddClick(); });
    f.Liga(btnLimpaItem, &QToolButton::clicked, [this] { LimpaItem(); });
    // A code typed over the product found drops it.
    connect(edtCodigo, &QLineEdit::textChanged, this, [this] {
        // Ignores an empty text, and a text equal to the code of the product already found, so
        // that only a really different code discards the item being edited.
        const QString t = edtCodigo->text().trimmed();
        if (!t.isEmpty() && Produto.idProdutoLoja != 0 && t != Produto.cdProduto)
            m_nota.Form().Evento([this] { LimpaItem(); });
    });
    // Index 4 is the "Margem Valor Agregado" entry, the only one that uses the margin field. For
    // the other entries the margin goes back to zero, because AdicionaProduto reads the field even
    // while it is disabled and an old percentage would end up in the item.
    connect(cmbModalidadeST, &QComboBox::currentIndexChanged, this, [this](int i) {
        const bool margem = i == 4;
        edtMVAST->setEnabled(margem);
        if (!margem) edtMVAST->setValor(0);
    });
    // Enter has its own meaning on these three fields, decided in eventFilter, so EnterAsTab is
    // set to false on them.
    for (QWidget* w : {static_cast<QWidget*>(edtCodigo), static_cast<QWidget*>(edtFrete),
                       static_cast<QWidget*>(edtMVAST)}) {
        w->setProperty("EnterAsTab", false);
        w->installEventFilter(this);
    }
    lsvProdutos->installEventFilter(this);
}

// Enter on the code looks the product up; Enter on the freight or the margin
// goes back to the discount; the list's Delete and F2 act on its item.
bool TNotaFiscalItens::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses matter here; other events go on to the base class untouched.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int tecla = static_cast<QKeyEvent*>(event)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    // The chosen action is kept in a function so that the branches share one way out: it runs
    // through the form's Evento and the key is consumed. An empty function means the key is not
    // handled here, for example Delete pressed in the code field, which must still erase text.
    std::function<void()> acao;
    if (enter && watched == edtCodigo)
        acao = [this] { edtCodigoEnter(); };
    else if (enter && (watched == edtFrete || watched == edtMVAST))
        acao = [this] { edtDesconto->setFocus(); };
    else if (watched == lsvProdutos && tecla == Qt::Key_Delete)
        acao = [this] { RemoveItemSelecionado(); };
    else if (watched == lsvProdutos && tecla == Qt::Key_F2)
        acao = [this] { AlteraImpostosSelecionado(); };
    if (!acao) return QWidget::eventFilter(watched, event);
    m_nota.Form().Evento(acao);
    return true;
}

// Replaces the whole collection with a copy of the given items and redraws. What is being typed in
// the editor is left alone; Limpa is the one that resets both.
void TNotaFiscalItens::Mostra(const nfe::ProdutosNota& itens) {
    ProdutosNota = itens;
    MontaListaProdutos();
}

void TNotaFiscalItens::Limpa() {
    LimpaItem();
    ProdutosNota.limpa();
    MontaListaProdutos();
}

void TNotaFiscalItens::montaEditor() {
    QWidget* w = this;
    // Creates a decimal field with its number of places: prices, bases and rates take 4, while
    // discount, other costs and freight take 2.
    auto decimal = [w](const char* nome, const QString& dica, int casas) {
        auto* e = NovoCampo<TDecimalEdt>(w, nome, dica);
        e->setCasasDecimais(casas);
        return e;
    };
    edtCodigo = NovoEdit(w, "edtCodigo", QStringLiteral("Código:"), 13);
    SomenteDigitos(edtCodigo);
    btnProduto =
            NovoBotao(w, "btnProduto", QStringLiteral("Localizar produto"), QStringLiteral("..."));
    edtDescricao = NovoEditLeitura(w, "edtDescricao", QStringLiteral("Descrição do Produto:"));
    edtQtde = NovoCampo<TIntegerEdt>(w, "edtQtde", QStringLiteral("Qtde:"));
    edtValor = decimal("edtValor", QStringLiteral("Valor (Un):"), 4);
    edtDesconto = decimal("edtDesconto", QStringLiteral("Desc. (Un):"), 2);
    edtOutros = decimal("edtOutros", QStringLiteral("Outros:"), 2);
    edtBaseICMS = decimal("edtBaseICMS", QStringLiteral("Base ICMS(R$):"), 4);
    edtICMS = decimal("edtICMS", QStringLiteral("ICMS(%):"), 4);
    edtIPI = decimal("edtIPI", QStringLiteral("IPI(%):"), 4);
    cmbCSTIPI = NovoCombo(w, "cmbCSTIPI", QStringLiteral("Situação tributária do IPI:"));
    edtEnqIPI = NovoEdit(w, "edtEnqIPI", QStringLiteral("Cód. Enq. IPI:"), 3);
    SomenteDigitos(edtEnqIPI);
    edtEnqIPI->setText(QStringLiteral("999"));
    edtFrete = decimal("edtFrete", QStringLiteral("Frete:"), 2);
    edtBaseST = decimal("edtBaseST", QStringLiteral("Base ICMS ST(R$):"), 4);
    edtICMSST = decimal("edtICMSST", QStringLiteral("ICMS ST (%):"), 4);
    cmbModalidadeST = NovoCombo(w, "cmbModalidadeST",
                                QStringLiteral("Modalidade de determinação da BC do ICMS ST"));
    // The position of each entry is also its code, since AdicionaProduto stores currentIndex() as
    // the modality. Reordering or inserting entries would change what is saved, and would also
    // break the test for index 4 in liga.
    cmbModalidadeST->addItems({QStringLiteral("0 = Preço tabelado ou máximo sugerido"),
                               QStringLiteral("1 = Lista Negativa (valor)"),
                               QStringLiteral("2 = Lista Positiva (valor)"),
                               QStringLiteral("3 = Lista Neutra (valor)"),
                               QStringLiteral("4 = Margem Valor Agregado (%)"),
                               QStringLiteral("5 = Pauta (valor)"),
                               QStringLiteral("6 = Valor da Operação")});
    edtMVAST = decimal("edtMVAST", QStringLiteral("MVAST(%):"), 4);
    // Starts disabled to agree with the combo's first entry; the handler in liga only runs when
    // the index changes.
    edtMVAST->setEnabled(false);
    btnAdd = new QPushButton(QStringLiteral("Add"), w);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    // In a dialog Qt lets Enter press an auto-default button, which would add the item while the
    // user is still moving through the fields.
    btnAdd->setAutoDefault(false);
    btnLimpaItem = NovoBotao(w, "btnLimpaItem", QStringLiteral("Limpar"), QStringLiteral("x"));

    auto* g = new QGridLayout;
    Celula(g, 0, 0, QStringLiteral("Código:"), ComBotao(edtCodigo, btnProduto));
    Celula(g, 0, 1, QStringLiteral("Descrição do Produto:"), edtDescricao, 4);
    Celula(g, 2, 0, QStringLiteral("Qtde:"), edtQtde);
    Celula(g, 2, 1, QStringLiteral("Valor (Un):"), edtValor);
    Celula(g, 2, 2, QStringLiteral("Desc. (Un):"), edtDesconto);
    Celula(g, 2, 3, QStringLiteral("Outros:"), edtOutros);
    Celula(g, 2, 4, QStringLiteral("Base ICMS(R$):"), edtBaseICMS);
    Celula(g, 4, 0, QStringLiteral("ICMS(%):"), edtICMS);
    Celula(g, 4, 1, QStringLiteral("IPI(%):"), edtIPI);
    Celula(g, 4, 2, QStringLiteral("Situação tributária do IPI:"), cmbCSTIPI, 2);
    Celula(g, 4, 4, QStringLiteral("Frete:"), edtFrete);
    Celula(g, 6, 0, QStringLiteral("Cód. Enq. IPI:"), edtEnqIPI);
    Celula(g, 6, 1, QStringLiteral("Base ICMS ST(R$):"), edtBaseST);
    Celula(g, 6, 2, QStringLiteral("ICMS ST (%):"), edtICMSST);
    Celula(g, 6, 3, QStringLiteral("Modalidade de determinação da BC do ICMS ST"), cmbModalidadeST);
    Celula(g, 6, 4, QStringLiteral("MVAST(%):"), edtMVAST);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnLimpaItem);
    botoes->addWidget(btnAdd);
    g->addLayout(botoes, 8, 0, 1, 5);
    // Enter follows the editor's own order.
    QWidget* ordem1[] = {edtQtde, edtValor, edtDesconto, edtOutros, edtBaseICMS,
                         edtICMS, edtIPI,   cmbCSTIPI,   edtFrete};
    // Each call links one neighbouring pair, so the loop starts at 1 and looks back. The two
    // chains end at the freight and at the margin, the fields from which eventFilter sends Enter
    // back to the discount.
    for (size_t i = 1; i < std::size(ordem1); ++i) QWidget::setTabOrder(ordem1[i - 1], ordem1[i]);
    QWidget* ordem2[] = {edtEnqIPI, edtBaseST, edtICMSST, cmbModalidadeST, edtMVAST};
    for (size_t i = 1; i < std::size(ordem2); ++i) QWidget::setTabOrder(ordem2[i - 1], ordem2[i]);
    static_cast<QVBoxLayout*>(layout())->addLayout(g);
}

void TNotaFiscalItens::montaLista() {
    QWidget* w = this;
    // These captions follow ColunaItemNFe one for one, 21 of each.
    lsvProdutos = NovaLista(w, "lsvProdutos",
                            {QStringLiteral("Código"),
                             QStringLiteral("Referência"),
                             QStringLiteral("Descrição"),
                             QStringLiteral("ICMS (%)"),
                             QStringLiteral("Vl. ICMS"),
                             QStringLiteral("IPI (%)"),
                             QStringLiteral("Vl. IPI"),
                             QStringLiteral("Qtde"),
                             QStringLiteral("Valor"),
                             QStringLiteral("Desconto"),
                             QStringLiteral("Total"),
                             QStringLiteral("Vl. Outros"),
                             QStringLiteral("Enquad. do IPI"),
                             QStringLiteral("Situação tributária do IPI"),
                             QStringLiteral("Valor Base ICMS"),
                             QStringLiteral("Valor Frete"),
                             QStringLiteral("Base ICMS ST(R$)"),
                             QStringLiteral("ICMS ST(%)"),
                             QStringLiteral("ICMS ST(R$)"),
                             QStringLiteral("Modalidade ICMS ST"),
                             QStringLiteral("Margem Valor(%)")});
    lsvProdutos->setToolTip(QStringLiteral("Atalhos.:\nDelete --> Remove o Item Selecionado\nF2    "
                                           "   --> Alterar o Valor do ICMS / IPI"));
    lblQtProdutos = new QLabel(w);
    lblQtProdutos->setObjectName(QStringLiteral("lblQtProdutos"));
    lblQtPecas = new QLabel(w);
    lblQtPecas->setObjectName(QStringLiteral("lblQtPecas"));
    lblVlTotal = new QLabel(w);
    lblVlTotal->setObjectName(QStringLiteral("lblVlTotal"));
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("QT. PRODUTOS:"), w));
    rodape->addWidget(lblQtProdutos);
    rodape->addWidget(new QLabel(QStringLiteral("QT. PEÇAS:"), w));
    rodape->addWidget(lblQtPecas);
    rodape->addWidget(new QLabel(QStringLiteral("VL. TOTAL:"), w));
    rodape->addWidget(lblVlTotal);
    rodape->addStretch(1);

    auto* lay = static_cast<QVBoxLayout*>(layout());
    lay->addWidget(new QLabel(QStringLiteral("Produtos Adicionados:"), w));
    lay->addWidget(lsvProdutos, 1);
    lay->addLayout(rodape);
}

// Fills the IPI situation combo. The query object is shared with LocalizaProduto, so each of them
// closes it and clears its parameters before setting new SQL.
void TNotaFiscalItens::MontaCSTIPI() {
    m_qry->Close();
    m_qry->Parameters.Clear();
    // The code is sorted as a number, so 2 comes before 10, which a text sort would reverse. The
    // cast expects numeric codes in the table.
    m_qry->SQL.setText(
            QStringLiteral("SELECT idCSTIPI, cdCSTIPI || ' - ' || dsCSTIPI AS dsCST FROM fisCSTIPI "
                           "ORDER BY CAST(cdCSTIPI AS INTEGER)"));
    Local->AbreConexao(*m_qry);
    Local->MontaComboBox(QStringLiteral("- CST DO IPI -"), QStringLiteral("idCSTIPI"),
                         QStringLiteral("dsCST"), cmbCSTIPI, m_qry);
}

// Uses the state of the code field as the flag for "a product is loaded": LocalizaProduto disables
// it on success and LimpaItem enables it. Call this after that state is settled. Each call also
// puts the IPI code back to 999, so a value typed there before is lost.
void TNotaFiscalItens::HabilitaImpostosItem() {
    const bool comProduto = !edtCodigo->isEnabled();
    for (QWidget* w : {static_cast<QWidget*>(edtEnqIPI), static_cast<QWidget*>(cmbCSTIPI)}) {
        w->setEnabled(comProduto);
        w->setStyleSheet(comProduto ? QString() : QStringLiteral("background-color: #d3d3d3;"));
    }
    edtEnqIPI->setText(QStringLiteral("999"));
}

// Drops the product being edited and readies the editor for the next code. Items already in
// ProdutosNota are not touched.
void TNotaFiscalItens::LimpaItem() {
    Produto = ProdutoItem{};
    edtDescricao->clear();
    for (TNumericEdtBase* e : std::initializer_list<TNumericEdtBase*>{
                 edtICMS, edtIPI, edtQtde, edtValor, edtDesconto, edtOutros, edtBaseICMS, edtFrete,
                 edtBaseST, edtICMSST})
        e->Clear();
    cmbCSTIPI->setCurrentIndex(0);
    edtEnqIPI->setText(QStringLiteral("999"));
    {
        // Keeps textChanged from reaching the handler in liga, which itself calls this method,
        // while the fields are being reset.
        const QSignalBlocker b(edtCodigo);
        edtCodigo->clear();
    }
    // Has to come before HabilitaImpostosItem, which reads this state to decide that the IPI
    // fields are disabled.
    edtCodigo->setEnabled(true);
    edtCodigo->setStyleSheet(QString());
    HabilitaImpostosItem();
}

// Finds the typed code in the emitting store and loads it into Produto. On success it locks the
// code field, which marks the product as loaded; when nothing is found it warns, returns to the
// code and leaves Produto as it was.
void TNotaFiscalItens::LocalizaProduto() {
    m_qry->Close();
    m_qry->Parameters.Clear();
    // Only an outgoing note is limited by the real stock. Otherwise the query answers 1000 as the
    // quantity, so the check in btnAddClick lets 1000 pieces through whatever the store holds. The
    // bruto value is the product's cost, not its sale price.
    m_qry->SQL.setText(QStringLiteral("SELECT PL.idProdutoLoja, PL.idLoja, P.idProduto, "
                                      "P.cdProduto, P.cdReferencia, P.dsProduto, P.vlVenda, "
                                      "P.vlCusto AS vlBruto, P.flSemContagem, CASE WHEN :saida = 1 "
                                      "THEN PL.qtAtual ELSE 1000 END AS qtAtual "
                                      "FROM estProdutoLoja PL INNER JOIN tbgProduto P ON "
                                      "P.idProduto = PL.idProduto AND PL.idLoja = :loja "
                                      "WHERE P.cdProduto = :cd"));
    m_qry->ParamByName(QStringLiteral("saida")).Value = m_nota.Saida() ? 1 : 0;
    m_qry->ParamByName(QStringLiteral("loja")).Value = m_nota.LojaEmitente();
    m_qry->ParamByName(QStringLiteral("cd")).Value = edtCodigo->text().trimmed();
    Local->AbreConexao(*m_qry);
    if (m_qry->IsEmpty()) {
        Local->MSG_OK(QStringLiteral("Produto não encontrado!"));
        edtCodigo->setFocus();
        return;
    }
    Produto.idProdutoLoja = m_qry->FieldByName(QStringLiteral("idProdutoLoja")).AsInteger();
    Produto.idProduto = m_qry->FieldByName(QStringLiteral("idProduto")).AsInteger();
    Produto.cdProduto = m_qry->FieldByName(QStringLiteral("cdProduto")).AsString().trimmed();
    Produto.cdReferencia = m_qry->FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed();
    Produto.dsProduto = m_qry->FieldByName(QStringLiteral("dsProduto")).AsString().trimmed();
    Produto.vlBruto = Currency::fromVariant(m_qry->FieldByName(QStringLiteral("vlBruto")).Value());
    Produto.qtAtual = m_qry->FieldByName(QStringLiteral("qtAtual")).AsInteger();
    Produto.flSemContagem = m_qry->FieldByName(QStringLiteral("flSemContagem")).AsBoolean();
    edtCodigo->setEnabled(false);
    edtCodigo->setStyleSheet(QStringLiteral("background-color: #d3d3d3;"));
    edtDescricao->setText(Produto.dsProduto);
    // The cost is only a suggestion for the unit value; the user can change it, and btnAddClick
    // checks what is in the field.
    edtValor->setValor(Produto.vlBruto.toDouble());
    edtQtde->setFocus();
}

void TNotaFiscalItens::edtCodigoEnter() {
    // An empty code ends the method before the parties are checked. The parties must be filled in
    // because the lookup depends on the emitting store and on the direction of the note.
    if (edtCodigo->text().trimmed().isEmpty() || !m_nota.PartesInformadas()) return;
    LocalizaProduto();
    HabilitaImpostosItem();
}

void TNotaFiscalItens::btnProdutoClick() {
    if (!m_nota.PartesInformadas()) return;
    TfrmLocalizaProduto dlg(&m_nota.Form());
    dlg.idLoja = m_nota.LojaEmitente();
    dlg.flEntrada = !m_nota.Saida();
    if (Local->ShowModal(dlg) == mrOk) {
        // The picked code may replace that of a product already loaded. Without the blocker the
        // handler in liga would see a different code and clear the editor, the new code included.
        const QSignalBlocker b(edtCodigo);
        edtCodigo->setText(dlg.Produto.cdProduto.trimmed());
    }
    LocalizaProduto();
    HabilitaImpostosItem();
    edtQtde->setFocus();
}

// Checks run from the product to its fields and stop at the first failure, leaving the typed
// values in place for correction. A repeated product is the exception: it clears the editor, since
// a store product may appear only once in the note.
void TNotaFiscalItens::btnAddClick() {
    if (Produto.idProdutoLoja == 0)
        return void(Local->MSG_OK(QStringLiteral("Informe o produto a ser adicionado!")));
    if (ProdutosNota.contem(Produto.idProdutoLoja)) {
        Local->MSG_OK(QStringLiteral("Produto já adicionado!"));
        return LimpaItem();
    }
    const int qt = edtQtde->Valor();
    if (qt <= 0) return RecusaCampo(QStringLiteral("Informe a quantidade de produtos!"), edtQtde);
    // Products marked flSemContagem skip the stock check. For the others the quantity may equal
    // the stock but not pass it: with 3 in stock, 3 is accepted and 4 is refused.
    if (!Produto.flSemContagem && Produto.qtAtual < qt)
        return RecusaCampo(
                QStringLiteral("A quantidade informarda não está disponível!\r\rEm estoque: ") +
                        QString::number(Produto.qtAtual),
                edtQtde);
    if (valorEdt(edtValor) <= Currency())
        return RecusaCampo(QStringLiteral("O valor deve ser superior a 0!"), edtValor);
    // Key 0 means that no situation has been chosen.
    if (TGeral::ChaveComboBox(cmbCSTIPI) == 0)
        return RecusaCampo(QStringLiteral("Informe a situação tributária do IPI!"), cmbCSTIPI);
    AdicionaProduto(Produto.idProdutoLoja);
    edtCodigo->setEnabled(true);
    edtCodigo->setStyleSheet(QString());
}

// Copies the product and the fields into an entry, lets MontaItem build the note item from it, and
// adds that to the collection. It checks nothing itself, so btnAddClick must have validated first.
// The fields have to be read before LimpaItem erases them.
void TNotaFiscalItens::AdicionaProduto(int idProdutoLoja) {
    nfe::EntradaItem e;
    e.idProdutoLoja = idProdutoLoja;
    e.idProduto = Produto.idProduto;
    e.cdProduto = Produto.cdProduto;
    e.cdReferencia = Produto.cdReferencia;
    e.dsProduto = Produto.dsProduto;
    e.qtProduto = edtQtde->Valor();
    e.vlProduto = valorEdt(edtValor);
    e.vlDesconto = valorEdt(edtDesconto);
    e.cdEnqIPI = edtEnqIPI->text().trimmed();
    e.idCSTIPI = TGeral::ChaveComboBox(cmbCSTIPI);
    e.dsCSTIPI = cmbCSTIPI->currentText();
    e.aliqIPI = valorEdt(edtIPI);
    e.aliqICMS = valorEdt(edtICMS);
    e.vlOutro = valorEdt(edtOutros);
    e.vlBaseICMS = valorEdt(edtBaseICMS);
    e.vlFrete = valorEdt(edtFrete);
    e.vBCST = valorEdt(edtBaseST);
    e.pICMSST = valorEdt(edtICMSST);
    e.modalidadeST = cmbModalidadeST->currentIndex();
    e.pMVAST = valorEdt(edtMVAST);
    ProdutosNota.adiciona(nfe::MontaItem(e, m_nota.Devolucao()));
    LimpaItem();
    cmbCSTIPI->setCurrentIndex(0);
    MontaListaProdutos();
    edtCodigo->setFocus();
}

// Rebuilds the tree and the footer from ProdutosNota and emits ItensMudaram, so whoever listens
// hears of every add, removal, tax change or reload. Rows are deleted and created again: the
// selection is lost, and a row pointer taken before the call must not be used after it.
void TNotaFiscalItens::MontaListaProdutos() {
    lsvProdutos->clear();
    const nfe::TotaisNota t =
            nfe::CalculaTotais(ProdutosNota, m_nota.Devolucao(), Currency(), Currency());
    for (const nfe::TProdutoNota& p : ProdutosNota.itens()) {
        auto* it = new QTreeWidgetItem(lsvProdutos);
        // The row carries the store product's id, the key by which removal and tax editing find
        // the item in the collection.
        it->setData(cCodigo, Qt::UserRole, p.idProdutoLoja);
        it->setText(cCodigo, p.cdProduto);
        it->setText(cReferencia, p.cdReferencia);
        it->setText(cDescricao, p.dsProduto);
        it->setText(cICMS, comCasasItem(p.aliqICMS, 2));
        it->setText(cVlICMS, completoItem(p.vICMS));
        it->setText(cIPI, comCasasItem(p.aliqIPI, 2));
        it->setText(cVlIPI, completoItem(p.vIPI));
        it->setText(cQtde, QString::number(p.qtProduto));
        it->setText(cValor, completoItem(p.vlProduto));
        it->setText(cDesconto, completoItem(p.vlDesconto));
        it->setText(cTotal, completoItem(p.vlTotal));
        it->setText(cOutros, completoItem(p.vlOutro));
        it->setText(cEnq, p.cdEnqIPI);
        it->setText(cCST, p.dsCSTIPI);
        it->setText(cBaseICMS, completoItem(p.vlBaseICMS));
        it->setText(cFrete, completoItem(p.vlFrete));
        it->setText(cBaseST, completoItem(p.vBCST));
        it->setText(cAliqST, completoItem(p.pICMSST));
        it->setText(cVlST, completoItem(p.vICMSST));
        it->setText(cModalidade, QString::number(p.modBCST));
        // The margin is optional in the item; an absent one is shown as -1, which sets it apart
        // from a margin of zero.
        it->setText(cMargem, p.pMVAST ? completoItem(*p.pMVAST) : QStringLiteral("-1"));
    }
    lblQtProdutos->setText(QString::number(t.qtProdutos));
    lblQtPecas->setText(QString::number(t.qtPecas));
    lblVlTotal->setText(comCasasItem(t.vlItens, 2));
    emit ItensMudaram();
}

void TNotaFiscalItens::RemoveItemSelecionado() {
    QTreeWidgetItem* it = lsvProdutos->currentItem();
    // A tree can have a current row that is not selected, so both are tested before acting on it.
    if (!it || !it->isSelected())
        return void(Local->MSG_OK(QStringLiteral("Nenhum Produto Selecionado!")));
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja Remover o Produto selecionado?")) != mrYes)
        return;
    ProdutosNota.remove(it->data(cCodigo, Qt::UserRole).toInt());
    MontaListaProdutos();
}

void TNotaFiscalItens::AlteraImpostosSelecionado() {
    QTreeWidgetItem* it = lsvProdutos->currentItem();
    if (!it || !it->isSelected())
        return void(Local->MSG_OK(QStringLiteral("Nenhum Produto Selecionado!")));
    // Typing tax values by hand needs its own permission, checked before the question and the
    // dialog are shown.
    if (!Local->PossuiOperacao(OpImpostoManual))
        return void(Local->MSG_OK(QStringLiteral(
                "Usuário Sem Permissão Para Informar Manualmente o Valor do Imposto!")));
    if (Local->MSG_SIM_NAO(QStringLiteral(
                "Deseja Alterar Os Valores de Imposto do Produto Selecionado?")) != mrYes)
        return;
    // The pointer refers to the stored item and is held while the dialog is open, so the
    // collection must not change until AlteraImpostos has written through it.
    nfe::TProdutoNota* p = ProdutosNota.item(it->data(cCodigo, Qt::UserRole).toInt());
    if (!p) return;
    TfrmAlteraValorImpostoNota dlg(&m_nota.Form());
    dlg.edtIcms->setValor(p->vICMS.toDouble());
    dlg.edtIPI->setValor(p->vIPI.toDouble());
    dlg.edtICMSST->setValor(p->vICMSST.toDouble());
    if (Local->ShowModal(dlg) != mrOk) return;
    // A false result means the values were refused, which the message explains by an item total of
    // zero. The list is redrawn only when they were accepted.
    if (!nfe::AlteraImpostos(*p, m_nota.Devolucao(), dlg.vlICMS(), dlg.vlIPI(), dlg.vlICMSST()))
        return void(Local->MSG_OK(
                QStringLiteral(
                        "O total do item é zero: não é possível informar o valor do imposto."),
                true));
    MontaListaProdutos();
}
