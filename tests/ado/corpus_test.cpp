// The statements the system sends, filled with sample values as its code builds them (text
// quoted with apostrophes doubled, ISO dates, table hints, TOP, ISNULL, CONVERT, CR-separated
// batches), run through ado::Connection on a database made from the reference schema. Each
// returns the rows the server would return on a small fixture.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "db/fixture.h"
#include "db/schema.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/err.h"
#include "support/base_prueba.h"
#include "support/celda.h"
#include "support/filas.h"
#include "support/muestra.h"
#include "support/raises.h"
#include "support/testutil.h"

namespace {

using ado::Connection;
using ado::Recordset;

// A small warehouse: two documents, a few positions with reservations and balances, settings,
// users whose names differ only in case, and an apostrophe in a user name.
const char* kFixture = R"SQL(BEGIN;
INSERT INTO TA_CONFIGURACION VALUES ('LAYOUT_NIVEL1', 'DATOS', '2', NULL, 0);
INSERT INTO TA_CONFIGURACION VALUES ('LAYOUT_NIVEL2', 'DATOS', '3', 'x', 0);
INSERT INTO TA_CONFIGURACION VALUES ('FECHA HASTA', 'DATOS', '2026-12-31', NULL, 0);
INSERT INTO TA_CONFIGURACION VALUES ('TIMEOUT', 'BaseDeDatos', '0', NULL, 0);
INSERT INTO TA_USUARIOS VALUES ('juan', 'enc1', 'ZEKO', 0, 'UN01', 1, 'a,b');
INSERT INTO TA_USUARIOS VALUES ('JUAN', 'enc2', 'TORVEX', 0, 'UN02', NULL, NULL);
INSERT INTO TA_USUARIOS VALUES ('admin', 'enc3', 'qz417mr', 1, 'UN01', 0, NULL);
INSERT INTO TA_USUARIOS VALUES ('O''Neil', 'enc4', 'ZEKO', 0, 'UN02', 0, NULL);
INSERT INTO V_TA_UnidadNegocio VALUES ('UN01', 'Quarnel SA', '30-1', '0001');
INSERT INTO TA_TAREAS VALUES ('juan', 'T1');
INSERT INTO TA_TAREAS VALUES ('juan', 'T2');
INSERT INTO TA_MENU VALUES ('T1', 'transferencias.exe', 'Transferencias');
INSERT INTO TA_MENU VALUES ('T2', 'otro.exe', 'Otro');
INSERT INTO Control_Acceso VALUES (1, 'PC1', 'juan', 'frmA', 'T1', '2026-12-12 08:00:00', 'Juan', NULL);
INSERT INTO Control_Acceso VALUES (2, 'PC2', 'admin', 'frmA', 'T1', '2026-12-11 08:00:00', 'Admin',
                                   '2026-12-11 18:00:00');
INSERT INTO V_TA_DEPOSITO VALUES ('0001', 'Central', 'UN01');
INSERT INTO V_TA_DEPOSITO VALUES ('0002', 'Norte', 'UN01');
INSERT INTO V_TA_DEPOSITO VALUES ('0003', 'Sur', 'UN02');
INSERT INTO V_TA_MotivoStock VALUES ('AJ01', 'Ajuste');
INSERT INTO V_TA_MotivoStock VALUES ('RE01', 'Reubicacion');
INSERT INTO V_TA_FAMILIAS VALUES ('01', 'Bebidas');
INSERT INTO V_TA_FAMILIAS VALUES ('0101', 'Gaseosas');
INSERT INTO V_TA_FAMILIAS VALUES ('0102', 'Aguas');
INSERT INTO V_TA_FAMILIAS VALUES ('02', 'Limpieza');
INSERT INTO v_ta_tipoarticulo VALUES ('T1', 'Marca Uno');
INSERT INTO V_MA_ARTICULOS VALUES ('ART1', 'Cola', '1.5 l', 'UN', '0101', 'T1', NULL, 1, 0, 0, 0);
INSERT INTO V_MA_ARTICULOS VALUES ('ART2', 'Agua', '2 l', 'CAJ', '0102', NULL, 'R1', 0, 0, 1, 0);
INSERT INTO V_MA_ARTICULOS VALUES ('0ART', 'Viejo', NULL, 'UN', NULL, NULL, NULL, NULL, NULL, NULL, 1);
INSERT INTO S_TA_EQUIV VALUES ('ART1', 'CAJ', 'UN', 12);
INSERT INTO S_TA_EQUIV VALUES ('ART2', 'CAJ', 'UN', 6);
INSERT INTO MA_POSICIONES VALUES ('0001', 'A01', 'Pasillo A 1', 1, 'UN', 1, 100, 0, 'ART1', NULL, NULL, NULL);
INSERT INTO MA_POSICIONES VALUES ('0001', 'A02', 'Pasillo A 2', 2, 'UN', 1, 50, 0, NULL, '0101', NULL, NULL);
INSERT INTO MA_POSICIONES VALUES ('0001', 'A03', 'Pasillo A 3', 3, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO MA_POSICIONES VALUES ('0001', 'B01', 'Pasillo B 1', 4, 'CAJ', 0, 20, 0, NULL, NULL, 'T1', NULL);
INSERT INTO MA_POSICIONES VALUES ('0001', 'B02', 'Pasillo B 2', 5, 'CAJ', 1, NULL, 0, NULL, NULL, NULL, 'R1');
INSERT INTO MA_POSICIONES VALUES ('0001', 'A', 'Pasillo A', 0, NULL, 1, NULL, 1, NULL, NULL, NULL, NULL);
INSERT INTO MA_POSICIONES VALUES ('0002', 'A01', 'Norte 1', 1, 'UN', 1, 10, 0, NULL, NULL, NULL, NULL);
INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, IDARTICULO, IDUNIDADBASE,
  CANTIDAD, NROLOTE, IDDEPOSITO, IDPOSICION, USUARIO, ANULADO, IDMOTIVOSTOCK) VALUES
  ('2026-12-10', 'TRP', '0001', '00000041', 'A', 'ART1', 'UN', -5, 'L1', '0001', 'A01', 'juan', 0, 'AJ01'),
  ('2026-12-10', 'TRP', '0001', '00000041', 'A', 'ART1', 'UN', 5, 'L1', '0001', 'A02', 'juan', 0, 'AJ01'),
  ('2026-12-11', 'TRP', '0001', '00000042', 'X', 'ART2', 'CAJ', -2, NULL, '0001', 'A03', 'juan', 0, 'RE01'),
  ('2026-12-11', 'TRP', '0001', '00000042', 'X', 'ART2', 'CAJ', 2, NULL, '0001', 'B01', 'juan', 0, 'RE01'),
  ('2026-12-11', 'TRP', '0001', '9', 'A', 'ART2', 'CAJ', 1, NULL, '0001', 'B01', 'juan', 0, 'RE01'),
  ('2026-12-11', 'AJU', '0001', '00000099', 'A', 'ART2', 'CAJ', 1, NULL, '0001', 'B01', 'juan', 0, 'AJ01');
-- The movements above moved the balances; these are the balances as they stand now.
DELETE FROM ac_saldoslayout;
INSERT INTO ac_saldoslayout VALUES ('0001', 'A01', 'ART1', 'L1', 'UN', 10, 'UN', 10);
INSERT INTO ac_saldoslayout VALUES ('0001', 'A01', 'ART1', 'L2', 'UN', 5, 'UN', 5);
INSERT INTO ac_saldoslayout VALUES ('0001', 'A02', 'ART1', NULL, 'UN', 3, 'UN', 3);
INSERT INTO ac_saldoslayout VALUES ('0001', 'A03', 'ART2', NULL, 'CAJ', 0, 'UN', 0);
INSERT INTO ac_saldoslayout VALUES ('0002', 'A01', 'ART1', 'L1', 'UN', 7, 'UN', 7);
INSERT INTO Stk_Quarnel_Sin_Asignar VALUES ('0001', 'AJ01', '2026-12-01');
INSERT INTO MA_CUENTAS VALUES ('1.1', 'Caja');
COMMIT;
)SQL";

#ifdef TF_MOTOR_PG
// The same cases on the test run's PostgreSQL server. The fixture's balances are set by hand
// and do not follow its movements (B01 holds none of the boxes brought into it), as the
// embedded database's fixture goes in, so it goes in with the ledger's triggers off; and
// Control_Acceso's identity continues after the ids written, as the embedded database's does.
QString FixtureText() {
  // For the PostgreSQL run, session_replication_role = replica set with LOCAL lasts only until the
  // COMMIT and keeps ordinary triggers from firing while the fixture goes in. The balances
  // therefore stay as written. The setval before COMMIT moves Control_Acceso's identity past the
  // highest id written, 2, so the next session row gets 3, as SessionEntryBatchThenItsRow expects.
  QString text = QString::fromUtf8(kFixture);
  text.replace(QStringLiteral("BEGIN;"),
               QStringLiteral("BEGIN; SET LOCAL session_replication_role = replica;"));
  text.replace(QStringLiteral("COMMIT;"),
               QStringLiteral("SELECT setval(pg_get_serial_sequence('control_acceso', 'id'), "
                              "(SELECT MAX(Id) FROM Control_Acceso)); COMMIT;"));
  return text;
}
#else
// On the embedded database the fixture goes in as written, its own BEGIN and COMMIT wrapping the
// inserts.
QString FixtureText() {
  return QString::fromUtf8(kFixture);
}
#endif

using tf_test::Cell;
using tf_test::Rows;

// Puts the lines of a result in text order, for cases whose statement has no ORDER BY. The result
// and the expected rows both go through it, so only the set of lines is compared.
QString Sorted(const QString& rows) {
  QStringList list = rows.split(u'\n');
  list.sort();
  return list.join(u'\n');
}

// A database from the reference schema holding the fixture, and a connection to it.
class Corpus : public ::testing::Test {
 protected:
  // The data root must be set before any database is made or opened, and faults are reset so that
  // none armed by another test fires here.
  void SetUp() override {
    ado::SetDataRoot(home_.path());
    ado::faults::Reset();
    dbschema::DeclareReferenceSchema();  // as the program does when it starts
    Fresh("Quarnel");
  }

  // Creates database `name` with the fixture and connects to it.
  void Fresh(const QString& name) {
    // The old connection goes first, so none stays open on a database the test has left. The
    // fixture handle is closed before the ado connection opens, leaving that connection as the
    // only one on the file.
    cnn_.reset();
    fx_ = tf_test::NuevaBase(home_.path(), "SRV", name);
    ASSERT_TRUE(fx_->ok()) << fx_->error();
    ASSERT_TRUE(fx_->Exec(FixtureText())) << fx_->error();
    fx_->Close();
    cnn_ = std::make_shared<Connection>();
    cnn_->CursorLocation(ado::adUseClient);
    cnn_->Open(fx_->ConnectionString());
  }
  // Connection, then fixture, then data root: the reverse of the order SetUp builds them in.
  void TearDown() override {
    cnn_.reset();
    fx_.reset();
    ado::SetDataRoot({});
  }

  // Opens as AbrirRecordset does (forward-only, read-only unless told) and reads the rows.
  QString Query(const QString& sql, const QString& fields = {}, int cursor = ado::adOpenForwardOnly,
                int lock = ado::adLockReadOnly) {
    // The rows come back as the expected strings show them: lines of '|'-separated cells, limited
    // to the fields named in `fields` when it is not empty.
    Recordset rs;
    rs.Open(sql, cnn_, cursor, lock, -1);
    return Rows(rs, fields);
  }

  // home_ is declared first so it is destroyed last, after fx_ and cnn_, whose files live under
  // it.
  testutil::TempHome home_;
  std::unique_ptr<dbschema::Fixture> fx_;
  std::shared_ptr<Connection> cnn_;
};

// One read of kReads. `fields` is a space-separated list of field names in any case, and `rows`
// holds the expected lines joined by newlines, with NULL for a null, True or False for a Boolean,
// and a date between # signs.
struct ReadCase {
  const char* name;
  const char* sql;
  const char* fields;  // empty: every field in order
  const char* rows;
  bool anyOrder = false;  // the statement has no ORDER BY
};

