// Payment lines of a sale: the add-payment dialog's checks (the same cases
// refused by the procedure that writes a line), the terminal fee, store
// credit spent and given back, the instalments generated when the lines
// reach the total, and the card-code dialogs.
#include "Concurrently.h"
#include "ProdutoVendaTest.h"
#include "core/ufrmMensagemJustificativa.h"
#include "platform/db/StoredProc.h"
#include "sales/GeraFaturas.h"
#include "sales/ufrmAdicionaFormaPagamento.h"
#include "sales/ufrmAutorizacaoCartao.h"
#include "sales/ufrmInformarMaquineta.h"
#include "sales/VendaOutrosAba.h"
#include "sales/VendaPagamentosAba.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

#include <stdexcept>

namespace {

// Shared ground for the tests below: two card networks, methods of three sale kinds, their
// terminals and fee, and one unpaid sale of 100. Most rows are inserted straight into the tables
// so that a test can start from any state, while insereDireto goes through the procedure whose
// refusals are being checked. The ids are read back from the database, so tests use these fields
// and not literal numbers.
class PagamentoVendaTest : public ProdutoVendaTest {
protected:
    void SetUp() override {
        ProdutoVendaTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the inserts below would run on a half-built fixture and bury the first error.
        if (HasFatalFailure()) return;
        redeA = rede(QStringLiteral("REDE A"));
        redeB = rede(QStringLiteral("REDE B"));
        // The second argument is the sale kind, 1, 2 or 3, the same numbers the dialog receives
        // through EscolheTipo; a method filed under another kind would not be in the list a test
        // picks from.
        dinheiro = forma(QStringLiteral("DINHEIRO"), 1, 1);
        credito = forma(QStringLiteral("CRÉDITO LOJA"), 1, 6);
        // The one method with the NSU flag set, so the refusal for a missing NSU can be reached
        // with it. Its network has an active terminal in loja1, which keeps it in the card list.
        cartao = forma(QStringLiteral("CARTÃO VISA"), 2, 3, redeA, 1, true);
        cartaoSemMaquina = forma(QStringLiteral("CARTÃO ELO"), 2, 3, redeB, 6);
        crediario = forma(QStringLiteral("CREDIÁRIO"), 3, 16);
        // Same kind and type as CREDIÁRIO, but with a fixed id of 100 where the other methods take
        // the id the database hands out.
        exec(QStringLiteral("INSERT INTO finFormaPagamento (idFormaPagamento, dsFormaPagamento, "
                            "idTipoVenda, idTipoForma) "
                            "VALUES (100, 'FINANCEIRA', 3, 16)"));
        // The single active terminal of loja1. Adding another one of network A here would change
        // the item count and index 1 that the dialog tests rely on.
        maquineta = terminal(QStringLiteral("POS-1"), loja1, redeA, false);
        // Network B has a terminal in the other shop and a deactivated one here.
        terminal(QStringLiteral("POS-2"), loja2, redeB, false);
        terminal(QStringLiteral("POS-3"), loja1, redeB, true);
        // The fee exists for 3 instalments and no other count, so asking for 4 must give zero.
        exec(QStringLiteral("INSERT INTO finTaxaFormaPagamento (idFormaPagamento, qtParcelas, "
                            "vlTaxa) VALUES (:f, 3, 2.5)"),
             {{QStringLiteral("f"), cartao}});
        venda = vendaComTotal(100);
    }

    int rede(const QString& nome) {
        return scalar(QStringLiteral("INSERT INTO finRede (nmRede) VALUES (:n) RETURNING idRede"),
                      {{QStringLiteral("n"), nome}})
                .toInt();
    }

