/*
 * SetUp runs the base session setup, then sets the global kilogram unit code, builds the database
 * and opens it on gBaseDatos, stopping the test at the first failure. Each helper writes one row
 * with db->Insert and asserts that it succeeded. Article codes given as text pass through
 * Codigo25, so tests can name articles by their plain digits. Positions default to warehouse "
 * 1", and balances always use it.
 */
#pragma once
// A session open on a small warehouse database (the session base with the layout's own reset),
// and a few helpers that put articles, positions, balances, equivalences and settings into it.

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <memory>

#include "app/configuracion.h"
#include "data/db_dll.h"
#include "data/dialogos.h"
#include "layout/ssl_rtquarnel.h"
#include "platform/maker/globales.h"
#include "support/sesion_base.h"

// A position's reservation by article, family, type or rubro. Members left empty are written as
// empty QVariants, which the tests use for Null columns.
struct Reserva {
  QVariant articulo = {}, familia = {}, tipo = {}, rubro = {};
};

class SesionDeposito : public SesionBase {
 protected:
  SesionDeposito() : SesionBase({ReiniciarLayout}) {}

  // The order matters. ASSERT_NO_FATAL_FAILURE ends SetUp when CrearBase failed, so AbrirBase
  // never runs on a database that was not built.
  void SetUp() override {
    SesionBase::SetUp();
    gUnidadMedidaKG = QStringLiteral("KG");
    ASSERT_NO_FATAL_FAILURE(CrearBase());
    ASSERT_TRUE(AbrirBase(*gBaseDatos));
  }

  // An article stored as the system stores codes: right-aligned to 25 when made of digits.
  void Articulo(const QString& codigo, const QVariant& unidad, const QVariant& familia = {},
                const QVariant& tipo = {}, const QVariant& rubro = {}) {
    // An ASSERT inside a helper returns only from the helper. The database error is streamed into
    // the failure message to show why the insert was refused.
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
    // Says how many `equivalente` units one `unidad` of the article holds; with CJ to UN at 12, a
    // box counts as 12 units.
    ASSERT_TRUE(db->Insert("S_TA_EQUIV", {{"IdArticulo", Codigo25(articulo)},
                                          {"IDUNIDAD", unidad},
                                          {"IDUNIDAD_EQUIV", equivalente},
                                          {"Coeficiente", coeficiente}}));
  }
  // A position of warehouse `deposito` ("   1" as stored for warehouse 1).
  void Posicion(const QString& codigo, int orden, const QVariant& unidad, const QVariant& capacidad,
                const Reserva& r = {}, const QVariant& habilitado = true,
                const QVariant& titulo = false, const QString& deposito = QStringLiteral("   1")) {
    // By default the position is enabled, is not a title and belongs to warehouse "   1".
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
  // The article defaults to 9999, stored padded like any digit code, so a balance can be given
  // without naming an article.
  void Saldo(const QString& posicion, double saldo, const QString& articulo = "9999") {
    ASSERT_TRUE(db->Insert("ac_saldoslayout", {{"IdDeposito", "   1"},
                                               {"IdPosicion", posicion},
                                               {"IdArticulo", Codigo25(articulo)},
                                               {"saldoPOSICION", saldo}}));
  }
  // Every setting goes into group DATOS.
  void Configuracion(const QString& clave, const QVariant& valor) {
    ASSERT_TRUE(
        db->Insert("TA_CONFIGURACION", {{"CLAVE", clave}, {"GRUPO", "DATOS"}, {"VALOR", valor}}));
  }
  // "1001" becomes 21 spaces followed by 1001. A code holding any non-digit, such as "A1", is kept
  // as given.
  static QString Codigo25(const QString& codigo) {
    bool digitos = !codigo.isEmpty();
    for (QChar c : codigo) digitos = digitos && c.isDigit();
    return digitos ? codigo.rightJustified(25, u' ') : codigo;
  }
};
