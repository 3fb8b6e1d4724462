// The article transfer headless: field validation, the road from the article to the saved rows
// through the proposal dialog, two workstations saving at once, and the delete.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/inicio.h"
#include "app/transacciones.h"
#include "db/pg_schema.h"
#include "layout/frmposicionentradas.h"
#include "platform/ado/connection.h"
#include "platform/ado/translator.h"
#include "platform/maker/barkon.h"
#include "platform/maker/reporte.h"
#include "sesion_ventana.h"
#include "transfer/grabacion.h"

namespace {

class PorArticulo : public SesionVentana {
 protected:
  void SetUp() override {
    SesionVentana::SetUp();
    if (HasFatalFailure()) return;
    InsertarDepositoCentral();
    InsertarTornillo("x100");
    struct Pos {
      const char* id;
      int orden;
      double capacidad;
      QVariant habilitado, titulo;
    };
    const Pos posiciones[] = {{"A01", 1, 100, true, false},
                              {"B01", 2, 5, true, false},
                              {"B02", 3, 10, true, false},
                              {"D01", 4, 10, false, false},
                              {"T01", 5, 10, true, true}};
    for (const Pos& p : posiciones)
      Insertar("MA_POSICIONES", {{"IdDeposito", "   1"},
                                 {"IdPosicion", p.id},
                                 {"Descripcion", QStringLiteral("Posicion ") + p.id},
                                 {"ORDENINGRESO", p.orden},
                                 {"IdUnidad", "UN"},
                                 {"HABILITADO", p.habilitado},
                                 {"CAPACIDAD", p.capacidad},
                                 {"TITULO", p.titulo}});
    // 12 of lot L1 in A01 (a negative row does not count).
    InsertarSaldo("A01", "TOR1", "L1", 12);
    InsertarSaldo("A01", "TOR1", "L2", -2);
  }

  void TearDown() override {
    SesionVentana::TearDown();
    InstalarFabricaPropuestaPosiciones({});
  }

  frmQUARNEL_TRANSFERENCIAS& Cargar() { return Mostrar(AbrirSesion); }

  // Enter in a box, as the operator presses it.
  void Enter(const char* dataField, const QString& texto) {
    ui::TextBox& t = ventana->Campo(QString::fromLatin1(dataField));
    t.SetText(texto);
    int key = 13;
    ventana->TxtFields_KeyDown(t.Index(), key, 0);
  }

  // The article, its first origin position and its lot chosen; the lot's quantity proposed.
  // Saved transfers move the balances, so later choices see more positions and less stock.
  void ElegirArticuloYLote(int filasOrigen = 2, const char* disponible = "12") {
    frmQUARNEL_TRANSFERENCIAS& v = *ventana;
    v.Campo("IdDeposito").SetText("   1");  // a reset empties the header
    v.Campo("IdMotivoStock").SetText("1");
    Enter("IdArticulo", "TOR1");
    ASSERT_EQ(v.GridPosicionOrigen->Rows(), filasOrigen);
    ASSERT_EQ(v.GridPosicionOrigen->TextMatrix(1, 0), "A01");
    v.GridPosicionOrigen->SetRow(1);
    v.CMDVerLotes_Click();
    ASSERT_EQ(v.GridLoteOrigen->TextMatrix(1, 0), "L1");
    v.GridLoteOrigen->SetRow(1);
    v.CmdAsignarDestino_Click();
    ASSERT_EQ(v.lblcantidad->Caption(), disponible);
  }

  // The dialog accepts what it proposed.
  void AceptarPropuesta() {
    host.OnModal(QStringLiteral("frmPosicionEntradas"),
                 [](ui::Form& f) { static_cast<frmPosicionEntradas&>(f).Aceptar(); });
  }

  // The engine's plan of `sql`, a statement as the program sent it, one line per step.
  QStringList Plan(const QString& sql) const {
    QStringList pasos;
    if (db->onServer()) {
      const QString info =
          dbschema::pg::Conninfo(tf_test::PgConninfo(), dbschema::pg::ServerName(db->database()));
      std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(info.toUtf8().constData()),
                                                     &PQfinish);
      std::unique_ptr<PGresult, decltype(&PQclear)> r(
          PQexec(c.get(), (QStringLiteral("EXPLAIN ") + sql).toUtf8().constData()), &PQclear);
      if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        return {QString::fromUtf8(PQerrorMessage(c.get()))};
      for (int i = 0; i < PQntuples(r.get()); ++i)
        pasos << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
      return pasos;
    }
    sqlite3* h = nullptr;
    sqlite3_open_v2(db->path().toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    ado::RegisterSqlServerFunctions(h);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8().constData(),
                           -1, &st, nullptr) != SQLITE_OK)
      pasos << QString::fromUtf8(sqlite3_errmsg(h));
    while (st && sqlite3_step(st) == SQLITE_ROW)
      pasos << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return pasos;
  }

  // The steps of the plan of `sql` that read the movements or the balances whole: SQLite's SCAN
  // of either table (named or by its alias in `sql`); PostgreSQL's Seq Scan of either, or an
  // index scan of either with no condition on the index.
  static QStringList LecturasEnteras(const QString& sql, const QStringList& plan) {
    const QString tablas = QStringLiteral("(V_MV_STOCK_QUARNEL|ac_saldoslayout)");
    const auto ci = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression scan(QStringLiteral("^SCAN (\\w+)"));
    const QRegularExpression secuencial(QStringLiteral("Seq Scan on %1\\b").arg(tablas), ci),
        porIndice(QStringLiteral("Index (Only )?Scan.* on %1\\b").arg(tablas), ci);
    QStringList enteras;
    for (int i = 0; i < plan.size(); ++i) {
      const QString p = plan[i].trimmed();
      const auto m = scan.match(p);
      const bool scanNuestra =
          m.hasMatch() &&
          (QRegularExpression(QStringLiteral("^%1$").arg(tablas), ci)
               .match(m.captured(1))
               .hasMatch() ||
           sql.contains(QRegularExpression(
               QStringLiteral("\\b%1(\\s+AS)?\\s+%2\\b").arg(tablas, m.captured(1)), ci)));
      const bool sinCondicion =
          p.contains(porIndice) && !(i + 1 < plan.size() && plan[i + 1].contains(u"Index Cond:"));
      if (scanNuestra || p.contains(secuencial) || sinCondicion) enteras << p;
    }
    return enteras;
  }

  QString Filas(const QString& where = QStringLiteral("1=1")) {
    ado::Connection cnn;
    cnn.Open(Cadena());
    auto rs = cnn.Execute(
        QStringLiteral(
            "SELECT SUCURSAL, NUMERO, LETRA, IDARTICULO, ISNULL(IDUNIDADBASE,''), "
            "CANTIDAD, ISNULL(NROLOTE,'<null>'), IDDEPOSITO, ISNULL(IDPOSICION,''), "
            "ISNULL(USUARIO,''), ISNULL(IDMOTIVOSTOCK,''), FECHA FROM V_MV_STOCK_QUARNEL WHERE ") +
        where + QStringLiteral(" ORDER BY id"));
    QStringList filas;
    while (!rs->EOF_()) {
      QStringList c;
      for (int i = 0; i < 12; ++i) c << rs->Fields(i).Value().ToString();
      filas << c.join('|');
      rs->MoveNext();
    }
    return filas.join('\n');
  }
};

