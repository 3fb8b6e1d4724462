// The order of proposed positions.

#include <gtest/gtest.h>

#include "apoyo.h"
#include "layout/ssl_rtquarnel.h"

namespace {

// Family widths of 2, 2, 2 give family 010203 the parent 0102 and the grandparent 01.
class Propuesta : public SesionDeposito {
 protected:
  void SetUp() override {
    SesionDeposito::SetUp();
    Configuracion("FLIA_NIVEL1", "2");
    Configuracion("FLIA_NIVEL2", "2");
    Configuracion("FLIA_NIVEL3", "2");
    // Family 010203, whose parent 0102 and grandparent 01 also have positions.
    Articulo("1001", "UN", "010203", "T1", "R1");
  }
  // ProponerPosiciones fills the list passed to it. The sacar list holds the position codes to
  // leave out.
  QStringList Proponer(const QString& art = "1001", const QString& dep = "1",
                       const QStringList& sacar = {}) {
    QStringList lista;
    ProponerPosiciones(art, dep, lista, sacar);
    return lista;
  }
};

// The expected list puts the article's positions first, then the family's from the most specific
// up, then the type's, then the rubro's, and ends with an empty string. A0 is reserved both for
// the article and for family 01, yet it appears once. X1, X2 and O1 differ only in Posicion's
// trailing arguments, and they are left out.
TEST_F(Propuesta, ReservedGroupsInOrderEachByEntryOrderWithoutRepeats) {
  Posicion("R1", 1, "UN", 10, {.rubro = "R1"});
  Posicion("T1", 2, "UN", 10, {.tipo = "T1"});
  Posicion("F01", 3, "UN", 10, {.familia = "01"});
  Posicion("F0102", 4, "UN", 10, {.familia = "0102"});
  Posicion("A2", 9, "UN", 10, {.articulo = Codigo25("1001")});
  Posicion("A1", 9, "UN", 0, {.articulo = Codigo25("1001")});  // full, still proposed
  Posicion("A0", 12, "UN", 10, {.articulo = Codigo25("1001"), .familia = "01"});
  Posicion("L1", 0, "UN", 10);                                              // free: not offered
  Posicion("X1", 0, "UN", 10, {.articulo = Codigo25("1001")}, true, true);  // a title row
  Posicion("X2", 0, "UN", 10, {.articulo = Codigo25("1001")}, true, QVariant());
  Posicion("O1", 0, "UN", 10, {.articulo = Codigo25("1001")}, true, false, "   2");
  Saldo("A1", 1);
  Saldo("A1", 2);
  EXPECT_EQ(Proponer(), (QStringList{"A1", "A2", "A0", "F0102", "F01", "T1", "R1", ""}));
  // Proposing must open no dialog.
  EXPECT_TRUE(host.Calls().empty());
}

// Within a group the order follows Posicion's second argument, and ties go in code order: L1 comes
// before L2, both at 5. Z9 belongs to another family, so it is neither reserved for this article
// nor free.
TEST_F(Propuesta, FreePositionsOnlyWhenNothingIsReserved) {
  Posicion("L2", 5, "UN", 10);
  Posicion("L1", 5, "UN", 10);
  Posicion("L0", 7, "UN", 10);
  Posicion("Z9", 1, "UN", 10, {.familia = "99"});  // reserved for someone else
  EXPECT_EQ(Proponer(), (QStringList{"L1", "L2", "L0", ""}));
  // An unknown article gets only the closing empty string.
  EXPECT_EQ(Proponer("9999"), QStringList{""});  // unknown article: nothing
}

// A1 is left out through "a1" in lower case, and it still counts as found, so the free position L1
// is not offered.
TEST_F(Propuesta, ALeftOutReservedPositionStillCountsAsFound) {
  Posicion("A1", 1, "UN", 10, {.articulo = Codigo25("1001")});
  Posicion("L1", 2, "UN", 10);
  EXPECT_EQ(Proponer("1001", "1", {"a1"}), QStringList{""});  // no free position instead
  Posicion("A2", 3, "UN", 10, {.articulo = Codigo25("1001")});
  EXPECT_EQ(Proponer("1001", "1", {"A1"}), (QStringList{"A2", ""}));
}

// Article 1002 has an empty family and a Null type and rubro. E1's empty tipo still matches, while
// N1 is held by family 77.
TEST_F(Propuesta, EmptyArticleFieldsMatchEmptyTextNotNull) {
  Articulo("1002", "UN", "", QVariant(), QVariant());
  Posicion("E1", 1, "UN", 10, {.tipo = ""});
  Posicion("N1", 2, "UN", 10, {.familia = "77"});
  EXPECT_EQ(Proponer("1002"), (QStringList{"E1", ""}));
}

// With ends 4, 2, 2, a code of length 2 would be its own parent. The test requires the walk to
// stop and still return F01.
TEST_F(Propuesta, ANegativeFamilyWidthCannotMakeTheWalkEndless) {
  // Widths 4, -2, 0 give ends 4, 2, 2...: a code of length 2 has itself as "parent".
  ASSERT_TRUE(db->Exec("UPDATE TA_CONFIGURACION SET VALOR = '4' WHERE CLAVE = 'FLIA_NIVEL1'"));
  ASSERT_TRUE(db->Exec("UPDATE TA_CONFIGURACION SET VALOR = '-2' WHERE CLAVE = 'FLIA_NIVEL2'"));
  ASSERT_TRUE(db->Exec("UPDATE TA_CONFIGURACION SET VALOR = '0' WHERE CLAVE = 'FLIA_NIVEL3'"));
  Articulo("1003", "UN", "01");
  Posicion("F01", 1, "UN", 10, {.familia = "01"});
  EXPECT_EQ(Proponer("1003"), (QStringList{"F01", ""}));
}

// Apostrophes in the article, family, type, rubro, position and deposit codes must neither break
// the queries nor raise a dialog.
TEST_F(Propuesta, ApostrophesInCodesAreQuoted) {
  Articulo("B'1", "UN", "F'1", "T'1", "R'1");
  Posicion("P'1", 1, "UN", 10, {.familia = "F'1"}, true, false, "D'1");
  QStringList lista;
  ProponerPosiciones("B'1", "D'1", lista, QString());
  EXPECT_EQ(lista, (QStringList{"P'1", ""}));
  EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
