-- Remittance and return files of the boleto accounts.
--
-- finContaBancaria.nnUltimoArquivoRemessa  the last remittance file number the
--                           account wrote; SPIfinArquivoRemessa increments it in
--                           the row, so the bank sees the numbers grow.
-- finArquivoRetorno         one row per return file read: the account, the
--                           operator who ran it (idUsuario), the file's date,
--                           and the SHA-256 of its bytes (dsHash): a file whose
--                           digest is known for the account is not read again.
-- finBoletoArquivoRetorno   each occurrence of a boleto in a return file, as the
--                           bank wrote it; the payment columns only when paid.
ALTER TABLE finContaBancaria ADD COLUMN nnUltimoArquivoRemessa INTEGER NOT NULL DEFAULT 0;

CREATE TABLE finArquivoRetorno (
  idArquivoRetorno {ID},
  idBanco INTEGER NOT NULL REFERENCES finBanco (idBanco),
  idContaBancaria INTEGER NOT NULL REFERENCES finContaBancaria (idContaBancaria),
  nnArquivoRetorno INTEGER NOT NULL DEFAULT 0,
  nmArquivo VARCHAR(255),
  dsHash VARCHAR(64) NOT NULL,
  idUsuario INTEGER NOT NULL,
  dtGeracao {DATETIME},
  dtProcessamento {DATETIME} NOT NULL
);
CREATE UNIQUE INDEX ux_finArquivoRetorno_hash ON finArquivoRetorno (idContaBancaria, dsHash);

CREATE TABLE finBoletoArquivoRetorno (
  idBoletoArquivoRetorno {ID},
  idBoleto INTEGER NOT NULL REFERENCES finBoleto (idBoleto),
  idArquivoRetorno INTEGER NOT NULL REFERENCES finArquivoRetorno (idArquivoRetorno),
  cdMovimento VARCHAR(2) NOT NULL,
  cdMovimentoMotivo VARCHAR(11),
  dtPago {DATETIME},
  dtCredito {DATETIME},
  vlLiquido {MONEY},
  dtTarifa {DATETIME},
  vlTarifa {MONEY},
  flBoletoPago {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX ix_finBoletoArquivoRetorno_boleto ON finBoletoArquivoRetorno (idBoleto);
CREATE INDEX ix_finBoletoArquivoRetorno_arquivo ON finBoletoArquivoRetorno (idArquivoRetorno);

-- The user the bank's payments are posted as (the operator who ran the file
-- is kept with the file and on the boleto).
INSERT INTO tbgParametro (idParametro, nmParametro, vlInteger) VALUES (86, 'USUÁRIO DAS BAIXAS POR RETORNO BANCÁRIO (ID DO USUÁRIO)', 54404);
