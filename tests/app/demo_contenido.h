/*
 * Builds each demo size at most once per program and keeps it in a static map. The parameterised
 * DemoContent test then opens the built main database read-only and runs rule queries that each
 * count rows breaking a rule; every count must be 0. It then checks that stored codes come back
 * unchanged from the code formatting, that the report's counts fall in the range for the size, and
 * that they match the tables. The program that includes this header chooses which sizes are
 * instantiated.
 */
#pragma once
// The demo's inner consistency, checked on the files themselves: the test DemoContent, which a
// program instantiates for the sizes it builds (the small demo in demo_test.cpp, the large one
// in its own program, grande/), and the demo each size is built into once per program. Included
// by one source of a program.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>
#include <map>
#include <memory>

#include "demo/demo.h"
#include "platform/ado/translator.h"
#include "platform/maker/funciones.h"
#include "testutil.h"

namespace demo_prueba {

using dbschema::DemoSize;

// A demo built once per size for the tests that only read it.
struct Built {
  // The temporary home that holds the built files; it lives as long as the map entry, that is,
  // until the program ends.
  testutil::TempHome home;
  dbschema::DemoReport report;
  QString error;
  bool ok = false;
};

// Builds a size on its first request only. A failed build is cached too, so every later test of
// that size sees the same ok and error without rebuilding.
inline Built& Demo(DemoSize size) {
  static std::map<DemoSize, std::unique_ptr<Built>> built;
  auto& b = built[size];
  if (!b) {
    b = std::make_unique<Built>();
    b->ok = dbschema::CreateDemo(b->home.path(), {size, false}, &b->report, &b->error);
  }
  return *b;
}

// Each query counts rows that break a rule the program relies on; then the size promised.
class DemoContent : public ::testing::TestWithParam<DemoSize> {};

TEST_P(DemoContent, RowsAreConsistent) {
  Built& b = Demo(GetParam());
  ASSERT_TRUE(b.ok) << b.error;
  sqlite3* db = nullptr;
  ASSERT_EQ(
      sqlite3_open_v2(b.report.mainPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
      SQLITE_OK);
  // Closes the database on every exit, including the early return of a failed ASSERT.
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, &sqlite3_close);
  // Registered before any query, so the functions the translator supplies are available to the
  // views and queries below.
  ado::RegisterSqlServerFunctions(db);
  // Returns the first column of the first row; a prepare error also records a failure, and both
  // that and an empty result give -1, which never equals an expected 0.
  auto scalar = [&](const QString& sql) -> long long {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
      return -1;
    }
    long long v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
  };
  // The width of one position level from LAYOUT_NIVELn. A row that is missing gives -1, while a
  // NULL or non-numeric value casts to 0.
  auto width = [&](int n) {
    return scalar(QStringLiteral("SELECT CAST(VALOR AS INTEGER) FROM TA_CONFIGURACION WHERE "
                                 "CLAVE = 'LAYOUT_NIVEL%1'")
                      .arg(n));
  };
  // Level ends are running sums: widths 2, 2 and 3 give ends 2, 4 and 7, so a code of length 7 is
  // a last-level position.
  const long long e1 = width(1), e2 = e1 + width(2), e3 = e2 + width(3);
  ASSERT_GT(width(1), 0);
  // A fourth level must read 0, so positions have exactly three levels.
  ASSERT_EQ(width(4), 0);
  const QString ends = QStringLiteral("(%1, %2, %3)").arg(e1).arg(e2).arg(e3);

