// What the program itself meets on a database of a PostgreSQL server: its login (the database's
// name as the suite spells it), the SQL it writes, the upgrade it runs when it opens a database,
// the columns its lookups describe, and the report's connection.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <thread>

#include "data/db_dll.h"
#include "db/fixture.h"
#include "db/ledger.h"
#include "platform/ado/connection.h"
#include "platform/ado/pg_session.h"
#include "platform/ado/recordset.h"
#include "platform/maker/reporte.h"
#include "support/raises.h"
#include "support/servidor_prueba.h"
#include "testutil.h"

namespace {

struct ProgramaPg : pgtest::BaseServidor {
  void SetUp() override {
    ado::SetDataRoot(home.path());
    ado::SetOpenHook({});
    BaseServidor::SetUp();
  }
  void TearDown() override {
    ado::SetOpenHook({});
    ado::SetDataRoot({});
    BaseServidor::TearDown();
  }

  // "host,port" of the test server, as the program's session parameters name it.
  QString Servidor() const {
    const QString host = QRegularExpression("host=(\\S+)").match(admin).captured(1);
    const QString port = QRegularExpression("port=(\\d+)").match(admin).captured(1);
    return host + u',' + port;
  }
  // The program's connection: database, login and password all the name as the suite spells it.
  std::shared_ptr<ado::Connection> Abrir() {
    auto c = std::make_shared<ado::Connection>();
    c->Open("Provider=SQLOLEDB;Server=" + Servidor() + ";Database=" + nombre + ";", nombre, nombre);
    return c;
  }
  static QString Valor(const std::shared_ptr<ado::Connection>& cnn, const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, cnn);
    const rt::Variant v = rs.Fields(0L).Value();
    if (v.IsNull()) return "NULL";
    if (const QString* s = v.As<QString>()) return *s;
    return QString::number(v.ToDouble(), 'g', 15);
  }
};

TEST_F(ProgramaPg, TheSuiteLogsInWithTheDatabaseNameInItsOwnCase) {
  ASSERT_NE(nombre, nombre.toLower());
  std::shared_ptr<ado::Connection> cnn;
  ASSERT_EQ(testutil::ErrorOf([&] { cnn = Abrir(); }), 0);
  EXPECT_EQ(Valor(cnn, "SELECT COUNT(*) FROM VERSION_ESQUEMA"), "1");
}

TEST_F(ProgramaPg, TextPlusTextJoinsTheTextsAndNumbersStillAdd) {
  ASSERT_TRUE(
      Exec("INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion, Descripcion, OrdenIngreso, "
           "CAPACIDAD) VALUES ('0001', 'A011', 'Nivel 1', 4, 12.5), "
           "('0001', 'A012', NULL, 5, 2)"))
      << error();
  const auto cnn = Abrir();
  const struct {
    const char* expresion;
    const char* valor;
  } casos[] = {
      {"IdDeposito + IdPosicion", "0001A011"},
      {"IdPosicion + Descripcion", "A011Nivel 1"},
      {"IdPosicion + '-' + Descripcion", "A011-Nivel 1"},
      {"IdPosicion + CAST(OrdenIngreso AS VARCHAR(10))", "A0114"},
      {"UPPER(Descripcion) + LOWER(IdPosicion)", "NIVEL 1a011"},
      {"OrdenIngreso + CAPACIDAD", "16.5"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.expresion);
    EXPECT_EQ(
        Valor(cnn,
              QString("SELECT %1 FROM MA_POSICIONES WHERE IdPosicion = 'A011'").arg(c.expresion)),
        c.valor);
  }
  // A NULL operand gives NULL, as on the suite's server.
  EXPECT_EQ(Valor(cnn,
                  "SELECT IdPosicion + Descripcion FROM MA_POSICIONES WHERE IdPosicion = "
                  "'A012'"),
            "NULL");
}

