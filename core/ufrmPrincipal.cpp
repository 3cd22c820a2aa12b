/*
 * Builds the main window's menus, toolbar and notification panel from static tables and runs its
 * periodic check. Each menu or button entry carries an operation code in its "Tag" property and is
 * paired in m_formularios with the form class it opens; classes absent from FormRegistry keep
 * their entries disabled. Activating the window refreshes the notification badge and starts the
 * timer, whose check looks for reminders of the day and a newer mandatory version. The timer is
 * stopped around dialogs so that checks do not pile up. Badge and panel share one SQL text, so
 * they agree on what is unread.
 */
#include "ufrmPrincipal.h"
#include "BuildSettings.h"
#include "DM.h"
#include "FormRegistry.h"
#include "Icones.h"
#include "Local.h"
#include "ufrmNovasAtualizacoes.h"
#include "ufrmSimples.h"
#include "platform/ui/Aceleradores.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The whole main menu. A row without a form is a submenu; its operation
// restricts everything under it.
const std::vector<ItemMenuPrincipal> g_menu = {
        {u"Cadastro", 100000000, nullptr},
        {u"Cadastro > Locais", 100000001, nullptr},
        {u"Cadastro > Locais > Atendimento", 100000002, nullptr},
        {u"Cadastro > Locais > Atendimento > Loja Física", 0, "TfrmCadLoja"},
        {u"Cadastro > Locais > Atendimento > Postos de Atendimento", 100000094, "TfrmCadUnidade"},
        {u"Cadastro > Locais > Atendimento > Parâmetros", 0, "TfrmCadParametrosEmpresa"},
        {u"Cadastro > Locais > Região", 100000003, "TfrmCadRegiao"},
        {u"Cadastro > Locais > Logradouro", 0, "TfrmCadLogradouro"},
        {u"Cadastro > Locais > Bairro", 0, "TfrmCadBairro"},
        {u"Cadastro > Locais > Cidade", 100000004, "TfrmCadCidade"},
        {u"Cadastro > Locais > Estado", 100000005, "TfrmCadEstado"},
        {u"Cadastro > Cadastros Gerais", 100000006, nullptr},
        {u"Cadastro > Cadastros Gerais > Pessoa Física", 0, "TfrmCadPessoaFisica"},
        {u"Cadastro > Cadastros Gerais > Pessoa Jurídica", 0, "TfrmCadPessoaJuridica"},
        {u"Cadastro > Cadastros Gerais > Oftalmologistas", 0, "TfrmCadMedico"},
        {u"Cadastro > Cadastros Gerais > Ocupações", 0, "TfrmCadOcupacao"},
        {u"Cadastro > Produto", 100000007, nullptr},
        {u"Cadastro > Produto > Produtos", 0, "TfrmCadProduto"},
        {u"Cadastro > Produto > Alteração em Lote", 100000007, "TfrmAlteraLoteProduto"},
        {u"Cadastro > Produto > Grupo", 0, "TfrmCadGrupo"},
        {u"Cadastro > Produto > Marca", 0, "TfrmCadMarca"},
        {u"Cadastro > Produto > Modelo", 0, "TfrmCadModelo"},
        {u"Cadastro > Produto > Fabricante", 0, "TfrmCadFabricante"},
        {u"Cadastro > Produto > Fornecedor", 0, "TfrmCadFornecedor"},
        {u"Cadastro > Estoque > Consultar Estoque", 100000008, "TfrmEstoqueLoja"},
        {u"Cadastro > Estoque > Alterar Estoque", 100000045, "TfrmAlteraEstoqueLoja"},
        {u"Cadastro > Estoque > Alterar Estoque Lote", 100000236, "TfrmAlteraEstoqueLojaLote"},
        {u"Cadastro > Estoque > Movimentos", 100000009, "TfrmCadMovimento"},
        {u"Cadastro > Contabilidade > Códigos Fiscais", 100000044, "TfrmCadCFOP"},
        {u"Cadastro > Contabilidade > Inventário Fiscal (Sped)", 100000095,
         "TfrmExportacaoInventario"},
        {u"Cadastro > Pagamento", 100000011, nullptr},
        {u"Cadastro > Pagamento > Forma de Pagamento", 0, "TfrmCadFormaPagamento"},
        {u"Cadastro > Pagamento > Maquineta", 0, "TfrmCadMaquineta"},
        {u"Cadastro > Pagamento > Rede", 0, "TfrmCadRede"},
        {u"Cadastro > Pagamento > Tabela Premiação", 100000162, "TfrmCadComissao"},
        {u"Cadastro > Laboratório > Definir Workflow", 100000103, "TfrmCadWorkFlow"},
        {u"Cadastro > Laboratório > Atividades", 100000104, "TfrmCadAtividade"},
        {u"Cadastro > Laboratório > Centro de Responsabilidade", 100000105,
         "TfrmCadCentroResponsabilidade"},
        {u"Cadastro > Laboratório > Usuários / Centro R.", 100000105, "TfrmCadUsuarioCentro"},
        {u"Cadastro > Laboratório > Imagem Tipo Lente", 100000238, "TfrmCadImagemTipoLente"},
        {u"Cadastro > Fidelização > Área de Cobrança", 100000117, "TfrmCadAreaCobranca"},
        {u"Cadastro > Garantia > Solicitação de Garantia", 100000131, "TfrmCadSolicitacaoGarantia"},
        {u"Cadastro > Garantia > Tipo de Avaria", 100000128, "TfrmCadAvaria"},
        {u"Cadastro > Garantia > Partes de Óculos", 100000133, "TfrmCadPartesOculos"},
        {u"Cadastro > Garantia > Status", 100000129, "TfrmCadStatusSolicitacao"},
        {u"Cadastro > Função > Funções", 100000147, "TfrmCadFuncao"},
        {u"Cadastro > Função > Usuários por Função", 100000148, "TfrmCadUsuarioFuncao"},
        {u"Cadastro > Ocorrências > Tipo de Ocorrência", 100000228, "TfrmCadTipoOcorrencia"},
        {u"Cadastro > Feedback", 100000143, nullptr},
        {u"Cadastro > Feedback > Tipo de Feedback", 100000143, "TfrmCadTipoFeedback"},
        {u"Cadastro > Outros > Convênio", 100000012, "TfrmCadConvenio"},
        {u"Cadastro > Outros > Status Adimplência", 100000013, "TfrmCadStatusAdimplencia"},
        {u"Ferramentas", 100000014, nullptr},
        {u"Ferramentas > Nota Fiscal Eletrônica", 100000088, "TfrmNotaFiscal"},
        {u"Ferramentas > Importação de Produtos", 100000015, nullptr},
        {u"Ferramentas > Importação de Produtos > Importação Manual", 0, "TfrmImportacaoManualNFe"},
        {u"Ferramentas > Importação de Produtos > Importação via XML", 0, "TfrmControleNFe"},
        {u"Ferramentas > Imprimir Carnê", 100000016, "TfrmImpCarne"},
        {u"Ferramentas > Duplicatas a Pagar", 100000017, "TfrmCadDuplicata"},
        {u"Ferramentas > Balanço de Estoque", 100000064, "TfrmBalancoEstoque"},
        {u"Ferramentas > Registro de Perda", 100000073, "TfrmCadPerda"},
        {u"Ferramentas > Importação", 100000018, nullptr},
        {u"Ferramentas > Importação > Importar Clientes", 0, "TfrmImportaClientes"},
        {u"Ferramentas > Importação > Importar Produto", 0, "TfrmImportaProduto"},
        {u"Ferramentas > Importação > Importar Contas a Receber", 0, "TfrmImportaDebitos"},
        {u"Ferramentas > Importação > Importar Estoque Loja", 0, "TfrmImportaEstoqueLoja"},
        {u"Ferramentas > Fiscal", 100000019, nullptr},
        {u"Ferramentas > Fiscal > Monitor de Emissões (TecnoSpeed)", 0, "TfrmMonitoramentoFiscal"},
        {u"Ferramentas > Fiscal > Monitor de Emissoes (ENotas)", 0,
         "TfrmMonitoramentoFiscal_ENotas"},
        {u"Ferramentas > Fiscal > Importar CFe", 100000089, "TfrmImportarNota"},
        {u"Ferramentas > Fiscal > Monitor CFe pendentes", 0, "TfrmMonitoramentoCuponsPendentes"},
        {u"Ferramentas > Agenda de Atendimentos", 100000121, "TfrmAgendaAtendimento"},
        {u"Ferramentas > Tabela de Preços das Lentes", 0, "TfrmTabelaPrecos"},
        {u"Ferramentas > Ocorrência", 100000229, "TfrmCadOcorrencia"},
        {u"Ferramentas > Correção de Venda (Atendimento)", 100000226,
         "TfrmAtendimentoSolicitacaoCorrecao"},
        {u"Ferramentas > Finalização de OS - Múltiplas", 100000251, "TfrmFinalizacaoOSMultiplas"},
        {u"Ferramentas > Locais > Corrigir Cidade", 100000257, "TfrmCorrigirCidades"},
        {u"Ferramentas > Locais > Corrigir Bairro", 100000258, "TfrmCorrigirBairros"},
        {u"Ferramentas > Locais > Corrigir Logradouro", 100000259, "TfrmCorrigirLogradouro"},
        {u"Financeiro", 100000020, nullptr},
        {u"Financeiro > Faturas > Estorno de Parcelas", 100000021, "TfrmEstornoFatura"},
        {u"Financeiro > Faturas > Baixa Retroativa", 100000057, "TfrmBaixaRetroativa"},
        {u"Financeiro > Faturas > Dispensas > Nova Dispensa", 100000110, "TfrmCadDispensa"},
        {u"Financeiro > Faturas > Dispensas > Motivos de Dispensas", 100000241,
         "TfrmCadMotivoDispensa"},
        {u"Financeiro > Pagamentos > Alterar Ref. / Venc.", 100000058, "TfrmAlterarFaturas"},
        {u"Financeiro > Pagamentos > Alterar Forma de Pagamento", 100000302,
         "TfrmAlterarFormaPagamento"},
        {u"Financeiro > Boletos > Parâmetros Geração Arquivo", 100000168, "TfrmParametros"},
        {u"Financeiro > Boletos > Processar Arquivos", 100000220, "TfrmProcessarArquivosBoleto"},
        {u"Financeiro > Boletos > Boletos Processados", 100000250, "TfrmImpBoletosProcessados"},
        {u"Financeiro > Boletos > Contas Bancárias", 100000164, "TfrmCadConta"},
        {u"Financeiro > Lançamentos Financeiros > Lançamento", 100000023,
         "TfrmCadLancamentoFinanceiro"},
        {u"Financeiro > Lançamentos Financeiros > Tipo Lançamento", 100000024,
         "TfrmCadTipoMovimentoFinanceiro"},
        {u"Financeiro > Produtos > Alterar Produto da Venda", 100000116, "TfrmAlteraProduto"},
        {u"Financeiro > Dashboard > Metas", 100000248, "TfrmdashBoardMeta"},
        {u"Financeiro > Dashboard > Competência", 100000249, "TfrmCompetenciasMeta"},
        {u"Financeiro > Conciliação Cartão/PIX", 100000267, "TfrmImpConciliacaocartao"},
        {u"Pós-Venda", 0, nullptr},
        {u"Pós-Venda > Monitoramento Pós Venda", 100000118, "TfrmRelacionamentoCliente"},
        {u"Pós-Venda > Script", 100000119, nullptr},
        {u"Pós-Venda > Script > Definição do Script", 0, "TfrmCadScriptAtendimento"},
        {u"Pós-Venda > Script > Configuração de Envio", 100000145, "TfrmConfiguraEmail"},
        {u"Impressão", 0, nullptr},
        {u"Impressão > Venda > Vendas Realizadas", 100000136, "TfrmImpVendaRealizadas"},
        {u"Impressão > Venda > Vendas Canceladas", 100000134, "TfrmImpVendasCanceladas"},
        {u"Impressão > Venda > Vendas Zorvi", 100000245, "TfrmImpVendasZorvi"},
        {u"Impressão > Venda > Venda de Produtos", 100000092, "TfrmImpVendaProduto"},
        {u"Impressão > Venda > Vendas Valor Divergente", 100000156, "TfrmImpVendasNaoFaturadas"},
        {u"Impressão > Venda > Correção de Vendas", 100000227, "TfrmImpCorrecaoVenda"},
        {u"Impressão > Feedback", 100000142, nullptr},
        {u"Impressão > Feedback > Elogios e Reclamações", 0, "TfrmImpFeedback"},
        {u"Impressão > Produtos > Movimentação de Produtos", 100000027, "TfrmImpMovimentoProduto"},
        {u"Impressão > Produtos > Estoque Lojas", 100000054, "TfrmImpEstoqueLojas"},
        {u"Impressão > Produtos > Relatório de Perdas (Atendimento)", 100000076, "TfrmImpPerdas"},
        {u"Impressão > Produtos > Estoque Por Tipo de Movimento", 100000242,
         "TfrmImpEntradaProdutos"},
        {u"Impressão > Fidelização > Aniversariantes", 100000101, "TfrmImpAniversariantes"},
        {u"Impressão > Fidelização > Inadimplência", 100000025, "TfrmImpInadimplencia"},
        {u"Impressão > Fidelização > Inadimplência por Bairro", 100000026,
         "TfrmImpInadimplenciaBairro"},
        {u"Impressão > Fidelização > Inadimplencia Cobrança", 100000075,
         "TfrmImpRelatorioInadimplencia"},
        {u"Impressão > Fidelização > Inadimplencia Gestão", 100000078,
         "TfrmImpRelatorioInadimplenciaGeral"},
        {u"Impressão > Fidelização > Cobrança Em Domicílio", 100000161,
         "TfrmImpCobrancaEmDomicilio"},
        {u"Impressão > Fidelização > Acordos Realizados", 100000053, "TfrmImpAcordosRealizados"},
        {u"Impressão > Financeiro > Caixa Analítico", 100000028, "TfrmImpCaixa"},
        {u"Impressão > Financeiro > Competência", 100000120, "TfrmImpResultadoCompetencia"},
        {u"Impressão > Financeiro > Ticket Médio", 100000126, "TfrmImpTicketMedio"},
        {u"Impressão > Financeiro > MarkUp", 100000232, "TfrmImpMakeUp"},
        {u"Impressão > Financeiro > Mapa de Vendas", 100000059, "TfrmImpMapaVendas"},
        {u"Impressão > Financeiro > Contas a Receber > Aberto", 100000046, "TfrmImpContasReceber"},
        {u"Impressão > Financeiro > Contas a Receber > Liquidado", 100000047,
         "TfrmImpContasLiquidadas"},
        {u"Impressão > Financeiro > Contas a Receber > Morvek", 100000043,
         "TfrmImpContasReceberDuplicatas"},
        {u"Impressão > Financeiro > Clientes Ativos", 100000063, "TfrmImpClientesAtivos"},
        {u"Impressão > Financeiro > Dispensas Realizadas", 100000300, "TfrmImpDispensas"},
        {u"Impressão > Financeiro > Ficha Financeira do Cliente", 100000056, "TfrmImpFichaCliente"},
        {u"Impressão > Financeiro > Estorno", 100000155, "TfrmImpEstornos"},
        {u"Impressão > Financeiro > Premiação > Venda", 100000163, "TfrmImpPremiacao"},
        {u"Impressão > Financeiro > Premiação > Acordo", 100000271,
         "TfrmimpPremiacaoRecuperacaoAcordo"},
        {u"Impressão > Financeiro > Análise Comparativo Receita", 100000243,
         "TfrmImpAnaliseResultadoReceita"},
        {u"Impressão > Contábil > Custo Médio Estoque", 100000246, "TfrmImpMovimentoContabill"},
        {u"Impressão > Outros > Livro de Dioptrias", 100000125, "TfrmListagemDeDioptrias"},
        {u"Impressão > Outros > Venda por Agendamento", 100000135, "TfrmImpOsSolicitadas"},
        {u"Impressão > Outros > Agendamentos", 0, "TfrmImpAgendamentos"},
        {u"Impressão > Outros > Ocorrências", 100000230, "TfrmImpOcorrencias"},
        {u"Impressão > Outros > Solicitações Garantias", 100000256, "TfrmImpGarantias"},
        {u"Segurança", 100000029, nullptr},
        {u"Segurança > Operações", 100000030, "TfrmCadOperacao"},
        {u"Segurança > Grupos", 100000031, nullptr},
        {u"Segurança > Grupos > Cadastro de Grupos", 0, "TfrmCadGrupoOperacoes"},
        {u"Segurança > Grupos > Desconto por Grupo", 0, "TfrmLiberaDesconto"},
        {u"Segurança > Grupos > Operações dos Grupos", 100000033, "TfrmCadOperacaoGrupo"},
        {u"Segurança > Grupos > Usuários dos Grupos", 100000034, "TfrmCadUsuarioGrupo"},
        {u"Segurança > Usuários", 100000032, "TfrmCadUsuario"},
        {u"Segurança > Sistema > Cadastro", 100000034, "TfrmCadSistema"},
        {u"Segurança > Sistema > IBPT", 100000036, "TfrmTesteIBPT"},
        {u"Segurança > Sistema > Vendas Desconto", 100000157, "TfrmVendasDesconto"},
        {u"Segurança > Sistema > Processo Instalação", 100000159, "TfrmInstalacao"},
        {u"Segurança > Sistema > Imagem Sistema", 100000225, "TfrmCadImagemSistema"},
};