// Statements as the program builds them, hints and padding included, each with the rows SQL Server
// returns on kFixture. Text comparisons ignore case and trailing blanks, so 'aj01' finds AJ01 and
// a blank-padded code finds ART1. A LIKE on a number or date column compares the value's text:
// capacidad LIKE '%10%' finds 100. A reversed range such as [z-a] holds nothing, so LIKE finds no
// row, NOT LIKE finds every row, and [^z-a] takes any character.
const ReadCase kReads[] = {
    // Existence tests and single-row reads.
    {"exists, text",
     "SELECT TOP 1  * FROM V_TA_DEPOSITO with(nolock)  WHERE LTRIM(RTRIM(IdDeposito)) ='0001'",
     "IdDeposito Descripcion", "0001|Central"},
    {"exists, text in another case",
     "SELECT TOP 1  * FROM V_TA_MotivoStock with(nolock)  WHERE LTRIM(RTRIM(IDMOTIVOSTOCK)) "
     "='aj01'",
     "IdMotivoStock Descripcion", "AJ01|Ajuste"},
    {"exists, bit columns read as Boolean",
     "SELECT TOP 1  * FROM V_MA_ARTICULOS with(nolock)  WHERE LTRIM(RTRIM(IdArticulo)) ='ART1'",
     "IdArticulo UsaLote Perecedero Presentacion", "ART1|True|False|1.5 l"},
    {"exists, no row",
     "SELECT TOP 1  * FROM V_MA_ARTICULOS with(nolock)  WHERE LTRIM(RTRIM(IdArticulo)) ='ZZZ'", "",
     ""},
    {"exists, business unit",
     "SELECT TOP 1  * FROM v_ta_unidadNegocio with(nolock)  WHERE LTRIM(RTRIM(codigo)) ='UN01'",
     "razon_social Cuit PDV", "Quarnel SA|30-1|0001"},
    {"exists, synonym",
     "SELECT TOP 1  * FROM SS_V_TA_DEPOSITO with(nolock)  WHERE LTRIM(RTRIM(IdDeposito)) ='0002'",
     "IdDeposito", "0002"},
    {"exists, number (Str leaves a blank)",
     "SELECT TOP 1 * FROM MA_POSICIONES with(nolock)  WHERE ORDENINGRESO =  3", "IdPosicion",
     "A03"},
    {"exists, condition",
     "SELECT TOP 1 * FROM MA_POSICIONES with(nolock)  WHERE IdDeposito = '0002' AND TITULO = 0",
     "IdDeposito IdPosicion", "0002|A01"},
    {"exists without TOP",
     "SELECT * FROM V_TA_MotivoStock with(nolock)   WHERE IdMotivoStock ='RE01'", "",
     "RE01|Reubicacion"},
    {"exists without TOP, condition",
     "SELECT * FROM V_TA_DEPOSITO with(nolock)  WHERE UnidadNegocio = 'un01'", "IdDeposito",
     "0001\n0002", true},
    {"row of a table, trimmed",
     "SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE LTRIM(RTRIM(nombre)) ='admin' ",
     "Administrador", "1"},
    {"row of a table, with a condition",
     "SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE LTRIM(RTRIM(nombre)) ='juan'  AND "
     "SISTEMA = 'TORVEX'",
     "Nombre UNegocio", "JUAN|UN02"},
    {"row of a table, untrimmed value with trailing blanks",
     "SELECT TOP 1 * FROM TA_USUARIOS with(nolock)  WHERE Nombre ='Juan  '  AND SISTEMA = 'zeko'",
     "Nombre UNegocio", "juan|UN01"},
    {"row of a table, number",
     "SELECT TOP 1 * FROM MA_POSICIONES with(nolock)  WHERE CAPACIDAD =  50", "IdPosicion", "A02"},
    {"maximum", "SELECT MAX(ORDENINGRESO) AS MAYOR FROM MA_POSICIONES", "Mayor", "5"},
    {"maximum code not starting with 0",
     "SELECT MAX(IdArticulo) AS MAYOR FROM V_MA_ARTICULOS WHERE "
     "substring(ltrim(idarticulo),1,1)<>'0'",
     "MAYOR", "ART2"},
    {"minimum",
     "SELECT MIN(IdArticulo) AS MENOR FROM V_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0",
     "menor", "ART1"},

    // Settings, users and tasks.
    {"setting",
     "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'layout_nivel2'",
     "Valor ValorAux", "3|x"},
    {"setting of a group",
     "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'TimeOut' AND "
     "GRUPO ='BaseDeDatos'",
     "Valor ValorAux", "0|NULL"},
    {"setting, upper-cased statement",
     "SELECT VALOR, VALORAUX FROM TA_CONFIGURACION WITH(NOLOCK)  WHERE CLAVE = 'FECHA HASTA'",
     "Valor", "2026-12-31"},
    {"missing setting",
     "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'NO_EXISTE'", "",
     ""},
    {"user row", "Select * from ta_usuarios  with(nolock)  where Nombre = 'JUAN'",
     "Nombre SISTEMA Password verproforma clasepusa",
     "juan|ZEKO|enc1|True|a,b\nJUAN|TORVEX|enc2|NULL|NULL", true},
    {"user of two systems",
     "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'juan' AND (SISTEMA = 'qz417mr' OR SISTEMA = "
     "'ZEKO')",
     "Nombre SISTEMA", "juan|ZEKO"},
    {"user of one system", "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'juan' AND SISTEMA = 'TORVEX'",
     "Nombre SISTEMA", "JUAN|TORVEX"},
    {"user with an apostrophe", "Select * from ta_usuarios  with(nolock)  where Nombre = 'O''Neil'",
     "Nombre UNegocio", "O'Neil|UN02"},
    {"task of the user",
     "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM TA_TAREAS  "
     "with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE "
     "(TA_TAREAS.USUARIO = 'juan ') AND (TA_MENU.Proceso LIKE '%TRANSFERENCIAS%')",
     "Usuario Proceso Clave Nombre", "juan|transferencias.exe|T1|Transferencias"},
    {"first session row", "Select TOP 1 * from Control_Acceso  with(nolock) ", "Id Ingreso EGRESO",
     "1|#2026-12-12 08:00:00#|NULL"},

    // Main window.
    {"form recordset", "SELECT TOP 1 * FROM Stk_Quarnel_Sin_Asignar",
     "IdDeposito IdMotivoStock Fecha", "0001|AJ01|#2026-12-01#"},
    {"default warehouse of the user",
     "Select top 1 v_ta_deposito.iddeposito, v_ta_deposito.DESCRIPCION from v_ta_deposito inner "
     "join ta_usuarios on v_ta_deposito.unidadnegocio =ta_usuarios.unegocio where "
     "ta_usuarios.nombre='O''Neil'",
     "IdDeposito Descripcion", "0003|Sur"},
    {"highest document number, numeric order",
     "SELECT TOP 1 CONVERT(INT,NUMERO) AS NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC='TRP' ORDER BY "
     "NUMERO DESC",
     "Numero", "42"},
    {"document by key",
     "Select * from v_mv_stock_quarnel where sucursal='0001' and numero='00000042' and letra='x' "
     "and tc='TRP'",
     "Id IdArticulo Cantidad NroLote IdComprobante Fecha",
     "3|ART2|-2|NULL|000100000042X|#2026-12-11#\n4|ART2|2|NULL|000100000042X|#2026-12-11#", true},
    {"position of the warehouse",
     "SELECT * FROM MA_POSICIONES WHERE IDDEPOSITO='0001' AND IDPOSICION='a01'",
     "IdPosicion HABILITADO CAPACIDAD TITULO", "A01|True|100|False"},
    {"lookup: warehouses of the user",
     "Select v_ta_deposito.descripcion,  v_ta_deposito.iddeposito from v_ta_deposito inner join "
     "ta_usuarios on v_ta_deposito.unidadnegocio =ta_usuarios.unegocio where "
     "ta_usuarios.nombre='admin' order by descripcion",
     "", "Central|0001\nNorte|0002"},
    {"lookup: positions",
     "Select descripcion,  idposicion, idunidad, capacidad from ma_posiciones where "
     "iddeposito='0002' order by idposicion",
     "", "Norte 1|A01|UN|10"},
    {"lookup: motives",
     "SELECT IDMOTIVOSTOCK,DESCRIPCION FROM V_TA_MotivoStock ORDER BY DESCRIPCION", "",
     "AJ01|Ajuste\nRE01|Reubicacion"},

    // Units and the position proposal.
    {"unit of an article (padded code)",
     "SELECT IDUNIDAD FROM V_MA_ARTICULOS WHERE IDARTICULO = 'ART1                     '", "",
     "UN"},
    {"equivalence",
     "SELECT * FROM  S_TA_EQUIV  with(nolock)  WHERE IdArticulo = 'ART1                     ' AND "
     "IDUNIDAD = 'CAJ ' AND IDUNIDAD_EQUIV = 'UN  '",
     "Coeficiente", "12"},
    {"equivalence, reverse direction absent",
     "SELECT * FROM  S_TA_EQUIV  with(nolock)  WHERE IdArticulo = 'ART1                     ' AND "
     "IDUNIDAD = 'UN  ' AND IDUNIDAD_EQUIV = 'CAJ '",
     "", ""},
    {"base unit",
     "SELECT IDUNIDAD FROM V_MA_ARTICULOS  with(nolock)  WHERE IdArticulo = "
     "'art2                     '",
     "", "CAJ"},
    {"reserved for the article (the join repeats the position per balance row)",
     "SELECT ma_posiciones.idposicion  FROM ma_posiciones  left join  ac_saldoslayout on  "
     "ma_posiciones.IdDeposito = ac_saldoslayout.IdDeposito and ma_posiciones.idposicion= "
     "ac_saldoslayout.idposicion where  ma_posiciones.IdArticulo = 'ART1                     '  "
     "AND "
     "ma_posiciones.idDeposito = '0001' AND MA_POSICIONES.TITULO=0  order by "
     "ma_posiciones.ordeningreso, ma_posiciones.idposicion",
     "IdPosicion", "A01\nA01"},
    {"reserved for the family",
     "SELECT ma_posiciones.idposicion  FROM ma_posiciones  left join  ac_saldoslayout on  "
     "ma_posiciones.IdDeposito = ac_saldoslayout.IdDeposito and ma_posiciones.idposicion= "
     "ac_saldoslayout.idposicion where  ma_posiciones.IdFamilia = '0101'  AND "
     "ma_posiciones.idDeposito = '0001' AND MA_POSICIONES.TITULO=0  order by "
     "ma_posiciones.ordeningreso, ma_posiciones.idposicion",
     "", "A02"},
    {"reserved for the type",
     "SELECT ma_posiciones.idposicion  FROM ma_posiciones  left join  ac_saldoslayout on  "
     "ma_posiciones.IdDeposito = ac_saldoslayout.IdDeposito and ma_posiciones.idposicion= "
     "ac_saldoslayout.idposicion where  ma_posiciones.IdTipo = 't1'  AND "
     "ma_posiciones.idDeposito = '0001' AND MA_POSICIONES.TITULO=0  order by "
     "ma_posiciones.ordeningreso, ma_posiciones.idposicion",
     "", "B01"},
    {"reserved for the category",
     "SELECT ma_posiciones.idposicion  FROM ma_posiciones  left join  ac_saldoslayout on  "
     "ma_posiciones.IdDeposito = ac_saldoslayout.IdDeposito and ma_posiciones.idposicion= "
     "ac_saldoslayout.idposicion where  ma_posiciones.IdRubro= 'R1'  AND "
     "ma_posiciones.idDeposito = '0001' AND MA_POSICIONES.TITULO=0  order by "
     "ma_posiciones.ordeningreso, ma_posiciones.idposicion",
     "", "B02"},
    {"free positions",
     "SELECT iddeposito,idposicion, idunidad ,capacidad  FROM  ma_posiciones where  idDeposito = "
     "'0001' and idarticulo is null and idtipo is null and idrubro is null and idfamilia is null "
     "AND MA_POSICIONES.TITULO=0 order by ordeningreso, idposicion",
     "", "0001|A03|NULL|NULL"},
    {"proposed positions with their balances",
     "SELECT MA_POSICIONES.idposicion,MA_POSICIONES.descripcion, "
     "MA_POSICIONES.ORDENINGRESO,isnull(MA_POSICIONES.idunidad,'') as "
     "idunidad,MA_POSICIONES.habilitado, isnull(MA_POSICIONES.CAPACIDAD,0)as capacidad,  "
     "isnull((  select sum(saldoPOSICION) from ac_saldoslayout   where iddeposito='0001'   and "
     "idposicion=MA_POSICIONES.idposicion  ),0)As SaldoPosicion  From MA_POSICIONES  WHERE "
     "MA_POSICIONES.IDDEPOSITO='0001'  AND MA_POSICIONES.TITULO=0  AND(MA_POSICIONES.IDPOSICION "
     "='A01' OR MA_POSICIONES.IDPOSICION ='a03' OR MA_POSICIONES.IDPOSICION ='B01' OR "
     "MA_POSICIONES.IDPOSICION ='')  ORDER BY ma_posiciones.ordeningreso,ma_posiciones.idposicion",
     "",
     "A01|Pasillo A 1|1|UN|True|100|15\nA03|Pasillo A 3|3||NULL|0|0\nB01|Pasillo B "
     "1|4|CAJ|False|20|0"},

    // Transfer detail: origin positions, lots, articles of a position, a document's rows.
    {"positions holding the article (joined on the position code alone)",
     "SELECT MA_POSICIONES.IDPOSICION,MA_POSICIONES.DESCRIPCION,MA_POSICIONES.idunidad, "
     "ISNULL(sum(ac_saldoslayout.saldoposicion),0) as cantidad FROM   AC_SALDOSLAYOUT INNER JOIN "
     "MA_POSICIONES ON AC_SALDOSLAYOUT.IDPOSICION =MA_POSICIONES.IDPOSICION   WHERE "
     "AC_SALDOSLAYOUT.IDARTICULO='ART1                     '   AND SALDOPOSICION>0  and "
     "ac_saldoslayout.iddeposito='0001' GROUP BY "
     "MA_POSICIONES.IDPOSICION,MA_POSICIONES.DESCRIPCION "
     ",MA_POSICIONES.idunidad",
     "", "A01|Norte 1|UN|15\nA01|Pasillo A 1|UN|15\nA02|Pasillo A 2|UN|3", true},
    {"lots in a position",
     "SELECT ISNULL(nrolote,'')AS NROLOTE ,idunidadposicion, ISNULL(sum(saldoposicion),0) as "
     "cantidad FROM   AC_SALDOSLAYOUT   WHERE IDARTICULO='ART1                     '   AND "
     "IDPOSICION='A01'   AND SALDOPOSICION>0  and ac_saldoslayout.iddeposito='0001' GROUP BY "
     "IDARTICULO,IDPOSICION,NROLOTE,idunidadposicion",
     "NroLote IdUnidadPosicion Cantidad", "L1|UN|10\nL2|UN|5", true},
    {"articles under a position",
     "SELECT "
     "AC_SALDOSLAYOUT.idarticulo,AC_SALDOSLAYOUT.idunidadposicion,v_ma_articulos.descripcion, "
     "ISNULL(sum(saldoposicion),0) as cantidad FROM   AC_SALDOSLAYOUT inner join v_ma_articulos on "
     " "
     "AC_SALDOSLAYOUT.idarticulo=v_ma_articulos.idarticulo   WHERE IDPOSICION like 'a0%'   AND "
     "SALDOPOSICION>0  and ac_saldoslayout.iddeposito='0001' GROUP BY "
     "AC_SALDOSLAYOUT.idarticulo,AC_SALDOSLAYOUT.idunidadposicion,v_ma_articulos.descripcion",
     "", "ART1|UN|Cola|18", true},
    {"rows of a document",
     "SELECT V_MV_STOCK_QUARNEL.idarticulo,isnull(V_MV_STOCK_QUARNEL.nrolote,'') as nrolote, "
     "V_MV_STOCK_QUARNEL.cantidad, isnull(V_MV_STOCK_QUARNEL.idposicion,'') as "
     "idposicion,V_MV_STOCK_QUARNEL.id, isnull(v_ma_articulos.descripcion,'')as descripcion, "
     "isnull(v_ma_articulos.presentacion,'') as "
     "presentacion,isnull(v_ta_tipoarticulo.descripcion,'') as marca FROM V_MV_STOCK_QUARNEL "
     "inner join v_ma_articulos on V_MV_STOCK_QUARNEL.idarticulo=v_ma_articulos.idarticulo  left "
     "join v_ta_tipoarticulo on v_ma_articulos.idtipo =v_ta_tipoarticulo.idtipo  WHERE TC='TRP' "
     "AND SUCURSAL='0001' AND NUMERO='00000042' AND LETRA='X' order by V_MV_STOCK_QUARNEL.id ",
     "", "ART2||-2|A03|3|Agua|2 l|\nART2||2|B01|4|Agua|2 l|"},
    {"rows of a document with lot and brand",
     "SELECT V_MV_STOCK_QUARNEL.idarticulo,isnull(V_MV_STOCK_QUARNEL.nrolote,'') as nrolote, "
     "V_MV_STOCK_QUARNEL.cantidad, isnull(V_MV_STOCK_QUARNEL.idposicion,'') as "
     "idposicion,V_MV_STOCK_QUARNEL.id, isnull(v_ma_articulos.descripcion,'')as descripcion, "
     "isnull(v_ma_articulos.presentacion,'') as "
     "presentacion,isnull(v_ta_tipoarticulo.descripcion,'') as marca FROM V_MV_STOCK_QUARNEL "
     "inner join v_ma_articulos on V_MV_STOCK_QUARNEL.idarticulo=v_ma_articulos.idarticulo  left "
     "join v_ta_tipoarticulo on v_ma_articulos.idtipo =v_ta_tipoarticulo.idtipo  WHERE TC='TRP' "
     "AND SUCURSAL='0001' AND NUMERO='00000041' AND LETRA='A' order by V_MV_STOCK_QUARNEL.id ",
     "", "ART1|L1|-5|A01|1|Cola|1.5 l|Marca Uno\nART1|L1|5|A02|2|Cola|1.5 l|Marca Uno"},
    {"position tree",
     "SELECT IdPosicion,Descripcion FROM MA_POSICiones where iddeposito='0001' ORDER BY IdPosicion",
     "IdPosicion", "A\nA01\nA02\nA03\nB01\nB02"},
    {"balances under an origin",
     "SELECT * from ac_saldoslayout where  iddeposito='0001' and idarticulo='ART1                  "
     "   ' "
     "and idposicion like 'A0%'",
     "IdPosicion NroLote saldoPOSICION", "A01|L1|10\nA01|L2|5\nA02|NULL|3", true},

    // Lookup dialogs.
    {"lookup from definitions",
     "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO "
     "= "
     "0 ORDER BY DESCRIPCION",
     "", "Agua|ART2\nCola|ART1"},
    {"lookup from definitions without search column",
     "SELECT TOP 1000 Descripcion,IdMotivoStock FROM V_TA_MotivoStock with(nolock) ", "",
     "Ajuste|AJ01\nReubicacion|RE01", true},
    {"lookup column probe", "select top 1 * from MA_CUENTAS", "", "1.1|Caja"},
    {"lookup generated", "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  ORDER BY DESCRIPCION",
     "", "Caja|1.1"},
    // The search boxes of a lookup: LIKE on a number column compares its text.
    {"lookup search box on a number column",
     "Select descripcion,  idposicion, idunidad, capacidad from ma_posiciones where "
     "iddeposito='0001'  and capacidad like '%10%' order by idposicion",
     "", "Pasillo A 1|A01|UN|100"},
    {"lookup search boxes piled up, a prefix and a number column",
     "Select descripcion,  idposicion from ma_posiciones where iddeposito='0001'  and "
     "ma_posiciones.capacidad like '5%'  and ORDENINGRESO like '%2%' order by idposicion",
     "", "Pasillo A 2|A02"},
    {"NOT LIKE on a number column, NULL kept out",
     "SELECT idposicion FROM ma_posiciones WHERE iddeposito='0001' AND capacidad NOT LIKE '1%' "
     "ORDER BY idposicion",
     "", "A02\nB01"},
    {"LIKE on a date column",
     "SELECT DISTINCT numero FROM v_mv_stock_quarnel WHERE fecha LIKE '2026-12-10%'", "",
     "00000041"},
    // Classes the server's regular expressions cannot take as typed: as the embedded database
    // reads them (a reversed range holds nothing; no named classes).
    {"LIKE with a reversed range finds nothing",
     "Select idposicion from ma_posiciones where iddeposito='0001'  and idposicion like '%[z-a]%' "
     "order by idposicion",
     "", ""},
    {"NOT LIKE with a reversed range finds everything",
     "Select idposicion from ma_posiciones where iddeposito='0001'  and idposicion not like "
     "'[b-a]%' order by idposicion",
     "", "A\nA01\nA02\nA03\nB01\nB02"},
    {"LIKE with a negated reversed range takes any character",
     "Select idposicion from ma_posiciones where iddeposito='0001'  and idposicion like "
     "'a0[^z-a]' order by idposicion",
     "", "A01\nA02\nA03"},
    {"LIKE with a named class reads its characters",
     "Select idposicion from ma_posiciones where iddeposito='0001'  and (descripcion like "
     "'%[[:alpha:]]%' or idposicion like '[[:alpha:]]' or idposicion like '[[:a]' or "
     "descripcion like '%[:]%') order by idposicion",
     "", "A"},
    {"LIKE with classes of signs and letters in another case",
     "Select idposicion from ma_posiciones where iddeposito='0001'  and descripcion like "
     "'%[ .-]b[ \\^!-$]1' order by idposicion",
     "", "B01"},
    {"family tree",
     "SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM "
     "v_ta_familias a   Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
     "Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY idfamilia DESC) AS [relative] FROM "
     "dbo.V_TA_FAMILIAS "
     "b Where IdFamilia<>'' ORDER BY IdFamilia",
     "IdFamilia Descripcion Relative",
     "01|Bebidas|NULL\n0101|Gaseosas|01\n0102|Aguas|01\n02|Limpieza|NULL"},
};

