// One include and one line per form; kept in class-name order.
#include "RegistrationsForms.h"
#include "core/FormRegistry.h"
#include "ufrmCadBairro.h"
#include "ufrmCadCidade.h"
#include "ufrmCadEstado.h"
#include "ufrmCadLogradouro.h"
#include "ufrmCadRegiao.h"
#include "ufrmCadUnidade.h"
#include "ufrmCorrigirBairro.h"
#include "ufrmCorrigirCidade.h"
#include "ufrmCorrigirLogradouro.h"

void registerRegistrationsForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmCadBairro>(QStringLiteral("TfrmCadBairro"));
    r.add<TfrmCadCidade>(QStringLiteral("TfrmCadCidade"));
    r.add<TfrmCadEstado>(QStringLiteral("TfrmCadEstado"));
    r.add<TfrmCadLogradouro>(QStringLiteral("TfrmCadLogradouro"));
    r.add<TfrmCadRegiao>(QStringLiteral("TfrmCadRegiao"));
    r.add<TfrmCadUnidade>(QStringLiteral("TfrmCadUnidade"));
    r.add<TfrmCorrigirBairros>(QStringLiteral("TfrmCorrigirBairros"));
    r.add<TfrmCorrigirCidades>(QStringLiteral("TfrmCorrigirCidades"));
    r.add<TfrmCorrigirLogradouro>(QStringLiteral("TfrmCorrigirLogradouro"));
}
