// Delinquency bands. Keys 1 (not invoiced) and 8 (settled) are fixed by other
// code and a band an agreement recorded is history: neither is deleted. Every
// change of the bands moves the sales and duplicatas to the band the rule
// gives them now.
#include "database/Procedures.h"
#include "database/procedures/fin/Recebiveis.h"
#include "ParametrosPessoa.h"
#include "platform/db/ResultSet.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;

const QString nmStatusAdimplencia = u"@nmStatusAdimplencia"_s;
const QString dsStatusAdimplencia = u"@dsStatusAdimplencia"_s;
const QString qtVencidasInicio = u"@qtVencidasInicio"_s;
const QString qtVencidasFim = u"@qtVencidasFim"_s;
const QString qtPagasInicio = u"@qtPagasInicio"_s;
const QString qtPagasFim = u"@qtPagasFim"_s;
const QString nnOrdem = u"@nnOrdem"_s;
const QString cdCor = u"@cdCor"_s;

const QString pId = u"@idStatusAdimplencia"_s;
const QStringList pValores{
        nmStatusAdimplencia, dsStatusAdimplencia, qtVencidasInicio, qtVencidasFim,
        qtPagasInicio,       qtPagasFim,          nnOrdem,          cdCor};

QVariant inteiro(const ProcContext& c, const QString& p) {
    const QVariant v = c.in(p);
    return v.isNull() ? QVariant() : QVariant(v.toInt());
}

// Name and description are stored as sent (the registration form decides on blanks).
db::Params valores(const ProcContext& c) {
    return {{u"nm"_s, c.inText(nmStatusAdimplencia).left(50)},
            {u"ds"_s, c.isNull(dsStatusAdimplencia)
                              ? QVariant()
                              : QVariant(c.inText(dsStatusAdimplencia).left(100))},
            {u"vi"_s, inteiro(c, qtVencidasInicio)},
            {u"vf"_s, inteiro(c, qtVencidasFim)},
            {u"pi"_s, inteiro(c, qtPagasInicio)},
            {u"pf"_s, inteiro(c, qtPagasFim)},
            {u"o"_s, inteiro(c, nnOrdem)},
            {u"cor"_s, textoOuNulo(c, cdCor)}};
}

bool nomeValido(const ProcContext& c) { return !texto(c, nmStatusAdimplencia).isEmpty(); }

const QString sqlInsereStatus =
        u"INSERT INTO tbgStatusAdimplencia (nmStatusAdimplencia, dsStatusAdimplencia, "
        "qtVencidasInicio, qtVencidasFim, qtPagasInicio, qtPagasFim, nnOrdem, cdCor) "
        "VALUES (:nm, :ds, :vi, :vf, :pi, :pf, :o, :cor) RETURNING idStatusAdimplencia"_s;

void SPItbgStatusAdimplencia(ProcContext& c) {
    if (!nomeValido(c)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereStatus, valores(c)).cell(0, 0).toLongLong();
    recebiveis::AtualizaAdimplencia(c, false);
    c.out(pId, id);
    c.setRetorno(id);
}

const QString sqlAlteraStatus =
        u"UPDATE tbgStatusAdimplencia SET nmStatusAdimplencia = :nm, dsStatusAdimplencia = :ds, "
        "qtVencidasInicio = :vi, qtVencidasFim = :vf, qtPagasInicio = :pi, qtPagasFim = :pf, "
        "nnOrdem = :o, cdCor = :cor WHERE idStatusAdimplencia = :id"_s;

void SPUtbgStatusAdimplencia(ProcContext& c) {
    if (!nomeValido(c)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlAlteraStatus, valores(c), {{u"id"_s, chave(c, pId)}}).rowsAffected;
    if (n != 1) {
        c.setRetorno(-1);
        return;
    }
    recebiveis::AtualizaAdimplencia(c, false);
    c.setRetorno(chave(c, pId));
}

const QString sqlStatusEmAcordo = u"SELECT 1 FROM finAcordo WHERE idStatusAdimplencia = :id"_s;
const QString sqlSoltaVendas =
        u"UPDATE tbgVenda SET idStatusAdimplencia = NULL WHERE idStatusAdimplencia = :id"_s;
const QString sqlSoltaDuplicatas = u"UPDATE finDuplicata SET idStatusAdimplencia = NULL "
                                   "WHERE idStatusAdimplencia = :id"_s;
const QString sqlExcluiStatus =
        u"DELETE FROM tbgStatusAdimplencia WHERE idStatusAdimplencia = :id"_s;

void SPDtbgStatusAdimplencia(ProcContext& c) {
    const qint64 id = chave(c, pId);
    const bool registrada =
            !c.scalar(sqlStatusEmAcordo + db::Dialect::limit(1), {{u"id"_s, id}}).isNull();
    if (id == 1 || id == 8 || registrada) {
        c.setRetorno(-1);
        return;
    }
    // Whoever held the band takes the one the rule gives without it.
    c.exec(sqlSoltaVendas, {{u"id"_s, id}});
    c.exec(sqlSoltaDuplicatas, {{u"id"_s, id}});
    const qint64 n = c.exec(sqlExcluiStatus, {{u"id"_s, id}}).rowsAffected;
    recebiveis::AtualizaAdimplencia(c, false);
    c.setRetorno(n == 1 ? id : -1);
}

} // namespace

void registerTbgStatusAdimplencia() {
    db::ProcRegistry::add(u"SPItbgStatusAdimplencia"_s, QStringList{pId} + pValores,
                          SPItbgStatusAdimplencia);
    db::ProcRegistry::add(u"SPUtbgStatusAdimplencia"_s, QStringList{pId} + pValores,
                          SPUtbgStatusAdimplencia);
    db::ProcRegistry::add(u"SPDtbgStatusAdimplencia"_s, {pId}, SPDtbgStatusAdimplencia);
}

} // namespace database
