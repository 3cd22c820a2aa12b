-- Partner agreements (convênios) under which sales and duplicatas may be made.
CREATE TABLE tbgConvenio (
  idConvenio {ID},
  nmConvenio VARCHAR(100) NOT NULL,
  cdTelefoneC1 VARCHAR(16),
  cdTelefoneC2 VARCHAR(16),
  cdTelefoneFixo VARCHAR(14),
  dsEmail VARCHAR(100),
  dsSite VARCHAR(100),
  dsObservacao VARCHAR(100),
  idLogradouro INTEGER REFERENCES tbgLogradouro (idLogradouro),
  nnEndereco VARCHAR(10),
  dsComplemento VARCHAR(100)
);
CREATE INDEX ix_tbgConvenio_nome ON tbgConvenio (nmConvenio);
