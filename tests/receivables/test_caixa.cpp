// The booklet and the cash desk: the barcode read back from the printed page,
// the discount each method brings, postings with one or several methods that
// are written whole or not at all, the receipt of such a payment and the
// retroactive posting.
#include "Concurrently.h"
#include "RecebiveisTest.h"
#include "core/ModalResult.h"
#include "platform/report/Painter.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/TButtonedEdit.h"
#include "receivables/cashdesk/Caixa.h"
#include "receivables/cashdesk/CodigoBarrasCarne.h"
#include "receivables/cashdesk/CodigoCarne.h"
#include "receivables/cashdesk/ufrmBaixaFaturas.h"
#include "receivables/cashdesk/ufrmBaixaRetroativa.h"
#include "receivables/cashdesk/ufrmImpCarne.h"
#include "receivables/cashdesk/ufrmImpRecibo.h"
#include "tests/platform/report/ReportTestUtil.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace recebiveis;

namespace {

class Caixa : public RecebiveisTest {
protected:
    void SetUp() override {
        RecebiveisTest::SetUp();
        if (HasFatalFailure()) return;
        Local->idLoja = loja;
        exec(QStringLiteral("UPDATE finFormaPagamento SET flBaixa = 1, dsFormaPagamento = "
                            "'DINHEIRO' WHERE idFormaPagamento = :f"),
             {{QStringLiteral("f"), dinheiro}});
        exec(QStringLiteral("UPDATE finFormaPagamento SET flBaixa = 1, prcDesconto = 5 WHERE "
                            "idFormaPagamento = :f"),
             {{QStringLiteral("f"), cartao}});
        exec(QStringLiteral(
                     "UPDATE finFormaPagamento SET flEmiteCarne = 1 WHERE idFormaPagamento = :f"),
             {{QStringLiteral("f"), carne}});
    }

