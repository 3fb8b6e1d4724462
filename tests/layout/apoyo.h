#pragma once
// A session open on a small warehouse database: the program folder is temporary, the host
// answers from its queues, and a few helpers put articles, positions, balances, equivalences and
// settings into the database.

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <memory>

#include "app/configuracion.h"
#include "data/db_dll.h"
#include "data/dialogos.h"
#include "data/sesion.h"
#include "db/fixture.h"
#include "platform/ado/provider.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/locale.h"
#include "platform/ui/scripted_host.h"
#include "support/testutil.h"

struct Reserva {
  QVariant articulo = {}, familia = {}, tipo = {}, rubro = {};
};

class SesionDeposito : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::App::SetPath(home.path());
    ado::SetDataRoot(home.path());
    ado::faults::Reset();
    gBaseDatos.Release();
    maker::LiberarGlobales();
    InstalarFrmAcceso(nullptr);
    gUnidadMedidaKG = QStringLiteral("KG");
    db = std::make_unique<dbschema::Fixture>(home.path(), "SRV", "EMP");
    ASSERT_TRUE(db->ok()) << db->error().toStdString();
    DB_Dll& b = *gBaseDatos;
    b.gServidor = QStringLiteral("SRV");
    b.gDBName = b.gUsuario = b.gUserPassWord = QStringLiteral("EMP");
    b.OpenServerADODB(false, 3, {}, false, true);
    ASSERT_TRUE(b.gOpenFlag);
  }
  void TearDown() override {
    EXPECT_TRUE(host.Unexpected().empty())
        << "a box the test did not expect: " << host.Unexpected().front().prompt.toStdString();
    gBaseDatos.Release();
    maker::LiberarGlobales();
    db.reset();
    ado::SetDataRoot({});
    rt::App::SetPath({});
  }

  // An article stored as the system stores codes: right-aligned to 25 when made of digits.
  void Articulo(const QString& codigo, const QVariant& unidad, const QVariant& familia = {},
                const QVariant& tipo = {}, const QVariant& rubro = {}) {
    ASSERT_TRUE(db->Insert("V_MA_ARTICULOS", {{"IdArticulo", Codigo25(codigo)},
                                              {"Descripcion", "Articulo " + codigo},
                                              {"IdUnidad", unidad},
                                              {"IdFamilia", familia},
                                              {"IdTipo", tipo},
                                              {"idrubro", rubro}}))
        << db->error().toStdString();
  }
  void Equivalencia(const QString& articulo, const QString& unidad, const QString& equivalente,
                    const QVariant& coeficiente) {
    ASSERT_TRUE(db->Insert("S_TA_EQUIV", {{"IdArticulo", Codigo25(articulo)},
                                          {"IDUNIDAD", unidad},
                                          {"IDUNIDAD_EQUIV", equivalente},
                                          {"Coeficiente", coeficiente}}));
  }
  // A position of warehouse `deposito` ("   1" as stored for warehouse 1).
  void Posicion(const QString& codigo, int orden, const QVariant& unidad, const QVariant& capacidad,
                const Reserva& r = {}, const QVariant& habilitado = true,
                const QVariant& titulo = false, const QString& deposito = QStringLiteral("   1")) {
    ASSERT_TRUE(db->Insert("MA_POSICIONES", {{"IdDeposito", deposito},
                                             {"IdPosicion", codigo},
                                             {"Descripcion", "Pos " + codigo},
                                             {"ORDENINGRESO", orden},
                                             {"IdUnidad", unidad},
                                             {"HABILITADO", habilitado},
                                             {"CAPACIDAD", capacidad},
                                             {"TITULO", titulo},
                                             {"IdArticulo", r.articulo},
                                             {"IdFamilia", r.familia},
                                             {"IdTipo", r.tipo},
                                             {"IdRubro", r.rubro}}))
        << db->error().toStdString();
  }
  void Saldo(const QString& posicion, double saldo, const QString& articulo = "9999") {
    ASSERT_TRUE(db->Insert("ac_saldoslayout", {{"IdDeposito", "   1"},
                                               {"IdPosicion", posicion},
                                               {"IdArticulo", Codigo25(articulo)},
                                               {"saldoPOSICION", saldo}}));
  }
  void Configuracion(const QString& clave, const QVariant& valor) {
    ASSERT_TRUE(
        db->Insert("TA_CONFIGURACION", {{"CLAVE", clave}, {"GRUPO", "DATOS"}, {"VALOR", valor}}));
  }
  static QString Codigo25(const QString& codigo) {
    bool digitos = !codigo.isEmpty();
    for (QChar c : codigo) digitos = digitos && c.isDigit();
    return digitos ? codigo.rightJustified(25, u' ') : codigo;
  }

  testutil::TempHome home;
  ui::ScriptedHost host;
  ui::ScopedHost scoped{host};
  rt::ScopedLocale locale{rt::Locale::Point()};
  std::unique_ptr<dbschema::Fixture> db;
};
