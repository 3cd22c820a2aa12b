#include "Connection.h"
#include "LibPq.h"
#include "SqlText.h"
#include "StoredProc.h"
#include "platform/os/BibliotecaDinamica.h"
#include "platform/os/PrivateFiles.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QSqlDriver>
#include <QSqlError>
#include <list>
#include <sqlite3.h>

namespace db {

namespace detail {

const PqApi* pq = nullptr;

void carregaLibPq() {
    static const QString erro = [] {
        static PqApi a{};
        os::BibliotecaDinamica lib("libpq.so.5", "libpq5");
        lib.resolve(a.status, "PQstatus");
        lib.resolve(a.errorMessage, "PQerrorMessage");
        lib.resolve(a.exec, "PQexec");
        lib.resolve(a.execParams, "PQexecParams");
        lib.resolve(a.sendQueryParams, "PQsendQueryParams");
        lib.resolve(a.prepare, "PQprepare");
        lib.resolve(a.execPrepared, "PQexecPrepared");
        lib.resolve(a.sendPrepare, "PQsendPrepare");
        lib.resolve(a.sendQueryPrepared, "PQsendQueryPrepared");
        lib.resolve(a.transactionStatus, "PQtransactionStatus");
        lib.resolve(a.getResult, "PQgetResult");
        lib.resolve(a.enterPipelineMode, "PQenterPipelineMode");
        lib.resolve(a.exitPipelineMode, "PQexitPipelineMode");
        lib.resolve(a.pipelineSync, "PQpipelineSync");
        lib.resolve(a.clear, "PQclear");
        lib.resolve(a.resultStatus, "PQresultStatus");
        lib.resolve(a.resultErrorField, "PQresultErrorField");
        lib.resolve(a.cmdTuples, "PQcmdTuples");
        lib.resolve(a.nfields, "PQnfields");
        lib.resolve(a.ntuples, "PQntuples");
        lib.resolve(a.fname, "PQfname");
        lib.resolve(a.ftype, "PQftype");
        lib.resolve(a.getisnull, "PQgetisnull");
        lib.resolve(a.getvalue, "PQgetvalue");
        lib.resolve(a.getlength, "PQgetlength");
        lib.resolve(a.unescapeBytea, "PQunescapeBytea");
        lib.resolve(a.freemem, "PQfreemem");
        if (lib.erro().isEmpty()) pq = &a;
        return lib.erro();
    }();
    if (!erro.isEmpty()) throw DbError(ErrorKind::ConnectionLost, erro);
}

} // namespace detail

// ---------------------------------------------------------------- helpers

QString foldText(const QString& s) {
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        out += c;
    }
    return out.toLower();
}

namespace {

struct SqliteFnDef {
    QString name;
    int args;
    SqliteScalarFn fn;
};

QMutex& fnMutex() {
    static QMutex m;
    return m;
}
std::vector<SqliteFnDef>& sqliteFns() {
    static std::vector<SqliteFnDef> v;
    return v;
}

// Dates travel as ISO text on both engines. Written digit by digit: going
// through QLocale's formatter costs more than the statement that binds it.
void digitos(char*& p, int v, int n) {
    for (int i = n - 1; i >= 0; --i, v /= 10) p[i] = static_cast<char>('0' + v % 10);
    p += n;
}

// An invalid value binds as empty text, as Qt's own formatting gave.
QByteArray dateText(const QDate& d) {
    if (!d.isValid()) return {};
    int a = 0, m = 0, dia = 0;
    d.getDate(&a, &m, &dia);
    if (a < 0 || a > 9999) return d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    char buf[10];
    char* p = buf;
    digitos(p, a, 4);
    *p++ = '-';
    digitos(p, m, 2);
    *p++ = '-';
    digitos(p, dia, 2);
    return QByteArray(buf, 10);
}

QByteArray timeText(const QTime& t, bool comMs) {
    if (!t.isValid()) return {};
    char buf[12];
    char* p = buf;
    digitos(p, t.hour(), 2);
    *p++ = ':';
    digitos(p, t.minute(), 2);
    *p++ = ':';
    digitos(p, t.second(), 2);
    if (comMs) {
        *p++ = '.';
        digitos(p, t.msec(), 3);
    }
    return QByteArray(buf, static_cast<int>(p - buf));
}

QByteArray dateTimeUtf8(const QDateTime& dt) {
    if (!dt.isValid()) return {};
    const QTime t = dt.time();
    return dateText(dt.date()) + ' ' + timeText(t, t.msec() != 0);
}

ColumnKind kindFromDecl(const char* decl) {
    if (!decl) return ColumnKind::Unknown;
    const QByteArray d = QByteArray(decl).toUpper();
    if (d.startsWith("DATETIME") || d.startsWith("TIMESTAMP")) return ColumnKind::DateTime;
    if (d == "DATE") return ColumnKind::Date;
    if (d == "TIME") return ColumnKind::Time;
    if (d.contains("INT")) return ColumnKind::Integer;
    if (d.startsWith("NUMERIC") || d.startsWith("DECIMAL")) return ColumnKind::Numeric;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB")) return ColumnKind::Float;
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB")) return ColumnKind::Text;
    if (d.contains("BLOB")) return ColumnKind::Blob;
    return ColumnKind::Unknown;
}

} // namespace

static int digits(QStringView s, qsizetype from, qsizetype n, bool& ok) {
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        if (i >= s.size() || !s[i].isDigit()) {
            ok = false;
            return 0;
        }
        v = v * 10 + s[i].digitValue();
    }
    return v;
}

QDateTime parseIsoDateTime(QStringView s) {
    bool ok = true;
    if (s.size() < 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-')) return {};
    const QDate d(digits(s, 0, 4, ok), digits(s, 5, 2, ok), digits(s, 8, 2, ok));
    if (!ok || !d.isValid()) return {};
    if (s.size() < 16) return QDateTime(d, QTime(0, 0));
    const int h = digits(s, 11, 2, ok), mi = digits(s, 14, 2, ok);
    int sec = 0, ms = 0;
    if (s.size() >= 19) sec = digits(s, 17, 2, ok);
    if (s.size() > 20 && s[19] == QLatin1Char('.')) {
        qsizetype n = 0;
        int frac = 0;
        for (qsizetype i = 20; i < s.size() && s[i].isDigit() && n < 3; ++i, ++n)
            frac = frac * 10 + s[i].digitValue();
        while (n++ < 3) frac *= 10;
        ms = frac;
    }
    if (!ok) return {};
    return QDateTime(d, QTime(h, mi, sec, ms));
}

QVariant typedValue(const QVariant& v, ColumnKind kind) {
    if (v.typeId() != QMetaType::QString ||
        (kind != ColumnKind::Date && kind != ColumnKind::DateTime))
        return v;
    const QDateTime dt = parseIsoDateTime(v.toString());
    if (!dt.isValid()) return v;
    if (kind == ColumnKind::Date) return QVariant(dt.date());
    return QVariant(dt);
}

void registerSqliteFunction(const QString& name, int argCount, SqliteScalarFn fn) {
    QMutexLocker lock(&fnMutex());
    for (auto& d : sqliteFns())
        if (d.name.compare(name, Qt::CaseInsensitive) == 0 && d.args == argCount) {
            d.fn = std::move(fn);
            return;
        }
    sqliteFns().push_back({name, argCount, std::move(fn)});
}

// ---------------------------------------------------------------- backends

class Backend {
public:
    virtual ~Backend() = default;
    virtual ResultSet run(const QString& sql, const Params& params) = 0;
    // Runs `before` (statements without parameters or rows: savepoints and
    // their release) and then `sql`; a backend with round trips sends them
    // in one.
    virtual ResultSet runAfter(const QStringList& before, const QString& sql,
                               const Params& params) {
        for (const QString& b : before) run(b, {});
        return run(sql, params);
    }
    virtual bool alive() = 0;
    virtual void setClock(const QDateTime& when) = 0;
};

namespace {

// ------------------------------------------------------------ SQLite

struct SqliteState {
    QDateTime clock;
    // Triggers ask the time and the acting login on every audited write:
    // the text of the current second and the login's statement are kept.
    qint64 segundo = -1;
    QByteArray agora;
    sqlite3_stmt* usuario = nullptr;
};

QVariant fromSqliteValue(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                          sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)),
                                   sqlite3_value_bytes(v)));
    default: return QVariant();
    }
}

