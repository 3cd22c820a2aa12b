#include "database/Procedures.h"
#include "platform/db/DbError.h"

namespace database {

namespace {

const QString idPerda = QStringLiteral("@idPerda");
const QString dsObservacao = QStringLiteral("@dsObservacao");
const QString dtEvento = QStringLiteral("@dtEvento");
const QString idLoja = QStringLiteral("@idLoja");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString idProduto = QStringLiteral("@idProduto");
const QString idPerdaProduto = QStringLiteral("@idPerdaProduto");
const QString qtProduto = QStringLiteral("@qtProduto");
const QString vlProduto = QStringLiteral("@vlProduto");
const QString cdProduto = QStringLiteral("@cdProduto");
const QString cdReferencia = QStringLiteral("@cdReferencia");
const QString dsProduto = QStringLiteral("@dsProduto");
const QString idGrupo = QStringLiteral("@idGrupo");
const QString idMarca = QStringLiteral("@idMarca");
const QString vlCusto = QStringLiteral("@vlCusto");

QVariant chave(const QVariant& v) { return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong()); }
QVariant texto(const QVariant& v, int maximo) {
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.left(maximo));
}
QVariant evento(const db::ProcContext& c) {
    const QVariant v = c.in(dtEvento);
    if (v.isNull()) throw db::DbError(db::ErrorKind::Other, QStringLiteral("Informe a data do evento da perda."));
    return v;
}

} // namespace

void registerEstPerda() {
    using db::ProcContext;

    // A loss of a shop; the registering user and the moment it was written
    // are kept with it.
    db::ProcRegistry::add(QStringLiteral("SPIestPerda"), {idPerda, dsObservacao, dtEvento, idLoja, idUsuario},
                          [](ProcContext& c) {
                              const QVariant loja = chave(c.in(idLoja));
                              if (loja.isNull()) {
                                  c.setRetorno(-1);
                                  return;
                              }
                              const qint64 id =
                                  c.exec(QStringLiteral("INSERT INTO estPerda (dsObservacao, dtEvento, idLoja, idUsuario, "
                                                        "dtRegistro) VALUES (:ds, :dt, :l, :u, ") +
                                             c.dialect().now() + QStringLiteral(") RETURNING idPerda"),
                                         {{QStringLiteral("ds"), texto(c.in(dsObservacao), 500)},
                                          {QStringLiteral("dt"), evento(c)},
                                          {QStringLiteral("l"), loja},
                                          {QStringLiteral("u"), chave(c.in(idUsuario))}})
                                      .cell(0, 0)
                                      .toLongLong();
                              c.out(idPerda, id);
                              c.setRetorno(id);
                          });

    // The justification and the moment of the event; shop and user stay.
    db::ProcRegistry::add(QStringLiteral("SPUestPerda"), {idPerda, dsObservacao, dtEvento}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("UPDATE estPerda SET dsObservacao = :ds, dtEvento = :dt WHERE idPerda = :id"),
                                {{QStringLiteral("ds"), texto(c.in(dsObservacao), 500)},
                                 {QStringLiteral("dt"), evento(c)},
                                 {QStringLiteral("id"), c.in(idPerda)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? c.in(idPerda) : QVariant(-1));
    });

    // A loss goes with its products.
    db::ProcRegistry::add(QStringLiteral("SPDestPerda"), {idPerda}, [](ProcContext& c) {
        c.exec(QStringLiteral("DELETE FROM estPerdaProduto WHERE idPerda = :id"), {{QStringLiteral("id"), c.in(idPerda)}});
        const qint64 n =
            c.exec(QStringLiteral("DELETE FROM estPerda WHERE idPerda = :id"), {{QStringLiteral("id"), c.in(idPerda)}}).rowsAffected;
        c.setRetorno(n == 1 ? c.in(idPerda) : QVariant(-1));
    });

    db::ProcRegistry::add(QStringLiteral("SPIestPerdaProduto"), {idPerda, idProduto, qtProduto, vlProduto},
                          [](ProcContext& c) {
                              if (c.inInt(qtProduto) < 1) {
                                  c.setRetorno(-1);
                                  return;
                              }
                              const qint64 id = c.exec(QStringLiteral("INSERT INTO estPerdaProduto (idPerda, idProduto, "
                                                                      "qtProduto, vlProduto) VALUES (:id, :p, :q, :vl) "
                                                                      "RETURNING idPerdaProduto"),
                                                       {{QStringLiteral("id"), c.in(idPerda)},
                                                        {QStringLiteral("p"), c.in(idProduto)},
                                                        {QStringLiteral("q"), c.inInt(qtProduto)},
                                                        {QStringLiteral("vl"), c.in(vlProduto)}})
                                                    .cell(0, 0)
                                                    .toLongLong();
                              c.setRetorno(id);
                          });

    // One line of a loss; a line already gone (removed elsewhere) is refused.
    db::ProcRegistry::add(QStringLiteral("SPDestPerdaProduto"), {idPerdaProduto}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("DELETE FROM estPerdaProduto WHERE idPerdaProduto = :id"),
                                {{QStringLiteral("id"), c.in(idPerdaProduto)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? 1 : -1);
    });

    // A lost part not in the catalogue, registered through the product
    // procedure so it gets a code and its reference is checked like any
    // other product's: @Retorno 1 when registered, -1 when the code or the
    // reference belongs to another product.
    db::ProcRegistry::add(QStringLiteral("SPItbgProdutoPerda"),
                          {idProduto, cdProduto, cdReferencia, dsProduto, idGrupo, idMarca, vlCusto}, [](ProcContext& c) {
                              db::StoredProc sp(&c.conn, QStringLiteral("SPItbgProduto2"));
                              sp.ParamByName(QStringLiteral("@cdProduto")).Value = c.in(cdProduto);
                              sp.ParamByName(QStringLiteral("@cdReferencia")).Value = c.inText(cdReferencia).trimmed();
                              sp.ParamByName(QStringLiteral("@dsProduto")).Value = c.inText(dsProduto).trimmed();
                              sp.ParamByName(QStringLiteral("@idGrupo")).Value = c.in(idGrupo);
                              sp.ParamByName(QStringLiteral("@idMarca")).Value = c.in(idMarca);
                              sp.ParamByName(QStringLiteral("@vlCusto")).Value = c.in(vlCusto);
                              sp.ExecProc();
                              if (sp.Chave() <= 0) {
                                  c.setRetorno(-1);
                                  return;
                              }
                              c.out(idProduto, sp.ParamByName(QStringLiteral("@idProduto")).Value);
                              c.out(cdProduto, sp.ParamByName(QStringLiteral("@cdProduto")).Value);
                              c.setRetorno(1);
                          });
}

} // namespace database
