-- Released versions: a number is registered once per system, and a version
-- may be linked to the IT support ticket that asked for it (0: none; the
-- ticket lives in the corporate database, so no foreign key reaches it).
CREATE UNIQUE INDEX ux_segVersaoSistema_numero ON segVersaoSistema (idSistema, nnVersao1, nnVersao2, nnVersao3, nnVersao4);

CREATE TABLE proProtocoloVersaoSistema (
  idProtocoloVersaoSistema {ID},
  idVersaoSistema INTEGER NOT NULL REFERENCES segVersaoSistema (idVersaoSistema),
  idProtocolo INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_proProtocoloVersaoSistema_versao ON proProtocoloVersaoSistema (idVersaoSistema);
