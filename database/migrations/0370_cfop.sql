-- Fiscal operation codes (CFOP) and the tax settings the fiscal documents take
-- from them: the CSOSN for each kind of recipient and the CST of PIS and COFINS.

-- Where the goods go to or come from, as the NF-e's destination indicator
-- (idDest) names it; cdRemetenteCFOP is the value written into the document.
-- A CFOP's first digit decides it: 1 and 5 inside the state, 2 and 6 other
-- states, 3 and 7 abroad. Entry or exit is the CFOP's own flag (flEntrada),
-- so it is not repeated here.
CREATE TABLE fisRemetenteCFOP (
  idRemetenteCFOP INTEGER PRIMARY KEY,
  cdRemetenteCFOP INTEGER NOT NULL,
  dsRemetenteCFOP VARCHAR(100) NOT NULL
);
CREATE UNIQUE INDEX ux_fisRemetenteCFOP_codigo ON fisRemetenteCFOP (cdRemetenteCFOP);
INSERT INTO fisRemetenteCFOP (idRemetenteCFOP, cdRemetenteCFOP, dsRemetenteCFOP) VALUES (1, 1, 'OPERAÇÃO INTERNA');
INSERT INTO fisRemetenteCFOP (idRemetenteCFOP, cdRemetenteCFOP, dsRemetenteCFOP) VALUES (2, 2, 'OPERAÇÃO INTERESTADUAL');
INSERT INTO fisRemetenteCFOP (idRemetenteCFOP, cdRemetenteCFOP, dsRemetenteCFOP) VALUES (3, 3, 'OPERAÇÃO COM EXTERIOR');

-- ICMS situation codes of the Simples Nacional (CSOSN).
CREATE TABLE fisCSOSN (
  idCSOSN INTEGER PRIMARY KEY,
  cdCSOSN VARCHAR(3) NOT NULL,
  dsCSOSN VARCHAR(250) NOT NULL
);
CREATE UNIQUE INDEX ux_fisCSOSN_codigo ON fisCSOSN (cdCSOSN);
INSERT INTO fisCSOSN (idCSOSN, cdCSOSN, dsCSOSN) VALUES (1, '101', 'Tributada pelo Simples Nacional com permissão de crédito');
INSERT INTO fisCSOSN (idCSOSN, cdCSOSN, dsCSOSN) VALUES (2, '102', 'Tributada pelo Simples Nacional sem permissão de crédito');
INSERT INTO fisCSOSN (idCSOSN, cdCSOSN, dsCSOSN) VALUES (3, '103', 'Isenção do ICMS no Simples Nacional para faixa de receita bruta');
INSERT INTO fisCSOSN (idCSOSN, cdCSOSN, dsCSOSN) VALUES (4, '201', 'Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por substituição tributária');
INSERT INTO fisCSOSN (idCSOSN, cdCSOSN, dsCSOSN) VALUES (5, '202', 'Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por substituição tributária');
INSERT INTO fisCSOSN (idCSOSN, cdCSOSN, dsCSOSN) VALUES (6, '203', 'Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS por substituição tributária');
INSERT INTO fisCSOSN (idCSOSN, cdCSOSN, dsCSOSN) VALUES (7, '300', 'Imune');
INSERT INTO fisCSOSN (idCSOSN, cdCSOSN, dsCSOSN) VALUES (8, '400', 'Não tributada pelo Simples Nacional');
INSERT INTO fisCSOSN (idCSOSN, cdCSOSN, dsCSOSN) VALUES (9, '500', 'ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação');
INSERT INTO fisCSOSN (idCSOSN, cdCSOSN, dsCSOSN) VALUES (10, '900', 'Outros');

