// The CF-e import: a coupon file tied to the chosen sale, the cloud reached
// before the write, the user's shops only, money compared to the cent.
#include "CFeTest.h"
#include "fiscal/manager/ufrmImportarNota.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class ImportarNota : public CFeTest {
protected:
    static inline const QString Chave =
            QStringLiteral("23261211222333000181590001234560001239876543");

    void SetUp() override {
        CFeTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        ambiente("IVELO_EXTRACAFILE", TestCertificates::instance().caFile.toUtf8());
        logaCom({100000089});
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), loja}});
        exec(QStringLiteral("UPDATE tbgPessoa SET nmPessoa = 'MARIA DA SILVA' WHERE idPessoa = :p"),
             {{QStringLiteral("p"), cliente}});
        const int p = produto(QStringLiteral("1658"), QStringLiteral("ARMAÇÃO"),
                              QStringLiteral("90031100"));
        vendaCerta = venda(cliente);
        item(vendaCerta, p, 1, 400, 50); // 350.00
        vendaUmCentavo = venda(cliente);
        item(vendaUmCentavo, p, 1, 350.01); // 350.01
    }
    void TearDown() override {
        for (const auto& [nome, antes] : m_env) {
            if (antes)
                qputenv(nome.constData(), *antes);
            else
                qunsetenv(nome.constData());
        }
        CFeTest::TearDown();
    }
    void ambiente(const QByteArray& nome, const QByteArray& valor) {
        m_env.emplace_back(nome, qEnvironmentVariableIsSet(nome.constData())
                                         ? std::optional(qgetenv(nome.constData()))
                                         : std::nullopt);
        qputenv(nome.constData(), valor);
    }
    // The fixture coupon, its box number made the shop's id.
    QString arquivo(const char* fixture = "cfe_valido.xml", int caixa = -1) {
        QFile f(QDir(qEnvironmentVariable("IVELO_SOURCE_DIR"))
                        .filePath(QStringLiteral("tests/data/fiscal/") + QLatin1String(fixture)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray x = f.readAll();
        x.replace("<numeroCaixa>007<",
                  "<numeroCaixa>" + QByteArray::number(caixa < 0 ? loja : caixa) + "<");
        const QString caminho = pasta.filePath(QStringLiteral("cupom.xml"));
        QFile o(caminho);
        EXPECT_TRUE(o.open(QIODevice::WriteOnly | QIODevice::Truncate));
        o.write(x);
        return caminho;
    }
    void escolheVenda(TfrmImportarNota& f, int idVenda) {
        for (int i = 1; i < f.cmbDocFiscal->count(); ++i) {
            if (f.Docs[static_cast<size_t>(f.cmbDocFiscal->itemData(i).toInt() - 1)].idVenda ==
                idVenda) {
                f.cmbDocFiscal->setCurrentIndex(i);
                return;
            }
        }
        ADD_FAILURE() << "sale not listed";
    }
    int cupons() { return contaLinhas(QStringLiteral("fisCupomFiscal")); }

    QTemporaryDir pasta;
    int vendaCerta = 0;
    int vendaUmCentavo = 0;

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_env;
};

TEST_F(ImportarNota, CouponIsSentToTheCloudAndTiedToTheSale) {
    nuvem->route("POST", QStringLiteral("/ManagerAPIWeb/cfesat/importa"),
                 fakes::FakeResponse::text("OK"));
    TfrmImportarNota f;
    dialogs->input(arquivo());
    QTest::mouseClick(f.btnArquivo, Qt::LeftButton);
    ASSERT_TRUE(f.Cupom.has_value());
    EXPECT_EQ(Chave, f.edtArquivo->text());
    EXPECT_EQ(QStringLiteral("LOJA CENTRO"), f.edtLoja->text());
    EXPECT_EQ(TfrmImportarNota::TecnoSpeed, f.rgSistema->ItemIndex());
    EXPECT_TRUE(f.mmoResumo->toPlainText().contains(QStringLiteral("Valor CFe: 350.00")));
    EXPECT_EQ(QStringLiteral("MARIA DA SILVA"), f.cmbPessoa->currentText());

    escolheVenda(f, vendaCerta);
    f.chkEnviaArquivo->setChecked(true);
    dialogs->answer(mrOk, QStringLiteral("Cupom Enviado com sucesso!!"));
    QTest::mouseClick(f.btnEnviarCupom, Qt::LeftButton);
    dialogs->verifyConsumed();

    const fakes::HttpRequestRecord envio = nuvem->lastRequest();
    const auto campos = envio.formFields();
    ASSERT_EQ(3, campos.size());
    EXPECT_EQ(QStringLiteral("Grupo"), campos[0].first);
    EXPECT_EQ(QStringLiteral("GRUPO ZORVI"), campos[0].second);
    EXPECT_EQ(QStringLiteral("CNPJ"), campos[1].first);
    EXPECT_EQ(QStringLiteral("Arquivo"), campos[2].first);
    EXPECT_TRUE(campos[2].second.contains(Chave));
    EXPECT_TRUE(envio.header("Authorization").startsWith("Basic "));

    EXPECT_EQ(1, cupons());
    EXPECT_EQ(vendaCerta,
              scalar(QStringLiteral("SELECT idVenda FROM fisCupomFiscal WHERE chCupomFiscal = :k"),
                     {{QStringLiteral("k"), Chave}})
                      .toInt());
    EXPECT_EQ(QStringLiteral("000123"),
              scalar(QStringLiteral("SELECT cdCupomFiscal FROM fisCupomFiscal")).toString());
    EXPECT_EQ(1, scalar(QStringLiteral(
                                "SELECT COUNT(*) FROM fisEventoCupomFiscal WHERE idTipoEvento = 1"))
                         .toInt());
}

TEST_F(ImportarNota, TotalOneCentOffIsRefused) {
    TfrmImportarNota f;
    f.CarregaArquivo(arquivo());
    escolheVenda(f, vendaUmCentavo);
    dialogs->answer(
            mrOk,
            QStringLiteral(
                    "Valores Diferentes!\rValor Da Nota Diferente do Valor de Venda Escolhido"));
    QTest::mouseClick(f.btnEnviarCupom, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(0, cupons());
}

TEST_F(ImportarNota, FilesThatAreNotCouponsAreRefused) {
    struct Caso {
        const char* fixture;
        const char* mensagem;
    };
    const Caso casos[] = {{"nfe.xml", "Erro: Somente Notas De Emissão Pode Ser Usado!"},
                          {"lixo.xml", "Erro: Arquivo inválido!"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fixture);
        TfrmImportarNota f;
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        f.CarregaArquivo(arquivo(c.fixture));
        dialogs->verifyConsumed();
        EXPECT_FALSE(f.Cupom.has_value());
        EXPECT_TRUE(f.mmoResumo->toPlainText().isEmpty());
    }
}

TEST_F(ImportarNota, ShopOutsideTheUsersShopsIsNotFound) {
    const int outra = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (99, "
                                            "'LOJA ALHEIA') RETURNING idLoja"))
                              .toInt();
    TfrmImportarNota f;
    f.rgSistema->setItemIndex(TfrmImportarNota::TecnoSpeed);
    dialogs->answer(mrOk, QStringLiteral("Nenhuma Loja com esse código foi encontrada!"));
    f.CarregaArquivo(arquivo("cfe_valido.xml", outra));
    dialogs->verifyConsumed();
    EXPECT_EQ(0, f.idLoja);
    EXPECT_TRUE(f.edtLoja->text().isEmpty());
    EXPECT_EQ(TfrmImportarNota::Enotas, f.rgSistema->ItemIndex());
    EXPECT_FALSE(f.chkEnviaArquivo->isEnabled());
    EXPECT_FALSE(f.btnEnviarCupom->isEnabled());
}

TEST_F(ImportarNota, RefusalOfTheCloudWritesNothing) {
    nuvem->route("POST", QStringLiteral("/ManagerAPIWeb/cfesat/importa"),
                 fakes::FakeResponse::text("EXCEPTION,Erro,Falha: arquivo OK mas grupo inválido"));
    TfrmImportarNota f;
    f.CarregaArquivo(arquivo());
    escolheVenda(f, vendaCerta);
    f.chkEnviaArquivo->setChecked(true);
    dialogs->answer(mrOk, QStringLiteral("Não foi possível enviar, tente novamente"));
    QTest::mouseClick(f.btnEnviarCupom, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(0, cupons());
    EXPECT_FALSE(dialogs->shown(QStringLiteral("sucesso")));
}

TEST_F(ImportarNota, FailedWriteLeavesNoCouponAndNoSuccess) {
    // The key is already recorded on a coupon of another sale.
    const int outra = venda(cliente);
    exec(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, idVenda, "
                        "idStatusCupomFiscal) VALUES ('123', :k, :v, 1)"),
         {{QStringLiteral("k"), Chave}, {QStringLiteral("v"), outra}});
    TfrmImportarNota f;
    f.CarregaArquivo(arquivo());
    f.rgSistema->setItemIndex(TfrmImportarNota::TecnoSpeed);
    escolheVenda(f, vendaCerta);
    dialogs->answer(mrOk, QStringLiteral("O cupom não foi gravado"));
    QTest::mouseClick(f.btnEnviarCupom, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(1, cupons());
    EXPECT_EQ(0, contaLinhas(QStringLiteral("fisEventoCupomFiscal")));
    EXPECT_FALSE(dialogs->shown(QStringLiteral("sucesso")));
}

TEST_F(ImportarNota, CorrectingAnEventRewritesTheCouponOfTheChosenRow) {
    const int cupom = scalar(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, "
                                            "chCupomFiscal, idVenda, idStatusCupomFiscal) "
                                            "VALUES ('999', '1', :v, 1) RETURNING idCupomFiscal"),
                             {{QStringLiteral("v"), vendaCerta}})
                              .toInt();
    exec(QStringLiteral("INSERT INTO fisEventoCupomFiscal (idCupomFiscal, idTipoEvento, dsEvento, "
                        "dtEvento) VALUES (:c, 7, 'Cupom fiscal emitido com erro', :d)"),
         {{QStringLiteral("c"), cupom}, {QStringLiteral("d"), Agora}});
    TfrmImportarNota f;
    f.CarregaArquivo(arquivo());
    escolheVenda(f, vendaCerta);
    ASSERT_EQ(cupom,
              f.Docs[static_cast<size_t>(f.cmbDocFiscal->currentData().toInt() - 1)].idCupomFiscal);
    dialogs->answer(mrOk, QStringLiteral("Cupom Enviado com sucesso!!"));
    QTest::mouseClick(f.btnCorrigirEvento, Qt::LeftButton);
    dialogs->verifyConsumed();
    EXPECT_EQ(1, cupons());
    EXPECT_EQ(Chave,
              scalar(QStringLiteral(
                             "SELECT chCupomFiscal FROM fisCupomFiscal WHERE idCupomFiscal = :c"),
                     {{QStringLiteral("c"), cupom}})
                      .toString());
    EXPECT_EQ(0, nuvem->requestCount());
}
