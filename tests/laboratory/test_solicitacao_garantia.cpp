// The warranty request form: its list and two filters, registering and
// editing a request on a sale of the user's stores, the stock look-up with
// its supplier invoice, notes seen only by whom they belong to, and the
// credit a request gives its sale.
#include "Concurrently.h"
#include "PosVendaTest.h"
#include "core/ufrmMensagemJustificativa.h"
#include "laboratory/aftersale/AbaHistoricoGarantia.h"
#include "laboratory/aftersale/ConsultasGarantia.h"
#include "laboratory/aftersale/DadosSolicitacaoGarantia.h"
#include "laboratory/aftersale/Garantias.h"
#include "laboratory/aftersale/ufrmCadAvaria.h"
#include "laboratory/aftersale/ufrmCadPartesOculos.h"
#include "laboratory/aftersale/ufrmCadSolicitacaoGarantia.h"
#include "laboratory/aftersale/ufrmCadTipoOcorrencia.h"
#include "core/FormRegistry.h"
#include "laboratory/aftersale/ufrmGerarCreditoGarantia.h"
#include "laboratory/aftersale/ufrmHistoricoGarantia.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"

#include <QApplication>
#include <QCheckBox>
#include <atomic>
#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using namespace garantias;

// Two stores of one region, of which the user works for the first, and one sale of the same frame
// in each. Refusals on the second sale can therefore come from its store and from nothing else
// about it.
class SolicitacaoGarantia : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        if (HasFatalFailure()) return;
        const int r = regiao(u"SUL"_s);
        minha = loja(1, u"LOJA CENTRO"_s, r);
        outra = loja(2, u"LOJA BAIRRO"_s, r);
        vinculaLoja(idAtendente, minha);
        cliente = pessoa(u"ANA CLIENTE"_s);
        // The document belongs to the customer of both sales; the list's filter by document looks
        // for these digits.
        exec(u"INSERT INTO tbgPessoaFisica (idPessoa, cdCPF) VALUES (:p, '12345678909')"_s,
             {{u"p"_s, cliente}});
        // The frame has a brand and the lens has none, which lets the brand filter tell the two
        // apart.
        armacao = produto(u"A1"_s, u"ARMACAO ACETATO"_s, marca(u"ACME"_s));
        lente = produto(u"L1"_s, u"LENTE ANTIRREFLEXO"_s);
        vendaMinha = venda(501, minha, cliente);
        vendaOutra = venda(601, outra, cliente);
        // Each sale starts with one line of 100 and no discount, so 100 is both the limit of the
        // product and the total of the sale.
        linha(vendaMinha, armacao, 100, 0);
        linha(vendaOutra, armacao, 100, 0);
        haste = novo(u"INSERT INTO comParteOculos (dsParte) VALUES ('HASTE') RETURNING idParte"_s,
                     {})
                        .toInt();
        ponte = novo(u"INSERT INTO comParteOculos (dsParte) VALUES ('PONTE') RETURNING idParte"_s,
                     {})
                        .toInt();
        quebra =
                novo(u"INSERT INTO comAvaria (dsAvaria) VALUES ('QUEBRA') RETURNING idAvaria"_s, {})
                        .toInt();
        tipoGarantia = tipo(u"GARANTIA DE ARMACAO"_s, true);
        // The credit's procedure checks the rights of the login it is given.
        concede(idAtendente, {OpGerarCredito, OpCancelarCredito});
    }

    // The logged-in user holds these operations and works for the first store.
    void loga(const QList<int>& codigos) {
        // logaCom comes first, since the lines after it build on the user found in Local. The
        // store link is needed on top of the rights: the list and the sale look-up show nothing of
        // a store the user is not linked to.
        logaCom(codigos);
        vinculaLoja(Local->idUsuario, minha);
        Local->nmLogin = u"teste%1"_s.arg(Local->idUsuario);
        Local->idLoja = minha;
    }
    // The rights here are a plain list asked through a function, apart from those concede writes
    // to the database for a login. A credit meets both checks. The list is captured by value, so
    // the agent may outlive the argument it was made from.
    Agente agente(int idUsuario, const QList<int>& codigos) {
        return {idUsuario, QDateTime(QDate(2026, 3, 16), QTime(10, 0)),
                [codigos](int op) { return codigos.contains(op); }};
    }
    // A product line of the sale: quantity 1 at `valor`, less `desconto`.
    void linha(int idVenda, int idProduto, double valor, double desconto) {
        // The store comes from the sale, so the line hangs on the stock record of the same store
        // that sold it.
        const QVariant l =
                scalar(u"SELECT idLoja FROM tbgVenda WHERE idVenda = :v"_s, {{u"v"_s, idVenda}});
        QVariant pl = scalar(
                u"SELECT idProdutoLoja FROM estProdutoLoja WHERE idProduto = :p AND idLoja = :l"_s,
                {{u"p"_s, idProduto}, {u"l"_s, l}});
        // The stock record is created once per product and store and shared by later sales; the
        // credit test alone sells the frame of the first store in eight sales.
        if (pl.isNull())
            pl = novo(
                    u"INSERT INTO estProdutoLoja (idProduto, idLoja) VALUES (:p, :l) RETURNING idProdutoLoja"_s,
                    {{u"p"_s, idProduto}, {u"l"_s, l}});
        // With quantity 1 the line is worth its value less its discount: 100 with 20 off is 80,
        // the most a credit on that product may reach.
        exec(u"INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, vlVenda, vlDesconto) VALUES (:v, :pl, 1, :vl, :d)"_s,
             {{u"v"_s, idVenda}, {u"pl"_s, pl}, {u"vl"_s, valor}, {u"d"_s, desconto}});
    }
    // A request as the database holds it; its number is its key.
    int requisicao(int idVenda, int idProduto, int idLoja, int status = StatusNova,
                   int tipoSolicitacao = TipoSolicitacaoVenda) {
        // Written straight into the table, past the checks of Registra, so tests can hold requests
        // the user could not have made, such as one on another store's sale. A sale of 0 is stored
        // as Null and stands for a request on stock.
        const int id =
                novo(u"INSERT INTO comSolicitacaoGarantia (idTipoSolicitacao, idVenda, idProduto, "
                     u"idLoja, idUsuario, idStatus, "
                     "dtRegistro) VALUES (:t, :v, :p, :l, :u, :s, :d) RETURNING idSolicitacao"_s,
                     {{u"t"_s, tipoSolicitacao},
                      {u"v"_s, idVenda > 0 ? QVariant(idVenda) : QVariant()},
                      {u"p"_s, idProduto},
                      {u"l"_s, idLoja},
                      {u"u"_s, idAtendente},
                      {u"s"_s, status},
                      {u"d"_s, QDateTime(QDate(2026, 3, 10), QTime(9, 0))}})
                        .toInt();
        // The key is known only after the insert, hence the second statement. Number and key being
        // equal lets a list of numbers be compared with the keys this method returned.
        exec(u"UPDATE comSolicitacaoGarantia SET cdSolicitacao = idSolicitacao WHERE idSolicitacao = :id"_s,
             {{u"id"_s, id}});
        return id;
    }
    // Null means the sale has no credit, which differs from a credit spent down to 0; the tests
    // check both the Null and the amount.
    QVariant credito(int idVenda) {
        return scalar(u"SELECT vlCredito FROM tbgVenda WHERE idVenda = :v"_s, {{u"v"_s, idVenda}});
    }
    QStringList notas(int s) {
        // Reads the table itself, confidential notes included and whoever wrote them, in the order
        // they were written. What a given user may see is asked of MontaNotas instead.
        const db::ResultSet r = conn().execute(
                u"SELECT dsHistorico FROM comHistoricoSolicitacaoGarantia WHERE idSolicitacao = "_s +
                QString::number(s) + u" ORDER BY idHistorico"_s);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.cell(i, 0).toString();
        return out;
    }
    static QList<int> numeros(db::Query& q) {
        // Needs an open query and keeps the order of its rows, so the expected lists check the
        // sorting too.
        QList<int> n;
        for (q.First(); !q.Eof(); q.Next()) n << q.FieldByName(u"cdSolicitacao"_s).AsInteger();
        return n;
    }
    static void marcaItem(QListWidget* lista, int id, bool marcado) {
        // Finds the item by the key stored with it and leaves the others as they were, so an edit
        // has to untick the old item itself.
        for (int i = 0; i < lista->count(); ++i)
            if (lista->item(i)->data(Qt::UserRole).toInt() == id)
                lista->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    }

    int minha = 0, outra = 0, cliente = 0, armacao = 0, lente = 0, vendaMinha = 0, vendaOutra = 0;
    int haste = 0, ponte = 0, quebra = 0, tipoGarantia = 0;
};