TEST_F(ProgramaPg, OpeningADatabaseOfAnEarlierBuildAddsWhatItLacks) {
  // An earlier build: no + on texts, the document key guard run once per row without its index
  // of workstations, balances moved once per movement row, and a check that refused a balance
  // below zero.
  QFile porFila(QStringLiteral(TF_SOURCE_DIR "/tests/pg/saldos_por_fila.sql"));
  ASSERT_TRUE(porFila.open(QIODevice::ReadOnly));
  ASSERT_EQ(pgtest::Ejecutar(
                pgtest::Conectar(dbschema::pg::Conninfo(admin, nombre.toLower())).get(),
                QString::fromUtf8(porFila.readAll()) + "DROP INDEX IX_V_MV_STOCK_QUARNEL_puesto")
                .mensaje,
            "");
  ASSERT_EQ(Scalar("SELECT COUNT(*) FROM pg_trigger WHERE tgname LIKE 'tr_v_mv_stock_quarnel_%' "
                   "AND (tgtype & 1) = 1"),
            "2");
  ASSERT_EQ(
      pgtest::Ejecutar(pgtest::Conectar(dbschema::pg::Conninfo(admin, nombre.toLower())).get(),
                       "DROP OPERATOR + (text, text); "
                       "DROP FUNCTION ss_int_of_text, ss_text_plus_int, ss_int_plus_text, "
                       "ss_text_minus_int, ss_int_minus_text, ss_date_plus_days, "
                       "ss_days_plus_date, ss_date_minus_days CASCADE; "
                       "ALTER TABLE ac_saldoslayout ADD CONSTRAINT CK_ac_saldoslayout_no_negativo "
                       "CHECK (saldoPOSICION >= 0 AND SaldoArticulo >= 0); "
                       "DROP TRIGGER TR_V_MV_STOCK_QUARNEL_numero ON V_MV_STOCK_QUARNEL; "
                       "CREATE TRIGGER TR_V_MV_STOCK_QUARNEL_numero AFTER INSERT ON "
                       "V_MV_STOCK_QUARNEL REFERENCING NEW TABLE AS nuevas FOR EACH ROW "
                       "EXECUTE FUNCTION TR_V_MV_STOCK_QUARNEL_numero()")
          .mensaje,
      "");
  const QString sql = "SELECT COUNT(IdDeposito + IdPosicion) FROM MA_POSICIONES";
  // Without the program's hook the server refuses the SQL...
  EXPECT_NE(testutil::ErrorOf([&] { Valor(Abrir(), sql); }), 0);
  // ... and the program's data layer upgrades the database when it opens it.
  DB_Dll programa;
  EXPECT_EQ(testutil::ErrorOf([&] { Valor(Abrir(), sql); }), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pg_operator WHERE oprname = '+' AND oprleft = "
                   "'text'::regtype AND oprright = 'text'::regtype"),
            "1");
  EXPECT_EQ(Scalar("SELECT CAST(' 12' AS TEXT) + 1 - CAST('2' AS TEXT) || ' ' || "
                   "(CAST('2026-03-01' AS TIMESTAMP) - 1)"),
            "11 2026-02-28 00:00:00");
  EXPECT_EQ(Scalar("SELECT tgtype & 1 FROM pg_trigger WHERE tgname = "
                   "'tr_v_mv_stock_quarnel_numero'"),
            "0");  // once per statement
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pg_constraint WHERE conname = "
                   "'ck_ac_saldoslayout_no_negativo'"),
            "0");
  // Balances once per statement, through the triggers of this build, and the guard's index.
  EXPECT_EQ(Scalar("SELECT STRING_AGG(tgname || ' ' || (tgtype & 1), ', ' ORDER BY tgname) FROM "
                   "pg_trigger WHERE tgname LIKE 'tr_v_mv_stock_quarnel_%'"),
            "tr_v_mv_stock_quarnel_alta 0, tr_v_mv_stock_quarnel_baja 0, "
            "tr_v_mv_stock_quarnel_numero 0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pg_proc WHERE proname = 'tr_v_mv_stock_quarnel_saldos'"),
            "1");
  EXPECT_EQ(Scalar("SELECT to_regclass('ix_v_mv_stock_quarnel_puesto') IS NOT NULL"), "t");
  // Opened again, it is up to date: nothing more to do.
  QString listo;
  EXPECT_TRUE(dbschema::pg::UpgradeDatabase(cnn.get(), &listo)) << listo.toStdString();
  // A database that holds no schema of ours is left as it is.
  QString error;
  pgtest::Conexion otra = pgtest::Conectar(admin);
  EXPECT_TRUE(dbschema::pg::UpgradeDatabase(otra.get(), &error)) << error;
  EXPECT_EQ(pgtest::Ejecutar(otra.get(),
                             "SELECT COUNT(*) FROM pg_operator WHERE oprname = '+' AND oprleft = "
                             "'text'::regtype")
                .valor,
            "0");
}