void resultToSqlite(sqlite3_context* ctx, const QVariant& r) {
    if (r.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (r.typeId()) {
    case QMetaType::Bool: sqlite3_result_int(ctx, r.toBool() ? 1 : 0); break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: sqlite3_result_int64(ctx, r.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_result_double(ctx, r.toDouble()); break;
    case QMetaType::QByteArray: {
        const QByteArray b = r.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime: {
        const QByteArray t = dateTimeUtf8(r.toDateTime());
        sqlite3_result_text(ctx, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate: {
        const QByteArray t = dateText(r.toDate());
        sqlite3_result_text(ctx, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = r.toString().toUtf8();
        sqlite3_result_text(ctx, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    }
}

void sqliteUserFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* fn = static_cast<SqliteScalarFn*>(sqlite3_user_data(ctx));
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i) args << fromSqliteValue(argv[i]);
    try {
        resultToSqlite(ctx, (*fn)(args));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void sqliteFold(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0]));
    const QByteArray out = foldText(s).toUtf8();
    sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// SQLite's own upper() and lower() know only ASCII ("RUA DAS ACáCIAS"); these
// know every letter, as PostgreSQL's do, so both engines give the same text.
template <bool Maiusculas>
void sqliteCaixa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0]));
    const QByteArray out = (Maiusculas ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void sqliteNow(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* st = static_cast<SqliteState*>(sqlite3_user_data(ctx));
    QByteArray t;
    if (st->clock.isValid()) {
        t = dateText(st->clock.date()) + ' ' + timeText(st->clock.time(), false);
    } else {
        const qint64 segundo = QDateTime::currentSecsSinceEpoch();
        if (segundo != st->segundo) {
            const QDateTime now = QDateTime::fromSecsSinceEpoch(segundo);
            st->agora = dateText(now.date()) + ' ' + timeText(now.time(), false);
            st->segundo = segundo;
        }
        t = st->agora;
    }
    sqlite3_result_text(ctx, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

// The acting login of the session: the temporary table UsuarioConectado
// (database/UsuarioConectado) holds it. Triggers of the main schema cannot name
// a temporary table, so they ask this function; null when the session has none.
void sqliteUsuarioConectado(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* estado = static_cast<SqliteState*>(sqlite3_user_data(ctx));
    sqlite3* h = sqlite3_context_db_handle(ctx);
    if (!estado->usuario &&
        sqlite3_prepare_v2(h, "SELECT nmLogin FROM temp.UsuarioConectado LIMIT 1", -1,
                           &estado->usuario, nullptr) != SQLITE_OK) {
        sqlite3_finalize(estado->usuario);
        estado->usuario = nullptr;
        sqlite3_result_null(ctx); // no login set in this session yet
        return;
    }
    sqlite3_stmt* st = estado->usuario;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        sqlite3_result_text(ctx, reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            sqlite3_column_bytes(st, 0), SQLITE_TRANSIENT);
    else if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        sqlite3_result_null(ctx);
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The table went away (the session ended its login): as before it existed.
        sqlite3_finalize(st);
        estado->usuario = nullptr;
        sqlite3_result_null(ctx);
    }
}

// Sequences live in the table ivelo_sequence(name, value); the increment runs
// inside the caller's statement, and SQLite serialises writers.
void sqliteNextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3* h = sqlite3_context_db_handle(ctx);
    const QByteArray name =
            QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))).toLower();
    sqlite3_stmt* st = nullptr;
    // The caller's statement fails with the increment's own code, so a busy
    // database reads as busy and not as a missing sequence.
    const int prc = sqlite3_prepare_v2(
            h, "UPDATE ivelo_sequence SET value = value + 1 WHERE name = ?1 RETURNING value", -1,
            &st, nullptr);
    if (prc != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(h), -1);
        sqlite3_result_error_code(ctx, prc);
        return;
    }
    sqlite3_bind_text(st, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        sqlite3_int64 v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_result_int64(ctx, v);
        return;
    }
    if (rc != SQLITE_DONE) {
        const QByteArray msg = sqlite3_errmsg(h);
        sqlite3_finalize(st);
        sqlite3_result_error(ctx, msg.constData(), -1);
        sqlite3_result_error_code(ctx, rc);
        return;
    }
    sqlite3_finalize(st);
    const QByteArray msg = "sequence \"" + name + "\" does not exist";
    sqlite3_result_error(ctx, msg.constData(), -1);
}

ErrorKind sqliteKind(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY: return ErrorKind::Busy;
    case SQLITE_CONSTRAINT: return ErrorKind::Constraint;
    case SQLITE_ERROR: return ErrorKind::Syntax;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_NOTADB: return ErrorKind::ConnectionLost;
    default: return ErrorKind::Other;
    }
}

