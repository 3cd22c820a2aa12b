// Changing a sold product after the sale was recorded: blocked by an issued
// coupon or NFC-e, and under the same stock and price rules as a new line.
#include "ProdutoVendaTest.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/TButtonedEdit.h"
#include "sales/LinhaVenda.h"
#include "sales/ufrmAlteraProduto.h"
#include "sales/ufrmAlteraValorProdutoVenda.h"
#include "sales/ufrmLocalizaProduto.h"

#include <QPushButton>

namespace {

// One starting state with the change tried on it and its outcome. recusa also carries the success
// text, so comparing it with ok tells whether the product should have been exchanged.
struct CasoTroca {
    const char* nome;
    int cupom;        // status of the latest coupon, 0 none
    int nfce;         // situation of the latest NFC-e, 0 none
    const char* novo; // code of the new product
    int qt;
    double desconto;
    double limiteServidor; // the user's limit as the server reads it
    QString recusa;        // what the user is told last
};

} // namespace

TEST_F(ProdutosDaVendaTest, ChangeOfASoldProductFollowsTheFiscalStateAndThePriceRules) {
    // The product on the sale before the change. The value returned by estoque is the id of the
    // product in the shop, which is what the sale line refers to.
    const int antigo = estoque(
            produto(QStringLiteral("900"), QStringLiteral("ARMAÇÃO VENDIDA"), 50), loja1, 10);
    // Three units in stock: a change to 2 fits and a change to 4 does not.
    const int novo =
            estoque(produto(QStringLiteral("901"), QStringLiteral("ARMAÇÃO NOVA"), 50), loja1, 3);
    // Has zero stock, yet one case takes 40 of it, so the stock check must skip such a product.
    // Its id is not kept because the search form finds it by code.
    estoque(produto(QStringLiteral("902"), QStringLiteral("ESTOJO NÃO CONTADO"), 50, Armacoes,
                    true),
            loja1, 0);
    const QString ok = QStringLiteral(
            "Produto Alterado\rInformar a Loja Para Alteração dos Valores do Pagamento!");
    const QString recusaServidor =
            QStringLiteral("Erro ao alterar o produto, nenhuma alteração foi gravada");
    // Two units at 50,00 make 100,00, so with a limit of 10% a discount of 10,00 passes and 10,01
    // is refused. Coupon status 1 and NFC-e situation 1 block the change, while 2 and 5 let it
    // through. In the last case the login still holds 10% but the server says 0, and the server's
    // value wins.
    const CasoTroca casos[] = {
            {"nothing issued", 0, 0, "901", 2, 0, 10, ok},
            {"coupon issued", 1, 0, "901", 2, 0, 10,
             QStringLiteral("O CFe para essa venda já foi emitido!")},
            {"coupon cancelled", 2, 0, "901", 2, 0, 10, ok},
            {"NFC-e authorised", 0, 1, "901", 2, 0, 10,
             QStringLiteral("Uma NCFe para essa venda já foi emitida!")},
            {"NFC-e rejected", 0, 5, "901", 2, 0, 10, ok},
            {"more than the stock", 0, 0, "901", 4, 0, 10,
             QStringLiteral("Quantidade indisponível no estoque.\r\rDisponíveis: 03")},
            {"stock not counted", 0, 0, "902", 40, 0, 10, ok},
            {"10% of 2 x 50,00", 0, 0, "901", 2, 10, 10, ok},
            {"one cent above 10%", 0, 0, "901", 2, 10.01, 10,
             QStringLiteral("O valor do desconto não deve exceder 10,00% do preço!\r\r") +
                     linhavenda::OndeLimiteDesconto},
            // The limit is read when the line is checked, not the one of the login.
            {"the group allows no discount any more", 0, 0, "901", 2, 10, 0,
             QStringLiteral("Você não é autorizado a liberar descontos!\r\r") +
                     linhavenda::OndeLimiteDesconto},
    };
    for (const CasoTroca& c : casos) {
        SCOPED_TRACE(c.nome);
        // The limit on the server and the one kept since login are set apart, so that a case can
        // make them differ.
        limiteDesconto(c.limiteServidor);
        Local->prcDesconto = 10;
        // A new sale per case keeps the coupon or NFC-e of one case from blocking the next.
        const int venda = vendaDireta(loja1, cliente);
        db::StoredProc sp(&conn(), QStringLiteral("SPItbgVendaProduto"));
        sp.ParamByName(QStringLiteral("@idVendaProduto")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idVenda")).Value = venda;
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = antigo;
        sp.ParamByName(QStringLiteral("@qtProduto")).Value = 1;
        sp.ParamByName(QStringLiteral("@vlVenda")).Value = 50;
        sp.ParamByName(QStringLiteral("@vlDesconto")).Value = 0;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
        ASSERT_GT(sp.Retorno().toInt(), 0);
        // Status 0 means that no coupon row is written at all; the NFC-e below follows the same
        // rule.
        if (c.cupom)
            exec(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, idVenda, "
                                "idStatusCupomFiscal) VALUES ('1', :v, :s)"),
                 {{QStringLiteral("v"), venda}, {QStringLiteral("s"), c.cupom}});
        if (c.nfce)
            exec(QStringLiteral("INSERT INTO fisNotaFiscalConsumidor (cdNFC, idVenda, idSituacao) "
                                "VALUES ('1', :v, :s)"),
                 {{QStringLiteral("v"), venda}, {QStringLiteral("s"), c.nfce}});
        const int estoqueNovo = qtEstoque(novo);
        // Clears what the preparation may have shown, since texts() is later compared as a
        // complete list.
        dialogs->messages.clear();

        TfrmAlteraProduto f;
        // The form is given the sale's code, not its id, hence the lookup of cdVenda.
        f.MontaDadosVenda(campoVenda(venda, QStringLiteral("cdVenda")).toString());
        ASSERT_EQ(f.lsvProdutos->topLevelItemCount(), 1);
        f.lsvProdutos->setCurrentItem(f.lsvProdutos->topLevelItem(0));
        const QString codigo = QString::fromLatin1(c.novo);
        // Must be registered before the signal below, which opens the search form. The code is
        // captured by value, and the handler picks the row by it before pressing the select
        // button.
        dialogs->onModal(QStringLiteral("frmLocalizaProduto"), [codigo](QDialog& d) {
            auto& l = static_cast<TfrmLocalizaProduto&>(d);
            l.show();
            EXPECT_TRUE(l.QRY->Locate(QStringLiteral("cdProduto"), codigo));
            QTest::mouseClick(l.btnSelecionar, Qt::LeftButton);
            return l.result();
        });
        // Emitting the signal stands in for a click on the button inside the edit.
        emit f.bedtNovoProduto->RightButtonClick();
        f.iedtQuantidade->setValor(c.qt);
        f.fedtValor->setValor(50);
        f.fedtDesconto->setValor(c.desconto);
        // The form asks for confirmation only once its own checks have passed, so a case refused
        // by them gets no reply prepared and no question in the expected list.
        const bool perguntou = c.recusa == ok || c.recusa == recusaServidor;
        if (perguntou)
            dialogs->answer(mrYes, QStringLiteral("Confirma a alteração dos produtos ?"));
        QTest::mouseClick(f.btnAlterar, Qt::LeftButton);

        // The whole dialog sequence is compared: first the question naming the old and new
        // product, then the outcome. An extra or missing box fails the case.
        QStringList esperadas;
        if (perguntou)
            esperadas << QStringLiteral("ALTERAÇÃO:\rDe:   900 | ARMAÇÃO VENDIDA\rPara: ") +
                                 codigo + QStringLiteral(" | ") +
                                 (c.novo == QLatin1String("902")
                                          ? QStringLiteral("ESTOJO NÃO CONTADO")
                                          : QStringLiteral("ARMAÇÃO NOVA")) +
                                 QStringLiteral("\r\rConfirma a alteração dos produtos ?");
        if (!c.recusa.isEmpty()) esperadas << c.recusa;
        EXPECT_EQ(dialogs->texts(), esperadas);
        const bool trocou = c.recusa == ok;
        // The sale has a single line, so one value is enough: the new code after a change, still
        // 900 after a refusal.
        EXPECT_EQ(scalar(QStringLiteral("SELECT P.cdProduto FROM tbgVendaProduto VP JOIN "
                                        "estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
                                        "JOIN tbgProduto P ON P.idProduto = PL.idProduto WHERE "
                                        "VP.idVenda = :v"),
                         {{QStringLiteral("v"), venda}})
                          .toString(),
                  trocou ? codigo : QStringLiteral("900"));
        // Only 901 has counted stock to compare. An accepted change of 2 units takes it from 3 to
        // 1; a refusal leaves it at 3.
        if (codigo == QLatin1String("901"))
            EXPECT_EQ(qtEstoque(novo), trocou ? estoqueNovo - c.qt : estoqueNovo);
        // Puts the three units back after an accepted change. Without this the first case would
        // leave 1, the next change to 2 units would be refused, and the stock message could not
        // say 03.
        if (trocou)
            exec(QStringLiteral("UPDATE estProdutoLoja SET qtAtual = 3 WHERE idProdutoLoja = :pl"),
                 {{QStringLiteral("pl"), novo}});
        dialogs->verifyConsumed();
    }
}