// The operators of text and number and of date and days leave the forms the server already
// had as they were: a literal takes the other operand's type, two dates give an interval.
TEST_F(ProgramaPg, TheDialectsOperatorsLeaveTheServersOwnFormsAsTheyWere) {
  const QString t = QStringLiteral("CAST('2026-03-01 06:00' AS TIMESTAMP)");
  for (const auto& [sql, want] : std::vector<std::pair<QString, QString>>{
           {"SELECT " + t + " - '2026-02-28'", "1 day 06:00:00"},
           {"SELECT " + t + " - " + t, "00:00:00"},
           {"SELECT " + t + " - INTERVAL '6 hours'", "2026-03-01 00:00:00"},
           {"SELECT " + t + " + 0.75", "2026-03-02 00:00:00"},
           {"SELECT CAST(" + t + " + CAST(1 AS SMALLINT) AS TEXT)", "2026-03-02 06:00:00"},
           {"SELECT '1' + 1", "2"},
           {"SELECT CAST('a' AS TEXT) + 'b'", "ab"},
           {"SELECT CAST('' AS TEXT) + 3", "3"},
           {"SELECT CAST(NULL AS TEXT) + 3", "none"},
       }) {
    EXPECT_EQ(Scalar(sql), want) << sql.toStdString();
  }
  EXPECT_EQ(Scalar("SELECT CAST('1.5' AS TEXT) + 1").left(7), "error: ");
  EXPECT_EQ(ultimo.estado, "22P02");
  // A date + text: SQL Server reads the text as a date, which no form here does; an error, not
  // the interval the text might spell.
  EXPECT_EQ(Scalar("SELECT " + t + " + '1 day'").left(7), "error: ");
}

// A database whose balance triggers derived the article's column from the position's: opened by
// the program, it gets this build's, which keep the article's column as its movements add up.
TEST_F(ProgramaPg, ADatabaseWhoseTriggersDerivedTheArticlesColumnGetsThisBuildsLedger) {
  QFile anterior(QStringLiteral(TF_SOURCE_DIR "/tests/pg/saldos_deriva_articulo.sql"));
  ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
  ASSERT_TRUE(Exec(QString::fromUtf8(anterior.readAll()) +
                   "UPDATE VERSION_ESQUEMA SET version = 4;"
                   "INSERT INTO V_MA_ARTICULOS (IdArticulo, IdUnidad) VALUES ('1001', 'UN');"
                   "INSERT INTO S_TA_EQUIV VALUES ('1001', 'CJ', 'UN', 12);"
                   "INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion, IdUnidad) VALUES "
                   "('   1', 'A01', 'CJ')"))
      << error();
  DB_Dll programa;
  auto cnn = Abrir();
  for (int i = 0; i < 2; ++i)
    cnn->Execute(
        "INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,IDUNIDADBASE,"
        "CANTIDAD,IDDEPOSITO,IDPOSICION) VALUES ('2026-12-12','INI','0001','00000000','X','1001',"
        "'UN',2.5,'   1','A01')");
  // 5 units, shown as 0.4167 boxes; the earlier triggers kept 0.4166 boxes as 4.9992 units.
  EXPECT_EQ(Valor(cnn,
                  "SELECT CAST(saldoPOSICION AS VARCHAR) || '/' || CAST(SaldoArticulo AS "
                  "VARCHAR) FROM ac_saldoslayout"),
            "0.4167/5.0000");
  EXPECT_EQ(Valor(cnn, "SELECT version FROM VERSION_ESQUEMA"),
            QString::number(dbschema::kSchemaVersion));
  EXPECT_TRUE(dbschema::CheckLedger(*cnn).Ok());
}

