/*
 * Logs a new user in for each sales test and writes the few rows those tests start from. SetUp
 * creates the user in the database and then copies the same key, name and login into Local, so the
 * session and the tables agree. The builders return the generated key, which callers pass on to
 * later statements.
 */
#include "SalesTest.h"

#include <QAbstractButton>

void SalesTest::SetUp() {
    IveloTest::SetUp();
    idUsuario = criaUsuario(QStringLiteral("MARIA VENDEDORA"), QStringLiteral("maria"));
    Local->idUsuario = idUsuario;
    Local->Nome = QStringLiteral("MARIA VENDEDORA");
    Local->nmLogin = QStringLiteral("maria");
}

int SalesTest::criaUsuario(const QString& nome, const QString& login) {
    const int id = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES "
                                         "(:n, 1) RETURNING idPessoa"),
                          {{QStringLiteral("n"), nome}})
                           .toInt();
    // The login row takes the person's key, so the person must be inserted first.
    exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (:id, :l)"),
         {{QStringLiteral("id"), id}, {QStringLiteral("l"), login}});
    return id;
}

int SalesTest::criaVenda(int cdVenda) {
    return scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda) VALUES (:c) RETURNING idVenda"),
                  {{QStringLiteral("c"), cdVenda}})
            .toInt();
}

int SalesTest::criaFormaPagamento(const QString& descricao) {
    return scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, idTipoVenda) "
                                 "VALUES (:d, 1) RETURNING idFormaPagamento"),
                  {{QStringLiteral("d"), descricao}})
            .toInt();
}

void SalesTest::clica(QWidget* w, const char* nome) {
    auto* b = filho<QAbstractButton>(w, nome);
    ASSERT_TRUE(b);
    // A synthetic click on a hidden button would prove nothing about the form, so visibility is
    // asserted first.
    ASSERT_TRUE(b->isVisible()) << nome << " is hidden";
    QTest::mouseClick(b, Qt::LeftButton);
}
