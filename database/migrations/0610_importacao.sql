-- What the imports of the old system's reports record: a duplicata brought
-- from the old receivables keeps its issue date, the note that says where it
-- came from and who imported it.
ALTER TABLE finDuplicata ADD COLUMN dtEmissao {DATETIME};
ALTER TABLE finDuplicata ADD COLUMN dsObservacao VARCHAR(250);
ALTER TABLE finDuplicata ADD COLUMN idUsuario INTEGER;