TEST_F(PorArticulo, TheMainRoadSavesOneDocumentOfBalancedRows) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  EXPECT_EQ(v.lblDescArticulo->Caption(), "Tornillo x100");
  EXPECT_TRUE(v.frmLoteOrigen->Visible());

  AceptarPropuesta();
  Enter("Cantidad", "7.5");
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  ASSERT_EQ(host.ModalShows(), QStringList{"frmPosicionEntradas"});
  ASSERT_EQ(v.GridPosicionDestino->Rows(), 3);
  EXPECT_EQ(v.GridPosicionDestino->TextMatrix(1, 0), "B01");
  EXPECT_EQ(v.GridPosicionDestino->TextMatrix(1, 1), "UN");
  EXPECT_EQ(v.GridPosicionDestino->TextMatrix(1, 2), "5");
  EXPECT_EQ(v.GridPosicionDestino->TextMatrix(2, 0), "B02");
  EXPECT_EQ(v.GridPosicionDestino->TextMatrix(2, 2), "2.5");
  EXPECT_EQ(v.cmdAceptarART->ToolTipText(), "Transferir 7.5 Articulo: TOR1 Nrolote: L1");

  v.cmdAceptarART_Click();
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_FALSE(VentanaPrueba::EnProceso(v));
  EXPECT_EQ(Filas(),
            "0001|00000001|X|TOR1|UN|-7.5|L1|   1|A01|o'neil|   1|05/03/2026\n"
            "0001|00000001|X|TOR1|UN|5|L1|   1|B01|o'neil|   1|05/03/2026\n"
            "0001|00000001|X|TOR1|UN|2.5|L1|   1|B02|o'neil|   1|05/03/2026");
  EXPECT_TRUE(v.NumeroAsignado());
  EXPECT_TRUE(v.SSTab1->TabEnabled(2));
  EXPECT_EQ(v.GridPosicionDestino->TextMatrix(1, 0), "");  // the tab starts afresh
  EXPECT_EQ(v.lblcantidad->Caption(), "0");

  // A second article transfer goes under the same number, even when the box was changed. The
  // first one moved the balances: 4.5 left in A01, the rest now in B01 and B02.
  ElegirArticuloYLote(4, "4.5");
  Enter("Cantidad", "1");
  v.Campo("NUMERO").SetText("00000077");
  v.cmdAceptarART_Click();
  EXPECT_EQ(Filas("NUMERO='00000001'").count('\n'), 4);
  EXPECT_EQ(Filas("NUMERO<>'00000001'"), "");
  EXPECT_EQ(v.Campo("NUMERO").Text(), "00000001");
  EXPECT_TRUE(host.MsgBoxes().empty());
}

// An article without lots moves stock that has none: its rows carry no lot (NULL), not an
// empty one.
TEST_F(PorArticulo, AnArticleWithoutLotsWritesRowsWithNoLot) {
  Insertar("V_MA_ARTICULOS", {{"IdArticulo", "CLA1"},
                              {"Descripcion", "Clavo"},
                              {"Presentacion", "x50"},
                              {"IdUnidad", "UN"},
                              {"UsaLote", false}});
  Insertar(
      "S_TA_EQUIV",
      {{"IdArticulo", "CLA1"}, {"IDUNIDAD", "UN"}, {"IDUNIDAD_EQUIV", "UN"}, {"Coeficiente", 1.0}});
  Insertar("ac_saldoslayout", {{"IdDeposito", "   1"},
                               {"IdPosicion", "A01"},
                               {"IdArticulo", "CLA1"},
                               {"idunidadposicion", "UN"},
                               {"saldoPOSICION", 3},
                               {"idunidadArticulo", "UN"},
                               {"SaldoArticulo", 3}});
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  v.Campo("IdDeposito").SetText("   1");
  v.Campo("IdMotivoStock").SetText("1");
  Enter("IdArticulo", "CLA1");
  EXPECT_FALSE(v.frmLoteOrigen->Visible());
  ASSERT_EQ(v.GridPosicionOrigen->TextMatrix(1, 0), "A01");
  v.GridPosicionOrigen->SetRow(1);
  v.CMDVerLotes_Click();
  ASSERT_EQ(v.lblcantidad->Caption(), "3");
  AceptarPropuesta();
  Enter("Cantidad", "1.2345");
  ASSERT_FALSE(VentanaPrueba::HayError(v));
  v.cmdAceptarART_Click();
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_EQ(Filas(),
            "0001|00000001|X|CLA1|UN|-1.2345|<null>|   1|A01|o'neil|   1|05/03/2026\n"
            "0001|00000001|X|CLA1|UN|1.2345|<null>|   1|B01|o'neil|   1|05/03/2026");
  EXPECT_TRUE(host.MsgBoxes().empty());
}

TEST_F(PorArticulo, AChangeAfterTheProposalDropsIt) {
  // The operator types another article, or another quantity, without validating it: nothing
  // may be saved that the destinations were not proposed for, and "Aceptar >>" says why it
  // saved nothing.
  const std::pair<const char*, const char*> cambios[] = {{"IdArticulo", "1002"}, {"Cantidad", "1"}};
  for (const auto& [caja, texto] : cambios) {
    SCOPED_TRACE(caja);
    SetUp();
    frmQUARNEL_TRANSFERENCIAS& v = Cargar();
    ElegirArticuloYLote();
    AceptarPropuesta();
    Enter("Cantidad", "3");
    ASSERT_TRUE(v.Propuesta().has_value());
    v.Campo(caja).SetText(texto);
    EXPECT_FALSE(v.Propuesta().has_value());
    EXPECT_EQ(v.GridPosicionDestino->TextMatrix(1, 0), "");
    host.QueueAnswer(ui::Mb::OK);
    v.cmdAceptarART_Click();
    EXPECT_EQ(Filas(), "");
    ASSERT_EQ(host.MsgBoxes().size(), 1u);
    EXPECT_EQ(host.MsgBoxes()[0].prompt, frmQUARNEL_TRANSFERENCIAS::TextoPropuestaDescartada());
    TearDown();
  }
}

// Once told, the operator confirms the changed quantity with Enter: the new proposal is saved,
// and a click with nothing proposed since a save stays silent.
TEST_F(PorArticulo, TheChangedQuantityConfirmedWithEnterIsSaved) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "3");
  v.Campo("Cantidad").SetText("2");
  host.QueueAnswer(ui::Mb::OK);
  v.cmdAceptarART_Click();
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  Enter("Cantidad", "2");
  ASSERT_TRUE(v.Propuesta().has_value());
  v.cmdAceptarART_Click();
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_EQ(Filas(QStringLiteral("CANTIDAD < 0")),
            "0001|00000001|X|TOR1|UN|-2|L1|   1|A01|o'neil|   1|05/03/2026");
  v.cmdAceptarART_Click();
  EXPECT_EQ(host.MsgBoxes().size(), 1u);
}

// A comma-decimal workstation: "7,5" is seven and a half through the proposal and the save, and
// a pasted "7.5" (its group separator) is refused rather than read as 75.
TEST_F(PorArticulo, ACommaDecimalWorkstationSavesTheQuantityItTyped) {
  rt::ScopedLocale coma(rt::Locale::Comma());
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  AceptarPropuesta();
  host.QueueAnswer(ui::Mb::OK);
  Enter("Cantidad", "7.5");
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, "Debe Ingresar un Valor Numerico");
  EXPECT_FALSE(v.Propuesta().has_value());
  Enter("Cantidad", "7,5");
  ASSERT_TRUE(v.Propuesta().has_value());
  v.cmdAceptarART_Click();
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  // The rows read back in the workstation's form.
  EXPECT_EQ(Filas(),
            "0001|00000001|X|TOR1|UN|-7,5|L1|   1|A01|o'neil|   1|05/03/2026\n"
            "0001|00000001|X|TOR1|UN|5|L1|   1|B01|o'neil|   1|05/03/2026\n"
            "0001|00000001|X|TOR1|UN|2,5|L1|   1|B02|o'neil|   1|05/03/2026");
}

