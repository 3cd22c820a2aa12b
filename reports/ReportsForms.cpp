// One include and one line per form; kept in class-name order.
#include "ReportsForms.h"
#include "core/FormRegistry.h"
#include "metas/ufrmEditaMetasCompetencia.h"
#include "metas/ufrmGrafico.h"
#include "premiacao/ufrmMontaListBox.h"
#include "ufrmImpAniversariantes.h"
#include "ufrmImpClientesAtivos.h"
#include "ufrmImpEstornos.h"
#include "ufrmImpMakeUp.h"
#include "ufrmImpVendaProduto.h"
#include "ufrmImpVendaRealizadas.h"
#include "ufrmImpVendasCanceladas.h"
#include "ufrmImpVendasNaoFaturadas.h"
#include "ufrmListagemDeDioptrias.h"
#include "ufrmTabelaPrecos.h"
#include "mapavendas/ufrmImpMapaVendas.h"
#include "metas/ufrmCompetenciasMeta.h"
#include "metas/ufrmdashBoardMeta.h"
#include "premiacao/ufrmCadComissao.h"
#include "premiacao/ufrmImpPremiacao.h"
#include "premiacao/ufrmimpPremiacaoRecuperacaoAcordo.h"
#include "ufrmImpTicketMedio.h"
#include "ufrmVendasDesconto.h"
#include "ufrmImpAnaliseResultadoReceita.h"
#include "ufrmImpVendasZorvi.h"
#include "ufrmImpResultadoCompetencia.h"
#include "ufrmImpCobrancaEmDomicilio.h"

void registerReportsForms() {
    FormRegistry& r = FormRegistry::instance();
    r.add<TfrmImpAniversariantes>(QStringLiteral("TfrmImpAniversariantes"));
    r.add<TfrmImpClientesAtivos>(QStringLiteral("TfrmImpClientesAtivos"));
    r.add<TfrmImpEstornos>(QStringLiteral("TfrmImpEstornos"));
    r.add<TfrmImpMakeUp>(QStringLiteral("TfrmImpMakeUp"));
    r.add<TfrmImpVendaProduto>(QStringLiteral("TfrmImpVendaProduto"));
    r.add<TfrmImpVendaRealizadas>(QStringLiteral("TfrmImpVendaRealizadas"));
    r.add<TfrmImpVendasCanceladas>(QStringLiteral("TfrmImpVendasCanceladas"));
    r.add<TfrmImpVendasNaoFaturadas>(QStringLiteral("TfrmImpVendasNaoFaturadas"));
    r.add<TfrmListagemDeDioptrias>(QStringLiteral("TfrmListagemDeDioptrias"));
    r.add<TfrmTabelaPrecos>(QStringLiteral("TfrmTabelaPrecos"));
    r.add<TfrmImpMapaVendas>(QStringLiteral("TfrmImpMapaVendas"));
    r.add<TfrmCompetenciasMeta>(QStringLiteral("TfrmCompetenciasMeta"));
    r.add<TfrmdashBoardMeta>(QStringLiteral("TfrmdashBoardMeta"));
    r.add<TfrmCadComissao>(QStringLiteral("TfrmCadComissao"));
    r.add<TfrmImpPremiacao>(QStringLiteral("TfrmImpPremiacao"));
    r.add<TfrmimpPremiacaoRecuperacaoAcordo>(QStringLiteral("TfrmimpPremiacaoRecuperacaoAcordo"));
    r.add<TfrmImpTicketMedio>(QStringLiteral("TfrmImpTicketMedio"));
    r.add<TfrmVendasDesconto>(QStringLiteral("TfrmVendasDesconto"));
    r.add<TfrmImpAnaliseResultadoReceita>(QStringLiteral("TfrmImpAnaliseResultadoReceita"));
    r.add<TfrmImpVendasZorvi>(QStringLiteral("TfrmImpVendasZorvi"));
    r.add<TfrmImpResultadoCompetencia>(QStringLiteral("TfrmImpResultadoCompetencia"));
    r.add<TfrmImpCobrancaEmDomicilio>(QStringLiteral("TfrmImpCobrancaEmDomicilio"));
    // The dialogs its forms open.
    r.addDialogo<TfrmEditaMetasCompetencia>(QStringLiteral("TfrmEditaMetasCompetencia"));
    r.addDialogo<TfrmGrafico>(QStringLiteral("TfrmGrafico"));
    r.addDialogo<TfrmMontaListBox>(QStringLiteral("TfrmMontaListBox"));
}
