-- The PIX service's answer is kept whole: a copy-and-paste code or an image
-- address cut short is a code no bank accepts.
-- [postgres]
ALTER TABLE finBoleto ALTER COLUMN codQrcode TYPE TEXT;
ALTER TABLE finBoleto ALTER COLUMN codUrlQrcode TYPE TEXT;
-- [end]

-- flPixVerificar: the service answered a PIX boleto with an error or a code
-- that does not check out, while the bank may already hold it; the boleto is
-- kept (never deleted) until someone has checked it with the bank.
ALTER TABLE finBoleto ADD COLUMN flPixVerificar {BOOL} NOT NULL DEFAULT 0;

-- flPagoParcial: the bank paid part of the boleto ("liquidação por conta");
-- the balance it pays later is added to the boleto and to its instalment.
ALTER TABLE finBoleto ADD COLUMN flPagoParcial {BOOL} NOT NULL DEFAULT 0;

-- The legacy return files are read once, as the account ones: by the digest
-- of their bytes, per company.
ALTER TABLE braArquivoRetorno ADD COLUMN dsHash VARCHAR(64);
CREATE UNIQUE INDEX ux_braArquivoRetorno_hash ON braArquivoRetorno (idParametroEmpresa, dsHash);
