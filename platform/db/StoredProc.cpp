/*
 * Keeps the table of procedures written in C++ and runs them by name on a connection. add() fills
 * the table; find() first runs the deferred registration, then looks a name up. ExecProc() checks
 * the caller's parameters against the entry, clears @Retorno and runs the body in a transaction,
 * with a ProcContext that writes straight into the caller's Parameters. The answer methods then
 * read @Retorno from there, so they mean something only after ExecProc(). One mutex guards both
 * look-up tables.
 */
#include "StoredProc.h"

#include <optional>

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <map>

namespace db {

namespace {
QMutex& regMutex() {
    static QMutex m;
    return m;
}
// Entries are handed out as pointers, which the map keeps valid while others are added; a
// container that moves its elements would break find() and porNome().
std::map<QString, ProcRegistry::Entry>& registry() {
    static std::map<QString, ProcRegistry::Entry> r;
    return r;
}
// The same entries by the name as written: callers name a procedure as it was
// registered, so the usual look-up needs no folding of case.
QHash<QString, const ProcRegistry::Entry*>& porNome() {
    static QHash<QString, const ProcRegistry::Entry*> r;
    return r;
}
QString procKey(const QString& n) { return n.trimmed().toLower(); }
QString paramKey(const QString& n) { return QLatin1Char('@') + Params::normalise(n); }

// `shared` is taken by value, so the caller can reuse its set for the next statement; an own value
// replaces a shared one of the same name.
Params withOwn(Params shared, std::initializer_list<std::pair<QString, QVariant>> own) {
    for (const auto& [k, v] : own) shared.ParamByName(k).Value = v;
    return shared;
}
} // namespace

// An absent parameter reads as a null one, so inInt() gives 0 and inText() an empty string.
QVariant ProcContext::in(const QString& name) const {
    const Param* p = params.FindParam(name);
    return p ? p->Value : QVariant();
}

ResultSet ProcContext::exec(const QString& sql,
                            std::initializer_list<std::pair<QString, QVariant>> values) {
    // Just the values passed here are bound; the procedure's own parameters are not added to them.
    return conn.execute(sql, Params(values));
}

QVariant ProcContext::scalar(const QString& sql,
                             std::initializer_list<std::pair<QString, QVariant>> values) {
    return conn.scalar(sql, Params(values));
}

ResultSet ProcContext::exec(const QString& sql, const Params& shared,
                            std::initializer_list<std::pair<QString, QVariant>> own) {
    return conn.execute(sql, withOwn(shared, own));
}

QVariant ProcContext::scalar(const QString& sql, const Params& shared,
                             std::initializer_list<std::pair<QString, QVariant>> own) {
    return conn.scalar(sql, withOwn(shared, own));
}

void ProcRegistry::add(const QString& name, const QStringList& params, ProcBody body) {
    QStringList keys;
    for (const QString& p : params) keys << paramKey(p);
    // ExecProc() leaves @Retorno in Parameters, so a second run on the same object would fail the
    // name check if it were not accepted here.
    if (!keys.contains(QStringLiteral("@retorno"))) keys << QStringLiteral("@retorno");
    QMutexLocker lock(&regMutex());
    registry()[procKey(name)] = Entry{name, keys, std::move(body)};
    // Registering a name again in another case replaces the entry in place, and both spellings
    // then point to it.
    porNome()[name] = &registry()[procKey(name)];
}

namespace {
std::atomic<void (*)()> registraPendente{nullptr};
} // namespace

void ProcRegistry::registraAoUsar(void (*registra)()) { registraPendente = registra; }

// The pointer is not cleared after use, so the registration is called on each look-up and must
// itself skip repeats.
void ProcRegistry::garanteRegistro() {
    // Outside the registry's lock: the registration adds to it.
    if (void (*registra)() = registraPendente.load()) registra();
}

bool ProcRegistry::contains(const QString& name) { return find(name) != nullptr; }

const ProcRegistry::Entry* ProcRegistry::find(const QString& name) {
    // Must come before the lock: add() takes the same mutex, which is not recursive.
    garanteRegistro();
    QMutexLocker lock(&regMutex());
    if (const auto exato = porNome().constFind(name); exato != porNome().cend())
        return exato.value();
    // Reached when the spelling differs from the registered one, in case or in outer spaces.
    auto it = registry().find(procKey(name));
    return it == registry().end() ? nullptr : &it->second;
}

QStringList ProcRegistry::names() {
    garanteRegistro();
    QMutexLocker lock(&regMutex());
    QStringList out;
    for (const auto& [k, e] : registry()) out << e.name;
    return out;
}

void StoredProc::ExecProc() {
    if (!m_conn) throw DbError(ErrorKind::Other, QStringLiteral("StoredProc has no connection"));
    const ProcRegistry::Entry* e = ProcRegistry::find(m_name);
    if (!e)
        throw DbError(ErrorKind::Syntax,
                      QStringLiteral("Could not find stored procedure '%1'.").arg(m_name));
    // Runs before the transaction opens and before @Retorno is cleared, so a wrong name changes
    // nothing.
    for (const Param& p : Parameters) {
        const QStringView nome = Params::key(p.Name);
        if (std::none_of(e->params.cbegin(), e->params.cend(), [&](const QString& k) {
                return Params::sameName(QStringView(k).mid(1), nome);
            }))
            throw DbError(
                    ErrorKind::Syntax,
                    QStringLiteral("%1 is not a parameter for procedure %2.").arg(p.Name, e->name));
    }
    // An answer left from an earlier run must not be read as this one's when the body sets none.
    Parameters.ParamByName(QStringLiteral("@Retorno")).Value = QVariant();
    // A procedure in a transaction of its own is undone whole when any part of
    // it fails (no body catches a failure and goes on), so the procedures it
    // calls need no savepoints of their own.
    std::optional<AllOrNothing> inteiro;
    // Tested before the guard below opens its transaction; declared first, it is also destroyed
    // after that guard.
    if (m_conn->InTransaction() == 0) inteiro.emplace(*m_conn);
    TransactionGuard tx(*m_conn);
    ProcContext ctx(*m_conn, Parameters, e->name);
    e->body(ctx);
    // Reached whenever the body returns, even with @Retorno at -1: a refusal undoes work only
    // through an exception, such as Recusa thrown inside the caller's own transaction.
    tx.Commit();
}

QVariant StoredProc::Retorno() const {
    const Param* p = Parameters.FindParam(QStringLiteral("@Retorno"));
    return p ? p->Value : QVariant();
}

namespace {
// A missing or non-numeric answer is none of the three meanings.
std::optional<qint64> numero(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
} // namespace

// An empty optional equals no number, so a missing answer passes ExigeAceite() but fails
// ExigeSucesso().
bool StoredProc::Recusou() const { return numero(Retorno()) == -1; }

void StoredProc::ExigeAceite(const QString& mensagem) const {
    if (Recusou()) throw Recusa(mensagem);
}

bool StoredProc::Sucesso() const { return numero(Retorno()) == 1; }

void StoredProc::ExigeSucesso(const QString& mensagem) const {
    if (!Sucesso()) throw Recusa(mensagem);
}

qint64 StoredProc::Chave() const {
    const std::optional<qint64> n = numero(Retorno());
    // Null, text that is no number, 0 and -1 all give 0, which ExigeChave() turns into a Recusa.
    return n && *n > 0 ? *n : 0;
}

qint64 StoredProc::Quantidade() const {
    const std::optional<qint64> n = numero(Retorno());
    return n && *n > 0 ? *n : 0;
}

qint64 StoredProc::ExigeUmDe(std::initializer_list<qint64> respostas,
                             const QString& mensagem) const {
    const std::optional<qint64> n = numero(Retorno());
    // With {1, 2} listed, an answer of 2 is returned, while 3 or a null one throws.
    if (n)
        for (const qint64 r : respostas)
            if (*n == r) return r;
    throw Recusa(mensagem);
}

qint64 StoredProc::ExigeChave(const QString& mensagem) const {
    const qint64 chave = Chave();
    if (chave <= 0) throw Recusa(mensagem);
    return chave;
}

} // namespace db
