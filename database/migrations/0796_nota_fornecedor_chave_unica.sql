-- A supplier note is entered once: two workstations importing the same file
-- at the same moment cannot both register it.
DROP INDEX ix_fisNotaFiscal_chave;
CREATE UNIQUE INDEX ux_fisNotaFiscal_chNota ON fisNotaFiscal (chNota);
