// The "Por Posicion" and "Ver Detalles" tabs and the toolbar commands of the main window: the
// layout trees, the whole-position transfer, the detail view, the commands and the report.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "app/inicio.h"
#include "app/transacciones.h"
#include "db/ledger.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/maker/barkon.h"
#include "platform/maker/ventanaespera.h"
#include "sesion_ventana.h"
#include "support/raises.h"
#include "transfer/arboles.h"
#include "transfer/documento.h"
#include "transfer/grabacion.h"

namespace {

using Fila = dbschema::Fixture::Row;
using transfer::NodoPlan;
using transfer::PlanArbolLayout;
using transfer::PosicionLayout;

// What a grid's view hears; taken off the grid at the end of its scope.
class OidoGrilla : public ui::ControlView {
 public:
  explicit OidoGrilla(ui::FlexGrid& g) : grilla_(g) { g.SetView(this); }
  ~OidoGrilla() override { grilla_.SetView(nullptr); }
  void Changed(ui::Control&, const ui::Change& c) override { cambios.push_back(c.prop); }
  long Cuantos(ui::Prop p) const { return std::count(cambios.begin(), cambios.end(), p); }
  std::vector<ui::Prop> cambios;

 private:
  ui::FlexGrid& grilla_;
};

// The threshold of the status window of long loads for one test.
struct UmbralEspera {
  qint64 antes = maker::EsperaLarga::UmbralMs();
  explicit UmbralEspera(qint64 ms) { maker::EsperaLarga::FijarUmbralMs(ms); }
  ~UmbralEspera() { maker::EsperaLarga::FijarUmbralMs(antes); }
};

// ---- The tree plan, without a window ---------------------------------------------------------

std::vector<PosicionLayout> Codigos(std::initializer_list<const char*> codigos) {
  std::vector<PosicionLayout> r;
  for (const char* c : codigos) r.push_back({QString::fromLatin1(c), QStringLiteral("d")});
  return r;
}

// "key<parent" per node, the parent being the node it ends up under.
QStringList Forma(const std::vector<NodoPlan>& plan) {
  QHash<QString, QString> padre;
  QStringList r;
  for (const NodoPlan& n : plan) {
    padre[n.clave] = n.relacion == 4 ? n.relativo : padre.value(n.relativo, QStringLiteral("?"));
    r << n.clave + QLatin1Char('<') + padre[n.clave];
  }
  return r;
}

TEST(ArbolLayout, NestsUnderTheLongestCodeThatBeginsIt) {
  const std::array<int, 4> fines{1, 2, 3, 3}, imagenes{1, 2, 3, 4};
  struct Caso {
    std::vector<PosicionLayout> posiciones;
    QStringList forma;
  };
  const Caso casos[] = {
      {Codigos({"1", "101", "10101", "102", "2"}),
       {"A1<A", "A101<A1", "A10101<A101", "A102<A1", "A2<A"}},
      // No intermediate level: one level below, whatever the difference in length.
      {Codigos({"1", "10101"}), {"A1<A", "A10101<A1"}},
      // The order the rows come in does not matter.
      {Codigos({"2", "102", "10101", "1", "101"}),
       {"A1<A", "A101<A1", "A10101<A101", "A102<A1", "A2<A"}},
      // Blank codes and repeated keys are left out.
      {Codigos({"1", " ", "1", "11"}), {"A1<A", "A11<A1"}},
      // A street without its row: its positions hang at the root, never under another street.
      {Codigos({"A", "A1", "B1"}), {"AA<A", "AA1<AA", "AB1<A"}},
      {Codigos({"A", "A1", "A2", "B12", "B13", "C"}),
       {"AA<A", "AA1<AA", "AA2<AA", "AB12<A", "AB13<A", "AC<A"}},
      // The nearest code that begins it, whatever came just before.
      {Codigos({"1", "12", "1301", "13011"}), {"A1<A", "A12<A1", "A1301<A1", "A13011<A1301"}},
      // Codes compare ignoring case, as the database compares them.
      {Codigos({"a", "A1"}), {"Aa<A", "AA1<Aa"}},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(Forma(PlanArbolLayout(c.posiciones, fines, imagenes)), c.forma);

  const auto plan = PlanArbolLayout(Codigos({"1", "101", "102"}), fines, imagenes);
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0], (NodoPlan{"A", 4, "A1", "1 - d", 1}));
  EXPECT_EQ(plan[2].relacion, 2);  // beside 101
  EXPECT_EQ(plan[2].relativo, "A101");
}

TEST(ArbolLayout, ImagesFollowTheLevelEndsAndAnUnmatchedCodeKeepsThePrevious) {
  // Default widths 1, 1, 1, 0: ends 1, 2, 3, 3; length 3 is a position, never a level.
  const std::array<int, 4> fines{1, 2, 3, 3}, imagenes{11, 12, 13, 14};
  const auto plan = PlanArbolLayout(Codigos({"12345", "1", "12", "123", "1234"}), fines, imagenes);
  std::vector<int> vistos;
  for (const auto& n : plan) vistos.push_back(n.imagen);
  EXPECT_EQ(vistos, (std::vector<int>{11, 12, 13, 13, 13}));
  // Nothing matched yet: no image.
  EXPECT_EQ(PlanArbolLayout(Codigos({"12345"}), fines, imagenes)[0].imagen, 0);
}

TEST(ArbolLayout, BuildsMoreThanASixteenBitCountOfPositionsInAnyOrder) {
  // 40 streets x 30 positions x 40 levels = 48,000 nodes, shuffled.
  std::vector<PosicionLayout> p;
  for (int c = 0; c < 40; ++c) {
    const QString calle = QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
    p.push_back({calle, {}});
    for (int q = 0; q < 30; ++q) {
      const QString pos = calle + QStringLiteral("%1").arg(q, 3, 10, QLatin1Char('0'));
      p.push_back({pos, {}});
      for (int n = 0; n < 39; ++n)
        p.push_back({pos + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), {}});
    }
  }
  std::shuffle(p.begin(), p.end(), std::mt19937(7));
  const auto plan = PlanArbolLayout(p, {2, 5, 7, 7}, {1, 2, 3, 4});
  ASSERT_EQ(plan.size(), p.size());
  QHash<QString, QString> padre;
  for (const NodoPlan& n : plan)
    padre[n.clave] = n.relacion == 4 ? n.relativo : padre.value(n.relativo);
  EXPECT_EQ(padre.value("A3902938"), "A39029");
  EXPECT_EQ(padre.value("A39029"), "A39");
  EXPECT_EQ(padre.value("A39"), "A");
}

// ---- The window on a database ----------------------------------------------------------------

