-- The boletos issued before boletos were kept per bank account: Bradesco
-- boletos of each company of the chain, their remittance queue and files and
-- the return files read for them, configured by company parameters
-- (tbgParametro rows of the company, by name).

-- A company's bank code (up to 20 digits) is kept in vlReal.
-- [postgres]
ALTER TABLE tbgParametro ALTER COLUMN vlReal TYPE NUMERIC(24,4);
-- [end]
ALTER TABLE tbgParametro ADD COLUMN idParametroEmpresa INTEGER REFERENCES tbgParametrosEmpresa (idParametrosEmpresa);

CREATE TABLE braBoleto (
  idBoleto {ID},
  idFatura INTEGER NOT NULL REFERENCES tbgFatura (idFatura),
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  nnNossoNumero BIGINT NOT NULL,
  dsNossoNumero VARCHAR(20),
  nnDocumento VARCHAR(10),
  dtDocumento {DATETIME},
  dtVencimento {DATETIME} NOT NULL,
  vlDocumento {MONEY} NOT NULL,
  dtEmissao {DATETIME} NOT NULL,
  flSacadoPessoaFisica {BOOL} NOT NULL DEFAULT 1,
  cdCPFSacado VARCHAR(14),
  nmSacado VARCHAR(150),
  nmEnderecoSacado VARCHAR(150),
  nnEnderecoSacado VARCHAR(20),
  nmBairroSacado VARCHAR(100),
  nmCidadeSacado VARCHAR(100),
  cdUFSacado VARCHAR(2),
  cdCEPSacado VARCHAR(9),
  dtPago {DATETIME},
  dtCredito {DATETIME},
  vlLiquido {MONEY},
  dtTarifa {DATETIME},
  vlTarifa {MONEY},
  dtProcessamento {DATETIME},
  idUsuarioProcessa INTEGER
);
CREATE INDEX ix_braBoleto_fatura ON braBoleto (idFatura);
CREATE INDEX ix_braBoleto_nossoNumero ON braBoleto (nnNossoNumero);

-- A remittance file of a company, numbered per company.
CREATE TABLE braArquivoRemessa (
  idArquivoRemessa {ID},
  nnArquivoRemessa INTEGER NOT NULL,
  nmArquivo VARCHAR(15) NOT NULL,
  dtGeracao {DATETIME} NOT NULL,
  idUsuarioGeracao INTEGER NOT NULL,
  idParametroEmpresa INTEGER NOT NULL REFERENCES tbgParametrosEmpresa (idParametrosEmpresa)
);

-- The queue: a record without a file is pending.
CREATE TABLE braBoletoArquivoRemessa (
  idBoletoArquivoRemessa {ID},
  idBoleto INTEGER NOT NULL REFERENCES braBoleto (idBoleto),
  idArquivoRemessa INTEGER REFERENCES braArquivoRemessa (idArquivoRemessa),
  cdMovimento VARCHAR(2) NOT NULL,
  dtMovimento {DATETIME} NOT NULL,
  idUsuarioMovimento INTEGER
);
CREATE INDEX ix_braBoletoArquivoRemessa_boleto ON braBoletoArquivoRemessa (idBoleto);

CREATE TABLE braArquivoRetorno (
  idArquivoRetorno {ID},
  nnArquivoRetorno INTEGER NOT NULL DEFAULT 0,
  idParametroEmpresa INTEGER REFERENCES tbgParametrosEmpresa (idParametrosEmpresa),
  dtGeracao {DATETIME},
  dtProcessamento {DATETIME} NOT NULL,
  idUsuarioProcessa INTEGER NOT NULL
);

CREATE TABLE braBoletoArquivoRetorno (
  idBoletoArquivoRetorno {ID},
  idBoleto INTEGER NOT NULL REFERENCES braBoleto (idBoleto),
  idArquivoRetorno INTEGER NOT NULL REFERENCES braArquivoRetorno (idArquivoRetorno),
  cdMovimento VARCHAR(2) NOT NULL,
  dtPago {DATETIME},
  dtCredito {DATETIME},
  vlLiquido {MONEY},
  dtTarifa {DATETIME},
  vlTarifa {MONEY},
  flBoletoPago {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX ix_braBoletoArquivoRetorno_boleto ON braBoletoArquivoRetorno (idBoleto);
