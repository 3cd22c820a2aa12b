#pragma once
#include "platform/db/StoredProc.h"

namespace database {

// Registers every procedure of the program (idempotent).
void registerAllProcedures();

// One function per area; each lives beside its procedures.
void registerSegHistoricoAcesso();
void registerFinStatusFinanceiro();
void registerSegLogin();
void registerProNotificacao();
void registerTbgFuncao();
void registerSegSeguranca();
void registerSegUsuario();
void registerSegSistema();
void registerTbgEndereco();
void registerTbgRegiaoUnidade();
void registerProProtocolo();
void registerSegLancamentoVersao();
void registerTbgClassificacao();
void registerTbgProduto();
void registerEstMovimento();
void registerEstProdutoLoja();
void registerTbgPessoa();
void registerTbgProfissao();
void registerEstFornecedor();
void registerEstPerda();
void registerFisInventario();
void registerEstBalanco();
void registerEstRecebimento();
void registerTbgProdutoLote();
void registerTbgImagem();
void registerTbgMedico();
void registerTbgConvenio();
void registerTbgParametrosEmpresa();
void registerFisCFOP();
void registerTbgLoja();
void registerTbgVenda();
void registerFinFormaPagamento();
void registerFinMaquineta();
void registerTbgVendaSolicitacao();
void registerTbgVendaProduto();
void registerTbgVendaFormaPagamento();
void registerFinFatura();
void registerFinExclusaoFaturaVenda();
void registerFinAcordo();
void registerFinControles();
void registerFinEvento();
void registerTbgStatusAdimplencia();
void registerFinContaBancaria();
void registerFisNotaFiscalConsumidor();
void registerFisNotaFiscalEletronica();
void registerFisNotaFiscalEletronicaTela();

// The situation (fisSituacaoNFe) an eNotas status text stands for; Null for none.
QVariant SituacaoNFCeDoStatus(const QString& status);
void registerFisCupomFiscal();
void registerImportacao();
void registerFisPropriedades();
void registerFisRespostaFiscal();
void registerFisCupomImportacao();
void registerFinBoleto();
void registerFinArquivosBoleto();
void registerFinDuplicata();
void registerFinMovimentoFinanceiro();
void registerFinBoletosLegado();
void registerFisNotaFornecedor();
void registerFisNotaManual();
// SPDfisCupomFiscal: a coupon whose emission failed, removed by a user who
// holds OperacaoRemoverCupom.
void registerFisRemocaoCupom();
// The laboratory: activities, centres, workflows, service orders.
void registerLabCadastros();
void registerLabWorkflow();
void registerLabOS();
// The post-sale call centre: scripts, feedback types, e-mail recipients.
void registerComScripts();
// Its collection notes and compliments or complaints of a sale.
void registerComCobranca();
// The post-sale record of a sale and the answers of its calls.
void registerComAtendimento();
// Occurrence types and occurrences.
void registerTbgOcorrencia();
// Warranty requests, their parts, damages and notes.
void registerComSolicitacaoGarantia();
// Kinds of damage, spectacle parts and request statuses.
void registerComCadastrosGarantia();
// The attachment rows of warranty requests.
void registerComArquivoSolicitacaoGarantia();
// The credit granted on a sale.
void registerTbgVendaCredito();
// Goal competences and the stores' goals.
void registerComMetas();
// Award tables of the job functions and their rows.
void registerFinComissao();
// The appointment agenda: service days, bookings and the sale of a booking.
void registerComAgendamento();
inline constexpr int OperacaoRemoverCupom = 100000730;
inline constexpr int StatusEmitidoComErro = 7;

// The partner-agreement row "SEM CONVÊNIO" the lookup rows hold: what a sale
// or a duplicata without partner agreement is filed under.
inline constexpr int SemConvenio = 42;

// Whether a financial entry has its instalment.
bool MovimentoTemFatura(db::Connection& conn, qint64 idMovimentoFinanceiro);

} // namespace database
