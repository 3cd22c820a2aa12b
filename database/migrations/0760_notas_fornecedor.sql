-- Supplier notes entered from their XML or by hand: the note's remaining
-- columns (key, supplier, registration, total, manual flag and authoriser
-- come with the fiscal monitors), its history and the tax columns of its items.
ALTER TABLE fisNotaFiscal ADD COLUMN idStatus INTEGER;
ALTER TABLE fisNotaFiscal ADD COLUMN cdSerie VARCHAR(50);
ALTER TABLE fisNotaFiscal ADD COLUMN flPersonalizada {BOOL} NOT NULL DEFAULT 0;
ALTER TABLE fisNotaFiscal ADD COLUMN vlFrete {MONEY};
ALTER TABLE fisNotaFiscal ADD COLUMN vlSeguro {MONEY};
ALTER TABLE fisNotaFiscal ADD COLUMN vlDesconto {MONEY};
ALTER TABLE fisNotaFiscal ADD COLUMN vlOutrosCustos {MONEY};
ALTER TABLE fisNotaFiscal ADD COLUMN dsInfAdicionais VARCHAR(300);
ALTER TABLE fisNotaFiscal ADD COLUMN idUsuarioVerifica INTEGER;
CREATE INDEX ix_fisNotaFiscal_chave ON fisNotaFiscal (chNota);

-- What happened to a note: imported (1), receipt rejected (2), products
-- validated or dispatch authorised or withdrawn (5), receipt confirmed (6).
CREATE TABLE fisHistoricoNotaFiscal (
  idHistorico {ID},
  idNota INTEGER NOT NULL REFERENCES fisNotaFiscal (idNota),
  idTipoHistorico INTEGER NOT NULL,
  idUsuario INTEGER,
  dtRegistro {DATETIME} NOT NULL,
  dsHistorico VARCHAR(250)
);
CREATE INDEX ix_fisHistoricoNotaFiscal_nota ON fisHistoricoNotaFiscal (idNota, dtRegistro);

-- The item's tax situation, origin, unit, NCM and cost as the note gives them.
ALTER TABLE tbgTributacaoProduto ADD COLUMN cdSituacao VARCHAR(5);
ALTER TABLE tbgTributacaoProduto ADD COLUMN cdOrigem VARCHAR(5);
ALTER TABLE tbgTributacaoProduto ADD COLUMN sgUnidade VARCHAR(6);
ALTER TABLE tbgTributacaoProduto ADD COLUMN NCM VARCHAR(8);
ALTER TABLE tbgTributacaoProduto ADD COLUMN vlCustoNota {MONEY};

-- Authorising a supplier note's dispatch to its shop is a right of its own.
INSERT INTO segOperacao (cdOperacao, nmOperacao, dsOperacao)
  SELECT 100000760, 'Autorizar Envio de NF-e de Fornecedor', 'Autoriza ou desautoriza o envio de uma nota de fornecedor à loja'
  WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000760);
