/*
 * Changes the quantity, unit value and discount of one recorded sale line through a modal form.
 * The constructor builds the fields and wires the two buttons; the caller must set idProdutoVenda,
 * Produto and the fields before showing it. A click on "Alterar" checks stock first, then the
 * price and discount rules, and only then calls the stored procedure in a transaction. A refused
 * check leaves the form open on the field to correct, while a failed save closes it with mrCancel.
 */
#include "ufrmAlteraValorProdutoVenda.h"
#include "LinhaVenda.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/NumericEdits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAlteraValorProdutoVenda::TfrmAlteraValorProdutoVenda(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAlteraValorProdutoVenda"));
    setWindowTitle(QStringLiteral("Alterar Valor Produto / Venda"));
    lblProduto = new QLabel(this);
    lblProduto->setObjectName(QStringLiteral("lblProduto"));
    iedtQuantidade = new TIntegerEdt(this);
    iedtQuantidade->setObjectName(QStringLiteral("iedtQuantidade"));
    fedtValor = new TFloatEdt(this);
    fedtValor->setObjectName(QStringLiteral("fedtValor"));
    fedtDesconto = new TFloatEdt(this);
    fedtDesconto->setObjectName(QStringLiteral("fedtDesconto"));
    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Quantidade:"), this), 0, 0);
    campos->addWidget(iedtQuantidade, 0, 1);
    campos->addWidget(new QLabel(QStringLiteral("Valor(Un.):"), this), 1, 0);
    campos->addWidget(fedtValor, 1, 1);
    campos->addWidget(new QLabel(QStringLiteral("Desconto:"), this), 2, 0);
    campos->addWidget(fedtDesconto, 2, 1);
    btnAlterar = new QPushButton(QStringLiteral("Alterar"), this);
    btnAlterar->setObjectName(QStringLiteral("btnAlterar"));
    // With autoDefault off, Enter in one of the fields does not make this the dialog's default
    // button, so a half-typed change is not sent by accident.
    btnAlterar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnAlterar);
    botoes->addWidget(btnCancelar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lblProduto);
    lay->addLayout(campos);
    lay->addLayout(botoes);
    Liga(btnAlterar, &QPushButton::clicked, [this] { btnAlterarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

// Each check returns early with the form still open, so the typed values survive a refusal. The
// modal result is set only once the save has been tried.
void TfrmAlteraValorProdutoVenda::btnAlterarClick() {
    const int qt = iedtQuantidade->Valor();
    // The line's own units are the shop's again while it changes.
    const auto estoque = [this] {
        // The quantity on offer is the shop's current stock plus what this line already holds.
        // With 2 in stock and 3 on the line, 5 are available: asking for 5 passes and 6 is
        // refused. Comparing with the stock alone would refuse even an unchanged quantity of 3.
        db::Query q(DM->ADOConnection1);
        q.SQL.setText(QStringLiteral(
                "SELECT PL.qtAtual + VP.qtProduto AS qtDisponivel, COALESCE(P.flSemContagem, 0) AS "
                "flSemContagem "
                "FROM tbgVendaProduto VP JOIN estProdutoLoja PL ON PL.idProdutoLoja = "
                "VP.idProdutoLoja "
                "JOIN tbgProduto P ON P.idProduto = PL.idProduto WHERE VP.idVendaProduto = :id"));
        q.ParamByName(QStringLiteral("id")).Value = idProdutoVenda;
        Local->AbreConexao(q);
        return std::pair{q.FieldByName(QStringLiteral("qtDisponivel")).AsInteger(),
                         q.FieldByName(QStringLiteral("flSemContagem")).AsBoolean()};
    }();
    // A product flagged flSemContagem skips the stock comparison, whatever the quantity.
    if (!estoque.second && estoque.first < qt) {
        Local->MSG_OK(linhavenda::MensagemEstoque(estoque.first));
        iedtQuantidade->setFocus();
        return;
    }
    // Rounding comes before the check so that the amounts tested are the very ones sent to the
    // procedure. A typed 19.996 is both checked and saved as 20.00.
    const Currency valor = Currency::fromDouble(fedtValor->Valor()).roundedToCents();
    const Currency desconto = Currency::fromDouble(fedtDesconto->Valor()).roundedToCents();
    const Currency tabela = Currency::fromDouble(Produto.vlTabela).roundedToCents();
    // The limit is read once, so the check and the message that quotes it use the same number.
    const double limite = linhavenda::LimiteDescontoAtual();
    const linhavenda::RecusaLinha r = database::venda::VerificaLinha(qt, valor, desconto, tabela,
                                                                     Produto.flValorTabela, limite);
    if (r != linhavenda::RecusaLinha::Nenhuma) {
        // The focus follows the reason: quantity to its own field, table price or unit value to
        // the value field, and the remaining reasons to the discount. The casts give the branches
        // a common type, as the two editor classes do not convert to each other.
        Local->MSG_OK(linhavenda::Mensagem(r, tabela, limite));
        (r == linhavenda::RecusaLinha::Quantidade ? static_cast<QWidget*>(iedtQuantidade)
         : r == linhavenda::RecusaLinha::ValorTabela || r == linhavenda::RecusaLinha::ValorUnitario
                 ? static_cast<QWidget*>(fedtValor)
                 : static_cast<QWidget*>(fedtDesconto))
                ->setFocus();
        return;
    }
    try {
        // The guard lives inside the try block, so an exception from any call below leaves the
        // block before Commit is reached.
        db::TransactionGuard tx(DM->ADOConnection1);
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUAlteraValorProdutoVenda"));
        sp.ParamByName(QStringLiteral("@idVendaProduto")).Value = idProdutoVenda;
        sp.ParamByName(QStringLiteral("@qtProduto")).Value = qt;
        sp.ParamByName(QStringLiteral("@vlVenda")).Value = valor.toVariant();
        sp.ParamByName(QStringLiteral("@vlDesconto")).Value = desconto.toVariant();
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@Alteracoes")).Value =
                QStringLiteral("Produto Alterado: ") + lblProduto->text() +
                QStringLiteral("Qtd. Valor. Desconto.");
        // The procedure's answer must be examined before Commit. ExigeChave turns a refusal into
        // the same exception path as a database error; committing first would make the failure
        // message untrue.
        sp.ExecProc();
        // A refusal (the discount cap checked again by the server) is told
        // like any failure: nothing was written.
        sp.ExigeChave(QStringLiteral("Erro ao alterar o produto, nenhuma alteração foi gravada"));
        tx.Commit();
    } catch (const std::exception&) {
        // Unlike a refused check, a failed save closes the form, and the caller sees the same
        // mrCancel as from the "Cancelar" button.
        Local->MSG_OK(QStringLiteral("Erro ao alterar o produto, nenhuma alteração foi gravada"));
        setModalResult(mrCancel);
        return;
    }
    // The call above passes only the line's own values and no payment, which is why the user is
    // told to have the payment amounts changed separately.
    Local->MSG_OK(QStringLiteral(
            "Produto Alterado\rInformar a Loja Para Alteração dos Valores do Pagamento!"));
    setModalResult(mrOk);
}
