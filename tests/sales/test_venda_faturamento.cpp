// The fiscal menu of a sale on both routes (its checks in order, the stock
// movement after an issue), the checkout and the invoices tab, with the
// fiscal routes replaced by a scripted service and the boletos issued,
// printed and cancelled by the banking library.
#include "ProdutoVendaTest.h"
#include "core/FiscalVenda.h"
#include "sales/ufrmAutorizacaoCartao.h"
#include "sales/ufrmSimulaVenda.h"
#include "sales/VendaFaturamentoAba.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {

// Both fiscal routes as the tests script them: the coupon a sale holds per
// route, how an emission ends, what the gateway hands out for a reprint and
// how the e-mail of a coupon ends.
class FiscalRoteirizado : public IFiscalVenda {
public:
    // Indexed by the route flag, so cupons[0] holds the manager's coupons and cupons[1] those of
    // eNotas. Each maps a sale to its coupon key, and a sale that is not in the map has none.
    QMap<int, int> cupons[2];
    bool emissaoEmite = true;
    // Counts calls, not successes: EmiteCupom raises it before looking at emissaoEmite.
    int emissoes = 0;
    QString urlCupom;         // the DANFE address the gateway gives
    bool baixa = true;        // the download succeeds ...
    bool gravaArquivo = true; // ... and leaves the file
    bool imprime = true;
    // Logs in call order that stay until a test clears them. consultas takes the note key and the
    // company joined by a bar, impressos the path of each file handed to the printer.
    QStringList consultas, impressos;
    QMap<int, QString> ultimos; // the newest coupon's key per sale
    bool envia = true;
    QStringList enviados;
    QString semResposta; // what the agent's probe found wrong; empty: it answered
    // The bool serves as the index of the route. Zero stands for no coupon and is the default for
    // a sale not in the map.
    int CupomVenda(bool eNotas, int idVenda) override { return cupons[eNotas].value(idVenda, 0); }
    QString AgenteSemResposta() override { return semResposta; }
    bool EmiteCupom(bool eNotas, const Emissao& e) override {
        ++emissoes;
        // Stores the coupon where CupomVenda looks for it, so a second checkout of the same sale
        // finds it. The key is made from the sale, for example 905 for sale 5, and so differs from
        // the zero that means no coupon.
        if (emissaoEmite) cupons[eNotas][e.idVenda] = 900 + e.idVenda;
        return emissaoEmite;
    }
    // This answer, like those of ImprimeCupom and CancelaCupom, is fixed and leaves no trace in
    // the logs.
    bool NotaFiscalConsumidor(bool, int, int) override { return false; }
    bool ImprimeCupom(int) override { return true; }
    QString UltimoCupomVenda(int idVenda) override { return ultimos.value(idVenda); }
    bool EnviaCupomEmail(int idVenda, const QString& email) override {
        // Recorded before the outcome is returned, so a send that fails still shows that it was
        // tried and with which address.
        enviados << QStringLiteral("%1|%2").arg(idVenda).arg(email);
        return envia;
    }
    QString UrlCupomENotas(const QString& dsIDNota, const QString& empresa) override {
        consultas << dsIDNota + QLatin1Char('|') + empresa;
        return urlCupom;
    }
    bool BaixaCupomENotas(const QString&, const QString& destino) override {
        // The two flags give three outcomes: a failed download, a download reported as done that
        // leaves no file, and one that writes it. If the target cannot be opened, the download
        // counts as failed too.
        if (baixa && gravaArquivo) {
            QFile f(destino);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
            // A bare header is enough, since ImprimePdf logs the path and does not read the file.
            f.write("%PDF-1.4\n");
        }
        return baixa;
    }
    bool ImprimePdf(const QString& arquivo) override {
        // Logged even when imprime is false, which tells a printer failure apart from a file that
        // was not handed over.
        impressos << arquivo;
        return imprime;
    }
    bool CancelaCupom(bool, const Cancelamento&) override { return false; }
};

