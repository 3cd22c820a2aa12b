// One include and one line per form; kept in class-name order.
#include "BankingForms.h"
#include "arquivos/ufrmParametros.h"
#include "arquivos/ufrmProcessarArquivosBoleto.h"
#include "conciliacao/ufrmImpConciliacaocartao.h"
#include "contas/ufrmCadConta.h"
#include "impressao/ufrmImprimeBoleto.h"
#include "lancamentos/ufrmCadLancamentoFinanceiro.h"
#include "legado/ufrmBoletoBradesco.h"
#include "lancamentos/ufrmCadTipoMovimentoFinanceiro.h"
#include "relatorios/ufrmImpBoletosProcessados.h"
#include "relatorios/ufrmImpCaixa.h"
#include "core/FormRegistry.h"

void registerBankingForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmBoletoBradesco_GerarArqRemessa>(QStringLiteral("TfrmBoletoBradesco_GerarArqRemessa"));
    r.add<TfrmBoletoBradesco_ProcessarArqRetorno>(
            QStringLiteral("TfrmBoletoBradesco_ProcessarArqRetorno"));
    r.add<TfrmCadConta>(QStringLiteral("TfrmCadConta"));
    r.add<TfrmCadLancamentoFinanceiro>(QStringLiteral("TfrmCadLancamentoFinanceiro"));
    r.add<TfrmCadTipoMovimentoFinanceiro>(QStringLiteral("TfrmCadTipoMovimentoFinanceiro"));
    r.add<TfrmImpBoletosProcessados>(QStringLiteral("TfrmImpBoletosProcessados"));
    r.add<TfrmImpCaixa>(QStringLiteral("TfrmImpCaixa"));
    r.add<TfrmImpConciliacaocartao>(QStringLiteral("TfrmImpConciliacaocartao"));
    r.add<TfrmImprimeBoleto>(QStringLiteral("TfrmImprimeBoleto"));
    r.add<TfrmParametros>(QStringLiteral("TfrmParametros"));
    r.add<TfrmProcessarArquivosBoleto>(QStringLiteral("TfrmProcessarArquivosBoleto"));
}