class Posiciones : public SesionVentana {
 protected:
  Posiciones() : SesionVentana(QStringLiteral("oper")) {}
  std::vector<QString> espera;  // the status window's calls

  void SetUp() override {
    SesionVentana::SetUp();
    if (HasFatalFailure()) return;
    maker::gVentanaEspera().Registrar(&espera);
    auto ins = [&](const char* t, const Fila& f) { ASSERT_TRUE(db->Insert(t, f)) << db->error(); };
    ins("TA_USUARIOS", {{"Nombre", "oper"}, {"UNegocio", "   1"}});
    ins("V_TA_DEPOSITO",
        {{"IdDeposito", "   1"}, {"Descripcion", "Central"}, {"UnidadNegocio", "   1"}});
    ins("V_TA_MotivoStock", {{"IdMotivoStock", "   1"}, {"Descripcion", "Reubicacion"}});
    ins("TA_CONFIGURACION", {{"CLAVE", "MOTIVOSTOCKDEFAULT"}, {"GRUPO", "DATOS"}, {"VALOR", "1"}});
    // Layout widths 1, 2, 1: street A, position A01, level A011.
    const char* anchos[] = {"1", "2", "1", "0"};
    for (int i = 0; i < 4; ++i)
      ins("TA_CONFIGURACION", {{"CLAVE", QStringLiteral("LAYOUT_NIVEL%1").arg(i + 1)},
                               {"GRUPO", "DATOS"},
                               {"VALOR", anchos[i]}});
    for (const char* p : {"A", "A01", "A011", "A012", "A02", "A021", "B", "B01", "B011"})
      ins("MA_POSICIONES", {{"IdDeposito", "   1"},
                            {"IdPosicion", p},
                            {"Descripcion", QStringLiteral("Pos %1").arg(p)},
                            {"HABILITADO", true}});
    ins("MA_POSICIONES", {{"IdDeposito", "   2"}, {"IdPosicion", "Z"}, {"HABILITADO", true}});
    ins("v_ta_tipoarticulo", {{"IdTipo", "M1"}, {"Descripcion", "Marca Uno"}});
    for (const char* a : {"1001", "1002"})
      ins("V_MA_ARTICULOS",
          {{"IdArticulo", QString(25 - 4, ' ') + a},
           {"Descripcion", QStringLiteral("Articulo %1").arg(a)},
           {"Presentacion", "x 12"},
           {"IdTipo", QString::fromLatin1(a) == "1001" ? QVariant("M1") : QVariant()}});
  }

  void TearDown() override {
    SesionVentana::TearDown();
    gCadenaODBC.clear();
  }

  static QString Art(const char* a) { return QString(25 - 4, ' ') + QString::fromLatin1(a); }

  void Saldo(const char* posicion, const char* articulo, QVariant lote, QVariant saldo) {
    ASSERT_TRUE(db->Insert("ac_saldoslayout", {{"IdDeposito", "   1"},
                                               {"IdPosicion", posicion},
                                               {"IdArticulo", Art(articulo)},
                                               {"NroLote", lote},
                                               {"idunidadposicion", "UN  "},
                                               {"saldoPOSICION", saldo},
                                               {"idunidadArticulo", "UN  "},
                                               {"SaldoArticulo", saldo}}))
        << db->error();
  }

  // The stored document 0001 00000042 X: one row of article 1001 into A01.
  void InsertarDocumento42() {
    ASSERT_TRUE(db->Insert("V_MV_STOCK_QUARNEL", {{"FECHA", QDate(2026, 3, 1)},
                                                  {"TC", "TRP"},
                                                  {"SUCURSAL", "0001"},
                                                  {"NUMERO", "00000042"},
                                                  {"LETRA", "X"},
                                                  {"IDARTICULO", Art("1001")},
                                                  {"CANTIDAD", 5},
                                                  {"IDDEPOSITO", "   1"},
                                                  {"IDPOSICION", "A01"}}));
  }

  frmQUARNEL_TRANSFERENCIAS& Cargar() {
    frmQUARNEL_TRANSFERENCIAS& v = Mostrar(AbrirSesion);
    host.ClearCalls();
    return v;
  }

  // Rows straight from the database, one text per row with the columns joined by "|".
  QStringList Filas(const QString& sql) {
    ado::Connection cnn;
    cnn.Open(Cadena());
    auto rs = cnn.Execute(sql);
    QStringList r;
    while (!rs->EOF_()) {
      QStringList cols;
      for (long i = 0; i < rs->Fields().Count(); ++i) {
        const rt::Variant v = rs->Fields(i).Value();
        cols << (v.IsNull() ? QStringLiteral("NULL") : v.ToString());
      }
      r << cols.join('|');
      rs->MoveNext();
    }
    return r;
  }

  QStringList Movimientos() {
    return Filas(
        "SELECT SUCURSAL, NUMERO, LETRA, TRIM(IDARTICULO), IDUNIDADBASE, CANTIDAD, NROLOTE, "
        "IDDEPOSITO, IDPOSICION, USUARIO, IDMOTIVOSTOCK, FECHA FROM V_MV_STOCK_QUARNEL ORDER BY "
        "id");
  }

  // The operator deletes the stored document 0001 `numero` X from the toolbar; gives the
  // statements its transaction sent, BEGIN to COMMIT or ROLLBACK. `rechazado`: the delete is
  // refused with a message.
  int BorrarDocumento(const QString& numero, bool rechazado = false) {
    maker::Barkon& barra = *ventana->Barkon1();
    barra.OperatorPress("NUEVO");
    ventana->Campo("NUMERO").SetText(numero);
    ventana->Campo("LETRA").SetText("X");
    ventana->CampoValida(ventana->Campo("LETRA"), true);
    EXPECT_FALSE(VentanaPrueba::EsNuevo(*ventana)) << numero.toStdString();
    espera.clear();
    host.QueueAnswer(ui::Mb::Yes);
    if (rechazado) host.QueueAnswer(ui::Mb::OK);
    int sentencias = 0;
    bool enTransaccion = false;
    ado::faults::OnStatement([&](const QString& s) {
      const QString t = s.trimmed();
      if (t.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive)) enTransaccion = true;
      if (enTransaccion) ++sentencias;
      if (t.startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive) ||
          t.startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive))
        enTransaccion = false;
    });
    barra.OperatorPress("BORRAR");
    ado::faults::OnStatement({});
    return sentencias;
  }

  // The operator on the "Por Posicion" tab types both positions.
  void Posicionar(const QString& origen, const QString& destino) {
    if (ventana->SSTab1->CurrentTab() != 1) ventana->SSTab1->OperatorClickTab(1);
    ventana->Campo("IdposicionOrigen").SetText(origen);
    ventana->Campo("IdposicionDestino").SetText(destino);
  }
};