class SqliteBackend : public Backend {
public:
    SqliteBackend(sqlite3* h, int busyTimeoutMs) : m_h(h), m_busyTimeoutMs(qMax(0, busyTimeoutMs)) {
        sqlite3_extended_result_codes(h, 1);
        sqlite3_busy_timeout(h, m_busyTimeoutMs);
        sqlite3_create_function_v2(h, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   sqliteFold, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(h, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   sqliteCaixa<true>, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(h, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   sqliteCaixa<false>, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(h, "ivelo_now", 0, SQLITE_UTF8, &m_state, sqliteNow, nullptr,
                                   nullptr, nullptr);
        sqlite3_create_function_v2(h, "nextval", 1, SQLITE_UTF8, nullptr, sqliteNextval, nullptr,
                                   nullptr, nullptr);
        sqlite3_create_function_v2(h, "ivelo_usuario_conectado", 0, SQLITE_UTF8, &m_state,
                                   sqliteUsuarioConectado, nullptr, nullptr, nullptr);
        ProcRegistry::garanteRegistro();
        QMutexLocker lock(&fnMutex());
        for (auto& d : sqliteFns()) {
            const QByteArray n = d.name.toUtf8();
            sqlite3_create_function_v2(h, n.constData(), d.args, SQLITE_UTF8, &d.fn, sqliteUserFn,
                                       nullptr, nullptr, nullptr);
        }
    }

    ~SqliteBackend() override {
        for (auto& e : m_cache) sqlite3_finalize(e.stmt);
        sqlite3_finalize(m_state.usuario);
    }

    ResultSet run(const QString& sql, const Params& params) override {
        ResultSet rs;
        QDeadlineTimer prazo(m_busyTimeoutMs);
        for (Prepared& prep : prepare(sql)) {
            sqlite3_stmt* st = prep.stmt;
            const ParsedSql& p = prep.parsed;
            int rc = SQLITE_OK;
            if (!st) continue; // only a comment
            struct Reset {
                sqlite3_stmt* s;
                bool owned;
                ~Reset() {
                    if (owned)
                        sqlite3_finalize(s);
                    else {
                        sqlite3_reset(s);
                        sqlite3_clear_bindings(s);
                    }
                }
            } fin{st, !prep.cached};
            for (int i = 0; i < p.names.size(); ++i) {
                const Param* prm = params.FindParam(p.names[i]);
                if (!prm)
                    throw DbError(ErrorKind::Other,
                                  QStringLiteral("Parameter '%1' has no value").arg(p.names[i]));
                bind(st, i + 1, prm->Value);
            }
            const bool wantRows = !rs.hasColumns() && sqlite3_column_count(st) > 0;
            // The columns are read once the statement has run: a kept
            // statement whose table changed since its last run is prepared
            // again by SQLite inside its first step, and only then gives
            // the table's columns as they are now.
            int ncol = 0;
            bool colunasLidas = false;
            const auto leColunas = [&] {
                colunasLidas = true;
                ncol = sqlite3_column_count(st);
                const int preparo = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
                if (prep.colunas && prep.colunas->preparo == preparo &&
                    prep.colunas->columns.size() == static_cast<size_t>(ncol)) {
                    rs.columns = prep.colunas->columns;
                } else {
                    rs.columns.resize(static_cast<size_t>(ncol));
                    for (int c = 0; c < ncol; ++c) {
                        rs.columns[static_cast<size_t>(c)].name =
                                QString::fromUtf8(sqlite3_column_name(st, c));
                        rs.columns[static_cast<size_t>(c)].kind =
                                kindFromDecl(sqlite3_column_decltype(st, c));
                    }
                    if (prep.colunas) *prep.colunas = Colunas{rs.columns, preparo};
                }
                // A statement run again mostly returns about as many rows as
                // the last time (a grid refreshed, the next page): room for
                // them is taken once instead of growing the result row by row.
                if (prep.colunas) {
                    rs.cells.reserve(prep.colunas->celulas);
                    rs.texts.reserve(static_cast<size_t>(prep.colunas->bytes));
                }
            };
            const auto celulasAntes = rs.cells.size();
            const auto bytesAntes = rs.texts.size();
            int pausaMs = 1;
            while (true) {
                while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                    if (!wantRows) continue;
                    if (!colunasLidas) leColunas();
                    for (int c = 0; c < ncol; ++c)
                        append(rs, sqlite3_column_value(st, c),
                               rs.columns[static_cast<size_t>(c)].kind);
                }
                // SQLite's own wait does not cover a statement that began reading
                // and then must write (a sequence inside a SELECT, a snapshot gone
                // stale): outside a transaction such a statement left nothing
                // behind, so it runs again until the other writer is done or the
                // wait is over. Inside a transaction the caller must start over.
                if (!ocupado(rc) || !sqlite3_get_autocommit(m_h) || prazo.hasExpired()) break;
                rs.cells.resize(celulasAntes);
                rs.texts.resize(bytesAntes);
                colunasLidas = false;
                sqlite3_reset(st);
                QThread::msleep(static_cast<unsigned long>(
                        qMin<qint64>(pausaMs, qMax<qint64>(1, prazo.remainingTime()))));
                pausaMs = qMin(pausaMs * 2, 50);
            }
            // No rows: the columns still name what the statement returns.
            if (wantRows && !colunasLidas && rc == SQLITE_DONE) leColunas();
            if (!wantRows) ncol = sqlite3_column_count(st);
            if (rc != SQLITE_DONE) throw error(rc);
            if (wantRows && prep.colunas) {
                prep.colunas->celulas = rs.cells.size();
                prep.colunas->bytes = static_cast<qsizetype>(rs.texts.size());
                // Fewer rows than the room taken: the rest is given back.
                if (rs.cells.capacity() > 2 * rs.cells.size() + 1024) rs.cells.squeeze();
                if (rs.texts.capacity() > 2 * rs.texts.size() + 16384) rs.texts.shrink_to_fit();
            }
            if (ncol == 0 || sqlite3_stmt_readonly(st) == 0)
                rs.rowsAffected += sqlite3_changes(m_h);
        }
        return rs;
    }

    bool alive() override { return true; }
    void setClock(const QDateTime& when) override { m_state.clock = when; }

private:
    // The columns of a kept statement, read once: names and declared types
    // stay until SQLite prepares it again for a changed schema.
    struct Colunas {
        std::vector<Column> columns;
        int preparo = -1;      // SQLITE_STMTSTATUS_REPREPARE when they were read
        qsizetype celulas = 0; // cells and text bytes the last run returned
        qsizetype bytes = 0;
    };
    struct Prepared {
        ParsedSql parsed;
        sqlite3_stmt* stmt = nullptr;
        bool cached = false;
        std::shared_ptr<Colunas> colunas;
    };
    struct CacheEntry {
        QString sql;
        ParsedSql parsed;
        sqlite3_stmt* stmt;
        std::shared_ptr<Colunas> colunas;
    };

    // A single statement is prepared once and kept (the forms run the same
    // texts again and again); batches are prepared each time.
    std::vector<Prepared> prepare(const QString& sql) {
        for (size_t i = 0; i < m_cache.size(); ++i) {
            if (m_cache[i].sql == sql) {
                if (i != 0)
                    std::rotate(m_cache.begin(), m_cache.begin() + static_cast<long>(i),
                                m_cache.begin() + static_cast<long>(i) + 1);
                return {Prepared{m_cache[0].parsed, m_cache[0].stmt, true, m_cache[0].colunas}};
            }
        }
        const QStringList statements = splitStatements(sql);
        std::vector<Prepared> out;
        for (const QString& text : statements) {
            Prepared p;
            p.parsed = parseSql(text, PlaceholderStyle::QuestionNumbered);
            const QByteArray utf8 = p.parsed.text.toUtf8();
            const int rc = sqlite3_prepare_v2(m_h, utf8.constData(), static_cast<int>(utf8.size()),
                                              &p.stmt, nullptr);
            if (rc != SQLITE_OK) {
                for (auto& q : out) sqlite3_finalize(q.stmt);
                throw error(rc);
            }
            out.push_back(std::move(p));
        }
        if (out.size() == 1 && out[0].stmt) {
            if (m_cache.size() >= kCacheSize) {
                sqlite3_finalize(m_cache.back().stmt);
                m_cache.pop_back();
            }
            m_cache.insert(m_cache.begin(), CacheEntry{sql, out[0].parsed, out[0].stmt,
                                                       std::make_shared<Colunas>()});
            out[0].cached = true;
            out[0].colunas = m_cache.front().colunas;
        }
        return out;
    }

    static constexpr size_t kCacheSize = 64;
    std::vector<CacheEntry> m_cache;

    static bool ocupado(int rc) { return (rc & 0xff) == SQLITE_BUSY; }

    DbError error(int rc) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_h));
        if (ocupado(rc))
            return DbError(ErrorKind::Busy,
                           QStringLiteral("O banco de dados está ocupado por outra estação e não "
                                          "foi liberado a tempo "
                                          "(espera de até %1 s). Tente novamente. (%2)")
                                   .arg(QString::number(m_busyTimeoutMs / 1000.0, 'g', 3), msg),
                           QString::number(rc));
        return DbError(sqliteKind(rc), msg, QString::number(rc));
    }

    static void bind(sqlite3_stmt* st, int idx, const QVariant& v) {
        if (v.isNull()) {
            sqlite3_bind_null(st, idx);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool: sqlite3_bind_int(st, idx, v.toBool() ? 1 : 0); return;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong: sqlite3_bind_int64(st, idx, v.toLongLong()); return;
        case QMetaType::Double:
        case QMetaType::Float: sqlite3_bind_double(st, idx, v.toDouble()); return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(st, idx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDateTime: utf8(st, idx, dateTimeUtf8(v.toDateTime())); return;
        case QMetaType::QDate: utf8(st, idx, dateText(v.toDate())); return;
        case QMetaType::QTime: utf8(st, idx, timeText(v.toTime(), false)); return;
        default: text(st, idx, v.toString());
        }
    }
    static void text(sqlite3_stmt* st, int idx, const QString& s) { utf8(st, idx, s.toUtf8()); }
    static void utf8(sqlite3_stmt* st, int idx, const QByteArray& u) {
        sqlite3_bind_text(st, idx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    }

    // Each cell is read through its column's value object and built straight
    // into the result (text as its bytes, see ResultSet): one call into the
    // library per cell instead of three. The value is used at once on this
    // connection's own thread, which is all that an unprotected value asks.
    static void append(ResultSet& rs, sqlite3_value* v, ColumnKind kind) {
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: {
            const qlonglong n = sqlite3_value_int64(v);
            if (kind == ColumnKind::Numeric || kind == ColumnKind::Float)
                rs.cells.emplace_back(static_cast<double>(n));
            else
                rs.cells.emplace_back(n);
            return;
        }
        case SQLITE_FLOAT: rs.cells.emplace_back(sqlite3_value_double(v)); return;
        case SQLITE_TEXT: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
            if (!t) throw DbError(ErrorKind::Other, QStringLiteral("out of memory"));
            rs.appendText(t, sqlite3_value_bytes(v));
            return;
        }
        case SQLITE_BLOB:
            rs.cells.emplace_back(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)),
                                             sqlite3_value_bytes(v)));
            return;
        default: rs.cells.emplace_back();
        }
    }

    sqlite3* m_h;
    int m_busyTimeoutMs;
    SqliteState m_state;
};

