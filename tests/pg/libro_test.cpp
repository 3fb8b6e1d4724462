// The stock ledger on a PostgreSQL server: the same balances as on the embedded database, from
// the same movements, and the checker of its invariants.

#include <gtest/gtest.h>

#include "base_pg.h"

namespace {

// A warehouse with a position in boxes (CJ), one in units (UN, room for 100) and one in packs
// (PQ); article 1001 counts in units, a box holds 12 and a pack 6.
const char* const kAlmacen =
    "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, IdUnidad) VALUES ('1001', 'Tomate', "
    "'UN');"
    "INSERT INTO S_TA_EQUIV VALUES ('1001', 'CJ', 'UN', 12);"
    "INSERT INTO S_TA_EQUIV VALUES ('1001', 'PQ', 'UN', 6);"
    "INSERT INTO S_TA_EQUIV VALUES ('1001', 'CJ', 'PQ', 2);"
    "INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion, IdUnidad, HABILITADO, CAPACIDAD, TITULO) "
    "VALUES ('   1', 'A01', 'CJ', 1, 0, 0), ('   1', 'B01', 'UN', 1, 100, 0), "
    "('   1', 'C01', 'PQ', 1, 0, 0);";

struct LibroPg : pgtest::BasePg {
  void SetUp() override {
    BasePg::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exec(kAlmacen)) << error();
  }

  bool Move(const QString& numero, const QString& pos, const QString& unit, const QString& qty,
            const QString& lot = "L1", const QString& tc = "TRP",
            const QString& user = "operador") {
    return Exec(QString("INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,"
                        "IDARTICULO,IDUNIDADBASE,CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,"
                        "USUARIO) VALUES ('2026-12-12','%6','0001','%1','X','1001','%2',%3,"
                        "'%4','   1','%5','%7')")
                    .arg(numero, unit, qty, lot, pos, tc, user));
  }
  // Both columns of a balance with its position unit: "UN 120 / 120".
  QString Balance(const QString& pos, const QString& lot = "L1") {
    return Scalar(QString("SELECT TRIM(idunidadposicion) || ' ' || TRIM_SCALE(saldoPOSICION) || "
                          "' / ' || TRIM_SCALE(SaldoArticulo) FROM ac_saldoslayout WHERE "
                          "IdPosicion='%1' AND COALESCE(NroLote,'')='%2'")
                      .arg(pos, lot));
  }
  dbschema::LedgerReport Check() { return dbschema::pg::CheckLedger(cnn.get()); }
};

TEST_F(LibroPg, ANewBalanceIsKeptInItsPositionsUnit) {
  ASSERT_TRUE(Move("00000000", "A01", "CJ", "10", "L1", "INI")) << error();
  EXPECT_EQ(Balance("A01"), "CJ 10 / 120");
  ASSERT_TRUE(Move("00000001", "A01", "CJ", "-5"));
  ASSERT_TRUE(Move("00000001", "B01", "CJ", "5"));
  EXPECT_EQ(Balance("B01"), "UN 60 / 60");
  ASSERT_TRUE(Move("00000002", "A01", "CJ", "-5"));
  ASSERT_TRUE(Move("00000002", "B01", "CJ", "5"));
  EXPECT_EQ(Balance("B01"), "UN 120 / 120");
  EXPECT_EQ(Balance("A01"), "CJ 0 / 0");
  ASSERT_TRUE(Move("00000003", "B01", "UN", "-7"));
  ASSERT_TRUE(Move("00000003", "A01", "UN", "7"));
  EXPECT_EQ(Balance("A01"), "CJ 0.5833 / 6.9996");
  ASSERT_TRUE(Move("00000004", "B01", "UN", "-9"));
  ASSERT_TRUE(Move("00000004", "C01", "UN", "9"));
  EXPECT_EQ(Balance("C01"), "PQ 1.5 / 9");
  // An article whose unit has no equivalence with the position's: kept in the movement's unit.
  ASSERT_TRUE(Exec("INSERT INTO V_MA_ARTICULOS (IdArticulo, IdUnidad) VALUES ('2002', 'KG')"));
  ASSERT_TRUE(
      Exec("INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,"
           "IDUNIDADBASE,CANTIDAD,IDDEPOSITO,IDPOSICION) VALUES ('2026-12-12','INI',"
           "'0001','00000000','X','2002','KG',2.5,'   1','B01')"))
      << error();
  EXPECT_EQ(Scalar("SELECT TRIM(idunidadposicion) || ' ' || TRIM_SCALE(saldoPOSICION) FROM "
                   "ac_saldoslayout WHERE IdArticulo='2002'"),
            "KG 2.5");
  const auto r = Check();
  EXPECT_TRUE(r.Ok()) << r.faults.join("\n").toStdString();
  EXPECT_EQ(r.balances, 4);
  EXPECT_EQ(r.documents, 4);
}

