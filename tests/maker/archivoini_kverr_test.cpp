/*
 * Checks the INI reader against a file written into a temporary application folder, and the
 * error-log helpers that build a line, turn an answer code into a word and append lines to a file.
 * The INI test sets the application path before reading, because the file is then asked for
 * without a folder, and clears the path at the end so later tests start without it.
 */
#include <gtest/gtest.h>

#include "platform/maker/archivoini.h"
#include "platform/maker/kverr.h"
#include "platform/runtime/app.h"
#include "testutil.h"

TEST(ArchivoIni, ReadsValuesIgnoringCaseAndFallsBackToTheDefault) {
  testutil::TempHome home;
  rt::App::SetPath(home.path());
  // Windows-1252 bytes, CR LF, a section name with "|" and "_", blanks around "=".
  testutil::writeBytes(home.file("QZ417MR.INI"),
                       "[PC1|JUAN_BaseDeDatos]\r\nServidor = srv:1433 \r\n"
                       "[gClaveMaquina]\r\nflattoolbars=0\r\nNombre=Pe\xf1"
                       "a=x\r\n");
  // Each case is one lookup and its expected text; the Nombre line shows only the first "=" splits
  // key from value, so "Peña=x" is the whole value.
  struct Case {
    const char* group;
    const char* key;
    const char* value;
  } cases[] = {
      {"pc1|juan_basededatos", "SERVIDOR", "srv:1433"},
      {"gClaveMaquina", "FlatToolbars", "0"},
      {"gClaveMaquina", "Nombre", "Peña=x"},
      {"gClaveMaquina", "Missing", "dflt"},
      {"NoSection", "Servidor", "dflt"},
  };
  maker::ArchivoIni ini;
  for (const auto& c : cases) {
    QString out;
    // The file is named in lower case and without a folder, though it was written in upper case
    // under the application path; only the missing key and the missing section give the default.
    ini.LeerIni("qz417mr.ini", c.group, c.key, "dflt", out);
    EXPECT_EQ(out, QString(c.value)) << c.group << "/" << c.key;
  }
  // Starts as "old" to show that a missing file overwrites it with the default instead of leaving
  // it.
  QString out = "old";
  ini.LeerIni(home.file("none.ini"), "a", "b", "1", out);
  EXPECT_EQ(out, "1");
  rt::App::SetPath({});
}

TEST(Kverr, LineLayoutAndAnswerWords) {
  QDateTime when(QDate(2025, 5, 13), QTime(14, 3, 22), Qt::UTC);
  // Answer 4 gives "Reintentar"; an empty routine leaves two blanks after "Rutina:".
  EXPECT_EQ(maker::LineaKverr(when, "", "Ha ocurrido el Siguiente Error (5) x ", 4),
            "05-13-2025 14:03:22 Rutina:  Mensaje Ha ocurrido el Siguiente Error (5) x "
            "Respondió : Reintentar");
  // Answer 1 has no word, so the line ends right after "Respondió : ".
  EXPECT_EQ(maker::LineaKverr(when, " - errAddField", "m", 1),
            "05-13-2025 14:03:22 Rutina: - errAddField Mensaje m Respondió : ");
  EXPECT_EQ(maker::PalabraRespuesta(6), "Sí");
  EXPECT_EQ(maker::PalabraRespuesta(3), "Abortar");

  testutil::TempHome home;
  QString log = home.file("KVERR.LOG");
  EXPECT_TRUE(maker::AgregarLineaKverr(log, "uno Sí"));
  EXPECT_TRUE(maker::AgregarLineaKverr(log, "dos"));
  // Each appended line ends in CR LF, and the accented letter of "Sí" is stored as one byte rather
  // than in UTF-8.
  EXPECT_EQ(testutil::readBytes(log), QByteArray("uno S\xed\r\ndos\r\n"));
  // A folder that does not exist is not created; the append reports false.
  EXPECT_FALSE(maker::AgregarLineaKverr(home.file("no/such/folder/KVERR.LOG"), "x"));
}
