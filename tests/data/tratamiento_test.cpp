// The data layer's error dialog and its KVERR.LOG line.

#include <QDir>

#include "apoyo.h"
#include "platform/runtime/clock.h"

namespace {

class Tratamiento : public EntornoDatos {
 protected:
  // Fixes the clock so the log line's time stamp is known; the line writes it in month-day-year
  // order.
  rt::ScopedClock clock{QDateTime(QDate(2025, 5, 13), QTime(14, 3, 22), Qt::UTC)};

  // Builds the error object from number, description and source, in that order.
  static rt::ErrObject Error(long n, const QString& d, const QString& source) {
    return {n, d, source};
  }
  // The log's bytes, one character per byte, so that a difference reads plainly.
  QString Log() const { return QString::fromLatin1(testutil::readBytes(home.file("KVERR.LOG"))); }
};

TEST_F(Tratamiento, ShowsTheErrorAndLogsOneLineByteForByte) {
  DB_Dll db;
  host.QueueAnswer(4);
  // std::nullopt leaves the box style to the routine, and the routine name goes into both the
  // title and the log line.
  const int answer = db.TratamientoErrores(
      Error(-2147217865, "  Invalid object name 'X'.  ", "Microsoft OLE DB Provider"), std::nullopt,
      QStringLiteral("AbrirRecordset"));
  EXPECT_EQ(answer, 4);

  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  const auto box = host.MsgBoxes()[0];
  // The description is trimmed and follows the number, which is in parentheses.
  EXPECT_EQ(box.prompt, "Ha ocurrido el Siguiente Error (-2147217865) Invalid object name 'X'.");
  EXPECT_EQ(box.style, 18);
  // Title: the source, then a dash and the routine, then a fixed suffix.
  EXPECT_EQ(box.title, "Microsoft OLE DB Provider - AbrirRecordset Aviso al operador!!! - 5 ");

  // Answer 4 is written as Reintentar, and the line ends with CR LF.
  EXPECT_EQ(Log(),
            QString::fromLatin1("05-13-2025 14:03:22 Rutina: - AbrirRecordset Mensaje Ha ocurrido "
                                "el Siguiente Error (-2147217865) Invalid object name 'X'. "
                                "Respondi\xF3 : Reintentar\r\n"));
}

TEST_F(Tratamiento, WithoutRoutineAndWithOtherButtonsTheLineAndTitleFollow) {
  DB_Dll db;
  host.QueueAnswers({1, 5});
  // A style of 0 is passed on to the box; the second call, with no style and no routine, gets a
  // title without the dash.
  EXPECT_EQ(db.TratamientoErrores(Error(3021, "BOF", "ADODB.Recordset"), 0), 1);
  EXPECT_EQ(db.TratamientoErrores(Error(3021, "BOF", "ADODB.Recordset")), 5);
  EXPECT_EQ(host.MsgBoxes()[0].style, 0);
  EXPECT_EQ(host.MsgBoxes()[1].title, "ADODB.Recordset Aviso al operador!!! - 5 ");
  // Lines are appended. Answer 1 writes no word and 5 writes Ignorar, and without a routine the
  // line keeps Rutina: with nothing after it.
  EXPECT_EQ(Log(), QString::fromLatin1(
                       "05-13-2025 14:03:22 Rutina:  Mensaje Ha ocurrido el Siguiente Error "
                       "(3021) BOF Respondi\xF3 : \r\n"
                       "05-13-2025 14:03:22 Rutina:  Mensaje Ha ocurrido el Siguiente Error "
                       "(3021) BOF Respondi\xF3 : Ignorar\r\n"));
}

TEST_F(Tratamiento, ErrorZeroShowsAndWritesNothing) {
  DB_Dll db;
  // Error number 0 returns 0 before any box or log line.
  EXPECT_EQ(db.TratamientoErrores(Error(0, "x", "y"), std::nullopt, QStringLiteral("R")), 0);
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_FALSE(QFile::exists(home.file("KVERR.LOG")));
}

TEST_F(Tratamiento, TheConfiguredLogIsUsedAndAnUnwritableOneCostsOnlyTheLine) {
  DB_Dll db;
  const QString propio = home.file("propio.log");
  // The setter stores the path in gLogErr, and the getter reads it back.
  db.ArchivoErrores(rt::Variant(propio));
  EXPECT_EQ(db.gLogErr, propio);
  EXPECT_EQ(db.ArchivoErrores().ToString(), propio);
  host.QueueAnswers({3, 4});
  EXPECT_EQ(db.TratamientoErrores(Error(5, "x", "s")), 3);
  // The configured file is written instead of KVERR.LOG.
  EXPECT_TRUE(QFile::exists(propio));
  EXPECT_FALSE(QFile::exists(home.file("KVERR.LOG")));

  // A path in a missing folder cannot be written; the answer still comes back and only the line is
  // lost.
  db.gLogErr = home.file("no/such/folder/KVERR.LOG");
  EXPECT_EQ(db.TratamientoErrores(Error(5, "x", "s")), 4);
}

}  // namespace
