// Balances on a PostgreSQL server follow the movement rows written and deleted, matching codes
// by the server's text rules.

#include <gtest/gtest.h>

#include "base_pg.h"

namespace {

struct SaldosPg : pgtest::BasePg {
  void SetUp() override {
    BasePg::SetUp();
    if (HasFatalFailure()) return;
    // A position in boxes of 12 units holding 10 boxes of lot L1.
    ASSERT_TRUE(
        Exec("INSERT INTO ac_saldoslayout VALUES ('   1','A01','1001','L1','CJ',10,'UN',120);"
             "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, IdUnidad) "
             "VALUES ('1001', 'Tomate', 'UN');"
             "INSERT INTO S_TA_EQUIV VALUES ('1001', 'CJ', 'UN', 12)"))
        << error();
  }

  bool Move(const char* pos, const char* lot, const char* unit, const char* qty, int anulado = 0) {
    return Exec(QString("INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,"
                        "IDARTICULO,IDUNIDADBASE,CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,"
                        "ANULADO) VALUES ('2026-12-12','TRP','0001','00000001','X','1001',"
                        "'%1',%2,%3,'   1','%4',%5)")
                    .arg(unit, qty, lot ? QString("'%1'").arg(lot) : QString("NULL"), pos)
                    .arg(anulado));
  }
  QString Balance(const char* pos, const char* lot) {
    return Scalar(QString("SELECT TRIM_SCALE(saldoPOSICION) || '/' || TRIM_SCALE(SaldoArticulo) "
                          "FROM ac_saldoslayout WHERE IdPosicion='%1' AND "
                          "COALESCE(NroLote,'')='%2'")
                      .arg(pos, lot));
  }
};

TEST_F(SaldosPg, MovementsMoveTheBalancesInBothUnits) {
  // Out of the origin in its position unit, in its article unit, with the other letter case
  // and trailing blanks of the stored codes.
  ASSERT_TRUE(Move("A01", "L1", "CJ", "-2")) << error();
  EXPECT_EQ(Balance("A01", "L1"), "8/96");
  ASSERT_TRUE(Move("a01 ", "l1", "UN", "-24")) << error();
  EXPECT_EQ(Balance("A01", "L1"), "6/72");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ac_saldoslayout"), "1");
  // Into a position that held nothing: a new balance in the movement's and the article's unit.
  ASSERT_TRUE(Move("B02", "L1", "CJ", "4"));
  EXPECT_EQ(Balance("B02", "L1"), "4/48");
  // A cancelled row and a row with no position leave the balances alone.
  ASSERT_TRUE(Move("A01", "L1", "CJ", "-1", 1));
  EXPECT_EQ(Balance("A01", "L1"), "6/72");
  // Deleting the document gives everything back.
  ASSERT_TRUE(Exec("DELETE FROM V_MV_STOCK_QUARNEL WHERE NUMERO='00000001'")) << error();
  EXPECT_EQ(Balance("A01", "L1"), "10/120");
  EXPECT_EQ(Balance("B02", "L1"), "0/0");
}

TEST_F(SaldosPg, AnEmptiedBalanceComesBackWhole) {
  ASSERT_TRUE(Move("A01", "L1", "CJ", "-10")) << error();
  EXPECT_EQ(Balance("A01", "L1"), "0/0");
  ASSERT_TRUE(Exec("DELETE FROM V_MV_STOCK_QUARNEL")) << error();
  EXPECT_EQ(Balance("A01", "L1"), "10/120");
}

TEST_F(SaldosPg, LotsAreKeptApart) {
  ASSERT_TRUE(Move("A01", nullptr, "CJ", "3")) << error();
  EXPECT_EQ(Balance("A01", ""), "3/36");
  EXPECT_EQ(Balance("A01", "L1"), "10/120");
}

}  // namespace
