-- A supplier is a legal person with a supplier code. Its key stays the
-- person's key (what the catalogue points to); the code users see comes from
-- SQ_cdFornecedor unless one is given.
ALTER TABLE estFornecedor ADD COLUMN cdFornecedor INTEGER;
CREATE UNIQUE INDEX ux_estFornecedor_codigo ON estFornecedor (cdFornecedor);
CREATE SEQUENCE SQ_cdFornecedor START WITH 1;
-- Codes given before the sequence existed stay taken.
-- [postgres]
SELECT setval('sq_cdfornecedor', COALESCE((SELECT MAX(cdFornecedor) FROM estFornecedor), 0) + 1, false);
-- [sqlite]
UPDATE ivelo_sequence SET value = COALESCE((SELECT MAX(cdFornecedor) FROM estFornecedor), 0) WHERE name = 'sq_cdfornecedor';
-- [end]