    // A sale with instalments due on these dates (10.00 each unless told).
    int vendaCom(const QList<QDate>& vencimentos, const QString& valor = QStringLiteral("100.00")) {
        const int v = venda();
        int i = 0;
        for (const QDate& d : vencimentos)
            fatura(v, 0, QStringLiteral("%1/%2").arg(++i).arg(vencimentos.size()), d, valor);
        return v;
    }
    int faturaN(int idVenda, int n) {
        return scalar(QStringLiteral("SELECT idFatura FROM tbgFatura WHERE idVenda = :v ORDER BY "
                                     "dtVencimento LIMIT 1 OFFSET %1")
                              .arg(n - 1),
                      {{QStringLiteral("v"), idVenda}})
                .toInt();
    }
    static LinhaPagamento linha(int forma, const QString& v, const QString& aut = {},
                                const QString& nsu = {}) {
        LinhaPagamento l;
        l.idFormaPagamento = forma;
        Currency::parse(v, l.valor);
        l.autorizacao = aut;
        l.nsu = nsu;
        return l;
    }
    BaixaCaixa baixaDe(int idFatura, const QString& valor, QList<LinhaPagamento> linhas) {
        BaixaCaixa b;
        b.baixa = baixa();
        b.parcela.idFatura = idFatura;
        Currency::parse(valor, b.parcela.vlPago);
        b.linhas = std::move(linhas);
        return b;
    }
    QVariant campo(int idFatura, const QString& coluna) {
        return scalar(QStringLiteral("SELECT %1 FROM tbgFatura WHERE idFatura = :f").arg(coluna),
                      {{QStringLiteral("f"), idFatura}});
    }
};

TEST_F(Caixa, TheBookletBarcodeReadsBackAsItWasWritten) {
    struct Caso {
        const char* nome;
        int tipo;
        qint64 codigo, fatura;
        const char* lido; // what the scanner delivers; null: no barcode
    };
    const Caso casos[] = {
            {"sale", 1, 5000, 82013, "001000500000082013"},
            {"duplicata", 2, 1, 1, "002000000100000001"},
            {"widest keys", 1, 9999999, 99999999, "001999999999999999"},
            {"code too long", 1, 10000000, 5, nullptr},
            {"key too long", 2, 12, 100000000, nullptr},
    };
    report::Report rep;
    rep.loadFromXml(QByteArrayLiteral(
            "<report name=\"B\"><page size=\"A4\" margins=\"10\"><data dataset=\"C\" height=\"30\">"
            "<barcode name=\"b\" x=\"0\" y=\"5\" w=\"100\" h=\"15\" type=\"itf\" "
            "value=\"[cdBarras]\" showText=\"false\"/>"
            "</data></page></report>"));
    auto tabela =
            std::make_shared<report::TableDataSource>(QStringList{QStringLiteral("cdBarras")});
    for (const Caso& c : casos) tabela->appendRow({CodigoBarrasCarne(c.tipo, c.codigo, c.fatura)});
    rep.setDataset(QStringLiteral("C"), tabela);
    const std::vector<rt::Found> barras = rt::items(rep.prepare(), QStringLiteral("b"));
    ASSERT_EQ(barras.size(), std::size(casos));
    const double k = 300 / 25.4;
    for (size_t i = 0; i < barras.size(); ++i) {
        const Caso& c = casos[i];
        const report::Item& item = *barras[i].item;
        if (!c.lido) {
            EXPECT_TRUE(item.barcodeValue.isEmpty()) << c.nome;
            continue;
        }
        const QImage pagina = report::renderPageImage(
                rep.document().pages[static_cast<size_t>(barras[i].page)], 300);
        const QStringList lidos =
                rt::decode(pagina.copy(QRectF(item.rect.x() * k, item.rect.y() * k,
                                              item.rect.width() * k, item.rect.height() * k)
                                               .toAlignedRect()
                                               .adjusted(-30, -30, 30, 30)));
        ASSERT_EQ(lidos.size(), 1) << c.nome;
        const QString lido = lidos.first().section(QLatin1Char(':'), 1);
        EXPECT_EQ(lido, QString::fromUtf8(c.lido)) << c.nome;
        const LeituraCarne r = LeCodigoBarras(lido);
        EXPECT_TRUE(r.valida) << c.nome;
        EXPECT_EQ(r.tipo, c.tipo) << c.nome;
        EXPECT_EQ(r.codigo, c.codigo) << c.nome;
        EXPECT_EQ(r.idFatura, c.fatura) << c.nome;
    }
    EXPECT_EQ(LeCodigoBarras(QStringLiteral("001000500000082013")).cdCarne(),
              QStringLiteral("5000-1"));
    for (const char* ruim : {"00100050000008201", "0010005000000820A3", "003000500000082013", ""})
        EXPECT_FALSE(LeCodigoBarras(QString::fromUtf8(ruim)).valida) << ruim;
}

TEST_F(Caixa, TheBookletPrintsOnlyTheTickedInstalmentsWithTheLedgersInterest) {
    setClock(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
    const int v = vendaCom({QDate(2026, 3, 10), QDate(2026, 4, 10), QDate(2026, 5, 10)});
    TfrmImpCarne f;
    f.show();
    f.cmbLocalizaPor->setCurrentIndex(TfrmImpCarne::Venda);
    f.bedtCodigo->setText(codigoCarne(v).section(QLatin1Char('-'), 0, 0));
    f.bedtCodigoKeyDown();
    f.dbgDblClick();
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 3);
    // The interest the cash desk charges today, not a rate times month boundaries.
    const Currency juros = ConsultaCarne(conn(), codigoCarne(v)).first().vlMulta;
    EXPECT_GT(juros, Currency());
    EXPECT_EQ(f.lsvFaturas->topLevelItem(0)->text(3),
              QStringLiteral("R$ ") +
                      juros.toPlainString().replace(QLatin1Char('.'), QLatin1Char(',')));
    f.lsvFaturas->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // A printed document: its exports follow the page.
    dialogs->confereExportacaoDasPreviews = false;
    dialogs->onModal(QStringLiteral("report::PreviewDialog"),
                     [](QDialog&) { return static_cast<int>(mrOk); });
    f.btnVisualizarClick();
    dialogs->verifyConsumed();
    const QStringList prestacoes = rt::texts(f.frxCarne.document(), QStringLiteral("cdReferencia"));
    EXPECT_EQ(prestacoes, (QStringList{QStringLiteral("1/3"), QStringLiteral("3/3")}));
    const QStringList codigos = rt::texts(f.frxCarne.document(), QStringLiteral("digitos"));
    ASSERT_EQ(codigos.size(), 2);
    EXPECT_EQ(LeCodigoBarras(QLatin1Char('0') + codigos.first()).idFatura, faturaN(v, 1));
}

TEST_F(Caixa, EachMethodBringsTheDiscountOfTheInstalmentBeingPaid) {
    struct Caso {
        const char* nome;
        bool dinheiro, vencida;
        double prc;
        const char* atual;
        const char* esperado;
    };
    const Caso casos[] = {
            {"cash, not overdue: the early-payment discount", true, false, 5, "0.00", "3.00"},
            {"cash, overdue: the booklet's discount (none by then)", true, true, 0, "1.00", "3.00"},
            {"card, not overdue: its own percentage", false, false, 5, "0.00", "5.00"},
            {"card without percentage", false, false, 0, "3.00", "0.00"},
            {"card, overdue: the discount shown stays", false, true, 5, "1.50", "1.50"},
            {"a third of a cent rounds to the cent", false, false, 3.333, "0.00", "3.33"},
    };
    for (const Caso& c : casos) {
        RegraDesconto r;
        r.dinheiro = c.dinheiro;
        r.vencida = c.vencida;
        r.prcForma = c.prc;
        r.vlFatura = Currency::fromInt(100);
        Currency::parse(QStringLiteral("3.00"), r.descontoCarne);
        Currency::parse(QString::fromUtf8(c.atual), r.descontoAtual);
        EXPECT_EQ(DescontoDaForma(r).toPlainString(), QString::fromUtf8(c.esperado)) << c.nome;
    }
    struct Digitado {
        bool vencida;
        int desconto, juros;
        bool aceito;
    };
    for (const Digitado& d : {Digitado{true, 2, 2, true}, Digitado{true, 3, 2, false},
                              Digitado{false, 1, 2, false}, Digitado{true, -1, 2, false}})
        EXPECT_EQ(DescontoDigitadoAceito(d.vencida, Currency::fromInt(d.desconto),
                                         Currency::fromInt(d.juros)),
                  d.aceito)
                << d.vencida << " " << d.desconto << " " << d.juros;
}

TEST_F(Caixa, TheDeskDecidesTheDiscountByTheFirstOpenInstalment) {
    // The earliest instalment is paid and long due; the first open one is not
    // yet due, so the card's own discount applies to it.
    const int v = vendaCom({QDate(2026, 2, 10), QDate(2026, 4, 10)});
    paga(faturaN(v, 1), QStringLiteral("100.00"));
    TfrmBaixaFaturas f;
    f.show();
    f.MontaFaturas(codigoCarne(v));
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 1);
    EXPECT_FALSE(f.flFaturaVencida);
    f.cmbFormaPagamento->setCurrentIndex(f.cmbFormaPagamento->findData(cartao));
    f.cmbFormaPagamentoChange();
    EXPECT_EQ(f.TotalReceber().toPlainString(), QStringLiteral("95.00"));
}