// Another workstation moves the stock of the origin lot between the proposal and the save: the
// check inside the save's transaction refuses it, for a new document and for a further article
// of a numbered one, and nothing is written.
TEST_F(PorArticulo, StockMovedElsewhereMeanwhileRefusesTheSave) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ado::Connection otra;
  otra.Open(Cadena());
  auto sacar = [&](const char* numero, const char* cantidad) {
    otra.Execute(QStringLiteral(
                     "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, "
                     "IDARTICULO, IDUNIDADBASE, CANTIDAD, NROLOTE, IDDEPOSITO, IDPOSICION, "
                     "USUARIO) VALUES ('2026-03-05', 'TRP', '0002', '%1', 'X', 'TOR1', 'UN', "
                     "-%2, 'L1', '   1', 'A01', 'otro'), ('2026-03-05', 'TRP', '0002', '%1', 'X', "
                     "'TOR1', 'UN', %2, 'L1', '   1', 'B02', 'otro')")
                     .arg(numero, cantidad));
  };
  for (const bool numerado : {false, true}) {
    SCOPED_TRACE(numerado ? "numbered document" : "new document");
    host.ClearCalls();
    if (numerado) {
      ElegirArticuloYLote(3, "9");
      AceptarPropuesta();
      Enter("Cantidad", "2");
      v.cmdAceptarART_Click();
      ASSERT_TRUE(v.NumeroAsignado());
      ElegirArticuloYLote(4, "7");
    } else {
      ElegirArticuloYLote();
    }
    AceptarPropuesta();
    Enter("Cantidad", numerado ? "5" : "10");
    const QString antes = Filas("USUARIO='o''neil'");
    sacar(numerado ? "00000002" : "00000001", "3");
    host.QueueAnswer(ui::Mb::OK);
    v.cmdAceptarART_Click();
    EXPECT_TRUE(VentanaPrueba::HayError(v));
    EXPECT_EQ(v.NumeroAsignado(), numerado);
    EXPECT_EQ(Filas("USUARIO='o''neil'"), antes);
    ASSERT_EQ(host.MsgBoxes().size(), 1u);
    EXPECT_EQ(host.MsgBoxes()[0].prompt, transfer::TextoStockCambiado());
    EXPECT_EQ(host.MsgBoxes()[0].style, ui::Mb::OKOnly | ui::Mb::Exclamation);
  }
}

// A document whose stock has moved on from its destination cannot be taken back: the delete
// would leave the destination below zero. Nothing is deleted.
TEST_F(PorArticulo, ADeleteThatWouldOverdrawADestinationIsRefused) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "4");
  v.cmdAceptarART_Click();  // document 00000001: 4 into B01
  ado::Connection otra;
  otra.Open(Cadena());
  otra.Execute(QStringLiteral(
      "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, IDARTICULO, "
      "IDUNIDADBASE, CANTIDAD, NROLOTE, IDDEPOSITO, IDPOSICION, USUARIO) VALUES "
      "('2026-03-05', 'TRP', '0002', '00000009', 'X', 'TOR1', 'UN', -3, 'L1', '   1', 'B01', "
      "'otro'), ('2026-03-05', 'TRP', '0002', '00000009', 'X', 'TOR1', 'UN', 3, 'L1', '   1', "
      "'B02', 'otro')"));
  const QString antes = Filas();
  VentanaPrueba::EsBorrado(v) = true;
  host.QueueAnswer(ui::Mb::OK);
  v.BorrarTransferencia();
  EXPECT_TRUE(VentanaPrueba::HayError(v));
  EXPECT_EQ(Filas(), antes);
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, transfer::TextoBorradoSinStock());
}

// What a save and a delete read under the write lock comes from indexes, however long the
// history and however many the balances: every statement of their transactions that reads the
// movements or the balances, planned by the engine as the program sent it, reads neither
// whole, and the next number is the last entry of its index.
TEST_F(PorArticulo, TheSaveAndTheDeleteReadThroughIndexes) {
  // 20,000 earlier movement rows (without a position, which the balances ignore) and 20,000
  // balances of another warehouse.
  const QString serie = QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) ");
  ASSERT_TRUE(db->Exec(
      serie + QStringLiteral("INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, "
                             "LETRA, IDARTICULO, IDUNIDADBASE, CANTIDAD, NROLOTE, "
                             "IDDEPOSITO, IDPOSICION, USUARIO) SELECT '2026-01-02', 'TRP', "
                             "'0009', '' || (1 + i / 1000), 'X', 'TOR1', 'UN', 1, 'L1', "
                             "'   1', NULL, 'historia' FROM n")))
      << db->error().toStdString();
  ASSERT_TRUE(
      db->Exec(serie + QStringLiteral("INSERT INTO ac_saldoslayout (IdDeposito, IdPosicion, "
                                      "IdArticulo, NroLote, idunidadposicion, saldoPOSICION, "
                                      "idunidadArticulo, SaldoArticulo) SELECT '   2', 'P' || i, "
                                      "'TOR1', NULL, 'UN', 1, 'UN', 1 FROM n")))
      << db->error().toStdString();
  // The server plans by its statistics, which it gathers by itself on tables this size.
  if (db->onServer()) {
    ASSERT_TRUE(db->Exec(QStringLiteral("ANALYZE")));
  }

  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "4");
  QStringList leidas;
  bool enTransaccion = false;
  ado::faults::OnStatement([&](const QString& s) {
    const QString t = s.trimmed();
    if (t.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive)) enTransaccion = true;
    if (t.startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive))
      enTransaccion = false;
    if (enTransaccion && !t.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) &&
        (t.contains(QLatin1String("V_MV_STOCK_QUARNEL"), Qt::CaseInsensitive) ||
         t.contains(QLatin1String("ac_saldoslayout"), Qt::CaseInsensitive)))
      leidas << t;
  });
  v.cmdAceptarART_Click();
  ASSERT_FALSE(VentanaPrueba::HayError(v));
  ASSERT_EQ(v.Campo("NUMERO").Text(), "00000022");
  VentanaPrueba::EsBorrado(v) = true;
  v.BorrarTransferencia();
  ado::faults::OnStatement({});
  ASSERT_FALSE(VentanaPrueba::HayError(v));
  ASSERT_EQ(Filas("NUMERO='00000022'"), "");

  const auto numero = [](const QString& s) {
    return s.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive) &&
           s.contains(QLatin1String("DESC"), Qt::CaseInsensitive);
  };
  EXPECT_TRUE(std::any_of(leidas.begin(), leidas.end(), numero)) << leidas.join('\n').toStdString();
  EXPECT_TRUE(std::any_of(leidas.begin(), leidas.end(), [](const QString& s) {
    return s.contains(QLatin1String("ac_saldoslayout b"), Qt::CaseInsensitive);
  })) << leidas.join('\n').toStdString();
  for (const QString& s : leidas) {
    const QStringList plan = Plan(s);
    const std::string texto =
        (s + QStringLiteral("\n  ") + plan.join(QStringLiteral("\n  "))).toStdString();
    if (!numero(s)) {
      EXPECT_EQ(LecturasEnteras(s, plan), QStringList()) << texto;
      continue;
    }
    // The last entry of the number's index, with nothing to sort.
    const QString todo = plan.join('\n');
    EXPECT_TRUE(todo.contains(
        QRegularExpression(QStringLiteral("using (index )?IX_V_MV_STOCK_QUARNEL_numero"),
                           QRegularExpression::CaseInsensitiveOption)))
        << texto;
    EXPECT_FALSE(todo.contains(QRegularExpression(QStringLiteral("Sort|B-TREE FOR ORDER BY"))))
        << texto;
  }
}

