-- The coupons (CF-e SAT/MF-e) that the fiscal-document manager's local agent
-- emits for a sale: their events, the view the sale screens read them
-- through, and what the coupon's document takes from the shop and the sale.

-- A coupon is valid while idStatusCupomFiscal is 1 and flCancelado is 0;
-- dtEmissao is when it was recorded as emitted.
ALTER TABLE fisCupomFiscal ADD COLUMN flCancelado {BOOL} NOT NULL DEFAULT 0;
ALTER TABLE fisCupomFiscal ADD COLUMN dtEmissao {DATETIME};
CREATE INDEX ix_fisCupomFiscal_chave ON fisCupomFiscal (chCupomFiscal);

-- What happened to a coupon: 1 emitted, 2 cancelled, 7 sent without the
-- manager's confirmation.
CREATE TABLE fisTipoEventoCupomFiscal (
  idTipoEvento INTEGER PRIMARY KEY,
  nmTipoEvento VARCHAR(100) NOT NULL
);
INSERT INTO fisTipoEventoCupomFiscal (idTipoEvento, nmTipoEvento) VALUES (1, 'EMITIDO');
INSERT INTO fisTipoEventoCupomFiscal (idTipoEvento, nmTipoEvento) VALUES (2, 'CANCELADO');
INSERT INTO fisTipoEventoCupomFiscal (idTipoEvento, nmTipoEvento) VALUES (7, 'EMITIDO COM ERRO');

CREATE TABLE fisEventoCupomFiscal (
  idEventoCupomFiscal {ID},
  idCupomFiscal INTEGER NOT NULL REFERENCES fisCupomFiscal (idCupomFiscal),
  idTipoEvento INTEGER NOT NULL REFERENCES fisTipoEventoCupomFiscal (idTipoEvento),
  dsEvento VARCHAR(350),
  idUsuario INTEGER,
  dtEvento {DATETIME} NOT NULL
);
CREATE INDEX ix_fisEventoCupomFiscal_cupom ON fisEventoCupomFiscal (idCupomFiscal, idTipoEvento);

-- The coupons of a sale with what the screens show of them: the emitting
-- shop and the customer (none for an anonymous sale).
CREATE VIEW vwCupomVenda AS
  SELECT C.idCupomFiscal, C.idVenda, V.cdVenda, C.cdCupomFiscal, C.chCupomFiscal, C.idStatusCupomFiscal,
         C.flCancelado, COALESCE(C.dtEmissao, C.dtRegistro) AS dtEmissao, C.idUsuario,
         L.nmLoja AS Emitente, P.nmPessoa AS Destinatario
  FROM fisCupomFiscal C
  INNER JOIN tbgVenda V ON V.idVenda = C.idVenda
  LEFT JOIN tbgLoja L ON L.idLoja = V.idLoja
  LEFT JOIN tbgPessoa P ON P.idPessoa = V.idPessoa;

-- The discount percentage released for a sale by the database's own rules
-- (nothing in the program writes it); the coupon applies it to items and
-- payments.
CREATE TABLE segVendaDesconto (
  idVenda INTEGER PRIMARY KEY REFERENCES tbgVenda (idVenda),
  prDesconto NUMERIC(9,4) NOT NULL
);

-- The version of the CF-e layout the shop's fiscal module takes.
ALTER TABLE tbgLoja ADD COLUMN VersaoDados VARCHAR(10);