// The clerk types what is on the sale's paper: its number alone finds its
// booklet; anything else is answered with what to type.
TEST_F(Caixa, TheSaleNumberAloneFindsItsBookletAndAWrongCodeSaysWhatToType) {
    dialogs->allowUnscriptedMessages = true;
    const int v = vendaCom({QDate(2026, 4, 10)});
    const QString cdVenda = codigoCarne(v).section(QLatin1Char('-'), 0, 0);
    struct Caso {
        const char* nome;
        QString digitado;
        QString codigo;   // the booklet loaded; empty: none
        QString mensagem; // empty: none
    };
    const Caso casos[] = {
            {"the booklet code", codigoCarne(v), codigoCarne(v), {}},
            {"the sale number", cdVenda, codigoCarne(v), {}},
            {"a number that is no sale",
             QStringLiteral("987654"),
             {},
             TCodigoCarne::MsgCodigoInvalido},
            {"letters", QStringLiteral("abc"), {}, TCodigoCarne::MsgCodigoInvalido},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->messages.clear();
        TfrmBaixaFaturas f;
        f.show();
        f.edtCodigo->setText(c.digitado);
        QTest::keyClick(f.edtCodigo, Qt::Key_Return);
        EXPECT_EQ(dialogs->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(f.lsvFaturas->topLevelItemCount(), c.codigo.isEmpty() ? 0 : 1);
        if (!c.codigo.isEmpty()) {
            EXPECT_EQ(f.edtCodigo->text(), c.codigo);
        }
    }
}

TEST_F(Caixa, PaymentLinesAreCheckedInOrder) {
    struct Caso {
        const char* nome;
        LinhaPagamento nova;
        bool cartao;
        const char* recusa; // null: accepted
    };
    const QList<LinhaPagamento> existentes{linha(dinheiro, QStringLiteral("40.00"))};
    const Caso casos[] = {
            {"no method", linha(0, QStringLiteral("10.00")), false,
             "Não Identificado a Forma de Pagamento!"},
            {"card without authorisation",
             linha(cartao, QStringLiteral("10.00"), {}, QStringLiteral("N1")), true,
             "Informe o código de autorização impresso pela maquineta!"},
            {"card without NSU", linha(cartao, QStringLiteral("10.00"), QStringLiteral("A1")), true,
             "Informe o código NSU impresso pela maquineta!"},
            {"nothing received", linha(carne, QStringLiteral("0.00")), false,
             "Informe Quanto foi Recebido pela forma de Pagamento!"},
            {"one cent over", linha(carne, QStringLiteral("60.01")), false,
             "O valor irá ultrapassar o total a receber!"},
            {"same method again", linha(dinheiro, QStringLiteral("10.00")), false,
             "Já existe está forma de Pagamento Informada!"},
            {"exactly the rest",
             linha(cartao, QStringLiteral("60.00"), QStringLiteral("A1"), QStringLiteral("N1")),
             true, nullptr},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValidaLinhaPagamento(existentes, c.nova, c.cartao, Currency::fromInt(100)),
                  c.recusa ? QString::fromUtf8(c.recusa) : QString())
                << c.nome;
}

TEST_F(Caixa, APostingIsWrittenWholeOrNotAtAll) {
    struct Caso {
        const char* nome;
        QList<LinhaPagamento> linhas;
        const char* recusa; // null: posted
        int pagamentos, formas;
    };
    const Caso casos[] = {
            {"one method keeps its authorisation and NSU",
             {linha(cartao, QStringLiteral("100.00"), QStringLiteral("AUT1"),
                    QStringLiteral("NSU1"))},
             nullptr,
             0,
             0},
            {"two methods",
             {linha(dinheiro, QStringLiteral("30.00")),
              linha(cartao, QStringLiteral("70.00"), QStringLiteral("AUT2"),
                    QStringLiteral("NSU2"))},
             nullptr,
             1,
             2},
            {"a method the database refuses",
             {linha(dinheiro, QStringLiteral("30.00")), linha(987654, QStringLiteral("70.00"))},
             "Forma de pagamento inválida",
             0,
             0},
            {"lines short of the amount",
             {linha(dinheiro, QStringLiteral("30.00")), linha(cartao, QStringLiteral("69.99"))},
             "verifique o valor da baixa!",
             0,
             0},
    };
    for (const Caso& c : casos) {
        const int v = vendaCom({QDate(2026, 4, 10)});
        const int f = faturaN(v, 1);
        const int antes = contaLinhas(QStringLiteral("finPagamento")),
                  formasAntes = contaLinhas(QStringLiteral("finPagamentoFormaPagamento"));
        QString erro;
        try {
            GravaBaixaCaixa(conn(), baixaDe(f, QStringLiteral("100.00"), c.linhas));
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        if (c.recusa) {
            EXPECT_NE(erro.indexOf(QString::fromUtf8(c.recusa)), -1)
                    << c.nome << ": " << erro.toStdString();
            EXPECT_TRUE(campo(f, QStringLiteral("vlPago")).isNull())
                    << c.nome << ": the instalment stays open";
        } else {
            EXPECT_TRUE(erro.isEmpty()) << c.nome << ": " << erro.toStdString();
            EXPECT_EQ(Currency::fromVariant(campo(f, QStringLiteral("vlPago"))).toPlainString(),
                      QStringLiteral("100.00"))
                    << c.nome;
        }
        EXPECT_EQ(contaLinhas(QStringLiteral("finPagamento")) - antes, c.pagamentos) << c.nome;
        EXPECT_EQ(contaLinhas(QStringLiteral("finPagamentoFormaPagamento")) - formasAntes, c.formas)
                << c.nome;
        if (c.linhas.size() == 1 && !c.recusa) {
            EXPECT_EQ(campo(f, QStringLiteral("idFormaPagamentoBaixa")).toInt(), cartao);
            EXPECT_EQ(campo(f, QStringLiteral("cdAutorizacaoMaquineta")).toString(),
                      QStringLiteral("AUT1"));
            EXPECT_EQ(campo(f, QStringLiteral("cdNSUMaquineta")).toString(),
                      QStringLiteral("NSU1"));
        }
    }
}

TEST_F(Caixa, TheSellerOfADuplicataChangesWithThePosting) {
    const int d = duplicata();
    const int f = fatura(0, d, QStringLiteral("1/1"), QDate(2026, 4, 10), QStringLiteral("50.00"));
    BaixaCaixa b = baixaDe(f, QStringLiteral("50.00"), {linha(dinheiro, QStringLiteral("50.00"))});
    b.idDuplicata = d;
    b.alteraVendedor = true;
    b.idVendedor = Local->idUsuario;
    GravaBaixaCaixa(conn(), b);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idVendedor FROM finDuplicata WHERE idDuplicata = :d"),
                     {{QStringLiteral("d"), d}})
                      .toInt(),
              Local->idUsuario);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmLoginConectado FROM finDuplicataAlteracao WHERE "
                                    "idDuplicata = :d"),
                     {{QStringLiteral("d"), d}})
                      .toString(),
              QStringLiteral("caixa1"));
    // Paid already: the second desk's posting and its seller change are refused together.
    b.idVendedor = 0;
    EXPECT_ANY_THROW(GravaBaixaCaixa(conn(), b));
    EXPECT_EQ(scalar(QStringLiteral("SELECT idVendedor FROM finDuplicata WHERE idDuplicata = :d"),
                     {{QStringLiteral("d"), d}})
                      .toInt(),
              Local->idUsuario);
}

