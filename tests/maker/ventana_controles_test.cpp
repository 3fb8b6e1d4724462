// The status window's model, the text-box helpers and the file dialog.
#include <gtest/gtest.h>

#include "platform/maker/controles.h"
#include "platform/maker/dialogoarchivo.h"
#include "platform/maker/ventanaespera.h"
#include "platform/runtime/locale.h"
#include "platform/ui/ui.h"
#include "support/host_prueba.h"
#include "testutil.h"

namespace {

// A view that writes one entry to a string list per call; an update records the three lines and
// the progress as "value/max", or "-" when there is none.
class RecordingView : public maker::VistaEspera {
 public:
  explicit RecordingView(QStringList* log) : log_(log) {}
  void Mostrar(const maker::EstadoEspera& e) override { *log_ << "show " + e.titulo; }
  void Actualizar(const maker::EstadoEspera& e) override {
    *log_ << QStringLiteral("update %1|%2|%3 %4")
                 .arg(e.lineas[0], e.lineas[1], e.lineas[2])
                 .arg(e.progreso
                          ? QStringLiteral("%1/%2").arg(e.progreso->first).arg(e.progreso->second)
                          : QStringLiteral("-"));
  }
  void Cerrar() override { *log_ << "close"; }

 private:
  // The view does not own the list, so the list must outlive every view the factory makes.
  QStringList* log_;
};

}  // namespace

// ProgresoDeLinea reads "i de n" in either case; a value above the maximum is cut to it ("7 de 5"
// gives 5/5), and a maximum of 0, a line without the pattern or one with no leading number gives
// no progress.
TEST(VentanaEspera, ProgressComesFromAnIDeNLine) {
  struct Case {
    const char* line;
    int value, max;  // max 0: no bar
  } cases[] = {
      {"Procesando 3 de 10", 3, 10},
      {"Articulo 12 DE 12", 12, 12},
      {"7 de 5", 5, 5},
      {"0 de 4", 0, 4},
      {"3 de 0", 0, 0},
      {"Espere por favor", 0, 0},
      {"de 10", 0, 0},
  };
  for (const auto& c : cases) {
    auto p = maker::ProgresoDeLinea(c.line);
    if (c.max == 0) {
      EXPECT_FALSE(p.has_value()) << c.line;
    } else {
      ASSERT_TRUE(p.has_value()) << c.line;
      EXPECT_EQ(*p, std::make_pair(c.value, c.max)) << c.line;
    }
  }
}

TEST(VentanaEspera, DrivesItsViewAndIsHarmlessToCloseTwice) {
  QStringList log;
  // The factory's lambda captures log by reference, so it is uninstalled further down while log is
  // still alive.
  maker::InstalarFabricaVistaEspera([&] { return std::make_unique<RecordingView>(&log); });
  {
    maker::VentanaEspera v;
    std::vector<QString> llamadas;
    // Registrar makes the window append each call to llamadas, including calls made while it is
    // closed that never reach a view.
    v.Registrar(&llamadas);
    v.Cerrar();                // never opened
    v.Actualizar(0, "antes");  // closed: recorded, nothing shown
    v.Mostrar("Conectando Base de Datos", 0);
    v.Actualizar(0, "Iniciando Aplicacion", "transferencias", "Espere por favor");
    // Only two lines given: the third is left empty, and "fila 2 de 8" in the second line gives
    // the view a 2/8 bar.
    v.Actualizar(0, "Grabando", "fila 2 de 8");
    EXPECT_EQ(v.Estado().lineas[2], "");
    v.Cerrar();
    v.Cerrar();
    EXPECT_FALSE(v.Abierta());
    // The record holds all three Cerrar calls and the update made before Mostrar, but the view log
    // has a single "close" and no update for "antes": only calls on an open window reach the view.
    EXPECT_EQ(llamadas, (std::vector<QString>{
                            "Cerrar", "Actualizar|antes||", "Mostrar|Conectando Base de Datos",
                            "Actualizar|Iniciando Aplicacion|transferencias|Espere por favor",
                            "Actualizar|Grabando|fila 2 de 8|", "Cerrar", "Cerrar"}));
  }
  maker::InstalarFabricaVistaEspera(nullptr);
  EXPECT_EQ(log, (QStringList{"show Conectando Base de Datos",
                              "update Iniciando Aplicacion|transferencias|Espere por favor -",
                              "update Grabando|fila 2 de 8| 2/8", "close"}));
}

