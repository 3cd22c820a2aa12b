#include "EnotasTest.h"

void EnotasTest::SetUp() {
    IveloTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(gateway.servidor().listening()) << gateway.servidor().error().toStdString();
    exec(QStringLiteral("UPDATE tbgEstado SET aliqICMS = 18 WHERE idEstado = 35"));
    const int cidade = scalar(QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado) VALUES "
                                             "('São Paulo', 35) RETURNING idCidade"))
                               .toInt();
    const int bairro = scalar(QStringLiteral("INSERT INTO tbgBairro (nmBairro, idCidade) VALUES "
                                             "('Consolação', :c) RETURNING idBairro"),
                              {{QStringLiteral("c"), cidade}})
                               .toInt();
    const int rua = scalar(QStringLiteral("INSERT INTO tbgLogradouro (nmLogradouro, idBairro, "
                                          "cdCEP) VALUES ('Rua Augusta', :b, '01305000') "
                                          "RETURNING idLogradouro"),
                           {{QStringLiteral("b"), bairro}})
                            .toInt();
    const int empresa =
            scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, idLogradouro, "
                                  "nnEndereco) "
                                  "VALUES ('ÓTICA CENTRO', 0, :r, '100') RETURNING idPessoa"),
                   {{QStringLiteral("r"), rua}})
                    .toInt();
    exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial) VALUES "
                        "(:p, '11222333000181', 'ÓTICA CENTRO LTDA')"),
         {{QStringLiteral("p"), empresa}});
    idLoja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica, "
                                   "flENotas, dsIdEmpresaENotas) "
                                   "VALUES (31, 'LOJA CENTRO', :p, 1, :e) RETURNING idLoja"),
                    {{QStringLiteral("p"), empresa}, {QStringLiteral("e"), gateway.empresaId()}})
                     .toInt();
    idCliente = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, "
                                      "idLogradouro, nnEndereco, dsComplemento, "
                                      "cdTelefoneFixo, dsEmail) VALUES ('Joana Conceição', 1, :r, "
                                      "'12', 'apto 3', '1133334444', "
                                      "'joana@example.com') RETURNING idPessoa"),
                       {{QStringLiteral("r"), rua}})
                        .toInt();
    exec(QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa, cdCPF) VALUES (:p, '52998224725')"),
         {{QStringLiteral("p"), idCliente}});
    // The shop sale's CFOP with its tax codes: CSOSN 102, PIS and COFINS 49.
    exec(QStringLiteral("UPDATE fisCFOP SET idCSOSNPF = 2, idCSOSNPJ = 2, idCSTPIS = 10, "
                        "idCSTCOFINS = 10 WHERE idCFOP = 261"));
    formaDinheiro =
            scalar(QStringLiteral(
                           "INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda, "
                           "idTipoForma, dsFormaPagamentoNFCeENotas) "
                           "VALUES ('DINHEIRO', 1, 1, 'Dinheiro') RETURNING idFormaPagamento"))
                    .toInt();
    formaCredito = scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                         "idTipoVenda, idTipoForma, dsFormaPagamentoNFCeENotas) "
                                         "VALUES ('CARTÃO CRÉDITO', 2, 3, 'CartaoDeCredito') "
                                         "RETURNING idFormaPagamento"))
                           .toInt();
    formaOutros =
            scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda, "
                                  "idTipoForma) "
                                  "VALUES ('CRÉDITO DA CASA', 3, 6) RETURNING idFormaPagamento"))
                    .toInt();
    const int rede = scalar(QStringLiteral("INSERT INTO finRede (cdRede, nmRede) VALUES ('004', "
                                           "'REDE') RETURNING idRede"))
                             .toInt();
    maquineta = scalar(QStringLiteral("INSERT INTO finMaquineta (cdMaquineta, idLoja, idRede) "
                                      "VALUES ('POS1', :l, :r) RETURNING idMaquineta"),
                       {{QStringLiteral("l"), idLoja}, {QStringLiteral("r"), rede}})
                        .toInt();
}

enotas::Configuracao EnotasTest::config() const {
    enotas::Configuracao c;
    c.endereco = gateway.endereco();
    c.credencial = fakes::FakeENotas::credencial();
    c.opcoes.extraCaFile = fakes::FakeENotas::arquivoCA();
    c.opcoes.allowPlainHttp = false;
    c.opcoes.timeoutMs = 20000;
    return c;
}

int EnotasTest::criaVenda(int cdVenda) {
    return scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, idLoja, idPessoa, flPessoaFisica) "
                                 "VALUES (:c, :l, :p, 1) RETURNING idVenda"),
                  {{QStringLiteral("c"), cdVenda},
                   {QStringLiteral("l"), idLoja},
                   {QStringLiteral("p"), idCliente}})
            .toInt();
}

int EnotasTest::linha(int idVenda, const QString& referencia, const QString& descricao, int qt,
                      double valor, double desconto, const QString& ncm) {
    const int produto = scalar(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, "
                                              "cdReferencia, idGrupo, vlVenda, NCM, sgUnidade, "
                                              "idOrigemMercadoria) VALUES (:c, :d, :r, 1, :v, :n, "
                                              "'UN', 1) RETURNING idProduto"),
                               {{QStringLiteral("c"), QStringLiteral("789") + referencia.right(4)},
                                {QStringLiteral("d"), descricao},
                                {QStringLiteral("r"), referencia},
                                {QStringLiteral("v"), valor},
                                {QStringLiteral("n"), ncm}})
                                .toInt();
    const int estoque =
            scalar(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual) VALUES "
                                  "(:p, :l, 10) RETURNING idProdutoLoja"),
                   {{QStringLiteral("p"), produto}, {QStringLiteral("l"), idLoja}})
                    .toInt();
    exec(QStringLiteral("INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, vlVenda, "
                        "vlDesconto) VALUES (:v, :e, :q, :vl, :d)"),
         {{QStringLiteral("v"), idVenda},
          {QStringLiteral("e"), estoque},
          {QStringLiteral("q"), qt},
          {QStringLiteral("vl"), valor},
          {QStringLiteral("d"), desconto}});
    return produto;
}

void EnotasTest::pagamento(int idVenda, int idFormaPagamento, int parcelas, double valor,
                           int idMaquineta) {
    exec(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, idFormaPagamento, qtParcela, "
                        "vlParcela, idMaquineta) "
                        "VALUES (:v, :f, :q, :vl, :m)"),
         {{QStringLiteral("v"), idVenda},
          {QStringLiteral("f"), idFormaPagamento},
          {QStringLiteral("q"), parcelas},
          {QStringLiteral("vl"), valor},
          {QStringLiteral("m"), idMaquineta > 0 ? QVariant(idMaquineta) : QVariant()}});
}

int EnotasTest::conta(const QString& tabela, const QString& condicao, Binds valores) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabela + QStringLiteral(" WHERE ") +
                          condicao,
                  valores)
            .toInt();
}