// Two limits hold at once: the value of the request's product line and the total of the sale, both
// after discounts.
TEST_F(SolicitacaoGarantia, TheCreditIsBoundByTheProductLineAndTheSaleTotal) {
    struct Caso {
        const char* nome;
        double linha, descontoLinha; // the request's product line
        double outra, descontoOutra; // another line of the sale (0: none)
        QVariant existente;          // the sale's credit before
        double valor;
        QString descricao;
        QString recusa; // empty: given
    };
    // Both messages begin with a blank, and the comparison is on the whole text, so the blank has
    // to stay as the program writes it.
    const QString doProduto = u" o Crédito Não pode ser Maior que o Valor Vendido do Produto"_s;
    const QString daVenda = u" o Crédito Não pode ser Maior que o Valor Total da Venda"_s;
    // With 20 off the line of 100 the limit is 80, so 80.01 is refused. A second line of 10 with
    // 30 off brings the sale to 100 - 20 = 80: 90 passes the product's limit but not the sale's,
    // and 80 passes both. Being equal to a limit is accepted; a cent over is not.
    const Caso casos[] = {
            {"equal to the product line", 100, 0, 0, 0, {}, 100, u"TROCA DA HASTE"_s, {}},
            {"a cent over the line, below the sale total",
             100,
             0,
             50,
             0,
             {},
             100.01,
             u"TROCA"_s,
             doProduto},
            {"the line's discount counts", 100, 20, 0, 0, {}, 80.01, u"TROCA"_s, doProduto},
            {"within the line, over the sale total", 100, 0, 10, 30, {}, 90, u"TROCA"_s, daVenda},
            {"equal to the sale total", 100, 0, 10, 30, {}, 80, u"TROCA"_s, {}},
            {"the sale already has a credit", 100, 0, 0, 0, 30.0, 10, u"TROCA"_s,
             u"A venda Selecionada Já possui um Crédito Cadastrado!"_s},
            {"no value", 100, 0, 0, 0, {}, 0, u"TROCA"_s, u"O Valor é Obrigatório"_s},
            {"no description", 100, 0, 0, 0, {}, 10, u"   "_s, u"Informe a Descrição do Crédito"_s},
    };
    // Each case sells under a code of its own, from 701 on, so a credit given in one case cannot
    // be the reason another is refused.
    int codigo = 700;
    for (const Caso& c : casos) {
        const int v = venda(++codigo, minha, cliente);
        linha(v, armacao, c.linha, c.descontoLinha);
        // The second line is of another product, so it changes the sale's total without touching
        // the limit of the frame.
        if (c.outra > 0) linha(v, lente, c.outra, c.descontoOutra);
        // An empty value writes Null, which leaves the sale without credit; one case starts with
        // 30 already on it.
        exec(u"UPDATE tbgVenda SET vlCredito = :c WHERE idVenda = :v"_s,
             {{u"c"_s, c.existente}, {u"v"_s, v}});
        const int s = requisicao(v, armacao, minha);
        const Currency valor = Currency::fromDouble(c.valor);
        const Resultado r = GeraCredito(conn(), agente(idAtendente, {OpGerarCredito}), s, valor,
                                        c.descricao, u"ana"_s);
        EXPECT_EQ(r.mensagem, c.recusa) << c.nome;
        EXPECT_EQ(r.ok, c.recusa.isEmpty()) << c.nome;
        // The dialog refuses with the same words before anything is sent.
        if (!c.existente.isValid()) {
            // RecusaCredito gets the value, the description and the limits. The case with an
            // earlier credit is left out, so that refusal is checked on the write alone.
            EXPECT_EQ(RecusaCredito(valor, c.descricao, Limites(conn(), s)), c.recusa) << c.nome;
        }
        if (r.ok) {
            EXPECT_EQ(Currency::fromVariant(credito(v)), valor) << c.nome;
            // The note joins the description and the amount, as in "TROCA DA HASTE | Crédito:
            // 100,00", so the request's history tells what was given.
            EXPECT_EQ(notas(s), QStringList{c.descricao + u" | Crédito: "_s + TextoValor(valor)})
                    << c.nome;
        } else {
            // A refusal has to leave both places as they were: the credit still Null, or still 30
            // in the case that had one, and no note on the request.
            EXPECT_EQ(credito(v).isNull(), !c.existente.isValid()) << c.nome;
            EXPECT_EQ(Currency::fromVariant(credito(v)), Currency::fromVariant(c.existente))
                    << c.nome;
            EXPECT_TRUE(notas(s).isEmpty()) << c.nome;
        }
    }
}