// In the proposal case, A01's SaldoPosicion sums its two lots, 10 + 5 = 15, and A03's null unit
// becomes '' through isnull. The join on the position code alone also pairs warehouse 0002's A01
// with warehouse 0001's balances, so two A01 rows carry 15. In the family tree a code's relative
// is the highest shorter code below it: 0101 and 0102 get 01, while 02 gets none because 01 is not
// shorter.
TEST_F(Corpus, ReadsReturnTheServersRows) {
  for (const ReadCase& c : kReads) {
    // All cases share one test, so the trace names the case in any failure.
    SCOPED_TRACE(c.name);
    QString got;
    try {
      // A case that raises is reported with its number and description, and the loop goes on to
      // the next case.
      got = Query(c.sql, c.fields);
    } catch (const rt::Error& e) {
      ADD_FAILURE() << "raised " << e.Number() << " " << e.Description();
      continue;
    }
    // anyOrder marks statements without ORDER BY, whose row order SQL does not fix, so their lines
    // are compared after sorting.
    if (c.anyOrder) {
      EXPECT_EQ(Sorted(got), Sorted(c.rows));
    } else {
      // Ordered cases compare exactly. The highest document number orders by the INT alias, so 42
      // comes before 41 and before 9, where ordering the text would put '9' first; the AJU row
      // numbered 99 is left out by TC='TRP'.
      EXPECT_EQ(got, QString::fromUtf8(c.rows));
    }
  }
}

// Forms of the dialect where an engine could give an answer of its own: each gives SQL Server's
// answer on both engines, or the error SQL Server raises (kRefused: refused on both, with the
// server's own native number where it has one).
constexpr long kRefused = -1;

// One dialect form: `before` runs first on the same connection, then `sql` is read. native 0
// expects `rows`, kRefused accepts any error, and any other value expects exactly that native
// number, with `says` appearing in the error's description.
struct DialectCase {
  const char* name;
  const char* before;  // a batch run first, or empty
  const char* sql;
  const char* rows;       // SQL Server's rows, when it answers
  long native = 0;        // the native error SQL Server raises instead, or kRefused
  const char* says = "";  // what the error's description names, when it matters
};

