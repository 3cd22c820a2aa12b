#include "Etapas.h"
#include "database/procedures/lab/Laboratorio.h"

using namespace Qt::StringLiterals;

namespace lab {

namespace {
std::optional<Etapa> primeira(db::Connection& conn, const QString& sql, const QString& parametro,
                              const QVariant& valor) {
    db::Params p;
    p.ParamByName(parametro).Value = valor;
    const db::ResultSet r = conn.execute(sql, p);
    if (r.rowCount() == 0) return std::nullopt;
    return Etapa{r.cell(0, 0).toLongLong(), r.cell(0, 1).toInt(), r.cell(0, 2).toInt(),
                 r.cell(0, 3).toString()};
}

const QString Colunas =
        u"SELECT W.idWorkflowAtividade, W.nnOrdem, W.idAtividade, W.nmCentroAtividade "_s;

std::optional<Etapa> daLoja(db::Connection& conn, qint64 idLoja, const QString& filtro,
                            const QString& ordem) {
    return primeira(conn,
                    Colunas + u"FROM vwWorkflow W WHERE W.idLoja = :idLoja "_s + filtro +
                            u" ORDER BY W.nnOrdem "_s + ordem + u" LIMIT 1"_s,
                    u"idLoja"_s, idLoja);
}

std::optional<Etapa> daOS(db::Connection& conn, qint64 idOS, const QString& flag) {
    return primeira(conn,
                    u"SELECT W.idWorkflowAtividade, W.nnOrdem, W.idAtividade, W.dsCentro FROM "
                    u"vwWorkflowOS W "
                    "WHERE W.idOS = :idOS AND W."_s +
                            flag + u" = 1"_s,
                    u"idOS"_s, idOS);
}
} // namespace

std::optional<Etapa> PrimeiraEtapa(db::Connection& conn, qint64 idLoja) {
    return daLoja(conn, idLoja, {}, u"ASC"_s);
}

std::optional<Etapa> UltimaEtapa(db::Connection& conn, qint64 idLoja) {
    return daLoja(conn, idLoja, {}, u"DESC"_s);
}

std::optional<Etapa> EtapaAgencia(db::Connection& conn, qint64 idLoja) {
    return daLoja(conn, idLoja, u"AND W.idAtividade = %1"_s.arg(AtividadeAgencia), u"ASC"_s);
}

std::optional<Etapa> EtapaAnterior(db::Connection& conn, qint64 idOS) {
    return daOS(conn, idOS, u"flAnterior"_s);
}

std::optional<Etapa> EtapaSeguinte(db::Connection& conn, qint64 idOS) {
    return daOS(conn, idOS, u"flSeguinte"_s);
}

} // namespace lab
