// The products of a sale: codes as scanners send them, the price rules on
// the form and again on the server, stock, totals and the discount's reason.
#include "ProdutoVendaTest.h"
#include "core/CodigoBarras.h"
#include "core/ufrmMensagemJustificativa.h"
#include "platform/db/DbError.h"
#include "platform/db/Exception.h"
#include "platform/db/StoredProc.h"
#include "TestDatabase.h"
#include "sales/LinhaVenda.h"
#include "sales/ufrmLocalizaProduto.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

// lido is the text as the scanner or the keyboard delivers it, and codigo is the exact text the
// normalisation must return. Both are read with fromLatin1, so a new case must keep to characters
// that have a Latin-1 code.
struct CasoCodigo {
    const char* nome;
    const char* lido;
    const char* codigo;
};

// One sale attempt and its expected outcome. valor is the price of one unit while desconto is the
// amount for the whole line, so the percentage compared with limite is desconto over qt times
// valor.
struct CasoPreco {
    const char* nome;
    int qt;
    double valor;
    double desconto;
    bool tabela; // the group forbids selling below the table price (100,00)
    // A percentage, not an amount: 10 lets a line of 100,00 carry a discount of up to 10,00, and 0
    // allows no discount.
    double limite;
    QString recusa; // empty: accepted
};

// Typed into the reason dialog by the handlers below. One test also looks for it word for word in
// the sale's event, so the two uses must share this constant.
const QString MotivoDesconto = QStringLiteral("Cliente antigo da loja, desconto combinado");

} // namespace

TEST(CodigoBarras, ScannedLabelsAndTypedCodesGiveTheProductCode) {
    // A run such as 7890000 is taken out only of a 13-character code, wherever it stands:
    // 7890000012345 leaves 012345, and 1237890000456 joins 123 and 456. Leading zeros then go,
    // which turns 012345 into 12345. With 12 characters the run stays but leading zeros still go,
    // and a code of nothing but zeros keeps one of them.
    const CasoCodigo casos[] = {
            {"EAN-13 label", "7890000012345", "12345"},
            {"other EAN-13 prefix", "7800000123456", "123456"},
            {"prefix run in the middle", "1237890000456", "123456"},
            {"typed with leading zeros", "000123", "123"},
            {"12 characters keep the run", "789000012345", "789000012345"},
            {"12 characters of leading zeros", "000000012345", "12345"},
            {"only zeros", "0000000000000", "0"},
            {"blanks around", "  4567 ", "4567"},
    };
    for (const CasoCodigo& c : casos)
        EXPECT_EQ(NormalizaCodigoBarras(QString::fromLatin1(c.lido)), QString::fromLatin1(c.codigo))
                << c.nome;
}

