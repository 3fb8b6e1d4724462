// Base units, equivalences and quantity conversion.

#include <gtest/gtest.h>

#include "apoyo.h"
#include "layout/stock.h"

namespace {

class Unidades : public SesionDeposito {
 protected:
  void SetUp() override {
    SesionDeposito::SetUp();
    // 1 CJ = 12 UN; 1 PK = 0 UN (a broken row); 1 BO = Null UN.
    Articulo("1001", "UN");
    Equivalencia("1001", "CJ", "UN", 12);
    Equivalencia("1001", "PK", "UN", 0);
    Equivalencia("1001", "BO", "UN", QVariant());
  }
  long Consultas() const { return CacheEquivalencias::Consultas(); }
};

TEST_F(Unidades, ConversionsInBothDirectionsAndWithoutEquivalence) {
  struct Caso {
    const char* destino;
    double cantidad;
    const char* origen;
    double esperado;
  } casos[] = {
      {"UN", 24, "CJ", 288},  // reverse row: multiplied
      {"CJ", 24, "UN", 2},    // direct row: divided
      {"cj", 2, "un ", 0.16666666666666666},
      {"", 36, "UN", 36},  // empty destination: the base unit, UN to UN has no row
      {"MT", 5, "UN", 5},  // no row either way: unchanged
      {"PK", 5, "UN", 5},  // coefficient 0 counts as no equivalence
      {"BO", 5, "UN", 5},  // so does Null
  };
  for (const auto& c : casos) {
    EXPECT_DOUBLE_EQ(ConvertirCantidad("1001", c.destino, c.cantidad, c.origen), c.esperado)
        << c.origen << " -> " << c.destino;
  }
  QString op;
  double coef = -1;
  EXPECT_FALSE(BuscarEquivalencia("1001", "UN", op, "PK", coef));
  EXPECT_EQ(coef, 0);
  EXPECT_TRUE(BuscarEquivalencia("1001", "UN", op, "CJ", coef));
  EXPECT_EQ(op, "/");
  EXPECT_EQ(coef, 12);
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(Unidades, ZeroAndEqualUnitsNeedNoQuery) {
  const long antes = Consultas();
  EXPECT_EQ(ConvertirCantidad("1001", "CJ", 0, "UN"), 0);
  EXPECT_EQ(ConvertirCantidad("1001", "un", 7.5, "UN "), 7.5);
  EXPECT_EQ(Consultas(), antes);
}

TEST_F(Unidades, BaseUnitOfUnknownOrUnitlessArticlesIsEmptyAndHasNoEquivalences) {
  Articulo("1002", QVariant());
  EXPECT_EQ(ObtenerUnidadArticulo("1001"), "UN");
  EXPECT_EQ(ObtenerUnidadArticulo(" 1001 "), "UN");
  EXPECT_EQ(ObtenerUnidadArticulo("1002"), "");
  EXPECT_EQ(ObtenerUnidadArticulo("9999"), "");
  QString op;
  double coef = 0;
  EXPECT_FALSE(BuscarEquivalencia("1002", "CJ", op, "", coef));
  EXPECT_FALSE(BuscarEquivalencia("9999", "CJ", op, "", coef));
  EXPECT_TRUE(host.Calls().empty());  // no "no current record" dialog
}

TEST_F(Unidades, KilogramRouteDividesByBothCoefficients) {
  // Base UN; 1 CJ = 12 UN (c1) and 1 KG = 4 UN (c2): q KG become q / (12 * 4) CJ.
  Equivalencia("1001", "KG", "UN", 4);
  // The reverse row (KG, UN) would be found first for UN, so convert into CJ.
  QString op;
  double coef = 0;
  ASSERT_TRUE(BuscarEquivalencia("1001", "KG", op, "CJ", coef));
  EXPECT_EQ(op, "/");
  EXPECT_EQ(coef, 48);
  EXPECT_DOUBLE_EQ(ConvertirCantidad("1001", "CJ", 96, "KG"), 2);
  // Not the kilogram unit: no route.
  EXPECT_FALSE(BuscarEquivalencia("1001", "LT", op, "CJ", coef));
  // A missing c1 row ends the route.
  EXPECT_FALSE(BuscarEquivalencia("1001", "KG", op, "MT", coef));
}

TEST_F(Unidades, ApostrophesInCodesAreQuoted) {
  Articulo("A'1", "UN");
  Equivalencia("A'1", "C'J", "UN", 6);
  EXPECT_EQ(ObtenerUnidadArticulo("A'1"), "UN");
  EXPECT_DOUBLE_EQ(ConvertirCantidad("A'1", "UN", 2, "C'J"), 12);
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(Unidades, TheCacheLooksUpEachPairOnceWhileItLives) {
  const long antes = Consultas();
  {
    CacheEquivalencias cache;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(ConvertirCantidad("1001", "CJ", 24, "UN"), 2);
      EXPECT_EQ(ConvertirCantidad("1001", "", 3, "CJ"), 36);
    }
  }
  const long conCache = Consultas() - antes;
  // UN -> CJ: the direct row (1 query); CJ -> base: the base unit, then the direct and the
  // reverse lookups (3 queries). Nothing more for the four repetitions.
  EXPECT_EQ(conCache, 4);
  // Once the cache ends, a changed table is read again.
  ASSERT_TRUE(db->Exec("UPDATE S_TA_EQUIV SET Coeficiente = 6 WHERE IDUNIDAD = 'CJ'"));
  EXPECT_EQ(ConvertirCantidad("1001", "CJ", 24, "UN"), 4);
}

TEST_F(Unidades, ADatabaseErrorAsksTheOperatorAndLeavesNotFound) {
  ASSERT_TRUE(db->Exec("DROP TABLE S_TA_EQUIV"));
  // AbrirRecordset reports the failure, then the lookup's own routine: both answered "leave".
  host.QueueAnswers({3, 3});
  QString op;
  double coef = 0;
  EXPECT_FALSE(BuscarEquivalencia("1001", "UN", op, "CJ", coef));
  const auto boxes = host.MsgBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[1].title.contains("IdArticuloTieneEquivalencias")) << boxes[1].title;
}

}  // namespace