TEST_F(PorArticulo, ACancelledProposalKeepsTheWindowAsItWas) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "3");
  ASSERT_EQ(v.GridPosicionDestino->TextMatrix(1, 2), "3");
  host.OnModal(QStringLiteral("frmPosicionEntradas"),
               [](ui::Form& f) { static_cast<frmPosicionEntradas&>(f).Cancelar(); });
  // The same quantity again: the proposal the box still describes stays.
  Enter("Cantidad", "3");
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_EQ(v.GridPosicionDestino->TextMatrix(1, 2), "3");
  ASSERT_TRUE(v.Propuesta().has_value());
  EXPECT_EQ(v.Propuesta()->Destinos.size(), 1u);
  // Another quantity: the old proposal went with the change, and a cancel brings none back.
  Enter("Cantidad", "2");
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_FALSE(v.Propuesta().has_value());
  EXPECT_EQ(v.GridPosicionDestino->TextMatrix(1, 2), "");
  EXPECT_EQ(v.GridLoteOrigen->TextMatrix(1, 0), "L1");
}

TEST_F(PorArticulo, TwoWorkstationsSavingAtOnceTakeTwoNumbers) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ASSERT_EQ(v.Campo("NUMERO").Text(), "00000001");
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "4");

  // Another workstation holds the write lock with its document 00000001 written but not yet
  // committed when this one saves: the save waits for it and takes the next number.
  ado::Connection otra;
  otra.Open(Cadena());
  otra.Execute(QStringLiteral("BEGIN TRANSACTION"));
  otra.Execute(QStringLiteral(
      "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, IDARTICULO, "
      "CANTIDAD, IDDEPOSITO, IDPOSICION) VALUES ('2026-03-05', 'TRP', '0001', '00000001', 'X', "
      "'2002', 1, '   1', 'Z9')"));
  std::thread confirmar([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    otra.Execute(QStringLiteral("COMMIT TRANSACTION"));
  });
  v.cmdAceptarART_Click();
  confirmar.join();

  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_EQ(v.Campo("NUMERO").Text(), "00000002");
  EXPECT_EQ(Filas("NUMERO='00000001'").count('\n'), 0);  // the other's row only
  EXPECT_EQ(Filas("NUMERO='00000002'").count('\n'), 1);  // origin and one destination
  EXPECT_TRUE(host.MsgBoxes().empty());
}

TEST_F(PorArticulo, AFailedFirstSaveLeavesNoRowsAndNoNumber) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "4");
  // The destination row fails: the origin row goes back with it.
  ado::faults::FailStatement(QStringLiteral("'B01'"), 547, 1);
  host.QueueAnswer(ui::Mb::OK);
  v.cmdAceptarART_Click();
  EXPECT_TRUE(VentanaPrueba::HayError(v));
  EXPECT_FALSE(VentanaPrueba::EnProceso(v));
  EXPECT_FALSE(v.NumeroAsignado());
  EXPECT_EQ(Filas(), "");
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al Operador!");
  EXPECT_TRUE(host.MsgBoxes()[0].prompt.startsWith("547 : "));
}

// The session lost at each point of a save (on a server: the session ended by the server; on a
// file: the same statement failing as a lost connection): the document is whole or absent, the
// operator is told exactly when nothing was written, and the next save, once the connection is
// back, writes one whole document under a number of its own.
TEST_F(PorArticulo, ASessionLostAnywhereInASaveWritesNothingAndTheNextSaveIsWhole) {
  struct Punto {
    const char* nombre;
    // Whether the session is lost just before `sentencia`, the n-th since the BEGIN (1 the
    // first after it), `inserts` the row statements seen before it.
    std::function<bool(const QString& sentencia, int n, int inserts)> antes;
  };
  const auto esInsert = [](const QString& s) {
    return s.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive);
  };
  const Punto puntos[] = {
      {"after BEGIN", [](const QString&, int n, int) { return n == 1; }},
      {"after the number", [](const QString&, int n, int) { return n == 2; }},
      {"between row statements",
       [&](const QString& s, int, int inserts) { return esInsert(s) && inserts == 1; }},
      {"before COMMIT",
       [](const QString& s, int, int) {
         return s.trimmed().startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive);
       }},
  };
  for (const Punto& punto : puntos) {
    SCOPED_TRACE(punto.nombre);
    SetUp();
    frmQUARNEL_TRANSFERENCIAS& v = Cargar();
    ElegirArticuloYLote();
    AceptarPropuesta();
    Enter("Cantidad", "7.5");
    ASSERT_EQ(v.GridPosicionDestino->Rows(), 3);
    const QString pid = db->onServer() ? ProcesoDeLaSesion() : QString();
    int n = -1, inserts = 0;
    bool cortada = false;
    ado::faults::OnStatement([&](const QString& s) {
      if (cortada) return;
      if (n < 0) {
        if (s.trimmed().startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive)) n = 0;
        return;
      }
      ++n;
      if (!punto.antes(s, n, inserts)) {
        if (esInsert(s)) ++inserts;
        return;
      }
      cortada = true;
      if (pid.isEmpty()) {
        ado::faults::FailStatement(QStringLiteral("."), ado::kNativeNetwork, 1);
        return;
      }
      TerminarSesion(pid);
    });
    host.QueueAnswer(ui::Mb::OK);
    v.cmdAceptarART_Click();
    ado::faults::OnStatement({});
    EXPECT_TRUE(cortada);
    EXPECT_TRUE(VentanaPrueba::HayError(v));
    EXPECT_FALSE(VentanaPrueba::EnProceso(v));
    EXPECT_FALSE(v.NumeroAsignado());
    EXPECT_EQ(Filas(), "");
    ASSERT_EQ(host.MsgBoxes().size(), 1u);
    EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al Operador!");
    EXPECT_TRUE(host.MsgBoxes()[0].prompt.contains(TextoGrabacionPerdida()))
        << host.MsgBoxes()[0].prompt.toStdString();
    // The document stays new, its header as it was, and the transfer stays on screen, ready to
    // be saved again.
    EXPECT_EQ(v.Campo("NUMERO").Text(), "00000001");
    EXPECT_EQ(v.GridPosicionDestino->Rows(), 3);
    EXPECT_TRUE(VentanaPrueba::Documento(v).Propuesta().has_value());

    // Meanwhile another workstation saves a document under the first number.
    ado::Connection otra;
    otra.Open(Cadena());
    otra.Execute(QStringLiteral(
        "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, IDARTICULO, "
        "CANTIDAD, IDDEPOSITO, IDPOSICION) VALUES ('2026-03-05', 'TRP', '0001', '00000001', 'X', "
        "'2002', 1, '   1', 'Z9')"));
    host.ClearCalls();
    v.cmdAceptarART_Click();
    EXPECT_FALSE(VentanaPrueba::HayError(v));
    EXPECT_EQ(v.Campo("NUMERO").Text(), "00000002");
    EXPECT_EQ(Filas("NUMERO='00000002'"),
              "0001|00000002|X|TOR1|UN|-7.5|L1|   1|A01|o'neil|   1|05/03/2026\n"
              "0001|00000002|X|TOR1|UN|5|L1|   1|B01|o'neil|   1|05/03/2026\n"
              "0001|00000002|X|TOR1|UN|2.5|L1|   1|B02|o'neil|   1|05/03/2026");
    EXPECT_EQ(Filas("NUMERO='00000001'").count('\n'), 0);  // the other's row only
    EXPECT_TRUE(host.MsgBoxes().empty());
    TearDown();
  }
}

