#pragma once
// A few rows on a test database of either engine: settings, users whose names differ only in
// case (and one with an apostrophe), menu entries and the tasks that name them, warehouses,
// families, positions (B01's description holds brackets, T2's program trailing blanks) and two
// transfer documents, 00000041 and 00000042. Its movements go in as rows only: nothing that uses
// it reads a balance.

#include <QString>

#include "db/fixture.h"

namespace tf_test {

inline bool SembrarMuestra(dbschema::Fixture& fx) {
  const QString filas = QStringLiteral(R"SQL(
INSERT INTO TA_CONFIGURACION VALUES ('LAYOUT_NIVEL1', 'DATOS', '2', NULL, 0),
  ('TIMEOUT', 'BaseDeDatos', '0', NULL, 0);
INSERT INTO TA_USUARIOS VALUES ('juan', 'enc1', 'ZEKO', 0, 'UN01', 1, 'a,b'),
  ('JUAN', 'enc2', 'TORVEX', 0, 'UN02', NULL, NULL), ('O''Neil', 'enc4', 'ZEKO', 0, 'UN02', 0, NULL);
INSERT INTO TA_MENU VALUES ('T1', 'transferencias.exe', 'Transferencias'), ('T2', 'otro.exe  ', 'Otro');
INSERT INTO TA_TAREAS VALUES ('juan', 'T1'), ('juan', 'T2');
INSERT INTO V_TA_DEPOSITO VALUES ('0001', 'Central', 'UN01'), ('0002', 'Norte', 'UN01'),
  ('0003', 'Sur', 'UN02');
INSERT INTO V_TA_FAMILIAS VALUES ('01', 'Bebidas'), ('0101', 'Gaseosas'), ('0102', 'Aguas'),
  ('02', 'Limpieza');
INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion, Descripcion, ORDENINGRESO, IdUnidad,
  HABILITADO, CAPACIDAD, TITULO) VALUES ('0001', 'A01', 'Pasillo A 1', 1, 'UN', 1, 100, 0),
  ('0001', 'A02', 'Pasillo A 2', 2, 'UN', 1, 50, 0), ('0001', 'A03', 'Pasillo A 3', 3, NULL, NULL, NULL, 0),
  ('0001', 'B01', 'Pasillo [B] 1', 4, 'CAJ', 0, 20, 0), ('0002', 'A01', 'Norte 1', 1, 'UN', 1, 10, 0);
INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, IDARTICULO, CANTIDAD,
  IDDEPOSITO, IDPOSICION) VALUES
  ('2026-12-10', 'TRP', '0001', '00000041', 'X', 'ART1', -5, '0001', 'A01'),
  ('2026-12-10', 'TRP', '0001', '00000041', 'X', 'ART1', 5, '0001', 'A02'),
  ('2026-12-11 14:03:05', 'TRP', '0001', '00000042', 'X', 'ART2', 1.25, '0001', 'B01');
DELETE FROM ac_saldoslayout;
)SQL");
  // On the server the ledger's triggers are off while the rows go in.
  return fx.onServer()
             ? fx.Exec("BEGIN; SET LOCAL session_replication_role = replica;" + filas + "COMMIT;")
             : fx.Exec("BEGIN;" + filas + "COMMIT;");
}

}  // namespace tf_test
