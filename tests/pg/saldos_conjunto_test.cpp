// Balances on a PostgreSQL server move once per statement: the same balance rows, to the byte, as
// the triggers of the earlier build gave moving them once per movement row, and every read of
// theirs goes through an index.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <vector>

#include "demo/demo.h"
#include "platform/ado/translator.h"
#include "support/servidor_prueba.h"

namespace {

// The rows of `sql` on the demo file, each value as its text (a null QString for NULL).
std::vector<QStringList> Filas(const QString& path, const char* sql) {
  std::vector<QStringList> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return out;
  ado::RegisterSqlServerFunctions(db);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      QStringList valores;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        valores << (v ? QString::fromUtf8(v) : QString());
      }
      out.push_back(valores);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

QString Literal(const QString& v) {
  return v.isNull() ? QStringLiteral("NULL") : "'" + QString(v).replace("'", "''") + "'";
}

// Every balance row as the server returns its text, in one order.
QStringList Saldos(PGconn* cnn) {
  QStringList out;
  std::unique_ptr<PGresult, decltype(&PQclear)> r(
      PQexec(cnn,
             "SELECT concat_ws('|', '[' || IdDeposito || ']', '[' || IdPosicion || ']', '[' || "
             "IdArticulo || ']', COALESCE('[' || NroLote || ']', 'NULL'), COALESCE('[' || "
             "idunidadposicion || ']', 'NULL'), COALESCE(saldoPOSICION::text, 'NULL'), "
             "COALESCE('[' || idunidadArticulo || ']', 'NULL'), COALESCE(SaldoArticulo::text, "
             "'NULL')) FROM ac_saldoslayout"),
      &PQclear);
  if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) return {QString::fromUtf8(PQerrorMessage(cnn))};
  for (int i = 0; i < PQntuples(r.get()); ++i) out << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
  std::sort(out.begin(), out.end());
  return out;
}

// Where two lists of balances part: empty when they are the same.
std::string Diferencia(const QStringList& nuevos, const QStringList& viejos) {
  if (nuevos == viejos) return {};
  for (qsizetype i = 0; i < std::max(nuevos.size(), viejos.size()); ++i)
    if (nuevos.value(i) != viejos.value(i))
      return QStringLiteral("balance %1 of %2/%3: %4, once per row %5")
          .arg(i)
          .arg(nuevos.size())
          .arg(viejos.size())
          .arg(nuevos.value(i), viejos.value(i))
          .toStdString();
  return {};
}

struct SaldosConjuntoPg : pgtest::BaseServidor {
  QString nombreFila;
  pgtest::Conexion fila{nullptr, &PQfinish};  // the same database with the earlier triggers

  void SetUp() override {
    BaseServidor::SetUp();
    if (HasFatalFailure()) return;
    nombreFila = nombre + "_FILA";
    QString error;
    ASSERT_TRUE(dbschema::pg::CreateDatabase(admin, nombreFila, &error)) << error.toStdString();
    const QString servidor = dbschema::pg::ServerName(nombreFila);
    fila = pgtest::Conectar(dbschema::pg::Conninfo(admin, servidor) +
                            QStringLiteral(" user='%1'").arg(servidor));
    ASSERT_EQ(PQstatus(fila.get()), CONNECTION_OK) << PQerrorMessage(fila.get());
    QFile porFila(QStringLiteral(TF_SOURCE_DIR "/tests/pg/saldos_por_fila.sql"));
    ASSERT_TRUE(porFila.open(QIODevice::ReadOnly));
    const pgtest::Resultado r = pgtest::Ejecutar(fila.get(), QString::fromUtf8(porFila.readAll()));
    ASSERT_TRUE(r.ok) << r.mensaje.toStdString();
  }
  void TearDown() override {
    fila.reset();
    if (!nombreFila.isEmpty()) {
      QString error;
      EXPECT_TRUE(dbschema::pg::DropDatabase(admin, nombreFila, &error)) << error.toStdString();
    }
    BaseServidor::TearDown();
  }

  // Runs `sql` on both databases: both take it or both refuse it.
  void Ambas(const QString& sql) {
    const pgtest::Resultado n = pgtest::Ejecutar(cnn.get(), sql);
    const pgtest::Resultado v = pgtest::Ejecutar(fila.get(), sql);
    ASSERT_EQ(n.ok, v.ok) << sql.left(300).toStdString() << "\n"
                          << n.mensaje.toStdString() << v.mensaje.toStdString();
    ASSERT_TRUE(n.ok) << sql.left(300).toStdString() << "\n" << n.mensaje.toStdString();
  }
};

