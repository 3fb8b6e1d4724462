// The stock ledger on both engines (a file, or a database of the test run's PostgreSQL server
// when built with TF_MOTOR_PG): balances kept in their position's unit, exact to 4 decimals,
// debts its movements explain, the checker of the ledger's invariants and the indexes a save
// reads through; and the upgrade of a file made by an earlier build.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QFile>
#include <QStringList>
#include <memory>

#include "db/fixture.h"
#include "db/ledger.h"
#include "db/pg_schema.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/ado/statement_cache.h"
#include "platform/ado/translator.h"
#include "support/base_prueba.h"
#include "testutil.h"

namespace {

// A warehouse with a position in boxes (CJ), one in units (UN, room for 100) and one in packs
// (PQ); article 1001 counts in units, a box holds 12 and a pack 6. Stock comes in through
// movement rows of an opening document, so every balance follows from the movements.
const char* const kAlmacen =
    "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, IdUnidad) VALUES ('1001', 'Tomate', "
    "'UN');"
    "INSERT INTO S_TA_EQUIV VALUES ('1001', 'CJ', 'UN', 12);"
    "INSERT INTO S_TA_EQUIV VALUES ('1001', 'PQ', 'UN', 6);"
    "INSERT INTO S_TA_EQUIV VALUES ('1001', 'CJ', 'PQ', 2);"
    "INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion, IdUnidad, HABILITADO, CAPACIDAD, TITULO) "
    "VALUES ('   1', 'A01', 'CJ', 1, 0, 0), ('   1', 'B01', 'UN', 1, 100, 0), "
    "('   1', 'C01', 'PQ', 1, 0, 0);";

// A number as the expected values write it: its shortest form ("10", "0.5833"); "none" for no
// row.
QString Num(const QVariant& v) {
  return v.isValid() ? QString::number(v.toDouble(), 'g', 15) : QStringLiteral("none");
}

struct Libro : ::testing::Test {
  testutil::TempHome home;
  std::unique_ptr<dbschema::Fixture> fx = tf_test::NuevaBase(home.path(), "local", "LIBRO");

  void SetUp() override {
    ASSERT_TRUE(fx->ok()) << fx->error();
    ASSERT_TRUE(fx->Exec(kAlmacen)) << fx->error();
  }

