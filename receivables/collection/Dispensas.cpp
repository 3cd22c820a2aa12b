#include "Dispensas.h"
#include "platform/db/DbError.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"
#include "receivables/ledger/Carne.h"

namespace recebiveis {

// The request is decided first: its postings at nothing are accepted only for
// the instalments of an authorised request, so a request still open (or a
// decision refused to this user) settles nothing.
void AtendeDispensa(db::Connection& conn, qint64 idDispensa, bool autoriza, qint64 idUsuario,
                    const QString& nmLogin, const QDateTime& agora) {
    db::TransactionGuard tx(conn);
    db::Params p;
    p.ParamByName(QStringLiteral("d")).Value = idDispensa;
    const db::ResultSet r = conn.execute(
            QStringLiteral(
                    "SELECT F.idFatura, D.idLoja FROM finFaturaDispensa L "
                    "INNER JOIN finDispensa D ON D.idDispensa = L.idDispensa "
                    "INNER JOIN tbgFatura F ON F.idFatura = L.idFatura "
                    "INNER JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
                    "WHERE L.idDispensa = :d AND D.idStatusDispensa = 1 AND F.vlPago IS NULL "
                    "AND F.flExcluida = 0 AND FP.idTipoVenda = 3 ORDER BY F.dtVencimento, "
                    "F.idFatura"),
            p);
    db::StoredProc sp(&conn, QStringLiteral("SPUfinDispensaAtender"));
    sp.ParamByName(QStringLiteral("@idDispensa")).Value = idDispensa;
    sp.ParamByName(QStringLiteral("@idStatusDispensa")).Value =
            autoriza ? DispensaAutorizada : DispensaRejeitada;
    sp.ParamByName(QStringLiteral("@idUsuarioAtende")).Value = idUsuario;
    sp.ExecProc();
    if (!sp.Sucesso())
        throw db::DbError(db::ErrorKind::Constraint,
                          QStringLiteral("A dispensa não foi atendida."));
    if (autoriza) {
        QList<ParcelaBaixa> parcelas;
        for (int i = 0; i < r.rowCount(); ++i)
            parcelas << ParcelaBaixa{r.cell(i, 0).toLongLong(), {}, {}, {}};
        if (!parcelas.isEmpty()) {
            Baixa b;
            b.dtPago = agora;
            b.idUsuario = idUsuario;
            b.idLojaBaixa = r.cell(0, 1).toLongLong();
            b.nmLogin = nmLogin;
            BaixaParcelas(conn, b, parcelas, 0, QString());
        }
    }
    tx.Commit();
}

} // namespace recebiveis
