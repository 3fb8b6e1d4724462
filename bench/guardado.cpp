// Saving transfers as the stored data grow, each case against its small counterpart:
// - one article document saved through the window on an empty movement history and on one of
//   1,000,000 rows;
// - a whole position of 2,000 articles moved through the window on the large demo and on the
//   demo holding ten times its balances;
// - the read of a whole position's balances, as the transfer makes it, on a warehouse of 14,000
//   and of 1,400,000 balances;
// - one article document saved and then deleted, each timed, on a database of the large demo's
//   200,000 balances and on one of ten times as many; and the same for a whole-position document
//   of 4,000 rows (2,000 balances moved).
// The article save and the deletes against their saves run on the PostgreSQL server too; there the
// 1,000,000 history rows and the balances go in as one INSERT ... SELECT each (as the
// administrator, the ledger's triggers off: the history has no position and the balances are
// written as they stand), not through the program's save.
// The same on a PostgreSQL server (the one --pg_conninfo=<libpq string> or TF_PG_CONNINFO names,
// else a private one started for the run): the whole-position transfer on the large demo built
// by dbschema::CreateServerDemo, against its floor (the same rows inserted raw through the same
// triggers), and the read of the warehouse of 14,000 balances through the session and as one raw
// libpq query; the summary puts them against SQLite and against raw.
// The databases are built once per run, in child processes, in a temporary program folder. The
// two cases of a pair take turns in blocks within one benchmark, so that the machine's load
// weighs on both alike; only the operation itself is timed (manual time). The counters give each
// case's median, wall clock and this thread's CPU, and their ratio; the summary at the end puts
// them against their goals.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/pg_server.h"
#include "data/db_dll.h"
#include "data/sesion.h"
#include "db/fixture.h"
#include "demo/demo.h"
#include "layout/propuesta.h"
#include "platform/ado/provider.h"
#include "platform/ado/recordset.h"
#include "platform/ado/translator.h"
#include "platform/maker/barkon.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "platform/ui/scripted_host.h"
#include "tests/transfer/ventana_prueba.h"
#include "transfer/frm_transferencias.h"
#include "transfer/grabacion.h"

namespace {

using Reloj = std::chrono::steady_clock;

// ---- The run's program folder, session and results ------------------------------------------

// Fixture databases live in this server folder; the demo keeps its own.
const QString kServidor = QStringLiteral("SRV");
const QString kUsuario = QStringLiteral("banco");
const QString kDeposito = QStringLiteral("   1");

bool enHijo = false;  // this process only builds a database for its parent

[[noreturn]] void Detener(const QString& texto) {
  std::fprintf(stderr, "guardado: %s\n", qPrintable(texto));
  // A child leaves the run's folder to its parent.
  if (enHijo) _exit(2);
  std::exit(2);
}

// The program folder of the run, the scripted host that answers the window's boxes, and a
// terminator that turns an End of the program into an error instead of an exit.
struct Carpeta {
  QTemporaryDir dir;
  ui::ScriptedHost host;
  rt::ThrowingTerminator terminador;

  Carpeta() {
    if (!dir.isValid()) Detener(QStringLiteral("no temporary folder"));
    rt::App::SetPath(dir.path());
    ado::SetDataRoot(dir.path());
    ui::SetHost(&host);
    rt::SetTerminator(&terminador);
    rt::Locale::SetCurrent(rt::Locale::Point());
  }
  QString path() const { return dir.path(); }
};

Carpeta& Home() {
  static Carpeta c;
  return c;
}

// Builds in a child process: the bulk inserts and their big caches leave the heap of the
// measuring process as it was, so no case pays for the memory another case's build churned.
void EnProcesoAparte(const std::function<void()>& construir) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) Detener(QStringLiteral("cannot start the builder"));
  if (pid == 0) {
    enHijo = true;
    construir();
    std::fflush(nullptr);
    _exit(0);
  }
  int estado = 0;
  if (waitpid(pid, &estado, 0) != pid || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
    Detener(QStringLiteral("a database could not be built"));
}

double Segundos(Reloj::duration d) {
  return std::chrono::duration<double>(d).count();
}

double CpuHilo() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Mediana(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The times of one case, per iteration: wall clock, and the CPU of this thread (the provider
// works on it), which leaves out the waits for the disk.
struct Caso {
  std::vector<double> pared, cpu;
  double filas = 0;  // rows each operation writes or reads, where they count

  double MedianaPared() const { return Mediana(pared); }
  double MedianaCpu() const { return Mediana(cpu); }
};

// The cases measured in this run, by name, for the summary.
std::map<std::string, Caso>& Casos() {
  static std::map<std::string, Caso> m;
  return m;
}

// Runs `operacion` timed into `caso`; gives its wall time in seconds.
template <typename F>
double Medir(Caso& caso, F&& operacion) {
  const double c0 = CpuHilo();
  const auto t0 = Reloj::now();
  operacion();
  const double s = Segundos(Reloj::now() - t0);
  caso.pared.push_back(s);
  caso.cpu.push_back(CpuHilo() - c0);
  return s;
}

// The ratio of the medians of two cases, wall and CPU, once both ran; nothing otherwise.
std::optional<std::pair<double, double>> Razon(const std::string& grande,
                                               const std::string& chico) {
  auto& m = Casos();
  if (!m.count(grande) || !m.count(chico)) return std::nullopt;
  const Caso &g = m[grande], &c = m[chico];
  const double fg = g.filas > 0 ? g.filas : 1, fc = c.filas > 0 ? c.filas : 1;
  return std::pair{(g.MedianaPared() / fg) / (c.MedianaPared() / fc),
                   (g.MedianaCpu() / fg) / (c.MedianaCpu() / fc)};
}

void CerrarSesion() {
  gBaseDatos.Release();
  maker::LiberarGlobales();
}

// Opens the session on a database of the program folder, or of the PostgreSQL server when
// `servidor` is its "host:port" (the database and its login named in lower case, the password
// spelled as `base`), as the start-up does.
void AbrirSesion(const QString& servidor, const QString& base) {
  DB_Dll& b = *gBaseDatos;
  b.gServidor = servidor;
  b.gDBName = b.gUsuario = b.gUserPassWord = base;
  if (servidor.contains(QLatin1Char(':'))) b.gDBName = b.gUsuario = dbschema::pg::ServerName(base);
  b.OpenServerADODB(false, 3, {}, false, true);
  if (!b.gOpenFlag) rt::Raise(3709);
}

// The main window loaded on a fresh session of `usuario` on the database.
std::unique_ptr<frmQUARNEL_TRANSFERENCIAS> AbrirVentana(const QString& servidor,
                                                        const QString& base,
                                                        const QString& usuario) {
  CerrarSesion();
  gUsuarioSesion = usuario;
  Home().host.ClearCalls();
  auto v = std::make_unique<frmQUARNEL_TRANSFERENCIAS>();
  v->Arranque = [servidor, base] { AbrirSesion(servidor, base); };
  v->Show();
  if (!gBaseDatos->gOpenFlag) Detener(QStringLiteral("no session on ") + base);
  return v;
}

// The boxes the window showed since the last look; empty when none.
QString Avisos() {
  QStringList r;
  for (const auto& c : Home().host.MsgBoxes()) r << c.title + QStringLiteral(": ") + c.prompt;
  Home().host.ClearCalls();
  return r.join(QStringLiteral(" / "));
}

long long Contar(const QString& sql) {
  auto rs = gBaseDatos->gCnn->Execute(sql);
  return rs->EOF_() ? -1 : rs->Fields(0).Value().ToLong();
}

// Two cases take turns in blocks A B B A A B B A ...: each comes first as often as second, so
// a drift of the machine's load weighs on both alike. The case of block `b`.
int Turno(long long b) {
  return b % 4 == 1 || b % 4 == 2 ? 1 : 0;
}

// The medians of both cases of a pair and their ratio, as counters.
void PublicarPar(benchmark::State& state, const std::string& chico, const std::string& grande,
                 const char* nombreChico, const char* nombreGrande) {
  auto& m = Casos();
  for (const auto& [clave, nombre] : {std::pair{chico, nombreChico}, {grande, nombreGrande}}) {
    state.counters[std::string("ms_") + nombre] = m[clave].MedianaPared() * 1e3;
    state.counters[std::string("cpu_ms_") + nombre] = m[clave].MedianaCpu() * 1e3;
  }
  if (auto r = Razon(grande, chico)) {
    state.counters["ratio"] = r->first;
    state.counters["ratio_cpu"] = r->second;
  }
}

// ---- Direct writing for the big tables --------------------------------------------------------

// A connection of our own with the provider's collation and functions. For building it does
// not wait for the disk (these files are the bench's own) and keeps a large cache; otherwise it
// only reads.
class Directa {
 public:
  explicit Directa(const QString& path, bool construir = true) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_,
                        construir ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
      Detener(QStringLiteral("cannot open ") + path);
    ado::RegisterSqlServerFunctions(db_);
    if (construir)
      Exec("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY; PRAGMA cache_size = -1048576");
  }
  ~Directa() { sqlite3_close(db_); }
  Directa(const Directa&) = delete;
  Directa& operator=(const Directa&) = delete;

  sqlite3* handle() const { return db_; }
  void Exec(const char* sql) {
    char* m = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &m) != SQLITE_OK) {
      const QString t = QString::fromUtf8(m ? m : sqlite3_errmsg(db_));
      sqlite3_free(m);
      Detener(QString::fromUtf8(sql) + QStringLiteral(": ") + t);
    }
  }
  long long Escalar(const QString& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
      Detener(QString::fromUtf8(sqlite3_errmsg(db_)));
    const long long v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
  }

 private:
  sqlite3* db_ = nullptr;
};

