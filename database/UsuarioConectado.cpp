#include "UsuarioConectado.h"

namespace database {

namespace {
// The column holds 50 characters on both engines.
constexpr int kTamanhoLogin = 50;
const QString kChave = QStringLiteral("UsuarioConectado");

void exigeLogin(const QString& nmLogin) {
    if (nmLogin.trimmed().isEmpty())
        throw db::DbError(
                db::ErrorKind::Other,
                QStringLiteral("Alteração sem usuário conectado: nenhum login informado."));
}

// The session's table already names this login: the write it would cost is
// skipped (a procedure acting as the same user thousands of times in one
// file or batch used to rewrite it each time).
bool jaDefinido(db::Connection& conn, const QString& login) {
    const QString* atual = conn.sessionValue(kChave);
    return atual && *atual == login;
}

void grava(db::Connection& conn, const QString& login) {
    conn.ExecSQL(QStringLiteral(
            "CREATE TEMP TABLE IF NOT EXISTS UsuarioConectado (nmLogin VARCHAR(50))"));
    conn.ExecSQL(QStringLiteral("DELETE FROM UsuarioConectado"));
    db::Params p;
    p.ParamByName(QStringLiteral("l")).Value = login;
    conn.ExecSQL(QStringLiteral("INSERT INTO UsuarioConectado (nmLogin) VALUES (:l)"), p);
}
} // namespace

void DefineUsuarioConectado(db::Connection& conn, const QString& nmLogin) {
    exigeLogin(nmLogin);
    const QString login = nmLogin.left(kTamanhoLogin);
    if (jaDefinido(conn, login)) return;
    db::TransactionGuard tx(conn);
    grava(conn, login);
    conn.rememberSessionValue(kChave, login);
    tx.Commit();
}

QString UsuarioConectado(db::Connection& conn) {
    return conn.scalar(QStringLiteral("SELECT ivelo_usuario_conectado()")).toString();
}

qint64 ExecutaAuditado(db::Connection& conn, const QString& nmLogin, const QString& sql,
                       const db::Params& params) {
    exigeLogin(nmLogin);
    const QString login = nmLogin.left(kTamanhoLogin);
    // One statement is atomic by itself: with the login already in place there
    // is nothing a transaction of its own would add.
    if (jaDefinido(conn, login)) return conn.ExecSQL(sql, params);
    db::TransactionGuard tx(conn);
    grava(conn, login);
    conn.rememberSessionValue(kChave, login);
    const qint64 n = conn.ExecSQL(sql, params);
    tx.Commit();
    return n;
}

} // namespace database