// SUBSTRING('abcdef',-1,3) covers positions -1, 0 and 1 and returns 'a'. '1' + 1 converts the text
// to int and gives 2. CAST of 12.5 and -12.5 to INT gives 12 and -12. ORDER BY b, a DESC puts both
// NULL rows first, 3 before 1, then 2. Subtracting 0.5 from a date takes off twelve hours. An
// unseparated eight-digit date text is read as a date against a date column, and one naming a day
// that does not exist raises the date-conversion error.
const DialectCase kDialect[] = {
    {"LEFT and RIGHT", "", "SELECT LEFT('abc',2) AS a, RIGHT('abc',2) AS b, LEFT('abc',9) AS c",
     "ab|bc|abc"},
    {"UPPER and LOWER of letters beyond ASCII", "",
     "SELECT UPPER('ñandú') AS a, LOWER('ÑANDÚ') AS b", "ÑANDÚ|ñandú"},
    {"SUBSTRING from a start before the first character: positions -1 through 1", "",
     "SELECT SUBSTRING('abcdef',-1,3) AS a, SUBSTRING('abcdef',0,2) AS b", "a|a"},
    {"SUBSTRING with a negative length", "", "SELECT SUBSTRING('abcdef',2,-1) AS a", "", kRefused},
    {"CAST to INT truncates toward zero", "",
     "SELECT CAST(12.5 AS INT) AS a, CAST(-12.5 AS INT) AS b", "12|-12"},
    {"CHARINDEX from a start of 0 or below searches from 1", "",
     "SELECT CHARINDEX('b','abc',0) AS a, CHARINDEX('b','abc',-3) AS b", "2|2"},
    {"LIKE with a pattern built with +", "",
     "SELECT IdPosicion FROM MA_POSICIONES WHERE IdDeposito='0001' AND IdPosicion LIKE 'A0' + '%' "
     "ORDER BY IdPosicion",
     "A01\nA02\nA03"},
    {"text + number adds: the text converts to int", "", "SELECT '1' + 1 AS a, 2 + '3' AS b",
     "2|5"},
    {"text that is no number + number", "", "SELECT 'abc' + 1 AS a", "",
     ado::kNativeValueConversion},
    {"an error of a date conversion", "", "SELECT CONVERT(DATETIME, 'xyz') AS a", "",
     ado::kNativeDateConversion},
    {"CONVERT to INT of text that is no integer", "", "SELECT CONVERT(INT,'abc') AS a", "",
     ado::kNativeValueConversion},
    {"CONVERT and CAST to INT of text with a fraction", "", "SELECT CONVERT(INT,'4.5') AS a", "",
     ado::kNativeValueConversion},
    {"CAST to INT of text that is no integer", "", "SELECT CAST('abc' AS INT) AS a", "",
     ado::kNativeValueConversion},
    {"CAST to INT of integer text and of a number", "",
     "SELECT CAST(' 42 ' AS INT) AS a, CAST('-007' AS BIGINT) AS b, CAST(12.7 AS INT) AS c",
     "42|-7|12"},
    {"CONVERT to INT of integer text and of a number", "",
     "SELECT CONVERT(INT,' 42 ') AS a, CONVERT(INT,'-007') AS b, CONVERT(INT,12.7) AS c",
     "42|-7|12"},
    {"an IDENTITY column", "CREATE TABLE T_IDENTIDAD (Id INT IDENTITY(1,1), N VARCHAR(5))",
     "SELECT COUNT(*) AS n FROM T_IDENTIDAD", "", ado::kNativeSyntax, "IDENTITY"},
    {"NULLs first ascending, last descending", "",
     "SELECT a FROM (SELECT 1 AS a, NULL AS b UNION ALL SELECT 2, 'x' UNION ALL SELECT 3, NULL) "
     "AS t ORDER BY b, a DESC",
     "3\n1\n2"},
    {"NULLs last descending, ASC written", "",
     "SELECT a FROM (SELECT 1 AS a, NULL AS b UNION ALL SELECT 2, 'x' UNION ALL SELECT 3, NULL) "
     "AS t ORDER BY b DESC, a ASC",
     "2\n1\n3"},
    {"NULLs first: a text column of a table",
     "INSERT INTO V_TA_MotivoStock (IdMotivoStock, Descripcion) VALUES ('ZZ', NULL)",
     "SELECT TOP 1 IdMotivoStock FROM V_TA_MotivoStock ORDER BY Descripcion", "ZZ"},
    {"a text column + and - a number: the text converts to int",
     "INSERT INTO V_TA_MotivoStock (IdMotivoStock, Descripcion) VALUES ('12', 'x')",
     "SELECT IdMotivoStock + 1 AS a, 1 + IdMotivoStock AS b, IdMotivoStock - 2 AS c, "
     "CAST('7' AS VARCHAR(5)) + 1 AS d FROM V_TA_MotivoStock WHERE IdMotivoStock = '12'",
     "13|13|10|8"},
    {"a text column that is no number + a number",
     "INSERT INTO V_TA_MotivoStock (IdMotivoStock, Descripcion) VALUES ('12', 'x')",
     "SELECT Descripcion + 1 AS a FROM V_TA_MotivoStock WHERE IdMotivoStock = '12'", "",
     ado::kNativeValueConversion},
    {"a date + and - a number of days", "",
     "SELECT CONVERT(DATETIME, '2026-01-31', 120) + 1 AS a, "
     "CONVERT(DATETIME, '2026-03-01', 120) - 1 AS b, "
     "CONVERT(DATETIME, '2026-03-01', 120) - 0.5 AS c, 2 + CONVERT(DATETIME, '2026-03-01', 120) AS "
     "d",
     "#2026-02-01#|#2026-02-28#|#2026-02-28 12:00:00#|#2026-03-03#"},
    {"a date column compared with date text that names no day", "",
     "SELECT COUNT(*) AS n FROM V_MV_STOCK_QUARNEL WHERE FECHA = '20260230'", "",
     ado::kNativeDateConversion},
    {"a date column compared with an unseparated date text", "",
     "SELECT COUNT(*) AS n FROM V_MV_STOCK_QUARNEL WHERE FECHA = '20261211'", "4"},
    {"a date column and unseparated date texts: BETWEEN, >=, IN, with a time, on the left", "",
     "SELECT (SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE FECHA BETWEEN '20261210' AND "
     "'20261210 23:59') AS a, (SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL m WHERE m.FECHA >= "
     "'20261211') AS b, (SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE FECHA IN ('20261210', "
     "'20261212')) AS c, (SELECT COUNT(*) FROM Control_Acceso WHERE Ingreso >= '20261212 08:00') "
     "AS d, (SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE '20261211' <> FECHA) AS e",
     "2|4|2|1|2"},
};

TEST_F(Corpus, DialectFormsGiveTheServersAnswerOrItsError) {
  int n = 0;
  for (const DialectCase& c : kDialect) {
    SCOPED_TRACE(c.name);
    // Each case gets its own database, Dialecto1, Dialecto2 and so on, because several `before`
    // batches insert rows or create a table that would change the cases after them.
    Fresh(QStringLiteral("Dialecto%1").arg(++n));  // each case on its own copy of the fixture
    QString got;
    long native = 0;
    try {
      // An empty `before` starts with its terminating zero and is skipped.
      if (*c.before) cnn_->Execute(QString::fromUtf8(c.before));
      got = Query(QString::fromUtf8(c.sql));
    } catch (const rt::Error& e) {
      // The native number comes from the first Error, or 0 when Errors is empty. The result
      // becomes 'error <native>', so each branch below compares one string.
      native = cnn_->Errors().Count() > 0 ? cnn_->Errors().Item(0).NativeError : 0;
      got = QStringLiteral("error %1").arg(native);
      // An empty `says` is contained in every description, so this check only bites for cases that
      // set it, such as the IDENTITY case.
      EXPECT_TRUE(e.Description().contains(QString::fromUtf8(c.says)))
          << e.Description().toStdString();
    }
    if (c.native == 0) {
      EXPECT_EQ(got, QString::fromUtf8(c.rows));
    } else if (c.native == kRefused) {
      EXPECT_TRUE(got.startsWith(u"error")) << got.toStdString();
    } else {
      EXPECT_EQ(got, QStringLiteral("error %1").arg(c.native));
    }
  }
}

// A LIKE pattern ending in a blank: SQL Server keeps the pattern's trailing blanks and ignores
// the value's, which the server's stored text cannot tell apart; both engines refuse it alike.
TEST_F(Corpus, ALikePatternEndingInABlankIsRefused) {
  // The patterns end in a blank directly, after two blanks, after a concatenation with +, and in
  // an N literal compared with a constant. Each must fail with one kNativeSyntax Error and the
  // fixed description.
  Fresh(QStringLiteral("LikeBlanco"));
  for (const char* sql : {"SELECT IdPosicion FROM MA_POSICIONES WHERE IdPosicion LIKE 'A01 '",
                          "SELECT IdPosicion FROM MA_POSICIONES WHERE IdPosicion NOT LIKE 'A%  '",
                          "SELECT IdPosicion FROM MA_POSICIONES WHERE IdPosicion LIKE 'A0' + '1 '",
                          "SELECT 1 AS a WHERE 'x' LIKE N'x '"}) {
    SCOPED_TRACE(sql);
    try {
      Query(QString::fromUtf8(sql));
      ADD_FAILURE() << "no error";
    } catch (const rt::Error& e) {
      EXPECT_TRUE(e.Description().contains(u"A LIKE pattern may not end in a blank."))
          << e.Description().toStdString();
      ASSERT_EQ(cnn_->Errors().Count(), 1);
      EXPECT_EQ(cnn_->Errors().Item(0).NativeError, ado::kNativeSyntax);
    }
  }
  // Blanks inside the pattern, or a blank a wildcard follows, are no trailing blanks.
  EXPECT_EQ(Query("SELECT IdPosicion FROM MA_POSICIONES WHERE IdDeposito='0001' AND (IdPosicion "
                  "LIKE 'A0 %' OR IdPosicion LIKE 'A01')"),
            "A01");
}

TEST_F(Corpus, ServerDateIsADate) {
  // On the embedded database the pinned clock is what GETDATE() returns, second for second. The
  // PostgreSQL branch can only check the type and that the value lies within 60 seconds of now.
  rt::ScopedClock clock(QDateTime(QDate(2026, 12, 12), QTime(14, 3, 5)));
#ifdef TF_MOTOR_PG
  // A server answers with its own clock, which no test pins.
  Recordset rs;
  rs.Open("select  getDate() as fecha", cnn_);
  ASSERT_EQ(rs.Fields("Fecha").Value().Type(), rt::VarType::Date);
  EXPECT_LT(std::abs(rs.Fields("Fecha").Value().ToDate().secsTo(QDateTime::currentDateTime())), 60);
#else
  EXPECT_EQ(Query("select  getDate() as fecha", "Fecha"), "#2026-12-12 14:03:05#");
#endif
}

// A NUL typed into a box reaches the statement inside a literal: nothing holds it, so nothing is
// found, on either engine.
TEST_F(Corpus, ANulInALiteralFindsNothing) {
  // The NUL sits inside a literal in a plain comparison, in a comparison guarded by an OR, in a
  // trimmed comparison and in a LIKE pattern. None may raise and none may find a row, since no
  // stored value holds a NUL.
  const QString nul(QChar(0));
  const QString statements[] = {
      "SELECT * FROM MA_POSICIONES WHERE IDDEPOSITO='0001' AND IDPOSICION='A0" + nul + "1'",
      "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'ju" + nul +
          "an' AND (SISTEMA = 'qz417mr' OR SISTEMA = 'ZEKO')",
      "SELECT TOP 1  * FROM V_TA_MotivoStock with(nolock)  WHERE LTRIM(RTRIM(IDMOTIVOSTOCK)) "
      "='AJ01" +
          nul + "'",
      "Select descripcion,  idposicion from ma_posiciones where iddeposito='0001'  and "
      "descripcion like '%" +
          nul + "%' order by idposicion",
  };
  for (const QString& sql : statements) {
    SCOPED_TRACE(sql.toStdString());
    try {
      EXPECT_EQ(Query(sql), "");
    } catch (const rt::Error& e) {
      ADD_FAILURE() << "raised " << e.Number() << " " << e.Description();
    }
  }
}

