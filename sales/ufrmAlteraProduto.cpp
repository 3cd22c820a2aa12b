/*
 * Replaces the product on one line of an existing sale, along with its quantity, price and
 * discount. MontaDadosVenda loads the sale by its code and keeps its shop and fiscal states.
 * Selecting a line copies its figures into the edits, and the search dialog supplies NovoProduto.
 * btnAlterarClick needs all three steps done; it checks them, asks for confirmation, runs the
 * stored procedure in a transaction and reloads the sale.
 */
#include "ufrmAlteraProduto.h"
#include "LinhaVenda.h"
#include "ufrmLocalizaProduto.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/TButtonedEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QLineEdit* texto(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    return e;
}

} // namespace

TfrmAlteraProduto::TfrmAlteraProduto(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAlteraProduto"));
    setWindowTitle(QStringLiteral("Alterar Produto da Venda"));
    edtVenda = new QLineEdit(this);
    edtVenda->setObjectName(QStringLiteral("edtVenda"));
    // Enter has a job of its own in this field: returnPressed starts the search for the sale.
    edtVenda->setProperty("EnterAsTab", false);
    SomenteDigitos(edtVenda);
    edtCliente = texto(this, "edtCliente");
    edtLoja = texto(this, "edtLoja");
    lsvProdutos = new QTreeWidget(this);
    lsvProdutos->setObjectName(QStringLiteral("lsvProdutos"));
    lsvProdutos->setRootIsDecorated(false);
    lsvProdutos->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto"),
                                  QStringLiteral("Qtde"), QStringLiteral("Valor (Un.)"),
                                  QStringLiteral("Desconto")});
    bedtNovoProduto = new TButtonedEdit(this);
    bedtNovoProduto->setNome(QStringLiteral("bedtNovoProduto"));
    fedtValor = new TFloatEdt(this);
    fedtValor->setObjectName(QStringLiteral("fedtValor"));
    iedtQuantidade = new TIntegerEdt(this);
    iedtQuantidade->setObjectName(QStringLiteral("iedtQuantidade"));
    fedtDesconto = new TFloatEdt(this);
    fedtDesconto->setObjectName(QStringLiteral("fedtDesconto"));
    btnAlterar = new QPushButton(QStringLiteral("Alterar"), this);
    btnAlterar->setObjectName(QStringLiteral("btnAlterar"));
    btnAlterar->setAutoDefault(false);

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Venda:"), this), 0, 0);
    topo->addWidget(edtVenda, 0, 1);
    topo->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 0, 2);
    topo->addWidget(edtCliente, 0, 3);
    topo->addWidget(new QLabel(QStringLiteral("Loja:"), this), 0, 4);
    topo->addWidget(edtLoja, 0, 5);
    auto* novo = new QGridLayout;
    int coluna = 0;
    // Each pair takes one column, label above and edit below. After the four pairs coluna is 4,
    // which puts the button to the right of the last edit.
    for (auto [rotulo, w] : {std::pair<const char*, QWidget*>{"Novo Produto:", bedtNovoProduto},
                             {"Valor(Un.):", fedtValor},
                             {"Quantidade:", iedtQuantidade},
                             {"Desconto:", fedtDesconto}}) {
        novo->addWidget(new QLabel(QString::fromUtf8(rotulo), this), 0, coluna);
        novo->addWidget(w, 1, coluna++);
    }
    novo->addWidget(btnAlterar, 1, coluna);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(topo);
    lay->addWidget(lsvProdutos, 1);
    lay->addLayout(novo);
    resize(760, 420);

    Liga(edtVenda, &QLineEdit::returnPressed,
         [this] { MontaDadosVenda(edtVenda->text().trimmed()); });
    connect(lsvProdutos, &QTreeWidget::itemSelectionChanged, this,
            [this] { lsvProdutosSelectItem(); });
    Liga(bedtNovoProduto, &TButtonedEdit::RightButtonClick,
         [this] { bedtNovoProdutoRightButtonClick(); });
    connect(fedtValor, &TFloatEdt::OnChange, this, [this] { corValor(); });
    Liga(btnAlterar, &QPushButton::clicked, [this] { btnAlterarClick(); });
}