// ------------------------------------------------------------ PostgreSQL

constexpr Oid OID_BOOL = 16, OID_BYTEA = 17, OID_INT8 = 20, OID_INT2 = 21, OID_INT4 = 23,
              OID_TEXT = 25, OID_OID = 26, OID_FLOAT4 = 700, OID_FLOAT8 = 701, OID_DATE = 1082,
              OID_TIME = 1083, OID_TIMESTAMP = 1114, OID_TIMESTAMPTZ = 1184, OID_NUMERIC = 1700;

ColumnKind kindFromOid(Oid t) {
    switch (t) {
    case OID_BOOL: return ColumnKind::Bool;
    case OID_BYTEA: return ColumnKind::Blob;
    case OID_INT8:
    case OID_INT2:
    case OID_INT4:
    case OID_OID: return ColumnKind::Integer;
    case OID_FLOAT4:
    case OID_FLOAT8: return ColumnKind::Float;
    case OID_NUMERIC: return ColumnKind::Numeric;
    case OID_DATE: return ColumnKind::Date;
    case OID_TIME: return ColumnKind::Time;
    case OID_TIMESTAMP:
    case OID_TIMESTAMPTZ: return ColumnKind::DateTime;
    default: return ColumnKind::Text;
    }
}

// Statements run on the server under a name of their own, kept for the
// session: a text the program runs again (a posting's checks, a bank file's
// occurrence, an import's row) is parsed and planned once instead of at every
// call, which cost the server more than running it. A text is kept on its
// second run with values of the same types, so a text run once (built with
// its values, a report's list) costs nothing more. The server keeps planning
// a kept statement for its values for its first runs and settles on one plan
// only when that plan is no worse; a plan it keeps is made again when a table
// it reads is analysed, so the statistics an import refreshes as its tables
// grow (GrowthStatistics) reach the program's own statements too. A change of
// the schema made in this session forgets what was kept; one made by another
// session is noticed when a kept statement is refused for it, and the
// statement is prepared again (and run again, when nothing else ran in the
// transaction the refusal undid).
class PgBackend : public Backend {
public:
    explicit PgBackend(PGconn* c) : m_c(c) { detail::carregaLibPq(); }

    ResultSet run(const QString& sql, const Params& params) override {
        return runAfter({}, sql, params);
    }

    ResultSet runAfter(const QStringList& before, const QString& sql,
                       const Params& params) override {
        descartaPendentes();
        ResultSet rs;
        std::vector<Parsed>& statements = parsed(sql);
        bool first = true;
        for (Parsed& p : statements) {
            const int n = static_cast<int>(p.names.size());
            std::vector<QByteArray> storage(static_cast<size_t>(n));
            std::vector<const char*> values(static_cast<size_t>(n));
            std::vector<Oid> types(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                const Param* prm = params.FindParam(p.names[i]);
                if (!prm)
                    throw DbError(ErrorKind::Other,
                                  QStringLiteral("Parameter '%1' has no value").arg(p.names[i]));
                encode(prm->Value, storage[static_cast<size_t>(i)], values[static_cast<size_t>(i)],
                       types[static_cast<size_t>(i)]);
            }
            PGresult* r =
                    executa(first ? before : QStringList(), p, n, types.data(), values.data());
            first = false;
            if (p.tipo == Tipo::Esquema || p.tipo == Tipo::Descarta)
                esquecePreparados(p.tipo == Tipo::Esquema);
            struct Clear {
                PGresult* r;
                ~Clear() { PQclear(r); }
            } clr{r};
            const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
            if (status == PGRES_TUPLES_OK) {
                if (!rs.hasColumns())
                    read(r, rs);
                else
                    rs.rowsAffected += QByteArray(PQcmdTuples(r)).toLongLong();
            } else if (status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY) {
                rs.rowsAffected += QByteArray(PQcmdTuples(r)).toLongLong();
            } else {
                throw error(r);
            }
        }
        if (first && !before.isEmpty()) {
            // Only a comment: the statements before still run.
            for (const QString& b : before) run(b, {});
        }
        return rs;
    }

