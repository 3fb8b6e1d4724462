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

// The collation as SQLite calls it against its definition spelled out: trailing blanks off, the
// bytes read as QString reads UTF-8, the full comparison. Texts of a few dozen bytes are paired
// with copies that differ in the case of any letter (or in the bit that tells case apart, in
// characters that have none), in their last byte, in trailing blanks or in a piece added, so that
// comparisons run on past the first eight bytes and meet the difference anywhere: in ASCII, in
// Latin-1, beyond it (characters whose folded form is shorter or longer in UTF-8), against
// characters below the blank, and in bytes that are not UTF-8.
TEST(SqlServerCollation, OrdersLongNearCopiesAsTheDefinition) {
  // Each piece with its other case where it has one, or with the bit that tells case apart flipped.
  const std::vector<std::pair<QByteArray, QByteArray>> piezas = {
      {"tornillo", "TORNILLO"},
      {"hex", "HEX"},
      {"m8", "M8"},
      {"x", "X"},
      {" ", " "},
      {"   ", "   "},
      {"\t", "\t"},
      {"\x01", "\x01"},
      {"\x1F", "\x1F"},
      {"@[", "`{"},
      {"^", "~"},
      {"\xC3@", "\xC3`"},
      {"\xC3\xA1", "\xE3\xA1\x80"},
      {"0", "0"},
      {"-", "-"},
      {"\xC3\xA1", "\xC3\x81"},                  // á
      {"\xC3\xB3", "\xC3\x93"},                  // ó
      {"\xC3\xB1", "\xC3\x91"},                  // ñ
      {"\xC3\xBC", "\xC3\x9C"},                  // ü
      {"\xC3\xBF", "\xC5\xB8"},                  // ÿ, its capital beyond Latin-1
      {"\xC3\x9F", "SS"},                        // sharp s
      {"\xC2\xB5", "\xCE\x9C"},                  // micro sign, capital mu
      {"k", "\xE2\x84\xAA"},                     // Kelvin sign
      {"s", "\xC5\xBF"},                         // long s
      {"\xC3\xA9", "e\xCC\x81"},                 // é composed and not
      {"\xE2\x80\x93", "\xE2\x80\x93"},          // en dash
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},          // euro sign
      {"\xCF\x83", "\xCE\xA3"},                  // sigma
      {"\xEF\xAC\x81", "FI"},                    // fi ligature
      {"\xE6\x97\xA5", "\xE6\x97\xA5"},          // CJK
      {"\xF0\x9F\x93\xA6", "\xF0\x9F\x93\xA6"},  // beyond the BMP
      {"\x80", "\x80"},
      {"\xC3", "\xC3"},
      {"\xE2\x80", "\xE2\x80"},
      {"\xC0\xAF", "\xC0\xAF"},
      {"\xFF", "\xFF"}};
  std::mt19937 azar(20261213);
  auto pieza = [&](size_t k) { return azar() % 2 ? piezas[k].first : piezas[k].second; };
  auto definicion = [](QByteArray a, QByteArray b) {
    while (a.endsWith(' ')) a.chop(1);
    while (b.endsWith(' ')) b.chop(1);
    return ado::CompareSqlServerText(QString::fromUtf8(a), QString::fromUtf8(b));
  };
  std::vector<QByteArray> anteriores;
  for (int i = 0; i < 6000; ++i) {
    std::vector<size_t> cuales(azar() % 10);
    for (size_t& k : cuales) k = azar() % piezas.size();
    QByteArray a, b;
    for (size_t k : cuales) {
      a += pieza(k);
      b += pieza(k);
    }
    if (azar() % 2) b.chop(1);
    if (azar() % 2) b += QByteArray(int(azar() % 4), ' ');
    if (azar() % 4 == 0) b += pieza(azar() % piezas.size());
    anteriores.push_back(a);
    for (const QByteArray& c : {b, anteriores[azar() % anteriores.size()]}) {
      const int esperado = definicion(a, c);
      ASSERT_EQ(
          ado::CompareSqlServerUtf8(a.constData(), int(a.size()), c.constData(), int(c.size())),
          esperado)
          << a.toHex(' ').toStdString() << " vs " << c.toHex(' ').toStdString();
      ASSERT_EQ(
          ado::CompareSqlServerUtf8(c.constData(), int(c.size()), a.constData(), int(a.size())),
          -esperado)
          << c.toHex(' ').toStdString() << " vs " << a.toHex(' ').toStdString();
    }
  }
}

