-- Boletos: the boleto of an instalment with its codes and the data printed on
-- it, the nosso-número numbering per bank account, and the queue of records
-- the bank must receive (registrations and cancellations) with the remittance
-- files they went out in.
--
-- Tables and columns other areas read:
--   finBoleto                 one row per issued boleto of an instalment (idFatura);
--                             codes nnNossoNumero, dsNossoNumero, cdCodBarras,
--                             dsLinhaDigitavel; payer *Sacado; payment columns
--                             dtPago, dtCredito, vlLiquido, dtTarifa, vlTarifa,
--                             dtProcessamento, idUsuarioProcessa (filled from
--                             the bank's return); flImpresso; PIX codQrcode,
--                             codUrlQrcode and flPixPendente.
--   vwUltimoBoleto            (idFatura, idBoleto): the instalment's current boleto.
--   finArquivoRemessa         one row per remittance file (idArquivoRemessa,
--                             nnArquivo, nmArquivo, idBanco, idContaBancaria,
--                             idUsuario, dtGeracao). Row 1 is no file: it marks
--                             the records registered through PIX.
--   finBoletoArquivoRemessa   the queue: idBoleto, cdMovimento ('01' register,
--                             '02' cancel, 'PX' registered through PIX),
--                             idArquivoRemessa (NULL while pending), idUsuario.
--   vwBoletosArquivoRemessa   the pending '01' and '02' records with their
--                             boleto and account, by idContaBancaria.
--   finContaBancaria.nnUltimoNossoNumero  the last nosso-número the account issued.
--   finBanco.cdBancoBoleto    the bank's code with its check digit ("237-2").

-- The last nosso-número each account issued; SPIfinBoleto_nnNossoNumero
-- increments it in the row, so two workstations never get the same number.
ALTER TABLE finContaBancaria ADD COLUMN nnUltimoNossoNumero BIGINT NOT NULL DEFAULT 0;

CREATE TABLE finBoleto (
  idBoleto {ID},
  idFatura INTEGER NOT NULL REFERENCES tbgFatura (idFatura),
  idContaBancaria INTEGER NOT NULL REFERENCES finContaBancaria (idContaBancaria),
  idBanco INTEGER NOT NULL REFERENCES finBanco (idBanco),
  nnNossoNumero BIGINT NOT NULL,
  dsNossoNumero VARCHAR(15),
  dsLocalPagamento VARCHAR(250),
  nmCedente VARCHAR(50),
  cdCNPJCedente VARCHAR(14),
  dsAgenciaCodCedente VARCHAR(30),
  cdCedente VARCHAR(20),
  dsEnderecoCedente VARCHAR(250),
  dtDocumento {DATETIME},
  nnDocumento VARCHAR(10),
  cdEspecieDoc VARCHAR(5),
  nnEspecieDoc INTEGER,
  cdAceite VARCHAR(1),
  cdCarteira VARCHAR(3),
  cdEspecie VARCHAR(5),
  vlDocumento {MONEY},
  dtVencimento {DATETIME},
  dtEmissao {DATETIME} NOT NULL,
  nmSacado VARCHAR(150),
  cdCPFSacado VARCHAR(14),
  flSacadoPessoaFisica {BOOL},
  nmEnderecoSacado VARCHAR(150),
  nnEnderecoSacado VARCHAR(20),
  nmBairroSacado VARCHAR(100),
  nmCidadeSacado VARCHAR(100),
  cdUFSacado VARCHAR(2),
  cdCEPSacado VARCHAR(9),
  cdCodBarras VARCHAR(44),
  dsLinhaDigitavel VARCHAR(54),
  dsInstrucoes1 VARCHAR(75),
  dsInstrucoes2 VARCHAR(75),
  dsInstrucoes3 VARCHAR(75),
  dsInstrucoes4 VARCHAR(75),
  dsInstrucoes5 VARCHAR(75),
  dsInstrucoes6 VARCHAR(75),
  idLojaEmite INTEGER REFERENCES tbgLoja (idLoja),
  idUnidadeEmite INTEGER REFERENCES tbgUnidade (idUnidade),
  idUsuario INTEGER,
  flImpresso {BOOL} NOT NULL DEFAULT 0,
  -- PIX accounts: the copy-and-paste code and the QR-code address the bank's
  -- service answered. flPixPendente: the boleto was written but the service
  -- has not confirmed its registration yet (a later attempt sends it again).
  codQrcode VARCHAR(400),
  codUrlQrcode VARCHAR(250),
  flPixPendente {BOOL} NOT NULL DEFAULT 0,
  dtPago {DATETIME},
  dtCredito {DATETIME},
  vlLiquido {MONEY},
  dtTarifa {DATETIME},
  vlTarifa {MONEY},
  dtProcessamento {DATETIME},
  idUsuarioProcessa INTEGER
);
CREATE UNIQUE INDEX ux_finBoleto_nossoNumero ON finBoleto (idContaBancaria, nnNossoNumero);
CREATE INDEX ix_finBoleto_fatura ON finBoleto (idFatura);
CREATE INDEX ix_finBoleto_dsNossoNumero ON finBoleto (dsNossoNumero);

-- The current boleto of an instalment is its latest.
CREATE VIEW vwUltimoBoleto AS
  SELECT idFatura, MAX(idBoleto) AS idBoleto
  FROM finBoleto
  GROUP BY idFatura;

-- A remittance file of an account. Row 1 stands for the PIX web service: the
-- records it registered count as sent without any file.
CREATE TABLE finArquivoRemessa (
  idArquivoRemessa {ID},
  nnArquivo INTEGER,
  nmArquivo VARCHAR(100),
  idBanco INTEGER REFERENCES finBanco (idBanco),
  idContaBancaria INTEGER REFERENCES finContaBancaria (idContaBancaria),
  idUsuario INTEGER,
  dtGeracao {DATETIME} NOT NULL
);
INSERT INTO finArquivoRemessa (idArquivoRemessa, nnArquivo, nmArquivo, dtGeracao) VALUES (1, 0, 'REGISTRO PIX', CURRENT_TIMESTAMP);

CREATE TABLE finBoletoArquivoRemessa (
  idBoletoArquivoRemessa {ID},
  idBoleto INTEGER NOT NULL REFERENCES finBoleto (idBoleto),
  idArquivoRemessa INTEGER REFERENCES finArquivoRemessa (idArquivoRemessa),
  cdMovimento VARCHAR(2) NOT NULL CHECK (cdMovimento IN ('01', '02', 'PX')),
  idUsuario INTEGER NOT NULL,
  dtRegistro {DATETIME} NOT NULL
);
CREATE INDEX ix_finBoletoArquivoRemessa_boleto ON finBoletoArquivoRemessa (idBoleto);
CREATE INDEX ix_finBoletoArquivoRemessa_arquivo ON finBoletoArquivoRemessa (idArquivoRemessa);

-- Instalments that may get a boleto: open, not replaced by an agreement, and
-- without a current boleto that still stands (one never cancelled).
CREATE VIEW vwFaturaGeracaoBoleto AS
  SELECT F.*
  FROM vwFatura F
  WHERE F.flExcluida = 0 AND F.vlPago IS NULL AND F.dtPago IS NULL
    AND NOT EXISTS (SELECT 1 FROM vwUltimoBoleto UB
                    WHERE UB.idFatura = F.idFatura
                      AND NOT EXISTS (SELECT 1 FROM finBoletoArquivoRemessa R
                                      WHERE R.idBoleto = UB.idBoleto AND R.cdMovimento = '02'));

-- The records waiting for the next remittance file of their account, with
-- what the bank's layouts need of the boleto and of the account. The PIX
-- records are never pending. cdEspecie is the bank's species number of the
-- boleto as issued.
CREATE VIEW vwBoletosArquivoRemessa AS
  SELECT R.idBoletoArquivoRemessa, R.idBoleto, R.cdMovimento, R.idUsuario,
         B.idContaBancaria, B.idBanco, B.idFatura, B.nnNossoNumero, B.dsNossoNumero, B.nnDocumento,
         B.dtVencimento, B.vlDocumento, B.dtEmissao, B.flSacadoPessoaFisica, B.cdCPFSacado, B.nmSacado,
         B.nmEnderecoSacado, B.nnEnderecoSacado, B.nmBairroSacado, B.nmCidadeSacado, B.cdUFSacado, B.cdCEPSacado,
         B.nnEspecieDoc AS cdEspecie,
         BC.cdBanco, C.cdEmpresa, C.nmCedente, C.cdCarteira, C.cdAgencia, C.cdConta, C.cdCNPJ,
         C.cdTransmissao400, C.cdAceite, C.cdComplemento
  FROM finBoletoArquivoRemessa R
  INNER JOIN finBoleto B ON B.idBoleto = R.idBoleto
  INNER JOIN finContaBancaria C ON C.idContaBancaria = B.idContaBancaria
  INNER JOIN finBanco BC ON BC.idBanco = B.idBanco
  WHERE R.idArquivoRemessa IS NULL AND R.cdMovimento IN ('01', '02');

-- The bank's code as a boleto prints it, with its check digit.
ALTER TABLE finBanco ADD COLUMN cdBancoBoleto VARCHAR(5);
UPDATE finBanco SET cdBancoBoleto = '237-2' WHERE idBanco = 1;
UPDATE finBanco SET cdBancoBoleto = '033-7' WHERE idBanco = 2;

-- The event a printed batch of boletos leaves on its sale or duplicata.
INSERT INTO tbgTipoEvento (idTipoEvento, nmTipoEvento) VALUES (11, 'IMPRESSÃO DE BOLETO');