    bool alive() override {
        if (PQstatus(m_c) != CONNECTION_OK) return false;
        PGresult* r = PQexec(m_c, "SELECT 1");
        const bool ok = r && PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok && PQstatus(m_c) == CONNECTION_OK;
    }

    void setClock(const QDateTime& when) override {
        Params p;
        p.ParamByName(QStringLiteral("v")).Value =
                when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        run(QStringLiteral("SELECT set_config('ivelo.clock', :v, false)"), p);
    }

private:
    // What a statement is, for keeping it: one the server plans (kept by
    // name), one that changes what names resolve to (what was kept is
    // forgotten after it), one that drops the session's kept statements on
    // the server itself, or anything else (run as it comes).
    enum class Tipo { Outro, Planejado, Esquema, Descarta };

    // A text's statement kept on the server for values of these types (the
    // server fixes a parameter's type when it prepares the statement).
    struct Preparado {
        std::vector<Oid> tipos;
        QByteArray nome; // empty until kept
        int usos = 0;
    };
    struct Parsed {
        QByteArray utf8;
        QStringList names;
        Tipo tipo = Tipo::Outro;
        std::vector<Preparado> preparados;
    };
    struct CacheEntry {
        QString sql;
        std::vector<Parsed> statements;
    };

    static Tipo tipoDe(const QString& text) {
        // The first word, past blanks, comments and opening parentheses.
        qsizetype i = 0;
        const qsizetype n = text.size();
        while (i < n) {
            if (text[i].isSpace() || text[i] == QLatin1Char('(')) {
                ++i;
            } else if (text.mid(i, 2) == QLatin1String("--")) {
                while (i < n && text[i] != QLatin1Char('\n')) ++i;
            } else if (text.mid(i, 2) == QLatin1String("/*")) {
                const qsizetype fim = text.indexOf(QLatin1String("*/"), i + 2);
                i = fim < 0 ? n : fim + 2;
            } else {
                break;
            }
        }
        qsizetype j = i;
        while (j < n && text[j].isLetter()) ++j;
        const QString palavra = text.mid(i, j - i).toUpper();
        static const QStringList planejados{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                            QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                            QStringLiteral("WITH"),   QStringLiteral("VALUES"),
                                            QStringLiteral("TABLE"),  QStringLiteral("MERGE")};
        static const QStringList esquema{QStringLiteral("CREATE"), QStringLiteral("ALTER"),
                                         QStringLiteral("DROP"), QStringLiteral("DO"),
                                         QStringLiteral("RESET")};
        if (planejados.contains(palavra)) return Tipo::Planejado;
        if (esquema.contains(palavra)) return Tipo::Esquema;
        if (palavra == QLatin1String("DISCARD") || palavra == QLatin1String("DEALLOCATE"))
            return Tipo::Descarta;
        // Another search path resolves the kept statements' names anew.
        if (palavra == QLatin1String("SET") &&
            text.contains(QLatin1String("search_path"), Qt::CaseInsensitive))
            return Tipo::Esquema;
        return Tipo::Outro;
    }

    // A text is split, its placeholders numbered and its statements kept on
    // the server once: the forms and the procedures run the same texts again
    // and again. The least recently run text leaves first, with what it kept.
    std::vector<Parsed>& parsed(const QString& sql) {
        const auto it = m_indice.constFind(sql);
        if (it != m_indice.cend()) {
            m_cache.splice(m_cache.begin(), m_cache, *it);
            return m_cache.front().statements;
        }
        CacheEntry e{sql, {}};
        for (const QString& text : splitStatements(sql)) {
            ParsedSql p = parseSql(text, PlaceholderStyle::Dollar);
            e.statements.push_back(Parsed{p.text.toUtf8(), std::move(p.names), tipoDe(text), {}});
        }
        if (m_cache.size() >= kCacheSize) {
            for (Parsed& p : m_cache.back().statements)
                for (Preparado& x : p.preparados)
                    if (!x.nome.isEmpty()) m_descartar << x.nome;
            m_indice.remove(m_cache.back().sql);
            m_cache.pop_back();
        }
        m_cache.push_front(std::move(e));
        m_indice.insert(sql, m_cache.begin());
        return m_cache.front().statements;
    }

    // The entry of a planned statement for these parameter types (null when
    // it has as many type variants as are kept: it runs unnamed).
    static Preparado* preparado(Parsed& p, const Oid* types, int n) {
        for (Preparado& x : p.preparados)
            if (x.tipos.size() == static_cast<size_t>(n) &&
                std::equal(x.tipos.begin(), x.tipos.end(), types)) {
                ++x.usos;
                return &x;
            }
        if (p.preparados.size() >= kVariantes) return nullptr;
        p.preparados.push_back(Preparado{std::vector<Oid>(types, types + n), {}, 1});
        return &p.preparados.back();
    }

    // One statement after `before`: by the name it is kept under, prepared
    // and kept on its second run, or unnamed.
    PGresult* executa(const QStringList& before, Parsed& p, int n, const Oid* types,
                      const char* const* values) {
        Preparado* prep = p.tipo == Tipo::Planejado ? preparado(p, types, n) : nullptr;
        const bool preparar = prep && prep->nome.isEmpty() && prep->usos >= 2;
        const QByteArray nome = !prep                  ? QByteArray()
                                : prep->nome.isEmpty() ? (preparar ? novoNome() : QByteArray())
                                                       : prep->nome;
        const bool ocioso = PQtransactionStatus(m_c) == PQTRANS_IDLE;
        bool preparou = false;
        PGresult* r = envia(before, p.utf8, nome, preparar, n, types, values, preparou);
        if (preparou) prep->nome = nome;
        if (prep && !preparar && !nome.isEmpty() && obsoleto(r)) {
            // Gone from the server, or refused since a table it reads changed
            // its columns: prepared again. The refusal undid the transaction
            // it ran in; only when that held nothing else does it run again.
            m_descartar << std::exchange(prep->nome, QByteArray());
            if (ocioso && before.isEmpty()) {
                PQclear(r);
                descartaPendentes();
                return executa(before, p, n, types, values);
            }
        }
        return r;
    }

    static bool obsoleto(PGresult* r) {
        if (!r || PQresultStatus(r) != PGRES_FATAL_ERROR) return false;
        const char* estado = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        if (!estado) return false;
        if (qstrcmp(estado, "26000") == 0) return true; // invalid statement name
        // "cached plan must not change result type" (the text may be translated).
        const char* funcao = PQresultErrorField(r, PG_DIAG_SOURCE_FUNCTION);
        return qstrcmp(estado, "0A000") == 0 && funcao &&
               qstrcmp(funcao, "RevalidateCachedQuery") == 0;
    }

