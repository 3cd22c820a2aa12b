-- The post-sale call centre: the call scripts and their questions, the
-- post-sale record of a sale with its answers, the outcomes a call can have,
-- compliments and complaints with their types, and the fixed recipients of
-- the dissatisfaction e-mail.

CREATE TABLE comScriptAtendimento (
  idScript {ID},
  dsTitulo VARCHAR(100) NOT NULL,
  flDesativado {BOOL} NOT NULL DEFAULT 0,
  idUsuario INTEGER
);

-- A question removed from a script after calls answered it is kept,
-- deactivated, so those answers still name their question.
CREATE TABLE comScriptPergunta (
  idScriptPergunta {ID},
  idScript INTEGER NOT NULL REFERENCES comScriptAtendimento (idScript),
  nnOrdem INTEGER NOT NULL,
  dsPergunta VARCHAR(200) NOT NULL,
  flNPS {BOOL} NOT NULL DEFAULT 0,
  flDesativada {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX ix_comScriptPergunta_script ON comScriptPergunta (idScript);

-- The questions a script asks now: every list, count and new call reads
-- them here; answered calls read comScriptPergunta itself.
CREATE VIEW vwScriptPergunta AS
  SELECT idScriptPergunta, idScript, nnOrdem, dsPergunta, flNPS
  FROM comScriptPergunta
  WHERE flDesativada = 0;

-- Outcomes of a call. 6 is a sale nobody called yet, 2 a finished call; the
-- refusal outcomes are offered when the customer does not take the call.
CREATE TABLE comStatusPosVenda (
  idStatusPosVenda INTEGER PRIMARY KEY,
  nmStatusPosVenda VARCHAR(100) NOT NULL,
  nnImagem INTEGER,
  flPermiteResponder {BOOL} NOT NULL DEFAULT 0,
  flRejeicao {BOOL} NOT NULL DEFAULT 0
);
INSERT INTO comStatusPosVenda (idStatusPosVenda, nmStatusPosVenda, nnImagem, flPermiteResponder, flRejeicao)
  VALUES (2, 'CONCLUÍDA', 2, 0, 0);
INSERT INTO comStatusPosVenda (idStatusPosVenda, nmStatusPosVenda, nnImagem, flPermiteResponder, flRejeicao)
  VALUES (3, 'NÃO ATENDEU', 1, 1, 1);
INSERT INTO comStatusPosVenda (idStatusPosVenda, nmStatusPosVenda, nnImagem, flPermiteResponder, flRejeicao)
  VALUES (4, 'RECUSOU O ATENDIMENTO', 1, 0, 1);
INSERT INTO comStatusPosVenda (idStatusPosVenda, nmStatusPosVenda, nnImagem, flPermiteResponder, flRejeicao)
  VALUES (6, 'PENDENTE', 0, 1, 0);

CREATE TABLE comTipoFeedback (
  idTipoFeedback {ID},
  dsTipoFeedback VARCHAR(200) NOT NULL,
  flNegativo {BOOL} NOT NULL DEFAULT 0
);

CREATE TABLE comFeedback (
  idFeedback {ID},
  idVenda INTEGER NOT NULL REFERENCES tbgVenda (idVenda),
  idTipoFeedback INTEGER NOT NULL REFERENCES comTipoFeedback (idTipoFeedback),
  idUsuario INTEGER NOT NULL,
  dsObservacao VARCHAR(200),
  flScriptFeedback {BOOL} NOT NULL DEFAULT 0,
  dtRegistro {DATETIME} NOT NULL
);
CREATE INDEX ix_comFeedback_venda ON comFeedback (idVenda);
CREATE INDEX ix_comFeedback_registro ON comFeedback (dtRegistro);

-- One post-sale record per sale.
CREATE TABLE comPosVenda (
  idPosVenda {ID},
  idVenda INTEGER NOT NULL REFERENCES tbgVenda (idVenda),
  dtInicio {DATETIME},
  dtFim {DATETIME},
  idStatusPosVenda INTEGER NOT NULL REFERENCES comStatusPosVenda (idStatusPosVenda),
  idUsuario INTEGER,
  nnNPS INTEGER CHECK (nnNPS BETWEEN 0 AND 10),
  dsObservacoes VARCHAR(500),
  idFeedback INTEGER REFERENCES comFeedback (idFeedback)
);
CREATE UNIQUE INDEX ux_comPosVenda_venda ON comPosVenda (idVenda);

CREATE TABLE comPosVendaResposta (
  idPosVendaResposta {ID},
  idPosVenda INTEGER NOT NULL REFERENCES comPosVenda (idPosVenda),
  idScriptPergunta INTEGER NOT NULL REFERENCES comScriptPergunta (idScriptPergunta),
  nnSatisfacao INTEGER NOT NULL CHECK (nnSatisfacao BETWEEN 0 AND 3),
  dsObservacao VARCHAR(450)
);
CREATE INDEX ix_comPosVendaResposta_posvenda ON comPosVendaResposta (idPosVenda);
CREATE INDEX ix_comPosVendaResposta_pergunta ON comPosVendaResposta (idScriptPergunta);

CREATE TABLE comScriptEmail (
  idScriptEmail {ID},
  dsIdentificacao VARCHAR(200),
  dsEmail VARCHAR(250) NOT NULL
);