// A server that stops answering in the middle of a save (its process of this session stopped):
// the call is given up at the command time-out, the save fails whole and says so, and the next
// save opens a new session and writes the document.
TEST_F(PorArticulo, AServerFrozenInASaveIsGivenUpAtTheCommandTimeout) {
  if (!db->onServer()) GTEST_SKIP() << "a file database has no server to freeze";
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "7.5");
  const QString pid = ProcesoDeLaSesion();
  gBaseDatos->gCnn->CommandTimeout(1);
  bool detenido = false;
  ado::faults::OnStatement([&](const QString& s) {
    if (detenido || !s.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)) return;
    detenido = true;
    kill(pid_t(pid.toLong()), SIGSTOP);
  });
  // Started again later whatever happens, so that a save that never gives up ends too.
  std::atomic<bool> listo{false};
  std::thread seguir([&] {
    for (int i = 0; i < 160 && !listo; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid_t(pid.toLong()), SIGCONT);
  });
  host.QueueAnswer(ui::Mb::OK);
  const auto inicio = std::chrono::steady_clock::now();
  v.cmdAceptarART_Click();
  const auto segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio);
  ado::faults::OnStatement({});
  listo = true;
  seguir.join();
  EXPECT_TRUE(detenido);
  EXPECT_LT(segundos.count(), 1.0 + 1.0);
  EXPECT_TRUE(VentanaPrueba::HayError(v));
  EXPECT_EQ(Filas(), "");
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_TRUE(host.MsgBoxes()[0].prompt.contains("Query timeout expired"));
  EXPECT_TRUE(host.MsgBoxes()[0].prompt.contains(TextoGrabacionPerdida()));

  // The stopped process, running again, finds its client gone and ends: the write lock is free.
  EsperarQueTermine(pid);
  host.ClearCalls();
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "7.5");
  v.cmdAceptarART_Click();
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_EQ(Filas("NUMERO='00000001'").count('\n'), 2);
  EXPECT_TRUE(host.MsgBoxes().empty());
}

// The answer to the COMMIT lost (the server's process stopped after the COMMIT went out): the
// window learns from the server what became of it. Committed meanwhile: the save is done, no
// failure is reported. Not known in time: the operator is told so, never that nothing was saved.
TEST_F(PorArticulo, ACommitWhoseAnswerIsLostIsLookedUp) {
  if (!db->onServer()) GTEST_SKIP() << "a file database commits or not before it answers";
  struct Caso {
    const char* nombre;
    int reanudarMs;  // the stopped process goes on after this long (it then commits)
    bool grabado;    // the save is reported done
  };
  // With a command time-out of 2 s the call is given up at 2.5 s and the outcome is asked for
  // until 3 s after the COMMIT went out (the operator is answered within twice the time-out).
  const Caso casos[] = {{"committed while asked", 2700, true},
                        {"still stopped when the asking ends", 8000, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    SetUp();
    frmQUARNEL_TRANSFERENCIAS& v = Cargar();
    ElegirArticuloYLote();
    AceptarPropuesta();
    Enter("Cantidad", "7.5");
    const QString pid = ProcesoDeLaSesion();
    gBaseDatos->gCnn->CommandTimeout(2);
    std::atomic<bool> detenido{false}, listo{false};
    ado::faults::OnStatement([&](const QString& s) {
      if (detenido || !s.trimmed().startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive)) return;
      detenido = true;
      kill(pid_t(pid.toLong()), SIGSTOP);
    });
    std::thread seguir([&] {
      while (!detenido && !listo) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (int i = 0; i < c.reanudarMs / 10 && !listo; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      kill(pid_t(pid.toLong()), SIGCONT);
    });
    if (!c.grabado) host.QueueAnswer(ui::Mb::OK);
    v.cmdAceptarART_Click();
    ado::faults::OnStatement({});
    listo = true;
    seguir.join();
    EXPECT_TRUE(detenido);
    EXPECT_EQ(VentanaPrueba::HayError(v), !c.grabado);
    if (c.grabado) {
      EXPECT_TRUE(host.MsgBoxes().empty());
      EXPECT_EQ(Filas("NUMERO='00000001'").count('\n'), 2);
    } else {
      ASSERT_EQ(host.MsgBoxes().size(), 1u);
      EXPECT_TRUE(host.MsgBoxes()[0].prompt.contains(TextoGrabacionEnDuda()));
      EXPECT_FALSE(host.MsgBoxes()[0].prompt.contains(TextoGrabacionPerdida()));
      // Whole or absent, whatever the server did once it went on.
      EsperarQueTermine(pid);
      const qsizetype filas = Filas().isEmpty() ? 0 : Filas().count('\n') + 1;
      EXPECT_TRUE(filas == 0 || filas == 3) << filas;
    }
    TearDown();
  }
}

TEST_F(PorArticulo, NoNumberLeftRefusesTheSave) {
  ASSERT_TRUE(db->Insert("V_MV_STOCK_QUARNEL", {{"FECHA", QDate(2026, 3, 1)},
                                                {"TC", "TRP"},
                                                {"SUCURSAL", "0001"},
                                                {"NUMERO", "99999998"},
                                                {"LETRA", "X"},
                                                {"IDARTICULO", "2002"},
                                                {"CANTIDAD", 1},
                                                {"IDDEPOSITO", "   1"}}));
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "4");
  // Meanwhile the last number was taken elsewhere.
  ado::Connection otra;
  otra.Open(Cadena());
  otra.Execute(QStringLiteral("UPDATE V_MV_STOCK_QUARNEL SET NUMERO='99999999'"));
  host.QueueAnswer(ui::Mb::OK);
  v.cmdAceptarART_Click();
  EXPECT_TRUE(VentanaPrueba::HayError(v));
  EXPECT_FALSE(v.NumeroAsignado());
  EXPECT_EQ(Filas("IDARTICULO='TOR1'"), "");
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, frmQUARNEL_TRANSFERENCIAS::TextoSinNumero());
}

TEST_F(PorArticulo, DeleteRemovesTheShownDocumentByItsHeldKey) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "4");
  v.cmdAceptarART_Click();  // document 00000001
  v.Inicializa();
  ASSERT_EQ(v.Campo("NUMERO").Text(), "00000002");
  ElegirArticuloYLote(3, "8");
  Enter("Cantidad", "1");
  v.cmdAceptarART_Click();  // document 00000002
  ASSERT_EQ(Filas("NUMERO='00000002'").count('\n'), 1);

  // The stored document 1 is entered and shown; then the boxes are changed to document 2.
  v.Inicializa();
  Enter("SUCURSAL", "1");
  EXPECT_EQ(v.Campo("SUCURSAL").Text(), "0001");
  Enter("NUMERO", "1");
  Enter("LETRA", "x");
  EXPECT_FALSE(VentanaPrueba::EsNuevo(v));
  EXPECT_EQ(v.SSTab1->CurrentTab(), 2);
  v.Campo("NUMERO").SetText("00000002");

  VentanaPrueba::EsBorrado(v) = true;
  v.BorrarTransferencia();
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_EQ(Filas("NUMERO='00000001'"), "");
  EXPECT_EQ(Filas("NUMERO='00000002'").count('\n'), 1);

  // Deleting it again removes nothing, and says so.
  host.QueueAnswer(ui::Mb::OK);
  v.BorrarTransferencia();
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, frmQUARNEL_TRANSFERENCIAS::TextoNadaBorrado());
}