namespace {

// Four text boxes in a control array, each with a data field, a tab index equal to its index and
// the text "v0" to "v3"; Label1 is an extra control outside the array.
struct EntryForm : ui::Form {
  ui::ControlArray<ui::TextBox> TxtFields{this, "TxtFields"};
  ui::Label* Label1;
  EntryForm() : ui::Form("frmPrueba") {
    const char* fields[] = {"Letra", "Sucursal", "Numero", "Cantidad"};
    Label1 = &Add<ui::Label>("Label1");
    for (int i = 0; i < 4; ++i) {
      ui::TextBox& t = TxtFields.Add(i);
      t.SetDataField(fields[i]);
      t.SetTabIndex(i);
      t.SetText(QStringLiteral("v%1").arg(i));
    }
  }
};

}  // namespace

// A count that moves thousands of times a second repaints a few times a second, and its end;
// a new text repaints at once.
TEST(VentanaEspera, ACountRepaintsAFewTimesASecondANewTextAtOnce) {
  QStringList log;
  maker::InstalarFabricaVistaEspera([&] { return std::make_unique<RecordingView>(&log); });
  {
    maker::VentanaEspera v;
    v.Mostrar("Grabando", 0);
    // The count line changes on all 20001 steps, yet the view is expected to see fewer than 200
    // updates.
    for (int i = 0; i <= 20000; ++i)
      v.Actualizar(0, "Grabando la Transferencia", QString::number(i) + " de 20000");
    v.Actualizar(0, "Listo");
    EXPECT_EQ(v.Estado().lineas[0], "Listo");
    v.Cerrar();
  }
  maker::InstalarFabricaVistaEspera(nullptr);
  ASSERT_GE(log.size(), 4);
  EXPECT_LT(log.size(), 200);
  // log[0] is the show; the first count is passed on at once.
  EXPECT_EQ(log[1], "update Grabando la Transferencia|0 de 20000| 0/20000");
  EXPECT_TRUE(log.contains("update Grabando la Transferencia|20000 de 20000| 20000/20000"));
  // The last entry is the close, so the one before it is "Listo", passed on at once because the
  // first line is new.
  EXPECT_EQ(log[log.size() - 2], "update Listo|| -");
}

// A loop that names its item beside its count (the article list) repaints a few times a second
// too, not once per item.
TEST(VentanaEspera, ACountWhoseItemChangesAtEveryStepRepaintsAFewTimesASecond) {
  QStringList log;
  maker::InstalarFabricaVistaEspera([&] { return std::make_unique<RecordingView>(&log); });
  {
    maker::VentanaEspera v;
    v.Mostrar("Obteniendo Articulos....", 0);
    // All three lines change on every step, and the repaints are still limited.
    for (int i = 1; i <= 20000; ++i)
      v.Actualizar(0, QString::number(100000 + i), "Articulo " + QString::number(i),
                   QString::number(i) + " de 20000");
    v.Cerrar();
  }
  maker::InstalarFabricaVistaEspera(nullptr);
  ASSERT_GE(log.size(), 4);
  EXPECT_LT(log.size(), 200);
  EXPECT_EQ(log[1], "update 100001|Articulo 1|1 de 20000 1/20000");
  // The final step reaches the view even though it comes within the limiting interval.
  EXPECT_EQ(log[log.size() - 2], "update 120000|Articulo 20000|20000 de 20000 20000/20000");
}

namespace {

// The threshold of EsperaLarga for one test.
struct Umbral {
  // The default member initializer runs before the constructor body, so antes saves the threshold
  // in force before this test sets its own, and the destructor puts it back.
  qint64 antes = maker::EsperaLarga::UmbralMs();
  explicit Umbral(qint64 ms) { maker::EsperaLarga::FijarUmbralMs(ms); }
  ~Umbral() { maker::EsperaLarga::FijarUmbralMs(antes); }
};

}  // namespace

