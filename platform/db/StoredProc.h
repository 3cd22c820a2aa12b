#pragma once
#include "Connection.h"
#include "DbError.h"
#include "Query.h"

#include <QStringList>
#include <functional>
#include <initializer_list>

namespace db {

class StoredProc;

// What a procedure body sees: its connection and its parameters.
class ProcContext {
public:
    ProcContext(Connection& c, Params& p, QString name)
        : conn(c), params(p), m_name(std::move(name)) {}
    Connection& conn;
    Params& params;
    const QString& name() const { return m_name; }
    const Dialect& dialect() const { return conn.dialect(); }

    QVariant in(const QString& name) const;
    bool isNull(const QString& name) const { return in(name).isNull(); }
    qint64 inInt(const QString& name) const { return in(name).toLongLong(); }
    QString inText(const QString& name) const { return in(name).toString(); }
    void out(const QString& name, const QVariant& v) { params.ParamByName(name).Value = v; }
    void setRetorno(const QVariant& v) { out(QStringLiteral("@Retorno"), v); }

    // Runs SQL on the procedure's connection with named values.
    ResultSet exec(const QString& sql,
                   std::initializer_list<std::pair<QString, QVariant>> values = {});
    QVariant scalar(const QString& sql,
                    std::initializer_list<std::pair<QString, QVariant>> values = {});
    // The same with the values a row's statements share (its columns, built
    // once for its insert and its update) followed by the statement's own.
    ResultSet exec(const QString& sql, const Params& shared,
                   std::initializer_list<std::pair<QString, QVariant>> own = {});
    QVariant scalar(const QString& sql, const Params& shared,
                    std::initializer_list<std::pair<QString, QVariant>> own = {});

private:
    QString m_name;
};

using ProcBody = std::function<void(ProcContext&)>;

// Procedures are C++ functions registered by name, one implementation for both
// engines. Each declares the parameters it accepts so a misspelt name fails loudly.
class ProcRegistry {
public:
    static void add(const QString& name, const QStringList& params, ProcBody body);
    // `registra` fills the registry (and the SQL functions SQLite connections
    // get) the first time a procedure is looked up or a connection opens, not
    // when the program starts: the login shows before the program's hundreds
    // of registrations run. `registra` must be safe to call more than once.
    static void registraAoUsar(void (*registra)());
    // Runs the registration given to registraAoUsar, if any.
    static void garanteRegistro();
    static bool contains(const QString& name);
    static QStringList names();

    struct Entry {
        QString name;
        QStringList params; // lower case, with "@"
        ProcBody body;
    };
    static const Entry* find(const QString& name);
};

// A procedure said no (its @Retorno), with the text the user is shown. The
// form's error guard shows the text alone; the transaction it was thrown in
// rolls back on the way out.
class Recusa : public ivelo::Exception {
public:
    explicit Recusa(const QString& mensagem)
        : ivelo::Exception(mensagem, QStringLiteral("Recusa")) {}
};

// The TADOStoredProc stand-in: named "@" parameters and ExecProc. The body runs
// in a transaction of its own, or a savepoint when the caller has one open.
class StoredProc {
public:
    StoredProc(Connection* c = nullptr, QString procName = {})
        : m_conn(c), m_name(std::move(procName)) {}
    Params Parameters;
    void setConnection(Connection* c) { m_conn = c; }
    Connection* connection() const { return m_conn; }
    void setProcedureName(const QString& n) { m_name = n; }
    const QString& ProcedureName() const { return m_name; }
    Param& ParamByName(const QString& n) { return Parameters.ParamByName(n); }
    void ExecProc();

    // @Retorno has three meanings, each read by its own pair: the question,
    // and the demand that throws Recusa(mensagem) when the answer is no. Read
    // the answer through these, never by comparing the raw value.
    // "-1 is a refusal"
    bool Recusou() const;
    void ExigeAceite(const QString& mensagem) const;
    // "1 is success"
    bool Sucesso() const;
    void ExigeSucesso(const QString& mensagem) const;
    // "a key > 0": the key, or 0 when the answer is none
    qint64 Chave() const;
    qint64 ExigeChave(const QString& mensagem) const;
    // A few procedures answer how many rows they touched: that count (0 for none).
    qint64 Quantidade() const;
    // A few answer one of several outcomes (a bank settlement: repeated,
    // settled, partly paid): the outcome, or Recusa(mensagem) for anything
    // the caller does not list, so an unknown answer is never taken as one.
    qint64 ExigeUmDe(std::initializer_list<qint64> respostas, const QString& mensagem) const;

    // The raw answer, for tests that state what a procedure returns.
    QVariant Retorno() const;

private:
    Connection* m_conn;
    QString m_name;
};

} // namespace db
