// One include and one line per form; kept in class-name order.
#include "RelationshipForms.h"
#include "core/FormRegistry.h"
#include "posvenda/ufrmCadScriptAtendimento.h"
#include "posvenda/ufrmCadTipoFeedback.h"
#include "posvenda/ufrmConfiguraEmail.h"
#include "posvenda/ufrmImpFeedback.h"
#include "posvenda/ufrmRelacionamentoCliente.h"
#include "agenda/ufrmAgendaAtendimento.h"
#include "agenda/ufrmImpAgendamentos.h"
#include "agenda/ufrmImpOsSolicitadas.h"

void registerRelationshipForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmCadScriptAtendimento>(QStringLiteral("TfrmCadScriptAtendimento"));
    r.add<TfrmCadTipoFeedback>(QStringLiteral("TfrmCadTipoFeedback"));
    r.add<TfrmConfiguraEmail>(QStringLiteral("TfrmConfiguraEmail"));
    r.add<TfrmImpFeedback>(QStringLiteral("TfrmImpFeedback"));
    r.add<TfrmRelacionamentoCliente>(QStringLiteral("TfrmRelacionamentoCliente"));
    r.add<TfrmAgendaAtendimento>(QStringLiteral("TfrmAgendaAtendimento"));
    r.add<TfrmImpAgendamentos>(QStringLiteral("TfrmImpAgendamentos"));
    r.add<TfrmImpOsSolicitadas>(QStringLiteral("TfrmImpOsSolicitadas"));
}