// A load of known length shows nothing while it is short; once it is long its steps open the
// window with the count, and the window goes with the load. A window a caller opened is left as
// it is.
TEST(VentanaEspera, ALongLoadShowsItsCountAndAShortOneNothing) {
  std::vector<QString> llamadas;
  maker::gVentanaEspera().Registrar(&llamadas);
  // Runs a load of filas steps through an EsperaLarga and returns whether it ended up showing the
  // window.
  auto cargar = [](int filas) {
    maker::EsperaLarga espera("Obteniendo Detalle....");
    for (int i = 1; i <= filas; ++i) espera.Avance(i, filas, "Cargando", "0001-00000042-X");
    return espera.Mostrada();
  };
  {
    // With a threshold of an hour the 5000 steps end before the load counts as long, so nothing is
    // shown or recorded.
    Umbral u(3600 * 1000);
    EXPECT_FALSE(cargar(5000));
    EXPECT_TRUE(llamadas.empty());
  }
  {
    // With a threshold of 0 the first step already counts as long: the window opens with the
    // title, gets the count lines, and is closed once cargar returns.
    Umbral u(0);
    EXPECT_TRUE(cargar(5000));
    ASSERT_GE(llamadas.size(), 4u);
    EXPECT_EQ(llamadas[0], "Mostrar|Obteniendo Detalle....");
    // The third line is built as "i de filas" from Avance's arguments.
    EXPECT_EQ(llamadas[1], "Actualizar|Cargando|0001-00000042-X|1 de 5000");
    EXPECT_EQ(llamadas[llamadas.size() - 2], "Actualizar|Cargando|0001-00000042-X|5000 de 5000");
    EXPECT_EQ(llamadas.back(), "Cerrar");
    EXPECT_LT(llamadas.size(), 5000u);  // the lines go to the window a few times a second
    EXPECT_FALSE(maker::gVentanaEspera().Abierta());

    llamadas.clear();
    // With a window the caller opened, the load neither updates nor closes it, so only the
    // caller's Mostrar is recorded and Mostrada stays false.
    maker::gVentanaEspera().Mostrar("Grabando", 0);
    EXPECT_FALSE(cargar(10));
    EXPECT_TRUE(maker::gVentanaEspera().Abierta());
    EXPECT_EQ(llamadas, (std::vector<QString>{"Mostrar|Grabando"}));
    maker::gVentanaEspera().Cerrar();
  }
  // Unregisters so the shared window keeps no pointer to this local vector.
  maker::gVentanaEspera().Registrar(nullptr);
}

TEST(Controles, IndiceCampoFindsTheBoxIgnoringCaseAndRefusesUnknownNames) {
  EntryForm f;
  maker::Controles c;
  // The field name matches a box's data field ignoring case; the index returned is the box's index
  // in the array.
  EXPECT_EQ(c.IndiceCampo("letra", f.TxtFields), 0);
  EXPECT_EQ(c.IndiceCampo("NUMERO", f.TxtFields), 2);
  EXPECT_EQ(c.IndiceCampo("Cantidad", f.TxtFields, rt::Variant(1)), 3);
  try {
    c.IndiceCampo("IdPosicion", f.TxtFields);
    FAIL() << "an unknown field must raise";
  } catch (const rt::Error& e) {
    // An unknown field raises kErrSubscript with the name in its description.
    EXPECT_EQ(e.Number(), rt::kErrSubscript);
    EXPECT_TRUE(e.Description().contains("IdPosicion"));
  }
}

TEST(Controles, LimpiarCamposEmptiesEveryBoxRaisingChange) {
  EntryForm f;
  int changes = 0;
  for (ui::TextBox* t : f.TxtFields.Elements()) t->OnChange = [&] { ++changes; };
  maker::Controles().LimpiarCampos(f.TxtFields, "Stk_Quarnel_Sin_Asignar", "Provider=SQLOLEDB");
  for (ui::TextBox* t : f.TxtFields.Elements()) EXPECT_EQ(t->Text(), "");
  // Each of the four boxes raises its change event once as it is emptied.
  EXPECT_EQ(changes, 4);
}

TEST(Controles, AcceptKeysAndFocusMoves) {
  maker::Controles c;
  // Only these four keys count as accept keys.
  for (int k : {13, 27, 38, 40}) EXPECT_TRUE(c.EsTeclaAceptar(k)) << k;
  for (int k : {9, 32, 37, 39, 113, 0}) EXPECT_FALSE(c.EsTeclaAceptar(k)) << k;

  tf_test::HostPrueba host;
  ui::ScopedHost scope(host);
  EntryForm f;
  f.Show();
  f.TxtFields(1).SetFocus();
  // An accept key moves focus to the next box in tab order, from index 1 to 2.
  c.SiguienteControl(13, f.TxtFields(1));
  EXPECT_TRUE(f.TxtFields(2).HasFocus());
  // Given the form, the move starts from the form's active control.
  c.SiguienteControl(40, f);  // from the form's active control
  EXPECT_TRUE(f.TxtFields(3).HasFocus());
  // Key 38 moves back to the previous box; key 27 leaves focus where it is.
  c.SiguienteControl(38, f.TxtFields(3));
  EXPECT_TRUE(f.TxtFields(2).HasFocus());
  c.SiguienteControl(27, f.TxtFields(2));
  EXPECT_TRUE(f.TxtFields(2).HasFocus());
  // A disabled box is passed over; the end of the tab order wraps to the first box.
  f.TxtFields(3).SetEnabled(false);
  c.SiguienteControl(13, f.TxtFields(2));
  EXPECT_TRUE(f.TxtFields(0).HasFocus());
}

