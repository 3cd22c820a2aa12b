// Workflows: the ordered steps an OS goes through and the stores that follow
// each workflow.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
// Each parameter name is one constant shared by the procedure bodies and the registration lists at
// the end, so the two spellings cannot drift apart.
const QString idWorkflow = u"@idWorkflow"_s;
const QString dsWorkflow = u"@dsWorkflow"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString idWorkflowAtividade = u"@idWorkflowAtividade"_s;
const QString idAtividadeCentro = u"@idAtividadeCentro"_s;
const QString nnOrdem = u"@nnOrdem"_s;
const QString flEmiteCFe = u"@flEmiteCFe"_s;
const QString idLoja = u"@idLoja"_s;

// RETURNING hands back the generated key with the insert itself, so the caller reads it from cell
// (0, 0) and needs no second query. The registration time comes from the database function, not
// from a parameter.
const QString sqlInsereWorkflow = u"INSERT INTO labWorkflow (dsWorkflow, idUsuario, "
                                  "dtRegistro) VALUES (:d, :u, ivelo_now()) "
                                  "RETURNING idWorkflow"_s;

void SPIlabWorkflow(ProcContext& c) {
    const qint64 id = c.exec(sqlInsereWorkflow, {{u"d"_s, textoOuNulo(c, dsWorkflow)},
                                                 {u"u"_s, chaveOuNula(c, idUsuario)}})
                              .cell(0, 0)
                              .toLongLong();
    // The new key goes out twice, as the output parameter and as @Retorno, so a caller may read
    // either one.
    c.out(idWorkflow, id);
    c.setRetorno(id);
}

const QString sqlAlteraWorkflow =
        u"UPDATE labWorkflow SET dsWorkflow = :d WHERE idWorkflow = :id"_s;

