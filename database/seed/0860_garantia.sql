-- What a first warranty request needs: an occurrence type marked for
-- warranties, and the spectacle parts and kinds of damage a sale's request
-- ticks.
INSERT INTO tbgTipoOcorrencia (nmTipoOcorrencia, flGeraGarantia, flDesativada) VALUES ('GARANTIA DE PRODUTO', 1, 0);

INSERT INTO comParteOculos (dsParte) VALUES ('ARMAÇÃO');
INSERT INTO comParteOculos (dsParte) VALUES ('HASTE');
INSERT INTO comParteOculos (dsParte) VALUES ('LENTE');
INSERT INTO comParteOculos (dsParte) VALUES ('PLAQUETA');

INSERT INTO comAvaria (dsAvaria) VALUES ('QUEBRA');
INSERT INTO comAvaria (dsAvaria) VALUES ('RISCO');
INSERT INTO comAvaria (dsAvaria) VALUES ('DESCASCAMENTO');
