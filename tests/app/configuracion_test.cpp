// The settings table: reading and writing one setting, and the session settings loader.

#include "platform/runtime/strings.h"
#include "sesion_prueba.h"

namespace {

// Each test starts with a connected session; Fila and Leer are shortcuts for adding one settings
// row and reading one setting.
class Configuracion : public SesionPrueba {
 protected:
  void SetUp() override {
    SesionPrueba::SetUp();
    Conectar();
  }
  // Inserts one row into TA_CONFIGURACION (group DATOS and a null valoraux unless given); a failed
  // insert ends only this helper, not the calling test.
  void Fila(const QString& clave, const QVariant& valor, const QString& grupo = "DATOS",
            const QVariant& aux = {}) {
    ASSERT_TRUE(
        emp->Insert("TA_CONFIGURACION",
                    {{"CLAVE", clave}, {"GRUPO", grupo}, {"VALOR", valor}, {"valoraux", aux}}));
  }
  // aux is an out parameter: LeerConfiguracion writes the row's valoraux into it, and the cases
  // show when it is left alone.
  QString Leer(const QString& clave, QString& aux, const QString& grupo = "DATOS") {
    return LeerConfiguracion(clave, aux, grupo);
  }
};

TEST_F(Configuracion, ReadingOneSetting) {
  // The rows: one key in group OTRO with an aux, one with a null value, one holding a single
  // blank, and one whose key has an apostrophe.
  Fila("MOTIVOSTOCKDEFAULT", "  07 ", "OTRO", "aux");
  Fila("NULO", QVariant());
  Fila("THEME", " ");
  Fila("O'K", "apostrofe");
  struct Caso {
    QString clave, grupo, valor, aux;
  };
  // A lookup trims the key and ignores case; group DATOS finds the row whatever its group, and any
  // other group must match. A missing key reads as a single blank and clears aux, a null value
  // reads as "", and THEME stored as a blank reads as "1".
  for (const Caso& c : {
           Caso{" motivostockdefault ", "datos", "  07 ", "aux"},  // any group, key trimmed
           Caso{"MOTIVOSTOCKDEFAULT", "OTRO", "  07 ", "aux"},
           Caso{"MOTIVOSTOCKDEFAULT", "GRUPO3", " ", ""},  // another group filters
           Caso{"FALTA", "DATOS", " ", ""},
           Caso{"NULO", "DATOS", "", ""},
           Caso{"THEME", "DATOS", "1", ""},
           Caso{"O'K", "DATOS", "apostrofe", ""},
       }) {
    // Seeded before each case, so an expected "" proves aux was overwritten.
    QString aux = QStringLiteral("previo");
    EXPECT_EQ(Leer(c.clave, aux, c.grupo), c.valor) << c.clave;
    EXPECT_EQ(aux, c.aux) << c.clave;
  }
  // Reading leaves the table name as it was and raises no box on the host.
  EXPECT_EQ(gTablaConfiguracion, "TA_CONFIGURACION");
  EXPECT_TRUE(host.Calls().empty());

  // Without a session nothing is asked and ValorAux keeps its value.
  gBaseDatos->gOpenFlag = false;
  // Seeded to show that with the session closed aux is not touched and the result is "".
  QString aux = QStringLiteral("previo");
  EXPECT_EQ(Leer("MOTIVOSTOCKDEFAULT", aux), "");
  EXPECT_EQ(aux, "previo");
}

TEST_F(Configuracion, AReadErrorAsksTheOperatorAndRetryRepeats) {
  // A table that does not exist makes the read fail and go to the error path.
  gTablaConfiguracion = QStringLiteral("NO_EXISTE");
  // The data layer's own box for the failed open (go on), then the settings' box for the
  // closed recordset: retry once, then abort.
  host.QueueAnswers({5, 4, 3});
  QString aux = QStringLiteral("previo");
  EXPECT_EQ(Leer("THEME", aux), "");
  EXPECT_EQ(aux, "previo");
  // Three boxes for three queued answers: one from the data layer and two from the settings code,
  // which are told apart by " - Cfg " in their title.
  const auto cajas = host.MsgBoxes();
  ASSERT_EQ(cajas.size(), 3u);
  int cfg = 0;
  for (const auto& c : cajas) cfg += c.title.contains(QStringLiteral(" - Cfg ")) ? 1 : 0;
  EXPECT_EQ(cfg, 2);
}

TEST_F(Configuracion, WritingOneSetting) {
  gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
  // An existing row under group OTRO with valoraux "viejo", used to show how group DATOS matches.
  Fila("LAYOUT_NIVEL1", "2", "OTRO", "viejo");
  // The key goes into the SQL as written, so a key with an apostrophe must be passed with the
  // apostrophe doubled, as at the end of this test.
  auto valor = [&](const QString& clave) {
    return Valor(
        QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(clave));
  };

  // A new key: stored trimmed and upper-cased; the value trimmed with Recortar.
  GrabarConfiguracion(" tit_layout_nivel_1 ", rt::Variant(" CALLE "), "", false, "DATOS", true);
  // The sixth argument is true here, so " CALLE " is stored as "CALLE"; with false, as next, " 3 "
  // is stored untouched.
  EXPECT_EQ(valor("TIT_LAYOUT_NIVEL_1").toString(), "CALLE");
  EXPECT_EQ(
      Valor("SELECT GRUPO FROM TA_CONFIGURACION WHERE CLAVE = 'TIT_LAYOUT_NIVEL_1'").toString(),
      "DATOS");
  // Group DATOS finds the row under any group; an empty ValorAux leaves valoraux alone.
  GrabarConfiguracion("LAYOUT_NIVEL1", rt::Variant(" 3 "), "", false, "datos", false);
  // Still two rows: "datos" updated the OTRO row instead of adding one.
  EXPECT_EQ(Contar("TA_CONFIGURACION"), 2);
  EXPECT_EQ(valor("LAYOUT_NIVEL1").toString(), " 3 ");
  EXPECT_EQ(Valor("SELECT valoraux FROM TA_CONFIGURACION WHERE CLAVE = 'LAYOUT_NIVEL1'").toString(),
            "viejo");
  // Another group filters: a row of its own.
  GrabarConfiguracion("LAYOUT_NIVEL1", rt::Variant("4"), " nuevo ", false, "GRUPO3", true);
  // A second LAYOUT_NIVEL1 row now exists under GRUPO3, and its aux " nuevo " is stored trimmed.
  EXPECT_EQ(Contar("TA_CONFIGURACION WHERE CLAVE = 'LAYOUT_NIVEL1'"), 2);
  EXPECT_EQ(Valor("SELECT valoraux FROM TA_CONFIGURACION WHERE GRUPO = 'GRUPO3'").toString(),
            "nuevo");
  // Delete: the row goes; a key without a row is left alone.
  GrabarConfiguracion("TIT_LAYOUT_NIVEL_1", rt::Variant(""), "", false, "DATOS", true, true);
  GrabarConfiguracion("NADA", rt::Variant("x"), "", false, "DATOS", true, true);
  // Three rows before the deletes (TIT_LAYOUT_NIVEL_1 and two LAYOUT_NIVEL1), two after.
  EXPECT_EQ(Contar("TA_CONFIGURACION"), 2);
  EXPECT_FALSE(valor("NADA").isValid());
  EXPECT_FALSE(valor("TIT_LAYOUT_NIVEL_1").isValid());
  // A key with an apostrophe is written, not broken.
  GrabarConfiguracion("O'K", rt::Variant("1"), "", false, "DATOS", true);
  EXPECT_EQ(valor("O''K").toString(), "1");
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(Configuracion, TheStatisticsDatabaseHasItsOwnTable) {
  // A separate database with its own settings table, opened as the statistics connection that the
  // KV functions use.
  dbschema::Fixture ve(home.path(), "SRV", "VE_ZIZODIRIZUZO");
  ASSERT_TRUE(ve.ok());
  SesionPrueba::Abrir(*gBaseDatosEstadisticas, QStringLiteral("VE_ZIZODIRIZUZO"));
  // Written on the session database only, so the first KV read finds nothing and gets the
  // single-blank result.
  Fila("TimeOut", "30", "DATOS");  // on the session database only

  QString aux;
  EXPECT_EQ(LeerConfiguracionKV("TimeOut", aux), " ");
  // The value " 90 " keeps its blanks because the sixth argument is false, while aux " a " is
  // stored as "a" and the group as given.
  GrabarConfiguracionKV("TimeOut", rt::Variant(" 90 "), " a ", false, "BaseDeDatos", false);
  EXPECT_EQ(LeerConfiguracionKV(" timeout ", aux), " 90 ");
  EXPECT_EQ(aux, "a");
  EXPECT_EQ(ve.Scalar("SELECT GRUPO FROM TA_CONFIGURACION").toString(), "BaseDeDatos");
  // No group filter and no delete.
  GrabarConfiguracionKV("TIMEOUT", rt::Variant("60"), "", false, "OTRO", true);
  EXPECT_EQ(ve.Scalar("SELECT COUNT(*) FROM TA_CONFIGURACION").toInt(), 1);
  EXPECT_EQ(LeerConfiguracionKV("TimeOut", aux), "60");
  // The session database's own row is still "30": KV writes never reach it.
  EXPECT_EQ(Valor("SELECT VALOR FROM TA_CONFIGURACION").toString(), "30");
}

TEST_F(Configuracion, TheLoaderOnAnEmptyTableGivesEveryDefault) {
  // No user row matches this name, and the confidentiality flag is preset to true so the test can
  // see that the loader turns it off.
  gUsuarioSesion = QStringLiteral("nadie");
  gSSConfidencialidad = true;
  // No business unit and no IVA condition: the failed conversion is passed over.
  CargarConfiguracion(QStringLiteral("/programa/"));
  // The loader sets the table name in lower case and builds the tasks path from the given prefix,
  // here "/programa/" plus KVDOCTareas.kvt.
  EXPECT_EQ(gTablaConfiguracion, "ta_configuracion");
  EXPECT_EQ(gRutaDocTareas, "/programa/KVDOCTareas.kvt");
  for (bool b : {gMostrarStockenConsultas,
                 gExigeClaveConsultaLikeArticulos,
                 gUsaConsultaLike,
                 gSSConfidencialidad,
                 gUsaMultilesMonedas,
                 gUsaFacturaProforma,
                 gUsaCCosto,
                 gUsaStkStockUdKg,
                 gRazonSocialPorUneg,
                 gValidaCodigoBarra,
                 gVModificaCPrecio,
                 gCModificaCPrecio,
                 gMaderera,
                 gPideClaveStockNeg,
                 gPideClaveMarkUpBase,
                 gPideClaveLimiteCredito,
                 gSSBloqueoActivo,
                 gUtilizarFechaDia,
                 gAsignacionAutomaticaDeLoteING,
                 gAsignacionAutomaticaDeLoteINGOP})
    EXPECT_FALSE(b);
  // The only flag that defaults to on.
  EXPECT_TRUE(gModuloOrdenDeTrabajo);
  for (const QString& t : {gTituloClientes, gTituloProveedores, gUnidadMedidaM3, gUnidadMedidaBL,
                           gUnidadMedidaKG, gMadTiras, gMadP2, gMadML, gMadM2, gMadHojas, gMadMLP2,
                           gMadM2P2, gMadMLM2, gCuentaCtroDist})
    EXPECT_EQ(t, "");
  // Values missing from the table fall back to their defaults: a single blank for decimals and IVA
  // condition, business unit "   1", 0xFFFF00 for the background, 1 for the company's IVA
  // condition, and "1000" for the top.
  EXPECT_EQ(gCantidadDecimales, " ");
  EXPECT_EQ(gUnidadNegocio, "   1");
  EXPECT_EQ(gPeriodo, 0);
  EXPECT_EQ(gCFondo, 0xFFFF00);
  EXPECT_EQ(gCLetra, 0);
  EXPECT_EQ(gMaxDto, rt::Currency());
  EXPECT_EQ(gMaxDtoProforma, rt::Currency());
  EXPECT_EQ(gCondicionIva, " ");
  EXPECT_EQ(gCondIvaEmpresa, 1);
  EXPECT_EQ(gTopDefault, "1000");
}

TEST_F(Configuracion, TheLoaderConvertsEachValueByItsRule) {
  // "si" in lower case and " SI " with blanks both count as yes.
  Fila("MostrarStockenConsultas", "si");
  Fila("RAZONSOCIALPORUNEG", " SI ");
  Fila("USAFACTURAPROFORMA", "SI");
  Fila("UNIDADDEMEDIDA_KG", " KG ");
  // Decimals keep their blanks, while the KG unit is trimmed.
  Fila("CantidadDecimales", " 2 ");
  // "2.5xx" takes its leading number 2.5, which rounds half to even to 2.
  Fila("PERIODO", "2.5xx");
  Fila("CFONDO", "255");
  // " no " turns the work-order module off, while " NO" for C_MODIFICACPRECIO leaves its flag on:
  // each key has its own rule.
  Fila("MODULOORDENDETRABAJO", " no ");
  Fila("V_MODIFICACPRECIO", "no");
  Fila("C_MODIFICACPRECIO", " NO");  // not blank and not exactly NO
  Fila("MAXDTO", " 15 ");
  Fila("CONDIVAEMPRESA", "3");
  // A blank top reads as the default "1000".
  Fila("Top_Default", " ");
  // The session user ana belongs to unit "   2", has a null verproforma, and " 1,2,3 " as
  // clasepusa, which loads as "123".
  ASSERT_TRUE(emp->Insert("TA_USUARIOS", {{"Nombre", "ana"},
                                          {"UNegocio", "   2"},
                                          {"verproforma", QVariant()},
                                          {"clasepusa", " 1,2,3 "}}));
  ASSERT_TRUE(
      emp->Insert("V_TA_UnidadNegocio",
                  {{"codigo", "   2"}, {"razon_social", "Sur"}, {"Cuit", "30-1"}, {"PDV", " 7 "}}));
  // The unit's IVA setting, keyed by the unit code without its blanks, gives " 4 " → "4", and 4
  // replaces the 3 of CONDIVAEMPRESA.
  Fila("CONDICIONIVA_UN_2", " 4 ");
  gUsuarioSesion = QStringLiteral("ana");
  CargarConfiguracion(QStringLiteral("/p/"));
  EXPECT_TRUE(gMostrarStockenConsultas);
  EXPECT_TRUE(gRazonSocialPorUneg);
  EXPECT_TRUE(gUsaFacturaProforma);  // the user's null verproforma leaves it on
  EXPECT_EQ(gUnidadMedidaKG, "KG");
  EXPECT_EQ(gCantidadDecimales, " 2 ");
  EXPECT_EQ(gPeriodo, 2);  // leading number, half to even
  EXPECT_EQ(gCFondo, 255);
  EXPECT_FALSE(gModuloOrdenDeTrabajo);
  EXPECT_FALSE(gVModificaCPrecio);
  EXPECT_TRUE(gCModificaCPrecio);
  EXPECT_EQ(gMaxDto, rt::Currency::FromLong(15));
  EXPECT_EQ(gUnidadNegocio, "   2");
  EXPECT_EQ(gClasePUsa, "123");
  EXPECT_EQ(gCondicionIva, "4");
  EXPECT_EQ(gCondIvaEmpresa, 4);  // the unit's condition replaces the setting's
  EXPECT_EQ(gTopDefault, "1000");
  EXPECT_TRUE(host.Calls().empty());
}

// "1" finds the unit row coded "   1", and its per-unit settings are read trimmed; its IVA
// condition also sets gCondIvaEmpresa.
TEST_F(Configuracion, BusinessUnitData) {
  ASSERT_TRUE(
      emp->Insert("V_TA_UnidadNegocio",
                  {{"codigo", "   1"}, {"razon_social", "Norte"}, {"Cuit", "20-9"}, {"PDV", "3"}}));
  // Unit 5 has an empty Cuit and no per-unit settings. Its name, CUIT, IVA condition and address
  // come from the company-wide rows, the start date reads as a single blank, and its own PDV " 8 "
  // is trimmed to "8".
  ASSERT_TRUE(emp->Insert(
      "V_TA_UnidadNegocio",
      {{"codigo", "   5"}, {"razon_social", "Sin cuit"}, {"Cuit", ""}, {"PDV", " 8 "}}));
  Fila("INICIO_ACTIVIDADES_UN_1", " 01/02/2000 ");
  Fila("DOMICILIO_UN_1", " Ruta 3 ");
  Fila("CONDICIONIVA_UN_1", "1");
  Fila("NOMBRE", "Empresa");
  Fila("cuit", "30-0");
  Fila("CONDIVAEMPRESA", "2");
  // CALLE and NUMERO make up the fallback address, expected as "Mitre 10" followed by five blanks.
  Fila("CALLE", "Mitre");
  Fila("NUMERO", "10");
  Fila("NROINGRESOSBRUTOS", "IB");

  QString r, c, i, ib, ci, pv, d;
  ObtenerDatosUnidadNegocio("1", r, c, i, ib, ci, pv, d);
  EXPECT_EQ(QStringList({r, c, i, ib, ci, pv, d}),
            QStringList({"Norte", "20-9", "01/02/2000", "IB", "1", "3", "Ruta 3"}));
  EXPECT_EQ(gCondIvaEmpresa, 1);

  QString r2, c2, i2, ib2, ci2, pv2, d2;
  ObtenerDatosUnidadNegocio("5", r2, c2, i2, ib2, ci2, pv2, d2);
  EXPECT_EQ(QStringList({r2, c2, i2, ib2, ci2, pv2, d2}),
            QStringList({"Empresa", "30-0", " ", "IB", "2", "8", "Mitre 10     "}));
  // Asking for unit 5 also sets both global IVA values from CONDIVAEMPRESA.
  EXPECT_EQ(gCondicionIva, "2");
  EXPECT_EQ(gCondIvaEmpresa, 2);
}

}  // namespace