// Giving, spending, taking back and giving again never lets more out of the
// sale's credit than the request's product line is worth: what payment lines
// already spent of it counts against every credit given after.
TEST_F(SolicitacaoGarantia, TheCreditIsBoundOverItsWholeLife) {
    // The product is worth 80 here, and this sale alone holds the credit; the sales that spend it
    // are made by the steps.
    const int vendida = venda(799, minha, cliente);
    linha(vendida, armacao, 80, 0);
    const int s = requisicao(vendida, armacao, minha);
    const int formaCredito =
            novo(u"INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda, idTipoForma) "
                 "VALUES ('CRÉDITO LOJA', 1, 6) RETURNING idFormaPagamento"_s,
                 {})
                    .toInt();
    int codigo = 800;
    // A new sale of the customer paid with `valor` of the credit; the line's key (0: refused).
    const auto gasta = [&](double valor) {
        const int v = venda(++codigo, minha, cliente);
        // The paying sale is worth 300, well above each amount tried, so its own total leaves room
        // for the payment and the credit is what limits it.
        linha(v, lente, 300, 0);
        db::StoredProc sp(&conn(), u"SPItbgVendaFormaPagamento2"_s);
        // The procedure hands back the key of the new payment line through this parameter, so its
        // direction has to be set before the call.
        sp.ParamByName(u"@idVendaFormaPagamento"_s).Direction = db::ParamDirection::Output;
        sp.ParamByName(u"@idVenda"_s).Value = v;
        sp.ParamByName(u"@idFormaPagamento"_s).Value = formaCredito;
        sp.ParamByName(u"@dtVencimento"_s).Value = QDateTime(QDate(2026, 3, 16), QTime(0, 0));
        sp.ParamByName(u"@qtParcela"_s).Value = 1;
        sp.ParamByName(u"@vlParcela"_s).Value = Currency::fromDouble(valor).toVariant();
        sp.ParamByName(u"@idUsuario"_s).Value = idAtendente;
        // Names the sale whose credit pays, which is not the sale being paid.
        sp.ParamByName(u"@idVendaCredito"_s).Value = vendida;
        sp.ExecProc();
        // A key above 0 means the line was written; the procedure's refusal shows as 0 and not as
        // an exception here.
        return sp.Retorno().toInt() > 0;
    };
    const Agente ana = agente(idAtendente, {OpGerarCredito, OpCancelarCredito});
    enum Acao { Gera, Gasta, Cancela };
    // One step, whether it must be accepted, and the credit the sale holds afterwards, where empty
    // means Null.
    struct Passo {
        const char* nome;
        Acao acao;
        double valor;
        bool aceito;
        QVariant credito; // the sale's credit after the step
    };
    const QString doProduto = u" o Crédito Não pode ser Maior que o Valor Vendido do Produto"_s;
    // The steps build on one another, so their order counts. After 80 given, 60 spent and the
    // remaining 20 taken back, the product has 80 - 60 = 20 left; giving 80 again would let 140
    // out and is refused. Once those 20 are spent the credit stands at 0.00, not Null, and can
    // still be taken back; after that even 0.01 is too much.
    const Passo passos[] = {
            {"give 80.00 on the 80.00 product", Gera, 80, true, 80.0},
            {"spend 60.00 of it", Gasta, 60, true, 20.0},
            {"take it back", Cancela, 0, true, {}},
            {"give 80.00 again: 60.00 already spent leaves 20.00", Gera, 80, false, {}},
            {"give the 20.00 left", Gera, 20, true, 20.0},
            {"spend 20.01: more than the credit", Gasta, 20.01, false, 20.0},
            {"spend the 20.00", Gasta, 20, true, 0.0},
            {"take back what is left", Cancela, 0, true, {}},
            {"nothing is left to give", Gera, 0.01, false, {}},
    };
    for (const Passo& p : passos) {
        bool ok = false;
        QString mensagem;
        if (p.acao == Gasta) {
            ok = gasta(p.valor);
        } else {
            const Resultado r = p.acao == Gera
                                        ? GeraCredito(conn(), ana, s, Currency::fromDouble(p.valor),
                                                      u"TROCA"_s, u"ana"_s)
                                        : CancelaCredito(conn(), ana, s, u"ana"_s);
            ok = r.ok;
            mensagem = r.mensagem;
        }
        EXPECT_EQ(ok, p.aceito) << p.nome << ": " << mensagem.toStdString();
        // Spending reports success or failure without a text, so the message is compared for
        // refused credits alone.
        if (p.acao == Gera && !p.aceito) EXPECT_EQ(mensagem, doProduto) << p.nome;
        // Null and 0.00 might read as the same amount once turned into Currency, so the Null is
        // compared on its own: after the last 20.00 is spent the credit must be 0.00, and after
        // taking it back Null.
        EXPECT_EQ(credito(vendida).isNull(), p.credito.isNull()) << p.nome;
        EXPECT_EQ(Currency::fromVariant(credito(vendida)), Currency::fromVariant(p.credito))
                << p.nome;
    }
    // Adds the payment lines of all the sales that drew on this credit: 60 and 20 make 80, the
    // worth of the product.
    EXPECT_EQ(
            Currency::fromVariant(scalar(
                    u"SELECT SUM(vlCredito) FROM tbgVendaFormaPagamento WHERE idVendaCredito = :v"_s,
                    {{u"v"_s, vendida}})),
            Currency::fromInt(80))
            << "no more than the product line came out";
}

// The procedure itself checks who gives or takes a credit and how much,
// whatever its caller checked before.
TEST_F(SolicitacaoGarantia, TheCreditProcedureChecksTheRightAndTheLimits) {
    // The procedure is given a sale, a login and a value, never a request; this request on the
    // frame has to exist for the sale to have a product under warranty.
    const int s = requisicao(vendaMinha, armacao, minha);
    // The login exists but is granted nothing, so it must be refused just as an unknown login is,
    // with the same words.
    const int semDireito = usuario(u"BETO SEM DIREITO"_s, u"beto"_s);
    Q_UNUSED(semDireito);
    struct Caso {
        const char* nome;
        const char* login;
        QVariant valor; // Null takes it back
        QString recusa; // empty: written
        QVariant credito;
    };
    // The cases share one sale and run in order. The four refusals leave it without credit, the
    // fifth writes 50, and the two after it must leave that 50 alone until the last takes it back.
    // The right is needed for taking back as well as for giving.
    const Caso casos[] = {
            {"5,000.00 on a 100.00 product",
             "ana",
             5000.0,
             u" o Crédito Não pode ser Maior que o Valor Vendido do Produto"_s,
             {}},
            {"a login without the right", "beto", 50.0, u"Sem permissão para esta operação!"_s, {}},
            {"an unknown login", "ninguem", 50.0, u"Sem permissão para esta operação!"_s, {}},
            {"a negative value", "ana", -10.0, u"O Valor é Obrigatório"_s, {}},
            {"within the line", "ana", 50.0, QString(), 50.0},
            {"a second value over the first", "ana", 10.0,
             u"A venda Selecionada Já possui um Crédito Cadastrado!"_s, 50.0},
            {"taken back without the right", "beto", QVariant(),
             u"Sem permissão para esta operação!"_s, 50.0},
            {"taken back", "ana", QVariant(), QString(), {}},
    };
    for (const Caso& c : casos) {
        db::StoredProc sp(&conn(), u"SPUVenda_vlCredito"_s);
        sp.ParamByName(u"@idVenda"_s).Value = vendaMinha;
        sp.ParamByName(u"@nmLogin"_s).Value = QString::fromLatin1(c.login);
        // A Null value is the request to take the credit back, so it is passed on as Null and not
        // turned into an amount of 0.
        sp.ParamByName(u"@vlCredito"_s).Value =
                c.valor.isNull() ? QVariant() : Currency::fromVariant(c.valor).toVariant();
        QString recusa;
        // A refusal by the procedure arrives as db::Recusa with its text. Other errors are not
        // caught and fail the test, so a broken call cannot pass for a refusal.
        try {
            sp.ExecProc();
        } catch (const db::Recusa& e) {
            recusa = e.Message();
        }
        EXPECT_EQ(recusa, c.recusa) << c.nome;
        EXPECT_EQ(Currency::fromVariant(credito(vendaMinha)), Currency::fromVariant(c.credito))
                << c.nome;
        EXPECT_EQ(credito(vendaMinha).isNull(), c.credito.isNull()) << c.nome;
    }
    Q_UNUSED(s);
}