// The collation as it was before it read characters beyond Latin-1 itself, kept as the
// reference its results must not move from: Latin-1 texts compared byte by byte with tables,
// anything else by the full comparison on the strings QString reads.
namespace vieja {

QString BaseLetters(const QString& folded) {
  const QString d = folded.normalized(QString::NormalizationForm_D);
  QString out;
  for (QChar c : d) {
    const QChar::Category cat = c.category();
    if (cat != QChar::Mark_NonSpacing && cat != QChar::Mark_SpacingCombining &&
        cat != QChar::Mark_Enclosing)
      out += c;
  }
  return out;
}

struct Latin1Keys {
  unsigned char folded[256];
  unsigned char base[256];
  bool slow[256];
  Latin1Keys() {
    for (int c = 0; c < 256; ++c) {
      const QString f = QString(QChar(c)).toCaseFolded();
      const QString b = f.size() == 1 ? BaseLetters(f) : QString();
      slow[c] = f.size() != 1 || f[0].unicode() > 0xFF || b.size() != 1 || b[0].unicode() > 0xFF;
      folded[c] = slow[c] ? 0 : static_cast<unsigned char>(f[0].unicode());
      base[c] = slow[c] ? 0 : static_cast<unsigned char>(b[0].unicode());
    }
  }
};

int NextLatin1(const unsigned char* s, int n, int& i) {
  const unsigned char c = s[i];
  if (c < 0x80) {
    ++i;
    return c;
  }
  if ((c == 0xC2 || c == 0xC3) && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
    const int cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
    i += 2;
    return cp;
  }
  return -1;
}

std::optional<int> CompareLatin1(const unsigned char* a, int n1, const unsigned char* b, int n2) {
  static const Latin1Keys k;
  int i = 0;
  const int comun = n1 < n2 ? n1 : n2;
  while (i < comun && a[i] == b[i]) ++i;
  while (i > 0 && (i < n1 ? a[i] : i < n2 ? b[i] : 0) >> 6 == 2) --i;
  int j = i;
  int secundaria = 0;
  while (i < n1 && j < n2) {
    if ((a[i] | b[j]) < 0x80) {
      const unsigned fa = unsigned(a[i] - 'A') < 26u ? a[i] + 32u : a[i];
      const unsigned fb = unsigned(b[j] - 'A') < 26u ? b[j] + 32u : b[j];
      if (fa != fb) return fa < fb ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    const int ca = NextLatin1(a, n1, i);
    const int cb = NextLatin1(b, n2, j);
    if (ca < 0 || cb < 0 || k.slow[ca] || k.slow[cb]) return std::nullopt;
    if (k.base[ca] != k.base[cb]) return k.base[ca] < k.base[cb] ? -1 : 1;
    if (secundaria == 0 && k.folded[ca] != k.folded[cb])
      secundaria = k.folded[ca] < k.folded[cb] ? -1 : 1;
  }
  if (i == n1 && j == n2) return secundaria;
  const unsigned char* resto = i < n1 ? a : b;
  const int n = i < n1 ? n1 : n2;
  if (secundaria != 0) {
    for (int x = i < n1 ? i : j; x < n;)
      if (const int c = NextLatin1(resto, n, x); c < 0 || k.slow[c]) return std::nullopt;
  }
  return i < n1 ? 1 : -1;
}

int Compare(const QByteArray& x, const QByteArray& y) {
  const auto* a = reinterpret_cast<const unsigned char*>(x.constData());
  const auto* b = reinterpret_cast<const unsigned char*>(y.constData());
  int n1 = int(x.size()), n2 = int(y.size());
  while (n1 > 0 && a[n1 - 1] == ' ') --n1;
  while (n2 > 0 && b[n2 - 1] == ' ') --n2;
  if (const std::optional<int> r = CompareLatin1(a, n1, b, n2)) return *r;
  return ado::CompareSqlServerText(QString::fromUtf8(x.constData(), n1),
                                   QString::fromUtf8(y.constData(), n2));
}

}  // namespace vieja

// The collation as SQLite calls it orders every pair of a large table of generated texts as it
// did before it read characters beyond Latin-1 itself: Spanish words with accents, ñ, case and
// trailing blanks, characters beyond Latin-1 pasted into them (dashes, quotes, euro and micro
// signs, Greek, Cyrillic, CJK, combining marks, characters beyond the BMP), and bytes that are
// not UTF-8.
TEST(SqlServerCollation, OrdersEveryPairOfALargeTableAsBefore) {
  const std::vector<QByteArray> piezas = {
      "TORNILLO", "tornillo", "Tornillo", "@AZ[`az{", "@az[`AZ{", "ARANDELA 10", " ", "  ", "-",
      "x", "ñ", "Ñ", "n", "á", "Á", "a", "é", "E", "í", "Ó", "ú", "ü", "Ü", "ç", "ß", "ss", "µ",
      "ÿ", "Æ", "ø", "º", "ª", "0", "10", "9", "/", ".",
      // Beyond Latin-1.
      "\xE2\x80\x93",                                  // en dash
      "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x99",  // typographic quotes
      "\xE2\x82\xAC",                                  // euro sign
      "\xCE\xBC", "\xCE\x9C",                          // Greek mu, capital
      "\xCE\xA3", "\xCF\x82",                          // sigma, final sigma
      "\xD0\x96", "\xD0\xB6",                          // Cyrillic zhe
      "\xC5\x91", "\xC5\x90",                          // o with double acute
      "\xE1\xBA\x9E",                                  // capital sharp s
      "\xE2\x84\xAA",                                  // Kelvin sign
      "\xEF\xAC\x81",                                  // fi ligature
      "\xE6\x97\xA5",                                  // CJK
      "\xEA\xB0\x80",                                  // Hangul syllable
      "\xCC\x81", "\xCC\x83",                          // combining acute, tilde
      "\xEF\xBB\xBF",                                  // byte order mark
      "\xEF\xBF\xBD",                                  // replacement character
      "\xF0\x9F\x93\xA6",                              // beyond the BMP
      // Not UTF-8: stray continuation, truncated sequences, overlong forms, surrogates.
      "\x80", "\xC3", "\xE2\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xFF"};
  std::mt19937 azar(20261213);
  std::vector<QByteArray> textos;
  for (int i = 0; i < 400; ++i) {
    QByteArray t;
    for (int n = int(azar() % 7); n > 0; --n) t += piezas[azar() % piezas.size()];
    textos.push_back(t);
    // Near copies, so that pairs share prefixes and differ late, in case or in blanks.
    textos.push_back(QString::fromUtf8(t).toUpper().toUtf8());
    textos.push_back(t + piezas[azar() % piezas.size()]);
  }
  // Runs of eight ASCII characters that differ in case and in the characters around the
  // letters ('@' '[' '`' '{'), and beyond Latin-1, at every place of a run.
  for (const char* c : {"@", "[", "`", "{", "A", "Z", "a", "z", "\xE2\x80\x93"}) {
    for (int at = 0; at < 9; ++at) {
      QByteArray t = "TORNILLO HEXAGONAL";
      textos.push_back(t.insert(at, c));
      textos.push_back(t.toLower());
    }
  }
  for (const QByteArray& a : textos) {
    for (const QByteArray& b : textos) {
      const int esperado = vieja::Compare(a, b);
      const int obtenido =
          ado::CompareSqlServerUtf8(a.constData(), int(a.size()), b.constData(), int(b.size()));
      ASSERT_EQ(obtenido, esperado)
          << a.toHex(' ').toStdString() << " vs " << b.toHex(' ').toStdString();
    }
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

// What the translator wraps a value compared with a date column in: text SQL Server reads as a
// date in any language becomes the stored form (date only at midnight); nothing else changes,
// its type included.
TEST(SqlServerDates, AsDateWritesDateTextAsStored) {
  const DbPtr db = OpenRegistered();
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"'20261211'", "'2026-12-11'"},
      {"' 20261211 '", "'2026-12-11'"},
      {"'20261211 08:30'", "'2026-12-11 08:30:00'"},
      {"'20261211 8:30:05.5'", "'2026-12-11 08:30:05.500'"},
      {"'20261211 00:00:00'", "'2026-12-11'"},
      {"'2026-12-11'", "'2026-12-11'"},
      {"'2026-12-11T08:30:05'", "'2026-12-11 08:30:05'"},
      {"'2026-12-11 00:00:00.000'", "'2026-12-11'"},
      {"'20260230'",
       "ERROR: Conversion failed when converting date and/or time from "
       "character string."},  // no such day: the server's conversion error
      {"'2026-13-01 08:00'",
       "ERROR: Conversion failed when converting date and/or time from "
       "character string."},
      {"'11/12/2026'", "'11/12/2026'"},  // read by the language's order: not converted
      {"'L20240131'", "'L20240131'"},
      {"''", "''"},
      {"20261211", "20261211"},
      {"12.5", "12.5"},
      {"NULL", "NULL"},
  };
  for (const auto& [in, out] : cases) {
    const QByteArray sql = QStringLiteral("SELECT quote(ss_asdate(%1))").arg(in).toUtf8();
    EXPECT_EQ(Value(db.get(), sql.constData()), QString::fromUtf8(out)) << in;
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
