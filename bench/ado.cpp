// The ADO layer beside the raw engine doing the same work, side by side in one run, on both
// engines: an embedded SQLite file against raw SQLite, a PostgreSQL database against raw libpq.
// - Snapshot: a 100,000-row recordset opened and every field of every row read once, against
//   the raw engine reading the same query and keeping every cell as an equivalent value (int64,
//   double, QString), and against raw reading that keeps nothing (SQLite: stepping; PostgreSQL:
//   PQexec of the same SELECT, every cell's bytes touched);
// - Batch: 10,000 INSERTs of one shape sent as one Execute in one transaction, as the save path
//   sends them, against the raw engine running the same literal text at once (sqlite3_exec;
//   PQexec, one round trip) and against one raw INSERT prepared once and bound 10,000 times
//   (on PostgreSQL PQprepare + PQexecPrepared, one round trip each, and the same pipelined in
//   blocks of 1,000, which is what a client that stops at the first failure can at best do);
// - Shapes: 10,000 INSERTs cycling through 8 and through 100 shapes (one table each), sent as
//   one Execute, against the raw engine running the translated text at once (sqlite3_exec).
// Each iteration runs every case of a benchmark once, in turn, so that the machine's load weighs
// on all alike. The counters give each case's median wall and CPU time and the median of the
// per-iteration ratios of the ADO case to each raw case, and the page faults each case takes.
// CPU time is this thread's: on PostgreSQL the server's own work is not in it.
//
// The PostgreSQL server is the one --pg_conninfo=<libpq string> or TF_PG_CONNINFO names, else a
// private one started for the run (scripts/pg-instance.sh); the benchmarks Pg* use it.
//
// Each case is one function (AdoSnapshotOnce, RawValuesOnce, RawSteppingOnce, AdoBatchOnce,
// RawExecOnce, RawPreparedOnce and their Pg* counterparts) so that an instruction count can be
// taken per case:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*AdoSnapshotOnce*'
//     bench_ado --benchmark_filter=Snapshot

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/medidas.h"
#include "bench/pg_server.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/ado/translator.h"

namespace {

using bench::Median;

constexpr int kRows = 100000;
constexpr int kStatements = 10000;
constexpr int kShapeTables = 100;

struct BenchDb {
  QTemporaryDir dir;
  QString path;
  std::shared_ptr<ado::Connection> cnn;
  sqlite3* raw = nullptr;

