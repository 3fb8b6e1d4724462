// Several workstations saving transfers on one database file at once, each a process of its own
// driving the real window: the ledger must come out whole.
//
//   transferencias-estres [--puestos N] [--documentos M] [--home DIR] [--semilla S]
//                         [--servidor HOST:PORT]
//
// The coordinator makes the program folder (temporary unless --home) with one database of a
// small warehouse (with --servidor, on that PostgreSQL server: a database of its own, made as
// the administrator TF_PG_CONNINFO names, else as libpq's environment user, and dropped at the
// end), starts N workstations at once (this program again, with --puesto i), waits
// for them, checks the ledger and prints the figures. Each workstation saves M documents of one
// or two transfers (by article or whole position, taking from the same origins as the others)
// and prints one line of counts. Exit status 0 only when the ledger has no fault and every
// workstation ended normally without a fault of its own.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

#include "app/shell.h"
#include "db/fixture.h"
#include "db/ledger.h"
#include "estres/almacen.h"
#include "estres/operador.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "platform/ui/scripted_host.h"
#include "transfer/frm_transferencias.h"

namespace {

// Defaults: 8 workstations, 50 documents each, seed 1, a database file.
struct Opciones {
  int puestos = 8;
  int documentos = 50;
  QString home;
  // Seeds each workstation's generator together with its number, so the same seed repeats each
  // workstation's choices.
  unsigned semilla = 1;
  QString servidor;  // a PostgreSQL server; empty: a database file
  QString base;      // a workstation's database on that server
  // The coordinator passes --puesto and --base to the processes it starts.
  int puesto = 0;    // > 0: this process is that workstation
};

// Flushed after each line so the output file holds it even if the process is later killed.
void Linea(FILE* f, const QString& texto) {
  std::fputs(texto.toLocal8Bit().constData(), f);
  std::fputc('\n', f);
  std::fflush(f);
}

bool LeerOpciones(const QStringList& args, Opciones& o) {
  // Every option takes a value, so an option with nothing after it fails. An unknown option or an
  // unreadable number also fails. Counts of zero or less are refused, as is a workstation with no
  // --home.
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (i + 1 >= args.size()) return false;
    const QString valor = args[++i];
    bool ok = true;
    if (a == QLatin1String("--puestos"))
      o.puestos = valor.toInt(&ok);
    else if (a == QLatin1String("--documentos"))
      o.documentos = valor.toInt(&ok);
    else if (a == QLatin1String("--home"))
      o.home = valor;
    else if (a == QLatin1String("--semilla"))
      o.semilla = valor.toUInt(&ok);
    else if (a == QLatin1String("--puesto"))
      o.puesto = valor.toInt(&ok);
    else if (a == QLatin1String("--servidor"))
      o.servidor = valor;
    else if (a == QLatin1String("--base"))
      o.base = valor;
    else
      return false;
    if (!ok) return false;
  }
  return o.puestos > 0 && o.documentos > 0 && !(o.puesto > 0 && o.home.isEmpty());
}

QString Usuario(int puesto) {
  // For example, 3 gives puesto3. It is both the session user and the stem of that workstation's
  // .listo, .out and .err files.
  return QStringLiteral("puesto%1").arg(puesto);
}
QString Listo(const QString& home, int puesto) {
  // The file a workstation creates once its window is up.
  return QDir(home).filePath(Usuario(puesto) + QStringLiteral(".listo"));
}
QString Largada(const QString& home) {
  // The file the coordinator creates when all workstations may start.
  return QDir(home).filePath(QStringLiteral("largada"));
}

// ---- A workstation ----------------------------------------------------------------------------

