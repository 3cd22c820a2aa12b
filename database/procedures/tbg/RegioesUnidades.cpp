// Regions of shops and service points (units).
#include "Referencias.h"
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idRegiao = u"@idRegiao"_s;
const QString nmRegiao = u"@nmRegiao"_s;
const QString idUnidade = u"@idUnidade"_s;
const QString cdUnidade = u"@cdUnidade"_s;
const QString nmUnidade = u"@nmUnidade"_s;
const QString idLoja = u"@idLoja"_s;
const QString idFilial = u"@idFilial"_s;

// Trimmed text, with null read as empty, so a name of only spaces fails the callers' isEmpty test.
QString texto(const ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Null becomes 0, which the callers treat as no key.
qint64 chave(const ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return v.isNull() ? 0 : v.toLongLong();
}

// For optional references: 0 or a negative number is stored as NULL, not as a key that matches
// nothing.
QVariant chaveOuNulo(const ProcContext& c, const QString& param) {
    const qint64 k = chave(c, param);
    return k > 0 ? QVariant(k) : QVariant();
}

const QString sqlExisteLoja = u"SELECT 1 FROM tbgLoja WHERE idLoja = :id"_s;

// Ids of 0 or less are rejected without a query.
bool lojaExiste(ProcContext& c, qint64 id) {
    return id > 0 && !c.scalar(sqlExisteLoja, {{u"id"_s, id}}).isNull();
}

const QString sqlInsereRegiao =
        u"INSERT INTO tbgRegiao (nmRegiao) VALUES (:n) RETURNING idRegiao"_s;

// A region needs a name; it keeps the name as typed.
void SPItbgRegiao(ProcContext& c) {
    if (texto(c, nmRegiao).isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    // The trimmed text serves only for the blank test; the raw value is stored, so surrounding
    // spaces survive, cut to 100 characters.
    const qint64 id = c.exec(sqlInsereRegiao, {{u"n"_s, c.in(nmRegiao).toString().left(100)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idRegiao, id);
    c.setRetorno(id);
}

const QString sqlAlteraRegiao = u"UPDATE tbgRegiao SET nmRegiao = :n WHERE idRegiao = :id"_s;

// Applies the same name rule as the insert, and an unknown region gives -1.
void SPUtbgRegiao(ProcContext& c) {
    if (texto(c, nmRegiao).isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlAlteraRegiao, {{u"n"_s, c.in(nmRegiao).toString().left(100)},
                                              {u"id"_s, chave(c, idRegiao)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? c.in(idRegiao) : QVariant(-1));
}

const QString sqlExcluiRegiao = u"DELETE FROM tbgRegiao WHERE idRegiao = :id"_s;

// A region that shops still belong to stays.
void SPDtbgRegiao(ProcContext& c) {
    const qint64 id = chave(c, idRegiao);
    // Looks through every single-column foreign key declared on tbgRegiao, so a table that later
    // references regions also blocks the delete without a change here.
    if (id <= 0 || possuiReferencias(c.conn, u"tbgRegiao"_s, id)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiRegiao, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

// Completed at run time with the dialect's own expression for the next sequence value.
const QString sqlProximoCodigo = u"SELECT "_s;
const QString sqlInsereUnidade = u"INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja, "
                                 "idFilial) VALUES (:cd, :n, :l, :f) RETURNING idUnidade"_s;

// The code comes from its own sequence and is returned with the key.
void SPItbgUnidade(ProcContext& c) {
    // Unlike a region's name, a unit's is stored trimmed and in capitals. The cut comes after
    // toUpper because capitals can lengthen the text ("ß" becomes "SS").
    const QString nome = texto(c, nmUnidade).toUpper().left(100);
    // The shop is mandatory and must exist; the branch in @idFilial is optional and is not looked
    // up here.
    if (nome.isEmpty() || !lojaExiste(c, chave(c, idLoja))) {
        c.setRetorno(-1);
        return;
    }
    // Drawn only after the checks, so a refused call uses up no number.
    const qint64 codigo =
            c.scalar(sqlProximoCodigo + c.dialect().nextValue(u"SQ_cdUnidade"_s)).toLongLong();
    const qint64 id = c.exec(sqlInsereUnidade, {{u"cd"_s, codigo},
                                                {u"n"_s, nome},
                                                {u"l"_s, chave(c, idLoja)},
                                                {u"f"_s, chaveOuNulo(c, idFilial)}})
                              .cell(0, 0)
                              .toLongLong();
    // The caller learns both generated values here: the key, which is also the return value, and
    // the code.
    c.out(idUnidade, id);
    c.out(cdUnidade, codigo);
    c.setRetorno(id);
}

const QString sqlAlteraUnidade =
        u"UPDATE tbgUnidade SET nmUnidade = :n, idLoja = :l, idFilial = :f "
        "WHERE idUnidade = :id"_s;

// The code never changes.
void SPUtbgUnidade(ProcContext& c) {
    // Repeats the insert's name and shop rules, so an update cannot leave a unit in a state the
    // insert would refuse.
    const QString nome = texto(c, nmUnidade).toUpper().left(100);
    if (nome.isEmpty() || !lojaExiste(c, chave(c, idLoja))) {
        c.setRetorno(-1);
        return;
    }
    // Name, shop and branch are all rewritten, so leaving @idFilial null removes the unit's
    // branch.
    const qint64 n = c.exec(sqlAlteraUnidade, {{u"n"_s, nome},
                                               {u"l"_s, chave(c, idLoja)},
                                               {u"f"_s, chaveOuNulo(c, idFilial)},
                                               {u"id"_s, chave(c, idUnidade)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? c.in(idUnidade) : QVariant(-1));
}

// Asked separately from possuiReferencias, which sees only declared foreign keys; this check on
// users holds whether or not their column has one.
const QString sqlUnidadeEmUso = u"SELECT 1 FROM segUsuario WHERE idUnidade = :id"_s;
const QString sqlExcluiUnidade = u"DELETE FROM tbgUnidade WHERE idUnidade = :id"_s;

// A unit that users still belong to, or that anything else points to, stays.
void SPDtbgUnidade(ProcContext& c) {
    const qint64 id = chave(c, idUnidade);
    const bool usada = !c.scalar(sqlUnidadeEmUso + db::Dialect::limit(1), {{u"id"_s, id}}).isNull();
    // Any one of the three conditions refuses the delete before a row is touched.
    if (id <= 0 || usada || possuiReferencias(c.conn, u"tbgUnidade"_s, id)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiUnidade, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

} // namespace

// The unit insert declares @idUnidade and @cdUnidade to return them; the update declares no
// @cdUnidade because the code is fixed.
void registerTbgRegiaoUnidade() {
    db::ProcRegistry::add(u"SPItbgRegiao"_s, {idRegiao, nmRegiao}, SPItbgRegiao);
    db::ProcRegistry::add(u"SPUtbgRegiao"_s, {idRegiao, nmRegiao}, SPUtbgRegiao);
    db::ProcRegistry::add(u"SPDtbgRegiao"_s, {idRegiao}, SPDtbgRegiao);
    db::ProcRegistry::add(u"SPItbgUnidade"_s, {idUnidade, cdUnidade, nmUnidade, idLoja, idFilial},
                          SPItbgUnidade);
    db::ProcRegistry::add(u"SPUtbgUnidade"_s, {idUnidade, nmUnidade, idLoja, idFilial},
                          SPUtbgUnidade);
    db::ProcRegistry::add(u"SPDtbgUnidade"_s, {idUnidade}, SPDtbgUnidade);
}

} // namespace database
