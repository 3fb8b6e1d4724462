#pragma once
// The base of every test that runs a session: a fresh temporary program folder (also where the
// provider finds databases), a scripted host, a throwing terminator, a pinned clock and locale,
// and the session's whole reset before and after each test, so that tests do not depend on
// running in a process of their own. Asked for, it creates the database EMP of server folder
// SRV with the reference schema and opens a DB_Dll on it. A test program built with
// TF_MOTOR_PG makes that database on the test run's PostgreSQL server instead (a name of its
// own, dropped after the test; see support/base_prueba.h), and the same calls reach it there.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <memory>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "db/fixture.h"
#include "platform/ado/provider.h"
#include "platform/runtime/app.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "platform/ui/scripted_host.h"
#include "support/base_prueba.h"
#include "support/host_prueba.h"
#include "support/testutil.h"

class SesionBase : public ::testing::Test {
 protected:
  using Reinicio = void (*)();

  // `propios`: the resets of the folders above the shell that the test program holds
  // (ReiniciarLayout, ReiniciarConsulta, ReiniciarTransferencias); they run before
  // ReiniciarSesion.
  explicit SesionBase(std::vector<Reinicio> propios = {}) : propios_(std::move(propios)) {}

  // A fresh session in the program folder; a second SetUp (table tests set up again per case)
  // also takes a fresh folder.
  void SetUp() override {
    if (preparada_) home.Renew();
    preparada_ = true;
    host.ClearCalls();
    Reiniciar();
    rt::App::SetPath(home.path());
    ado::SetDataRoot(home.path());
    rt::SetTerminator(&terminador);
  }
  void TearDown() override {
    RevisarCajas();
    Cerrar();
  }

  // Fails the test for every box the host showed with no answer queued for it.
  void RevisarCajas() { tf_test::RevisarCajas(host); }
  // The session reset, the test database closed and the program's surroundings given back.
  void Cerrar() {
    Reiniciar();
    db.reset();
    ado::SetDataRoot({});
    rt::App::SetPath({});
    rt::SetTerminator(nullptr);
  }
  // Every reset of the session this program holds, highest folder first.
  void Reiniciar() const {
    for (Reinicio r : propios_) r();
    ReiniciarSesion();
  }

  // Creates the database EMP of server folder SRV (or its namesake on the server), with no
  // rows, as `db`.
  void CrearBase() {
    db = tf_test::NuevaBase(home.path(), "SRV", "EMP");
    ASSERT_TRUE(db->ok()) << db->error();
    servidor_ = db->server();
    base_ = db->database();
  }
  // The connection string of the test database, as a second workstation opens it.
  static QString Cadena() {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database=%2;UId=%2;Pwd=%2;")
        .arg(servidor_, base_);
  }
  // Opens `b` on database `base` (the test database when not named) with the database name as
  // login and password, as the start-up leaves it; returns whether it opened.
  static bool AbrirBase(DB_Dll& b, const QString& base = {}) {
    b.gServidor = base.isEmpty() ? servidor_ : QStringLiteral("SRV");
    b.gDBName = b.gUsuario = b.gUserPassWord = base.isEmpty() ? base_ : base;
    b.OpenServerADODB(false, 3, {}, false, true);
    return b.gOpenFlag;
  }
  // Pins the clock at another time for this test.
  void FijarReloj(const QDateTime& t) {
    rt::SetClock([t] { return t; });
  }

  testutil::TempHome home;
  ui::ScriptedHost host;
  ui::ScopedHost scoped{host};
  rt::ThrowingTerminator terminador;
  rt::ScopedClock reloj{QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC)};
  rt::ScopedLocale locale{rt::Locale::Point()};
  std::unique_ptr<dbschema::Fixture> db;

 private:
  inline static QString servidor_ = QStringLiteral("SRV");
  inline static QString base_ = QStringLiteral("EMP");
  std::vector<Reinicio> propios_;
  bool preparada_ = false;
};