TEST_F(Caixa, TwoDesksPostingOneBookletAtOnceSettleItOnce) {
    if (!TestDatabase::isPostgres()) GTEST_SKIP() << "two sessions writing at once need the server";
    for (int rodada = 0; rodada < 4; ++rodada) {
        const int v = vendaCom({QDate(2026, 4, 10)});
        const int f = faturaN(v, 1);
        const BaixaCaixa b = baixaDe(
                f, QStringLiteral("100.00"),
                rodada % 2 ? QList<LinhaPagamento>{linha(dinheiro, QStringLiteral("100.00"))}
                           : QList<LinhaPagamento>{linha(dinheiro, QStringLiteral("40.00")),
                                                   linha(cartao, QStringLiteral("60.00"))});
        const QStringList erros = runConcurrently(settings, 2, [&](db::Connection& c, int) {
            c.setClock(Agora);
            GravaBaixaCaixa(c, b);
        });
        int falhas = 0;
        for (const QString& e : erros)
            if (!e.isEmpty()) {
                ++falhas;
                EXPECT_NE(e.indexOf(QStringLiteral("não está mais em aberto")), -1)
                        << e.toStdString();
            }
        EXPECT_EQ(falhas, 1) << "round " << rodada;
        EXPECT_LE(scalar(QStringLiteral(
                                 "SELECT COUNT(*) FROM finPagamentoFatura WHERE idFatura = :f"),
                         {{QStringLiteral("f"), f}})
                          .toInt(),
                  1);
    }
}