  BenchDb() {
    ado::SetDataRoot(dir.path());
    path = ado::DatabaseFilePath("SRV", "Bench");
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    std::string schema =
        "CREATE TABLE t (id INTEGER PRIMARY KEY, code VARCHAR(25), qty NUMERIC(18,4),"
        " name NVARCHAR(40), flag BIT);"
        "CREATE TABLE b (id INTEGER, code VARCHAR(25), qty NUMERIC(18,4));";
    for (int k = 0; k < kShapeTables; ++k)
      schema += "CREATE TABLE s" + std::to_string(k) +
                " (id INTEGER, code VARCHAR(25), qty NUMERIC(18,4));";
    sqlite3_exec(db, (schema + "BEGIN;").c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
      const std::string code = "ART" + std::to_string(i);
      const std::string name = "Articulo numero " + std::to_string(i);
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 3, i * 0.25);
      sqlite3_bind_text(st, 4, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 5, i % 2);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    cnn = std::make_shared<ado::Connection>();
    cnn->Open("PROVIDER=SQLOLEDB;Server=SRV;Database =Bench;UId=sa;Pwd=x;");
    // The raw handle as the connection opens its own: one thread, write-ahead log, full syncs.
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(raw,
                 "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;",
                 nullptr, nullptr, nullptr);
  }
  ~BenchDb() { sqlite3_close(raw); }
};

BenchDb& Db() {
  static BenchDb db;
  return db;
}

// ---- Snapshot -------------------------------------------------------------------------------

[[gnu::noinline]] void AdoSnapshotOnce(const std::shared_ptr<ado::Connection>& cnn) {
  ado::Recordset rs;
  rs.Open("SELECT * FROM t", cnn, ado::adOpenForwardOnly, ado::adLockReadOnly);
  ado::Fields& fields = rs.Fields();
  const long n = fields.Count();
  long rows = 0;
  while (!rs.EOF_()) {
    for (long i = 0; i < n; ++i) {
      rt::Variant v = fields.Item(i).Value();
      benchmark::DoNotOptimize(v);
    }
    rs.MoveNext();
    ++rows;
  }
  if (rows != kRows) std::abort();
  rs.Close();
}

// The same rows read through the ADO layer into the typed row RawValuesOnce keeps: each
// Field's Value converted as a program would convert it (CLng, CStr, CDbl, CBool).
[[gnu::noinline]] void AdoTypedSnapshotOnce(const std::shared_ptr<ado::Connection>& cnn) {
  std::vector<int64_t> ids, flags;
  std::vector<QString> codes, names;
  std::vector<double> qtys;
  ado::Recordset rs;
  rs.Open("SELECT * FROM t", cnn, ado::adOpenForwardOnly, ado::adLockReadOnly);
  ado::Fields& fields = rs.Fields();
  ado::Field& id = fields.Item(0L);
  ado::Field& code = fields.Item(1L);
  ado::Field& qty = fields.Item(2L);
  ado::Field& name = fields.Item(3L);
  ado::Field& flag = fields.Item(4L);
  while (!rs.EOF_()) {
    ids.push_back(id.Value().ToLong());
    codes.push_back(code.Value().ToString());
    qtys.push_back(qty.Value().ToDouble());
    names.push_back(name.Value().ToString());
    flags.push_back(flag.Value().ToBool() ? 1 : 0);
    rs.MoveNext();
  }
  rs.Close();
  if (ids.size() != size_t(kRows)) std::abort();
  benchmark::DoNotOptimize(codes.data());
  benchmark::DoNotOptimize(names.data());
}

// Every cell kept as the value a program would hold: int64, QString, double.
[[gnu::noinline]] void RawValuesOnce(BenchDb& db) {
  std::vector<int64_t> ids, flags;
  std::vector<QString> codes, names;
  std::vector<double> qtys;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db.raw, "SELECT * FROM t", -1, &st, nullptr);
  auto text = [&](int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return QString::fromUtf8(p, sqlite3_column_bytes(st, col));
  };
  while (sqlite3_step(st) == SQLITE_ROW) {
    ids.push_back(sqlite3_column_int64(st, 0));
    codes.push_back(text(1));
    qtys.push_back(sqlite3_column_double(st, 2));
    names.push_back(text(3));
    flags.push_back(sqlite3_column_int64(st, 4));
  }
  sqlite3_finalize(st);
  if (ids.size() != size_t(kRows)) std::abort();
  benchmark::DoNotOptimize(codes.data());
  benchmark::DoNotOptimize(names.data());
}

// Stepping that reads every cell and keeps nothing.
[[gnu::noinline]] void RawSteppingOnce(BenchDb& db) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db.raw, "SELECT * FROM t", -1, &st, nullptr);
  long rows = 0;
  size_t bytes = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
    bytes += size_t(sqlite3_column_bytes(st, 1));
    benchmark::DoNotOptimize(sqlite3_column_double(st, 2));
    bytes += size_t(sqlite3_column_bytes(st, 3));
    benchmark::DoNotOptimize(sqlite3_column_int(st, 4));
    ++rows;
  }
  sqlite3_finalize(st);
  if (rows != kRows) std::abort();
  benchmark::DoNotOptimize(bytes);
}

// ---- Batch ----------------------------------------------------------------------------------

QString Insert(int i) {
  return QStringLiteral("INSERT INTO b (id, code, qty) VALUES (%1, 'ART%1', %1.5)").arg(i);
}

// As the save path sends it: the transaction's opening, then one statement a line.
QString Batch() {
  QString text = QStringLiteral("BEGIN TRANSACTION \r\r\r");
  for (int i = 0; i < kStatements; ++i) text += Insert(i) + QLatin1Char('\r');
  return text;
}

// The same statements as the engine's text, in a transaction that `begin` opens.
std::string ExecText(const char* begin) {
  std::string text = std::string(begin) + ";\n";
  for (int i = 0; i < kStatements; ++i) text += Insert(i).toStdString() + ";\n";
  return text + "COMMIT;";
}

[[gnu::noinline]] void AdoBatchOnce(ado::Connection& cnn, const QString& batch) {
  cnn.Execute(batch);
  cnn.Execute("COMMIT TRANSACTION");
}

