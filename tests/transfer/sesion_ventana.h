#pragma once
// The main window on a database of the reference schema: a fresh temporary program folder, the
// database EMP of server folder SRV, a scripted host, a throwing terminator, a pinned clock and
// locale, and a window whose start-up opens the session on that database.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

#include "app/shell.h"
#include "db/fixture.h"
#include "platform/ado/provider.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "platform/ui/scripted_host.h"
#include "support/testutil.h"
#include "transfer/frm_transferencias.h"

class SesionVentana : public ::testing::Test {
 protected:
  // `usuario` is the operator of the session.
  explicit SesionVentana(QString usuario = QStringLiteral("o'neil"))
      : usuario_(std::move(usuario)) {}

  void SetUp() override {
    // A fresh program folder each time: table tests set up again per case.
    home = std::make_unique<testutil::TempHome>();
    host.ClearCalls();
    rt::App::SetPath(home->path());
    ado::SetDataRoot(home->path());
    ado::faults::Reset();
    gBaseDatos.Release();
    rt::SetTerminator(&terminador);
    gUsuarioSesion = usuario_;
    db = std::make_unique<dbschema::Fixture>(home->path(), "SRV", "EMP");
    ASSERT_TRUE(db->ok()) << db->error();
  }

  void TearDown() override {
    for (const auto& c : host.Unexpected()) ADD_FAILURE() << "unexpected box: " << c.prompt;
    ventana.reset();
    gBaseDatos.Release();
    maker::LiberarGlobales();
    ado::faults::Reset();
    ado::SetDataRoot({});
    rt::App::SetPath({});
    rt::SetTerminator(nullptr);
  }

  // Opens the session on the test database, as the start-up does.
  static void AbrirSesion() {
    DB_Dll& b = *gBaseDatos;
    b.gServidor = QStringLiteral("SRV");
    b.gDBName = b.gUsuario = b.gUserPassWord = QStringLiteral("EMP");
    b.OpenServerADODB(false, 3, {}, false, true);
    if (!b.gOpenFlag) rt::Raise(3709);
  }

  // Creates the window and runs its Load event with `arranque` as the start-up (the database
  // rows must be in place).
  frmQUARNEL_TRANSFERENCIAS& Mostrar(std::function<void()> arranque) {
    db->Close();
    ventana = std::make_unique<frmQUARNEL_TRANSFERENCIAS>();
    ventana->Arranque = std::move(arranque);
    ventana->Show();
    return *ventana;
  }

  std::unique_ptr<testutil::TempHome> home;
  ui::ScriptedHost host;
  ui::ScopedHost scoped{host};
  rt::ThrowingTerminator terminador;
  rt::ScopedClock reloj{QDateTime(QDate(2026, 3, 5), QTime(10, 30), Qt::UTC)};
  rt::ScopedLocale local{rt::Locale{}};
  std::unique_ptr<dbschema::Fixture> db;
  std::unique_ptr<frmQUARNEL_TRANSFERENCIAS> ventana;

 private:
  QString usuario_;
};