TEST_F(Caixa, TheReceiptListsEveryMethodOfThePayment) {
    struct Caso {
        const char* nome;
        QList<LinhaPagamento> linhas;
        QStringList formas;
    };
    const Caso casos[] = {
            {"one method",
             {linha(dinheiro, QStringLiteral("100.00"))},
             {QStringLiteral("DINHEIRO")}},
            {"two methods",
             {linha(dinheiro, QStringLiteral("30.00")),
              linha(cartao, QStringLiteral("70.00"), QStringLiteral("A"), QStringLiteral("N"))},
             {QStringLiteral("DINHEIRO"), QStringLiteral("CARTÃO DÉBITO")}},
    };
    for (const Caso& c : casos) {
        const int v = vendaCom({QDate(2026, 4, 10)});
        const int f = faturaN(v, 1);
        GravaBaixaCaixa(conn(), baixaDe(f, QStringLiteral("100.00"), c.linhas));
        TfrmImpRecibo r;
        r.ChaveID = f;
        r.chkVisualizacao->setChecked(true);
        // A printed document: its exports follow the page.
        dialogs->confereExportacaoDasPreviews = false;
        dialogs->onModal(QStringLiteral("report::PreviewDialog"),
                         [](QDialog&) { return static_cast<int>(mrOk); });
        r.Button2Click();
        dialogs->verifyConsumed();
        QStringList impressas =
                rt::texts(r.frxRecibo.document(), QStringLiteral("dsFormaPagamento"));
        impressas.sort();
        QStringList esperadas = c.formas;
        esperadas.sort();
        EXPECT_EQ(impressas, esperadas) << c.nome;
        EXPECT_EQ(rt::texts(r.frxRecibo.document(), QStringLiteral("vlPago")).size(), 1) << c.nome;
    }
}