// Every style of CONVERT between a date and text: the text each writes (a day and an hour of one
// digit, milliseconds), and that text read back by the same style, in its order of day, month and
// year. The texts are read between brackets: the file database reads a text in ISO form from an
// expression as a date.
TEST_F(Corpus, DateStylesWriteAndReadTheSameText) {
  // `day` is what a style without a time reads back, at midnight. `time` is what a style with a
  // time reads back, without milliseconds, because style 120 writes none.
  const char* const day = "2024-03-05 00:00:00";
  const char* const time = "2024-03-05 09:07:04";
  struct Case {
    int style;
    const char* text;
    const char* read;  // as style 120 writes it; nothing for a text no style reads
  };
  // Two-digit-year styles write 24 and read it back as 2024. Styles 0 and 100 write the month name
  // and a 12-hour clock, 8 and 108 only the time, and 12 six digits; these have no read-back.
  // Styles 21, 121 and 126 write milliseconds as .120, and reading them back through style 120
  // drops them.
  const Case cases[] = {
      {0, "Mar  5 2024  9:07AM", nullptr},
      {100, "Mar  5 2024  9:07AM", nullptr},
      {1, "03/05/24", day},
      {101, "03/05/2024", day},
      {2, "24.03.05", day},
      {102, "2024.03.05", day},
      {3, "05/03/24", day},
      {103, "05/03/2024", day},
      {4, "05.03.24", day},
      {104, "05.03.2024", day},
      {5, "05-03-24", day},
      {105, "05-03-2024", day},
      {8, "09:07:04", nullptr},
      {108, "09:07:04", nullptr},
      {10, "03-05-24", day},
      {110, "03-05-2024", day},
      {11, "24/03/05", day},
      {111, "2024/03/05", day},
      {12, "240305", nullptr},
      {112, "20240305", day},
      {20, "2024-03-05 09:07:04", time},
      {120, "2024-03-05 09:07:04", time},
      {21, "2024-03-05 09:07:04.120", time},
      {121, "2024-03-05 09:07:04.120", time},
      {23, "2024-03-05", day},
      {126, "2024-03-05T09:07:04.120", time},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // First, the text each style writes from one datetime, compared between brackets.
    EXPECT_EQ(Query(QStringLiteral("SELECT '[' + CONVERT(VARCHAR(30), CONVERT(DATETIME, "
                                   "'2024-03-05 09:07:04.120'), %1) + ']' AS T")
                        .arg(c.style)),
              u'[' + QString::fromUtf8(c.text) + u']');
    // Styles with no read-back stop after the write check.
    if (!c.read) continue;
    // Then that text is parsed with the same style and written again with style 120, which exposes
    // a misread order. Style 3's '05/03/24' must come back as day 5 of month 3, not month 5.
    EXPECT_EQ(Query(QStringLiteral("SELECT '[' + CONVERT(VARCHAR(30), CONVERT(DATETIME, '%1', %2), "
                                   "120) + ']' AS T")
                        .arg(QString::fromUtf8(c.text))
                        .arg(c.style)),
              u'[' + QString::fromUtf8(c.read) + u']');
  }
}

// A CargarPosiciones statement for more positions than SQLite's expression depth allows as ORs.
TEST_F(Corpus, ProposalForManyPositionsRuns) {
  // 1500 generated codes, Z0 to Z1499, none of which exists, plus the two real alternatives. That
  // is about 1500 ORs, beyond SQLite's default expression depth limit of 1000, so a chain nested
  // one level per OR would be refused.
  QString chain;
  for (int i = 0; i < 1500; ++i) {
    chain += QStringLiteral("MA_POSICIONES.IDPOSICION ='Z%1' OR ").arg(i);
  }
  const QString sql =
      "SELECT MA_POSICIONES.idposicion, isnull(MA_POSICIONES.CAPACIDAD,0)as capacidad From "
      "MA_POSICIONES  WHERE MA_POSICIONES.IDDEPOSITO='0001'  AND MA_POSICIONES.TITULO=0  AND(" +
      chain +
      "MA_POSICIONES.IDPOSICION ='b02' OR MA_POSICIONES.IDPOSICION ='')  ORDER BY "
      "ma_posiciones.ordeningreso,ma_posiciones.idposicion";
  // Only B02 matches, through 'b02' regardless of case, and its null capacity comes back as 0
  // through isnull.
  EXPECT_EQ(Query(sql), "B02|0");
}

// One write: `affected` is the count Execute must report, and `check` is a query run afterwards
// whose rows must equal `rows`.
struct WriteCase {
  const char* name;
  const char* sql;
  long affected;
  const char* check;  // a query whose rows show the change
  const char* rows;
};

// ALTER TABLE reports 0 affected. The condition list disables A01 and A02 of warehouse 0001, 2
// rows, and the check also lists B01, which the fixture already had disabled. The new movement
// gets id 7 after the fixture's six, and its IdComprobante joins branch, number and letter and is
// found again with a lower-case letter. Deleting document 42 removes ids 3 and 4, keeping the row
// numbered '9' and the AJU row.
const WriteCase kWrites[] = {
    {"new column with a default",
     "ALTER TABLE dbo.V_MA_ARTICULOS ADD Color VARCHAR(20) Null  CONSTRAINT "
     "DF_V_MA_ARTICULOS_Color DEFAULT ('Rojo')",
     0, "SELECT IdArticulo, Color FROM V_MA_ARTICULOS ORDER BY IdArticulo",
     "0ART|Rojo\nART1|Rojo\nART2|Rojo"},
    {"new required column",
     "ALTER TABLE dbo.TA_MENU ADD Orden INT Not Null  CONSTRAINT DF_TA_MENU_Orden DEFAULT (0)", 0,
     "SELECT Clave, Orden FROM TA_MENU ORDER BY Clave", "T1|0\nT2|0"},
    {"new column without default", "ALTER TABLE dbo.TA_MENU ADD Nota VARCHAR(10) Null ", 0,
     "SELECT Clave, Nota FROM TA_MENU ORDER BY Clave", "T1|NULL\nT2|NULL"},
    {"session exit",
     "UPDATE CONTROL_ACCESO  SET EGRESO = '2026-12-12 18:30:00' WHERE EGRESO IS NULL AND  ID = 1",
     1, "SELECT Id, EGRESO FROM Control_Acceso ORDER BY Id",
     "1|#2026-12-12 18:30:00#\n2|#2026-12-11 18:00:00#"},
    {"audit row",
     " INSERT INTO V_MV_CPTEACCIONES "
     "(TC,IdComprobante,IdComplemento,Tipo_accion,FECHAHORA,Usuario,PC,SYSTEMUSER,Proceso,"
     "ProcesoLote,Cuenta) VALUES ('TRP','000100000042X',0,'B','2026-12-12 14:03:00','O''Neil',"
     "'PC1','Borrado de O''Neil','transferencias.exe','','')",
     1, "SELECT * FROM V_MV_CPTEACCIONES",
     "TRP|000100000042X|0|B|#2026-12-12 14:03:00#|O'Neil|PC1|Borrado de "
     "O'Neil|transferencias.exe||"},
    {"settings update",
     "UPDATE TA_CONFIGURACION SET VALOR = '5',valoraux = 'y'  WHERE CLAVE = 'layout_nivel1' AND "
     "GRUPO = 'DATOS'",
     1,
     "SELECT CLAVE, VALOR, valoraux FROM TA_CONFIGURACION WHERE CLAVE LIKE 'LAYOUT%' ORDER BY "
     "CLAVE",
     "LAYOUT_NIVEL1|5|y\nLAYOUT_NIVEL2|3|x"},
    {"update with a condition list",
     "UPDATE MA_POSICIONES SET HABILITADO = 0  WHERE IdDeposito = '0001' AND (IdPosicion='a01' OR "
     "IdPosicion='A02')",
     2, "SELECT IdPosicion FROM MA_POSICIONES WHERE HABILITADO = 0 ORDER BY IdDeposito, IdPosicion",
     "A01\nA02\nB01"},
    {"missing stock note",
     "INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) "
     "values('2026-12-12 14:03:00','ART1                     ','Cola','juan')",
     1, "SELECT FechaHora, RTRIM(IdArticulo), Descripcion, Usuario FROM V_MV_FALTANTES",
     "#2026-12-12 14:03:00#|ART1|Cola|juan"},
    {"movement row",
     " INSERT INTO V_MV_STOCK_QUARNEL "
     "(FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,IDUNIDADBASE,CANTIDAD,NROLOTE,IDDEPOSITO,"
     "IDPOSICION,USUARIO,ANULADO,IDMOTIVOSTOCK) Values('2026-12-12','TRP','0001','00000043','A',"
     "'ART1                     ','UN  ',-1.5,NULL,'0001','A01','juan',0 ,'AJ01')",
     1,
     "SELECT id, IDCOMPROBANTE, CANTIDAD, NROLOTE, ANULADO FROM V_MV_STOCK_QUARNEL WHERE "
     "IDCOMPROBANTE = '000100000043a'",
     "7|000100000043A|-1.5|NULL|0"},
    {"document delete",
     " delete from V_MV_STOCK_QUARNEL  WHERE TC='TRP' AND IDCOMPROBANTE='000100000042X'", 2,
     "SELECT id FROM V_MV_STOCK_QUARNEL ORDER BY id", "1\n2\n5\n6"},
};

TEST_F(Corpus, WritesChangeTheRowsTheyName) {
  int n = 0;
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(c.name);
    // Each write gets its own database, W1, W2 and so on, so no statement sees another's change
    // and ids and counts stay as in kFixture.
    Fresh(QStringLiteral("W%1").arg(++n));  // a fresh database per statement
    // Starts at -1, so a call that never sets the count fails the check below.
    long affected = -1;
    try {
      cnn_->Execute(c.sql, &affected);
    } catch (const rt::Error& e) {
      ADD_FAILURE() << "raised " << e.Number() << " " << e.Description();
      continue;
    }
    EXPECT_EQ(affected, c.affected);
    EXPECT_EQ(Query(c.check), QString::fromUtf8(c.rows));
  }
}

// ---- Batches ----------------------------------------------------------------------------------

const char* kInsertRow =
    " INSERT INTO V_MV_STOCK_QUARNEL "
    "(FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,IDUNIDADBASE,CANTIDAD,NROLOTE,IDDEPOSITO,"
    "IDPOSICION,USUARIO,ANULADO,IDMOTIVOSTOCK) Values('2026-12-12','TRP','0001','00000042','X',"
    "'ART1                     ','UN  ',%1,'L1','0001','%2','juan',0 ,'RE01')";

// Fills %1 with the quantity and %2 with the position in one pass, so a value holding '%' is not
// substituted again. Every row goes to document 42 with letter X, the document two fixture rows
// already belong to.
QString InsertRow(const QString& quantity, const QString& position) {
  return QString::fromUtf8(kInsertRow).arg(quantity, position);
}

// The rows of document 42 in id order, with trailing blanks trimmed from the padded article code
// so the lines compare exactly.
const char* kDocument42 =
    "SELECT RTRIM(IDARTICULO), CANTIDAD, IDPOSICION FROM V_MV_STOCK_QUARNEL WHERE "
    "IDCOMPROBANTE='000100000042X' ORDER BY id";

TEST_F(Corpus, SaveBatchCommitsWhole) {
  // A save of document 42: its old rows go, the new ones come, in one transaction.
  const QString batch =
      "BEGIN TRANSACTION \r\r\r delete from V_MV_STOCK_QUARNEL  WHERE TC='TRP' "
      "AND IDCOMPROBANTE='000100000042X'\r" +
      InsertRow("-3", "A01") + "\r" + InsertRow("3", "B02") + "\r";
  long affected = 0;
  cnn_->Execute(batch, &affected);
  // 2 fixture rows deleted and 2 inserted make 4, and the transaction begun in the text is still
  // open after Execute returns.
  EXPECT_EQ(affected, 4);
  EXPECT_TRUE(cnn_->InTransaction());
  EXPECT_EQ(cnn_->Errors().Count(), 0);
  cnn_->Execute("COMMIT TRANSACTION");
  EXPECT_FALSE(cnn_->InTransaction());

  // Another connection sees the whole of it.
  auto other = std::make_shared<Connection>();
  // A second connection opened after the COMMIT. Seeing both new rows and neither old one shows
  // the delete and the inserts landed together.
  other->Open(fx_->ConnectionString());
  Recordset rs;
  rs.Open(kDocument42, other);
  EXPECT_EQ(Rows(rs), "ART1|-3|A01\nART1|3|B02");
}

TEST_F(Corpus, SessionEntryBatchThenItsRow) {
  const QString batch =
      "BEGIN TRANSACTION \r\r\rINSERT INTO Control_Acceso "
      "(Maquina,Usuario,Formulario,Tarea,Ingreso,NombreUsuario) VALUES "
      "('PC9','juan','frmQUARNEL_TRANSFERENCIAS','T1','2026-12-12 14:03:00','Juan')\r";
  cnn_->Execute(batch);
  cnn_->Execute("COMMIT TRANSACTION");
  // The new row's Id is 3, following the fixture's 1 and 2, and the lower-case 'pc9' finds 'PC9'.
  EXPECT_EQ(Query("SELECT Id, Maquina, EGRESO FROM Control_Acceso WHERE Maquina = 'pc9'"),
            "3|PC9|NULL");
}