// The operator's road: a stored document entered by its key can be deleted from the toolbar;
// a key with nothing stored leaves nothing to delete.
TEST_F(PorArticulo, TheToolbarDeletesTheStoredDocumentShown) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "4");
  v.cmdAceptarART_Click();  // document 00000001
  ASSERT_NE(Filas("NUMERO='00000001'"), "");
  maker::Barkon& barra = *v.Barkon1();

  barra.OperatorPress("NUEVO");
  EXPECT_FALSE(barra.BotonHabilitado("BORRAR"));
  Enter("NUMERO", "7");
  Enter("LETRA", "X");
  EXPECT_TRUE(VentanaPrueba::EsNuevo(v));
  EXPECT_FALSE(barra.BotonHabilitado("BORRAR"));

  Enter("NUMERO", "1");
  Enter("LETRA", "X");
  ASSERT_FALSE(VentanaPrueba::EsNuevo(v));
  EXPECT_TRUE(barra.BotonHabilitado("BORRAR"));
  host.QueueAnswer(ui::Mb::Yes);
  barra.OperatorPress("BORRAR");
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, "Esta seguro que desea eliminar la Transferencia?");
  EXPECT_EQ(Filas("NUMERO='00000001'"), "");
  EXPECT_TRUE(VentanaPrueba::EsNuevo(v));
  EXPECT_FALSE(barra.BotonHabilitado("BORRAR"));
}

// The window numbers its document, then the operator looks at another stored document and
// types a key that does not exist: the window is a new document again, and its next transfer,
// by article or by position, takes a number of its own. No row lands in the document only
// looked at, and the header shows the key written.
TEST_F(PorArticulo, ADocumentOnlyLookedAtNeverReceivesRows) {
  for (const bool porPosicion : {false, true}) {
    SCOPED_TRACE(porPosicion ? "whole position" : "article");
    SetUp();
    frmQUARNEL_TRANSFERENCIAS& v = Cargar();
    ElegirArticuloYLote();
    AceptarPropuesta();
    Enter("Cantidad", "4");
    v.cmdAceptarART_Click();  // document 00000001: 4 from A01 into B01
    ASSERT_EQ(v.Campo("NUMERO").Text(), "00000001");
    ado::Connection otra;
    otra.Open(Cadena());
    otra.Execute(QStringLiteral(
        "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, IDARTICULO, "
        "IDUNIDADBASE, CANTIDAD, NROLOTE, IDDEPOSITO, IDPOSICION, USUARIO) VALUES "
        "('2026-03-05', 'TRP', '0001', '00000005', 'X', 'TOR1', 'UN', -1, 'L1', '   1', 'A01', "
        "'otro'), ('2026-03-05', 'TRP', '0001', '00000005', 'X', 'TOR1', 'UN', 1, 'L1', '   1', "
        "'B02', 'otro')"));
    Enter("SUCURSAL", "1");
    Enter("NUMERO", "5");
    Enter("LETRA", "X");
    ASSERT_FALSE(VentanaPrueba::EsNuevo(v));
    Enter("NUMERO", "77");
    Enter("LETRA", "X");
    ASSERT_TRUE(VentanaPrueba::EsNuevo(v));
    EXPECT_FALSE(v.NumeroAsignado());
    EXPECT_FALSE(VentanaPrueba::Documento(v).Clave().has_value());
    if (porPosicion) {
      v.Campo("IdDeposito").SetText("   1");
      v.Campo("IdMotivoStock").SetText("1");
      v.Campo("idPosicionOrigen").SetText("B02");
      v.Campo("idPosicionDestino").SetText("B01");
      v.cmdAceptarTree_Click();
    } else {
      ElegirArticuloYLote(4, "7");
      Enter("Cantidad", "1");
      v.cmdAceptarART_Click();
    }
    EXPECT_FALSE(VentanaPrueba::HayError(v));
    EXPECT_EQ(Filas("NUMERO='00000005'").count('\n'), 1);  // its two rows, untouched
    EXPECT_EQ(Filas("NUMERO='00000001'").count('\n'), 1);
    EXPECT_EQ(Filas("NUMERO='00000006'").count('\n'), 1);
    EXPECT_EQ(v.Campo("NUMERO").Text(), "00000006");
    EXPECT_TRUE(v.NumeroAsignado());
    EXPECT_TRUE(host.MsgBoxes().empty());
    TearDown();
  }
}

// A whole-position transfer of a numbered document, with another number typed but not
// validated, writes under the document's key and the header then shows that key: the detail
// view and the report follow the header.
TEST_F(PorArticulo, AfterEverySaveTheHeaderShowsTheKeyWritten) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "4");
  v.cmdAceptarART_Click();  // document 00000001
  v.Campo("NUMERO").SetText("00000009");
  v.Campo("idPosicionOrigen").SetText("B01");
  v.Campo("idPosicionDestino").SetText("B02");
  v.cmdAceptarTree_Click();
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_EQ(Filas("NUMERO='00000001'").count('\n'), 3);  // two rows of each transfer
  EXPECT_EQ(Filas("NUMERO='00000009'"), "");
  EXPECT_EQ(v.Campo("NUMERO").Text(), "00000001");
  EXPECT_TRUE(host.MsgBoxes().empty());
}

// A key typed without Enter in its first boxes and confirmed with Enter on the letter: the
// window shows the stored document it names, with its key as stored in the boxes, and the
// detail, the report and the delete all act on that document.
TEST_F(PorArticulo, AKeyTypedWithoutItsZerosShowsActsOnTheDocumentItNames) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ElegirArticuloYLote();
  AceptarPropuesta();
  Enter("Cantidad", "4");
  v.cmdAceptarART_Click();  // document 00000001: 4 from A01 into B01
  const int filas = static_cast<int>(Filas("NUMERO='00000001'").count('\n')) + 1;
  ASSERT_EQ(filas, 2);
  maker::Barkon& barra = *v.Barkon1();
  barra.OperatorPress("NUEVO");
  v.Campo("SUCURSAL").SetText("1");
  v.Campo("NUMERO").SetText("1");
  Enter("LETRA", "x");
  ASSERT_FALSE(VentanaPrueba::EsNuevo(v));
  EXPECT_EQ(v.Campo("SUCURSAL").Text(), "0001");
  EXPECT_EQ(v.Campo("NUMERO").Text(), "00000001");
  EXPECT_EQ(v.Campo("LETRA").Text(), "X");
  EXPECT_EQ(v.SSTab1->CurrentTab(), 2);
  EXPECT_TRUE(v.SSTab1->TabEnabled(2));
  ASSERT_EQ(v.GridDetalle->Rows(), filas + 1);
  EXPECT_EQ(v.GridDetalle->TextMatrix(1, 6), "A01");

  gCadenaODBC = Cadena();
  maker::DatosReporte dibujado;
  maker::InstalarGeneradorPdf([&](const maker::DatosReporte& d, const QString&) { dibujado = d; });
  maker::gReporte().abrirDocumento = [](const QString&) {};
  barra.OperatorPress("REPORTE");
  maker::InstalarGeneradorPdf(nullptr);
  gCadenaODBC.clear();
  EXPECT_EQ(dibujado.titulo, "Transferencia entre posiciones 000100000001X");
  EXPECT_EQ(dibujado.filas.size(), static_cast<size_t>(filas));

  host.QueueAnswer(ui::Mb::Yes);
  barra.OperatorPress("BORRAR");
  EXPECT_EQ(Filas("NUMERO='00000001'"), "");
  EXPECT_TRUE(VentanaPrueba::EsNuevo(v));
}

