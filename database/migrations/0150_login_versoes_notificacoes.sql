-- Systems and their released versions: every client compares itself with them
-- at login and every ten minutes.
CREATE TABLE segSistema (
  idSistema {ID},
  nmSistema VARCHAR(80) NOT NULL,
  dtLancamento {DATETIME},
  dsURL VARCHAR(250),
  dsURLLocal VARCHAR(250),
  flAtiva {BOOL} NOT NULL DEFAULT 1,
  flExibirNoPortal {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX ix_segSistema_nome ON segSistema (nmSistema);

CREATE TABLE segVersaoSistema (
  idVersaoSistema {ID},
  idSistema INTEGER NOT NULL REFERENCES segSistema (idSistema),
  nnVersao1 INTEGER NOT NULL DEFAULT 0,
  nnVersao2 INTEGER NOT NULL DEFAULT 0,
  nnVersao3 INTEGER NOT NULL DEFAULT 0,
  nnVersao4 INTEGER NOT NULL DEFAULT 0,
  dsVersao VARCHAR(2000),
  dtLancamento {DATETIME} NOT NULL,
  flAtiva {BOOL} NOT NULL DEFAULT 1,
  flVersaoMinima {BOOL} NOT NULL DEFAULT 0,
  -- SHA-256 of the installer (64 hexadecimal digits). A download whose digest
  -- differs, or a version without one, is never run.
  dsSHA256 VARCHAR(64)
);
CREATE INDEX ix_segVersaoSistema_sistema ON segVersaoSistema (idSistema, nnVersao1, nnVersao2, nnVersao3, nnVersao4);

-- The current system's row, so versions can be registered for it.
INSERT INTO segSistema (nmSistema, flAtiva, flExibirNoPortal) VALUES ('IVELO', 1, 0);

-- Pictures of the login form and the main window for a period (last day included).
CREATE TABLE segImagemSistema (
  idImagem {ID},
  imgLogin {BLOB},
  imgPrincipal {BLOB},
  dtInicio {DATETIME} NOT NULL,
  dtFinal {DATETIME} NOT NULL,
  cdCorLabels VARCHAR(50)
);

-- Notifications of a user, shown in the main window's side panel.
CREATE TABLE proTipoNotificacao (
  idTipoNotificacao INTEGER PRIMARY KEY,
  nmTipoNotificacao VARCHAR(100) NOT NULL
);
INSERT INTO proTipoNotificacao (idTipoNotificacao, nmTipoNotificacao) VALUES (1, 'Protocolo de Entrega');
INSERT INTO proTipoNotificacao (idTipoNotificacao, nmTipoNotificacao) VALUES (2, 'Solicitação de Garantia');
INSERT INTO proTipoNotificacao (idTipoNotificacao, nmTipoNotificacao) VALUES (3, 'Solicitação de Correção de Venda');
INSERT INTO proTipoNotificacao (idTipoNotificacao, nmTipoNotificacao) VALUES (4, 'Atividade da OS');
INSERT INTO proTipoNotificacao (idTipoNotificacao, nmTipoNotificacao) VALUES (5, 'Protocolo do Link de Garantia');

CREATE TABLE proNotificacao (
  idNotificacao {ID},
  idTipoNotificacao INTEGER NOT NULL REFERENCES proTipoNotificacao (idTipoNotificacao),
  idUsuarioNotifica INTEGER NOT NULL,
  idChaveTabela INTEGER NOT NULL,
  flLida {BOOL} NOT NULL DEFAULT 0,
  dtNotificacao {DATETIME},
  dtLida {DATETIME}
);
CREATE INDEX ix_proNotificacao_usuario ON proNotificacao (idUsuarioNotifica, flLida);

-- The records the notifications point at start here with what the panel
-- shows; their subsystems add the rest of their columns.
CREATE TABLE proProtocoloEntrega (
  idProtocoloEntrega {ID}
);

CREATE TABLE comStatusSolicitacaoGarantia (
  idStatusSolicitacao INTEGER PRIMARY KEY,
  dsStatus VARCHAR(100) NOT NULL
);
CREATE TABLE comSolicitacaoGarantia (
  idSolicitacao {ID},
  cdSolicitacao INTEGER,
  idStatus INTEGER REFERENCES comStatusSolicitacaoGarantia (idStatusSolicitacao)
);

ALTER TABLE tbgVenda ADD COLUMN cdVenda INTEGER;
CREATE TABLE tbgStatusSolicitacao (
  idStatusSolicitacao INTEGER PRIMARY KEY,
  nmStatus VARCHAR(50) NOT NULL
);
CREATE TABLE tbgVendaSolicitacao (
  idSolicitacao {ID},
  idVenda INTEGER NOT NULL REFERENCES tbgVenda (idVenda),
  idStatus INTEGER REFERENCES tbgStatusSolicitacao (idStatusSolicitacao)
);

-- Laboratory workflow: activities of the responsibility centres, the steps of
-- each workflow and the shops that follow it.
CREATE TABLE labAtividade (
  idAtividade {ID},
  nmAtividade VARCHAR(100) NOT NULL
);
CREATE TABLE labAtividadeCentro (
  idAtividadeCentro {ID},
  idAtividade INTEGER NOT NULL REFERENCES labAtividade (idAtividade),
  idCentroResponsabilidade INTEGER NOT NULL REFERENCES labCentroResponsabilidade (idCentroResponsabilidade)
);
CREATE TABLE labWorkflow (
  idWorkflow {ID},
  nmWorkflow VARCHAR(100)
);
CREATE TABLE labWorkflowLojas (
  idWorkflow INTEGER NOT NULL REFERENCES labWorkflow (idWorkflow),
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  PRIMARY KEY (idWorkflow, idLoja)
);
CREATE TABLE labWorkflowAtividade (
  idWorkflowAtividade {ID},
  idWorkflow INTEGER NOT NULL REFERENCES labWorkflow (idWorkflow),
  nnOrdem INTEGER NOT NULL,
  idAtividadeCentro INTEGER NOT NULL REFERENCES labAtividadeCentro (idAtividadeCentro),
  flEmiteCFe {BOOL} NOT NULL DEFAULT 0,
  flDesativada {BOOL} NOT NULL DEFAULT 0
);
CREATE VIEW vwWorkflow AS
  SELECT WL.idLoja, WA.idWorkflowAtividade, WA.idWorkflow, WA.nnOrdem, WA.idAtividadeCentro, A.idAtividade,
         A.nmAtividade, C.idCentroResponsabilidade, C.nmCentroResponsabilidade AS nmCentro,
         C.nmCentroResponsabilidade || ' - ' || A.nmAtividade AS nmCentroAtividade
  FROM labWorkflowAtividade WA
  JOIN labWorkflowLojas WL ON WL.idWorkflow = WA.idWorkflow
  JOIN labAtividadeCentro AC ON AC.idAtividadeCentro = WA.idAtividadeCentro
  JOIN labAtividade A ON A.idAtividade = AC.idAtividade
  JOIN labCentroResponsabilidade C ON C.idCentroResponsabilidade = AC.idCentroResponsabilidade
  WHERE WA.flDesativada = 0;

CREATE TABLE labOS (
  idOS {ID},
  cdOS INTEGER,
  idVenda INTEGER,
  idLoja INTEGER,
  idWorkflowAtividade INTEGER
);

-- Collection reminders of a sale for the employee who follows it.
CREATE TABLE comObservacoesCobranca (
  idObservacaoCobranca {ID},
  idVenda INTEGER NOT NULL,
  idFuncionario INTEGER NOT NULL,
  dtLembrete {DATETIME}
);
CREATE INDEX ix_comObservacoesCobranca_lembrete ON comObservacoesCobranca (idFuncionario, dtLembrete);

-- The operations the main window's menu and toolbar require.
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000000, 'Cadastro');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000001, 'Locais');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000002, 'Atendimento');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000003, 'Região');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000004, 'Cidade');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000005, 'Estado');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000006, 'Cadastros Gerais');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000007, 'Produto');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000008, 'Consultar Estoque');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000009, 'Movimentos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000011, 'Pagamento');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000012, 'Convênio');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000013, 'Status Adimplência');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000014, 'Ferramentas');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000015, 'Importação de Produtos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000016, 'Imprimir Carnê');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000017, 'Duplicatas a Pagar');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000018, 'Importação');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000019, 'Fiscal');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000020, 'Financeiro');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000021, 'Estorno de Parcelas');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000023, 'Lançamento');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000024, 'Tipo Lançamento');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000025, 'Inadimplência');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000026, 'Inadimplência por Bairro');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000027, 'Movimentação de Produtos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000028, 'Caixa Analítico');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000029, 'Segurança');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000030, 'Operações');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000031, 'Grupos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000032, 'Usuários');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000033, 'Operações dos Grupos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000034, 'Usuários dos Grupos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000036, 'IBPT');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000037, 'Propriedades do Sistema');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000038, 'Tela de Pagamentos(Caixa)');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000039, 'Cadastro de Produtos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000040, 'Confirmação de remessa');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000041, 'Impressão de etiquetas');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000042, 'Efetuar Venda');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000043, 'Morvek');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000044, 'Códigos Fiscais');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000045, 'Alterar Estoque');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000046, 'Aberto');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000047, 'Liquidado');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000049, 'Novo Acordo - Alteração Valor');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000050, 'Visualizar Acordo');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000053, 'Acordos Realizados');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000054, 'Estoque Lojas');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000056, 'Ficha Financeira do Cliente');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000057, 'Baixa Retroativa');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000058, 'Alterar Ref. / Venc.');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000059, 'Mapa de Vendas');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000063, 'Clientes Ativos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000064, 'Balanço de Estoque');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000073, 'Registro de Perda');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000075, 'Inadimplencia Cobrança');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000076, 'Relatório de Perdas (Atendimento)');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000078, 'Inadimplencia Gestão');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000088, 'Nota Fiscal Eletrônica');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000089, 'Importar CFe');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000092, 'Venda de Produtos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000094, 'Postos de Atendimento');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000095, 'Inventário Fiscal (Sped)');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000100, 'Monitoramento de Emissões Fiscais');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000101, 'Aniversariantes');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000103, 'Definir Workflow');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000104, 'Atividades');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000105, 'Centro de Responsabilidade');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000107, 'Controle de Solicitações');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000110, 'Nova Dispensa');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000116, 'Alterar Produto da Venda');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000117, 'Área de Cobrança');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000118, 'Monitoramento Pós Venda');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000119, 'Script');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000120, 'Competência');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000121, 'Agenda de Atendimentos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000125, 'Livro de Dioptrias');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000126, 'Ticket Médio');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000128, 'Tipo de Avaria');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000129, 'Status');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000131, 'Solicitação de Garantia');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000133, 'Partes de Óculos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000134, 'Vendas Canceladas');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000135, 'Venda por Agendamento');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000136, 'Vendas Realizadas');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000142, 'Feedback');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000143, 'Feedback');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000145, 'Configuração de Envio');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000147, 'Funções');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000148, 'Usuários por Função');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000155, 'Estorno');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000156, 'Vendas Valor Divergente');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000157, 'Vendas Desconto');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000159, 'Processo Instalação');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000161, 'Cobrança Em Domicílio');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000162, 'Tabela Premiação');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000163, 'Venda');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000164, 'Contas Bancárias');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000168, 'Parâmetros Geração Arquivo');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000220, 'Processar Arquivos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000221, 'Monitoramento de Entregas de Óculos');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000225, 'Imagem Sistema');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000226, 'Correção de Venda (Atendimento)');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000227, 'Correção de Vendas');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000228, 'Tipo de Ocorrência');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000229, 'Ocorrência');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000230, 'Ocorrências');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000232, 'MarkUp');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000236, 'Alterar Estoque Lote');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000238, 'Imagem Tipo Lente');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000241, 'Motivos de Dispensas');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000242, 'Estoque Por Tipo de Movimento');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000243, 'Análise Comparativo Receita');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000245, 'Vendas Zorvi');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000246, 'Custo Médio Estoque');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000248, 'Metas');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000249, 'Competência');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000250, 'Boletos Processados');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000251, 'Finalização de OS - Múltiplas');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000256, 'Solicitações Garantias');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000257, 'Corrigir Cidade');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000258, 'Corrigir Bairro');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000259, 'Corrigir Logradouro');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000266, 'Novo Acordo - Alteração Vencimento');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000267, 'Conciliação Cartão/PIX');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000271, 'Acordo');