    // A zero idRede or bandeira is stored as NULL, not as 0, so cash and instalment methods point
    // to no network at all.
    int forma(const QString& nome, int tipoVenda, int tipoForma, int idRede = 0, int bandeira = 0,
              bool nsu = false) {
        return scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                     "idTipoVenda, idTipoForma, idRede, idBandeira, "
                                     "flHabilitaNSU) VALUES (:d, :t, :f, :r, :b, :n) RETURNING "
                                     "idFormaPagamento"),
                      {{QStringLiteral("d"), nome},
                       {QStringLiteral("t"), tipoVenda},
                       {QStringLiteral("f"), tipoForma},
                       {QStringLiteral("r"), idRede ? QVariant(idRede) : QVariant()},
                       {QStringLiteral("b"), bandeira ? QVariant(bandeira) : QVariant()},
                       {QStringLiteral("n"), nsu ? 1 : 0}})
                .toInt();
    }

    // Shop, network and the deactivated flag together decide whether a card can be offered, so
    // each caller states all three.
    int terminal(const QString& codigo, int idLoja, int idRede, bool desativada) {
        return scalar(QStringLiteral("INSERT INTO finMaquineta (cdMaquineta, idLoja, idRede, "
                                     "flDesativada) VALUES (:c, :l, :r, :d) "
                                     "RETURNING idMaquineta"),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("l"), idLoja},
                       {QStringLiteral("r"), idRede},
                       {QStringLiteral("d"), desativada ? 1 : 0}})
                .toInt();
    }

    // A sale of the customer whose one product line comes to `total`.
    int vendaComTotal(int total) {
        const int id = vendaDireta(loja1, cliente);
        // The product code is built from the sale's id, for example sale 12 gives "912", so
        // several sales in one test get different codes. The leading 9 also keeps them apart from
        // the code 700 used for a lens.
        const int p = produto(QStringLiteral("9%1").arg(id), QStringLiteral("ARMAÇÃO"), total);
        // One unit at the full price with no discount, so the sale's total is exactly `total`.
        exec(QStringLiteral("INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, "
                            "vlVenda, vlDesconto) VALUES (:v, :pl, 1, :vl, 0)"),
             {{QStringLiteral("v"), id},
              {QStringLiteral("pl"), estoque(p, loja1, 5)},
              {QStringLiteral("vl"), total}});
        return id;
    }

    // Compared as text with two decimals, such as "20.00", which spares the tests any
    // floating-point tolerance on money.
    QString creditoDe(int idVenda) {
        return Currency::fromVariant(campoVenda(idVenda, QStringLiteral("vlCredito")))
                .toPlainString(2);
    }

    // Counts each row of the sale whatever its flags, so an invoice marked flExcluida would count
    // as well. The name is put into the text because a bound parameter can stand for a value but
    // not for a table.
    int contaDaVenda(const QString& tabela, int idVenda) {
        // Table names are the tests' own.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idVenda = :v").arg(tabela),
                      {{QStringLiteral("v"), idVenda}})
                .toInt();
    }

    // The dialog as the sale form opens it, shown, on kind `tipo`.
    void abre(TfrmAdicionaFormaPagamento& d, int tipo, int restante = 100) {
        // Remainder and customer go in before the dialog is shown and the kind chosen, since the
        // opening values come from them: with 80 remaining, the value field opens at 80.
        d.setRestante(Currency::fromInt(restante));
        d.idPessoa = cliente;
        d.show();
        d.EscolheTipo(tipo);
    }

    static void escolheForma(TfrmAdicionaFormaPagamento& d, const QString& nome) {
        // Index 0 is the prompt and a missing text gives -1, so asking for more than 0 catches
        // both. The assertion leaves just this helper; the calling test goes on, with the failure
        // recorded.
        const int i = d.cmbForma->findText(nome);
        ASSERT_GT(i, 0) << nome.toStdString();
        d.cmbForma->setCurrentIndex(i);
    }

    // Calls the procedure that writes a line, as a workstation would; its @Retorno.
    static int insereDireto(db::Connection& c, int idVenda, int idForma, int qt,
                            const QString& vlParcela, int idMaquineta = 0,
                            const QString& autorizacao = {}, const QString& nsu = {},
                            int idVendaCredito = 0) {
        // Runs on the connection it is given, not on the fixture's, so that two threads can each
        // write through their own session.
        db::StoredProc sp(&c, QStringLiteral("SPItbgVendaFormaPagamento2"));
        sp.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Direction =
                db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idVenda")).Value = idVenda;
        sp.ParamByName(QStringLiteral("@idFormaPagamento")).Value = idForma;
        sp.ParamByName(QStringLiteral("@dtVencimento")).Value =
                QDateTime(QDate(2026, 3, 10), QTime(0, 0));
        sp.ParamByName(QStringLiteral("@qtParcela")).Value = qt;
        // The value of one instalment, unlike the dialog's field, which holds the whole line: 3 of
        // "50" make a line of 150. It is passed as text so that "33.3333" arrives with its four
        // decimals intact.
        sp.ParamByName(QStringLiteral("@vlParcela")).Value = vlParcela;
        // Zero means no terminal and is sent as NULL; a literal 0 would be taken for an id.
        sp.ParamByName(QStringLiteral("@idMaquineta")).Value =
                idMaquineta ? QVariant(idMaquineta) : QVariant();
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = 1;
        sp.ParamByName(QStringLiteral("@cdAutorizacao")).Value = autorizacao;
        sp.ParamByName(QStringLiteral("@cdNSU")).Value = nsu;
        // The sale whose credit is spent, which is not the sale being paid. Needed for a store
        // credit line, NULL for the others.
        sp.ParamByName(QStringLiteral("@idVendaCredito")).Value =
                idVendaCredito ? QVariant(idVendaCredito) : QVariant();
        sp.ExecProc();
        // Above zero means the line was written; the refusals tested through this helper come back
        // as zero or less, and not as an exception.
        return sp.Retorno().toInt();
    }

    int redeA = 0, redeB = 0, dinheiro = 0, credito = 0, cartao = 0, cartaoSemMaquina = 0,
        crediario = 0, maquineta = 0, venda = 0;
};

// These must match the idTipoVenda values given to the methods in SetUp, since the dialog lists
// methods by the kind chosen.
constexpr int Dinheiro = 1, Cartao = 2, Prazo = 3;

// One attempt in the add-payment dialog. The texts are UTF-8 literals with accents, so they have
// to be read with fromUtf8; fromLatin1 would garble "CARTÃO" and no method would be found.
struct CasoPagamento {
    const char* nome;
    int tipo;
    const char* forma; // empty: none chosen
    int parcelas;      // 0 leaves the kind's default
    // The value of the whole line, not of one instalment: 150 in 3 is three times 50.
    double valor;
    bool maquineta;
    const char* autorizacao;
    const char* nsu;
    bool abaixoTabela;
    const char* recusa; // empty: accepted
};

} // namespace

