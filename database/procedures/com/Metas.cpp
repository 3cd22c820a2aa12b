// Monthly sales goals: generating a competence with the goals of every store,
// and changing one store's goal amounts.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"
#include "platform/db/Currency.h"

#include <QRegularExpression>

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idCompetencia = QStringLiteral("@idCompetencia");
const QString cdCompetencia = QStringLiteral("@cdCompetencia");
const QString idRegistro = QStringLiteral("@idRegistro");
const QString vlMetaStandart = QStringLiteral("@vlMetaStandart");
const QString vlMetaPremium = QStringLiteral("@vlMetaPremium");
const QString vlMetaMaster = QStringLiteral("@vlMetaMaster");

// "mm/yyyy" with a real month; the capture groups are the month and the year.
const QRegularExpression FormatoCompetencia(QStringLiteral("^(0[1-9]|1[0-2])/([0-9]{4})$"));

// A competence as a number that sorts by time (yyyymm); 0 when it is no competence.
int ordem(const QString& competencia) {
    const QRegularExpressionMatch m = FormatoCompetencia.match(competencia.trimmed());
    return m.hasMatch() ? m.captured(2).toInt() * 100 + m.captured(1).toInt() : 0;
}

// The latest competence before `antesDe` (a yyyymm number): its key, 0 when none.
qint64 competenciaAnterior(ProcContext& c, int antesDe) {
    const db::ResultSet r = c.exec(QStringLiteral("SELECT idCompetencia, cdCompetencia FROM comMetaCompetencia"));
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
} // namespace

void registerComMetas() {
    // Creates the competence and one goal row per active store. The goal
    // percentages and each store's amounts carry over from the latest earlier
    // competence (a store without goals there starts at 0); the user adjusts
    // the amounts afterwards. A month that already exists is refused by the
    // unique key on cdCompetencia, whoever generated it. @Retorno is the new
    // key, -1 for a text that is no "mm/yyyy".
    db::ProcRegistry::add(QStringLiteral("prGeraCompetenciaMetaFilial"), {idCompetencia, cdCompetencia}, [](ProcContext& c) {
        const QString competencia = texto(c, cdCompetencia);
        const int numero = ordem(competencia);
        if (numero == 0) return c.setRetorno(-1);
        const qint64 anterior = competenciaAnterior(c, numero);
        const QVariant novo =
            anterior > 0
                ? c.scalar(QStringLiteral("INSERT INTO comMetaCompetencia (cdCompetencia, prMetaStandart, prMetaPremium, prMetaMaster) "
                                          "SELECT :cd, prMetaStandart, prMetaPremium, prMetaMaster FROM comMetaCompetencia "
                                          "WHERE idCompetencia = :anterior RETURNING idCompetencia"),
                           {{QStringLiteral("cd"), competencia}, {QStringLiteral("anterior"), anterior}})
                : c.scalar(QStringLiteral("INSERT INTO comMetaCompetencia (cdCompetencia) VALUES (:cd) RETURNING idCompetencia"),
                           {{QStringLiteral("cd"), competencia}});
        c.exec(QStringLiteral("INSERT INTO comMetaCompetenciaLoja (idCompetencia, idLoja, vlMetaStandart, vlMetaPremium, vlMetaMaster) "
                              "SELECT :novo, L.idLoja, COALESCE(A.vlMetaStandart, 0), COALESCE(A.vlMetaPremium, 0), "
                              "COALESCE(A.vlMetaMaster, 0) "
                              "FROM tbgLoja L "
                              "LEFT JOIN comMetaCompetenciaLoja A ON A.idLoja = L.idLoja AND A.idCompetencia = :anterior "
                              "WHERE L.flDesativada = 0"),
               {{QStringLiteral("novo"), novo}, {QStringLiteral("anterior"), anterior}});
        c.out(idCompetencia, novo);
        c.setRetorno(novo);
    });

    // Replaces the three goal amounts of one store goal row. A goal is never
    // negative; -1 for a negative amount or a row that is gone, else the key.
    db::ProcRegistry::add(QStringLiteral("SPUcomMetaCompetenciaLoja_metas"), {idRegistro, vlMetaStandart, vlMetaPremium, vlMetaMaster},
                          [](ProcContext& c) {
        const Currency standart = Currency::fromVariant(c.in(vlMetaStandart)).roundedToCents();
        const Currency premium = Currency::fromVariant(c.in(vlMetaPremium)).roundedToCents();
        const Currency master = Currency::fromVariant(c.in(vlMetaMaster)).roundedToCents();
        if (standart < Currency() || premium < Currency() || master < Currency()) return c.setRetorno(-1);
        const qint64 n = c.exec(QStringLiteral("UPDATE comMetaCompetenciaLoja SET vlMetaStandart = :s, vlMetaPremium = :p, "
                                               "vlMetaMaster = :m WHERE idRegistro = :id"),
                                {{QStringLiteral("s"), standart.toVariant()},
                                 {QStringLiteral("p"), premium.toVariant()},
                                 {QStringLiteral("m"), master.toVariant()},
                                 {QStringLiteral("id"), chave(c, idRegistro)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? QVariant(chave(c, idRegistro)) : QVariant(-1));
    });
}

} // namespace database
