-- Receivables controls: reversals of paid instalments, waivers with their
-- reasons, and the rights of the corrections and reports.

-- A reversal: the justification and who reversed; one line per reopened
-- instalment with what its payment had been (who posted it, where, when,
-- how much), taken from the instalment itself.
CREATE TABLE finEstorno (
  idEstorno {ID},
  idVenda INTEGER REFERENCES tbgVenda (idVenda),
  idDuplicata INTEGER REFERENCES finDuplicata (idDuplicata),
  dsEstorno VARCHAR(350) NOT NULL,
  idUsuario INTEGER NOT NULL,
  dtEstorno {DATETIME} NOT NULL,
  CHECK ((idVenda IS NULL) <> (idDuplicata IS NULL))
);
CREATE TABLE finFaturaEstorno (
  idFaturaEstorno {ID},
  idEstorno INTEGER NOT NULL REFERENCES finEstorno (idEstorno),
  idFatura INTEGER NOT NULL REFERENCES tbgFatura (idFatura),
  nmLogin VARCHAR(50),
  idUsuarioBaixa INTEGER,
  idLojaPaga INTEGER,
  dtPagamento {DATETIME},
  vlPago {MONEY},
  idFormaPagamentoBaixa INTEGER
);
CREATE INDEX ix_finFaturaEstorno_fatura ON finFaturaEstorno (idFatura);

-- Waivers: the reasons a request may cite, the request of one sale or
-- duplicata with its instalments, and its decision.
CREATE TABLE finMotivoDispensa (
  idMotivo {ID},
  nmMotivo VARCHAR(50),
  dsMotivo VARCHAR(250)
);
CREATE TABLE finStatusDispensa (
  idStatusDispensa INTEGER PRIMARY KEY,
  nmStatusDispensa VARCHAR(30) NOT NULL
);
INSERT INTO finStatusDispensa (idStatusDispensa, nmStatusDispensa) VALUES (1, 'ABERTA');
INSERT INTO finStatusDispensa (idStatusDispensa, nmStatusDispensa) VALUES (2, 'REJEITADA');
INSERT INTO finStatusDispensa (idStatusDispensa, nmStatusDispensa) VALUES (3, 'AUTORIZADA');
CREATE SEQUENCE SQ_cdDispensa START WITH 1;
CREATE TABLE finDispensa (
  idDispensa {ID},
  cdDispensa INTEGER NOT NULL,
  dtDispensa {DATETIME} NOT NULL,
  idVenda INTEGER REFERENCES tbgVenda (idVenda),
  idDuplicata INTEGER REFERENCES finDuplicata (idDuplicata),
  idMotivo INTEGER NOT NULL REFERENCES finMotivoDispensa (idMotivo),
  dsObservacao VARCHAR(300),
  idUsuarioSolicita INTEGER NOT NULL,
  idLoja INTEGER REFERENCES tbgLoja (idLoja),
  idStatusDispensa INTEGER NOT NULL REFERENCES finStatusDispensa (idStatusDispensa),
  idUsuarioAtende INTEGER,
  dtAtendimento {DATETIME},
  CHECK ((idVenda IS NULL) <> (idDuplicata IS NULL))
);
CREATE UNIQUE INDEX ux_finDispensa_codigo ON finDispensa (cdDispensa);
CREATE TABLE finFaturaDispensa (
  idFaturaDispensa {ID},
  idDispensa INTEGER NOT NULL REFERENCES finDispensa (idDispensa),
  idFatura INTEGER NOT NULL REFERENCES tbgFatura (idFatura)
);
CREATE UNIQUE INDEX ux_finFaturaDispensa ON finFaturaDispensa (idDispensa, idFatura);