// ---- Trees ------------------------------------------------------------------------------------

TEST_F(Posiciones, EnteringTheTabBuildsBothTreesOfTheWarehouseWithLevelIcons) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ASSERT_EQ(v.ImageList1->Count(), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(QFile::exists(v.ImageList1->Item(i).picture)) << i;
  EXPECT_EQ(v.ImageList1->Item(4).Tag, "Nivel");
  EXPECT_EQ(frmQUARNEL_TRANSFERENCIAS::IndiceImagen(*v.ImageList1, " posicion "), 3);
  EXPECT_EQ(frmQUARNEL_TRANSFERENCIAS::IndiceImagen(*v.ImageList1, "Rack"), 0);

  v.Campo("IdposicionOrigen").SetText("A01");
  v.SSTab1->OperatorClickTab(1);
  EXPECT_EQ(v.Campo("IdposicionOrigen").Text(), "");
  for (ui::TreeView* t : {v.TreeOrigen, v.TreeDestino}) {
    ASSERT_EQ(t->Nodes().Count(), 10);  // the root and the nine positions of warehouse 1
    const ui::Node& raiz = t->Nodes().Item("A");
    EXPECT_EQ(raiz.Text(), "Definición de LayOut");
    EXPECT_EQ(raiz.Image(), 0);
    EXPECT_TRUE(raiz.Expanded());
    const ui::Node& nivel = t->Nodes().Item("AA012");
    EXPECT_EQ(nivel.Text(), "A012 - Pos A012");
    EXPECT_EQ(nivel.Parent()->Key(), "AA01");
    EXPECT_EQ(nivel.Image(), 3);  // Posicion: the third end (1 + 2 + 1)
    EXPECT_EQ(t->Nodes().Item("AA01").Image(), 2);
    EXPECT_EQ(t->Nodes().Item("AB").Parent(), &raiz);
    EXPECT_EQ(t->LineStyle(), 1);
    EXPECT_EQ(t->Style(), 7);
  }
  // The tab's controls follow the tab's size.
  EXPECT_EQ(v.TreeDestino->Left(), v.SSTab1->Width() - v.TreeDestino->Width() - 150);

  // Label edits are refused; a click on the root does nothing, on a node fills the box.
  int cancel = 0;
  v.TreeOrigen->OnBeforeLabelEdit(cancel);
  EXPECT_NE(cancel, 0);
  v.TreeOrigen->OperatorClickNode(v.TreeOrigen->Nodes().Item("A"));
  EXPECT_EQ(v.Campo("IdposicionOrigen").Text(), "");
  v.TreeOrigen->OperatorClickNode(v.TreeOrigen->Nodes().Item("AA01"));
  v.TreeDestino->OperatorClickNode(v.TreeDestino->Nodes().Item("AB011"));
  EXPECT_EQ(v.Campo("IdposicionOrigen").Text(), "A01");
  EXPECT_EQ(v.Campo("IdposicionDestino").Text(), "B011");

  // A warehouse without positions: no node at all, not even the root.
  v.Campo("IdDeposito").SetText("9");
  v.ArmarTreeVAutomatico(*v.TreeOrigen);
  EXPECT_EQ(v.TreeOrigen->Nodes().Count(), 0);
  EXPECT_TRUE(host.MsgBoxes().empty());
}

// ---- Whole-position transfer ----------------------------------------------------------------

TEST_F(Posiciones, MovesEveryBalanceUnderTheOriginOncePerRecord) {
  Saldo("A01", "1001", "L1", 10);
  Saldo("A011", "1001", "L1", 4);           // same article and lot in a sub-position
  Saldo("A012", "1002", QVariant(), -2.5);  // a debt moves as well, into the destination
  Saldo("A012", "1002", "L5", 2.5);
  Saldo("A012", "1001", "", 0);  // nothing to move
  Saldo("A011", "1002", "L9", QVariant());
  Saldo("A02", "1001", "L1", 7);  // not under A01
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  Posicionar("A01", "B011");
  v.cmdAceptarTree->OperatorClick();

  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_FALSE(VentanaPrueba::EnProceso(v));
  EXPECT_TRUE(v.NumeroAsignado());
  EXPECT_TRUE(VentanaPrueba::EsNuevo(v));
  EXPECT_EQ(Movimientos(), (QStringList{
                               "0001|00000001|X|1001|UN  |-10|L1|   1|A01|oper|   1|05/03/2026",
                               "0001|00000001|X|1001|UN  |10|L1|   1|B011|oper|   1|05/03/2026",
                               "0001|00000001|X|1001|UN  |-4|L1|   1|A011|oper|   1|05/03/2026",
                               "0001|00000001|X|1001|UN  |4|L1|   1|B011|oper|   1|05/03/2026",
                               "0001|00000001|X|1002|UN  |2.5|NULL|   1|A012|oper|   1|05/03/2026",
                               "0001|00000001|X|1002|UN  |-2.5|NULL|   1|B011|oper|   1|05/03/2026",
                               "0001|00000001|X|1002|UN  |-2.5|L5|   1|A012|oper|   1|05/03/2026",
                               "0001|00000001|X|1002|UN  |2.5|L5|   1|B011|oper|   1|05/03/2026",
                           }));
  // Ready for the next transfer of the same document; the detail can be seen.
  EXPECT_EQ(v.Campo("IdposicionOrigen").Text(), "");
  EXPECT_EQ(v.Campo("IdposicionDestino").Text(), "");
  EXPECT_TRUE(v.SSTab1->TabEnabled(2));
  // The status window follows the real work: the read of the balances, then the writing.
  const auto& llamadas = espera;
  EXPECT_EQ(llamadas.front(), "Mostrar|Iniciando la Transferencia....");
  EXPECT_NE(std::find(llamadas.begin(), llamadas.end(),
                      "Actualizar|Leyendo los saldos de la posicion|A01|"),
            llamadas.end());
  EXPECT_NE(std::find(llamadas.begin(), llamadas.end(),
                      "Actualizar|Grabando la Transferencia|Este proceso puede tardar|algunos "
                      "minutos"),
            llamadas.end());
  EXPECT_EQ(llamadas.back(), "Cerrar");
  EXPECT_FALSE(maker::gVentanaEspera().Abierta());

  // A second run adds rows under the same number.
  Posicionar("A02", "B01");
  v.cmdAceptarTree->OperatorClick();
  const QStringList filas = Movimientos();
  ASSERT_EQ(filas.size(), 10);
  EXPECT_TRUE(filas[8].startsWith("0001|00000001|X|1001|UN  |-7|L1|   1|A02|"));
  EXPECT_TRUE(host.MsgBoxes().empty());
}