// Every case is tried on the form and straight on the procedure: the server
// refuses exactly what the form refuses.
TEST_F(ProdutosDaVendaTest, PriceRulesAreTheSameOnTheFormAndOnTheServer) {
    // Both products have a table price of 100 and differ in their group, so the group alone
    // decides whether a lower unit value is refused. The 100 units in stock are far more than all
    // the cases sell, which keeps the stock rule out of this test.
    const int livre = produto(QStringLiteral("500"), QStringLiteral("ARMAÇÃO LIVRE"), 100);
    const int tabela =
            produto(QStringLiteral("501"), QStringLiteral("ARMAÇÃO DE GRIFE"), 100, grupoTabela);
    const int plLivre = estoque(livre, loja1, 100);
    const int plTabela = estoque(tabela, loja1, 100);
    const QString semDesconto = QStringLiteral("Você não é autorizado a liberar descontos!\r\r") +
                                linhavenda::OndeLimiteDesconto;
    // The limit is tried on both sides of its edge: 2 x 50,00 is 100,00, so a discount of 10 is
    // exactly 10% and passes, while 10.01 is refused. Selling at 80 with no discount passes under
    // the same 10% limit, because a lower unit value is not counted as a discount.
    const CasoPreco casos[] = {
            {"no discount allowed, none given", 1, 100, 0, false, 0, {}},
            {"no discount allowed", 1, 100, 1, false, 0, semDesconto},
            {"limit 10%, exactly 10% of 2 x 50,00", 2, 50, 10, false, 10, {}},
            {"limit 10%, one cent more", 2, 50, 10.01, false, 10,
             QStringLiteral("O valor do desconto não deve exceder 10,00% do preço!\r\r") +
                     linhavenda::OndeLimiteDesconto},
            {"below the table price", 1, 99.99, 0, true, 10,
             QStringLiteral(
                     "Informe um valor maior que o preço de tabela.\r\rTabela (Un): R$ 100,00")},
            {"at the table price", 1, 100, 0, true, 10, {}},
            {"below the table price where the group allows it", 1, 80, 0, false, 10, {}},
            {"negative discount", 1, 100, -5, false, 10,
             QStringLiteral("O valor do desconto não pode ser negativo!")},
            {"no unit value", 1, 0, 0, false, 10,
             QStringLiteral("Informe o Valor Unitário do Produto Vendido.")},
            {"no quantity", 0, 100, 0, false, 10,
             QStringLiteral("Informe a quantidade de produtos vendidos.")},
    };
    for (const CasoPreco& c : casos) {
        SCOPED_TRACE(c.nome);
        // Set before the form opens and left alone until the next case, so the form and the
        // procedure judge the same line under the same limit.
        limiteDesconto(c.limite);
        // The check below compares the whole list of messages, so one left over from the previous
        // case would make an accepted line look refused.
        dialogs->messages.clear();
        const int venda = vendaDireta(loja1, cliente);
        {
            // The form lives in its own block, so it is closed and destroyed before the procedure
            // is tried.
            TfrmVendaProdutos f;
            abre(f, venda);
            confirma(f, c.tabela ? QStringLiteral("501") : QStringLiteral("500"), c.qt, c.valor,
                     c.desconto);
            EXPECT_EQ(dialogs->texts(), c.recusa.isEmpty() ? QStringList() : QStringList{c.recusa});
            EXPECT_EQ(linhas(venda), c.recusa.isEmpty() ? 1 : 0);
        }
        // A second sale keeps the two attempts apart: in the first one an accepted line from the
        // form would already be there, and the count after the procedure would be 2 instead of 1.
        const int outra = vendaDireta(loja1, cliente);
        db::StoredProc sp(&conn(), QStringLiteral("SPItbgVendaProduto"));
        sp.ParamByName(QStringLiteral("@idVendaProduto")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idVenda")).Value = outra;
        // The procedure wants the product's stock row in the shop, the id returned by estoque, and
        // not the product id returned by produto.
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = c.tabela ? plTabela : plLivre;
        sp.ParamByName(QStringLiteral("@qtProduto")).Value = c.qt;
        sp.ParamByName(QStringLiteral("@vlVenda")).Value = c.valor;
        sp.ParamByName(QStringLiteral("@vlDesconto")).Value = c.desconto;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
        // A line that breaks a price rule raises no exception here: the procedure returns a value
        // that is not positive. Comparing the two conditions catches both a wrong refusal and a
        // wrong acceptance.
        EXPECT_EQ(sp.Retorno().toInt() > 0, c.recusa.isEmpty());
        EXPECT_EQ(linhas(outra), c.recusa.isEmpty() ? 1 : 0);
    }
}

TEST_F(ProdutosDaVendaTest, StockRefusesMoreUnitsThanTheShopHasAndShowsTheWholeQuantity) {
    estoque(produto(QStringLiteral("600"), QStringLiteral("ARMAÇÃO MUITO VENDIDA"), 100), loja1,
            123);
    estoque(produto(QStringLiteral("601"), QStringLiteral("ARMAÇÃO RARA"), 100), loja1, 5);
    // Created with the last argument true, this product sells 50 units from a stock of 0 in the
    // last case.
    estoque(produto(QStringLiteral("602"), QStringLiteral("CORDÃO NÃO CONTADO"), 10, Armacoes,
                    true),
            loja1, 0);
    // The order matters for code 601: the attempt to sell 6 is refused and must take nothing, so
    // that the next case can still sell all 5. The quantity in the message has at least two
    // digits, hence 05 for 5, and is not cut to two, hence 123.
    const struct {
        const char* nome;
        const char* codigo;
        int qt;
        QString recusa;
    } casos[] = {
            {"three-digit stock", "600", 200,
             QStringLiteral("Quantidade indisponível no estoque.\r\rDisponíveis: 123")},
            {"one-digit stock padded", "601", 6,
             QStringLiteral("Quantidade indisponível no estoque.\r\rDisponíveis: 05")},
            {"all the stock", "601", 5, {}},
            {"stock not counted", "602", 50, {}},
    };
    limiteDesconto(0);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->messages.clear();
        const int venda = vendaDireta(loja1, cliente);
        TfrmVendaProdutos f;
        abre(f, venda);
        // The value of 100 is not below the table price of any of the three products and no
        // discount is given, so only the quantity can cause a refusal.
        confirma(f, QString::fromLatin1(c.codigo), c.qt, 100, 0);
        EXPECT_EQ(dialogs->texts(), c.recusa.isEmpty() ? QStringList() : QStringList{c.recusa});
        EXPECT_EQ(linhas(venda), c.recusa.isEmpty() ? 1 : 0);
    }
}

