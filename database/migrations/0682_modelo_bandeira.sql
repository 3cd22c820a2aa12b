-- The settlement sheets of card acquirers and PIX providers the
-- reconciliation can read. Layout 1 is the sheet with the eight titled
-- columns (payment and posting dates, method, gross, fee, net, authorisation
-- and NSU); other rows are data kept for layouts without a reader.
CREATE TABLE tbgModeloBandeira (
  idModeloBandeira INTEGER PRIMARY KEY,
  nmModeloBandeira VARCHAR(100) NOT NULL
);
INSERT INTO tbgModeloBandeira (idModeloBandeira, nmModeloBandeira) VALUES (1, 'PADRÃO (8 COLUNAS)');

-- Finding a sale payment by the NSU or the authorisation the sheet carries.
CREATE INDEX ix_tbgVendaFormaPagamento_nsu ON tbgVendaFormaPagamento (cdNSU);
CREATE INDEX ix_tbgVendaFormaPagamento_autorizacao ON tbgVendaFormaPagamento (cdAutorizacao);