// Toolbar rows, in the order in which the buttons appear. The fifth field is normally a form
// class, but two rows name a menu instead: "pmAcordos" is recognised by MontaBarra, and the
// "popFazerLogin" row belongs to ToolButton2, which already exists and gets no click handler here.
// The last two fields go to Icones::DoTema as icon name and fallback.
const std::vector<BotaoPrincipal> g_botoes = {
        {"ToolButton2", u"OPÇÕES", u"Opções do Programa", 0, "popFazerLogin", "configure",
         QStyle::SP_ComputerIcon},
        {"ToolButton1", u"CAIXA", u"Tela de Pagamentos(Caixa)", 100000038, "TfrmBaixaFaturas",
         "view-financial-account-cash", QStyle::SP_DialogApplyButton},
        {"btnVenda", u"VENDAS", u"Efetuar Venda", 100000042, "TfrmVendaProdutos",
         "amarok_cart_view", QStyle::SP_DialogYesButton},
        {"btnProdutos", u"PRODUTOS", u"Cadastro de Produtos", 100000039, "TfrmCadProduto",
         "package", QStyle::SP_DirIcon},
        {"btnImportacoes", u"IMPORTAÇÃO", u"Importação de arquivo XML", 100000015,
         "TfrmControleNFe", "document-import", QStyle::SP_ArrowDown},
        {"btnEnvios", u"REMESSA", u"Confirmação de remessa", 100000040, "TfrmConfirmaRecebimento",
         "mail-receive", QStyle::SP_DialogOkButton},
        {"btnEtiquetas", u"ETIQUETAS", u"Impressão de etiquetas", 100000041,
         "TfrmImpressaoEtiqueta", "tag", QStyle::SP_FileDialogListView},
        {"ToolButton7", u"PEDIDOS", u"Controle de Solicitações", 100000107,
         "TfrmMonitoramentoSolicitacoes", "view-pim-tasks", QStyle::SP_FileDialogDetailedView},
        {"ToolButton5", u"ACORDOS", u"Opções Para Acordo", 0, "pmAcordos", "document-sign",
         QStyle::SP_FileDialogContentsView},
        {"ToolButton6", u"IMP. CAIXA", u"Caixa Analítico", 100000028, "TfrmImpCaixa",
         "document-print", QStyle::SP_FileIcon},
        {"ToolButton14", u"PÓS-VENDA", u"Atendimento Pós Venda", 100000118,
         "TfrmRelacionamentoCliente", "call-start", QStyle::SP_MessageBoxQuestion},
        {"ToolButton9", u"PENDÊNCIAS", u"Monitoramento de Emissões Fiscais", 100000100,
         "TfrmMonitoramentoEmissoes", "view-pim-tasks-pending", QStyle::SP_MessageBoxWarning},
        {"ToolButton13", u"NOTA FISCAL", u"Emissão de Nota Fiscal Eletrônica", 100000088,
         "TfrmNotaFiscal", "document-new", QStyle::SP_FileIcon},
        {"tbtAgendamento", u"AGENDAMENTO", u"Cadastro de Agendamentos", 100000121,
         "TfrmAgendaAtendimento", "view-calendar-day", QStyle::SP_FileDialogInfoView},
        {"tbtPedidos", u"ENTREGAS", u"Monitoramento de Entregas de Óculos", 100000221,
         "TfrmAcompanhamentoOS", "mail-send", QStyle::SP_ArrowRight},
        {"tbGarantia", u"GARANTIA", u"Solicitações de Garantia", 100000131,
         "TfrmCadSolicitacaoGarantia", "view-certificate", QStyle::SP_DialogHelpButton},
};

