-- The stock ledger on a PostgreSQL server: how the balances of ac_saldoslayout follow the movement
-- rows of V_MV_STOCK_QUARNEL. The same rules as db/ledger.sql, applied after schema.sql:
-- - every quantity and balance is NUMERIC(18,4), so it is stored rounded to 4 decimals;
-- - a balance row is kept in its position's unit (MA_POSICIONES.IdUnidad) and in the article's
--   unit (V_MA_ARTICULOS.IdUnidad); a movement goes into each by the article's equivalences.
--   When the movement's unit has no equivalence with one of them, that column is kept in the
--   movement's unit instead: nothing is converted by a made-up factor;
-- - SaldoArticulo adds up the movements, each converted into the article's unit; saldoPOSICION is
--   SaldoArticulo in the position's unit whenever the two units convert, so the article's stock
--   over all positions never changes by the rounding of a unit that does not divide it.
--
-- Several workstations write at once, each in its own transaction, and the triggers run inside
-- the writer's. So that no two of them can break the ledger between them:
-- - a balance has a unique key (warehouse, position, article, lot); a movement creates its
--   balance with ON CONFLICT DO NOTHING and then updates it, and that update locks the row until
--   the writer commits: a second writer waits and then adds to the balance the first one left;
-- - a balance may go below zero, as on the embedded database: a whole-position transfer moves a
--   debt as it moves stock, and other programs of the suite may write one. The program checks
--   what it takes, inside its write transaction, and writers take turns (the advisory lock of
--   BEGIN TRANSACTION), so two workstations never both draw the same stock;
-- - a TRP document's key belongs to the workstation (USUARIO) that wrote it: a movement of that
--   key from another one is refused (SQLSTATE 23505), so two workstations that took the same
--   number at once never share it. The writers run at READ COMMITTED, the server's default.
-- Factors are NUMERIC: a quantity times a factor is rounded to 4 decimals from the exact product.

-- Factors between two units of an article, from its equivalences (1 IDUNIDAD = Coeficiente
-- IDUNIDAD_EQUIV), in the order the program looks them up.
CREATE VIEW FACTORES_UNIDAD AS
  SELECT IdArticulo, IDUNIDAD_EQUIV AS Desde, IDUNIDAD AS Hasta,
         1.0 / CAST(Coeficiente AS NUMERIC) AS Factor, 1 AS Orden
  FROM S_TA_EQUIV WHERE COALESCE(Coeficiente, 0) <> 0
  UNION ALL
  SELECT IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV, CAST(Coeficiente AS NUMERIC), 2
  FROM S_TA_EQUIV WHERE COALESCE(Coeficiente, 0) <> 0;

-- The next TRP number is the highest one plus one: answered from this index when the query
-- orders by the same expression. The server evaluates the expression when a row is written, so
-- the index holds the TRP rows only (their numbers are digits; the query reads only them):
-- other documents may carry numbers that are not.
CREATE INDEX IX_V_MV_STOCK_QUARNEL_numero
  ON V_MV_STOCK_QUARNEL (TC, (CAST(NUMERO AS INTEGER))) WHERE TC = 'TRP';
-- The program reads the number as CONVERT(INT, NUMERO), which reaches the server as SQL Server's
-- conversion (a fraction truncated): this index answers that very expression.
CREATE INDEX IX_V_MV_STOCK_QUARNEL_numero_convert
  ON V_MV_STOCK_QUARNEL (TC, (CAST(trunc(CAST(NUMERO AS numeric)) AS integer))) WHERE TC = 'TRP';

-- A movement row finds its balance by warehouse, position, article and lot; one balance each.
CREATE UNIQUE INDEX UX_ac_saldoslayout_saldo
  ON ac_saldoslayout (IdDeposito, IdPosicion, IdArticulo, (COALESCE(NroLote, '')));

-- Balance triggers. The upgrade of a database whose balances moved once per movement row applies
-- this part of the file again (dbschema::pg::UpgradeDatabase), so it replaces what it creates.

DROP TRIGGER IF EXISTS TR_V_MV_STOCK_QUARNEL_alta ON V_MV_STOCK_QUARNEL;
DROP TRIGGER IF EXISTS TR_V_MV_STOCK_QUARNEL_baja ON V_MV_STOCK_QUARNEL;
DROP FUNCTION IF EXISTS TR_V_MV_STOCK_QUARNEL_alta();
DROP FUNCTION IF EXISTS TR_V_MV_STOCK_QUARNEL_baja();

