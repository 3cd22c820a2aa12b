-- The eNotas gateway route: the NFC-e rows of a sale with what the gateway
-- answered about them, the situations those answers map to, the sequences
-- the documents' gateway ids are numbered from, and the coupon sends that
-- are under way at the gateway.

-- What an NF-e or NFC-e is at the tax authority. No row (or 0) is pending:
-- not sent yet; 3 and 4 are waiting at the service.
CREATE TABLE fisSituacaoNFe (
  idSituacaoNFe INTEGER PRIMARY KEY,
  nmSituacaoNFe VARCHAR(50) NOT NULL
);
INSERT INTO fisSituacaoNFe (idSituacaoNFe, nmSituacaoNFe) VALUES (1, 'AUTORIZADA');
INSERT INTO fisSituacaoNFe (idSituacaoNFe, nmSituacaoNFe) VALUES (2, 'CANCELADA');
INSERT INTO fisSituacaoNFe (idSituacaoNFe, nmSituacaoNFe) VALUES (3, 'EM PROCESSAMENTO');
INSERT INTO fisSituacaoNFe (idSituacaoNFe, nmSituacaoNFe) VALUES (4, 'AGUARDANDO');
INSERT INTO fisSituacaoNFe (idSituacaoNFe, nmSituacaoNFe) VALUES (5, 'REJEITADA');
INSERT INTO fisSituacaoNFe (idSituacaoNFe, nmSituacaoNFe) VALUES (6, 'INUTILIZADA');

-- An NFC-e row: generated for a sale (series, CFOP, shop, user), then
-- filled from the gateway's answers (number, key, dates, status text and
-- reason). dsIDNota is the gateway's id, written before the document is
-- sent, so an answer that never arrives still leaves the id to ask about.
ALTER TABLE fisNotaFiscalConsumidor ADD COLUMN cdSerie VARCHAR(3);
ALTER TABLE fisNotaFiscalConsumidor ADD COLUMN idCFOP INTEGER REFERENCES fisCFOP (idCFOP);
ALTER TABLE fisNotaFiscalConsumidor ADD COLUMN idLoja INTEGER REFERENCES tbgLoja (idLoja);
ALTER TABLE fisNotaFiscalConsumidor ADD COLUMN idUsuario INTEGER;
ALTER TABLE fisNotaFiscalConsumidor ADD COLUMN dtRegistro {DATETIME};
ALTER TABLE fisNotaFiscalConsumidor ADD COLUMN dtEmissao {DATETIME};
ALTER TABLE fisNotaFiscalConsumidor ADD COLUMN dtAutorizacao {DATETIME};
ALTER TABLE fisNotaFiscalConsumidor ADD COLUMN dtCancelamento {DATETIME};
ALTER TABLE fisNotaFiscalConsumidor ADD COLUMN nmSituacao VARCHAR(100);
ALTER TABLE fisNotaFiscalConsumidor ADD COLUMN dsMotivoStatus VARCHAR(250);
CREATE UNIQUE INDEX ux_fisNotaFiscalConsumidor_idnota ON fisNotaFiscalConsumidor (dsIDNota);

-- The numbers of the gateway ids: "CFe-", "NFCe-", "NFe-" + the first;
-- number-range voids of NF-e and of NFC-e take the other two.
CREATE SEQUENCE SQ_NotaFiscal_e_CupomFiscal START WITH 1;
CREATE SEQUENCE SQ_Inutilizacao_NotaFiscal START WITH 1;
CREATE SEQUENCE sq_ID_Inutilizacao_NFCe START WITH 1;

-- A coupon sent to the gateway, from the moment before the send until its
-- outcome is known: the coupon row once it is authorised and recorded, or
-- closed when the gateway refused it or never received it. A sale has at
-- most one send open, so a retry asks about it instead of issuing a second
-- coupon.
CREATE TABLE fisEnvioCupomENotas (
  idEnvioCupom {ID},
  idVenda INTEGER NOT NULL REFERENCES tbgVenda (idVenda),
  dsIDNota VARCHAR(50) NOT NULL,
  nmSituacao VARCHAR(100),
  dsMotivoStatus VARCHAR(250),
  idCupomFiscal INTEGER REFERENCES fisCupomFiscal (idCupomFiscal),
  flEncerrado {BOOL} NOT NULL DEFAULT 0,
  idUsuario INTEGER,
  dtRegistro {DATETIME} NOT NULL,
  dtAlteracao {DATETIME}
);
CREATE UNIQUE INDEX ux_fisEnvioCupomENotas_idnota ON fisEnvioCupomENotas (dsIDNota);
CREATE INDEX ix_fisEnvioCupomENotas_venda ON fisEnvioCupomENotas (idVenda, flEncerrado);