// Entries of the two drop-down menus. MontaBarra compares the first field with "pmAcordos" and
// sends whatever differs to popFazerLogin, so a misspelt menu name lands there without an error.
// The second field is both the object name and the key in m_acoes, so it has to be unique.
const std::vector<ItemSuspenso> g_suspensos = {
        {"pmAcordos", "MenuItem1", u"Novo Acordo - Alteração Valor", 100000049, "TfrmAcordo"},
        {"pmAcordos", "CadastrarNovoAcordoAlteraoValores1", u"Novo Acordo - Alteração Vencimento",
         100000266, "TfrmAcordoVencimento"},
        {"pmAcordos", "MenuItem2", u"Visualizar Acordo", 100000050, "TfrmVisualizaAcordo"},
        {"popFazerLogin", "PropriedadesdoSistema1", u"Propriedades do Sistema", 100000037,
         "TfrmPropriedadesSistema"},
};

// Name of the dynamic property that holds the operation code on menu entries and buttons.
// Notification cards and their links use the same property for the notification id, which
// MarcarNotificacaoLida reads back to find a card.
const char* PropTag = "Tag";

// Turns a menu path into an ASCII object name: "Cadastro > Locais > Região" becomes
// "mniCadastroLocaisRegiao". Spaces and separators are dropped, so two paths that differ only in
// these would share a name; lookups therefore use the path itself as key.
QString nomeObjeto(const QString& caminho) {
    QString n = QStringLiteral("mni");
    // Decomposition splits "ã" into a plain "a" and a combining tilde. The filter below drops the
    // tilde and keeps the letter; without this step the whole "ã" would be dropped and "Região"
    // would give "Regio".
    const QString simples = caminho.normalized(QString::NormalizationForm_D);
    for (QChar c : simples)
        if ((c.unicode() < 128 && c.isLetterOrNumber())) n += c;
    return n;
}

// Settings of this window.
const QString ChaveAplicacaoWeb = QStringLiteral("WebApplication");
// The value under this key is read as a numeric user id, not as a login name; see
// DashboardPeloNome.
const QString ChaveUsuarioDashboard = QStringLiteral("DashboardUser");
// Same code as the row "Financeiro > Dashboard > Metas" in g_menu. The two have to change
// together, or the menu and the automatic opening would ask for different permissions.
const int OperacaoDashboard = 100000248;

} // namespace