void SPUlabWorkflow(ProcContext& c) {
    const qint64 id = chave(c, idWorkflow);
    const qint64 n =
            c.exec(sqlAlteraWorkflow, {{u"d"_s, textoOuNulo(c, dsWorkflow)}, {u"id"_s, id}})
                    .rowsAffected;
    // No row changed means that no workflow has this key, and the caller gets -1 instead of the
    // key.
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

// A step counts as used when an order stands on it now, or when an event names it in either of its
// two step columns. Deactivated steps are not filtered out, so a workflow whose only used step was
// removed long ago is still in use.
const QString sqlWorkflowEmUso =
        u"SELECT 1 FROM labWorkflowAtividade WA WHERE WA.idWorkflow = :id AND (EXISTS (SELECT 1 "
        "FROM labOS OS WHERE OS.idWorkflowAtividade = WA.idWorkflowAtividade) OR EXISTS "
        "(SELECT 1 FROM labEventoOS E WHERE E.idWorkFlowAtividadeO = WA.idWorkflowAtividade "
        "OR E.idWorkFlowAtividadeD = WA.idWorkflowAtividade))"_s;
const QString sqlExcluiLojasDoWorkflow = u"DELETE FROM labWorkflowLojas WHERE idWorkflow = :id"_s;
const QString sqlExcluiAtividadesDoWorkflow =
        u"DELETE FROM labWorkflowAtividade WHERE idWorkflow = :id"_s;
const QString sqlExcluiWorkflow = u"DELETE FROM labWorkflow WHERE idWorkflow = :id"_s;

// A workflow some OS has been through stays (the orders keep their steps).
void SPDlabWorkflow(ProcContext& c) {
    const qint64 id = chave(c, idWorkflow);
    // The query yields a row only for a used workflow, so a null scalar means that it is free to
    // go.
    const bool usado = !c.scalar(sqlWorkflowEmUso, {{u"id"_s, id}}).isNull();
    if (id <= 0 || usado) {
        c.setRetorno(-1);
        return;
    }
    // Stores and steps go before the workflow row they refer to, so none is left pointing to a
    // deleted workflow. The test above has to come first, since these deletes look at nothing but
    // the workflow key.
    c.exec(sqlExcluiLojasDoWorkflow, {{u"id"_s, id}});
    c.exec(sqlExcluiAtividadesDoWorkflow, {{u"id"_s, id}});
    const qint64 n = c.exec(sqlExcluiWorkflow, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

// A new step is active from the start, because flDesativada is written as a fixed 0 and is not a
// parameter.
const QString sqlInsereWorkflowAtividade =
        u"INSERT INTO labWorkflowAtividade (idWorkflow, nnOrdem, idAtividadeCentro, "
        "flEmiteCFe, flDesativada) VALUES (:w, :o, :a, :f, 0) "
        "RETURNING idWorkflowAtividade"_s;

void SPIlabWorkflowAtividade(ProcContext& c) {
    const qint64 id = c.exec(sqlInsereWorkflowAtividade, {{u"w"_s, chave(c, idWorkflow)},
                                                          {u"o"_s, chave(c, nnOrdem)},
                                                          {u"a"_s, chave(c, idAtividadeCentro)},
                                                          {u"f"_s, flag(c, flEmiteCFe)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idWorkflowAtividade, id);
    c.setRetorno(id);
}

// A deactivated step no longer matches, so it keeps its activity and position for the orders that
// used it, and the call answers -1. The workflow is not among the changed columns: a step cannot
// move to another one here.
const QString sqlAlteraWorkflowAtividade =
        u"UPDATE labWorkflowAtividade SET idAtividadeCentro = :a, nnOrdem = :o, flEmiteCFe = :f "
        "WHERE idWorkflowAtividade = :id AND flDesativada = 0"_s;

// A saved step changed in place: its activity, position and CF-e flag.
void SPUlabWorkflowAtividade(ProcContext& c) {
    const qint64 id = chave(c, idWorkflowAtividade);
    const qint64 n = c.exec(sqlAlteraWorkflowAtividade, {{u"a"_s, chave(c, idAtividadeCentro)},
                                                         {u"o"_s, chave(c, nnOrdem)},
                                                         {u"f"_s, flag(c, flEmiteCFe)},
                                                         {u"id"_s, id}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

// Steps at 1, 2 and 3 become -1, -2 and -3. The test nnOrdem > 0 makes a second call harmless, as
// it finds nothing left to turn and does not flip the positions back. Deactivated steps keep their
// numbers.
const QString sqlLiberaOrdens = u"UPDATE labWorkflowAtividade SET nnOrdem = -nnOrdem "
                                "WHERE idWorkflow = :w AND flDesativada = 0 AND nnOrdem > 0"_s;

// Frees the positions of a workflow's active steps (they become negative)
// so that a save can number them again from 1 without two sharing one.
void SPUlabWorkflowLiberaOrdem(ProcContext& c) {
    // This is the first half of a save: each step that stays must then get its new positive
    // position through SPUlabWorkflowAtividade, or it is left with a negative one. The key is
    // returned even when no step was changed.
    const qint64 id = chave(c, idWorkflow);
    c.exec(sqlLiberaOrdens, {{u"w"_s, id}});
    c.setRetorno(id);
}

// The test on flDesativada makes only the first call count: it returns 1, and a repeat changes no
// row and returns 0. The position is left as it was.
const QString sqlDesativaAtividade =
        u"UPDATE labWorkflowAtividade SET flDesativada = 1 WHERE idWorkflowAtividade = :id AND "
        "flDesativada = 0"_s;

// A removed step is kept, deactivated, for the orders that went through it;
// 1 when it was active.
void SPUlabWorkflowDesativaAtividade(ProcContext& c) {
    const qint64 n =
            c.exec(sqlDesativaAtividade, {{u"id"_s, chave(c, idWorkflowAtividade)}}).rowsAffected;
    c.setRetorno(n == 1 ? 1 : 0);
}

// A store key of zero or less switches the store condition off: :l = 7 removes only store 7, while
// :l = 0 removes every store of workflow :w. A caller that means one store must therefore send a
// positive key.
const QString sqlExcluiLojaDoWorkflow =
        u"DELETE FROM labWorkflowLojas WHERE idWorkflow = :w AND (:l <= 0 OR idLoja = :l)"_s;

// Removes one store of a workflow (@idLoja), or all of them.
void SPDlabWorkflowLojas(ProcContext& c) {
    const qint64 id = chave(c, idWorkflow);
    c.exec(sqlExcluiLojaDoWorkflow, {{u"w"_s, id}, {u"l"_s, chave(c, idLoja)}});
    // The result is the workflow key whether or not a row was removed, so it does not tell if the
    // store was linked.
    c.setRetorno(id);
}

const QString sqlWorkflowDaLoja = u"SELECT idWorkflow FROM labWorkflowLojas WHERE idLoja = :l"_s;
const QString sqlInsereLojaDoWorkflow =
        u"INSERT INTO labWorkflowLojas (idWorkflow, idLoja) VALUES (:w, :l)"_s;

// A store follows one workflow: one that already follows another is refused.
void SPIlabWorkflowLojas(ProcContext& c) {
    const qint64 id = chave(c, idWorkflow);
    const QVariant atual = c.scalar(sqlWorkflowDaLoja, {{u"l"_s, chave(c, idLoja)}});
    // With store 7 on workflow 3, a call for workflow 3 returns 3 and adds no second row, and a
    // call for workflow 4 returns -1. To move the store, its old link has to be removed first with
    // SPDlabWorkflowLojas.
    if (!atual.isNull()) {
        c.setRetorno(atual.toLongLong() == id ? QVariant(id) : QVariant(-1));
        return;
    }
    c.exec(sqlInsereLojaDoWorkflow, {{u"w"_s, id}, {u"l"_s, chave(c, idLoja)}});
    c.setRetorno(id);
}

} // namespace

// The procedures have internal linkage, so other files reach them only by the names registered
// here. A list also holds the key that an insert only writes: SPIlabWorkflow sets @idWorkflow and
// does not read it.
void registerLabWorkflow() {
    db::ProcRegistry::add(u"SPIlabWorkflow"_s, {idWorkflow, dsWorkflow, idUsuario}, SPIlabWorkflow);
    db::ProcRegistry::add(u"SPUlabWorkflow"_s, {idWorkflow, dsWorkflow}, SPUlabWorkflow);
    db::ProcRegistry::add(u"SPDlabWorkflow"_s, {idWorkflow}, SPDlabWorkflow);
    db::ProcRegistry::add(u"SPIlabWorkflowAtividade"_s,
                          {idWorkflowAtividade, idWorkflow, idAtividadeCentro, nnOrdem, flEmiteCFe},
                          SPIlabWorkflowAtividade);
    db::ProcRegistry::add(u"SPUlabWorkflowAtividade"_s,
                          {idWorkflowAtividade, idAtividadeCentro, nnOrdem, flEmiteCFe},
                          SPUlabWorkflowAtividade);
    db::ProcRegistry::add(u"SPUlabWorkflowLiberaOrdem"_s, {idWorkflow}, SPUlabWorkflowLiberaOrdem);
    db::ProcRegistry::add(u"SPUlabWorkflowDesativaAtividade"_s, {idWorkflowAtividade},
                          SPUlabWorkflowDesativaAtividade);
    db::ProcRegistry::add(u"SPDlabWorkflowLojas"_s, {idWorkflow, idLoja}, SPDlabWorkflowLojas);
    db::ProcRegistry::add(u"SPIlabWorkflowLojas"_s, {idWorkflow, idLoja}, SPIlabWorkflowLojas);
}

} // namespace database