void TfrmAlteraProduto::MontaDadosVenda(const QString& codigo) {
    const QString cdVenda = codigo; // may be CodigoVenda itself, cleared below
    // Everything from the previous sale is dropped before the search. If the new code is not
    // found, no old line, shop or fiscal state remains that a change could act on.
    lsvProdutos->clear();
    edtCliente->clear();
    edtLoja->clear();
    idLoja = 0;
    CodigoVenda.clear();
    idStatusCupomFiscal = 0;
    idSituacaoNFCe = 0;
    edtVenda->setText(cdVenda);
    db::Query q(DM->ADOConnection1);
    // Returns one row per product line, with the sale's own data repeated on each. The subqueries
    // take the newest fiscal document of each kind, and COALESCE turns having none into 0. As the
    // joins are inner, a sale without product lines gives no rows and is reported as not found.
    q.SQL.setText(QStringLiteral(
            "SELECT VP.idVendaProduto, VP.idProdutoLoja, P.idProduto, P.dsProduto, P.cdProduto, "
            "P.cdReferencia, VP.qtProduto, VP.vlVenda, "
            "VP.vlDesconto, V.cdVenda, C.nmPessoa, V.idLoja, L.nmLoja, "
            "COALESCE((SELECT CAST(CF.idStatusCupomFiscal AS INTEGER) FROM fisCupomFiscal CF WHERE "
            "CF.idVenda = V.idVenda "
            "ORDER BY CF.idCupomFiscal DESC LIMIT 1), 0) AS idStatusCupomFiscal, "
            "COALESCE((SELECT N.idSituacao FROM fisNotaFiscalConsumidor N WHERE N.idVenda = "
            "V.idVenda "
            "ORDER BY N.idNFC DESC LIMIT 1), 0) AS idSituacaoNFCe "
            "FROM tbgVenda V JOIN tbgVendaProduto VP ON VP.idVenda = V.idVenda "
            "JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja JOIN tbgProduto P ON "
            "P.idProduto = PL.idProduto "
            "JOIN tbgPessoa C ON C.idPessoa = V.idPessoa JOIN tbgLoja L ON L.idLoja = V.idLoja "
            "WHERE V.cdVenda = :cd ORDER BY VP.idVendaProduto"));
    // Text that is not a number, including an empty field, converts to 0, so the search runs with
    // code 0 instead of failing.
    q.ParamByName(QStringLiteral("cd")).Value = cdVenda.toLongLong();
    Local->AbreConexao(q);
    if (q.IsEmpty()) {
        Local->MSG_OK(QStringLiteral("Não foi possível localizar a venda!"));
        return;
    }
    // The sale's data is the same on every row, so it is read once from the first, before the loop
    // moves on.
    CodigoVenda = q.FieldByName(QStringLiteral("cdVenda")).AsString();
    idLoja = q.FieldByName(QStringLiteral("idLoja")).AsInteger();
    idStatusCupomFiscal = q.FieldByName(QStringLiteral("idStatusCupomFiscal")).AsInteger();
    idSituacaoNFCe = q.FieldByName(QStringLiteral("idSituacaoNFCe")).AsInteger();
    edtCliente->setText(q.FieldByName(QStringLiteral("nmPessoa")).AsString());
    edtLoja->setText(q.FieldByName(QStringLiteral("nmLoja")).AsString());
    for (q.First(); !q.Eof(); q.Next()) {
        auto* item = new QTreeWidgetItem(
                lsvProdutos,
                {q.FieldByName(QStringLiteral("cdProduto")).AsString().trimmed(),
                 q.FieldByName(QStringLiteral("dsProduto")).AsString().trimmed(),
                 QString::number(q.FieldByName(QStringLiteral("qtProduto")).AsInteger()),
                 linhavenda::Numero(
                         q.FieldByName(QStringLiteral("vlVenda")).AsCurrency().toDouble()),
                 linhavenda::Numero(
                         q.FieldByName(QStringLiteral("vlDesconto")).AsCurrency().toDouble())});
        // The raw values travel with the item beside the formatted texts: line id, shop product
        // id, quantity, price and discount in columns 0 to 4. Later steps take their numbers from
        // here, so they never parse text formatted for display.
        item->setData(0, Qt::UserRole, q.FieldByName(QStringLiteral("idVendaProduto")).AsInteger());
        item->setData(1, Qt::UserRole, q.FieldByName(QStringLiteral("idProdutoLoja")).AsInteger());
        item->setData(2, Qt::UserRole, q.FieldByName(QStringLiteral("qtProduto")).AsInteger());
        item->setData(3, Qt::UserRole,
                      q.FieldByName(QStringLiteral("vlVenda")).AsCurrency().toDouble());
        item->setData(4, Qt::UserRole,
                      q.FieldByName(QStringLiteral("vlDesconto")).AsCurrency().toDouble());
    }
}

