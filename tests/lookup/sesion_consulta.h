#pragma once
// A session open on a small database for the lookups: temporary program folder, scripted host,
// pinned locale and clock, and helpers that put articles, families and settings into it.

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <memory>

#include "data/db_dll.h"
#include "db/fixture.h"
#include "lookup/consulta.h"
#include "platform/ado/provider.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/locale.h"
#include "platform/ui/scripted_host.h"
#include "support/testutil.h"

class SesionConsulta : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::App::SetPath(home.path());
    ado::SetDataRoot(home.path());
    ado::faults::Reset();
    gBaseDatos.Release();
    gConsulta.Release();
    maker::LiberarGlobales();
    db = std::make_unique<dbschema::Fixture>(home.path(), "SRV", "EMP");
    ASSERT_TRUE(db->ok()) << db->error().toStdString();
    DB_Dll& b = *gBaseDatos;
    b.gServidor = QStringLiteral("SRV");
    b.gDBName = b.gUsuario = b.gUserPassWord = QStringLiteral("EMP");
    b.OpenServerADODB(false, 3, {}, false, true);
    ASSERT_TRUE(b.gOpenFlag);
  }
  void TearDown() override {
    for (const auto& c : host.Unexpected())
      ADD_FAILURE() << "unexpected box: " << c.title.toStdString() << " / "
                    << c.prompt.toStdString();
    gConsulta.Release();
    gBaseDatos.Release();
    maker::LiberarGlobales();
    db.reset();
    ado::SetDataRoot({});
    rt::App::SetPath({});
  }

  void Exec(const QString& sql) { ASSERT_TRUE(db->Exec(sql)) << db->error().toStdString(); }
  void Articulo(const QString& codigo, const QString& descripcion, bool suspendido = false) {
    ASSERT_TRUE(db->Insert(
        "V_MA_ARTICULOS",
        {{"IdArticulo", codigo}, {"Descripcion", descripcion}, {"SUSPENDIDO", suspendido}}))
        << db->error().toStdString();
  }
  void Familia(const QString& codigo, const QString& descripcion) {
    ASSERT_TRUE(db->Insert("V_TA_FAMILIAS", {{"IdFamilia", codigo}, {"Descripcion", descripcion}}));
  }
  void Configuracion(const QString& clave, const QVariant& valor) {
    ASSERT_TRUE(
        db->Insert("TA_CONFIGURACION", {{"CLAVE", clave}, {"GRUPO", "DATOS"}, {"VALOR", valor}}));
  }

  testutil::TempHome home;
  ui::ScriptedHost host;
  ui::ScopedHost scoped{host};
  rt::ScopedLocale locale{rt::Locale::Point()};
  rt::ScopedClock reloj{QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC)};
  std::unique_ptr<dbschema::Fixture> db;
};
