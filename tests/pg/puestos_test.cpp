// Two workstations writing the ledger at once, each on its own connection and thread: the one
// that comes second waits for the first to commit, and is then refused a document key the first
// took, or adds to the balances the first left, so the ledger follows both.

#include <gtest/gtest.h>

#include <QStringList>
#include <atomic>
#include <chrono>
#include <thread>

#include "support/servidor_prueba.h"

namespace {

struct PuestosPg : pgtest::BaseServidor {
  void SetUp() override {
    BaseServidor::SetUp();
    if (HasFatalFailure()) return;
    // 10 units of lot L1 in A01.
    ASSERT_TRUE(
        Exec("INSERT INTO V_MA_ARTICULOS (IdArticulo, IdUnidad) VALUES ('1001', 'UN');"
             "INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion, IdUnidad) VALUES "
             "('   1', 'A01', 'UN'), ('   1', 'B01', 'UN'), ('   1', 'C01', 'UN');" +
             Fila("INI", "00000000", "A01", "10", "inicio")))
        << error();
  }

  static QString Fila(const char* tc, const char* numero, const char* pos, const char* qty,
                      const char* usuario) {
    return QString(
               "INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,"
               "IDUNIDADBASE,CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,USUARIO) VALUES "
               "('2026-12-12','%1','0001','%2','X','1001','UN',%3,'L1','   1','%4','%5');")
        .arg(tc, numero, qty, pos, usuario);
  }
};

TEST_F(PuestosPg, TheSecondOfTwoWorkstationsWaitsAndBuildsOnWhatTheFirstLeft) {
  struct Caso {
    const char* que;
    QString primero, segundo;
    const char* estadoSegundo;  // "" when it commits
    const char* saldos;
  };
  const Caso casos[] = {
      // Writers that skip the program's own check: the balance follows both, below zero.
      {"both draw 7 of the 10",
       Fila("TRP", "00000001", "A01", "-7", "puesto1") +
           Fila("TRP", "00000001", "B01", "7", "puesto1"),
       Fila("TRP", "00000002", "A01", "-7", "puesto2") +
           Fila("TRP", "00000002", "C01", "7", "puesto2"),
       "", "A01 -4, B01 7, C01 7"},
      {"both took the same number",
       Fila("TRP", "00000001", "A01", "-1", "puesto1") +
           Fila("TRP", "00000001", "B01", "1", "puesto1"),
       Fila("TRP", "00000001", "A01", "-1", "puesto2") +
           Fila("TRP", "00000001", "C01", "1", "puesto2"),
       "23505", "A01 9, B01 1"},
      {"both bring stock into a new balance", Fila("INI", "00000003", "B01", "2", "puesto1"),
       Fila("INI", "00000004", "B01", "3", "puesto2"), "", "A01 10, B01 5"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    ASSERT_TRUE(
        Exec("DELETE FROM V_MV_STOCK_QUARNEL WHERE TC <> 'INI' OR NUMERO <> '00000000';"
             "DELETE FROM ac_saldoslayout WHERE saldoPOSICION = 0"))
        << error();
    pgtest::Conexion primero = pgtest::Conectar(Conninfo());
    ASSERT_EQ(PQstatus(primero.get()), CONNECTION_OK);
    ASSERT_TRUE(pgtest::Ejecutar(primero.get(), "BEGIN").ok);
    const pgtest::Resultado p = pgtest::Ejecutar(primero.get(), c.primero);
    ASSERT_TRUE(p.ok) << p.mensaje.toStdString();

    // The second writes while the first holds its transaction open.
    std::atomic<int> pid{0};
    pgtest::Resultado segundo;
    std::thread otro([&] {
      pgtest::Conexion cnn2 = pgtest::Conectar(Conninfo());
      pid = PQbackendPID(cnn2.get());
      pgtest::Ejecutar(cnn2.get(), "BEGIN");
      segundo = pgtest::Ejecutar(cnn2.get(), c.segundo);
      pgtest::Ejecutar(cnn2.get(), segundo.ok ? "COMMIT" : "ROLLBACK");
    });
    // The first commits once the second waits for it.
    bool espera = false;
    for (int i = 0; i < 400 && !espera; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      espera = pid != 0 && Scalar(QString("SELECT wait_event_type FROM pg_stat_activity WHERE "
                                          "pid = %1")
                                      .arg(pid.load())) == "Lock";
    }
    EXPECT_TRUE(espera) << "the second workstation never waited for the first";
    EXPECT_TRUE(pgtest::Ejecutar(primero.get(), "COMMIT").ok);
    otro.join();

    EXPECT_EQ(segundo.estado, QString(c.estadoSegundo)) << segundo.mensaje.toStdString();
    EXPECT_EQ(Scalar("SELECT STRING_AGG(TRIM(IdPosicion) || ' ' || TRIM_SCALE(saldoPOSICION), "
                     "', ' ORDER BY IdPosicion) FROM ac_saldoslayout WHERE saldoPOSICION <> 0"),
              c.saldos);
    const auto r = dbschema::pg::CheckLedger(cnn.get());
    EXPECT_TRUE(r.Ok()) << r.faults.join("\n").toStdString();
  }
}

}  // namespace
