-- The duplicata as its registration writes it: the partner agreement, the
-- NF-e it is tied to (and counted in the sales map through), the status names.
ALTER TABLE finDuplicata ADD COLUMN idConvenio INTEGER REFERENCES tbgConvenio (idConvenio);
ALTER TABLE finDuplicata ADD COLUMN flMapaVendas {BOOL} NOT NULL DEFAULT 0;
ALTER TABLE finDuplicata ADD COLUMN idNfe INTEGER REFERENCES fisNotaFiscalEletronica (idNFe);
CREATE INDEX ix_finDuplicata_registro ON finDuplicata (dtRegistro);
CREATE INDEX ix_finDuplicata_pessoa ON finDuplicata (idPessoa);

-- What a duplicata needs of an NF-e the store issued: its total, the store's
-- legal person that issued it and the recipient.
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN vlTotalNota {MONEY};
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN idEmitente INTEGER;
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN idDestinatario INTEGER;
CREATE INDEX ix_fisNotaFiscalEletronica_numero ON fisNotaFiscalEletronica (cdNFE, idEmitente);

-- Paid and open sums and counts of each duplicata's instalments (those an
-- agreement replaced are left out).
CREATE VIEW vwFaturasDuplicata AS
  SELECT F.idDuplicata,
         COALESCE(SUM(CASE WHEN F.vlPago IS NOT NULL THEN F.vlPago ELSE 0 END), 0) AS vlPago,
         COALESCE(SUM(CASE WHEN F.vlPago IS NULL THEN F.vlFatura ELSE 0 END), 0) AS vlAberto,
         SUM(CASE WHEN F.vlPago IS NOT NULL THEN 1 ELSE 0 END) AS qtdPagas,
         SUM(CASE WHEN F.vlPago IS NULL THEN 1 ELSE 0 END) AS qtdAbertas
  FROM tbgFatura F
  WHERE F.idDuplicata IS NOT NULL AND F.flExcluida = 0
  GROUP BY F.idDuplicata;

-- Dated notes the collection staff keep of their contacts about a duplicata.
CREATE TABLE comHistoricoCobrancaDuplicata (
  idHistoricoCobranca {ID},
  idDuplicata INTEGER NOT NULL REFERENCES finDuplicata (idDuplicata),
  idUsuario INTEGER NOT NULL,
  dtRegistro {DATETIME} NOT NULL,
  dsObservacao {TEXT}
);
CREATE INDEX ix_comHistoricoCobrancaDuplicata ON comHistoricoCobrancaDuplicata (idDuplicata, dtRegistro);

INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000065, 'Incluir Duplicata' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000065);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000066, 'Alterar Duplicata' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000066);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000067, 'Excluir Duplicata' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000067);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000077, 'Cancelar Duplicata com Acordo' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000077);

-- What each change of a duplicata's registration changed, who and when.
CREATE TABLE finDuplicataAlteracao (
  idDuplicataAlteracao {ID},
  idDuplicata INTEGER NOT NULL REFERENCES finDuplicata (idDuplicata),
  dsAlteracao {TEXT},
  nmLoginConectado VARCHAR(20),
  idUsuario INTEGER,
  dtAlteracao {DATETIME} NOT NULL
);
CREATE INDEX ix_finDuplicataAlteracao ON finDuplicataAlteracao (idDuplicata);

