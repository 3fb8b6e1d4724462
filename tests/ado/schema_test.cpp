// The reference schema: every object the program uses, with SQL Server semantics for text, and
// the creation of databases and test fixtures from it.

#include "db/schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

#include "db/fixture.h"
#include "platform/ado/pg_rows.h"
#include "platform/ado/provider.h"
#include "platform/ado/translator.h"
#include "support/sqlite_prueba.h"
#include "testutil.h"

namespace {

using DbPtr = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

DbPtr OpenMemory() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  return DbPtr(db, &sqlite3_close);
}

// A failed schema is reported with a non-fatal EXPECT and the handle is still returned, so the
// caller's own checks still run and name each object or column that is missing.
DbPtr OpenWithSchema() {
  DbPtr db = OpenMemory();
  QString error;
  EXPECT_TRUE(dbschema::ApplySchema(db.get(), &error)) << error.toStdString();
  return db;
}

using tf_test::Exec;

// Number of rows a query returns; -1 when it fails.
int CountRows(sqlite3* db, const QString& sql) {
  sqlite3_stmt* stmt = nullptr;
  // Returns -1 when the statement will not prepare, such as a query against a table the schema
  // lacks; no expected row count in these tests equals -1.
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) return -1;
  int rows = 0;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) ++rows;
  sqlite3_finalize(stmt);
  // The loop stops at the first result that is not a row, and only SQLITE_DONE means every row was
  // read. An error after, say, two rows gives -1 rather than 2.
  return rc == SQLITE_DONE ? rows : -1;
}

QString ObjectType(sqlite3* db, const QString& name) {
  sqlite3_stmt* stmt = nullptr;
  // COLLATE NOCASE lets callers spell names in any letter case, so 'ta_configuracion' finds
  // TA_CONFIGURACION.
  sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = ?1 COLLATE NOCASE", -1, &stmt,
                     nullptr);
  const QByteArray utf8 = name.toUtf8();
  // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes at bind time.
  sqlite3_bind_text(stmt, 1, utf8.constData(), -1, SQLITE_TRANSIENT);
  QString type;
  // Only the first match is read. No match leaves the string empty, which the tests compare with
  // QString() to mean the object does not exist.
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  }
  sqlite3_finalize(stmt);
  return type;
}

struct Column {
  QString name;
  QString type;
};

// Columns of a table or view, generated ones included.
std::vector<Column> Columns(sqlite3* db, const QString& object) {
  std::vector<Column> columns;
  sqlite3_stmt* stmt = nullptr;
  // table_xinfo, unlike table_info, also lists hidden and generated columns. In its rows, column 1
  // is the name and column 2 the declared type. The object name is quoted as an identifier.
  const QString sql = QStringLiteral("PRAGMA table_xinfo(\"%1\")").arg(object);
  // An unknown object or a failed prepare yields an empty list, so each later FindColumn on it
  // fails and reports that column as missing.
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
    return columns;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    columns.push_back(
        {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))),
         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)))});
  }
  sqlite3_finalize(stmt);
  return columns;
}