TEST_F(Posiciones, RefusesWhatCannotBeMovedAndWritesNothing) {
  Saldo("A01", "1001", "L1", 10);
  Saldo("A02", "1001", "L1", 0);
  Saldo("B011", "1002", QVariant(), -3);  // a debt alone: the origin lists no article
  struct Caso {
    const char* origen;
    const char* destino;
    const char* mensaje;
  };
  const Caso casos[] = {
      {"A09", "B011", "La posicion de origen no existe en el deposito!"},
      {"A01", "B099", "La posicion de destino no existe en el deposito!"},
      {"Z", "B011", "La posicion de origen no existe en el deposito!"},  // another warehouse
      {"A02", "B011", "NO hay articulos en la posicion de origen!"},
      {"B01", "A02", "NO hay articulos en la posicion de origen!"},
      {"A0%", "B011", "La posicion de origen no existe en el deposito!"},
  };
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  for (const Caso& c : casos) {
    host.ClearCalls();
    host.QueueAnswer(ui::Mb::OK);
    Posicionar(c.origen, c.destino);
    v.cmdAceptarTree->OperatorClick();
    ASSERT_EQ(host.MsgBoxes().size(), 1u) << c.origen;
    EXPECT_EQ(host.MsgBoxes()[0].prompt, c.mensaje);
    EXPECT_FALSE(VentanaPrueba::EnProceso(v));
    EXPECT_FALSE(v.NumeroAsignado()) << "no number is taken for nothing";
    EXPECT_FALSE(maker::gVentanaEspera().Abierta());
  }
  EXPECT_TRUE(Movimientos().isEmpty());
}

// Text holding a NUL, put into the boxes by code: nothing holds it, so the answers are those of
// a code that does not exist, on either engine.
TEST_F(Posiciones, ANulInABoxIsNotFoundOnEitherEngine) {
  Saldo("A01", "1001", "L1", 10);
  Insertar("TA_USUARIOS", {{"Nombre", "juan"}, {"SISTEMA", "ZEKO"}, {"UNegocio", "   1"}});
  const QString nul(QChar(0));
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  const std::pair<QString, QString> casos[] = {
      {"A01" + nul, "La posicion de origen no existe en el deposito!"},
      {"A" + nul + "01", "La posicion de origen no existe en el deposito!"},
  };
  for (const auto& [origen, mensaje] : casos) {
    host.ClearCalls();
    host.QueueAnswer(ui::Mb::OK);
    Posicionar(origen, "B011");
    v.cmdAceptarTree->OperatorClick();
    ASSERT_EQ(host.MsgBoxes().size(), 1u);
    EXPECT_EQ(host.MsgBoxes()[0].prompt, mensaje);
  }
  EXPECT_TRUE(Movimientos().isEmpty());

  // The login check: a user name holding a NUL is an unknown user, refused without an error.
  host.ClearCalls();
  for (QString usuario : {"ju" + nul + "an", "juan" + nul}) {
    QString clave;
    bool valido = true;
    EXPECT_EQ(testutil::ErrorOf([&] { valido = ValidarUsuario(usuario, clave); }), 0);
    EXPECT_FALSE(valido);
  }
  EXPECT_TRUE(host.MsgBoxes().empty());
}

TEST_F(Posiciones, TheDestinationUnderTheOriginKeepsItsOwnBalance) {
  Saldo("A01", "1001", "L1", 10);
  Saldo("A011", "1001", "L1", 3);
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  Posicionar("A01", "A011");
  v.cmdAceptarTree->OperatorClick();
  const QStringList filas = Movimientos();
  ASSERT_EQ(filas.size(), 2);
  EXPECT_TRUE(filas[0].contains("|-10|L1|   1|A01|"));
  EXPECT_TRUE(filas[1].contains("|10|L1|   1|A011|"));
}

// Each balance moves whole in its article's unit, the column the ledger keeps: the origin is left
// empty in both units. An article counted in boxes holds 7 units as 0.5833 boxes, which the unit
// position shows as the 6.9996 units they are.
TEST_F(Posiciones, ABalanceMovesInItsArticlesUnitAndEmptiesTheOrigin) {
  ASSERT_TRUE(
      db->Exec("UPDATE MA_POSICIONES SET IdUnidad = 'UN' WHERE IdPosicion = 'A011';"
               "UPDATE MA_POSICIONES SET IdUnidad = 'CJ' WHERE IdPosicion = 'B011';"
               "UPDATE V_MA_ARTICULOS SET IdUnidad = 'CJ';"
               "INSERT INTO S_TA_EQUIV VALUES ('" +
               Art("1001") + "', 'CJ', 'UN', 12)"))
      << db->error();
  ASSERT_TRUE(db->Insert("V_MV_STOCK_QUARNEL", {{"FECHA", QDate(2026, 3, 1)},
                                                {"TC", "INI"},
                                                {"SUCURSAL", "0001"},
                                                {"NUMERO", "00000000"},
                                                {"LETRA", "X"},
                                                {"IDARTICULO", Art("1001")},
                                                {"IDUNIDADBASE", "UN"},
                                                {"CANTIDAD", 7},
                                                {"NROLOTE", "L1"},
                                                {"IDDEPOSITO", "   1"},
                                                {"IDPOSICION", "A011"}}))
      << db->error();
  ASSERT_EQ(Filas("SELECT saldoPOSICION, SaldoArticulo FROM ac_saldoslayout"),
            QStringList{"6.9996|0.5833"});
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  Posicionar("A01", "B011");
  v.cmdAceptarTree->OperatorClick();
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_EQ(Filas("SELECT TRIM(IDUNIDADBASE), CANTIDAD, IDPOSICION FROM V_MV_STOCK_QUARNEL "
                  "WHERE TC = 'TRP' ORDER BY id"),
            (QStringList{"CJ|-0.5833|A011", "CJ|0.5833|B011"}));
  EXPECT_EQ(Filas("SELECT IdPosicion, TRIM(idunidadposicion), saldoPOSICION, SaldoArticulo "
                  "FROM ac_saldoslayout ORDER BY IdPosicion"),
            (QStringList{"A011|UN|0|0", "B011|CJ|0.5833|0.5833"}));
  const auto r = dbschema::CheckLedger(*gBaseDatos->gCnn);
  EXPECT_TRUE(r.Ok()) << r.faults.join("\n");
  EXPECT_TRUE(host.MsgBoxes().empty());
}