// Runs the price, discount and stock rules on a line already sold, with a line of one unit at
// 100,00 as the start of each case. A refusal must leave that one unit on the line.
TEST_F(ProdutosDaVendaTest, ValueChangeOfALineAppliesTheLineRulesOnTheFormAndOnTheServer) {
    const int pl = estoque(
            produto(QStringLiteral("950"), QStringLiteral("ARMAÇÃO DE GRIFE"), 100, grupoTabela),
            loja1, 4);
    const QString ok = QStringLiteral(
            "Produto Alterado\rInformar a Loja Para Alteração dos Valores do Pagamento!");
    // Stock is set to 5 and the sale takes 1, so the shop holds 4 and the line may grow to 1 + 4 =
    // 5; 6 is refused with "05" available. In the first case 2 x 120 is 240, and a discount of 20
    // is about 8,3%, below the limit of 10%. A negative unit value gets the same message as one
    // below the table price.
    const struct {
        const char* nome;
        int qt;
        double valor;
        double desconto;
        double limiteServidor;
        QString mensagem; // what the user is told
        int qtFinal;      // units on the line afterwards
    } casos[] = {
            {"within the rules", 2, 120, 20, 10, ok, 2},
            {"negative discount", 1, 100, -1, 10,
             QStringLiteral("O valor do desconto não pode ser negativo!"), 1},
            {"negative unit value", 1, -100, 0, 10,
             QStringLiteral(
                     "Informe um valor maior que o preço de tabela.\r\rTabela (Un): R$ 100,00"),
             1},
            {"below the table price", 1, 90, 0, 10,
             QStringLiteral(
                     "Informe um valor maior que o preço de tabela.\r\rTabela (Un): R$ 100,00"),
             1},
            {"the line's own unit plus the stock", 5, 100, 0, 10, ok, 5},
            {"more than the line and the stock", 6, 100, 0, 10,
             QStringLiteral("Quantidade indisponível no estoque.\r\rDisponíveis: 05"), 1},
            {"the group allows no discount any more", 1, 100, 5, 0,
             QStringLiteral("Você não é autorizado a liberar descontos!\r\r") +
                     linhavenda::OndeLimiteDesconto,
             1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limiteDesconto(c.limiteServidor);
        Local->prcDesconto = 10;
        // Done before the sale is recorded, because recording it takes one unit. It also undoes
        // what an accepted case before it took.
        exec(QStringLiteral("UPDATE estProdutoLoja SET qtAtual = 5 WHERE idProdutoLoja = :pl"),
             {{QStringLiteral("pl"), pl}});
        const int venda = vendaDireta(loja1, cliente);
        db::StoredProc sp(&conn(), QStringLiteral("SPItbgVendaProduto"));
        sp.ParamByName(QStringLiteral("@idVendaProduto")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idVenda")).Value = venda;
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = pl;
        sp.ParamByName(QStringLiteral("@qtProduto")).Value = 1;
        sp.ParamByName(QStringLiteral("@vlVenda")).Value = 100;
        sp.ParamByName(QStringLiteral("@vlDesconto")).Value = 0;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
        // The procedure returns the id of the new line, which the form and the final query both
        // use.
        const int linha = sp.Retorno().toInt();
        ASSERT_GT(linha, 0);
        dialogs->messages.clear();

        // This form is opened only to load the sale, so that the product data given to the value
        // form comes from the same list the program builds.
        TfrmVendaProdutos v;
        abre(v, venda);
        TfrmAlteraValorProdutoVenda f;
        // Here the test does the caller's part: line id, product and label are set before the
        // button is pressed.
        f.idProdutoVenda = linha;
        f.Produto = v.tbsProduto->ProdutosVenda.value(linha).produto;
        f.lblProduto->setText(QStringLiteral("950 | ARMAÇÃO DE GRIFE"));
        f.iedtQuantidade->setValor(c.qt);
        f.fedtValor->setValor(c.valor);
        f.fedtDesconto->setValor(c.desconto);
        QTest::mouseClick(f.btnAlterar, Qt::LeftButton);
        // Exactly one message is expected. Unlike the change of product, a change of values asks
        // for no confirmation.
        EXPECT_EQ(dialogs->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // The form closes with mrOk only on success, so a caller can rely on the result to tell
        // whether the line changed.
        EXPECT_EQ(f.result() == mrOk, c.mensagem == ok);
        EXPECT_EQ(
                scalar(QStringLiteral(
                               "SELECT qtProduto FROM tbgVendaProduto WHERE idVendaProduto = :id"),
                       {{QStringLiteral("id"), linha}})
                        .toInt(),
                c.qtFinal);
        // The shop holds what the line did not take.
        EXPECT_EQ(qtEstoque(pl), 5 - c.qtFinal);
    }
}