  // Joins match under the columns' own collation; the extra COLLATE BINARY comparison makes a row
  // that matches only in another letter case count as broken. For the parent rule with ends 2, 4
  // and 7, a code of length 7 needs its first 4 characters as a position, and a code of length 4
  // needs its first 2.
  const std::pair<const char*, QString> rules[] = {
      {"a position code's length is not a level end, or it carries blanks",
       "SELECT COUNT(*) FROM MA_POSICIONES WHERE LENGTH(IdPosicion) NOT IN " + ends +
           " OR IdPosicion <> TRIM(IdPosicion) COLLATE BINARY"},
      {"stock-taking positions are exactly the last level",
       QStringLiteral("SELECT COUNT(*) FROM MA_POSICIONES WHERE (TITULO = 0) <> "
                      "(LENGTH(IdPosicion) = %1)")
           .arg(e3)},
      {"a position whose upper level is missing (the tree would hang it elsewhere)",
       QStringLiteral("SELECT COUNT(*) FROM MA_POSICIONES c WHERE LENGTH(c.IdPosicion) > %1 AND "
                      "NOT EXISTS (SELECT 1 FROM MA_POSICIONES p WHERE p.IdDeposito = "
                      "c.IdDeposito AND p.IdPosicion = SUBSTR(c.IdPosicion, 1, CASE "
                      "LENGTH(c.IdPosicion) WHEN %3 THEN %2 ELSE %1 END) AND p.IdPosicion = "
                      "SUBSTR(c.IdPosicion, 1, CASE LENGTH(c.IdPosicion) WHEN %3 THEN %2 ELSE %1 "
                      "END) COLLATE BINARY)")
           .arg(e1)
           .arg(e2)
           .arg(e3)},
      {"a stock-taking position without unit or capacity",
       "SELECT COUNT(*) FROM MA_POSICIONES WHERE TITULO = 0 AND (IdUnidad IS NULL OR "
       "CAPACIDAD IS NULL OR CAPACIDAD <= 0)"},
      {"a balance outside an existing stock-taking position, or in another unit",
       "SELECT COUNT(*) FROM ac_saldoslayout s LEFT JOIN MA_POSICIONES p ON p.IdDeposito = "
       "s.IdDeposito AND p.IdPosicion = s.IdPosicion WHERE p.IdPosicion IS NULL OR "
       "p.IdPosicion <> s.IdPosicion COLLATE BINARY OR p.IdDeposito <> s.IdDeposito COLLATE "
       "BINARY OR p.TITULO <> 0 OR p.IdUnidad <> s.idunidadposicion COLLATE BINARY"},
      {"a balance of an unknown article, or not in its base unit",
       "SELECT COUNT(*) FROM ac_saldoslayout s LEFT JOIN V_MA_ARTICULOS a ON a.IdArticulo = "
       "s.IdArticulo WHERE a.IdArticulo IS NULL OR a.IdArticulo <> s.IdArticulo COLLATE "
       "BINARY OR a.IdUnidad <> s.idunidadArticulo COLLATE BINARY"},
      {"a balance whose two quantities disagree with the article's equivalence",
       "SELECT COUNT(*) FROM ac_saldoslayout s LEFT JOIN S_TA_EQUIV e ON e.IdArticulo = "
       "s.IdArticulo AND e.IDUNIDAD = s.idunidadposicion AND e.IDUNIDAD_EQUIV = "
       "s.idunidadArticulo WHERE s.saldoPOSICION <= 0 OR e.Coeficiente IS NULL OR "
       "ABS(s.saldoPOSICION * e.Coeficiente - s.SaldoArticulo) > 0.0001"},
      {"a position holding more than its capacity",
       "SELECT COUNT(*) FROM (SELECT p.CAPACIDAD, SUM(s.saldoPOSICION) AS t FROM ac_saldoslayout "
       "s JOIN MA_POSICIONES p ON p.IdDeposito = s.IdDeposito AND p.IdPosicion = s.IdPosicion "
       "GROUP BY s.IdDeposito, s.IdPosicion) WHERE t > CAPACIDAD"},
      {"a lot on an article without lots, or none on one with lots",
       "SELECT COUNT(*) FROM ac_saldoslayout s JOIN V_MA_ARTICULOS a ON a.IdArticulo = "
       "s.IdArticulo WHERE (a.UsaLote = 1) <> (s.NroLote IS NOT NULL)"},
      {"an article without its base unit paired with itself",
       "SELECT COUNT(*) FROM V_MA_ARTICULOS a WHERE NOT EXISTS (SELECT 1 FROM S_TA_EQUIV e "
       "WHERE e.IdArticulo = a.IdArticulo AND e.IDUNIDAD = a.IdUnidad AND e.IDUNIDAD_EQUIV = "
       "a.IdUnidad AND e.Coeficiente = 1)"},
      {"a reservation naming an unknown article, family or type",
       "SELECT COUNT(*) FROM MA_POSICIONES p WHERE (p.IdArticulo IS NOT NULL AND NOT EXISTS "
       "(SELECT 1 FROM V_MA_ARTICULOS a WHERE a.IdArticulo = p.IdArticulo AND a.IdArticulo = "
       "p.IdArticulo COLLATE BINARY)) OR "
       "(p.IdFamilia IS NOT NULL AND NOT EXISTS (SELECT 1 FROM V_TA_FAMILIAS f WHERE "
       "f.IdFamilia = p.IdFamilia COLLATE BINARY)) OR (p.IdTipo IS NOT NULL AND NOT EXISTS "
       "(SELECT 1 FROM v_ta_tipoarticulo t WHERE t.IdTipo = p.IdTipo COLLATE BINARY))"},
      {"an article whose family or type is unknown (compared trimmed, as the proposal does)",
       "SELECT COUNT(*) FROM V_MA_ARTICULOS a WHERE NOT EXISTS (SELECT 1 FROM V_TA_FAMILIAS f "
       "WHERE f.IdFamilia = TRIM(a.IdFamilia) COLLATE BINARY) OR NOT EXISTS (SELECT 1 FROM "
       "v_ta_tipoarticulo t WHERE t.IdTipo = TRIM(a.IdTipo) COLLATE BINARY)"},
      {"a family whose parent (its first two characters) is missing",
       "SELECT COUNT(*) FROM V_TA_FAMILIAS f WHERE LENGTH(f.IdFamilia) NOT IN (2, 4) OR "
       "(LENGTH(f.IdFamilia) = 4 AND NOT EXISTS (SELECT 1 FROM V_TA_FAMILIAS p WHERE "
       "p.IdFamilia = SUBSTR(f.IdFamilia, 1, 2)))"},
      {"a warehouse or user outside the business unit",
       "SELECT (SELECT COUNT(*) FROM V_TA_DEPOSITO WHERE UnidadNegocio NOT IN (SELECT codigo "
       "FROM V_TA_UnidadNegocio)) + (SELECT COUNT(*) FROM TA_USUARIOS WHERE UNegocio NOT IN "
       "(SELECT codigo FROM V_TA_UnidadNegocio))"},
  };
  // Each rule is checked on its own, so every broken rule is reported with its description.
  for (const auto& [what, sql] : rules) EXPECT_EQ(scalar(sql), 0) << what;