// The balances are read inside the transaction that moves them: stock another workstation took
// from the origin after the operator chose it is not moved a second time.
TEST_F(Posiciones, StockMovedElsewhereMeanwhileIsNotMovedTwice) {
  Saldo("A01", "1001", "L1", 10);
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  Posicionar("A01", "B011");
  // The other workstation is in the middle of its save when the operator clicks: it has taken
  // the origin's stock but not committed yet.
  ado::Connection otra;
  otra.Open(Cadena());
  otra.Execute(QStringLiteral("BEGIN TRANSACTION"));
  otra.Execute(QStringLiteral("INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, "
                              "LETRA, IDARTICULO, IDUNIDADBASE, CANTIDAD, NROLOTE, IDDEPOSITO, "
                              "IDPOSICION, USUARIO) VALUES ('2026-03-05', 'TRP', '0002', "
                              "'00000001', 'X', '") +
               Art("1001") + QStringLiteral("', 'UN', -10, 'L1', '   1', 'A01', 'otro')"));
  std::thread confirmar([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    otra.Execute(QStringLiteral("COMMIT TRANSACTION"));
  });
  host.QueueAnswer(ui::Mb::OK);
  v.cmdAceptarTree->OperatorClick();
  confirmar.join();
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, frmQUARNEL_TRANSFERENCIAS::TextoSinArticulos());
  EXPECT_FALSE(v.NumeroAsignado());
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE USUARIO = 'oper'"),
            QStringList{"0"});
}

TEST_F(Posiciones, AFailedTransactionWritesNothingAndGivesTheNumberBack) {
  Saldo("A01", "1001", "L1", 10);
  Saldo("A011", "1001", "L1", 4);
  // The view refuses the rows of A011: the whole batch is rolled back.
  ASSERT_TRUE(db->Exec(
      db->onServer()
          ? "CREATE FUNCTION no_a011() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF "
            "NEW.IDPOSICION = 'A011' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$; "
            "CREATE TRIGGER no_a011 BEFORE INSERT ON V_MV_STOCK_QUARNEL FOR EACH ROW EXECUTE "
            "FUNCTION no_a011()"
          : "CREATE TRIGGER no_a011 BEFORE INSERT ON V_MV_STOCK_QUARNEL WHEN "
            "NEW.IDPOSICION='A011' BEGIN SELECT RAISE(ABORT, 'refused'); END"))
      << db->error();
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  host.QueueAnswer(ui::Mb::OK);  // the executor's message
  Posicionar("A01", "B011");
  v.cmdAceptarTree->OperatorClick();
  EXPECT_TRUE(VentanaPrueba::HayError(v));
  EXPECT_FALSE(v.NumeroAsignado());
  EXPECT_FALSE(VentanaPrueba::EnProceso(v));
  EXPECT_TRUE(Movimientos().isEmpty());
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al Operador!");
}

// The session lost while the rows go out (on a server: ended by the server with the row
// statements in flight; on a file: the row statement failing as a lost connection): nothing is
// written, the operator is told so, and the window keeps both positions, so that "Aceptar" saves
// the same transfer again, on a session opened again.
TEST_F(Posiciones, ASaveLostWithItsSessionKeepsThePositionsForTheNextSave) {
  const struct {
    const char* nombre;
    int saldos;     // balances under the origin: two rows each, 500 rows to a statement
    int sentencia;  // the row statement before which the session is lost (1 the first)
  } puntos[] = {{"before the only row statement", 1, 1}, {"between row statements", 300, 2}};
  for (const auto& punto : puntos) {
    SCOPED_TRACE(punto.nombre);
    SetUp();
    for (int i = 0; i < punto.saldos; ++i)
      Saldo("A011", i % 2 ? "1001" : "1002", QStringLiteral("L%1").arg(i), 1 + i);
    frmQUARNEL_TRANSFERENCIAS& v = Cargar();
    Posicionar("A01", "B011");
    const QString pid = db->onServer() ? ProcesoDeLaSesion() : QString();
    int inserts = 0;
    bool perdida = false;
    ado::faults::OnStatement([&](const QString& sql) {
      if (perdida || !sql.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) ||
          ++inserts < punto.sentencia)
        return;
      perdida = true;
      if (pid.isEmpty())
        ado::faults::FailStatement(QStringLiteral("."), ado::kNativeNetwork, 1);
      else
        TerminarSesion(pid);
    });
    host.QueueAnswer(ui::Mb::OK);
    v.cmdAceptarTree->OperatorClick();
    ado::faults::OnStatement({});
    EXPECT_TRUE(perdida);
    EXPECT_TRUE(VentanaPrueba::HayError(v));
    EXPECT_FALSE(VentanaPrueba::EnProceso(v));
    EXPECT_FALSE(v.NumeroAsignado());
    EXPECT_TRUE(Movimientos().isEmpty());
    ASSERT_EQ(host.MsgBoxes().size(), 1u);
    EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al Operador!");
    EXPECT_TRUE(host.MsgBoxes()[0].prompt.contains(TextoGrabacionPerdida()))
        << host.MsgBoxes()[0].prompt.toStdString();
    EXPECT_EQ(v.Campo("IdposicionOrigen").Text(), "A01");
    EXPECT_EQ(v.Campo("IdposicionDestino").Text(), "B011");

    host.ClearCalls();
    v.cmdAceptarTree->OperatorClick();
    EXPECT_FALSE(VentanaPrueba::HayError(v));
    EXPECT_TRUE(host.MsgBoxes().empty()) << host.MsgBoxes()[0].prompt.toStdString();
    EXPECT_EQ(Movimientos().size(), 2 * punto.saldos);
    EXPECT_EQ(v.Campo("IdposicionOrigen").Text(), "");
    TearDown();
  }
}

// A document that moved a debt can be taken back: the debt returns where it was, and the stock
// to where it came from.
TEST_F(Posiciones, ADocumentThatMovedADebtCanBeDeleted) {
  Saldo("A011", "1001", "L1", 4);
  Saldo("A012", "1001", "L2", -2.5);
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  Posicionar("A01", "B011");
  v.cmdAceptarTree->OperatorClick();
  ASSERT_EQ(Movimientos().size(), 4);
  const QString saldos =
      "SELECT IdPosicion, TRIM(IdArticulo), NroLote, saldoPOSICION FROM ac_saldoslayout WHERE "
      "saldoPOSICION <> 0 ORDER BY IdPosicion, NroLote";
  ASSERT_EQ(Filas(saldos), (QStringList{"B011|1001|L1|4", "B011|1001|L2|-2.5"}));
  maker::Barkon& barra = *v.Barkon1();
  barra.OperatorPress("NUEVO");
  v.Campo("NUMERO").SetText("1");
  v.Campo("LETRA").SetText("X");
  v.CampoValida(v.Campo("LETRA"), true);
  ASSERT_FALSE(VentanaPrueba::EsNuevo(v));
  host.QueueAnswer(ui::Mb::Yes);
  barra.OperatorPress("BORRAR");
  EXPECT_TRUE(Movimientos().isEmpty());
  EXPECT_EQ(Filas(saldos), (QStringList{"A011|1001|L1|4", "A012|1001|L2|-2.5"}));
  EXPECT_EQ(host.MsgBoxes().size(), 1u);  // the confirmation only
}