TEST_F(Caixa, RetroactivePostingTakesTheOldestOpenInstalmentAndExactlyWhatIsOwed) {
    EXPECT_EQ(ValidaBaixaRetroativa(Currency::fromInt(100), Currency::fromInt(101)),
              QStringLiteral("O valor pago não pode ser maior que o valor a receber!"));
    EXPECT_EQ(ValidaBaixaRetroativa(Currency::fromInt(100), Currency::fromInt(99)),
              QStringLiteral("verifique o valor da baixa!"));
    EXPECT_EQ(ValidaBaixaRetroativa(Currency::fromInt(100), Currency::fromInt(100)), QString());

    const int funcionario = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa) VALUES ('ANA "
                                                  "RETROATIVA') RETURNING idPessoa"))
                                    .toInt();
    exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (:u, 'ana')"),
         {{QStringLiteral("u"), funcionario}});
    // Written out of order: the later one first.
    const int v = venda();
    const int tarde =
            fatura(v, 0, QStringLiteral("2/2"), QDate(2026, 5, 10), QStringLiteral("100.00"));
    const int cedo =
            fatura(v, 0, QStringLiteral("1/2"), QDate(2026, 4, 10), QStringLiteral("100.00"));
    TfrmBaixaRetroativa f;
    f.show();
    f.MontaFaturas(codigoCarne(v));
    ASSERT_NE(f.ParcelaSelecionada(), nullptr);
    EXPECT_EQ(f.ParcelaSelecionada()->idFatura, cedo);
    const QDateTime quando(QDate(2026, 3, 2), QTime(16, 45));
    f.dtpPagamento->setDateTime(quando);
    f.cmbFuncionarios->setCurrentIndex(f.cmbFuncionarios->findData(funcionario));
    f.fedtPago->setValor(100.00);
    // Another day than the server's is a retroactive posting: its right is
    // checked where the posting is written.
    logaCom({}, QStringLiteral("SEM DIREITO"));
    Local->nmLogin = scalar(QStringLiteral("SELECT nmLogin FROM segUsuario WHERE idPessoa = :u"),
                            {{QStringLiteral("u"), Local->idUsuario}})
                             .toString();
    dialogs->answer(mrOk, QStringLiteral("baixa retroativa exige"));
    f.btnGravaClick();
    dialogs->verifyConsumed();
    EXPECT_TRUE(campo(cedo, QStringLiteral("vlPago")).isNull());
    logaCom({100000057}, QStringLiteral("RETAGUARDA"));
    Local->nmLogin = scalar(QStringLiteral("SELECT nmLogin FROM segUsuario WHERE idPessoa = :u"),
                            {{QStringLiteral("u"), Local->idUsuario}})
                             .toString();
    dialogs->answer(mrOk, QStringLiteral("Baixa da registrada com sucesso!"));
    f.btnGravaClick();
    dialogs->verifyConsumed();
    EXPECT_EQ(Currency::fromVariant(campo(cedo, QStringLiteral("vlPago"))).toPlainString(),
              QStringLiteral("100.00"));
    EXPECT_EQ(campo(cedo, QStringLiteral("dtPago")).toDateTime().toString(Qt::ISODate).left(16),
              QStringLiteral("2026-03-02T16:45"));
    EXPECT_TRUE(campo(tarde, QStringLiteral("vlPago")).isNull());
    EXPECT_EQ(campo(cedo, QStringLiteral("idUsuario")).toInt(), funcionario);
}