// The list is read once and not refreshed between the two credits, which is what another
// workstation's change would look like to this form.
TEST_F(SolicitacaoGarantia, ASecondCreditFromAStaleListIsRefusedAndTheFirstStays) {
    loga({OpGerarCredito, OpCancelarCredito});
    const int s = requisicao(vendaMinha, armacao, minha);
    TfrmCadSolicitacaoGarantia f;
    f.show();
    // The menu actions work on the current row of the list, so the request has to be found first.
    ASSERT_TRUE(f.QRY->Locate(u"idSolicitacao"_s, s));
    // The handler holds this variable by reference and answers each opening of the dialog, so
    // changing it later changes what the second opening types.
    double valor = 40;
    dialogs->onEveryModal(u"frmGerarCreditoGarantia"_s, [&valor](QDialog& d) {
        auto& g = static_cast<TfrmGerarCreditoGarantia&>(d);
        d.show();
        g.edtCredito->setValor(valor);
        g.edtDescricao->setPlainText(u"TROCA DA HASTE"_s);
        QTest::mouseClick(g.btnSalvar, Qt::LeftButton);
        return d.result();
    });
    // The message appears while the action runs, so its answer is queued before the trigger.
    dialogs->answer(mrOk, u"Crédito Cadastrado com Sucesso"_s);
    f.GerarCrditodeVenda1->trigger();
    EXPECT_EQ(Currency::fromVariant(credito(vendaMinha)), Currency::fromInt(40));

    // The list still shows the sale without credit: the write refuses anyway.
    ASSERT_TRUE(f.QRY->FieldByName(u"vlCredito"_s).IsNull());
    // 70 alone is below the 100 of the product, so the value itself gives no ground for refusal;
    // the credit already on the sale does.
    valor = 70;
    dialogs->answer(mrOk, u"A venda Selecionada Já possui um Crédito Cadastrado!"_s);
    f.GerarCrditodeVenda1->trigger();
    EXPECT_EQ(Currency::fromVariant(credito(vendaMinha)), Currency::fromInt(40));
    // A single note proves that the refused attempt left no trace in the history either.
    EXPECT_EQ(notas(s), QStringList{u"TROCA DA HASTE | Crédito: 40,00"_s});

    // Taken back once the list shows it.
    QTest::keyClick(f.dbg, Qt::Key_F5);
    // The list was read again, so the request is located once more before the menu acts on the
    // current row.
    ASSERT_TRUE(f.QRY->Locate(u"idSolicitacao"_s, s));
    dialogs->answer(mrOk, u"Crédito Cancelado com Sucesso"_s);
    f.CancelarCrditodeVenda1->trigger();
    EXPECT_TRUE(credito(vendaMinha).isNull());
    // Taking a credit back is noted with the amount that was removed, which the sale itself no
    // longer holds.
    EXPECT_EQ(notas(s).last(), u"Cancelado Crédito | Crédito: 40,00"_s);
    dialogs->verifyConsumed();
}

TEST_F(SolicitacaoGarantia, ASaleOfAStoreTheUserDoesNotWorkForIsRefused) {
    loga({OpRegistrar});
    TfrmCadSolicitacaoGarantia f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    // The refusal uses the words for a sale that does not exist, so the user does not learn that
    // code 601 belongs to another store.
    dialogs->answer(mrOk, u"Nenhum registro localizado!"_s);
    f.fraDados->edtCodigoVenda->setText(u"601"_s);
    QTest::keyClick(f.fraDados->edtCodigoVenda, Qt::Key_Return);
    EXPECT_EQ(f.fraDados->cmbProduto->count(), 0);
    EXPECT_EQ(f.fraDados->idVenda, 0);
    // After the refusal the same field accepts a sale of the user's store and fills in the
    // customer and products.
    f.fraDados->edtCodigoVenda->setText(u"501"_s);
    QTest::keyClick(f.fraDados->edtCodigoVenda, Qt::Key_Return);
    EXPECT_EQ(f.fraDados->idVenda, vendaMinha);
    EXPECT_EQ(f.fraDados->edtNome->text(), u"ANA CLIENTE"_s);
    EXPECT_EQ(f.fraDados->cmbProduto->currentText(), u"A1 - ARMACAO ACETATO   |   REF.: A1"_s);

    // Nor is it taken where the request is written, nor its credit given.
    Dados d;
    // The form is bypassed here. The request carries the right to register, an observation, a part
    // and a damage, so the sale's store is what is left to refuse.
    d.idVenda = vendaOutra;
    d.idProduto = armacao;
    d.idLoja = outra;
    d.dsObservacao = u"Haste quebrada"_s;
    d.partes = {haste};
    d.avarias = {quebra};
    const Resultado r = Registra(conn(), agente(idAtendente, {OpRegistrar}), d,
                                 {tipoGarantia, QDate(2026, 3, 16)});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(contaLinhas(u"comSolicitacaoGarantia"_s), 0);
    // The request is put in the table directly, because Registra would not write it; GeraCredito
    // has to check the store by itself.
    const int s = requisicao(vendaOutra, armacao, outra);
    EXPECT_FALSE(GeraCredito(conn(), agente(idAtendente, {OpGerarCredito}), s,
                             Currency::fromInt(10), u"TROCA"_s, u"ana"_s)
                         .ok);
    EXPECT_TRUE(credito(vendaOutra).isNull());
}

// Both users hold the rights to add and remove notes, so what separates them is who wrote a note
// and not what they may do.
TEST_F(SolicitacaoGarantia, AConfidentialNoteReachesOnlyItsAuthor) {
    const int outroUsuario = usuario(u"BETO GARANTIA"_s, u"beto"_s);
    const int s = requisicao(vendaMinha, armacao, minha);
    const Agente ana = agente(idAtendente, {OpIncluirNota, OpRemoverNota});
    const Agente beto = agente(outroUsuario, {OpIncluirNota, OpRemoverNota});
    ASSERT_TRUE(IncluiNota(conn(), ana, s, u"CLIENTE LIGOU"_s, false).ok);
    ASSERT_TRUE(IncluiNota(conn(), ana, s, u"SUSPEITA DE MAU USO"_s, true).ok);
    ASSERT_TRUE(IncluiNota(conn(), beto, s, u"FORNECEDOR RECUSOU"_s, true).ok);
    struct Caso {
        const char* nome;
        int usuario;
        QStringList notas;
    };
    // The open note is seen by both. Each confidential one is missing from the other user's list
    // without a sign that something was left out.
    const Caso casos[] = {
            {"the author of the first confidential note",
             idAtendente,
             {u"CLIENTE LIGOU"_s, u"SUSPEITA DE MAU USO"_s}},
            {"the author of the second",
             outroUsuario,
             {u"CLIENTE LIGOU"_s, u"FORNECEDOR RECUSOU"_s}},
    };
    for (const Caso& c : casos) {
        db::Query q(&conn());
        // MontaNotas only prepares the query; the caller opens it.
        MontaNotas(q, s, c.usuario);
        q.Open();
        QStringList vistas;
        for (q.First(); !q.Eof(); q.Next()) vistas << q.FieldByName(u"dsHistorico"_s).AsString();
        EXPECT_EQ(vistas, c.notas) << c.nome;
    }
    // Nor can another user remove it; a note longer than its column is not written.
    const int confidencial =
            scalar(u"SELECT idHistorico FROM comHistoricoSolicitacaoGarantia WHERE dsHistorico = 'SUSPEITA DE MAU USO'"_s)
                    .toInt();
    // Beto is refused although he holds OpRemoverNota, and the note has to survive for Ana to
    // remove it on the next line.
    EXPECT_FALSE(RemoveNota(conn(), beto, confidencial).ok);
    EXPECT_TRUE(RemoveNota(conn(), ana, confidencial).ok);
    // One character over the limit is refused as a whole, not cut to fit.
    EXPECT_FALSE(IncluiNota(conn(), ana, s, QString(TamanhoNota + 1, u'x'), false).ok);
    EXPECT_FALSE(IncluiNota(conn(), agente(idAtendente, {}), s, u"SEM DIREITO"_s, false).ok);
    // Three notes were written and one was removed; the refused ones added nothing.
    EXPECT_EQ(contaLinhas(u"comHistoricoSolicitacaoGarantia"_s), 2);
}