// The delete checks the balances its document raised in the same statements however many
// they are; a balance among many that the delete would overdraw is still found.
TEST_F(Posiciones, TheDeleteChecksItsBalancesInAFixedNumberOfStatements) {
  for (int i = 1; i <= 3; ++i) Saldo("A011", "1001", QStringLiteral("L%1").arg(i), i);
  for (int i = 1; i <= 40; ++i) Saldo("A021", "1001", QStringLiteral("M%1").arg(i), i);
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  Posicionar("A01", "B011");
  v.cmdAceptarTree->OperatorClick();  // document 1: 3 balances
  v.Barkon1()->OperatorPress("NUEVO");
  Posicionar("A02", "B01");
  v.cmdAceptarTree->OperatorClick();  // document 2: 40 balances
  ASSERT_EQ(Movimientos().size(), 86);

  ado::Connection otra;
  otra.Open(Cadena());
  auto mover = [&](const char* desde, const char* hacia) {
    otra.Execute(QStringLiteral("INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, "
                                "LETRA, IDARTICULO, IDUNIDADBASE, CANTIDAD, NROLOTE, IDDEPOSITO, "
                                "IDPOSICION, USUARIO) VALUES ('2026-03-05', 'TRP', '0002', "
                                "'00000009', 'X', '%1', 'UN  ', -17, 'M17', '   1', '%2', 'otro'), "
                                "('2026-03-05', 'TRP', '0002', '00000009', 'X', '%1', 'UN  ', 17, "
                                "'M17', '   1', '%3', 'otro')")
                     .arg(Art("1001"), desde, hacia));
  };
  mover("B01", "A02");  // the stock lot M17 brought into B01 has moved on
  host.ClearCalls();
  BorrarDocumento("2", true);
  ASSERT_EQ(host.MsgBoxes().size(), 2u);
  EXPECT_EQ(host.MsgBoxes()[1].prompt, transfer::TextoBorradoSinStock());
  EXPECT_EQ(Movimientos().size(), 88);

  mover("A02", "B01");  // and is back
  const int deCuarenta = BorrarDocumento("2");
  const int deTres = BorrarDocumento("1");
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND SUCURSAL = "
                  "'0001'"),
            QStringList{"0"});
  EXPECT_EQ(deCuarenta, deTres);
}

// A long delete shows the status window, and closes it; a short one shows none.
TEST_F(Posiciones, ALargeDeleteShowsTheStatusWindow) {
  Saldo("A011", "1001", "L1", 4);
  ASSERT_TRUE(db->Exec(
      QStringLiteral(
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) INSERT "
          "INTO "
          "ac_saldoslayout (IdDeposito, IdPosicion, IdArticulo, NroLote, idunidadposicion, "
          "saldoPOSICION, idunidadArticulo, SaldoArticulo) SELECT '   1', 'A021', '%2', 'N' || i, "
          "'UN  ', i, 'UN  ', i FROM n")
          .arg(transfer::Documento::kSaldosEspera)
          .arg(Art("1001"))))
      << db->error();
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  Posicionar("A01", "B011");
  v.cmdAceptarTree->OperatorClick();  // document 1: one balance
  v.Barkon1()->OperatorPress("NUEVO");
  Posicionar("A02", "B01");
  v.cmdAceptarTree->OperatorClick();  // document 2: the long one
  ASSERT_EQ(Movimientos().size(), 2 + 2 * transfer::Documento::kSaldosEspera);

  for (const bool largo : {false, true}) {
    SCOPED_TRACE(largo ? "long" : "short");
    espera.clear();
    BorrarDocumento(largo ? "2" : "1");
    EXPECT_FALSE(maker::gVentanaEspera().Abierta());
    if (!largo) {
      EXPECT_EQ(espera, std::vector<QString>());
      continue;
    }
    EXPECT_EQ(espera, (std::vector<QString>{
                          "Mostrar|Borrando la Transferencia....",
                          "Actualizar|Borrando la Transferencia|0001-00000002-X|Este proceso "
                          "puede tardar",
                          "Actualizar|Comprobando los saldos|0001-00000002-X|",
                          "Cerrar",
                      }));
  }
  EXPECT_TRUE(Movimientos().isEmpty());
}

// ---- Detail view -----------------------------------------------------------------------------

TEST_F(Posiciones, TheDetailListsTheStoredRowsInRowOrder) {
  // The rows go in as they stand: a server's ledger would refuse a document with no stock
  // behind it.
  if (db->onServer()) {
    ASSERT_TRUE(db->Exec("SET session_replication_role = replica")) << db->error();
  }
  auto mov = [&](const char* articulo, QVariant lote, double cantidad, QVariant posicion,
                 const char* numero = "00000042") {
    ASSERT_TRUE(db->Insert("V_MV_STOCK_QUARNEL", {{"FECHA", QDate(2026, 3, 1)},
                                                  {"TC", "TRP"},
                                                  {"SUCURSAL", "0001"},
                                                  {"NUMERO", numero},
                                                  {"LETRA", "X"},
                                                  {"IDARTICULO", Art(articulo)},
                                                  {"CANTIDAD", cantidad},
                                                  {"NROLOTE", lote},
                                                  {"IDDEPOSITO", "   1"},
                                                  {"IDPOSICION", posicion}}))
        << db->error();
  };
  mov("1001", "L1", -7.5, "A01");
  mov("1001", "L1", 7.5, "B011");
  mov("1002", QVariant(), -1, QVariant());
  mov("9999", "L1", 1, "A01");              // article missing: not shown
  mov("1001", "L1", 3, "A01", "00000043");  // another document
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  v.Campo("NUMERO").SetText("00000042");
  v.SSTab1->SetCurrentTab(2);

  ui::FlexGrid& g = *v.GridDetalle;
  ASSERT_EQ(g.Rows(), 4);
  ASSERT_EQ(g.Cols(), 8);
  EXPECT_EQ(g.TextMatrix(0, 0), "IdArticulo");
  EXPECT_EQ(g.TextMatrix(0, 7), "Id");
  EXPECT_EQ(g.ColWidth(7), 0);
  EXPECT_EQ(g.ColWidth(1), v.TextWidth(QString(45, ' ')));
  auto fila = [&](int r) {
    QStringList c;
    for (int i = 0; i < 7; ++i) c << g.TextMatrix(r, i);
    return c.join('|');
  };
  EXPECT_EQ(fila(1), "1001|Articulo 1001|x 12|Marca Uno|L1|-7.5|A01");
  EXPECT_EQ(fila(2), "1001|Articulo 1001|x 12|Marca Uno|L1|7.5|B011");
  EXPECT_EQ(fila(3), "1002|Articulo 1002|x 12|||-1|");
  EXPECT_LT(g.TextMatrix(1, 7).toInt(), g.TextMatrix(2, 7).toInt());
  EXPECT_TRUE(v.SSTab1->TabEnabled(2));

  // A key with no stored rows (leading zeros matter): headings and one empty row, tab off.
  v.Campo("NUMERO").SetText("42");
  v.CargarTransferencia();
  EXPECT_EQ(g.Rows(), 2);
  EXPECT_EQ(g.TextMatrix(1, 0), "");
  EXPECT_FALSE(v.SSTab1->TabEnabled(2));
  EXPECT_EQ(v.SSTab1->CurrentTab(), 2);
}

