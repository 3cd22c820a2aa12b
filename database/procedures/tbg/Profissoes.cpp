// Occupations a customer's occupation is chosen from.
#include "ParametrosPessoa.h"
#include "Referencias.h"
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idProfissao = u"@idProfissao"_s;
const QString dsProfissao = u"@dsProfissao"_s;

// RETURNING hands back the generated key from the insert itself, so no second query is needed to
// find it.
const QString sqlInsereProfissao = u"INSERT INTO tbgProfissao (dsProfissao) "
                                   "VALUES (:ds) RETURNING idProfissao"_s;

// Refuses an empty description before writing; otherwise the new key is returned both in
// @idProfissao and as the return value.
void SPItbgProfissao(ProcContext& c) {
    const QString ds = texto(c, dsProfissao);
    if (ds.isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereProfissao, {{u"ds"_s, ds}}).cell(0, 0).toLongLong();
    c.out(idProfissao, id);
    c.setRetorno(id);
}

const QString sqlAlteraProfissao =
        u"UPDATE tbgProfissao SET dsProfissao = :ds WHERE idProfissao = :id"_s;

void SPUtbgProfissao(ProcContext& c) {
    const QString ds = texto(c, dsProfissao);
    // An empty description skips the statement and counts as zero rows, so it gets the same -1 as
    // an unknown key.
    const qint64 n = ds.isEmpty() ? 0
                                  : c.exec(sqlAlteraProfissao,
                                           {{u"ds"_s, ds}, {u"id"_s, chave(c, idProfissao)}})
                                            .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(chave(c, idProfissao)) : QVariant(-1));
}

const QString sqlExcluiProfissao = u"DELETE FROM tbgProfissao WHERE idProfissao = :id"_s;

// An occupation some person holds stays.
void SPDtbgProfissao(ProcContext& c) {
    const qint64 id = chave(c, idProfissao);
    // The key test comes first, so a missing key is refused without searching the referencing
    // tables.
    if (id <= 0 || possuiReferencias(c.conn, u"tbgProfissao"_s, id)) {
        c.setRetorno(-1);
        return;
    }
    // Zero rows here means the occupation did not exist, and the caller gets -1.
    const qint64 n = c.exec(sqlExcluiProfissao, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

} // namespace

void registerTbgProfissao() {
    // The insert lists @idProfissao too, because it passes the new key back through it.
    db::ProcRegistry::add(u"SPItbgProfissao"_s, {idProfissao, dsProfissao}, SPItbgProfissao);
    db::ProcRegistry::add(u"SPUtbgProfissao"_s, {idProfissao, dsProfissao}, SPUtbgProfissao);
    db::ProcRegistry::add(u"SPDtbgProfissao"_s, {idProfissao}, SPDtbgProfissao);
}

} // namespace database
