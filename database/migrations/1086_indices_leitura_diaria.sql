-- Indexes the daily statements' plans ask for, so each reads what was asked
-- and not the whole history.
--
-- The service-order lists show, unless told otherwise, the orders not yet
-- concluded, newest first: a few among every order the chain ever made.
CREATE INDEX ix_labOS_aberta ON labOS (dtOS, idOS) WHERE idStatusOS <> 10;
-- ... and, with the concluded ones, those of the request days asked for.
CREATE INDEX ix_labOS_data ON labOS (dtOS);
-- The cash report and the settled receivables take the instalments paid in
-- the days asked for (an open instalment has no payment day to index).
CREATE INDEX ix_tbgFatura_pago ON tbgFatura (dtPago) WHERE dtPago IS NOT NULL;
