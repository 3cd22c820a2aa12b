-- The compliance status of a sale or duplicata follows its instalments. On the
-- embedded engine one trigger per kind, fired only when the row belongs to that
-- kind and a column the status is counted from changed, spares every other
-- instalment write the status queries (PostgreSQL's trigger function already
-- skips the kind a row does not belong to).
-- [sqlite]
DROP TRIGGER tg_tbgFatura_adimplencia_I;
DROP TRIGGER tg_tbgFatura_adimplencia_A;
DROP TRIGGER tg_tbgFatura_adimplencia_D;

CREATE TRIGGER tg_tbgFatura_adimplencia_IV AFTER INSERT ON tbgFatura WHEN NEW.idVenda IS NOT NULL
BEGIN
  UPDATE tbgVenda SET idStatusAdimplencia =
    (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 1 AND W.id = NEW.idVenda)
  WHERE idVenda = NEW.idVenda;
END;
CREATE TRIGGER tg_tbgFatura_adimplencia_ID AFTER INSERT ON tbgFatura WHEN NEW.idDuplicata IS NOT NULL
BEGIN
  UPDATE finDuplicata SET idStatusAdimplencia =
    (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 0 AND W.id = NEW.idDuplicata)
  WHERE idDuplicata = NEW.idDuplicata;
END;
CREATE TRIGGER tg_tbgFatura_adimplencia_AV AFTER UPDATE OF idVenda, dtVencimento, vlPago, flExcluida ON tbgFatura
  WHEN NEW.idVenda IS NOT NULL OR OLD.idVenda IS NOT NULL
BEGIN
  UPDATE tbgVenda SET idStatusAdimplencia =
    (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 1 AND W.id = tbgVenda.idVenda)
  WHERE idVenda IN (NEW.idVenda, OLD.idVenda);
END;
CREATE TRIGGER tg_tbgFatura_adimplencia_AD AFTER UPDATE OF idDuplicata, dtVencimento, vlPago, flExcluida ON tbgFatura
  WHEN NEW.idDuplicata IS NOT NULL OR OLD.idDuplicata IS NOT NULL
BEGIN
  UPDATE finDuplicata SET idStatusAdimplencia =
    (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 0 AND W.id = finDuplicata.idDuplicata)
  WHERE idDuplicata IN (NEW.idDuplicata, OLD.idDuplicata);
END;
CREATE TRIGGER tg_tbgFatura_adimplencia_DV AFTER DELETE ON tbgFatura WHEN OLD.idVenda IS NOT NULL
BEGIN
  UPDATE tbgVenda SET idStatusAdimplencia =
    (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 1 AND W.id = OLD.idVenda)
  WHERE idVenda = OLD.idVenda;
END;
CREATE TRIGGER tg_tbgFatura_adimplencia_DD AFTER DELETE ON tbgFatura WHEN OLD.idDuplicata IS NOT NULL
BEGIN
  UPDATE finDuplicata SET idStatusAdimplencia =
    (SELECT W.idStatusAdimplencia FROM vwStatusAdimplenciaDevido W WHERE W.flVenda = 0 AND W.id = OLD.idDuplicata)
  WHERE idDuplicata = OLD.idDuplicata;
END;
-- [end]
