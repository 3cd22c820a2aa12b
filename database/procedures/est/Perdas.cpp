#include "database/Procedures.h"
#include "platform/db/DbError.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idPerda = u"@idPerda"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString dtEvento = u"@dtEvento"_s;
const QString idLoja = u"@idLoja"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString idProduto = u"@idProduto"_s;
const QString idPerdaProduto = u"@idPerdaProduto"_s;
const QString qtProduto = u"@qtProduto"_s;
const QString vlProduto = u"@vlProduto"_s;
const QString cdProduto = u"@cdProduto"_s;
const QString cdReferencia = u"@cdReferencia"_s;
const QString dsProduto = u"@dsProduto"_s;
const QString idGrupo = u"@idGrupo"_s;
const QString idMarca = u"@idMarca"_s;
const QString vlCusto = u"@vlCusto"_s;

QVariant chave(const QVariant& v) {
    return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong());
}
QVariant texto(const QVariant& v, int maximo) {
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.left(maximo));
}
QVariant evento(const db::ProcContext& c) {
    const QVariant v = c.in(dtEvento);
    if (v.isNull())
        throw db::DbError(db::ErrorKind::Other, u"Informe a data do evento da perda."_s);
    return v;
}

const QString sqlInserePerda =
        u"INSERT INTO estPerda (dsObservacao, dtEvento, idLoja, idUsuario, dtRegistro) "
        "VALUES (:ds, :dt, :l, :u, "_s;

// A loss of a shop; the registering user and the moment it was written
// are kept with it.
void SPIestPerda(ProcContext& c) {
    const QVariant loja = chave(c.in(idLoja));
    if (loja.isNull()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInserePerda + c.dialect().now() + u") RETURNING idPerda"_s,
                             {{u"ds"_s, texto(c.in(dsObservacao), 500)},
                              {u"dt"_s, evento(c)},
                              {u"l"_s, loja},
                              {u"u"_s, chave(c.in(idUsuario))}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idPerda, id);
    c.setRetorno(id);
}

const QString sqlAlteraPerda = u"UPDATE estPerda SET dsObservacao = :ds, dtEvento = :dt "
                               "WHERE idPerda = :id"_s;

// The justification and the moment of the event; shop and user stay.
void SPUestPerda(ProcContext& c) {
    const qint64 n = c.exec(sqlAlteraPerda, {{u"ds"_s, texto(c.in(dsObservacao), 500)},
                                             {u"dt"_s, evento(c)},
                                             {u"id"_s, c.in(idPerda)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? c.in(idPerda) : QVariant(-1));
}

const QString sqlExcluiLinhasDaPerda = u"DELETE FROM estPerdaProduto WHERE idPerda = :id"_s;
const QString sqlExcluiPerda = u"DELETE FROM estPerda WHERE idPerda = :id"_s;

// A loss goes with its products.
void SPDestPerda(ProcContext& c) {
    c.exec(sqlExcluiLinhasDaPerda, {{u"id"_s, c.in(idPerda)}});
    const qint64 n = c.exec(sqlExcluiPerda, {{u"id"_s, c.in(idPerda)}}).rowsAffected;
    c.setRetorno(n == 1 ? c.in(idPerda) : QVariant(-1));
}

const QString sqlInsereLinhaDaPerda =
        u"INSERT INTO estPerdaProduto (idPerda, idProduto, qtProduto, vlProduto) "
        "VALUES (:id, :p, :q, :vl) RETURNING idPerdaProduto"_s;

void SPIestPerdaProduto(ProcContext& c) {
    if (c.inInt(qtProduto) < 1) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereLinhaDaPerda, {{u"id"_s, c.in(idPerda)},
                                                     {u"p"_s, c.in(idProduto)},
                                                     {u"q"_s, c.inInt(qtProduto)},
                                                     {u"vl"_s, c.in(vlProduto)}})
                              .cell(0, 0)
                              .toLongLong();
    c.setRetorno(id);
}

const QString sqlExcluiLinhaDaPerda = u"DELETE FROM estPerdaProduto WHERE idPerdaProduto = :id"_s;

// One line of a loss; a line already gone (removed elsewhere) is refused.
void SPDestPerdaProduto(ProcContext& c) {
    const qint64 n = c.exec(sqlExcluiLinhaDaPerda, {{u"id"_s, c.in(idPerdaProduto)}}).rowsAffected;
    c.setRetorno(n == 1 ? 1 : -1);
}

// A lost part not in the catalogue, registered through the product
// procedure so it gets a code and its reference is checked like any
// other product's: @Retorno 1 when registered, -1 when the code or the
// reference belongs to another product.
void SPItbgProdutoPerda(ProcContext& c) {
    db::StoredProc sp(&c.conn, u"SPItbgProduto2"_s);
    sp.ParamByName(cdProduto).Value = c.in(cdProduto);
    sp.ParamByName(cdReferencia).Value = c.inText(cdReferencia).trimmed();
    sp.ParamByName(dsProduto).Value = c.inText(dsProduto).trimmed();
    sp.ParamByName(idGrupo).Value = c.in(idGrupo);
    sp.ParamByName(idMarca).Value = c.in(idMarca);
    sp.ParamByName(vlCusto).Value = c.in(vlCusto);
    sp.ExecProc();
    if (sp.Chave() <= 0) {
        c.setRetorno(-1);
        return;
    }
    c.out(idProduto, sp.ParamByName(idProduto).Value);
    c.out(cdProduto, sp.ParamByName(cdProduto).Value);
    c.setRetorno(1);
}

} // namespace

void registerEstPerda() {
    db::ProcRegistry::add(u"SPIestPerda"_s, {idPerda, dsObservacao, dtEvento, idLoja, idUsuario},
                          SPIestPerda);
    db::ProcRegistry::add(u"SPUestPerda"_s, {idPerda, dsObservacao, dtEvento}, SPUestPerda);
    db::ProcRegistry::add(u"SPDestPerda"_s, {idPerda}, SPDestPerda);
    db::ProcRegistry::add(u"SPIestPerdaProduto"_s, {idPerda, idProduto, qtProduto, vlProduto},
                          SPIestPerdaProduto);
    db::ProcRegistry::add(u"SPDestPerdaProduto"_s, {idPerdaProduto}, SPDestPerdaProduto);
    db::ProcRegistry::add(
            u"SPItbgProdutoPerda"_s,
            {idProduto, cdProduto, cdReferencia, dsProduto, idGrupo, idMarca, vlCusto},
            SPItbgProdutoPerda);
}

} // namespace database