// Adds to the product fixture a scripted fiscal service, a cash payment method and builders for
// the rows that billing works on. Most builders write straight to the tables and return the new
// key, so a test can set up a state without going through the form, and the query helpers read
// back what the form did.
class FaturamentoVendaTest : public ProdutoVendaTest {
protected:
    void SetUp() override {
        ProdutoVendaTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that method only. Without this line the
        // insert below would run on a fixture that is not complete.
        if (HasFatalFailure()) return;
        // Hands out the address of a member, so the service must be taken out again before the
        // fixture object is destroyed. TearDown does that.
        IFiscalVenda::Instala(&fiscal);
        // The key goes into dinheiro, which fatura uses for each invoice it writes and the
        // checkout tests for their cash lines.
        dinheiro = scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                         "idTipoVenda, flBaixaAutomatica) "
                                         "VALUES ('DINHEIRO', 1, 0) RETURNING idFormaPagamento"))
                           .toInt();
    }
    void TearDown() override {
        // Withdrawn first, while the base fixture is still up. GoogleTest destroys the fixture
        // object after TearDown, so the installed pointer is gone before fiscal is.
        IFiscalVenda::Instala(nullptr);
        ProdutoVendaTest::TearDown();
    }

    // Writes one payment line of the sale: qt instalments of vlParcela each, due at Agora. The
    // amount is passed as text, so no binary rounding happens on this side.
    int linha(int idVenda, int idForma, int qt, const QString& vlParcela) {
        return scalar(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, "
                                     "idFormaPagamento, qtParcela, vlParcela, dtVencimento) "
                                     "VALUES (:v, :f, :q, :p, :d) RETURNING idVendaFormaPagamento"),
                      {{QStringLiteral("v"), idVenda},
                       {QStringLiteral("f"), idForma},
                       {QStringLiteral("q"), qt},
                       {QStringLiteral("p"), vlParcela},
                       {QStringLiteral("d"), Agora}})
                .toInt();
    }
    // Writes a cash instalment of 100 due at Agora. Without vlPago the column gets null, as for an
    // invoice not yet paid.
    int fatura(int idVenda, const QString& ref, const QVariant& vlPago = {}) {
        return scalar(QStringLiteral(
                              "INSERT INTO tbgFatura (idVenda, idFormaPagamento, cdReferencia, "
                              "dtVencimento, vlFatura, vlPago, "
                              "flExcluida) VALUES (:v, :f, :r, :d, 100, :p, 0) RETURNING idFatura"),
                      {{QStringLiteral("v"), idVenda},
                       {QStringLiteral("f"), dinheiro},
                       {QStringLiteral("r"), ref},
                       {QStringLiteral("d"), Agora},
                       {QStringLiteral("p"), vlPago}})
                .toInt();
    }
    // An invoice can be taken out by setting flExcluida while its row is kept, as the checkout
    // test does, so the count leaves such rows out.
    int qtFaturas(int idVenda) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM tbgFatura WHERE idVenda = :v AND "
                                     "flExcluida = 0"),
                      {{QStringLiteral("v"), idVenda}})
                .toInt();
    }
    // Switches the shop between the two fiscal routes. The company key EMP-1 is written for both,
    // and the eNotas reprint must pass it on to the gateway, where consultas records it. The tests
    // call this before they open the form.
    void rota(int idLoja, bool eNotas) {
        exec(QStringLiteral("UPDATE tbgLoja SET flENotas = :e, dsIdEmpresaENotas = 'EMP-1' WHERE "
                            "idLoja = :l"),
             {{QStringLiteral("e"), eNotas ? 1 : 0}, {QStringLiteral("l"), idLoja}});
    }
    // Finds an action by its object name. findChild gives a null pointer when there is none, so
    // the caller has to test the result before using it.
    QAction* acao(TfrmVendaProdutos& f, const QString& nome) { return f.findChild<QAction*>(nome); }

    // An unpaid boleto-method instalment due on `vencimento`.
    int faturaBoleto(int idVenda, const QString& ref, const QDateTime& vencimento) {
        // The method has a fixed key, so it is inserted just when it is not there yet. Otherwise a
        // second instalment in the same test would insert the method again.
        exec(QStringLiteral(
                "INSERT INTO finFormaPagamento (idFormaPagamento, dsFormaPagamento, idTipoVenda) "
                "SELECT 117, 'BOLETO', 3 WHERE NOT EXISTS (SELECT 1 FROM finFormaPagamento WHERE "
                "idFormaPagamento = 117)"));
        return scalar(QStringLiteral("INSERT INTO tbgFatura (idVenda, idFormaPagamento, "
                                     "cdReferencia, dtVencimento, vlFatura, flExcluida) "
                                     "VALUES (:v, 117, :r, :d, 100, 0) RETURNING idFatura"),
                      {{QStringLiteral("v"), idVenda},
                       {QStringLiteral("r"), ref},
                       {QStringLiteral("d"), vencimento}})
                .toInt();
    }
    // The shop's bank account; returns the account's key.
    int contaDaLoja(int idLoja) {
        const int conta = scalar(QStringLiteral("INSERT INTO finContaBancaria (idBanco, nmCedente, "
                                                "cdCNPJ, cdCedente, cdAgencia, cdConta, "
                                                "cdCarteira) VALUES (1, 'ÓTICAS', "
                                                "'11222333000181', '123', '0001', '12345', '09') "
                                                "RETURNING idContaBancaria"))
                                  .toInt();
        // This row ties the account to the shop. The boleto test first tries a generation without
        // either row and expects a refusal for the lack of bank data.
        exec(QStringLiteral(
                     "INSERT INTO finContaBancariaLoja (idLoja, idContaBancaria) VALUES (:l, :c)"),
             {{QStringLiteral("l"), idLoja}, {QStringLiteral("c"), conta}});
        return conta;
    }
    // A boleto of an instalment; returns its key.
    int boleto(int idFatura, int conta, qint64 nossoNumero) {
        // Written directly, without the banking library, so the test chooses the bank's number
        // itself and none of the checks made on generation apply.
        return scalar(QStringLiteral("INSERT INTO finBoleto (idFatura, idContaBancaria, idBanco, "
                                     "nnNossoNumero, dtEmissao) "
                                     "VALUES (:f, :c, 1, :n, :d) RETURNING idBoleto"),
                      {{QStringLiteral("f"), idFatura},
                       {QStringLiteral("c"), conta},
                       {QStringLiteral("n"), nossoNumero},
                       {QStringLiteral("d"), Agora}})
                .toInt();
    }
    // Ticks the list rows whose reference is in `refs`.
    static void marca(TfrmVendaProdutos& f, const QStringList& refs) {
        // Sets every row one way or the other, so ticks of an earlier step are cleared and an
        // empty refs unticks the whole list. It works on the rows now in the list, so MontaFaturas
        // must have filled it first.
        for (int i = 0; i < f.tbsFaturamento->lsvFaturas->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = f.tbsFaturamento->lsvFaturas->topLevelItem(i);
            it->setCheckState(0, refs.contains(it->text(0)) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // A coupon row of the sale as the eNotas writer leaves it.
    int cupomENotas(int idVenda, const QString& dsIDNota) {
        // An empty dsIDNota is stored as null and not as an empty text. That is the coupon the
        // reprint has to refuse as not issued by eNotas.
        return scalar(QStringLiteral("INSERT INTO fisCupomFiscal (idVenda, idStatusCupomFiscal, "
                                     "flCancelado, dtRegistro, dsIDNota) "
                                     "VALUES (:v, 1, 0, :d, :n) RETURNING idCupomFiscal"),
                      {{QStringLiteral("v"), idVenda},
                       {QStringLiteral("d"), Agora},
                       {QStringLiteral("n"), dsIDNota.isEmpty() ? QVariant() : QVariant(dsIDNota)}})
                .toInt();
    }

    // The instalments of the sale whose boletos are written (or printed), in
    // instalment order.
    QList<int> comBoleto(int idVenda, bool soImpressos = false) {
        QList<int> out;
        db::Query q(&conn());
        // Goes from the boleto to its invoice to find the sale. DISTINCT lists an instalment once
        // even if several boletos were written for it.
        q.SQL.setText(
                QStringLiteral("SELECT DISTINCT B.idFatura FROM finBoleto B INNER JOIN "
                               "tbgFatura F ON F.idFatura = B.idFatura WHERE F.idVenda = :v") +
                (soImpressos ? QStringLiteral(" AND B.flImpresso = 1") : QString()) +
                QStringLiteral(" ORDER BY B.idFatura"));
        q.ParamByName(QStringLiteral("v")).Value = idVenda;
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("idFatura")).AsInteger();
        return out;
    }
    // The boletos whose cancellation is queued for the bank, in the order it was.
    QList<int> cancelados() {
        QList<int> out;
        db::Query q(&conn());
        // There is no DISTINCT here, so a boleto queued twice would appear twice and break the
        // comparison with the expected list.
        q.SQL.setText(QStringLiteral("SELECT idBoleto FROM finBoletoArquivoRemessa WHERE "
                                     "cdMovimento = '02' ORDER BY idBoletoArquivoRemessa"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("idBoleto")).AsInteger();
        return out;
    }
    // A printed boleto may be in the customer's hands, so its cancellation
    // goes to the bank; an unprinted one never registered has nothing to
    // cancel and is refused.
    void impresso(int idBoleto, bool sim) {
        exec(QStringLiteral("UPDATE finBoleto SET flImpresso = :i WHERE idBoleto = :b"),
             {{QStringLiteral("i"), sim ? 1 : 0}, {QStringLiteral("b"), idBoleto}});
    }
    // The refusal is shown with this text alone, and the tests compare the whole message list with
    // it.
    static inline const QString SemRegistro =
            QStringLiteral("O boleto não tem registro a cancelar.");

    // GoogleTest builds a new fixture object for each test, so the scripted flags, coupons and
    // logs start from their defaults. Within a test they carry over from row to row unless the
    // loop resets them.
    FiscalRoteirizado fiscal;
    int dinheiro = 0;
};

// Each row makes its own check fail and every later one too, so the message
// shown is the first check in the route's order.
TEST_F(FaturamentoVendaTest, CouponChecksRunInTheRouteOrder) {
    // The order of these names is not the order of the checks on either route. The manager's route
    // looks for a coupon, then the agent, then the NF-e, while eNotas looks for the NF-e before
    // the coupon and has no row for the agent.
    enum Falha { OutraLoja, SemEndereco, ComCupom, SemAgente, ComNFe, SemFaturas, Nenhuma };
    // This is what the scripted probe reports. The form must append it to its own advice after two
    // carriage returns, so the cause is shown along with the instruction.
    const QString FalhaAgente = QStringLiteral("O agente fiscal em http://127.0.0.1:8083 não "
                                               "respondeu (limite de 5 s): tempo esgotado");
    struct Caso {
        const char* nome;
        bool eNotas;
        QList<Falha> falhas;
        QString mensagem;
        // Whether the message carries the error icon. The same text can differ by route: the one
        // about another shop's sale has the icon on the manager's route and not on eNotas.
        bool icone;
    };
    const QList<Caso> casos{
            {"manager: another shop",
             false,
             {OutraLoja, SemEndereco, ComCupom, SemAgente, ComNFe, SemFaturas},
             QStringLiteral("Você não pode faturar essa venda!"),
             true},
            {"manager: no street",
             false,
             {SemEndereco, ComCupom, SemAgente, ComNFe, SemFaturas},
             QStringLiteral("Endereço não informado!"),
             true},
            {"manager: coupon issued",
             false,
             {ComCupom, SemAgente, ComNFe, SemFaturas},
             QStringLiteral("O CFe dessa venda já foi emitido!"),
             true},
            {"manager: agent not answering",
             false,
             {SemAgente, ComNFe, SemFaturas},
             QStringLiteral("O emissor de cupons fiscais deste computador não respondeu: verifique "
                            "se o programa Never Stop está aberto e tente de novo.\r\r") +
                     FalhaAgente,
             true},
            {"manager: NF-e",
             false,
             {ComNFe, SemFaturas},
             QStringLiteral("Foi Gerado uma Nota Fiscal Para Essa Venda!"),
             true},
            {"manager: no invoices",
             false,
             {SemFaturas},
             QStringLiteral("Impossível continuar!\r\rAs faturas ainda não foram lançadas!"),
             true},
            {"eNotas: another shop",
             true,
             {OutraLoja, SemEndereco, ComNFe, ComCupom, SemFaturas},
             QStringLiteral("Você não pode faturar essa venda!"),
             false},
            {"eNotas: no street",
             true,
             {SemEndereco, ComNFe, ComCupom, SemFaturas},
             QStringLiteral("Endereço não informado!"),
             true},
            {"eNotas: NF-e before coupon",
             true,
             {ComNFe, ComCupom, SemFaturas},
             QStringLiteral("Foi Gerado uma Nota Fiscal Para Essa Venda!"),
             true},
            {"eNotas: coupon issued",
             true,
             {ComCupom, SemFaturas},
             QStringLiteral("O Cupom Fiscal desta venda já foi emitido!"),
             true},
            {"eNotas: no invoices",
             true,
             {SemFaturas},
             QStringLiteral("Impossível continuar!\r\rAs faturas ainda não foram lançadas!"),
             false},
    };
    int semRua = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->messages.clear();
        // Both shops get the route, because the sale may belong to loja2 while the user works at
        // loja1.
        rota(loja1, c.eNotas);
        rota(loja2, c.eNotas);
        // Rows that need a customer without a street create one each, with the CPF seeds 301, 302
        // and so on, so no two of them share a number.
        const int cli = c.falhas.contains(SemEndereco)
                                ? pessoaFisica(QStringLiteral("SEM RUA"), cpf(300 + ++semRua),
                                               QDate(1990, 1, 1))
                                : cliente;
        const int lojaVenda = c.falhas.contains(OutraLoja) ? loja2 : loja1;
        const int venda = vendaDireta(lojaVenda, cli);
        // Coupons are kept per route, so this one goes into the map of the route the row
        // exercises.
        if (c.falhas.contains(ComCupom)) fiscal.cupons[c.eNotas][venda] = 1;
        if (c.falhas.contains(ComNFe))
            exec(QStringLiteral("UPDATE tbgVenda SET idNFe = 77 WHERE idVenda = :v"),
                 {{QStringLiteral("v"), venda}});
        if (!c.falhas.contains(SemFaturas)) fatura(venda, QStringLiteral("01/01"));
        TfrmVendaProdutos f;
        // Set before the button is pressed. An empty text means that the agent answered, so rows
        // without SemAgente get past that check.
        fiscal.semResposta = c.falhas.contains(SemAgente) ? FalhaAgente : QString();
        // The list shows the sales of the shop the user works at when it opens.
        Local->idLoja = lojaVenda;
        mostra(f, venda);
        // Puts the user back in loja1 once the sale is on screen. For a sale of loja2 this is what
        // makes the first check fail.
        Local->idLoja = loja1;
        f.tbsFaturamento->EmitirCupomClick(c.eNotas);
        ASSERT_FALSE(dialogs->messages.empty());
        // The first message decides which check came first. The ASSERT before it keeps front()
        // from being called on an empty list.
        EXPECT_EQ(dialogs->messages.front().text, c.mensagem);
        EXPECT_EQ(dialogs->messages.front().icon == MsgIcon::Error, c.icone);
        // Each row has at least one failing check, so the emission may not be reached in any of
        // them.
        EXPECT_EQ(fiscal.emissoes, 0);
    }
}

TEST_F(FaturamentoVendaTest, MovementAfterTheCouponTakesTheStockOnceAndIsAllOrNothing) {
    const int p1 = produto(QStringLiteral("800"), QStringLiteral("ARMAÇÃO"), 200);
    const int pl1 = estoque(p1, loja1, 10);
    const int venda = vendaDireta(loja1, cliente);
    {
        // The line is entered in a form with a scope of its own. The form that writes the movement
        // opens after this one is gone, so it has to take the line from the database.
        TfrmVendaProdutos f;
        mostra(f, venda);
        f.pgcDados->setCurrentWidget(f.tbsProduto);
        f.tbsProduto->bedtcdProduto->setText(QStringLiteral("800"));
        QTest::keyClick(f.tbsProduto->bedtcdProduto, Qt::Key_Return);
        f.tbsProduto->iedtQtd->setValor(3);
        f.tbsProduto->fedtValor->setValor(200);
        QTest::mouseClick(f.tbsProduto->tbtConfirma, Qt::LeftButton);
    }
    // Confirming the line has already taken the stock: 10 - 3 = 7. The movement written later must
    // leave it there.
    ASSERT_EQ(qtEstoque(pl1), 7);
    auto movimentos = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM estMovimento WHERE idVenda = :v"),
                      {{QStringLiteral("v"), venda}})
                .toInt();
    };
    TfrmVendaProdutos f;
    mostra(f, venda);
    // The second call must not add to the first. The sale keeps one movement and the stock stays
    // at 7, where a deduction of 3 per call would bring it down to 1.
    f.tbsFaturamento->GravaMovimento(f.tbsProduto->ProdutosVenda);
    f.tbsFaturamento->GravaMovimento(f.tbsProduto->ProdutosVenda);
    EXPECT_EQ(qtEstoque(pl1), 7);
    EXPECT_EQ(movimentos(), 1);
    // Joins three columns into one text, so a single query checks the description, idCFOP and
    // idTipoMovimento together.
    EXPECT_EQ(scalar(QStringLiteral("SELECT M.dsMovimento || '|' || M.idCFOP || '|' || "
                                    "M.idTipoMovimento FROM estMovimento M "
                                    "WHERE M.idVenda = :v"),
                     {{QStringLiteral("v"), venda}})
                      .toString(),
              QStringLiteral("Venda de produtos Nº %1|261|3")
                      .arg(campoVenda(venda, QStringLiteral("cdVenda")).toString()));
    // The sale's line points at the new movement's line.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgVendaProduto VP INNER JOIN "
                                    "estMovimentoProduto MP "
                                    "ON MP.idMovimentoProduto = VP.idMovimentoProduto INNER JOIN "
                                    "estMovimento M ON M.idMovimento = MP.idMovimento "
                                    "WHERE VP.idVenda = :v"),
                     {{QStringLiteral("v"), venda}})
                      .toInt(),
              1);

    // A line that cannot be written leaves the earlier movement and the stock as they were.
    const int antes =
            scalar(QStringLiteral("SELECT idMovimento FROM estMovimento WHERE idVenda = :v"),
                   {{QStringLiteral("v"), venda}})
                    .toInt();
    vendas::LinhaProduto quebrada;
    quebrada.produto.idProduto = p1;
    quebrada.qtVenda = 1;
    vendas::ProdutosVenda linhas = f.tbsProduto->ProdutosVenda;
    // The key 987654 is far above those the test creates, while the product itself is real. The
    // line goes into a copy of the form's map beside the good one, so the failure hits a set that
    // is valid in part.
    linhas.insert(987654, quebrada);
    // After the exception the movement must still have the key read into antes. Replacing the old
    // movement ahead of the failing line, without a transaction to undo it, would change or lose
    // that key.
    EXPECT_ANY_THROW(f.tbsFaturamento->GravaMovimento(linhas));
    EXPECT_EQ(qtEstoque(pl1), 7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idMovimento FROM estMovimento WHERE idVenda = :v"),
                     {{QStringLiteral("v"), venda}})
                      .toInt(),
              antes);
}