[[gnu::noinline]] void RawExecOnce(BenchDb& db, const std::string& text) {
  if (sqlite3_exec(db.raw, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

[[gnu::noinline]] void RawPreparedOnce(BenchDb& db) {
  sqlite3_exec(db.raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db.raw, "INSERT INTO b (id, code, qty) VALUES (?, ?, ?)", -1, &st, nullptr);
  for (int i = 0; i < kStatements; ++i) {
    const std::string code = "ART" + std::to_string(i);
    sqlite3_bind_int64(st, 1, i);
    sqlite3_bind_text(st, 2, code.c_str(), int(code.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, i + 0.5);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db.raw, "COMMIT", nullptr, nullptr, nullptr);
}

// ---- Shapes ---------------------------------------------------------------------------------

// The i-th INSERT of a batch cycling through `shapes` shapes: one table each.
QString ShapeInsert(int i, int shapes) {
  return QStringLiteral("INSERT INTO s%2 (id, code, qty) VALUES (%1, 'ART%1', %1.5)")
      .arg(i)
      .arg(i % shapes);
}

QString ShapesBatch(int shapes) {
  QString text = QStringLiteral("BEGIN TRANSACTION \r\r\r");
  for (int i = 0; i < kStatements; ++i) text += ShapeInsert(i, shapes) + QLatin1Char('\r');
  return text;
}

// The same statements as the translator writes them, run at once in one transaction.
std::string ShapesExecText(int shapes) {
  std::string text = "BEGIN IMMEDIATE;\n";
  for (int i = 0; i < kStatements; ++i)
    for (const QString& s : ado::TranslateBatch(ShapeInsert(i, shapes)))
      text += s.toStdString() + ";\n";
  return text + "COMMIT;";
}

void EmptyShapeTables(BenchDb& db) {
  std::string sql;
  for (int k = 0; k < kShapeTables; ++k) sql += "DELETE FROM s" + std::to_string(k) + ";";
  sqlite3_exec(db.raw, sql.c_str(), nullptr, nullptr, nullptr);
}

// ---- PostgreSQL -----------------------------------------------------------------------------

// The same tables on a database of the server, as the reference schema types its columns:
// text in the case-insensitive collation, BIT as smallint.
constexpr char kPgTables[] = R"SQL(
CREATE TABLE t (id INTEGER PRIMARY KEY, code VARCHAR(25) COLLATE sqlserver, qty NUMERIC(18,4),
  name VARCHAR(40) COLLATE sqlserver, flag SMALLINT);
CREATE TABLE b (id INTEGER, code VARCHAR(25) COLLATE sqlserver, qty NUMERIC(18,4));
INSERT INTO t SELECT i, 'ART' || i, i * 0.25, 'Articulo numero ' || i, i % 2
  FROM generate_series(0, 99999) i;
ANALYZE t;
)SQL";

struct PgBenchDb {
  bench_pg::Database db;
  std::shared_ptr<ado::Connection> cnn;
  PGconn* raw = nullptr;

  PgBenchDb() {
    bench_pg::Server& server = bench_pg::Server::Get();
    db = server.Create(QStringLiteral("BenchAdo"), kPgTables);
    cnn = std::make_shared<ado::Connection>();
    cnn->Open(db.adoConnection);
    raw = server.Connect(db.conninfo);
  }
  ~PgBenchDb() { PQfinish(raw); }

  // Runs `sql` on the raw connection; the run stops when it fails.
  void Run(const char* sql) const {
    PGresult* r = PQexec(raw, sql);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      std::fprintf(stderr, "%s: %s", sql, PQresultErrorMessage(r));
      std::abort();
    }
    PQclear(r);
  }
};

PgBenchDb& PgDb() {
  static PgBenchDb db;
  return db;
}

// Every cell kept as the value a program would hold, read from the server's text form.
[[gnu::noinline]] void PgRawValuesOnce(PgBenchDb& db) {
  std::vector<int64_t> ids, flags;
  std::vector<QString> codes, names;
  std::vector<double> qtys;
  PGresult* r = PQexec(db.raw, "SELECT * FROM t");
  const int rows = PQntuples(r);
  auto text = [&](int row, int col) {
    return QString::fromUtf8(PQgetvalue(r, row, col), PQgetlength(r, row, col));
  };
  for (int i = 0; i < rows; ++i) {
    ids.push_back(std::strtoll(PQgetvalue(r, i, 0), nullptr, 10));
    codes.push_back(text(i, 1));
    qtys.push_back(std::strtod(PQgetvalue(r, i, 2), nullptr));
    names.push_back(text(i, 3));
    flags.push_back(std::strtoll(PQgetvalue(r, i, 4), nullptr, 10));
  }
  PQclear(r);
  if (ids.size() != size_t(kRows)) std::abort();
  benchmark::DoNotOptimize(codes.data());
  benchmark::DoNotOptimize(names.data());
}

// The same query read and every cell's bytes touched, nothing kept.
[[gnu::noinline]] void PgRawReadingOnce(PgBenchDb& db) {
  PGresult* r = PQexec(db.raw, "SELECT * FROM t");
  const int rows = PQntuples(r);
  const int cols = PQnfields(r);
  size_t bytes = 0;
  for (int i = 0; i < rows; ++i) {
    for (int c = 0; c < cols; ++c) bytes += size_t(PQgetlength(r, i, c)) + *PQgetvalue(r, i, c);
  }
  PQclear(r);
  if (rows != kRows) std::abort();
  benchmark::DoNotOptimize(bytes);
}

[[gnu::noinline]] void PgRawExecOnce(PgBenchDb& db, const std::string& text) {
  db.Run(text.c_str());
}

constexpr char kPgInsert[] = "INSERT INTO b (id, code, qty) VALUES ($1, $2, $3)";

// The parameters of the i-th row, as text.
struct PgRow {
  std::string id, code, qty;
  const char* values[3];
  explicit PgRow(int i)
      : id(std::to_string(i)),
        code("ART" + id),
        qty(id + ".5"),
        values{id.c_str(), code.c_str(), qty.c_str()} {}
};

[[gnu::noinline]] void PgRawPreparedOnce(PgBenchDb& db) {
  db.Run("BEGIN");
  PGresult* p = PQprepare(db.raw, "", kPgInsert, 3, nullptr);
  if (PQresultStatus(p) != PGRES_COMMAND_OK) std::abort();
  PQclear(p);
  for (int i = 0; i < kStatements; ++i) {
    const PgRow row(i);
    PGresult* r = PQexecPrepared(db.raw, "", 3, row.values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) std::abort();
    PQclear(r);
  }
  db.Run("COMMIT");
}

// Reads the answers of `queries` commands of a pipeline, each a success, and of the sync after
// them.
void PgPipelineResults(PGconn* raw, int queries) {
  for (int q = 0; q < queries; ++q) {
    PGresult* r = PQgetResult(raw);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) std::abort();
    PQclear(r);
    if (PQgetResult(raw) != nullptr) std::abort();  // the end of that query's results
  }
  PGresult* sync = PQgetResult(raw);
  if (PQresultStatus(sync) != PGRES_PIPELINE_SYNC) std::abort();
  PQclear(sync);
}

// The prepared INSERT pipelined: blocks of 1,000 sent at once, each block's results read before
// the next is sent (so that neither side's buffers fill up).
[[gnu::noinline]] void PgRawPipelinedOnce(PgBenchDb& db) {
  constexpr int kBlock = 1000;
  auto results = [&](int queries) { PgPipelineResults(db.raw, queries); };
  if (PQenterPipelineMode(db.raw) != 1) std::abort();
  PQsendQueryParams(db.raw, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
  PQsendPrepare(db.raw, "", kPgInsert, 3, nullptr);
  PQpipelineSync(db.raw);
  results(2);
  for (int from = 0; from < kStatements; from += kBlock) {
    const int to = std::min(kStatements, from + kBlock);
    for (int i = from; i < to; ++i) {
      const PgRow row(i);
      PQsendQueryPrepared(db.raw, "", 3, row.values, nullptr, nullptr, 0);
    }
    PQpipelineSync(db.raw);
    results(to - from);
  }
  PQsendQueryParams(db.raw, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
  PQpipelineSync(db.raw);
  results(1);
  if (PQexitPipelineMode(db.raw) != 1) std::abort();
}

// ---- Side by side ---------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Page faults taken by this thread so far: the memory a case touches for the first time.
double PageFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return double(u.ru_minflt + u.ru_majflt);
}

struct Case {
  const char* name;
  std::function<void()> run;
  std::function<void()> after;  // untimed clean-up
  std::vector<double> wall, cpu, faults;
};

// Runs the cases in turn once per iteration (the first is the ADO case, whose time is the
// benchmark's) and sets the counters.
void SideBySide(benchmark::State& state, std::vector<Case> cases) {
  for (auto _ : state) {
    for (Case& c : cases) {
      const double f0 = PageFaults();
      const auto w0 = Clock::now();
      const double c0 = ThreadCpu();
      c.run();
      c.cpu.push_back(ThreadCpu() - c0);
      c.faults.push_back(PageFaults() - f0);
      c.wall.push_back(std::chrono::duration<double>(Clock::now() - w0).count());
      if (c.after) c.after();
    }
    state.SetIterationTime(cases.front().wall.back());
  }
  const Case& ours = cases.front();
  for (const Case& c : cases) {
    state.counters[std::string("ms_") + c.name] = Median(c.wall) * 1e3;
    state.counters[std::string("cpu_ms_") + c.name] = Median(c.cpu) * 1e3;
    state.counters[std::string("faults_") + c.name] = Median(c.faults);
    if (&c == &ours) continue;
    std::vector<double> wall, cpu;
    for (size_t i = 0; i < c.wall.size(); ++i) {
      wall.push_back(ours.wall[i] / c.wall[i]);
      cpu.push_back(ours.cpu[i] / c.cpu[i]);
    }
    state.counters[std::string("ratio_") + c.name] = Median(wall);
    state.counters[std::string("ratio_cpu_") + c.name] = Median(cpu);
  }
}

void Snapshot(benchmark::State& state) {
  BenchDb& db = Db();
  SideBySide(state, {{"ado", [&] { AdoSnapshotOnce(db.cnn); }, {}, {}, {}, {}},
                     {"raw_values", [&] { RawValuesOnce(db); }, {}, {}, {}, {}},
                     {"raw_stepping", [&] { RawSteppingOnce(db); }, {}, {}, {}, {}}});
}

void Batch(benchmark::State& state) {
  BenchDb& db = Db();
  const QString batch = Batch();
  const std::string exec = ExecText("BEGIN IMMEDIATE");
  auto empty = [&] { sqlite3_exec(db.raw, "DELETE FROM b", nullptr, nullptr, nullptr); };
  SideBySide(state, {{"ado", [&] { AdoBatchOnce(*db.cnn, batch); }, empty, {}, {}, {}},
                     {"raw_exec", [&] { RawExecOnce(db, exec); }, empty, {}, {}, {}},
                     {"raw_prepared", [&] { RawPreparedOnce(db); }, empty, {}, {}, {}}});
}

void Shapes(benchmark::State& state) {
  BenchDb& db = Db();
  const int shapes = int(state.range(0));
  const QString batch = ShapesBatch(shapes);
  const std::string exec = ShapesExecText(shapes);
  auto empty = [&] { EmptyShapeTables(db); };
  SideBySide(state, {{"ado", [&] { AdoBatchOnce(*db.cnn, batch); }, empty, {}, {}, {}},
                     {"raw_exec", [&] { RawExecOnce(db, exec); }, empty, {}, {}, {}}});
}

void PgSnapshot(benchmark::State& state) {
  PgBenchDb& db = PgDb();
  SideBySide(state, {{"ado", [&] { AdoSnapshotOnce(db.cnn); }, {}, {}, {}, {}},
                     {"raw_values", [&] { PgRawValuesOnce(db); }, {}, {}, {}, {}},
                     {"raw_reading", [&] { PgRawReadingOnce(db); }, {}, {}, {}, {}}});
}

void PgBatch(benchmark::State& state) {
  PgBenchDb& db = PgDb();
  const QString batch = Batch();
  const std::string exec = ExecText("BEGIN");
  auto empty = [&] { db.Run("TRUNCATE b"); };
  SideBySide(state, {{"ado", [&] { AdoBatchOnce(*db.cnn, batch); }, empty, {}, {}, {}},
                     {"raw_exec", [&] { PgRawExecOnce(db, exec); }, empty, {}, {}, {}},
                     {"raw_prepared", [&] { PgRawPreparedOnce(db); }, empty, {}, {}, {}},
                     {"raw_pipelined", [&] { PgRawPipelinedOnce(db); }, empty, {}, {}, {}}});
}

// ---- PostgreSQL: shapes ---------------------------------------------------------------------

// The name of shape table k ("s<k>"), also the name of its prepared INSERT.
std::string ShapeTable(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "s%d", k);
  return name;
}

// The shape tables on the server, made on first use.
void PgShapeTables(PgBenchDb& db) {
  static bool made = false;
  if (made) return;
  std::string sql;
  for (int k = 0; k < kShapeTables; ++k)
    sql += "CREATE TABLE " + ShapeTable(k) +
           " (id INTEGER, code VARCHAR(25) COLLATE sqlserver, qty NUMERIC(18,4));";
  db.Run(sql.c_str());
  made = true;
}

void PgEmptyShapeTables(PgBenchDb& db) {
  std::string sql = "TRUNCATE ";
  for (int k = 0; k < kShapeTables; ++k) sql += (k ? ", " : "") + ShapeTable(k);
  db.Run(sql.c_str());
}

// The same rows through one INSERT prepared per table, pipelined in blocks of 1,000 (each
// block's answers read before the next is sent), in one transaction.
[[gnu::noinline]] void PgRawShapesPipelinedOnce(PgBenchDb& db, int shapes) {
  constexpr int kBlock = 1000;
  auto results = [&](int queries) { PgPipelineResults(db.raw, queries); };
  if (PQenterPipelineMode(db.raw) != 1) std::abort();
  PQsendQueryParams(db.raw, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
  for (int k = 0; k < shapes; ++k) {
    const std::string name = ShapeTable(k);
    const std::string sql = "INSERT INTO " + name + " (id, code, qty) VALUES ($1, $2, $3)";
    PQsendPrepare(db.raw, name.c_str(), sql.c_str(), 3, nullptr);
  }
  PQpipelineSync(db.raw);
  results(1 + shapes);
  for (int from = 0; from < kStatements; from += kBlock) {
    const int to = std::min(kStatements, from + kBlock);
    for (int i = from; i < to; ++i) {
      const PgRow row(i);
      const std::string name = ShapeTable(i % shapes);
      PQsendQueryPrepared(db.raw, name.c_str(), 3, row.values, nullptr, nullptr, 0);
    }
    PQpipelineSync(db.raw);
    results(to - from);
  }
  PQsendQueryParams(db.raw, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
  for (int k = 0; k < shapes; ++k)
    PQsendQueryParams(db.raw, ("DEALLOCATE " + ShapeTable(k)).c_str(), 0, nullptr, nullptr, nullptr,
                      nullptr, 0);
  PQpipelineSync(db.raw);
  results(1 + shapes);
  if (PQexitPipelineMode(db.raw) != 1) std::abort();
}

// 10,000 INSERTs cycling through 8 and through 100 shapes (one table each), sent as one Execute
// in one transaction, against the translated text run at once (PQexec, one round trip) and
// against one prepared INSERT per table, pipelined.
void PgShapes(benchmark::State& state) {
  PgBenchDb& db = PgDb();
  PgShapeTables(db);
  const int shapes = int(state.range(0));
  const QString batch = ShapesBatch(shapes);
  std::string exec = "BEGIN;\n";
  for (int i = 0; i < kStatements; ++i)
    for (const QString& s : ado::TranslateBatch(ShapeInsert(i, shapes), ado::SqlTarget::Postgres))
      exec += s.toStdString() + ";\n";
  exec += "COMMIT;";
  auto empty = [&] { PgEmptyShapeTables(db); };
  SideBySide(state,
             {{"ado", [&] { AdoBatchOnce(*db.cnn, batch); }, empty, {}, {}, {}},
              {"raw_exec", [&] { PgRawExecOnce(db, exec); }, empty, {}, {}, {}},
              {"raw_pipelined", [&] { PgRawShapesPipelinedOnce(db, shapes); }, empty, {}, {}, {}}});
}

// The snapshot ratio both ways: Snapshot and PgSnapshot read the fields as Variants, these
// convert them into the typed row that raw_values keeps (ratio_raw_values is ADO / raw).
void SnapshotTyped(benchmark::State& state) {
  BenchDb& db = Db();
  SideBySide(state, {{"ado_typed", [&] { AdoTypedSnapshotOnce(db.cnn); }, {}, {}, {}, {}},
                     {"raw_values", [&] { RawValuesOnce(db); }, {}, {}, {}, {}}});
}

void PgSnapshotTyped(benchmark::State& state) {
  PgBenchDb& db = PgDb();
  SideBySide(state, {{"ado_typed", [&] { AdoTypedSnapshotOnce(db.cnn); }, {}, {}, {}, {}},
                     {"raw_values", [&] { PgRawValuesOnce(db); }, {}, {}, {}, {}}});
}

BENCHMARK(Snapshot)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Batch)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Shapes)->Arg(8)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PgSnapshot)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PgBatch)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PgShapes)->Arg(8)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SnapshotTyped)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PgSnapshotTyped)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_pg::Server::TakeFlag(argc, argv);
  benchmark::Initialize(&argc, argv);
  // A mistyped flag would otherwise run everything with the defaults, unnoticed.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  bench_pg::RunBenchmarks();
  benchmark::Shutdown();
  bench_pg::Shutdown();
  return 0;
}
