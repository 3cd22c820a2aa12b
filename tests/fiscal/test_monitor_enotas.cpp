// The eNotas fiscal monitor against the fake gateway: what it lists, the
// DANFE by the gateway's own link, the XML files saved as the gateway sent
// them, the number-range void dialog and the actions that do not apply.
#include "EnotasTest.h"
#include "fiscal/monitor/ufrmInutilizaNumeracaoNFCe.h"
#include "fiscal/monitor/ufrmMonitoramentoFiscal_ENotas.h"
#include "platform/ui/NumericEdits.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using monitor::Icone;

class MonitorENotas : public EnotasTest {
protected:
    void SetUp() override {
        EnotasTest::SetUp();
        if (HasFatalFailure()) return;
        logaCom({});
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), idLoja}});
    }
    std::unique_ptr<TfrmMonitoramentoFiscal_ENotas> abre(int tipo) {
        auto f = std::make_unique<TfrmMonitoramentoFiscal_ENotas>();
        f->Config = config();
        f->AbreNavegador = [this](const QString& u) { abertos << u; };
        f->show();
        f->cmbDocFiscal->setCurrentIndex(tipo);
        f->MontaLoja(31);
        f->Buscar();
        return f;
    }
    int venda(double valor) {
        const int v = criaVenda(++vendas);
        linha(v, QStringLiteral("REF%1").arg(vendas), QStringLiteral("ARMAÇÃO"), 1, valor, 0,
              QStringLiteral("90031100"));
        return v;
    }
    int cupomENotas(int idVenda, const QString& numero, const QVariant& idNota,
                    const QList<int>& eventos) {
        const bool cancelado = eventos.contains(2);
        const int c =
                scalar(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, "
                                      "idVenda, idStatusCupomFiscal, flCancelado, "
                                      "dsIDNota) VALUES (:n, :k, :v, :s, :c, :id) RETURNING "
                                      "idCupomFiscal"),
                       {{QStringLiteral("n"), numero},
                        {QStringLiteral("k"), fakes::FakeENotas::chaveNFCe(numero.toInt())},
                        {QStringLiteral("v"), idVenda},
                        {QStringLiteral("s"), cancelado ? 2 : 1},
                        {QStringLiteral("c"), cancelado ? 1 : 0},
                        {QStringLiteral("id"), idNota}})
                        .toInt();
        for (int t : eventos)
            exec(QStringLiteral("INSERT INTO fisEventoCupomFiscal (idCupomFiscal, idTipoEvento, "
                                "dtEvento) VALUES (:c, :t, :d)"),
                 {{QStringLiteral("c"), c},
                  {QStringLiteral("t"), t},
                  {QStringLiteral("d"), QDateTime(QDate(2026, 12, 16), QTime(14, t))}});
        return c;
    }
    int nfceENotas(int idVenda, const QString& numero, int situacao, const QVariant& idNota) {
        return scalar(QStringLiteral("INSERT INTO fisNotaFiscalConsumidor (cdNFC, chNFC, idVenda, "
                                     "idSituacao, dsIDNota, cdSerie, idCFOP, idLoja, "
                                     "dtEmissao) VALUES (:n, :k, :v, :s, :id, '1', 261, :l, :d) "
                                     "RETURNING idNFC"),
                      {{QStringLiteral("n"), numero},
                       {QStringLiteral("k"), fakes::FakeENotas::chaveNFCe(numero.toInt())},
                       {QStringLiteral("v"), idVenda},
                       {QStringLiteral("s"), situacao},
                       {QStringLiteral("id"), idNota},
                       {QStringLiteral("l"), idLoja},
                       {QStringLiteral("d"), QDateTime(QDate(2026, 12, 16), QTime(14, 0))}})
                .toInt();
    }
    static void selecionaTodos(TfrmMonitoramentoFiscal_ENotas& f) {
        for (int i = 0; i < f.lsvRegistros->topLevelItemCount(); ++i)
            f.lsvRegistros->topLevelItem(i)->setSelected(true);
        f.lsvRegistros->setCurrentItem(f.lsvRegistros->topLevelItem(0), 0,
                                       QItemSelectionModel::Current);
    }
    QStringList abertos;
    int vendas = 500;
};

