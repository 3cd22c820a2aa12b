#include "Recebiveis.h"
#include "database/UsuarioConectado.h"
#include "platform/db/ResultSet.h"

using namespace Qt::StringLiterals;

namespace database::recebiveis {

void AtuaComo(db::ProcContext& c, const QString& nmLogin) {
    if (nmLogin.trimmed().isEmpty()) return;
    DefineUsuarioConectado(c.conn, nmLogin.trimmed());
}

void Recusa(const QString& mensagem) { throw db::DbError(db::ErrorKind::Constraint, mensagem); }

const QString sqlAcordosVigentes =
        u"SELECT A.idAcordo, A.idVenda, A.idDuplicata, A.idStatusAcordo, A.idUsuarioGrava "
        "FROM finAcordo A WHERE A.idStatusAcordo IN (1, 2)"_s;
const QString sqlPrimeiroVencimentoPerdido =
        u"SELECT MIN(L.dtVencimentoQA) FROM finFaturaAcordo L "
        "INNER JOIN tbgFatura F ON F.idFatura = L.idFatura WHERE L.idAcordo = :a AND "
        "F.flExcluida = 0 AND L.dtVencimentoQA IS NOT NULL AND L.dtVencimentoQA <= ivelo_now() "
        "AND (F.vlPago IS NULL OR F.dtPago >= L.dtVencimentoQA)"_s;
const QString sqlContaParcelas =
        u"SELECT COUNT(*), SUM(CASE WHEN F.vlPago IS NULL THEN 1 ELSE 0 END) "
        "FROM finFaturaAcordo L INNER JOIN tbgFatura F ON F.idFatura = L.idFatura "
        "WHERE L.idAcordo = :a AND F.flExcluida = 0"_s;
const QString sqlAlteraStatusAcordo =
        u"UPDATE finAcordo SET idStatusAcordo = :s WHERE idAcordo = :a"_s;
const QString sqlInsereEventoVenda =
        u"INSERT INTO tbgEventoVenda (idVenda, idTipoEvento, dsEvento, dtEvento, idPessoa) "
        "VALUES (:v, 14, :d, :dt, :u)"_s;
const QString sqlInsereDuplicataEvento =
        u"INSERT INTO finDuplicataEvento (idDuplicata, idTipoEvento, idUsuario, dtEvento, "
        "dsEvento) VALUES (:d, 14, :u, :dt, :t)"_s;

void AtualizaAcordos(db::ProcContext& c, qint64 idVenda, qint64 idDuplicata, qint64 idUsuario) {
    QString filtro;
    if (idVenda > 0)
        filtro = u" AND A.idVenda = :dono"_s;
    else if (idDuplicata > 0)
        filtro = u" AND A.idDuplicata = :dono"_s;
    // Across all agreements only a passed deadline can change a status.
    else
        filtro = u" AND EXISTS (SELECT 1 FROM finFaturaAcordo L INNER "
                 "JOIN tbgFatura F ON F.idFatura = L.idFatura WHERE L.idAcordo = A.idAcordo "
                 "AND F.flExcluida = 0 AND L.dtVencimentoQA <= ivelo_now() AND (F.vlPago IS "
                 "NULL OR F.dtPago >= L.dtVencimentoQA))"_s;
    const qint64 dono = idVenda > 0 ? idVenda : idDuplicata;
    const db::ResultSet acordos =
            c.exec(sqlAcordosVigentes + filtro + u" ORDER BY A.idAcordo"_s, {{u"dono"_s, dono}});
    for (int i = 0; i < acordos.rowCount(); ++i) {
        const qint64 acordo = acordos.cell(i, 0).toLongLong();
        const QVariant venda = acordos.cell(i, 1);
        const QVariant duplicata = acordos.cell(i, 2);
        const int atual = acordos.cell(i, 3).toInt();
        // The earliest deadline that passed with its instalment still open.
        const QVariant quebra = c.scalar(sqlPrimeiroVencimentoPerdido, {{u"a"_s, acordo}});
        int novo = 1;
        if (!quebra.isNull()) {
            novo = 3;
        } else {
            const db::ResultSet n = c.exec(sqlContaParcelas, {{u"a"_s, acordo}});
            if (n.cell(0, 0).toInt() > 0 && n.cell(0, 1).toInt() == 0) novo = 2;
        }
        if (novo == atual) continue;
        c.exec(sqlAlteraStatusAcordo, {{u"s"_s, novo}, {u"a"_s, acordo}});
        if (novo != 3) continue;
        const qint64 usuario = idUsuario > 0 ? idUsuario : acordos.cell(i, 4).toLongLong();
        const QString texto =
                u"Acordo Nº %1 quebrado: parcela em aberto no prazo de quebra"_s.arg(acordo);
        if (!venda.isNull()) {
            c.exec(sqlInsereEventoVenda, {{u"v"_s, venda},
                                          {u"d"_s, texto},
                                          {u"dt"_s, quebra},
                                          {u"u"_s, usuario > 0 ? QVariant(usuario) : QVariant()}});
        } else {
            c.exec(sqlInsereDuplicataEvento,
                   {{u"d"_s, duplicata}, {u"u"_s, usuario}, {u"dt"_s, quebra}, {u"t"_s, texto}});
        }
    }
}

const QString sqlAtualizaAdimplencia =
        u"UPDATE %1 SET idStatusAdimplencia = %2 WHERE COALESCE(idStatusAdimplencia, 0) <> "
        "COALESCE(%2, 0)"_s;

void AtualizaAdimplencia(db::ProcContext& c, bool somenteVencidas) {
    const QString vencidas =
            u" AND %1 IN (SELECT F.%1 FROM tbgFatura F WHERE F.vlPago IS NULL AND F.flExcluida = 0 "
            "AND F.dtVencimento <= ivelo_now())"_s;
    const struct {
        const char* tabela;
        const char* chave;
        int flVenda;
    } donos[] = {{"tbgVenda", "idVenda", 1}, {"finDuplicata", "idDuplicata", 0}};
    for (const auto& d : donos) {
        const QString tabela = QLatin1String(d.tabela);
        const QString chave = QLatin1String(d.chave);
        const QString devido = u"(SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido "
                               "W WHERE W.flVenda = %1 AND W.id = %2.%3)"_s.arg(d.flVenda)
                                       .arg(tabela, chave);
        c.exec(sqlAtualizaAdimplencia.arg(tabela, devido) +
               (somenteVencidas ? vencidas.arg(chave) : QString()));
    }
}

} // namespace database::recebiveis