// The demo's positions, articles and equivalences; its balances as the opening movements of one
// statement; then documents of every size (up to two statements of 500 rows, the same balance
// several times in one statement, new balances among them), in units that convert into their
// balance's and units that do not, codes in another letter case or with trailing blanks, lots
// NULL and blank, cancelled rows and rows without a position; deletes of a document, of pairs of
// rows and of many documents at once. After every statement both ledgers hold the same rows.
TEST_F(SaldosConjuntoPg, TheDemosMovementsGiveTheBalancesOfTheEarlierTriggers) {
  // What a movement that does not convert into its balance's unit adds depends on the order the
  // statement deletes its rows in: both databases keep the same pages and plans (no autovacuum
  // nor its statistics), so the same statement deletes in the same order on both.
  ASSERT_NO_FATAL_FAILURE(
      Ambas("ALTER TABLE V_MV_STOCK_QUARNEL SET (autovacuum_enabled = false); "
            "ALTER TABLE ac_saldoslayout SET (autovacuum_enabled = false)"));
  QTemporaryDir home;
  dbschema::DemoReport demo;
  QString error;
  ASSERT_TRUE(dbschema::CreateDemo(home.path(), {}, &demo, &error)) << error.toStdString();
  struct Tabla {
    const char* destino;
    const char* origen;
  };
  const Tabla tablas[] = {
      {"MA_POSICIONES (IdDeposito, IdPosicion, IdUnidad, HABILITADO, CAPACIDAD, TITULO)",
       "SELECT IdDeposito, IdPosicion, IdUnidad, HABILITADO, CAPACIDAD, TITULO FROM "
       "MA_POSICIONES"},
      {"V_MA_ARTICULOS (IdArticulo, Descripcion, IdUnidad, UsaLote, SUSPENDIDO)",
       "SELECT IdArticulo, Descripcion, IdUnidad, UsaLote, SUSPENDIDO FROM V_MA_ARTICULOS"},
      {"S_TA_EQUIV (IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV, Coeficiente)",
       "SELECT IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV, Coeficiente FROM S_TA_EQUIV"},
      // The demo's balances, as the movements that opened them.
      {"V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, IDARTICULO, IDUNIDADBASE, "
       "CANTIDAD, NROLOTE, IDDEPOSITO, IDPOSICION, USUARIO)",
       "SELECT '2026-12-01', 'INI', '0001', '00000000', 'X', IdArticulo, idunidadposicion, "
       "saldoPOSICION, NroLote, IdDeposito, IdPosicion, 'demo' FROM ac_saldoslayout"},
  };
  for (const Tabla& t : tablas) {
    QStringList valores;
    for (const QStringList& f : Filas(demo.mainPath, t.origen)) {
      QStringList literales;
      for (const QString& v : f) literales << Literal(v);
      valores << "(" + literales.join(",") + ")";
    }
    ASSERT_FALSE(valores.isEmpty()) << t.origen;
    ASSERT_NO_FATAL_FAILURE(
        Ambas(QStringLiteral("INSERT INTO %1 VALUES %2").arg(t.destino, valores.join(","))));
  }
  // And an article whose box and unit do not convert into each other, only through its pallet:
  // a balance in boxes moved in pallets keeps its article column in units apart.
  ASSERT_NO_FATAL_FAILURE(
      Ambas("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, IdUnidad) VALUES "
            "('PALETA', 'Paleta', 'UN'); INSERT INTO S_TA_EQUIV VALUES ('PALETA', 'PL', 'CJ', 10), "
            "('PALETA', 'PL', 'UN', 120)"));
  ASSERT_EQ(Saldos(cnn.get()).size(), 100);
  ASSERT_EQ(Diferencia(Saldos(cnn.get()), Saldos(fila.get())), "");

  // What the movements are drawn from: the levels of both warehouses (a few of them busy, so
  // that keys repeat in a statement), the articles with the units they convert into, and units
  // that convert into nothing.
  struct Articulo {
    QString codigo;
    QStringList unidades;
  };
  std::vector<Articulo> articulos;
  for (const QStringList& f : Filas(demo.mainPath,
                                    "SELECT IdArticulo, IdUnidad FROM "
                                    "V_MA_ARTICULOS ORDER BY IdArticulo")) {
    QStringList unidades{f[1]};
    for (const QStringList& e :
         Filas(demo.mainPath,
               qPrintable(QStringLiteral("SELECT IDUNIDAD, IDUNIDAD_EQUIV FROM S_TA_EQUIV WHERE "
                                         "IdArticulo = %1")
                              .arg(Literal(f[0])))))
      unidades << e;
    unidades.removeAll(QString());
    unidades.removeDuplicates();
    articulos.push_back({f[0], unidades});
  }
  articulos.insert(articulos.begin(), {"PALETA", {"PL", "CJ", "UN"}});
  std::vector<QStringList> niveles = Filas(demo.mainPath,
                                           "SELECT IdDeposito, IdPosicion FROM MA_POSICIONES "
                                           "WHERE TITULO = 0 ORDER BY IdDeposito, IdPosicion");
  ASSERT_GT(articulos.size(), 10u);
  ASSERT_GT(niveles.size(), 20u);

  std::mt19937 azar(20261213);
  auto uno = [&](size_t n) { return size_t(azar() % unsigned(n)); };
  // The same code as the server compares it: another letter case, trailing blanks.
  auto variante = [&](const QString& codigo) {
    const size_t d = uno(10);
    return Literal(d == 0 ? codigo.toLower() : d == 1 ? codigo + "  " : codigo);
  };
  const char* const lotes[] = {"NULL", "''", "'L1'", "'l1 '", "'L2603-001'"};
  const char* const sinEquivalencia[] = {"'XX'", "NULL", "'KG'", "'BO'"};
  const char* const decimales[] = {"", ".5", ".25", ".12345", ".33333", ".00005"};
  const char* const usuarios[] = {"'operador'", "'OPERADOR '", "'otro'"};
  auto numeroAlAzar = [&](int hasta) {
    return QStringLiteral("'%1'").arg(1 + int(uno(size_t(hasta))), 8, 10, QChar('0'));
  };
  auto comparar = [&](const QString& que) {
    const std::string d = Diferencia(Saldos(cnn.get()), Saldos(fila.get()));
    EXPECT_EQ(d, "") << que.left(200).toStdString();
    return d.empty();
  };
  int sentencias = 0;
  for (int numero = 1; numero <= 70; ++numero) {
    const size_t tipo = uno(10);
    const size_t pares = tipo < 7 ? 1 + uno(6) : tipo < 9 ? 20 + uno(60) : 300 + uno(150);
    const QString cabeza = QStringLiteral("('2026-12-%1','TRP','0001','%2','X',")
                               .arg(1 + numero % 28, 2, 10, QChar('0'))
                               .arg(numero, 8, 10, QChar('0'));
    const QString usuario = usuarios[uno(3)];
    auto nivel = [&]() -> const QStringList& {
      return niveles[uno(3) ? uno(8) : uno(niveles.size())];
    };
    QStringList filas;
    for (size_t p = 0; p < pares; ++p) {
      const Articulo& a = articulos[uno(3) ? uno(6) : uno(articulos.size())];
      const QString unidad = uno(20) < 17 ? Literal(a.unidades[uno(size_t(a.unidades.size()))])
                                          : QString(sinEquivalencia[uno(4)]);
      // An article code without its leading blanks is another article, of no known unit.
      const QString articulo = Literal(uno(25) ? a.codigo : a.codigo.trimmed());
      const QString cantidad = QString::number(1 + uno(40)) + decimales[uno(6)];
      const QStringList& desde = nivel();
      const QStringList& hasta = nivel();
      const QString medio = QStringLiteral(",%1,%2,").arg(lotes[uno(5)], Literal(desde[0]));
      const QString cola = QStringLiteral(",%1,%2)").arg(usuario).arg(uno(25) == 0 ? 1 : 0);
      filas << cabeza + articulo + "," + unidad + ",-" + cantidad + medio +
                   (uno(30) ? variante(desde[1]) : QString("NULL")) + cola;
      filas << cabeza + articulo + "," + unidad + "," + cantidad + medio +
                   (uno(30) ? variante(hasta[1]) : QString("NULL")) + cola;
    }
    for (qsizetype desde = 0; desde < filas.size(); desde += 500, ++sentencias) {
      const QString sql =
          "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, IDARTICULO, "
          "IDUNIDADBASE, CANTIDAD, NROLOTE, IDDEPOSITO, IDPOSICION, USUARIO, ANULADO) VALUES " +
          filas.mid(desde, 500).join(",");
      ASSERT_NO_FATAL_FAILURE(Ambas(sql));
      ASSERT_TRUE(comparar(sql));
    }
    // Now and then a delete: a document, pairs of rows of one, several documents at once, or a
    // document cancelled first (a cancelled row gives nothing back).
    QStringList borrado;
    switch (uno(8)) {
      case 0:
        borrado << "DELETE FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND NUMERO = " +
                       numeroAlAzar(numero);
        break;
      case 1:
        borrado << QStringLiteral(
                       "DELETE FROM V_MV_STOCK_QUARNEL WHERE id IN (SELECT id FROM "
                       "V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND NUMERO = %1 ORDER BY "
                       "id OFFSET %2 LIMIT %3)")
                       .arg(numeroAlAzar(numero))
                       .arg(2 * uno(4))
                       .arg(2 + 2 * uno(3));
        break;
      case 2:
        borrado << QStringLiteral(
                       "DELETE FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND NUMERO "
                       "IN (%1, %2, %3)")
                       .arg(numeroAlAzar(numero), numeroAlAzar(numero), numeroAlAzar(numero));
        break;
      case 3: {
        const QString n = numeroAlAzar(numero);
        borrado << "UPDATE V_MV_STOCK_QUARNEL SET ANULADO = 1 WHERE TC = 'TRP' AND NUMERO = " + n
                << "DELETE FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND NUMERO = " + n;
        break;
      }
    }
    for (const QString& sql : borrado) {
      ASSERT_NO_FATAL_FAILURE(Ambas(sql));
      ASSERT_TRUE(comparar(sql));
      ++sentencias;
    }
  }
  EXPECT_GT(sentencias, 90);
  // The whole history taken back in one statement.
  ASSERT_NO_FATAL_FAILURE(Ambas("DELETE FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP'"));
  comparar("the whole history deleted");
}