int Puesto(const Opciones& o) {
  // Runs one workstation, which returns 0 normally, 3 when the program ended and 4 on any other
  // error. The program folder and data root are the shared home.
  rt::App::SetPath(o.home);
  ado::SetDataRoot(o.home);
  ui::ScriptedHost host;
  ui::ScopedHost scoped{host};
  // Ending the program is reported, never a silent exit.
  rt::ThrowingTerminator terminador;
  rt::SetTerminator(&terminador);
  rt::ScopedLocale local{rt::Locale{}};
  const QString usuario = Usuario(o.puesto);
  // Set before the Operador is built, because it copies this user and filters the rows it reads
  // back by it.
  gUsuarioSesion = usuario;
  // Must come before the window starts, because AbrirSesion reads the target FijarDestino sets.
  if (!o.servidor.isEmpty()) almacen::FijarDestino(o.servidor, o.base);

  struct Cuentas {
    int operaciones = 0, grabados = 0, guardados = 0, rechazados = 0, fallidos = 0, sinEfecto = 0,
        perdidos = 0, sinGrabar = 0;
  } n;
  QStringList fallas;
  int estado = 0;
  try {
    auto ventana = std::make_unique<frmQUARNEL_TRANSFERENCIAS>();
    ventana->Arranque = almacen::AbrirSesion;
    ventana->Show();
    // Any box shown at start-up is a fault. The calls are cleared so the first operation is judged
    // on its own boxes.
    for (const auto& c : host.Calls())
      fallas << QStringLiteral("at start: box \"%1\": %2").arg(c.title, c.prompt);
    host.ClearCalls();
    // For example, seed 1 and workstation 3 give 7919 + 3 = 7922, so workstations differ while a
    // seed repeats.
    std::mt19937 azar(o.semilla * 7919u + static_cast<unsigned>(o.puesto));
    // Disputing, not solo: stock that vanishes is not a fault here, and whole-position transfers
    // start from shared origins.
    auto operador = std::make_unique<estres::Operador>(*ventana, host, azar, /*disputar=*/true,
                                                       /*solo=*/false);

    // Everyone starts together.
    QFile(Listo(o.home, o.puesto)).open(QIODevice::WriteOnly);
    QElapsedTimer espera;
    espera.start();
    while (!QFile::exists(Largada(o.home)) && espera.elapsed() < 120000) QThread::msleep(2);

    bool fin = false;
    for (int d = 1; d <= o.documentos && !fin; ++d) {
      // The NUEVO result is always first; one or two transfers follow, seven in ten by article.
      std::vector<estres::Resultado> hechos{operador->Nuevo()};
      const int transferencias = 1 + static_cast<int>(azar() % 2);
      for (int t = 0; t < transferencias; ++t)
        hechos.push_back(azar() % 10 < 7 ? operador->TransferirArticulo()
                                         : operador->TransferirPosicion());
      bool guardado = false;
      for (size_t i = 0; i < hechos.size(); ++i) {
        const estres::Resultado& r = hechos[i];
        for (const QString& f : r.fallas)
          fallas << QStringLiteral("document %1, %2: %3").arg(d).arg(r.operacion, f);
        // An ended program stops the document loop after this document.
        fin = fin || r.terminado;
        if (i == 0) continue;  // NUEVO
        ++n.operaciones;
        switch (r.desenlace) {
          case estres::Desenlace::Grabado:
            ++n.grabados;
            guardado = true;
            break;
          case estres::Desenlace::Rechazado:
            ++n.rechazados;
            break;
          case estres::Desenlace::SinEfecto:
            ++n.sinEfecto;
            break;
          case estres::Desenlace::Perdido:
            ++n.perdidos;
            if (r.nadaGrabado) ++n.sinGrabar;
            break;
          case estres::Desenlace::Falla:
            ++n.fallidos;
            break;
        }
      }
      // A document counts as saved when at least one of its transfers was written.
      if (guardado) ++n.guardados;
    }
    if (fin) estado = 3;
    // The Operador goes before the window, because it holds a reference to it.
    operador.reset();
    ventana.reset();
  } catch (const rt::ProgramEnded& e) {
    fallas << QStringLiteral("the program ended (status %1)").arg(e.status);
    estado = 3;
  } catch (const std::exception& e) {
    const rt::Error err = rt::ToError(e);
    fallas << QStringLiteral("error %1: %2").arg(err.Number()).arg(err.Description());
    estado = 4;
  }
  // Reached after the try and after either catch, so the globals are released in every case.
  gBaseDatos.Release();
  maker::LiberarGlobales();
  rt::SetTerminator(nullptr);

  // Each fault line starts with the user name, which the coordinator filters stderr by.
  for (const QString& f : fallas) Linea(stderr, usuario + QStringLiteral(": ") + f);
  // A single key=value line, read back by Cuentas.
  Linea(stdout, QStringLiteral("puesto=%1 documentos=%2 guardados=%3 grabaciones=%4 "
                               "rechazados=%5 fallidos=%6 sin_efecto=%7 operaciones=%8 fallas=%9 "
                               "perdidos=%10 sin_grabar=%11")
                    .arg(usuario)
                    .arg(o.documentos)
                    .arg(n.guardados)
                    .arg(n.grabados)
                    .arg(n.rechazados)
                    .arg(n.fallidos)
                    .arg(n.sinEfecto)
                    .arg(n.operaciones)
                    .arg(fallas.size())
                    .arg(n.perdidos)
                    .arg(n.sinGrabar));
  return estado;
}

