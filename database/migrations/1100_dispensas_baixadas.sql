-- What the rules of the previous releases' last migrations read, filled from
-- what the old rows already record (1057 added the marks empty).
--
-- A waiver settles each of its instalments once: the posting reads a link of
-- an authorised request without its settlement moment as a settlement still
-- to be made, so an instalment settled at 0.00 before the links kept that
-- moment could be settled at 0.00 again (after its settlement was reversed,
-- even one reversed before this upgrade). The link of an authorised request
-- whose instalment was ever settled at 0.00 is marked settled: at the moment
-- the instalment's audit recorded that settlement, else the payment date its
-- reversal kept, else the instalment's own payment date.
UPDATE finFaturaDispensa SET dtBaixa = COALESCE(
    (SELECT MIN(B.dtSeguranca) FROM segFaturaBAK B
      WHERE B.idFatura = finFaturaDispensa.idFatura AND B.vlPago = 0 AND B.dtPago IS NOT NULL),
    (SELECT MIN(E.dtPagamento) FROM finFaturaEstorno E
      WHERE E.idFatura = finFaturaDispensa.idFatura AND E.vlPago = 0),
    (SELECT F.dtPago FROM tbgFatura F
      WHERE F.idFatura = finFaturaDispensa.idFatura AND F.vlPago = 0))
  WHERE dtBaixa IS NULL
    AND EXISTS (SELECT 1 FROM finDispensa D
                 WHERE D.idDispensa = finFaturaDispensa.idDispensa AND D.idStatusDispensa = 3)
    AND (EXISTS (SELECT 1 FROM tbgFatura F
                  WHERE F.idFatura = finFaturaDispensa.idFatura AND F.vlPago = 0 AND F.dtPago IS NOT NULL)
         OR EXISTS (SELECT 1 FROM finFaturaEstorno E
                     WHERE E.idFatura = finFaturaDispensa.idFatura AND E.vlPago = 0)
         OR EXISTS (SELECT 1 FROM segFaturaBAK B
                     WHERE B.idFatura = finFaturaDispensa.idFatura AND B.vlPago = 0 AND B.dtPago IS NOT NULL));

-- A reversal clears the bank's paid mark of the instalment's boleto (1057
-- cleared the marks left before it). A program of an earlier release that
-- reversed an instalment on an upgraded database left the mark, and the
-- posting then takes the instalment only as the bank paid it: open, it could
-- be neither posted nor reversed again. Such marks are cleared the same way.
UPDATE finBoleto SET dtPago = NULL, dtCredito = NULL, vlLiquido = NULL, dtTarifa = NULL, vlTarifa = NULL, flPagoParcial = 0
  WHERE dtPago IS NOT NULL
    AND EXISTS (SELECT 1 FROM tbgFatura F WHERE F.idFatura = finBoleto.idFatura AND F.vlPago IS NULL AND F.flExcluida = 0)
    AND EXISTS (SELECT 1 FROM finFaturaEstorno E WHERE E.idFatura = finBoleto.idFatura);
UPDATE braBoleto SET dtPago = NULL, dtCredito = NULL, vlLiquido = NULL
  WHERE dtPago IS NOT NULL
    AND EXISTS (SELECT 1 FROM tbgFatura F WHERE F.idFatura = braBoleto.idFatura AND F.vlPago IS NULL AND F.flExcluida = 0)
    AND EXISTS (SELECT 1 FROM finFaturaEstorno E WHERE E.idFatura = braBoleto.idFatura);