// Two listed requests that differ in nearly each searchable field, so a criterion that matches one
// shows at once if it also lets the other through.
TEST_F(SolicitacaoGarantia, TheTwoFiltersNarrowTheListTogether) {
    const int r1 = requisicao(vendaMinha, armacao, minha);
    exec(u"INSERT INTO comSolicitacaoAvaria (idAvaria, idSolicitacao) VALUES (:a, :s)"_s,
         {{u"a"_s, quebra}, {u"s"_s, r1}});
    exec(u"INSERT INTO comSolicitacaoParteOculos (idParte, idSolicitacao) VALUES (:p, :s)"_s,
         {{u"p"_s, haste}, {u"s"_s, r1}});
    // This one is on stock: without a sale it has no customer, sale code or document, and those
    // filters must leave it out.
    const int r2 = requisicao(0, lente, minha, StatusEnviadaLoja, 2);
    exec(u"INSERT INTO comSolicitacaoParteOculos (idParte, idSolicitacao) VALUES (:p, :s)"_s,
         {{u"p"_s, ponte}, {u"s"_s, r2}});
    requisicao(vendaOutra, armacao, outra); // never listed: a store the user does not work for

    struct Caso {
        const char* nome;
        QList<CriterioLista> criterios;
        QList<int> esperados;
    };
    // Most texts match a part of the field in either case, as "acm" does ACME, but the product
    // code has to be whole: "A" does not find A1. A store code that is no number finds nothing and
    // raises no error. Two criteria narrow each other: HASTE belongs to the first request and
    // stock to the second, so together they give an empty list.
    const Caso casos[] = {
            {"no criterion: by status order", {}, {r1, r2}},
            {"store code", {{FiltroCodLoja, u"1"_s}}, {r1, r2}},
            {"another store's code", {{FiltroCodLoja, u"2"_s}}, {}},
            {"a store code that is no number", {{FiltroCodLoja, u"um"_s}}, {}},
            {"request type", {{FiltroTipo, u"estoq"_s}}, {r2}},
            {"request number", {{FiltroNumero, QString::number(r2)}}, {r2}},
            {"product code is exact", {{FiltroCodProduto, u"A"_s}}, {}},
            {"product code", {{FiltroCodProduto, u"A1"_s}}, {r1}},
            {"status", {{FiltroStatus, u"nova"_s}}, {r1}},
            {"sale code", {{FiltroCodVenda, u"501"_s}}, {r1}},
            {"store name", {{FiltroNomeLoja, u"centro"_s}}, {r1, r2}},
            {"customer document", {{FiltroCPFCNPJ, u"12345678909"_s}}, {r1}},
            {"customer", {{FiltroCliente, u"ana"_s}}, {r1}},
            {"brand", {{FiltroMarca, u"acm"_s}}, {r1}},
            {"damage", {{FiltroAvaria, u"queb"_s}}, {r1}},
            {"spectacle part", {{FiltroParte, u"pont"_s}}, {r2}},
            {"reference", {{FiltroReferencia, u"l"_s}}, {r2}},
            {"both filters", {{FiltroNomeLoja, u"centro"_s}, {FiltroStatus, u"devolvida"_s}}, {r2}},
            {"both filters, nothing in common",
             {{FiltroParte, u"haste"_s}, {FiltroTipo, u"estoque"_s}},
             {}},
    };
    for (const Caso& c : casos) {
        db::Query q(&conn());
        // Only prepares the query, with the user's stores and the criteria in it; it is opened
        // afterwards.
        MontaLista(q, idAtendente, std::nullopt, c.criterios);
        q.Open();
        EXPECT_EQ(numeros(q), c.esperados) << c.nome;
    }
    db::Query nenhuma(&conn());
    MontaLista(nenhuma, usuario(u"SEM LOJA"_s, u"semloja"_s), std::nullopt, {});
    nenhuma.Open();
    EXPECT_TRUE(numeros(nenhuma).isEmpty()) << "a user linked to no store sees nothing";

    // On the form: the total under the list, and a second filter needs its text.
    TfrmCadSolicitacaoGarantia f;
    f.show();
    EXPECT_EQ(f.pnlTotal->text(), u"Total Garantias: 2"_s);
    EXPECT_EQ(f.cmbLocalizaPor->currentText(), u"Status"_s);
    // The thirteen filters of the cases above plus an entry at the top for no second filter, which
    // is why the index chosen below is the filter's own plus 1.
    EXPECT_EQ(f.cbbFiltroDois->count(), 14);
    // The first filter is on the status, and both "NOVA" and "DEVOLVIDA PARA A LOJA" contain an
    // "a", so it keeps both requests and the drop to 1 is the work of the second filter.
    f.EdtTextoLocaliza->setText(u"a"_s);
    f.cbbFiltroDois->setCurrentIndex(FiltroTipo + 1);
    dialogs->answer(mrOk, u"Selecione um Segundo Filtro! Informe o que Deseja ser Pesquisado."_s);
    QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
    // The refused search leaves the list as it was.
    EXPECT_EQ(f.pnlTotal->text(), u"Total Garantias: 2"_s);
    f.EdtTextoLocalizaDois->setText(u"estoque"_s);
    QTest::keyClick(f.EdtTextoLocalizaDois, Qt::Key_Return);
    EXPECT_EQ(f.pnlTotal->text(), u"Total Garantias: 1"_s);
    EXPECT_EQ(f.SolicitacaoAtual(), r2);
    // The dot of the row's status colour.
    const QModelIndex ponto = f.dbg->model()->index(0, 0);
    EXPECT_FALSE(f.dbg->model()->data(ponto, Qt::DecorationRole).isNull());
}

