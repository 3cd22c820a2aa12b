#include "Estorno.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/StoredProc.h"

namespace recebiveis {

qint64 EstornaParcelas(db::Connection& conn, bool venda, qint64 id, const QString& justificativa,
                       qint64 idUsuario, const QString& nmLogin,
                       const QList<LinhaEstorno>& linhas) {
    db::TransactionGuard tx(conn);
    db::StoredProc cab(&conn, QStringLiteral("SPIfinEstorno2"));
    cab.ParamByName(QStringLiteral("@idEstorno")).Value = QVariant();
    cab.ParamByName(QStringLiteral("@idVenda")).Value = venda ? QVariant(id) : QVariant();
    cab.ParamByName(QStringLiteral("@idDuplicata")).Value = venda ? QVariant() : QVariant(id);
    cab.ParamByName(QStringLiteral("@dsEstorno")).Value = justificativa;
    cab.ParamByName(QStringLiteral("@idUsuario")).Value = idUsuario;
    cab.ExecProc();
    const qint64 idEstorno = cab.ParamByName(QStringLiteral("@idEstorno")).Value.toLongLong();
    if (!cab.Sucesso() || idEstorno <= 0)
        throw db::DbError(db::ErrorKind::Constraint,
                          QStringLiteral("O estorno não foi registrado."));
    for (const LinhaEstorno& l : linhas) {
        db::StoredProc sp(&conn, QStringLiteral("SPIfinFaturaEstorno2"));
        sp.ParamByName(QStringLiteral("@idEstorno")).Value = idEstorno;
        sp.ParamByName(QStringLiteral("@idFatura")).Value = l.idFatura;
        sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = nmLogin.left(50);
        sp.ParamByName(QStringLiteral("@idUsuarioBaixa")).Value =
                l.idUsuarioBaixa > 0 ? QVariant(l.idUsuarioBaixa) : QVariant();
        sp.ParamByName(QStringLiteral("@idLojaPaga")).Value =
                l.idLojaPaga > 0 ? QVariant(l.idLojaPaga) : QVariant();
        sp.ParamByName(QStringLiteral("@dtPagamento")).Value =
                l.dtPagamento.isValid() ? QVariant(l.dtPagamento.startOfDay()) : QVariant();
        sp.ExecProc();
        if (!sp.Sucesso())
            throw db::DbError(db::ErrorKind::Constraint,
                              QStringLiteral("A parcela %1 não foi estornada.").arg(l.idFatura));
    }
    tx.Commit();
    return idEstorno;
}

bool VendaComCupom(db::Connection& conn, qint64 idVenda) {
    db::Params p;
    p.ParamByName(QStringLiteral("v")).Value = idVenda;
    return !conn.scalar(QStringLiteral("SELECT idCupomFiscal FROM fisCupomFiscal WHERE idVenda = "
                                       ":v AND idStatusCupomFiscal = 1") +
                                db::Dialect::limit(1),
                        p)
                    .isNull();
}

} // namespace recebiveis