// These accessors hand out references to the tables themselves, which live until the program ends,
// so callers need not copy them.
const std::vector<ItemMenuPrincipal>& TfrmPrincipal::Menu() { return g_menu; }
const std::vector<BotaoPrincipal>& TfrmPrincipal::Botoes() { return g_botoes; }
const std::vector<ItemSuspenso>& TfrmPrincipal::ItensSuspensos() { return g_suspensos; }

// The base constructor has to run first, because the menu, panel, toolbar and layouts used here
// without being created come from it. After that the order matters again: MontaBarra sets the
// toolbar's icon size, which MontaNotificacao copies, and both MontaMenu and MontaBarra fill
// m_formularios, which is walked at the end.
TfrmPrincipal::TfrmPrincipal(QWidget* parent) : TfrmPrincipalPai(parent) {
    setWindowTitle(QStringLiteral("Principal"));
    // Hidden, but still a member of the menu bar: MontaMenu uses this action as the point before
    // which it inserts the business menus.
    mnuJanela->menuAction()->setVisible(false);
    // Connection and procedure name are set once here; MarcarNotificacaoLida clears and fills the
    // parameters for each call.
    SP_NotificacaoLida.setConnection(DM->ADOConnection1);
    SP_NotificacaoLida.setProcedureName(QStringLiteral("SPUproNotificacao_lida"));
    qryAtualizacoes = new db::Query(DM->ADOConnection1, this);
    tmrVersoes = new QTimer(this);
    tmrVersoes->setObjectName(QStringLiteral("tmrVersoes"));
    // 600000 ms, that is ten minutes. The timer is only configured here; FormActivate starts it.
    tmrVersoes->setInterval(600000);
    connect(tmrVersoes, &QTimer::timeout, this, &TfrmPrincipal::VerificaVersaoELembretes);

    MontaMenu();
    MontaBarra();
    MontaNotificacao();

    connect(mniCadastrodeProtocolo1, &QAction::triggered, this,
            [] { Local->CriaForm(QStringLiteral("TfrmCadProtocolo")); });
    // This action comes from the base and not from g_menu, so it is paired with its form class by
    // hand. Its handler does not ask FormRegistry before opening the form, which makes this entry
    // the means by which DesabilitaNaoRegistrados can switch it off when the class is not
    // registered.
    m_formularios << qMakePair(static_cast<QObject*>(mniCadastrodeProtocolo1),
                               QStringLiteral("TfrmCadProtocolo"));
    // The top panel in the product colour, the user's labels in white on it.
    Panel1->setAutoFillBackground(true);
    QPalette pp = Panel1->palette();
    pp.setColor(QPalette::Window, Local->CorSistema);
    // A button the user may not use shows its caption pale on the product
    // colour, still readable, instead of the default grey that vanishes in it.
    for (QPalette::ColorRole papel : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        pp.setColor(QPalette::Disabled, papel, QColor(235, 245, 245));
    Panel1->setPalette(pp);
    for (QLabel* l : {lblUsuario, lblLoja}) {
        QPalette pl = l->palette();
        pl.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pl);
    }
    // The label's clicks reach this window as mouse releases in eventFilter, which passes them to
    // lblNomeUsuarioClick.
    lblNomeUsuario->installEventFilter(this);
    lblNomeUsuario->setCursor(Qt::PointingHandCursor);
    QPalette p = lblNomeUsuario->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    lblNomeUsuario->setPalette(p);
    QFont f = lblNomeUsuario->font();
    f.setPixelSize(16);
    lblNomeUsuario->setFont(f);
    // Has to come after everything that adds to m_formularios; an entry added later would not be
    // checked against the registry.
    DesabilitaNaoRegistrados();
}

TfrmPrincipal::~TfrmPrincipal() = default;

// Walks g_menu once. A row without a form creates or finds its submenu and gives it the row's
// operation; a row with a form adds an action to its parent menu, creating missing parents on the
// way. Entries appear in table order, because a menu is created at the first row that needs it.
// Each one is stored in m_acoes under its full path, where AcaoDoMenu looks it up.
void TfrmPrincipal::MontaMenu() {
    QMap<QString, QMenu*> menus;
    // The base's menus stay first and last: the business menus go between
    // "Programa" and "Janela".
    QAction* antes = mnuJanela->menuAction();
    for (const ItemMenuPrincipal& item : g_menu) {
        // Captions are taken as written ("Alterar Ref. / Venc." is one item):
        // only the separator of the path splits it.
        const QString caminho = QString::fromUtf16(item.caminho);
        // The last separator divides parent and caption: "Cadastro > Locais > Região" gives
        // "Cadastro > Locais" and "Região". A path without separator, such as "Cadastro", has an
        // empty parent and is its own caption.
        const qsizetype barra = caminho.lastIndexOf(SeparadorMenu);
        const QString pai = barra < 0 ? QString() : caminho.left(barra);
        const QString texto = barra < 0 ? caminho : caminho.mid(barra + SeparadorMenu.size());
        // Submenus that have no row of their own (no operation) come first from their path.
        std::function<QMenu*(const QString&)> menuDe = [&](const QString& p) -> QMenu* {
            // An existing menu is returned as it is, so the function can be called for each row
            // without creating duplicates. Otherwise it calls itself with the path shortened by
            // one level until it meets a known menu or a path without separator. That recursion is
            // why it is a std::function and not a plain auto lambda.
            if (menus.contains(p)) return menus.value(p);
            const qsizetype b = p.lastIndexOf(SeparadorMenu);
            QMenu* m = nullptr;
            if (b < 0) {
                m = new QMenu(p, menuBar());
                // Inserting before the same anchor each time puts a new menu to the right of those
                // inserted earlier, which keeps the table's order.
                menuBar()->insertMenu(antes, m);
            } else {
                QMenu* acima = menuDe(p.left(b));
                m = acima->addMenu(p.mid(b + SeparadorMenu.size()));
            }
            m->setObjectName(nomeObjeto(p));
            m->menuAction()->setObjectName(nomeObjeto(p) + QStringLiteral("_acao"));
            // Starts with no operation. For "Cadastro > Estoque", which has no row, 0 remains; for
            // a submenu with a row the code is written once that row is reached, even if the menu
            // was created earlier by one of its children.
            m->menuAction()->setProperty(PropTag, 0);
            menus.insert(p, m);
            m_acoes.insert(p, m->menuAction());
            return m;
        };
        if (!item.formulario) {
            QMenu* m = menuDe(caminho);
            m->menuAction()->setProperty(PropTag, item.operacao);
            continue;
        }
        // A row with a form needs at least one separator in its path. With none, pai would be
        // empty and a menu without caption would appear in the bar.
        QMenu* m = menuDe(pai);
        QAction* a = m->addAction(texto);
        a->setObjectName(nomeObjeto(caminho));
        a->setProperty(PropTag, item.operacao);
        const QString classe = QString::fromLatin1(item.formulario);
        // The class name is captured by value because the loop variable is gone when the user
        // clicks. The registry is asked at the moment of the click, not while the menu is built.
        connect(a, &QAction::triggered, this, [classe] {
            if (FormRegistry::instance().contains(classe)) Local->CriaForm(classe);
        });
        m_acoes.insert(caminho, a);
        m_formularios << qMakePair(static_cast<QObject*>(a), classe);
    }
    // Every menu of the bar, and every item of each menu, opens with Alt and a letter of its own.
    ui::DistribuiAceleradores(menuBar());
}

