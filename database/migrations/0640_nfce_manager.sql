-- NFC-e of the shops that issue them through the fiscal manager's cloud: the
-- municipality code the document names places by, the numbering of each
-- shop's series, and the view the cancel and void dialog reads a row through.

-- The IBGE code of the municipality (the fiscal documents' cMun).
ALTER TABLE tbgCidade ADD COLUMN cdCidade INTEGER;

-- The last NFC-e number a shop has given in a series. A new row of a shop on
-- the manager route takes the next number under this row's lock, so two
-- workstations never give one number twice.
CREATE TABLE fisNumeracaoNFCe (
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  cdSerie VARCHAR(3) NOT NULL,
  nnUltimoNFC INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (idLoja, cdSerie)
);

-- An NFC-e row with what the cancel and void dialog shows of it: number, key,
-- the issuing shop, the customer and when it was issued (when the service has
-- not said yet, when the row was made).
CREATE VIEW vwNFC AS
  SELECT N.idNFC, N.idVenda, N.cdNFC, N.cdSerie, N.chNFC, N.idSituacao,
         COALESCE(N.dtEmissao, N.dtRegistro) AS dtEmissao,
         L.nmLoja AS Emitente, P.nmPessoa AS Destinatario
  FROM fisNotaFiscalConsumidor N
  INNER JOIN tbgVenda V ON V.idVenda = N.idVenda
  LEFT JOIN tbgLoja L ON L.idLoja = COALESCE(N.idLoja, V.idLoja)
  LEFT JOIN tbgPessoa P ON P.idPessoa = V.idPessoa;
