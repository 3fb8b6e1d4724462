// The condition list of the SQL text builders run on the session database: a value is one literal
// whatever it holds.

#include "app/transacciones.h"
#include "sesion_prueba.h"

namespace {

class CondicionLista : public SesionPrueba {
 protected:
  void SetUp() override {
    SesionPrueba::SetUp();
    Conectar();
    for (const char* posicion : {"A-01", "B-02", "O'HARA"})
      ASSERT_TRUE(emp->Insert("MA_POSICIONES", {{"IdDeposito", "D1"}, {"IdPosicion", posicion}}));
  }
  long Filas(const QString& condicion) {
    auto rs = gBaseDatos->gCnn->Execute("SELECT COUNT(*) FROM MA_POSICIONES WHERE " + condicion);
    return rs->Fields(0).Value().ToLong();
  }
};

TEST_F(CondicionLista, ApostrophesInAValueAreDoubledInsideApostrophes) {
  const QString campo = QStringLiteral("MA_POSICIONES.IDPOSICION ");
  struct Caso {
    QStringList valores;
    long filas;
  };
  for (const Caso& c : {Caso{{"X' OR '1'='1"}, 0}, Caso{{"A-01", "X' OR '1'='1"}, 1},
                        Caso{{"O'HARA"}, 1}, Caso{{"A-01", "B-02"}, 2}}) {
    SCOPED_TRACE(c.valores.join(" | ").toStdString());
    EXPECT_EQ(
        Filas(ArmarCondicionLista(campo, "=", c.valores, " OR ", "'", rt::Variant(false), false)),
        c.filas);
  }
  EXPECT_EQ(ArmarCondicionLista(campo, "=", {"O'HARA"}, " OR ", "'", rt::Variant(false), false),
            "MA_POSICIONES.IDPOSICION ='O''HARA'");
  // Without apostrophes around it a value is the caller's own text.
  EXPECT_EQ(ArmarCondicionLista("N", "=", {"1'2"}, " OR ", "", rt::Variant(false), false), "N=1'2");
}

}  // namespace