// Creates the pmAcordos menu, fills both drop-down menus from g_suspensos and then makes the
// toolbar buttons from g_botoes. The menu has to exist before either loop, since the first adds
// actions to it and the second attaches it to a button.
void TfrmPrincipal::MontaBarra() {
    TLB->setIconSize(QSize(32, 32));
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(9);
    TLB->setFont(f);
    pmAcordos = new QMenu(this);
    pmAcordos->setObjectName(QStringLiteral("pmAcordos"));
    for (const ItemSuspenso& s : g_suspensos) {
        QMenu* m = QString::fromLatin1(s.menu) == QLatin1String("pmAcordos") ? pmAcordos
                                                                             : popFazerLogin;
        QAction* a = new QAction(QString::fromUtf16(s.texto), this);
        a->setObjectName(QString::fromLatin1(s.nome));
        a->setProperty(PropTag, s.operacao);
        // In popFazerLogin the new entries go above AlteraMinhaSenha1, in table order; in
        // pmAcordos they are simply appended.
        if (m == popFazerLogin)
            m->insertAction(AlteraMinhaSenha1, a);
        else
            m->addAction(a);
        const QString classe = QString::fromLatin1(s.formulario);
        connect(a, &QAction::triggered, this, [classe] {
            if (FormRegistry::instance().contains(classe)) Local->CriaForm(classe);
        });
        // Drop-down entries are keyed by object name, while those of the main menu are keyed by
        // path. AcaoDoMenu finds both, for example with "MenuItem1".
        m_acoes.insert(QString::fromLatin1(s.nome), a);
        m_formularios << qMakePair(static_cast<QObject*>(a), classe);
    }
    for (const BotaoPrincipal& b : g_botoes) {
        const QString nome = QString::fromLatin1(b.nome);
        // ToolButton2 already exists in the base, so its row only restyles it. For the same reason
        // it is neither added to the toolbar again nor connected to a form below.
        QToolButton* t = nome == QLatin1String("ToolButton2") ? ToolButton2 : new QToolButton(TLB);
        t->setObjectName(nome);
        t->setText(QString::fromUtf16(b.texto));
        t->setToolTip(QString::fromUtf16(b.dica));
        t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        t->setIcon(Icones::DoTema(b.icone, b.reserva));
        t->setMinimumSize(60, 60);
        t->setAutoRaise(true);
        t->setProperty(PropTag, b.operacao);
        if (t != ToolButton2) TLB->addWidget(t);
        const QString formulario = QString::fromLatin1(b.formulario);
        // This button opens its menu on a single click and has no form of its own, so it is left
        // out of m_formularios. The menu's actions were paired with their classes in the loop
        // above and are enabled or disabled one by one.
        if (formulario == QLatin1String("pmAcordos")) {
            t->setMenu(pmAcordos);
            t->setPopupMode(QToolButton::InstantPopup);
        } else if (t != ToolButton2) {
            connect(t, &QToolButton::clicked, this, [formulario] {
                if (FormRegistry::instance().contains(formulario)) Local->CriaForm(formulario);
            });
            m_formularios << qMakePair(static_cast<QObject*>(t), formulario);
        }
    }
}

// Builds three things that all start hidden: the help button, the badge with the unread count and
// the side panel that lists the notifications. AtualizaContadorNotificacoes shows the badge when
// there is something to read, and btnNotifiClick opens the panel. It has to run after MontaBarra
// because of the icon size taken from TLB.
void TfrmPrincipal::MontaNotificacao() {
    btnAjuda = new QToolButton(Panel1);
    btnAjuda->setObjectName(QStringLiteral("btnAjuda"));
    btnAjuda->setIcon(Icones::DoTema("help-contents", QStyle::SP_DialogHelpButton));
    btnAjuda->setIconSize(TLB->iconSize());
    // F1 does not depend on this button being visible: keyPressEvent calls btnAjudaClick directly.
    btnAjuda->hide();
    connect(btnAjuda, &QToolButton::clicked, this, &TfrmPrincipal::btnAjudaClick);

    pnlNotif = new QWidget(Panel1);
    pnlNotif->setObjectName(QStringLiteral("pnlNotif"));
    pnlNotif->setFixedWidth(63);
    btnNotifi = new QToolButton(pnlNotif);
    btnNotifi->setObjectName(QStringLiteral("btnNotifi"));
    btnNotifi->setText(QStringLiteral("00"));
    btnNotifi->setToolTip(QStringLiteral("Clique para abrir/fechar as notificações"));
    btnNotifi->setIcon(Icones::DoTema("notifications", QStyle::SP_MessageBoxInformation));
    btnNotifi->setIconSize(TLB->iconSize());
    btnNotifi->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnNotifi->setAutoRaise(true);
    QFont fb(QStringLiteral("Tahoma"));
    fb.setBold(true);
    btnNotifi->setFont(fb);
    btnNotifi->setStyleSheet(QStringLiteral("QToolButton { color: red; }"));
    auto* ln = new QVBoxLayout(pnlNotif);
    ln->setContentsMargins(0, 0, 0, 0);
    ln->addWidget(btnNotifi);
    pnlNotif->hide();
    LayoutPainelSuperior->addWidget(btnAjuda);
    LayoutPainelSuperior->addWidget(pnlNotif);
    connect(btnNotifi, &QToolButton::clicked, this, &TfrmPrincipal::btnNotifiClick);

    pnlNotificacao = new QFrame(AreaCentral);
    pnlNotificacao->setObjectName(QStringLiteral("pnlNotificacao"));
    pnlNotificacao->setFrameShape(QFrame::Box);
    pnlNotificacao->setFixedWidth(320);
    auto* titulo = new QLabel(QStringLiteral("NOTIFICAÇÕES"), pnlNotificacao);
    titulo->setObjectName(QStringLiteral("lblNotificacoes"));
    titulo->setAlignment(Qt::AlignCenter);
    QFont ft = titulo->font();
    ft.setBold(true);
    titulo->setFont(ft);
    ScrollBox1 = new QScrollArea(pnlNotificacao);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    // Created without a parent because setWidget below hands it over to the scroll area, which
    // then owns it. The layout is installed before that call, as QScrollArea requires for its
    // content to be shown properly.
    ConteudoNotificacoes = new QWidget;
    ConteudoNotificacoes->setObjectName(QStringLiteral("ConteudoNotificacoes"));
    auto* lc = new QVBoxLayout(ConteudoNotificacoes);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(0);
    // The stretch stays the last item of the layout. ExibeNotificacoes inserts the cards by index
    // in front of it, so that a few cards gather at the top and do not spread over the whole
    // height.
    lc->addStretch();
    ScrollBox1->setWidget(ConteudoNotificacoes);
    auto* lp = new QVBoxLayout(pnlNotificacao);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->addWidget(titulo);
    lp->addWidget(ScrollBox1, 1);
    pnlNotificacao->hide();
    // Index 0 puts the panel ahead of whatever the body layout already holds.
    LayoutCorpo->insertWidget(0, pnlNotificacao);
}

// Accepts the full path of a menu entry or submenu, or the object name of a drop-down entry. An
// unknown key gives a null pointer, so callers have to test the result.
QAction* TfrmPrincipal::AcaoDoMenu(const QString& caminho) const { return m_acoes.value(caminho); }

QList<QPair<QObject*, QString>> TfrmPrincipal::ItensComFormulario() const { return m_formularios; }

// Disabling once would not last, so each entry also gets a guard that undoes a later enabling.
// Actions announce the change through a signal; widgets do it through an event, which eventFilter
// handles for those listed in m_semFormulario. Call it once per window, since each call would
// connect another guard.
void TfrmPrincipal::DesabilitaNaoRegistrados() {
    // The permission routines enable items by operation code alone, here and
    // when a user or group form re-applies them; an item whose form is not
    // part of this build goes back to disabled each time.
    for (const auto& [obj, classe] : m_formularios) {
        if (FormRegistry::instance().contains(classe)) continue;
        if (auto* a = qobject_cast<QAction*>(obj)) {
            a->setEnabled(false);
            // Disabling the action emits changed again. On that second pass isEnabled is false, so
            // the handler does nothing and the chain ends there.
            connect(a, &QAction::changed, this, [a] {
                if (a->isEnabled()) a->setEnabled(false);
            });
        } else if (auto* w = qobject_cast<QWidget*>(obj)) {
            w->setEnabled(false);
            w->installEventFilter(this);
            // eventFilter consults this list, because the same filter is also installed on
            // lblNomeUsuario, which must not be disabled by it.
            m_semFormulario << w;
        }
    }
}

