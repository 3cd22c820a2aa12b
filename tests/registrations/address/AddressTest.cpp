/*
 * Puts places straight into the address tables and returns the keys the database generates, so
 * that tests can build a registry from the top down: the key of a city goes into a district, and
 * the key of the district into a street. The names and keys are bound as parameters, and RETURNING
 * yields the new key from the insert itself, with no second query. The file also supplies the
 * operation codes for a test login and reads list captions back for comparison.
 */
#include "AddressTest.h"

#include <QTreeWidget>

int AddressTest::cidade(const QString& nome, int idEstado) {
    return scalar(QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado) VALUES (:n, :e) "
                                 "RETURNING idCidade"),
                  {{QStringLiteral("n"), nome}, {QStringLiteral("e"), idEstado}})
            .toInt();
}

int AddressTest::bairro(const QString& nome, int idCidade) {
    return scalar(QStringLiteral("INSERT INTO tbgBairro (nmBairro, idCidade) VALUES (:n, :c) "
                                 "RETURNING idBairro"),
                  {{QStringLiteral("n"), nome}, {QStringLiteral("c"), idCidade}})
            .toInt();
}

// Left out, cep is an invalid QVariant, so a street can be set up without stating a postal code.
int AddressTest::logradouro(const QString& nome, int idBairro, const QVariant& cep) {
    return scalar(QStringLiteral("INSERT INTO tbgLogradouro (nmLogradouro, idBairro, cdCEP) VALUES "
                                 "(:n, :b, :cep) RETURNING idLogradouro"),
                  {{QStringLiteral("n"), nome},
                   {QStringLiteral("b"), idBairro},
                   {QStringLiteral("cep"), cep}})
            .toInt();
}

int AddressTest::loja(const QString& nome, int cdLoja) {
    return scalar(QStringLiteral(
                          "INSERT INTO tbgLoja (nmLoja, cdLoja) VALUES (:n, :c) RETURNING idLoja"),
                  {{QStringLiteral("n"), nome}, {QStringLiteral("c"), cdLoja}})
            .toInt();
}

QList<int> AddressTest::codigosEndereco() {
    return {102011000, 102011005, 102012000, 102012001, 102012002, 102012005,
            100000811, 100000812, 100000813, 100000814, 100000815, 100000816,
            100000817, 100000818, 100000257, 100000258, 100000259};
}

// Visits top-level items alone: child items are skipped, and an empty list view gives an empty
// result.
QStringList AddressTest::linhas(const QTreeWidget* lsv, int coluna) {
    QStringList out;
    for (int i = 0; i < lsv->topLevelItemCount(); ++i) out << lsv->topLevelItem(i)->text(coluna);
    return out;
}
