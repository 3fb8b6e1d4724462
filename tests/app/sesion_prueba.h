#pragma once
// A program folder with the reference database EMP of server folder SRV, a scripted host and a
// pinned clock; Conectar() opens the session on it as the start-up leaves it.

#include <gtest/gtest.h>

#include <QVariant>
#include <memory>

#include "app/shell.h"
#include "db/fixture.h"
#include "platform/ado/provider.h"
#include "platform/runtime/app.h"
#include "platform/runtime/clock.h"
#include "platform/ui/scripted_host.h"
#include "support/testutil.h"

class SesionPrueba : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::App::SetPath(home.path());
    ado::SetDataRoot(home.path());
    ado::faults::Reset();
    rt::SetTerminator(&terminador);
    Limpiar();
    emp = std::make_unique<dbschema::Fixture>(home.path(), "SRV", "EMP");
    ASSERT_TRUE(emp->ok()) << emp->error().toStdString();
  }
  void TearDown() override {
    for (const auto& c : host.Unexpected())
      ADD_FAILURE() << "unexpected box: " << c.title.toStdString() << " / "
                    << c.prompt.toStdString();
    Limpiar();
    ado::faults::Reset();
    ado::SetDataRoot({});
    rt::App::SetPath({});
    rt::SetTerminator(nullptr);
  }
  static void Limpiar() {
    gBaseDatos.Release();
    gBaseDatosEstadisticas.Release();
    gUsuarioSesion.clear();
    gClaveSesion.clear();
    gTablaConfiguracion.clear();
    gIdAcceso = 0;
    gListaCampos.clear();
    gSentencias.clear();
    gUtilizarFechaDia = false;
    gUnidadNegocio.clear();
    TablaAliasProgramas().clear();
  }

  // Opens a DB_Dll on database `base` of SRV, login = database name.
  static void Abrir(DB_Dll& db, const QString& base) {
    db.gServidor = QStringLiteral("SRV");
    db.gDBName = db.gUsuario = db.gUserPassWord = base;
    db.OpenServerADODB(false, 3, {}, false, true);
    ASSERT_TRUE(db.gOpenFlag);
  }
  void Conectar() { Abrir(*gBaseDatos, QStringLiteral("EMP")); }

  QVariant Valor(const QString& sql) { return emp->Scalar(sql); }
  long Contar(const QString& tabla) {
    return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toLongLong();
  }

  testutil::TempHome home;
  ui::ScriptedHost host;
  ui::ScopedHost scoped{host};
  rt::ThrowingTerminator terminador;
  rt::ScopedClock reloj{QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC)};
  std::unique_ptr<dbschema::Fixture> emp;
};
