#pragma once
#include "DbError.h"
#include "Dialect.h"
#include "Params.h"
#include "ResultSet.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <vector>

namespace db {

struct ConnectionSettings {
    Engine engine = Engine::Sqlite;
    QString file;                    // SQLite: the database file
    QMap<QString, QString> attached; // SQLite: schema name -> file of an attached database
    QString host;                    // PostgreSQL
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString searchPath; // PostgreSQL: schemas searched before public
    QString applicationName = QStringLiteral("IVELO");
    int connectTimeoutSeconds = 5;
    // SQLite: how long a statement waits for other writers before it fails as busy.
    int busyTimeoutMs = 10000;
};

class Backend;

// One database connection (the TADOConnection stand-in). Owns its Qt SQL
// connection; statements run on the driver's native handle, so a Query reads
// its rows without a second copy.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    void setSettings(const ConnectionSettings& s) { m_settings = s; }
    const ConnectionSettings& settings() const { return m_settings; }
    Engine engine() const { return m_settings.engine; }
    const Dialect& dialect() const { return m_dialect; }

    // Opens the connection; throws DbError (ConnectionLost) when it cannot.
    void Open();
    void Close();
    bool Connected() const;
    // Asks the server whether the session is still alive (no exception).
    bool ping();

    // Nested blocks become savepoints; the outermost commits or rolls back.
    // Both are sent with the first statement that runs inside them.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int InTransaction() const { return m_txDepth; }
    // Inside an all-or-nothing block (see AllOrNothing) the blocks opened need
    // no savepoints: a failure in any of them dooms the whole transaction, and
    // committing a doomed transaction rolls it back and throws.
    void beginAllOrNothing() { ++m_allOrNothing; }
    void endAllOrNothing() { --m_allOrNothing; }

    // Runs the statements of `sql` with `params`; the first statement that
    // returns columns gives the result rows.
    ResultSet execute(const QString& sql, const Params& params = {});
    qint64 ExecSQL(const QString& sql, const Params& params = {}) {
        return execute(sql, params).rowsAffected;
    }
    // One value of the first row, or a null variant.
    QVariant scalar(const QString& sql, const Params& params = {});

    // After a bulk load: PostgreSQL's planner learns the tables' new sizes and
    // values, so the plans of later statements (and of the triggers of the
    // next load) fit the data. Table names come from the code, never from
    // input. SQLite plans without statistics: nothing to do there.
    void refreshStatistics(const QStringList& tables);

    // Server clock override for tests; an invalid date-time goes back to the real clock.
    void setClock(const QDateTime& when);

    // What the program keeps in the server session (a temporary table's row,
    // a setting), remembered so that it is written only when it changes. A
    // rollback that undoes the write forgets it; so do closing, reopening and
    // a lost connection, which end the session.
    const QString* sessionValue(const QString& key) const;
    void rememberSessionValue(const QString& key, const QString& value);

    QSqlDatabase& database() { return m_db; }

    // Sees the text of every statement the program sends, before it is sent
    // (tests and benchmarks count how often a screen runs each one). Empty
    // function: nobody watches.
    using StatementObserver = std::function<void(const QString& sql)>;
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }

signals:
    void connectionLost();

private:
    void requireOpen() const;
    void failOnError(const DbError& e);
    bool dropPendingFrom(int level);

    ConnectionSettings m_settings;
    Dialect m_dialect{Engine::Sqlite};
    QString m_name;
    QSqlDatabase m_db;
    std::unique_ptr<Backend> m_backend;
    int m_txDepth = 0;
    struct SessionValue {
        QString value;
        int depth; // transaction depth it was written at; 0 once committed
    };
    QHash<QString, SessionValue> m_session;
    QStringList m_pending; // openings and releases not yet sent (see BeginTrans)
    // Per open level, the level whose savepoint it rolls back to: itself, or
    // the enclosing level it was opened in before anything ran there.
    std::vector<int> m_savepointOf;
    int m_allOrNothing = 0;
    bool m_doomed = false;
    StatementObserver m_observer;
};

// Rolls back whatever was not committed when it goes out of scope, so an early
// return or an exception never leaves half a write.
class TransactionGuard {
public:
    explicit TransactionGuard(Connection& c) : m_c(c) { m_c.BeginTrans(); }
    explicit TransactionGuard(Connection* c) : TransactionGuard(*c) {}
    ~TransactionGuard() {
        if (!m_done) {
            try {
                m_c.RollbackTrans();
            } catch (...) {}
        }
    }
    void Commit() {
        m_c.CommitTrans();
        m_done = true;
    }
    void Rollback() {
        m_c.RollbackTrans();
        m_done = true;
    }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

private:
    Connection& m_c;
    bool m_done = false;
};

// For work that is undone whole when any part fails (a bank file posted in one
// transaction, every refusal propagating): the procedures it calls open no
// savepoints, so each item costs only its own statements.
class AllOrNothing {
public:
    explicit AllOrNothing(Connection& c) : m_c(c) { m_c.beginAllOrNothing(); }
    ~AllOrNothing() { m_c.endAllOrNothing(); }
    AllOrNothing(const AllOrNothing&) = delete;
    AllOrNothing& operator=(const AllOrNothing&) = delete;

private:
    Connection& m_c;
};

// For a load that writes many rows into tables that may have been nearly
// empty when the session first used them (an old system's data moved into a
// new server). PostgreSQL keeps the plans of the statements it runs on the
// session's behalf (each foreign-key check, each statement of a trigger) and,
// after a few calls, settles on one plan made from the sizes it saw then: a
// plan made while a table was nearly empty reads the whole table at every
// later check, and a load of a hundred thousand rows took half an hour.
// Refreshing the tables' statistics as they grow (after the first thousand
// rows, then at every doubling) makes the session plan those statements again
// for the rows there are, for the cost of a sample read a few times in the
// whole load (planning at every call instead cost a sixth of a load's time).
// Inside a transaction the statistics count its own rows. SQLite plans from
// the tables as they are: nothing to do there.
class GrowthStatistics {
public:
    GrowthStatistics(Connection& c, QStringList tables) : m_c(c), m_tables(std::move(tables)) {}
    // Counts rows written; past the next mark the statistics are refreshed.
    void written(qint64 rows = 1);

private:
    Connection& m_c;
    QStringList m_tables;
    qint64 m_rows = 0;
    qint64 m_next = 1000;
};

// SQLite functions registered on every SQLite connection (fold, the clock,
// sequences, and any a subsystem adds before connections open).
using SqliteScalarFn = std::function<QVariant(const QVariantList& args)>;
void registerSqliteFunction(const QString& name, int argCount, SqliteScalarFn fn);

// Lower case without accents, the same rule as the fold() SQL function.
QString foldText(const QString& s);

} // namespace db