// One prepared statement, reused for every row.
class Sentencia {
 public:
  Sentencia(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
      Detener(QString::fromUtf8(sqlite3_errmsg(db)));
  }
  ~Sentencia() { sqlite3_finalize(st_); }
  Sentencia(const Sentencia&) = delete;
  Sentencia& operator=(const Sentencia&) = delete;

  Sentencia& Texto(int i, const QString& v) {
    if (v.isNull()) return Nulo(i);
    const QByteArray u = v.toUtf8();
    sqlite3_bind_text(st_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Sentencia& Real(int i, double v) {
    sqlite3_bind_double(st_, i, v);
    return *this;
  }
  Sentencia& Nulo(int i) {
    sqlite3_bind_null(st_, i);
    return *this;
  }
  void Correr() {
    if (sqlite3_step(st_) != SQLITE_DONE) Detener(QString::fromUtf8(sqlite3_errmsg(db_)));
    sqlite3_reset(st_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

QString Digitos(long long n, int ancho) {
  return QStringLiteral("%1").arg(n, ancho, 10, QLatin1Char('0'));
}

// A street code of the layouts below: AA, AB, ... as the demo names them.
QString Calle(int i) {
  return QString(QChar(u'A' + i / 26)) + QChar(u'A' + i % 26);
}

void Informar(const char* que, Reloj::time_point desde) {
  std::fprintf(stderr, "  built %s in %.1f s\n", que, Segundos(Reloj::now() - desde));
}

// ---- One article document ---------------------------------------------------------------------

// A database of the reference schema with one article with lots, 1,000,000 units of lot L1 in
// A01 (brought in by an opening movement, so the balances follow from the movements) and two
// destinations; and `historial` earlier rows of TRP documents, four per number, without a
// position, which the balances ignore.
void ConstruirHistorial(const QString& base, long historial) {
  const auto desde = Reloj::now();
  dbschema::Fixture db(Home().path(), kServidor, base);
  if (!db.ok()) Detener(db.error());
  auto ins = [&](const char* tabla, const dbschema::Fixture::Row& fila) {
    if (!db.Insert(QString::fromLatin1(tabla), fila)) Detener(db.error());
  };
  ins("TA_USUARIOS", {{"Nombre", kUsuario}, {"UNegocio", "   1"}});
  ins("V_TA_DEPOSITO",
      {{"IdDeposito", kDeposito}, {"Descripcion", "Central"}, {"UnidadNegocio", "   1"}});
  ins("V_TA_MotivoStock", {{"IdMotivoStock", "   1"}, {"Descripcion", "Reubicacion"}});
  ins("TA_CONFIGURACION", {{"CLAVE", "MOTIVOSTOCKDEFAULT"}, {"GRUPO", "DATOS"}, {"VALOR", "1"}});
  ins("V_MA_ARTICULOS", {{"IdArticulo", "TOR1"},
                         {"Descripcion", "Tornillo"},
                         {"Presentacion", "x100"},
                         {"IdUnidad", "UN"},
                         {"UsaLote", true}});
  ins("S_TA_EQUIV",
      {{"IdArticulo", "TOR1"}, {"IDUNIDAD", "UN"}, {"IDUNIDAD_EQUIV", "UN"}, {"Coeficiente", 1.0}});
  int orden = 0;
  for (const char* p : {"A01", "B01", "B02"})
    ins("MA_POSICIONES", {{"IdDeposito", kDeposito},
                          {"IdPosicion", p},
                          {"Descripcion", QStringLiteral("Posicion ") + p},
                          {"ORDENINGRESO", ++orden},
                          {"IdUnidad", "UN"},
                          {"HABILITADO", true},
                          {"CAPACIDAD", 10000000.0},
                          {"TITULO", false}});
  ins("V_MV_STOCK_QUARNEL", {{"FECHA", "2026-01-02"},
                             {"TC", "INI"},
                             {"SUCURSAL", "0001"},
                             {"NUMERO", "00000000"},
                             {"LETRA", "X"},
                             {"IDARTICULO", "TOR1"},
                             {"IDUNIDADBASE", "UN"},
                             {"CANTIDAD", 1000000.0},
                             {"NROLOTE", "L1"},
                             {"IDDEPOSITO", kDeposito},
                             {"IDPOSICION", "A01"},
                             {"USUARIO", "inicial"},
                             {"IDMOTIVOSTOCK", "   1"}});
  if (historial > 0) {
    if (!db.Exec(QStringLiteral("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY; PRAGMA "
                                "cache_size = -1048576; BEGIN")))
      Detener(db.error());
    Sentencia st(db.handle(),
                 "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, IDARTICULO, "
                 "IDUNIDADBASE, CANTIDAD, NROLOTE, IDDEPOSITO, IDPOSICION, USUARIO, ANULADO, "
                 "IDMOTIVOSTOCK) VALUES (?1, 'TRP', '0001', ?2, 'X', ?3, 'UN', ?4, ?5, '   1', "
                 "NULL, 'historia', 0, '   1')");
    for (long i = 0; i < historial; ++i) {
      const long numero = 1 + i / 4;
      st.Texto(1, QStringLiteral("2025-%1-%2")
                      .arg(Digitos(1 + numero % 12, 2), Digitos(1 + numero % 28, 2)))
          .Texto(2, Digitos(numero, 8))
          .Texto(3, QStringLiteral("ART%1").arg(numero % 5000))
          .Real(4, i % 2 == 0 ? -5.0 : 5.0)
          .Texto(5, QStringLiteral("L%1").arg(numero % 97))
          .Correr();
    }
    if (!db.Exec(QStringLiteral("COMMIT"))) Detener(db.error());
  }
  db.Close();
  Informar(qPrintable(QStringLiteral("%1 (%2 movement rows)").arg(base).arg(historial)), desde);
}

QString BaseHistorial(long historial) {
  const QString base = QStringLiteral("HIST%1").arg(historial);
  EnProcesoAparte([&] { ConstruirHistorial(base, historial); });
  return base;
}

// The proposal dialog answered at once: two thirds of the quantity into B01, the rest into B02.
class PropuestaFija : public IPositionProposal {
 public:
  void exec() override {
    const long long pedida = std::llround(eCantidadPedida * 10000.0);
    Posiciones = ArmarListaBarras({QStringLiteral("B01"), QStringLiteral("B02")});
    Cantidades = ArmarListaBarras(
        {transfer::LiteralCantidad(pedida - pedida / 3), transfer::LiteralCantidad(pedida / 3)});
  }
  void unload() override {
    Posiciones.clear();
    Cantidades.clear();
  }
};

void Enter(frmQUARNEL_TRANSFERENCIAS& v, const char* dataField, const QString& texto) {
  ui::TextBox& t = v.Campo(QString::fromLatin1(dataField));
  t.SetText(texto);
  int key = 13;
  v.TxtFields_KeyDown(t.Index(), key, 0);
}

// A new document with 3 units of TOR1, lot L1, proposed from A01 into B01 and B02, as the
// operator gets there: NUEVO, the header, the article, the origin row, its lot, the quantity.
bool PrepararArticulo(frmQUARNEL_TRANSFERENCIAS& v) {
  v.Barkon1()->OperatorPress(QStringLiteral("NUEVO"));
  v.Campo(QStringLiteral("IdDeposito")).SetText(kDeposito);
  v.Campo(QStringLiteral("IdMotivoStock")).SetText(QStringLiteral("1"));
  Enter(v, "IdArticulo", QStringLiteral("TOR1"));
  ui::FlexGrid& o = *v.GridPosicionOrigen;
  int fila = -1;
  for (int i = 1; i < o.Rows(); ++i)
    if (o.TextMatrix(i, 0).trimmed() == QStringLiteral("A01")) fila = i;
  if (fila < 0) return false;
  o.SetRow(fila);
  v.CMDVerLotes_Click();
  if (v.GridLoteOrigen->TextMatrix(1, 0) != QStringLiteral("L1")) return false;
  v.GridLoteOrigen->SetRow(1);
  v.CmdAsignarDestino_Click();
  Enter(v, "Cantidad", QStringLiteral("3"));
  return v.Propuesta().has_value() && !VentanaPrueba::HayError(v);
}

constexpr long kHistorial = 1000000;
constexpr int kTandaArticulo = 10;  // saves per block of one database

void BM_GuardarArticulo(benchmark::State& state) {
  static const QString bases[2] = {BaseHistorial(0), BaseHistorial(kHistorial)};
  const std::string claves[2] = {"articulo/0", "articulo/" + std::to_string(kHistorial)};
  for (const std::string& c : claves) Casos()[c] = Caso{};
  InstalarFabricaPropuestaPosiciones([] { return std::make_unique<PropuestaFija>(); });
  std::unique_ptr<frmQUARNEL_TRANSFERENCIAS> v;
  auto guardar = [&](Caso& c) {
    if (!PrepararArticulo(*v)) return false;
    const QString antes = Avisos();
    if (!antes.isEmpty()) Detener(QStringLiteral("while proposing: ") + antes);
    Medir(c, [&] { v->cmdAceptarART_Click(); });
    if (VentanaPrueba::HayError(*v) || !v->NumeroAsignado() || !Avisos().isEmpty()) return false;
    // The origin row and the two destinations, under the number the header shows.
    return Contar(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND "
                                 "SUCURSAL = '0001' AND LETRA = 'X' AND NUMERO = '%1'")
                      .arg(v->Campo(QStringLiteral("NUMERO")).Text())) == 3;
  };
  long long hechas = 0;
  for (auto _ : state) {
    const int i = Turno(hechas / kTandaArticulo);
    if (hechas % kTandaArticulo == 0) {
      // A window on the other database; its first save warms the connection's cache.
      v.reset();
      v = AbrirVentana(kServidor, bases[i], kUsuario);
      Caso calentar;
      if (!guardar(calentar)) {
        state.SkipWithError("the first save of a block failed");
        break;
      }
    }
    Caso& caso = Casos()[claves[i]];
    if (!guardar(caso)) {
      state.SkipWithError("a save was refused");
      break;
    }
    state.SetIterationTime(caso.pared.back());
    ++hechas;
  }
  v.reset();
  CerrarSesion();
  InstalarFabricaPropuestaPosiciones({});
  PublicarPar(state, claves[0], claves[1], "0", "1M");
}
BENCHMARK(BM_GuardarArticulo)
    ->Iterations(2 * 10 * kTandaArticulo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- The same on a PostgreSQL server, and a delete against its save --------------------------

// The rows of ConstruirHistorial on a database of the server, as its login.
const char* const kArticuloPg =
    "INSERT INTO TA_USUARIOS (Nombre, UNegocio) VALUES ('banco', '   1'); "
    "INSERT INTO V_TA_DEPOSITO (IdDeposito, Descripcion, UnidadNegocio) VALUES ('   1', "
    "'Central', '   1'); "
    "INSERT INTO V_TA_MotivoStock (IdMotivoStock, Descripcion) VALUES ('   1', 'Reubicacion'); "
    "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR) VALUES ('MOTIVOSTOCKDEFAULT', 'DATOS', "
    "'1'); "
    "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, Presentacion, IdUnidad, UsaLote) "
    "VALUES ('TOR1', 'Tornillo', 'x100', 'UN', 1); "
    "INSERT INTO S_TA_EQUIV (IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV, Coeficiente) VALUES ('TOR1', "
    "'UN', 'UN', 1); "
    "INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion, Descripcion, ORDENINGRESO, IdUnidad, "
    "HABILITADO, CAPACIDAD, TITULO) VALUES ('   1', 'A01', 'Posicion A01', 1, 'UN', 1, "
    "10000000, 0), ('   1', 'B01', 'Posicion B01', 2, 'UN', 1, 10000000, 0), ('   1', 'B02', "
    "'Posicion B02', 3, 'UN', 1, 10000000, 0); "
    "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, IDARTICULO, "
    "IDUNIDADBASE, CANTIDAD, NROLOTE, IDDEPOSITO, IDPOSICION, USUARIO, IDMOTIVOSTOCK) VALUES "
    "('2026-01-02', 'INI', '0001', '00000000', 'X', 'TOR1', 'UN', 1000000, 'L1', '   1', 'A01', "
    "'inicial', '   1')";

// Runs `sql` on `db` as the server's administrator, the ledger's triggers off: rows that need
// none (history without a position, balances written as they stand), in one set-based
// statement rather than through the program's save.
void ComoAdministrador(const bench_pg::Database& db, const QString& sql) {
  bench_pg::Server& server = bench_pg::Server::Get();
  PGconn* c =
      server.Connect(dbschema::pg::Conninfo(server.Admin(), dbschema::pg::ServerName(db.name)));
  PGresult* r = PQexec(c, (QStringLiteral("SET session_replication_role = replica; ") + sql +
                           QStringLiteral("; RESET session_replication_role; ANALYZE"))
                              .toUtf8()
                              .constData());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  const QString error = QString::fromUtf8(PQresultErrorMessage(r));
  PQclear(r);
  PQfinish(c);
  if (!ok) Detener(error);
}

// The article database on the server with `historial` earlier rows of TRP documents, as
// ConstruirHistorial writes them, in one INSERT ... SELECT.
bench_pg::Database HistorialPg(long historial) {
  const auto desde = Reloj::now();
  const bench_pg::Database db =
      bench_pg::Server::Get().Create(QStringLiteral("HIST%1").arg(historial), kArticuloPg);
  if (historial > 0)
    ComoAdministrador(
        db, QStringLiteral(
                "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, IDARTICULO, "
                "IDUNIDADBASE, CANTIDAD, NROLOTE, IDDEPOSITO, IDPOSICION, USUARIO, ANULADO, "
                "IDMOTIVOSTOCK) SELECT DATE '2025-01-01' + (1 + i / 4) %% 365, 'TRP', '0001', "
                "lpad((1 + i / 4)::text, 8, '0'), 'X', 'ART' || (1 + i / 4) %% 5000, 'UN', CASE "
                "WHEN i %% 2 = 0 THEN -5 ELSE 5 END, 'L' || (1 + i / 4) %% 97, '   1', NULL, "
                "'historia', 0, '   1' FROM generate_series(0, %1) i")
                .arg(historial - 1)
                .replace(QStringLiteral("%%"), QStringLiteral("%")));
  Informar(qPrintable(QStringLiteral("%1 on PostgreSQL").arg(db.name)), desde);
  return db;
}

// Saves of one article document on the server, on an empty history and on 1,000,000 rows,
// in blocks as BM_GuardarArticulo.
void GuardarEn(benchmark::State& state, const QString servidores[2], const QString bases[2],
               const std::string claves[2]);

void BM_GuardarArticuloPg(benchmark::State& state) {
  static const bench_pg::Database dbs[2] = {HistorialPg(0), HistorialPg(kHistorial)};
  const QString servidor = bench_pg::Server::Get().Address();
  const QString servidores[2] = {servidor, servidor};
  const QString bases[2] = {dbs[0].name, dbs[1].name};
  const std::string claves[2] = {"articulo/pg/0", "articulo/pg/" + std::to_string(kHistorial)};
  GuardarEn(state, servidores, bases, claves);
}
BENCHMARK(BM_GuardarArticuloPg)
    ->Iterations(2 * 6 * kTandaArticulo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void GuardarEn(benchmark::State& state, const QString servidores[2], const QString bases[2],
               const std::string claves[2]) {
  for (int i = 0; i < 2; ++i) Casos()[claves[i]] = Caso{};
  InstalarFabricaPropuestaPosiciones([] { return std::make_unique<PropuestaFija>(); });
  std::unique_ptr<frmQUARNEL_TRANSFERENCIAS> v;
  long long hechas = 0;
  for (auto _ : state) {
    const int i = Turno(hechas / kTandaArticulo);
    if (hechas % kTandaArticulo == 0) {
      v.reset();
      v = AbrirVentana(servidores[i], bases[i], kUsuario);
      if (!PrepararArticulo(*v)) Detener(QStringLiteral("cannot prepare the document"));
      v->cmdAceptarART_Click();  // warms the connection's cache
    }
    Caso& caso = Casos()[claves[i]];
    if (!PrepararArticulo(*v) || !Avisos().isEmpty()) {
      state.SkipWithError("the document could not be prepared");
      break;
    }
    state.SetIterationTime(Medir(caso, [&] { v->cmdAceptarART_Click(); }));
    if (VentanaPrueba::HayError(*v) || !v->NumeroAsignado() || !Avisos().isEmpty()) {
      state.SkipWithError("a save was refused");
      break;
    }
    ++hechas;
  }
  v.reset();
  CerrarSesion();
  InstalarFabricaPropuestaPosiciones({});
  PublicarPar(state, claves[0], claves[1], "0", "1M");
}

// The article database with `saldos` balances of other articles: the large demo's 200,000 and
// ten times as many. The first kSaldosPosicion of them fill the position P01, which a
// whole-position document moves into the empty P02; the rest lie in other levels of the
// warehouse.
constexpr long kSaldosDemo = 200000;
constexpr int kSaldosPosicion = 2000;
const QString kPosicionLlena = QStringLiteral("P01");
const QString kPosicionVacia = QStringLiteral("P02");

// The balances' position, in SQL, from their number i.
QString PosicionDelSaldo() {
  return QStringLiteral("CASE WHEN i <= %1 THEN '%2' ELSE 'Z' || (i %% 5000) END")
      .arg(kSaldosPosicion)
      .arg(kPosicionLlena);
}

// The INSERT of the whole-position document's two positions.
QString PosicionesDelDocumento() {
  return QStringLiteral(
             "INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion, Descripcion, ORDENINGRESO, "
             "IdUnidad, HABILITADO, CAPACIDAD, TITULO) VALUES ('   1', '%1', 'Posicion %1', 4, "
             "'UN', 1, 10000000, 0), ('   1', '%2', 'Posicion %2', 5, 'UN', 1, 10000000, 0);")
      .arg(kPosicionLlena, kPosicionVacia);
}

void ConstruirSaldosArticulo(const QString& base, long saldos) {
  ConstruirHistorial(base, 0);
  const auto desde = Reloj::now();
  Directa db(dbschema::DatabasePath(Home().path(), kServidor, base));
  db.Exec(qPrintable(
      QStringLiteral("BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < %1) INSERT INTO ac_saldoslayout (IdDeposito, IdPosicion, "
                     "IdArticulo, NroLote, idunidadposicion, saldoPOSICION, idunidadArticulo, "
                     "SaldoArticulo) SELECT '   1', %2, 'ART' || i, NULL, "
                     "'UN', 1 + i %% 40, 'UN', 1 + i %% 40 FROM n; %3 COMMIT")
          .arg(saldos)
          .arg(PosicionDelSaldo(), PosicionesDelDocumento())
          .replace(QStringLiteral("%%"), QStringLiteral("%"))));
  Informar(qPrintable(QStringLiteral("%1 (%2 balances)").arg(base).arg(saldos)), desde);
}

bench_pg::Database SaldosArticuloPg(long saldos) {
  const auto desde = Reloj::now();
  const bench_pg::Database db =
      bench_pg::Server::Get().Create(QStringLiteral("BORRAR%1").arg(saldos), kArticuloPg);
  ComoAdministrador(db, QStringLiteral("INSERT INTO ac_saldoslayout (IdDeposito, IdPosicion, "
                                       "IdArticulo, NroLote, idunidadposicion, saldoPOSICION, "
                                       "idunidadArticulo, SaldoArticulo) SELECT '   1', %2, "
                                       "'ART' || i, NULL, 'UN', 1 + i %% 40, 'UN', 1 + "
                                       "i %% 40 FROM generate_series(1, %1) i; %3")
                            .arg(saldos)
                            .arg(PosicionDelSaldo(), PosicionesDelDocumento())
                            .replace(QStringLiteral("%%"), QStringLiteral("%")));
  Informar(qPrintable(QStringLiteral("%1 on PostgreSQL").arg(db.name)), desde);
  return db;
}

// Saves a document through the window `v` and deletes it, each timed; false when either
// failed or was refused.
using GuardarYBorrar =
    std::function<bool(frmQUARNEL_TRANSFERENCIAS& v, Caso& guardar, Caso& borrar)>;

// The delete of the document the window `v` just saved, timed; false when it failed.
bool BorrarGuardado(frmQUARNEL_TRANSFERENCIAS& v, Caso& borrar) {
  VentanaPrueba::EsBorrado(v) = true;
  Medir(borrar, [&] { v.BorrarTransferencia(); });
  VentanaPrueba::EsBorrado(v) = false;
  return !VentanaPrueba::HayError(v) && Avisos().isEmpty();
}

bool ArticuloYBorrado(frmQUARNEL_TRANSFERENCIAS& v, Caso& guardar, Caso& borrar) {
  if (!PrepararArticulo(v) || !Avisos().isEmpty()) return false;
  Medir(guardar, [&] { v.cmdAceptarART_Click(); });
  if (VentanaPrueba::HayError(v) || !v.NumeroAsignado() || !Avisos().isEmpty()) return false;
  return BorrarGuardado(v, borrar);
}

// The whole position P01 moved into P02 as a new document of 4,000 rows, and deleted, which
// brings the balances back.
bool PosicionYBorrado(frmQUARNEL_TRANSFERENCIAS& v, Caso& guardar, Caso& borrar) {
  v.Barkon1()->OperatorPress(QStringLiteral("NUEVO"));
  v.Campo(QStringLiteral("IdDeposito")).SetText(kDeposito);
  v.Campo(QStringLiteral("IdMotivoStock")).SetText(QStringLiteral("1"));
  v.Campo(QStringLiteral("IdposicionOrigen")).SetText(kPosicionLlena);
  v.Campo(QStringLiteral("IdposicionDestino")).SetText(kPosicionVacia);
  if (!Avisos().isEmpty()) return false;
  Medir(guardar, [&] { v.cmdAceptarTree_Click(); });
  if (VentanaPrueba::HayError(v) || !v.NumeroAsignado() || !Avisos().isEmpty()) return false;
  const QString filas = QStringLiteral(
                            "SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND "
                            "SUCURSAL = '0001' AND LETRA = 'X' AND NUMERO = '%1'")
                            .arg(v.Campo(QStringLiteral("NUMERO")).Text());
  if (Contar(filas) != 2 * kSaldosPosicion) return false;
  return BorrarGuardado(v, borrar) && Contar(filas) == 0;
}

// A document saved and then deleted through the window (on the tab `pestana`), each timed, at
// the demo's balances and at ten times as many, in blocks of `tanda` on one database.
void BorrarEn(benchmark::State& state, const QString& servidor, const QString bases[2],
              const std::string& prefijo, const GuardarYBorrar& unaVez, int pestana, int tanda) {
  std::string claves[2][2];  // [database][save, delete]
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      claves[i][j] = prefijo + (j == 0 ? "guardar/" : "borrar/") + (i == 0 ? "1" : "10");
      Casos()[claves[i][j]] = Caso{};
    }
  InstalarFabricaPropuestaPosiciones([] { return std::make_unique<PropuestaFija>(); });
  std::unique_ptr<frmQUARNEL_TRANSFERENCIAS> v;
  long long hechas = 0;
  for (auto _ : state) {
    const int i = Turno(hechas / tanda);
    if (hechas % tanda == 0) {
      v.reset();
      v = AbrirVentana(servidor, bases[i], kUsuario);
      if (pestana != 0) v->SSTab1->OperatorClickTab(pestana);
      Caso c1, c2;
      if (!unaVez(*v, c1, c2)) Detener(QStringLiteral("the first save and delete failed"));
    }
    if (!unaVez(*v, Casos()[claves[i][0]], Casos()[claves[i][1]])) {
      state.SkipWithError("a save or a delete failed");
      break;
    }
    state.SetIterationTime(Casos()[claves[i][1]].pared.back());
    ++hechas;
  }
  v.reset();
  CerrarSesion();
  InstalarFabricaPropuestaPosiciones({});
  for (int i = 0; i < 2; ++i) {
    const std::string n = i == 0 ? "demo" : "x10";
    PublicarPar(state, claves[i][0], claves[i][1], ("save_" + n).c_str(), ("delete_" + n).c_str());
    state.counters["ratio_" + n] = state.counters["ratio"];
  }
  state.counters.erase("ratio");
  state.counters.erase("ratio_cpu");
}

// The article databases of the delete, built once per run.
const QString* BasesBorrado() {
  static const QString bases[2] = {
      [] {
        EnProcesoAparte([] { ConstruirSaldosArticulo(QStringLiteral("BORRAR1"), kSaldosDemo); });
        return QStringLiteral("BORRAR1");
      }(),
      [] {
        EnProcesoAparte(
            [] { ConstruirSaldosArticulo(QStringLiteral("BORRAR10"), 10 * kSaldosDemo); });
        return QStringLiteral("BORRAR10");
      }()};
  return bases;
}

const QString* BasesBorradoPg() {
  static const bench_pg::Database dbs[2] = {SaldosArticuloPg(kSaldosDemo),
                                            SaldosArticuloPg(10 * kSaldosDemo)};
  static const QString bases[2] = {dbs[0].name, dbs[1].name};
  return bases;
}

void BM_BorrarArticulo(benchmark::State& state) {
  BorrarEn(state, kServidor, BasesBorrado(), "borrado/", ArticuloYBorrado, 0, kTandaArticulo);
}
BENCHMARK(BM_BorrarArticulo)
    ->Iterations(2 * 4 * kTandaArticulo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_BorrarArticuloPg(benchmark::State& state) {
  BorrarEn(state, bench_pg::Server::Get().Address(), BasesBorradoPg(), "borrado/pg/",
           ArticuloYBorrado, 0, kTandaArticulo);
}
BENCHMARK(BM_BorrarArticuloPg)
    ->Iterations(2 * 4 * kTandaArticulo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

constexpr int kTandaPosicion = 3;  // whole-position documents per block of one database

void BM_BorrarPosicion(benchmark::State& state) {
  BorrarEn(state, kServidor, BasesBorrado(), "borrado/posicion/", PosicionYBorrado, 1,
           kTandaPosicion);
}
BENCHMARK(BM_BorrarPosicion)
    ->Iterations(2 * 2 * kTandaPosicion)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_BorrarPosicionPg(benchmark::State& state) {
  BorrarEn(state, bench_pg::Server::Get().Address(), BasesBorradoPg(), "borrado/posicion/pg/",
           PosicionYBorrado, 1, kTandaPosicion);
}
BENCHMARK(BM_BorrarPosicionPg)
    ->Iterations(2 * 2 * kTandaPosicion)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- Whole-position transfer --------------------------------------------------------------------

// The large demo with 2,000 balances of different articles in one origin level (and nothing
// else there or in the destination), and a copy of it holding ten times the balances, the
// extra ones in the other levels of the same warehouse.
struct Demos {
  QString base1 = QString::fromLatin1(dbschema::kDemoDatabase);
  QString base10 = QStringLiteral("QUARNEL_DEMO_X10");
  QString origen = QStringLiteral("AY09905");
  QString destino = QStringLiteral("AY09906");
  long long articulos = 0;
  long long saldos1 = 0, saldos10 = 0;

  QString Ruta(const QString& base) const {
    return dbschema::DatabasePath(Home().path(), QString::fromLatin1(dbschema::kDemoServer), base);
  }
};

// The large demo; its origin emptied and given 2,000 balances, the destination emptied; and an
// untouched copy of it, for the extra balances.
void ConstruirDemo(const Demos& d) {
  const auto desde = Reloj::now();
  QString error;
  dbschema::DemoOptions opciones;
  opciones.size = dbschema::DemoSize::Large;
  if (!dbschema::CreateDemo(Home().path(), opciones, nullptr, &error)) Detener(error);
  {
    Directa db(d.Ruta(d.base1));
    db.Exec("BEGIN");
    Sentencia borrar(db.handle(),
                     "DELETE FROM ac_saldoslayout WHERE IdDeposito = ?1 AND IdPosicion = ?2");
    for (const QString& p : {d.origen, d.destino}) borrar.Texto(1, kDeposito).Texto(2, p).Correr();
    // Articles counted in the origin's unit, each with one balance.
    Sentencia poner(db.handle(),
                    "INSERT INTO ac_saldoslayout (IdDeposito, IdPosicion, IdArticulo, NroLote, "
                    "idunidadposicion, saldoPOSICION, idunidadArticulo, SaldoArticulo) "
                    "SELECT ?1, p.IdPosicion, a.IdArticulo, CASE WHEN a.UsaLote = 1 THEN "
                    "'L2603-' || substr(a.IdArticulo, -3) END, p.IdUnidad, "
                    "1 + abs(CAST(a.IdArticulo AS INTEGER)) % 40, a.IdUnidad, "
                    "1 + abs(CAST(a.IdArticulo AS INTEGER)) % 40 FROM MA_POSICIONES p JOIN "
                    "V_MA_ARTICULOS a ON a.IdUnidad = p.IdUnidad WHERE p.IdDeposito = ?1 AND "
                    "p.IdPosicion = ?2 AND a.SUSPENDIDO = 0 ORDER BY a.IdArticulo LIMIT 2000");
    poner.Texto(1, kDeposito).Texto(2, d.origen).Correr();
    db.Exec("COMMIT");
  }
  if (!QFile::copy(d.Ruta(d.base1), d.Ruta(d.base10)))
    Detener(QStringLiteral("cannot copy the demo"));
  Informar("the large demo", desde);
}

// Adds nine times the demo's balances to the copy: every unit-counted level of warehouse 1 but
// the two of the transfer, in code order, takes articles counted in units that it does not hold
// yet.
void ConstruirX10(const Demos& d) {
  const auto desde = Reloj::now();
  Directa db(d.Ruta(d.base10));
  std::vector<QString> niveles, articulos;
  QSet<QString> ya;
  auto leer = [&](const QString& sql, auto poner) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
      Detener(QString::fromUtf8(sqlite3_errmsg(db.handle())));
    while (sqlite3_step(st) == SQLITE_ROW)
      poner(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
  };
  leer(QStringLiteral("SELECT IdPosicion FROM MA_POSICIONES WHERE IdDeposito = '   1' AND "
                      "TITULO = 0 AND IdUnidad = 'UN' AND IdPosicion NOT IN ('%1', '%2') ORDER "
                      "BY IdPosicion")
           .arg(d.origen, d.destino),
       [&](const QString& s) { niveles.push_back(s); });
  leer(QStringLiteral("SELECT IdArticulo FROM V_MA_ARTICULOS WHERE IdUnidad = 'UN' ORDER BY "
                      "IdArticulo"),
       [&](const QString& s) { articulos.push_back(s); });
  leer(QStringLiteral("SELECT IdPosicion || '|' || IdArticulo FROM ac_saldoslayout"),
       [&](const QString& s) { ya.insert(s); });
  if (niveles.empty() || articulos.empty()) Detener(QStringLiteral("no levels to fill"));
  const QString unidad = QStringLiteral("UN  ");
  const long long faltan = 9 * d.saldos1;
  db.Exec("BEGIN");
  Sentencia st(db.handle(),
               "INSERT INTO ac_saldoslayout (IdDeposito, IdPosicion, IdArticulo, NroLote, "
               "idunidadposicion, saldoPOSICION, idunidadArticulo, SaldoArticulo) VALUES "
               "('   1', ?1, ?2, NULL, ?3, ?4, ?3, ?4)");
  const long long n = (long long)niveles.size();
  const long long porNivel = faltan / n, resto = faltan % n;
  for (long long i = 0; i < n; ++i) {
    const QString& p = niveles[size_t(i)];
    long long cuantos = porNivel + (i < resto ? 1 : 0);
    for (long long j = 0; cuantos > 0; ++j) {
      const QString& a = articulos[size_t((i * 7919 + j) % (long long)articulos.size())];
      if (ya.contains(p + QLatin1Char('|') + a)) continue;
      st.Texto(1, p).Texto(2, a).Texto(3, unidad).Real(4, double(1 + (i + j) % 90)).Correr();
      --cuantos;
    }
  }
  db.Exec("COMMIT");
  Informar(qPrintable(d.base10), desde);
}

// The demo, built once per run.
Demos& LaDemo() {
  static Demos d = [] {
    Demos d;
    EnProcesoAparte([&] { ConstruirDemo(d); });
    Directa db(d.Ruta(d.base1), false);
    d.articulos = db.Escalar(QStringLiteral("SELECT COUNT(DISTINCT IdArticulo) FROM "
                                            "ac_saldoslayout WHERE IdDeposito = '   1' AND "
                                            "IdPosicion = '%1' AND saldoPOSICION > 0")
                                 .arg(d.origen));
    d.saldos1 = db.Escalar(QStringLiteral("SELECT COUNT(*) FROM ac_saldoslayout"));
    if (d.articulos != 2000)
      Detener(QStringLiteral("the origin holds %1 articles").arg(d.articulos));
    return d;
  }();
  return d;
}

// The demo with ten times its balances, built once per run.
const Demos& LaDemoX10() {
  Demos& d = LaDemo();
  if (d.saldos10 == 0) {
    EnProcesoAparte([&] { ConstruirX10(d); });
    d.saldos10 = Directa(d.Ruta(d.base10), false)
                     .Escalar(QStringLiteral("SELECT COUNT(*) FROM ac_saldoslayout"));
  }
  return d;
}

// One whole-position transfer of the demo `d` through the window `v`, from the origin to the
// destination (`ida`) or back, timed into `caso`; `filas` gets the rows it wrote. False, with
// the run told why, when it fails.
bool TransferirUna(benchmark::State& state, frmQUARNEL_TRANSFERENCIAS& v, const Demos& d, bool ida,
                   Caso& caso, long long& filas) {
  v.Barkon1()->OperatorPress(QStringLiteral("NUEVO"));
  v.Campo(QStringLiteral("IdDeposito")).SetText(kDeposito);
  v.Campo(QStringLiteral("IdMotivoStock")).SetText(QStringLiteral("1"));
  v.Campo(QStringLiteral("IdposicionOrigen")).SetText(ida ? d.origen : d.destino);
  v.Campo(QStringLiteral("IdposicionDestino")).SetText(ida ? d.destino : d.origen);
  Avisos();
  state.SetIterationTime(Medir(caso, [&] { v.cmdAceptarTree_Click(); }));
  const QString avisos = Avisos();
  if (VentanaPrueba::HayError(v) || !v.NumeroAsignado() || !avisos.isEmpty()) {
    state.SkipWithError(qPrintable(QStringLiteral("transfer failed: ") + avisos));
    return false;
  }
  filas = Contar(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND "
                                "SUCURSAL = '0001' AND LETRA = 'X' AND NUMERO = '%1'")
                     .arg(v.Campo(QStringLiteral("NUMERO")).Text()));
  if (filas != 2 * d.articulos) {
    state.SkipWithError(qPrintable(QStringLiteral("%1 rows written").arg(filas)));
    return false;
  }
  caso.filas = double(filas);
  return true;
}

void BM_TransferirPosicion(benchmark::State& state) {
  const Demos& d = LaDemoX10();
  const QString bases[2] = {d.base1, d.base10};
  const long long saldos[2] = {d.saldos1, d.saldos10};
  const std::string claves[2] = {"posicion/1", "posicion/10"};
  for (const std::string& c : claves) Casos()[c] = Caso{};
  std::unique_ptr<frmQUARNEL_TRANSFERENCIAS> v;
  long long hechas = 0, filas = 0;
  for (auto _ : state) {
    // Blocks of two runs, there and back, so each block starts from the same balances.
    const int i = Turno(hechas / 2);
    const bool ida = hechas % 2 == 0;
    if (ida) {
      v.reset();
      v = AbrirVentana(QString::fromLatin1(dbschema::kDemoServer), bases[i],
                       QString::fromLatin1(dbschema::kDemoOperator));
      // The operator is on the "Por Posicion" tab (its trees are built here).
      v->SSTab1->OperatorClickTab(1);
    }
    if (!TransferirUna(state, *v, d, ida, Casos()[claves[i]], filas)) break;
    ++hechas;
  }
  v.reset();
  CerrarSesion();
  PublicarPar(state, claves[0], claves[1], "demo", "x10");
  state.counters["filas"] = double(filas);
  state.counters["saldos_demo"] = double(saldos[0]);
  state.counters["saldos_x10"] = double(saldos[1]);
}
BENCHMARK(BM_TransferirPosicion)->Iterations(24)->UseManualTime()->Unit(benchmark::kMillisecond);

// The large demo on the PostgreSQL server (dbschema::CreateServerDemo), its origin and
// destination prepared as ConstruirDemo prepares them (the balances' quantities from a hash of
// the article), built once per run.
const Demos& LaDemoPg() {
  static const Demos d = [] {
    const auto desde = Reloj::now();
    bench_pg::Server& server = bench_pg::Server::Get();
    dbschema::DemoOptions opciones;
    opciones.size = dbschema::DemoSize::Large;
    opciones.force = true;
    QString error;
    if (!dbschema::CreateServerDemo(server.Admin(), opciones, nullptr, &error)) Detener(error);
    server.Adopt(QString::fromLatin1(dbschema::kDemoDatabase));
    server.Adopt(QString::fromLatin1(dbschema::kDemoStatisticsDatabase));
    Demos d;
    const bench_pg::Database db = server.Of(d.base1);
    server.Run(db, QStringLiteral(
                       "BEGIN; DELETE FROM ac_saldoslayout WHERE iddeposito = '%1' AND idposicion "
                       "IN ('%2', '%3'); INSERT INTO ac_saldoslayout (iddeposito, idposicion, "
                       "idarticulo, nrolote, idunidadposicion, saldoposicion, idunidadarticulo, "
                       "saldoarticulo) SELECT '%1', p.idposicion, a.idarticulo, CASE WHEN "
                       "a.usalote = 1 THEN 'L2603-' || right(rtrim(a.idarticulo), 3) END, "
                       "p.idunidad, 1 + (hashtext(a.idarticulo) & 65535) % 40, a.idunidad, "
                       "1 + (hashtext(a.idarticulo) & 65535) % 40 FROM ma_posiciones p JOIN "
                       "v_ma_articulos a ON a.idunidad = p.idunidad WHERE p.iddeposito = '%1' AND "
                       "p.idposicion = '%2' AND a.suspendido = 0 ORDER BY a.idarticulo LIMIT "
                       "2000; COMMIT")
                       .arg(kDeposito, d.origen, d.destino));
    Informar("the large demo on PostgreSQL", desde);
    return d;
  }();
  return d;
}

// The rows of the TRP document `numero`, in the order written, as the VALUES of an INSERT under
// the number `nuevo`: the statements of 500 rows each that write the same rows again.
std::vector<QByteArray> MismasFilas(PGconn* cnn, const QString& numero, const QString& nuevo) {
  const QByteArray sql =
      QStringLiteral(
          "SELECT format('(%L,%L,%L,%L,%L,%L,%L,%s,%L,%L,%L,%L,%s,%L)', FECHA, TC, SUCURSAL, "
          "'%2', LETRA, IDARTICULO, IDUNIDADBASE, CANTIDAD, NROLOTE, IDDEPOSITO, IDPOSICION, "
          "USUARIO, ANULADO, IDMOTIVOSTOCK) FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND "
          "SUCURSAL = '0001' AND LETRA = 'X' AND NUMERO = '%1' ORDER BY id")
          .arg(numero, nuevo)
          .toUtf8();
  PGresult* r = PQexec(cnn, sql.constData());
  std::vector<QByteArray> sentencias;
  for (int i = 0; i < PQntuples(r); ++i) {
    if (i % 500 == 0)
      sentencias.push_back(
          "INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,"
          "IDUNIDADBASE,CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,USUARIO,ANULADO,IDMOTIVOSTOCK) "
          "VALUES ");
    else
      sentencias.back() += ',';
    sentencias.back() += PQgetvalue(r, i, 0);
  }
  PQclear(r);
  return sentencias;
}

// The whole-position transfer on the large demo on PostgreSQL, there and back, through the
// window; and in turns the floor it is measured against: the same rows (those of the window's
// last transfer the same way, under a number of their own) inserted raw in one transaction, by
// statements of 500 rows as the window sends them, through the same triggers.
void BM_TransferirPosicionPg(benchmark::State& state) {
  Demos d = LaDemoPg();
  d.articulos = 2000;
  const std::string claves[2] = {"posicion/pg", "posicion/pg_crudo"};
  for (const std::string& c : claves) Casos()[c] = Caso{};
  CerrarSesion();
  auto v = AbrirVentana(bench_pg::Server::Get().Address(), d.base1,
                        QString::fromLatin1(dbschema::kDemoOperator));
  v->SSTab1->OperatorClickTab(1);
  PGconn* crudo = bench_pg::Server::Get().Connect(bench_pg::Server::Get().Of(d.base1).conninfo);
  auto ejecutar = [&](const QByteArray& sql) {
    PGresult* r = PQexec(crudo, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) state.SkipWithError(PQresultErrorMessage(r));
    PQclear(r);
    return ok;
  };
  QString numeros[2];  // the window's last document each way
  long long hechas = 0, filas = 0;
  for (auto _ : state) {
    // Blocks of two runs, there and back, so each block starts from the same balances.
    const int i = Turno(hechas / 2);
    const bool ida = hechas % 2 == 0;
    Caso& caso = Casos()[claves[i]];
    if (i == 0) {
      if (!TransferirUna(state, *v, d, ida, caso, filas)) break;
      numeros[ida ? 0 : 1] = v->Campo(QStringLiteral("NUMERO")).Text();
    } else {
      PGresult* r = PQexec(crudo,
                           "SELECT COALESCE(MAX(CAST(NUMERO AS INTEGER)), 0) + 1 FROM "
                           "V_MV_STOCK_QUARNEL WHERE TC = 'TRP'");
      const QString nuevo =
          QString::number(std::atoll(PQgetvalue(r, 0, 0))).rightJustified(8, QLatin1Char('0'));
      PQclear(r);
      const std::vector<QByteArray> sentencias = MismasFilas(crudo, numeros[ida ? 0 : 1], nuevo);
      long long escritas = 0;
      for (const QByteArray& s : sentencias) escritas += s.count("),(") + 1;
      if (escritas != 2 * d.articulos) {
        state.SkipWithError("the window's rows were not found");
        break;
      }
      bool ok = true;
      state.SetIterationTime(Medir(caso, [&] {
        ok = ejecutar("BEGIN");
        for (const QByteArray& s : sentencias) ok = ok && ejecutar(s);
        ok = ok && ejecutar("COMMIT");
      }));
      if (!ok) break;
      caso.filas = double(escritas);
    }
    ++hechas;
  }
  PQfinish(crudo);
  v.reset();
  CerrarSesion();
  PublicarPar(state, claves[1], claves[0], "crudo", "ventana");
  state.counters["filas"] = double(filas);
}
BENCHMARK(BM_TransferirPosicionPg)->Iterations(24)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Whole-position read ----------------------------------------------------------------------

// The position whose read is measured: 16 levels of 125 balances each in both warehouses.
const QString kPrefijo = QStringLiteral("AM050");
constexpr int kCalles = 25, kPosiciones = 100, kNiveles = 16, kPorNivelOrigen = 125;

// A database of the reference schema whose warehouse 1 holds `saldos` balances: 2,000 under
// kPrefijo, the rest spread over the other levels of 25 streets of 100 positions of 16 levels.
// The balances of such a warehouse, in order: (level, article, quantity) of each.
void CadaSaldo(long saldos,
               const std::function<void(const QString&, const QString&, double)>& poner) {
  std::vector<QString> niveles;
  for (int c = 0; c < kCalles; ++c)
    for (int p = 1; p <= kPosiciones; ++p)
      for (int l = 1; l <= kNiveles; ++l)
        niveles.push_back(Calle(c) + Digitos(p, 3) + Digitos(l, 2));
  const long long enOrigen = kNiveles * kPorNivelOrigen;
  const long long otros = saldos - enOrigen, n = (long long)niveles.size() - kNiveles;
  long long k = 0;  // index among the levels outside the prefix
  for (long long i = 0; i < (long long)niveles.size(); ++i) {
    const QString& p = niveles[size_t(i)];
    const bool origen = p.startsWith(kPrefijo);
    const long long cuantos = origen ? kPorNivelOrigen : otros / n + (k < otros % n ? 1 : 0);
    if (!origen) ++k;
    for (long long j = 0; j < cuantos; ++j)
      poner(p, QString::number(100001 + (i * 37 + j * 101) % 20000).rightJustified(25),
            double(1 + (i + j) % 90));
  }
}

void ConstruirSaldos(const QString& base, long saldos) {
  const auto desde = Reloj::now();
  {
    dbschema::Fixture db(Home().path(), kServidor, base);
    if (!db.ok()) Detener(db.error());
    db.Close();
  }
  Directa db(dbschema::DatabasePath(Home().path(), kServidor, base));
  db.Exec("BEGIN");
  Sentencia st(db.handle(),
               "INSERT INTO ac_saldoslayout (IdDeposito, IdPosicion, IdArticulo, NroLote, "
               "idunidadposicion, saldoPOSICION, idunidadArticulo, SaldoArticulo) VALUES "
               "('   1', ?1, ?2, NULL, 'UN  ', ?3, 'UN  ', ?3)");
  CadaSaldo(saldos, [&](const QString& p, const QString& a, double q) {
    st.Texto(1, p).Texto(2, a).Real(3, q).Correr();
  });
  db.Exec("COMMIT");
  const long long hay = db.Escalar(QStringLiteral("SELECT COUNT(*) FROM ac_saldoslayout"));
  if (hay != saldos) Detener(QStringLiteral("%1 holds %2 balances").arg(base).arg(hay));
  Informar(qPrintable(QStringLiteral("%1 (%2 balances)").arg(base).arg(saldos)), desde);
}

QString BaseSaldos(long saldos) {
  const QString base = QStringLiteral("SALDOS%1").arg(saldos);
  EnProcesoAparte([&] { ConstruirSaldos(base, saldos); });
  return base;
}

constexpr int kTandaLectura = 25;  // reads per block of one database

// The statement of the whole-position transfer, on the open session.
QString SqlPosicion() {
  return QStringLiteral("SELECT * from ac_saldoslayout where  iddeposito=") +
         gBaseDatos->SQLValue(rt::Variant(kDeposito), QStringLiteral("'")).ToString() +
         transfer::CondicionPrefijo(QStringLiteral("idposicion"), kPrefijo) +
         QStringLiteral(" ORDER BY idarticulo, idposicion, nrolote");
}

// Reads the position as the transfer does, through the session: every row's balance and level.
long long LeerPosicion(const QString& sql) {
  QString s = sql;
  ado::Recordset rs;
  gBaseDatos->AbrirRecordset(s, rs, nullptr, 0, 1, -1, true);
  long long filas = 0;
  double suma = 0;
  if (rs.State() == ado::adStateOpen && !rs.BOF()) {
    rs.MoveFirst();
    for (; !rs.EOF_(); rs.MoveNext()) {
      suma += rs.Fields(QStringLiteral("saldoPOSICION")).Value().ToDouble();
      rt::Variant posicion = rs.Fields(QStringLiteral("IdPosicion")).Value();
      benchmark::DoNotOptimize(posicion);
      ++filas;
    }
  }
  gBaseDatos->CierraRecordset(rs);
  benchmark::DoNotOptimize(suma);
  return filas;
}

void BM_LeerPosicion(benchmark::State& state) {
  static const QString bases[2] = {BaseSaldos(14000), BaseSaldos(1400000)};
  const std::string claves[2] = {"lectura/14000", "lectura/1400000"};
  for (const std::string& c : claves) Casos()[c] = Caso{};
  QString sql;
  long long hechas = 0, filas = 0;
  for (auto _ : state) {
    const int i = Turno(hechas / kTandaLectura);
    if (hechas % kTandaLectura == 0) {
      CerrarSesion();
      AbrirSesion(kServidor, bases[i]);
      sql = SqlPosicion();
      LeerPosicion(sql);
    }
    Caso& caso = Casos()[claves[i]];
    state.SetIterationTime(Medir(caso, [&] { filas = LeerPosicion(sql); }));
    if (filas != kNiveles * kPorNivelOrigen) {
      state.SkipWithError(qPrintable(QStringLiteral("%1 rows read").arg(filas)));
      break;
    }
    ++hechas;
  }
  CerrarSesion();
  PublicarPar(state, claves[0], claves[1], "14k", "1400k");
  state.counters["filas"] = double(filas);
}
BENCHMARK(BM_LeerPosicion)
    ->Iterations(2 * 4 * kTandaLectura)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The warehouse of 14,000 balances on the PostgreSQL server, read through the session and as
// one raw query (the statement as the session translates it, run with PQexec on a connection
// of the same login, every row's balance and level kept as a double and a QString), in turns.
void BM_LeerPosicionPg(benchmark::State& state) {
  static const bench_pg::Database db = [] {
    const auto desde = Reloj::now();
    QString insert;
    CadaSaldo(14000, [&](const QString& p, const QString& a, double q) {
      insert += (insert.isEmpty()
                     ? QStringLiteral("INSERT INTO ac_saldoslayout (iddeposito, idposicion, "
                                      "idarticulo, nrolote, idunidadposicion, saldoposicion, "
                                      "idunidadarticulo, saldoarticulo) VALUES ")
                     : QStringLiteral(", ")) +
                QStringLiteral("('   1', '%1', '%2', NULL, 'UN  ', %3, 'UN  ', %3)")
                    .arg(p, a, QString::number(q));
    });
    bench_pg::Server& server = bench_pg::Server::Get();
    const bench_pg::Database d = server.Create(QStringLiteral("SALDOS14000"), nullptr);
    server.Run(d, insert + QStringLiteral("; ANALYZE ac_saldoslayout"));
    Informar("SALDOS14000 on PostgreSQL", desde);
    return d;
  }();
  const std::string claves[2] = {"lectura/pg", "lectura/pg_raw"};
  for (const std::string& c : claves) Casos()[c] = Caso{};
  CerrarSesion();
  AbrirSesion(bench_pg::Server::Get().Address(), db.name);
  const QString sql = SqlPosicion();
  const QByteArray raw = ado::TranslateBatch(sql, ado::SqlTarget::Postgres).at(0).toUtf8();
  PGconn* cnn = bench_pg::Server::Get().Connect(db.conninfo);
  auto leerRaw = [&] {
    PGresult* r = PQexec(cnn, raw.constData());
    const int saldo = PQfnumber(r, "saldoposicion"), posicion = PQfnumber(r, "idposicion");
    std::vector<double> saldos;
    std::vector<QString> posiciones;
    for (int i = 0; i < PQntuples(r); ++i) {
      saldos.push_back(std::strtod(PQgetvalue(r, i, saldo), nullptr));
      posiciones.push_back(
          QString::fromUtf8(PQgetvalue(r, i, posicion), PQgetlength(r, i, posicion)));
    }
    PQclear(r);
    benchmark::DoNotOptimize(posiciones.data());
    return (long long)saldos.size();
  };
  LeerPosicion(sql);
  leerRaw();
  long long filas[2] = {0, 0};
  for (auto _ : state) {
    state.SetIterationTime(Medir(Casos()[claves[0]], [&] { filas[0] = LeerPosicion(sql); }));
    Medir(Casos()[claves[1]], [&] { filas[1] = leerRaw(); });
    if (filas[0] != kNiveles * kPorNivelOrigen || filas[1] != filas[0]) {
      state.SkipWithError(
          qPrintable(QStringLiteral("%1 and %2 rows read").arg(filas[0]).arg(filas[1])));
      break;
    }
  }
  PQfinish(cnn);
  CerrarSesion();
  PublicarPar(state, claves[1], claves[0], "raw", "pg");
  state.counters["filas"] = double(filas[0]);
}
BENCHMARK(BM_LeerPosicionPg)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Summary ------------------------------------------------------------------------------------

void Resumen() {
  auto& m = Casos();
  std::printf(
      "\nSummary: median of the operation per iteration, wall clock and this thread's CPU\n"
      "%-50s %11s %11s\n",
      "case", "wall ms", "cpu ms");
  auto caso = [&](const char* que, const std::string& clave) {
    if (!m.count(clave))
      std::printf("%-50s %11s\n", que, "not run");
    else
      std::printf("%-50s %11.3f %11.3f\n", que, m[clave].MedianaPared() * 1e3,
                  m[clave].MedianaCpu() * 1e3);
  };
  auto meta = [](const char* que, double valor, double tope, const char* unidad) {
    if (valor < 0)
      std::printf("  %-48s %11s\n", que, "not run");
    else
      std::printf("  %-48s %11.3f %-2s goal <= %g %s: %s\n", que, valor, unidad, tope, unidad,
                  valor <= tope ? "met" : "NOT MET");
  };
  auto razon = [&](const char* que, const std::string& g, const std::string& c, double tope) {
    const auto r = Razon(g, c);
    meta(que, r ? r->first : -1, tope, "x");
    if (r) std::printf("  %-48s %11.3f x (CPU only)\n", "", r->second);
  };
  caso("article document save, 0 movement rows", "articulo/0");
  caso("article document save, 1,000,000 movement rows", "articulo/1000000");
  razon("t(1M) / t(0)", "articulo/1000000", "articulo/0", 1.5);
  caso("article document save, 0 movement rows, PostgreSQL", "articulo/pg/0");
  caso("article document save, 1,000,000 movement rows, PostgreSQL", "articulo/pg/1000000");
  razon("t(1M) / t(0), PostgreSQL", "articulo/pg/1000000", "articulo/pg/0", 1.5);
  // The deletes against their saves: an article document, and a whole-position one of 4,000
  // rows.
  for (const char* documento : {"", "posicion/"})
    for (const char* motor : {"", "pg/"}) {
      const std::string p = std::string("borrado/") + documento + motor;
      const std::string que =
          std::string(*documento ? "whole-position document (4,000 rows)" : "article document") +
          (*motor ? ", PostgreSQL" : "");
      auto linea = [&](const char* texto, const char* saldos) {
        return std::string(texto) + ", " + saldos + " balances, " + que;
      };
      caso(linea("save", "200,000").c_str(), p + "guardar/1");
      caso(linea("delete", "200,000").c_str(), p + "borrar/1");
      caso(linea("save", "2,000,000").c_str(), p + "guardar/10");
      caso(linea("delete", "2,000,000").c_str(), p + "borrar/10");
      const double tope = *documento ? 1.5 : 2;
      razon(linea("delete / save", "200,000").c_str(), p + "borrar/1", p + "guardar/1", tope);
      razon(linea("delete / save", "2,000,000").c_str(), p + "borrar/10", p + "guardar/10", tope);
      razon(("delete x10 / delete demo, " + que).c_str(), p + "borrar/10", p + "borrar/1", 1.3);
    }
  caso("whole position of 2,000 articles, large demo", "posicion/1");
  caso("whole position of 2,000 articles, x10 balances", "posicion/10");
  meta("transfer on the large demo",
       m.count("posicion/1") ? m["posicion/1"].MedianaPared() * 1e3 : -1, 500, "ms");
  razon("per-row time x10 / per-row time demo", "posicion/10", "posicion/1", 1.3);
  caso("whole-position read, 14,000 balances", "lectura/14000");
  caso("whole-position read, 1,400,000 balances", "lectura/1400000");
  razon("t(1.4M) / t(14k)", "lectura/1400000", "lectura/14000", 2);
  // The same on the PostgreSQL server, against SQLite and against raw libpq.
  auto comparar = [&](const char* que, const std::string& g, const std::string& c) {
    if (const auto r = Razon(g, c))
      std::printf("  %-48s %11.3f x (CPU only: %.3f x)\n", que, r->first, r->second);
    else
      std::printf("  %-48s %11s\n", que, "not run");
  };
  caso("whole position of 2,000 articles, demo on PostgreSQL", "posicion/pg");
  caso("the same rows inserted raw, same triggers (floor)", "posicion/pg_crudo");
  razon("window / raw inserts (PostgreSQL)", "posicion/pg", "posicion/pg_crudo", 2);
  comparar("PostgreSQL / SQLite (large demo)", "posicion/pg", "posicion/1");
  caso("whole-position read, 14,000 balances, PostgreSQL", "lectura/pg");
  caso("the same read as one raw libpq query", "lectura/pg_raw");
  comparar("PostgreSQL / SQLite (14,000 balances)", "lectura/pg", "lectura/14000");
  comparar("PostgreSQL ADO / raw libpq", "lectura/pg", "lectura/pg_raw");
}

}  // namespace

int main(int argc, char** argv) {
  bench_pg::Server::TakeFlag(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Home();
  bench_pg::RunBenchmarks();
  Resumen();
  benchmark::Shutdown();
  bench_pg::Shutdown();
  return 0;
}
