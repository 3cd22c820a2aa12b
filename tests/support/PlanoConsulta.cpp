#include "PlanoConsulta.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace plano {

namespace {

// PostgreSQL's plan tree: a sequential scan reads its table whole, and so does
// an index scan with no condition on the index (it only gives the order).
void percorre(const QJsonObject& no, Plano& p, int nivel) {
    const QString tipo = no.value(u"Node Type"_s).toString();
    QString linha = QString(nivel * 2, u' ') + tipo;
    const QString alias = no.value(u"Alias"_s).toString();
    if (!alias.isEmpty()) linha += u" on "_s + alias;
    const QString nomeIndice = no.value(u"Index Name"_s).toString();
    if (!nomeIndice.isEmpty()) linha += u" using "_s + nomeIndice;
    for (const char* chave : {"Index Cond", "Recheck Cond", "Filter", "Join Filter"}) {
        const QString v = no.value(QLatin1String(chave)).toString();
        if (!v.isEmpty()) linha += u" ["_s + QLatin1String(chave) + u": "_s + v + u']';
    }
    p.linhas << linha;
    const bool indice = tipo == u"Index Scan"_s || tipo == u"Index Only Scan"_s;
    if (tipo == u"Seq Scan"_s || (indice && !no.contains(u"Index Cond"_s)))
        p.lidasInteiras << alias;
    for (const QJsonValue& filho : no.value(u"Plans"_s).toArray())
        percorre(filho.toObject(), p, nivel + 1);
}

// A few rows make hashing or merging a whole table cheaper than any search,
// so joins are asked as nested loops too: the plan then reads each table by
// the key the statement gives it, and a table no key reaches is still read
// whole. A large database's plan joins a key-bounded answer the same way.
const char* const Desligados[] = {"enable_seqscan", "enable_hashjoin", "enable_mergejoin"};

Plano postgres(db::Connection& c, const QString& sql, const db::Params& params) {
    for (const char* d : Desligados) c.ExecSQL(u"SET "_s + QLatin1String(d) + u" = off"_s);
    const auto restaura = [&c] {
        for (const char* d : Desligados) c.ExecSQL(u"RESET "_s + QLatin1String(d));
    };
    db::ResultSet rs;
    try {
        rs = c.execute(u"EXPLAIN (FORMAT JSON) "_s + sql, params);
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
    Plano p;
    const QJsonDocument doc = QJsonDocument::fromJson(rs.cell(0, 0).toString().toUtf8());
    for (const QJsonValue& v : doc.array())
        percorre(v.toObject().value(u"Plan"_s).toObject(), p, 0);
    return p;
}

// SQLite's plan lines: "SCAN x" reads x whole (with or without an index, which
// only gives the order), "SEARCH x" reads what a key bounds, "MATERIALIZE x"
// and "CO-ROUTINE x" copy a view or subquery before reading it.
Plano sqlite(db::Connection& c, const QString& sql, const db::Params& params) {
    const db::ResultSet rs = c.execute(u"EXPLAIN QUERY PLAN "_s + sql, params);
    Plano p;
    for (int i = 0; i < rs.rowCount(); ++i) {
        const QString detalhe = rs.cell(i, 3).toString();
        p.linhas << detalhe;
        const QStringList partes = detalhe.split(u' ', Qt::SkipEmptyParts);
        if (partes.size() < 2) continue;
        if (partes[0] == u"SCAN"_s && partes[1] != u"CONSTANT"_s)
            p.lidasInteiras << partes[1];
        else if (partes[0] == u"MATERIALIZE"_s || partes[0] == u"CO-ROUTINE"_s)
            p.copiadas << partes[1];
    }
    return p;
}

QString normaliza(const QString& sql) { return sql.simplified(); }

} // namespace

QStringList Plano::lidasInteirasDentre(const QStringList& nomes) const {
    QStringList out;
    for (const QString& n : lidasInteiras)
        if (nomes.contains(n, Qt::CaseInsensitive)) out << n;
    return out;
}

Plano explica(db::Connection& c, const QString& sql, const db::Params& params) {
    return c.engine() == db::Engine::Postgres ? postgres(c, sql, params) : sqlite(c, sql, params);
}

ContaComandos::ContaComandos(db::Connection& c) : m_c(c) {
    m_c.setStatementObserver([this](const QString& sql) { ++m_vezes[normaliza(sql)]; });
}

ContaComandos::~ContaComandos() { m_c.setStatementObserver({}); }

int ContaComandos::vezes(const QString& trecho) const {
    int n = 0;
    for (auto it = m_vezes.cbegin(); it != m_vezes.cend(); ++it)
        if (it.key().contains(trecho, Qt::CaseInsensitive)) n += it.value();
    return n;
}

QStringList ContaComandos::repetidos() const {
    QStringList out;
    for (auto it = m_vezes.cbegin(); it != m_vezes.cend(); ++it)
        if (it.value() > 1) out << u"%1x %2"_s.arg(it.value()).arg(it.key());
    out.sort();
    return out;
}

int ContaComandos::total() const {
    int n = 0;
    for (int v : m_vezes) n += v;
    return n;
}

} // namespace plano
