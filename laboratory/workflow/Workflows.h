#pragma once
// Writing a workflow's steps, and how durations are spelled.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

namespace lab {

// One step as the workflow form lists it.
struct PassoWorkflow {
    qint64 idWorkflowAtividade = 0; // 0 until saved
    int idAtividadeCentro = 0;
    bool flEmiteCFe = false;
};

// Writes a workflow's steps as listed, in one transaction: the steps removed
// from the list are deactivated, then each listed step takes its position in
// list order (1, 2, 3...): a saved step is rewritten with its activity,
// position and CF-e flag, a new one inserted (its key set in `passos`). Any
// refusal or error throws and leaves the steps as they were.
void GravaEtapas(db::Connection& conn, qint64 idWorkflow, QList<PassoWorkflow>& passos,
                 const QList<qint64>& removidos);

// Duration of an activity in the step dialog: "1 dia", "3 dias"; "--" with none.
QString DuracaoDias(const QVariant& nnDias);
// Duration of a listed step: "3 dia(s)"; "--" with none.
QString DuracaoEtapa(const QVariant& nnDias);
// "Estimativa: N dia(s)" for the listed steps' days (none counts 0).
QString TextoEstimativa(const QList<int>& dias);

} // namespace lab