  bool Move(const QString& numero, const QString& pos, const QString& unit, const QString& qty,
            const QString& lot = "L1", const QString& tc = "TRP",
            const QString& user = "operador") {
    return fx->Exec(QString("INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,"
                            "IDARTICULO,IDUNIDADBASE,CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,"
                            "USUARIO) VALUES ('2026-12-12','%6','0001','%1','X','1001','%2',%3,"
                            "'%4','   1','%5','%7')")
                        .arg(numero, unit, qty, lot, pos, tc, user));
  }
  // Both columns of a balance with its position unit: "UN 120 / 120".
  QString Balance(const QString& pos, const QString& lot = "L1") {
    const QString where =
        QString(" FROM ac_saldoslayout WHERE IdPosicion='%1' AND COALESCE(NroLote,'')='%2'")
            .arg(pos, lot);
    const QVariant unidad = fx->Scalar("SELECT TRIM(idunidadposicion)" + where);
    if (!unidad.isValid()) return QStringLiteral("none");
    return unidad.toString() + ' ' + Num(fx->Scalar("SELECT saldoPOSICION" + where)) + " / " +
           Num(fx->Scalar("SELECT SaldoArticulo" + where));
  }
  // The balance of each position that has one, in its unit: "A01 -0.0833, B01 26".
  QString Saldos() {
    QStringList out;
    for (const char* pos : {"A01", "B01", "C01"}) {
      const QVariant v = fx->Scalar(
          QString("SELECT saldoPOSICION FROM ac_saldoslayout WHERE IdPosicion = '%1'").arg(pos));
      if (v.isValid()) out << QString("%1 %2").arg(pos, Num(v));
    }
    return out.join(", ");
  }
  // The checker, on the fixture's own connection (it sees what an open transaction wrote).
  dbschema::LedgerReport Check() {
    return fx->onServer() ? dbschema::pg::CheckLedger(fx->pg())
                          : dbschema::CheckLedger(fx->handle());
  }
};

TEST_F(Libro, ANewBalanceIsKeptInItsPositionsUnit) {
  ASSERT_TRUE(Move("00000000", "A01", "CJ", "10", "L1", "INI")) << fx->error();
  EXPECT_EQ(Balance("A01"), "CJ 10 / 120");
  // Two transfers of 5 boxes into the unit position: 60 units each, never 5 "units".
  ASSERT_TRUE(Move("00000001", "A01", "CJ", "-5"));
  ASSERT_TRUE(Move("00000001", "B01", "CJ", "5"));
  EXPECT_EQ(Balance("B01"), "UN 60 / 60");
  ASSERT_TRUE(Move("00000002", "A01", "CJ", "-5"));
  ASSERT_TRUE(Move("00000002", "B01", "CJ", "5"));
  EXPECT_EQ(Balance("B01"), "UN 120 / 120");
  EXPECT_EQ(Balance("A01"), "CJ 0 / 0");
  // Units into a box position and a pack position: converted, fractions at 4 decimals.
  ASSERT_TRUE(Move("00000003", "B01", "UN", "-7"));
  ASSERT_TRUE(Move("00000003", "A01", "UN", "7"));
  // The article's column holds the 7 units that came in; the position's shows them in boxes.
  EXPECT_EQ(Balance("A01"), "CJ 0.5833 / 7");
  ASSERT_TRUE(Move("00000004", "B01", "UN", "-9"));
  ASSERT_TRUE(Move("00000004", "C01", "UN", "9"));
  EXPECT_EQ(Balance("C01"), "PQ 1.5 / 9");
  // An article whose unit has no equivalence with the position's: kept in the movement's unit.
  ASSERT_TRUE(fx->Exec("INSERT INTO V_MA_ARTICULOS (IdArticulo, IdUnidad) VALUES ('2002', 'KG')"));
  ASSERT_TRUE(
      fx->Exec("INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,"
               "IDUNIDADBASE,CANTIDAD,IDDEPOSITO,IDPOSICION) VALUES ('2026-12-12','INI',"
               "'0001','00000000','X','2002','KG',2.5,'   1','B01')"))
      << fx->error();
  EXPECT_EQ(fx->Scalar("SELECT TRIM(idunidadposicion) FROM ac_saldoslayout WHERE "
                       "IdArticulo='2002'")
                    .toString() +
                ' ' +
                Num(fx->Scalar("SELECT saldoPOSICION FROM ac_saldoslayout WHERE "
                               "IdArticulo='2002'")),
            "KG 2.5");
  const auto r = Check();
  EXPECT_TRUE(r.Ok()) << r.faults.join("\n");
  EXPECT_EQ(r.balances, 4);
  EXPECT_EQ(r.documents, 4);
}

TEST_F(Libro, QuantitiesAndBalancesAreExactToFourDecimals) {
  // 0.9 taken out as three transfers of 0.3 leaves nothing, not 1.1E-16.
  ASSERT_TRUE(Move("00000000", "B01", "UN", "0.9", "L2", "INI")) << fx->error();
  for (const char* n : {"00000001", "00000002", "00000003"}) {
    ASSERT_TRUE(Move(n, "B01", "UN", "-0.3", "L2"));
    ASSERT_TRUE(Move(n, "A01", "UN", "0.3", "L2"));
  }
  EXPECT_EQ(Num(fx->Scalar("SELECT COUNT(*) FROM ac_saldoslayout WHERE IdPosicion='B01' AND "
                           "saldoPOSICION = 0 AND SaldoArticulo = 0")),
            "1");
  EXPECT_EQ(Balance("A01", "L2"), "CJ 0.075 / 0.9");
  // A quantity written with more decimals is stored, and moves the balance, at 4.
  ASSERT_TRUE(Move("00000000", "B01", "UN", "1.23456", "L3", "INI"));
  EXPECT_EQ(Num(fx->Scalar("SELECT CANTIDAD FROM V_MV_STOCK_QUARNEL WHERE NROLOTE='L3'")),
            "1.2346");
  EXPECT_EQ(Balance("B01", "L3"), "UN 1.2346 / 1.2346");
  const auto r = Check();
  EXPECT_TRUE(r.Ok()) << r.faults.join("\n");
}

// Quantities that boxes and packs do not divide: the position's column shows them rounded to 4
// decimals, but no transfer makes or loses stock of the article by that rounding: the article's
// column adds up what moved, in the article's unit. Each step moves stock between positions and
// the article's total stays 120 units; the last empties a box position by the balance it shows.
TEST_F(Libro, UnitsThatDoNotDivideNeitherMakeNorLoseStock) {
  ASSERT_TRUE(Move("00000000", "B01", "UN", "120", "L1", "INI")) << fx->error();
  struct Paso {
    const char* desde;
    const char* hacia;
    const char* unidad;
    const char* cantidad;
    const char* saldos;  // "position unit balance / article balance" of each position
  };
  const Paso pasos[] = {
      {"B01", "A01", "UN", "2.5", "A01 CJ 0.2083 / 2.5, B01 UN 117.5 / 117.5"},
      {"B01", "A01", "UN", "2.5", "A01 CJ 0.4167 / 5, B01 UN 115 / 115"},
      {"B01", "C01", "UN", "1", "A01 CJ 0.4167 / 5, B01 UN 114 / 114, C01 PQ 0.1667 / 1"},
      {"B01", "C01", "UN", "1", "A01 CJ 0.4167 / 5, B01 UN 113 / 113, C01 PQ 0.3333 / 2"},
      {"A01", "C01", "CJ", "0.0833",
       "A01 CJ 0.3334 / 4.0004, B01 UN 113 / 113, C01 PQ 0.4999 / 2.9996"},
      // 0.3334 boxes are 4.0008 units: the position shows none left, the article's column the
      // 0.0004 units taken beyond what it held.
      {"A01", "B01", "CJ", "0.3334",
       "A01 CJ 0 / -0.0004, B01 UN 117.0008 / 117.0008, C01 PQ 0.4999 / 2.9996"},
  };
  int numero = 1;
  for (const Paso& p : pasos) {
    const QString n = QString("%1").arg(numero++, 8, 10, QChar('0'));
    ASSERT_TRUE(Move(n, p.desde, p.unidad, QString("-") + p.cantidad)) << fx->error();
    ASSERT_TRUE(Move(n, p.hacia, p.unidad, p.cantidad)) << fx->error();
    QStringList saldos;
    for (const char* pos : {"A01", "B01", "C01"})
      if (Balance(pos) != "none") saldos << QString(pos) + ' ' + Balance(pos);
    EXPECT_EQ(saldos.join(", "), p.saldos) << p.desde << " -> " << p.hacia << " " << p.cantidad;
    EXPECT_EQ(Num(fx->Scalar("SELECT SUM(SaldoArticulo) FROM ac_saldoslayout")), "120")
        << p.desde << " -> " << p.hacia << " " << p.cantidad;
    const auto r = Check();
    EXPECT_TRUE(r.Ok()) << r.faults.join("\n");
  }
}

// Stock taken from where there is none is kept as a debt: whatever writes the movement, the
// balance follows it below zero and the checker finds the ledger sound.
TEST_F(Libro, ABalanceMayGoBelowZeroAsItsMovementsSay) {
  ASSERT_TRUE(Move("00000000", "A01", "CJ", "2", "L1", "INI")) << fx->error();
  ASSERT_TRUE(Move("00000000", "B01", "UN", "5", "L1", "INI")) << fx->error();
  ASSERT_TRUE(Move("00000002", "B01", "UN", "-4"));
  ASSERT_TRUE(Move("00000002", "C01", "UN", "4"));
  struct Caso {
    const char* sql;
    const char* que;
    const char* saldos;
  };
  const Caso casos[] = {
      {"INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,IDUNIDADBASE,"
       "CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,USUARIO) VALUES "
       "('2026-12-12','TRP','0001','00000001','X','1001','UN',-25,'L1','   1','A01','op'),"
       "('2026-12-12','TRP','0001','00000001','X','1001','UN',25,'L1','   1','B01','op')",
       "more than the position holds, in another unit", "A01 -0.0833, B01 26, C01 0.6667"},
      {"INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,IDUNIDADBASE,"
       "CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,USUARIO) VALUES "
       "('2026-12-12','TRP','0001','00000003','X','1001','UN',-1,'L1','   1','C01','op'),"
       "('2026-12-12','TRP','0001','00000003','X','1001','UN',1,'L1','   1','B01','op')",
       "from a pack position, in units", "A01 -0.0833, B01 27, C01 0.5"},
      {"DELETE FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND NUMERO = '00000002'",
       "taking back stock that has moved on", "A01 -0.0833, B01 31, C01 -0.1667"},
  };
  for (const Caso& c : casos) {
    EXPECT_TRUE(fx->Exec(c.sql)) << c.que << ": " << fx->error();
    EXPECT_EQ(Saldos(), c.saldos) << c.que;
    const auto r = Check();
    EXPECT_TRUE(r.Ok()) << c.que << "\n" << r.faults.join("\n");
  }
}

TEST_F(Libro, TheCheckerNamesEveryKindOfFault) {
  ASSERT_TRUE(Move("00000000", "A01", "CJ", "10", "L1", "INI")) << fx->error();
  ASSERT_TRUE(Move("00000001", "A01", "CJ", "-2"));
  ASSERT_TRUE(Move("00000001", "B01", "CJ", "2"));
  ASSERT_TRUE(Check().Ok()) << Check().faults.join("\n");
  struct Caso {
    const char* corrupcion;
    const char* falta;
    // What the server refuses (a second balance of a key, more than 4 decimals) it is made to
    // take by dropping its guard inside the case's savepoint; null when the same text serves.
    const char* enServidor = nullptr;
  };
  const Caso casos[] = {
      {"UPDATE ac_saldoslayout SET saldoPOSICION = 9 WHERE IdPosicion = 'A01'", "saldoPOSICION 9"},
      {"UPDATE ac_saldoslayout SET SaldoArticulo = 1 WHERE IdPosicion = 'B01'", "SaldoArticulo 1"},
      {"DELETE FROM ac_saldoslayout WHERE IdPosicion = 'B01'", "without balance"},
      {"INSERT INTO ac_saldoslayout SELECT * FROM ac_saldoslayout WHERE IdPosicion = 'B01'",
       "kept twice",
       "DROP INDEX UX_ac_saldoslayout_saldo; INSERT INTO ac_saldoslayout SELECT * FROM "
       "ac_saldoslayout WHERE IdPosicion = 'B01'"},
      {"UPDATE ac_saldoslayout SET saldoPOSICION = 0.1 + 0.2, SaldoArticulo = 3.6000000000000005 "
       "WHERE IdPosicion = 'B01'",
       "beyond 4 decimals",
       "ALTER TABLE ac_saldoslayout ALTER COLUMN saldoPOSICION TYPE NUMERIC; UPDATE "
       "ac_saldoslayout SET saldoPOSICION = 24.00005 WHERE IdPosicion = 'B01'"},
      {"UPDATE V_MV_STOCK_QUARNEL SET CANTIDAD = 3 WHERE IDPOSICION = 'B01'",
       "does not sum to zero"},
      {"UPDATE V_MV_STOCK_QUARNEL SET USUARIO = 'otro' WHERE IDPOSICION = 'B01'", "2 workstations"},
      // A balance below zero that its movements do not explain.
      {"UPDATE ac_saldoslayout SET saldoPOSICION = -1, SaldoArticulo = -12 WHERE IdPosicion = "
       "'A01'",
       "movements give"},
  };
  ASSERT_TRUE(fx->Exec("BEGIN")) << fx->error();
  for (const Caso& c : casos) {
    const char* corrupcion = fx->onServer() && c.enServidor ? c.enServidor : c.corrupcion;
    ASSERT_TRUE(fx->Exec("SAVEPOINT caso"));
    ASSERT_TRUE(fx->Exec(corrupcion)) << fx->error();
    const auto r = Check();
    EXPECT_TRUE(r.faults.join("\n").contains(c.falta)) << corrupcion << "\n"
                                                       << r.Summary() << "\n"
                                                       << r.faults.join("\n");
    ASSERT_TRUE(fx->Exec("ROLLBACK TO caso; RELEASE caso"));
  }
  ASSERT_TRUE(fx->Exec("COMMIT")) << fx->error();
  // Stock taken from where there is none: a debt, which its movements explain.
  ASSERT_TRUE(Move("00000002", "B01", "UN", "-30"));
  ASSERT_TRUE(Move("00000002", "C01", "UN", "30"));
  ASSERT_EQ(
      fx->Scalar("SELECT saldoPOSICION FROM ac_saldoslayout WHERE IdPosicion = 'B01'").toDouble(),
      -6);
  EXPECT_TRUE(Check().Ok()) << Check().faults.join("\n");
}

// A file made by the build before schema versions: its triggers kept new balances in the
// movement's unit and its quantities in binary fractions. The server's upgrade is tested with the
// program's connection in pg/programa_pg_test.cpp.
struct Actualizacion : ::testing::Test {
  testutil::TempHome home;
  QString path;

