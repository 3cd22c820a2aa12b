// The fiscal menu of a sale on both routes (its checks in order, the stock
// movement after an issue), the checkout and the invoices tab, with the
// fiscal routes and the boletos replaced by scripted services.
#include "ProdutoVendaTest.h"
#include "core/Boletos.h"
#include "core/FiscalVenda.h"
#include "sales/ufrmSimulaVenda.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>

namespace {

// Both fiscal routes as the tests script them: the coupon a sale holds per
// route and how an emission ends.
class FiscalRoteirizado : public IFiscalVenda {
public:
    QMap<int, int> cupons[2];
    bool emissaoEmite = true;
    int emissoes = 0;
    int CupomVenda(bool eNotas, int idVenda) override { return cupons[eNotas].value(idVenda, 0); }
    bool EmiteCupom(bool eNotas, const Emissao& e) override {
        ++emissoes;
        if (emissaoEmite) cupons[eNotas][e.idVenda] = 900 + e.idVenda;
        return emissaoEmite;
    }
    bool NotaFiscalConsumidor(bool, int, int) override { return false; }
    bool ImprimeCupom(int) override { return true; }
    QString UrlCupomENotas(const QString&, const QString&) override { return {}; }
    bool BaixaCupomENotas(const QString&, const QString&) override { return false; }
    void ImprimePdf(const QString&) override {}
    bool CancelaCupom(bool, const Cancelamento&) override { return false; }
};

class BoletosRoteirizados : public IBoletos {
public:
    QList<int> cancelados;
    bool cancela = true;
    bool GeraBoleto(int, QString& Erro) override { Erro = QStringLiteral("não usado"); return false; }
    bool CancelaBoleto(int idBoleto, QString*) override {
        if (!cancela) return false;
        cancelados << idBoleto;
        return true;
    }
    void ImprimeBoleto(const QList<int>&, bool, bool) override {}
};

class FaturamentoVendaTest : public ProdutoVendaTest {
protected:
    void SetUp() override {
        ProdutoVendaTest::SetUp();
        if (HasFatalFailure()) return;
        IFiscalVenda::Instala(&fiscal);
        IBoletos::Instala(&boletos);
        dinheiro = scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda, flBaixaAutomatica) "
                                         "VALUES ('DINHEIRO', 1, 0) RETURNING idFormaPagamento"))
                       .toInt();
    }
    void TearDown() override {
        IFiscalVenda::Instala(nullptr);
        IBoletos::Instala(nullptr);
        ProdutoVendaTest::TearDown();
    }

    int linha(int idVenda, int idForma, int qt, const QString& vlParcela) {
        return scalar(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, qtParcela, vlParcela, dtVencimento) "
                                     "VALUES (:v, :f, :q, :p, :d) RETURNING idVendaFormaPagamento"),
                      {{QStringLiteral("v"), idVenda}, {QStringLiteral("f"), idForma}, {QStringLiteral("q"), qt},
                       {QStringLiteral("p"), vlParcela}, {QStringLiteral("d"), Agora}})
            .toInt();
    }
    int fatura(int idVenda, const QString& ref, const QVariant& vlPago = {}) {
        return scalar(QStringLiteral("INSERT INTO tbgFatura (idVenda, idFormaPagamento, cdReferencia, dtVencimento, vlFatura, vlPago, "
                                     "flExcluida) VALUES (:v, :f, :r, :d, 100, :p, 0) RETURNING idFatura"),
                      {{QStringLiteral("v"), idVenda}, {QStringLiteral("f"), dinheiro}, {QStringLiteral("r"), ref},
                       {QStringLiteral("d"), Agora}, {QStringLiteral("p"), vlPago}})
            .toInt();
    }
    int qtFaturas(int idVenda) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM tbgFatura WHERE idVenda = :v AND flExcluida = 0"), {{QStringLiteral("v"), idVenda}})
            .toInt();
    }
    void rota(int idLoja, bool eNotas) {
        exec(QStringLiteral("UPDATE tbgLoja SET flENotas = :e, dsIdEmpresaENotas = 'EMP-1' WHERE idLoja = :l"),
             {{QStringLiteral("e"), eNotas ? 1 : 0}, {QStringLiteral("l"), idLoja}});
    }
    QAction* acao(TfrmVendaProdutos& f, const QString& nome) { return f.findChild<QAction*>(nome); }

    FiscalRoteirizado fiscal;
    BoletosRoteirizados boletos;
    int dinheiro = 0;
};

