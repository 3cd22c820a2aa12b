-- Whether the signer's certificate of an imported supplier note was chained to
-- the installation's trusted roots; when it could not be (no trust store),
-- the user who chose to import it all the same.
ALTER TABLE fisNotaFiscal ADD COLUMN flCadeiaVerificada {BOOL};
ALTER TABLE fisNotaFiscal ADD COLUMN idUsuarioCadeia INTEGER;

INSERT INTO segOperacao (cdOperacao, nmOperacao, dsOperacao)
  SELECT 100000791, 'Importar NF-e de Fornecedor sem Cadeia Verificada',
         'Importa uma nota de fornecedor cujo certificado não pôde ser verificado até uma autoridade confiável'
  WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000791);
