/*
 * Reads a sale or a duplicata with its customer and its open instalments into one AlvoAcordo
 * value, and sums and formats its amounts. LeAlvoAcordo runs two queries in turn: the first finds
 * the record and its customer, the second adds the instalments, and only when the first found
 * something. The totals are not stored but added up from the list on each call, so they cover just
 * the instalments that were read.
 */
#include "AlvoAcordo.h"
#include "platform/db/Query.h"
#include "platform/ui/Regional.h"
#include "database/SqlPessoa.h"

namespace recebiveis {

Currency AlvoAcordo::vlOriginal() const {
    Currency s;
    for (const ParcelaAberta& p : parcelas) s += p.vlFatura;
    return s;
}

Currency AlvoAcordo::vlMulta() const {
    Currency s;
    for (const ParcelaAberta& p : parcelas) s += p.vlMulta;
    return s;
}

QString ValorLista(Currency v) { return regional::formatGrouped(v.toDouble(), 2); }

namespace {
// A phone for the header: formatted, or "N/D".
QString telefone(const QString& funcao, const QString& coluna) {
    // The database function's result is trimmed, and null or blank becomes 'N/D'. That matters
    // because the three phones are joined with ||, where one null would make the whole text null.
    return QStringLiteral("COALESCE(NULLIF(TRIM(%1(P.%2)), ''), 'N/D')").arg(funcao, coluna);
}
} // namespace

AlvoAcordo LeAlvoAcordo(db::Connection& conn, bool venda, qint64 id, bool soVencidas,
                        const QDate& hoje) {
    AlvoAcordo a;
    // Table and column names cannot be bound as parameters, so they are picked here from fixed
    // literals; the key itself is bound as :id.
    const QString dono = venda ? QStringLiteral("tbgVenda") : QStringLiteral("finDuplicata");
    const QString chave = venda ? QStringLiteral("idVenda") : QStringLiteral("idDuplicata");
    const auto e = [](const char* coluna) {
        return sqlpessoa::Endereco(QStringLiteral("E"), QLatin1String(coluna));
    };
    db::Query q(&conn);
    // Each .arg call fills only the literal it is attached to, since it binds tighter than +. That
    // is why %1 can stand for the key column in one piece and for a phone in another.
    q.SQL.setText(
            QStringLiteral(
                    "SELECT X.%1 AS id, X.%2 AS cd, X.idStatusAdimplencia, P.idPessoa, P.nmPessoa, "
                    "E.nmLogradouro, ")
                    .arg(chave, venda ? QStringLiteral("cdVenda") : QStringLiteral("cdDuplicata")) +
            QStringLiteral("UPPER(") + e("nmBairro") + QStringLiteral(" || ', ' || ") +
            e("nmCidade") + QStringLiteral(" || '-' || ") + e("sgEstado") +
            QStringLiteral(") AS Cidade, %1 || ' | ' || %2 || ' | ' || %3 AS Telefones FROM %4 X ")
                    .arg(telefone(QStringLiteral("formatarCelular"),
                                  QStringLiteral("cdTelefoneC1")),
                         telefone(QStringLiteral("formatarCelular"),
                                  QStringLiteral("cdTelefoneC2")),
                         telefone(QStringLiteral("formatarTelefoneFixo"),
                                  QStringLiteral("cdTelefoneFixo")),
                         dono) +
            sqlpessoa::JuntaPessoa(QStringLiteral("P"), QStringLiteral("X.idPessoa")) +
            sqlpessoa::JuntaEndereco(QStringLiteral("E"), QStringLiteral("P.idLogradouro")) +
            QStringLiteral("WHERE X.%1 = :id").arg(chave));
    q.ParamByName(QStringLiteral("id")).Value = id;
    q.Open();
    // With no such record the caller gets encontrado false, an empty list and therefore zero
    // totals.
    if (q.IsEmpty()) return a;
    a.encontrado = true;
    a.id = q.FieldByName(QStringLiteral("id")).AsInteger();
    a.cd = q.FieldByName(QStringLiteral("cd")).AsInteger();
    a.tipo = venda ? QStringLiteral("Venda") : QStringLiteral("Duplicata");
    a.idStatusAdimplencia = q.FieldByName(QStringLiteral("idStatusAdimplencia")).AsInteger();
    a.idPessoa = q.FieldByName(QStringLiteral("idPessoa")).AsInteger();
    a.nmPessoa = q.FieldByName(QStringLiteral("nmPessoa")).AsString().trimmed();
    a.nmLogradouro = q.FieldByName(QStringLiteral("nmLogradouro")).AsString().trimmed();
    a.Cidade = q.FieldByName(QStringLiteral("Cidade")).AsString().trimmed();
    a.Telefones = q.FieldByName(QStringLiteral("Telefones")).AsString().trimmed();

    // The interest is the ledger's daily rule, as the cash desk charges it.
    db::Query f(&conn);
    // The :hoje condition is in the text only with soVencidas, so its parameter is set under the
    // same test below. The order by idFatura keeps instalments due on the same day in a fixed
    // order.
    f.SQL.setText(QStringLiteral("SELECT C.idFatura, C.cdReferencia, C.dtVencimento, C.vlFatura, "
                                 "C.vlMulta FROM vwFaturaCarne C "
                                 "WHERE C.flVenda = :venda AND C.id = :id AND C.vlPago IS NULL") +
                  (soVencidas ? QStringLiteral(" AND C.dtVencimento < :hoje") : QString()) +
                  QStringLiteral(" ORDER BY C.dtVencimento, C.idFatura"));
    // The view holds instalments of both kinds, so the key alone is not enough: flVenda tells sale
    // 10 from duplicata 10.
    f.ParamByName(QStringLiteral("venda")).Value = venda ? 1 : 0;
    f.ParamByName(QStringLiteral("id")).Value = id;
    if (soVencidas) f.ParamByName(QStringLiteral("hoje")).Value = hoje.startOfDay();
    f.Open();
    // The values are matched to ParcelaAberta by position, so they must stay in the order of its
    // fields.
    for (f.First(); !f.Eof(); f.Next())
        a.parcelas << ParcelaAberta{
                f.FieldByName(QStringLiteral("idFatura")).AsInteger(),
                f.FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed(),
                f.FieldByName(QStringLiteral("dtVencimento")).AsDateTime(),
                f.FieldByName(QStringLiteral("vlFatura")).AsCurrency(),
                f.FieldByName(QStringLiteral("vlMulta")).AsCurrency()};
    return a;
}

} // namespace recebiveis
