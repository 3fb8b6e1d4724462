-- The guard of TRP document keys on a PostgreSQL server, applied after ledger.sql, and again by
-- the upgrade of a database whose guard is older (so it replaces what it creates).

-- The rows of a TRP key by workstation: the guard reads the first and the last workstation of a
-- key here, never the key's rows one by one.
CREATE INDEX IF NOT EXISTS IX_V_MV_STOCK_QUARNEL_puesto
  ON V_MV_STOCK_QUARNEL (SUCURSAL, NUMERO, LETRA, USUARIO) WHERE TC = 'TRP';

-- A TRP document's key is its workstation's. Once per statement, after its rows are in, for each
-- key the statement wrote (the key folded to lower case and without trailing blanks, as
-- SQLSERVER compares codes of digits and letters; in key order, so two writers never wait on each
-- other): the writer takes a lock on the key, held until it commits; then the rows another writer
-- committed under it are visible, and one from another workstation refuses the statement. Two
-- writers of one key at once: the second waits for the first's commit and is refused. One check
-- per key, not per row, and each one two reads of the index above (the lowest and the highest
-- workstation of the key, a missing one first in descending order) however many rows the key
-- already holds.
CREATE OR REPLACE FUNCTION TR_V_MV_STOCK_QUARNEL_numero() RETURNS TRIGGER
LANGUAGE plpgsql AS $$
DECLARE
  clave RECORD;
  primero BPCHAR;
  ultimo BPCHAR;
BEGIN
  FOR clave IN
    SELECT k.TC, k.SUCURSAL, k.NUMERO, k.LETRA, k.USUARIO,
           hashtextextended(
             LOWER(RTRIM(k.TC)) || '|' || LOWER(RTRIM(k.SUCURSAL)) || '|' ||
             LOWER(RTRIM(k.NUMERO)) || '|' || LOWER(RTRIM(k.LETRA)), 0) AS h
      -- The statement's keys and workstations as written: few, whatever its rows.
      FROM (SELECT DISTINCT TC COLLATE "C" AS c1, SUCURSAL COLLATE "C" AS c2,
                   NUMERO COLLATE "C" AS c3, LETRA COLLATE "C" AS c4, USUARIO COLLATE "C" AS c5
              FROM nuevas WHERE TC = 'TRP') d,
           LATERAL (SELECT d.c1 COLLATE SQLSERVER AS TC, d.c2 COLLATE SQLSERVER AS SUCURSAL,
                           d.c3 COLLATE SQLSERVER AS NUMERO, d.c4 COLLATE SQLSERVER AS LETRA,
                           d.c5 COLLATE SQLSERVER AS USUARIO) k
     ORDER BY h
  LOOP
    PERFORM pg_advisory_xact_lock(clave.h);
    SELECT (SELECT m.USUARIO FROM V_MV_STOCK_QUARNEL m
             WHERE m.TC = 'TRP' AND m.SUCURSAL = clave.SUCURSAL AND m.NUMERO = clave.NUMERO
               AND m.LETRA = clave.LETRA ORDER BY m.USUARIO LIMIT 1),
           (SELECT m.USUARIO FROM V_MV_STOCK_QUARNEL m
             WHERE m.TC = 'TRP' AND m.SUCURSAL = clave.SUCURSAL AND m.NUMERO = clave.NUMERO
               AND m.LETRA = clave.LETRA ORDER BY m.USUARIO DESC LIMIT 1)
      INTO primero, ultimo;
    -- The statement's own rows are among them: with a workstation, the key holds no other when
    -- its lowest and highest are that one and none is missing; without, when none has one.
    IF (clave.USUARIO IS NULL AND primero IS NOT NULL) OR (clave.USUARIO IS NOT NULL AND (
          ultimo IS NULL OR primero <> clave.USUARIO COLLATE SQLSERVER
          OR ultimo <> clave.USUARIO COLLATE SQLSERVER)) THEN
      RAISE EXCEPTION USING ERRCODE = 'unique_violation',
        MESSAGE = format('The document %s %s%s%s belongs to another workstation.',
                         TRIM(clave.TC), clave.SUCURSAL, clave.NUMERO, clave.LETRA);
    END IF;
  END LOOP;
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS TR_V_MV_STOCK_QUARNEL_numero ON V_MV_STOCK_QUARNEL;
CREATE TRIGGER TR_V_MV_STOCK_QUARNEL_numero AFTER INSERT ON V_MV_STOCK_QUARNEL
REFERENCING NEW TABLE AS nuevas
FOR EACH STATEMENT
EXECUTE FUNCTION TR_V_MV_STOCK_QUARNEL_numero();
