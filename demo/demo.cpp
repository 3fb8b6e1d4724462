/*
 * Builds a demo of the suite on a program folder or a database server: two databases, a main one
 * and a statistics one. The main one is filled with settings, users, warehouses, families, brands,
 * articles, positions and stock balances. The data are generated in memory first (SmallData or
 * LargeData, fixed by a constant seed). Build then creates each database aside under a _NUEVA name
 * and writes it through a Writer, whose Rows batch up to 500 INSERTs per statement; only when both
 * are written do they replace the old ones. Failures travel as BuildFailure and become an error
 * string at the two public entry points.
 */
#include "demo/demo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/bases.h"
#include "db/site.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/maker/funciones.h"
#include "platform/runtime/err.h"
#include "platform/runtime/files.h"
#include "platform/runtime/strings.h"

namespace dbschema {
namespace {

// A failure while building; caught at the library's boundary.
struct BuildFailure {
  QString message;
};

// Every failure in this library comes through here. CreateDemo and CreateServerDemo catch it;
// Build catches it once to clean up and then rethrows it.
[[noreturn]] void Fail(const QString& message) {
  throw BuildFailure{message};
}

// One shared instance, built on first use, serves every code formatting and Cifrar call.
const maker::Funciones& Fn() {
  static const maker::Funciones f;
  return f;
}

// Codes as their columns store them.
QString Code(const QString& code, int width = 0) {
  return Fn().FormatearCodigo(code, width);
}
// Warehouse numbers are formatted to width 4 and article numbers to width 25, the widths their
// columns store.
QString Warehouse(int n) {
  return Code(QString::number(n), 4);
}
QString Article(int n) {
  return Code(QString::number(n), 25);
}

// Deterministic pseudo-random numbers (splitmix64): the same demo on every machine.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    // Each call advances the state by a fixed odd constant and then scrambles it. The sequence
    // depends only on the seed, so two runs from the same seed make identical demos.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  int Below(int n) { return n <= 0 ? 0 : int(Next() % uint64_t(n)); }
  // Uniform in [lo, hi].
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

 private:
  // The only state; copying a Random forks the sequence.
  uint64_t state_;
};

// SmallData's balances, LargeData's articles (seed + 1) and WriteMain's balances (this seed) all
// derive from this value, so changing it changes every demo.
constexpr uint64_t kSeed = 20260112;

class Writer;

// The rows of one table, sent in batches of kRowsPerBatch INSERTs, a row each: the connection
// translates and compiles a batch of statements of one shape once. `sql` is the INSERT of a row,
// "INSERT INTO t (a, b, c) VALUES (?1, ?2, 0)": ?1, ?2, ... are the values each row gives,
// written as SQL Server literals.
class Rows {
 public:
  // Splits `sql` once, so that each row only concatenates. For "INSERT INTO t (a) VALUES (?1, 0)",
  // head_ is "INSERT INTO t (a) VALUES ", pieces_ are "(" and ", 0)", and slots_ is {1}.
  Rows(Writer& writer, const char* sql);
  ~Rows();  // what is left goes with the writer's next statement
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;

  Rows& Text(int i, const QString& v) {  // a null text is NULL
    if (v.isNull()) return Null(i);
    // Quotes as an N'...' literal, doubling each quote: O'Hara becomes N'O''Hara'.
    return Set(i, QStringLiteral("N'") + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'');
  }
  Rows& Int(int i, long long v) { return Set(i, QString::number(v)); }
  // Seventeen significant digits write a double back exactly; for example 0.1 is written as
  // 0.10000000000000001.
  Rows& Real(int i, double v) { return Set(i, QString::number(v, 'g', 17)); }
  Rows& Null(int i) { return Set(i, QStringLiteral("NULL")); }
  // Ends the row.
  void Run();

 private:
  Rows& Set(int i, const QString& literal) {
    // Slots are 1-based. The vector grows to the highest slot set so far, so values may be set in
    // any order, but every slot the statement uses must be set before Run.
    if (values_.size() < size_t(i)) values_.resize(size_t(i));
    values_[size_t(i - 1)] = literal;
    return *this;
  }

  // A batch holds at most this many statements; the rest of a table waits in pending_ until the
  // Rows object is destroyed.
  static constexpr int kRowsPerBatch = 500;
  Writer& writer_;
  QString head_;                 // up to VALUES
  // pieces_ has one more element than slots_: the text after the last slot.
  std::vector<QString> pieces_;  // the row's text between its values
  std::vector<int> slots_;       // the value after each piece
  std::vector<QString> values_;
  QString pending_;  // the statements of the rows not yet sent
  int rows_ = 0;
};

// A database being written through one connection, in one transaction.
class Writer {
 public:
  // A failure to open surfaces as BuildFailure, like every other Writer call.
  explicit Writer(const QString& connectionString) {
    Run([&] { cnn_.Open(connectionString); });
  }
  ~Writer() {
    // rt::Try keeps a failing close from escaping the destructor, which may run while a
    // BuildFailure unwinds.
    rt::Try([&] {
      if (cnn_.State() == ado::adStateOpen) cnn_.Close();  // rolls back what is not committed
    });
  }
  // The returned Rows refers to this Writer and must be destroyed before it.
  Rows Prepare(const char* sql) { return Rows(*this, sql); }
  void Begin() {
    Run([&] { cnn_.BeginTrans(); });
  }
  void Commit() {
    // Rows already destroyed left their last, partial batches; these go out first, inside the
    // transaction, so no row is lost.
    SendLeftOver();
    Run([&] { cnn_.CommitTrans(); });
  }
  // Sends a batch, after what the rows written before left to send.
  void Execute(const QString& batch) {
    // The leftovers go first, so the statements reach the database in the order their rows were
    // written.
    SendLeftOver();
    Send(batch);
  }
  // A batch to send before the next one, or with the COMMIT.
  void LeaveOver(QString batch) { leftOver_.push_back(std::move(batch)); }
  // Closes the connection now, reporting a failure.
  void Close() {
    Run([&] { cnn_.Close(); });
  }

