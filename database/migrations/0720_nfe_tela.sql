-- What the NF-e screen composes and reads: the document a return refers to
-- (its kind and row among the chain's own fiscal documents, and the store
-- credit it gives), the recipients and the stock rows as the screen looks them
-- up, and the operation codes of its actions.

-- The note's own totals beside its freight and total.
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN vlSeguro {MONEY};
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN vlDesconto {MONEY};
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN vlOutrosCustos {MONEY};
-- Whether the note went to SEFAZ through eNotas (set when it is numbered for its first send).
ALTER TABLE fisNotaFiscalEletronica ADD COLUMN flENotas {BOOL} NOT NULL DEFAULT 0;

-- The referenced document: besides its key, which of the chain's documents it
-- is (cdTipo 1 CF-e, 2 supplier note, 3 NFC-e, 4 NF-e; idDoc its row) and the
-- store credit the return gives the customer.
ALTER TABLE fisDocReferenciadoNFe ADD COLUMN cdTipo INTEGER;
ALTER TABLE fisDocReferenciadoNFe ADD COLUMN idDoc INTEGER;
ALTER TABLE fisDocReferenciadoNFe ADD COLUMN vlCreditoGerado {MONEY};
DROP VIEW vwDocReferenciadoNFe;
CREATE VIEW vwDocReferenciadoNFe AS
  SELECT idDocReferenciado, idNFe, chDoc, COALESCE(cdTipo, 0) AS cdTipo, idDoc, vlCreditoGerado
  FROM fisDocReferenciadoNFe;

-- Every fiscal document of the chain that has an access key, as a return
-- looks its key up. Supplier notes keep no key here, so kind 2 never matches.
CREATE VIEW vwChaveDocumento AS
  SELECT C.idCupomFiscal AS idDoc, C.chCupomFiscal AS chDoc, 1 AS cdTipo, 'CF-e' AS Tipo, L.nmLoja AS LojaFiscal
  FROM fisCupomFiscal C
  LEFT JOIN tbgVenda V ON V.idVenda = C.idVenda
  LEFT JOIN tbgLoja L ON L.idLoja = V.idLoja
  WHERE C.chCupomFiscal IS NOT NULL
  UNION ALL
  SELECT N.idNFC, N.chNFC, 3, 'NFC-e', L.nmLoja
  FROM fisNotaFiscalConsumidor N
  LEFT JOIN tbgLoja L ON L.idLoja = N.idLoja
  WHERE N.chNFC IS NOT NULL
  UNION ALL
  SELECT E.idNFe, E.chNFE, 4, 'NF-e', (SELECT MIN(L.nmLoja) FROM tbgLoja L WHERE L.idPessoaJuridica = E.idEmitente)
  FROM fisNotaFiscalEletronica E
  WHERE E.chNFE IS NOT NULL;

-- A legal person as the NF-e's parties read it: names, address with the IBGE
-- codes of city and state (the state's key is its IBGE code), registration,
-- tax regime and ICMS taxpayer kind. Stores and suppliers are read through it
-- too, joined by idPessoaJuridica.
CREATE VIEW vwPessoaJuridicaNFe AS
  SELECT P.idPessoa AS idPessoaJuridica, P.cdPessoa, P.nmPessoa AS nmFantasia, J.nmRazaoSocial, J.cdCNPJ,
         P.idLogradouro, E.nmLogradouro, P.nnEndereco, E.idBairro, E.nmBairro, E.idCidade, C.cdCidade, E.nmCidade,
         E.idEstado, E.idEstado AS cdEstado, E.sgEstado, E.cdCEP, P.dsComplemento, J.cdIE,
         COALESCE(CRT.cdCRT, 0) AS cdCRT, P.idTipoContribuinteICMS, T.dsTipoContribuinteICMS
  FROM tbgPessoa P
  INNER JOIN tbgPessoaJuridica J ON J.idPessoa = P.idPessoa
  LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro
  LEFT JOIN tbgCidade C ON C.idCidade = E.idCidade
  LEFT JOIN fisCRT CRT ON CRT.idCRT = J.idCRT
  LEFT JOIN fisTipoContribuinteICMS T ON T.idTipoContribuinteICMS = P.idTipoContribuinteICMS;

-- A store's stock row with its product, as an NF-e's items and movements read it.
CREATE VIEW vwEstoqueLoja AS
  SELECT PL.idProdutoLoja, PL.idLoja, PL.idProduto, P.cdProduto, P.cdReferencia, P.dsProduto, PL.qtAtual,
         P.vlCusto, P.vlVenda, P.flSemContagem
  FROM estProdutoLoja PL
  INNER JOIN tbgProduto P ON P.idProduto = PL.idProduto;

CREATE INDEX ix_estMovimento_nfe ON estMovimento (idNFe);

-- The screen's actions under operation codes.
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000109, 'Gerar Movimento da NF-e' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000109);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000151, 'Duplicar NF-e' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000151);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000152, 'Inutilizar Faixa de NF-e' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000152);
INSERT INTO segOperacao (cdOperacao, nmOperacao)
  SELECT 100000160, 'Informar Valor do Imposto da NF-e' WHERE NOT EXISTS (SELECT 1 FROM segOperacao WHERE cdOperacao = 100000160);

-- The colour the NF-e list draws each situation's name in.
ALTER TABLE fisSituacaoNFe ADD COLUMN dsCor VARCHAR(20);
UPDATE fisSituacaoNFe SET dsCor = '#008000' WHERE idSituacaoNFe = 1;
UPDATE fisSituacaoNFe SET dsCor = '#FF0000' WHERE idSituacaoNFe = 2;
UPDATE fisSituacaoNFe SET dsCor = '#0000FF' WHERE idSituacaoNFe IN (3, 4);
UPDATE fisSituacaoNFe SET dsCor = '#800000' WHERE idSituacaoNFe = 5;
UPDATE fisSituacaoNFe SET dsCor = '#808080' WHERE idSituacaoNFe = 6;
