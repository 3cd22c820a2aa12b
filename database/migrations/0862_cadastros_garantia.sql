-- New warranty statuses take their keys from a sequence, past the statuses
-- the program gives a meaning to.
CREATE SEQUENCE SQ_idStatusSolicitacao START WITH 100;