    QByteArray novoNome() { return "ivelo_" + QByteArray::number(++m_sequencia); }

    // After a change of the schema (`desalocar`) or the session's own
    // discard, every kept statement is prepared again on its next run.
    void esquecePreparados(bool desalocar) {
        for (CacheEntry& e : m_cache)
            for (Parsed& p : e.statements)
                for (Preparado& x : p.preparados)
                    if (!x.nome.isEmpty()) {
                        if (desalocar) m_descartar << x.nome;
                        x.nome.clear();
                    }
    }

    // Statements no longer kept are dropped on the server outside any
    // transaction (a drop cannot run in a failed one, and a failed drop must
    // not fail the caller's work).
    void descartaPendentes() {
        if (m_descartar.isEmpty() || PQtransactionStatus(m_c) != PQTRANS_IDLE) return;
        QByteArray sql;
        for (const QByteArray& n : std::exchange(m_descartar, {})) sql += "DEALLOCATE " + n + ';';
        PQclear(PQexec(m_c, sql.constData()));
    }

    // `before` (statements without parameters or rows) and then the
    // statement, prepared first when `preparar`, sent together and answered
    // together (libpq's pipeline mode): a savepoint or a statement's first
    // preparation costs no round trip of its own. The first failure is the
    // result; later ones were skipped by the server.
    PGresult* envia(const QStringList& before, const QByteArray& sql, const QByteArray& nome,
                    bool preparar, int n, const Oid* types, const char* const* values,
                    bool& preparou) {
        const auto direto = [&]() -> PGresult* {
            if (!nome.isEmpty())
                return PQexecPrepared(m_c, nome.constData(), n, values, nullptr, nullptr, 0);
            return n == 0 ? PQexec(m_c, sql.constData())
                          : PQexecParams(m_c, sql.constData(), n, types, values, nullptr, nullptr,
                                         0);
        };
        if (before.isEmpty() && !preparar) return direto();
        if (PQenterPipelineMode(m_c) != 1) {
            for (const QString& b : before) run(b, {});
            if (preparar) {
                PGresult* r = PQprepare(m_c, nome.constData(), sql.constData(), n, types);
                if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) return r;
                PQclear(r);
                preparou = true;
            }
            return direto();
        }
        bool enviado = true;
        for (const QString& b : before)
            enviado = enviado && PQsendQueryParams(m_c, b.toUtf8().constData(), 0, nullptr, nullptr,
                                                   nullptr, nullptr, 0) == 1;
        if (preparar)
            enviado =
                    enviado && PQsendPrepare(m_c, nome.constData(), sql.constData(), n, types) == 1;
        if (!nome.isEmpty())
            enviado = enviado && PQsendQueryPrepared(m_c, nome.constData(), n, values, nullptr,
                                                     nullptr, 0) == 1;
        else
            enviado = enviado && PQsendQueryParams(m_c, sql.constData(), n, types, values, nullptr,
                                                   nullptr, 0) == 1;
        enviado = enviado && PQpipelineSync(m_c) == 1;
        PGresult* falha = nullptr;
        PGresult* ultimo = nullptr;
        const int preparo = preparar ? static_cast<int>(before.size()) : -1;
        const int total = enviado ? static_cast<int>(before.size()) + (preparar ? 2 : 1) : 0;
        for (int i = 0; i < total; ++i) {
            PGresult* r = PQgetResult(m_c);
            if (!r) break;
            while (PGresult* resto = PQgetResult(m_c)) PQclear(resto);
            const ExecStatusType st = PQresultStatus(r);
            if (i == preparo && st == PGRES_COMMAND_OK) preparou = true;
            if (st == PGRES_FATAL_ERROR && !falha)
                falha = r;
            else if (i == total - 1 && st != PGRES_PIPELINE_ABORTED && !falha)
                ultimo = r;
            else
                PQclear(r);
        }
        if (enviado) {
            while (PGresult* r = PQgetResult(m_c)) {
                const bool fim = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                PQclear(r);
                if (fim) break;
            }
        }
        PQexitPipelineMode(m_c);
        if (falha) {
            PQclear(ultimo);
            return falha;
        }
        return ultimo; // null when the connection failed: read as lost
    }

    static constexpr size_t kCacheSize = 256;
    static constexpr size_t kVariantes = 8;
    std::list<CacheEntry> m_cache;
    QHash<QString, std::list<CacheEntry>::iterator> m_indice;
    QList<QByteArray> m_descartar; // kept statements to drop on the server
    qint64 m_sequencia = 0;

    DbError error(PGresult* r) {
        QString state, msg;
        if (r) {
            state = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            msg = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        }
        if (msg.isEmpty()) msg = QString::fromUtf8(PQerrorMessage(m_c)).trimmed();
        ErrorKind k = ErrorKind::Other;
        if (PQstatus(m_c) != CONNECTION_OK || state.isEmpty() ||
            state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
            k = ErrorKind::ConnectionLost;
        else if (state.startsWith(QLatin1String("42")))
            k = ErrorKind::Syntax;
        else if (state.startsWith(QLatin1String("23")))
            k = ErrorKind::Constraint;
        return DbError(k, msg, state);
    }

    static void encode(const QVariant& v, QByteArray& buf, const char*& out, Oid& type) {
        type = 0;
        if (v.isNull()) {
            out = nullptr;
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            buf = v.toBool() ? "1" : "0";
            type = OID_INT2;
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong: {
            // int4 when it fits, so functions taking integer resolve as they do for literals.
            const qlonglong n = v.toLongLong();
            buf = QByteArray::number(n);
            type = (n >= INT32_MIN && n <= INT32_MAX) ? OID_INT4 : OID_INT8;
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            buf = QByteArray::number(v.toDouble(), 'g', 17);
            type = OID_FLOAT8;
            break;
        case QMetaType::QDateTime:
            buf = dateTimeUtf8(v.toDateTime());
            type = OID_TIMESTAMP;
            break;
        case QMetaType::QDate:
            buf = dateText(v.toDate());
            type = OID_DATE;
            break;
        case QMetaType::QTime:
            buf = timeText(v.toTime(), false);
            type = OID_TIME;
            break;
        case QMetaType::QByteArray:
            buf = "\\x" + v.toByteArray().toHex();
            type = OID_BYTEA;
            break;
        default: buf = v.toString().toUtf8(); break;
        }
        out = buf.constData();
    }

    static void read(PGresult* r, ResultSet& rs) {
        const int ncol = PQnfields(r);
        const int nrow = PQntuples(r);
        rs.columns.resize(static_cast<size_t>(ncol));
        std::vector<Oid> oids(static_cast<size_t>(ncol));
        for (int c = 0; c < ncol; ++c) {
            rs.columns[static_cast<size_t>(c)].name = QString::fromUtf8(PQfname(r, c));
            oids[static_cast<size_t>(c)] = PQftype(r, c);
            rs.columns[static_cast<size_t>(c)].kind = kindFromOid(oids[static_cast<size_t>(c)]);
        }
        // Every cell is built in its place in the result, never a default
        // value first and the decoded one moved over it.
        rs.cells.reserve(static_cast<qsizetype>(nrow) * ncol);
        for (int i = 0; i < nrow; ++i) {
            for (int c = 0; c < ncol; ++c) {
                if (PQgetisnull(r, i, c))
                    rs.cells.emplace_back();
                else if (asText(oids[static_cast<size_t>(c)]))
                    rs.appendText(PQgetvalue(r, i, c), PQgetlength(r, i, c));
                else
                    rs.cells.emplace_back(decode(oids[static_cast<size_t>(c)], PQgetvalue(r, i, c),
                                                 PQgetlength(r, i, c)));
            }
        }
    }

    // Cells kept as the server's text (dates in the ISO style the session
    // asks for, which is ASCII).
    static bool asText(Oid t) {
        switch (t) {
        case OID_BOOL:
        case OID_INT8:
        case OID_INT2:
        case OID_INT4:
        case OID_OID:
        case OID_FLOAT4:
        case OID_FLOAT8:
        case OID_NUMERIC:
        case OID_TIME:
        case OID_TIMESTAMPTZ:
        case OID_BYTEA: return false;
        default: return true;
        }
    }

    static QVariant decode(Oid t, const char* s, int len) {
        switch (t) {
        case OID_BOOL: return QVariant(s[0] == 't');
        case OID_INT8:
        case OID_INT2:
        case OID_INT4:
        case OID_OID: return QVariant(static_cast<qlonglong>(std::strtoll(s, nullptr, 10)));
        case OID_FLOAT4:
        case OID_FLOAT8:
        case OID_NUMERIC: return QVariant(std::strtod(s, nullptr));
        case OID_TIME:
            return QVariant(QTime::fromString(QString::fromLatin1(s, len).left(8),
                                              QStringLiteral("HH:mm:ss")));
        case OID_TIMESTAMPTZ: {
            QString txt = QString::fromLatin1(s, len);
            QDateTime dt = QDateTime::fromString(txt.replace(QLatin1Char(' '), QLatin1Char('T')),
                                                 Qt::ISODateWithMs);
            return QVariant(dt.toLocalTime());
        }
        case OID_BYTEA: {
            // The Qt driver asks the server for the escape format; libpq reads
            // both that and hex.
            size_t n = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
            if (!bytes) return QVariant(QByteArray(s, len));
            QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n));
            PQfreemem(bytes);
            return QVariant(out);
        }
        default: return QVariant(QString::fromUtf8(s, len));
        }
    }

    PGconn* m_c;
};

