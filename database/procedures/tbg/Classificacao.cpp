// Groups, brands, models, manufacturers and materials: one key, one name
// (groups also their four flags), the same three procedures each.
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

struct Classificacao {
    QString tabela;
    QString chave;
    QString nome;
    int tamanhoNome;
    QStringList flags;
    QString insere, altera, exclui;
};

QVariant flag(const QVariant& v) { return v.isNull() ? QVariant(0) : QVariant(v.toBool() ? 1 : 0); }

QString parametro(const QString& coluna) { return QLatin1Char('@') + coluna; }

// Names are stored as typed (cut to the column's size); no name is an empty one.
QVariant nome(const ProcContext& c, const Classificacao& k) {
    return QVariant(c.inText(parametro(k.nome)).left(k.tamanhoNome));
}

// The name and the flags, bound by their column names (the flags are the
// table's own, so the statement's columns are chosen here, never by input).
db::Params valores(const ProcContext& c, const Classificacao& k) {
    db::Params p{{u"nome"_s, nome(c, k)}};
    for (const QString& f : k.flags) p.ParamByName(f).Value = flag(c.in(parametro(f)));
    return p;
}

const QString sqlInsere = u"INSERT INTO %1 (%2) VALUES (%3) RETURNING %4"_s;

// Inserts; the key parameter and @Retorno return the new key.
void insere(ProcContext& c, const Classificacao& k) {
    QStringList colunas{k.nome}, marcadores{u":nome"_s};
    for (const QString& f : k.flags) {
        colunas << f;
        marcadores << QLatin1Char(':') + f;
    }
    const QString sql =
            sqlInsere.arg(k.tabela, colunas.join(u", "_s), marcadores.join(u", "_s), k.chave);
    const qint64 id = c.exec(sql, valores(c, k)).cell(0, 0).toLongLong();
    c.out(parametro(k.chave), id);
    c.setRetorno(id);
}

const QString sqlAltera = u"UPDATE %1 SET %2 WHERE %3 = :id"_s;

// Updates; @Retorno is the key, or -1 when there is no such row.
void altera(ProcContext& c, const Classificacao& k) {
    QStringList atribuicoes{k.nome + u" = :nome"_s};
    for (const QString& f : k.flags) atribuicoes << f + u" = :"_s + f;
    const QVariant id = c.in(parametro(k.chave));
    const QString sql = sqlAltera.arg(k.tabela, atribuicoes.join(u", "_s), k.chave);
    const qint64 n = c.exec(sql, valores(c, k), {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? id : QVariant(-1));
}

const QString sqlContaProdutos = u"SELECT COUNT(*) FROM tbgProduto WHERE %1 = :id"_s;
const QString sqlExclui = u"DELETE FROM %1 WHERE %2 = :id"_s;

// Deletes; -1 when there is no such row or products are classified by it.
void exclui(ProcContext& c, const Classificacao& k) {
    const QVariant id = c.in(parametro(k.chave));
    if (c.scalar(sqlContaProdutos.arg(k.chave), {{u"id"_s, id}}).toLongLong() > 0) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExclui.arg(k.tabela, k.chave), {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? id : QVariant(-1));
}

const QStringList flagsGrupo{u"flValorTabela"_s, u"flSolicitaOS"_s, u"flReceituario"_s,
                             u"flVendaPar"_s};

// clang-format off
const Classificacao Classificacoes[] = {
    {u"tbgGrupo"_s, u"idGrupo"_s, u"nmGrupo"_s, 50, flagsGrupo,
     u"SPItbgGrupo2"_s, u"SPUtbgGrupo2"_s, u"SPDtbgGrupo"_s},
    {u"tbgMarca"_s, u"idMarca"_s, u"nmMarca"_s, 100, {},
     u"SPItbgMarca"_s, u"SPUtbgMarca"_s, u"SPDtbgMarca"_s},
    {u"tbgModelo"_s, u"idModelo"_s, u"nmModelo"_s, 150, {},
     u"SPItbgModelo"_s, u"SPUtbgModelo"_s, u"SPDtbgModelo"_s},
    {u"tbgFabricante"_s, u"idFabricante"_s, u"nmFabricante"_s, 150, {},
     u"SPItbgFabricante"_s, u"SPUtbgFabricante"_s, u"SPDtbgFabricante"_s},
    {u"tbgMaterial"_s, u"idMaterial"_s, u"nmMaterial"_s, 100, {},
     u"SPItbgMaterial"_s, u"SPUtbgMaterial"_s, u"SPDtbgMaterial"_s},
};
// clang-format on

} // namespace

void registerTbgClassificacao() {
    for (const Classificacao& k : Classificacoes) {
        QStringList params{parametro(k.chave), parametro(k.nome)};
        for (const QString& f : k.flags) params << parametro(f);
        db::ProcRegistry::add(k.insere, params, [k](ProcContext& c) { insere(c, k); });
        db::ProcRegistry::add(k.altera, params, [k](ProcContext& c) { altera(c, k); });
        db::ProcRegistry::add(k.exclui, {parametro(k.chave)},
                              [k](ProcContext& c) { exclui(c, k); });
    }
}

} // namespace database
