#include "database/Procedures.h"
#include "platform/db/Currency.h"
#include "platform/db/DbError.h"

namespace database {

namespace {

const QString idInventario = QStringLiteral("@idInventario");
const QString dsObservacao = QStringLiteral("@dsObservacao");
const QString idPessoa = QStringLiteral("@idPessoa");
const QString nnInscricao = QStringLiteral("@nnInscricao");
const QString cdCNPJ = QStringLiteral("@cdCNPJ");
const QString dtInventario = QStringLiteral("@dtInventario");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString idProdutoLoja = QStringLiteral("@idProdutoLoja");
const QString qtProduto = QStringLiteral("@qtProduto");
const QString vlCusto = QStringLiteral("@vlCusto");
const QString vlVenda = QStringLiteral("@vlVenda");
const QString vlTotal = QStringLiteral("@vlTotal");

QVariant chave(const QVariant& v) { return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong()); }
QVariant texto(const QVariant& v, int maximo) {
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.left(maximo));
}

} // namespace

void registerFisInventario() {
    using db::ProcContext;

    // An inventory header: numbered from a sequence and stamped with the
    // server's clock. An accountant and a date are required.
    db::ProcRegistry::add(QStringLiteral("SPIfisInventario"),
                          {idInventario, dsObservacao, idPessoa, nnInscricao, cdCNPJ, dtInventario, idUsuario},
                          [](ProcContext& c) {
                              const QVariant pessoa = chave(c.in(idPessoa));
                              if (pessoa.isNull() || c.in(dtInventario).isNull()) {
                                  c.out(idInventario, QVariant());
                                  c.setRetorno(-1);
                                  return;
                              }
                              const QVariant numero =
                                  c.scalar(QStringLiteral("SELECT ") + c.dialect().nextValue(QStringLiteral("SQ_cdInventario")));
                              const qint64 id =
                                  c.exec(QStringLiteral("INSERT INTO fisInventario (cdInventario, dtInventario, idPessoa, "
                                                        "nnInscricao, cdCNPJ, dsObservacao, dtRegistro, idUsuario) "
                                                        "VALUES (:n, :dt, :p, :crc, :cnpj, :ds, ") +
                                             c.dialect().now() + QStringLiteral(", :u) RETURNING idInventario"),
                                         {{QStringLiteral("n"), numero},
                                          {QStringLiteral("dt"), c.in(dtInventario)},
                                          {QStringLiteral("p"), pessoa},
                                          {QStringLiteral("crc"), texto(c.in(nnInscricao), 50)},
                                          {QStringLiteral("cnpj"), texto(c.in(cdCNPJ), 50)},
                                          {QStringLiteral("ds"), texto(c.in(dsObservacao), 250)},
                                          {QStringLiteral("u"), chave(c.in(idUsuario))}})
                                      .cell(0, 0)
                                      .toLongLong();
                              c.out(idInventario, id);
                              c.setRetorno(id);
                          });

    // An inventory goes with its lines.
    db::ProcRegistry::add(QStringLiteral("SPDfisInventario"), {idInventario}, [](ProcContext& c) {
        c.exec(QStringLiteral("DELETE FROM fisInventarioProduto WHERE idInventario = :id"), {{QStringLiteral("id"), c.in(idInventario)}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM fisInventario WHERE idInventario = :id"),
                                {{QStringLiteral("id"), c.in(idInventario)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? c.in(idInventario) : QVariant(-1));
    });

    // A line of an inventory; @vlTotal is its book value (when not sent,
    // quantity x unit cost).
    db::ProcRegistry::add(QStringLiteral("SPIestInventarioProduto"), {idInventario, idProdutoLoja, qtProduto, vlCusto, vlVenda, vlTotal},
                          [](ProcContext& c) {
                              const QVariant total =
                                  c.isNull(vlTotal)
                                      ? (Currency::fromVariant(c.in(vlCusto)) * static_cast<int64_t>(c.inInt(qtProduto))).roundedToCents().toVariant()
                                      : Currency::fromVariant(c.in(vlTotal)).roundedToCents().toVariant();
                              const qint64 id = c.exec(QStringLiteral("INSERT INTO fisInventarioProduto (idInventario, "
                                                                      "idProdutoLoja, qtProduto, vlCusto, vlVenda, vlTotal) VALUES "
                                                                      "(:i, :pl, :q, :c, :v, :t) RETURNING idInventarioProduto"),
                                                       {{QStringLiteral("i"), c.in(idInventario)},
                                                        {QStringLiteral("pl"), c.in(idProdutoLoja)},
                                                        {QStringLiteral("q"), c.inInt(qtProduto)},
                                                        {QStringLiteral("c"), c.in(vlCusto)},
                                                        {QStringLiteral("v"), c.in(vlVenda)},
                                                        {QStringLiteral("t"), total}})
                                                    .cell(0, 0)
                                                    .toLongLong();
                              c.setRetorno(id);
                          });
}

} // namespace database