void TfrmAlteraProduto::lsvProdutosSelectItem() {
    QTreeWidgetItem* item = lsvProdutos->currentItem();
    // Qt can keep a current item while nothing is selected, so both are tested. Without a
    // selection the edits go to zero instead of keeping another line's figures.
    if (!item || lsvProdutos->selectedItems().isEmpty()) {
        iedtQuantidade->setValor(0);
        fedtValor->setValor(0);
        fedtDesconto->setValor(0);
        return;
    }
    // The old line's figures serve as a starting point for the new product, and the user may
    // change them before confirming.
    iedtQuantidade->setValor(item->data(2, Qt::UserRole).toInt());
    fedtValor->setValor(item->data(3, Qt::UserRole).toDouble());
    fedtDesconto->setValor(item->data(4, Qt::UserRole).toDouble());
}

// Colours the price as a warning only; the refusal is decided in btnAlterarClick. With a table
// price of 50.00, a price of 49.90 turns red, while 50.00, an empty field or no chosen product
// keeps the normal colour.
void TfrmAlteraProduto::corValor() {
    const bool abaixo =
            NovoProduto && fedtValor->Valor() != 0 && fedtValor->Valor() < NovoProduto->vlTabela;
    fedtValor->setStyleSheet(abaixo ? QStringLiteral("color: red;") : QString());
}

void TfrmAlteraProduto::bedtNovoProdutoRightButtonClick() {
    TfrmLocalizaProduto f(this);
    // Hands over the shop of the sale, not the user's, since the two may differ and the change is
    // recorded against the sale's shop.
    f.idLoja = idLoja;
    if (Local->ShowModal(f) != mrOk) return;
    // Copied into the member because f is destroyed when this method returns. Leaving the dialog
    // in any other way keeps the earlier choice.
    NovoProduto = f.Produto;
    bedtNovoProduto->setText(f.Produto.cdProduto + QStringLiteral(" | ") + f.Produto.dsProduto);
    // The table price has changed while the typed price has not, so no change signal would refresh
    // the colour.
    corValor();
}

