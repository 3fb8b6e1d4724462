// Layout and family code levels read from the settings table.

#include <gtest/gtest.h>

#include "apoyo.h"
#include "layout/ast.h"
#include "layout/ssl_rtquarnel.h"

namespace {

class Niveles : public SesionDeposito {
 protected:
  // Reads back the text stored for a settings key, so the tests can see which defaults
  // CargarNivelesLayout wrote into the table.
  QString Valor(const QString& clave) {
    return db->Scalar("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = '" + clave + "'")
        .toString();
  }
};

TEST(AnchoDeConfiguracion, ReadsTheLeadingNumberRoundedHalfToEven) {
  struct Caso {
    const char* texto;
    int ancho;
  } casos[] = {{"2abc", 2}, {"2.5", 2}, {"3.5", 4},   {" ", 0},
               {"", 0},     {"x1", 0},  {" 12 ", 12}, {"2,5", 2}};
  for (const auto& c : casos) {
    EXPECT_EQ(AnchoDeConfiguracion(QString::fromLatin1(c.texto)), c.ancho) << c.texto;
  }
  // 40000 is above 32767, the largest 16-bit signed value, so the read has to raise
  // rt::kErrOverflow instead of returning a number.
  try {
    AnchoDeConfiguracion(QStringLiteral("40000"));
    FAIL() << "no overflow";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.Number(), rt::kErrOverflow);
  }
}

// With no rows the widths default to 1, 1, 1, 0, and each end is the running sum: 1, 2, 3, 3. The
// code length and the total width take the last end, 3. Titles are stored in upper case and the
// globals come out capitalised.
TEST_F(Niveles, WithoutSettingsTheDefaultsAreWrittenBackAndTheEndsAre1_2_3_3) {
  CargarNivelesLayout();
  EXPECT_EQ(Valor("LAYOUT_NIVEL1"), "1");
  EXPECT_EQ(Valor("LAYOUT_NIVEL2"), "1");
  EXPECT_EQ(Valor("LAYOUT_NIVEL3"), "1");
  EXPECT_EQ(Valor("LAYOUT_NIVEL4"), "0");
  EXPECT_EQ(Valor("TIT_LAYOUT_NIVEL_1"), "CALLE");
  EXPECT_EQ(Valor("TIT_LAYOUT_NIVEL_3"), "NIVEL");
  EXPECT_EQ((std::vector<int>{gFinNivelLayout1, gFinNivelLayout2, gFinNivelLayout3,
                              gFinNivelLayout4, gLargoCodigoPosicion, gAnchoLayoutTotal}),
            (std::vector<int>{1, 2, 3, 3, 3, 3}));
  EXPECT_EQ(gTituloNivelLayout1, "Calle");
  EXPECT_EQ(gTituloNivelLayout2, "Posicion");
  EXPECT_EQ(gTituloNivelLayout4, "");
  // A missing article key reads as one blank, so the phrase starts with two.
  EXPECT_EQ(gArticuloNivelLayout1, "  Calle");
  EXPECT_EQ(gPluralNivelLayout1, " ");
  // Loading must show no dialog to the operator.
  EXPECT_TRUE(host.Calls().empty());
}

// The ends here are 2, then 2 + 3 = 5 ("3abc" reads as 3), then 5 + 2 = 7 ("1.5" rounds half to
// even to 2), then 7 + 0 = 7.
TEST_F(Niveles, StoredWidthsTitlesArticlesAndPluralsAreUsed) {
  Configuracion("LAYOUT_NIVEL1", "2");
  Configuracion("LAYOUT_NIVEL2", "3abc");
  Configuracion("LAYOUT_NIVEL3", "1.5");
  Configuracion("LAYOUT_NIVEL4", "0");
  Configuracion("TIT_LAYOUT_NIVEL_1", "PASILLO");
  Configuracion("TIT_LAYOUT_NIVEL_2", "SUB-NIVEL");
  Configuracion("ARTICULO_LAYOUT_NIVEL_1", "EL");
  Configuracion("PLURAL_LAYOUT_NIVEL_1", "PASILLOS");
  CargarNivelesLayout();
  EXPECT_EQ(
      (std::vector<int>{gFinNivelLayout1, gFinNivelLayout2, gFinNivelLayout3, gFinNivelLayout4}),
      (std::vector<int>{2, 5, 7, 7}));
  EXPECT_EQ(gTituloNivelLayout1, "Pasillo");
  EXPECT_EQ(gTituloNivelLayout2, "Sub-nivel");
  EXPECT_EQ(gArticuloNivelLayout1, "El Pasillo");
  EXPECT_EQ(gPluralNivelLayout1, "Pasillos");
  EXPECT_EQ(Valor("LAYOUT_NIVEL2"), "3abc");  // not blank, so not rewritten
}

// Each width fits in 16 bits, but their sum of 60000 does not, and the error has to reach the
// caller.
TEST_F(Niveles, AnEndBeyond16BitsRaisesOverflowToTheCaller) {
  Configuracion("LAYOUT_NIVEL1", "30000");
  Configuracion("LAYOUT_NIVEL2", "30000");
  try {
    CargarNivelesLayout();
    FAIL() << "no overflow";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.Number(), rt::kErrOverflow);
  }
}

// The ends are 2, 4, 4 (width 0) and 7, and the unset levels 5 and 6 repeat 7. A parent is the
// code cut to the next lower end: "0102003" has length 7 and becomes "0102". A first-level code
// gets no parent, and so does "010", whose length is not an end.
TEST_F(Niveles, FamilyEndsAndParents) {
  Configuracion("FLIA_NIVEL1", "2");
  Configuracion("FLIA_NIVEL2", "2");
  Configuracion("FLIA_NIVEL3", "0");
  Configuracion("FLIA_NIVEL4", "3");
  LeerNivelesFamilia();
  AcumularNivelesFamilia();
  EXPECT_EQ(gLargoFamiliaTotal, 7);
  EXPECT_EQ(
      (std::vector<int>{gFinNivelFamilia1, gFinNivelFamilia2, gFinNivelFamilia3, gFinNivelFamilia4,
                        gFinNivelFamilia5, gFinNivelFamilia6, gFinFamiliaTotal}),
      (std::vector<int>{2, 4, 4, 7, 7, 7, 7}));
  struct Caso {
    const char* codigo;
    const char* padre;
  } casos[] = {{"01", ""}, {"0102", "01"}, {"0102003", "0102"}, {"010", ""}, {"", ""}};
  for (const auto& c : casos) {
    EXPECT_EQ(ObtenerFamiliaPadre(QString::fromLatin1(c.codigo)), QString::fromLatin1(c.padre))
        << c.codigo;
  }
}

// The first end reads 2.5 and rounds half to even to 2, while the running sum keeps the unrounded
// 2.5 when the next width is added.
TEST_F(Niveles, FamilyEndsAddInDoublePrecisionBeforeRounding) {
  Configuracion("FLIA_NIVEL1", "2.5");
  Configuracion("FLIA_NIVEL2", "2.5");
  AcumularNivelesFamilia();
  EXPECT_EQ(gFinNivelFamilia1, 2);
  EXPECT_EQ(gFinNivelFamilia2, 4);  // 2.5 + 2 rounds to 4, not 2 + 3
}

}  // namespace
