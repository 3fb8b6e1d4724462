// SQL Server's comparison rules on SQLite: the SQLSERVER collation, LIKE, and the conversions
// behind CONVERT and CHARINDEX.

#include "platform/ado/sqlfunctions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/ado/translator.h"
#include "support/sqlite_prueba.h"

namespace {

using DbPtr = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

DbPtr OpenRegistered() {
  sqlite3* raw = nullptr;
  sqlite3_open(":memory:", &raw);
  ado::RegisterSqlServerFunctions(raw);
  return DbPtr(raw, &sqlite3_close);
}

// The single value of a statement with bound text parameters; nullopt for NULL, "ERROR: ..."
// when it fails.
std::optional<QString> Value(sqlite3* db, const char* sql, const QStringList& params = {}) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    return QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db));
  }
  std::vector<QByteArray> keep;
  for (int i = 0; i < params.size(); ++i) {
    keep.push_back(params[i].toUtf8());
    sqlite3_bind_text(st, i + 1, keep.back().constData(), -1, SQLITE_TRANSIENT);
  }
  std::optional<QString> out;
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
    out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    out = QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db));
  }
  sqlite3_finalize(st);
  return out;
}

using tf_test::Exec;

TEST(SqlServerCollation, EqualIgnoringCaseAndTrailingBlanksOnly) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const std::vector<Case> cases = {
      {"Ñandú", "ñANDÚ", 0}, {"ÁRBOL", "árbol", 0}, {"abc", "ABC   ", 0},
      {"", "   ", 0},        {"abc", " abc", 1},    {"Árbol", "Arbol", 1},  // accents count
      {"a", "Á", -1},        {"Á", "b", -1},        {"Z", "a", 1},
      {"ab", "abc", -1},     {"ñ", "o", -1},        {"P10", "p2", -1},
  };
  const DbPtr db = OpenRegistered();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(ado::CompareSqlServerText(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.sign);
    EXPECT_EQ(ado::CompareSqlServerText(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.sign);
    // The same through SQLite, where the ASCII-only fast path is also taken.
    EXPECT_EQ(Value(db.get(), "SELECT (?1 > ?2 COLLATE SQLSERVER) - (?1 < ?2 COLLATE SQLSERVER)",
                    {QString::fromUtf8(c.a), QString::fromUtf8(c.b)}),
              QString::number(c.sign));
  }
}

// The comparison on UTF-8 text takes shortcuts for Latin-1 text; it must order exactly as the
// full comparison does, for every kind of character the shortcuts meet or give up on.
TEST(SqlServerCollation, TheUtf8ShortcutsOrderExactlyAsTheFullComparison) {
  const QStringList piezas = {"a", "A", "z",  "Z",       "0", "9", " ", "-",  "á", "Á", "à", "é",
                              "É", "ñ", "Ñ",  "n",       "N", "ü", "ß", "ss", "µ", "ÿ", "æ", "Æ",
                              "ø", "ő", "日", "e\u0301", "¨", "ª", "º", "Ð",  "ð", "Þ", "ı", "İ"};
  std::mt19937 azar(20261212);
  auto texto = [&] {
    QString t;
    for (int n = int(azar() % 6); n > 0; --n) t += piezas[int(azar() % piezas.size())];
    return t;
  };
  for (int i = 0; i < 20000; ++i) {
    const QString a = texto(), b = (i % 3 == 0) ? a.toUpper() : texto();
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    const int rapida =
        ado::CompareSqlServerUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
    ASSERT_EQ(rapida, ado::CompareSqlServerText(a, b)) << (a + " vs " + b).toStdString();
  }
}

// Declared on a column, the collation governs =, unique keys and ORDER BY.
TEST(SqlServerCollation, GovernsColumnsKeysAndOrder) {
  const DbPtr db = OpenRegistered();
  ASSERT_TRUE(Exec(db.get(),
                   "CREATE TABLE u (nombre VARCHAR(20) COLLATE SQLSERVER PRIMARY KEY);"
                   "INSERT INTO u VALUES ('Núñez'), ('arce'), ('Zapata'), ('Álvarez'), ('beto');"));
  EXPECT_FALSE(Exec(db.get(), "INSERT INTO u VALUES ('NÚÑEZ  ')"));  // the same key
  EXPECT_EQ(Value(db.get(), "SELECT nombre FROM u WHERE nombre = 'NÚÑEZ '"), "Núñez");
  EXPECT_EQ(Value(db.get(),
                  "SELECT group_concat(nombre, ',') FROM (SELECT nombre FROM u ORDER BY "
                  "nombre)"),
            "Álvarez,arce,beto,Núñez,Zapata");
}

