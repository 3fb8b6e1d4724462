// The index of the next document number on a file made by an earlier build: the upgrade builds
// it again on the expression the number query orders by, so the query is still answered from it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>

#include "db/ledger.h"
#include "db/schema.h"
#include "platform/ado/sqlfunctions.h"
#include "platform/ado/translator.h"

namespace {

// Column `col` of every row, one row a line.
QString Rows(sqlite3* db, const QString& sql, int col = 0) {
  sqlite3_stmt* st = nullptr;
  QString out;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW)
      out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col))) + '\n';
  }
  sqlite3_finalize(st);
  return out.trimmed();
}

TEST(NumeroIndice, TheUpgradeIndexesTheNumberAsTheQueryConvertsIt) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  ado::RegisterSqlServerFunctions(db);
  QString error;
  ASSERT_TRUE(dbschema::ApplySchema(db, &error)) << error.toStdString();
  // The index as version 5 built it.
  ASSERT_EQ(sqlite3_exec(db,
                         "DROP INDEX IX_V_MV_STOCK_QUARNEL_numero;"
                         "CREATE INDEX IX_V_MV_STOCK_QUARNEL_numero ON V_MV_STOCK_QUARNEL "
                         "(TC, CAST(NUMERO AS INTEGER) COLLATE SQLSERVER);"
                         "PRAGMA user_version = 5;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  int code = 0;
  ASSERT_TRUE(dbschema::UpgradeDatabase(db, &error, &code)) << error.toStdString();
  const QString query = ado::TranslateStatement(
      QStringLiteral("SELECT TOP 1 CONVERT(INT,NUMERO) AS NUMERO FROM V_MV_STOCK_QUARNEL "
                     "WHERE TC='TRP' ORDER BY CONVERT(INT,NUMERO) DESC"));
  const QString plan = Rows(db, "EXPLAIN QUERY PLAN " + query, 3);
  EXPECT_TRUE(plan.contains(u"IX_V_MV_STOCK_QUARNEL_numero")) << plan.toStdString();
  EXPECT_FALSE(plan.contains(u"TEMP B-TREE")) << plan.toStdString();
  sqlite3_close(db);
}

}  // namespace
