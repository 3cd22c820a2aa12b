/*
 * Plans the instalments of a duplicata, issues and cancels their boletos, and changes its
 * financial status. Boletos are handled one by one, so a failure is kept in that instalment's
 * result and the rest still go ahead; the outcomes are then logged as events in one transaction,
 * and ResumoBoletos turns them into a message for the user. A status change is committed together
 * with its event.
 */
#include "Duplicatas.h"
#include "banking/boleto/GeraBoleto.h"
#include "platform/db/Exception.h"
#include "platform/db/Parcelamento.h"
#include "platform/db/StoredProc.h"
#include "receivables/ledger/Eventos.h"

namespace recebiveis {

// Returns an empty plan for a total or count that isn't positive, a count above the maximum or an
// invalid date, so callers must check for that.
QList<ParcelaPlanejada> PlanoDuplicata(Currency total, int n, const QDate& primeiro) {
    QList<ParcelaPlanejada> out;
    if (total <= Currency() || n <= 0 || n > MaxParcelasDuplicata || !primeiro.isValid())
        return out;
    const QList<Currency> valores = db::DivideEmParcelas(total, n);
    // The number is zero-padded to the width of the count, which keeps references in order when
    // sorted as text: the first of 12 is "01/12", the first of 3 is "1/3".
    const int largura = QString::number(n).size();
    for (int i = 0; i < valores.size(); ++i)
        out << ParcelaPlanejada{
                QStringLiteral("%1/%2").arg(i + 1, largura, 10, QLatin1Char('0')).arg(n),
                db::SomaMeses(primeiro, i), valores[i]};
    return out;
}

namespace {

// Failures are logged as well as successes. The texts go through a single multi-argument arg call,
// so a percent sign inside an error message isn't taken for a placeholder.
void registraResultados(db::Connection& conn, qint64 idDuplicata, qint64 idUsuario,
                        const QList<ResultadoBoleto>& r, const QString& acao) {
    db::TransactionGuard tx(conn);
    for (const ResultadoBoleto& b : r)
        RegistraEventoDuplicata(conn, idDuplicata, idUsuario, EventoBoleto,
                                b.ok ? QStringLiteral("%1 - parcela %2").arg(acao, b.cdReferencia)
                                     : QStringLiteral("FALHA NA %1 - parcela %2: %3")
                                                .arg(acao, b.cdReferencia, b.erro));
    tx.Commit();
}

} // namespace

QList<ResultadoBoleto> GeraBoletosDuplicata(db::Connection& conn, qint64 idDuplicata,
                                            qint64 idUsuario, QList<ResultadoBoleto> parcelas) {
    // The list was passed by value, so the results are written to a copy that the caller gets
    // back. Each entry needs idFatura, and cdReferencia for the log.
    for (ResultadoBoleto& b : parcelas) {
        try {
            QString erro;
            b.ok = uBoleto::GeraBoleto(static_cast<int>(b.idFatura), erro);
            b.erro = b.ok ? QString()
                          : (erro.trimmed().isEmpty() ? QStringLiteral("boleto não gerado")
                                                      : erro.trimmed());
        } catch (const std::exception& e) {
            b.ok = false;
            b.erro = QString::fromUtf8(e.what());
        }
    }
    registraResultados(conn, idDuplicata, idUsuario, parcelas, QStringLiteral("GERAÇÃO DE BOLETO"));
    return parcelas;
}

QList<ResultadoBoleto> CancelaBoletosDuplicata(db::Connection& conn, qint64 idDuplicata,
                                               qint64 idUsuario, QList<ResultadoBoleto> parcelas) {
    for (ResultadoBoleto& b : parcelas) {
        try {
            QString erro;
            // Cancelling goes by idBoleto, where generating goes by idFatura.
            b.ok = uBoleto::CancelaBoleto(static_cast<int>(b.idBoleto), &erro);
            b.erro = b.ok ? QString()
                          : (erro.trimmed().isEmpty() ? QStringLiteral("boleto não cancelado")
                                                      : erro.trimmed());
        } catch (const std::exception& e) {
            b.ok = false;
            b.erro = QString::fromUtf8(e.what());
        }
    }
    registraResultados(conn, idDuplicata, idUsuario, parcelas,
                       QStringLiteral("CANCELAMENTO DE BOLETO"));
    return parcelas;
}

// An empty list counts as success. With five results and two failures, the text has the failure
// heading, two lines with their reasons, and a note that the other 3 were processed.
QString ResumoBoletos(const QList<ResultadoBoleto>& r, const QString& sucesso,
                      const QString& falha) {
    QStringList linhas;
    for (const ResultadoBoleto& b : r)
        if (!b.ok) linhas << QStringLiteral("Parcela %1: %2").arg(b.cdReferencia, b.erro);
    if (linhas.isEmpty()) return sucesso;
    const int ok = static_cast<int>(r.size()) - static_cast<int>(linhas.size());
    return falha + QStringLiteral("\n\n") + linhas.join(QLatin1Char('\n')) +
           (ok > 0 ? QStringLiteral("\n\nAs demais parcelas (%1) foram processadas.").arg(ok)
                   : QString());
}

bool AlteraStatusDuplicata(db::Connection& conn, qint64 idDuplicata, int idStatus, qint64 idUsuario,
                           const QString& nmLogin, const QString& dsEvento) {
    db::TransactionGuard tx(conn);
    db::StoredProc sp(&conn, QStringLiteral("SPUfinAlteraStatusFinanceiro"));
    sp.ParamByName(QStringLiteral("@idStatus")).Value = idStatus;
    sp.ParamByName(QStringLiteral("@idVendaDuplicata")).Value = idDuplicata;
    // The procedure's id parameter can mean a sale or a duplicata; false marks it as a duplicata.
    sp.ParamByName(QStringLiteral("@flVenda")).Value = false;
    sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = nmLogin.left(20);
    sp.ExecProc();
    // Leaves before Commit, so no event is recorded for a change the procedure refused.
    if (!sp.Sucesso()) return false;
    RegistraEventoDuplicata(conn, idDuplicata, idUsuario, EventoStatus, dsEvento);
    tx.Commit();
    return true;
}

} // namespace recebiveis
