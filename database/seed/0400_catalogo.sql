-- Demo catalogue of a fresh install: classifications, a handful of frames,
-- lenses, sunglasses and accessories, and their stock in every shop.

INSERT INTO tbgGrupo (nmGrupo, flValorTabela, flSolicitaOS, flReceituario, flVendaPar) VALUES ('ACESSÓRIOS', 1, 0, 0, 0);

INSERT INTO tbgMarca (nmMarca) VALUES ('ZORVI');
INSERT INTO tbgMarca (nmMarca) VALUES ('VISTA CLARA');
INSERT INTO tbgMarca (nmMarca) VALUES ('LUMINA');

INSERT INTO tbgModelo (nmModelo) VALUES ('AVIADOR');
INSERT INTO tbgModelo (nmModelo) VALUES ('REDONDO');
INSERT INTO tbgModelo (nmModelo) VALUES ('QUADRADO');
INSERT INTO tbgModelo (nmModelo) VALUES ('MONOFOCAL');
INSERT INTO tbgModelo (nmModelo) VALUES ('UNIVERSAL');

INSERT INTO tbgFabricante (nmFabricante) VALUES ('INDÚSTRIA ÓTICA DO SUL');
INSERT INTO tbgFabricante (nmFabricante) VALUES ('LENTES NACIONAIS');

INSERT INTO tbgMaterial (nmMaterial) VALUES ('ACETATO');
INSERT INTO tbgMaterial (nmMaterial) VALUES ('METAL');
INSERT INTO tbgMaterial (nmMaterial) VALUES ('TITÂNIO');
INSERT INTO tbgMaterial (nmMaterial) VALUES ('RESINA');
INSERT INTO tbgMaterial (nmMaterial) VALUES ('MICROFIBRA');

INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMarca, idModelo, idFabricante, idMaterial, idStatus,
                        sgUnidade, NCM, idSituacaoTributaria, idOrigemMercadoria, vlCusto, vlVenda, flSemContagem)
SELECT '100001', 'ARMAÇÃO ZORVI AVIADOR DOURADA 54', 'ZV-AV54-DO', 1, MA.idMarca, MO.idModelo, F.idFabricante, MT.idMaterial, 1,
       'UN', '90031900', 13, 1, 95.00, 289.90, 0
FROM tbgMarca MA, tbgModelo MO, tbgFabricante F, tbgMaterial MT
WHERE MA.nmMarca = 'ZORVI' AND MO.nmModelo = 'AVIADOR' AND F.nmFabricante = 'INDÚSTRIA ÓTICA DO SUL' AND MT.nmMaterial = 'METAL';

INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMarca, idModelo, idFabricante, idMaterial, idStatus,
                        sgUnidade, NCM, idSituacaoTributaria, idOrigemMercadoria, vlCusto, vlVenda, flSemContagem)
SELECT '100002', 'ARMAÇÃO VISTA CLARA REDONDA TARTARUGA 50', 'VC-RD50-TT', 1, MA.idMarca, MO.idModelo, F.idFabricante, MT.idMaterial, 1,
       'UN', '90031100', 13, 1, 70.00, 219.90, 0
FROM tbgMarca MA, tbgModelo MO, tbgFabricante F, tbgMaterial MT
WHERE MA.nmMarca = 'VISTA CLARA' AND MO.nmModelo = 'REDONDO' AND F.nmFabricante = 'INDÚSTRIA ÓTICA DO SUL' AND MT.nmMaterial = 'ACETATO';

INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMarca, idModelo, idFabricante, idMaterial, idStatus,
                        sgUnidade, NCM, idSituacaoTributaria, idOrigemMercadoria, vlCusto, vlVenda, flSemContagem)
SELECT '100003', 'ARMAÇÃO LUMINA QUADRADA PRETA 52', 'LM-QD52-PT', 1, MA.idMarca, MO.idModelo, F.idFabricante, MT.idMaterial, 1,
       'UN', '90031100', 13, 1, 60.00, 189.90, 0
FROM tbgMarca MA, tbgModelo MO, tbgFabricante F, tbgMaterial MT
WHERE MA.nmMarca = 'LUMINA' AND MO.nmModelo = 'QUADRADO' AND F.nmFabricante = 'INDÚSTRIA ÓTICA DO SUL' AND MT.nmMaterial = 'ACETATO';

INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMarca, idModelo, idFabricante, idMaterial, idStatus,
                        sgUnidade, NCM, idSituacaoTributaria, idOrigemMercadoria, vlCusto, vlVenda, flSemContagem)
SELECT '100004', 'ARMAÇÃO ZORVI TITÂNIO REDONDA 49', 'ZV-TI49-GR', 1, MA.idMarca, MO.idModelo, F.idFabricante, MT.idMaterial, 1,
       'UN', '90031900', 13, 1, 180.00, 549.00, 0
FROM tbgMarca MA, tbgModelo MO, tbgFabricante F, tbgMaterial MT
WHERE MA.nmMarca = 'ZORVI' AND MO.nmModelo = 'REDONDO' AND F.nmFabricante = 'INDÚSTRIA ÓTICA DO SUL' AND MT.nmMaterial = 'TITÂNIO';

INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMarca, idModelo, idFabricante, idMaterial, idStatus,
                        sgUnidade, NCM, idSituacaoTributaria, idOrigemMercadoria, vlCusto, vlVenda, flSemContagem,
                        nnDiametroMin, nnDiametroMax, nnAbbe, nnAlturaMin, nnAlturaMax, nnEsfericoMin, nnEsfericoMax,
                        nnCilindricoMin, nnCilindricoMax, nnIR)
SELECT '200001', 'LENTE MONOFOCAL RESINA 1.50 ANTIRREFLEXO', 'LN-MF150-AR', 2, MA.idMarca, MO.idModelo, F.idFabricante, MT.idMaterial, 1,
       'PR', '90015000', 13, 1, 45.00, 260.00, 1, 60, 70, 58, 14, 30, -8.00, 6.00, -4.00, 0.00, 1.50
FROM tbgMarca MA, tbgModelo MO, tbgFabricante F, tbgMaterial MT
WHERE MA.nmMarca = 'VISTA CLARA' AND MO.nmModelo = 'MONOFOCAL' AND F.nmFabricante = 'LENTES NACIONAIS' AND MT.nmMaterial = 'RESINA';

INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMarca, idModelo, idFabricante, idMaterial, idStatus,
                        sgUnidade, NCM, idSituacaoTributaria, idOrigemMercadoria, vlCusto, vlVenda, flSemContagem,
                        nnDiametroMin, nnDiametroMax, nnAbbe, nnAlturaMin, nnAlturaMax, nnEsfericoMin, nnEsfericoMax,
                        nnCilindricoMin, nnCilindricoMax, nnIR)
SELECT '200002', 'LENTE MONOFOCAL RESINA 1.67 FILTRO AZUL', 'LN-MF167-FA', 2, MA.idMarca, MO.idModelo, F.idFabricante, MT.idMaterial, 1,
       'PR', '90015000', 13, 1, 120.00, 590.00, 1, 65, 75, 32, 14, 30, -12.00, 8.00, -6.00, 0.00, 1.67
FROM tbgMarca MA, tbgModelo MO, tbgFabricante F, tbgMaterial MT
WHERE MA.nmMarca = 'LUMINA' AND MO.nmModelo = 'MONOFOCAL' AND F.nmFabricante = 'LENTES NACIONAIS' AND MT.nmMaterial = 'RESINA';

INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMarca, idModelo, idFabricante, idMaterial, idStatus,
                        sgUnidade, NCM, idSituacaoTributaria, idOrigemMercadoria, vlCusto, vlVenda, flSemContagem)
SELECT '400001', 'ÓCULOS SOLAR ZORVI AVIADOR G15', 'ZV-SOL-AV58', 4, MA.idMarca, MO.idModelo, F.idFabricante, MT.idMaterial, 1,
       'UN', '90041000', 13, 1, 110.00, 399.00, 0
FROM tbgMarca MA, tbgModelo MO, tbgFabricante F, tbgMaterial MT
WHERE MA.nmMarca = 'ZORVI' AND MO.nmModelo = 'AVIADOR' AND F.nmFabricante = 'INDÚSTRIA ÓTICA DO SUL' AND MT.nmMaterial = 'METAL';

INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMarca, idModelo, idFabricante, idMaterial, idStatus,
                        sgUnidade, NCM, idSituacaoTributaria, idOrigemMercadoria, vlCusto, vlVenda, flSemContagem)
SELECT '500001', 'FLANELA DE MICROFIBRA', 'AC-FLA-01', G.idGrupo, MA.idMarca, MO.idModelo, F.idFabricante, MT.idMaterial, 1,
       'UN', '63079090', 13, 1, 1.50, 9.90, 0
FROM tbgGrupo G, tbgMarca MA, tbgModelo MO, tbgFabricante F, tbgMaterial MT
WHERE G.nmGrupo = 'ACESSÓRIOS' AND MA.nmMarca = 'ZORVI' AND MO.nmModelo = 'UNIVERSAL' AND F.nmFabricante = 'INDÚSTRIA ÓTICA DO SUL'
  AND MT.nmMaterial = 'MICROFIBRA';

INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idMarca, idModelo, idFabricante, idMaterial, idStatus,
                        sgUnidade, NCM, idSituacaoTributaria, idOrigemMercadoria, vlCusto, vlVenda, flSemContagem)
SELECT '500002', 'ESTOJO RÍGIDO ZORVI', 'AC-EST-01', G.idGrupo, MA.idMarca, MO.idModelo, F.idFabricante, MT.idMaterial, 1,
       'UN', '42023200', 13, 1, 8.00, 39.90, 0
FROM tbgGrupo G, tbgMarca MA, tbgModelo MO, tbgFabricante F, tbgMaterial MT
WHERE G.nmGrupo = 'ACESSÓRIOS' AND MA.nmMarca = 'ZORVI' AND MO.nmModelo = 'UNIVERSAL' AND F.nmFabricante = 'INDÚSTRIA ÓTICA DO SUL'
  AND MT.nmMaterial = 'ACETATO';

-- Every shop holds the catalogue, some items below the ideal and some out.
INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal)
SELECT P.idProduto, L.idLoja, (P.idProduto * 3 + L.idLoja) % 9, 4
FROM tbgProduto P CROSS JOIN tbgLoja L;
