// Balances follow the movement rows the program writes and deletes, matching codes by the
// engine's text rules; on both engines (a file, or the test run's PostgreSQL server when built
// with TF_MOTOR_PG).

#include <gtest/gtest.h>

#include <memory>

#include "db/fixture.h"
#include "support/base_prueba.h"
#include "testutil.h"

namespace {

struct Saldos : ::testing::Test {
  testutil::TempHome home;
  std::unique_ptr<dbschema::Fixture> fx = tf_test::NuevaBase(home.path(), "local", "SALDOS");

  void SetUp() override {
    ASSERT_TRUE(fx->ok()) << fx->error().toStdString();
    // A position in boxes of 12 units holding 10 boxes of lot L1.
    ASSERT_TRUE(
        fx->Exec("INSERT INTO ac_saldoslayout VALUES ('   1','A01','1001','L1','CJ',10,'UN',120)"));
    ASSERT_TRUE(
        fx->Exec("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, IdUnidad) "
                 "VALUES ('1001', 'Tomate', 'UN')"));
    ASSERT_TRUE(fx->Exec("INSERT INTO S_TA_EQUIV VALUES ('1001', 'CJ', 'UN', 12)"));
  }

  bool Move(const char* pos, const char* lot, const char* unit, const char* qty, int anulado = 0) {
    return fx->Exec(QString("INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,"
                            "IDARTICULO,IDUNIDADBASE,CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,"
                            "ANULADO) VALUES ('2026-12-12','TRP','0001','00000001','X','1001',"
                            "'%1',%2,%3,'   1','%4',%5)")
                        .arg(unit, qty, lot ? QString("'%1'").arg(lot) : QString("NULL"), pos)
                        .arg(anulado));
  }
  // "position's/article's", numbers in their shortest form; "none" without a balance.
  QString Balance(const char* pos, const char* lot) {
    const QString where =
        QString(" FROM ac_saldoslayout WHERE IdPosicion='%1' AND COALESCE(NroLote,'')='%2'")
            .arg(pos, lot);
    const QVariant posicion = fx->Scalar("SELECT saldoPOSICION" + where);
    if (!posicion.isValid()) return QString("none");
    return QString::number(posicion.toDouble(), 'g', 15) + '/' +
           QString::number(fx->Scalar("SELECT SaldoArticulo" + where).toDouble(), 'g', 15);
  }
};

TEST_F(Saldos, MovementsMoveTheBalancesInBothUnits) {
  // Out of the origin in its position unit, in its article unit, with the other letter case
  // and trailing blanks of the stored codes.
  ASSERT_TRUE(Move("A01", "L1", "CJ", "-2")) << fx->error();
  EXPECT_EQ(Balance("A01", "L1"), "8/96");
  ASSERT_TRUE(Move("a01 ", "l1", "UN", "-24")) << fx->error();
  EXPECT_EQ(Balance("A01", "L1"), "6/72");
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM ac_saldoslayout").toInt(), 1);
  // Into a position that held nothing: a new balance in the movement's and the article's unit.
  ASSERT_TRUE(Move("B02", "L1", "CJ", "4"));
  EXPECT_EQ(Balance("B02", "L1"), "4/48");
  // A cancelled row and a row with no position leave the balances alone.
  ASSERT_TRUE(Move("A01", "L1", "CJ", "-1", 1));
  EXPECT_EQ(Balance("A01", "L1"), "6/72");
  // Deleting the document gives everything back.
  ASSERT_TRUE(fx->Exec("DELETE FROM V_MV_STOCK_QUARNEL WHERE NUMERO='00000001'")) << fx->error();
  EXPECT_EQ(Balance("A01", "L1"), "10/120");
  EXPECT_EQ(Balance("B02", "L1"), "0/0");
}

TEST_F(Saldos, AnEmptiedBalanceComesBackWhole) {
  // Emptied, the two balances no longer tell how the units relate; the equivalences do.
  ASSERT_TRUE(Move("A01", "L1", "CJ", "-10")) << fx->error();
  EXPECT_EQ(Balance("A01", "L1"), "0/0");
  ASSERT_TRUE(fx->Exec("DELETE FROM V_MV_STOCK_QUARNEL")) << fx->error();
  EXPECT_EQ(Balance("A01", "L1"), "10/120");
}

TEST_F(Saldos, LotsAreKeptApart) {
  ASSERT_TRUE(Move("A01", nullptr, "CJ", "3")) << fx->error();
  EXPECT_EQ(Balance("A01", ""), "3/36");
  EXPECT_EQ(Balance("A01", "L1"), "10/120");
}

}  // namespace