  void SetUp() override {
    if (tf_test::kEnServidor) GTEST_SKIP() << "a file made by an earlier build: the file engine's";
    ado::SetDataRoot(home.path());
    path = dbschema::DatabasePath(home.path(), "local", "VIEJA");
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ado::RegisterSqlServerFunctions(db);
    QFile f(QStringLiteral(TF_SOURCE_DIR "/tests/fixtures/esquema_v0.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_EQ(sqlite3_exec(db, f.readAll().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kAlmacen, nullptr, nullptr, nullptr), SQLITE_OK);
    const char* const moves =
        "INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,IDUNIDADBASE,"
        "CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,USUARIO) VALUES "
        "('2026-12-01','INI','0001','00000000','X','1001','CJ',10,'L1','   1','A01','op'),"
        "('2026-12-02','TRP','0001','00000001','X','1001','CJ',-5,'L1','   1','A01','op'),"
        "('2026-12-02','TRP','0001','00000001','X','1001','CJ',5,'L1','   1','B01','op'),"
        "('2026-12-03','INI','0001','00000000','X','1001','UN',0.9,'L2','   1','B01','op'),"
        "('2026-12-03','TRP','0001','00000002','X','1001','UN',-0.3,'L2','   1','B01','op'),"
        "('2026-12-03','TRP','0001','00000002','X','1001','UN',0.3,'L2','   1','C01','op'),"
        "('2026-12-03','TRP','0001','00000003','X','1001','UN',-0.3,'L2','   1','B01','op'),"
        "('2026-12-03','TRP','0001','00000003','X','1001','UN',0.3,'L2','   1','C01','op'),"
        "('2026-12-03','TRP','0001','00000004','X','1001','UN',-0.3,'L2','   1','B01','op'),"
        "('2026-12-03','TRP','0001','00000004','X','1001','UN',0.3,'L2','   1','C01','op');";
    ASSERT_EQ(sqlite3_exec(db, moves, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  void TearDown() override {
    ado::SetOpenHook({});
    ado::SetDataRoot(QString());
  }
};

TEST_F(Actualizacion, OpeningAnOlderFileBringsItsLedgerUpToDate) {
  ado::SetOpenHook([](const ado::OpenedDatabase& opened, QString* error) {
    int code = 0;
    return dbschema::UpgradeDatabase(opened.file, error, &code) ? SQLITE_OK : code;
  });
  auto cnn = std::make_shared<ado::Connection>();
  cnn->Open("PROVIDER=SQLOLEDB;Server=local;Database=VIEJA;");
  auto scalar = [&](const char* sql) {
    auto rs = cnn->Execute(QString::fromLatin1(sql));
    return rs->Fields(0).Value().ToString();
  };
  EXPECT_EQ(scalar("PRAGMA user_version"), QString::number(dbschema::kSchemaVersion));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL"), "10");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ac_saldoslayout"), "4");
  // The 5 boxes the old trigger kept as "5 CJ" in the unit position are 60 units now.
  EXPECT_EQ(scalar("SELECT TRIM(idunidadposicion) || ' ' || saldoPOSICION FROM ac_saldoslayout "
                   "WHERE IdPosicion = 'B01' AND NroLote = 'L1'"),
            "UN 60");
  // The drift of 0.9 - 3 x 0.3 is gone.
  EXPECT_EQ(scalar("SELECT saldoPOSICION FROM ac_saldoslayout WHERE IdPosicion = 'B01' AND "
                   "NroLote = 'L2'"),
            "0");
  // New movements follow the new triggers.
  cnn->Execute(
      "INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,IDUNIDADBASE,"
      "CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,USUARIO) VALUES "
      "('2026-12-04','TRP','0001','00000005','X','1001','CJ',-1,'L1','   1','A01','op'),"
      "('2026-12-04','TRP','0001','00000005','X','1001','CJ',1,'L1','   1','B01','op')");
  EXPECT_EQ(scalar("SELECT saldoPOSICION FROM ac_saldoslayout WHERE IdPosicion = 'B01' AND "
                   "NroLote = 'L1'"),
            "72");
  const auto r = dbschema::CheckLedger(*cnn);
  EXPECT_TRUE(r.Ok()) << r.faults.join("\n");
  cnn->Close();
  // Opened again, an up-to-date file is left alone.
  cnn->Open("PROVIDER=SQLOLEDB;Server=local;Database=VIEJA;");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL"), "12");
}

TEST_F(Actualizacion, AFailedUpgradeChangesNothingAndTheOpenSaysWhy) {
  // Another workstation holds the write lock for longer than the command timeout.
  sqlite3* otra = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &otra), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(otra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  ado::SetOpenHook([](const ado::OpenedDatabase& opened, QString* error) {
    int code = 0;
    return dbschema::UpgradeDatabase(opened.file, error, &code) ? SQLITE_OK : code;
  });
  auto cnn = std::make_shared<ado::Connection>();
  cnn->CommandTimeout(1);
  EXPECT_ANY_THROW(cnn->Open("PROVIDER=SQLOLEDB;Server=local;Database=VIEJA;"));
  ASSERT_GE(cnn->Errors().Count(), 1);
  EXPECT_EQ(cnn->Errors().Item(0).NativeError, 1222);
  sqlite3_exec(otra, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(otra, "PRAGMA user_version", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 0);
  sqlite3_finalize(st);
  sqlite3_close(otra);
}

}  // namespace

namespace {

// The query plan SQLite picks for a statement the program writes, after translation; with
// `bound`, in the form the connection runs it, its literals as parameters.
QString Plan(sqlite3* db, const QString& sqlServerText, bool bound = false) {
  ado::StatementCache cache;
  const QString sentencia = bound ? cache.Plan(sqlServerText).statements.front().shape->sql
                                  : ado::TranslateBatch(sqlServerText).front();
  QString plan;
  sqlite3_stmt* st = nullptr;
  const QByteArray sql = ("EXPLAIN QUERY PLAN " + sentencia).toUtf8();
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
    return QString::fromUtf8(sqlite3_errmsg(db));
  while (sqlite3_step(st) == SQLITE_ROW)
    plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + '\n';
  sqlite3_finalize(st);
  return plan;
}

// The server's plan for a statement in its own text, sequential scans off (a table this small
// would otherwise be scanned).
QString PlanServidor(PGconn* cnn, const char* sql) {
  QString out;
  PQclear(PQexec(cnn, "SET enable_seqscan = off"));
  std::unique_ptr<PGresult, decltype(&PQclear)> r(
      PQexec(cnn, (QByteArray("EXPLAIN ") + sql).constData()), &PQclear);
  for (int i = 0; i < PQntuples(r.get()); ++i)
    out += QString::fromUtf8(PQgetvalue(r.get(), i, 0)) + '\n';
  PQclear(PQexec(cnn, "RESET enable_seqscan"));
  return out.isEmpty() ? QString::fromUtf8(PQerrorMessage(cnn)) : out;
}

// The reads that a save holds the write lock for do not grow with the history: the next number
// and the balances under a position prefix come from indexes, never from a scan or a sort. Each
// engine is asked for its own plan.
TEST_F(Libro, TheNextNumberAndAPositionPrefixAreReadFromIndexes) {
  const char* const prefijo =
      "SELECT * from ac_saldoslayout where  iddeposito='   1' and idposicion >= 'A01' and "
      "idposicion < 'A01\xEF\xBF\xBF'";
  if (fx->onServer()) {
    const QString numero = PlanServidor(
        fx->pg(),
        "SELECT CAST(NUMERO AS INTEGER) AS NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC='TRP' "
        "ORDER BY CAST(NUMERO AS INTEGER) DESC LIMIT 1");
    EXPECT_TRUE(numero.contains("Index Scan Backward using ix_v_mv_stock_quarnel_numero"))
        << numero;
    EXPECT_FALSE(numero.contains("Sort")) << numero;
    const QString p = PlanServidor(fx->pg(), prefijo);
    EXPECT_TRUE(
        p.contains("Index Cond: ((iddeposito = '   1'::bpchar) AND (idposicion >= "
                   "'A01'::bpchar) AND (idposicion < "))
        << p;
    // Only TRP numbers are read as integers: another document's number need not be one. (The
    // file engine's CAST never fails, so there a TRP number that is no integer goes in too.)
    EXPECT_TRUE(Move("APERTURA", "C01", "PQ", "1", "L1", "INI")) << fx->error();
    EXPECT_FALSE(Move("0000000A", "C01", "PQ", "1", "L1", "TRP"));
    EXPECT_TRUE(fx->error().contains("invalid input syntax for type integer")) << fx->error();
  } else {
    const QString numero =
        Plan(fx->handle(),
             "SELECT TOP 1 CONVERT(INT,NUMERO) AS NUMERO FROM V_MV_STOCK_QUARNEL "
             "WHERE TC='TRP' ORDER BY CONVERT(INT,NUMERO) DESC");
    EXPECT_TRUE(numero.contains("IX_V_MV_STOCK_QUARNEL_numero")) << numero;
    EXPECT_FALSE(numero.contains("TEMP B-TREE")) << numero;
    const QString p =
        Plan(fx->handle(), QString::fromUtf8(prefijo) + " and idposicion like 'A01%'");
    EXPECT_TRUE(p.contains("IdPosicion>? AND IdPosicion<?")) << p;
  }
  // The range holds the prefix and nothing else, in either letter case.
  for (const char* pos : {"A01", "a013", "A0191", "A02", "A0", "B01"})
    ASSERT_TRUE(fx->Exec(QString("INSERT INTO ac_saldoslayout VALUES ('   1','%1','1001',NULL,"
                                 "'UN',1,'UN',1)")
                             .arg(pos)))
        << fx->error();
  QStringList dentro;
  for (const char* pos : {"A01", "a013", "A0191", "A02", "A0", "B01"})
    if (Num(fx->Scalar(QString("SELECT COUNT(*) FROM ac_saldoslayout WHERE IdPosicion = '%1' "
                               "AND IdPosicion >= 'A01' AND IdPosicion < 'A01\xEF\xBF\xBF'")
                           .arg(pos))) == "1")
      dentro << pos;
  EXPECT_EQ(dentro.join(','), "A01,a013,A0191");
}

// The connection binds the literals of these reads as parameters: the plans stay the same.
TEST_F(Libro, TheIndexedReadsKeepTheirPlansWithTheirLiteralsBound) {
  if (fx->onServer()) GTEST_SKIP() << "the statement cache and its bound plans are the file's";
  for (const char* read :
       {"SELECT TOP 1 CONVERT(INT,NUMERO) AS NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC='TRP' "
        "ORDER BY CONVERT(INT,NUMERO) DESC",
        "SELECT * from ac_saldoslayout where  iddeposito='   1' and idposicion >= 'A01' and "
        "idposicion < 'A01\xEF\xBF\xBF' and idposicion like 'A01%'"}) {
    const QString bound = Plan(fx->handle(), QString::fromUtf8(read), true);
    EXPECT_EQ(bound, Plan(fx->handle(), QString::fromUtf8(read))) << read;
    EXPECT_FALSE(bound.contains("SCAN")) << bound;
  }
}

}  // namespace
