-- The final evaluation of a post-sale call and the compliments and
-- complaints of the "Feedback" tab are chosen among these types.
INSERT INTO comTipoFeedback (dsTipoFeedback, flNegativo) VALUES ('ELOGIO', 0);
INSERT INTO comTipoFeedback (dsTipoFeedback, flNegativo) VALUES ('RECLAMAÇÃO', 1);
