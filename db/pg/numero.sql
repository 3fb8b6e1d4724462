-- The guard of TRP document keys on a PostgreSQL server, applied after ledger.sql (and by the
-- upgrade of a database whose guard ran once per row).

-- A TRP document's key is its workstation's. Once per statement, after its rows are in: the
-- writer takes a lock per key it wrote (the key folded to lower case and without trailing blanks,
-- as SQLSERVER compares codes of digits and letters; in key order, so two writers never wait on
-- each other), held until it commits; then the rows another writer committed under those keys
-- are visible, and one from another workstation refuses the statement. Two writers of one key at
-- once: the second waits for the first's commit and is refused. One check per statement, not per
-- row: a save of thousands of rows checks its few keys once.
CREATE FUNCTION TR_V_MV_STOCK_QUARNEL_numero() RETURNS TRIGGER
LANGUAGE plpgsql AS $$
DECLARE
  clave BIGINT;
  ajena RECORD;
BEGIN
  FOR clave IN
    SELECT DISTINCT hashtextextended(
             LOWER(RTRIM(TC)) || '|' || LOWER(RTRIM(SUCURSAL)) || '|' ||
             LOWER(RTRIM(NUMERO)) || '|' || LOWER(RTRIM(LETRA)), 0) AS h
      FROM nuevas WHERE TC = 'TRP' ORDER BY h
  LOOP
    PERFORM pg_advisory_xact_lock(clave);
  END LOOP;
  SELECT n.TC, n.SUCURSAL, n.NUMERO, n.LETRA INTO ajena
    FROM (SELECT DISTINCT TC, SUCURSAL, NUMERO, LETRA, USUARIO FROM nuevas WHERE TC = 'TRP') n
   WHERE EXISTS (SELECT 1 FROM V_MV_STOCK_QUARNEL m
                  WHERE m.TC = n.TC AND m.SUCURSAL = n.SUCURSAL AND m.NUMERO = n.NUMERO
                    AND m.LETRA = n.LETRA AND m.USUARIO IS DISTINCT FROM n.USUARIO)
   LIMIT 1;
  IF FOUND THEN
    RAISE EXCEPTION USING ERRCODE = 'unique_violation',
      MESSAGE = format('The document %s %s%s%s belongs to another workstation.',
                       TRIM(ajena.TC), ajena.SUCURSAL, ajena.NUMERO, ajena.LETRA);
  END IF;
  RETURN NULL;
END;
$$;

CREATE TRIGGER TR_V_MV_STOCK_QUARNEL_numero AFTER INSERT ON V_MV_STOCK_QUARNEL
REFERENCING NEW TABLE AS nuevas
FOR EACH STATEMENT
EXECUTE FUNCTION TR_V_MV_STOCK_QUARNEL_numero();
