// One include and one line per form; kept in class-name order.
#include "LaboratoryForms.h"
#include "core/FormRegistry.h"
#include "orders/ufrmEscolherImagemLente.h"
#include "aftersale/ufrmGerarCreditoGarantia.h"
#include "aftersale/ufrmHistoricoGarantia.h"
#include "aftersale/ufrmLocalizaProdutoLoja.h"
#include "orders/ufrmModificarAtividade.h"
#include "workflow/ufrmSelecionaAtividade.h"
#include "aftersale/ufrmVisualizaArquivo.h"
#include "aftersale/ufrmAtendimentoSolicitacaoCorrecao.h"
#include "aftersale/ufrmCadAvaria.h"
#include "aftersale/ufrmCadOcorrencia.h"
#include "aftersale/ufrmCadPartesOculos.h"
#include "aftersale/ufrmCadSolicitacaoGarantia.h"
#include "aftersale/ufrmCadStatusSolicitacao.h"
#include "aftersale/ufrmCadTipoOcorrencia.h"
#include "aftersale/ufrmImpCorrecaoVenda.h"
#include "aftersale/ufrmImpGarantias.h"
#include "aftersale/ufrmImpOcorrencias.h"
#include "orders/ufrmAcompanhamentoOS.h"
#include "orders/ufrmFinalizacaoOSMultiplas.h"
#include "orders/ufrmMonitoramentoSolicitacoes.h"
#include "orders/ufrmSolicitacaoLentes.h"
#include "workflow/ufrmCadAtividade.h"
#include "workflow/ufrmCadCentroResponsabilidade.h"
#include "workflow/ufrmCadUsuarioCentro.h"
#include "workflow/ufrmCadWorkFlow.h"

void registerLaboratoryForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmAcompanhamentoOS>(QStringLiteral("TfrmAcompanhamentoOS"));
    r.add<TfrmAtendimentoSolicitacaoCorrecao>(QStringLiteral("TfrmAtendimentoSolicitacaoCorrecao"));
    r.add<TfrmCadAtividade>(QStringLiteral("TfrmCadAtividade"));
    r.add<TfrmCadAvaria>(QStringLiteral("TfrmCadAvaria"));
    r.add<TfrmCadCentroResponsabilidade>(QStringLiteral("TfrmCadCentroResponsabilidade"));
    r.add<TfrmCadOcorrencia>(QStringLiteral("TfrmCadOcorrencia"));
    r.add<TfrmCadPartesOculos>(QStringLiteral("TfrmCadPartesOculos"));
    r.add<TfrmCadSolicitacaoGarantia>(QStringLiteral("TfrmCadSolicitacaoGarantia"));
    r.add<TfrmCadStatusSolicitacao>(QStringLiteral("TfrmCadStatusSolicitacao"));
    r.add<TfrmCadTipoOcorrencia>(QStringLiteral("TfrmCadTipoOcorrencia"));
    r.add<TfrmCadUsuarioCentro>(QStringLiteral("TfrmCadUsuarioCentro"));
    r.add<TfrmCadWorkFlow>(QStringLiteral("TfrmCadWorkFlow"));
    r.add<TfrmFinalizacaoOSMultiplas>(QStringLiteral("TfrmFinalizacaoOSMultiplas"));
    r.add<TfrmImpCorrecaoVenda>(QStringLiteral("TfrmImpCorrecaoVenda"));
    r.add<TfrmImpGarantias>(QStringLiteral("TfrmImpGarantias"));
    r.add<TfrmImpOcorrencias>(QStringLiteral("TfrmImpOcorrencias"));
    r.add<TfrmMonitoramentoSolicitacoes>(QStringLiteral("TfrmMonitoramentoSolicitacoes"));
    r.add<TfrmSolicitacaoLentes>(QStringLiteral("TfrmSolicitacaoLentes"));
    // The dialogs its forms open.
    r.addDialogo<TfrmEscolherImagemLente>(QStringLiteral("TfrmEscolherImagemLente"));
    r.addDialogo<TfrmGerarCreditoGarantia>(QStringLiteral("TfrmGerarCreditoGarantia"));
    r.addDialogo<TfrmHistoricoGarantia>(QStringLiteral("TfrmHistoricoGarantia"));
    r.addDialogo<TfrmLocalizaProdutoLoja>(QStringLiteral("TfrmLocalizaProdutoLoja"));
    r.addDialogo<TfrmModificarAtividade>(QStringLiteral("TfrmModificarAtividade"));
    r.addDialogo<TfrmSelecionaAtividade>(QStringLiteral("TfrmSelecionaAtividade"));
    r.addDialogo<TfrmVisualizaArquivo>(QStringLiteral("TfrmVisualizaArquivo"));
}