TEST_F(FaturamentoVendaTest, CheckoutIssuesOnceAndARetryAfterAFailedInstalmentCompletesIt) {
    const int venda = vendaDireta(loja1, cliente);
    linha(venda, dinheiro, 1, QStringLiteral("100.00"));
    // This instalment of 0.00 is what breaks the first run. It is raised to 50 for the second.
    const int ruim = linha(venda, dinheiro, 1, QStringLiteral("0.00"));
    // Both routes use the same sale, so each pass starts with no coupon on its route and undoes
    // what the pass before left: the invoices, the lines marked as generated and the billing date.
    // The second line also goes back from 50 to 0.
    for (bool eNotas : {false, true}) {
        SCOPED_TRACE(eNotas ? "eNotas" : "manager");
        fiscal.emissoes = 0;
        fiscal.cupons[eNotas].clear();
        exec(QStringLiteral("UPDATE tbgFatura SET flExcluida = 1 WHERE idVenda = :v"),
             {{QStringLiteral("v"), venda}});
        exec(QStringLiteral("UPDATE tbgVendaFormaPagamento SET vlParcela = 0, flGeradoParcela = 0 "
                            "WHERE idVendaFormaPagamento = :l"),
             {{QStringLiteral("l"), ruim}});
        exec(QStringLiteral(
                     "UPDATE tbgVendaFormaPagamento SET flGeradoParcela = 0 WHERE idVenda = :v"),
             {{QStringLiteral("v"), venda}});
        exec(QStringLiteral("UPDATE tbgVenda SET dtFaturamento = NULL WHERE idVenda = :v"),
             {{QStringLiteral("v"), venda}});
        // The eNotas form derives from the common one, so the rest of the loop drives either
        // through the base pointer.
        std::unique_ptr<TfrmSimulaVenda> f = eNotas ? std::make_unique<TfrmSimulaVenda_ENotas>()
                                                    : std::make_unique<TfrmSimulaVenda>();
        f->idVenda = venda;
        f->dtVenda = Agora.date();
        // Equal to the sum of the two lines, 100.00 + 0.00.
        f->Valor = Currency::fromDouble(100);
        f->UsuarioVenda = vendedor;
        f->LojaVenda = loja1;
        f->qtProdutos = 1;
        f->flFaturado = false;
        f->show();
        dialogs->answer(mrYes);
        f->btnGravaClick();
        // The coupon was issued; the instalment of value 0 is refused and nothing of the run stays.
        EXPECT_EQ(fiscal.emissoes, 1);
        // The line of 100.00 is in order, but its invoice must go as well when the other line
        // fails. The coupon stays in the scripted service, which the retry relies on.
        EXPECT_EQ(qtFaturas(venda), 0);
        EXPECT_TRUE(campoVenda(venda, QStringLiteral("dtFaturamento")).isNull());
        EXPECT_NE(f->result(), int(mrOk));

        exec(QStringLiteral("UPDATE tbgVendaFormaPagamento SET vlParcela = 50 WHERE "
                            "idVendaFormaPagamento = :l"),
             {{QStringLiteral("l"), ruim}});
        // The lines now add up to 100 + 50 = 150. The form still holds the earlier state, so its
        // total is changed and both its list of payment lines and its view of the instalments are
        // rebuilt before the second try.
        f->Valor = Currency::fromDouble(150);
        f->MontaFormasPagamento();
        f->MontaVisualizacaoParcelas();
        dialogs->answer(mrYes);
        f->btnGravaClick();
        // Still one emission over both tries: CupomVenda now returns the coupon of the first, and
        // the retry goes on to the invoices, one for each line.
        EXPECT_EQ(fiscal.emissoes, 1);
        EXPECT_EQ(qtFaturas(venda), 2);
        EXPECT_FALSE(campoVenda(venda, QStringLiteral("dtFaturamento")).isNull());
        EXPECT_EQ(f->result(), int(mrOk));
        f->close();
    }
}

