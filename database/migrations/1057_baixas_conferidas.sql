-- When a posting was really made (the server's moment), beside the payment
-- date it carries: a posting dated another day than it was made is a
-- retroactive one, and the audit of the instalment names who made it.
ALTER TABLE tbgFatura ADD COLUMN dtRegistroBaixa {DATETIME};

-- A waiver settles each of its instalments once: the moment it did is kept
-- on the link, so a settlement reversed later is not waived again by the
-- same decision.
ALTER TABLE finFaturaDispensa ADD COLUMN dtBaixa {DATETIME};

-- Boletos whose instalment was reversed after the bank paid them lose the
-- paid mark, as a reversal does from now on: the instalment is open and is
-- checked like any other.
UPDATE finBoleto SET dtPago = NULL, dtCredito = NULL, vlLiquido = NULL, dtTarifa = NULL, vlTarifa = NULL, flPagoParcial = 0
  WHERE dtPago IS NOT NULL
    AND EXISTS (SELECT 1 FROM tbgFatura F WHERE F.idFatura = finBoleto.idFatura AND F.vlPago IS NULL AND F.flExcluida = 0)
    AND EXISTS (SELECT 1 FROM finFaturaEstorno E WHERE E.idFatura = finBoleto.idFatura);
UPDATE braBoleto SET dtPago = NULL, dtCredito = NULL, vlLiquido = NULL
  WHERE dtPago IS NOT NULL
    AND EXISTS (SELECT 1 FROM tbgFatura F WHERE F.idFatura = braBoleto.idFatura AND F.vlPago IS NULL AND F.flExcluida = 0)
    AND EXISTS (SELECT 1 FROM finFaturaEstorno E WHERE E.idFatura = braBoleto.idFatura);
