#include "UsuarioConectado.h"

namespace database {

namespace {
// The column holds 50 characters on both engines.
constexpr int kTamanhoLogin = 50;

void grava(db::Connection& conn, const QString& nmLogin) {
    conn.ExecSQL(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS UsuarioConectado (nmLogin VARCHAR(50))"));
    conn.ExecSQL(QStringLiteral("DELETE FROM UsuarioConectado"));
    db::Params p;
    p.ParamByName(QStringLiteral("l")).Value = nmLogin.left(kTamanhoLogin);
    conn.ExecSQL(QStringLiteral("INSERT INTO UsuarioConectado (nmLogin) VALUES (:l)"), p);
}

void exigeLogin(const QString& nmLogin) {
    if (nmLogin.trimmed().isEmpty())
        throw db::DbError(db::ErrorKind::Other, QStringLiteral("Alteração sem usuário conectado: nenhum login informado."));
}
} // namespace

void DefineUsuarioConectado(db::Connection& conn, const QString& nmLogin) {
    exigeLogin(nmLogin);
    db::TransactionGuard tx(conn);
    grava(conn, nmLogin);
    tx.Commit();
}

QString UsuarioConectado(db::Connection& conn) {
    return conn.scalar(QStringLiteral("SELECT ivelo_usuario_conectado()")).toString();
}

qint64 ExecutaAuditado(db::Connection& conn, const QString& nmLogin, const QString& sql, const db::Params& params) {
    exigeLogin(nmLogin);
    db::TransactionGuard tx(conn);
    grava(conn, nmLogin);
    const qint64 n = conn.ExecSQL(sql, params);
    tx.Commit();
    return n;
}

} // namespace database
