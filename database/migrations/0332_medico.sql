-- Prescribers named on lens orders: a natural person with a professional
-- registration (CRM, CBOO or both). The registration refuses a CRM or CBOO
-- another prescriber has.
CREATE TABLE tbgMedico (
  idMedico {ID},
  idPessoa INTEGER NOT NULL REFERENCES tbgPessoa (idPessoa),
  cdCRM VARCHAR(50),
  cdCBOO VARCHAR(50)
);
CREATE INDEX ix_tbgMedico_pessoa ON tbgMedico (idPessoa);
CREATE INDEX ix_tbgMedico_crm ON tbgMedico (cdCRM);
CREATE INDEX ix_tbgMedico_cboo ON tbgMedico (cdCBOO);