// An invoice reaches a product through a stock movement of the store: the note, the movement that
// names it, and the product line of the movement.
TEST_F(SolicitacaoGarantia, AStockProductCarriesTheLatestInvoiceOfItsStore) {
    // The look-up is by store, so the lens needs its stock record there before it can be found.
    exec(u"INSERT INTO estProdutoLoja (idProduto, idLoja) VALUES (:p, :l)"_s,
         {{u"p"_s, lente}, {u"l"_s, minha}});
    const int fornecedor = pessoa(u"OTICA FORNECEDORA"_s);
    exec(u"INSERT INTO tbgPessoaJuridica (idPessoa, nmRazaoSocial) VALUES (:f, 'FORNECEDORA SA')"_s,
         {{u"f"_s, fornecedor}});
    const int tipoEntrada = 2; // a supplier invoice entry
    // Writes those three records and returns the key of the note. The movements share one date and
    // time, so between two entries of a store the one registered later has to win.
    auto entrada = [&](const QString& numero, int idLoja) {
        const int nota =
                novo(u"INSERT INTO fisNotaFiscal (cdNota, idLoja, idEmitente) VALUES (:n, :l, :f) RETURNING idNota"_s,
                     {{u"n"_s, numero}, {u"l"_s, idLoja}, {u"f"_s, fornecedor}})
                        .toInt();
        const int m = novo(u"INSERT INTO estMovimento (dtMovimento, idTipoMovimento, idNota, "
                           u"idLoja) VALUES (:d, :t, :n, :l) "
                           "RETURNING idMovimento"_s,
                           {{u"d"_s, QDateTime(QDate(2026, 2, 1), QTime(8, 0))},
                            {u"t"_s, tipoEntrada},
                            {u"n"_s, nota},
                            {u"l"_s, idLoja}})
                              .toInt();
        exec(u"INSERT INTO estMovimentoProduto (idMovimento, idProduto, qtProduto) VALUES (:m, :p, 1)"_s,
             {{u"m"_s, m}, {u"p"_s, lente}});
        return nota;
    };
    // Gives the note's key and the text shown for it as "key|text", or "-" when the product is not
    // found at all, so a missing product and a product without invoice stay distinct.
    auto consulta = [&](int idNota) {
        db::Query q(&conn());
        ConsultaProduto(q, idAtendente, u"L1"_s, minha, idNota);
        q.Open();
        return q.IsEmpty() ? u"-"_s
                           : u"%1|%2"_s.arg(q.FieldByName(u"idNota"_s).AsInteger())
                                     .arg(q.FieldByName(u"nmPessoa"_s).AsString());
    };
    // A product without an entry is still found; its note is then 0 with the text SEM NOTA.
    EXPECT_EQ(consulta(0), u"0|SEM NOTA"_s);
    const int primeira = entrada(u"100"_s, minha);
    const int segunda = entrada(u"200"_s, minha);
    // This is the newest entry of all, so a look-up that forgot the store would return it.
    entrada(u"300"_s, outra); // another store's entry says nothing of this one
    EXPECT_EQ(consulta(0), u"%1|NFe: 200 - FORNECEDORA SA"_s.arg(segunda));
    EXPECT_EQ(consulta(primeira), u"%1|NFe: 100 - FORNECEDORA SA"_s.arg(primeira))
            << "the request's own invoice stays";
    // The refusal shows as an empty result, not as an exception.
    db::Query q(&conn());
    ConsultaProduto(q, idAtendente, u"L1"_s, outra, 0);
    q.Open();
    EXPECT_TRUE(q.IsEmpty()) << "a store the user does not work for";
}

// A new request says, before anything is typed, which registrations it
// still lacks and where they are; one registered over the form counts at once.
TEST_F(SolicitacaoGarantia, ANewRequestSaysWhichRegistrationsItStillLacks) {
    // The form opens these registrations by name through the registry, so they have to be
    // registered before the question is answered with yes.
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmCadTipoOcorrencia>(u"TfrmCadTipoOcorrencia"_s);
    r.add<TfrmCadPartesOculos>(u"TfrmCadPartesOculos"_s);
    r.add<TfrmCadAvaria>(u"TfrmCadAvaria"_s);
    loga({OpRegistrar, 100000000, 100000228, 100000133, 100000128});
    // The fixture has already put rows in these tables. They can be emptied because no request
    // refers to them yet.
    for (const char* tabela : {"tbgTipoOcorrencia", "comParteOculos", "comAvaria"})
        exec(u"DELETE FROM "_s + QLatin1String(tabela));
    // The form is created after the tables were emptied, so it does not start from the old
    // registrations.
    TfrmCadSolicitacaoGarantia f;
    f.show();
    dialogs->answer(mrYes, u"Nenhum tipo de ocorrência marcado para garantia está cadastrado"_s);
    // Runs when the first question is answered with yes. It registers a type and still closes with
    // cancel, so the result of the dialog cannot be what makes the new type count.
    dialogs->onModal(u"frmCadTipoOcorrencia"_s, [this](QDialog&) {
        tipo(u"GARANTIA DE LENTE"_s, true);
        return int(mrCancel);
    });
    // The questions come in a fixed order, type, part and damage, and the answers are queued to
    // match. Answering no goes on to the next one and does not stop the new request.
    dialogs->answer(mrNo, u"Nenhuma parte de óculos está cadastrada"_s);
    dialogs->answer(mrNo, u"Nenhum tipo de avaria está cadastrado"_s);
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    const QStringList onde = {u"O cadastro fica em Cadastro > Ocorrências > Tipo de Ocorrência."_s,
                              u"O cadastro fica em Cadastro > Garantia > Partes de Óculos."_s,
                              u"O cadastro fica em Cadastro > Garantia > Tipo de Avaria."_s};
    ASSERT_EQ(dialogs->messages.size(), 3u);
    // Each question also has to name the menu path of its own registration, in the same order.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(dialogs->messages[i].text.contains(onde[i]))
                << dialogs->messages[i].text.toStdString();
    // The type registered over the form is offered at once.
    EXPECT_EQ(f.fraDados->cbbTipoOcorrencia->count(), 2);
    // Entry 0 is the blank one, so the new type comes at index 1.
    EXPECT_EQ(f.fraDados->cbbTipoOcorrencia->itemText(1), u"GARANTIA DE LENTE"_s);
    dialogs->verifyConsumed();
}

