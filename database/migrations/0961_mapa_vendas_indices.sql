-- The sales map reads the payment lines of a period and the duplicatas
-- emitted in it: both by date, so that a month's map reads that month alone.
CREATE INDEX ix_tbgVendaFormaPagamento_registro ON tbgVendaFormaPagamento (dtRegistro, idVenda);
CREATE INDEX ix_finDuplicata_emissao ON finDuplicata (dtEmissao);
