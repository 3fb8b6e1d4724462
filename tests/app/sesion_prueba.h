#pragma once
// A program folder with the reference database EMP of server folder SRV, a scripted host and a
// pinned clock (the session base); Conectar() opens the session on it as the start-up leaves it.

#include <gtest/gtest.h>

#include <QVariant>
#include <memory>

#include "app/shell.h"
#include "support/sesion_base.h"

class SesionPrueba : public SesionBase {
 protected:
  void SetUp() override {
    SesionBase::SetUp();
    ASSERT_NO_FATAL_FAILURE(CrearBase());
  }
  // What the table tests clear between their cases; the fixture resets the whole session.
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
  static void Abrir(DB_Dll& db, const QString& base) { ASSERT_TRUE(AbrirBase(db, base)); }
  void Conectar() { Abrir(*gBaseDatos, QStringLiteral("EMP")); }

  QVariant Valor(const QString& sql) { return emp->Scalar(sql); }
  long Contar(const QString& tabla) {
    return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toLongLong();
  }

  std::unique_ptr<dbschema::Fixture>& emp = db;
};
