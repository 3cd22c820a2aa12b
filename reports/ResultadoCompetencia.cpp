#include "ResultadoCompetencia.h"
#include "core/FiltroRelatorio.h"

using namespace Qt::StringLiterals;

namespace competencia {

namespace {

// A live instalment of the row's document.
const QString DaLinha =
        u"F.flExcluida = 0 AND ((S.flVenda = 1 AND F.idVenda = S.id) OR (S.flVenda = 0 AND F.idDuplicata = S.id))"_s;

QString sqlCarga() {
    return u"INSERT INTO dwResultadoCompetencia (cdCompetencia, flVenda, id, idRegiao, idLoja, "
           u"nmLoja, idUnidade, nmUnidade, "
           "idStatusAdimplencia, nmStatusAdimplencia, cdCor, nnOrdem, qtAbertas, qtPagas, "
           "qtVencidas, qtTotalFaturas, "
           "vlFaturasVencidas, vlTotal, dtCalculo) "
           "SELECT :competencia, S.flVenda, S.id, L.idRegiao, L.idLoja, L.nmLoja, U.idUnidade, "
           "U.nmUnidade, "
           "SA.idStatusAdimplencia, SA.nmStatusAdimplencia, SA.cdCor, SA.nnOrdem, C.qtdAbertas, "
           "C.qtdPagas, C.qtdVencidas, "
           "C.qtdAbertas + C.qtdPagas, "
           "COALESCE((SELECT SUM(F.vlFatura) FROM tbgFatura F WHERE "_s +
           DaLinha +
           u" AND F.vlPago IS NULL AND F.dtVencimento <= ivelo_now()), 0), "
           "COALESCE((SELECT SUM(F.vlFatura) FROM tbgFatura F WHERE "_s +
           DaLinha +
           u"), 0), ivelo_now() "
           "FROM (SELECT 1 AS flVenda, V.idVenda AS id, V.idLoja, V.idUnidade FROM tbgVenda V WHERE "_s +
           TPeriodo::Condicao(u"V.dtVenda"_s) +
           u" UNION ALL SELECT 0, D.idDuplicata, D.idLoja, D.idUnidade FROM finDuplicata D WHERE "_s +
           TPeriodo::Condicao(u"D.dtEmissao"_s) +
           u") S "
           "JOIN vwStatusAdimplenciaDevido C ON C.flVenda = S.flVenda AND C.id = S.id "
           "JOIN tbgStatusAdimplencia SA ON SA.idStatusAdimplencia = C.idStatusAdimplencia "
           "JOIN tbgLoja L ON L.idLoja = S.idLoja "
           "LEFT JOIN tbgUnidade U ON U.idUnidade = S.idUnidade"_s;
}

} // namespace

QString Texto(const QDate& mes) { return mes.toString(u"MM/yyyy"_s); }

qint64 CarregaCompetencia(db::Connection& conn, const QDate& mes) {
    const QDate inicio(mes.year(), mes.month(), 1);
    const TPeriodo periodo{inicio, inicio.addMonths(1).addDays(-1)};
    db::TransactionGuard tx(conn);
    // Two workstations computing one month at once would both delete and
    // then both insert the month's keys: one waits for the other instead.
    // Readers are not held up. SQLite runs one writer at a time anyway.
    if (conn.dialect().isPostgres())
        conn.ExecSQL(u"LOCK TABLE dwResultadoCompetencia IN SHARE ROW EXCLUSIVE MODE"_s);
    db::Params limpa;
    limpa.ParamByName(u"competencia"_s).Value = Texto(inicio);
    conn.ExecSQL(u"DELETE FROM dwResultadoCompetencia WHERE cdCompetencia = :competencia"_s, limpa);
    db::Params p;
    p.ParamByName(u"competencia"_s).Value = Texto(inicio);
    p.ParamByName(u"dtInicio"_s).Value = QDateTime(periodo.Inicio, QTime(0, 0));
    p.ParamByName(u"dtFimMaisUm"_s).Value = QDateTime(periodo.Fim.addDays(1), QTime(0, 0));
    const qint64 linhas = conn.ExecSQL(sqlCarga(), p);
    tx.Commit();
    return linhas;
}

} // namespace competencia
