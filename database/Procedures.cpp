/*
 * Sets up the program's SQL functions and stored procedures by calling one registration function
 * per area, one after another on the calling thread. A once-flag guards the whole sequence, so
 * callers need not coordinate or remember whether it has already run. The areas are joined only by
 * these explicit calls: a new one needs its declaration in Procedures.h and a call here, or this
 * function leaves it out.
 */
#include "Procedures.h"
#include "SqlFunctions.h"

#include <mutex>

namespace database {

void registerAllProcedures() {
    // One flag for the whole process: a second thread arriving during the first run waits until it
    // ends, then returns with everything registered.
    static std::once_flag once;
    // If a call inside throws, the exception reaches the caller and the flag stays unset, so the
    // next call starts again from the first line and repeats the registrations already made.
    // Nothing in here may call registerAllProcedures, since re-entering the same flag can
    // deadlock.
    std::call_once(once, [] {
        registerSqlFunctions();
        registerSegHistoricoAcesso();
        registerFinStatusFinanceiro();
        registerSegLogin();
        registerProNotificacao();
        registerTbgFuncao();
        registerSegSeguranca();
        registerSegUsuario();
        registerSegSistema();
        registerTbgEndereco();
        registerTbgRegiaoUnidade();
        registerProProtocolo();
        registerSegLancamentoVersao();
        registerTbgClassificacao();
        registerTbgProduto();
        registerEstMovimento();
        registerEstProdutoLoja();
        registerTbgPessoa();
        registerTbgProfissao();
        registerEstFornecedor();
        registerEstPerda();
        registerFisInventario();
        registerEstBalanco();
        registerEstRecebimento();
        registerTbgProdutoLote();
        registerTbgImagem();
        registerTbgMedico();
        registerTbgConvenio();
        registerTbgParametrosEmpresa();
        registerFisCFOP();
        registerTbgLoja();
        registerTbgVenda();
        registerFinFormaPagamento();
        registerFinMaquineta();
        registerTbgVendaSolicitacao();
        registerTbgVendaProduto();
        registerTbgVendaFormaPagamento();
        registerFinFatura();
        registerFinExclusaoFaturaVenda();
        registerFinAcordo();
        registerFinControles();
        registerFinEvento();
        registerTbgStatusAdimplencia();
        registerFinContaBancaria();
        registerFisNotaFiscalConsumidor();
        registerFisNotaFiscalEletronica();
        registerFisNotaFiscalEletronicaTela();
        registerFisCupomFiscal();
        registerImportacao();
        registerFisPropriedades();
        registerFisRespostaFiscal();
        registerFisCupomImportacao();
        registerFinBoleto();
        registerFinArquivosBoleto();
        registerFinDuplicata();
        registerFinMovimentoFinanceiro();
        registerFinBoletosLegado();
        registerFisNotaFornecedor();
        registerFisNotaManual();
        registerFisRemocaoCupom();
        registerLabCadastros();
        registerLabWorkflow();
        registerLabOS();
        registerComScripts();
        registerComCobranca();
        registerComAtendimento();
        registerTbgOcorrencia();
        registerComSolicitacaoGarantia();
        registerComCadastrosGarantia();
        registerComArquivoSolicitacaoGarantia();
        registerTbgVendaCredito();
        registerComMetas();
        registerFinComissao();
        registerComAgendamento();
    });
}

} // namespace database