// One request followed from its first save to a change of status, through the form as a user works
// it.
TEST_F(SolicitacaoGarantia, AStoreUserRegistersARequestAndTheDeskMovesItOn) {
    loga({OpRegistrar, OpAlterarStatus});
    TfrmCadSolicitacaoGarantia f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    // A new request starts as NOVA and its status cannot be chosen, even though this login may
    // change the status later.
    EXPECT_FALSE(f.fraDados->cmbStatus->isEnabled());
    EXPECT_EQ(f.fraDados->cmbStatus->currentText(), u"NOVA"_s);
    QApplication::processEvents(); // the toolbar lays its buttons out
    EXPECT_FALSE(f.tbDesativar->isVisible());
    f.fraDados->edtCodigoVenda->setText(u"501"_s);
    QTest::keyClick(f.fraDados->edtCodigoVenda, Qt::Key_Return);
    ASSERT_EQ(f.fraDados->cmbProduto->count(), 1);
    f.fraDados->cbbTipoOcorrencia->setCurrentIndex(
            f.fraDados->cbbTipoOcorrencia->findText(u"GARANTIA DE ARMACAO"_s));
    f.fraDados->mmoObservacao->setPlainText(u"Haste quebrou sem queda"_s);
    // All is filled in except parts and damages, so the message is about the parts; the form stays
    // in the same operation with nothing written, and the user can complete it.
    dialogs->answer(mrOk, u"Selecione a(s) parte(s) do óculos."_s);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::i);
    EXPECT_EQ(contaLinhas(u"comSolicitacaoGarantia"_s), 0);

    marcaItem(f.fraDados->chkPartesOculos, haste, true);
    marcaItem(f.fraDados->chkTiposAvarias, quebra, true);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    // The user entered only the sale's code, its product and the details; store and author are
    // filled in by the program and are checked against the fixture and the login.
    const db::ResultSet r = conn().execute(
            u"SELECT idSolicitacao, idVenda, idProduto, idLoja, idStatus, idUsuario FROM comSolicitacaoGarantia"_s);
    ASSERT_EQ(r.rowCount(), 1);
    const int s = r.cell(0, 0).toInt();
    EXPECT_EQ(r.cell(0, 1).toInt(), vendaMinha);
    EXPECT_EQ(r.cell(0, 2).toInt(), armacao);
    EXPECT_EQ(r.cell(0, 3).toInt(), minha);
    EXPECT_EQ(r.cell(0, 4).toInt(), StatusNova);
    EXPECT_EQ(r.cell(0, 5).toInt(), Local->idUsuario);
    // Saving writes two tables: the text of the observation goes to an occurrence that points back
    // to the request.
    EXPECT_EQ(scalar(u"SELECT dsObservacao FROM tbgOcorrencia WHERE idSolicitacaoGarantia = :s"_s,
                     {{u"s"_s, s}})
                      .toString(),
              u"Haste quebrou sem queda"_s);
    EXPECT_EQ(f.pnlTotal->text(), u"Total Garantias: 1"_s);
    // The toolbar has to lay out its buttons again before the visibility is asked.
    QApplication::processEvents();
    EXPECT_TRUE(f.tbDesativar->isVisible());

    // Edited with another status and other ticks.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    EXPECT_TRUE(f.fraDados->cmbStatus->isEnabled());
    EXPECT_TRUE(f.fraDados->chkPartesOculos->item(0)->checkState() == Qt::Checked)
            << "the request's ticks are shown";
    // The text DEVOLVIDA PARA A LOJA is the status the code calls StatusEnviadaLoja.
    f.fraDados->cmbStatus->setCurrentIndex(
            f.fraDados->cmbStatus->findText(u"DEVOLVIDA PARA A LOJA"_s));
    // The old tick is removed and another set, so saving has to delete a row as well as insert
    // one; a save that only added would leave the HASTE row behind.
    marcaItem(f.fraDados->chkPartesOculos, haste, false);
    marcaItem(f.fraDados->chkPartesOculos, ponte, true);
    f.fraDados->mmoObservacaoGarantia->setPlainText(u"Enviada ao fornecedor"_s);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(scalar(u"SELECT idStatus FROM comSolicitacaoGarantia"_s).toInt(), StatusEnviadaLoja);
    EXPECT_EQ(scalar(u"SELECT dsObservacaoGarantia FROM comSolicitacaoGarantia"_s).toString(),
              u"Enviada ao fornecedor"_s);
    EXPECT_EQ(scalar(u"SELECT idParte FROM comSolicitacaoParteOculos"_s).toInt(), ponte);
    // The program writes this note itself, with the status before and after; nobody typed it.
    EXPECT_EQ(notas(s), QStringList{u"ALTERADO STATUS DE NOVA PARA DEVOLVIDA PARA A LOJA"_s});
    dialogs->verifyConsumed();
}

// Once saved, the page shows the request as the database holds it: the
// number the receipt prints, not an empty box.
TEST_F(SolicitacaoGarantia, ASavedRequestShowsTheNumberItWasGiven) {
    loga({OpRegistrar});
    TfrmCadSolicitacaoGarantia f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    // The number is given on saving, so it cannot be shown before.
    EXPECT_TRUE(f.fraDados->edtNnSolicitacao->text().isEmpty());
    f.fraDados->edtCodigoVenda->setText(u"501"_s);
    QTest::keyClick(f.fraDados->edtCodigoVenda, Qt::Key_Return);
    f.fraDados->cbbTipoOcorrencia->setCurrentIndex(
            f.fraDados->cbbTipoOcorrencia->findText(u"GARANTIA DE ARMACAO"_s));
    f.fraDados->mmoObservacao->setPlainText(u"Haste quebrou sem queda"_s);
    marcaItem(f.fraDados->chkPartesOculos, haste, true);
    marcaItem(f.fraDados->chkTiposAvarias, quebra, true);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::b);
    // Read from the database and not assumed, so the box is compared with what was really stored.
    const QString numero = scalar(u"SELECT cdSolicitacao FROM comSolicitacaoGarantia"_s).toString();
    ASSERT_FALSE(numero.isEmpty());
    // The form stays on the data page after saving, where the number is read.
    EXPECT_EQ(f.PGC->currentWidget(), f.tbsDados);
    EXPECT_EQ(f.fraDados->edtNnSolicitacao->text(), numero);
    EXPECT_EQ(f.fraDados->idVenda, vendaMinha);
}

// Enter on the sale's code just looked up moves on to its products, as Enter
// does from every field, instead of looking the sale up again over the
// product chosen; a code typed over it is looked up.
TEST_F(SolicitacaoGarantia, EnterOnTheSaleFoundMovesOnToItsProducts) {
    // A second line gives the sale two products, so that a choice exists for a repeated look-up to
    // undo.
    linha(vendaMinha, lente, 50, 0);
    loga({OpRegistrar});
    TfrmCadSolicitacaoGarantia f;
    f.show();
    // Keyboard focus belongs to the active window; without waiting for it the checks on
    // focusWidget would depend on the desktop and not on the form.
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    TDadosSolicitacaoGarantia& d = *f.fraDados;
    d.edtCodigoVenda->setFocus();
    d.edtCodigoVenda->setText(u"501"_s);
    // The first Enter looks the sale up and keeps the focus on the code.
    QTest::keyClick(d.edtCodigoVenda, Qt::Key_Return);
    ASSERT_EQ(d.cmbProduto->count(), 2);
    EXPECT_EQ(QApplication::focusWidget(), d.edtCodigoVenda);
    // The second product is chosen because a new look-up could select the first again, and the
    // loss would then show.
    d.cmbProduto->setCurrentIndex(1);
    const QString escolhido = d.cmbProduto->currentText();

    // The code has not changed since it was found, so this Enter moves the focus and leaves the
    // chosen product alone.
    QTest::keyClick(d.edtCodigoVenda, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.cmbProduto);
    EXPECT_EQ(d.cmbProduto->currentText(), escolhido);

    d.edtCodigoVenda->setFocus();
    // Sale 601 is of a store the user does not work for. Its refusal and the emptied product list
    // prove that a changed code is looked up and that the products of sale 501 do not stay under
    // it.
    d.edtCodigoVenda->setText(u"601"_s);
    dialogs->answer(mrOk, u"Nenhum registro localizado!"_s);
    QTest::keyClick(d.edtCodigoVenda, Qt::Key_Return);
    EXPECT_EQ(d.cmbProduto->count(), 0);
    dialogs->verifyConsumed();
}

