// The test database on either engine (dbschema::Fixture, a file or a database of the test run's
// PostgreSQL server) and the ledger checker through the program's own connection on both.

#include <gtest/gtest.h>

#include <QDate>
#include <memory>

#include "db/fixture.h"
#include "db/ledger.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "support/base_prueba.h"
#include "support/testutil.h"

namespace {

// Runs each test once per engine: the bool parameter is whether the fixture lives on the test
// run's server, and SetUp asserts the fixture agrees.
class Motores : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The data root points at the temporary home before the fixture is created in it.
    ado::SetDataRoot(home.path());
    fx = tf_test::NuevaBase(home.path(), "SRV", "Libro", GetParam());
    ASSERT_TRUE(fx->ok()) << fx->error().toStdString();
    ASSERT_EQ(fx->onServer(), GetParam());
  }
  void TearDown() override {
    // The fixture is released while the data root is still set, and only then is the root cleared.
    fx.reset();
    ado::SetDataRoot({});
  }

  bool Movimiento(const char* tc, const char* posicion, double cantidad) {
    return fx->Insert("V_MV_STOCK_QUARNEL", {{"FECHA", QDate(2026, 3, 1)},
                                             {"TC", tc},
                                             {"SUCURSAL", "0001"},
                                             {"NUMERO", "00000001"},
                                             {"LETRA", "X"},
                                             {"IDARTICULO", "TOM"},
                                             {"IDUNIDADBASE", "UN"},
                                             {"CANTIDAD", cantidad},
                                             {"NROLOTE", QVariant()},
                                             {"IDDEPOSITO", "   1"},
                                             {"IDPOSICION", posicion},
                                             {"USUARIO", "o'neil"},
                                             {"ANULADO", false}});
  }

  testutil::TempHome home;
  std::unique_ptr<dbschema::Fixture> fx;
};

TEST_P(Motores, RowsGoInAndTheLedgerIsCheckedThroughTheProgramsConnection) {
  for (const char* p : {"A01", "A02"})
    ASSERT_TRUE(fx->Insert("MA_POSICIONES", {{"IdDeposito", "   1"},
                                             {"IdPosicion", p},
                                             {"IdUnidad", "UN"},
                                             {"HABILITADO", true},
                                             {"TITULO", false}}))
        << fx->error().toStdString();
  ASSERT_TRUE(fx->Insert("V_MA_ARTICULOS", {{"IdArticulo", "TOM"}, {"IdUnidad", "UN"}}))
      << fx->error().toStdString();
  // A01 gets 12.5 - 2.5 = 10 and A02 gets 2.5, giving two balances from three movements.
  ASSERT_TRUE(Movimiento("INI", "A01", 12.5)) << fx->error().toStdString();
  ASSERT_TRUE(Movimiento("TRP", "A01", -2.5)) << fx->error().toStdString();
  ASSERT_TRUE(Movimiento("TRP", "A02", 2.5)) << fx->error().toStdString();
  // The position is asked for as 'a01', so this also checks that the lookup matches A01 regardless
  // of letter case on both engines.
  EXPECT_EQ(fx->Scalar("SELECT saldoPOSICION FROM ac_saldoslayout WHERE IdPosicion = 'a01'"),
            QVariant(10.0));
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL"), QVariant(qlonglong(3)));
  EXPECT_TRUE(fx->Scalar("SELECT NROLOTE FROM V_MV_STOCK_QUARNEL").isNull());
  EXPECT_FALSE(fx->Scalar("SELECT 1 FROM ac_saldoslayout WHERE 1 = 0").isValid());

  auto cnn = std::make_shared<ado::Connection>();
  cnn->Open(fx->ConnectionString());
  // Only the server engine leaves no database file for the program's connection to find.
  EXPECT_EQ(!ado::FindDatabaseFile(cnn->Server(), cnn->DefaultDatabase()), GetParam());
  dbschema::LedgerReport r = dbschema::CheckLedger(*cnn);
  EXPECT_TRUE(r.Ok()) << r.faults.join("\n").toStdString();
  EXPECT_EQ(r.balances, 2);
  EXPECT_EQ(r.movements, 3);
  EXPECT_EQ(r.documents, 1);

  // A balance that no longer follows its movements.
  ASSERT_TRUE(
      fx->Exec("UPDATE ac_saldoslayout SET saldoPOSICION = 9, SaldoArticulo = 9 "
               "WHERE IdPosicion = 'A01'"))
      << fx->error().toStdString();
  // Both balance columns are set to 9 against movements totalling 10, yet exactly one fault is
  // expected, the one on SaldoArticulo.
  r = dbschema::CheckLedger(*cnn);
  ASSERT_EQ(r.faults.size(), 1);
  EXPECT_EQ(r.faults[0], "balance    1/A01/TOM/lote '': SaldoArticulo 9, movements give 10");
}

TEST_P(Motores, AFailingStatementSaysWhy) {
  // On either engine the error text must name the missing table or column, compared without regard
  // to case.
  EXPECT_FALSE(fx->Exec("UPDATE NO_SUCH_TABLE SET x = 1"));
  EXPECT_TRUE(fx->error().contains("no_such_table", Qt::CaseInsensitive))
      << fx->error().toStdString();
  EXPECT_FALSE(fx->Insert("MA_POSICIONES", {{"IdDeposito", "   1"}, {"NoSuchColumn", 1}}));
  EXPECT_TRUE(fx->error().contains("nosuchcolumn", Qt::CaseInsensitive))
      << fx->error().toStdString();
}

// The suffix names each instance by its engine: false is SQLite, true is PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Motor, Motores, ::testing::Values(false, true), [](const auto& info) {
  return std::string(info.param ? "PostgreSQL" : "SQLite");
});

}  // namespace
