// One include and one line per form; kept in class-name order.
#include "RelationshipForms.h"
#include "core/FormRegistry.h"
#include "posvenda/ufrmCadScriptAtendimento.h"

void registerRelationshipForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmCadScriptAtendimento>(QStringLiteral("TfrmCadScriptAtendimento"));
}