// Each refused row has one thing wrong and must give exactly one message, so a row that trips a
// second check fails too. Rows that differ by a single step, 12 and 13 instalments or 100 and
// 100.01, pin the limit itself.
TEST_F(PagamentoVendaTest, AddPaymentChecksInOrderAndNoLineAboveWhatRemains) {
    // A sale with a credit of 50,00 from an earlier sale of the customer.
    const int anterior = vendaDireta(loja1, cliente);
    // Puts the credit limit between two rows: 60 is above the 50 held and refused, 50 is accepted
    // although the sale still needs 100.
    exec(QStringLiteral("UPDATE tbgVenda SET vlCredito = 50 WHERE idVenda = :v"),
         {{QStringLiteral("v"), anterior}});
    const char* valor = "Verifique o valor informado!";
    // Each row runs against a remainder of 100, the default of abre. An authorisation code of two
    // blanks counts as missing. The instalment line of 120 in 3 comes to 40 each, well under 100,
    // and is refused because the whole line is what gets compared.
    const CasoPagamento casos[] = {
            {"no method", Dinheiro, "", 0, 100, false, "", "", false,
             "Informe a forma de pagamento!"},
            {"credit above the credit held", Dinheiro, "CRÉDITO LOJA", 0, 60, false, "", "", false,
             "o Valor da Parcela Não Pode Ser maior que o Crédito Disponível!\rCrédito: 50,00"},
            {"credit within it", Dinheiro, "CRÉDITO LOJA", 0, 50, false, "", "", false, ""},
            {"card without instalments", Cartao, "CARTÃO VISA", 0, 100, true, "A1", "123", false,
             "Informe a quantidade de parcelas!"},
            {"card with 13 instalments", Cartao, "CARTÃO VISA", 13, 100, true, "A1", "123", false,
             "O limite de parcelas é 12!!"},
            {"card with 12 instalments", Cartao, "CARTÃO VISA", 12, 100, true, "A1", "123", false,
             ""},
            {"no value", Dinheiro, "DINHEIRO", 0, 0, false, "", "", false, valor},
            {"cash a cent above the remainder", Dinheiro, "DINHEIRO", 0, 100.01, false, "", "",
             false, valor},
            {"cash the remainder", Dinheiro, "DINHEIRO", 0, 100, false, "", "", false, ""},
            // One instalment of 50,00 is below the remainder; the line of 150,00 is not.
            {"card line above the remainder", Cartao, "CARTÃO VISA", 3, 150, true, "A1", "123",
             false, valor},
            {"instalment line above the remainder", Prazo, "CREDIÁRIO", 3, 120, false, "", "",
             false, valor},
            {"authorisation code missing", Cartao, "CARTÃO VISA", 2, 100, true, "  ", "123", false,
             "Informe o Código de Autorização!"},
            {"NSU missing", Cartao, "CARTÃO VISA", 2, 100, true, "A1", "", false,
             "Informe o Código NSU!"},
            {"card without the terminal used", Cartao, "CARTÃO VISA", 2, 100, false, "A1", "123",
             false, "Informe a maquina utilizada!"},
            {"financing on a sale below table price", Prazo, "FINANCEIRA", 2, 100, false, "", "",
             true,
             "A Venda Possui Produto com Valor De Venda Acrescido de Desconto Abaixo do Preço de "
             "Tabela!\r"
             "Venda FINANCEIRA Somente Pode Ser Utilizado o Valor de Tabela"},
            {"financing otherwise", Prazo, "FINANCEIRA", 2, 100, false, "", "", false, ""},
    };
    for (const CasoPagamento& c : casos) {
        SCOPED_TRACE(c.nome);
        // The responder keeps the messages it has seen; without clearing, the texts of the
        // previous row would be compared with this one's.
        dialogs->messages.clear();
        TfrmAdicionaFormaPagamento d;
        // Set before the dialog opens, as the caller's knowledge about the sale; the dialog is
        // told of the price condition and the test adds no such product.
        d.flVendaAbaixoValorTabela = c.abaixoTabela;
        abre(d, c.tipo);
        // An empty name has the terminating zero as its first character. The prompt must then be
        // selected explicitly, because opening on cash already preselects DINHEIRO and the missing
        // method would never be noticed.
        if (*c.forma)
            escolheForma(d, QString::fromUtf8(c.forma));
        else
            d.cmbForma->setCurrentIndex(0);
        // For cash, 0 leaves the preset single instalment alone. For the other kinds 0 is really
        // written into the field, which is how the card without instalments reaches its refusal.
        if (c.parcelas || c.tipo != Dinheiro) d.iedtParcelas->setValor(c.parcelas);
        d.fedtValor->setValor(c.valor);
        // Index 1 is POS-1, the first entry after the head of the list. Left alone, the field has
        // no terminal chosen, which one row depends on.
        if (c.maquineta) d.cmbMaquineta->setCurrentIndex(1);
        d.edtautorizacao->setText(QString::fromUtf8(c.autorizacao));
        d.edtNSU->setText(QString::fromUtf8(c.nsu));
        QTest::mouseClick(d.btnAdicionar, Qt::LeftButton);
        const QString recusa = QString::fromUtf8(c.recusa);
        EXPECT_EQ(dialogs->texts(), recusa.isEmpty() ? QStringList() : QStringList{recusa});
        // A refusal must leave the dialog's result at its initial 0, so the caller never takes the
        // line as confirmed.
        EXPECT_EQ(d.result(), recusa.isEmpty() ? int(mrOk) : 0);
    }
}