// ------------------------------------------------------------ activation

void TfrmPrincipal::FormActivate() {
    // Runs at each activation of the window, not just the first, so the badge is counted again
    // whenever the user comes back to it.
    TfrmPrincipalPai::FormActivate();
    AtualizaContadorNotificacoes();
    // start() on a running timer would begin the ten minutes anew. Without this test, someone who
    // switches windows every few minutes would keep pushing the version check back.
    if (!tmrVersoes->isActive()) tmrVersoes->start();
    if (PrimeiraMensagem) {
        // Cleared before the dialog opens, because closing a modal window can activate this one
        // again and would otherwise open the dashboard a second time.
        PrimeiraMensagem = false;
        const QString classe = QStringLiteral("TfrmdashBoardMeta");
        if (Local->Permissoes.contains(QString::number(OperacaoDashboard)) &&
            FormRegistry::instance().contains(classe)) {
            // The form is created without a parent, so the unique_ptr is its owner and destroys it
            // when the modal dialog returns or an exception passes through. A class that is not a
            // QDialog is created and discarded without being shown.
            std::unique_ptr<QWidget> frm(FormRegistry::instance().create(classe, nullptr));
            if (auto* d = qobject_cast<QDialog*>(frm.get())) Local->ShowModal(*d);
        }
    }
}

// The periodic check may open dialogs of its own, so it is halted while the login is in progress.
// It starts again with a full interval, unless the login ended the application.
void TfrmPrincipal::FazerLoginClick() {
    tmrVersoes->stop();
    TfrmPrincipalPai::FazerLoginClick();
    if (!Local->AplicacaoEncerrada()) tmrVersoes->start();
}

// Same pause as in FazerLoginClick: no reminder or update dialog appears over the password change.
void TfrmPrincipal::AlterarMinhaSenhaClick() {
    tmrVersoes->stop();
    TfrmPrincipalPai::AlterarMinhaSenhaClick();
    tmrVersoes->start();
}

// A restart may end the application or leave it running; the timer comes back just in the second
// case.
void TfrmPrincipal::ReiniciarProgramaClick() {
    tmrVersoes->stop();
    TfrmPrincipalPai::ReiniciarProgramaClick();
    if (!Local->AplicacaoEncerrada()) tmrVersoes->start();
}

// F1 is still passed on to the base after the help has been opened, so any handling there also
// sees the key.
void TfrmPrincipal::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) btnAjudaClick();
    TfrmPrincipalPai::keyPressEvent(e);
}

// Serves two purposes: it keeps widgets without a registered form disabled, and it turns a mouse
// release on the user's name into a click. Neither event is consumed here; the base decides what
// to return.
bool TfrmPrincipal::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::EnabledChange) {
        auto* w = qobject_cast<QWidget*>(o);
        // The call to setEnabled sends another EnabledChange, but by then isEnabled is false and
        // the condition stops the repetition.
        if (w && w->isEnabled() && m_semFormulario.contains(w)) w->setEnabled(false);
    }
    if (o == lblNomeUsuario && e->type() == QEvent::MouseButtonRelease) lblNomeUsuarioClick();
    return TfrmPrincipalPai::eventFilter(o, e);
}

// Looks beside the executable first and then in the share directory one level up, and returns the
// first manual found as a canonical path, with ".." and symbolic links resolved. If neither
// exists, the first location is returned anyway, so the result is a path but no proof that the
// file is there.
QString TfrmPrincipal::ArquivoDeAjuda() {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& c : {dir + QStringLiteral("/help/manual.html"),
                             dir + QStringLiteral("/../share/ivelo/help/manual.html")})
        if (QFileInfo::exists(c)) return QFileInfo(c).canonicalFilePath();
    return dir + QStringLiteral("/help/manual.html");
}

void TfrmPrincipal::btnAjudaClick() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(ArquivoDeAjuda()));
}

// Decides from its arguments alone whether a click on the user's name may open the goals. The
// configured text is trimmed and has to be a whole number: " 42 " matches user 42, while "42a" and
// "abc" fail the conversion. Demanding an id above 0 keeps a configured "0" from matching a user
// id of 0.
bool TfrmPrincipal::DashboardPeloNome(int idUsuario, const QString& usuarioConfigurado,
                                      const QStringList& permissoes) {
    bool ok = false;
    const int id = usuarioConfigurado.trimmed().toInt(&ok);
    // Being the named user is not enough: the goals are shown only to holders of their operation.
    return ok && id > 0 && id == idUsuario &&
           permissoes.contains(QString::number(OperacaoDashboard));
}

// When the conditions are not met the click is ignored without a message. The form is opened
// through CriaForm, unlike in FormActivate, where the same class is created directly and shown
// modally.
void TfrmPrincipal::lblNomeUsuarioClick() {
    if (!DashboardPeloNome(Local->idUsuario, BuildSettings::value(ChaveUsuarioDashboard),
                           Local->Permissoes))
        return;
    const QString classe = QStringLiteral("TfrmdashBoardMeta");
    if (FormRegistry::instance().contains(classe)) Local->CriaForm(classe);
}

// ------------------------------------------------------------ notifications

QString TfrmPrincipal::TextoContador(int quantidade) {
    // Pads to at least two digits and does not cut longer numbers: 0 gives "00", 7 gives "07" and
    // 123 gives "123".
    return QString::number(quantidade).rightJustified(2, QLatin1Char('0'));
}

// Returns one SELECT per notification type, joined by UNION ALL. idChaveTabela points to a
// different table for each type, so each branch has its own joins to obtain a readable key and a
// status. These are inner joins: a notification whose target row no longer exists is neither
// listed nor counted. There is no ORDER BY, because the text is also used as a subquery.
QString TfrmPrincipal::SqlNotificacoes() const {
    const db::Dialect& d = DM->ADOConnection1->dialect();
    // Appended to the WHERE of each branch, hence the leading AND. The parameter thus occurs four
    // times in the text under one name, and callers set it once by that name.
    const QString filtro = QStringLiteral(" AND N.flLida = 0 AND N.idUsuarioNotifica = :idUsuario");
    // Common head of the branches; %1 receives the key and %2 the status. A new type needs a
    // branch with these same five columns in the same order, as UNION ALL demands.
    const QString base = QStringLiteral(
            "SELECT N.idNotificacao, T.nmTipoNotificacao, %1 AS Chave, %2 AS nmStatus, "
            "N.idTipoNotificacao FROM proNotificacao N "
            "JOIN proTipoNotificacao T ON T.idTipoNotificacao = N.idTipoNotificacao ");
    // castText brings keys from different tables to text so that the column has one type
    // throughout the union. Passing both values in one arg call replaces the two markers in a
    // single pass. The type numbers in the WHERE clauses do not overlap, so the branches have no
    // notification in common and UNION ALL has no duplicates between them to remove.
    return base.arg(d.castText(QStringLiteral("PE.idProtocoloEntrega")),
                    QStringLiteral("CAST('PENDENTE CONFIRMAÇÃO RECEBIMENTO' AS VARCHAR(100))")) +
           QStringLiteral("JOIN proProtocoloEntrega PE ON PE.idProtocoloEntrega = N.idChaveTabela "
                          "WHERE N.idTipoNotificacao = 1") +
           filtro + QStringLiteral(" UNION ALL ") +
           base.arg(d.castText(QStringLiteral("SG.cdSolicitacao")), QStringLiteral("SS.dsStatus")) +
           QStringLiteral(
                   "JOIN comSolicitacaoGarantia SG ON SG.idSolicitacao = N.idChaveTabela "
                   "JOIN comStatusSolicitacaoGarantia SS ON SS.idStatusSolicitacao = SG.idStatus "
                   "WHERE N.idTipoNotificacao = 2") +
           filtro + QStringLiteral(" UNION ALL ") +
           base.arg(d.castText(QStringLiteral("V.cdVenda")), QStringLiteral("ST.nmStatus")) +
           QStringLiteral("JOIN tbgVendaSolicitacao VS ON VS.idSolicitacao = N.idChaveTabela "
                          "JOIN tbgVenda V ON V.idVenda = VS.idVenda "
                          "JOIN tbgStatusSolicitacao ST ON ST.idStatusSolicitacao = VS.idStatus "
                          "WHERE N.idTipoNotificacao = 3") +
           filtro + QStringLiteral(" UNION ALL ") +
           base.arg(d.castText(QStringLiteral("OS.cdOS")), QStringLiteral("W.nmAtividade")) +
           QStringLiteral("JOIN labOS OS ON OS.idOS = N.idChaveTabela "
                          "JOIN vwWorkflow W ON W.idWorkflowAtividade = OS.idWorkflowAtividade AND "
                          "W.idLoja = OS.idLoja "
                          "WHERE N.idTipoNotificacao = 4") +
           filtro;
}