template <typename T>
T nativeHandle(QSqlDatabase& db) {
    QVariant v = db.driver()->handle();
    if (!v.isValid() || !v.data()) return nullptr;
    return *static_cast<T const*>(v.data());
}

QAtomicInt g_connectionCounter;

} // namespace

// ---------------------------------------------------------------- Connection

Connection::Connection(QObject* parent) : QObject(parent) {
    m_name = QStringLiteral("ivelo_conn_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
}

Connection::~Connection() {
    Close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::Open() {
    Close();
    m_dialect = Dialect(m_settings.engine);
    if (m_db.isValid()) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    if (m_settings.engine == Engine::Sqlite) {
        // A new embedded database (and each attached one) starts owner-only:
        // it will hold password digests. SQLite gives its journal files the
        // database file's permissions.
        for (const QString& f : QStringList{m_settings.file} + m_settings.attached.values())
            if (!f.isEmpty() && f != QLatin1String(":memory:") &&
                !f.startsWith(QLatin1String("file:")))
                os::createPrivateFile(f);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(m_settings.file);
        m_db.setConnectOptions(
                QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, m_settings.busyTimeoutMs)));
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        m_db.setHostName(m_settings.host);
        m_db.setPort(m_settings.port);
        m_db.setDatabaseName(m_settings.database);
        m_db.setUserName(m_settings.user);
        m_db.setPassword(m_settings.password);
        // Only fixed words and numbers go into the options string; host, database,
        // user and password are quoted by the driver.
        QString appName;
        for (QChar c : m_settings.applicationName)
            if (c.isLetterOrNumber() || c == QLatin1Char('_')) appName += c;
        m_db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=%2")
                                       .arg(qMax(1, m_settings.connectTimeoutSeconds))
                                       .arg(appName));
    }
    if (!m_db.open()) {
        const QString msg = m_db.lastError().text();
        m_db.close();
        throw DbError(ErrorKind::ConnectionLost, msg, m_db.lastError().nativeErrorCode());
    }
    if (m_settings.engine == Engine::Sqlite) {
        auto* h = nativeHandle<sqlite3*>(m_db);
        if (!h)
            throw DbError(ErrorKind::ConnectionLost, QStringLiteral("SQLite handle not available"));
        m_backend = std::make_unique<SqliteBackend>(h, m_settings.busyTimeoutMs);
        m_backend->run(QStringLiteral("PRAGMA foreign_keys = ON"), {});
        m_backend->run(QStringLiteral("PRAGMA journal_mode = WAL"), {});
        // Triggers that sort or keep statement journals make SQLite open
        // scratch files; on disk each one costs a fresh page cache, so a
        // transaction of thousands of writes took a hundred times longer.
        m_backend->run(QStringLiteral("PRAGMA temp_store = MEMORY"), {});
        for (auto it = m_settings.attached.cbegin(); it != m_settings.attached.cend(); ++it) {
            QString schema;
            for (QChar c : it.key())
                if (c.isLetterOrNumber() || c == QLatin1Char('_')) schema += c;
            Params p;
            p.ParamByName(QStringLiteral("f")).Value = it.value();
            m_backend->run(QStringLiteral("ATTACH DATABASE :f AS ") + schema, p);
        }
    } else {
        auto* h = nativeHandle<PGconn*>(m_db);
        if (!h)
            throw DbError(ErrorKind::ConnectionLost,
                          QStringLiteral("PostgreSQL handle not available"));
        m_backend = std::make_unique<PgBackend>(h);
        m_backend->run(
                QStringLiteral("SET client_min_messages = warning; SET datestyle = 'ISO, DMY'"),
                {});
        if (!m_settings.searchPath.isEmpty()) {
            QString sp;
            for (QChar c : m_settings.searchPath)
                if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(',')) sp += c;
            m_backend->run(QStringLiteral("SET search_path = ") + sp + QStringLiteral(", public"),
                           {});
        }
    }
    m_txDepth = 0;
    m_savepointOf.clear();
    m_doomed = false;
}

void Connection::Close() {
    m_session.clear();
    m_pending.clear();
    m_backend.reset();
    if (m_db.isValid() && m_db.isOpen()) m_db.close();
    m_txDepth = 0;
    m_savepointOf.clear();
    m_doomed = false;
}

bool Connection::Connected() const { return m_backend != nullptr; }