// A database made before the indexes of the next number as the program reads it and of the
// movements of a balance gets them when it is opened, also by two workstations at once: both
// reach them before either has made them, and the second finds them made.
TEST_F(ProgramaPg, TwoWorkstationsOpeningADatabaseWithoutTheReadIndexesBothGetThem) {
  ASSERT_TRUE(
      Exec("DROP INDEX IX_V_MV_STOCK_QUARNEL_numero_convert; "
           "DROP INDEX IX_V_MV_STOCK_QUARNEL_saldo"))
      << error();
  const QString indices =
      "SELECT COUNT(*) FROM pg_indexes WHERE indexname IN "
      "('ix_v_mv_stock_quarnel_numero_convert', 'ix_v_mv_stock_quarnel_saldo')";
  ASSERT_EQ(Scalar(indices), "0");
  // A writer holds the movements until both workstations wait.
  pgtest::Conexion escritor = pgtest::Conectar(Conninfo());
  ASSERT_TRUE(
      pgtest::Ejecutar(escritor.get(), "BEGIN; LOCK TABLE V_MV_STOCK_QUARNEL IN EXCLUSIVE MODE")
          .ok);
  bool ok[2] = {false, false};
  QString errores[2];
  std::thread puestos[2];
  for (int i = 0; i < 2; ++i)
    puestos[i] = std::thread([&, i] {
      pgtest::Conexion c = pgtest::Conectar(Conninfo());
      ok[i] = dbschema::pg::UpgradeDatabase(c.get(), &errores[i]);
    });
  const QString esperan =
      "SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND database = (SELECT oid FROM "
      "pg_database WHERE datname = current_database())";
  for (int n = 0; n < 1000 && Scalar(esperan) != "2"; ++n)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Scalar(esperan), "2");
  pgtest::Ejecutar(escritor.get(), "COMMIT");
  for (std::thread& t : puestos) t.join();
  EXPECT_TRUE(ok[0]) << errores[0].toStdString();
  EXPECT_TRUE(ok[1]) << errores[1].toStdString();
  EXPECT_EQ(Scalar(indices), "2");
}

TEST_F(ProgramaPg, AnOpenHookThatFailsRefusesTheConnectionAndSaysWhy) {
  ado::SetOpenHook([](const ado::OpenedDatabase&, QString* why) {
    *why = "schema too new";
    return 1;
  });
  auto cnn = std::make_shared<ado::Connection>();
  EXPECT_NE(testutil::ErrorOf([&] {
              cnn->Open("Provider=SQLOLEDB;Server=" + Servidor() + ";Database=" + nombre + ";",
                        nombre, nombre);
            }),
            0);
  ASSERT_GT(cnn->Errors().Count(), 0);
  EXPECT_EQ(cnn->Errors().Item(0).NativeError, ado::kNativeCannotOpenDatabase);
  EXPECT_TRUE(cnn->Errors().Item(0).Description.contains("schema too new"));
  EXPECT_EQ(cnn->State(), ado::adStateClosed);
}

TEST_F(ProgramaPg, AViewOfOneTableDescribesItsColumnsAsTheTableDeclaresThem) {
  // The article lookup reads VT_MA_ARTICULOS and sizes its columns by what the fields declare.
  const auto cnn = Abrir();
  ado::Recordset vista, tabla;
  vista.Open("SELECT DESCRIPCION, IDARTICULO, SUSPENDIDO FROM VT_MA_ARTICULOS", cnn);
  tabla.Open("SELECT Descripcion, IdArticulo, SUSPENDIDO FROM V_MA_ARTICULOS", cnn);
  ASSERT_EQ(vista.Fields().Count(), 3);
  for (long i = 0; i < 3; ++i) {
    ado::Field& v = vista.Fields(i);
    ado::Field& t = tabla.Fields(i);
    SCOPED_TRACE(t.Name().toStdString());
    EXPECT_EQ(v.Name(), t.Name());
    EXPECT_EQ(v.Type(), t.Type());
    EXPECT_EQ(v.DefinedSize(), t.DefinedSize());
  }
  EXPECT_GT(vista.Fields(0L).DefinedSize(), 1);
}

TEST_F(ProgramaPg, TheReportReadsTheDatabaseWhereTheSessionWorks) {
  // A file of the same name in the program folder, as the embedded demo leaves one.
  const auto local = tf_test::NuevaBase(home.path(), "local", nombre, false);
  ASSERT_TRUE(local->ok()) << local->error();
  const QString odbc = "DSN=" + nombre + "; UID=" + nombre + "; PWD=" + nombre;
  EXPECT_EQ(maker::ConexionDeOdbc(odbc), "Provider=SQLOLEDB;Server=local;Database=" + nombre +
                                             ";UId=" + nombre + ";Pwd=" + nombre + ";");
  const auto sesion = Abrir();
  const QString conexion = maker::ConexionDeOdbc(odbc, sesion.get());
  EXPECT_EQ(conexion, "Provider=SQLOLEDB;Server=" + Servidor() + ";Database=" + nombre +
                          ";UId=" + nombre + ";Pwd=" + nombre + ";");
  auto reporte = std::make_shared<ado::Connection>();
  EXPECT_EQ(testutil::ErrorOf([&] { reporte->Open(conexion); }), 0);
  EXPECT_EQ(Valor(reporte, "SELECT COUNT(*) FROM VERSION_ESQUEMA"), "1");
}

}  // namespace
