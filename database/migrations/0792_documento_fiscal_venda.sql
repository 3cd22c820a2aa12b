-- The fiscal document a sale's list shows is the latest one the sale got:
-- of its latest coupon, its latest authorised or cancelled NFC-e and its NF-e,
-- the one issued last (registered last when the issue date is not known yet),
-- the kind breaking a tie. Keys of different tables say nothing about which
-- came first, so they are never compared with each other.
DROP VIEW vwDetalhamentoVenda;
DROP VIEW vwDocumentoFiscalVenda;

CREATE VIEW vwDocumentoFiscalVenda AS
  SELECT C.idVenda, 1 AS nrTipo, C.idCupomFiscal AS idDocumento, COALESCE(C.dtEmissao, C.dtRegistro) AS dtDocumento,
         C.cdCupomFiscal AS cdCupom, C.chCupomFiscal AS chCupom,
         'Cupom Fiscal' AS nmTipo, COALESCE(C.idStatusCupomFiscal, 0) AS flCupomEmitido
  FROM fisCupomFiscal C
  WHERE C.idCupomFiscal = (SELECT MAX(X.idCupomFiscal) FROM fisCupomFiscal X WHERE X.idVenda = C.idVenda)
  UNION ALL
  SELECT N.idVenda, 2, N.idNFC, COALESCE(N.dtEmissao, N.dtRegistro), N.cdNFC, N.chNFC, 'Nota Fiscal Consumidor', N.idSituacao
  FROM fisNotaFiscalConsumidor N
  WHERE N.idNFC = (SELECT MAX(X.idNFC) FROM fisNotaFiscalConsumidor X WHERE X.idVenda = N.idVenda AND X.idSituacao IN (1, 2))
  UNION ALL
  SELECT V.idVenda, 3, E.idNFe, COALESCE(E.dtEmissao, E.dtRegistro), E.cdNFE, E.chNFE, 'Nota Fiscal Eletrônica', 1
  FROM tbgVenda V
  INNER JOIN fisNotaFiscalEletronica E ON E.idNFe = V.idNFe;

CREATE VIEW vwDetalhamentoVenda AS
  SELECT V.idVenda, V.cdVenda, V.dtVenda, COALESCE(V.dtFaturamento, V.dtVenda) AS dtFaturamento, V.dtRegistro,
         V.flPessoaFisica, V.idPessoa, V.idLoja, V.idUnidade, V.idVendedor, V.idConsultor, V.idConvenio,
         V.idUsuario, V.idTipoVenda, V.idTipoCobranca, V.nmFavorecido, V.idAvalista1, V.idAvalista2,
         V.idVendedorZorvi, V.idNFe, V.vlCredito, V.idStatusFinanceiro AS idStatus, S.nmStatusFinanceiro AS nmStatus,
         V.idStatusAdimplencia, TV.idTipoVenda AS idTipoFormaPagamento,
         COALESCE(D.flCupomEmitido, 0) AS flCupomEmitido, D.cdCupom, D.chCupom, D.nmTipo
  FROM tbgVenda V
  INNER JOIN finStatusFinanceiro S ON S.idStatusFinanceiro = V.idStatusFinanceiro
  LEFT JOIN tbgTipoVenda TV ON TV.idTipoVenda = V.idTipoVenda
  LEFT JOIN vwDocumentoFiscalVenda D ON D.idVenda = V.idVenda
    AND NOT EXISTS (SELECT 1 FROM vwDocumentoFiscalVenda X
                    WHERE X.idVenda = D.idVenda
                      AND (X.dtDocumento > D.dtDocumento
                           OR (X.dtDocumento IS NOT NULL AND D.dtDocumento IS NULL)
                           OR ((X.dtDocumento = D.dtDocumento OR (X.dtDocumento IS NULL AND D.dtDocumento IS NULL))
                               AND X.nrTipo > D.nrTipo)));