TEST_F(MonitorENotas, SoDocumentosDoGatewayDaLojaDoUsuario) {
    cupomENotas(venda(120), QStringLiteral("15"), QStringLiteral("CFe-1"), {1, 2});
    cupomENotas(venda(80), QStringLiteral("16"), QStringLiteral("CFe-2"), {1});
    cupomENotas(venda(50), QStringLiteral("17"), QVariant(), {1}); // the manager route's
    auto f = abre(0);
    ASSERT_EQ(f->lsvRegistros->topLevelItemCount(), 3);
    EXPECT_EQ(f->lsvRegistros->topLevelItem(0)->text(monitor::cIdNota), QStringLiteral("CFe-1"));
    EXPECT_EQ(f->lblAutorizados->text(), QStringLiteral("Autorizados: 2  "));
    EXPECT_EQ(f->lblCancelados->text(), QStringLiteral("Cancelados: 1  "));
    EXPECT_EQ(f->Total(), Currency::fromInt(80));
    EXPECT_FALSE(f->tbtInutilizar->isVisible());
    // Coupons of this route are recorded only once authorised: nothing to remove.
    EXPECT_FALSE(f->ToolButton5->isEnabled());
    EXPECT_FALSE(f->ToolButton5->toolTip().isEmpty());

    f->lsvRegistros->setCurrentItem(f->lsvRegistros->topLevelItem(2));
    f->CopiarIDdaNota1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("CFe-2"));

    f->cmbDocFiscal->setCurrentIndex(1);
    EXPECT_EQ(f->lsvRegistros->topLevelItemCount(), 0);
    QApplication::processEvents(); // the tool bar lays its widgets out on the next pass
    EXPECT_TRUE(f->tbtInutilizar->isVisible());
}

TEST_F(MonitorENotas, DanfePeloLinkDoProprioGateway) {
    gateway.registra(QStringLiteral("NFCe-7"), QStringLiteral("Autorizada"));
    nfceENotas(venda(99), QStringLiteral("7"), 1, QStringLiteral("NFCe-7"));
    auto f = abre(1);
    ASSERT_EQ(f->lsvRegistros->topLevelItemCount(), 1);
    dialogs->answer(mrOk, QStringLiteral("Selecione um ou mais itens na lista."));
    f->tbDanfeClick();
    selecionaTodos(*f);
    f->tbDanfeClick();
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos.first(), gateway.servidor().url(QStringLiteral("/danfe/NFCe-7.pdf")));
}

TEST_F(MonitorENotas, XmlGravadoComoOGatewayEnviou) {
    // Two notes the gateway holds; the id of a third was cleared after the search.
    gateway.registra(QStringLiteral("NFCe-21"), QStringLiteral("Autorizada"));
    gateway.registra(QStringLiteral("NFCe-22"), QStringLiteral("Autorizada"));
    nfceENotas(venda(10), QStringLiteral("21"), 1, QStringLiteral("NFCe-21"));
    nfceENotas(venda(10), QStringLiteral("22"), 1, QStringLiteral("NFCe-22"));
    const int limpa = nfceENotas(venda(10), QStringLiteral("23"), 1, QStringLiteral("NFCe-23"));
    auto f = abre(1);
    exec(QStringLiteral("UPDATE fisNotaFiscalConsumidor SET dsIDNota = NULL WHERE idNFC = :n"),
         {{QStringLiteral("n"), limpa}});
    selecionaTodos(*f);
    QTemporaryDir pasta;
    dialogs->input(pasta.path());
    dialogs->answer(mrOk, QStringLiteral("O cupom fiscal de nº 23 não foi emitido pelo eNotas."));
    dialogs->answer(mrOk, QStringLiteral("2 arquivos foram baixados com sucesso!"));
    f->ToolButton2Click();
    QFile x(QDir(pasta.path()).filePath(QStringLiteral("21.xml")));
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    const QByteArray conteudo = x.readAll();
    EXPECT_TRUE(conteudo.contains(QStringLiteral("ÓTICA AÇAÍ").toUtf8())) << conteudo.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("22.xml"))));
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("23.xml"))));

    dialogs->input(std::nullopt);
    dialogs->answer(mrOk, QStringLiteral("É necessário definir uma pasta."));
    f->ToolButton2Click();
}