// Each row makes its own check fail and every later one too, so the message
// shown is the first check in the route's order.
TEST_F(FaturamentoVendaTest, CouponChecksRunInTheRouteOrder) {
    enum Falha { OutraLoja, SemEndereco, ComCupom, SemAgente, ComNFe, SemFaturas, Nenhuma };
    struct Caso {
        const char* nome;
        bool eNotas;
        QList<Falha> falhas;
        QString mensagem;
        bool icone;
    };
    const QList<Caso> casos{
        {"manager: another shop", false, {OutraLoja, SemEndereco, ComCupom, SemAgente, ComNFe, SemFaturas},
         QStringLiteral("Você não pode faturar essa venda!"), true},
        {"manager: no street", false, {SemEndereco, ComCupom, SemAgente, ComNFe, SemFaturas}, QStringLiteral("Endereço não informado!"), true},
        {"manager: coupon issued", false, {ComCupom, SemAgente, ComNFe, SemFaturas}, QStringLiteral("O CFe dessa venda já foi emitido!"), true},
        {"manager: agent not running", false, {SemAgente, ComNFe, SemFaturas},
         QStringLiteral("Verifique se o Never Stop está em execução!"), true},
        {"manager: NF-e", false, {ComNFe, SemFaturas}, QStringLiteral("Foi Gerado uma Nota Fiscal Para Essa Venda!"), true},
        {"manager: no invoices", false, {SemFaturas}, QStringLiteral("Impossível continuar!\r\rAs faturas ainda não foram lançadas!"), true},
        {"eNotas: another shop", true, {OutraLoja, SemEndereco, ComNFe, ComCupom, SemFaturas},
         QStringLiteral("Você não pode faturar essa venda!"), false},
        {"eNotas: no street", true, {SemEndereco, ComNFe, ComCupom, SemFaturas}, QStringLiteral("Endereço não informado!"), true},
        {"eNotas: NF-e before coupon", true, {ComNFe, ComCupom, SemFaturas}, QStringLiteral("Foi Gerado uma Nota Fiscal Para Essa Venda!"), true},
        {"eNotas: coupon issued", true, {ComCupom, SemFaturas}, QStringLiteral("O Cupom Fiscal desta venda já foi emitido!"), true},
        {"eNotas: no invoices", true, {SemFaturas}, QStringLiteral("Impossível continuar!\r\rAs faturas ainda não foram lançadas!"), false},
    };
    const QString esteProcesso = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    int semRua = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->messages.clear();
        rota(loja1, c.eNotas);
        rota(loja2, c.eNotas);
        const int cli = c.falhas.contains(SemEndereco) ? pessoaFisica(QStringLiteral("SEM RUA"), cpf(300 + ++semRua), QDate(1990, 1, 1))
                                                        : cliente;
        const int lojaVenda = c.falhas.contains(OutraLoja) ? loja2 : loja1;
        const int venda = vendaDireta(lojaVenda, cli);
        if (c.falhas.contains(ComCupom)) fiscal.cupons[c.eNotas][venda] = 1;
        if (c.falhas.contains(ComNFe)) exec(QStringLiteral("UPDATE tbgVenda SET idNFe = 77 WHERE idVenda = :v"), {{QStringLiteral("v"), venda}});
        if (!c.falhas.contains(SemFaturas)) fatura(venda, QStringLiteral("01/01"));
        TfrmVendaProdutos f;
        f.ProcessoAgente = c.falhas.contains(SemAgente) ? QStringLiteral("nao-existe-agente.exe") : esteProcesso;
        // The list shows the sales of the shop the user works at when it opens.
        Local->idLoja = lojaVenda;
        mostra(f, venda);
        Local->idLoja = loja1;
        f.EmitirCupomClick(c.eNotas);
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.front().text, c.mensagem);
        EXPECT_EQ(dialogs->messages.front().icon == MsgIcon::Error, c.icone);
        EXPECT_EQ(fiscal.emissoes, 0);
    }
}

TEST_F(FaturamentoVendaTest, MovementAfterTheCouponTakesTheStockOnceAndIsAllOrNothing) {
    const int p1 = produto(QStringLiteral("800"), QStringLiteral("ARMAÇÃO"), 200);
    const int pl1 = estoque(p1, loja1, 10);
    const int venda = vendaDireta(loja1, cliente);
    {
        TfrmVendaProdutos f;
        mostra(f, venda);
        f.pgcDados->setCurrentWidget(f.tbsProduto);
        f.bedtcdProduto->setText(QStringLiteral("800"));
        QTest::keyClick(f.bedtcdProduto, Qt::Key_Return);
        f.iedtQtd->setValor(3);
        f.fedtValor->setValor(200);
        QTest::mouseClick(f.tbtConfirma, Qt::LeftButton);
    }
    ASSERT_EQ(qtEstoque(pl1), 7);
    auto movimentos = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM estMovimento WHERE idVenda = :v"), {{QStringLiteral("v"), venda}}).toInt();
    };
    TfrmVendaProdutos f;
    mostra(f, venda);
    f.GravaMovimento();
    f.GravaMovimento();
    EXPECT_EQ(qtEstoque(pl1), 7);
    EXPECT_EQ(movimentos(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT M.dsMovimento || '|' || M.idCFOP || '|' || M.idTipoMovimento FROM estMovimento M "
                                    "WHERE M.idVenda = :v"),
                     {{QStringLiteral("v"), venda}})
                  .toString(),
              QStringLiteral("Venda de produtos Nº %1|261|3").arg(campoVenda(venda, QStringLiteral("cdVenda")).toString()));
    // The sale's line points at the new movement's line.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgVendaProduto VP INNER JOIN estMovimentoProduto MP "
                                    "ON MP.idMovimentoProduto = VP.idMovimentoProduto INNER JOIN estMovimento M ON M.idMovimento = MP.idMovimento "
                                    "WHERE VP.idVenda = :v"),
                     {{QStringLiteral("v"), venda}})
                  .toInt(),
              1);

    // A line that cannot be written leaves the earlier movement and the stock as they were.
    const int antes = scalar(QStringLiteral("SELECT idMovimento FROM estMovimento WHERE idVenda = :v"), {{QStringLiteral("v"), venda}}).toInt();
    TfrmVendaProdutos::LinhaProduto quebrada;
    quebrada.produto.idProduto = p1;
    quebrada.qtVenda = 1;
    f.ProdutosVenda.insert(987654, quebrada);
    EXPECT_ANY_THROW(f.GravaMovimento());
    EXPECT_EQ(qtEstoque(pl1), 7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idMovimento FROM estMovimento WHERE idVenda = :v"), {{QStringLiteral("v"), venda}}).toInt(), antes);
}

