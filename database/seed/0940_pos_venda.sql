-- The post-sale call centre's first day: a call script with three questions,
-- the types the final evaluation of a call is chosen among, and the
-- compliments and complaints of the "Feedback" tab.
INSERT INTO comScriptAtendimento (dsTitulo, flDesativado) VALUES ('ATENDIMENTO PADRÃO', 0);
INSERT INTO comScriptPergunta (idScript, nnOrdem, dsPergunta, flNPS)
  SELECT MAX(idScript), 1, 'Como avalia o atendimento na loja?', 0 FROM comScriptAtendimento WHERE dsTitulo = 'ATENDIMENTO PADRÃO';
INSERT INTO comScriptPergunta (idScript, nnOrdem, dsPergunta, flNPS)
  SELECT MAX(idScript), 2, 'Os óculos ficaram prontos no prazo combinado?', 0 FROM comScriptAtendimento WHERE dsTitulo = 'ATENDIMENTO PADRÃO';
INSERT INTO comScriptPergunta (idScript, nnOrdem, dsPergunta, flNPS)
  SELECT MAX(idScript), 3, 'Como avalia a qualidade dos óculos?', 0 FROM comScriptAtendimento WHERE dsTitulo = 'ATENDIMENTO PADRÃO';

INSERT INTO comTipoFeedback (dsTipoFeedback, flNegativo) VALUES ('ELOGIO', 0);
INSERT INTO comTipoFeedback (dsTipoFeedback, flNegativo) VALUES ('RECLAMAÇÃO', 1);
