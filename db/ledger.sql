-- The stock ledger: how the balances of ac_saldoslayout follow the movement rows of
-- V_MV_STOCK_QUARNEL, as the server keeps them. Applied after the tables of schema.sql, and again
-- by the upgrade of an older file, so every object here is dropped first.
--
-- Rules, as NUMERIC(18,4) keeps them on the server:
-- - every quantity and balance stored is rounded to 4 decimals when written;
-- - a balance row is kept in its position's unit (MA_POSICIONES.IdUnidad) and in the article's
--   unit (V_MA_ARTICULOS.IdUnidad); a movement goes into each by the article's equivalences.
--   When the movement's unit has no equivalence with one of them, that column is kept in the
--   movement's unit instead: nothing is converted by a made-up factor;
-- - SaldoArticulo adds up the movements, each converted into the article's unit; saldoPOSICION is
--   SaldoArticulo in the position's unit whenever the two units convert. The article's column is
--   the one kept exact: a transfer moves the same quantity out of one balance and into another,
--   so the article's stock over all positions never changes by the rounding of a unit that does
--   not divide it (2.5 units are 0.2083 of a box of 12, but still 2.5 units).
-- A balance may be below zero (a debt), on this database as on the server. The program checks,
-- inside the transaction that writes a transfer, that no balance it takes stock from goes below
-- zero; other writers of the movements are not refused here.

DROP TRIGGER IF EXISTS TR_V_MV_STOCK_QUARNEL_alta;
DROP TRIGGER IF EXISTS TR_V_MV_STOCK_QUARNEL_baja;
DROP TRIGGER IF EXISTS TR_V_MV_STOCK_QUARNEL_redondeo;
DROP VIEW IF EXISTS FACTORES_UNIDAD;

-- Factors between two units of an article, from its equivalences (1 IDUNIDAD = Coeficiente
-- IDUNIDAD_EQUIV), in the order the program looks them up.
CREATE VIEW FACTORES_UNIDAD AS
  SELECT IdArticulo, IDUNIDAD_EQUIV AS Desde, IDUNIDAD AS Hasta, 1.0 / Coeficiente AS Factor,
         1 AS Orden
  FROM S_TA_EQUIV WHERE IFNULL(Coeficiente, 0) <> 0
  UNION ALL
  SELECT IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV, Coeficiente, 2
  FROM S_TA_EQUIV WHERE IFNULL(Coeficiente, 0) <> 0;

-- The next document number is the highest one of its type plus one: answered from this index
-- on the expression CONVERT(INT, NUMERO) becomes. Built again by the upgrade of a file whose
-- index held CAST(NUMERO AS INTEGER). A number that is no integer cannot be written: the
-- server's CONVERT refuses it too.
DROP INDEX IF EXISTS IX_V_MV_STOCK_QUARNEL_numero;
CREATE INDEX IX_V_MV_STOCK_QUARNEL_numero ON V_MV_STOCK_QUARNEL (TC, ss_toint(NUMERO));

-- A movement row finds its balance by warehouse, position, article and lot.
CREATE INDEX IF NOT EXISTS IX_ac_saldoslayout_saldo
  ON ac_saldoslayout (IdDeposito, IdPosicion, IdArticulo);

-- The movements of a balance in the order they were written: what moved it since a given row
-- (the check of a delete) is read from here, not from the whole history.
CREATE INDEX IF NOT EXISTS IX_V_MV_STOCK_QUARNEL_saldo
  ON V_MV_STOCK_QUARNEL (IDDEPOSITO, IDPOSICION, IDARTICULO);

-- A quantity is stored with 4 decimals whatever text wrote it.
CREATE TRIGGER TR_V_MV_STOCK_QUARNEL_redondeo AFTER INSERT ON V_MV_STOCK_QUARNEL
WHEN NEW.CANTIDAD <> ROUND(NEW.CANTIDAD, 4)
BEGIN
  UPDATE V_MV_STOCK_QUARNEL SET CANTIDAD = ROUND(CANTIDAD, 4) WHERE id = NEW.id;
END;

