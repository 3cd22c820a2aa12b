#pragma once
// A sale of a fiscal-manager shop ready for an NFC-e: the shop's and the
// customer's municipality codes, the sale CFOP's tax codes, the developer of
// the software house, two items and two payment lines; and the fake cloud's
// replies in the manager's text format.
#include "CFeTest.h"
#include "fiscal/NFCeVenda.h"
#include "fiscal/manager/NFCe.h"

class NFCeManagerTest : public CFeTest {
protected:
    static inline const QString Chave =
            QStringLiteral("35260361099008000141650010000000011000000010");

    void SetUp() override {
        CFeTest::SetUp();
        if (HasFatalFailure()) return;
        dialogs->allowUnscriptedMessages = true;
        qunsetenv("IVELO_FISCALMANAGERNFCEENVIRONMENT");
        qputenv("IVELO_SOFTWAREHOUSECONTACTPHONE", "1932320000");
        Local->Sistema = QStringLiteral("IVELO");
        Local->Versao = QStringLiteral("2.1.0.7");
        exec(QStringLiteral("UPDATE tbgCidade SET cdCidade = 3509502 WHERE nmCidade = 'Campinas'"));
        const int pjLoja =
                scalar(QStringLiteral("SELECT idPessoaJuridica FROM tbgLoja WHERE idLoja = :l"),
                       {{QStringLiteral("l"), loja}})
                        .toInt();
        exec(QStringLiteral(
                     "UPDATE tbgPessoa SET cdTelefoneFixo = '1932325555' WHERE idPessoa = :p"),
             {{QStringLiteral("p"), pjLoja}});
        exec(QStringLiteral("UPDATE tbgPessoaJuridica SET idCRT = 1 WHERE idPessoa = :p"),
             {{QStringLiteral("p"), pjLoja}});
        const int dev = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, "
                                              "dsEmail) VALUES ('Ana Programadora', 1, "
                                              "'ana@sistemas.example') RETURNING idPessoa"))
                                .toInt();
        exec(QStringLiteral("UPDATE tbgPropriedades SET idDesenvolvedor = :d"),
             {{QStringLiteral("d"), dev}});
        exec(QStringLiteral("UPDATE fisCFOP SET idCSOSNPF = 2, idCSOSNPJ = 3, idCSTPIS = 10, "
                            "idCSTCOFINS = 10 WHERE idCFOP = :c"),
             {{QStringLiteral("c"), fiscal::CFOPNFCe}});
        exec(QStringLiteral("UPDATE tbgPessoa SET dsEmail = 'maria@example.com', cdTelefoneFixo = "
                            "'1933334444' WHERE idPessoa = :p"),
             {{QStringLiteral("p"), cliente}});

        idVenda = venda(cliente);
        item(idVenda,
             produto(QStringLiteral("1001"), QStringLiteral("Armação acetato"),
                     QStringLiteral("90031100")),
             2, 150, 10.5);
        item(idVenda,
             produto(QStringLiteral("2002"), QStringLiteral("Lente \"multifocal\"\tpremium"),
                     QStringLiteral("90015000")),
             1, 480.9);
        pagamentoNFCe(idVenda, 1, 1, 1, 100);
        pagamentoNFCe(idVenda, 2, 3, 3, 223.4667, 2);
    }

    void TearDown() override {
        qunsetenv("IVELO_SOFTWAREHOUSECONTACTPHONE");
        qunsetenv("IVELO_FISCALMANAGERNFCEENVIRONMENT");
        CFeTest::TearDown();
    }

    // A payment line of a method of the given sale type and fiscal payment
    // type, with a card brand when given.
    void pagamentoNFCe(int venda, int tipoVenda, int tipoForma, int parcelas, double parcela,
                       int bandeira = 0, const QString& descricao = QStringLiteral("FORMA")) {
        const int forma =
                scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                      "idTipoVenda, idTipoForma, idBandeira) "
                                      "VALUES (:d, :tv, :t, :b) RETURNING idFormaPagamento"),
                       {{QStringLiteral("d"), descricao},
                        {QStringLiteral("tv"), tipoVenda},
                        {QStringLiteral("t"), tipoForma},
                        {QStringLiteral("b"), bandeira > 0 ? QVariant(bandeira) : QVariant()}})
                        .toInt();
        exec(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, "
                            "qtParcela, vlParcela) VALUES (:v, :f, :q, :p)"),
             {{QStringLiteral("v"), venda},
              {QStringLiteral("f"), forma},
              {QStringLiteral("q"), parcelas},
              {QStringLiteral("p"), parcela}});
    }

    // A new pending NFC-e row of the sale (numbered by the database).
    int geraNFCe() {
        EXPECT_TRUE(fiscal::GeraNFCe(idVenda, loja));
        return scalar(QStringLiteral(
                              "SELECT MAX(idNFC) FROM fisNotaFiscalConsumidor WHERE idVenda = :v"),
                      {{QStringLiteral("v"), idVenda}})
                .toInt();
    }

    std::unique_ptr<manager::TNFCe> cliente_nfce(int idNFC, int tempoMs = 10000) {
        auto n = std::make_unique<manager::TNFCe>(DM->ADOConnection1, servicos(tempoMs));
        n->idVenda = idVenda;
        n->idNFC = idNFC;
        n->ConsultaIBPT = [](const ibpt::ProdutoIBPT&) -> ibpt::TImpIBPT {
            throw ibpt::ErroIBPT();
        };
        n->AbreNavegador = [this](const QString& u) { abertos << u; };
        return n;
    }

    QVariant campo(int idNFC, const QString& coluna) {
        return scalar(QStringLiteral("SELECT ") + coluna +
                              QStringLiteral(" FROM fisNotaFiscalConsumidor WHERE idNFC = :n"),
                      {{QStringLiteral("n"), idNFC}});
    }

    void rotaNuvem(const QByteArray& metodo, const QString& operacao, const QByteArray& corpo) {
        nuvem->route(metodo, QStringLiteral("/ManagerAPIWeb/") + operacao,
                     fakes::FakeResponse::text(corpo));
    }
    // The consultation's line: the ten fields in the manager's order.
    static QByteArray consulta(const QString& chave, const QString& situacao, const QString& motivo,
                               const QString& numero = QStringLiteral("1"),
                               const QString& dtCancelamento = {}) {
        return QStringLiteral("77,%1,%2,%3,1,%4,1,10/03/2026 10:00:05,10/03/2026 10:00:00,%5")
                .arg(chave, situacao, motivo, numero, dtCancelamento)
                .toUtf8();
    }
    // The requests the cloud got for an operation.
    QList<fakes::HttpRequestRecord> pedidos(const QString& operacao) const {
        QList<fakes::HttpRequestRecord> r;
        for (const auto& p : nuvem->requests())
            if (p.path == QStringLiteral("/ManagerAPIWeb/") + operacao) r << p;
        return r;
    }
    static QString campoForm(const fakes::HttpRequestRecord& r, const QString& nome) {
        for (const auto& c : r.formFields())
            if (c.first == nome) return c.second;
        return QStringLiteral("<ausente>");
    }

    int idVenda = 0;
    QStringList abertos;
};