// Store 2 % a month after 5 grace days, an instalment of 100.00 due some days
// ago: the booklet, the desk and the posting use one rule. Inside the grace
// days (even once due) the early-payment discount stands and no interest
// runs; on the last grace day neither; a day later one day of interest.
TEST_F(Caixa, AroundTheGraceDaysTheBookletTheDeskAndThePostingAgree) {
    dialogs->allowUnscriptedMessages = true;
    dialogs->onEveryModal(QStringLiteral("TfrmImpRecibo"),
                          [](QDialog&) { return static_cast<int>(mrCancel); });
    struct Caso {
        int diasAtraso;
        const char* prcDesconto; // of the instalment; empty: none
        const char* desconto;
        const char* juros;
        const char* aReceber;
    };
    const Caso casos[] = {
            {0, "10", "10.00", "0.00", "90.00"}, {0, "", "0.00", "0.00", "100.00"},
            {4, "10", "10.00", "0.00", "90.00"}, {4, "", "0.00", "0.00", "100.00"},
            {5, "10", "0.00", "0.00", "100.00"}, {5, "", "0.00", "0.00", "100.00"},
            {6, "10", "0.00", "0.07", "100.07"}, {6, "", "0.00", "0.07", "100.07"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 dia(s) de atraso, desconto '%2'")
                             .arg(c.diasAtraso)
                             .arg(QString::fromLatin1(c.prcDesconto))
                             .toStdString());
        const int v = venda();
        const int f =
                fatura(v, 0, QStringLiteral("1/1"), Agora.date().addDays(-c.diasAtraso),
                       QStringLiteral("100.00"),
                       *c.prcDesconto ? QVariant(QString::fromLatin1(c.prcDesconto)) : QVariant());
        // The booklet.
        const QList<ParcelaCarne> carne = ConsultaCarne(conn(), codigoCarne(v));
        ASSERT_EQ(carne.size(), 1);
        EXPECT_EQ(carne[0].vlDesconto.toPlainString(), QString::fromLatin1(c.desconto));
        EXPECT_EQ(carne[0].vlMulta.toPlainString(), QString::fromLatin1(c.juros));
        EXPECT_EQ(carne[0].aReceber().toPlainString(), QString::fromLatin1(c.aReceber));
        // The desk shows the same with cash...
        TfrmBaixaFaturas desk;
        desk.show();
        desk.MontaFaturas(codigoCarne(v));
        ASSERT_EQ(desk.lsvFaturas->topLevelItemCount(), 1);
        EXPECT_EQ(desk.TotalReceber().toPlainString(), QString::fromLatin1(c.aReceber));
        // ...and posts it: the server accepts what the screen showed.
        desk.edtRecebidoForma->setValor(desk.TotalReceber().toDouble());
        desk.AdicionarClick();
        ASSERT_TRUE(desk.btnConfirma->isEnabled());
        desk.btnConfirmaClick();
        EXPECT_EQ(Currency::fromVariant(campo(f, QStringLiteral("vlPago"))).toPlainString(),
                  QString::fromLatin1(c.aReceber));
        EXPECT_EQ(Currency::fromVariant(campo(f, QStringLiteral("vlDesconto"))).toPlainString(),
                  QString::fromLatin1(c.desconto));
    }
}

