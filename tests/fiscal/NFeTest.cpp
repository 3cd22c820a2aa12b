#include "NFeTest.h"
#include "core/Segredo.h"

void NFeTest::SetUp() {
    IveloTest::SetUp();
    if (HasFatalFailure()) return;
    setClock(Agora);
    const int cidade = scalar(QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado, cdCidade) "
                                             "VALUES ('Campinas', 35, 3509502) RETURNING idCidade"))
                               .toInt();
    const int bairro = scalar(QStringLiteral("INSERT INTO tbgBairro (idCidade, nmBairro) VALUES "
                                             "(:c, 'Centro') RETURNING idBairro"),
                              {{QStringLiteral("c"), cidade}})
                               .toInt();
    rua = scalar(QStringLiteral("INSERT INTO tbgLogradouro (idBairro, nmLogradouro, cdCEP) VALUES "
                                "(:b, 'Rua das Flores', '13010000') "
                                "RETURNING idLogradouro"),
                 {{QStringLiteral("b"), bairro}})
                  .toInt();

    pjLoja = pessoaJuridica(QStringLiteral("ÓTICA CENTRO"), QStringLiteral("ÓTICA CENTRO LTDA"),
                            QStringLiteral("61099008000141"));
    exec(QStringLiteral("UPDATE tbgPessoa SET idLogradouro = :r, nnEndereco = '10', cdTelefoneFixo "
                        "= '1932321000' WHERE idPessoa = :p"),
         {{QStringLiteral("r"), rua}, {QStringLiteral("p"), pjLoja}});
    exec(QStringLiteral("UPDATE tbgPessoaJuridica SET cdIE = '244123456119', idCRT = 1 WHERE "
                        "idPessoa = :p"),
         {{QStringLiteral("p"), pjLoja}});
    loja = scalar(QStringLiteral(
                          "INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica, flENotas, "
                          "dsIdEmpresaENotas) "
                          "VALUES (7, 'LOJA CENTRO', :p, 1, 'EMPRESA-TESTE-1') RETURNING idLoja"),
                  {{QStringLiteral("p"), pjLoja}})
                   .toInt();
    const int matriz = pessoaJuridica(QStringLiteral("MATRIZ"), QStringLiteral("ÓTICAS MATRIZ SA"),
                                      QStringLiteral("11444777000161"));
    const int parametros =
            scalar(QStringLiteral(
                           "INSERT INTO tbgParametrosEmpresa (idPessoaJuridica, nmGrupo, dsSenha) "
                           "VALUES (:m, 'GRUPO ZORVI', :s) RETURNING idParametrosEmpresa"),
                   {{QStringLiteral("m"), matriz},
                    {QStringLiteral("s"), Segredo::Fecha(SenhaLoja)}})
                    .toInt();
    exec(QStringLiteral("INSERT INTO tbgParametrosEmpresaLoja (idLoja, idParametroEmpresa) VALUES "
                        "(:l, :p)"),
         {{QStringLiteral("l"), loja}, {QStringLiteral("p"), parametros}});

    pjOutraLoja = pessoaJuridica(QStringLiteral("ÓTICA SUL"), QStringLiteral("ÓTICA SUL LTDA"),
                                 QStringLiteral("11222333000181"));
    exec(QStringLiteral(
                 "UPDATE tbgPessoa SET idLogradouro = :r, nnEndereco = '99' WHERE idPessoa = :p"),
         {{QStringLiteral("r"), rua}, {QStringLiteral("p"), pjOutraLoja}});
    exec(QStringLiteral("UPDATE tbgPessoaJuridica SET cdIE = '244000111119' WHERE idPessoa = :p"),
         {{QStringLiteral("p"), pjOutraLoja}});
    outraLoja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica) "
                                      "VALUES (8, 'LOJA SUL', :p) RETURNING idLoja"),
                       {{QStringLiteral("p"), pjOutraLoja}})
                        .toInt();

    cliente = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, "
                                    "idLogradouro, nnEndereco, dsComplemento, "
                                    "cdTelefoneFixo, dsEmail) VALUES ('Maria das Dores', 1, :r, "
                                    "'45', 'apto 3', '12345', "
                                    "'maria@example.com') RETURNING idPessoa"),
                     {{QStringLiteral("r"), rua}})
                      .toInt();
    exec(QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa, cdCPF) VALUES (:p, '12345678909')"),
         {{QStringLiteral("p"), cliente}});

    empresa =
            pessoaJuridica(QStringLiteral("LABORATÓRIO"), QStringLiteral("LABORATÓRIO ÓPTICO LTDA"),
                           QStringLiteral("04252011000110"));
    exec(QStringLiteral(
                 "UPDATE tbgPessoa SET idLogradouro = :r, nnEndereco = '500', "
                 "idTipoContribuinteICMS = 1, "
                 "cdTelefoneFixo = '1933334444', dsEmail = 'lab@example.com' WHERE idPessoa = :p"),
         {{QStringLiteral("r"), rua}, {QStringLiteral("p"), empresa}});
    exec(QStringLiteral("UPDATE tbgPessoaJuridica SET cdIE = '244555666110', idIndIEDest = 1 WHERE "
                        "idPessoa = :p"),
         {{QStringLiteral("p"), empresa}});

    // Sale: CSOSN 102 for persons, 900 for companies; PIS and COFINS 49.
    // Return: CSOSN 102, PIS and COFINS 01.
    exec(QStringLiteral("UPDATE fisCFOP SET idCSOSNPF = 2, idCSOSNPJ = 10, idCSTPIS = 10, "
                        "idCSTCOFINS = 10 WHERE idCFOP = 261"));
    cfopDevolucao =
            scalar(QStringLiteral("SELECT idCFOP FROM fisCFOP WHERE cdCFOP = '5202'")).toInt();
    exec(QStringLiteral("UPDATE fisCFOP SET idCSOSNPF = 2, idCSOSNPJ = 2, idCSTPIS = 1, "
                        "idCSTCOFINS = 1 WHERE idCFOP = :c"),
         {{QStringLiteral("c"), cfopDevolucao}});

    const int softwareHouse =
            pessoaJuridica(QStringLiteral("SOFTWARE HOUSE"), QStringLiteral("SISTEMAS LTDA"),
                           QStringLiteral("11222333000181"));
    const int desenvolvedor =
            scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, dsEmail) "
                                  "VALUES ('Carlos Dev', 1, 'dev@example.com') RETURNING idPessoa"))
                    .toInt();
    exec(QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa, cdCPF) VALUES (:p, '11144477735')"),
         {{QStringLiteral("p"), desenvolvedor}});
    exec(QStringLiteral("INSERT INTO tbgPropriedades (rtManagerSaaS, idSoftwareHouse, "
                        "idDesenvolvedor) VALUES ('https://127.0.0.1', :s, :d)"),
         {{QStringLiteral("s"), softwareHouse}, {QStringLiteral("d"), desenvolvedor}});
}