// The lots shown belong to the origin row they were read for: choosing another origin row
// empties them and the quantity, so a lot of one position is never saved from another.
TEST_F(PorArticulo, AnotherOriginRowTakesTheLotsAndTheQuantityWithIt) {
  InsertarSaldo("B02", "TOR1", "L3", 5);
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  Enter("IdArticulo", "TOR1");
  ui::FlexGrid& o = *v.GridPosicionOrigen;
  ui::FlexGrid& l = *v.GridLoteOrigen;
  int a01 = 0, b02 = 0;
  for (int i = 1; i < o.Rows(); ++i) (o.TextMatrix(i, 0) == "A01" ? a01 : b02) = i;
  ASSERT_TRUE(a01 > 0 && b02 > 0);
  o.OperatorClickCell(a01, 0);
  v.CMDVerLotes->OperatorClick();
  ASSERT_EQ(l.TextMatrix(1, 0), "L1");
  l.OperatorClickCell(1, 0);
  v.CmdAsignarDestino->OperatorClick();
  ASSERT_EQ(v.lblcantidad->Caption(), "12");

  o.OperatorClickCell(b02, 0);
  EXPECT_EQ(l.Rows(), 2);
  EXPECT_EQ(l.TextMatrix(1, 0), "");
  EXPECT_EQ(v.lblcantidad->Caption(), "0");
  EXPECT_EQ(v.Campo("Cantidad").Text(), "0");
  v.CmdAsignarDestino->OperatorClick();  // no lot to take from
  EXPECT_EQ(v.lblcantidad->Caption(), "0");

  // The row's own lots: the save takes from them, with no word of a change of stock.
  v.CMDVerLotes->OperatorClick();
  ASSERT_EQ(l.TextMatrix(1, 0), "L3");
  l.OperatorClickCell(1, 0);
  v.CmdAsignarDestino->OperatorClick();
  ASSERT_EQ(v.lblcantidad->Caption(), "5");
  AceptarPropuesta();
  Enter("Cantidad", "3");
  v.cmdAceptarART->OperatorClick();
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_EQ(Filas("CANTIDAD < 0"), "0001|00000001|X|TOR1|UN|-3|L3|   1|B02|o'neil|   1|05/03/2026");
  EXPECT_TRUE(host.MsgBoxes().empty());
}

// NUEVO and CANCELAR abandon the proposal on purpose: "Aceptar >>" afterwards has nothing to
// save and nothing to say.
TEST_F(PorArticulo, AResetDropsTheProposalWithoutCallingItAChange) {
  for (const char* comando : {"NUEVO", "CANCELAR"}) {
    SCOPED_TRACE(comando);
    SetUp();
    frmQUARNEL_TRANSFERENCIAS& v = Cargar();
    ElegirArticuloYLote();
    AceptarPropuesta();
    Enter("Cantidad", "3");
    ASSERT_TRUE(v.Propuesta().has_value());
    if (QString(comando) == "CANCELAR") host.QueueAnswer(ui::Mb::Yes);
    v.Barkon1()->OperatorPress(comando);
    host.ClearCalls();
    v.cmdAceptarART->OperatorClick();
    EXPECT_TRUE(host.MsgBoxes().empty());
    EXPECT_EQ(Filas(), "");
    TearDown();
  }
}

// After NUEVO, CANCELAR or a delete the window looks as the start-up left it, whatever was on
// screen: the article's description, the grids, the tabs (the document number apart, which
// follows the stored documents).
TEST_F(PorArticulo, AResetLeavesTheWindowAsTheStartUpDid) {
  auto pantalla = [&] {
    frmQUARNEL_TRANSFERENCIAS& v = *ventana;
    QStringList r;
    for (ui::TextBox* t : v.TxtFields.Elements())
      if (t->DataField() != "NUMERO")
        r << t->DataField() + "=" + t->Text() + (t->Enabled() ? "" : " (off)");
    for (ui::Label* e : {v.lblDescArticulo, v.lblcantidad, v.LblDescDeposito, v.lblDescMotivo})
      r << e->Name() + "=" + e->Caption();
    r << QString("tab %1, on %2%3%4")
             .arg(v.SSTab1->CurrentTab())
             .arg(int(v.SSTab1->TabEnabled(0)))
             .arg(int(v.SSTab1->TabEnabled(1)))
             .arg(int(v.SSTab1->TabEnabled(2)));
    for (ui::FlexGrid* g : {v.GridPosicionOrigen, v.GridLoteOrigen, v.GridPosicionDestino,
                            v.GridArticulos, v.GridDetalle}) {
      QStringList celdas;
      for (int i = 0; i < g->Rows(); ++i)
        for (int c = 0; c < g->Cols(); ++c) celdas << g->TextMatrix(i, c);
      r << g->Name() + QString(" %1x%2: ").arg(g->Rows()).arg(g->Cols()) + celdas.join('|');
    }
    r << QString("BORRAR %1").arg(int(v.Barkon1()->BotonHabilitado("BORRAR")));
    return r;
  };
  struct Caso {
    const char* que;
    bool detalle;         // the stored document is on "Ver Detalles" first
    const char* comando;  // then this command
  };
  const Caso casos[] = {
      {"NUEVO with an article chosen", false, "NUEVO"},
      {"CANCELAR with an article chosen", false, "CANCELAR"},
      {"NUEVO on Ver Detalles", true, "NUEVO"},
      {"BORRAR on Ver Detalles", true, "BORRAR"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    SetUp();
    frmQUARNEL_TRANSFERENCIAS& v = Cargar();
    const QStringList inicio = pantalla();
    ElegirArticuloYLote();
    AceptarPropuesta();
    Enter("Cantidad", "3");
    if (c.detalle) {
      v.cmdAceptarART_Click();
      v.Barkon1()->OperatorPress("NUEVO");
      Enter("NUMERO", "1");
      Enter("LETRA", "X");
      ASSERT_EQ(v.SSTab1->CurrentTab(), 2);
      ASSERT_GT(v.GridDetalle->Rows(), 2);
    }
    if (QString(c.comando) != "NUEVO") host.QueueAnswer(ui::Mb::Yes);
    v.Barkon1()->OperatorPress(c.comando);
    EXPECT_EQ(pantalla(), inicio);
    TearDown();
  }
}

// Every box in index order, stopping at the first that fails.
TEST_F(PorArticulo, DatosValidosChecksEveryBoxUpToTheFirstFailure) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  v.Campo("IdDeposito").SetText("   1");
  v.Campo("IdMotivoStock").SetText("1");
  host.QueueAnswer(ui::Mb::OK);
  EXPECT_FALSE(v.DatosValidos(true));
  EXPECT_TRUE(VentanaPrueba::HayError(v));
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, "Debe Informar el Articulo");  // box 4 comes first
  host.ClearCalls();
  v.Campo("IdArticulo").SetText("TOR1");
  host.QueueAnswer(ui::Mb::OK);
  EXPECT_FALSE(v.DatosValidos(true));
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  // Box 5 next: the quantity box holds the "0" its grid left.
  EXPECT_EQ(host.MsgBoxes()[0].prompt, "Debe Ingresar un Valor Positivo distinto a cero");
}