void TfrmAlteraProduto::btnAlterarClick() {
    auto recusa = [](const QString& texto, QWidget* foco) {
        Local->MSG_OK(texto);
        foco->setFocus();
    };
    QTreeWidgetItem* item = lsvProdutos->currentItem();
    if (!item || lsvProdutos->selectedItems().isEmpty())
        return recusa(QStringLiteral("Nenhum produto selecionado!"), lsvProdutos);
    if (idLoja == 0) return recusa(QStringLiteral("Localize o venda!"), edtVenda);
    if (idStatusCupomFiscal == 1)
        return recusa(QStringLiteral("O CFe para essa venda já foi emitido!"), edtVenda);
    // These four NFC-e states block the change as already issued. Any other state, including the 0
    // of a sale without an NFC-e, lets it through.
    if (idSituacaoNFCe == 1 || idSituacaoNFCe == 3 || idSituacaoNFCe == 4 || idSituacaoNFCe == 7)
        return recusa(QStringLiteral("Uma NCFe para essa venda já foi emitida!"), edtVenda);
    if (!NovoProduto) return recusa(QStringLiteral("Localize o novo produto!"), bedtNovoProduto);
    const int qt = iedtQuantidade->Valor();
    // Stock is compared only for products that are counted and not unlimited. With 2 in stock, 2
    // pass and 3 are refused. The old line's quantity plays no part, even when the same product is
    // chosen again.
    if (!NovoProduto->flSemContagem && !NovoProduto->flEstoqueIlimitado &&
        NovoProduto->qtAtual < qt)
        return recusa(linhavenda::MensagemEstoque(NovoProduto->qtAtual), iedtQuantidade);
    // The three amounts are rounded to cents before the check, so price, discount and table price
    // are compared on equal terms and the procedure receives exactly the price and discount that
    // were checked.
    const Currency valor = Currency::fromDouble(fedtValor->Valor()).roundedToCents();
    const Currency desconto = Currency::fromDouble(fedtDesconto->Valor()).roundedToCents();
    const Currency tabela = Currency::fromDouble(NovoProduto->vlTabela).roundedToCents();
    const double limite = linhavenda::LimiteDescontoAtual();
    const linhavenda::RecusaLinha r = database::venda::VerificaLinha(
            qt, valor, desconto, tabela, NovoProduto->flValorTabela, limite);
    if (r != linhavenda::RecusaLinha::Nenhuma) {
        const bool unitario = r == linhavenda::RecusaLinha::ValorUnitario;
        // The missing unit price has its own wording here, and the other reasons use the shared
        // text. The focus goes to the quantity, the price or, for the remaining reasons, the
        // discount. The casts give the branches of the conditional one common pointer type.
        return recusa(unitario ? QStringLiteral("Informe o valor unitário do produto vendido.")
                               : linhavenda::Mensagem(r, tabela, limite),
                      r == linhavenda::RecusaLinha::Quantidade
                              ? static_cast<QWidget*>(iedtQuantidade)
                      : unitario || r == linhavenda::RecusaLinha::ValorTabela
                              ? static_cast<QWidget*>(fedtValor)
                              : static_cast<QWidget*>(fedtDesconto));
    }
    // Taken from the displayed texts now, because the item is deleted when the list is rebuilt. It
    // serves both the question and the recorded text.
    const QString antigo = item->text(0) + QStringLiteral(" | ") + item->text(1);
    if (Local->MSG_SIM_NAO(QStringLiteral("ALTERAÇÃO:\rDe:   ") + antigo +
                           QStringLiteral("\rPara: ") + bedtNovoProduto->text() +
                           QStringLiteral("\r\rConfirma a alteração dos produtos ?")) != mrYes)
        return;
    // Describes the change with both quantities, for example "Produto Alterado: De 10 | Mesa (1).
    // Para 20 | Banco (2). ". It is passed to the procedure as @Alteracoes.
    const QString alteracao = QStringLiteral("Produto Alterado: De ") + antigo +
                              QStringLiteral(" (") + item->text(2) + QStringLiteral(").  Para ") +
                              bedtNovoProduto->text() + QStringLiteral(" (") + QString::number(qt) +
                              QStringLiteral("). ");
    try {
        // The guard spans the call and the check of its result. An exception in either one skips
        // Commit and lands in the catch below.
        db::TransactionGuard tx(DM->ADOConnection1);
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("prAlteraProdutoVenda2"));
        // The line is identified by its own id, not by product, because a sale can hold the same
        // product on two lines.
        sp.ParamByName(QStringLiteral("@idVendaProduto")).Value = item->data(0, Qt::UserRole);
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = NovoProduto->idProdutoLoja;
        sp.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
        sp.ParamByName(QStringLiteral("@qtProduto")).Value = qt;
        sp.ParamByName(QStringLiteral("@vlVenda")).Value = valor.toVariant();
        sp.ParamByName(QStringLiteral("@vlDesconto")).Value = desconto.toVariant();
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@Alteracoes")).Value = alteracao;
        sp.ExecProc();
        // A refusal is told like any failure: nothing was written.
        sp.ExigeChave(QStringLiteral("Erro ao alterar o produto, nenhuma alteração foi gravada"));
        tx.Commit();
        Local->MSG_OK(QStringLiteral(
                "Produto Alterado\rInformar a Loja Para Alteração dos Valores do Pagamento!"));
    } catch (const std::exception&) {
        Local->MSG_OK(QStringLiteral("Erro ao alterar o produto, nenhuma alteração foi gravada"));
    }
    // Runs after success and failure alike. The product and figures are cleared so the same change
    // cannot be sent again by a second click, and the sale is read again so the list shows what
    // the database holds. The reload deletes the tree items, so item must not be used after it.
    bedtNovoProduto->clear();
    NovoProduto.reset();
    iedtQuantidade->setValor(0);
    fedtValor->setValor(0);
    fedtDesconto->setValor(0);
    MontaDadosVenda(CodigoVenda);
}
