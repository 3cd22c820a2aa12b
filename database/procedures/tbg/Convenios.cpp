// Partner agreements.
#include "ParametrosPessoa.h"
#include "Referencias.h"
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

// Names of the parameters as the callers send them. The same constants read the values through
// ProcContext and list what each procedure accepts in registerTbgConvenio, so a renamed parameter
// changes in one place.
const QString idConvenio = u"@idConvenio"_s;
const QString nmConvenio = u"@nmConvenio"_s;
const QString cdTelefoneFixo = u"@cdTelefoneFixo"_s;
const QString cdTelefoneC1 = u"@cdTelefoneC1"_s;
const QString cdTelefoneC2 = u"@cdTelefoneC2"_s;
const QString dsEmail = u"@dsEmail"_s;
const QString dsSite = u"@dsSite"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString nnEndereco = u"@nnEndereco"_s;
const QString dsComplemento = u"@dsComplemento"_s;
const QString idLogradouro = u"@idLogradouro"_s;

// The insert and the update accept this whole list; the delete takes the key alone.
const QStringList parametros{idConvenio,   nmConvenio,    cdTelefoneFixo, cdTelefoneC1,
                             cdTelefoneC2, dsEmail,       dsSite,         dsObservacao,
                             nnEndereco,   dsComplemento, idLogradouro};

// Binds shared by the INSERT and the UPDATE, which use the same placeholder names. A new column
// needs its placeholder in both statements, its value here and its parameter in parametros. The
// key is left out because only the UPDATE has :id.
db::Params valores(const ProcContext& c) {
    return {{u"nm"_s, texto(c, nmConvenio)},
            {u"fixo"_s, textoOuNulo(c, cdTelefoneFixo)},
            {u"c1"_s, textoOuNulo(c, cdTelefoneC1)},
            {u"c2"_s, textoOuNulo(c, cdTelefoneC2)},
            {u"email"_s, textoOuNulo(c, dsEmail)},
            {u"site"_s, textoOuNulo(c, dsSite)},
            {u"obs"_s, textoOuNulo(c, dsObservacao)},
            {u"nn"_s, textoOuNulo(c, nnEndereco)},
            {u"compl"_s, textoOuNulo(c, dsComplemento)},
            {u"log"_s, chaveOuNula(c, idLogradouro)}};
}

const QString sqlInsereConvenio =
        u"INSERT INTO tbgConvenio (nmConvenio, cdTelefoneFixo, cdTelefoneC1, cdTelefoneC2, "
        "dsEmail, dsSite, dsObservacao, nnEndereco, dsComplemento, idLogradouro) "
        "VALUES (:nm, :fixo, :c1, :c2, :email, :site, :obs, :nn, :compl, :log) "
        "RETURNING idConvenio"_s;

void SPItbgConvenio(ProcContext& c) {
    // A nameless agreement is refused before any SQL runs, and @idConvenio is then left unset.
    if (texto(c, nmConvenio).isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    // RETURNING makes the INSERT answer with one cell, the new key, so no second query is needed
    // to learn it.
    const qint64 id = c.exec(sqlInsereConvenio, valores(c)).cell(0, 0).toLongLong();
    c.out(idConvenio, id);
    c.setRetorno(id);
}

// Rewrites all the listed columns on each call, so a caller has to send the full record and not
// just what changed.
const QString sqlAlteraConvenio =
        u"UPDATE tbgConvenio SET nmConvenio = :nm, cdTelefoneFixo = :fixo, cdTelefoneC1 = :c1, "
        "cdTelefoneC2 = :c2, dsEmail = :email, dsSite = :site, dsObservacao = :obs, "
        "nnEndereco = :nn, dsComplemento = :compl, idLogradouro = :log "
        "WHERE idConvenio = :id"_s;

void SPUtbgConvenio(ProcContext& c) {
    const qint64 id = chave(c, idConvenio);
    if (texto(c, nmConvenio).isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    // A key that matches no row changes 0 rows, which is how an unknown agreement ends as -1
    // without a look-up beforehand.
    const qint64 n = c.exec(sqlAlteraConvenio, valores(c), {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlExcluiConvenio = u"DELETE FROM tbgConvenio WHERE idConvenio = :id"_s;

// An agreement that sales or duplicatas name stays.
void SPDtbgConvenio(ProcContext& c) {
    const qint64 id = chave(c, idConvenio);
    // The key is tested first, so a missing one skips the search for references.
    if (id <= 0 || possuiReferencias(c.conn, u"tbgConvenio"_s, id)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiConvenio, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

} // namespace

void registerTbgConvenio() {
    db::ProcRegistry::add(u"SPItbgConvenio"_s, parametros, SPItbgConvenio);
    db::ProcRegistry::add(u"SPUtbgConvenio"_s, parametros, SPUtbgConvenio);
    db::ProcRegistry::add(u"SPDtbgConvenio"_s, {idConvenio}, SPDtbgConvenio);
}

} // namespace database