// A posting paid with several methods may carry the discount of a method
// that pays in it, never that of one that pays nothing.
TEST_F(Caixa, AMultiMethodDiscountIsBoundedByTheMethodsThatPay) {
    const int vinte = forma(QStringLiteral("VALE 20"), 1);
    exec(QStringLiteral("UPDATE finFormaPagamento SET prcDesconto = 20, flBaixa = 1 WHERE "
                        "idFormaPagamento = :f"),
         {{QStringLiteral("f"), vinte}});
    struct Caso {
        const char* nome;
        const char* desconto;
        QList<LinhaPagamento> linhas;
        bool aceita;
    };
    const Caso casos[] = {
            {"no discount",
             "0.00",
             {linha(dinheiro, QStringLiteral("40.00")), linha(cartao, QStringLiteral("60.00"))},
             true},
            {"the card's 5 %, the card paying",
             "5.00",
             {linha(dinheiro, QStringLiteral("40.00")), linha(cartao, QStringLiteral("55.00"))},
             true},
            {"20 % of a method paying nothing",
             "20.00",
             {linha(dinheiro, QStringLiteral("40.00")), linha(cartao, QStringLiteral("40.00"))},
             false},
            {"20 % of that method paying",
             "20.00",
             {linha(dinheiro, QStringLiteral("40.00")), linha(vinte, QStringLiteral("40.00"))},
             true},
    };
    for (const Caso& c : casos) {
        const int v = vendaCom({QDate(2026, 4, 10)});
        const int f = faturaN(v, 1);
        BaixaCaixa b = baixaDe(f, QStringLiteral("0"), c.linhas);
        Currency::parse(QString::fromLatin1(c.desconto), b.parcela.vlDesconto);
        b.parcela.vlPago = Currency::fromInt(100) - b.parcela.vlDesconto;
        QString erro;
        try {
            GravaBaixaCaixa(conn(), b);
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(erro.isEmpty(), c.aceita) << c.nome << ": " << erro.toStdString();
        EXPECT_EQ(campo(f, QStringLiteral("vlPago")).isNull(), !c.aceita) << c.nome;
    }
    // The desk itself: the card chosen brings its 5 %, the lines add up to 95.00.
    dialogs->allowUnscriptedMessages = true;
    dialogs->onEveryModal(QStringLiteral("TfrmImpRecibo"),
                          [](QDialog&) { return static_cast<int>(mrCancel); });
    const int v = vendaCom({QDate(2026, 4, 10)});
    TfrmBaixaFaturas desk;
    desk.show();
    desk.MontaFaturas(codigoCarne(v));
    desk.cmbFormaPagamento->setCurrentIndex(desk.cmbFormaPagamento->findData(cartao));
    desk.cmbFormaPagamentoChange();
    ASSERT_EQ(desk.TotalReceber().toPlainString(), QStringLiteral("95.00"));
    desk.edtAutorizacao->setText(QStringLiteral("A1"));
    desk.edtNSU->setText(QStringLiteral("N1"));
    desk.edtRecebidoForma->setValor(55);
    desk.AdicionarClick();
    desk.cmbFormaPagamento->setCurrentIndex(desk.cmbFormaPagamento->findData(dinheiro));
    desk.edtRecebidoForma->setValor(40);
    desk.AdicionarClick();
    desk.btnConfirmaClick();
    EXPECT_EQ(Currency::fromVariant(campo(faturaN(v, 1), QStringLiteral("vlPago"))).toPlainString(),
              QStringLiteral("95.00"));
}

// The retroactive form shows what the instalment owed on the payment date
// picked, by the store's rule, as the posting procedure checks it.
TEST_F(Caixa, TheRetroactiveFormTakesTheFiguresOfThePaymentDate) {
    const int v = venda();
    fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 3, 10), QStringLiteral("100.00"),
           QStringLiteral("5"));
    TfrmBaixaRetroativa f;
    f.show();
    f.MontaFaturas(codigoCarne(v));
    ASSERT_NE(f.ParcelaSelecionada(), nullptr);
    struct Caso {
        const char* nome;
        QDateTime quando;
        double juros, desconto, aReceber;
    };
    const Caso casos[] = {
            {"today: ten days of interest after the grace", Agora, 0.67, 0, 100.67},
            {"on the due date's eve: the early-payment discount",
             QDateTime(QDate(2026, 3, 9), QTime(10, 0)), 0, 5, 95},
            {"the day after the grace: one day of interest",
             QDateTime(QDate(2026, 3, 16), QTime(10, 0)), 0.07, 0, 100.07},
    };
    for (const Caso& c : casos) {
        f.dtpPagamento->setDateTime(c.quando);
        EXPECT_EQ(f.fedtJuros->Valor(), c.juros) << c.nome;
        EXPECT_EQ(f.fedtDesconto->Valor(), c.desconto) << c.nome;
        EXPECT_EQ(f.fedtValorAReceber->Valor(), c.aReceber) << c.nome;
    }
}

} // namespace