// Matches names ignoring case and returns the first hit. The pointer points into the caller's
// vector and is valid only while that vector lives unchanged.
const Column* FindColumn(const std::vector<Column>& columns, const QString& name) {
  for (const Column& column : columns) {
    if (column.name.compare(name, Qt::CaseInsensitive) == 0) return &column;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------

struct ObjectCase {
  const char* name;
  const char* kind;  // "table" or "view"
  // Column names separated by single spaces; each is checked on its own against the object's
  // columns.
  const char* columns;
};

// Every object the program reads or writes, with the columns its statements use.
const ObjectCase kObjects[] = {
    {"TA_CONFIGURACION", "table", "CLAVE GRUPO VALOR valoraux PoliticaNegocio"},
    {"TA_USUARIOS", "table",
     "Nombre Password SISTEMA Administrador UNegocio verproforma clasepusa"},
    {"TA_TAREAS", "table", "USUARIO TAREA"},
    {"TA_MENU", "table", "Clave Proceso Nombre"},
    {"V_TA_UnidadNegocio", "table", "codigo razon_social Cuit PDV"},
    {"Control_Acceso", "table", "Id Maquina Usuario Formulario Tarea Ingreso NombreUsuario EGRESO"},
    {"V_MV_CPTEACCIONES", "table",
     "TC IdComprobante IdComplemento Tipo_accion FECHAHORA Usuario PC SYSTEMUSER Proceso "
     "ProcesoLote Cuenta"},
    {"AUX_ERR", "table", "Proceso Fecha Error Descripcion sql PC Usuario"},
    {"V_TA_DEPOSITO", "table", "IdDeposito Descripcion UnidadNegocio"},
    {"V_TA_MotivoStock", "table", "IdMotivoStock Descripcion"},
    {"V_TA_FAMILIAS", "table", "IdFamilia Descripcion"},
    {"v_ta_tipoarticulo", "table", "IdTipo Descripcion"},
    {"V_MA_ARTICULOS", "table",
     "IdArticulo Descripcion Presentacion IdUnidad IdFamilia IdTipo idrubro UsaLote UsaTalle "
     "Perecedero SUSPENDIDO"},
    {"VT_MA_ARTICULOS", "view", "IDARTICULO DESCRIPCION SUSPENDIDO"},
    {"S_TA_EQUIV", "table", "IdArticulo IDUNIDAD IDUNIDAD_EQUIV Coeficiente"},
    {"MA_POSICIONES", "table",
     "IdDeposito IdPosicion Descripcion ORDENINGRESO IdUnidad HABILITADO CAPACIDAD TITULO "
     "IdArticulo IdFamilia IdTipo IdRubro"},
    {"ac_saldoslayout", "table",
     "IdDeposito IdPosicion IdArticulo NroLote idunidadposicion saldoPOSICION idunidadArticulo "
     "SaldoArticulo"},
    {"V_MV_STOCK_QUARNEL", "table",
     "id FECHA TC SUCURSAL NUMERO LETRA IDARTICULO IDUNIDADBASE CANTIDAD NROLOTE IDDEPOSITO "
     "IDPOSICION USUARIO ANULADO IDMOTIVOSTOCK IDCOMPROBANTE"},
    {"Stk_Quarnel_Sin_Asignar", "table", "IdDeposito IdMotivoStock Fecha"},
    {"V_MV_FALTANTES", "table", "FechaHora IdArticulo Descripcion Usuario"},
    {"TA_CCOSTO", "table", "CODIGO DESCRIPCION"},
    {"MA_CUENTAS", "table", "CODIGO DESCRIPCION"},
    {"SS_V_TA_DEPOSITO", "view", "IdDeposito Descripcion UnidadNegocio"},
    {"SS_V_TA_FAMILIAS", "view", "IdFamilia Descripcion"},
    {"SS_MA_CUENTAS", "view", "CODIGO DESCRIPCION"},
};

TEST(SchemaTest, EveryObjectExistsWithTheColumnsTheProgramUses) {
  DbPtr db = OpenWithSchema();
  for (const ObjectCase& object : kObjects) {
    // SCOPED_TRACE adds the object's name to every failure reported inside this iteration.
    SCOPED_TRACE(object.name);
    EXPECT_EQ(ObjectType(db.get(), object.name), QString::fromLatin1(object.kind));
    const std::vector<Column> columns = Columns(db.get(), object.name);
    for (const QString& name : QString::fromLatin1(object.columns).split(' ')) {
      EXPECT_NE(FindColumn(columns, name), nullptr) << "missing column " << name.toStdString();
    }
  }
}

// The names of the schema's objects of the listed types ('table', 'view').
QStringList ObjectNames(sqlite3* db, const char* types) {
  QStringList names;
  sqlite3_stmt* stmt = nullptr;
  // The types are pasted into the SQL as given, so callers pass quoted literals such as "'table',
  // 'view'". Names starting with sqlite are SQLite's own tables and are left out.
  const QByteArray sql = QByteArray("SELECT name FROM sqlite_master WHERE type IN (") + types +
                         ") AND name NOT LIKE 'sqlite%'";
  sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW)
    names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  return names;
}

// Text columns are picked by declared type: anything containing CHAR or TEXT, so VARCHAR(25),
// CHAR(4), NVARCHAR and TEXT all count. Only tables are scanned, because ObjectNames is asked for
// 'table' alone.
TEST(SchemaTest, EveryTextColumnUsesTheSqlServerCollation) {
  DbPtr db = OpenWithSchema();
  const QStringList tables = ObjectNames(db.get(), "'table'");
  ASSERT_FALSE(tables.isEmpty());

  int textColumns = 0;
  for (const QString& table : tables) {
    for (const Column& column : Columns(db.get(), table)) {
      const QString type = column.type.toUpper();
      if (!type.contains(QLatin1String("CHAR")) && !type.contains(QLatin1String("TEXT"))) continue;
      ++textColumns;
      const char* collation = nullptr;
      // sqlite3_table_column_metadata reports the collation sequence the column was declared with.
      // A null schema name searches every attached database.
      ASSERT_EQ(sqlite3_table_column_metadata(db.get(), nullptr, table.toUtf8().constData(),
                                              column.name.toUtf8().constData(), nullptr, &collation,
                                              nullptr, nullptr, nullptr),
                SQLITE_OK);
      EXPECT_STREQ(collation, "SQLSERVER")
          << table.toStdString() << "." << column.name.toStdString();
    }
  }
  // Keeps the test from passing with nothing checked, for instance if no declared type matched the
  // CHAR/TEXT test.
  EXPECT_GT(textColumns, 0);
}

// The ADO layer derives field types from declared types: flags must read as Boolean,
// quantities as numbers, dates as dates.
TEST(SchemaTest, DeclaredTypesCarryTheSqlServerMeaning) {
  struct TypeCase {
    const char* object;
    const char* column;
    const char* type;
  };
  // The cases mix tables with the view VT_MA_ARTICULOS, whose SUSPENDIDO must also report BIT
  // through table_xinfo.
  const TypeCase cases[] = {
      {"MA_POSICIONES", "HABILITADO", "BIT"},
      {"MA_POSICIONES", "TITULO", "BIT"},
      {"V_MA_ARTICULOS", "UsaLote", "BIT"},
      {"V_MA_ARTICULOS", "Perecedero", "BIT"},
      {"TA_USUARIOS", "verproforma", "BIT"},
      {"TA_USUARIOS", "Administrador", "INT"},
      {"MA_POSICIONES", "CAPACIDAD", "NUMERIC(18,4)"},
      {"ac_saldoslayout", "saldoPOSICION", "NUMERIC(18,4)"},
      {"V_MV_STOCK_QUARNEL", "CANTIDAD", "NUMERIC(18,4)"},
      {"S_TA_EQUIV", "Coeficiente", "FLOAT"},
      {"V_MV_STOCK_QUARNEL", "FECHA", "DATETIME"},
      {"Control_Acceso", "Ingreso", "DATETIME"},
      {"AUX_ERR", "Error", "INT"},
      {"V_MV_STOCK_QUARNEL", "IDARTICULO", "VARCHAR(25)"},
      {"V_MV_STOCK_QUARNEL", "IDDEPOSITO", "CHAR(4)"},
      {"VT_MA_ARTICULOS", "SUSPENDIDO", "BIT"},
  };
  DbPtr db = OpenWithSchema();
  for (const TypeCase& c : cases) {
    const std::vector<Column> columns = Columns(db.get(), c.object);
    const Column* column = FindColumn(columns, c.column);
    ASSERT_NE(column, nullptr) << c.object << "." << c.column;
    // Only the letter case is normalised, so spacing and precision must match exactly:
    // "numeric(18,4)" passes, but "NUMERIC(18, 4)" or "DECIMAL(18,4)" would not.
    EXPECT_EQ(column->type.toUpper(), QString::fromLatin1(c.type)) << c.object << "." << c.column;
  }
}

// The file engine tells a date column by its name alone (ado::IsReferenceDateColumn): no name
// may be a date in one table or view and of another type in another, and the lookup names every
// date column and no other.
TEST(SchemaTest, AColumnNameIsADateEverywhereOrNowhere) {
  DbPtr db = OpenWithSchema();
  const QStringList objects = ObjectNames(db.get(), "'table', 'view'");
  ASSERT_FALSE(objects.isEmpty());

  // The reference schema is declared before the first IsReferenceDateColumn call below.
  dbschema::DeclareReferenceSchema();
  std::map<QString, QString> dateIn, otherIn;  // lower-case name -> an object declaring it so
  for (const QString& object : objects) {
    for (const Column& column : Columns(db.get(), object)) {
      // Takes the part before any parenthesis, trimmed and upper-cased: "datetime2(7)" gives
      // DATETIME2 and "VARCHAR(25)" gives VARCHAR.
      const QString type = column.type.section(u'(', 0, 0).trimmed().toUpper();
      if (type.isEmpty()) continue;  // a computed column of a view: no declared type
      const bool date = type == u"DATETIME" || type == u"DATE" || type == u"SMALLDATETIME" ||
                        type == u"DATETIME2";
      (date ? dateIn : otherIn)[column.name.toLower()] = object + u'.' + column.name;
      EXPECT_EQ(ado::IsReferenceDateColumn(column.name), date)
          << object.toStdString() << "." << column.name.toStdString();
    }
  }
  // Without any date column, the cross-check below would pass with nothing compared.
  EXPECT_FALSE(dateIn.empty());
  // A name found in both maps fails. The message reads other->second only when the expectation
  // fails, that is, when other is a real entry, since gtest evaluates streamed text only on
  // failure.
  for (const auto& [name, where] : dateIn) {
    const auto other = otherIn.find(name);
    EXPECT_TRUE(other == otherIn.end())
        << where.toStdString() << " is a date, " << other->second.toStdString() << " is not";
  }
}

// Text compares as on SQL Server: case is ignored (also for accented letters) and so are
// trailing blanks, but not leading ones; through synonyms too.
TEST(SchemaTest, TextComparesIgnoringCaseAndTrailingBlanks) {
  DbPtr db = OpenWithSchema();
  // One row per table. The article's description holds accented capitals, so the cases below test
  // case folding beyond ASCII.
  ASSERT_TRUE(
      Exec(db.get(),
           "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR) VALUES ('TIMEOUT', "
           "'BaseDeDatos', '90');"
           "INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('juan', 'T1');"
           "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('A1', "
           "'ÑANDÚ AZUL');"
           "INSERT INTO V_TA_DEPOSITO (IdDeposito, Descripcion) VALUES ('0001', 'Central');"));
  struct Case {
    const char* query;
    int rows;
  };
  // Traced row counts: 'JUAN ' matches 'juan' because case and trailing blanks are ignored. ' A1'
  // gives 0 because a leading blank counts, and 'A10' gives 0 because equality is not a prefix
  // test. 'NANDU AZUL' gives 0 because dropping the accents makes different letters, while 'ñandú
  // azul' only changes case and gives 1. The last two cases query views, which must keep the
  // columns' collation.
  const Case cases[] = {
      {"SELECT * FROM TA_CONFIGURACION WHERE CLAVE = 'TimeOut'", 1},
      {"SELECT * FROM TA_CONFIGURACION WHERE GRUPO = 'basededatos'", 1},
      {"SELECT * FROM TA_TAREAS WHERE USUARIO = 'JUAN '", 1},
      {"SELECT * FROM V_MA_ARTICULOS WHERE IdArticulo = 'a1                       '", 1},
      {"SELECT * FROM V_MA_ARTICULOS WHERE Descripcion = 'ñandú azul'", 1},
      {"SELECT * FROM V_MA_ARTICULOS WHERE IdArticulo = ' A1'", 0},
      {"SELECT * FROM V_MA_ARTICULOS WHERE IdArticulo = 'A10'", 0},
      {"SELECT * FROM V_MA_ARTICULOS WHERE Descripcion = 'NANDU AZUL'", 0},
      {"SELECT * FROM SS_V_TA_DEPOSITO WHERE IdDeposito = '0001  '", 1},
      {"SELECT * FROM VT_MA_ARTICULOS WHERE IdArticulo = 'a1 '", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountRows(db.get(), c.query), c.rows) << c.query;
  }
}

// Unique keys compare through the same collation, so 'AB01 ' equals the stored 'ab01' and is
// refused. MA_POSICIONES accepts A01 again under another depot but not a01 in the same one, so its
// key spans both columns. A NULL IdArticulo is refused.
TEST(SchemaTest, KeysCollideUnderTheSqlServerCollation) {
  DbPtr db = OpenWithSchema();
  ASSERT_TRUE(Exec(db.get(), "INSERT INTO V_TA_DEPOSITO (IdDeposito) VALUES ('ab01')"));
  EXPECT_FALSE(Exec(db.get(), "INSERT INTO V_TA_DEPOSITO (IdDeposito) VALUES ('AB01 ')"));
  ASSERT_TRUE(Exec(db.get(),
                   "INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion) VALUES ('0001', "
                   "'A01')"));
  EXPECT_FALSE(Exec(db.get(),
                    "INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion) VALUES ('0001', "
                    "'a01')"));
  EXPECT_TRUE(Exec(db.get(),
                   "INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion) VALUES ('0002', "
                   "'A01')"));
  EXPECT_FALSE(Exec(db.get(), "INSERT INTO V_MA_ARTICULOS (IdArticulo) VALUES (NULL)"));
}

// Movement rows: IDCOMPROBANTE joins the key texts, id follows the order of writing and is not
// reused after a delete, and a delete by IDCOMPROBANTE removes one document only.
TEST(SchemaTest, MovementRowsCarryTheDocumentKeyAndRowOrder) {
  DbPtr db = OpenWithSchema();
  // In the template, %1 is NUMERO, %2 is CANTIDAD written as an SQL number and %3 is IDPOSICION;
  // every other key part is fixed.
  const char* insert =
      "INSERT INTO V_MV_STOCK_QUARNEL "
      "(FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,IDUNIDADBASE,CANTIDAD,NROLOTE,IDDEPOSITO,"
      "IDPOSICION,USUARIO,ANULADO,IDMOTIVOSTOCK) Values('2026-12-12','TRP','0001','%1','X','A1',"
      "'UN',%2,NULL,'0001','%3','juan',0 ,'M1')";
  ASSERT_TRUE(Exec(db.get(), QString::fromLatin1(insert).arg("00000042", "-7.5", "P1")));
  ASSERT_TRUE(Exec(db.get(), QString::fromLatin1(insert).arg("00000042", "5", "P2")));
  ASSERT_TRUE(Exec(db.get(), QString::fromLatin1(insert).arg("00000042", "2.5", "P3")));
  ASSERT_TRUE(Exec(db.get(), QString::fromLatin1(insert).arg("00000043", "1", "P9")));

  // IDCOMPROBANTE is SUCURSAL, NUMERO and LETRA run together: '0001' + '00000042' + 'X' gives
  // '000100000042X'. The query's lower-case x still matches through the collation, and the three
  // rows of document 42 carry that key.
  EXPECT_EQ(CountRows(db.get(),
                      "SELECT id FROM V_MV_STOCK_QUARNEL WHERE IDCOMPROBANTE = '000100000042x'"),
            3);
  // group_concat over the rows ordered by id yields P1|P2|P3 only if ids rise in the order the
  // rows were written. The outer query turns that into one row or none.
  EXPECT_EQ(CountRows(db.get(),
                      "SELECT 1 FROM (SELECT group_concat(IDPOSICION, '|') AS p FROM (SELECT "
                      "IDPOSICION FROM V_MV_STOCK_QUARNEL WHERE NUMERO = '00000042' ORDER BY id)) "
                      "WHERE p = 'P1|P2|P3'"),
            1);

  // Only the fourth row, of document 43, carries this key, so three rows remain.
  ASSERT_TRUE(Exec(db.get(),
                   " delete from V_MV_STOCK_QUARNEL  WHERE TC='TRP' AND "
                   "IDCOMPROBANTE='000100000043X'"));
  EXPECT_EQ(CountRows(db.get(), "SELECT * FROM V_MV_STOCK_QUARNEL"), 3);
  // Ids 1 to 4 were handed out and 4 was deleted, so the new row must get 5, not 4.
  ASSERT_TRUE(Exec(db.get(), QString::fromLatin1(insert).arg("00000044", "1", "P1")));
  EXPECT_EQ(CountRows(db.get(), "SELECT * FROM V_MV_STOCK_QUARNEL WHERE id = 5"), 1)
      << "a deleted row's id was reused";

  // The document key cannot be left out.
  EXPECT_FALSE(Exec(db.get(),
                    "INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,LETRA,IDARTICULO,"
                    "CANTIDAD,IDDEPOSITO) VALUES ('2026-12-12','TRP','0001','X','A1',1,"
                    "'0001')"));
}

// The schema goes in whole or not at all, also inside a transaction the caller holds.
TEST(SchemaTest, ApplySchemaLeavesNothingBehindOnFailure) {
  DbPtr db = OpenMemory();
  ado::RegisterSqlServerFunctions(db.get());
  // A table under a name the schema creates makes ApplySchema fail partway through. Afterwards no
  // object of the schema, such as TA_CONFIGURACION, may remain, while the caller's table stays and
  // the error names the clashing object.
  ASSERT_TRUE(Exec(db.get(), "CREATE TABLE V_MV_FALTANTES (x INT)"));
  QString error;
  EXPECT_FALSE(dbschema::ApplySchema(db.get(), &error));
  EXPECT_TRUE(error.contains(QLatin1String("V_MV_FALTANTES"), Qt::CaseInsensitive))
      << error.toStdString();
  EXPECT_EQ(ObjectType(db.get(), "TA_CONFIGURACION"), QString());
  EXPECT_EQ(ObjectType(db.get(), "V_MV_FALTANTES"), QStringLiteral("table"));

  DbPtr fresh = OpenMemory();
  // With the caller already holding a transaction, ApplySchema still succeeds, and the caller's
  // ROLLBACK then takes the whole schema away. ApplySchema must therefore not commit or end that
  // outer transaction.
  ASSERT_TRUE(Exec(fresh.get(), "BEGIN"));
  EXPECT_TRUE(dbschema::ApplySchema(fresh.get(), &error)) << error.toStdString();
  ASSERT_TRUE(Exec(fresh.get(), "ROLLBACK"));
  EXPECT_EQ(ObjectType(fresh.get(), "TA_CONFIGURACION"), QString());

  // A null handle is refused with false.
  EXPECT_FALSE(dbschema::ApplySchema(nullptr, &error));
}

// ---------------------------------------------------------------------------------------------

TEST(CreateDatabaseTest, CreatesTheFileWithTheSchemaAndItsFolders) {
  testutil::TempHome home;
  // The folders datos/SERVIDOR do not exist yet; CreateDatabase makes them along with the file.
  const QString path = home.file(QStringLiteral("datos/SERVIDOR/PRUEBA.db"));
  QString error;
  ASSERT_TRUE(dbschema::CreateDatabase(path, &error)) << error.toStdString();

  sqlite3* raw = nullptr;
  // Opened without SQLITE_OPEN_CREATE, so this fails if CreateDatabase did not leave a file.
  ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  DbPtr db(raw, &sqlite3_close);
  // Collations and functions are registered per connection, and the schema's text columns name the
  // SQLSERVER collation. A fresh connection therefore needs them before it touches those columns.
  ado::RegisterSqlServerFunctions(db.get());
  EXPECT_EQ(ObjectType(db.get(), "V_MV_STOCK_QUARNEL"), QStringLiteral("table"));
  EXPECT_EQ(ObjectType(db.get(), "SS_V_TA_DEPOSITO"), QStringLiteral("view"));
  EXPECT_TRUE(Exec(db.get(), "INSERT INTO TA_CONFIGURACION (CLAVE) VALUES ('X')"));
}

TEST(CreateDatabaseTest, RefusesAnExistingFile) {
  testutil::TempHome home;
  const QString path = home.file(QStringLiteral("PRUEBA.db"));
  testutil::writeBytes(path, QByteArray("not a database"));
  QString error;
  EXPECT_FALSE(dbschema::CreateDatabase(path, &error));
  EXPECT_FALSE(error.isEmpty());
  // A file that is not a database is refused as well, and its bytes are left exactly as they were.
  EXPECT_EQ(testutil::readBytes(path), QByteArray("not a database"));

  // A database made before is not overwritten either.
  const QString made = home.file(QStringLiteral("OTRA.db"));
  ASSERT_TRUE(dbschema::CreateDatabase(made, &error)) << error.toStdString();
  const QByteArray before = testutil::readBytes(made);
  EXPECT_FALSE(dbschema::CreateDatabase(made, &error));
  // The file is compared byte for byte with its state after the first creation.
  EXPECT_EQ(testutil::readBytes(made), before);

  // An empty path fails.
  EXPECT_FALSE(dbschema::CreateDatabase(QString(), &error));
}

// ---------------------------------------------------------------------------------------------

TEST(FixtureTest, CreatesDatabasesWhereTheProviderLooks) {
  testutil::TempHome home;
  // Each Fixture makes <root>/datos/<server>/<database>.db, as the path checks below show.
  dbschema::Fixture main(home.path(), QStringLiteral("SERVIDOR"), QStringLiteral("PRUEBA"));
  dbschema::Fixture stats(home.path(), QStringLiteral("SERVIDOR"),
                          QStringLiteral("VE_ZIZODIRIZUZO"));
  ASSERT_TRUE(main.ok()) << main.error().toStdString();
  ASSERT_TRUE(stats.ok()) << stats.error().toStdString();
  EXPECT_EQ(QFileInfo(main.path()).absoluteFilePath(),
            QFileInfo(home.file(QStringLiteral("datos/SERVIDOR/PRUEBA.db"))).absoluteFilePath());
  EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("datos/SERVIDOR/VE_ZIZODIRIZUZO.db"))));

  // The provider finds them under that program folder.
  ado::SetDataRoot(home.path());
  // The lookup is given lower-case names and must still find the upper-case file.
  const std::optional<QString> found =
      ado::FindDatabaseFile(QStringLiteral("servidor"), QStringLiteral("prueba"));
  // The data root is reset before the ASSERT, so a failed lookup does not leave it set for later
  // tests.
  ado::SetDataRoot(QString());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(QFileInfo(*found).absoluteFilePath(), QFileInfo(main.path()).absoluteFilePath());

  // A fixture for a database whose file already exists fails, as CreateDatabase does.
  dbschema::Fixture again(home.path(), QStringLiteral("SERVIDOR"), QStringLiteral("PRUEBA"));
  EXPECT_FALSE(again.ok());
  EXPECT_FALSE(again.error().isEmpty());
}