-- The quantity `cantidad` of a movement into the balances of its key: created when missing, in
-- the units the movement converts into; then each column moves by the converted quantity, and the
-- position's column follows the article's whenever the two units convert. A deleted movement
-- passes its quantity negated. The triggers below move most balances in one statement; this
-- moves, one movement after another, those where a movement does not convert into a unit of its
-- balance (what it adds then depends on what the balance holds).
CREATE OR REPLACE FUNCTION MOVER_SALDO(deposito BPCHAR, posicion BPCHAR, articulo BPCHAR,
                                       lote BPCHAR, unidad BPCHAR, cantidad NUMERIC) RETURNS VOID
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO ac_saldoslayout (IdDeposito, IdPosicion, IdArticulo, NroLote, idunidadposicion,
                               saldoPOSICION, idunidadArticulo, SaldoArticulo)
  SELECT deposito, posicion, articulo, lote,
         CASE WHEN u.pos IS NOT NULL AND (u.pos = unidad OR EXISTS (
                SELECT 1 FROM FACTORES_UNIDAD f WHERE f.IdArticulo = articulo
                  AND f.Desde = unidad AND f.Hasta = u.pos))
              THEN u.pos ELSE unidad END,
         0,
         CASE WHEN u.art IS NOT NULL AND (u.art = unidad OR EXISTS (
                SELECT 1 FROM FACTORES_UNIDAD f WHERE f.IdArticulo = articulo
                  AND f.Desde = unidad AND f.Hasta = u.art))
              THEN u.art ELSE unidad END,
         0
  FROM (SELECT (SELECT NULLIF(TRIM(p.IdUnidad), '') FROM MA_POSICIONES p
                WHERE p.IdDeposito = deposito AND p.IdPosicion = posicion) AS pos,
               (SELECT NULLIF(TRIM(a.IdUnidad), '') FROM V_MA_ARTICULOS a
                WHERE a.IdArticulo = articulo) AS art) u
  WHERE NOT EXISTS (SELECT 1 FROM ac_saldoslayout b
                    WHERE b.IdDeposito = deposito AND b.IdPosicion = posicion
                      AND b.IdArticulo = articulo AND COALESCE(b.NroLote, '') = COALESCE(lote, ''))
  ON CONFLICT DO NOTHING;

  -- The quantity into each of the balance's units. A balance whose unit the movement does not
  -- convert into (a row written directly) takes it in proportion to its two columns. Both
  -- columns are computed from the row as the update finds it, so a balance another writer has
  -- just changed is read again once its lock is released.
  UPDATE ac_saldoslayout b SET
    saldoPOSICION = ROUND(COALESCE(b.saldoPOSICION, 0) +
        CASE WHEN unidad = COALESCE(b.idunidadposicion, unidad)
             THEN ROUND(cantidad, 4)
             ELSE ROUND(ROUND(cantidad, 4) * COALESCE((SELECT f.Factor FROM FACTORES_UNIDAD f
                  WHERE f.IdArticulo = articulo AND f.Desde = unidad
                    AND f.Hasta = b.idunidadposicion ORDER BY f.Orden LIMIT 1),
                  CASE WHEN COALESCE(b.SaldoArticulo, 0) <> 0
                       THEN COALESCE(b.saldoPOSICION, 0) / b.SaldoArticulo END,
                  1), 4) END, 4),
    SaldoArticulo = ROUND(COALESCE(b.SaldoArticulo, 0) +
        CASE WHEN unidad = COALESCE(b.idunidadArticulo, unidad)
             THEN ROUND(cantidad, 4)
             ELSE ROUND(ROUND(cantidad, 4) * COALESCE((SELECT f.Factor FROM FACTORES_UNIDAD f
                  WHERE f.IdArticulo = articulo AND f.Desde = unidad
                    AND f.Hasta = b.idunidadArticulo ORDER BY f.Orden LIMIT 1),
                  CASE WHEN COALESCE(b.saldoPOSICION, 0) <> 0
                       THEN COALESCE(b.SaldoArticulo, 0) / b.saldoPOSICION END,
                  1), 4) END, 4)
  WHERE b.IdDeposito = deposito AND b.IdPosicion = posicion AND b.IdArticulo = articulo
    AND COALESCE(b.NroLote, '') = COALESCE(lote, '');

  -- The position's column follows the article's whenever the two units convert.
  UPDATE ac_saldoslayout b SET saldoPOSICION =
    CASE WHEN b.idunidadposicion = b.idunidadArticulo THEN b.SaldoArticulo
         ELSE ROUND(b.SaldoArticulo * (SELECT f.Factor FROM FACTORES_UNIDAD f
              WHERE f.IdArticulo = articulo AND f.Desde = b.idunidadArticulo
                AND f.Hasta = b.idunidadposicion ORDER BY f.Orden LIMIT 1), 4) END
  WHERE b.IdDeposito = deposito AND b.IdPosicion = posicion AND b.IdArticulo = articulo
    AND COALESCE(b.NroLote, '') = COALESCE(lote, '')
    AND (b.idunidadposicion = b.idunidadArticulo OR EXISTS (
         SELECT 1 FROM FACTORES_UNIDAD f WHERE f.IdArticulo = articulo
           AND f.Desde = b.idunidadArticulo AND f.Hasta = b.idunidadposicion));