TEST_F(FaturamentoVendaTest, DeletingInvoicesNeedsATickAndWritesItsEventWithTheDeletion) {
    usuario({TVendaFaturamentoAba::OpExcluirFaturas});
    const int venda = vendaDireta(loja1, cliente);
    fatura(venda, QStringLiteral("01/02"));
    fatura(venda, QStringLiteral("02/02"));
    TfrmVendaProdutos f;
    mostra(f, venda);
    f.tbsFaturamento->MontaFaturas();
    ASSERT_EQ(f.tbsFaturamento->lsvFaturas->topLevelItemCount(), 2);

    dialogs->messages.clear();
    // Nothing is ticked, so the refusal must leave both the invoices and the event list as they
    // were.
    f.tbsFaturamento->tbtExcluirFaturasClick();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Nenhuma fatura selecionada.")});
    EXPECT_EQ(qtFaturas(venda), 2);
    EXPECT_EQ(eventos(venda), QStringList());

    dialogs->messages.clear();
    f.tbsFaturamento->MontaFaturas();
    for (int i = 0; i < 2; ++i)
        f.tbsFaturamento->lsvFaturas->topLevelItem(i)->setCheckState(0, Qt::Checked);
    f.tbsFaturamento->tbtExcluirFaturasClick();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Faturas excluidas com sucesso")});
    EXPECT_EQ(qtFaturas(venda), 0);
    // One event covers the whole deletion, though two invoices were ticked.
    EXPECT_EQ(eventos(venda), QStringList{QStringLiteral("5: Faturas Excluidas com Sucesso!")});
}