// FiltrarTecla changes key in place: 0 means the character is dropped, and the decimal separator
// typed is turned into the locale's.
TEST(Controles, FiltrarTeclaKeepsQuantitiesNumericAndPositive) {
  EntryForm f;
  ui::TextBox& qty = f.TxtFields(3);
  ui::TextBox& code = f.TxtFields(1);
  maker::Controles c;
  struct Case {
    const char* text;  // the box's text, the caret at its end
    int typed;
    int kept;
  } comma[] = {
      {"", '7', '7'},  {"", '-', 0},   {"", 'a', 0},     {"", ' ', 0},     {"", 8, 8},
      {"", 13, 13},    {"", 22, 22},   {"12", ',', ','}, {"12", '.', ','}, {"1,5", ',', 0},
      {"1,5", '.', 0}, {"12", '+', 0}, {"12", 'e', 0},
  };
  // Under a comma locale both '.' and ',' become ',', but only while the text holds no separator
  // yet; signs, letters and the blank are dropped, and codes 8, 13 and 22 pass.
  rt::ScopedLocale l(rt::Locale::Comma());
  for (const auto& k : comma) {
    qty.SetText(k.text);
    qty.SetSelStart(qty.Text().size());
    int key = k.typed;
    c.FiltrarTecla(qty, key);
    EXPECT_EQ(key, k.kept) << k.text << " + " << k.typed;
  }
  // Typing over a selection that holds the separator may put it back.
  qty.SetText("1,5");
  qty.SetSelStart(1);
  // The selection covers the comma at index 1, so the typed character replaces it and a separator
  // is allowed again.
  qty.SetSelLength(1);
  int key = '.';
  c.FiltrarTecla(qty, key);
  EXPECT_EQ(key, ',');
  // Boxes that are not quantities take every character.
  for (int typed : {'-', 'a', '.', '%'}) {
    int k = typed;
    // TxtFields(1) is not a quantity box, so every key passes unchanged.
    c.FiltrarTecla(code, k);
    EXPECT_EQ(k, typed);
  }
  {
    rt::ScopedLocale p(rt::Locale::Point());
    qty.SetText("3");
    qty.SetSelStart(1);
    int k = ',';
    c.FiltrarTecla(qty, k);
    // Under a point locale a typed comma becomes '.'.
    EXPECT_EQ(k, '.');
  }
}

// ShowOpen asks the installed presenter: a non-empty answer sets FileName and clears Cancelado, an
// empty one sets Cancelado and keeps the previous FileName, and with no presenter the dialog
// counts as cancelled.
TEST(DialogoArchivo, ScriptedChoiceOrCancel) {
  maker::DialogoArchivo d;
  d.Title = "Buscar Base de Datos";
  d.Filter = "Base de Datos de Microsoft Access |*.MDB";
  QStringList asked;
  QString answer = "/datos/x.mdb";
  // The presenter gets the dialog itself, so it can read Title and Filter.
  maker::InstalarPresentadorDialogoArchivo([&](const maker::DialogoArchivo& dd) {
    asked << dd.Title + "|" + dd.Filter;
    return answer;
  });
  d.ShowOpen();
  EXPECT_FALSE(d.Cancelado);
  EXPECT_EQ(d.FileName, "/datos/x.mdb");
  answer.clear();
  d.ShowOpen();
  EXPECT_TRUE(d.Cancelado);
  EXPECT_EQ(d.FileName, "/datos/x.mdb");
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0], "Buscar Base de Datos|Base de Datos de Microsoft Access |*.MDB");
  maker::InstalarPresentadorDialogoArchivo(nullptr);
  d.ShowOpen();  // no dialog on this system: cancelled
  EXPECT_TRUE(d.Cancelado);
}