TEST(SqlServerLike, PatternsClassesEscapeAndCase) {
  struct Case {
    const char* value;
    const char* pattern;
    const char* escape;  // nullptr: no ESCAPE clause
    bool match;
  };
  const std::vector<Case> cases = {
      {"Transferencias.exe", "%TRANSFER%", nullptr, true},
      {"ÑANDÚ", "ñandú", nullptr, true},
      {"Árbol", "á%", nullptr, true},
      {"Arbol", "á%", nullptr, false},  // accents still count
      {"P12", "P_2", nullptr, true},
      {"P2", "P_2", nullptr, false},
      {"b7", "[a-c][0-9]", nullptr, true},
      {"d7", "[a-c]%", nullptr, false},
      {"D7", "[^a-c]7", nullptr, true},
      {"x", "[xyz]", nullptr, true},
      {"[x", "[x", nullptr, true},  // an unclosed [ is itself
      {"50%", "50!%", "!", true},
      {"500", "50!%", "!", false},
      {"a_b", "a!_b", "!", true},
      {"axb", "a!_b", "!", false},
      {"abc   ", "abc", nullptr, true},  // trailing blanks of the value are ignored...
      {"abc", "abc ", nullptr, false},   // ...those of the pattern are not
      {"abc ", "abc ", nullptr, true},
      {"", "%", nullptr, true},
      {"abcabd", "%ab_", nullptr, true},
      {"aXbXc", "a%b%c", nullptr, true},
      {"aXbX", "a%b%c", nullptr, false},
  };
  const DbPtr db = OpenRegistered();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " LIKE " + c.pattern);
    const QString value = QString::fromUtf8(c.value);
    const QString pattern = QString::fromUtf8(c.pattern);
    const QChar escape = c.escape ? QChar(QLatin1Char(c.escape[0])) : QChar();
    EXPECT_EQ(ado::LikeSqlServer(value, pattern, escape), c.match);
    const std::optional<QString> viaSql =
        c.escape ? Value(db.get(), "SELECT ?1 LIKE ?2 ESCAPE ?3",
                         {value, pattern, QString::fromUtf8(c.escape)})
                 : Value(db.get(), "SELECT ?1 LIKE ?2", {value, pattern});
    EXPECT_EQ(viaSql, c.match ? "1" : "0");
  }
  EXPECT_EQ(Value(db.get(), "SELECT NULL LIKE 'a'"), std::nullopt);
  EXPECT_TRUE(Value(db.get(), "SELECT 'a' LIKE 'a' ESCAPE 'xy'")->startsWith("ERROR"));
  // NOT LIKE and a column: the usual lookup filter.
  ASSERT_TRUE(Exec(db.get(), "CREATE TABLE f (d TEXT); INSERT INTO f VALUES ('Ñoqui'), ('pan');"));
  EXPECT_EQ(Value(db.get(), "SELECT d FROM f WHERE d LIKE '%ÑO%'"), "Ñoqui");
  EXPECT_EQ(Value(db.get(), "SELECT d FROM f WHERE d NOT LIKE '%ño%'"), "pan");
}

TEST(SqlServerDates, StylesReadAndWritten) {
  const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9, 120), Qt::UTC);
  const std::vector<std::pair<int, const char*>> written = {
      {103, "05/03/2024"},
      {3, "05/03/24"},
      {101, "03/05/2024"},
      {104, "05.03.2024"},
      {105, "05-03-2024"},
      {108, "14:07:09"},
      {112, "20240305"},
      {23, "2024-03-05"},
      {120, "2024-03-05 14:07:09"},
      {121, "2024-03-05 14:07:09.120"},
      {0, "Mar  5 2024  2:07PM"},
  };
  for (const auto& [style, text] : written) {
    EXPECT_EQ(ado::FormatDateForStyle(t, style), QString::fromUtf8(text)) << style;
  }

  const QDateTime day(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC);
  const std::vector<std::tuple<const char*, int, std::optional<QDateTime>>> read = {
      {"05/03/2024", 103, day},
      {"5/3/24", 103, day},
      {"03/05/2024", 101, day},
      {"2024-03-05", 103, day},  // ISO whatever the style
      {"20240305", 0, day},
      {"05/03/2024 14:07", 103, QDateTime(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC)},
      {"31/02/2024", 103, std::nullopt},
      {"hoy", 103, std::nullopt},
  };
  for (const auto& [text, style, expected] : read) {
    EXPECT_EQ(ado::ParseDateForStyle(QString::fromUtf8(text), style), expected) << text;
  }
}

TEST(SqlServerFunctions, CharIndexAndNulls) {
  const DbPtr db = OpenRegistered();
  EXPECT_EQ(Value(db.get(), "SELECT charindex('B', 'abcb')"), "2");
  EXPECT_EQ(Value(db.get(), "SELECT charindex('b', 'abcb', 3)"), "4");
  EXPECT_EQ(Value(db.get(), "SELECT charindex('z', 'abc')"), "0");
  EXPECT_EQ(Value(db.get(), "SELECT charindex('', 'abc')"), "0");
  EXPECT_EQ(Value(db.get(), "SELECT charindex(NULL, 'abc')"), std::nullopt);
  EXPECT_EQ(Value(db.get(), "SELECT ss_add(NULL, 1)"), std::nullopt);
  EXPECT_EQ(Value(db.get(), "SELECT ss_datetext(NULL, 103)"), std::nullopt);
  EXPECT_EQ(Value(db.get(), "SELECT ss_datetext(12.5, 103)"), "12.5");  // not a date: as text
  EXPECT_EQ(Value(db.get(), "SELECT ss_sub('2024-03-05 12:00:00', '2024-03-01')"), "4.5");
  EXPECT_EQ(Value(db.get(), "SELECT ss_add(9223372036854775807, 1)")->left(6), "ERROR:");
}

}  // namespace