TEST_F(FaturamentoVendaTest, TheFiscalMenuFollowsTheShopsRoute) {
    for (bool eNotas : {false, true}) {
        // The route is changed before the form is built, so the menu is compared for the setting
        // that form found. The second pass uses the same shop with the flag turned round.
        rota(loja1, eNotas);
        const int venda = vendaDireta(loja1, cliente);
        TfrmVendaProdutos f;
        mostra(f, venda);
        EXPECT_EQ(f.tbsFaturamento->tbtEmissaoFiscal->menu(),
                  eNotas ? f.tbsFaturamento->popEmissao_ENotas : f.tbsFaturamento->popEmissao);
    }
}

TEST_F(FaturamentoVendaTest, ENotasReprintPrintsTheDownloadedCouponAndRecordsOnlyAPrintedOne) {
    rota(loja1, true);
    struct Caso {
        const char* nome;
        bool comCupom;
        QString dsIDNota;
        QString url;
        bool baixa, gravaArquivo, imprime;
        QString mensagem; // the form's own message; empty when none
        bool evento;
    };
    const QString url = QStringLiteral("https://gateway.exemplo/danfe/CFe-1.pdf");
    // The rows walk along the reprint: the coupon, its note key, the address, the download, the
    // file and the printer. Each breaks one step with those before it in order, and the last row
    // breaks none.
    const QList<Caso> casos{
            {"no coupon",
             false,
             {},
             url,
             true,
             true,
             true,
             QStringLiteral("O Cupom Fiscal para essa venda ainda não foi emitido!"),
             false},
            {"coupon not from the gateway",
             true,
             {},
             url,
             true,
             true,
             true,
             QStringLiteral("Não é possível imprimir este Cupom Fiscal pois ele não foi emitido "
                            "pelo eNotas."),
             false},
            {"no address",
             true,
             QStringLiteral("CFe-1"),
             {},
             true,
             true,
             true,
             QStringLiteral("ERRO: Não foi retornada a url do cupom para impressão."),
             false},
            {"download failed", true, QStringLiteral("CFe-1"), url, false, false, true,
             QStringLiteral("ERRO: não foi possível baixar o pdf para imprimir."), false},
            {"no file after the download", true, QStringLiteral("CFe-1"), url, true, false, true,
             QStringLiteral("ERRO: O arquivo não existe: "), false},
            {"printer failed", true, QStringLiteral("CFe-1"), url, true, true, false, {}, false},
            {"printed", true, QStringLiteral("CFe-1"), url, true, true, true, {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int venda = vendaDireta(loja1, cliente);
        // The coupon is entered twice: as a table row, which holds the note key, and in the
        // scripted service, which returns that row's key for the sale.
        if (c.comCupom) fiscal.cupons[1][venda] = cupomENotas(venda, c.dsIDNota);
        fiscal.urlCupom = c.url;
        fiscal.baixa = c.baixa;
        fiscal.gravaArquivo = c.gravaArquivo;
        fiscal.imprime = c.imprime;
        fiscal.impressos.clear();
        const QString arquivo = TVendaFaturamentoAba::ArquivoCupomENotas(venda);
        // A file left by an earlier run could make the row with no file after the download look
        // like a success, so it is removed first.
        QFile::remove(arquivo);
        TfrmVendaProdutos f;
        mostra(f, venda);
        dialogs->messages.clear();
        f.tbsFaturamento->ImprimirCupomClick(true);
        // No message is expected in two rows, the printer failure and the printed coupon. In both
        // the file reached the printer, so they differ just in the event checked below.
        if (c.mensagem.isEmpty()) {
            EXPECT_EQ(dialogs->texts(), QStringList());
            EXPECT_EQ(fiscal.impressos, QStringList{arquivo});
            // consultas is not cleared between rows, so the last entry is the one that belongs to
            // this row, CFe-1|EMP-1.
            EXPECT_EQ(fiscal.consultas.last(), c.dsIDNota + QStringLiteral("|EMP-1"));
        } else {
            ASSERT_EQ(dialogs->messages.size(), 1u);
            // Compared by its beginning, because the text about the file that does not exist ends
            // in a colon here and may go on with details.
            EXPECT_TRUE(dialogs->messages.front().text.startsWith(c.mensagem))
                    << dialogs->messages.front().text.toStdString();
            EXPECT_EQ(dialogs->messages.front().icon, MsgIcon::Error);
            EXPECT_EQ(fiscal.impressos, QStringList());
        }
        // The event depends on a successful print, so the six rows that fail at some step leave
        // their sale without one.
        EXPECT_EQ(eventos(venda),
                  c.evento ? QStringList{QStringLiteral("8: Cupom fiscal reimpresso")}
                           : QStringList());
    }
}

TEST_F(FaturamentoVendaTest, CouponEmailNeedsACouponAndAnAddressAndRecordsTheSend) {
    struct Caso {
        const char* nome;
        QString chave; // the sale's newest coupon
        QString email;
        bool envia;
        QString mensagem;
        QStringList eventos;
    };
    const QString chave = QStringLiteral("35260361099008000141590000000010000771234567");
    // An address of blanks counts as none, and blanks around a real one must be gone both from the
    // send and from the event text. When the send fails, the form adds neither a message nor an
    // event.
    const QList<Caso> casos{
            {"no coupon",
             {},
             QStringLiteral("maria@exemplo.com"),
             true,
             QStringLiteral("O Cupom Fiscal para essa venda ainda não foi emitido!"),
             {}},
            {"no address",
             chave,
             QStringLiteral("   "),
             true,
             QStringLiteral("Atualize o email no cadastro do cliente!"),
             {}},
            {"send failed", chave, QStringLiteral("maria@exemplo.com"), false, {}, {}},
            {"sent",
             chave,
             QStringLiteral(" maria@exemplo.com "),
             true,
             {},
             {QStringLiteral("9: Cupom fiscal enviado para:maria@exemplo.com")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The rows share one customer, so each rewrites the address before its form opens.
        exec(QStringLiteral("UPDATE tbgPessoa SET dsEmail = :e WHERE idPessoa = :p"),
             {{QStringLiteral("e"), c.email}, {QStringLiteral("p"), cliente}});
        const int venda = vendaDireta(loja1, cliente);
        if (!c.chave.isEmpty()) fiscal.ultimos[venda] = c.chave;
        fiscal.envia = c.envia;
        fiscal.enviados.clear();
        TfrmVendaProdutos f;
        mostra(f, venda);
        QAction* a = acao(f, QStringLiteral("mniEnviarCFEmail"));
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->isVisible());
        EXPECT_EQ(a->text(), QStringLiteral("Enviar CF (Email)"));
        dialogs->messages.clear();
        // The action is hidden, yet trigger() still runs its handler, so the send can be exercised
        // without opening the menu.
        a->trigger();
        EXPECT_EQ(dialogs->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // A failed send is listed too, as the service records the attempt first. Rows that stop at
        // a check must not reach the service at all.
        EXPECT_EQ(fiscal.enviados,
                  c.mensagem.isEmpty()
                          ? QStringList{QStringLiteral("%1|maria@exemplo.com").arg(venda)}
                          : QStringList());
        EXPECT_EQ(eventos(venda), c.eventos);
    }
}

TEST_F(FaturamentoVendaTest, BoletosAreGeneratedOnlyForDueBoletoInstalmentsOfAShopWithAnAccount) {
    const int venda = vendaDireta(loja1, cliente);
    // Due at 00:00 of Agora's day, and the row for today expects it to be accepted, so the hour
    // must not make it overdue.
    const int hoje =
            faturaBoleto(venda, QStringLiteral("01/03"), QDateTime(Agora.date(), QTime(0, 0)));
    const int ontem = faturaBoleto(venda, QStringLiteral("02/03"),
                                   QDateTime(Agora.date().addDays(-1), QTime(0, 0)));
    const int dinheiroFat = fatura(venda, QStringLiteral("03/03"));
    Q_UNUSED(dinheiroFat);
    TfrmVendaProdutos f;
    mostra(f, venda);
    // Runs one attempt from a clean start: messages cleared, the list read again and just the
    // given references ticked. The texts returned therefore belong to that attempt alone.
    auto gera = [&](const QStringList& refs) {
        dialogs->messages.clear();
        f.tbsFaturamento->MontaFaturas();
        marca(f, refs);
        f.tbsFaturamento->mniGerarBoletoClick();
        return dialogs->texts();
    };
    // Has to come before contaDaLoja, while the shop has no account yet.
    EXPECT_EQ(gera({QStringLiteral("01/03")}),
              QStringList{QStringLiteral("Loja Sem Informação de banco Para Geração de Boleto")});
    const int conta = contaDaLoja(loja1);
    // A bank the system issues no boletos for: the banking library refuses.
    exec(QStringLiteral("INSERT INTO finBanco (idBanco, nmBanco, cdBanco) VALUES (9, 'OUTRO', "
                        "'999')"));
    struct Caso {
        const char* nome;
        QStringList marcadas;
        int idBanco;
        QStringList mensagens;
        QList<int> gerados;
    };
    // Two rows tick 01/03, which is fit for a boleto, next to an instalment that is not, and the
    // whole generation is refused. The row that succeeds comes last, since the boleto it leaves
    // would stop any later attempt on 01/03. Ticking nothing gives the same text as an overdue
    // instalment.
    const QList<Caso> casos{
            {"nothing ticked",
             {},
             1,
             {QStringLiteral("Para gerar pagamentos a mensalidade não pode estar vencida!")},
             {}},
            {"not the boleto method",
             {QStringLiteral("01/03"), QStringLiteral("03/03")},
             1,
             {QStringLiteral("Boleto é permitido apenas para forma de pagamento 'BOLETO'.")},
             {}},
            {"due yesterday",
             {QStringLiteral("01/03"), QStringLiteral("02/03")},
             1,
             {QStringLiteral("Para gerar pagamentos a mensalidade não pode estar vencida!")},
             {}},
            {"the bank refuses",
             {QStringLiteral("01/03")},
             9,
             {QStringLiteral("Erro ao gerar boleto!\r\rO banco da conta não emite boletos por "
                             "este sistema.")},
             {}},
            {"due today",
             {QStringLiteral("01/03")},
             1,
             {QStringLiteral("Boletos Gerados com Sucesso!")},
             {hoje}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The same form stays open while the account's bank changes between rows, so the bank has
        // to be read again at each attempt.
        exec(QStringLiteral("UPDATE finContaBancaria SET idBanco = :b WHERE idContaBancaria = :c"),
             {{QStringLiteral("b"), c.idBanco}, {QStringLiteral("c"), conta}});
        EXPECT_EQ(gera(c.marcadas), c.mensagens);
        EXPECT_EQ(comBoleto(venda), c.gerados);
    }
    // Of all the attempts so far just the successful one leaves an event; the refused ones write
    // nothing.
    EXPECT_EQ(eventos(venda), QStringList{QStringLiteral("2: GERADO BOLETO")});

    // One ticked instalment that has a boleto already stops the whole generation.
    const QString nosso = scalar(QStringLiteral("SELECT nnNossoNumero FROM finBoleto WHERE "
                                                "idFatura = :f"),
                                 {{QStringLiteral("f"), hoje}})
                                  .toString();
    EXPECT_EQ(gera({QStringLiteral("01/03")}),
              QStringList{QStringLiteral("Já existe boleto lançado para alguma fatura selecionada. "
                                         "Você deve Cancelar o boleto existente "
                                         "para poder gerar um novo.")});
    EXPECT_EQ(comBoleto(venda), QList<int>{hoje});
    QStringList nossos;
    for (int i = 0; i < f.tbsFaturamento->lsvFaturas->topLevelItemCount(); ++i)
        nossos << f.tbsFaturamento->lsvFaturas->topLevelItem(i)->text(0) + QLatin1Char('=') +
                          f.tbsFaturamento->lsvFaturas->topLevelItem(i)->text(4);
    // The order follows the due dates and not the references: 02/03 fell due yesterday, so it
    // comes ahead of 01/03, due today. Column 4 is filled for the one instalment that has a
    // boleto.
    EXPECT_EQ(nossos, (QStringList{QStringLiteral("02/03="),
                                   QStringLiteral("01/03=") + nosso + QStringLiteral(" - BRADESCO"),
                                   QStringLiteral("03/03=")}));
    Q_UNUSED(ontem);
}

TEST_F(FaturamentoVendaTest, BoletosAreCancelledAndPrintedForTheTickedInstalmentsThatHaveOne) {
    const int conta = contaDaLoja(loja1);
    const int venda = vendaDireta(loja1, cliente);
    const QDateTime amanha(Agora.date().addDays(1), QTime(0, 0));
    const int f1 = faturaBoleto(venda, QStringLiteral("01/03"), amanha);
    const int f2 = faturaBoleto(venda, QStringLiteral("02/03"), amanha.addMonths(1));
    faturaBoleto(venda, QStringLiteral("03/03"), amanha.addMonths(2));
    // 01/03 and 02/03 get a boleto and 03/03 stays without, so the steps below can tick a mix of
    // both kinds.
    const int b1 = boleto(f1, conta, 7001);
    const int b2 = boleto(f2, conta, 7002);
    int previews = 0;
    // A printed document: its exports follow the page.
    dialogs->confereExportacaoDasPreviews = false;
    // Counts the previews and closes each with mrOk, which lets the test see that two boletos are
    // printed through one preview.
    dialogs->onModal(QStringLiteral("report::PreviewDialog"), [&previews](QDialog&) {
        ++previews;
        return static_cast<int>(mrOk);
    });
    TfrmVendaProdutos f;
    mostra(f, venda);
    // Takes the click handler as a member pointer, so printing and cancelling go through the same
    // steps: clear the messages, read the list again, tick, click. The name hides the fixture's
    // acao inside this test.
    auto acao = [&](const QStringList& refs, void (TVendaFaturamentoAba::*clique)()) {
        dialogs->messages.clear();
        f.tbsFaturamento->MontaFaturas();
        marca(f, refs);
        (f.tbsFaturamento->*clique)();
        return dialogs->texts();
    };
    // One ticked instalment without a boleto refuses the whole print, although 01/03 could be
    // printed.
    EXPECT_EQ(acao({QStringLiteral("01/03"), QStringLiteral("03/03")},
                   &TVendaFaturamentoAba::tbtImprimirBoletoClick),
              QStringList{
                      QStringLiteral("Selecione somente faturas que possuem boletos associados!")});
    EXPECT_EQ(acao({}, &TVendaFaturamentoAba::tbtImprimirBoletoClick),
              QStringList{QStringLiteral("Selecione As Faturas Para Impressão!")});
    EXPECT_EQ(previews, 0);
    // Both refusals come before the preview, and neither leaves a boleto marked as printed.
    EXPECT_EQ(comBoleto(venda, true), QList<int>());
    EXPECT_EQ(acao({QStringLiteral("01/03"), QStringLiteral("02/03")},
                   &TVendaFaturamentoAba::tbtImprimirBoletoClick),
              QStringList());
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(comBoleto(venda, true), (QList<int>{f1, f2}));
    EXPECT_EQ(eventos(venda), QStringList{QStringLiteral("11: IMPRESSÃO DE BOLETO")});

    EXPECT_EQ(acao({QStringLiteral("03/03")}, &TVendaFaturamentoAba::mniCancelarBoletoClick),
              QStringList{QStringLiteral("ERRO: Selecione os boletos que serão cancelados.")});
    EXPECT_EQ(eventos(venda), QStringList{QStringLiteral("11: IMPRESSÃO DE BOLETO")});
    // The bank refuses the second: the first stays cancelled and is recorded, without the success message.
    impresso(b2, false);
    // The print had marked both boletos, and b2 has just been set back so that its cancellation is
    // refused. 03/03 has no boleto and is passed over here, where printing refuses such a
    // selection.
    EXPECT_EQ(acao({QStringLiteral("01/03"), QStringLiteral("02/03"), QStringLiteral("03/03")},
                   &TVendaFaturamentoAba::mniCancelarBoletoClick),
              QStringList{SemRegistro});
    EXPECT_EQ(cancelados(), QList<int>{b1});
    EXPECT_EQ(eventos(venda), (QStringList{QStringLiteral("11: IMPRESSÃO DE BOLETO"),
                                           QStringLiteral("2: BOLETO CANCELADO")}));
    // With the mark back, b2 can be cancelled on its own, and the queue then holds both in the
    // order they were sent, b1 first.
    impresso(b2, true);
    EXPECT_EQ(acao({QStringLiteral("02/03")}, &TVendaFaturamentoAba::mniCancelarBoletoClick),
              QStringList{QStringLiteral("Operação realizada com sucesso!")});
    EXPECT_EQ(cancelados(), (QList<int>{b1, b2}));
}

TEST_F(FaturamentoVendaTest, ABoletoTheBankWillNotCancelKeepsEveryTickedInstalment) {
    usuario({TVendaFaturamentoAba::OpExcluirFaturas});
    const int conta = contaDaLoja(loja1);
    const int venda = vendaDireta(loja1, cliente);
    const QDateTime amanha(Agora.date().addDays(1), QTime(0, 0));
    const int b1 = boleto(faturaBoleto(venda, QStringLiteral("01/02"), amanha), conta, 8001);
    const int b2 =
            boleto(faturaBoleto(venda, QStringLiteral("02/02"), amanha.addMonths(1)), conta, 8002);
    TfrmVendaProdutos f;
    mostra(f, venda);
    f.tbsFaturamento->MontaFaturas();
    marca(f, {QStringLiteral("01/02"), QStringLiteral("02/02")});
    // b1 is marked as printed, so its cancellation goes to the bank, while b2 is not and is
    // refused. That one refusal has to keep both invoices.
    impresso(b1, true);
    dialogs->messages.clear();
    f.tbsFaturamento->tbtExcluirFaturasClick();
    // The refusal was the boleto service's to tell; nothing is deleted and no event written.
    EXPECT_EQ(dialogs->texts(), QStringList{SemRegistro});
    // The cancellation of b1 stands although nothing was deleted, so after a refused run an
    // invoice can remain whose boleto is already cancelled.
    EXPECT_EQ(cancelados(), QList<int>{b1});
    EXPECT_EQ(qtFaturas(venda), 2);
    EXPECT_EQ(eventos(venda), QStringList());

    // The second try finds b2 fit to be cancelled. b1 was cancelled in the first run, and that
    // must not stand in the way of deleting its invoice now.
    impresso(b2, true);
    f.tbsFaturamento->MontaFaturas();
    marca(f, {QStringLiteral("01/02"), QStringLiteral("02/02")});
    f.tbsFaturamento->tbtExcluirFaturasClick();
    EXPECT_EQ(qtFaturas(venda), 0);
    EXPECT_EQ(eventos(venda), QStringList{QStringLiteral("5: Faturas Excluidas com Sucesso!")});
}

TEST_F(FaturamentoVendaTest, ENotasCheckoutAsksForTheCardCodesBeforeTheCoupon) {
    const int cartao = scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                             "idTipoVenda, flBaixaAutomatica) "
                                             "VALUES ('CARTÃO', 2, 0) RETURNING idFormaPagamento"))
                               .toInt();
    struct Caso {
        const char* nome;
        bool confirma;
        QString mensagem;
        int emissoes;
        QString codigos; // "authorisation|NSU" saved on the card line
    };
    const QList<Caso> casos{
            {"dialog cancelled", false,
             QStringLiteral("Para continuar é necessário digitar o nº de autorização e o NSU do "
                            "pagamento via cartão."),
             0, QStringLiteral("|")},
            {"codes typed", true, {}, 1, QStringLiteral("000123|NSU-0042")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fiscal.emissoes = 0;
        const int venda = vendaDireta(loja1, cliente);
        linha(venda, dinheiro, 1, QStringLiteral("40.00"));
        // Two instalments of 30.00 beside the 40.00 in cash make 40 + 2 x 30 = 100, the Valor
        // given to the form.
        const int linhaCartao = linha(venda, cartao, 2, QStringLiteral("30.00"));
        TfrmSimulaVenda_ENotas f;
        f.idVenda = venda;
        f.dtVenda = Agora.date();
        f.Valor = Currency::fromDouble(100);
        f.UsuarioVenda = vendedor;
        f.LojaVenda = loja1;
        f.qtProdutos = 1;
        f.flFaturado = true;
        f.dsIdEmpresaENotas = QStringLiteral("EMP-1");
        f.show();
        dialogs->messages.clear();
        dialogs->answer(mrYes);
        dialogs->onModal(QStringLiteral("TfrmAutorizacaoCartao"), [&](QDialog& d) {
            if (!c.confirma) return int(mrCancel);
            // The handler is registered under this class name, so the dialog it receives can be
            // cast to that type.
            auto& a = static_cast<TfrmAutorizacaoCartao&>(d);
            // Typed with blanks around it and saved without them. The leading zeros must survive,
            // so the code is handled as text and not as a number.
            a.edtautorizacao->setText(QStringLiteral(" 000123 "));
            a.edtNSU->setText(QStringLiteral("NSU-0042"));
            return int(mrOk);
        });
        f.btnGravaClick();
        QStringList mensagens = dialogs->texts();
        // The confirmation question is not what the row is about, so it is taken out and what is
        // left is the row's own message or nothing.
        mensagens.removeAll(
                QStringLiteral("Ao concluir, as faturas serão lançadas e o cupom fiscal eletrônico "
                               "será emitido.\r\rDeseja prosseguir ?"));
        EXPECT_EQ(mensagens, c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(fiscal.emissoes, c.emissoes);
        // In SQL a null joined with || makes the whole text null. COALESCE turns it into an empty
        // part, so a line without codes reads as a lone bar.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(cdAutorizacao, '') || '|' || "
                                        "COALESCE(cdNSU, '') FROM tbgVendaFormaPagamento "
                                        "WHERE idVendaFormaPagamento = :l"),
                         {{QStringLiteral("l"), linhaCartao}})
                          .toString(),
                  c.codigos);
        // A QDialog starts with result 0 and keeps it until something sets another, so 0 shows
        // that the cancelled checkout did not finish the form.
        EXPECT_EQ(f.result(), c.confirma ? int(mrOk) : 0);
        if (c.confirma) {
            // Item 1 is the card line, written after the cash one. The list on screen must show
            // the saved code as well, not just the database.
            EXPECT_EQ(f.lsvForma->topLevelItem(1)->text(TfrmSimulaVenda::colAutorizacao),
                      QStringLiteral("000123"));
        }
        // Overwrites the result before closing, so it has to stay after the check of result().
        f.setResult(mrOk);
        f.close();
    }
}

} // namespace
