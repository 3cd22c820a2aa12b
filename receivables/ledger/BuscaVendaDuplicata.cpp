/*
 * Builds and prepares the search that lists sales and duplicatas with the total of their
 * instalments. SqlBuscaVendaDuplicata assembles one SELECT per kind and joins them, and
 * PreparaBuscaVendaDuplicata puts the text into a query and binds its single value. The filter
 * given to both steps must be the same, since it decides whether the SQL contains :texto or
 * :codigo. CodigoNumerico is the check for a code before it is bound.
 */
#include "BuscaVendaDuplicata.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <QRegularExpression>
#include <QStringList>

namespace recebiveis {

// The customer filters search both kinds, while Venda and Duplicata each search their own; soVenda
// removes the duplicata half. The halves must keep the same columns in the same order, because
// UNION ALL matches them by position.
QString SqlBuscaVendaDuplicata(const db::Dialect& d, FiltroBusca filtro, bool soVenda, bool todas) {
    // Goes into the condition of an inner join, so paid instalments drop out of the sum, and a
    // sale whose instalments are all paid gives no row at all.
    const QString abertas = todas ? QString() : QStringLiteral(" AND F.dtPago IS NULL");
    QString cliente;
    if (filtro == FiltroBusca::Cliente)
        cliente = QStringLiteral(" AND ") +
                  d.contains(QStringLiteral("P.nmPessoa"), QStringLiteral(":texto"));
    else if (filtro == FiltroBusca::CodigoCliente)
        cliente = QStringLiteral(" AND P.cdPessoa = :codigo");
    // The "WHERE 1 = 1" in both halves lets each optional condition begin with AND, whether or not
    // another precedes it.
    QStringList partes;
    if (filtro != FiltroBusca::Duplicata)
        partes << QStringLiteral(
                          "SELECT V.idVenda AS ID, V.cdVenda AS CD, 'VENDA' AS TIPO, V.dtVenda AS "
                          "Data, P.nmPessoa, P.idPessoa, "
                          "SUM(F.vlFatura) AS vlTotal, V.idStatusAdimplencia "
                          "FROM tbgVenda V INNER JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                          "INNER JOIN tbgFatura F ON F.idVenda = V.idVenda AND F.flExcluida = 0") +
                          abertas + QStringLiteral(" WHERE 1 = 1") + cliente +
                          (filtro == FiltroBusca::Venda ? QStringLiteral(" AND V.cdVenda = :codigo")
                                                        : QString()) +
                          QStringLiteral(" GROUP BY V.idVenda, V.cdVenda, V.dtVenda, P.nmPessoa, "
                                         "P.idPessoa, V.idStatusAdimplencia");
    if (filtro != FiltroBusca::Venda && !soVenda)
        partes << QStringLiteral(
                          "SELECT D.idDuplicata AS ID, D.cdDuplicata AS CD, 'DUPLICATA' AS TIPO, "
                          "D.dtEmissao AS Data, P.nmPessoa, P.idPessoa, "
                          "SUM(F.vlFatura) AS vlTotal, D.idStatusAdimplencia "
                          "FROM finDuplicata D INNER JOIN vwPessoa P ON P.idPessoa = D.idPessoa "
                          "INNER JOIN tbgFatura F ON F.idDuplicata = D.idDuplicata AND "
                          "F.flExcluida = 0") +
                          abertas + QStringLiteral(" WHERE 1 = 1") + cliente +
                          (filtro == FiltroBusca::Duplicata
                                   ? QStringLiteral(" AND D.cdDuplicata = :codigo")
                                   : QString()) +
                          QStringLiteral(" GROUP BY D.idDuplicata, D.cdDuplicata, D.dtEmissao, "
                                         "P.nmPessoa, P.idPessoa, D.idStatusAdimplencia");
    // Duplicatas asked for where only sales may be picked: nothing to find,
    // with the same columns and the parameter still bound.
    if (partes.isEmpty())
        partes << QStringLiteral(
                "SELECT 0 AS ID, 0 AS CD, '' AS TIPO, NULL AS Data, '' AS nmPessoa, 0 AS idPessoa, "
                "0 AS vlTotal, 0 AS idStatusAdimplencia FROM tbgVenda WHERE 1 = 0 AND idVenda = "
                ":codigo");
    // The outer SELECT makes the ordering apply to the joined result, so one customer's sales and
    // duplicatas appear together by date.
    return QStringLiteral("SELECT X.* FROM (") + partes.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") X ORDER BY X.nmPessoa, X.Data");
}

// The query must already have its connection, as the dialect is taken from it. Old parameters are
// cleared before the new text is set, so none survives from a search with another filter. Opening
// the query is left to the caller.
void PreparaBuscaVendaDuplicata(db::Query& qry, FiltroBusca filtro, const QString& texto,
                                bool soVenda, bool todas) {
    qry.Close();
    qry.Parameters.Clear();
    qry.SQL.setText(SqlBuscaVendaDuplicata(qry.connection()->dialect(), filtro, soVenda, todas));
    // toLongLong gives 0 for text that is no number, so a code should pass CodigoNumerico first.
    if (filtro == FiltroBusca::Cliente)
        qry.ParamByName(QStringLiteral("texto")).Value = db::Dialect::searchText(texto);
    else
        qry.ParamByName(QStringLiteral("codigo")).Value = texto.toLongLong();
}

// Accepts one to nine digits, so the largest code, 999999999, fits a 32-bit integer and
// "1234567890" is turned down. Spaces around the number are allowed; a sign, a dash or empty text
// is not.
bool CodigoNumerico(const QString& texto) {
    static const QRegularExpression numero(QStringLiteral("^\\d{1,9}$"));
    return numero.match(texto.trimmed()).hasMatch();
}

} // namespace recebiveis