// ---- The coordinator --------------------------------------------------------------------------

// The counts of a workstation's line "key=value ...".
std::map<QString, QString> Cuentas(const QByteArray& salida) {
  // Reads only lines starting with "puesto=" and splits them on spaces. Pairs without '=' or
  // starting with it are skipped. For example, "puesto=puesto2 guardados=7" gives puesto→puesto2
  // and guardados→7.
  std::map<QString, QString> c;
  for (const QByteArray& linea : salida.split('\n')) {
    if (!linea.startsWith("puesto=")) continue;
    for (const QString& par :
         QString::fromLocal8Bit(linea).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const qsizetype igual = par.indexOf(QLatin1Char('='));
      if (igual > 0) c[par.left(igual)] = par.mid(igual + 1);
    }
  }
  return c;
}

// Returns 2 on setup errors, 1 when the ledger or any workstation has a fault, and 0 otherwise.
int Coordinar(const Opciones& o) {
  std::unique_ptr<QTemporaryDir> temporal;
  QString home = o.home;
  // The temporary folder goes away with the QTemporaryDir unless a failed run keeps it.
  if (home.isEmpty()) {
    temporal = std::make_unique<QTemporaryDir>(
        QDir::temp().filePath(QStringLiteral("transferencias-estres-XXXXXX")));
    if (!temporal->isValid()) {
      Linea(stderr, QStringLiteral("cannot create a temporary folder"));
      return 2;
    }
    home = temporal->path();
  }
  home = QDir(home).absolutePath();
  QDir().mkpath(home);
  const QString archivo = dbschema::DatabasePath(home, almacen::kServidor, almacen::kBase);
  // Only the file mode refuses an existing database, so a reused --home does not start from old
  // stock.
  if (o.servidor.isEmpty() && QFile::exists(archivo)) {
    Linea(stderr, QStringLiteral("%1 already exists: give a folder without it").arg(archivo));
    return 2;
  }
  QString admin;
  if (!o.servidor.isEmpty()) {
    admin = qEnvironmentVariable("TF_PG_CONNINFO");
    if (admin.isEmpty()) {
      // Split at the last ':'. For example, db1:5433 gives host=db1 port=5433, and a server with
      // no ':' gets no port.
      const qsizetype dos = o.servidor.lastIndexOf(QLatin1Char(':'));
      admin = dos < 0 ? QStringLiteral("host=%1 dbname=postgres").arg(o.servidor)
                      : QStringLiteral("host=%1 port=%2 dbname=postgres")
                            .arg(o.servidor.left(dos), o.servidor.mid(dos + 1));
    }
  }
  // The database lives as long as the run (on a server it is dropped with the fixture).
  dbschema::Fixture fx(home, almacen::kServidor, almacen::kBase, admin);
  {
    QStringList usuarios;
    for (int i = 1; i <= o.puestos; ++i) usuarios << Usuario(i);
    // Scale 10, so each capacity and opening quantity is ten times the table's.
    if (!fx.ok() || !almacen::Poblar(fx, usuarios, 10)) {
      Linea(stderr, QStringLiteral("cannot make the database: ") + fx.error());
      return 2;
    }
    fx.Close();
  }
  // The fixture's own server and database, which Cadena then uses for the ledger check.
  almacen::FijarDestino(fx.server(), fx.database());
  // A start file left in a reused --home would release workstations before all are loaded.
  QFile::remove(Largada(home));

  // Every workstation's output goes to files: a full pipe must never stall a process that holds
  // the write lock.
  std::vector<std::unique_ptr<QProcess>> puestos;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert(QStringLiteral("QUARNEL_HOME"), home);
  for (int i = 1; i <= o.puestos; ++i) {
    auto p = std::make_unique<QProcess>();
    p->setProgram(QCoreApplication::applicationFilePath());
    QStringList argumentos{QStringLiteral("--puesto"),     QString::number(i),
                           QStringLiteral("--home"),       home,
                           QStringLiteral("--documentos"), QString::number(o.documentos),
                           QStringLiteral("--semilla"),    QString::number(o.semilla)};
    // Only server runs pass a target; file workstations find the database under --home.
    if (fx.onServer())
      argumentos << QStringLiteral("--servidor") << fx.server() << QStringLiteral("--base")
                 << fx.database();
    p->setArguments(argumentos);
    p->setProcessEnvironment(entorno);
    p->setStandardOutputFile(QDir(home).filePath(Usuario(i) + QStringLiteral(".out")));
    p->setStandardErrorFile(QDir(home).filePath(Usuario(i) + QStringLiteral(".err")));
    p->start();
    puestos.push_back(std::move(p));
  }
  // All of them loaded, then all of them released at once.
  QElapsedTimer carga;
  carga.start();
  // Waits for each ready file in turn, stopping early if the process has exited or 120 s have
  // passed since loading began. The 5 ms wait serves as the pause.
  for (int i = 1; i <= o.puestos; ++i) {
    QProcess& p = *puestos[i - 1];
    while (!QFile::exists(Listo(home, i)) && p.state() != QProcess::NotRunning &&
           carga.elapsed() < 120000)
      p.waitForFinished(5);
  }
  QFile(Largada(home)).open(QIODevice::WriteOnly);
  QElapsedTimer reloj;
  reloj.start();
  for (auto& p : puestos) {
    // Each wait allows up to 15 minutes on its own. A hung workstation is killed, so its exit
    // counts as a crash.
    if (!p->waitForFinished(900000)) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
  // Measured from the release to the last workstation's end.
  const double segundos = reloj.elapsed() / 1000.0;

  // The workstations' counts and faults.
  long guardados = 0, rechazados = 0, fallidos = 0, sinEfecto = 0, grabaciones = 0, perdidos = 0,
       sinGrabar = 0;
  QStringList fallas;
  for (int i = 1; i <= o.puestos; ++i) {
    QProcess& p = *puestos[i - 1];
    QFile out(QDir(home).filePath(Usuario(i) + QStringLiteral(".out")));
    QFile err(QDir(home).filePath(Usuario(i) + QStringLiteral(".err")));
    out.open(QIODevice::ReadOnly);
    err.open(QIODevice::ReadOnly);
    const auto c = Cuentas(out.readAll());
    // The workstation's own fault lines; the rest of what it wrote is not ours to judge.
    const QByteArray prefijo = (Usuario(i) + QStringLiteral(": ")).toLocal8Bit();
    for (const QByteArray& l : err.readAll().split('\n'))
      if (l.startsWith(prefijo)) fallas << QString::fromLocal8Bit(l);
    // A crash, a non-zero status (3 and 4 included), or no counts line makes the workstation's end
    // abnormal.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || c.empty())
      fallas << QStringLiteral("%1 ended abnormally (%2, status %3)")
                    .arg(Usuario(i), p.exitStatus() == QProcess::NormalExit
                                         ? QStringLiteral("exit")
                                         : QStringLiteral("crash"))
                    .arg(p.exitCode());
    auto valor = [&](const char* clave) {
      const auto it = c.find(QString::fromLatin1(clave));
      // A missing key counts as 0.
      return it == c.end() ? 0L : it->second.toLong();
    };
    guardados += valor("guardados");
    grabaciones += valor("grabaciones");
    rechazados += valor("rechazados");
    fallidos += valor("fallidos");
    sinEfecto += valor("sin_efecto");
    perdidos += valor("perdidos");
    sinGrabar += valor("sin_grabar");
  }

  // The ledger as the workstations left it.
  dbschema::LedgerReport libro;
  // Points the data root at home only for the ledger connection, then clears it.
  ado::SetDataRoot(home);
  try {
    auto cnn = std::make_shared<ado::Connection>();
    cnn->Open(almacen::Cadena());
    libro = dbschema::CheckLedger(*cnn);
  } catch (const std::exception& e) {
    libro.faults << QStringLiteral("cannot open the database: ") + rt::ToError(e).Description();
  }
  ado::SetDataRoot({});

  // Widened before multiplying.
  const long documentos = static_cast<long>(o.puestos) * o.documentos;
  Linea(stdout, QStringLiteral("workstations x documents : %1 x %2 (seed %3)")
                    .arg(o.puestos)
                    .arg(o.documentos)
                    .arg(o.semilla));
  Linea(stdout, QStringLiteral("documents saved          : %1 of %2 (%3 transfers written)")
                    .arg(guardados)
                    .arg(documentos)
                    .arg(grabaciones));
  Linea(stdout, QStringLiteral("refused, stock changed   : %1").arg(rechazados));
  Linea(stdout, QStringLiteral("failed saves             : %1").arg(fallidos));
  Linea(stdout, QStringLiteral("connection lost          : %1 operations wrote nothing (%2 saves "
                               "failed, the operator told nothing was saved)")
                    .arg(perdidos)
                    .arg(sinGrabar));
  Linea(stdout, QStringLiteral("nothing to move          : %1").arg(sinEfecto));
  Linea(stdout, QStringLiteral("elapsed                  : %1 s").arg(segundos, 0, 'f', 2));
  Linea(stdout, QStringLiteral("documents saved per sec. : %1")
                    .arg(segundos > 0 ? guardados / segundos : 0.0, 0, 'f', 1));
  Linea(stdout, QStringLiteral("ledger                   : ") + libro.Summary());
  for (const QString& f : libro.faults) Linea(stdout, QStringLiteral("  ledger fault: ") + f);
  for (const QString& f : fallas) Linea(stdout, QStringLiteral("  workstation fault: ") + f);

  // Both the ledger and the workstations must be clean for exit status 0.
  const bool ok = libro.Ok() && fallas.isEmpty();
  if (!ok && temporal) {
    temporal->setAutoRemove(false);
    Linea(stdout, QStringLiteral("program folder kept: ") + home);
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Opciones o;
  if (!LeerOpciones(app.arguments(), o)) {
    Linea(stderr, QStringLiteral("usage: transferencias-estres [--puestos N] [--documentos M] "
                                 "[--home DIR] [--semilla S] [--servidor HOST:PORT]"));
    return 2;
  }
  // Any --puesto makes this process a workstation; otherwise it coordinates.
  return o.puesto > 0 ? Puesto(o) : Coordinar(o);
}