// A line can also be written without the dialog, so the procedure has to hold the same limits by
// itself. All rows use the one sale of the fixture: a refused row must leave nothing behind, and
// the accepted row has to stay last because it uses up the remainder.
TEST_F(PagamentoVendaTest, TheDatabaseRefusesWhatTheDialogRefuses) {
    struct Caso {
        const char* nome;
        // A selector, not an id: 0 stands for cash and anything else for the Visa card.
        int forma;
        int qt;
        const char* parcela;
        bool maquineta;
        const char* autorizacao;
        const char* nsu;
        bool aceita;
    };
    // The line is instalments times value. 3 of 50 make 150 and exceed the sale, while 13 of 5
    // make 65 and fit, so there the count alone causes the refusal. Likewise 2 of 50 make exactly
    // 100, leaving the blank code or the absent terminal as the sole reason. 3 of 33.3333 make
    // 99.9999 and pass.
    const Caso casos[] = {
            {"line above the remainder", 0, 1, "100.01", false, "", "", false},
            {"card line above the remainder", 1, 3, "50", true, "A1", "123", false},
            {"13 instalments", 1, 13, "5", true, "A1", "123", false},
            {"no value", 0, 1, "0", false, "", "", false},
            {"code missing", 1, 2, "50", true, " ", "123", false},
            {"card without terminal", 1, 2, "50", false, "A1", "123", false},
            {"100,00 in 3 instalments", 1, 3, "33.3333", true, "A1", "123", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int formaId = c.forma == 0 ? dinheiro : cartao;
        const int r = insereDireto(conn(), venda, formaId, c.qt, QString::fromLatin1(c.parcela),
                                   c.maquineta ? maquineta : 0, QString::fromLatin1(c.autorizacao),
                                   QString::fromLatin1(c.nsu));
        EXPECT_EQ(r > 0, c.aceita) << r;
        // The return value alone would not show a line written in spite of the refusal, so the
        // table is counted as well.
        EXPECT_EQ(contaDaVenda(QStringLiteral("tbgVendaFormaPagamento"), venda), c.aceita ? 1 : 0);
    }
    // The sale is paid: not a cent more.
    EXPECT_EQ(insereDireto(conn(), venda, dinheiro, 1, QStringLiteral("0.01")), -1);
}

// RetornaTaxaMaquineta is static and takes no shop as an argument; the answer depends on the shop
// of the session, so that has to be set before each call.
TEST_F(PagamentoVendaTest, TerminalFeeOfAMethodInTheUsersShop) {
    struct Caso {
        const char* nome;
        // 1 or 2 picks loja1 or loja2 below; it is not a shop id.
        int loja;
        int parcelas;
        double taxa;
    };
    // The last row asks for the same 3 instalments that have a fee of 2.5, and gets 0 because
    // loja2 has a terminal of network B alone while the card belongs to network A.
    const Caso casos[] = {
            {"a count with a fee", 1, 3, 2.5},
            {"a count without one", 1, 4, 0},
            {"a shop without a terminal of the network", 2, 3, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Local->idLoja = c.loja == 1 ? loja1 : loja2;
        EXPECT_DOUBLE_EQ(TfrmAdicionaFormaPagamento::RetornaTaxaMaquineta(cartao, c.parcelas),
                         c.taxa);
    }
}

// Checks the state the dialog prepares by itself, before any button is pressed: first for cash,
// then after switching to cards.
TEST_F(PagamentoVendaTest, OpeningOffersCashAndOnlyCardsWithAnActiveTerminalHere) {
    TfrmAdicionaFormaPagamento d;
    abre(d, Dinheiro, 80);
    EXPECT_TRUE(d.rbDinheiro->isChecked());
    EXPECT_EQ(d.cmbForma->currentText(), QStringLiteral("DINHEIRO"));
    // Cash is one instalment and the field is locked, so a user cannot split it.
    EXPECT_EQ(d.iedtParcelas->Valor(), 1);
    EXPECT_FALSE(d.iedtParcelas->isEnabled());
    EXPECT_DOUBLE_EQ(d.fedtValor->Valor(), 80);
    EXPECT_FALSE(d.edtautorizacao->isEnabled());

    // The shortcut has to do the same as clicking the card option: check it and reload the list of
    // methods.
    QTest::keyClick(&d, Qt::Key_F4);
    EXPECT_TRUE(d.rbCartao->isChecked());
    QStringList formas;
    // The whole list is compared, prompt included, so a method too many fails as surely as one
    // missing. CARTÃO ELO must be absent: its network's terminals are one in the other shop and
    // one deactivated here.
    for (int i = 0; i < d.cmbForma->count(); ++i) formas << d.cmbForma->itemText(i);
    EXPECT_EQ(formas, (QStringList{QStringLiteral("- FORMAS DE PAGAMENTO -"),
                                   QStringLiteral("CARTÃO VISA")}));
    // addMonths stays within the target month, so from 31 January the date expected is the last
    // day of February.
    EXPECT_EQ(d.dedtVencimento->date(), Agora.date().addMonths(1));
    escolheForma(d, QStringLiteral("CARTÃO VISA"));
    EXPECT_TRUE(d.edtautorizacao->isEnabled());
    EXPECT_EQ(d.cmbMaquineta->count(), 2);
    EXPECT_EQ(d.cmbMaquineta->itemText(1), QStringLiteral("POS-1 - LOJA CENTRO"));
    // The remainder of 80 split in 4 gives 20: fedtTotal shows the value of one instalment, while
    // fedtValor keeps the whole line.
    d.iedtParcelas->setValor(4);
    EXPECT_DOUBLE_EQ(d.fedtTotal->Valor(), 20);
}

namespace {

// The add-payment dialog answered with a line of `valor` of method `forma`.
void respondeLinha(ScriptedResponder& dialogs, int tipo, const QString& forma, double valor) {
    // The modal dialog holds up the click that opens it, so the reply must be registered before
    // that click. The lambda captures by copy because it runs after this function has returned.
    dialogs.onModal(QStringLiteral("frmAdicionaFormaPagamento"), [=](QDialog& dlg) {
        // The cast is unchecked and rests on the name registered above belonging to this class.
        auto& d = static_cast<TfrmAdicionaFormaPagamento&>(dlg);
        d.show();
        d.EscolheTipo(tipo);
        d.cmbForma->setCurrentIndex(d.cmbForma->findText(forma));
        d.fedtValor->setValor(valor);
        QTest::mouseClick(d.btnAdicionar, Qt::LeftButton);
        // Passes on the result the click produced instead of a fixed mrOk, so a line refused by
        // the dialog's own checks is not added to the sale.
        return d.result();
    });
}

} // namespace

// Goes through the sale form from the button to the invoice table. Covering the total must write
// the invoices at once, except in a correction, where the user is sent to the invoicing tab and
// nothing is generated.
TEST_F(PagamentoVendaTest, LinesReachingTheTotalGenerateTheInvoicesExceptInCorrection) {
    struct Caso {
        const char* nome;
        bool correcao;
        double valor;
        const char* aviso; // empty: the lines do not cover the sale yet
        int faturas;
    };
    const Caso casos[] = {
            {"part of the total", false, 60, "", 0},
            {"the whole total", false, 100,
             "Valor total já informado!\rO Faturamento Será Gerado Automaticamente", 1},
            {"the whole total in correction", true, 100,
             "Valor total já informado!\rVá na Aba Faturamento e Gere as mesmas!", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->messages.clear();
        // A fresh sale for each row, so the lines and invoices counted belong to that row alone.
        const int id = vendaComTotal(100);
        TfrmVendaProdutos f;
        mostra(f, id);
        // Has to be set before the line is added, since reaching the total is the moment that
        // decides between generating and just advising.
        f.flCorrecaoSolicitacao = c.correcao;
        f.pgcDados->setCurrentWidget(f.TabSheet1);
        EXPECT_DOUBLE_EQ(f.TabSheet1->fedtTotalVenda->Valor(), 100);
        respondeLinha(*dialogs, Dinheiro, QStringLiteral("DINHEIRO"), c.valor);
        QTest::mouseClick(f.TabSheet1->btnAdicionar, Qt::LeftButton);
        EXPECT_EQ(f.TabSheet1->lsvForma->topLevelItemCount(), 1);
        // 60 paid leaves 40, and 100 paid leaves 0.
        EXPECT_DOUBLE_EQ(f.TabSheet1->fedtResto->Valor(), 100 - c.valor);
        const QString aviso = QString::fromUtf8(c.aviso);
        // Both notices share their first line, so this tells whether one appeared at all; the full
        // text checked next tells the automatic case from the correction.
        EXPECT_EQ(dialogs->shown(QStringLiteral("Valor total já informado!")), !aviso.isEmpty());
        if (!aviso.isEmpty()) {
            EXPECT_TRUE(dialogs->shown(aviso));
        }
        EXPECT_EQ(contaDaVenda(QStringLiteral("tbgFatura"), id), c.faturas);
        // Nothing remains to be paid once the lines cover the sale.
        if (!aviso.isEmpty()) {
            dialogs->messages.clear();
            // No dialog reply is registered for this click: the refusal has to come before the
            // add-payment dialog would open.
            QTest::mouseClick(f.TabSheet1->btnAdicionar, Qt::LeftButton);
            EXPECT_EQ(dialogs->texts(),
                      QStringList{
                              QStringLiteral("IMPOSSÍVEL ALTERAR!\r\rNão Existe Valor a Lançar!")});
        }
    }
}

TEST_F(PagamentoVendaTest, StoreCreditIsTakenByTheLineAndGivenBackWhenItIsRemoved) {
    // Removing a line needs this operation; without it the second half of the test would be
    // refused.
    usuario({TVendaPagamentosAba::OpRemoverPagamento});
    const int anterior = vendaDireta(loja1, cliente);
    // The credit sits on an earlier sale of the same customer. The figures go from 80 to 20 when
    // the line of 60 is added, and back to 80 when it is removed.
    exec(QStringLiteral("UPDATE tbgVenda SET vlCredito = 80 WHERE idVenda = :v"),
         {{QStringLiteral("v"), anterior}});
    TfrmVendaProdutos f;
    mostra(f, venda);
    f.pgcDados->setCurrentWidget(f.TabSheet1);
    respondeLinha(*dialogs, Dinheiro, QStringLiteral("CRÉDITO LOJA"), 60);
    QTest::mouseClick(f.TabSheet1->btnAdicionar, Qt::LeftButton);
    ASSERT_EQ(f.TabSheet1->lsvForma->topLevelItemCount(), 1);
    EXPECT_EQ(creditoDe(anterior), QStringLiteral("20.00"));

    // The remove button works on the current line of the list, so one has to be selected first.
    f.TabSheet1->lsvForma->setCurrentItem(f.TabSheet1->lsvForma->topLevelItem(0));
    // Replies to the reason dialog by setting its text directly and returning mrOk, so that
    // dialog's own checks are not part of this test. Like the answer to the question after it, it
    // must be in place before the click.
    dialogs->onModal(QStringLiteral("frmMensagemJustificativa"), [](QDialog& d) {
        static_cast<TfrmMensagemJustificativa&>(d).msg =
                QStringLiteral("CLIENTE PAGOU EM DINHEIRO NO FIM");
        return int(mrOk);
    });
    dialogs->answer(mrYes, QStringLiteral("Deseja Desativar a solicitação ?"));
    QTest::mouseClick(f.TabSheet1->btnRemover, Qt::LeftButton);
    EXPECT_EQ(f.TabSheet1->lsvForma->topLevelItemCount(), 0);
    EXPECT_EQ(creditoDe(anterior), QStringLiteral("80.00"));
    // Takes the newest history row by descending id, with the row limit written in the dialect of
    // the database in use. The two spaces after the colon belong to the text expected.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsAlteracao FROM tbgVendaAlteracao WHERE idVenda = :v "
                                    "ORDER BY idVendaAlteracao DESC") +
                             db::Dialect::limit(1),
                     {{QStringLiteral("v"), venda}})
                      .toString(),
              QStringLiteral("Removida a forma de pagamento:  CRÉDITO LOJA | Motivo: CLIENTE PAGOU "
                             "EM DINHEIRO NO FIM"));
}