// Where the line is written: two workstations cannot both sell the last unit.
TEST_F(ProdutosDaVendaTest, TheServerRefusesALineOfMoreUnitsThanTheShopHas) {
    const int rara =
            estoque(produto(QStringLiteral("610"), QStringLiteral("ARMAÇÃO RARA"), 100), loja1, 2);
    const int naoContada =
            estoque(produto(QStringLiteral("611"), QStringLiteral("CORDÃO NÃO CONTADO"), 10,
                            Armacoes, true),
                    loja1, 0);
    limiteDesconto(0);
    // The cases share one stock row and must run in this order: 3 of 2 units is refused, then 2
    // are sold, and only because of that sale is the single unit of the third case refused.
    const struct {
        const char* nome;
        int produtoLoja;
        int qt;
        bool aceita;
    } casos[] = {{"one more than the shop has", rara, 3, false},
                 {"all of it", rara, 2, true},
                 {"none left", rara, 1, false},
                 {"stock not counted", naoContada, 5, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int venda = vendaDireta(loja1, cliente);
        // Read again for each case, since the accepted line in the middle brings the stock from 2
        // to 0.
        const int antes = qtEstoque(c.produtoLoja);
        db::StoredProc sp(&conn(), QStringLiteral("SPItbgVendaProduto"));
        sp.ParamByName(QStringLiteral("@idVendaProduto")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idVenda")).Value = venda;
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = c.produtoLoja;
        sp.ParamByName(QStringLiteral("@qtProduto")).Value = c.qt;
        sp.ParamByName(QStringLiteral("@vlVenda")).Value = 100;
        sp.ParamByName(QStringLiteral("@vlDesconto")).Value = 0;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        if (c.aceita) {
            sp.ExecProc();
            EXPECT_GT(sp.Retorno().toInt(), 0);
        } else {
            // Lack of stock is reported by an exception, unlike the price rules, which show in the
            // returned value. ADD_FAILURE records the failure without leaving the block, so the
            // checks after it still run.
            try {
                sp.ExecProc();
                ADD_FAILURE() << "accepted";
            } catch (const std::exception& e) {
                // Only the beginning of the message is compared, so the procedure may add details
                // after it.
                EXPECT_TRUE(ivelo::exceptionMessage(e).startsWith(
                        QStringLiteral("Estoque insuficiente")))
                        << ivelo::exceptionMessage(e).toStdString();
            }
            // A refusal must be complete: neither the stock nor, as checked below, the sale's
            // lines may keep a part of the attempt.
            EXPECT_EQ(qtEstoque(c.produtoLoja), antes);
        }
        EXPECT_EQ(linhas(venda), c.aceita ? 1 : 0);
    }
}

TEST_F(ProdutosDaVendaTest, LinesAddAndRemoveWithTheirStockAndTotals) {
    const int produtoA = produto(QStringLiteral("700"), QStringLiteral("ARMAÇÃO A"), 150);
    const int plA = estoque(produtoA, loja1, 10);
    const int plB =
            estoque(produto(QStringLiteral("701"), QStringLiteral("ARMAÇÃO B"), 80.10), loja1, 4);
    // The same product with its own stock in the other shop, there to show if a sale of the first
    // shop took its units from the wrong row.
    const int plOutraLoja = estoque(produtoA, loja2, 50);
    limiteDesconto(10);
    const int venda = vendaDireta(loja1, cliente);
    TfrmVendaProdutos f;
    abre(f, venda);
    // The user works at another shop now: the sale's shop is the one searched.
    Local->idLoja = loja2;
    // A full scanner label: without the run 7890000 it leaves 000700, which is code 700. The
    // discount of 30 on 2 x 150 is exactly the 10% allowed.
    confirma(f, QStringLiteral("7890000000700"), 2, 150, 30);
    confirma(f, QStringLiteral("0701"), 3, 80.10, 0);
    EXPECT_EQ(dialogs->texts(), QStringList());
    // Searching in the sale's shop must not leave the user's current shop changed.
    EXPECT_EQ(Local->idLoja, loja2);
    EXPECT_EQ(f.tbsProduto->lsvProdutos->topLevelItemCount(), 2);
    // 2 x 150,00 plus 3 x 80,10 is 540,30 before the discount. Taking off the 30,00 kept apart in
    // Desconto gives the 510,30 to pay.
    EXPECT_EQ(f.tbsProduto->Valor.toPlainString(2), QStringLiteral("540.30"));
    EXPECT_EQ(f.tbsProduto->Desconto.toPlainString(2), QStringLiteral("30.00"));
    EXPECT_DOUBLE_EQ(f.tbsProduto->fedtTotalAPagar->Valor(), 510.30);
    // The stock goes from 10 to 8 and from 4 to 1, while the other shop keeps its 50 units.
    EXPECT_EQ(qtEstoque(plA), 8);
    EXPECT_EQ(qtEstoque(plB), 1);
    EXPECT_EQ(qtEstoque(plOutraLoja), 50);

    // The same product again leaves nothing to confirm.
    f.tbsProduto->bedtcdProduto->setText(QStringLiteral("700"));
    QTest::keyClick(f.tbsProduto->bedtcdProduto, Qt::Key_Return);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Produto já adicionado!")));
    // P holds the product waiting to be confirmed. It must be empty after the refusal, or the
    // confirm button could still add the same product a second time.
    EXPECT_FALSE(f.tbsProduto->P.has_value());

    // Removing the first line gives its units back.
    dialogs->onModal(QStringLiteral("frmMensagemJustificativa"), [](QDialog& d) {
        static_cast<TfrmMensagemJustificativa&>(d).msg = MotivoDesconto;
        return int(mrOk);
    });
    // The button acts on the current item of the list, so the line is selected first.
    f.tbsProduto->lsvProdutos->setCurrentItem(f.tbsProduto->lsvProdutos->topLevelItem(0));
    QTest::mouseClick(f.tbsProduto->tbtExcluirProduto, Qt::LeftButton);
    EXPECT_EQ(linhas(venda), 1);
    EXPECT_EQ(qtEstoque(plA), 10);
    // Only 3 x 80,10 is left. The removed line takes its discount of 30 with it, which is why the
    // total to pay is also 240,30.
    EXPECT_EQ(f.tbsProduto->Valor.toPlainString(2), QStringLiteral("240.30"));
    EXPECT_DOUBLE_EQ(f.tbsProduto->fedtTotalAPagar->Valor(), 240.30);

    // Reopened, the sale shows the same line and totals.
    Local->idLoja = loja1;
    // A second form has nothing in memory from the first one, so what it shows was read back from
    // the database.
    TfrmVendaProdutos g;
    abre(g, venda);
    EXPECT_EQ(g.tbsProduto->lsvProdutos->topLevelItemCount(), 1);
    EXPECT_EQ(g.tbsProduto->Valor.toPlainString(2), QStringLiteral("240.30"));
}

TEST_F(ProdutosDaVendaTest, DiscountAtTheParameterAsksForAReasonWrittenWithTheLine) {
    // Sets the percentage from which a discount needs a reason. At 15%, a discount of 30 on 200
    // reaches it exactly and 29.99 stays just below.
    exec(QStringLiteral("UPDATE tbgParametro SET vlReal = 15 WHERE idParametro = 52"));
    const int pl = estoque(
            produto(QStringLiteral("800"), QStringLiteral("ARMAÇÃO EM PROMOÇÃO"), 200), loja1, 5);
    // Higher than the 15% parameter, so the discounts tried here ask for a reason without being
    // refused by the group's limit.
    limiteDesconto(20);
    // The dialog is expected in both attempts to sell product 800, so the handler answers every
    // time it opens.
    dialogs->onEveryModal(QStringLiteral("frmMensagemJustificativa"), [](QDialog& d) {
        static_cast<TfrmMensagemJustificativa&>(d).msg = MotivoDesconto;
        return int(mrOk);
    });

    // The event cannot be written: neither is the line, and the stock stays.
    exec(QStringLiteral("DELETE FROM tbgTipoEvento WHERE idTipoEvento = 2"));
    const int venda = vendaDireta(loja1, cliente);
    {
        TfrmVendaProdutos f;
        abre(f, venda);
        confirma(f, QStringLiteral("800"), 1, 200, 30);
        // The reason was asked and given once, so the failure came later, while writing. The line,
        // its event and the stock movement have to succeed or fail together.
        EXPECT_EQ(dialogs->modalsShown.size(), 1u);
        EXPECT_EQ(linhas(venda), 0);
        EXPECT_EQ(qtEstoque(pl), 5);
        EXPECT_EQ(f.tbsProduto->lsvProdutos->topLevelItemCount(), 0);
    }
    exec(QStringLiteral("INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (2, "
                        "'DESCONTO / BOLETO')"));
    dialogs->messages.clear();
    // A new form on the same sale. The failed attempt left no line in it, so the count after this
    // confirmation is exactly 1.
    TfrmVendaProdutos f;
    abre(f, venda);
    confirma(f, QStringLiteral("800"), 1, 200, 30);
    EXPECT_EQ(dialogs->texts(), QStringList());
    EXPECT_EQ(linhas(venda), 1);
    EXPECT_EQ(qtEstoque(pl), 4);
    EXPECT_EQ(eventos(venda),
              QStringList{QStringLiteral("2: Desconto Produto: Justificativa: ") + MotivoDesconto});

    // Below the parameter no reason is asked.
    estoque(produto(QStringLiteral("801"), QStringLiteral("ARMAÇÃO COMUM"), 200), loja1, 5);
    // The earlier dialogs are still in the list, so the check is that its size does not grow.
    const size_t antes = dialogs->modalsShown.size();
    // 29.99 of 200 is 14.995%. Rounded to two decimals it would become 15.00 and ask for a reason,
    // so the percentage has to be compared unrounded.
    confirma(f, QStringLiteral("801"), 1, 200, 29.99);
    EXPECT_EQ(dialogs->modalsShown.size(), antes);
    EXPECT_EQ(linhas(venda), 2);
}

TEST_F(ProdutosDaVendaTest, APercentageTypedIsTheDiscountSavedHoweverItIsConfirmed) {
    // Three ways of leaving the percentage field. Each must turn the typed percentage into an
    // amount before the line is saved; otherwise the line would be written with the discount from
    // before the typing.
    struct Caso {
        const char* nome;
        std::function<void(TfrmVendaProdutos&)> confirma;
    } casos[] = {
            {"Enter in the percentage",
             [](TfrmVendaProdutos& f) {
                 QTest::keyClick(f.tbsProduto->fedtPorcentagem, Qt::Key_Return);
             }},
            {"Tab, then the button",
             [](TfrmVendaProdutos& f) {
                 QTest::keyClick(f.tbsProduto->fedtPorcentagem, Qt::Key_Tab);
                 QTest::mouseClick(f.tbsProduto->tbtConfirma, Qt::LeftButton);
             }},
            {"the button, the focus still in the percentage",
             [](TfrmVendaProdutos& f) {
                 QTest::mouseClick(f.tbsProduto->tbtConfirma, Qt::LeftButton);
             }},
    };
    limiteDesconto(20);
    // Every case gets a product of its own, so the query by idProdutoLoja at the end finds just
    // the line of that case.
    int codigo = 900;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString cd = QString::number(codigo++);
        const int pl = estoque(produto(cd, QStringLiteral("ARMAÇÃO ") + cd, 200), loja1, 5);
        const int venda = vendaDireta(loja1, cliente);
        TfrmVendaProdutos f;
        abre(f, venda);
        // A widget gets the keyboard focus only in an active window, and these cases depend on the
        // percentage field gaining and losing it.
        f.activateWindow();
        f.tbsProduto->bedtcdProduto->setText(cd);
        QTest::keyClick(f.tbsProduto->bedtcdProduto, Qt::Key_Return);
        // Set after the lookup, because finding a product puts the quantity back to one unit.
        f.tbsProduto->iedtQtd->setValor(2);
        f.tbsProduto->fedtPorcentagem->setFocus();
        // With the old text selected, the typed characters replace it instead of being added to
        // it.
        f.tbsProduto->fedtPorcentagem->selectAll();
        QTest::keyClicks(f.tbsProduto->fedtPorcentagem, QStringLiteral("12,5"));
        c.confirma(f);
        EXPECT_EQ(dialogs->texts(), QStringList());
        // 12,5% of 2 x 200,00 is 50,00. The saved column is read rather than the field on the
        // form, since a right value on the screen could still be saved wrong.
        EXPECT_EQ(Currency::fromVariant(
                          scalar(QStringLiteral("SELECT vlDesconto FROM tbgVendaProduto WHERE "
                                                "idProdutoLoja = :pl"),
                                 {{QStringLiteral("pl"), pl}}))
                          .toPlainString(2),
                  QStringLiteral("50.00"));
    }
}

// The limit is the group's as it stands when the line is confirmed: a change
// made while the clerk is logged in counts at once, and a refusal says where
// the limit is set.
TEST_F(ProdutosDaVendaTest, AChangedDiscountLimitCountsFromTheNextLine) {
    limiteDesconto(0);
    // Changes only the group's row in the database, as another workstation would, and tells the
    // open form nothing about it.
    auto limiteNoBanco = [this](double p) {
        exec(QStringLiteral("UPDATE segGrupo SET prcDesconto = :p WHERE idGrupo IN (SELECT idGrupo "
                            "FROM segUsuarioGrupo WHERE idPessoa = :u)"),
             {{QStringLiteral("p"), p}, {QStringLiteral("u"), Local->idUsuario}});
    };
    estoque(produto(QStringLiteral("950"), QStringLiteral("ARMAÇÃO 950"), 100), loja1, 5);
    estoque(produto(QStringLiteral("951"), QStringLiteral("ARMAÇÃO 951"), 100), loja1, 5);
    const int venda = vendaDireta(loja1, cliente);
    TfrmVendaProdutos f;
    abre(f, venda);
    // Done after the form was opened under a limit of 0: if the form kept the limit it opened
    // with, the 10% discount on the next line would be refused.
    limiteNoBanco(20);
    confirma(f, QStringLiteral("950"), 1, 100, 10);
    EXPECT_EQ(dialogs->texts(), QStringList());
    EXPECT_EQ(linhas(venda), 1);
    limiteNoBanco(5);
    // The same 10 on 100 that has just passed is now over the new 5%, and the message must show
    // that new limit. The list was still empty after the first line, so it holds this refusal
    // alone.
    confirma(f, QStringLiteral("951"), 1, 100, 10);
    EXPECT_EQ(
            dialogs->texts(),
            QStringList{QStringLiteral("O valor do desconto não deve exceder 5,00% do preço!\r\r") +
                        linhavenda::OndeLimiteDesconto});
    EXPECT_EQ(linhas(venda), 1);
}

TEST_F(ProdutosDaVendaTest, SwapAndRemoveAllKeepTheStockRightAndWaitForInvoicesToGo) {
    usuario({TVendaProdutosAba::OpAlterarProduto});
    limiteDesconto(0);
    const int plA = estoque(produto(QStringLiteral("750"), QStringLiteral("ARMAÇÃO ANTIGA"), 100),
                            loja1, 5);
    const int plB = estoque(
            produto(QStringLiteral("751"), QStringLiteral("ARMAÇÃO ESCOLHIDA"), 100), loja1, 5);
    const int venda = vendaDireta(loja1, cliente);
    TfrmVendaProdutos f;
    abre(f, venda);
    confirma(f, QStringLiteral("750"), 2, 100, 0);
    // Stops the test here if the line is missing, because the steps below use the first item of
    // the list without checking it.
    ASSERT_EQ(linhas(venda), 1);
    EXPECT_EQ(qtEstoque(plA), 3);

    // Invoices exist: the line may not be swapped.
    exec(QStringLiteral("INSERT INTO tbgFatura (idVenda) VALUES (:v)"),
         {{QStringLiteral("v"), venda}});
    dialogs->messages.clear();
    f.tbsProduto->lsvProdutos->setCurrentItem(f.tbsProduto->lsvProdutos->topLevelItem(0));
    f.tbsProduto->tbtAlterarProdutoClick();
    // The refusal has to come before the product search opens, as the handler for that dialog is
    // only set up further down.
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Venda Com Faturas Já Geradas!")});
    exec(QStringLiteral("DELETE FROM tbgFatura WHERE idVenda = :v"),
         {{QStringLiteral("v"), venda}});

    dialogs->messages.clear();
    // The handler works the real dialog: Locate moves to the row of product 751, the button
    // chooses that row, and the dialog's own result is returned, so a selection that fails is not
    // passed off as accepted.
    dialogs->onModal(QStringLiteral("frmLocalizaProduto"), [](QDialog& d) {
        auto& l = static_cast<TfrmLocalizaProduto&>(d);
        l.show();
        EXPECT_TRUE(l.QRY->Locate(QStringLiteral("cdProduto"), QStringLiteral("751")));
        QTest::mouseClick(l.btnSelecionar, Qt::LeftButton);
        return l.result();
    });
    f.tbsProduto->lsvProdutos->setCurrentItem(f.tbsProduto->lsvProdutos->topLevelItem(0));
    QTest::mouseClick(f.tbsProduto->tbtAlterarProduto, Qt::LeftButton);
    EXPECT_EQ(
            dialogs->texts(),
            QStringList{QStringLiteral(
                    "Produto Alterado\rInformar a Loja Para Alteração dos Valores do Pagamento!")});
    ASSERT_EQ(f.tbsProduto->lsvProdutos->topLevelItemCount(), 1);
    EXPECT_EQ(f.tbsProduto->lsvProdutos->topLevelItem(0)->text(0), QStringLiteral("751"));
    // The swap keeps the quantity of 2: the old product goes from 3 back to 5 and the new one from
    // 5 to 3.
    EXPECT_EQ(qtEstoque(plA), 5);
    EXPECT_EQ(qtEstoque(plB), 3);

    dialogs->messages.clear();
    dialogs->onModal(QStringLiteral("frmMensagemJustificativa"), [](QDialog& d) {
        static_cast<TfrmMensagemJustificativa&>(d).msg = MotivoDesconto;
        return int(mrOk);
    });
    // Removing everything asks for confirmation as well as for a reason, and both answers must be
    // ready before the click, which runs the dialogs before it returns.
    dialogs->answer(mrYes, QStringLiteral("Deseja limpar tudo ?"));
    QTest::mouseClick(f.tbsProduto->tbtRemoverTodos, Qt::LeftButton);
    EXPECT_EQ(linhas(venda), 0);
    EXPECT_EQ(qtEstoque(plB), 5);
    EXPECT_EQ(f.tbsProduto->lsvProdutos->topLevelItemCount(), 0);
    EXPECT_DOUBLE_EQ(f.tbsProduto->fedtTotalAPagar->Valor(), 0);
    dialogs->verifyConsumed();
}

// Removing a line gives its units back while the sale has no fiscal document.
// Once a coupon was issued the stock movement belongs to it: a single removal
// (correction of the sale) leaves it, deactivating the sale removes it too.
TEST_F(ProdutosDaVendaTest, ARemovedLineGivesItsUnitsBackUnlessAnIssuedDocumentKeepsTheMovement) {
    limiteDesconto(0);
    // Of the four combinations only one keeps the units out of stock: a coupon was issued and the
    // removal does not ask for the movement to go as well.
    const struct {
        const char* nome;
        bool cupomEmitido;
        bool excluirMovimento;
        bool devolve;
    } casos[] = {
            {"open sale, one line removed", false, false, true},
            {"open sale deactivated", false, true, true},
            {"coupon issued, one line removed", true, false, false},
            {"coupon issued, sale deactivated", true, true, true},
    };
    int codigo = 800;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The code is increased before it is used, so the first product is 801 and each case
        // starts with 5 units of its own.
        const int pl = estoque(produto(QString::number(++codigo),
                                       QStringLiteral("ARMAÇÃO ") + QString::number(codigo), 100),
                               loja1, 5);
        const int venda = vendaDireta(loja1, cliente);
        db::StoredProc i(&conn(), QStringLiteral("SPItbgVendaProduto"));
        i.ParamByName(QStringLiteral("@idVendaProduto")).Direction = db::ParamDirection::Output;
        i.ParamByName(QStringLiteral("@idVenda")).Value = venda;
        i.ParamByName(QStringLiteral("@idProdutoLoja")).Value = pl;
        i.ParamByName(QStringLiteral("@qtProduto")).Value = 2;
        i.ParamByName(QStringLiteral("@vlVenda")).Value = 100;
        i.ParamByName(QStringLiteral("@vlDesconto")).Value = 0;
        i.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        i.ExecProc();
        const int linha = i.Retorno().toInt();
        ASSERT_GT(linha, 0);
        ASSERT_EQ(qtEstoque(pl), 3);
        // The coupon is written after the line and before its removal, so the line enters an open
        // sale in all cases and only the removal sees the document.
        if (c.cupomEmitido)
            exec(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, "
                                "idVenda, idStatusCupomFiscal) VALUES ('1', 'CH', :v, 1)"),
                 {{QStringLiteral("v"), venda}});

        db::StoredProc d(&conn(), QStringLiteral("SPDtbgVendaProduto"));
        d.ParamByName(QStringLiteral("@idVendaProduto")).Value = linha;
        d.ParamByName(QStringLiteral("@idProdutoLoja")).Value = pl;
        d.ParamByName(QStringLiteral("@qtProduto")).Value = 2;
        d.ParamByName(QStringLiteral("@idVenda")).Value = venda;
        d.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        d.ParamByName(QStringLiteral("@Alteracoes")).Value =
                QStringLiteral("Produto Removido: teste");
        d.ParamByName(QStringLiteral("@flExcluirMovimento")).Value = c.excluirMovimento;
        d.ExecProc();
        // On success the procedure returns the id of the line it removed, even when the stock
        // movement is kept.
        EXPECT_EQ(d.Retorno().toInt(), linha);
        EXPECT_EQ(linhas(venda), 0);
        EXPECT_EQ(qtEstoque(pl), c.devolve ? 5 : 3);
        // The shop's stock is always what its movement lines say.
        const int movimentado =
                scalar(QStringLiteral("SELECT COALESCE(SUM(qtEstoque), 0) FROM estMovimentoProduto "
                                      "WHERE idProdutoLoja = :pl"),
                       {{QStringLiteral("pl"), pl}})
                        .toInt();
        // The 5 units the product started with are not in the movement table: the sum is 0 when
        // the stock is back at 5, and -2 when it stays at 3. COALESCE covers the case where no
        // movement row is left, as SUM over no rows is null.
        EXPECT_EQ(movimentado, c.devolve ? 0 : -2);
    }
}

