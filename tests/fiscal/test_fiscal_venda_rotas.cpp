// The sale form's fiscal service as the fiscal library installs it, on both
// routes, against the fake manager agent and the fake eNotas gateway.
#include "AmbienteTeste.h"
#include "CFeTest.h"
#include "EnotasTest.h"
#include "core/FiscalVenda.h"
#include "fiscal/FiscalVendaRotas.h"
#include "fiscal/enotas/ufrmAguardando_ENotas.h"
#include "fiscal/enotas/ufrmCancelamentoCF_ENotas.h"
#include "fiscal/enotas/ufrmNotaFiscalConsumidor_ENotas.h"
#include "fiscal/manager/ufrmAguardando.h"
#include "fiscal/manager/ufrmCancelamentoCF.h"
#include "platform/report/PdfFile.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Lets a route's wait form run its operation to the end, then presses OK.
template <class Espera>
void esperaEFecha(ScriptedResponder& dialogs, const QString& classe) {
    dialogs.onModal(classe, [](QDialog& d) {
        auto& f = static_cast<Espera&>(d);
        const QDeadlineTimer limite(60000); // a guard against a hang, not a measure
        while ((f.Ocupado() || !f.btnOk->isEnabled()) && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(f.btnOk->isEnabled());
        QTest::mouseClick(f.btnOk, Qt::LeftButton);
        return f.result();
    });
}

class RotaENotasTest : public EnotasTest {
protected:
    void SetUp() override {
        EnotasTest::SetUp();
        if (HasFatalFailure()) return;
        dialogs->allowUnscriptedMessages = true;
        ambiente.define("IVELO_ENOTASADDRESS", gateway.endereco().toUtf8());
        ambiente.define("IVELO_ENOTASCREDENTIAL", fakes::FakeENotas::credencial().toUtf8());
        ambiente.define("IVELO_EXTRACAFILE", fakes::FakeENotas::arquivoCA().toUtf8());
        fiscal::InstalaFiscalVenda();
        setClock(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        venda = criaVenda(801);
        linha(venda, QStringLiteral("REF-0001"), QStringLiteral("Armação"), 1, 150, 0,
              QStringLiteral("90031100"));
        pagamento(venda, formaDinheiro, 1, 150);
    }
    void TearDown() override {
        IFiscalVenda::Instala(nullptr);
        EnotasTest::TearDown();
    }

    // Issues the sale's coupon through the route; the gateway's id of it.
    QString emite() {
        esperaEFecha<TfrmAguardando_ENotas>(*dialogs, QStringLiteral("TfrmAguardando_ENotas"));
        IFiscalVenda::Emissao e;
        e.idVenda = venda;
        e.qtProdutos = 1;
        e.dsIdEmpresaENotas = gateway.empresaId();
        EXPECT_TRUE(IFiscalVenda::Servico().EmiteCupom(true, e));
        const int cupom = IFiscalVenda::Servico().CupomVenda(true, venda);
        EXPECT_GT(cupom, 0);
        return scalar(QStringLiteral(
                              "SELECT dsIDNota FROM fisCupomFiscal WHERE idCupomFiscal = :c"),
                      {{QStringLiteral("c"), cupom}})
                .toString();
    }

    AmbienteTeste ambiente;
    QTemporaryDir pasta;
    int venda = 0;
};

TEST_F(RotaENotasTest, TheIssuedCouponIsDownloadedFromTheGatewayAsAPrintablePdf) {
    EXPECT_EQ(IFiscalVenda::Servico().CupomVenda(true, venda), 0);
    const QString idNota = emite();
    ASSERT_FALSE(idNota.isEmpty());
    EXPECT_TRUE(gateway.temDocumento(idNota));
    EXPECT_EQ(gateway.envios(), 1);

    const QString url = IFiscalVenda::Servico().UrlCupomENotas(idNota, gateway.empresaId());
    EXPECT_EQ(url,
              gateway.endereco() + QStringLiteral("/danfe/") + idNota + QStringLiteral(".pdf"));
    const QString arquivo = pasta.filePath(QStringLiteral("%1.pdf").arg(venda));
    ASSERT_TRUE(IFiscalVenda::Servico().BaixaCupomENotas(url, arquivo));
    // What the printer gets: the gateway's one page of 200 x 200 points.
    EXPECT_EQ(report::pdfPageCount(arquivo), 1);
    EXPECT_EQ(report::renderPdfPage(arquivo, 0, 72).size(), QSize(200, 200));

    // A document the gateway does not hold gives no address.
    EXPECT_EQ(IFiscalVenda::Servico().UrlCupomENotas(QStringLiteral("CFe-999999"),
                                                     gateway.empresaId()),
              QString());
}

TEST_F(RotaENotasTest, DownloadsFollowOnlyTheGatewaysOwnHttpsAddresses) {
    const QUrl base(gateway.endereco());
    const QString porta = QString::number(base.port());
    struct Caso {
        const char* nome;
        QString url;
        bool pedido; // whether the fake is asked at all
    };
    const Caso casos[] = {
            {"plain http", QStringLiteral("http://127.0.0.1:%1/danfe/x.pdf").arg(porta), false},
            {"credentials in the address",
             QStringLiteral("https://eu:senha@127.0.0.1:%1/danfe/x.pdf").arg(porta), false},
            {"another host", QStringLiteral("https://localhost:%1/danfe/x.pdf").arg(porta), false},
            {"not found on the gateway", gateway.endereco() + QStringLiteral("/nada/x.pdf"), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = gateway.pedidos().size();
        const QString arquivo = pasta.filePath(QStringLiteral("recusado.pdf"));
        EXPECT_FALSE(IFiscalVenda::Servico().BaixaCupomENotas(c.url, arquivo));
        EXPECT_FALSE(QFile::exists(arquivo));
        EXPECT_EQ(gateway.pedidos().size() > antes, c.pedido);
    }
}

TEST_F(RotaENotasTest,
       TheNfceScreenIssuesTheSalesNfceAtTheGatewayAndTellsTheSaleItIsWaitingForStock) {
    struct Caso {
        const char* nome;
        bool emite;
        bool esperaMovimento;
    };
    const Caso casos[] = {
            {"closed without issuing", false, false},
            {"generated and sent", true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->onModal(QStringLiteral("TfrmNotaFiscalConsumidor_ENotas"), [&](QDialog& d) {
            auto& f = static_cast<TfrmNotaFiscalConsumidor_ENotas&>(d);
            EXPECT_EQ(f.idVenda, venda);
            EXPECT_EQ(f.idLoja, idLoja);
            if (c.emite) {
                f.btnGerarClick();
                EXPECT_EQ(f.lsvEmissoes->topLevelItemCount(), 1);
                QTreeWidgetItem* it = f.lsvEmissoes->topLevelItem(0);
                if (it) {
                    f.lsvEmissoes->setCurrentItem(it);
                    it->setSelected(true);
                }
                f.btnEnviarClick();
            }
            return int(mrOk);
        });
        EXPECT_EQ(IFiscalVenda::Servico().NotaFiscalConsumidor(true, venda, idLoja),
                  c.esperaMovimento);
    }
    EXPECT_EQ(gateway.envios(), 1);
}

// How the cancel dialog ended decides what the sale form is told; the dialog
// gets the coupon's gateway id as the coupon writer stored it.
TEST_F(RotaENotasTest, TheCancelDialogGetsTheCouponAndItsEndIsTheRoutesAnswer) {
    struct Caso {
        const char* nome;
        int resultado;
        bool cancelou;
        bool esperado;
    };
    const Caso casos[] = {
            {"cancelled", mrOk, true, true},
            {"the gateway refused", mrOk, false, false},
            {"left without cancelling", mrCancel, false, false},
    };
    IFiscalVenda::Cancelamento c;
    c.idCupomFiscal = 4321;
    c.idVenda = venda;
    c.dsIDNota = QStringLiteral("CFe-77");
    c.dsEmail = QStringLiteral("joana@example.com");
    c.dsIdEmpresaENotas = gateway.empresaId();
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        dialogs->onModal(QStringLiteral("TfrmCancelamentoCF_ENotas"), [&](QDialog& d) {
            auto& f = static_cast<TfrmCancelamentoCF_ENotas&>(d);
            EXPECT_EQ(f.idCupomFiscal, 4321);
            EXPECT_EQ(f.idVenda, venda);
            EXPECT_EQ(f.idCupomENotas, QStringLiteral("CFe-77"));
            EXPECT_EQ(f.dsEmail, QStringLiteral("joana@example.com"));
            EXPECT_EQ(f.dsIdEmpresaENotas, gateway.empresaId());
            Local->flCancelou = k.cancelou;
            return k.resultado;
        });
        EXPECT_EQ(IFiscalVenda::Servico().CancelaCupom(true, c), k.esperado);
    }
}

class RotaManagerTest : public CFeTest {
protected:
    void SetUp() override {
        CFeTest::SetUp();
        if (HasFatalFailure()) return;
        dialogs->allowUnscriptedMessages = true;
        ambiente.define("IVELO_EXTRACAFILE", TestCertificates::instance().caFile.toUtf8());
        fiscal::InstalaFiscalVenda();
        venda_ = venda(cliente);
        item(venda_,
             produto(QStringLiteral("1001"), QStringLiteral("Armação"), QStringLiteral("90031100")),
             1, 150);
        pagamento(venda_, 1, 1, 150);
    }
    void TearDown() override {
        IFiscalVenda::Instala(nullptr);
        CFeTest::TearDown();
    }
    QStringList caminhos() const {
        QStringList l;
        for (const auto& p : agente.requests())
            l << QString::fromLatin1(p.method) + QLatin1Char(' ') + p.path;
        return l;
    }

    AmbienteTeste ambiente;
    int venda_ = 0;
};

TEST_F(RotaManagerTest, TheCouponIsIssuedReprintedAndEmailedThroughTheAgent) {
    const QString k = chave(77);
    rota("GET", QStringLiteral("sat/status"), status(true, true, k));
    rota("POST", QStringLiteral("nfce/envia"), ("06000," + k + ",ok").toUtf8());
    IFiscalVenda& r = IFiscalVenda::Servico();
    EXPECT_EQ(r.CupomVenda(false, venda_), 0);
    EXPECT_EQ(r.UltimoCupomVenda(venda_), QString());

    esperaEFecha<TfrmAguardando>(*dialogs, QStringLiteral("TfrmAguardando"));
    IFiscalVenda::Emissao e;
    e.idVenda = venda_;
    e.qtProdutos = 1;
    EXPECT_TRUE(r.EmiteCupom(false, e));
    EXPECT_GT(r.CupomVenda(false, venda_), 0);
    EXPECT_EQ(r.UltimoCupomVenda(venda_), k);

    rota("GET", QStringLiteral("nfce/imprime"), "OK");
    EXPECT_TRUE(r.ImprimeCupom(venda_));

    struct Caso {
        const char* nome;
        QByteArray resposta;
        bool enviado;
    };
    const Caso casos[] = {
            {"still processing", "Documento ainda em processamento", false},
            {"taken", "OK", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        agente.clearRequests();
        rota("POST", QStringLiteral("nfce/email"), c.resposta);
        esperaEFecha<TfrmAguardando>(*dialogs, QStringLiteral("TfrmAguardando"));
        EXPECT_EQ(r.EnviaCupomEmail(venda_, QStringLiteral("maria@exemplo.com")), c.enviado);
        const auto pedidos = agente.requests();
        ASSERT_EQ(pedidos.size(), 1);
        EXPECT_EQ(pedidos[0].formFields().at(0), qMakePair(QStringLiteral("ChaveNota"), k));
        EXPECT_EQ(pedidos[0].formFields().at(1), qMakePair(QStringLiteral("EmailDestinatario"),
                                                           QStringLiteral("maria@exemplo.com")));
    }
}

TEST_F(RotaManagerTest, TheCancelDialogGetsTheCouponAndItsEndIsTheRoutesAnswer) {
    struct Caso {
        const char* nome;
        int resultado;
        bool cancelou;
        bool esperado;
    };
    const Caso casos[] = {
            {"cancelled", mrOk, true, true},
            {"the agent refused", mrOk, false, false},
            {"left without cancelling", mrCancel, true, false},
    };
    IFiscalVenda::Cancelamento c;
    c.idCupomFiscal = cupomEmitido(venda_, 5);
    c.idVenda = venda_;
    c.dsEmail = QStringLiteral("maria@exemplo.com");
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        Local->flCancelou = true; // a stale answer of an earlier dialog counts for nothing
        dialogs->onModal(QStringLiteral("TfrmCancelamentoCF"), [&](QDialog& d) {
            auto& f = static_cast<TfrmCancelamentoCF&>(d);
            EXPECT_EQ(f.idCupomFiscal, c.idCupomFiscal);
            EXPECT_EQ(f.idVenda, venda_);
            EXPECT_EQ(f.dsEmail, QStringLiteral("maria@exemplo.com"));
            Local->flCancelou = k.cancelou;
            return k.resultado;
        });
        EXPECT_EQ(IFiscalVenda::Servico().CancelaCupom(false, c), k.esperado);
    }
}

} // namespace