TEST_F(Corpus, BatchWithAFailingStatementLeavesNothing) {
  // The delete and the first insert succeed; the second insert breaks a NOT NULL column.
  const QString batch =
      "BEGIN TRANSACTION \r\r\r delete from V_MV_STOCK_QUARNEL  WHERE TC='TRP' AND "
      "IDCOMPROBANTE='000100000042X'\r" +
      InsertRow("-3", "A01") + "\r" + InsertRow("NULL", "B02") + "\r";
  // Captured before the batch, so after the rollback the comparison shows document 42 exactly as
  // the fixture left it.
  const QString before = Query(kDocument42);
  long number = 0;
  try {
    cnn_->Execute(batch);
  } catch (const rt::Error& e) {
    number = e.Number();
  }
  EXPECT_NE(number, 0);
  ASSERT_GE(cnn_->Errors().Count(), 1);
  // 515 is the native number expected for the NULL quantity in the NOT NULL column.
  EXPECT_EQ(cnn_->Errors().Item(0).NativeError, 515);
  EXPECT_TRUE(cnn_->InTransaction());  // left open for the caller to roll back

  cnn_->Execute("ROLLBACK TRANSACTION");
  EXPECT_FALSE(cnn_->InTransaction());
  EXPECT_EQ(Query(kDocument42), before);
  // The fixture's six movement rows remain: the delete and the first insert were both undone.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL"), "6");
}

TEST_F(Corpus, DuplicateKeyInABatchIsReportedAs2627AndRollsBack) {
  // 't1 ' differs from the fixture's key T1 only in case and a trailing blank, which SQL Server
  // treats as the same key. The second insert fails with 2627, and the rollback also removes T3.
  const QString batch =
      "BEGIN TRANSACTION \r\r\rINSERT INTO TA_MENU (Clave,Proceso,Nombre) VALUES "
      "('T3','x.exe','Tres')\rINSERT INTO TA_MENU (Clave,Proceso,Nombre) VALUES ('t1 "
      "','y.exe','Dup')\r";
  // Any rt::Error passes; only the native number is pinned below.
  EXPECT_THROW(cnn_->Execute(batch), rt::Error);
  ASSERT_GE(cnn_->Errors().Count(), 1);
  EXPECT_EQ(cnn_->Errors().Item(0).NativeError, 2627);
  cnn_->Execute("ROLLBACK TRANSACTION");
  EXPECT_EQ(Query("SELECT Clave FROM TA_MENU ORDER BY Clave"), "T1\nT2");
}

// A long batch stops at its first failing statement wherever it stands: the statements before it
// stay done and none after it runs; inside a transaction the transaction stays open and usable.
// A statement whose literal only its value types (it cannot go as a parameter) runs among the
// others.
TEST_F(Corpus, ALongBatchStopsAtItsFirstFailingStatement) {
  // kStatements inserts are keyed K<i>, except the one at index `failing`, which reuses the
  // fixture's key T1 and fails. The UPDATE of K0 goes just before insert kUntyped. The failing
  // positions cover the first, the second, a middle and the last statement, each with and without
  // a surrounding transaction.
  constexpr int kStatements = 250;
  constexpr int kUntyped = 60;
  int n = 0;
  for (const bool inTransaction : {false, true}) {
    for (const int failing : {0, 1, 130, kStatements - 1}) {
      SCOPED_TRACE((inTransaction ? "in a transaction, failing " : "failing ") +
                   std::to_string(failing));
      // One database per combination, L1 to L8.
      Fresh(QStringLiteral("L%1").arg(++n));
      QString batch = inTransaction ? QStringLiteral("BEGIN TRANSACTION\r") : QString();
      for (int i = 0; i < kStatements; ++i) {
        if (i == kUntyped)
          batch += "UPDATE TA_MENU SET Nombre = 'M' WHERE 'x' IS NOT NULL AND Clave = 'K0'\r";
        const QString key = i == failing ? QStringLiteral("T1") : QStringLiteral("K%1").arg(i);
        batch += QStringLiteral(
                     "INSERT INTO TA_MENU (Clave,Proceso,Nombre) VALUES ('%1','x.exe',"
                     "'N%2')\r")
                     .arg(key)
                     .arg(i);
      }
      // A duplicate key raises kErrConstraint from the batch as a whole.
      EXPECT_EQ(testutil::ErrorOf([&] { cnn_->Execute(batch); }), ado::kErrConstraint);
      // Two Errors: the duplicate key itself, then kNativeTerminated for the statements that never
      // ran.
      ASSERT_EQ(cnn_->Errors().Count(), 2);
      EXPECT_EQ(cnn_->Errors().Item(0).NativeError, 2627);
      EXPECT_EQ(cnn_->Errors().Item(1).NativeError, ado::kNativeTerminated);
      // A transaction begun in the text stays open after the failure; without one, none is left
      // open.
      EXPECT_EQ(cnn_->InTransaction(), inTransaction);
      if (inTransaction) {
        // The extra row and the COMMIT show that the open transaction still accepts statements and
        // keeps the inserts done before the failure.
        cnn_->Execute("INSERT INTO TA_MENU (Clave,Proceso,Nombre) VALUES ('Z','x.exe','Z')");
        cnn_->Execute("COMMIT TRANSACTION");
      }
      // The new rows expected are the `failing` inserts that ran before the failing one, plus Z in
      // the transaction case, so failing 130 in a transaction gives 131. The query leaves out the
      // fixture's T1 and T2.
      const QString done = QString::number(failing + (inTransaction ? 1 : 0));
      EXPECT_EQ(Query("SELECT COUNT(*) FROM TA_MENU WHERE Clave <> 'T1' AND Clave <> 'T2'"), done);
      // No row carries the failing statement's name N<failing>: T1 kept its own name and no later
      // insert ran.
      EXPECT_EQ(
          Query(QStringLiteral("SELECT COUNT(*) FROM TA_MENU WHERE Nombre = 'N%1'").arg(failing)),
          "0");
      // K0 reads 'M' when the UPDATE ran, which needs failing above 60 (130 and 249 here). It
      // reads 'N0' when K0 was inserted but the UPDATE was not reached (failing 1), and nothing
      // when failing is 0 and K0 was never inserted.
      EXPECT_EQ(Query("SELECT Nombre FROM TA_MENU WHERE Clave = 'K0'"), failing > kUntyped ? "M"
                                                                        : failing > 0      ? "N0"
                                                                                           : "");
    }
  }
}

// Inside a transaction, statements the server refuses before running them (a read whose table
// changed since it was prepared, a shape whose literal only its value types) are run again in
// the middle of a long batch: every statement counts once, in the rows it affected, the rows it
// wrote and the rows it read.
TEST_F(Corpus, StatementsRunAgainInATransactionCountOnce) {
  const char* read = "SELECT * FROM TA_MENU WHERE Clave = 'T1'";
  EXPECT_EQ(Query(read), "T1|transferencias.exe|Transferencias");  // its plan made here
  // The ALTER inside the open transaction changes TA_MENU under the read prepared above. The batch
  // then mixes 150 inserts with the UPDATE at index 40 and that read at index 120.
  cnn_->Execute("BEGIN TRANSACTION");
  cnn_->Execute("ALTER TABLE TA_MENU ADD Orden INT Null");
  QString batch;
  for (int i = 0; i < 150; ++i) {
    if (i == 40)
      batch += "UPDATE TA_MENU SET Nombre = 'M' WHERE 'x' IS NOT NULL AND Clave = 'T2'\r";
    if (i == 120) batch += QString(read) + "\r";
    batch +=
        QStringLiteral("INSERT INTO TA_MENU (Clave,Proceso,Nombre) VALUES ('K%1','x.exe','N')\r")
            .arg(i);
  }
  long affected = 0;
  std::shared_ptr<Recordset> rs = cnn_->Execute(batch, &affected);
  // 151 = 150 inserts + 1 row from the UPDATE; the read adds nothing to the count.
  EXPECT_EQ(affected, 151);
  ASSERT_TRUE(rs);
  // The recordset Execute returns is the read's, including the column the ALTER added, which is
  // null for T1.
  EXPECT_EQ(Rows(*rs), "T1|transferencias.exe|Transferencias|NULL");
  cnn_->Execute("COMMIT TRANSACTION");
  // 150 rows are named N. MAX is K99 because keys compare as text, and 'K99' sorts after 'K149'.
  EXPECT_EQ(Query("SELECT COUNT(*), MIN(Clave), MAX(Clave) FROM TA_MENU WHERE Nombre = 'N'"),
            "150|K0|K99");
  EXPECT_EQ(Query("SELECT Nombre FROM TA_MENU WHERE Clave = 'T2'"), "M");
}

// Statements of one shape whose literals differ in kind (an integer, one beyond 32 bits, a
// decimal, a string) each keep their value.
TEST_F(Corpus, OneShapeTakesLiteralsOfEveryKind) {
  // Quantities through one statement shape: a small integer, 3000000000 (beyond 32-bit int), a
  // decimal, a quoted text converted on insert, then an integer again.
  for (const char* quantity : {"2", "3000000000", "2.5", "'4.25'", "7"})
    cnn_->Execute(InsertRow(quantity, "C01"));
  // Ordered by id, so each value must appear in the place it was inserted and unchanged.
  EXPECT_EQ(Query("SELECT CANTIDAD FROM V_MV_STOCK_QUARNEL WHERE IDPOSICION = 'C01' ORDER BY id"),
            "2\n3000000000\n2.5\n4.25\n7");
}

// A statement read again after its table gained a column reads the new column too.
TEST_F(Corpus, AReadAfterItsTableChangedHasTheNewColumns) {
  const char* read = "SELECT * FROM TA_MENU WHERE Clave = 'T1'";
  EXPECT_EQ(Query(read), "T1|transferencias.exe|Transferencias");
  // After an ALTER outside a transaction, the same read returns four columns.
  cnn_->Execute("ALTER TABLE TA_MENU ADD Orden INT Null");
  EXPECT_EQ(Query(read), "T1|transferencias.exe|Transferencias|NULL");
  cnn_->Execute("BEGIN TRANSACTION");
  // An ALTER inside the transaction is seen by the same connection's next read, which then has
  // five columns.
  cnn_->Execute("ALTER TABLE TA_MENU ADD Nota INT Null");
  EXPECT_EQ(Query(read), "T1|transferencias.exe|Transferencias|NULL|NULL");
  cnn_->Execute("ROLLBACK TRANSACTION");
}

// ---- Updatable recordsets ---------------------------------------------------------------------

TEST_F(Corpus, ErrorRowAddedThroughTheRecordset) {
  Recordset rs;
  // Opened dynamic and optimistic on the empty AUX_ERR, so the recordset starts at BOF and EOF and
  // AddNew gives the first row.
  rs.Open("select  top 1 * from AUX_ERR  with(nolock) ", cnn_, ado::adOpenDynamic,
          ado::adLockOptimistic);
  EXPECT_TRUE(rs.BOF() && rs.EOF_());
  rs.AddNew();
  rs.Fields("Proceso").Value("EjecutarTransaccion");
  rs.Fields("Fecha").Value(rt::Variant(QDateTime(QDate(2026, 12, 12), QTime(14, 3))));
  rs.Fields("Error").Value(rt::Variant(int32_t(2627)));
  // A value set through Fields is not SQL text, so the doubled apostrophe is stored as two
  // apostrophes, as the expected row below shows.
  rs.Fields("Descripcion").Value("Violation of PRIMARY KEY constraint 'O''Neil'");
  // The CRs of the batch text are stored as they are and read back unchanged.
  rs.Fields("sql").Value("BEGIN TRANSACTION \r\r\rINSERT INTO T VALUES ('a')\r");
  rs.Fields("PC").Value("PC1");
  rs.Fields("Usuario").Value("juan");
  rs.Update();
  rs.Close();
  EXPECT_EQ(Query("SELECT Proceso, Fecha, Error, Descripcion, PC, Usuario FROM AUX_ERR"),
            "EjecutarTransaccion|#2026-12-12 14:03:00#|2627|Violation of PRIMARY KEY constraint "
            "'O''Neil'|PC1|juan");
  EXPECT_EQ(Query("SELECT sql FROM AUX_ERR"),
            "BEGIN TRANSACTION \r\r\rINSERT INTO T VALUES ('a')\r");
}