bool Connection::ping() { return m_backend && m_backend->alive(); }

void Connection::requireOpen() const {
    if (!m_backend)
        throw DbError(ErrorKind::ConnectionLost, QStringLiteral("Connection is closed"));
}

void Connection::failOnError(const DbError& e) {
    if (e.connectionLost()) {
        m_txDepth = 0;
        m_savepointOf.clear();
        m_doomed = false;
        m_session.clear();
        m_pending.clear();
        Q_EMIT connectionLost();
    }
}

ResultSet Connection::execute(const QString& sql, const Params& params) {
    requireOpen();
    if (m_observer) m_observer(sql);
    try {
        if (m_pending.isEmpty()) return m_backend->run(sql, params);
        // The savepoints (and releases) owed so far go ahead of this statement.
        const QStringList antes = std::exchange(m_pending, {});
        return m_backend->runAfter(antes, sql, params);
    } catch (const DbError& e) {
        failOnError(e);
        throw;
    }
}

QVariant Connection::scalar(const QString& sql, const Params& params) {
    ResultSet rs = execute(sql, params);
    if (rs.rowCount() == 0) return {};
    return typedValue(rs.cell(0, 0), rs.columns.front().kind);
}

// A savepoint is opened on the server only when a statement runs inside it,
// and its release travels with the next statement: a procedure called inside
// its caller's transaction costs no round trips of its own for them, and one
// that ran nothing costs none at all.
namespace {
QString abertura(Engine e, int nivel) {
    if (nivel == 0)
        return e == Engine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    return QStringLiteral("SAVEPOINT ivelo_sp%1").arg(nivel);
}
} // namespace

// Drops what is owed for levels deeper than `nivel` (a release or rollback of
// `nivel` covers them); true when the opening of `nivel` itself was still owed,
// i.e. nothing ran inside it.
bool Connection::dropPendingFrom(int nivel) {
    const QString propria = abertura(m_settings.engine, nivel);
    const qsizetype i = m_pending.indexOf(propria);
    if (i >= 0) {
        m_pending.resize(i);
        return true;
    }
    // Everything owed now belongs to levels opened after this one.
    m_pending.clear();
    return false;
}

void Connection::BeginTrans() {
    requireOpen();
    // The outermost block starts at once on the embedded engine: that is where
    // another station's write lock is waited for, and reported. The server's
    // BEGIN waits for nothing and travels with the first statement, as a
    // savepoint does: a short transaction costs no round trip for it.
    if (m_txDepth == 0) {
        if (m_settings.engine == Engine::Sqlite)
            execute(abertura(m_settings.engine, 0));
        else
            m_pending << abertura(m_settings.engine, 0);
        m_savepointOf.assign(1, 0);
    } else {
        // A block opened before anything ran in the block around it (a
        // procedure's own block inside its caller's) needs no savepoint of its
        // own: undoing it is undoing the enclosing one, which holds nothing else.
        const int real = m_savepointOf.back();
        if (m_allOrNothing > 0 || (real > 0 && !m_pending.isEmpty() &&
                                   m_pending.last() == abertura(m_settings.engine, real))) {
            m_savepointOf.push_back(real);
        } else {
            m_pending << abertura(m_settings.engine, m_txDepth);
            m_savepointOf.push_back(m_txDepth);
        }
    }
    ++m_txDepth;
}

void Connection::CommitTrans() {
    if (m_txDepth <= 0) throw DbError(ErrorKind::Other, QStringLiteral("No transaction is active"));
    --m_txDepth;
    const int real = m_savepointOf.back();
    m_savepointOf.pop_back();
    for (SessionValue& v : m_session)
        if (v.depth > m_txDepth) v.depth = m_txDepth;
    // A shared savepoint stays for the block that owns it.
    if (real != m_txDepth) return;
    if (m_txDepth == 0 && std::exchange(m_doomed, false)) {
        // Nothing to undo on the server when its BEGIN was never sent.
        if (!dropPendingFrom(0)) execute(QStringLiteral("ROLLBACK"));
        throw DbError(
                ErrorKind::Other,
                QStringLiteral("Nada foi gravado: uma etapa da transação falhou e foi desfeita."));
    }
    const bool vazio = dropPendingFrom(m_txDepth);
    if (vazio) return;
    if (m_txDepth == 0)
        execute(QStringLiteral("COMMIT"));
    else
        m_pending << QStringLiteral("RELEASE SAVEPOINT ivelo_sp%1").arg(m_txDepth);
}

void Connection::RollbackTrans() {
    if (m_txDepth <= 0) throw DbError(ErrorKind::Other, QStringLiteral("No transaction is active"));
    --m_txDepth;
    const int real = m_savepointOf.back();
    m_savepointOf.pop_back();
    m_session.removeIf([this](const auto& it) { return it.value().depth > m_txDepth; });
    if (real != m_txDepth && real == 0) {
        // Inside all-or-nothing work with no savepoint to go back to: the
        // whole transaction can only be undone.
        m_doomed = true;
        return;
    }
    if (real != m_txDepth) {
        // Back to the shared savepoint, which stays open for its own block.
        const qsizetype i = m_pending.indexOf(abertura(m_settings.engine, real));
        if (i >= 0) {
            m_pending.resize(i + 1); // nothing ran since it was opened
            return;
        }
        m_pending.clear(); // whatever is owed belongs to blocks this undoes
        execute(QStringLiteral("ROLLBACK TO SAVEPOINT ivelo_sp%1").arg(real));
        return;
    }
    if (m_txDepth == 0) m_doomed = false;
    const bool vazio = dropPendingFrom(m_txDepth);
    if (vazio) return;
    if (m_txDepth == 0)
        execute(QStringLiteral("ROLLBACK"));
    else
        execute(QStringLiteral("ROLLBACK TO SAVEPOINT ivelo_sp%1; RELEASE SAVEPOINT ivelo_sp%1")
                        .arg(m_txDepth));
}

void GrowthStatistics::written(qint64 rows) {
    m_rows += rows;
    if (m_rows < m_next) return;
    m_c.refreshStatistics(m_tables);
    while (m_next <= m_rows) m_next *= 2;
}

void Connection::refreshStatistics(const QStringList& tables) {
    if (m_settings.engine != Engine::Postgres || tables.isEmpty()) return;
    QStringList nomes;
    for (const QString& t : tables) {
        QString nome;
        for (QChar c : t)
            if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.')) nome += c;
        if (!nome.isEmpty()) nomes << nome;
    }
    if (!nomes.isEmpty()) execute(QStringLiteral("ANALYZE ") + nomes.join(QStringLiteral(", ")));
}

const QString* Connection::sessionValue(const QString& key) const {
    const auto it = m_session.constFind(key);
    return it == m_session.cend() ? nullptr : &it->value;
}

void Connection::rememberSessionValue(const QString& key, const QString& value) {
    m_session.insert(key, SessionValue{value, m_txDepth});
}

void Connection::setClock(const QDateTime& when) {
    requireOpen();
    m_backend->setClock(when);
}

} // namespace db
