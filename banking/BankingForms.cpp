// One include and one line per form; kept in class-name order.
#include "BankingForms.h"
#include "arquivos/ufrmParametros.h"
#include "arquivos/ufrmProcessarArquivosBoleto.h"
#include "boleto/ServicoBoletos.h"
#include "contas/ufrmCadConta.h"
#include "impressao/ufrmImprimeBoleto.h"
#include "core/FormRegistry.h"

void registerBankingForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmCadConta>(QStringLiteral("TfrmCadConta"));
    r.add<TfrmImprimeBoleto>(QStringLiteral("TfrmImprimeBoleto"));
    r.add<TfrmParametros>(QStringLiteral("TfrmParametros"));
    r.add<TfrmProcessarArquivosBoleto>(QStringLiteral("TfrmProcessarArquivosBoleto"));
    InstalaServicoBoletos();
}
