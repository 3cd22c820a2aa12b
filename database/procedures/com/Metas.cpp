// Monthly sales goals: generating a competence with the goals of every store,
// and changing one store's goal amounts.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idCompetencia = u"@idCompetencia"_s;
const QString cdCompetencia = u"@cdCompetencia"_s;
const QString idRegistro = u"@idRegistro"_s;
const QString vlMetaStandart = u"@vlMetaStandart"_s;
const QString vlMetaPremium = u"@vlMetaPremium"_s;
const QString vlMetaMaster = u"@vlMetaMaster"_s;

// "mm/yyyy" with a real month; the capture groups are the month and the year.
const QRegularExpression FormatoCompetencia(u"^(0[1-9]|1[0-2])/([0-9]{4})$"_s);

// A competence as a number that sorts by time (yyyymm); 0 when it is no competence.
int ordem(const QString& competencia) {
    const QRegularExpressionMatch m = FormatoCompetencia.match(competencia.trimmed());
    return m.hasMatch() ? m.captured(2).toInt() * 100 + m.captured(1).toInt() : 0;
}

const QString sqlCompetencias = u"SELECT idCompetencia, cdCompetencia FROM comMetaCompetencia"_s;

// The latest competence before `antesDe` (a yyyymm number): its key, 0 when none.
qint64 competenciaAnterior(ProcContext& c, int antesDe) {
    const db::ResultSet r = c.exec(sqlCompetencias);
    qint64 chave = 0;
    int melhor = 0;
    for (int i = 0; i < r.rowCount(); ++i) {
        const int o = ordem(r.cell(i, 1).toString());
        if (o > 0 && o < antesDe && o > melhor) {
            melhor = o;
            chave = r.cell(i, 0).toLongLong();
        }
    }
    return chave;
}

const QString sqlCopiaCompetencia =
        u"INSERT INTO comMetaCompetencia (cdCompetencia, prMetaStandart, prMetaPremium, "
        "prMetaMaster) SELECT :cd, prMetaStandart, prMetaPremium, prMetaMaster "
        "FROM comMetaCompetencia WHERE idCompetencia = :anterior "
        "RETURNING idCompetencia"_s;
const QString sqlInsereCompetencia = u"INSERT INTO comMetaCompetencia (cdCompetencia) "
                                     "VALUES (:cd) RETURNING idCompetencia"_s;
const QString sqlCopiaMetasDasLojas =
        u"INSERT INTO comMetaCompetenciaLoja (idCompetencia, idLoja, vlMetaStandart, "
        "vlMetaPremium, vlMetaMaster) SELECT :novo, L.idLoja, COALESCE(A.vlMetaStandart, 0), "
        "COALESCE(A.vlMetaPremium, 0), COALESCE(A.vlMetaMaster, 0) "
        "FROM tbgLoja L LEFT JOIN comMetaCompetenciaLoja A ON A.idLoja = L.idLoja AND "
        "A.idCompetencia = :anterior WHERE L.flDesativada = 0"_s;

// Creates the competence and one goal row per active store. The goal
// percentages and each store's amounts carry over from the latest earlier
// competence (a store without goals there starts at 0); the user adjusts
// the amounts afterwards. A month that already exists is refused by the
// unique key on cdCompetencia, whoever generated it. @Retorno is the new
// key, -1 for a text that is no "mm/yyyy".
void prGeraCompetenciaMetaFilial(ProcContext& c) {
    const QString competencia = texto(c, cdCompetencia);
    const int numero = ordem(competencia);
    if (numero == 0) return c.setRetorno(-1);
    const qint64 anterior = competenciaAnterior(c, numero);
    const QVariant novo = anterior > 0 ? c.scalar(sqlCopiaCompetencia, {{u"cd"_s, competencia},
                                                                        {u"anterior"_s, anterior}})
                                       : c.scalar(sqlInsereCompetencia, {{u"cd"_s, competencia}});
    c.exec(sqlCopiaMetasDasLojas, {{u"novo"_s, novo}, {u"anterior"_s, anterior}});
    c.out(idCompetencia, novo);
    c.setRetorno(novo);
}

const QString sqlAlteraMetasDaLoja =
        u"UPDATE comMetaCompetenciaLoja SET vlMetaStandart = :s, vlMetaPremium = :p, "
        "vlMetaMaster = :m WHERE idRegistro = :id"_s;

// Replaces the three goal amounts of one store goal row. A goal is never
// negative; -1 for a negative amount or a row that is gone, else the key.
void SPUcomMetaCompetenciaLoja_metas(ProcContext& c) {
    const Currency standart = Currency::fromVariant(c.in(vlMetaStandart)).roundedToCents();
    const Currency premium = Currency::fromVariant(c.in(vlMetaPremium)).roundedToCents();
    const Currency master = Currency::fromVariant(c.in(vlMetaMaster)).roundedToCents();
    if (standart < Currency() || premium < Currency() || master < Currency())
        return c.setRetorno(-1);
    const qint64 n = c.exec(sqlAlteraMetasDaLoja, {{u"s"_s, standart.toVariant()},
                                                   {u"p"_s, premium.toVariant()},
                                                   {u"m"_s, master.toVariant()},
                                                   {u"id"_s, chave(c, idRegistro)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(chave(c, idRegistro)) : QVariant(-1));
}

} // namespace

void registerComMetas() {
    db::ProcRegistry::add(u"prGeraCompetenciaMetaFilial"_s, {idCompetencia, cdCompetencia},
                          prGeraCompetenciaMetaFilial);
    db::ProcRegistry::add(u"SPUcomMetaCompetenciaLoja_metas"_s,
                          {idRegistro, vlMetaStandart, vlMetaPremium, vlMetaMaster},
                          SPUcomMetaCompetenciaLoja_metas);
}

} // namespace database