// A document of many rows: the grid is drawn once, full (its view hears no change per row), and
// a load that takes long shows its count in the status window, which goes at the end.
TEST_F(Posiciones, TheDetailIsDrawnOnceFullAndALongLoadShowsItsCount) {
  if (db->onServer()) {
    ASSERT_TRUE(db->Exec("SET session_replication_role = replica")) << db->error();
  }
  constexpr int kPares = 30;
  for (int i = 1; i <= kPares; ++i) {
    for (const auto& [cantidad, posicion] : {std::pair{-i, "A01"}, std::pair{i, "B011"}}) {
      ASSERT_TRUE(db->Insert("V_MV_STOCK_QUARNEL", {{"FECHA", QDate(2026, 3, 1)},
                                                    {"TC", "TRP"},
                                                    {"SUCURSAL", "0001"},
                                                    {"NUMERO", "00000042"},
                                                    {"LETRA", "X"},
                                                    {"IDARTICULO", Art(i % 2 ? "1001" : "1002")},
                                                    {"CANTIDAD", cantidad},
                                                    {"NROLOTE", QString("L%1").arg(i)},
                                                    {"IDDEPOSITO", "   1"},
                                                    {"IDPOSICION", posicion}}))
          << db->error();
    }
  }
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  v.Campo("NUMERO").SetText("00000042");
  ui::FlexGrid& g = *v.GridDetalle;
  OidoGrilla oido(g);
  UmbralEspera todaCargaEsLarga(0);
  espera.clear();
  v.SSTab1->SetCurrentTab(2);

  ASSERT_EQ(g.Rows(), 2 * kPares + 1);
  auto fila = [&](int r) {
    QStringList c;
    for (int i = 0; i < 7; ++i) c << g.TextMatrix(r, i);
    return c.join('|');
  };
  EXPECT_EQ(fila(1), "1001|Articulo 1001|x 12|Marca Uno|L1|-1|A01");
  EXPECT_EQ(fila(2), "1001|Articulo 1001|x 12|Marca Uno|L1|1|B011");
  EXPECT_EQ(fila(2 * kPares), "1002|Articulo 1002|x 12||L30|30|B011");
  EXPECT_TRUE(v.SSTab1->TabEnabled(2));
  EXPECT_EQ(oido.Cuantos(ui::Prop::GridReset), 1);
  EXPECT_LT(oido.cambios.size(), size_t(kPares));

  ASSERT_GE(espera.size(), 4u);
  EXPECT_EQ(espera.front(), "Mostrar|Obteniendo Detalle....");
  EXPECT_EQ(espera[1],
            "Actualizar|Cargando el Detalle de la Transferencia|0001-00000042-X|1 de 60");
  EXPECT_EQ(espera[espera.size() - 2],
            "Actualizar|Cargando el Detalle de la Transferencia|0001-00000042-X|60 de 60");
  EXPECT_EQ(espera.back(), "Cerrar");
  EXPECT_FALSE(maker::gVentanaEspera().Abierta());
}

// The articles under the origin, summed per article and unit, as validating the origin lists
// them: the status window counts them, and the grid is drawn once, full.
TEST_F(Posiciones, TheArticlesUnderTheOriginAreCountedAndDrawnOnce) {
  Saldo("A01", "1001", "L1", 10);
  Saldo("A011", "1001", "L2", 4);
  Saldo("A012", "1002", QVariant(), 2.5);
  Saldo("A012", "1002", "L3", 0);  // nothing there
  Saldo("A02", "1001", "L1", 7);   // not under A01
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  v.SSTab1->OperatorClickTab(1);
  ui::FlexGrid& g = *v.GridArticulos;
  OidoGrilla oido(g);
  espera.clear();
  v.Campo("IdposicionOrigen").SetText("A01");
  v.CampoValida(v.Campo("IdposicionOrigen"), true);

  ASSERT_EQ(g.Rows(), 3);
  QStringList filas;
  for (int r = 1; r < g.Rows(); ++r)
    filas << QStringList{g.TextMatrix(r, 0), g.TextMatrix(r, 1), g.TextMatrix(r, 2).trimmed(),
                         g.TextMatrix(r, 3)}
                 .join('|');
  filas.sort();  // the query gives no order
  EXPECT_EQ(filas, (QStringList{"1001|Articulo 1001|UN|14", "1002|Articulo 1002|UN|2.5"}));
  EXPECT_EQ(oido.Cuantos(ui::Prop::GridReset), 1);
  EXPECT_EQ(oido.Cuantos(ui::Prop::RowsInserted), 0);

  ASSERT_EQ(espera.size(), 4u);
  EXPECT_EQ(espera[0], "Mostrar|Obteniendo Articulos....");
  EXPECT_TRUE(espera[1].endsWith("|1 de 2")) << espera[1];
  EXPECT_TRUE(espera[2].endsWith("|2 de 2")) << espera[2];
  EXPECT_EQ(espera[3], "Cerrar");
}