 private:
  // The list is emptied before any batch is sent.
  void SendLeftOver() {
    std::vector<QString> statements;
    statements.swap(leftOver_);
    for (const QString& sql : statements) Send(sql);
  }
  void Send(const QString& sql) {
    Run([&] { cnn_.Execute(sql, nullptr, ado::adExecuteNoRecords); });
  }
  template <typename F>
  static void Run(F&& call) {
    try {
      call();
    } catch (const rt::Error& e) {
      Fail(QStringLiteral("Cannot write the demo: %1").arg(e.Description()));
    }
  }
  ado::Connection cnn_;
  std::vector<QString> leftOver_;
};

Rows::Rows(Writer& writer, const char* sql) : writer_(writer) {
  const QString text = QString::fromUtf8(sql);
  const qsizetype values = text.indexOf(QStringLiteral(" VALUES "));
  // 8 is the length of " VALUES "; head_ keeps it, and the slot search starts right after it, so a
  // ?N before it would not count.
  head_ = text.left(values + 8);
  static const QRegularExpression slot(QStringLiteral("\\?(\\d+)"));
  qsizetype at = values + 8;
  for (auto it = slot.globalMatch(text, at); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    pieces_.push_back(text.mid(at, m.capturedStart() - at));
    slots_.push_back(m.captured(1).toInt());
    at = m.capturedEnd();
  }
  pieces_.push_back(text.mid(at));
}

// The partial batch is not sent here. It waits in the writer and goes out with the writer's next
// statement or its commit, where a failure can be reported.
Rows::~Rows() {
  if (rows_ > 0) writer_.LeaveOver(pending_);
}

void Rows::Run() {
  // Statements are joined by ";\n" into one batch.
  if (rows_ > 0) pending_ += QStringLiteral(";\n");
  pending_ += head_;
  // A slot may repeat or come out of order; each piece is followed by the value its slot number
  // names.
  for (size_t k = 0; k < slots_.size(); ++k)
    pending_ += pieces_[k] + values_.at(size_t(slots_[k] - 1));
  pending_ += pieces_.back();
  // Cleared so that each row sets all of its values again; Set regrows the vector.
  values_.clear();
  // The 500th row sends the batch, and the next row starts a new one.
  if (++rows_ < kRowsPerBatch) return;
  writer_.Execute(pending_);
  pending_.clear();
  rows_ = 0;
}

// ------------------------------------------------------------------------------------------------
// The data
// ------------------------------------------------------------------------------------------------

struct FamilyRow {
  QString code;
  QString name;
};

struct ArticleRow {
  QString code;  // formatted to width 25
  QString name;
  QString presentation;
  QString unit;     // base unit
  QString boxUnit;  // a larger unit, or empty
  int perBox = 0;   // base units in one boxUnit
  QString family;
  QString type;
  bool lots = false;
  bool perishable = false;
  bool suspended = false;
};

struct PositionRow {
  QString warehouse;
  QString code;
  QString name;
  int order = 0;
  QString unit;  // empty for the street and position rows
  double capacity = 0;
  // Title rows are the street and position nodes; they are written with no unit or capacity, and
  // they take no stock.
  bool title = false;
  bool enabled = true;
  QString article, family, type;  // reservation
  double used = 0;                // balance already placed, in the position's unit
};

struct WarehouseShape {
  int number;
  QString name;
  int streets;
  int positionsPerStreet;
  int levels;
  // Unit and capacity of a level position.
  std::function<std::pair<QString, double>(int level)> unit;
};

struct Shape {
  std::array<int, 3> widths;  // street, position, level
  std::vector<WarehouseShape> warehouses;
};

struct DemoData {
  Shape shape;
  std::vector<FamilyRow> families;
  std::vector<FamilyRow> types;
  std::vector<ArticleRow> articles;
  std::vector<PositionRow> positions;
  // The number of balance rows WriteMain tries to write; it also caps the attempts that find no
  // position.
  long long balanceTarget = 0;
};

// Writes i in base 26 with letters, most significant first, padded with A to `width`. With width
// 2, 0 is AA and 27 is BB; letters beyond `width` are dropped.
QString StreetCode(int i, int width) {
  QString s;
  for (int k = 0; k < width; ++k) {
    s.prepend(QChar(u'A' + i % 26));
    i /= 26;
  }
  return s;
}

// Zero-padded decimal: Digits(7, 3) is 007.
QString Digits(int n, int width) {
  return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Streets, positions and levels of every warehouse, in code order. Street and position rows are
// titles (nodes of the layout tree that take no stock); levels take stock.
void BuildLayout(
    DemoData& d,
    const std::function<void(PositionRow&, int street, int position, int level)>& reserve) {
  // Letters for the street, then digits for the position and digits for the level, together making
  // a level's code. With {1, 2, 1}, street 0, position 3 and level 2 give A032.
  const auto& w = d.shape.widths;
  for (const WarehouseShape& ws : d.shape.warehouses) {
    // order counts every row of a warehouse, titles included, and restarts at each warehouse.
    int order = 0;
    for (int s = 0; s < ws.streets; ++s) {
      const QString street = StreetCode(s, w[0]);
      PositionRow st;
      st.warehouse = Warehouse(ws.number);
      st.code = Code(street);
      st.name = QStringLiteral("Calle %1").arg(street);
      st.order = ++order;
      st.title = true;
      d.positions.push_back(st);
      for (int p = 1; p <= ws.positionsPerStreet; ++p) {
        const QString pos = Digits(p, w[1]);
        // A position row copies its street's row (warehouse, title flag) and overrides code, name
        // and order.
        PositionRow pr = st;
        pr.code = Code(street + pos);
        pr.name = QStringLiteral("Calle %1 - Posición %2").arg(street, pos);
        pr.order = ++order;
        d.positions.push_back(pr);
        for (int l = 1; l <= ws.levels; ++l) {
          const QString lev = Digits(l, w[2]);
          // Levels copy the street row, not the position row. They clear the title flag and take
          // unit and capacity from the shape; then `reserve` may set a reservation or disable the
          // level.
          PositionRow lr = st;
          lr.code = Code(street + pos + lev);
          lr.name = QStringLiteral("%1-%2 Nivel %3").arg(street, pos, QString::number(l));
          lr.order = ++order;
          lr.title = false;
          std::tie(lr.unit, lr.capacity) = ws.unit(l);
          // `street` is 0-based, while `position` and `level` are 1-based, as the reserve
          // callbacks compare them.
          reserve(lr, s, p, l);
          d.positions.push_back(lr);
        }
      }
    }
  }
}

struct SmallArticle {
  const char* name;
  const char* family;
  const char* unit;
  const char* boxUnit;
  int perBox;
  bool lots;
  bool perishable;
};

// Fifty articles a person recognises, by family; base unit UN or KG, boxes CJ, bags BO.
constexpr SmallArticle kSmallArticles[] = {
    {"Tomate perita en lata 400 g", "0101", "UN", "CJ", 24, true, true},
    {"Arvejas en lata 350 g", "0101", "UN", "CJ", 24, true, true},
    {"Choclo amarillo en lata 300 g", "0101", "UN", "CJ", 24, true, true},
    {"Atún al natural 170 g", "0101", "UN", "CJ", 48, true, true},
    {"Duraznos en almíbar 820 g", "0101", "UN", "CJ", 12, true, true},
    {"Harina de trigo 000 1 kg", "0102", "UN", "CJ", 10, true, false},
    {"Fideos spaghetti 500 g", "0102", "UN", "CJ", 20, true, false},
    {"Fideos mostachol 500 g", "0102", "UN", "CJ", 20, true, false},
    {"Arroz largo fino 1 kg", "0102", "UN", "CJ", 10, false, false},
    {"Harina de maíz a granel", "0102", "KG", "BO", 25, true, false},
    {"Azúcar a granel", "0102", "KG", "BO", 50, false, false},
    {"Aceite de girasol 1,5 l", "0103", "UN", "CJ", 12, false, false},
    {"Aceite de oliva 500 ml", "0103", "UN", "CJ", 12, true, false},
    {"Vinagre de alcohol 1 l", "0103", "UN", "CJ", 12, false, false},
    {"Mayonesa 500 g", "0103", "UN", "CJ", 20, true, true},
    {"Yerba mate 1 kg", "0104", "UN", "CJ", 10, true, false},
    {"Té en saquitos x 50", "0104", "UN", "CJ", 24, false, false},
    {"Café molido 500 g", "0104", "UN", "CJ", 12, true, false},
    {"Cacao en polvo 360 g", "0104", "UN", "CJ", 24, false, false},
    {"Agua mineral sin gas 2 l", "0201", "UN", "CJ", 6, true, false},
    {"Agua mineral con gas 1,5 l", "0201", "UN", "CJ", 6, true, false},
    {"Agua saborizada pomelo 1,5 l", "0201", "UN", "CJ", 6, true, false},
    {"Gaseosa cola 2,25 l", "0202", "UN", "CJ", 6, true, false},
    {"Gaseosa lima limón 2,25 l", "0202", "UN", "CJ", 6, true, false},
    {"Gaseosa naranja 1,5 l", "0202", "UN", "CJ", 6, false, false},
    {"Agua tónica 1,5 l", "0202", "UN", "CJ", 6, false, false},
    {"Jugo de naranja 1 l", "0203", "UN", "CJ", 12, true, true},
    {"Jugo de manzana 1 l", "0203", "UN", "CJ", 12, true, true},
    {"Jugo en polvo naranja 18 g", "0203", "UN", "CJ", 48, false, false},
    {"Néctar de durazno 1 l", "0203", "UN", "CJ", 12, true, true},
    {"Detergente lavavajillas 750 ml", "0301", "UN", "CJ", 12, false, false},
    {"Jabón en polvo 3 kg", "0301", "UN", "CJ", 4, false, false},
    {"Suavizante para ropa 1 l", "0301", "UN", "CJ", 12, false, false},
    {"Limpiador multiuso 900 ml", "0301", "UN", "CJ", 12, false, false},
    {"Detergente en polvo industrial", "0301", "KG", "BO", 25, false, false},
    {"Lavandina 1 l", "0302", "UN", "CJ", 12, false, false},
    {"Lavandina en gel 700 ml", "0302", "UN", "CJ", 12, false, false},
    {"Desinfectante de pisos 900 ml", "0302", "UN", "CJ", 12, false, false},
    {"Alcohol en gel 250 ml", "0302", "UN", "CJ", 24, true, false},
    {"Tornillo autoperforante 8 x 1/2", "0401", "UN", "CJ", 100, false, false},
    {"Tornillo para madera 6 x 40 mm", "0401", "UN", "CJ", 200, false, false},
    {"Tarugo de nylon 8 mm", "0401", "UN", "CJ", 100, false, false},
    {"Clavo punta París 2 pulgadas", "0401", "KG", "", 0, false, false},
    {"Arandela plana 1/4", "0401", "UN", "CJ", 500, false, false},
    {"Tuerca hexagonal 1/4", "0401", "UN", "CJ", 500, false, false},
    {"Martillo de carpintero 500 g", "0402", "UN", "", 0, false, false},
    {"Destornillador plano 6 mm", "0402", "UN", "", 0, false, false},
    {"Pinza universal 8 pulgadas", "0402", "UN", "", 0, false, false},
    {"Cinta métrica 5 m", "0402", "UN", "CJ", 10, false, false},
    {"Nivel de burbuja 40 cm (discontinuado)", "0402", "UN", "", 0, false, false},
};

// Brand codes and names; SmallData gives article n the entry at n % 5.
const char* const kTypes[][2] = {{"SOLAR", "Marca Solar"},
                                 {"PAMPA", "Marca Pampa"},
                                 {"RIO", "Marca Río"},
                                 {"ANDES", "Marca Andes"},
                                 {"SUR", "Marca Sur"}};

// Presentation text from the box unit: CJ with 24 gives "Caja x 24", BO with 25 gives "Bolsa x 25
// kg"; with no box unit the text depends on the base unit.
QString Presentation(const ArticleRow& a) {
  if (a.boxUnit == QLatin1String("CJ")) return QStringLiteral("Caja x %1").arg(a.perBox);
  if (a.boxUnit == QLatin1String("BO")) return QStringLiteral("Bolsa x %1 kg").arg(a.perBox);
  return a.unit == QLatin1String("KG") ? QStringLiteral("Por kilo") : QStringLiteral("Unidad");
}

// The small demo has two warehouses of 3 streets x 8 positions x 4 levels and 1 x 6 x 3, the fifty
// fixed articles, and a target of 100 balances.
DemoData SmallData() {
  DemoData d;
  d.shape.widths = {1, 2, 1};
  d.shape.warehouses = {
      {1, QStringLiteral("Depósito Central"), 3, 8, 4,
       [](int level) {
         return level <= 2 ? std::pair<QString, double>{"CJ", 40}
                           : std::pair<QString, double>{"UN", 300};
       }},
      {2, QStringLiteral("Depósito Norte"), 1, 6, 3,
       [](int level) {
         if (level == 1) return std::pair<QString, double>{"KG", 1000};
         return level == 2 ? std::pair<QString, double>{"CJ", 40}
                           : std::pair<QString, double>{"UN", 300};
       }},
  };
  d.families = {{"01", "Almacén"},
                {"0101", "Conservas"},
                {"0102", "Harinas, fideos y arroz"},
                {"0103", "Aceites y aderezos"},
                {"0104", "Infusiones"},
                {"02", "Bebidas"},
                {"0201", "Aguas"},
                {"0202", "Gaseosas"},
                {"0203", "Jugos"},
                {"03", "Limpieza"},
                {"0301", "Detergentes"},
                {"0302", "Lavandinas y desinfectantes"},
                {"04", "Ferretería"},
                {"0401", "Tornillería"},
                {"0402", "Herramientas"}};
  for (const auto& t : kTypes) d.types.push_back({t[0], t[1]});
  // Codes start at 1001, so kSmallArticles[k] gets 1001 + k. The reservations below name articles
  // by these numbers: 1001 is the canned tomato, 1020 and 1023 are drinks, 1043 is the nails.
  int n = 1001;
  for (const SmallArticle& s : kSmallArticles) {
    ArticleRow a;
    a.code = Article(n);
    a.name = QString::fromUtf8(s.name);
    a.unit = s.unit;
    a.boxUnit = s.boxUnit;
    a.perBox = s.perBox;
    a.family = s.family;
    // n % 5 picks the brand: article 1001 gets kTypes[1].
    a.type = d.types[size_t(n % 5)].code;
    a.lots = s.lots;
    a.perishable = s.perishable;
    // Only the article whose name says discontinuado is suspended, and suspended articles get no
    // balances.
    a.suspended = QString::fromUtf8(s.name).contains(QLatin1String("discontinuado"));
    a.presentation = Presentation(a);
    d.articles.push_back(a);
    ++n;
  }
  // Warehouse 1: street A holds positions of three articles, street B of families (Conservas,
  // the whole of Bebidas, Detergentes), position C08 of a brand. Warehouse 2: the nails' shelf.
  BuildLayout(d, [&](PositionRow& r, int street, int position, int level) {
    if (r.warehouse != Warehouse(1)) {
      // Every level of that position names article 1043, but the nails are counted only in KG with
      // no box unit, so only level 1, the KG level, accepts them.
      if (street == 0 && position == 1) r.article = Article(1043);
      if (position == 6 && level == 3) r.enabled = false;
      return;
    }
    if (street == 0 && position == 1) r.article = Article(1001);
    if (street == 0 && position == 2) r.article = Article(1020);
    if (street == 0 && position == 3) r.article = Article(1023);
    if (street == 1 && position <= 2) r.family = QStringLiteral("0101");
    if (street == 1 && (position == 3 || position == 4)) r.family = QStringLiteral("02");
    if (street == 1 && position == 5) r.family = QStringLiteral("0301");
    if (street == 2 && position == 8) r.type = QStringLiteral("SOLAR");
    if (street == 2 && position == 7 && level == 4) r.enabled = false;
  });
  // Far below the 114 stock levels, so most balances fit on the first try.
  d.balanceTarget = 100;
  return d;
}

// The large demo has warehouses of 25 and 5 streets, each with 100 positions of 16 levels (48000
// stock levels), 110 families, 20 brands, 20000 random articles and a target of 200000 balances.
DemoData LargeData() {
  DemoData d;
  d.shape.widths = {2, 3, 2};
  auto unit = [](int level) {
    return level <= 4 ? std::pair<QString, double>{"CJ", 400}
                      : std::pair<QString, double>{"UN", 5000};
  };
  d.shape.warehouses = {
      {1, QStringLiteral("Depósito Central"), 25, 100, 16, unit},
      {2, QStringLiteral("Depósito Norte"), 5, 100, 16,
       [](int level) {
         return level <= 4 ? std::pair<QString, double>{"KG", 20000}
                           : std::pair<QString, double>{"UN", 5000};
       }},
  };
  const char* const groups[] = {"Almacén", "Bebidas",    "Limpieza", "Ferretería", "Perfumería",
                                "Lácteos", "Congelados", "Bazar",    "Librería",   "Electricidad"};
  // Ten groups of ten lines each: 01 then 0101 to 0110, up to 10 then 1001 to 1010, 110 families
  // in all, each group followed by its lines.
  for (int g = 0; g < 10; ++g) {
    const QString c1 = Digits(g + 1, 2);
    d.families.push_back({c1, QString::fromUtf8(groups[g])});
    for (int s = 1; s <= 10; ++s)
      d.families.push_back(
          {c1 + Digits(s, 2),
           QStringLiteral("%1 - línea %2").arg(QString::fromUtf8(groups[g])).arg(s)});
  }
  for (int t = 1; t <= 20; ++t)
    d.types.push_back({QStringLiteral("M%1").arg(Digits(t, 2)), QStringLiteral("Marca %1").arg(t)});
  const char* const products[] = {"Galletitas", "Fideos",   "Arroz", "Aceite",     "Yerba",
                                  "Gaseosa",    "Agua",     "Jugo",  "Detergente", "Lavandina",
                                  "Jabón",      "Tornillo", "Clavo", "Tarugo",     "Cinta",
                                  "Pintura",    "Lámpara",  "Cable", "Cuaderno",   "Vaso"};
  const char* const variants[] = {"clásico",   "premium", "light",   "familiar",
                                  "económico", "extra",   "natural", "reforzado"};
  const char* const sizes[] = {"250 g", "500 g", "1 kg", "1 l",  "1,5 l",
                               "2 l",   "x 10",  "x 50", "x 100"};
  // Seeded apart from WriteMain's generator, which uses kSeed itself.
  Random r(kSeed + 1);
  for (int i = 0; i < 20000; ++i) {
    ArticleRow a;
    // Codes run from 100001 to 120000.
    a.code = Article(100001 + i);
    a.name =
        QStringLiteral("%1 %2 %3")
            .arg(QString::fromUtf8(products[r.Below(20)]), QString::fromUtf8(variants[r.Below(8)]),
                 QString::fromUtf8(sizes[r.Below(9)]));
    // Kind 0 (one in ten) is a KG article in 25 kg bags, kinds 1 to 7 come in boxes, and kinds 8
    // and 9 have no box unit.
    const int kind = r.Below(10);
    a.unit = kind == 0 ? QStringLiteral("KG") : QStringLiteral("UN");
    if (kind == 0) {
      a.boxUnit = QStringLiteral("BO");
      a.perBox = 25;
    } else if (kind <= 7) {
      a.boxUnit = QStringLiteral("CJ");
      a.perBox = std::array<int, 5>{6, 10, 12, 24, 48}[size_t(r.Below(5))];
    }
    const int g = r.Below(10);
    a.family = Digits(g + 1, 2) + Digits(r.Between(1, 10), 2);
    a.type = d.types[size_t(r.Below(20))].code;
    a.lots = r.Below(4) == 0;
    // Only lot-tracked articles can be perishable, about one in eight of all articles.
    a.perishable = a.lots && r.Below(2) == 0;
    // About one article in a hundred is suspended.
    a.suspended = r.Below(100) == 0;
    a.presentation = Presentation(a);
    d.articles.push_back(a);
  }
  // In every street positions 001-005 are kept for one article each, 006-010 for a family and
  // 011 for a brand; the rest is free.
  BuildLayout(d, [&](PositionRow& p, int street, int position, int level) {
    // key tells positions apart across streets and warehouses. Street 3, position 4 of warehouse 2
    // gives 3*100 + 4 + 5000 = 5304, whose article is index 5304*7 % 20000 = 17128.
    const int key = street * 100 + position + (p.warehouse == Warehouse(2) ? 5000 : 0);
    if (position <= 5)
      p.article = d.articles[size_t(key * 7 % 20000)].code;
    else if (position <= 10)
      p.family = d.families[size_t(key % 110)].code;
    else if (position == 11)
      p.type = d.types[size_t(key % 20)].code;
    // Level 16 of positions 37 and 74 of each street is disabled.
    if (level == 16 && position % 37 == 0) p.enabled = false;
  });
  d.balanceTarget = 200000;
  return d;
}

// ------------------------------------------------------------------------------------------------
// Writing
// ------------------------------------------------------------------------------------------------

bool Holds(const ArticleRow& a, const QString& unit) {
  // An article can be counted in its base unit or, when it has a box unit, in that unit.
  return unit == a.unit || (!a.boxUnit.isEmpty() && unit == a.boxUnit);
}

QString ParentFamily(const QString& family) {
  // Families are two-digit groups with two-digit lines, so 0101's parent is 01, and a two-digit
  // group has none.
  return family.size() > 2 ? family.left(2) : QString();
}

// A position the article may be stored in: unit it can be counted in, enabled, and free or kept
// for this article, its family (or the family's parent) or its brand.
bool Accepts(const PositionRow& p, const ArticleRow& a) {
  if (p.title || !p.enabled || !Holds(a, p.unit)) return false;
  // Reservations are checked in this order: a position reserved for an article ignores any family
  // or brand it also has.
  if (!p.article.isEmpty()) return p.article == a.code;
  if (!p.family.isEmpty()) return p.family == a.family || p.family == ParentFamily(a.family);
  if (!p.type.isEmpty()) return p.type == a.type;
  return true;
}

struct Setting {
  const char* key;
  QString value;
};

std::vector<Setting> MainSettings(const DemoData& d) {
  const auto& w = d.shape.widths;
  // The operator's default reason, as typed in its box (look-ups compare codes trimmed).
  const QString reason = Code(QStringLiteral("1"));
  return {
      // Company and report.
      {"NOMBRE", QStringLiteral("Distribuidora del Plata S.A.")},
      {"cuit", QStringLiteral("30-12345678-1")},
      {"CALLE", QStringLiteral("Av. San Martín")},
      {"NUMERO", QStringLiteral("1450")},
      {"PISO", QStringLiteral("2")},
      {"Departamento", QStringLiteral("B")},
      {"LOCALIDAD", QStringLiteral("Rosario")},
      {"CONDIVAEMPRESA", QStringLiteral("1")},
      {"INICIOACTIVIDADES", QStringLiteral("01/03/2010")},
      {"NROINGRESOSBRUTOS", QStringLiteral("021-345678-9")},
      // The business unit's own fiscal data.
      {"INICIO_ACTIVIDADES_UN_", QStringLiteral("01/03/2010")},
      {"INGRESOS_BRUTOS_UN_", QStringLiteral("021-345678-9")},
      {"CONDICIONIVA_UN_", QStringLiteral("1")},
      {"DOMICILIO_UN_", QStringLiteral("Av. San Martín 1450, Rosario")},
      // Warehouse layout and article families.
      {"LAYOUT_NIVEL1", QString::number(w[0])},
      {"LAYOUT_NIVEL2", QString::number(w[1])},
      {"LAYOUT_NIVEL3", QString::number(w[2])},
      {"LAYOUT_NIVEL4", QStringLiteral("0")},
      {"TIT_LAYOUT_NIVEL_1", QStringLiteral("CALLE")},
      {"TIT_LAYOUT_NIVEL_2", QStringLiteral("POSICION")},
      {"TIT_LAYOUT_NIVEL_3", QStringLiteral("NIVEL")},
      {"TIT_LAYOUT_NIVEL_4", QString("")},
      {"ARTICULO_LAYOUT_NIVEL_1", QStringLiteral("LA")},
      {"ARTICULO_LAYOUT_NIVEL_2", QStringLiteral("LA")},
      {"ARTICULO_LAYOUT_NIVEL_3", QStringLiteral("EL")},
      {"PLURAL_LAYOUT_NIVEL_1", QStringLiteral("CALLES")},
      {"PLURAL_LAYOUT_NIVEL_2", QStringLiteral("POSICIONES")},
      {"PLURAL_LAYOUT_NIVEL_3", QStringLiteral("NIVELES")},
      {"FLIA_NIVEL1", QStringLiteral("2")},
      {"FLIA_NIVEL2", QStringLiteral("2")},
      {"FLIA_NIVEL3", QStringLiteral("0")},
      {"FLIA_NIVEL4", QStringLiteral("0")},
      {"FLIA_NIVEL5", QStringLiteral("0")},
      {"FLIA_NIVEL6", QStringLiteral("0")},
      // Transfers.
      {"MOTIVOSTOCKDEFAULT", reason},
      // Session settings loaded at start-up.
      {"MostrarStockenConsultas", QStringLiteral("NO")},
      {"TituloClientes", QStringLiteral("Clientes")},
      {"TituloProveedores", QStringLiteral("Proveedores")},
      {"EXIGECLAVECONSULTALIKEARTICULOS", QStringLiteral("NO")},
      {"UsaConsultaLike", QStringLiteral("NO")},
      {"CantidadDecimales", QStringLiteral("2")},
      {"SS_CONFIDENCIALIDAD", QStringLiteral("NO")},
      {"UsaMultilesMonedas", QStringLiteral("NO")},
      {"UsaFacturaProforma", QStringLiteral("NO")},
      {"USACCOSTO", QStringLiteral("NO")},
      {"USA_STK_STOCK_UDKG", QStringLiteral("NO")},
      {"UNIDADDEMEDIDA_M3", QStringLiteral("M3")},
      {"UNIDADDEMEDIDA_BL", QStringLiteral("BL")},
      {"UNIDADDEMEDIDA_KG", QStringLiteral("KG")},
      {"PERIODO", QStringLiteral("2026")},
      {"RazonSocialPorUneg", QStringLiteral("NO")},
      {"VALIDACODIGOBARRA", QStringLiteral("NO")},
      {"CFondo", QStringLiteral("16776960")},
      {"CLetra", QStringLiteral("0")},
      {"ModuloOrdenDeTrabajo", QStringLiteral("NO")},
      {"V_ModificaCPrecio", QStringLiteral("NO")},
      {"C_ModificaCPrecio", QStringLiteral("NO")},
      {"MADERERA", QStringLiteral("NO")},
      {"MaxDto", QStringLiteral("0")},
      {"MaxDtoProforma", QStringLiteral("0")},
      {"PideClave_StockNeg", QStringLiteral("NO")},
      {"PideClave_MarkUpBase", QStringLiteral("NO")},
      {"PideClave_LimiteCredito", QStringLiteral("NO")},
      {"SS_BloqueoActivo", QStringLiteral("NO")},
      {"UTILIZARFECHADIA", QStringLiteral("NO")},
      {"AsignacionAutomaticaDeLoteING", QStringLiteral("NO")},
      {"AsignacionAutomaticaDeLoteINGOP", QStringLiteral("NO")},
      {"Top_Default", QStringLiteral("1000")},
      {"THEME", QStringLiteral("1")},
  };
}

void WriteSettings(Writer& db, const std::vector<Setting>& settings, const QString& group) {
  auto st = db.Prepare(
      "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, valoraux, PoliticaNegocio) "
      "VALUES (?1, ?2, ?3, '', 0)");
  const QString unit = Code(QStringLiteral("1"));  // the business unit, trimmed
  for (const Setting& s : settings) {
    QString key = QString::fromLatin1(s.key);
    if (key.endsWith(QLatin1String("_UN_"))) key += unit;  // per business unit
    // Keys are stored upper-cased, whatever their spelling in the list.
    st.Text(1, key.toUpper()).Text(2, group).Text(3, s.value).Run();
  }
}

// Writes every table of the main database in one transaction, committed at the end. A failure
// before Commit leaves nothing, because the Writer then closes the connection uncommitted.
void WriteMain(Writer& db, DemoData& d, DemoReport& report) {
  db.Begin();
  // The business unit's code at width 4, shared by the unit, the users and the warehouses.
  const QString unitCode = Code(QStringLiteral("1"), 4);

  WriteSettings(db, MainSettings(d), QStringLiteral("DATOS"));

  {
    auto st = db.Prepare(
        "INSERT INTO V_TA_UnidadNegocio (codigo, razon_social, Cuit, PDV) "
        "VALUES (?1, ?2, ?3, ?4)");
    st.Text(1, unitCode)
        .Text(2, QStringLiteral("Distribuidora del Plata S.A. - Casa Central"))
        .Text(3, QStringLiteral("30-12345678-1"))
        .Text(4, QStringLiteral("0001"))
        .Run();
  }
  {
    auto st = db.Prepare(
        "INSERT INTO TA_USUARIOS (Nombre, Password, SISTEMA, Administrador, UNegocio, "
        "verproforma, clasepusa) VALUES (?1, ?2, 'qz417mr', ?3, ?4, 0, '')");
    // The administrator (Administrador 1) and the operator (0), both of the business unit, with
    // their passwords stored as Cifrar returns them.
    st.Text(1, kDemoAdministrator)
        .Text(2, Fn().Cifrar(kDemoAdministratorPassword))
        .Int(3, 1)
        .Text(4, unitCode)
        .Run();
    st.Text(1, kDemoOperator)
        .Text(2, Fn().Cifrar(kDemoOperatorPassword))
        .Int(3, 0)
        .Text(4, unitCode)
        .Run();
  }
  {
    auto st = db.Prepare(
        "INSERT INTO V_TA_DEPOSITO (IdDeposito, Descripcion, UnidadNegocio) "
        "VALUES (?1, ?2, ?3)");
    for (const WarehouseShape& w : d.shape.warehouses)
      st.Text(1, Warehouse(w.number)).Text(2, w.name).Text(3, unitCode).Run();
  }
  {
    auto st =
        db.Prepare("INSERT INTO V_TA_MotivoStock (IdMotivoStock, Descripcion) VALUES (?1, ?2)");
    const char* const reasons[] = {"Reubicación interna", "Reposición de picking",
                                   "Ajuste por rotura", "Consolidación de lotes"};
    int n = 1;
    // Reason codes 1 to 4 at width 4; MOTIVOSTOCKDEFAULT names code 1 without width.
    for (const char* r : reasons)
      st.Text(1, Code(QString::number(n++), 4)).Text(2, QString::fromUtf8(r)).Run();
  }
  {
    auto st = db.Prepare("INSERT INTO V_TA_FAMILIAS (IdFamilia, Descripcion) VALUES (?1, ?2)");
    for (const FamilyRow& f : d.families) st.Text(1, Code(f.code)).Text(2, f.name).Run();
    auto tt = db.Prepare("INSERT INTO v_ta_tipoarticulo (IdTipo, Descripcion) VALUES (?1, ?2)");
    for (const FamilyRow& t : d.types) tt.Text(1, Code(t.code)).Text(2, t.name).Run();
  }
  {
    auto st = db.Prepare(
        "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, Presentacion, IdUnidad, "
        "IdFamilia, IdTipo, idrubro, UsaLote, UsaTalle, Perecedero, SUSPENDIDO) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, NULL, ?7, 0, ?8, ?9)");
    // Equivalences are interleaved with the articles through a second Rows, which keeps its own
    // pending batch.
    auto eq = db.Prepare(
        "INSERT INTO S_TA_EQUIV (IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV, Coeficiente) "
        "VALUES (?1, ?2, ?3, ?4)");
    for (const ArticleRow& a : d.articles) {
      st.Text(1, a.code)
          .Text(2, a.name)
          .Text(3, a.presentation)
          .Text(4, Code(a.unit, 4))
          .Text(5, Code(a.family))
          .Text(6, Code(a.type))
          .Int(7, a.lots)
          .Int(8, a.perishable)
          .Int(9, a.suspended)
          .Run();
      // The base unit paired with itself, so positions counted in it are usable; then the box.
      eq.Text(1, a.code).Text(2, Code(a.unit, 4)).Text(3, Code(a.unit, 4)).Real(4, 1).Run();
      ++report.equivalences;
      if (!a.boxUnit.isEmpty()) {
        // The box row converts the box unit to the base unit, with perBox as the coefficient: CJ
        // to UN at 24.
        eq.Text(1, a.code)
            .Text(2, Code(a.boxUnit, 4))
            .Text(3, Code(a.unit, 4))
            .Real(4, a.perBox)
            .Run();
        ++report.equivalences;
      }
    }
    report.articles = (long long)d.articles.size();
  }

  // Balances: each active article in turn takes one row in a position that accepts it, its own
  // reserved positions first, until the target is reached. Lots get their own rows.
  Random rnd(kSeed);
  std::vector<int> levels;  // indices of stock-taking positions
  QHash<QString, std::vector<int>> reservedFor;
  for (int i = 0; i < int(d.positions.size()); ++i) {
    const PositionRow& p = d.positions[size_t(i)];
    if (p.title) continue;
    levels.push_back(i);
    // Positions come in code order, so each article's reserved list does too; an article's nth
    // balance tries its nth reserved position first.
    if (!p.article.isEmpty()) reservedFor[p.article].push_back(i);
  }
  std::vector<int> active;
  for (int i = 0; i < int(d.articles.size()); ++i)
    if (!d.articles[size_t(i)].suspended) active.push_back(i);
  // Balance rows already given to each article; this count picks its next reserved position and
  // its lot number.
  std::vector<int> rowsOf(d.articles.size(), 0);
  // The key holds the article index in the high 32 bits and the position index in the low bits, so
  // an article without lots gets at most one row per position.
  QSet<quint64> placed;  // article and position pairs without lots
  {
    auto st = db.Prepare(
        "INSERT INTO ac_saldoslayout (IdDeposito, IdPosicion, IdArticulo, NroLote, "
        "idunidadposicion, saldoPOSICION, idunidadArticulo, SaldoArticulo) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    // Attempts that found no position. The loop also stops once they reach the target, so a layout
    // that cannot hold the target still ends.
    long long misses = 0;
    for (long long k = 0; report.balances < d.balanceTarget && misses < d.balanceTarget; ++k) {
      // Articles take turns: with the 49 active small articles, k = 50 is the second active
      // article again.
      const int ai = active[size_t(k % (long long)active.size())];
      const ArticleRow& a = d.articles[size_t(ai)];
      const int nth = rowsOf[size_t(ai)];
      const auto& own = reservedFor.value(a.code);
      int chosen = -1;
      for (int attempt = 0; attempt < 60 && chosen < 0; ++attempt) {
        // Only the first attempt tries the article's own reserved position; the other 59 draw
        // random stock levels.
        const int pi = attempt == 0 && nth < int(own.size())
                           ? own[size_t(nth)]
                           : levels[size_t(rnd.Below(int(levels.size())))];
        const PositionRow& p = d.positions[size_t(pi)];
        // A position needs room for at least one more unit of its own.
        if (!Accepts(p, a) || p.capacity - p.used < 1) continue;
        if (!a.lots && placed.contains((quint64(ai) << 32) | quint64(pi))) continue;
        chosen = pi;
      }
      if (chosen < 0) {
        ++misses;
        continue;
      }
      PositionRow& p = d.positions[size_t(chosen)];
      // room is the free capacity in the position's unit, and the quantity is drawn from 1 to a
      // quarter of it: with 40 free, 1 to 10; with fewer than 8 free, always 1.
      const int room = int(p.capacity - p.used);
      const int quantity = std::max(1, rnd.Between(1, std::max(1, room / 4)));
      p.used += quantity;
      // The quantity in the article's unit: the same as the position's when the units match,
      // otherwise boxes times perBox, so 3 CJ of 24 is 72 UN.
      const double inArticleUnit = p.unit == a.unit ? quantity : double(quantity) * a.perBox;
      placed.insert((quint64(ai) << 32) | quint64(chosen));
      ++rowsOf[size_t(ai)];
      st.Text(1, p.warehouse).Text(2, p.code).Text(3, a.code);
      if (a.lots)
        st.Text(4, QStringLiteral("L26%1-%2").arg(Digits(1 + nth % 12, 2), Digits(ai % 1000, 3)));
      else
        st.Null(4);
      st.Text(5, Code(p.unit, 4))
          .Real(6, quantity)
          .Text(7, Code(a.unit, 4))
          .Real(8, inArticleUnit)
          .Run();
      ++report.balances;
    }
  }

  {
    auto st = db.Prepare(
        "INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion, Descripcion, ORDENINGRESO, "
        "IdUnidad, HABILITADO, CAPACIDAD, TITULO, IdArticulo, IdFamilia, IdTipo, "
        "IdRubro) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, NULL)");
    for (const PositionRow& p : d.positions) {
      st.Text(1, p.warehouse).Text(2, p.code).Text(3, p.name).Int(4, p.order);
      // Titles are written enabled, with no unit or capacity, and TITULO 1.
      if (p.title)
        st.Null(5).Int(6, 1).Null(7).Int(8, 1);
      else
        st.Text(5, Code(p.unit, 4)).Int(6, p.enabled).Real(7, p.capacity).Int(8, 0);
      // Only a value that is empty after formatting is stored as NULL.
      auto optional = [&](int i, const QString& v) {
        if (v.isEmpty())
          st.Null(i);
        else
          st.Text(i, v);
      };
      optional(9, p.article);
      optional(10, Code(p.family));
      optional(11, Code(p.type));
      st.Run();
    }
    report.positions = (long long)d.positions.size();
  }
  db.Commit();
}

// The statistics database gets only its TimeOut setting, in the group BaseDeDatos.
void WriteStatistics(Writer& db) {
  db.Begin();
  WriteSettings(db, {{"TimeOut", QStringLiteral("90")}}, QStringLiteral("BaseDeDatos"));
  db.Commit();
}

// ------------------------------------------------------------------------------------------------
// Building
// ------------------------------------------------------------------------------------------------

// The main database first.
const char* const kDatabases[] = {kDemoDatabase, kDemoStatisticsDatabase};

// Each database is built aside under its name and this suffix, and takes its place only once
// both are complete.
QString Aside(const char* database) {
  // A database X is built aside as X_NUEVA.
  return QString::fromLatin1(database) + QStringLiteral("_NUEVA");
}

void Check(bool ok, const QString& why) {
  if (!ok) Fail(why);
}

// Builds the demo on `site`, replacing the demo databases there when `options.force`. A build that
// fails before the new databases are complete leaves the old demo as it was and removes what it
// made (a login that was there stays).
void Build(const DatabaseSite& site, const DemoOptions& options, DemoReport& r) {
  // Shared error text, filled by the site call whose failure Check then reports.
  QString why;
  QStringList existing;               // the demo databases there before, as the site names them
  bool had[2] = {false, false};       // ... by database
  bool hadLogin[2] = {false, false};  // the logins there before
  for (int i = 0; i < 2; ++i) {
    // Both states are recorded before anything changes; the cleanup after a failure depends on
    // them.
    Check(site.Exists(kDatabases[i], &had[i], &why), why);
    Check(site.LoginExists(kDatabases[i], &hadLogin[i], &why), why);
    if (had[i]) existing << site.Where(kDatabases[i]);
  }
  // Without force, any existing demo database stops the build before anything is created.
  if (!existing.isEmpty() && !options.force)
    Fail(QStringLiteral("A demo already exists%1 (%2); nothing was changed. Use --force to "
                        "replace it.")
             .arg(site.OnServer() ? QStringLiteral(" on the server") : QString(),
                  existing.join(QStringLiteral(", "))));
  r.mainPath = site.Where(kDemoDatabase);
  r.statisticsPath = site.Where(kDemoStatisticsDatabase);

  // Tells the handler whether replacing has begun; from then on the aside databases are not
  // removed.
  bool swapping = false;
  try {
    QElapsedTimer timer;
    timer.start();
    DemoData data = options.size == DemoSize::Large ? LargeData() : SmallData();
    for (const char* database : kDatabases) {
      const QString login = QString::fromLatin1(database);
      // Create refuses a database that exists, so an aside database left by an interrupted build
      // is removed first.
      Check(site.Remove(Aside(database), &why), why);  // left by an interrupted build
      Check(site.Create(Aside(database), login, &why), why);
      const QString connection = site.ConnectionString(Aside(database), login, &why);
      Check(!connection.isEmpty(), why);
      // One Writer per database. Close reports a failed close, while an exception leaves the
      // destructor to close without committing.
      Writer db(connection);
      // Compares pointers: the first entry of kDatabases is the main database.
      if (database == kDatabases[0])
        WriteMain(db, data, r);
      else
        WriteStatistics(db);
      db.Close();
    }
    // The time covers data generation and the writing of both databases, not the replacement.
    r.milliseconds = timer.elapsed();

    // Both databases are complete: put them in place of any old ones. From here on the new
    // databases are kept whatever happens.
    swapping = true;
    // Each Replace removes the old database before putting the new one in its place.
    for (const char* database : kDatabases)
      Check(site.Replace(Aside(database), QString::fromLatin1(database), &why), why);
  } catch (const BuildFailure& f) {
    if (swapping)
      Fail(QStringLiteral("%1 (the new demo databases are kept as %2 and %3)")
               .arg(f.message, site.Where(Aside(kDemoDatabase)),
                    site.Where(Aside(kDemoStatisticsDatabase))));
    // The cleanup ignores its own errors, so the original failure is what reaches the caller.
    for (int i = 0; i < 2; ++i) {
      site.Remove(Aside(kDatabases[i]), nullptr);
      // A login the build made goes with the database it made for it.
      if (!had[i] && !hadLogin[i]) site.Remove(kDatabases[i], nullptr);
    }
    // Rethrows the original BuildFailure.
    throw;
  }
}

// The demo entry's name in BASES.TXT, made from the demo database and server names.
QString DemoEntryName() {
  return NombreEntradaBase(QString::fromLatin1(kDemoDatabase), QString::fromLatin1(kDemoServer));
}

// Adds the demo's entry to BASES.TXT as the registration writes it, unless it is there already.
bool EnsureBasesEntry(const QString& home, QString* path) {
  // BASES.TXT is found without regard to case; when it is missing, the file is written new under
  // that spelling.
  const QString found = rt::FindEntry(QDir(home), QStringLiteral("BASES.TXT"), QDir::Files);
  *path = found.isEmpty() ? QDir(home).filePath(QStringLiteral("BASES.TXT")) : found;
  // When an entry's trimmed name matches the demo's, nothing is written and false is returned.
  if (!found.isEmpty())
    for (const EntradaBase& e : LeerBases(*path))
      if (rt::Trim(e.Nombre) == DemoEntryName()) return false;
  const QString db = QString::fromLatin1(kDemoDatabase);
  // rt::Try reports a registration failure as false, and rt::Err then holds its description.
  if (!rt::Try([&] {
        RegistrarBaseEnArchivo(*path, DemoEntryName(), db, db, db, QString::fromLatin1(kDemoServer),
                               false);
      }))
    Fail(QStringLiteral("Cannot write %1: %2").arg(*path, rt::Err().Description));
  return true;
}

}  // namespace

// Program parameters that open the demo as the operator, with the operator's password as given.
QString DemoParameterString() {
  return QStringLiteral("@Server=%1; @DbName=%2; @Usuario=%3; @UsuarioLogeado=%3; @Password=%4;")
      .arg(kDemoServer, kDemoDatabase, kDemoOperator, kDemoOperatorPassword);
}

// One BASES.TXT line: the entry name, the database name twice, the database name passed through
// Cifrar, and the server, each trimmed.
QString DemoBasesEntry() {
  const QString db = QString::fromLatin1(kDemoDatabase).trimmed();
  return DemoEntryName() + u',' + db + u',' + db + u',' + Fn().Cifrar(db).trimmed() + u',' +
         QString::fromLatin1(kDemoServer).trimmed();
}

// Demo files already under `home`, found as the connections would find them; an empty list means
// none.
QStringList ExistingDemoFiles(const QString& home) {
  const ado::DataRootScope root(home);
  QStringList files;
  for (const char* db : kDatabases)
    if (const auto f = ado::FindDatabaseFile(kDemoServer, QString::fromLatin1(db))) files << *f;
  return files;
}

bool CreateDemo(const QString& home, const DemoOptions& options, DemoReport* report,
                QString* error) {
  // A caller may pass no report, and a local one then takes the figures. Resetting it drops
  // figures left from an earlier call.
  DemoReport local;
  DemoReport& r = report ? *report : local;
  r = DemoReport{};
  try {
    if (home.trimmed().isEmpty()) Fail(QStringLiteral("No program folder given."));
    // An existing path must be a folder; a missing one is created owner-only.
    if (QFileInfo(home).exists() && !QFileInfo(home).isDir())
      Fail(QStringLiteral("%1 is not a folder.").arg(home));
    if (!rt::MakeOwnerOnlyFolder(home))
      Fail(QStringLiteral("Cannot create the folder %1.").arg(home));
    {
      // The connections find the demo's files under this program folder.
      const ado::DataRootScope root(home);
      // The scope stays open for the whole build, so every connection and file lookup inside it
      // resolves under `home`.
      Build(DatabaseSite::Folder(home, QString::fromLatin1(kDemoServer)), options, r);
    }
    // BASES.TXT is written only after the databases are in place; a failure here still leaves the
    // new demo built.
    r.basesChanged = EnsureBasesEntry(home, &r.basesPath);
    return true;
  } catch (const BuildFailure& f) {
    if (error) *error = f.message;
    return false;
  }
}

bool CreateServerDemo(const QString& admin, const DemoOptions& options, DemoReport* report,
                      QString* error) {
  DemoReport local;
  DemoReport& r = report ? *report : local;
  r = DemoReport{};
  try {
    // The server demo writes no BASES.TXT entry; logins and ownership come from the site.
    Build(DatabaseSite::Server(admin), options, r);
    return true;
  } catch (const BuildFailure& f) {
    if (error) *error = f.message;
    return false;
  }
}

QString ServerAdministrator(const QString& server) {
  return DatabaseSite::ServerAdministrator(server);
}

}  // namespace dbschema
