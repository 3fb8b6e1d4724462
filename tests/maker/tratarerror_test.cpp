// The forms' error routine, the shared objects' lifetime and the case-blind replacement.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/ui/scripted_host.h"
#include "support/host_prueba.h"
#include "testutil.h"

namespace {

// Points the application's path at a temporary folder for as long as the object lives, so the
// KVERR.LOG error log is written there and read back by Lines().
struct LogHome {
  testutil::TempHome home;
  LogHome() { rt::App::SetPath(home.path()); }
  // Puts back an empty path so later tests do not go on using this test's folder.
  ~LogHome() { rt::App::SetPath({}); }
  QStringList Lines() const {
    QByteArray bytes = testutil::readBytes(home.file("KVERR.LOG"));
    QString text = QString::fromLatin1(bytes);  // the log is Windows-1252
    // The log's lines end in CRLF, so the last terminator leaves an empty final element, which the
    // next line drops: "a\r\nb\r\n" gives "a", "b".
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
  }
};

}  // namespace

TEST(TratarError, ShowsTheAbortRetryIgnoreBoxLogsAndReturnsTheAnswer) {
  LogHome home;
  tf_test::HostPrueba host;
  ui::ScopedHost scope(host);
  // The three answers are used in order by the three TratarError calls below, and each call
  // returns the code for its answer: Retry gives 4, Ignore 5, Abort 3.
  host.QueueAnswers({ui::Mb::Retry, ui::Mb::Ignore, ui::Mb::Abort});
  rt::ErrObject err;
  err.Number = 3021;
  // The blanks around the description are expected to be trimmed, as the prompt checked below
  // shows.
  err.Description = QStringLiteral("  No hay registro actual ");
  err.Source = QStringLiteral("transferencias");

  maker::Funciones f;
  // The third argument names the routine, which goes into the box's title after the source and a
  // dash, and into the log after "Rutina: -".
  EXPECT_EQ(f.TratarError(err, {}, QStringLiteral("Barkon1_click")), 4);
  // With no routine given, the title is only the source, and the log line has an empty routine
  // with no dash.
  EXPECT_EQ(f.TratarError(rt::Error(-2147467259, QStringLiteral("Sin conexión"), "ado")), 5);
  EXPECT_EQ(f.TratarError(err, {}, QStringLiteral("CAMPO_VALIDA")), 3);

  const auto boxes = host.MsgBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].prompt, "Ha ocurrido el Siguiente Error (3021) No hay registro actual");
  EXPECT_EQ(boxes[0].style, ui::Mb::AbortRetryIgnore | ui::Mb::Critical);
  EXPECT_EQ(boxes[0].title, "transferencias - Barkon1_click Aviso al operador!!!");
  EXPECT_EQ(boxes[1].prompt, "Ha ocurrido el Siguiente Error (-2147467259) Sin conexión");
  EXPECT_EQ(boxes[1].title, "ado Aviso al operador!!!");
  // Every host call was one the test expected.
  EXPECT_TRUE(host.Unexpected().empty());

  const QStringList lines = home.Lines();
  // The log gets one line per box shown, and each line ends with the Spanish word for the answer
  // given.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(
      " Rutina: - Barkon1_click Mensaje Ha ocurrido el Siguiente Error (3021) No hay registro "
      "actual Respondió : Reintentar")))
      << lines[0];
  EXPECT_TRUE(lines[1].contains(" Rutina:  Mensaje Ha ocurrido")) << lines[1];
  EXPECT_TRUE(lines[1].endsWith("Ignorar"));
  EXPECT_TRUE(lines[2].endsWith("Abortar"));
}

TEST(TratarError, NumberZeroShowsAndLogsNothing) {
  LogHome home;
  tf_test::HostPrueba host;
  ui::ScopedHost scope(host);
  // An error whose Number is zero returns 0 without calling the host and without creating the log
  // file.
  EXPECT_EQ(maker::Funciones().TratarError(rt::ErrObject{}, {}, QStringLiteral("x")), 0);
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_FALSE(QFile::exists(home.home.file("KVERR.LOG")));
}

TEST(TratarError, AnUnwritableLogCostsOnlyTheLine) {
  testutil::TempHome home;
  rt::App::SetPath(home.path());
  // With a folder at the log's name the line cannot be written, yet the box is still shown and the
  // answer returned.
  QDir(home.path()).mkdir(QStringLiteral("KVERR.LOG"));  // a folder where the file should be
  tf_test::HostPrueba host;
  ui::ScopedHost scope(host);
  host.QueueAnswer(ui::Mb::Retry);
  EXPECT_EQ(maker::gFunciones().TratarError(rt::Error(13, "Tipos no coinciden")), 4);
  EXPECT_EQ(host.MsgBoxes().size(), 1u);
  // Reset by hand because this test does not use LogHome.
  rt::App::SetPath({});
}

TEST(Globales, ReleasedObjectsAreMadeAfreshOnTheNextUse) {
  maker::gReporte().RutaReportes(QStringLiteral("/tmp/uno"));
  maker::gVentanaEspera().Mostrar(QStringLiteral("Conectando Base de Datos"));
  maker::VentanaEspera* before = &maker::gVentanaEspera();
  ASSERT_TRUE(before->Abierta());

  // After the release, the next gReporte and gVentanaEspera calls build new objects in their
  // default state: an empty report path and a closed window with no title.
  maker::LiberarGlobales();
  EXPECT_EQ(maker::gReporte().RutaReportes(), "");
  EXPECT_FALSE(maker::gVentanaEspera().Abierta());
  EXPECT_EQ(maker::gVentanaEspera().Estado().titulo, "");
  maker::LiberarGlobales();  // twice is harmless
  // The shared functions object still works after a double release; AgregarBarra turns "a" into
  // "a/".
  EXPECT_EQ(maker::gFunciones().AgregarBarra("a"), "a/");
}

TEST(Funciones, ReemplazarTextoIgnoresCaseReemplazarDoesNot) {
  maker::Funciones f;
  const QString stmt =
      QStringLiteral("select * from v_ma_articulos where x in (select 1 from V_MA_Articulos)");
  // ReemplazarTexto replaces both the lower-case and the mixed-case spellings, while Reemplazar
  // leaves stmt unchanged because neither spelling matches the upper-case search exactly.
  EXPECT_EQ(f.ReemplazarTexto(stmt, "V_MA_ARTICULOS", "VT_MA_ARTICULOS"),
            "select * from VT_MA_ARTICULOS where x in (select 1 from VT_MA_ARTICULOS)");
  EXPECT_EQ(f.Reemplazar(stmt, "V_MA_ARTICULOS", "VT_MA_ARTICULOS"), stmt);
  // The case folding covers accented letters: "ÑANDÚ" matches both "ñandú" and "Ñandú".
  EXPECT_EQ(f.ReemplazarTexto("ñandú Ñandú", "ÑANDÚ", "x"), "x x");
  // An empty search text leaves the text as it is.
  EXPECT_EQ(f.ReemplazarTexto("abc", "", "x"), "abc");
}