// Removing every line of a sale takes the stock rows in the order of their
// keys, whatever the order of the lines: a write holding the second row finds
// the first one already taken (it waits for it instead of taking it, which
// would be half of a deadlock with the removal).
TEST_F(ProdutosDaVendaTest, RemovingEveryLineTakesTheStockRowsInKeyOrder) {
    if (!TestDatabase::isPostgres()) GTEST_SKIP() << "row locks need the server";
    limiteDesconto(0);
    const int plA = estoque(produto(QStringLiteral("860"), QStringLiteral("ARMAÇÃO PRIMEIRA"), 100),
                            loja1, 5);
    const int plB = estoque(produto(QStringLiteral("861"), QStringLiteral("ARMAÇÃO SEGUNDA"), 100),
                            loja1, 5);
    // The test rests on this order: the product entered second in the sale must own the stock row
    // with the lower key.
    ASSERT_LT(plA, plB);
    const int venda = vendaDireta(loja1, cliente);
    TfrmVendaProdutos f;
    abre(f, venda);
    // The lines go in against the order of the rows.
    confirma(f, QStringLiteral("861"), 1, 100, 0);
    confirma(f, QStringLiteral("860"), 1, 100, 0);
    ASSERT_EQ(linhas(venda), 2);

    std::promise<void> segundaTravada;
    // Written by the thread and checked after the join. It stays false if the first row was still
    // free when the thread tried it.
    std::atomic<bool> primeiraJaTomada{false};
    QString falha;
    // The thread locks the second stock row, lets the removal start, waits until it is blocked and
    // then tries the first row. Taken in the order of the lines, the rows would leave the removal
    // stuck on the second with the first still free, and the flag would stay false.
    std::thread outra([&] {
        try {
            // Row locks belong to a transaction, so the competing write needs a session of its
            // own, apart from the one used by the form.
            db::Connection c;
            c.setSettings(settings);
            c.Open();
            // FOR UPDATE holds the row until the transaction ends. Without BEGIN the lock would be
            // gone as soon as the SELECT finished.
            c.execute(QStringLiteral("BEGIN"));
            c.execute(QStringLiteral("SELECT idProdutoLoja FROM estProdutoLoja WHERE idProdutoLoja "
                                     "= %1 FOR UPDATE")
                              .arg(plB));
            segundaTravada.set_value();
            // Until the removal waits for the second row (bounded, so a fault cannot hang the suite).
            for (int i = 0; i < 1500; ++i) {
                // Counts lock requests not yet granted in this database. One appears when the
                // removal reaches the row held here, and 1500 rounds of 20 ms give it about 30
                // seconds.
                const int esperando =
                        c.scalar(QStringLiteral(
                                         "SELECT COUNT(*) FROM pg_locks l JOIN pg_stat_activity a "
                                         "ON a.pid = l.pid "
                                         "WHERE NOT l.granted AND a.datname = current_database()"))
                                .toInt();
                if (esperando > 0) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            try {
                // NOWAIT makes a taken row an immediate error. Waiting for it instead would close
                // the circle, as the removal is itself waiting for this transaction.
                c.execute(QStringLiteral("SELECT idProdutoLoja FROM estProdutoLoja WHERE "
                                         "idProdutoLoja = %1 FOR UPDATE NOWAIT")
                                  .arg(plA));
            } catch (const db::DbError&) {
                primeiraJaTomada = true;
            }
            // Frees the second row, which lets the blocked removal finish. It is also the way out
            // of a transaction that the failed NOWAIT has left unusable.
            c.execute(QStringLiteral("ROLLBACK"));
        } catch (const std::exception& e) {
            falha = ivelo::exceptionMessage(e);
        }
    });
    segundaTravada.get_future().wait();
    dialogs->onModal(QStringLiteral("frmMensagemJustificativa"), [](QDialog& d) {
        static_cast<TfrmMensagemJustificativa&>(d).msg = MotivoDesconto;
        return int(mrOk);
    });
    dialogs->answer(mrYes, QStringLiteral("Deseja limpar tudo ?"));
    // The click returns only when the removal is done, so it stays blocked here until the thread
    // rolls back.
    QTest::mouseClick(f.tbsProduto->tbtRemoverTodos, Qt::LeftButton);
    // The thread uses locals of this test by reference, so it must end before they are read below
    // or destroyed.
    outra.join();
    EXPECT_EQ(falha, QString());
    EXPECT_TRUE(primeiraJaTomada);
    EXPECT_EQ(linhas(venda), 0);
    EXPECT_EQ(qtEstoque(plA), 5);
    EXPECT_EQ(qtEstoque(plB), 5);
}

// Enter on the code of the product just found moves on to its values, as
// Enter does from every field, instead of looking the product up again (which
// put back the table price and one unit); a code typed over it is looked up.
TEST_F(ProdutosDaVendaTest, EnterOnTheProductFoundMovesOnAndANewCodeIsLookedUp) {
    estoque(produto(QStringLiteral("970"), QStringLiteral("ARMAÇÃO 970"), 100), loja1, 5);
    estoque(produto(QStringLiteral("971"), QStringLiteral("ARMAÇÃO 971"), 80), loja1, 5);
    const int venda = vendaDireta(loja1, cliente);
    TfrmVendaProdutos f;
    abre(f, venda);
    QApplication::setActiveWindow(&f);
    // focusWidget gives a widget only while a window of the application is active, so the focus
    // checks below would mean nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    TVendaProdutosAba& aba = *f.tbsProduto;
    aba.bedtcdProduto->setFocus();
    aba.bedtcdProduto->setText(QStringLiteral("970"));
    QTest::keyClick(aba.bedtcdProduto, Qt::Key_Return);
    ASSERT_TRUE(aba.P.has_value());
    EXPECT_EQ(QApplication::focusWidget(), aba.bedtcdProduto);
    EXPECT_DOUBLE_EQ(aba.fedtValor->Valor(), 100);

    // Both values now differ from what a lookup gives, 1 unit at 100, so a second lookup on the
    // next Enter could not go unnoticed.
    aba.iedtQtd->setValor(2);
    aba.fedtValor->setValor(120);
    QTest::keyClick(aba.bedtcdProduto, Qt::Key_Return);
    // The focus has gone from the code to the unit value, and the typed 2 and 120 are still there.
    EXPECT_EQ(QApplication::focusWidget(), aba.fedtValor);
    EXPECT_EQ(aba.iedtQtd->Valor(), 2);
    EXPECT_DOUBLE_EQ(aba.fedtValor->Valor(), 120);
    EXPECT_EQ(aba.P->cdProduto, QStringLiteral("970"));

    aba.bedtcdProduto->setFocus();
    aba.bedtcdProduto->setText(QStringLiteral("971"));
    QTest::keyClick(aba.bedtcdProduto, Qt::Key_Return);
    ASSERT_TRUE(aba.P.has_value());
    EXPECT_EQ(aba.P->cdProduto, QStringLiteral("971"));
    // A different code is a real lookup: the 120 typed for the previous product gives way to the
    // new table price of 80 and the quantity returns to 1. The focus stays on the code, as after
    // the first lookup.
    EXPECT_DOUBLE_EQ(aba.fedtValor->Valor(), 80);
    EXPECT_EQ(aba.iedtQtd->Valor(), 1);
    EXPECT_EQ(QApplication::focusWidget(), aba.bedtcdProduto);
    EXPECT_EQ(dialogs->texts(), QStringList());
}
