-- Collection areas and what the delinquency reports read of the ledger.

-- A collection (and loyalty) area: its responsible employee (a user), the
-- user who created it, whether it is reserved for the call centre, and the
-- stores it covers. idCidade of a link is the city the collection report
-- groups the customers' cities by.
CREATE TABLE finArea (
  idArea {ID},
  nmArea VARCHAR(100) NOT NULL,
  idFuncionario INTEGER,
  idUsuario INTEGER,
  flCallCenter {BOOL} NOT NULL DEFAULT 0
);
CREATE TABLE finAreaCidade (
  idAreaCidade {ID},
  idArea INTEGER NOT NULL REFERENCES finArea (idArea),
  idLoja INTEGER REFERENCES tbgLoja (idLoja),
  idCidade INTEGER REFERENCES tbgCidade (idCidade)
);
CREATE INDEX ix_finAreaCidade_area ON finAreaCidade (idArea);
CREATE INDEX ix_finAreaCidade_loja ON finAreaCidade (idLoja);
CREATE INDEX ix_finAreaCidade_cidade ON finAreaCidade (idCidade);

-- Every live instalment (those an agreement replaced are left out) with the
-- store and band of its sale or duplicata. An instalment belongs to the
-- areas that cover its store: idArea and idAreaCallCenter give the first of
-- each kind; the reports test membership against every area of the store.
CREATE VIEW vwFaturaArea AS
  SELECT F.idFatura, F.idVenda, F.idDuplicata, F.idPessoa, F.idLoja, F.idFormaPagamento, F.cdReferencia,
         F.dtVencimento, F.vlFatura, F.dtPago, F.vlPago,
         COALESCE(V.idStatusAdimplencia, D.idStatusAdimplencia) AS idStatusAdimplencia,
         (SELECT MIN(AC.idArea) FROM finAreaCidade AC JOIN finArea A ON A.idArea = AC.idArea
          WHERE AC.idLoja = F.idLoja AND A.flCallCenter = 0) AS idArea,
         (SELECT MIN(AC.idArea) FROM finAreaCidade AC JOIN finArea A ON A.idArea = AC.idArea
          WHERE AC.idLoja = F.idLoja AND A.flCallCenter = 1) AS idAreaCallCenter
  FROM vwFatura F
  LEFT JOIN tbgVenda V ON V.idVenda = F.idVenda
  LEFT JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata
  WHERE F.flExcluida = 0;

-- The same with the city of the customer's address (empty without address).
CREATE VIEW vwFaturaCidade AS
  SELECT FA.idFatura, FA.idVenda, FA.idDuplicata, FA.idPessoa, FA.idLoja, FA.idFormaPagamento, FA.cdReferencia,
         FA.dtVencimento, FA.vlFatura, FA.dtPago, FA.vlPago, FA.idStatusAdimplencia, FA.idArea, FA.idAreaCallCenter,
         E.idCidade
  FROM vwFaturaArea FA
  LEFT JOIN tbgPessoa P ON P.idPessoa = FA.idPessoa
  LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro;

-- Phones for display, from their digits (other text unchanged): a mobile of
-- 11 digits "(99) 99999-9999", 10 digits as a landline "(99) 9999-9999".
-- [postgres]
CREATE OR REPLACE FUNCTION formatarCelular(c TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN c ~ '^[0-9]{11}$' THEN '(' || substr(c, 1, 2) || ') ' || substr(c, 3, 5) || '-' || substr(c, 8, 4)
              WHEN c ~ '^[0-9]{10}$' THEN '(' || substr(c, 1, 2) || ') ' || substr(c, 3, 4) || '-' || substr(c, 7, 4)
              ELSE c END
$$;
CREATE OR REPLACE FUNCTION formatarTelefoneFixo(c TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN c ~ '^[0-9]{10}$' THEN '(' || substr(c, 1, 2) || ') ' || substr(c, 3, 4) || '-' || substr(c, 7, 4)
              ELSE c END
$$;
-- [end]