-- Situation codes of PIS and of COFINS: the same table for both taxes, kept
-- apart because each may change on its own.
CREATE TABLE fisCSTPIS (
  idCSTPIS INTEGER PRIMARY KEY,
  cdCSTPIS VARCHAR(2) NOT NULL,
  dsCSTPIS VARCHAR(250) NOT NULL
);
CREATE UNIQUE INDEX ux_fisCSTPIS_codigo ON fisCSTPIS (cdCSTPIS);
CREATE TABLE fisCSTCOFINS (
  idCSTCOFINS INTEGER PRIMARY KEY,
  cdCSTCOFINS VARCHAR(2) NOT NULL,
  dsCSTCOFINS VARCHAR(250) NOT NULL
);
CREATE UNIQUE INDEX ux_fisCSTCOFINS_codigo ON fisCSTCOFINS (cdCSTCOFINS);
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (1, '01', 'Operação Tributável com Alíquota Básica');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (2, '02', 'Operação Tributável com Alíquota Diferenciada');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (3, '03', 'Operação Tributável com Alíquota por Unidade de Medida de Produto');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (4, '04', 'Operação Tributável Monofásica - Revenda a Alíquota Zero');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (5, '05', 'Operação Tributável por Substituição Tributária');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (6, '06', 'Operação Tributável a Alíquota Zero');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (7, '07', 'Operação Isenta da Contribuição');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (8, '08', 'Operação sem Incidência da Contribuição');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (9, '09', 'Operação com Suspensão da Contribuição');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (10, '49', 'Outras Operações de Saída');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (11, '50', 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (12, '51', 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não Tributada no Mercado Interno');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (13, '52', 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (14, '53', 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (15, '54', 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (16, '55', 'Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (17, '56', 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, e de Exportação');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (18, '60', 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no Mercado Interno');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (19, '61', 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Não-Tributada no Mercado Interno');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (20, '62', 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de Exportação');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (21, '63', 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (22, '64', 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado Interno e de Exportação');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (23, '65', 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (24, '66', 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, e de Exportação');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (25, '67', 'Crédito Presumido - Outras Operações');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (26, '70', 'Operação de Aquisição sem Direito a Crédito');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (27, '71', 'Operação de Aquisição com Isenção');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (28, '72', 'Operação de Aquisição com Suspensão');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (29, '73', 'Operação de Aquisição a Alíquota Zero');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (30, '74', 'Operação de Aquisição sem Incidência da Contribuição');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (31, '75', 'Operação de Aquisição por Substituição Tributária');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (32, '98', 'Outras Operações de Entrada');
INSERT INTO fisCSTPIS (idCSTPIS, cdCSTPIS, dsCSTPIS) VALUES (33, '99', 'Outras Operações');
INSERT INTO fisCSTCOFINS (idCSTCOFINS, cdCSTCOFINS, dsCSTCOFINS) SELECT idCSTPIS, cdCSTPIS, dsCSTPIS FROM fisCSTPIS;

-- The operation codes. The code, its description, the entry flag and the
-- sender kind come with the table (this migration, then the CFOP import);
-- users only switch a code off, mark it as a return and choose its taxes.
CREATE TABLE fisCFOP (
  idCFOP {ID},
  cdCFOP VARCHAR(4) NOT NULL,
  dsCFOP VARCHAR(250) NOT NULL,
  idRemetenteCFOP INTEGER NOT NULL REFERENCES fisRemetenteCFOP (idRemetenteCFOP),
  idCSOSNPJSN INTEGER REFERENCES fisCSOSN (idCSOSN),
  idCSOSNPJ INTEGER REFERENCES fisCSOSN (idCSOSN),
  idCSOSNPF INTEGER REFERENCES fisCSOSN (idCSOSN),
  flEntrada {BOOL} NOT NULL DEFAULT 0,
  flDevolucao {BOOL} NOT NULL DEFAULT 0,
  flDesativado {BOOL} NOT NULL DEFAULT 0,
  idCSTPIS INTEGER REFERENCES fisCSTPIS (idCSTPIS),
  idCSTCOFINS INTEGER REFERENCES fisCSTCOFINS (idCSTCOFINS)
);
CREATE UNIQUE INDEX ux_fisCFOP_codigo ON fisCFOP (cdCFOP);

-- The codes a shop of the chain uses: purchases, transfers between shops,
-- sales, returns, repairs and gifts. The rest of the official table is loaded
-- with "ivelo --importar-cfop".
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('1102', 'Compra para comercialização', 1, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('1152', 'Transferência para comercialização', 1, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('1202', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros', 1, 1, 1);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('1403', 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 1, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('1409', 'Transferência para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 1, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('1411', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária', 1, 1, 1);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('1556', 'Compra de material para uso ou consumo', 1, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('1910', 'Entrada de bonificação, doação ou brinde', 1, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('1915', 'Entrada de mercadoria ou bem recebido para conserto ou reparo', 1, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('1916', 'Retorno de mercadoria ou bem remetido para conserto ou reparo', 1, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('1949', 'Outra entrada de mercadoria ou prestação de serviço não especificada', 1, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2101', 'Compra para industrialização ou produção rural', 2, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2102', 'Compra para comercialização', 2, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2124', 'Industrialização efetuada por outra empresa', 2, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2152', 'Transferência para comercialização', 2, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2202', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros', 2, 1, 1);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2401', 'Compra para industrialização ou produção rural em operação com mercadoria sujeita ao regime de substituição tributária', 2, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2403', 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 2, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2409', 'Transferência para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 2, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2411', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária', 2, 1, 1);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2910', 'Entrada de bonificação, doação ou brinde', 2, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2915', 'Entrada de mercadoria ou bem recebido para conserto ou reparo', 2, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2916', 'Retorno de mercadoria ou bem remetido para conserto ou reparo', 2, 1, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('2949', 'Outra entrada de mercadoria ou prestação de serviço não especificada', 2, 1, 0);
-- The shop sale: the sale, stock and NFC-e routines name it by its key, 261.
INSERT INTO fisCFOP (idCFOP, cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES (261, '5102', 'Venda de mercadoria adquirida ou recebida de terceiros', 1, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('5152', 'Transferência de mercadoria adquirida ou recebida de terceiros', 1, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('5202', 'Devolução de compra para comercialização', 1, 0, 1);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('5403', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituto', 1, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('5405', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituído', 1, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('5409', 'Transferência de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária', 1, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('5411', 'Devolução de compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 1, 0, 1);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('5910', 'Remessa em bonificação, doação ou brinde', 1, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('5915', 'Remessa de mercadoria ou bem para conserto ou reparo', 1, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('5916', 'Retorno de mercadoria ou bem recebido para conserto ou reparo', 1, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('5927', 'Lançamento efetuado a título de baixa de estoque decorrente de perda, roubo ou deterioração', 1, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('5929', 'Lançamento efetuado em decorrência de emissão de documento fiscal relativo a operação ou prestação também registrada em equipamento Emissor de Cupom Fiscal - ECF', 1, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('5949', 'Outra saída de mercadoria ou prestação de serviço não especificado', 1, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6102', 'Venda de mercadoria adquirida ou recebida de terceiros', 2, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6108', 'Venda de mercadoria adquirida ou recebida de terceiros, destinada a não contribuinte', 2, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6152', 'Transferência de mercadoria adquirida ou recebida de terceiros', 2, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6202', 'Devolução de compra para comercialização', 2, 0, 1);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6403', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituto', 2, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6404', 'Venda de mercadoria sujeita ao regime de substituição tributária, cujo imposto já tenha sido retido anteriormente', 2, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6409', 'Transferência de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária', 2, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6411', 'Devolução de compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária', 2, 0, 1);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6910', 'Remessa em bonificação, doação ou brinde', 2, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6915', 'Remessa de mercadoria ou bem para conserto ou reparo', 2, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6916', 'Retorno de mercadoria ou bem recebido para conserto ou reparo', 2, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6929', 'Lançamento efetuado em decorrência de emissão de documento fiscal relativo a operação ou prestação também registrada em equipamento Emissor de Cupom Fiscal - ECF', 2, 0, 0);
INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, flDevolucao) VALUES ('6949', 'Outra saída de mercadoria ou prestação de serviço não especificado', 2, 0, 0);
