-- What the fiscal monitors read: the names of a coupon's statuses, a sale's
-- total and payment forms in one row each, the supplier notes a shop
-- received with their XML attachment, and the right to remove a coupon
-- whose emission failed.

-- A coupon's status (fisCupomFiscal.idStatusCupomFiscal) as its events set
-- it: 1 emitted, 2 cancelled, 7 sent without the manager's confirmation.
CREATE TABLE fisStatusCupomFiscal (
  idStatusCupomFiscal INTEGER PRIMARY KEY,
  nmStatusCupomFiscal VARCHAR(100) NOT NULL
);
INSERT INTO fisStatusCupomFiscal (idStatusCupomFiscal, nmStatusCupomFiscal) VALUES (1, 'EMITIDO');
INSERT INTO fisStatusCupomFiscal (idStatusCupomFiscal, nmStatusCupomFiscal) VALUES (2, 'CANCELADO');
INSERT INTO fisStatusCupomFiscal (idStatusCupomFiscal, nmStatusCupomFiscal) VALUES (7, 'EMITIDO COM ERRO');

-- A sale's products total, its discounts and what is left to pay.
CREATE VIEW vwVendaTotal AS
  SELECT VP.idVenda, SUM(VP.qtProduto * VP.vlVenda) AS vlTotaProdutos, SUM(COALESCE(VP.vlDesconto, 0)) AS vlDesconto,
         SUM(VP.qtProduto * VP.vlVenda) - SUM(COALESCE(VP.vlDesconto, 0)) AS vlFinal
  FROM tbgVendaProduto VP
  GROUP BY VP.idVenda;

-- The payment forms of a sale in one text ("DINHEIRO, CARTÃO"), as the
-- fiscal extract prints them.
-- [sqlite]
CREATE VIEW vwFormaPagamentoVenda AS
  SELECT X.idVenda, group_concat(X.dsFormaPagamento, ', ') AS dsFormaPagamento
  FROM (SELECT VFP.idVenda, TRIM(F.dsFormaPagamento) AS dsFormaPagamento
        FROM tbgVendaFormaPagamento VFP
        INNER JOIN finFormaPagamento F ON F.idFormaPagamento = VFP.idFormaPagamento
        ORDER BY VFP.idVenda, VFP.idVendaFormaPagamento) X
  GROUP BY X.idVenda;
-- [postgres]
CREATE VIEW vwFormaPagamentoVenda AS
  SELECT VFP.idVenda, string_agg(TRIM(F.dsFormaPagamento), ', ' ORDER BY VFP.idVendaFormaPagamento) AS dsFormaPagamento
  FROM tbgVendaFormaPagamento VFP
  INNER JOIN finFormaPagamento F ON F.idFormaPagamento = VFP.idFormaPagamento
  GROUP BY VFP.idVenda;
-- [end]

-- A supplier note as the shop received it: its access key, the supplier,
-- when it was recorded and by whom it was authorised, its total, and whether
-- it was typed in by hand (flManual) instead of read from its XML file.
ALTER TABLE fisNotaFiscal ADD COLUMN chNota VARCHAR(44);
ALTER TABLE fisNotaFiscal ADD COLUMN idEmitente INTEGER REFERENCES tbgPessoa (idPessoa);
ALTER TABLE fisNotaFiscal ADD COLUMN dtRegistro {DATETIME};
ALTER TABLE fisNotaFiscal ADD COLUMN vlTotalNota {MONEY};
ALTER TABLE fisNotaFiscal ADD COLUMN flManual {BOOL} NOT NULL DEFAULT 0;
ALTER TABLE fisNotaFiscal ADD COLUMN idUsuarioAutoriza INTEGER;
CREATE INDEX ix_fisNotaFiscal_loja_registro ON fisNotaFiscal (idLoja, dtRegistro);

-- The XML file attached to a supplier note typed in by hand; it lies in the
-- public attachments folder under NFE_ENTRADA/ with the note's key as name.
CREATE TABLE fisArquivoNotaFiscal (
  idArquivoNotaFiscal {ID},
  idNotaFiscal INTEGER NOT NULL REFERENCES fisNotaFiscal (idNota),
  nmArquivo VARCHAR(255),
  idUsuario INTEGER,
  dtRegistro {DATETIME}
);
CREATE INDEX ix_fisArquivoNotaFiscal_nota ON fisArquivoNotaFiscal (idNotaFiscal);

-- Removing a coupon row whose emission failed ("Remover CFe" of the fiscal
-- monitors) is a right of its own.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000730, 'Remover CFe emitido com erro' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000730);

-- The fiscal documents that may stand for a sale in the emissions monitor:
-- its latest coupon, its latest authorised or cancelled NFC-e and its NF-e
-- once it has a situation, one row per kind (nrTipo 1, 2, 3), each with the
-- date it was issued (or recorded) so the latest of them can be told by
-- time rather than by keys of different tables.
CREATE VIEW vwDocumentoEmissaoVenda AS
  SELECT C.idVenda, 1 AS nrTipo, C.idCupomFiscal AS idDocumento, C.cdCupomFiscal AS cdDocumento,
         C.chCupomFiscal AS chDocumento, C.dsIDNota, 'Cupom Fiscal' AS nmTipo, C.idStatusCupomFiscal AS idStatus,
         S.nmStatusCupomFiscal AS nmStatus, 0 AS flNFC, COALESCE(C.dtEmissao, C.dtRegistro) AS dtDocumento
  FROM fisCupomFiscal C
  LEFT JOIN fisStatusCupomFiscal S ON S.idStatusCupomFiscal = C.idStatusCupomFiscal
  WHERE C.idCupomFiscal = (SELECT MAX(X.idCupomFiscal) FROM fisCupomFiscal X WHERE X.idVenda = C.idVenda)
  UNION ALL
  SELECT N.idVenda, 2, N.idNFC, N.cdNFC, N.chNFC, N.dsIDNota, 'Nota Fiscal Consumidor', N.idSituacao,
         S.nmSituacaoNFe, 1, COALESCE(N.dtEmissao, N.dtRegistro)
  FROM fisNotaFiscalConsumidor N
  INNER JOIN fisSituacaoNFe S ON S.idSituacaoNFe = N.idSituacao
  WHERE N.idNFC = (SELECT MAX(X.idNFC) FROM fisNotaFiscalConsumidor X WHERE X.idVenda = N.idVenda AND X.idSituacao IN (1, 2))
  UNION ALL
  SELECT V.idVenda, 3, E.idNFe, E.cdNFE, E.chNFE, E.dsIDNota, 'Nota Fiscal Eletrônica', E.idSituacaoNFe,
         S.nmSituacaoNFe, 1, COALESCE(E.dtEmissao, E.dtRegistro)
  FROM tbgVenda V
  INNER JOIN fisNotaFiscalEletronica E ON E.idNFe = V.idNFe
  INNER JOIN fisSituacaoNFe S ON S.idSituacaoNFe = E.idSituacaoNFe;