END;
$$;

-- The movement rows of one statement into their balances, as MOVER_SALDO would move them one
-- after another in the order the statement wrote or deleted them (the order of its transition
-- table, in which row triggers would fire), in two statements whatever their number:
-- 1. the balances that do not exist yet, each created as the first movement of its key creates
--    it (the movement's warehouse, position, article and lot as written, its units);
-- 2. every movement converts into both units of its balance (or the position's column follows the
--    article's): what each one adds, rounded to 4 decimals, does not depend on the balance, so
--    the balance takes their sum at once, and the position's column is derived from the article's.
--    The balances of the other keys are left to MOVER_SALDO, movement by movement.
-- Inserted rows move their quantity (REFERENCING NEW TABLE), deleted ones take it back (OLD
-- TABLE); a cancelled row (ANULADO) or one without a position moves nothing.
CREATE OR REPLACE FUNCTION TR_V_MV_STOCK_QUARNEL_saldos() RETURNS TRIGGER
LANGUAGE plpgsql AS $$
DECLARE
  signo CONSTANT NUMERIC := CASE TG_OP WHEN 'DELETE' THEN -1 ELSE 1 END;
  pendientes INTEGER[];
  fila RECORD;
BEGIN
  INSERT INTO ac_saldoslayout (IdDeposito, IdPosicion, IdArticulo, NroLote, idunidadposicion,
                               saldoPOSICION, idunidadArticulo, SaldoArticulo)
  SELECT k.IDDEPOSITO, k.IDPOSICION, k.IDARTICULO, k.NROLOTE,
         CASE WHEN u.pos IS NOT NULL AND (u.pos = k.IDUNIDADBASE OR EXISTS (
                SELECT 1 FROM FACTORES_UNIDAD f WHERE f.IdArticulo = k.IDARTICULO
                  AND f.Desde = k.IDUNIDADBASE AND f.Hasta = u.pos))
              THEN u.pos ELSE k.IDUNIDADBASE END,
         0,
         CASE WHEN u.art IS NOT NULL AND (u.art = k.IDUNIDADBASE OR EXISTS (
                SELECT 1 FROM FACTORES_UNIDAD f WHERE f.IdArticulo = k.IDARTICULO
                  AND f.Desde = k.IDUNIDADBASE AND f.Hasta = u.art))
              THEN u.art ELSE k.IDUNIDADBASE END,
         0
  FROM (SELECT DISTINCT ON (m.IDDEPOSITO, m.IDPOSICION, m.IDARTICULO, COALESCE(m.NROLOTE, ''))
               m.IDDEPOSITO, m.IDPOSICION, m.IDARTICULO, m.NROLOTE, m.IDUNIDADBASE
          FROM (SELECT *, ROW_NUMBER() OVER () AS orden FROM movidas) m
         WHERE m.ANULADO = 0 AND m.IDPOSICION IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM ac_saldoslayout b
                            WHERE b.IdDeposito = m.IDDEPOSITO AND b.IdPosicion = m.IDPOSICION
                              AND b.IdArticulo = m.IDARTICULO
                              AND COALESCE(b.NroLote, '') = COALESCE(m.NROLOTE, ''))
         ORDER BY m.IDDEPOSITO, m.IDPOSICION, m.IDARTICULO, COALESCE(m.NROLOTE, ''), m.orden) k,
       LATERAL (SELECT (SELECT NULLIF(TRIM(p.IdUnidad), '') FROM MA_POSICIONES p
                         WHERE p.IdDeposito = k.IDDEPOSITO AND p.IdPosicion = k.IDPOSICION) AS pos,
                       (SELECT NULLIF(TRIM(a.IdUnidad), '') FROM V_MA_ARTICULOS a
                         WHERE a.IdArticulo = k.IDARTICULO) AS art) u
  ON CONFLICT DO NOTHING;

  -- What each movement adds to each column of its balance (NULL: it does not convert into that
  -- unit), and the factor from the balance's article unit to its position unit (NULL: the
  -- position's column does not follow the article's). The update computes both columns from the
  -- row as it finds it, so a balance another writer has just changed is read again once its lock
  -- is released.
  WITH filas AS (
    SELECT m.id, b.IdDeposito, b.IdPosicion, b.IdArticulo, COALESCE(b.NroLote, '') AS lote,
           CASE WHEN m.IDUNIDADBASE = COALESCE(b.idunidadposicion, m.IDUNIDADBASE)
                THEN ROUND(signo * m.CANTIDAD, 4)
                ELSE ROUND(ROUND(signo * m.CANTIDAD, 4) * (SELECT f.Factor FROM FACTORES_UNIDAD f
                     WHERE f.IdArticulo = m.IDARTICULO AND f.Desde = m.IDUNIDADBASE
                       AND f.Hasta = b.idunidadposicion ORDER BY f.Orden LIMIT 1), 4) END AS pos,
           CASE WHEN m.IDUNIDADBASE = COALESCE(b.idunidadArticulo, m.IDUNIDADBASE)
                THEN ROUND(signo * m.CANTIDAD, 4)
                ELSE ROUND(ROUND(signo * m.CANTIDAD, 4) * (SELECT f.Factor FROM FACTORES_UNIDAD f
                     WHERE f.IdArticulo = m.IDARTICULO AND f.Desde = m.IDUNIDADBASE
                       AND f.Hasta = b.idunidadArticulo ORDER BY f.Orden LIMIT 1), 4) END AS art,
           CASE WHEN b.idunidadposicion = b.idunidadArticulo THEN 1.0
                ELSE (SELECT f.Factor FROM FACTORES_UNIDAD f WHERE f.IdArticulo = m.IDARTICULO
                        AND f.Desde = b.idunidadArticulo AND f.Hasta = b.idunidadposicion
                      ORDER BY f.Orden LIMIT 1) END AS factor
      FROM movidas m
      JOIN ac_saldoslayout b
        ON b.IdDeposito = m.IDDEPOSITO AND b.IdPosicion = m.IDPOSICION
       AND b.IdArticulo = m.IDARTICULO AND COALESCE(b.NroLote, '') = COALESCE(m.NROLOTE, '')
     WHERE m.ANULADO = 0 AND m.IDPOSICION IS NOT NULL),
  saldos AS (
    SELECT IdDeposito, IdPosicion, IdArticulo, lote, SUM(pos) AS pos, SUM(art) AS art,
           MIN(factor) AS factor, array_agg(id) AS ids,
           bool_and(art IS NOT NULL AND (factor IS NOT NULL OR pos IS NOT NULL)) AS sumable
      FROM filas GROUP BY IdDeposito, IdPosicion, IdArticulo, lote),
  movidos AS (
    UPDATE ac_saldoslayout b SET
      SaldoArticulo = ROUND(COALESCE(b.SaldoArticulo, 0) + s.art, 4),
      saldoPOSICION =
        CASE WHEN s.factor IS NULL THEN ROUND(COALESCE(b.saldoPOSICION, 0) + s.pos, 4)
             ELSE ROUND(ROUND(COALESCE(b.SaldoArticulo, 0) + s.art, 4) * s.factor, 4) END
      FROM saldos s
     WHERE s.sumable AND b.IdDeposito = s.IdDeposito AND b.IdPosicion = s.IdPosicion
       AND b.IdArticulo = s.IdArticulo AND COALESCE(b.NroLote, '') = s.lote)
  SELECT array_agg(i) INTO pendientes FROM saldos s, unnest(s.ids) i WHERE NOT s.sumable;

  IF pendientes IS NOT NULL THEN
    FOR fila IN SELECT m.* FROM (SELECT *, ROW_NUMBER() OVER () AS orden FROM movidas) m
                 WHERE m.id = ANY (pendientes) ORDER BY m.orden LOOP
      PERFORM MOVER_SALDO(fila.IDDEPOSITO, fila.IDPOSICION, fila.IDARTICULO, fila.NROLOTE,
                          fila.IDUNIDADBASE, signo * fila.CANTIDAD);
    END LOOP;
  END IF;
  RETURN NULL;
END;
$$;

CREATE TRIGGER TR_V_MV_STOCK_QUARNEL_alta AFTER INSERT ON V_MV_STOCK_QUARNEL
REFERENCING NEW TABLE AS movidas FOR EACH STATEMENT
EXECUTE FUNCTION TR_V_MV_STOCK_QUARNEL_saldos();

-- A deleted movement takes its quantity back, by the same rules.
CREATE TRIGGER TR_V_MV_STOCK_QUARNEL_baja AFTER DELETE ON V_MV_STOCK_QUARNEL
REFERENCING OLD TABLE AS movidas FOR EACH STATEMENT
EXECUTE FUNCTION TR_V_MV_STOCK_QUARNEL_saldos();

-- The guard of TRP document keys is in numero.sql, applied after this file.
