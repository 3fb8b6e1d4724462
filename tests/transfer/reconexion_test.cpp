// A save that loses its session while the server is stopped, on a server of its own that the test
// freezes whole or in part: the operator is answered within twice the command time-out, and the
// same window, the server back, reads and saves again without a restart.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "app/transacciones.h"
#include "layout/frmposicionentradas.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "sesion_ventana.h"

namespace {

#ifdef TF_MOTOR_PG
// Each suite has a server of its own, so that ctest may run their programs at once.
const QString kServidor = QStringLiteral(TF_PG_DIR "_reconexion");
const QString kServidorReinicio = QStringLiteral(TF_PG_DIR "_reinicio");

std::optional<QString> Instancia(const char* orden, const QString& carpeta) {
  QProcess p;
  p.start(QStringLiteral("bash"), {QStringLiteral(TF_SOURCE_DIR "/scripts/pg-instance.sh"),
                                   QString::fromLatin1(orden), carpeta});
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Stops the server as a crash would and starts it again on its port (the restarts of a stress
// run, once): when this returns the server is back and every session it had is gone.
bool ReiniciarServidor(const QString& carpeta) {
  QProcess p;
  p.start(QStringLiteral("bash"), {QStringLiteral(TF_SOURCE_DIR "/scripts/pg-restarts.sh"), carpeta,
                                   QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")});
  return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
#endif

// The parent of a process, from /proc (0 when it is gone).
pid_t Padre(pid_t pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray stat = f.readAll();
  // "pid (name) state ppid ...": the name may hold blanks, the rest follows its last ')'.
  const QList<QByteArray> resto = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  return resto.size() > 1 ? pid_t(resto[1].toLong()) : 0;
}

// The server's main process and every process it started.
std::vector<pid_t> ProcesosDelServidor(pid_t principal) {
  std::vector<pid_t> pids{principal};
  for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool ok = false;
    const pid_t pid = pid_t(e.toLong(&ok));
    if (ok && Padre(pid) == principal) pids.push_back(pid);
  }
  return pids;
}

// Sends a signal to every process of the list.
void Senal(const std::vector<pid_t>& pids, int senal) {
  for (pid_t p : pids) kill(p, senal);
}

// The scripted host with a clock: when the first box came, and what happens as each is asked.
struct HostConReloj : ui::ScriptedHost {
  std::optional<std::chrono::steady_clock::time_point> primera;
  std::function<void(const QString& title)> alPreguntar;
  int MsgBox(const QString& prompt, int style, const QString& title) override {
    if (!primera) primera = std::chrono::steady_clock::now();
    if (alPreguntar) alPreguntar(title);
    return ScriptedHost::MsgBox(prompt, style, title);
  }
};

class Reconexion : public SesionVentana {
 protected:
#ifdef TF_MOTOR_PG
  static void SetUpTestSuite() {
    Arrancar(kServidor);
  }
  // Starts the suite's server in `carpeta`; its tests connect to it.
  static void Arrancar(const QString& carpeta) {
    carpeta_ = carpeta;
    anterior_ = qEnvironmentVariable("TF_PG_CONNINFO");
    // A run ended while the server was stopped left it so: it goes on first.
    QFile pidFile(carpeta + QStringLiteral("/data/postmaster.pid"));
    if (pidFile.open(QIODevice::ReadOnly)) {
      const pid_t principal = pid_t(pidFile.readLine().trimmed().toLong());
      if (principal > 0) Senal(ProcesosDelServidor(principal), SIGCONT);
    }
    if (const std::optional<QString> c = Instancia("start", carpeta))
      qputenv("TF_PG_CONNINFO", c->toUtf8());
    else
      omitido_ = true;
  }
  static void TearDownTestSuite() {
    Instancia("stop", carpeta_);
    qputenv("TF_PG_CONNINFO", anterior_.toUtf8());
  }
#endif

  void SetUp() override {
    if (!tf_test::kEnServidor) GTEST_SKIP() << "a file database has no server to stop";
    if (omitido_) GTEST_SKIP() << "no private PostgreSQL server could be started";
    SesionVentana::SetUp();
    if (HasFatalFailure()) return;
    InsertarDepositoCentral();
    InsertarTornillo("x100");
    for (const char* p : {"A01", "B01"})
      Insertar("MA_POSICIONES", {{"IdDeposito", "   1"},
                                 {"IdPosicion", p},
                                 {"Descripcion", p},
                                 {"ORDENINGRESO", 1},
                                 {"IdUnidad", "UN"},
                                 {"HABILITADO", true},
                                 {"CAPACIDAD", 1000},
                                 {"TITULO", false}});
    InsertarSaldo("A01", "TOR1", "L1", 100);
    host.OnModal(QStringLiteral("frmPosicionEntradas"),
                 [](ui::Form& f) { static_cast<frmPosicionEntradas&>(f).Aceptar(); });
  }

  void Enter(const char* dataField, const QString& texto) {
    ui::TextBox& t = ventana->Campo(QString::fromLatin1(dataField));
    t.SetText(texto);
    int key = 13;
    ventana->TxtFields_KeyDown(t.Index(), key, 0);
  }

  // A new transfer of one unit of lot L1 from A01, ready to be saved.
  void PrepararTransferencia() {
    frmQUARNEL_TRANSFERENCIAS& v = *ventana;
    v.Inicializa();
    v.Campo("IdDeposito").SetText("   1");
    v.Campo("IdMotivoStock").SetText("1");
    Enter("IdArticulo", "TOR1");
    ASSERT_GE(v.GridPosicionOrigen->Rows(), 2);
    v.GridPosicionOrigen->SetRow(1);
    v.CMDVerLotes_Click();
    ASSERT_EQ(v.GridLoteOrigen->TextMatrix(1, 0), "L1");
    v.GridLoteOrigen->SetRow(1);
    v.CmdAsignarDestino_Click();
    Enter("Cantidad", "1");
    ASSERT_EQ(v.GridPosicionDestino->Rows(), 2);
  }

  // The rows saved under a document number.
  long FilasDelNumero(const QString& numero) {
    ado::Connection cnn;
    cnn.Open(Cadena());
    return cnn
        .Execute(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE NUMERO = '") +
                 numero + QStringLiteral("'"))
        ->Fields(0)
        .Value()
        .ToLong();
  }

  static pid_t ProcesoDeLaSesion() {
    return pid_t(gBaseDatos->gCnn->Execute(QStringLiteral("SELECT pg_backend_pid()"))
                     ->Fields(0)
                     .Value()
                     .ToLong());
  }

  static inline QString carpeta_;
  static inline QString anterior_;
  static inline bool omitido_ = false;
};

// Each call of a save (BEGIN, a row, COMMIT) meets a server that stopped answering: the session's
// own process, or every process of the server (so that the save's re-open cannot connect either,
// and the connection is left closed). The operator is answered within twice the command time-out;
// then, the server going on, the same window proposes a number, finds the article and saves.
TEST_F(Reconexion, ASaveLostWithTheServerStoppedAnswersInTimeAndTheWindowSavesAgain) {
  struct Caso {
    const char* nombre;
    const char* sentencia;  // the save's call that meets the stopped server
    bool todoElServidor;
    bool grabado;  // the save went through (a BEGIN is run again on a new session)
  };
  const Caso casos[] = {
      {"backend at BEGIN", "BEGIN", false, true},    {"backend at a row", "INSERT", false, false},
      {"backend at COMMIT", "COMMIT", false, false}, {"server at BEGIN", "BEGIN", true, true},
      {"server at a row", "INSERT", true, false},    {"server at COMMIT", "COMMIT", true, false},
  };
  constexpr long kTiempo = 2;  // the command time-out, in seconds
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    SetUp();
    frmQUARNEL_TRANSFERENCIAS& v = Mostrar(AbrirSesion);
    ASSERT_NO_FATAL_FAILURE(PrepararTransferencia());
    const pid_t sesion = ProcesoDeLaSesion();
    const std::vector<pid_t> detenidos =
        c.todoElServidor ? ProcesosDelServidor(Padre(sesion)) : std::vector<pid_t>{sesion};
    gBaseDatos->gCnn->CommandTimeout(kTiempo);
    bool detenido = false;
    ado::faults::OnStatement([&](const QString& s) {
      if (detenido || !s.trimmed().startsWith(QLatin1String(c.sentencia), Qt::CaseInsensitive))
        return;
      detenido = true;
      Senal(detenidos, SIGSTOP);
    });
    // The lost-connection question, if one comes, is answered Yes once the server goes on.
    HostConReloj reloj;
    reloj.alPreguntar = [&](const QString& title) {
      if (title == QLatin1String("AVISO AL OPERADOR")) Senal(detenidos, SIGCONT);
    };
    reloj.QueueAnswers({ui::Mb::Yes, ui::Mb::OK});
    const auto inicio = std::chrono::steady_clock::now();
    {
      ui::ScopedHost conReloj{reloj};
      v.cmdAceptarART_Click();
    }
    const auto fin = reloj.primera.value_or(std::chrono::steady_clock::now());
    ado::faults::OnStatement({});
    Senal(detenidos, SIGCONT);
    EXPECT_TRUE(detenido);
    EXPECT_LT(std::chrono::duration<double>(fin - inicio).count(), 2.0 * kTiempo);
    EXPECT_EQ(VentanaPrueba::HayError(v), !c.grabado);
    const std::vector<ui::ScriptedHost::Call> cajas = reloj.MsgBoxes();
    if (c.grabado) {
      for (const auto& m : cajas) EXPECT_EQ(m.title, "AVISO AL OPERADOR");
    } else {
      ASSERT_EQ(cajas.size(), 1u);
      EXPECT_EQ(cajas[0].title, "Aviso al Operador!");
    }

    // The server goes on: the same window reads and saves, with no question and no restart.
    host.ClearCalls();
    ASSERT_NO_FATAL_FAILURE(PrepararTransferencia());
    const QString otro = v.Campo("NUMERO").Text();
    EXPECT_FALSE(otro.isEmpty());
    v.cmdAceptarART_Click();
    EXPECT_FALSE(VentanaPrueba::HayError(v));
    EXPECT_EQ(FilasDelNumero(otro), 2);
    for (const auto& m : host.MsgBoxes())
      ADD_FAILURE() << m.title.toStdString() << ": " << m.prompt.toStdString();
    TearDown();
  }
}

// The server restarted while the window stood: the origin box, validated next, meets the session
// the server lost. The layer opens it again and reads again: the articles under the origin are
// listed, with no box for the operator, and the transfer is saved.
class ReinicioDelServidor : public Reconexion {
 protected:
#ifdef TF_MOTOR_PG
  static void SetUpTestSuite() {
    Arrancar(kServidorReinicio);
  }
#endif
};

TEST_F(ReinicioDelServidor, AnOriginValidatedAfterAServerRestartListsItsArticles) {
#ifdef TF_MOTOR_PG
  frmQUARNEL_TRANSFERENCIAS& v = Mostrar(AbrirSesion);
  v.SSTab1->OperatorClickTab(1);
  v.Campo("IdposicionOrigen").SetText("A01");
  v.Campo("IdposicionDestino").SetText("B01");
  host.ClearCalls();
  ASSERT_TRUE(ReiniciarServidor(carpeta_));

  v.CampoValida(v.Campo("IdposicionOrigen"), true);
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  ASSERT_EQ(v.GridArticulos->Rows(), 2);
  EXPECT_EQ(v.GridArticulos->TextMatrix(1, 0).trimmed(), "TOR1");
  for (const auto& m : host.MsgBoxes())
    ADD_FAILURE() << m.title.toStdString() << ": " << m.prompt.toStdString();

  host.ClearCalls();
  const QString numero = v.Campo("NUMERO").Text();
  v.cmdAceptarTree->OperatorClick();
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_EQ(FilasDelNumero(numero), 2);
  for (const auto& m : host.MsgBoxes())
    ADD_FAILURE() << m.title.toStdString() << ": " << m.prompt.toStdString();
#endif
}

}  // namespace