void TfrmPrincipal::AtualizaContadorNotificacoes() {
    // The badge counts exactly what the panel can list.
    db::Query qry(DM->ADOConnection1);
    // The union is wrapped as a derived table, which needs an alias, here X, and its rows are
    // counted by the database without being fetched.
    qry.SQL.setText(QStringLiteral("SELECT COUNT(*) AS qt FROM (") + SqlNotificacoes() +
                    QStringLiteral(") X"));
    qry.ParamByName(QStringLiteral("idUsuario")).Value = Local->idUsuario;
    Local->AbreConexao(qry);
    m_contador = qry.FieldByName(QStringLiteral("qt")).AsInteger();
    // The badge disappears at zero. The panel is not touched here, so one that is already open
    // keeps its cards until it is opened again.
    pnlNotif->setVisible(m_contador > 0);
    btnNotifi->setText(TextoContador(m_contador));
}

// Fills and opens the query passed in; the caller owns it and reads the rows. The names in the
// ORDER BY are output columns of the union and so carry no table prefix. Sorting by type name and
// then by id groups the cards by type, lowest id first.
void TfrmPrincipal::MontaNotificacoes(db::Query& qry) {
    qry.SQL.setText(SqlNotificacoes() +
                    QStringLiteral(" ORDER BY nmTipoNotificacao, idNotificacao"));
    qry.ParamByName(QStringLiteral("idUsuario")).Value = Local->idUsuario;
    Local->AbreConexao(qry);
}

