// One include and one line per form; kept in class-name order.
#include "RelationshipForms.h"
#include "core/FormRegistry.h"
#include "agenda/ufrmAgendarAtendimento.h"
#include "agenda/ufrmAlterarAtendimentoCliente.h"
#include "agenda/ufrmCadAgendamento.h"
#include "agenda/ufrmConfirmaDadosCliente.h"
#include "posvenda/ufrmFeedbackVenda.h"
#include "posvenda/ufrmLocalizaVenda.h"
#include "posvenda/ufrmRejeicaoAtendimento.h"
#include "agenda/ufrmSelecionaPessoa.h"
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
    // The dialogs its forms open.
    r.addDialogo<TfrmAgendarAtendimento>(QStringLiteral("TfrmAgendarAtendimento"));
    r.addDialogo<TfrmAlterarAtendimentoCliente>(QStringLiteral("TfrmAlterarAtendimentoCliente"));
    r.addDialogo<TfrmCadAgendamento>(QStringLiteral("TfrmCadAgendamento"));
    r.addDialogo<TfrmConfirmaDadosCliente>(QStringLiteral("TfrmConfirmaDadosCliente"));
    r.addDialogo<TfrmFeedbackVenda>(QStringLiteral("TfrmFeedbackVenda"));
    r.addDialogo<TfrmLocalizaVenda>(QStringLiteral("TfrmLocalizaVenda"));
    r.addDialogo<TfrmRejeicaoAtendimento>(QStringLiteral("TfrmRejeicaoAtendimento"));
    r.addDialogo<TfrmSelecionaPessoa>(QStringLiteral("TfrmSelecionaPessoa"));
}
