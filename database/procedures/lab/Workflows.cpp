// Workflows: the ordered steps an OS goes through and the stores that follow
// each workflow.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idWorkflow = QStringLiteral("@idWorkflow");
const QString dsWorkflow = QStringLiteral("@dsWorkflow");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString idWorkflowAtividade = QStringLiteral("@idWorkflowAtividade");
const QString idAtividadeCentro = QStringLiteral("@idAtividadeCentro");
const QString nnOrdem = QStringLiteral("@nnOrdem");
const QString flEmiteCFe = QStringLiteral("@flEmiteCFe");
const QString idLoja = QStringLiteral("@idLoja");
} // namespace

void registerLabWorkflow() {
    db::ProcRegistry::add(QStringLiteral("SPIlabWorkflow"), {idWorkflow, dsWorkflow, idUsuario}, [](ProcContext& c) {
        const qint64 id = c.exec(QStringLiteral("INSERT INTO labWorkflow (dsWorkflow, idUsuario, dtRegistro) VALUES (:d, :u, ivelo_now()) "
                                                "RETURNING idWorkflow"),
                                 {{QStringLiteral("d"), textoOuNulo(c, dsWorkflow)}, {QStringLiteral("u"), chaveOuNula(c, idUsuario)}})
                              .cell(0, 0)
                              .toLongLong();
        c.out(idWorkflow, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUlabWorkflow"), {idWorkflow, dsWorkflow}, [](ProcContext& c) {
        const qint64 id = chave(c, idWorkflow);
        const qint64 n = c.exec(QStringLiteral("UPDATE labWorkflow SET dsWorkflow = :d WHERE idWorkflow = :id"),
                                {{QStringLiteral("d"), textoOuNulo(c, dsWorkflow)}, {QStringLiteral("id"), id}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    // A workflow some OS has been through stays (the orders keep their steps).
    db::ProcRegistry::add(QStringLiteral("SPDlabWorkflow"), {idWorkflow}, [](ProcContext& c) {
        const qint64 id = chave(c, idWorkflow);
        const bool usado = !c.scalar(QStringLiteral("SELECT 1 FROM labWorkflowAtividade WA WHERE WA.idWorkflow = :id AND ("
                                                    "EXISTS (SELECT 1 FROM labOS OS WHERE OS.idWorkflowAtividade = WA.idWorkflowAtividade) OR "
                                                    "EXISTS (SELECT 1 FROM labEventoOS E WHERE E.idWorkFlowAtividadeO = WA.idWorkflowAtividade "
                                                    "OR E.idWorkFlowAtividadeD = WA.idWorkflowAtividade))"),
                                     {{QStringLiteral("id"), id}})
                                .isNull();
        if (id <= 0 || usado) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("DELETE FROM labWorkflowLojas WHERE idWorkflow = :id"), {{QStringLiteral("id"), id}});
        c.exec(QStringLiteral("DELETE FROM labWorkflowAtividade WHERE idWorkflow = :id"), {{QStringLiteral("id"), id}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM labWorkflow WHERE idWorkflow = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });

    db::ProcRegistry::add(QStringLiteral("SPIlabWorkflowAtividade"), {idWorkflowAtividade, idWorkflow, idAtividadeCentro, nnOrdem, flEmiteCFe},
        [](ProcContext& c) {
            const qint64 id = c.exec(QStringLiteral("INSERT INTO labWorkflowAtividade (idWorkflow, nnOrdem, idAtividadeCentro, flEmiteCFe, "
                                                    "flDesativada) VALUES (:w, :o, :a, :f, 0) RETURNING idWorkflowAtividade"),
                                     {{QStringLiteral("w"), chave(c, idWorkflow)},
                                      {QStringLiteral("o"), chave(c, nnOrdem)},
                                      {QStringLiteral("a"), chave(c, idAtividadeCentro)},
                                      {QStringLiteral("f"), flag(c, flEmiteCFe)}})
                                  .cell(0, 0)
                                  .toLongLong();
            c.out(idWorkflowAtividade, id);
            c.setRetorno(id);
        });

    // A saved step changed in place: its activity, position and CF-e flag.
    db::ProcRegistry::add(QStringLiteral("SPUlabWorkflowAtividade"), {idWorkflowAtividade, idAtividadeCentro, nnOrdem, flEmiteCFe},
        [](ProcContext& c) {
            const qint64 id = chave(c, idWorkflowAtividade);
            const qint64 n = c.exec(QStringLiteral("UPDATE labWorkflowAtividade SET idAtividadeCentro = :a, nnOrdem = :o, flEmiteCFe = :f "
                                                   "WHERE idWorkflowAtividade = :id AND flDesativada = 0"),
                                    {{QStringLiteral("a"), chave(c, idAtividadeCentro)},
                                     {QStringLiteral("o"), chave(c, nnOrdem)},
                                     {QStringLiteral("f"), flag(c, flEmiteCFe)},
                                     {QStringLiteral("id"), id}})
                                 .rowsAffected;
            c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
        });

    // Frees the positions of a workflow's active steps (they become negative)
    // so that a save can number them again from 1 without two sharing one.
    db::ProcRegistry::add(QStringLiteral("SPUlabWorkflowLiberaOrdem"), {idWorkflow}, [](ProcContext& c) {
        const qint64 id = chave(c, idWorkflow);
        c.exec(QStringLiteral("UPDATE labWorkflowAtividade SET nnOrdem = -nnOrdem WHERE idWorkflow = :w AND flDesativada = 0 "
                              "AND nnOrdem > 0"),
               {{QStringLiteral("w"), id}});
        c.setRetorno(id);
    });

    // A removed step is kept, deactivated, for the orders that went through it;
    // 1 when it was active.
    db::ProcRegistry::add(QStringLiteral("SPUlabWorkflowDesativaAtividade"), {idWorkflowAtividade}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("UPDATE labWorkflowAtividade SET flDesativada = 1 WHERE idWorkflowAtividade = :id "
                                               "AND flDesativada = 0"),
                                {{QStringLiteral("id"), chave(c, idWorkflowAtividade)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? 1 : 0);
    });

    // Removes one store of a workflow (@idLoja), or all of them.
    db::ProcRegistry::add(QStringLiteral("SPDlabWorkflowLojas"), {idWorkflow, idLoja}, [](ProcContext& c) {
        const qint64 id = chave(c, idWorkflow);
        c.exec(QStringLiteral("DELETE FROM labWorkflowLojas WHERE idWorkflow = :w AND (:l <= 0 OR idLoja = :l)"),
               {{QStringLiteral("w"), id}, {QStringLiteral("l"), chave(c, idLoja)}});
        c.setRetorno(id);
    });

    // A store follows one workflow: one that already follows another is refused.
    db::ProcRegistry::add(QStringLiteral("SPIlabWorkflowLojas"), {idWorkflow, idLoja}, [](ProcContext& c) {
        const qint64 id = chave(c, idWorkflow);
        const QVariant atual = c.scalar(QStringLiteral("SELECT idWorkflow FROM labWorkflowLojas WHERE idLoja = :l"),
                                        {{QStringLiteral("l"), chave(c, idLoja)}});
        if (!atual.isNull()) {
            c.setRetorno(atual.toLongLong() == id ? QVariant(id) : QVariant(-1));
            return;
        }
        c.exec(QStringLiteral("INSERT INTO labWorkflowLojas (idWorkflow, idLoja) VALUES (:w, :l)"),
               {{QStringLiteral("w"), id}, {QStringLiteral("l"), chave(c, idLoja)}});
        c.setRetorno(id);
    });
}

} // namespace database