TEST_F(Corpus, SettingsWrittenThroughTheRecordset) {
  // The fixture stores the key as 'TIMEOUT', and 'TimeOut' finds it regardless of case.
  const char* existing =
      "SELECT * FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'TimeOut' AND GRUPO = "
      "'BaseDeDatos'";
  const char* missing =
      "SELECT * FROM ta_configuracion with(nolock) WHERE CLAVE='TIT_LAYOUT_NIVEL_1'";
  {
    // A key that is there: MoveFirst, then the new value.
    Recordset rs;
    rs.Open(existing, cnn_, ado::adOpenDynamic, ado::adLockOptimistic);
    ASSERT_FALSE(rs.EOF_());
    rs.MoveFirst();
    rs.Fields("Valor").Value("90");
    // No separate Edit call is made: setting a field of the current row and then Update writes it.
    rs.Update();
  }
  {
    // A key that is not: AddNew with every field the writer sets.
    Recordset rs;
    rs.Open(missing, cnn_, ado::adOpenDynamic, ado::adLockOptimistic);
    ASSERT_TRUE(rs.BOF() && rs.EOF_());
    rs.AddNew();
    rs.Fields("Grupo").Value("DATOS");
    rs.Fields("Clave").Value("TIT_LAYOUT_NIVEL_1");
    rs.Fields("Valor").Value("Pasillo");
    rs.Fields("PoliticaNegocio").Value(false);
    rs.Update();
  }
  // PoliticaNegocio reads False both for the fixture's 0 and for the false written above.
  EXPECT_EQ(
      Query("SELECT CLAVE, GRUPO, VALOR, PoliticaNegocio FROM TA_CONFIGURACION WHERE CLAVE IN "
            "('TIMEOUT', 'TIT_LAYOUT_NIVEL_1') ORDER BY CLAVE"),
      "TIMEOUT|BaseDeDatos|90|False\nTIT_LAYOUT_NIVEL_1|DATOS|Pasillo|False");
  {
    // And removed again.
    Recordset rs;
    rs.Open(missing, cnn_, ado::adOpenDynamic, ado::adLockOptimistic);
    ASSERT_FALSE(rs.EOF_());
    // Delete removes the current row without an Update, as the empty read below shows.
    rs.Delete();
  }
  EXPECT_EQ(Query(missing), "");
}

// The statement shapes again on the sample rows (support/muestra.h): rows, field names and types
// as on SQL Server, and updatable recordsets.
class Muestra : public ::testing::Test {
 protected:
  // Same order as Corpus::SetUp: data root, new database, sample rows, then the fixture handle
  // closed before the ado connection opens.
  void SetUp() override {
    ado::SetDataRoot(home_.path());
    fx_ = tf_test::NuevaBase(home_.path(), "SRV", "Muestra");
    ASSERT_TRUE(fx_->ok()) << fx_->error();
    ASSERT_TRUE(tf_test::SembrarMuestra(*fx_)) << fx_->error();
    fx_->Close();
    cnn_ = Open();
  }
  void TearDown() override {
    cnn_.reset();
    fx_.reset();
    ado::SetDataRoot({});
  }
  // A further connection to the same file, which the concurrency test uses as a second
  // workstation.
  std::shared_ptr<Connection> Open() {
    auto c = std::make_shared<Connection>();
    c->Open(fx_->ConnectionString());
    return c;
  }
  // The rows of a query as "a|b" lines.
  QString Rows(const QString& sql) {
    // Opened with Recordset::Open's default cursor and lock, unlike Corpus::Query, which passes
    // forward-only and read-only.
    Recordset rs;
    rs.Open(sql, cnn_);
    return tf_test::Rows(rs);
  }

  testutil::TempHome home_;
  std::unique_ptr<dbschema::Fixture> fx_;
  std::shared_ptr<Connection> cnn_;
};

struct MuestraRead {
  const char* name;
  const char* sql;
  const char* rows;
};

// LEN ignores trailing blanks, so LEN('Sur ') is 3. 'OTRO_EXE' matches 'otro.exe' because '_'
// takes the dot and case is ignored. In '[ab]0[2-3]' the class takes A or B and the range 2 or 3,
// and '[[]' stands for a literal opening bracket.
const MuestraRead kMuestraReads[] = {
    {"exists, trimmed text in another case",
     "SELECT TOP 1  * FROM V_TA_DEPOSITO with(nolock)  WHERE LTRIM(RTRIM(IdDeposito)) ='0001'",
     "0001|Central|UN01"},
    {"synonym",
     "SELECT TOP 1 IdDeposito FROM SS_V_TA_DEPOSITO with(nolock) WHERE IdDeposito = '0002'",
     "0002"},
    {"other case; trailing blanks against a CHAR column",
     "SELECT TOP 1 Nombre, UNegocio FROM TA_USUARIOS with(nolock) WHERE Nombre ='Juan' AND "
     "SISTEMA = 'zeko' AND UNegocio = 'un01  '",
     "juan|UN01"},
    {"apostrophe", "Select Nombre from ta_usuarios with(nolock) where Nombre = 'O''Neil'",
     "O'Neil"},
    {"bit columns read as numbers are compared with 0",
     "SELECT TOP 1 IdPosicion FROM MA_POSICIONES with(nolock) WHERE IdDeposito = '0002' AND "
     "TITULO = 0",
     "A01"},
    {"maximum", "SELECT MAX(ORDENINGRESO) AS MAYOR FROM MA_POSICIONES", "4"},
    {"highest document number, numeric order",
     "SELECT TOP 1 CONVERT(INT,NUMERO) AS NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC='TRP' ORDER BY "
     "NUMERO DESC",
     "42"},
    {"join and LIKE in another case",
     "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso FROM TA_TAREAS with(nolock) INNER JOIN TA_MENU ON "
     "TA_TAREAS.TAREA = TA_MENU.Clave WHERE (TA_TAREAS.USUARIO = 'JUAN') AND (TA_MENU.Proceso "
     "LIKE '%TRANSFERENCIAS%')",
     "juan|transferencias.exe"},
    {"LIKE with a class and an escaped bracket",
     "SELECT IdPosicion FROM MA_POSICIONES WHERE IdDeposito = '0001' AND (IdPosicion LIKE "
     "'[ab]0[2-3]' OR Descripcion LIKE '%[[]b]%') ORDER BY IdPosicion",
     "A02\nA03\nB01"},
    {"LIKE ignores the value's trailing blanks and takes a backslash as it is",
     "SELECT Clave FROM TA_MENU WHERE Proceso LIKE 'OTRO_EXE' AND Proceso NOT LIKE '%\\%'", "T2"},
    {"ISNULL, subquery and OR chain",
     "SELECT MA_POSICIONES.idposicion, isnull(MA_POSICIONES.idunidad,'') as idunidad, "
     "isnull(MA_POSICIONES.CAPACIDAD,0)as capacidad, isnull((select sum(cantidad) from "
     "v_mv_stock_quarnel where idposicion=MA_POSICIONES.idposicion),0) As Saldo From "
     "MA_POSICIONES WHERE MA_POSICIONES.IDDEPOSITO='0001' AND (MA_POSICIONES.IDPOSICION ='A01' "
     "OR MA_POSICIONES.IDPOSICION ='a03' OR MA_POSICIONES.IDPOSICION ='') ORDER BY "
     "ma_posiciones.ordeningreso",
     "A01|UN|100|-5\nA03||0|0"},
    {"text + text and LEN",
     "SELECT IdDeposito + '-' + Descripcion AS Nombre, LEN(Descripcion + ' ') AS Largo FROM "
     "V_TA_DEPOSITO WHERE IdDeposito = '0003'",
     "0003-Sur|3"},
    {"column + column of text",
     "SELECT Descripcion + UnidadNegocio FROM V_TA_DEPOSITO WHERE "
     "IdDeposito = '0003'",
     "SurUN02"},
    {"family tree: TOP 100 PERCENT, TOP in a subquery, [names], dbo.",
     "SELECT     TOP 100 PERCENT IdFamilia, (SELECT     TOP 1 idfamilia FROM v_ta_familias a   "
     "Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
     "Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY idfamilia DESC) AS [relative] FROM "
     "dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia",
     "01|NULL\n0101|01\n0102|01\n02|NULL"},
    {"dates and CONVERT with a style",
     "SELECT Fecha, CONVERT(VARCHAR(10), Fecha, 103) AS Dia, CHARINDEX('r', IdArticulo) AS P "
     "FROM V_MV_STOCK_QUARNEL WHERE Numero = '00000042'",
     "#2026-12-11 14:03:05#|11/12/2026|2"},
    {"half of the rows", "SELECT TOP 50 PERCENT IdDeposito FROM V_TA_DEPOSITO ORDER BY IdDeposito",
     "0001\n0002"},
};

// As in Corpus's read loop, a case that raises is reported and the next one runs.
TEST_F(Muestra, ReadsReturnTheServersRows) {
  for (const MuestraRead& c : kMuestraReads) {
    SCOPED_TRACE(c.name);
    try {
      EXPECT_EQ(Rows(c.sql), QString::fromUtf8(c.rows));
    } catch (const rt::Error& e) {
      ADD_FAILURE() << "raised " << e.Number() << " " << e.Description();
    }
  }
}

struct MuestraWrite {
  const char* name;
  const char* sql;
  long affected;
  const char* check;
  const char* rows;
};

// Unlike Corpus's writes, these run one after another on the single database SetUp made, so each
// case sees the columns the cases before it added.
const MuestraWrite kMuestraWrites[] = {
    {"new column with a default",
     "ALTER TABLE dbo.V_TA_FAMILIAS ADD Color NVARCHAR(20) Null  CONSTRAINT "
     "DF_V_TA_FAMILIAS_Color DEFAULT ('Rojo')",
     0, "SELECT IdFamilia, Color FROM V_TA_FAMILIAS WHERE Color = 'ROJO' ORDER BY IdFamilia",
     "01|Rojo\n0101|Rojo\n0102|Rojo\n02|Rojo"},
    // The engines read a BIT column added at run time differently: the file as Boolean, as SQL
    // Server does; the server, whose field types come from the reference schema, which does not
    // hold the new column, as the number it stores.
    {"new required bit column",
     "ALTER TABLE dbo.TA_MENU ADD Oculto BIT Not Null  CONSTRAINT DF_TA_MENU_Oculto DEFAULT (0)", 0,
     "SELECT Clave, Oculto FROM TA_MENU WHERE Oculto = 0 ORDER BY Clave",
     tf_test::kEnServidor ? "T1|0\nT2|0" : "T1|False\nT2|False"},
    {"update with a date and a condition list",
     "UPDATE V_MV_STOCK_QUARNEL SET Fecha = '12/12/2026 18:30' WHERE Numero = '00000041' AND "
     "(IdPosicion='a01' OR IdPosicion='A02')",
     2, "SELECT DISTINCT Fecha FROM V_MV_STOCK_QUARNEL WHERE Numero = '00000041'",
     "#2026-12-12 18:30:00#"},
    {"insert with an apostrophe and a national literal",
     "INSERT INTO TA_MENU (Clave,Proceso,Nombre) VALUES ('T9', N'año.exe', 'O''Neil')", 1,
     "SELECT Proceso, Nombre FROM TA_MENU WHERE Clave = 't9'", "año.exe|O'Neil"},
};

TEST_F(Muestra, WritesChangeTheRowsTheyName) {
  for (const MuestraWrite& c : kMuestraWrites) {
    SCOPED_TRACE(c.name);
    long affected = -1;
    try {
      cnn_->Execute(QString::fromUtf8(c.sql), &affected);
      // The count and the rows are checked inside the try, so a raise from either the write or the
      // check is reported as a failure of this case.
      EXPECT_EQ(affected, c.affected);
      EXPECT_EQ(Rows(c.check), QString::fromUtf8(c.rows));
    } catch (const rt::Error& e) {
      ADD_FAILURE() << "raised " << e.Number() << " " << e.Description();
    }
  }
}

