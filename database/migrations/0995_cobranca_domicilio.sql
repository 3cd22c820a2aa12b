-- The collection type whose instalments collectors fetch at the customer's
-- door. A sale of that type is collected at the address of its customer;
-- the collection and call-centre areas of an address are those linked to
-- its city (finAreaCidade).
ALTER TABLE finTipoCobranca ADD COLUMN flDomicilio {BOOL} NOT NULL DEFAULT 0;
INSERT INTO finTipoCobranca (nmTipoCobranca, flDomicilio) VALUES ('COBRANÇA EM DOMICÍLIO', 1);