CREATE TRIGGER TR_V_MV_STOCK_QUARNEL_alta AFTER INSERT ON V_MV_STOCK_QUARNEL
WHEN NEW.ANULADO = 0 AND NEW.IDPOSICION IS NOT NULL
BEGIN
  -- A balance that does not exist yet: in the position's and the article's units when the
  -- movement converts into them, else in the movement's unit.
  INSERT INTO ac_saldoslayout (IdDeposito, IdPosicion, IdArticulo, NroLote, idunidadposicion,
                               saldoPOSICION, idunidadArticulo, SaldoArticulo)
  SELECT NEW.IDDEPOSITO, NEW.IDPOSICION, NEW.IDARTICULO, NEW.NROLOTE,
         CASE WHEN u.pos IS NOT NULL AND (u.pos = NEW.IDUNIDADBASE COLLATE SQLSERVER OR EXISTS (
                SELECT 1 FROM FACTORES_UNIDAD f WHERE f.IdArticulo = NEW.IDARTICULO
                  AND f.Desde = NEW.IDUNIDADBASE AND f.Hasta = u.pos))
              THEN u.pos ELSE NEW.IDUNIDADBASE END,
         0,
         CASE WHEN u.art IS NOT NULL AND (u.art = NEW.IDUNIDADBASE COLLATE SQLSERVER OR EXISTS (
                SELECT 1 FROM FACTORES_UNIDAD f WHERE f.IdArticulo = NEW.IDARTICULO
                  AND f.Desde = NEW.IDUNIDADBASE AND f.Hasta = u.art))
              THEN u.art ELSE NEW.IDUNIDADBASE END,
         0
  FROM (SELECT (SELECT NULLIF(TRIM(p.IdUnidad), '') FROM MA_POSICIONES p
                WHERE p.IdDeposito = NEW.IDDEPOSITO AND p.IdPosicion = NEW.IDPOSICION) AS pos,
               (SELECT NULLIF(TRIM(a.IdUnidad), '') FROM V_MA_ARTICULOS a
                WHERE a.IdArticulo = NEW.IDARTICULO) AS art) u
  WHERE NOT EXISTS (SELECT 1 FROM ac_saldoslayout
                    WHERE IdDeposito = NEW.IDDEPOSITO AND IdPosicion = NEW.IDPOSICION
                      AND IdArticulo = NEW.IDARTICULO
                      AND IFNULL(NroLote, '') = IFNULL(NEW.NROLOTE, '') COLLATE SQLSERVER);

  -- The quantity into each of the balance's units. A balance whose unit the movement does not
  -- convert into (rows kept by older builds) takes it in proportion to its two columns.
  UPDATE ac_saldoslayout SET
    saldoPOSICION = ROUND(IFNULL(saldoPOSICION, 0) +
        CASE WHEN NEW.IDUNIDADBASE = IFNULL(idunidadposicion, NEW.IDUNIDADBASE) COLLATE SQLSERVER
             THEN ROUND(NEW.CANTIDAD, 4)
             ELSE ROUND(ROUND(NEW.CANTIDAD, 4) * COALESCE((SELECT f.Factor FROM FACTORES_UNIDAD f
                  WHERE f.IdArticulo = NEW.IDARTICULO AND f.Desde = NEW.IDUNIDADBASE
                    AND f.Hasta = idunidadposicion ORDER BY f.Orden LIMIT 1),
                  CASE WHEN IFNULL(SaldoArticulo, 0) <> 0 THEN IFNULL(saldoPOSICION, 0) / SaldoArticulo END,
                  1), 4) END, 4),
    SaldoArticulo = ROUND(IFNULL(SaldoArticulo, 0) +
        CASE WHEN NEW.IDUNIDADBASE = IFNULL(idunidadArticulo, NEW.IDUNIDADBASE) COLLATE SQLSERVER
             THEN ROUND(NEW.CANTIDAD, 4)
             ELSE ROUND(ROUND(NEW.CANTIDAD, 4) * COALESCE((SELECT f.Factor FROM FACTORES_UNIDAD f
                  WHERE f.IdArticulo = NEW.IDARTICULO AND f.Desde = NEW.IDUNIDADBASE
                    AND f.Hasta = idunidadArticulo ORDER BY f.Orden LIMIT 1),
                  CASE WHEN IFNULL(saldoPOSICION, 0) <> 0 THEN IFNULL(SaldoArticulo, 0) / saldoPOSICION END,
                  1), 4) END, 4)
  WHERE IdDeposito = NEW.IDDEPOSITO AND IdPosicion = NEW.IDPOSICION AND IdArticulo = NEW.IDARTICULO
    AND IFNULL(NroLote, '') = IFNULL(NEW.NROLOTE, '') COLLATE SQLSERVER;

  -- The position's column follows the article's whenever the two units convert.
  UPDATE ac_saldoslayout SET saldoPOSICION =
    CASE WHEN idunidadposicion = idunidadArticulo COLLATE SQLSERVER THEN SaldoArticulo
         ELSE ROUND(SaldoArticulo * (SELECT f.Factor FROM FACTORES_UNIDAD f
              WHERE f.IdArticulo = NEW.IDARTICULO AND f.Desde = idunidadArticulo
                AND f.Hasta = idunidadposicion ORDER BY f.Orden LIMIT 1), 4) END
  WHERE IdDeposito = NEW.IDDEPOSITO AND IdPosicion = NEW.IDPOSICION AND IdArticulo = NEW.IDARTICULO
    AND IFNULL(NroLote, '') = IFNULL(NEW.NROLOTE, '') COLLATE SQLSERVER
    AND (idunidadposicion = idunidadArticulo COLLATE SQLSERVER OR EXISTS (
         SELECT 1 FROM FACTORES_UNIDAD f WHERE f.IdArticulo = NEW.IDARTICULO
           AND f.Desde = idunidadArticulo AND f.Hasta = idunidadposicion));

