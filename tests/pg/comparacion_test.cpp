// Text on a PostgreSQL server compares as the suite's server compares it: equal ignoring case and
// trailing blanks, accents and leading blanks significant; keys and order follow the same rules,
// and the indexes still answer.

#include <gtest/gtest.h>

#include "support/servidor_prueba.h"

namespace {

using ComparacionPg = pgtest::BaseServidor;

TEST_F(ComparacionPg, CodesAreEqualIgnoringCaseAndTrailingBlanksOnly) {
  struct Caso {
    const char* guardado;
    const char* buscado;
    bool igual;
  };
  const Caso casos[] = {
      {"1001", "1001   ", true}, {"Tomate", "TOMATE", true}, {"Ñandú", "ñANDÚ", true},
      {"Ñandu", "Ñandú", false}, {"   1", "1", false},       {"AB", "A B", false},
      {"caja ", "CAJA", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.guardado) + " / " + c.buscado);
    ASSERT_TRUE(Exec("DELETE FROM V_MA_ARTICULOS"));
    ASSERT_TRUE(Exec(QString("INSERT INTO V_MA_ARTICULOS (IdArticulo) VALUES ('%1')")
                         .arg(QString::fromUtf8(c.guardado))));
    // A lookup finds the stored text as it was written, not padded nor trimmed.
    EXPECT_EQ(Scalar(QString("SELECT IdArticulo FROM V_MA_ARTICULOS WHERE IdArticulo = '%1'")
                         .arg(QString::fromUtf8(c.buscado))),
              c.igual ? QString::fromUtf8(c.guardado) : QString("none"));
    // The key refuses the same code written otherwise.
    EXPECT_EQ(Exec(QString("INSERT INTO V_MA_ARTICULOS (IdArticulo) VALUES ('%1')")
                       .arg(QString::fromUtf8(c.buscado))),
              !c.igual);
    if (c.igual) {
      EXPECT_EQ(ultimo.estado, "23505");
    }
  }
}

TEST_F(ComparacionPg, OrderIgnoresCaseAndSortsAccentedLettersWithTheirBaseLetter) {
  ASSERT_TRUE(
      Exec("INSERT INTO V_TA_FAMILIAS (IdFamilia) VALUES ('banana'), ('Cereza'), "
           "('ábaco'), ('Apio'), ('ñame'), ('Nuez'), ('oca')"));
  EXPECT_EQ(Scalar("SELECT STRING_AGG(IdFamilia, ',' ORDER BY IdFamilia) FROM V_TA_FAMILIAS"),
            "ábaco,Apio,banana,Cereza,ñame,Nuez,oca");
  // Grouping puts codes that differ only in case or trailing blanks together.
  ASSERT_TRUE(
      Exec("INSERT INTO S_TA_EQUIV VALUES ('1001', 'CJ', 'UN', 12), "
           "('1001 ', 'cj', 'UN', 12), ('1002', 'CJ', 'UN', 6)"));
  EXPECT_EQ(Scalar("SELECT STRING_AGG(n, ',' ORDER BY n) FROM (SELECT COUNT(*) || '' AS n "
                   "FROM S_TA_EQUIV GROUP BY IdArticulo, IDUNIDAD) g"),
            "1,2");
}

TEST_F(ComparacionPg, AnEqualityOnACodeIsAnsweredFromItsIndex) {
  ASSERT_TRUE(Exec("SET enable_seqscan = off"));
  const QString plan = Scalar("EXPLAIN SELECT * FROM V_MA_ARTICULOS WHERE IdArticulo = 'x'");
  EXPECT_TRUE(plan.contains("Index Scan using v_ma_articulos_pkey")) << plan.toStdString();
  // LIKE needs a deterministic collation, named where it is used.
  ASSERT_TRUE(Exec("INSERT INTO V_MA_ARTICULOS (IdArticulo) VALUES ('X1')"));
  EXPECT_FALSE(Exec("SELECT 1 FROM V_MA_ARTICULOS WHERE IdArticulo LIKE 'x%'"));
  EXPECT_EQ(Scalar("SELECT IdArticulo FROM V_MA_ARTICULOS WHERE IdArticulo COLLATE \"C\" ILIKE "
                   "'x%'"),
            "X1");
}

}  // namespace
