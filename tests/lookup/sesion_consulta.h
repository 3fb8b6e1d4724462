#pragma once
// A session open on a small database for the lookups (the session base with the lookups' own
// reset), and helpers that put articles, families and settings into it.

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <memory>

#include "data/db_dll.h"
#include "lookup/consulta.h"
#include "platform/maker/globales.h"
#include "support/sesion_base.h"

class SesionConsulta : public SesionBase {
 protected:
  SesionConsulta() : SesionBase({ReiniciarConsulta}) {}

  void SetUp() override {
    SesionBase::SetUp();
    ASSERT_NO_FATAL_FAILURE(CrearBase());
    ASSERT_TRUE(AbrirBase(*gBaseDatos));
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
};