// Rebuilds the panel from the database: the old cards are deleted, then one card is made for each
// unread notification. Nothing is carried over from the previous list. Each card keeps its
// notification id in PropTag, which is how MarcarNotificacaoLida finds it later.
void TfrmPrincipal::ExibeNotificacoes() {
    auto* lay = static_cast<QVBoxLayout*>(ConteudoNotificacoes->layout());
    // Direct children only: QLabel is itself a QFrame, so a deep search would also return the
    // labels inside the cards. Those are destroyed together with their card, and the loop would
    // then delete them a second time.
    for (QFrame* card :
         ConteudoNotificacoes->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        delete card;
    db::Query qry(DM->ADOConnection1);
    MontaNotificacoes(qry);
    // Counts up from 0 so that the cards keep the query's order and stay in front of the stretch
    // at the end of the layout.
    int posicao = 0;
    for (qry.First(); !qry.Eof(); qry.Next()) {
        const int id = qry.FieldByName(QStringLiteral("idNotificacao")).AsInteger();
        const int tipo = qry.FieldByName(QStringLiteral("idTipoNotificacao")).AsInteger();
        auto* card = new QFrame(ConteudoNotificacoes);
        card->setObjectName(QStringLiteral("Notificacao%1").arg(id));
        card->setProperty(PropTag, id);
        card->setFrameShape(QFrame::Box);
        card->setFixedHeight(80);
        card->setAutoFillBackground(true);
        QPalette pc = card->palette();
        pc.setColor(QPalette::Window, Qt::white);
        card->setPalette(pc);
        auto* lc = new QVBoxLayout(card);
        lc->setContentsMargins(2, 4, 2, 2);
        lc->setSpacing(0);
        // Makes one line of the card. The label gets the card as parent and is freed with it; the
        // text is trimmed and put in capitals.
        auto rotulo = [card](const QString& texto, int pontos, bool centro) {
            auto* l = new QLabel(texto.trimmed().toUpper(), card);
            QFont f = l->font();
            f.setPointSize(pontos);
            l->setFont(f);
            if (centro) l->setAlignment(Qt::AlignCenter);
            return l;
        };
        lc->addWidget(rotulo(qry.FieldByName(QStringLiteral("nmStatus")).AsString(), 9, false));
        lc->addWidget(
                rotulo(QStringLiteral("Nº: ") + qry.FieldByName(QStringLiteral("Chave")).AsString(),
                       9, false));
        lc->addWidget(
                rotulo(qry.FieldByName(QStringLiteral("nmTipoNotificacao")).AsString(), 10, true));
        lc->addStretch();
        auto* faixa = new QWidget(card);
        faixa->setFixedHeight(18);
        auto* lf = new QHBoxLayout(faixa);
        lf->setContentsMargins(0, 0, 0, 0);
        // Type 1, the delivery protocols in SqlNotificacoes, is the one type whose card offers a
        // link; the other types just get the mark-as-read label.
        if (tipo == 1) {
            auto* link = new TLabelClicavel(QStringLiteral("Abrir Link"), faixa);
            link->setObjectName(QStringLiteral("lblAbrirLink"));
            link->setProperty(PropTag, id);
            link->setStyleSheet(QStringLiteral("color: green;"));
            connect(link, &TLabelClicavel::clicked, this, &TfrmPrincipal::AbrirLinkNotificacao);
            lf->addWidget(link);
        }
        lf->addStretch();
        auto* lido = new TLabelClicavel(QStringLiteral("Marcar como Lido"), faixa);
        lido->setObjectName(QStringLiteral("lblMarcarComoLido"));
        lido->setProperty(PropTag, id);
        lido->setStyleSheet(QStringLiteral("color: blue;"));
        lido->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The id is captured by value because each card needs its own. Exceptions are caught here
        // since Qt does not support letting them leave a slot and pass through its event loop.
        connect(lido, &TLabelClicavel::clicked, this, [this, id] {
            try {
                MarcarNotificacaoLida(id);
            } catch (const std::exception& e) {
                TfrmSimples::TrataExcecao(e);
            }
        });
        lf->addWidget(lido);
        lc->addWidget(faixa);
        lay->insertWidget(posicao++, card);
    }
}

// Opens or closes the panel. The cards are loaded again at each opening, while closing costs no
// query.
void TfrmPrincipal::btnNotifiClick() {
    pnlNotificacao->setVisible(!pnlNotificacao->isVisible());
    if (pnlNotificacao->isVisible()) ExibeNotificacoes();
}

// Records the reading in the database first and changes the screen afterwards. It works only for a
// notification that has a card in the panel: for an unknown id, or one already marked, it returns
// without calling the procedure.
void TfrmPrincipal::MarcarNotificacaoLida(int idNotificacao) {
    QFrame* card = nullptr;
    for (QFrame* f :
         ConteudoNotificacoes->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        if (f->property(PropTag).toInt() == idNotificacao) card = f;
    if (!card) return;
    // The procedure object is shared by all calls, so the values of the previous one are removed
    // before the new ones are set.
    SP_NotificacaoLida.Parameters.Clear();
    SP_NotificacaoLida.ParamByName(QStringLiteral("@idNotificacao")).Value = idNotificacao;
    SP_NotificacaoLida.ParamByName(QStringLiteral("@flLida")).Value = true;
    SP_NotificacaoLida.ExecProc();
    // Checked before the card is touched: if this or ExecProc throws, the card and the count stay
    // as they were and the user can try again.
    SP_NotificacaoLida.ExigeSucesso(QStringLiteral("A notificação não foi marcada como lida."));
    // The call usually comes from a label inside this very card, so deleting it at once would
    // destroy the sender while its signal is still being handled. deleteLater waits for the event
    // loop; until then the card is hidden and detached, so that findChildren no longer returns it.
    card->deleteLater();
    card->hide();
    card->setParent(nullptr);
    // The count is lowered here without a new query, for example from 3 to 2, shown as "02". It is
    // not allowed below 0, and the next activation of the window replaces it with a fresh count.
    m_contador = qMax(0, m_contador - 1);
    btnNotifi->setText(TextoContador(m_contador));
    // With nothing left to read, both are hidden together. The badge holds the button that closes
    // the panel, so hiding the badge alone would leave an empty panel open.
    if (m_contador == 0) {
        pnlNotif->hide();
        pnlNotificacao->hide();
    }
}

// Opens the login page of the configured web application, the same for every card, since the
// notification's id is not used. Without a configured address the click does nothing. Trailing
// slashes are removed first, so a base that ends in two of them is still joined to the path by
// exactly one.
void TfrmPrincipal::AbrirLinkNotificacao() {
    QString base = BuildSettings::value(ChaveAplicacaoWeb).trimmed();
    if (base.isEmpty()) return;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QDesktopServices::openUrl(QUrl(base + QStringLiteral("/auth/login")));
}

// ------------------------------------------------------------ periodic check

void TfrmPrincipal::VerificaVersaoELembretes() {
    // The timer runs again after the check, whatever happens in it.
    struct Reinicia {
        // The destructor does the restart, so it happens on each way out: the early return, an
        // exception or the normal end after the dialogs. The interval counts from that moment: if
        // a dialog stays open for three minutes, the next check comes ten minutes after it closes.
        // No restart happens once the application is ending.
        QTimer* t;
        ~Reinicia() {
            if (Local && !Local->AplicacaoEncerrada()) t->start();
        }
    } reinicia{tmrVersoes};

    db::Connection* c = DM->ADOConnection1;
    const db::Dialect& d = c->dialect();
    const QString nn = d.castText(QStringLiteral("V.nnVersao1")) + QStringLiteral(" || '.' || ") +
                       d.castText(QStringLiteral("V.nnVersao2")) + QStringLiteral(" || '.' || ") +
                       d.castText(QStringLiteral("V.nnVersao3")) + QStringLiteral(" || '.' || ") +
                       d.castText(QStringLiteral("V.nnVersao4"));
    // The query object is a member used again at each check, so the previous result and its
    // parameters are cleared before the new text is set.
    qryAtualizacoes->Close();
    qryAtualizacoes->Parameters.Clear();
    // One row answers both questions. The version conditions stand in the ON of the LEFT JOIN: in
    // the WHERE they would remove the system's row when there is no newer version, and the
    // reminder count would be lost with it. The ordering puts a real version before NULL and the
    // highest first, compared part by part, so that 1.10 ranks above 1.9, which the joined text
    // would reverse.
    qryAtualizacoes->SQL.setText(
            QStringLiteral("SELECT S.idSistema, ") + nn +
            QStringLiteral(" AS nnVersao, S.dsURL, S.dsURLLocal, V.idVersaoSistema, V.nnVersao1, "
                           "V.nnVersao2, V.nnVersao3, "
                           "V.nnVersao4, V.dsVersao, V.dtLancamento, V.flAtiva, V.flVersaoMinima, "
                           "V.dsSHA256, "
                           "(SELECT COUNT(DISTINCT CO.idVenda) FROM comObservacoesCobranca CO "
                           "  WHERE CO.idFuncionario = :idUsuario AND ") +
            d.dateOnly(QStringLiteral("CO.dtLembrete")) + QStringLiteral(" = ") + d.today() +
            QStringLiteral(") AS qtLembretes "
                           "FROM segSistema S LEFT JOIN segVersaoSistema V ON V.idSistema = "
                           "S.idSistema AND ") +
            Atualizacao::CondicaoMaisNova() +
            QStringLiteral(" AND V.flVersaoMinima = 1 AND V.flAtiva = 1 AND V.dtLancamento <= ") +
            d.now() +
            QStringLiteral(
                    " WHERE S.nmSistema = :nmSistema AND S.flAtiva = 1 "
                    "ORDER BY CASE WHEN V.idVersaoSistema IS NULL THEN 1 ELSE 0 END, "
                    "V.nnVersao1 DESC, V.nnVersao2 DESC, V.nnVersao3 DESC, V.nnVersao4 DESC") +
            db::Dialect::limit(1));
    qryAtualizacoes->ParamByName(QStringLiteral("idUsuario")).Value = Local->idUsuario;
    qryAtualizacoes->ParamByName(QStringLiteral("nmSistema")).Value = Local->nmSistema;
    // Supplies the running version; like the other two parameters, it has to be set after the text
    // and before the query is opened.
    Atualizacao::BindVersao(*qryAtualizacoes, VersaoSistema::Atual());
    Local->AbreConexao(*qryAtualizacoes);
    // The dialogs below run their own event loop, in which the timer could fire again and stack a
    // second round of questions on the first. It is stopped here and started again by reinicia.
    tmrVersoes->stop();
    // Without an active row in segSistema for this system there is no result at all, so reminders
    // are not offered either.
    if (qryAtualizacoes->IsEmpty()) return;

    const int lembretes = qryAtualizacoes->FieldByName(QStringLiteral("qtLembretes")).AsInteger();
    // With no newer version, the LEFT JOIN leaves all columns of V as NULL; the key column serves
    // as the test.
    const bool temVersao =
            !qryAtualizacoes->FieldByName(QStringLiteral("idVersaoSistema")).IsNull();
    // Built before the first dialog, so the version offered at the end no longer depends on the
    // query, which stays a shared member while the user answers.
    const std::optional<VersaoDisponivel> versao =
            temVersao ? std::optional<VersaoDisponivel>(
                                VersaoDisponivel::DaConsulta(*qryAtualizacoes))
                      : std::nullopt;

    if (lembretes > 0 &&
        Local->MSG_SIM_NAO(
                QStringLiteral("Existem (") + QString::number(lembretes) +
                QStringLiteral(
                        ") vendas com lembretes agendados para hoje, gostaria de visualizar ?")) ==
                mrYes) {
        const QString classe = QStringLiteral("TfrmRelacionamentoCliente");
        if (FormRegistry::instance().contains(classe)) {
            // The property is set between creation and display, so it is already in place when the
            // form is shown. The unique_ptr destroys the form after the modal dialog closes.
            std::unique_ptr<QWidget> frm(FormRegistry::instance().create(classe, nullptr));
            frm->setProperty("flNotificando", true);
            if (auto* dlg = qobject_cast<QDialog*>(frm.get())) Local->ShowModal(*dlg);
        }
    }
    // Comes after the reminders, because accepting the update may end the application. The dialog
    // needs qry before it is shown, as its FormShow reads the version from it. The result of
    // ShowModal is not needed: download, messages and shutdown are handled inside the dialog.
    if (versao) {
        TfrmNovasAtualizacoes frm;
        frm.qry = versao;
        Local->ShowModal(frm);
    }
}