TEST_F(Muestra, FieldsAreNamedAndTypedAsOnSqlServer) {
  ado::Recordset rs;
  rs.Open(
      "SELECT TOP 1 *, isnull(capacidad, 0) AS Cap, GETDATE() AS Ahora FROM MA_POSICIONES "
      "WHERE IdPosicion = 'a01'",
      cnn_);
  ASSERT_FALSE(rs.EOF_());
  // Columns as the reference schema spells them; aliases as the statement writes them.
  EXPECT_EQ(rs.Fields(0).Name(), "IdDeposito");
  EXPECT_EQ(rs.Fields(1).Name(), "IdPosicion");
  EXPECT_EQ(rs.Fields("Cap").Name(), "Cap");
  // BIT columns (smallint on the server) read as Boolean, as the reference schema declares them.
  EXPECT_EQ(rs.Fields("HABILITADO").Type(), ado::adBoolean);
  EXPECT_EQ(Cell(rs.Fields("HABILITADO").Value()), "True");
  EXPECT_EQ(rs.Fields("OrdenIngreso").Type(), ado::adInteger);
  ado::Recordset count;
  count.Open("SELECT COUNT(*) AS N FROM MA_POSICIONES", cnn_);
  EXPECT_EQ(count.Fields("N").Type(), ado::adInteger);  // int, as SQL Server counts
  EXPECT_EQ(Cell(rs.Fields("Capacidad").Value()), "100");
  // GETDATE() is typed adDBTimeStamp, a date type, not text.
  EXPECT_EQ(rs.Fields("Ahora").Type(), ado::adDBTimeStamp);
  // Ahora must lie within 120 * 60 * 24 = 172800 seconds, two days, of the local clock.
  EXPECT_LT(std::abs(rs.Fields("Ahora").Value().ToDate().secsTo(QDateTime::currentDateTime())),
            120 * 60 * 24);
}

TEST_F(Muestra, RecordsetAddsChangesAndDeletesRows) {
  {
    ado::Recordset rs;
    rs.Open("select top 1 * from AUX_ERR with(nolock)", cnn_, ado::adOpenDynamic,
            ado::adLockOptimistic);
    ASSERT_TRUE(rs.BOF() && rs.EOF_());
    rs.AddNew();
    rs.Fields("Proceso").Value("EjecutarTransaccion");
    // A UTC date is written, and the stored value reads back with the same clock time, 14:03.
    rs.Fields("Fecha").Value(rt::Variant(QDateTime(QDate(2026, 12, 12), QTime(14, 3), Qt::UTC)));
    rs.Fields("Error").Value(rt::Variant(int32_t(2627)));
    rs.Fields("sql").Value("BEGIN TRANSACTION \r\rINSERT INTO T VALUES ('a')\r");
    rs.Update();
    // After Update the recordset still holds the new row, so Error reads back 2627.
    EXPECT_EQ(Cell(rs.Fields("Error").Value()), "2627");
  }
  EXPECT_EQ(Rows("SELECT Proceso, Fecha, Error, sql FROM AUX_ERR"),
            "EjecutarTransaccion|#2026-12-12 14:03:00#|2627|BEGIN TRANSACTION \r\rINSERT INTO T "
            "VALUES ('a')\r");

  const char* setting =
      "SELECT * FROM TA_CONFIGURACION with(nolock) WHERE CLAVE = 'TimeOut' AND GRUPO = "
      "'BaseDeDatos'";
  {
    ado::Recordset rs;
    // Two Updates on one row: the expected 90|x|True shows that the second, made after the first
    // had changed the row, also landed.
    rs.Open(setting, cnn_, ado::adOpenDynamic, ado::adLockOptimistic);
    ASSERT_FALSE(rs.EOF_());
    rs.Fields("Valor").Value("90");
    rs.Fields("PoliticaNegocio").Value(true);
    rs.Update();
    rs.Fields("ValorAux").Value("x");  // the row's key follows its new version
    rs.Update();
  }
  EXPECT_EQ(Rows("SELECT VALOR, VALORAUX, POLITICANEGOCIO FROM TA_CONFIGURACION WHERE CLAVE = "
                 "'timeout'"),
            "90|x|True");
  {
    ado::Recordset rs;
    rs.Open(setting, cnn_, ado::adOpenDynamic, ado::adLockOptimistic);
    ASSERT_FALSE(rs.EOF_());
    rs.Delete();
  }
  EXPECT_EQ(Rows(setting), "");
}

TEST_F(Muestra, RecordsetAddsARowThroughAView) {
  // A view has no row addresses: the snapshot is not keyed, and a new row is still written.
  ado::Recordset rs;
  rs.Open("SELECT * FROM SS_V_TA_DEPOSITO WHERE IdDeposito = '0009'", cnn_, ado::adOpenDynamic,
          ado::adLockOptimistic);
  rs.AddNew();
  rs.Fields("IdDeposito").Value("0009");
  rs.Fields("Descripcion").Value("Oeste");
  rs.Update();
  // After Update the recordset shows the values it wrote.
  EXPECT_EQ(Cell(rs.Fields("Descripcion").Value()), "Oeste");
  EXPECT_EQ(Rows("SELECT Descripcion FROM V_TA_DEPOSITO WHERE IdDeposito = '0009'"), "Oeste");
}

TEST_F(Muestra, RecordsetDoesNotOverwriteARowChangedSinceItWasRead) {
  ado::Recordset rs;
  rs.Open("SELECT * FROM TA_MENU WHERE Clave = 'T1'", cnn_, ado::adOpenDynamic,
          ado::adLockOptimistic);
  ASSERT_FALSE(rs.EOF_());
  auto other = Open();
  // The other connection changes Nombre after the recordset read the row, so the optimistic Update
  // fails with kErrUnspecified instead of writing 'Mia'.
  other->Execute("UPDATE TA_MENU SET Nombre = 'Otra' WHERE Clave = 'T1'");
  rs.Fields("Nombre").Value("Mia");
  EXPECT_EQ(testutil::ErrorOf([&] { rs.Update(); }), ado::kErrUnspecified);
  EXPECT_EQ(rs.EditMode(), ado::adEditInProgress);  // the edit stays pending
  // CancelUpdate drops the pending edit, and the row keeps the other connection's 'Otra'.
  rs.CancelUpdate();
  EXPECT_EQ(Rows("SELECT Nombre FROM TA_MENU WHERE Clave = 'T1'"), "Otra");
  // Delete is refused as well, because the row no longer matches the version the recordset read.
  EXPECT_EQ(testutil::ErrorOf([&] { rs.Delete(); }), ado::kErrUnspecified);
}

TEST_F(Muestra, RecordsetEditsAndDeletesTheRowsItAdded) {
  // A row the recordset wrote is the version it holds: its later edits are not refused.
  ado::Recordset rs;
  // The filter matches nothing at first. AddNew adds T9, and the later edit and delete act on that
  // row.
  rs.Open("SELECT * FROM TA_MENU WHERE Clave = 'T9'", cnn_, ado::adOpenDynamic,
          ado::adLockOptimistic);
  rs.AddNew();
  rs.Fields("Clave").Value("T9");
  rs.Fields("Nombre").Value("Nuevo");
  rs.Update();
  rs.Fields("Nombre").Value("Cambiado");
  rs.Update();
  EXPECT_EQ(Rows("SELECT Nombre FROM TA_MENU WHERE Clave = 'T9'"), "Cambiado");
  rs.Delete();
  EXPECT_EQ(Rows("SELECT Nombre FROM TA_MENU WHERE Clave = 'T9'"), "");
}

TEST_F(Muestra, OpenSchemaListsTablesAndColumns) {
  // Restrictions go catalog, schema, table name, then column name. An unset Variant restricts
  // nothing in its place, and the column entry can be left off. The lower-case 'ma_posiciones'
  // finds the table, which is reported as MA_POSICIONES.
  auto tables = cnn_->OpenSchema(
      ado::adSchemaTables,
      {rt::Variant(), rt::Variant(), rt::Variant(QStringLiteral("ma_posiciones"))});
  ASSERT_FALSE(tables->EOF_());
  EXPECT_EQ(Cell(tables->Fields("TABLE_NAME").Value()), "MA_POSICIONES");
  EXPECT_EQ(Cell(tables->Fields("TABLE_TYPE").Value()), "TABLE");
  auto columns = cnn_->OpenSchema(
      ado::adSchemaColumns, {rt::Variant(), rt::Variant(), rt::Variant(QStringLiteral("TA_MENU")),
                             rt::Variant(QStringLiteral("nombre"))});
  ASSERT_FALSE(columns->EOF_());
  EXPECT_EQ(Cell(columns->Fields("COLUMN_NAME").Value()), "Nombre");
  EXPECT_EQ(Cell(columns->Fields("ORDINAL_POSITION").Value()), "3");
  // ORDINAL_POSITION counts from 1, so 3 is the table's third column.
  EXPECT_EQ(Cell(columns->Fields("CHARACTER_MAXIMUM_LENGTH").Value()), "100");
}

// A result column is a date only when it comes from one: a column declared as a date,
// GETDATE(), CONVERT(DATETIME, ...) or an expression over those. Text that looks like a date (a
// lot numbered by its day) stays text through every expression, as the server returns it.
TEST_F(Muestra, AColumnIsADateOnlyWhenItsSourceIsOne) {
  // One movement whose lot number is text shaped like a date and whose FECHA has a time, so each
  // case below can tell a date cell, between # signs, from a text cell.
  cnn_->Execute(
      "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, IDARTICULO, "
      "IDUNIDADBASE, CANTIDAD, NROLOTE, IDDEPOSITO, IDPOSICION, USUARIO, ANULADO) VALUES "
      "('2026-12-11 14:03:05', 'TRP', '0001', '00000077', 'A', 'ART1', 'UN', 1, '2024-01-31', "
      "'0001', 'A02', 'juan', 0)");
  const QString from = " FROM V_MV_STOCK_QUARNEL WHERE NUMERO = '00000077'";
  // Text sources stay text through ISNULL, trims, MAX, CASE and CONVERT to VARCHAR. Date sources
  // stay dates through the same forms and through a subquery, and CONVERT(DATETIME, ...) turns
  // even the lot's text into a date. The UNION case sorts its two texts as text.
  const struct {
    const char* select;  // the result column, or a whole statement when it starts with SELECT
    const char* cell;
  } cases[] = {
      {"NROLOTE", "2024-01-31"},
      {"ISNULL(NROLOTE, '')", "2024-01-31"},
      {"LTRIM(RTRIM(NROLOTE))", "2024-01-31"},
      {"MAX(NROLOTE)", "2024-01-31"},
      {"CASE WHEN CANTIDAD > 0 THEN NROLOTE ELSE '' END", "2024-01-31"},
      {"'2024-01-31 10:00'", "2024-01-31 10:00"},
      {"CONVERT(VARCHAR, FECHA, 120)", "2026-12-11 14:03:05"},
      {"CONVERT(VARCHAR(10), FECHA, 120)", "2026-12-11"},
      {"SELECT ISNULL(NROLOTE, '') AS X FROM V_MV_STOCK_QUARNEL WHERE NUMERO = '00000077' UNION "
       "SELECT '20240131' AS X FROM V_MV_STOCK_QUARNEL WHERE NUMERO = '00000077' ORDER BY X",
       "2024-01-31\n20240131"},
      {"FECHA", "#2026-12-11 14:03:05#"},
      {"ISNULL(FECHA, GETDATE())", "#2026-12-11 14:03:05#"},
      {"MAX(FECHA)", "#2026-12-11 14:03:05#"},
      {"CASE WHEN CANTIDAD > 0 THEN FECHA END", "#2026-12-11 14:03:05#"},
      {"(SELECT MAX(m.FECHA) FROM V_MV_STOCK_QUARNEL m WHERE m.NUMERO = '00000077')",
       "#2026-12-11 14:03:05#"},
      {"CONVERT(DATETIME, NROLOTE)", "#2024-01-31#"},
      {"CONVERT(DATETIME, '2024-01-31 10:00', 120)", "#2024-01-31 10:00:00#"},
  };
  for (const auto& c : cases) {
    const QString select = QString::fromLatin1(c.select);
    // A case starting with 'SELECT ' is used whole; any other is wrapped as SELECT <case> AS X
    // followed by the filter in `from`.
    const QString sql = select.startsWith(QLatin1String("SELECT "))
                            ? select
                            : QStringLiteral("SELECT ") + select + QStringLiteral(" AS X") + from;
    EXPECT_EQ(Rows(sql), QString::fromLatin1(c.cell)) << c.select;
  }
}

}  // namespace