// Two requests on one sale that differ in status, since finalising depends on it.
TEST_F(SolicitacaoGarantia, TheDeskFinalisesDeactivatesAndKeepsNotesFromTheList) {
    loga({OpFinalizar, OpDesativar, OpIncluirNota, OpRemoverNota});
    const int enviada = requisicao(vendaMinha, armacao, minha, StatusEnviadaLoja);
    const int nova = requisicao(vendaMinha, armacao, minha, StatusNova);
    // Asks the database and not the list, so a check cannot pass on a row the form merely
    // repainted.
    auto status = [this](int s) {
        return scalar(u"SELECT idStatus FROM comSolicitacaoGarantia WHERE idSolicitacao = :s"_s,
                      {{u"s"_s, s}})
                .toInt();
    };
    TfrmCadSolicitacaoGarantia f;
    f.show();

    // The refusal comes before any question, so a single answer is queued for it.
    ASSERT_TRUE(f.QRY->Locate(u"idSolicitacao"_s, nova));
    dialogs->answer(mrOk, u"Somente Garantias com Status Enviado a Loja Pode Ser Finalizado!"_s);
    QTest::mouseClick(f.tbgFinalizar, Qt::LeftButton);
    EXPECT_EQ(status(nova), StatusNova);
    ASSERT_TRUE(f.QRY->Locate(u"idSolicitacao"_s, enviada));
    // First the question, then the message of success; the answers are queued in the order they
    // are asked for.
    dialogs->answer(mrYes, u"Deseja finalizar a solicitação ?"_s);
    dialogs->answer(mrOk, u"Solicitação finalizada com sucesso!"_s);
    QTest::mouseClick(f.tbgFinalizar, Qt::LeftButton);
    EXPECT_EQ(status(enviada), StatusFinalizada);
    EXPECT_EQ(notas(enviada), QStringList{u"FINALIZAÇÃO DE GARANTIA"_s});

    // A justification shorter than 20 characters keeps the dialog open.
    const QString justificativa = u"Cliente desistiu da troca na loja"_s;
    // Runs while the dialog is open, so the messages it provokes take their answers from the queue
    // filled further down, before the click that opens it.
    dialogs->onModal(u"frmMensagemJustificativa"_s, [&](QDialog& d) {
        auto& j = static_cast<TfrmMensagemJustificativa&>(d);
        d.show();
        EXPECT_EQ(j.windowTitle(), u"Desativar Solicitação Garantia"_s);
        // One character too many is cut to the limit, so the stored note cannot lose its end
        // later.
        j.mmoMsg->setPlainText(QString(TamanhoNota + 1, u'x'));
        EXPECT_EQ(j.mmoMsg->toPlainText().size(), TamanhoNota)
                << "the justification becomes a note";
        // Eight characters are too few; a result of 0 means the dialog was not closed, and the
        // handler can go on with the 33 characters of the real text.
        j.mmoMsg->setPlainText(u"desistiu"_s);
        QTest::mouseClick(j.btnConfirmar, Qt::LeftButton);
        EXPECT_EQ(d.result(), 0);
        j.mmoMsg->setPlainText(justificativa);
        QTest::mouseClick(j.btnConfirmar, Qt::LeftButton);
        return d.result();
    });
    ASSERT_TRUE(f.QRY->Locate(u"idSolicitacao"_s, nova));
    // The order follows the run: the complaint about the short text comes while the dialog is
    // open, the question and the message of success once it has closed.
    dialogs->answer(mrOk, u"mínimo 20 caracteres"_s);
    dialogs->answer(mrYes, u"Deseja Desativar a solicitação ?"_s);
    dialogs->answer(mrOk, u"Solicitação Desativada com sucesso!"_s);
    QTest::mouseClick(f.tbDesativar, Qt::LeftButton);
    EXPECT_EQ(status(nova), StatusDesativada);
    EXPECT_EQ(notas(nova), QStringList{justificativa});

    // The notes page: a confidential note added, then the current note removed.
    ASSERT_TRUE(f.QRY->Locate(u"idSolicitacao"_s, nova));
    f.PGC->setCurrentWidget(f.tbsDados);
    f.pgcDados->setCurrentWidget(f.tbsHistorico);
    QTreeWidget* lista = f.tbsHistorico->lvHistorico;
    // The one note is the justification from the deactivation above.
    ASSERT_EQ(lista->topLevelItemCount(), 1);
    dialogs->onModal(u"frmHistoricoGarantia"_s, [](QDialog& d) {
        auto& h = static_cast<TfrmHistoricoGarantia&>(d);
        d.show();
        h.mmoEvento->setPlainText(u"Fornecedor pediu fotos"_s);
        h.chkConfidencial->setChecked(true);
        QTest::mouseClick(h.btnSalvar, Qt::LeftButton);
        return d.result();
    });
    QTest::mouseClick(f.tbsHistorico->btnIncluir, Qt::LeftButton);
    ASSERT_EQ(lista->topLevelItemCount(), 2);
    // New notes come last, so the justification stays at the top.
    EXPECT_EQ(lista->topLevelItem(1)->text(0), u"Fornecedor pediu fotos"_s);
    EXPECT_EQ(
            scalar(u"SELECT flConfidencial FROM comHistoricoSolicitacaoGarantia WHERE dsHistorico = 'Fornecedor pediu fotos'"_s)
                    .toInt(),
            1);
    // The Delete key acts on the current item; the first one is the justification, written by the
    // same login, who may therefore remove it.
    lista->setCurrentItem(lista->topLevelItem(0));
    dialogs->answer(mrYes, u"Deseja Mesmo REMOVER DEFINITAVEMENTE o Histórico Selecionado?"_s);
    QTest::keyClick(lista, Qt::Key_Delete);
    ASSERT_EQ(lista->topLevelItemCount(), 1);
    // The new confidential note must be the one that remains, which proves that the chosen item
    // was removed and not the last.
    EXPECT_EQ(notas(nova), QStringList{u"Fornecedor pediu fotos"_s});
    dialogs->verifyConsumed();
}

TEST_F(SolicitacaoGarantia, NotesAndCreditDescriptionsTakeNoMoreThanTheNoteHolds) {
    // Neither dialog is opened as modal; the limits are those of the text boxes and hold from
    // construction.
    TfrmHistoricoGarantia nota;
    TfrmGerarCreditoGarantia credito;
    struct Caso {
        const char* nome;
        QPlainTextEdit* memo;
        int maximo;
    };
    const Caso casos[] = {
            {"a typed note", nota.mmoEvento, TamanhoNota},
            {"a credit's description, with room for its amount", credito.edtDescricao,
             TamanhoDescricaoCredito},
    };
    for (const Caso& c : casos) {
        // The text is longer than both limits, so each box has to cut it to its own.
        c.memo->setPlainText(QString(TamanhoNota + 50, u'x'));
        EXPECT_EQ(c.memo->toPlainText().size(), c.maximo) << c.nome;
    }
    // The longest amount a sale can hold still fits beside the longest description.
    const QString maior = QString(TamanhoDescricaoCredito, u'x') + u" | Crédito: "_s +
                          TextoValor(Currency::fromRaw(Currency::MaxRaw));
    // The program appends " | Crédito: " and the amount to the description. The description's
    // limit is short enough for that, so raising it or lengthening the joining text can break this
    // sum.
    EXPECT_LE(maior.size(), TamanhoNota);
}

// Both callers may read the sale while it has no credit, so the check and the write have to hold
// together in the database and not only in each program.
TEST_F(SolicitacaoGarantia, TwoWorkstationsGivingACreditAtOnceGiveOne) {
    const int s = requisicao(vendaMinha, armacao, minha);
    std::atomic<int> dados{0};
    // Each worker gets a connection of its own, as two workstations would, and asks for a
    // different amount, 10 and 11; both are within the product's 100, so neither is refused for
    // its value. The counter is atomic because both workers may add to it.
    runConcurrently(settings, 2, [&](db::Connection& c, int i) {
        c.setClock(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
        if (GeraCredito(c, agente(idAtendente, {OpGerarCredito}), s, Currency::fromInt(10 + i),
                        u"TROCA"_s, u"ana"_s)
                    .ok)
            ++dados;
    });
    // Which of the two wins is not fixed, so the checks are on one success, one note and a credit
    // that is present, not on its amount.
    EXPECT_EQ(dados.load(), 1);
    EXPECT_EQ(notas(s).size(), 1);
    EXPECT_FALSE(credito(vendaMinha).isNull());
}

} // namespace
