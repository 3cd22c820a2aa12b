#include "Eventos.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"

namespace recebiveis {

qint64 RegistraEventoVenda(db::Connection& conn, qint64 idVenda, qint64 idUsuario, int idTipoEvento,
                           const QString& dsEvento) {
    db::StoredProc sp(&conn, QStringLiteral("SPItbgEventoVenda"));
    sp.ParamByName(QStringLiteral("@idEvento")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@idVenda")).Value = idVenda;
    sp.ParamByName(QStringLiteral("@idPessoa")).Value = idUsuario;
    sp.ParamByName(QStringLiteral("@idTipoEvento")).Value = idTipoEvento;
    sp.ParamByName(QStringLiteral("@dtEvento")).Value =
            conn.scalar(QStringLiteral("SELECT ivelo_now()"));
    sp.ParamByName(QStringLiteral("@dsEvento")).Value = dsEvento.left(350);
    sp.ExecProc();
    const qint64 id = sp.Chave();
    if (id <= 0)
        throw db::DbError(
                db::ErrorKind::Constraint,
                QStringLiteral("Não foi possível gravar o evento da venda %1.").arg(idVenda));
    return id;
}

qint64 RegistraEventoDuplicata(db::Connection& conn, qint64 idDuplicata, qint64 idUsuario,
                               int idTipoEvento, const QString& dsEvento) {
    db::StoredProc sp(&conn, QStringLiteral("SPIfinDuplicataEvento"));
    sp.ParamByName(QStringLiteral("@idEvento")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@idDuplicata")).Value = idDuplicata;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = idUsuario;
    sp.ParamByName(QStringLiteral("@idTipoEvento")).Value = idTipoEvento;
    sp.ParamByName(QStringLiteral("@dsEvento")).Value = dsEvento.left(350);
    sp.ExecProc();
    return sp.Chave();
}

} // namespace recebiveis