TEST_F(MonitorENotas, XmlDoCupomBaixadoPeloLinkDoGateway) {
    gateway.registra(QStringLiteral("CFe-31"), QStringLiteral("Autorizada"));
    gateway.servidor().route(
            "GET", QStringLiteral("/xml/CFe-31.xml"),
            fakes::FakeResponse::withStatus(200, QStringLiteral("<CFe>JOÃO</CFe>").toUtf8()));
    cupomENotas(venda(10), QStringLiteral("31"), QStringLiteral("CFe-31"), {1});
    auto f = abre(0);
    selecionaTodos(*f);
    QTemporaryDir pasta;
    qputenv("IVELO_EXTRACAFILE", fakes::FakeENotas::arquivoCA().toUtf8());
    dialogs->answer(mrOk, QStringLiteral("O arquivo \"31.xml\" foi baixado com sucesso!"));
    EXPECT_EQ(f->BaixarXML(pasta.path()), 1);
    qunsetenv("IVELO_EXTRACAFILE");
    QFile x(QDir(pasta.path()).filePath(QStringLiteral("31.xml")));
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    EXPECT_EQ(x.readAll(), QStringLiteral("<CFe>JOÃO</CFe>").toUtf8());
}

TEST_F(MonitorENotas, FaixaDeInutilizacaoConferida) {
    struct Caso {
        const char* nome;
        int inicial, final;
        const char* justificativa;
        const char* mensagem;
    };
    const Caso casos[] = {
            {"sem inicial", 0, 5, "numeração pulada", "Digite o número inicial"},
            {"sem final", 5, 0, "numeração pulada", "Digite o número final"},
            {"final antes do inicial", 9, 5, "numeração pulada",
             "O número final deve ser maior ou igual ao número inicial"},
            {"sem justificativa", 5, 9, "  ", "Digite a justificativa"},
            {"faixa certa", 5, 9, "numeração pulada", nullptr},
    };
    for (const Caso& c : casos) {
        TfrmInutilizaNumeracaoNFCe d;
        d.edtNumeroInicial->setValor(c.inicial);
        d.edtNumeroFinal->setValor(c.final);
        d.edtJustificativa->setText(QString::fromUtf8(c.justificativa));
        if (c.mensagem) dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        d.btnInutilizarClick();
        EXPECT_EQ(d.result() == mrOk, c.mensagem == nullptr) << c.nome;
    }
}

TEST_F(MonitorENotas, InutilizacaoEnviadaAoGateway) {
    auto f = abre(1);
    dialogs->onModal(QStringLiteral("frmInutilizaNumeracaoNFCe"), [](QDialog& d) {
        auto& dlg = static_cast<TfrmInutilizaNumeracaoNFCe&>(d);
        dlg.edtNumeroInicial->setValor(40);
        dlg.edtNumeroFinal->setValor(42);
        dlg.edtJustificativa->setText(QStringLiteral("Numeração pulada por falha"));
        dlg.btnInutilizarClick();
        return dlg.result();
    });
    dialogs->answer(mrOk, QStringLiteral("Inutilização realizada com sucesso!"));
    f->tbtInutilizarClick();
    const auto pedido = gateway.servidor().lastRequest();
    EXPECT_EQ(pedido.path, gateway.caminho(QStringLiteral("/nfc-e/inutilizacao")));
    EXPECT_EQ(pedido.json().object().value(QStringLiteral("numeroInicial")).toString(),
              QStringLiteral("40"));
    EXPECT_EQ(pedido.json().object().value(QStringLiteral("numeroFinal")).toString(),
              QStringLiteral("42"));
    EXPECT_TRUE(pedido.json()
                        .object()
                        .value(QStringLiteral("id"))
                        .toString()
                        .startsWith(QStringLiteral("Inut-")));
    EXPECT_EQ(f->tbtInutilizar->text(), QStringLiteral("Inutilizar"));
}