// Reading the credit and taking from it must act as one step across sessions. If both desks could
// read 80 before either wrote, both would spend 60 and the credit would be overdrawn.
TEST_F(PagamentoVendaTest, TwoDesksSpendingOneCreditAtOnceOnlyOneSucceeds) {
    if (!TestDatabase::isPostgres()) GTEST_SKIP() << "two sessions writing at once need the server";
    const int anterior = vendaDireta(loja1, cliente);
    // A race shows up in some interleavings and not in others, so the attempt is repeated.
    for (int rodada = 0; rodada < 5; ++rodada) {
        // Clears the lines of all sales, so that the final count covers this round alone; the
        // credit is then set back to 80.
        exec(QStringLiteral("DELETE FROM tbgVendaFormaPagamento"));
        exec(QStringLiteral("UPDATE tbgVenda SET vlCredito = 80 WHERE idVenda = :v"),
             {{QStringLiteral("v"), anterior}});
        // Each sale of 60 fits the credit of 80 by itself, but the two together need 120. They are
        // created before the threads start, so the payment is all that runs at the same time.
        const int vendas[] = {vendaComTotal(60), vendaComTotal(60)};
        const QStringList erros = runConcurrently(settings, 2, [&](db::Connection& c, int i) {
            const int r = insereDireto(c, vendas[i], credito, 1, QStringLiteral("60"), 0, {}, {},
                                       anterior);
            // A refusal is a return value, and runConcurrently reports exceptions, so it is turned
            // into one to be counted.
            if (r <= 0) throw std::runtime_error("refused");
        });
        // One refusal; the other desk spent the credit.
        EXPECT_EQ(erros, QStringList{QStringLiteral("refused")}) << "round " << rodada;
        EXPECT_EQ(creditoDe(anterior), QStringLiteral("20.00"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgVendaFormaPagamento")).toInt(), 1);
    }
}

// Entering the terminal's codes afterwards must touch the two code columns and nothing else of the
// line.
TEST_F(PagamentoVendaTest, TerminalCodesAreSavedAndTheLinesValuesKept) {
    // Asserted, not just expected, because everything below works on this line.
    ASSERT_GT(insereDireto(conn(), venda, cartao, 3, QStringLiteral("33.3333"), maquineta,
                           QStringLiteral("A1"), QStringLiteral("1")),
              0);
    const int linha =
            scalar(QStringLiteral("SELECT idVendaFormaPagamento FROM tbgVendaFormaPagamento"))
                    .toInt();
    struct Caso {
        const char* nome;
        const char* autorizacao;
        const char* nsu;
        // The expected message of each row, the one announcing success included.
        const char* recusa;
    };
    // The rows act on the same line, so the accepted one comes last and its codes are what the
    // table is checked for. " XYZ9 " is typed with blanks on both sides and must be stored as
    // "XYZ9".
    const Caso casos[] = {
            {"blank code", "   ", "555", "Informe o código de autorização!"},
            {"no NSU", "XYZ9", "", "Informe o Código NSU!"},
            {"both", " XYZ9 ", "555", "Alteração efetuada com sucesso!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->messages.clear();
        TfrmInformarMaquineta d;
        d.idVendaPagamento = linha;
        d.dsForma = QStringLiteral("CARTÃO VISA");
        d.show();
        d.edtDocumento->setText(QString::fromLatin1(c.autorizacao));
        d.edtNSU->setText(QString::fromLatin1(c.nsu));
        QTest::mouseClick(d.btnGravar, Qt::LeftButton);
        EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(c.recusa)});
    }
    const db::ResultSet r = conn().execute(
            QStringLiteral("SELECT cdAutorizacao, cdNSU, qtParcela, vlParcela FROM "
                           "tbgVendaFormaPagamento WHERE idVendaFormaPagamento = :l"),
            [&] {
                // Building the parameters inside a lambda called on the spot lets the query and
                // its values stay in one expression.
                db::Params p;
                p.ParamByName(QStringLiteral("l")).Value = linha;
                return p;
            }());
    EXPECT_EQ(r.cell(0, 0).toString(), QStringLiteral("XYZ9"));
    EXPECT_EQ(r.cell(0, 1).toString(), QStringLiteral("555"));
    EXPECT_EQ(r.cell(0, 2).toInt(), 3);
    // Compared to four decimals, because a save that rounded to 33.33 would turn 99.9999 into
    // 99.99 and leave the sale short by a cent.
    EXPECT_EQ(Currency::fromVariant(r.cell(0, 3)).toPlainString(4), QStringLiteral("33.3333"));
}

// This dialog checks just that something was typed. A code of two blanks is accepted here, while
// the add-payment dialog refuses the same text, so the two must not be assumed to share a rule.
TEST_F(PagamentoVendaTest, CardAuthorisationDialogOnlyCollects) {
    struct Caso {
        const char* nome;
        const char* autorizacao;
        const char* nsu;
        const char* recusa;
    };
    const Caso casos[] = {
            {"no code", "", "1", "Digite o número de autorização."},
            {"no NSU", "A1", "", "Digite o NSU."},
            {"a code of blanks", "  ", "1", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->messages.clear();
        TfrmAutorizacaoCartao d;
        d.show();
        d.edtautorizacao->setText(QString::fromLatin1(c.autorizacao));
        d.edtNSU->setText(QString::fromLatin1(c.nsu));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        const QString recusa = QString::fromUtf8(c.recusa);
        EXPECT_EQ(dialogs->texts(), recusa.isEmpty() ? QStringList() : QStringList{recusa});
        // Accepting means closing with mrOk and no message; there is no line or sale here for the
        // dialog to write to.
        EXPECT_EQ(d.result(), recusa.isEmpty() ? int(mrOk) : 0);
    }
}

// Status, event and product removal have to succeed or fail together. The first click is made to
// fail and the second, with nothing changed but the missing event type, to succeed.
TEST_F(PagamentoVendaTest, DeactivationRemovesTheProductsButLensesWithTheStatusOrNothing) {
    usuario({TVendaOutrosAba::OpDesativar});
    // Registered as a lens under code 700, by which the line that survives is recognised at the
    // end.
    const int lente = produto(QStringLiteral("700"), QStringLiteral("LENTE"), 200, Lentes);
    const int lenteLoja = estoque(lente, loja1, 5);
    // The sale now holds two lines, the frame from the fixture and this lens.
    exec(QStringLiteral("INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, vlVenda, "
                        "vlDesconto) VALUES (:v, :pl, 1, 200, 0)"),
         {{QStringLiteral("v"), venda}, {QStringLiteral("pl"), lenteLoja}});
    // Registered for every opening, since the button is pressed twice and asks for the reason each
    // time.
    dialogs->onEveryModal(QStringLiteral("frmMensagemJustificativa"), [](QDialog& d) {
        static_cast<TfrmMensagemJustificativa&>(d).msg =
                QStringLiteral("VENDA LANÇADA EM DUPLICIDADE NA LOJA");
        return int(mrOk);
    });
    TfrmVendaProdutos f;
    mostra(f, venda);

    // The event cannot be written: the products stay with the status.
    exec(QStringLiteral("DELETE FROM tbgTipoEvento WHERE idTipoEvento = 10"));
    dialogs->answer(mrYes, QStringLiteral("DESATIVAR"));
    QTest::mouseClick(f.TabSheet2->btnDesativar, Qt::LeftButton);
    // Still status 1 with both products: had the removal been kept without the status, an active
    // sale would have lost its frame.
    EXPECT_EQ(campoVenda(venda, QStringLiteral("idStatusFinanceiro")).toInt(), 1);
    EXPECT_EQ(contaDaVenda(QStringLiteral("tbgVendaProduto"), venda), 2);

    // Putting the event type back shows that its absence was the sole cause of the first failure.
    exec(QStringLiteral("INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (10, "
                        "'STATUS DA VENDA')"));
    dialogs->answer(mrYes, QStringLiteral("DESATIVAR"));
    QTest::mouseClick(f.TabSheet2->btnDesativar, Qt::LeftButton);
    EXPECT_EQ(campoVenda(venda, QStringLiteral("idStatusFinanceiro")).toInt(), 4);
    // The frame is gone and the lens stays. The sale line refers to the shop's stock row, so the
    // product code is reached through that row.
    EXPECT_EQ(
            scalar(QStringLiteral(
                           "SELECT P.cdProduto FROM tbgVendaProduto VP JOIN estProdutoLoja PL ON "
                           "PL.idProdutoLoja = VP.idProdutoLoja "
                           "JOIN tbgProduto P ON P.idProduto = PL.idProduto WHERE VP.idVenda = :v"),
                   {{QStringLiteral("v"), venda}})
                    .toString(),
            QStringLiteral("700"));
    // The open form must show the removal as well, not just the table.
    EXPECT_EQ(f.tbsProduto->lsvProdutos->topLevelItemCount(), 1);
}

// Calls RemoveFormaPagamento directly instead of pressing the button, so a check made in the
// button's handler alone would not be enough to pass.
TEST_F(PagamentoVendaTest, RemovingALineNeedsTheRightWhereItIsWritten) {
    const int anterior = vendaDireta(loja1, cliente);
    exec(QStringLiteral("UPDATE tbgVenda SET vlCredito = 80 WHERE idVenda = :v"),
         {{QStringLiteral("v"), anterior}});
    ASSERT_GT(insereDireto(conn(), venda, credito, 1, QStringLiteral("60"), 0, {}, {}, anterior),
              0);
    const int linha =
            scalar(QStringLiteral("SELECT idVendaFormaPagamento FROM tbgVendaFormaPagamento"))
                    .toInt();
    // Opens a new form for each attempt, so nothing loaded or remembered by an earlier one affects
    // the next.
    auto remove = [&] {
        TfrmVendaProdutos f;
        mostra(f, venda);
        return f.TabSheet1->RemoveFormaPagamento(
                linha, QStringLiteral(" CRÉDITO LOJA"),
                QStringLiteral("LANÇADA NA VENDA ERRADA DO CLIENTE"));
    };
    // The logged-in user does not hold the operation.
    EXPECT_FALSE(remove());
    // A refusal must leave both sides as they were: the line still there and the credit still at
    // 20.
    EXPECT_EQ(contaDaVenda(QStringLiteral("tbgVendaFormaPagamento"), venda), 1);
    EXPECT_EQ(creditoDe(anterior), QStringLiteral("20.00"));
    usuario({TVendaPagamentosAba::OpRemoverPagamento});
    // Announced to the payment integrator, the line stays.
    exec(QStringLiteral("INSERT INTO fisEnvioPagamento (idVendaFormaPagamento, cdPagamento) VALUES "
                        "(:l, 7)"),
         {{QStringLiteral("l"), linha}});
    // The user now holds the operation, so the row in fisEnvioPagamento is the one thing left to
    // refuse it.
    EXPECT_FALSE(remove());
    EXPECT_EQ(creditoDe(anterior), QStringLiteral("20.00"));
    // With the announcement gone the same call succeeds, and the 60 returns to the credit.
    exec(QStringLiteral("DELETE FROM fisEnvioPagamento"));
    EXPECT_TRUE(remove());
    EXPECT_EQ(contaDaVenda(QStringLiteral("tbgVendaFormaPagamento"), venda), 0);
    EXPECT_EQ(creditoDe(anterior), QStringLiteral("80.00"));
}

// A line whose instalments exist takes them along when it goes, and only
// then gives its store credit back; while one of them is settled the line
// stays. Removing and adding the credit line again never pays the sale twice.
TEST_F(PagamentoVendaTest, ACreditLineWithInstalmentsGoesWithThemOrNotAtAll) {
    usuario({TVendaPagamentosAba::OpRemoverPagamento});
    const int anterior = vendaDireta(loja1, cliente);
    exec(QStringLiteral("UPDATE tbgVenda SET vlCredito = 80 WHERE idVenda = :v"),
         {{QStringLiteral("v"), anterior}});
    // Used twice, so it returns the highest id among the credit lines; the filter by method keeps
    // the cash line out of it. A lambda that returns a value cannot use ASSERT_GT, hence the
    // expectation.
    const auto linhaCredito = [&] {
        EXPECT_GT(
                insereDireto(conn(), venda, credito, 1, QStringLiteral("60"), 0, {}, {}, anterior),
                0);
        return scalar(QStringLiteral("SELECT MAX(idVendaFormaPagamento) FROM "
                                     "tbgVendaFormaPagamento WHERE idFormaPagamento = :f"),
                      {{QStringLiteral("f"), credito}})
                .toInt();
    };
    // The number returned is that of the instalments written by this call: 2 at first, for the
    // credit and cash lines, and 1 later, for the new credit line alone.
    const auto gera = [&] {
        return Faturamento::GravaFaturas(conn(), venda, vendedor, loja1,
                                         {Local->idUsuario, Local->idLoja, Local->nmLogin});
    };
    const auto remove = [&](int linha) {
        TfrmVendaProdutos f;
        mostra(f, venda);
        return f.TabSheet1->RemoveFormaPagamento(linha, QStringLiteral(" CRÉDITO LOJA"),
                                                 QStringLiteral("TROCA DA FORMA"));
    };
    // Adds up the face value of the instalments not marked excluded, settled or not. COALESCE
    // makes a sale without instalments give 0 instead of NULL.
    const auto pagoNaVenda = [&] {
        return Currency::fromVariant(scalar(QStringLiteral("SELECT COALESCE(SUM(vlFatura), 0) FROM "
                                                           "tbgFatura WHERE idVenda = :v "
                                                           "AND flExcluida = 0"),
                                            {{QStringLiteral("v"), venda}}))
                .toPlainString(2);
    };
    int linha = linhaCredito();
    // Credit of 60 and cash of 40 cover the sale of 100 exactly.
    ASSERT_GT(insereDireto(conn(), venda, dinheiro, 1, QStringLiteral("40")), 0);
    ASSERT_EQ(gera(), 2);
    EXPECT_EQ(creditoDe(anterior), QStringLiteral("20.00"));

    // Open instalments go with the line, in the same transaction, and the credit comes back.
    EXPECT_TRUE(remove(linha));
    EXPECT_EQ(creditoDe(anterior), QStringLiteral("80.00"));
    // The cash instalment of 40 must survive the removal of the other line.
    EXPECT_EQ(pagoNaVenda(), QStringLiteral("40.00"));
    linha = linhaCredito();
    // Generating again must skip the cash line, which already has its instalment; otherwise the
    // sum below would be 140.
    EXPECT_EQ(gera(), 1);
    EXPECT_EQ(pagoNaVenda(), QStringLiteral("100.00")) << "the sale is covered once";
    EXPECT_EQ(creditoDe(anterior), QStringLiteral("20.00")) << "and the credit spent once";

    // A settled instalment keeps its line and the credit spent.
    exec(QStringLiteral("UPDATE tbgFatura SET vlPago = vlFatura, dtPago = :d WHERE "
                        "idVendaFormaPagamento = :l"),
         {{QStringLiteral("d"), Agora}, {QStringLiteral("l"), linha}});
    // Here the refusal arrives as an exception, where a missing right or an announced line makes
    // the same method return false.
    EXPECT_ANY_THROW(remove(linha));
    // Both lines, the figures and the credit must be untouched after the exception, so nothing
    // done before it may be kept.
    EXPECT_EQ(contaDaVenda(QStringLiteral("tbgVendaFormaPagamento"), venda), 2);
    EXPECT_EQ(creditoDe(anterior), QStringLiteral("20.00"));
    EXPECT_EQ(pagoNaVenda(), QStringLiteral("100.00"));
}

// A line must be worth at least a cent per instalment: 0,05 in 12 is refused
// when it is entered, by the dialog and by the procedure that writes it.
TEST_F(PagamentoVendaTest, ALineBelowOneCentPerInstalmentIsRefusedAtEntry) {
    TfrmAdicionaFormaPagamento d;
    abre(d, Prazo);
    escolheForma(d, QStringLiteral("CREDIÁRIO"));
    d.iedtParcelas->setValor(12);
    // 0.05 over 12 instalments is about 0.0042 each, less than a cent, though the value is neither
    // zero nor above the remainder.
    d.fedtValor->setValor(0.05);
    QTest::mouseClick(d.btnAdicionar, Qt::LeftButton);
    EXPECT_EQ(dialogs->texts(),
              QStringList{QStringLiteral("O valor informado não chega a R$ 0,01 por parcela! "
                                         "Diminua a quantidade de parcelas.")});
    EXPECT_NE(d.result(), int(mrOk));
    // The same line as seen by the procedure, with 0.05 / 12 rounded to four decimals. 12 of 0.01,
    // a line of 0.12, is exactly at the limit and accepted.
    EXPECT_EQ(insereDireto(conn(), venda, crediario, 12, QStringLiteral("0.0042")), -1);
    EXPECT_GT(insereDireto(conn(), venda, crediario, 12, QStringLiteral("0.01")), 0);
    EXPECT_EQ(contaDaVenda(QStringLiteral("tbgVendaFormaPagamento"), venda), 1);
}

// A payment line's discount is its method's as registered: a percentage the
// caller sends is refused when it differs (a forged 100 % would make every
// instalment of the line settle for nothing), and an instalment generated from
// the line carries the line's.
TEST_F(PagamentoVendaTest, TheLineDiscountIsTheMethodsNeverTheCallers) {
    // CREDIÁRIO gets a discount of 5 % and cash stays without one, so the rows cover a method of
    // each sort.
    exec(QStringLiteral("UPDATE finFormaPagamento SET prcDesconto = 5 WHERE idFormaPagamento = :f"),
         {{QStringLiteral("f"), crediario}});
    struct Caso {
        const char* nome;
        int forma;
        // An empty QVariant means that the caller sends no percentage.
        QVariant prcDesconto;
        bool aceita;
    };
    const Caso casos[] = {
            {"100 % on a method without discount", 0, 100.0, false},
            {"the method's 5 % raised to 100 %", 1, 100.0, false},
            {"no discount on a method without one", 0, QVariant(), true},
            {"the method's own 5 %", 1, 5.0, true},
    };
    // Builds the call itself instead of using insereDireto, which takes no discount. The sale is
    // new in each row, so the counts at the end are the row's own.
    for (const Caso& c : casos) {
        const int v = vendaComTotal(100);
        db::StoredProc sp(&conn(), QStringLiteral("SPItbgVendaFormaPagamento2"));
        sp.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Direction =
                db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idVenda")).Value = v;
        sp.ParamByName(QStringLiteral("@idFormaPagamento")).Value =
                c.forma == 0 ? dinheiro : crediario;
        sp.ParamByName(QStringLiteral("@dtVencimento")).Value =
                QDateTime(QDate(2026, 4, 10), QTime(0, 0));
        sp.ParamByName(QStringLiteral("@qtParcela")).Value = 1;
        sp.ParamByName(QStringLiteral("@vlParcela")).Value = QStringLiteral("100");
        sp.ParamByName(QStringLiteral("@prcDesconto")).Value = c.prcDesconto;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = 1;
        QString erro;
        // This refusal is raised as an exception, not returned as -1; catching it lets the
        // remaining rows run and keeps its text for the check.
        try {
            sp.ExecProc();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(erro.isEmpty(), c.aceita) << c.nome << ": " << erro.toStdString();
        // The wording is checked so that an unrelated database error does not pass for the refusal
        // expected.
        if (!c.aceita) EXPECT_TRUE(erro.contains(QStringLiteral("difere do cadastrado"))) << c.nome;
        EXPECT_EQ(contaDaVenda(QStringLiteral("tbgVendaFormaPagamento"), v), c.aceita ? 1 : 0)
                << c.nome;
        // A refused line gives no id to hang an instalment on.
        if (!c.aceita) continue;
        // An instalment of the line with another percentage than the line's is refused too.
        const int linha = sp.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Value.toInt();
        // Tries the forged 100 first and the line's own percentage second. The forged one must
        // leave nothing behind, which is why exactly one invoice is expected after both.
        for (const QVariant& prc : {QVariant(100.0), c.prcDesconto}) {
            db::StoredProc ins(&conn(), QStringLiteral("SPItbgFatura"));
            ins.ParamByName(QStringLiteral("@idFatura")).Direction = db::ParamDirection::Output;
            ins.ParamByName(QStringLiteral("@idVenda")).Value = v;
            ins.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Value = linha;
            ins.ParamByName(QStringLiteral("@idFormaPagamento")).Value =
                    c.forma == 0 ? dinheiro : crediario;
            ins.ParamByName(QStringLiteral("@cdReferencia")).Value = QStringLiteral("01/01");
            ins.ParamByName(QStringLiteral("@dtVencimento")).Value =
                    QDateTime(QDate(2026, 4, 10), QTime(0, 0));
            ins.ParamByName(QStringLiteral("@vlFatura")).Value = QStringLiteral("100");
            ins.ParamByName(QStringLiteral("@prcDesconto")).Value = prc;
            ins.ParamByName(QStringLiteral("@nmLoginConectado")).Value = QStringLiteral("caixa1");
            QString recusa;
            try {
                ins.ExecProc();
            } catch (const std::exception& e) {
                recusa = QString::fromUtf8(e.what());
            }
            // An empty QVariant converts to 0, so a line without a discount counts as not forged
            // and its instalment has to be accepted.
            const bool forjado = prc.toDouble() == 100.0;
            EXPECT_EQ(recusa.isEmpty(), !forjado) << c.nome << ": " << recusa.toStdString();
        }
        EXPECT_EQ(contaDaVenda(QStringLiteral("tbgFatura"), v), 1) << c.nome;
    }
}
