-- What the customer, product and sale listings read: a sale's totals beside
-- its detail, sales and duplicatas of a person in one shape, the prescribers
-- and the sale lines a lens order names, and the customer age ranges.

-- The sale's detail with its products' count and totals (as vwVendaTotal
-- computes them; 0 for a sale without lines).
DROP VIEW vwDetalhamentoVenda;
CREATE VIEW vwDetalhamentoVenda AS
  SELECT V.idVenda, V.cdVenda, V.dtVenda, COALESCE(V.dtFaturamento, V.dtVenda) AS dtFaturamento, V.dtRegistro,
         V.flPessoaFisica, V.idPessoa, V.idLoja, V.idUnidade, V.idVendedor, V.idConsultor, V.idConvenio,
         V.idUsuario, V.idTipoVenda, V.idTipoCobranca, V.nmFavorecido, V.idAvalista1, V.idAvalista2,
         V.idVendedorZorvi, V.idNFe, V.vlCredito, V.idStatusFinanceiro AS idStatus, S.nmStatusFinanceiro AS nmStatus,
         V.idStatusAdimplencia, TV.idTipoVenda AS idTipoFormaPagamento,
         COALESCE(D.flCupomEmitido, 0) AS flCupomEmitido, D.cdCupom, D.chCupom, D.nmTipo,
         COALESCE(T.qtProdutos, 0) AS qtProdutos, COALESCE(T.vlTotaProdutos, 0) AS vlTotaProdutos,
         COALESCE(T.vlDesconto, 0) AS vlDesconto, COALESCE(T.vlFinal, 0) AS vlFinal
  FROM tbgVenda V
  INNER JOIN finStatusFinanceiro S ON S.idStatusFinanceiro = V.idStatusFinanceiro
  LEFT JOIN tbgTipoVenda TV ON TV.idTipoVenda = V.idTipoVenda
  LEFT JOIN (SELECT VP.idVenda, SUM(VP.qtProduto) AS qtProdutos, SUM(VP.qtProduto * VP.vlVenda) AS vlTotaProdutos,
                    SUM(COALESCE(VP.vlDesconto, 0)) AS vlDesconto,
                    SUM(VP.qtProduto * VP.vlVenda) - SUM(COALESCE(VP.vlDesconto, 0)) AS vlFinal
             FROM tbgVendaProduto VP GROUP BY VP.idVenda) T ON T.idVenda = V.idVenda
  LEFT JOIN vwDocumentoFiscalVenda D ON D.idVenda = V.idVenda
    AND NOT EXISTS (SELECT 1 FROM vwDocumentoFiscalVenda X
                    WHERE X.idVenda = D.idVenda
                      AND (X.dtDocumento > D.dtDocumento
                           OR (X.dtDocumento IS NOT NULL AND D.dtDocumento IS NULL)
                           OR ((X.dtDocumento = D.dtDocumento OR (X.dtDocumento IS NULL AND D.dtDocumento IS NULL))
                               AND X.nrTipo > D.nrTipo)));

-- A person's sales (flVenda 1) and duplicatas (0) in one row shape.
CREATE VIEW vwVendaDuplicata AS
  SELECT V.idVenda AS id, V.cdVenda AS cd, 'VENDA' AS Tipo, 1 AS flVenda, V.idLoja,
         COALESCE(V.dtRegistro, V.dtVenda) AS dtRegistro, V.idPessoa
  FROM tbgVenda V
  UNION ALL
  SELECT D.idDuplicata, D.cdDuplicata, 'DUPLICATA', 0, D.idLoja, COALESCE(D.dtRegistro, D.dtEmissao), D.idPessoa
  FROM finDuplicata D;

-- Prescribers with their names; a blank CRM is no CRM.
CREATE VIEW vwMedico AS
  SELECT M.idMedico, M.idPessoa, P.nmPessoa, NULLIF(TRIM(M.cdCRM), '') AS cdCRM, M.cdCBOO
  FROM tbgMedico M
  INNER JOIN tbgPessoa P ON P.idPessoa = M.idPessoa;

-- The sale lines a lens order may name as its frame or lens.
CREATE VIEW vwProdutoOS AS
  SELECT VP.idVendaProduto, VP.idVenda, P.idProduto, P.cdProduto, P.dsProduto
  FROM tbgVendaProduto VP
  INNER JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja
  INNER JOIN tbgProduto P ON P.idProduto = PL.idProduto;

-- Customer age ranges (ages inclusive); the sold-products report lays out
-- ranges 1 to 5 side by side.
CREATE TABLE tbgFaixaEtaria (
  idFaixaEtaria INTEGER PRIMARY KEY,
  dsFaixaEtaria VARCHAR(50) NOT NULL,
  nnIni INTEGER NOT NULL,
  nnFim INTEGER NOT NULL
);
INSERT INTO tbgFaixaEtaria (idFaixaEtaria, dsFaixaEtaria, nnIni, nnFim) VALUES (1, 'ATÉ 17 ANOS', 0, 17);
INSERT INTO tbgFaixaEtaria (idFaixaEtaria, dsFaixaEtaria, nnIni, nnFim) VALUES (2, '18 A 29 ANOS', 18, 29);
INSERT INTO tbgFaixaEtaria (idFaixaEtaria, dsFaixaEtaria, nnIni, nnFim) VALUES (3, '30 A 44 ANOS', 30, 44);
INSERT INTO tbgFaixaEtaria (idFaixaEtaria, dsFaixaEtaria, nnIni, nnFim) VALUES (4, '45 A 59 ANOS', 45, 59);
INSERT INTO tbgFaixaEtaria (idFaixaEtaria, dsFaixaEtaria, nnIni, nnFim) VALUES (5, '60 ANOS OU MAIS', 60, 200);
