/*
 * Inserts people, groups, operations and the links between them straight into the test database,
 * with bound parameters. The keys returned for a user and a group are what the later calls take,
 * so a test creates those first and then associates or grants.
 */
#include "FrameworkTest.h"

int FrameworkTest::criaUsuario(const QString& nome, const QString& login) {
    const int id =
            scalar(QStringLiteral(
                           "INSERT INTO tbgPessoa (nmPessoa) VALUES (:n) RETURNING idPessoa"),
                   {{QStringLiteral("n"), nome}})
                    .toInt();
    exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (:id, :l)"),
         {{QStringLiteral("id"), id}, {QStringLiteral("l"), login}});
    return id;
}

int FrameworkTest::criaGrupo(const QString& nome) {
    return scalar(QStringLiteral("INSERT INTO segGrupo (nmGrupo) VALUES (:n) RETURNING idGrupo"),
                  {{QStringLiteral("n"), nome}})
            .toInt();
}

void FrameworkTest::concede(int idGrupo, int cdOperacao) {
    // The key stays a QVariant so that null can mean "no such code yet", which a plain int could
    // not tell from a real key.
    QVariant idOp =
            scalar(QStringLiteral("SELECT idOperacao FROM segOperacao WHERE cdOperacao = :c"),
                   {{QStringLiteral("c"), cdOperacao}});
    if (idOp.isNull())
        idOp = scalar(QStringLiteral("INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (:c, "
                                     "'teste') RETURNING idOperacao"),
                      {{QStringLiteral("c"), cdOperacao}});
    exec(QStringLiteral("INSERT INTO segOperacaoGrupo (idOperacao, idGrupo) VALUES (:o, :g)"),
         {{QStringLiteral("o"), idOp}, {QStringLiteral("g"), idGrupo}});
}

void FrameworkTest::associa(int idUsuario, int idGrupo) {
    // The user is linked by idPessoa, which is the key criaUsuario returned.
    exec(QStringLiteral("INSERT INTO segUsuarioGrupo (idPessoa, idGrupo) VALUES (:u, :g)"),
         {{QStringLiteral("u"), idUsuario}, {QStringLiteral("g"), idGrupo}});
}
