-- What a sale's histories, correction requests, lens-order list and sheet read,
-- and the audit of instalments with the login that acted.

-- The acting login of a session. After login the program keeps it in the
-- session's temporary table UsuarioConectado (database/UsuarioConectado);
-- the audit triggers read it through this function, which SQLite gets from
-- the program. Null when the session has none.
-- [postgres]
CREATE OR REPLACE FUNCTION ivelo_usuario_conectado() RETURNS VARCHAR LANGUAGE plpgsql STABLE AS $$
DECLARE
  login VARCHAR(50);
BEGIN
  IF to_regclass('pg_temp.usuarioconectado') IS NULL THEN
    RETURN NULL;
  END IF;
  EXECUTE 'SELECT nmLogin FROM pg_temp.usuarioconectado LIMIT 1' INTO login;
  RETURN login;
END
$$;
-- [end]

-- Instalments (invoices) of sales and duplicatas: what their histories and the
-- audit need; the receivables add their own columns (and the audit's) later.
CREATE TABLE tbgFatura (
  idFatura {ID},
  idVenda INTEGER REFERENCES tbgVenda (idVenda),
  idDuplicata INTEGER REFERENCES finDuplicata (idDuplicata),
  idFormaPagamento INTEGER,
  cdReferencia VARCHAR(7),
  dtVencimento {DATETIME},
  vlFatura {MONEY},
  vlDesconto {MONEY},
  dtPago {DATETIME},
  vlPago {MONEY},
  idPessoaBaixa INTEGER,
  idLojaBaixa INTEGER REFERENCES tbgLoja (idLoja),
  idUnidadeBaixa INTEGER REFERENCES tbgUnidade (idUnidade),
  idFormaPagamentoBaixa INTEGER,
  flExcluida {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX ix_tbgFatura_venda ON tbgFatura (idVenda);
CREATE INDEX ix_tbgFatura_duplicata ON tbgFatura (idDuplicata);

-- Every saved version of an instalment, written by the database on each insert
-- and update: when (dtSeguranca), by which login (nmUsuario, from the session's
-- acting login), how (cdOperacao: I inserted, A altered) and the row as it was
-- saved. dsTipoFatura says whose instalment it is.
CREATE TABLE segFaturaBAK (
  idFaturaBak {ID},
  idFatura INTEGER NOT NULL,
  dtSeguranca {DATETIME} NOT NULL,
  nmUsuario VARCHAR(50),
  cdOperacao CHAR(1) NOT NULL,
  dsTipoFatura VARCHAR(20),
  idVenda INTEGER,
  idDuplicata INTEGER,
  idFormaPagamento INTEGER,
  cdReferencia VARCHAR(7),
  dtVencimento {DATETIME},
  vlFatura {MONEY},
  vlDesconto {MONEY},
  dtPago {DATETIME},
  vlPago {MONEY},
  idPessoaBaixa INTEGER,
  idLojaBaixa INTEGER,
  idUnidadeBaixa INTEGER,
  idFormaPagamentoBaixa INTEGER,
  flExcluida {BOOL}
);
CREATE INDEX ix_segFaturaBAK_fatura ON segFaturaBAK (idFatura, dtSeguranca);

-- [postgres]
CREATE OR REPLACE FUNCTION trg_tbgFatura_segFaturaBAK() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO segFaturaBAK (idFatura, dtSeguranca, nmUsuario, cdOperacao, dsTipoFatura, idVenda, idDuplicata,
                            idFormaPagamento, cdReferencia, dtVencimento, vlFatura, vlDesconto, dtPago, vlPago,
                            idPessoaBaixa, idLojaBaixa, idUnidadeBaixa, idFormaPagamentoBaixa, flExcluida)
  VALUES (NEW.idFatura, ivelo_now(), ivelo_usuario_conectado(), CASE WHEN TG_OP = 'INSERT' THEN 'I' ELSE 'A' END,
          CASE WHEN NEW.idVenda IS NOT NULL THEN 'VENDA' WHEN NEW.idDuplicata IS NOT NULL THEN 'DUPLICATA' END,
          NEW.idVenda, NEW.idDuplicata, NEW.idFormaPagamento, NEW.cdReferencia, NEW.dtVencimento, NEW.vlFatura,
          NEW.vlDesconto, NEW.dtPago, NEW.vlPago, NEW.idPessoaBaixa, NEW.idLojaBaixa, NEW.idUnidadeBaixa,
          NEW.idFormaPagamentoBaixa, NEW.flExcluida);
  RETURN NULL;
END
$$;
CREATE TRIGGER tg_tbgFatura_segFaturaBAK AFTER INSERT OR UPDATE ON tbgFatura
  FOR EACH ROW EXECUTE FUNCTION trg_tbgFatura_segFaturaBAK();
-- [end]
-- [sqlite]
CREATE TRIGGER tg_tbgFatura_segFaturaBAK_I AFTER INSERT ON tbgFatura
BEGIN
  INSERT INTO segFaturaBAK (idFatura, dtSeguranca, nmUsuario, cdOperacao, dsTipoFatura, idVenda, idDuplicata,
                            idFormaPagamento, cdReferencia, dtVencimento, vlFatura, vlDesconto, dtPago, vlPago,
                            idPessoaBaixa, idLojaBaixa, idUnidadeBaixa, idFormaPagamentoBaixa, flExcluida)
  VALUES (NEW.idFatura, ivelo_now(), ivelo_usuario_conectado(), 'I',
          CASE WHEN NEW.idVenda IS NOT NULL THEN 'VENDA' WHEN NEW.idDuplicata IS NOT NULL THEN 'DUPLICATA' END,
          NEW.idVenda, NEW.idDuplicata, NEW.idFormaPagamento, NEW.cdReferencia, NEW.dtVencimento, NEW.vlFatura,
          NEW.vlDesconto, NEW.dtPago, NEW.vlPago, NEW.idPessoaBaixa, NEW.idLojaBaixa, NEW.idUnidadeBaixa,
          NEW.idFormaPagamentoBaixa, NEW.flExcluida);
END;
CREATE TRIGGER tg_tbgFatura_segFaturaBAK_A AFTER UPDATE ON tbgFatura
BEGIN
  INSERT INTO segFaturaBAK (idFatura, dtSeguranca, nmUsuario, cdOperacao, dsTipoFatura, idVenda, idDuplicata,
                            idFormaPagamento, cdReferencia, dtVencimento, vlFatura, vlDesconto, dtPago, vlPago,
                            idPessoaBaixa, idLojaBaixa, idUnidadeBaixa, idFormaPagamentoBaixa, flExcluida)
  VALUES (NEW.idFatura, ivelo_now(), ivelo_usuario_conectado(), 'A',
          CASE WHEN NEW.idVenda IS NOT NULL THEN 'VENDA' WHEN NEW.idDuplicata IS NOT NULL THEN 'DUPLICATA' END,
          NEW.idVenda, NEW.idDuplicata, NEW.idFormaPagamento, NEW.cdReferencia, NEW.dtVencimento, NEW.vlFatura,
          NEW.vlDesconto, NEW.dtPago, NEW.vlPago, NEW.idPessoaBaixa, NEW.idLojaBaixa, NEW.idUnidadeBaixa,
          NEW.idFormaPagamentoBaixa, NEW.flExcluida);
END;
-- [end]

-- What was done to a standalone duplicata, when and by whom.
CREATE TABLE finDuplicataEvento (
  idDuplicataEvento {ID},
  idDuplicata INTEGER NOT NULL REFERENCES finDuplicata (idDuplicata),
  idTipoEvento INTEGER NOT NULL,
  idUsuario INTEGER NOT NULL,
  dtEvento {DATETIME} NOT NULL,
  dsEvento VARCHAR(350)
);
CREATE INDEX ix_finDuplicataEvento_duplicata ON finDuplicataEvento (idDuplicata, dtEvento);

-- Correction requests of a sale: who asked, when and what; who attended or
-- rejected it, when and why.
ALTER TABLE tbgVendaSolicitacao ADD COLUMN idUsuarioSolicita INTEGER REFERENCES tbgPessoa (idPessoa);
ALTER TABLE tbgVendaSolicitacao ADD COLUMN dtSolicitacao {DATETIME};
ALTER TABLE tbgVendaSolicitacao ADD COLUMN dsSolicitacao {TEXT};
ALTER TABLE tbgVendaSolicitacao ADD COLUMN idUsuarioAtende INTEGER REFERENCES tbgPessoa (idPessoa);
ALTER TABLE tbgVendaSolicitacao ADD COLUMN dtAtendimento {DATETIME};
ALTER TABLE tbgVendaSolicitacao ADD COLUMN dsAtendimento {TEXT};
CREATE INDEX ix_tbgVendaSolicitacao_venda ON tbgVendaSolicitacao (idVenda, idSolicitacao);
INSERT INTO tbgStatusSolicitacao (idStatusSolicitacao, nmStatus) VALUES (1, 'ABERTO');
INSERT INTO tbgStatusSolicitacao (idStatusSolicitacao, nmStatus) VALUES (2, 'ATENDIDO');
INSERT INTO tbgStatusSolicitacao (idStatusSolicitacao, nmStatus) VALUES (3, 'REJEITADO');

-- Lens orders as a sale lists them; the laboratory adds the rest.
CREATE TABLE labStatusOS (
  idStatusOS INTEGER PRIMARY KEY,
  nmStatusOS VARCHAR(50) NOT NULL
);
INSERT INTO labStatusOS (idStatusOS, nmStatusOS) VALUES (1, 'Não Atendida');
INSERT INTO labStatusOS (idStatusOS, nmStatusOS) VALUES (2, 'Atendida');
INSERT INTO labStatusOS (idStatusOS, nmStatusOS) VALUES (3, 'Pendente');
INSERT INTO labStatusOS (idStatusOS, nmStatusOS) VALUES (4, 'Rejeitada');
INSERT INTO labStatusOS (idStatusOS, nmStatusOS) VALUES (5, 'Pendente de Autorização');
ALTER TABLE labOS ADD COLUMN idStatusOS INTEGER REFERENCES labStatusOS (idStatusOS);
ALTER TABLE labOS ADD COLUMN dtOS {DATETIME};
ALTER TABLE labOS ADD COLUMN nmPaciente VARCHAR(200);
ALTER TABLE labOS ADD COLUMN idMedico INTEGER REFERENCES tbgMedico (idMedico);
CREATE INDEX ix_labOS_venda ON labOS (idVenda);

-- The product lines of a sale.
CREATE TABLE tbgVendaProduto (
  idVendaProduto {ID},
  idVenda INTEGER NOT NULL REFERENCES tbgVenda (idVenda),
  idProdutoLoja INTEGER NOT NULL REFERENCES estProdutoLoja (idProdutoLoja),
  qtProduto INTEGER NOT NULL,
  vlVenda {MONEY} NOT NULL,
  vlDesconto {MONEY} NOT NULL DEFAULT 0,
  idUsuario INTEGER,
  dtRegistro {DATETIME}
);
CREATE INDEX ix_tbgVendaProduto_venda ON tbgVendaProduto (idVenda);

-- The payment lines of a sale; flGeradoParcela once their instalments exist.
-- vlParcela is one instalment as the line was entered (the total divided by
-- the count), so it keeps the four decimals of the program's money.
CREATE TABLE tbgVendaFormaPagamento (
  idVendaFormaPagamento {ID},
  idVenda INTEGER NOT NULL REFERENCES tbgVenda (idVenda),
  idFormaPagamento INTEGER NOT NULL,
  dtVencimento {DATETIME},
  qtParcela INTEGER NOT NULL,
  vlParcela NUMERIC(19,4) NOT NULL,
  prcDesconto NUMERIC(9,4),
  vlTaxaMaquineta NUMERIC(9,4),
  idMaquineta INTEGER,
  idUsuario INTEGER,
  cdAutorizacao VARCHAR(50),
  cdNSU VARCHAR(50),
  dtRegistro {DATETIME},
  flGeradoParcela {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX ix_tbgVendaFormaPagamento_venda ON tbgVendaFormaPagamento (idVenda);