// After NUEVO or CANCELAR the header is the start-up's again: the default warehouse and reason
// in their boxes, and labels that describe them, never the ones typed before.
TEST_F(PorArticulo, AResetShowsTheDefaultWarehouseAndReasonWithTheirLabels) {
  ASSERT_TRUE(
      db->Insert("V_TA_DEPOSITO",
                 {{"IdDeposito", "   2"}, {"Descripcion", "Norte"}, {"UnidadNegocio", "   1"}}));
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  EXPECT_EQ(v.LblDescDeposito->Caption(), "Central");
  EXPECT_EQ(v.lblDescMotivo->Caption(), "Reubicacion");
  maker::Barkon& barra = *v.Barkon1();
  for (const char* comando : {"NUEVO", "CANCELAR"}) {
    SCOPED_TRACE(comando);
    Enter("IdDeposito", "2");
    ASSERT_EQ(v.LblDescDeposito->Caption(), "Norte");
    if (QString(comando) == "CANCELAR") host.QueueAnswer(ui::Mb::Yes);
    barra.OperatorPress(comando);
    EXPECT_EQ(v.Campo("IdDeposito").Text(), "   1");
    EXPECT_EQ(v.LblDescDeposito->Caption(), "Central");
    EXPECT_EQ(v.Campo("IdMotivoStock").Text(), "1");
    EXPECT_EQ(v.lblDescMotivo->Caption(), "Reubicacion");
  }
}

// Esc in a box of the window leaves it as it is: no check, no message.
TEST_F(PorArticulo, EscNeverValidatesABox) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  for (const char* caja : {"IdArticulo", "Cantidad", "idPosicionOrigen", "IdDeposito"}) {
    SCOPED_TRACE(caja);
    ui::TextBox& t = v.Campo(caja);
    t.SetText(QString());
    int esc = ui::Key::Escape;
    v.TxtFields_KeyDown(t.Index(), esc, 0);
    EXPECT_TRUE(host.MsgBoxes().empty());
    EXPECT_FALSE(VentanaPrueba::HayError(v));
  }
}

TEST_F(PorArticulo, ValidationMessages) {
  struct Caso {
    const char* dataField;
    const char* texto;
    const char* mensaje;  // "" when the box passes
    const char* queda;    // the box's text afterwards
  };
  const Caso casos[] = {
      {"SUCURSAL", "7", "", "0007"},
      {"SUCURSAL", "7a", "El campo sucursal debe ser un dato numerico", "7a"},
      {"NUMERO", "", "El campo numero debe ser un dato numerico", ""},
      {"NUMERO", "42", "", "00000042"},
      {"FECHA", "no es fecha", "", "no es fecha"},
      {"IdMotivoStock", "   ", "Debe Informar el Motivo de Stock", "   "},
      {"IdMotivoStock", "99", "El motivo de Stock Informado es Inexistente", "99"},
      {"IdDeposito", "", "Debe Informar el Deposito", ""},
      {"IdDeposito", "9", "El Deposito Informado es Inexistente", "9"},
      {"IdArticulo", "", "Debe Informar el Articulo", ""},
      {"IdArticulo", "o'k", "El Articulo Informado es Inexistente", "o'k"},
      {"idPosicionOrigen", "", "Debe especificar La posicion de origen!", ""},
      {"idPosicionOrigen", "b01", "La posicion de origen debe ser distinta a la de destino!", ""},
      {"idPosicionOrigen", "D01",
       "La posicion de origen no puede recibir movimientos, esta Inhabilitada!", ""},
      {"idPosicionOrigen", "T01", "", "T01"},
      {"idPosicionOrigen", "NOEXISTE", "", "NOEXISTE"},
      {"idPosicionDestino", "", "Debe especificar La posicion Destino!", ""},
      {"idPosicionDestino", "D01",
       "La posicion de destino no puede recibir movimientos, esta Inhabilitada!", ""},
      {"idPosicionDestino", "T01",
       "La posicion de destino no puede recibir movimientos, es titulo!", ""},
      {"Cantidad", "", "", ""},
      {"Cantidad", "abc", "Debe Ingresar un Valor Numerico", ""},
      {"Cantidad", "1,0", "Debe Ingresar un Valor Numerico", ""},  // not ten
      {"Cantidad", "0", "Debe Ingresar un Valor Positivo distinto a cero", ""},
      {"Cantidad", "-3", "Debe Ingresar un Valor Positivo distinto a cero", ""},
      {"Cantidad", "0.00001", "Debe Ingresar un Valor Positivo distinto a cero", ""},
      {"Cantidad", "12.5", "El Valor Ingresado no puede ser mayor a 12", "12"},
  };
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.dataField) + " '" + c.texto + "'");
    host.ClearCalls();
    v.Campo("idPosicionOrigen").SetText("");
    v.Campo("idPosicionDestino")
        .SetText(std::string(c.dataField) == "idPosicionOrigen" ? QStringLiteral("B01")
                                                                : QString());
    v.lblcantidad->SetCaption("12");
    v.Campo("IdDeposito").SetText("   1");
    const bool falla = *c.mensaje != '\0';
    if (falla) host.QueueAnswer(ui::Mb::OK);
    ui::TextBox& t = v.Campo(QString::fromLatin1(c.dataField));
    t.SetText(QString::fromUtf8(c.texto));
    v.CampoValida(t, true);
    EXPECT_EQ(VentanaPrueba::HayError(v), falla);
    EXPECT_EQ(t.Text(), c.queda);
    if (falla) {
      ASSERT_EQ(host.MsgBoxes().size(), 1u);
      EXPECT_EQ(host.MsgBoxes()[0].prompt, c.mensaje);
      EXPECT_EQ(host.MsgBoxes()[0].style, ui::Mb::Critical);
      EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al operador...");
    } else {
      EXPECT_TRUE(host.MsgBoxes().empty());
    }
  }
  EXPECT_TRUE(host.ModalShows().isEmpty());
  EXPECT_EQ(v.LblDescDeposito->Caption(), "...");
  EXPECT_EQ(v.lblDescArticulo->Caption(), "...");
}

TEST_F(PorArticulo, BoxesPaintTheFocusAndEnterMovesOnlyWhenValid) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ui::TextBox& suc = v.Campo("SUCURSAL");
  suc.SetText("12");
  v.TxtFields_GotFocus(suc.Index());
  EXPECT_EQ(suc.BackColor(), 0xFFFF00u);
  EXPECT_EQ(suc.SelLength(), 2);
  EXPECT_EQ(VentanaPrueba::CampoActivo(v), &suc);
  v.TxtFields_LostFocus(suc.Index());
  EXPECT_EQ(suc.BackColor(), 0xFFFFFFu);

  int enter = 13;
  v.TxtFields_KeyPress(suc.Index(), enter);
  EXPECT_EQ(enter, 0);
  int menos = '-';
  v.TxtFields_KeyPress(v.Campo("Cantidad").Index(), menos);
  EXPECT_EQ(menos, 0);

  // A right click in a box without a lookup only makes it the target.
  v.TxtFields_MouseDown(v.Campo("LETRA").Index(), 2, 0, 0, 0);
  EXPECT_EQ(VentanaPrueba::CampoActivo(v), &v.Campo("LETRA"));
  EXPECT_TRUE(host.ModalShows().isEmpty());
}

// The right click of a box with a lookup is the lookup's alone: no edit menu follows it. The
// other boxes keep theirs.
TEST_F(PorArticulo, OnlyBoxesWithALookupTakeTheirRightClick) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  host.OnAnyModal([](ui::Form& f) { f.Hide(); });  // the operator closes the lookup
  int lookups = 0;
  for (ui::TextBox* t : v.TxtFields.Elements()) {
    const auto shown = host.ModalShows().size();
    t->OperatorMouseDown(2, 0, 0, 0);
    const bool lookup = host.ModalShows().size() > shown;
    lookups += lookup;
    EXPECT_EQ(t->DefaultContextMenu(), !lookup) << t->DataField().toStdString();
    host.ClearCalls();  // what the validation after a closed lookup says is not this test's
  }
  EXPECT_EQ(lookups, 5);  // article, warehouse, reason and the two positions
}

}  // namespace