// The origin's position cannot be read and the operator abandons the read at its error dialog:
// the validation's own error box tells the reason the read gave, not a bare number.
TEST_F(Posiciones, AnAbandonedPositionReadIsReportedWithItsReason) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  v.SSTab1->OperatorClickTab(1);
  host.ClearCalls();
  ado::faults::FailStatement(QStringLiteral("FROM MA_POSICIONES WHERE"), ado::kNativeConstraint);
  host.QueueAnswers({ui::Mb::Abort, ui::Mb::Abort});
  v.Campo("IdposicionOrigen").SetText("A01");
  v.CampoValida(v.Campo("IdposicionOrigen"), true);
  ado::faults::Reset();
  const auto cajas = host.MsgBoxes();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_TRUE(cajas[0].title.endsWith(" - AbrirRecordset Aviso al operador!!! - 5 "));
  EXPECT_TRUE(cajas[1].title.contains("CAMPO_VALIDA"));
  // The same error, with the provider's words, as the read's own dialog showed it.
  const QString motivo = cajas[0].prompt.section(QLatin1Char(')'), 1).trimmed();
  EXPECT_FALSE(motivo.isEmpty());
  EXPECT_TRUE(cajas[1].prompt.contains(motivo)) << cajas[1].prompt.toStdString();
  EXPECT_FALSE(cajas[1].prompt.contains("Application-defined")) << cajas[1].prompt.toStdString();
  host.ClearCalls();
}

// ---- Toolbar commands ------------------------------------------------------------------------

TEST_F(Posiciones, CommandsAskWhereTheyMustAndOtherWordsDoNothing) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  auto orden = [&](const char* w) {
    QString word = QString::fromLatin1(w);
    v.Barkon1_Click(word);
  };
  // On a new document BORRAR asks nothing.
  orden("borrar");
  orden("NADA");
  EXPECT_TRUE(host.MsgBoxes().empty());

  VentanaPrueba::EsNuevo(v) = false;
  host.QueueAnswer(ui::Mb::No);
  orden("Borrar");
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, "Esta seguro que desea eliminar la Transferencia?");
  EXPECT_EQ(host.MsgBoxes()[0].style, ui::Mb::YesNo | ui::Mb::Question | ui::Mb::DefaultButton2);
  EXPECT_FALSE(VentanaPrueba::EsBorrado(v));
  EXPECT_FALSE(VentanaPrueba::EsNuevo(v));

  host.QueueAnswer(ui::Mb::Yes);
  orden("BORRAR");
  EXPECT_TRUE(VentanaPrueba::EsNuevo(v));  // reset to a new document
  EXPECT_FALSE(VentanaPrueba::EsBorrado(v));
  EXPECT_FALSE(VentanaPrueba::EnProceso(v));

  // CANCELAR answered No leaves the entry as it is; Yes resets it.
  host.ClearCalls();
  v.Campo("IdposicionOrigen").SetText("A01");
  host.QueueAnswer(ui::Mb::No);
  orden("cancelar");
  EXPECT_EQ(host.MsgBoxes()[0].prompt, "¿Realmente desea abandonar la carga de datos?");
  EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al Operador");
  EXPECT_EQ(v.Campo("IdposicionOrigen").Text(), "A01");
  host.QueueAnswer(ui::Mb::Yes);
  orden("CANCELAR");
  EXPECT_EQ(v.Campo("IdposicionOrigen").Text(), "");
  EXPECT_EQ(v.ActiveControl(), &v.TxtFields(0));
  EXPECT_FALSE(v.Barkon1()->BotonC());

  // GRABAR with the letter box locked: the focus cannot go there, and nothing is said.
  host.ClearCalls();
  v.Detalleon(true);
  orden("GRABAR");
  EXPECT_TRUE(host.MsgBoxes().empty());

  // NUEVO through the toolbar's shortcut path leaves a new document.
  VentanaPrueba::EsNuevo(v) = false;
  orden("Nuevo");
  EXPECT_TRUE(VentanaPrueba::EsNuevo(v));
  EXPECT_TRUE(v.Campo("LETRA").Enabled());
}

TEST_F(Posiciones, TheReportSelectsTheDocumentAndCarriesTheCompanyFormulas) {
  ASSERT_TRUE(db->Insert("TA_CONFIGURACION",
                         {{"CLAVE", "NOMBRE"}, {"GRUPO", "DATOS"}, {"VALOR", "O'Hara SA"}}));
  ASSERT_TRUE(db->Insert("TA_CONFIGURACION",
                         {{"CLAVE", "LOCALIDAD"}, {"GRUPO", "DATOS"}, {"VALOR", "Rosario"}}));
  InsertarDocumento42();
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  gCadenaODBC = Cadena();
  maker::DatosReporte dibujado;
  maker::InstalarGeneradorPdf([&](const maker::DatosReporte& d, const QString&) { dibujado = d; });
  maker::gReporte().abrirDocumento = [](const QString&) {};
  v.Campo("SUCURSAL").SetText("0001");
  v.Campo("NUMERO").SetText("00000042");
  v.Campo("LETRA").SetText("X");
  QString word = "REPORTE";
  v.Barkon1_Click(word);
  maker::InstalarGeneradorPdf(nullptr);

  EXPECT_TRUE(host.MsgBoxes().empty());
  EXPECT_EQ(VentanaPrueba::NombreReporte(v), "RP_AsignacionUbicacion");
  EXPECT_EQ(dibujado.nombreEmpresa, "O'Hara SA");
  // Missing settings give a single blank each: three of them and the two separators.
  EXPECT_EQ(dibujado.direccion, "     ");
  EXPECT_EQ(dibujado.localidad, "Rosario");
  EXPECT_EQ(dibujado.titulo, "Transferencia entre posiciones 000100000042X");
  EXPECT_EQ(dibujado.filas.size(), 1u);
}

// A key typed without its zeros names the stored document all the same: the report selects its
// rows as they store the key, and its title joins the texts as typed.
TEST_F(Posiciones, TheReportFindsTheDocumentOfAKeyTypedWithoutItsZeros) {
  InsertarDocumento42();
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  gCadenaODBC = Cadena();
  maker::gReporte().abrirDocumento = [](const QString&) {};
  struct Caso {
    const char *sucursal, *numero, *letra, *titulo;
  };
  const Caso casos[] = {
      {"1", "42", "X", "Transferencia entre posiciones 142X"},
      {"01", "000042", "X", "Transferencia entre posiciones 01000042X"},
      {"0001", "00000042", "X", "Transferencia entre posiciones 000100000042X"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.titulo);
    maker::DatosReporte dibujado;
    maker::InstalarGeneradorPdf(
        [&](const maker::DatosReporte& d, const QString&) { dibujado = d; });
    v.Campo("SUCURSAL").SetText(c.sucursal);
    v.Campo("NUMERO").SetText(c.numero);
    v.Campo("LETRA").SetText(c.letra);
    QString word = "REPORTE";
    v.Barkon1_Click(word);
    maker::InstalarGeneradorPdf(nullptr);
    EXPECT_EQ(dibujado.titulo, c.titulo);
    EXPECT_EQ(dibujado.filas.size(), 1u);
  }
  EXPECT_TRUE(host.MsgBoxes().empty());
}

}  // namespace