TEST(FixtureTest, InsertsRowsOfEveryValueKind) {
  testutil::TempHome home;
  dbschema::Fixture fx(home.path(), QStringLiteral("S"), QStringLiteral("D"));
  ASSERT_TRUE(fx.ok()) << fx.error().toStdString();

  // One value of each QVariant kind: text with an apostrophe, int, bool, double, and a null
  // QVariant for NULL.
  ASSERT_TRUE(
      fx.Insert(QStringLiteral("MA_POSICIONES"), {{"IdDeposito", QStringLiteral("0001")},
                                                  {"IdPosicion", QStringLiteral("A01")},
                                                  {"Descripcion", QStringLiteral("O'Higgins")},
                                                  {"ORDENINGRESO", 3},
                                                  {"HABILITADO", true},
                                                  {"CAPACIDAD", 12.5},
                                                  {"TITULO", false},
                                                  {"IdArticulo", QVariant()}}))
      << fx.error().toStdString();
  ASSERT_TRUE(fx.Insert(QStringLiteral("Control_Acceso"),
                        {{"Usuario", QStringLiteral("juan")},
                         {"Ingreso", QDateTime(QDate(2026, 12, 12), QTime(14, 3))}}));
  ASSERT_TRUE(fx.Insert(QStringLiteral("V_MV_FALTANTES"), {{"FechaHora", QDate(2026, 1, 2)}}));

  // Read back with lower-case 'a01', matched through the collation; the apostrophe must survive
  // intact.
  EXPECT_EQ(fx.Scalar("SELECT Descripcion FROM MA_POSICIONES WHERE IdPosicion = 'a01'").toString(),
            QStringLiteral("O'Higgins"));
  // Booleans are stored as 1 and 0.
  EXPECT_EQ(fx.Scalar("SELECT HABILITADO FROM MA_POSICIONES").toLongLong(), 1);
  EXPECT_EQ(fx.Scalar("SELECT TITULO FROM MA_POSICIONES").toLongLong(), 0);
  EXPECT_DOUBLE_EQ(fx.Scalar("SELECT CAPACIDAD FROM MA_POSICIONES").toDouble(), 12.5);
  EXPECT_TRUE(fx.Scalar("SELECT IdArticulo FROM MA_POSICIONES").isNull());
  // A QDateTime is stored as 'yyyy-MM-dd hh:mm:ss' and a QDate as 'yyyy-MM-dd'.
  EXPECT_EQ(fx.Scalar("SELECT Ingreso FROM Control_Acceso").toString(),
            QStringLiteral("2026-12-12 14:03:00"));
  EXPECT_EQ(fx.Scalar("SELECT FechaHora FROM V_MV_FALTANTES").toString(),
            QStringLiteral("2026-01-02"));
  // No row gives an invalid QVariant, which differs from the valid but null value a stored NULL
  // gives above.
  EXPECT_FALSE(fx.Scalar("SELECT Id FROM Control_Acceso WHERE Usuario = 'nadie'").isValid());

  // Mistakes are reported, not swallowed.
  EXPECT_FALSE(fx.Insert(QStringLiteral("MA_POSICIONES"), {{"NoSuchColumn", 1}}));
  EXPECT_TRUE(fx.error().contains(QLatin1String("NoSuchColumn"))) << fx.error().toStdString();
  EXPECT_FALSE(fx.Exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")));
  EXPECT_FALSE(fx.error().isEmpty());
  // Exec accepts several statements separated by semicolons.
  EXPECT_TRUE(
      fx.Exec(QStringLiteral("UPDATE MA_POSICIONES SET TITULO = 1; "
                             "DELETE FROM V_MV_FALTANTES")));

  // After Close the file holds the rows for the code under test.
  fx.Close();
  // After Close, ok() reports false.
  EXPECT_FALSE(fx.ok());
  sqlite3* raw = nullptr;
  // Reopening through a separate connection shows that the UPDATE above reached the file: exactly
  // one position has TITULO = 1.
  ASSERT_EQ(sqlite3_open_v2(fx.path().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  DbPtr db(raw, &sqlite3_close);
  ado::RegisterSqlServerFunctions(db.get());
  EXPECT_EQ(CountRows(db.get(), "SELECT * FROM MA_POSICIONES WHERE TITULO = 1"), 1);
}

}  // namespace