TEST_F(FaturamentoVendaTest, CheckoutIssuesOnceAndARetryAfterAFailedInstalmentCompletesIt) {
    const int venda = vendaDireta(loja1, cliente);
    linha(venda, dinheiro, 1, QStringLiteral("100.00"));
    const int ruim = linha(venda, dinheiro, 1, QStringLiteral("0.00"));
    for (bool eNotas : {false, true}) {
        SCOPED_TRACE(eNotas ? "eNotas" : "manager");
        fiscal.emissoes = 0;
        fiscal.cupons[eNotas].clear();
        exec(QStringLiteral("UPDATE tbgFatura SET flExcluida = 1 WHERE idVenda = :v"), {{QStringLiteral("v"), venda}});
        exec(QStringLiteral("UPDATE tbgVendaFormaPagamento SET vlParcela = 0, flGeradoParcela = 0 WHERE idVendaFormaPagamento = :l"),
             {{QStringLiteral("l"), ruim}});
        exec(QStringLiteral("UPDATE tbgVendaFormaPagamento SET flGeradoParcela = 0 WHERE idVenda = :v"), {{QStringLiteral("v"), venda}});
        exec(QStringLiteral("UPDATE tbgVenda SET dtFaturamento = NULL WHERE idVenda = :v"), {{QStringLiteral("v"), venda}});
        std::unique_ptr<TfrmSimulaVenda> f = eNotas ? std::make_unique<TfrmSimulaVenda_ENotas>() : std::make_unique<TfrmSimulaVenda>();
        f->idVenda = venda;
        f->dtVenda = Agora.date();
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
        EXPECT_EQ(qtFaturas(venda), 0);
        EXPECT_TRUE(campoVenda(venda, QStringLiteral("dtFaturamento")).isNull());
        EXPECT_NE(f->result(), int(mrOk));

        exec(QStringLiteral("UPDATE tbgVendaFormaPagamento SET vlParcela = 50 WHERE idVendaFormaPagamento = :l"), {{QStringLiteral("l"), ruim}});
        f->Valor = Currency::fromDouble(150);
        f->MontaFormasPagamento();
        f->MontaVisualizacaoParcelas();
        dialogs->answer(mrYes);
        f->btnGravaClick();
        EXPECT_EQ(fiscal.emissoes, 1);
        EXPECT_EQ(qtFaturas(venda), 2);
        EXPECT_FALSE(campoVenda(venda, QStringLiteral("dtFaturamento")).isNull());
        EXPECT_EQ(f->result(), int(mrOk));
        f->close();
    }
}

TEST_F(FaturamentoVendaTest, DeletingInvoicesNeedsATickAndWritesItsEventWithTheDeletion) {
    usuario({TfrmVendaProdutos::OpExcluirFaturas});
    const int venda = vendaDireta(loja1, cliente);
    fatura(venda, QStringLiteral("01/02"));
    fatura(venda, QStringLiteral("02/02"));
    TfrmVendaProdutos f;
    mostra(f, venda);
    f.MontaFaturas();
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 2);

    dialogs->messages.clear();
    f.tbtExcluirFaturasClick();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Nenhuma fatura selecionada.")});
    EXPECT_EQ(qtFaturas(venda), 2);
    EXPECT_EQ(eventos(venda), QStringList());

    dialogs->messages.clear();
    f.MontaFaturas();
    for (int i = 0; i < 2; ++i) f.lsvFaturas->topLevelItem(i)->setCheckState(0, Qt::Checked);
    f.tbtExcluirFaturasClick();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Faturas excluidas com sucesso")});
    EXPECT_EQ(qtFaturas(venda), 0);
    EXPECT_EQ(eventos(venda), QStringList{QStringLiteral("5: Faturas Excluidas com Sucesso!")});
}

TEST_F(FaturamentoVendaTest, TheFiscalMenuFollowsTheShopsRoute) {
    for (bool eNotas : {false, true}) {
        rota(loja1, eNotas);
        const int venda = vendaDireta(loja1, cliente);
        TfrmVendaProdutos f;
        mostra(f, venda);
        EXPECT_EQ(f.tbtEmissaoFiscal->menu(), eNotas ? f.popEmissao_ENotas : f.popEmissao);
    }
}

} // namespace
