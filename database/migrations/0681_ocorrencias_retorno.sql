-- What the bank-2 return files' occurrence codes and reason codes mean, as
-- the processed-boletos report names them. An occurrence read from a file
-- whose code is not here is still stored and listed (without a description).
CREATE TABLE finOcorrenciaRetorno (
  cdOcorrencia VARCHAR(2) PRIMARY KEY,
  dsOcorrencia VARCHAR(100) NOT NULL
);
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('01', 'TÍTULO NÃO EXISTE');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('02', 'ENTRADA DE TÍTULO CONFIRMADA');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('03', 'ENTRADA DE TÍTULO REJEITADA');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('06', 'LIQUIDAÇÃO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('07', 'LIQUIDAÇÃO POR CONTA');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('08', 'LIQUIDAÇÃO POR SALDO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('09', 'BAIXA AUTOMÁTICA');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('10', 'TÍTULO BAIXADO CONFORME INSTRUÇÃO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('11', 'TÍTULO EM SER');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('12', 'ABATIMENTO CONCEDIDO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('13', 'ABATIMENTO CANCELADO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('14', 'PRORROGAÇÃO DE VENCIMENTO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('15', 'ENVIADO PARA CARTÓRIO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('16', 'TÍTULO JÁ BAIXADO OU LIQUIDADO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('17', 'LIQUIDADO EM CARTÓRIO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('21', 'ENTRADA EM CARTÓRIO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('22', 'RETIRADO DE CARTÓRIO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('24', 'CUSTAS DE CARTÓRIO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('25', 'PROTESTAR TÍTULO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('26', 'SUSTAR PROTESTO');
INSERT INTO finOcorrenciaRetorno (cdOcorrencia, dsOcorrencia) VALUES ('28', 'DÉBITO DE TARIFAS E CUSTAS');

CREATE TABLE finOcorrenciaRetornoMotivo (
  cdMovimento VARCHAR(2) NOT NULL,
  cdMovimentoMotivo VARCHAR(11) NOT NULL,
  dsMotivo VARCHAR(150) NOT NULL,
  PRIMARY KEY (cdMovimento, cdMovimentoMotivo)
);

CREATE VIEW vwSantanderOcorrenciaRetorno AS
  SELECT cdOcorrencia, dsOcorrencia FROM finOcorrenciaRetorno;
CREATE VIEW vwSanOcorrenciaRetornoMotivo AS
  SELECT cdMovimento, cdMovimentoMotivo, dsMotivo FROM finOcorrenciaRetornoMotivo;
