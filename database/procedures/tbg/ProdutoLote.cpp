#include "database/Procedures.h"
#include "platform/db/DbError.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idsProduto = u"@idsProduto"_s;

// The columns a batch may set, each with its parameter of the same name.
const QStringList Colunas{u"idMarca"_s,      u"idMaterial"_s, u"idModelo"_s,
                          u"idFabricante"_s, u"NCM"_s,        u"idStatus"_s};

QString parametro(const QString& coluna) { return QLatin1Char('@') + coluna; }

QStringList parametros() {
    QStringList p{idsProduto};
    for (const QString& coluna : Colunas) p << parametro(coluna);
    return p;
}

QList<qint64> produtos(const ProcContext& c) {
    QList<qint64> ids;
    for (const QString& p : c.inText(idsProduto).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = p.trimmed().toLongLong(&ok);
        if (!ok) throw db::DbError(db::ErrorKind::Other, u"Lista de produtos inválida."_s);
        ids << id;
    }
    return ids;
}

const QString sqlAlteraProdutos = u"UPDATE tbgProduto SET %1 WHERE idProduto IN "_s;

// Sets the given columns of many products at once (@idsProduto: "1, 2");
// a parameter left null leaves its column as it is. One transaction, so
// either every column of every product changes or none.
void SPUtbgProdutoLote(ProcContext& c) {
    const QList<qint64> ids = produtos(c);
    if (ids.isEmpty()) {
        c.setRetorno(0);
        return;
    }
    db::Params valores;
    QStringList atribuicoes;
    for (const QString& col : Colunas) {
        const QVariant v = c.in(parametro(col));
        if (v.isNull()) continue;
        // Column names are this procedure's own; values are bound.
        atribuicoes << col + u" = :"_s + col;
        valores.ParamByName(col).Value = v;
    }
    if (atribuicoes.isEmpty()) {
        c.setRetorno(0);
        return;
    }
    const QString sql = sqlAlteraProdutos.arg(atribuicoes.join(u", "_s)) + db::Dialect::inList(ids);
    c.setRetorno(c.exec(sql, valores).rowsAffected);
}

} // namespace

void registerTbgProdutoLote() {
    db::ProcRegistry::add(u"SPUtbgProdutoLote"_s, parametros(), SPUtbgProdutoLote);
}

} // namespace database