TEST_F(LibroPg, QuantitiesAndBalancesAreExactToFourDecimals) {
  ASSERT_TRUE(Move("00000000", "B01", "UN", "0.9", "L2", "INI")) << error();
  for (const char* n : {"00000001", "00000002", "00000003"}) {
    ASSERT_TRUE(Move(n, "B01", "UN", "-0.3", "L2"));
    ASSERT_TRUE(Move(n, "A01", "UN", "0.3", "L2"));
  }
  EXPECT_EQ(Scalar("SELECT saldoPOSICION = 0 AND SaldoArticulo = 0 FROM ac_saldoslayout "
                   "WHERE IdPosicion='B01'"),
            "t");
  EXPECT_EQ(Balance("A01", "L2"), "CJ 0.075 / 0.9");
  ASSERT_TRUE(Move("00000000", "B01", "UN", "1.23456", "L3", "INI"));
  EXPECT_EQ(Scalar("SELECT TRIM_SCALE(CANTIDAD) FROM V_MV_STOCK_QUARNEL WHERE NROLOTE='L3'"),
            "1.2346");
  EXPECT_EQ(Balance("B01", "L3"), "UN 1.2346 / 1.2346");
  const auto r = Check();
  EXPECT_TRUE(r.Ok()) << r.faults.join("\n").toStdString();
}

// Stock taken from where there is none is kept as a debt, as on the embedded database: whatever
// writes the movement, the balance follows it below zero and the checker finds the ledger sound.
TEST_F(LibroPg, ABalanceMayGoBelowZeroAsItsMovementsSay) {
  ASSERT_TRUE(Move("00000000", "A01", "CJ", "2", "L1", "INI")) << error();
  ASSERT_TRUE(Move("00000000", "B01", "UN", "5", "L1", "INI")) << error();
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
    EXPECT_TRUE(Exec(c.sql)) << c.que << ": " << error();
    EXPECT_EQ(Scalar("SELECT STRING_AGG(TRIM(IdPosicion) || ' ' || TRIM_SCALE(saldoPOSICION), "
                     "', ' ORDER BY IdPosicion) FROM ac_saldoslayout"),
              c.saldos)
        << c.que;
    const auto r = Check();
    EXPECT_TRUE(r.Ok()) << c.que << "\n" << r.faults.join("\n").toStdString();
  }
}

