-- Banks that issue boletos. Barcodes and bank files exist for these two only.
CREATE TABLE finBanco (
  idBanco INTEGER PRIMARY KEY,
  nmBanco VARCHAR(50) NOT NULL,
  cdBanco VARCHAR(3) NOT NULL
);
INSERT INTO finBanco (idBanco, nmBanco, cdBanco) VALUES (1, 'BRADESCO', '237');
INSERT INTO finBanco (idBanco, nmBanco, cdBanco) VALUES (2, 'SANTANDER', '033');

-- Document species, and which of them each bank accepts (with the bank's code).
CREATE TABLE finEspecieDoc (
  idEspecieDoc INTEGER PRIMARY KEY,
  cdEspecie VARCHAR(5) NOT NULL,
  dsEspecie VARCHAR(50) NOT NULL
);
INSERT INTO finEspecieDoc (idEspecieDoc, cdEspecie, dsEspecie) VALUES (1, 'DM', 'DM - DUPLICATA MERCANTIL');
INSERT INTO finEspecieDoc (idEspecieDoc, cdEspecie, dsEspecie) VALUES (2, 'DS', 'DS - DUPLICATA DE SERVIÇO');
INSERT INTO finEspecieDoc (idEspecieDoc, cdEspecie, dsEspecie) VALUES (3, 'NP', 'NP - NOTA PROMISSÓRIA');
INSERT INTO finEspecieDoc (idEspecieDoc, cdEspecie, dsEspecie) VALUES (4, 'RC', 'RC - RECIBO');

CREATE TABLE finEspecieDocBanco (
  idBancoEspecie INTEGER PRIMARY KEY,
  idBanco INTEGER NOT NULL REFERENCES finBanco (idBanco),
  idEspecieDoc INTEGER NOT NULL REFERENCES finEspecieDoc (idEspecieDoc),
  cdEspecieBanco VARCHAR(2) NOT NULL
);
INSERT INTO finEspecieDocBanco (idBancoEspecie, idBanco, idEspecieDoc, cdEspecieBanco) VALUES (1, 1, 1, '01');
INSERT INTO finEspecieDocBanco (idBancoEspecie, idBanco, idEspecieDoc, cdEspecieBanco) VALUES (2, 1, 2, '12');
INSERT INTO finEspecieDocBanco (idBancoEspecie, idBanco, idEspecieDoc, cdEspecieBanco) VALUES (3, 1, 3, '02');
INSERT INTO finEspecieDocBanco (idBancoEspecie, idBanco, idEspecieDoc, cdEspecieBanco) VALUES (4, 1, 4, '05');
INSERT INTO finEspecieDocBanco (idBancoEspecie, idBanco, idEspecieDoc, cdEspecieBanco) VALUES (5, 2, 1, '01');
INSERT INTO finEspecieDocBanco (idBancoEspecie, idBanco, idEspecieDoc, cdEspecieBanco) VALUES (6, 2, 3, '02');
INSERT INTO finEspecieDocBanco (idBancoEspecie, idBanco, idEspecieDoc, cdEspecieBanco) VALUES (7, 2, 4, '05');

-- A bank account that issues boletos. The lengths the bank files rely on are
-- checked by the account's procedures; flHomologada and the PIX columns are
-- set only through SPUfinContaBancariaHomologacao.
CREATE TABLE finContaBancaria (
  idContaBancaria {ID},
  idBanco INTEGER NOT NULL REFERENCES finBanco (idBanco),
  idBancoEspecie INTEGER REFERENCES finEspecieDocBanco (idBancoEspecie),
  cdEmpresa VARCHAR(20),
  nmCedente VARCHAR(50) NOT NULL,
  cdCNPJ VARCHAR(14) NOT NULL,
  cdCedente VARCHAR(20) NOT NULL,
  nmLocalPag VARCHAR(250),
  nmEnderecoCedente VARCHAR(250),
  cdAgencia VARCHAR(6) NOT NULL,
  cdConta VARCHAR(9) NOT NULL,
  cdCarteira VARCHAR(2) NOT NULL,
  cdAceite VARCHAR(1) NOT NULL DEFAULT 'N',
  dsInstrucao1 VARCHAR(75),
  dsInstrucao2 VARCHAR(75),
  dsInstrucao3 VARCHAR(75),
  dsInstrucao4 VARCHAR(75),
  dsInstrucao5 VARCHAR(75),
  dsInstrucao6 VARCHAR(75),
  QtdBoletoRegistrar INTEGER NOT NULL DEFAULT 0,
  QtdMaxParcelaAtraso INTEGER NOT NULL DEFAULT 0,
  cdTransmissao240 VARCHAR(50),
  cdTransmissao400 VARCHAR(50),
  cdComplemento VARCHAR(5),
  cdEstacao VARCHAR(5),
  flHomologada {BOOL} NOT NULL DEFAULT 0,
  flGeraPix {BOOL} NOT NULL DEFAULT 0,
  cdTipoChave VARCHAR(20),
  cdChavePix VARCHAR(100),
  dsMensagemPix VARCHAR(250),
  dsURLWebServicePIX VARCHAR(250)
);

-- The stores whose instalments an account collects: one account per store.
CREATE TABLE finContaBancariaLoja (
  idLojaContaBancaria {ID},
  idLoja INTEGER NOT NULL REFERENCES tbgLoja (idLoja),
  idContaBancaria INTEGER NOT NULL REFERENCES finContaBancaria (idContaBancaria)
);
CREATE UNIQUE INDEX ux_finContaBancariaLoja_loja ON finContaBancariaLoja (idLoja);

CREATE VIEW vwContaBancariaLoja AS
SELECT L.idLojaContaBancaria, L.idLoja AS idLojaConta, B.nmBanco, B.cdBanco, C.*
FROM finContaBancariaLoja L
INNER JOIN finContaBancaria C ON C.idContaBancaria = L.idContaBancaria
INNER JOIN finBanco B ON B.idBanco = C.idBanco;

-- The one user who may change an account's identity (bank, agency, account,
-- codes); none until an administrator names one.
INSERT INTO tbgParametro (idParametro, nmParametro, vlInteger) VALUES (80, 'ADMINISTRADOR DAS CONTAS BANCÁRIAS (ID DO USUÁRIO)', NULL);
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000165, 'Incluir Conta Bancária');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000166, 'Alterar Conta Bancária');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000167, 'Excluir Conta Bancária');
INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (100000272, 'Homologação e PIX da Conta Bancária');