int NFeTest::pessoaJuridica(const QString& fantasia, const QString& razao, const QString& cnpj) {
    const int id = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES "
                                         "(:n, 0) RETURNING idPessoa"),
                          {{QStringLiteral("n"), fantasia}})
                           .toInt();
    exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial) VALUES "
                        "(:p, :c, :r)"),
         {{QStringLiteral("p"), id}, {QStringLiteral("c"), cnpj}, {QStringLiteral("r"), razao}});
    return id;
}

int NFeTest::nota(int destinatario, int idCFOP, const QList<Item>& itens, const QString& cdNFe,
                  int idTipoForma, int idModalidadeFrete, const QString& frete,
                  const QString& total) {
    const int id = scalar(QStringLiteral("INSERT INTO fisNotaFiscalEletronica (cdNFE, cdSerie, "
                                         "idEmitente, idDestinatario, idCFOP, "
                                         "idModalidadeFrete, idTipoForma, dsOperacao, "
                                         "dsInfAdicionais, flSaida, vlFrete, vlTotalNota, "
                                         "dtRegistro, dtEmissao) VALUES (:n, '1', :e, :d, :c, :m, "
                                         ":t, 'Venda de mercadoria', "
                                         "'Nota emitida por ÓTICA\r\nCENTRO', 1, :f, :vt, :dr, "
                                         ":de) RETURNING idNFe"),
                          {{QStringLiteral("n"), cdNFe},
                           {QStringLiteral("e"), pjLoja},
                           {QStringLiteral("d"), destinatario},
                           {QStringLiteral("c"), idCFOP},
                           {QStringLiteral("m"), idModalidadeFrete},
                           {QStringLiteral("t"), idTipoForma},
                           {QStringLiteral("f"), frete},
                           {QStringLiteral("vt"), total},
                           {QStringLiteral("dr"), Agora},
                           {QStringLiteral("de"), Agora}})
                           .toInt();
    int numero = 0;
    for (const Item& it : itens) {
        const int produto =
                scalar(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, "
                                      "sgUnidade, NCM, CEST, "
                                      "idOrigemMercadoria, vlVenda, idGrupo) VALUES (:c, :d, :r, "
                                      "'UN', '90031100', '2806100', 1, 0, 1) "
                                      "RETURNING idProduto"),
                       {{QStringLiteral("c"), QStringLiteral("7890") + QString::number(++produtos)},
                        {QStringLiteral("d"), it.descricao},
                        {QStringLiteral("r"), it.referencia}})
                        .toInt();
        const int estoque =
                scalar(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual) "
                                      "VALUES (:p, :l, 10) RETURNING idProdutoLoja"),
                       {{QStringLiteral("p"), produto}, {QStringLiteral("l"), loja}})
                        .toInt();
        exec(QStringLiteral("INSERT INTO fisProdutoNFe (idNFe, idProdutoLoja, nnItem, qtProduto, "
                            "vlProduto, vlDesconto, vlFrete, "
                            "vlOutrosCustos, aliqICMS, vlICMS, vlBaseICMS, idCSTIPI, cdEnqIPI, "
                            "aliqIPI, vlIPI, modBCST, vBCST, vICMSST) "
                            "VALUES (:n, :e, :i, :q, :p, :d, :f, :o, :ai, :vi, :bi, 14, '999', "
                            ":ap, :vp, :mb, :bs, :vs)"),
             {{QStringLiteral("n"), id},
              {QStringLiteral("e"), estoque},
              {QStringLiteral("i"), ++numero},
              {QStringLiteral("q"), it.quantidade},
              {QStringLiteral("p"), it.preco},
              {QStringLiteral("d"), it.desconto},
              {QStringLiteral("f"), it.frete},
              {QStringLiteral("o"), it.outros},
              {QStringLiteral("ai"), it.aliqICMS},
              {QStringLiteral("vi"), it.vlICMS},
              {QStringLiteral("bi"), it.baseICMS},
              {QStringLiteral("ap"), it.aliqIPI},
              {QStringLiteral("vp"), it.vlIPI},
              {QStringLiteral("mb"), it.modBCST},
              {QStringLiteral("bs"), it.vBCST},
              {QStringLiteral("vs"), it.vICMSST}});
    }
    if (idCFOP == cfopDevolucao)
        exec(QStringLiteral("INSERT INTO fisDocReferenciadoNFe (idNFe, chDoc) VALUES (:n, :c)"),
             {{QStringLiteral("n"), id}, {QStringLiteral("c"), ChaveReferenciada}});
    return id;
}