  // Codes are stored as the code formatting gives them.
  const maker::Funciones fn;
  // Each code is paired with the width it is formatted to: 25 for articles and 4 for warehouses,
  // stock reasons and units.
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT IdArticulo, 25 FROM V_MA_ARTICULOS UNION ALL SELECT "
                               "IdDeposito, 4 FROM V_TA_DEPOSITO UNION ALL SELECT "
                               "IdMotivoStock, 4 FROM V_TA_MotivoStock UNION ALL SELECT "
                               "IdUnidad, 4 FROM V_MA_ARTICULOS",
                               -1, &st, nullptr),
            SQLITE_OK);
  int badCodes = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const QString code =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Every mismatch is counted, but only the first four are reported; any single one fails the
    // test.
    if (fn.FormatearCodigo(code, sqlite3_column_int(st, 1)) != code && ++badCodes < 5)
      ADD_FAILURE() << "code not as formatted: '" << code << "'";
  }
  sqlite3_finalize(st);

  // The size promised.
  const bool large = GetParam() == DemoSize::Large;
  const auto between = [](long long v, long long lo, long long hi) { return v >= lo && v <= hi; };
  EXPECT_TRUE(between(b.report.positions, large ? 45000 : 120, large ? 55000 : 180));
  EXPECT_TRUE(between(b.report.articles, large ? 19000 : 45, large ? 21000 : 55));
  EXPECT_TRUE(between(b.report.balances, large ? 190000 : 50, large ? 210000 : 200));
  // The report must count exactly the rows that were stored.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM MA_POSICIONES"), b.report.positions);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ac_saldoslayout"), b.report.balances);
  // Some of every kind the proposal distinguishes: reserved by article, family and type, free.
  for (const char* column : {"IdArticulo", "IdFamilia", "IdTipo"})
    EXPECT_GT(
        scalar(
            QStringLiteral("SELECT COUNT(*) FROM MA_POSICIONES WHERE %1 IS NOT NULL").arg(column)),
        0)
        << column;
  // At least one stock-taking position is fully free, with no article, family, type or IdRubro
  // reservation.
  EXPECT_GT(scalar("SELECT COUNT(*) FROM MA_POSICIONES WHERE TITULO = 0 AND IdArticulo IS NULL "
                   "AND IdFamilia IS NULL AND IdTipo IS NULL AND IdRubro IS NULL"),
            0);
  // More than one warehouse.
  EXPECT_GT(scalar("SELECT COUNT(*) FROM V_TA_DEPOSITO"), 1);
}

}  // namespace demo_prueba
