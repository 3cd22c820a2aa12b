// Delinquency bands. Keys 1 (not invoiced) and 8 (settled) are fixed by other
// code and a band an agreement recorded is history: neither is deleted. Every
// change of the bands moves the sales and duplicatas to the band the rule
// gives them now.
#include "database/Procedures.h"
#include "database/procedures/fin/Recebiveis.h"
#include "ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;

const QString pId = QStringLiteral("@idStatusAdimplencia");
const QStringList pValores{QStringLiteral("@nmStatusAdimplencia"), QStringLiteral("@dsStatusAdimplencia"),
                           QStringLiteral("@qtVencidasInicio"),    QStringLiteral("@qtVencidasFim"),
                           QStringLiteral("@qtPagasInicio"),       QStringLiteral("@qtPagasFim"),
                           QStringLiteral("@nnOrdem"),             QStringLiteral("@cdCor")};

QVariant inteiro(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    return v.isNull() ? QVariant() : QVariant(v.toInt());
}

// Name and description are stored as sent (the registration form decides on blanks).
void valores(const ProcContext& c, Valores& v) {
    v(QStringLiteral("nm"), c.inText(QStringLiteral("@nmStatusAdimplencia")).left(50))
     (QStringLiteral("ds"), c.isNull(QStringLiteral("@dsStatusAdimplencia")) ? QVariant()
                                                                              : QVariant(c.inText(QStringLiteral("@dsStatusAdimplencia")).left(100)))
     (QStringLiteral("vi"), inteiro(c, QStringLiteral("@qtVencidasInicio")))
     (QStringLiteral("vf"), inteiro(c, QStringLiteral("@qtVencidasFim")))
     (QStringLiteral("pi"), inteiro(c, QStringLiteral("@qtPagasInicio")))
     (QStringLiteral("pf"), inteiro(c, QStringLiteral("@qtPagasFim")))
     (QStringLiteral("o"), inteiro(c, QStringLiteral("@nnOrdem")))
     (QStringLiteral("cor"), textoOuNulo(c, QStringLiteral("@cdCor")));
}

bool nomeValido(const ProcContext& c) { return !texto(c, QStringLiteral("@nmStatusAdimplencia")).isEmpty(); }
} // namespace

void registerTbgStatusAdimplencia() {
    db::ProcRegistry::add(QStringLiteral("SPItbgStatusAdimplencia"), QStringList{pId} + pValores, [](ProcContext& c) {
        if (!nomeValido(c)) {
            c.setRetorno(-1);
            return;
        }
        Valores v;
        valores(c, v);
        const qint64 id = c.conn.execute(QStringLiteral("INSERT INTO tbgStatusAdimplencia (nmStatusAdimplencia, dsStatusAdimplencia, "
                                                        "qtVencidasInicio, qtVencidasFim, qtPagasInicio, qtPagasFim, nnOrdem, cdCor) "
                                                        "VALUES (:nm, :ds, :vi, :vf, :pi, :pf, :o, :cor) RETURNING idStatusAdimplencia"),
                                         v.params())
                              .cell(0, 0)
                              .toLongLong();
        recebiveis::AtualizaAdimplencia(c, false);
        c.out(pId, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUtbgStatusAdimplencia"), QStringList{pId} + pValores, [](ProcContext& c) {
        if (!nomeValido(c)) {
            c.setRetorno(-1);
            return;
        }
        Valores v;
        valores(c, v);
        v(QStringLiteral("id"), chave(c, pId));
        const qint64 n = c.conn.ExecSQL(QStringLiteral("UPDATE tbgStatusAdimplencia SET nmStatusAdimplencia = :nm, dsStatusAdimplencia = :ds, "
                                                       "qtVencidasInicio = :vi, qtVencidasFim = :vf, qtPagasInicio = :pi, qtPagasFim = :pf, "
                                                       "nnOrdem = :o, cdCor = :cor WHERE idStatusAdimplencia = :id"),
                                        v.params());
        if (n != 1) {
            c.setRetorno(-1);
            return;
        }
        recebiveis::AtualizaAdimplencia(c, false);
        c.setRetorno(chave(c, pId));
    });

    db::ProcRegistry::add(QStringLiteral("SPDtbgStatusAdimplencia"), {pId}, [](ProcContext& c) {
        const qint64 id = chave(c, pId);
        const bool registrada = !c.scalar(QStringLiteral("SELECT 1 FROM finAcordo WHERE idStatusAdimplencia = :id") + db::Dialect::limit(1),
                                          {{QStringLiteral("id"), id}})
                                     .isNull();
        if (id == 1 || id == 8 || registrada) {
            c.setRetorno(-1);
            return;
        }
        // Whoever held the band takes the one the rule gives without it.
        c.exec(QStringLiteral("UPDATE tbgVenda SET idStatusAdimplencia = NULL WHERE idStatusAdimplencia = :id"), {{QStringLiteral("id"), id}});
        c.exec(QStringLiteral("UPDATE finDuplicata SET idStatusAdimplencia = NULL WHERE idStatusAdimplencia = :id"), {{QStringLiteral("id"), id}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM tbgStatusAdimplencia WHERE idStatusAdimplencia = :id"), {{QStringLiteral("id"), id}})
                             .rowsAffected;
        recebiveis::AtualizaAdimplencia(c, false);
        c.setRetorno(n == 1 ? id : -1);
    });
}

} // namespace database
