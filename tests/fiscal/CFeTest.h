#pragma once
// A sale of a fiscal-manager shop on the test database, and a fake local
// agent (and cloud) the coupon client is pointed at.
#include "IveloTest.h"
#include "core/Segredo.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/TestCertificates.h"
#include "fiscal/manager/CFe.h"

#include <memory>

class CFeTest : public IveloTest {
protected:
    static inline const QDateTime Agora{QDate(2026, 3, 10), QTime(10, 0)};

    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        setClock(Agora);
        qputenv("IVELO_IBPTTABLESOURCE", "IBPT/tabela local");
        Local->nmLogin = QStringLiteral("caixa1");
        ASSERT_TRUE(TestCertificates::instance().ok())
                << TestCertificates::instance().error.toStdString();
        nuvem = std::make_unique<fakes::FakeHttpServer>(TestCertificates::instance());
        ASSERT_TRUE(agente.listening() && nuvem->listening());

        const int cidade = scalar(QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado) "
                                                 "VALUES ('Campinas', 35) RETURNING idCidade"))
                                   .toInt();
        const int bairro = scalar(QStringLiteral("INSERT INTO tbgBairro (idCidade, nmBairro) "
                                                 "VALUES (:c, 'Centro') RETURNING idBairro"),
                                  {{QStringLiteral("c"), cidade}})
                                   .toInt();
        rua = scalar(QStringLiteral("INSERT INTO tbgLogradouro (idBairro, nmLogradouro, cdCEP) "
                                    "VALUES (:b, 'Rua das Flores', '13010000') "
                                    "RETURNING idLogradouro"),
                     {{QStringLiteral("b"), bairro}})
                      .toInt();
        exec(QStringLiteral("UPDATE tbgEstado SET aliqICMS = 18 WHERE idEstado = 35"));

        // The shop, its company parameters (group, sealed password and token)
        // and the software house of the properties.
        const int pjLoja =
                pessoaJuridica(QStringLiteral("ÓTICA CENTRO"), QStringLiteral("ÓTICA CENTRO LTDA"),
                               QStringLiteral("61099008000141"));
        exec(QStringLiteral("UPDATE tbgPessoa SET idLogradouro = :r, nnEndereco = '10' WHERE "
                            "idPessoa = :p"),
             {{QStringLiteral("r"), rua}, {QStringLiteral("p"), pjLoja}});
        exec(QStringLiteral("UPDATE tbgPessoaJuridica SET cdIE = '111111111', cdIM = '123123' "
                            "WHERE idPessoa = :p"),
             {{QStringLiteral("p"), pjLoja}});
        loja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica, "
                                     "SignAC, VersaoDados) "
                                     "VALUES (7, 'LOJA CENTRO', :p, 'ASSINATURA-AC', '0.08') "
                                     "RETURNING idLoja"),
                      {{QStringLiteral("p"), pjLoja}})
                       .toInt();
        const int matriz =
                pessoaJuridica(QStringLiteral("MATRIZ"), QStringLiteral("ÓTICAS MATRIZ SA"),
                               QStringLiteral("11444777000161"));
        const int parametros =
                scalar(QStringLiteral(
                               "INSERT INTO tbgParametrosEmpresa (idPessoaJuridica, TokenIBPT, "
                               "nmGrupo, dsSenha) "
                               "VALUES (:m, :t, 'GRUPO ZORVI', :s) RETURNING idParametrosEmpresa"),
                       {{QStringLiteral("m"), matriz},
                        {QStringLiteral("t"), Segredo::Fecha(QStringLiteral("token-ibpt"))},
                        {QStringLiteral("s"), Segredo::Fecha(SenhaLoja)}})
                        .toInt();
        exec(QStringLiteral("INSERT INTO tbgParametrosEmpresaLoja (idLoja, idParametroEmpresa) "
                            "VALUES (:l, :p)"),
             {{QStringLiteral("l"), loja}, {QStringLiteral("p"), parametros}});
        const int softwareHouse =
                pessoaJuridica(QStringLiteral("SOFTWARE HOUSE"), QStringLiteral("SISTEMAS LTDA"),
                               QStringLiteral("11222333000181"));
        exec(QStringLiteral("INSERT INTO tbgPropriedades (rtNeverStop, nnPortaNS, rtManagerSaaS, "
                            "nnPortaMS, idSoftwareHouse) "
                            "VALUES ('127.0.0.1', :pa, 'https://127.0.0.1', :pn, :s)"),
             {{QStringLiteral("pa"), agente.port()},
              {QStringLiteral("pn"), nuvem->port()},
              {QStringLiteral("s"), softwareHouse}});

        // CSOSN 102 for persons, 900 for companies on the sale CFOP.
        exec(QStringLiteral(
                "UPDATE fisCFOP SET idCSOSNPF = 2, idCSOSNPJ = 10 WHERE cdCFOP = '5102'"));
        exec(QStringLiteral("INSERT INTO dbIBPT.TabelaIBPT (codigo, idEstado, vigenciainicio, "
                            "vigenciafim, nacionalfederal, estadual, municipal) "
                            "VALUES ('90031100', 35, :i, :f, 10, 5.5, 0)"),
             {{QStringLiteral("i"), QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
              {QStringLiteral("f"), QDateTime(QDate(2026, 7, 1), QTime(0, 0))}});

        cliente = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, "
                                        "idLogradouro, nnEndereco, dsComplemento) "
                                        "VALUES ('Maria das Dores', 1, :r, '45', 'apto 3') "
                                        "RETURNING idPessoa"),
                         {{QStringLiteral("r"), rua}})
                          .toInt();
        exec(QStringLiteral(
                     "INSERT INTO tbgPessoaFisica (idPessoa, cdCPF) VALUES (:p, '12345678909')"),
             {{QStringLiteral("p"), cliente}});
    }

    void TearDown() override {
        qunsetenv("IVELO_IBPTTABLESOURCE");
        IveloTest::TearDown();
    }

    static inline const QString SenhaLoja = QStringLiteral("s3nh@ da loja");

    int pessoaJuridica(const QString& fantasia, const QString& razao, const QString& cnpj) {
        const int id = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) "
                                             "VALUES (:n, 0) RETURNING idPessoa"),
                              {{QStringLiteral("n"), fantasia}})
                               .toInt();
        exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial) "
                            "VALUES (:p, :c, :r)"),
             {{QStringLiteral("p"), id},
              {QStringLiteral("c"), cnpj},
              {QStringLiteral("r"), razao}});
        return id;
    }

    int venda(int idPessoa, bool fisica = true) {
        return scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, flPessoaFisica, dtVenda, "
                                     "idPessoa, idLoja, idStatusFinanceiro) "
                                     "VALUES (nextval('sq_cdvenda'), :f, :d, :p, :l, 1) RETURNING "
                                     "idVenda"),
                      {{QStringLiteral("f"), fisica ? 1 : 0},
                       {QStringLiteral("d"), Agora},
                       {QStringLiteral("p"), idPessoa > 0 ? QVariant(idPessoa) : QVariant()},
                       {QStringLiteral("l"), loja}})
                .toInt();
    }

    int produto(const QString& codigo, const QString& descricao, const QString& ncm) {
        const int p =
                scalar(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, "
                                      "sgUnidade, NCM, idOrigemMercadoria, vlVenda) "
                                      "VALUES (:c, :d, :r, 'UN', :n, 1, 100) RETURNING idProduto"),
                       {{QStringLiteral("c"),
                         codigo + QLatin1Char('.') + QString::number(++produtos)},
                        {QStringLiteral("d"), descricao},
                        {QStringLiteral("r"), QStringLiteral("REF-") + codigo},
                        {QStringLiteral("n"), ncm}})
                        .toInt();
        return scalar(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual) "
                                     "VALUES (:p, :l, 10) RETURNING idProdutoLoja"),
                      {{QStringLiteral("p"), p}, {QStringLiteral("l"), loja}})
                .toInt();
    }

    void item(int idVenda, int produtoLoja, int quantidade, double valor, double desconto = 0) {
        exec(QStringLiteral("INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, "
                            "vlVenda, vlDesconto) VALUES (:v, :p, :q, :u, :d)"),
             {{QStringLiteral("v"), idVenda},
              {QStringLiteral("p"), produtoLoja},
              {QStringLiteral("q"), quantidade},
              {QStringLiteral("u"), valor},
              {QStringLiteral("d"), desconto}});
    }

    // A payment line of a method of the given fiscal payment type; with a
    // network code the line is on a card terminal of that network.
    void pagamento(int idVenda, int idTipoForma, int parcelas, double parcela,
                   const QString& rede = {}) {
        const int forma =
                scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                      "idTipoVenda, idTipoForma) "
                                      "VALUES ('FORMA', 1, :t) RETURNING idFormaPagamento"),
                       {{QStringLiteral("t"), idTipoForma}})
                        .toInt();
        QVariant maquineta;
        if (!rede.isEmpty()) {
            const int r = scalar(QStringLiteral("INSERT INTO finRede (cdRede, nmRede) VALUES (:c, "
                                                "'REDE') RETURNING idRede"),
                                 {{QStringLiteral("c"), rede}})
                                  .toInt();
            maquineta =
                    scalar(QStringLiteral("INSERT INTO finMaquineta (cdMaquineta, idLoja, idRede) "
                                          "VALUES ('M1', :l, :r) RETURNING idMaquineta"),
                           {{QStringLiteral("l"), loja}, {QStringLiteral("r"), r}});
        }
        exec(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, "
                            "qtParcela, vlParcela, idMaquineta) "
                            "VALUES (:v, :f, :q, :p, :m)"),
             {{QStringLiteral("v"), idVenda},
              {QStringLiteral("f"), forma},
              {QStringLiteral("q"), parcelas},
              {QStringLiteral("p"), parcela},
              {QStringLiteral("m"), maquineta}});
    }

    // A CF-e access key (44 digits) whose coupon number is `numero`.
    static QString chave(int numero) {
        return QStringLiteral("35260361099008000141") + QStringLiteral("59") +
               QStringLiteral("000000001") +
               QString::number(numero).rightJustified(6, QLatin1Char('0')) +
               QStringLiteral("1234567");
    }

    // The module status: 21 "|" fields, the last coupon's key the 21st.
    static QByteArray status(bool responde, bool conectado, const QString& ultimaChave = {}) {
        QStringList c;
        c << QStringLiteral("123456") << QStringLiteral("10000")
          << (responde ? QStringLiteral("Resposta com Sucesso.")
                       : QStringLiteral("Erro na comunicação"));
        while (c.size() < 7) c << QStringLiteral("x");
        c << (conectado ? QStringLiteral("CONECTADO") : QStringLiteral("NAO_CONECTADO"));
        while (c.size() < 20) c << QStringLiteral("y");
        c << ultimaChave << QStringLiteral("fim");
        return c.join(QLatin1Char('|')).toUtf8();
    }

    void rota(const QByteArray& metodo, const QString& operacao, const QByteArray& corpo) {
        agente.route(metodo, QStringLiteral("/ManagerAPIWeb/") + operacao,
                     fakes::FakeResponse::text(corpo));
    }

    manager::Servicos servicos(int tempoMs = 10000,
                               int segundosSonda = manager::SegundosSondaPadrao) const {
        net::Options o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = tempoMs;
        net::Options n = o;
        n.extraCaFile = TestCertificates::instance().caFile;
        return manager::Servicos(manager::LeEnderecos(*DM->ADOConnection1), o, n, segundosSonda);
    }

    std::unique_ptr<manager::TCFe> cliente_cfe(int qtItens = -1, int tempoMs = 10000) {
        auto cf = std::make_unique<manager::TCFe>(DM->ADOConnection1, servicos(tempoMs));
        cf->EsperaMemoriaMs = 0;
        cf->qtItensEsperada = qtItens;
        return cf;
    }

    // Coupons of a sale, as "number|key|status|cancelled".
    QStringList cupons(int idVenda) {
        QStringList l;
        db::Params p;
        p.ParamByName(QStringLiteral("v")).Value = idVenda;
        const auto r = conn().execute(
                QStringLiteral("SELECT cdCupomFiscal, chCupomFiscal, idStatusCupomFiscal, "
                               "flCancelado FROM fisCupomFiscal "
                               "WHERE idVenda = :v ORDER BY idCupomFiscal"),
                p);
        for (int i = 0; i < r.rowCount(); ++i)
            l << QStringLiteral("%1|%2|%3|%4")
                            .arg(r.cell(i, 0).toString(), r.cell(i, 1).toString(),
                                 r.cell(i, 2).toString(), r.cell(i, 3).toString());
        return l;
    }

    // Events of a coupon, as "type|text|user".
    QStringList eventosCupom(int idCupom) {
        QStringList l;
        db::Params p;
        p.ParamByName(QStringLiteral("c")).Value = idCupom;
        const auto r =
                conn().execute(QStringLiteral("SELECT idTipoEvento, dsEvento, idUsuario FROM "
                                              "fisEventoCupomFiscal WHERE idCupomFiscal = :c "
                                              "ORDER BY idEventoCupomFiscal"),
                               p);
        for (int i = 0; i < r.rowCount(); ++i)
            l << QStringLiteral("%1|%2|%3")
                            .arg(r.cell(i, 0).toString(), r.cell(i, 1).toString(),
                                 r.cell(i, 2).toString());
        return l;
    }

    int cupomEmitido(int idVenda, int numero, const QDateTime& emissao = Agora) {
        const int id =
                scalar(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, "
                                      "idVenda, idStatusCupomFiscal, flCancelado, "
                                      "dtRegistro, dtEmissao) VALUES (:n, :k, :v, 1, 0, :d, :d2) "
                                      "RETURNING idCupomFiscal"),
                       {{QStringLiteral("n"), QString::number(numero)},
                        {QStringLiteral("k"), chave(numero)},
                        {QStringLiteral("v"), idVenda},
                        {QStringLiteral("d"), emissao},
                        {QStringLiteral("d2"), emissao}})
                        .toInt();
        exec(QStringLiteral("INSERT INTO fisEventoCupomFiscal (idCupomFiscal, idTipoEvento, "
                            "dsEvento, dtEvento) VALUES (:c, 1, 'Cupom fiscal emitido', :d)"),
             {{QStringLiteral("c"), id}, {QStringLiteral("d"), emissao}});
        return id;
    }

    fakes::FakeHttpServer agente;
    std::unique_ptr<fakes::FakeHttpServer> nuvem;
    int rua = 0, loja = 0, cliente = 0, produtos = 0;
};