TEST_F(LibroPg, TheCheckerNamesEveryKindOfFault) {
  ASSERT_TRUE(Move("00000000", "A01", "CJ", "10", "L1", "INI")) << error();
  ASSERT_TRUE(Move("00000001", "A01", "CJ", "-2"));
  ASSERT_TRUE(Move("00000001", "B01", "CJ", "2"));
  ASSERT_TRUE(Check().Ok()) << Check().faults.join("\n").toStdString();
  struct Caso {
    const char* corrupcion;
    const char* falta;
  };
  // What the server refuses (a second balance of a key, more than 4 decimals) is let through by
  // dropping its guard inside the case's savepoint.
  const Caso casos[] = {
      {"UPDATE ac_saldoslayout SET saldoPOSICION = 9 WHERE IdPosicion = 'A01'", "movements give"},
      {"UPDATE ac_saldoslayout SET SaldoArticulo = 1 WHERE IdPosicion = 'B01'", "SaldoArticulo"},
      {"DELETE FROM ac_saldoslayout WHERE IdPosicion = 'B01'", "without balance"},
      {"DROP INDEX UX_ac_saldoslayout_saldo; INSERT INTO ac_saldoslayout SELECT * FROM "
       "ac_saldoslayout WHERE IdPosicion = 'B01'",
       "kept twice"},
      {"ALTER TABLE ac_saldoslayout ALTER COLUMN saldoPOSICION TYPE NUMERIC; UPDATE "
       "ac_saldoslayout SET saldoPOSICION = 24.00005 WHERE IdPosicion = 'B01'",
       "beyond 4 decimals"},
      {"UPDATE V_MV_STOCK_QUARNEL SET CANTIDAD = 3 WHERE IDPOSICION = 'B01'",
       "does not sum to zero"},
      {"UPDATE V_MV_STOCK_QUARNEL SET USUARIO = 'otro' WHERE IDPOSICION = 'B01'", "2 workstations"},
      // A balance below zero that its movements do not explain.
      {"UPDATE ac_saldoslayout SET saldoPOSICION = -1, SaldoArticulo = -12 WHERE IdPosicion = "
       "'A01'",
       "movements give"},
  };
  ASSERT_TRUE(Exec("BEGIN"));
  for (const Caso& c : casos) {
    ASSERT_TRUE(Exec("SAVEPOINT caso"));
    ASSERT_TRUE(Exec(c.corrupcion)) << error();
    const auto r = Check();
    EXPECT_TRUE(r.faults.join("\n").contains(c.falta)) << c.corrupcion << "\n"
                                                       << r.Summary().toStdString() << "\n"
                                                       << r.faults.join("\n").toStdString();
    ASSERT_TRUE(Exec("ROLLBACK TO caso; RELEASE caso"));
  }
  ASSERT_TRUE(Exec("COMMIT"));
}

// The reads a save holds its locks for do not grow with the history: the next number and the
// balances under a position prefix come from indexes, never from a scan or a sort.
TEST_F(LibroPg, TheNextNumberAndAPositionPrefixAreReadFromIndexes) {
  ASSERT_TRUE(Exec("SET enable_seqscan = off"));
  auto plan = [&](const char* sql) {
    QString out;
    std::unique_ptr<PGresult, decltype(&PQclear)> r(
        PQexec(cnn.get(), (QByteArray("EXPLAIN ") + sql).constData()), &PQclear);
    for (int i = 0; i < PQntuples(r.get()); ++i)
      out += QString::fromUtf8(PQgetvalue(r.get(), i, 0)) + '\n';
    return out.isEmpty() ? QString::fromUtf8(PQerrorMessage(cnn.get())) : out;
  };
  const QString numero = plan(
      "SELECT CAST(NUMERO AS INTEGER) AS NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC='TRP' "
      "ORDER BY CAST(NUMERO AS INTEGER) DESC LIMIT 1");
  EXPECT_TRUE(numero.contains("Index Scan Backward using ix_v_mv_stock_quarnel_numero"))
      << numero.toStdString();
  EXPECT_FALSE(numero.contains("Sort")) << numero.toStdString();
  // Only TRP numbers are read as integers: another document's number need not be one.
  EXPECT_TRUE(Move("APERTURA", "C01", "PQ", "1", "L1", "INI")) << error();
  EXPECT_FALSE(Move("0000000A", "C01", "PQ", "1", "L1", "TRP"));
  EXPECT_EQ(ultimo.estado, "22P02") << error();
  const char* const prefijo =
      "SELECT * FROM ac_saldoslayout WHERE iddeposito='   1' AND idposicion >= 'A01' AND "
      "idposicion < 'A01\xEF\xBF\xBF'";
  const QString p = plan(prefijo);
  EXPECT_TRUE(
      p.contains("Index Cond: ((iddeposito = '   1'::bpchar) AND (idposicion >= "
                 "'A01'::bpchar) AND (idposicion < "))
      << p.toStdString();
  // The range holds the prefix and nothing else, in either letter case.
  for (const char* pos : {"A01", "a013", "A0191", "A02", "A0", "B01"})
    ASSERT_TRUE(Exec(QString("INSERT INTO ac_saldoslayout VALUES ('   1','%1','1001',NULL,'UN',1,"
                             "'UN',1)")
                         .arg(pos)))
        << error();
  EXPECT_EQ(Scalar(QString("SELECT STRING_AGG(TRIM(IdPosicion), ',' ORDER BY IdPosicion) FROM "
                           "(%1) s")
                       .arg(prefijo)),
            "A01,a013,A0191");
}

}  // namespace