CREATE VIEW vwDispensa AS
  SELECT D.idDispensa, D.cdDispensa, D.dtDispensa, D.idVenda, D.idDuplicata, D.idMotivo, D.dsObservacao, D.idUsuarioSolicita,
         D.idLoja, D.idStatusDispensa, D.idUsuarioAtende, D.dtAtendimento,
         COALESCE(D.idVenda, D.idDuplicata) AS idVendaDuplicata, COALESCE(V.cdVenda, DP.cdDuplicata) AS cdVendaDuplicata,
         CASE WHEN D.idVenda IS NOT NULL THEN 'Venda' ELSE 'Duplicata' END AS Tipo,
         COALESCE(V.idPessoa, DP.idPessoa) AS idPessoa, M.nmMotivo, M.dsMotivo, US.nmLogin AS nmLoginSolicitante,
         US.nmUsuario AS nmUsuarioSolicita, UA.nmUsuario AS nmUsuarioAtende, S.nmStatusDispensa, L.cdLoja, L.nmLoja
  FROM finDispensa D
  LEFT JOIN tbgVenda V ON V.idVenda = D.idVenda
  LEFT JOIN finDuplicata DP ON DP.idDuplicata = D.idDuplicata
  LEFT JOIN finMotivoDispensa M ON M.idMotivo = D.idMotivo
  LEFT JOIN vwUsuario US ON US.idUsuario = D.idUsuarioSolicita
  LEFT JOIN vwUsuario UA ON UA.idUsuario = D.idUsuarioAtende
  LEFT JOIN finStatusDispensa S ON S.idStatusDispensa = D.idStatusDispensa
  LEFT JOIN tbgLoja L ON L.idLoja = D.idLoja;

-- The rights: reversing a sale whose coupon was issued, waivers (request,
-- delete, decide), the waivers report, and the two correction forms' writes
-- (an instalment's value; the payment lines of a sale).
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000086, 'Estornar Venda com Cupom Emitido' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000086);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000110, 'Nova Dispensa' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000110);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000111, 'Excluir Dispensa' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000111);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000112, 'Atender Dispensa' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000112);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000300, 'Dispensas Realizadas' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000300);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000301, 'Alterar Valor da Fatura' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000301);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000302, 'Alterar Forma de Pagamento' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000302);

-- Changes of a sale's payment lines made by the corrections form: when, by
-- which login (the session's acting login) and the dates as they became.
CREATE TABLE segVendaFormaPagamentoBAK (
  idVendaFormaPagamentoBak {ID},
  idVendaFormaPagamento INTEGER NOT NULL,
  idVenda INTEGER,
  dtSeguranca {DATETIME} NOT NULL,
  nmUsuario VARCHAR(50),
  dtVencimento {DATETIME},
  dtRegistro {DATETIME}
);
-- [postgres]
CREATE OR REPLACE FUNCTION trg_tbgVendaFormaPagamento_BAK() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.dtVencimento IS DISTINCT FROM OLD.dtVencimento OR NEW.dtRegistro IS DISTINCT FROM OLD.dtRegistro THEN
    INSERT INTO segVendaFormaPagamentoBAK (idVendaFormaPagamento, idVenda, dtSeguranca, nmUsuario, dtVencimento, dtRegistro)
    VALUES (NEW.idVendaFormaPagamento, NEW.idVenda, ivelo_now(), ivelo_usuario_conectado(), NEW.dtVencimento, NEW.dtRegistro);
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER tg_tbgVendaFormaPagamento_BAK AFTER UPDATE ON tbgVendaFormaPagamento
  FOR EACH ROW EXECUTE FUNCTION trg_tbgVendaFormaPagamento_BAK();
-- [end]
-- [sqlite]
CREATE TRIGGER tg_tbgVendaFormaPagamento_BAK AFTER UPDATE ON tbgVendaFormaPagamento
  WHEN NEW.dtVencimento IS NOT OLD.dtVencimento OR NEW.dtRegistro IS NOT OLD.dtRegistro
BEGIN
  INSERT INTO segVendaFormaPagamentoBAK (idVendaFormaPagamento, idVenda, dtSeguranca, nmUsuario, dtVencimento, dtRegistro)
  VALUES (NEW.idVendaFormaPagamento, NEW.idVenda, ivelo_now(), ivelo_usuario_conectado(), NEW.dtVencimento, NEW.dtRegistro);
END;
-- [end]