using GuardaPg = pgtest::BaseServidor;

// A statement of 500 rows on a history of few numbers and many rows each, from eight
// workstations: its balances and its key's workstations are read through indexes, never by
// scanning the movements or the balances; and the key guard refuses a key another workstation
// holds however many rows it holds, takes one that only differs in letter case or trailing
// blanks as the same workstation, and counts a missing workstation as another one.
TEST_F(GuardaPg, TheKeyGuardAndTheBalancesReadThroughIndexes) {
  ASSERT_TRUE(
      Exec("INSERT INTO V_MA_ARTICULOS (IdArticulo, IdUnidad) SELECT 'A' || i, 'UN' FROM "
           "generate_series(1, 500) i;"
           "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, "
           "IDARTICULO, IDUNIDADBASE, CANTIDAD, IDDEPOSITO, IDPOSICION, USUARIO) SELECT "
           "'2026-12-13', 'TRP', '0001', lpad((i % 4)::text, 8, '0'), 'X', 'A' || (i % "
           "500), 'UN', 1, '   1', 'P' || (i % 97), 'puesto' || (i % 4) FROM "
           "generate_series(1, 40000) i; ANALYZE"))
      << error();
  auto insertar = [&](const char* numero, const char* usuario) {
    return QStringLiteral(
               "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, "
               "IDARTICULO, IDUNIDADBASE, CANTIDAD, IDDEPOSITO, IDPOSICION, USUARIO) "
               "SELECT '2026-12-13', 'TRP', '0001', '%1', 'X', 'A' || i, 'UN', 1, "
               "'   1', 'Q1', %2 FROM generate_series(1, 500) i")
        .arg(numero, usuario);
  };
  ASSERT_TRUE(Exec("BEGIN"));
  ASSERT_TRUE(Exec(insertar("00000001", "'puesto1'"))) << error();
  EXPECT_EQ(Scalar("SELECT STRING_AGG(relname || ' ' || seq_scan, ', ' ORDER BY relname) FROM "
                   "pg_stat_xact_user_tables WHERE relname IN ('v_mv_stock_quarnel', "
                   "'ac_saldoslayout')"),
            "ac_saldoslayout 0, v_mv_stock_quarnel 0");
  ASSERT_TRUE(Exec("COMMIT"));
  struct Caso {
    const char* numero;
    const char* usuario;
    bool toma;
  };
  const Caso casos[] = {
      {"00000001", "'puesto1'", true},  {"00000001", "'PUESTO1  '", true},
      {"00000001", "'puesto2'", false}, {"00000001", "NULL", false},
      {"00000002", "'puesto1'", false}, {"00000009", "NULL", true},
      {"00000009", "NULL", true},       {"00000009", "'puesto1'", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.numero) + " " + c.usuario);
    EXPECT_EQ(Exec(insertar(c.numero, c.usuario)), c.toma) << error();
    if (!c.toma) {
      EXPECT_EQ(ultimo.estado, "23505");
    }
  }
  // Two workstations in one statement.
  EXPECT_FALSE(
      Exec("INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, "
           "IDARTICULO, CANTIDAD, IDDEPOSITO, USUARIO) VALUES ('2026-12-13', 'TRP', "
           "'0001', '00000010', 'X', 'A1', 1, '   1', 'puesto1'), ('2026-12-13', 'TRP', "
           "'0001', '00000010', 'X', 'A1', 1, '   1', 'puesto2')"));
  EXPECT_EQ(ultimo.estado, "23505");
}

}  // namespace