END;

-- A deleted movement takes its quantity back, by the same rules.
CREATE TRIGGER TR_V_MV_STOCK_QUARNEL_baja AFTER DELETE ON V_MV_STOCK_QUARNEL
WHEN OLD.ANULADO = 0 AND OLD.IDPOSICION IS NOT NULL
BEGIN
  UPDATE ac_saldoslayout SET
    saldoPOSICION = ROUND(IFNULL(saldoPOSICION, 0) -
        CASE WHEN OLD.IDUNIDADBASE = IFNULL(idunidadposicion, OLD.IDUNIDADBASE) COLLATE SQLSERVER
             THEN ROUND(OLD.CANTIDAD, 4)
             ELSE ROUND(ROUND(OLD.CANTIDAD, 4) * COALESCE((SELECT f.Factor FROM FACTORES_UNIDAD f
                  WHERE f.IdArticulo = OLD.IDARTICULO AND f.Desde = OLD.IDUNIDADBASE
                    AND f.Hasta = idunidadposicion ORDER BY f.Orden LIMIT 1),
                  CASE WHEN IFNULL(SaldoArticulo, 0) <> 0 THEN IFNULL(saldoPOSICION, 0) / SaldoArticulo END,
                  1), 4) END, 4),
    SaldoArticulo = ROUND(IFNULL(SaldoArticulo, 0) -
        CASE WHEN OLD.IDUNIDADBASE = IFNULL(idunidadArticulo, OLD.IDUNIDADBASE) COLLATE SQLSERVER
             THEN ROUND(OLD.CANTIDAD, 4)
             ELSE ROUND(ROUND(OLD.CANTIDAD, 4) * COALESCE((SELECT f.Factor FROM FACTORES_UNIDAD f
                  WHERE f.IdArticulo = OLD.IDARTICULO AND f.Desde = OLD.IDUNIDADBASE
                    AND f.Hasta = idunidadArticulo ORDER BY f.Orden LIMIT 1),
                  CASE WHEN IFNULL(saldoPOSICION, 0) <> 0 THEN IFNULL(SaldoArticulo, 0) / saldoPOSICION END,
                  1), 4) END, 4)
  WHERE IdDeposito = OLD.IDDEPOSITO AND IdPosicion = OLD.IDPOSICION AND IdArticulo = OLD.IDARTICULO
    AND IFNULL(NroLote, '') = IFNULL(OLD.NROLOTE, '') COLLATE SQLSERVER;

  UPDATE ac_saldoslayout SET saldoPOSICION =
    CASE WHEN idunidadposicion = idunidadArticulo COLLATE SQLSERVER THEN SaldoArticulo
         ELSE ROUND(SaldoArticulo * (SELECT f.Factor FROM FACTORES_UNIDAD f
              WHERE f.IdArticulo = OLD.IDARTICULO AND f.Desde = idunidadArticulo
                AND f.Hasta = idunidadposicion ORDER BY f.Orden LIMIT 1), 4) END
  WHERE IdDeposito = OLD.IDDEPOSITO AND IdPosicion = OLD.IDPOSICION AND IdArticulo = OLD.IDARTICULO
    AND IFNULL(NroLote, '') = IFNULL(OLD.NROLOTE, '') COLLATE SQLSERVER
    AND (idunidadposicion = idunidadArticulo COLLATE SQLSERVER OR EXISTS (
         SELECT 1 FROM FACTORES_UNIDAD f WHERE f.IdArticulo = OLD.IDARTICULO
           AND f.Desde = idunidadArticulo AND f.Hasta = idunidadposicion));

END;
