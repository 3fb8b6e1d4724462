// The demo databases: what the start-up and the transfer window read from them, the small demo's
// inner consistency (the large one's: grande/), BASES.TXT, and the refusal to overwrite.

#include "demo/demo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>

#include "db/fixture.h"
#include "demo_contenido.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/ado/recordset.h"
#include "platform/maker/funciones.h"
#include "testutil.h"

namespace {

using dbschema::DemoSize;
using demo_prueba::Built;
using demo_prueba::Demo;
using demo_prueba::DemoContent;

// A value of the session parameter string: the text after the first occurrence of the key up to
// the next ";", without "=" and blanks around it.
QString Parameter(const QString& text, const QString& key) {
  // The search ignores case and takes the first hit, so a key that begins another key (as
  // "@Usuario" begins "@UsuarioLogeado") matches whichever comes first in the text. For
  // "@Server=SRV; @DbName=EMP;" and "@DbName", the mid call takes "=EMP", and the remove and trim
  // calls leave "EMP".
  const int p = text.indexOf(key, 0, Qt::CaseInsensitive);
  // A key that is not in the text gives an empty string rather than an error.
  if (p < 0) return {};
  // With no ";" after the key, e is -1 and the length passed to mid is negative, so mid returns
  // everything to the end of the text.
  const int e = text.indexOf(u';', p);
  // The remove call drops every "=" in the value, not only the leading one.
  return text.mid(p + key.size(), e - p - key.size()).remove(u'=').trimmed();
}

// Each test runs on the built small demo, with the connections pointed at the demo's folder.
class DemoSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test stops here if the demo could not be built, and reports the builder's own message.
    Built& b = Demo(DemoSize::Small);
    ASSERT_TRUE(b.ok) << b.error;
    // Connections look for their database files under this root, so Open below reaches the demo's
    // databases.
    ado::SetDataRoot(b.home.path());
  }
  // The root is reset so that later tests in the program do not inherit the demo's folder.
  void TearDown() override { ado::SetDataRoot({}); }

  // Opened as the start-up does: the database value is also the login and the password.
  static std::shared_ptr<ado::Connection> Open(const QString& server, const QString& db) {
    // The server and database come straight from the parameter string, and the database name is
    // used as the login and as the password too.
    auto c = std::make_shared<ado::Connection>();
    c->Open("PROVIDER=SQLOLEDB;Server=" + server + ";Database =" + db + ";UId=" + db +
            ";Pwd=" + db + ";");
    return c;
  }
  // Gives the named field of the first row as text, or "<no row>" when the query returns nothing.
  // The tests can then tell a missing row apart from a row whose value is empty.
  static QString First(ado::Connection& c, const QString& sql, const QString& field) {
    auto rs = c.Execute(sql);
    if (rs->EOF_()) return QStringLiteral("<no row>");
    return rs->Fields(field).Value().ToString();
  }
  // The key is spliced into the SQL text, so callers pass only fixed keys without quotes.
  static QString Setting(ado::Connection& c, const QString& key) {
    return First(
        c, "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = '" + key + "'",
        "VALOR");
  }
};

TEST_F(DemoSession, TheParameterStringOpensBothDatabasesAndTheSettingsAreThere) {
  const QString params = dbschema::DemoParameterString();
  const QString server = Parameter(params, "@Server");
  const QString database = Parameter(params, "@DbName");
  auto main = Open(server, database);
  // The statistics database has the fixed name the start-up connects to on the same server.
  auto stats = Open(server, "VE_ZIZODIRIZUZO");
  // A missing row reads as "<no row>", and toInt of that is 0, so a missing row fails this check
  // just as a zero or negative value does.
  EXPECT_GT(First(*stats,
                  "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE "
                  "CLAVE = 'TimeOut'",
                  "VALOR")
                .toInt(),
            0);

  // The values are compared as the text that ToString gives. The empty TIT_LAYOUT_NIVEL_4 means
  // the row must exist with a blank value, which is not the same as "<no row>".
  const std::map<QString, QString> expected = {{"LAYOUT_NIVEL1", "1"},
                                               {"LAYOUT_NIVEL2", "2"},
                                               {"LAYOUT_NIVEL3", "1"},
                                               {"LAYOUT_NIVEL4", "0"},
                                               {"TIT_LAYOUT_NIVEL_1", "CALLE"},
                                               {"TIT_LAYOUT_NIVEL_2", "POSICION"},
                                               {"TIT_LAYOUT_NIVEL_3", "NIVEL"},
                                               {"TIT_LAYOUT_NIVEL_4", ""},
                                               {"FLIA_NIVEL1", "2"},
                                               {"FLIA_NIVEL2", "2"},
                                               {"UNIDADDEMEDIDA_KG", "KG"},
                                               {"MOTIVOSTOCKDEFAULT", "1"},
                                               {"CONDICIONIVA_UN_1", "1"},
                                               {"CFondo", "16776960"}};
  // The key is streamed with the failure so that a wrong setting can be named.
  for (const auto& [key, value] : expected) EXPECT_EQ(Setting(*main, key), value) << key;
  // Report settings and the company data: present and not blank.
  for (const QString key : {"NOMBRE", "CALLE", "NUMERO", "PISO", "LOCALIDAD", "cuit",
                            "CONDIVAEMPRESA", "Top_Default", "INICIO_ACTIVIDADES_UN_1"}) {
    // These settings only have to exist and not be blank, because their contents depend on the
    // demo data.
    const QString v = Setting(*main, key);
    // The row must exist.
    EXPECT_NE(v, "<no row>") << key;
    // The value must not be only blanks.
    EXPECT_FALSE(v.trimmed().isEmpty()) << key;
  }

  // The default reason exists; the operator's business unit exists and has a warehouse.
  EXPECT_NE(First(*main,
                  "SELECT TOP 1  * FROM V_TA_MotivoStock with(nolock)  WHERE "
                  "LTRIM(RTRIM(IdMotivoStock)) ='" +
                      Setting(*main, "MOTIVOSTOCKDEFAULT").trimmed() + "'",
                  "Descripcion"),
            "<no row>");
  // Business unit code "1" must have a row; the field read is only there to get a value that is
  // not "<no row>".
  EXPECT_NE(First(*main,
                  "SELECT TOP 1  * FROM v_ta_unidadNegocio with(nolock)  WHERE "
                  "LTRIM(RTRIM(codigo)) ='1'",
                  "Cuit"),
            "<no row>");
  // The logged user's row joins to a warehouse of its business unit. The demo must store that
  // warehouse id in the form FormatearCodigo gives for "1" with width 4.
  EXPECT_EQ(First(*main,
                  "Select top 1 v_ta_deposito.iddeposito, v_ta_deposito.DESCRIPCION from "
                  "v_ta_deposito inner join ta_usuarios on v_ta_deposito.unidadnegocio "
                  "=ta_usuarios.unegocio where ta_usuarios.nombre='" +
                      Parameter(params, "@UsuarioLogeado") + "'",
                  "iddeposito"),
            maker::Funciones().FormatearCodigo("1", 4));
}

// The user check filters on both SISTEMA values and compares the password after deciphering it.
TEST_F(DemoSession, DemoUsersPassTheUserCheck) {
  const QString params = dbschema::DemoParameterString();
  auto main = Open(Parameter(params, "@Server"), Parameter(params, "@DbName"));
  struct Case {
    QString user, password, admin;
  };
  // The parameter string's own user, the demo operator and the demo administrator. Only the
  // administrator has the flag "1".
  const Case cases[] = {
      {Parameter(params, "@UsuarioLogeado"), Parameter(params, "@Password"), "0"},
      {dbschema::kDemoOperator, dbschema::kDemoOperatorPassword, "0"},
      {dbschema::kDemoAdministrator, dbschema::kDemoAdministratorPassword, "1"},
  };
  const maker::Funciones fn;
  for (const Case& c : cases) {
    // This is the same filter the user check applies, so a user stored under another SISTEMA would
    // fail here.
    auto rs = main->Execute("SELECT * FROM TA_USUARIOS WHERE NOMBRE = '" + c.user +
                            "' AND (SISTEMA = 'qz417mr' OR SISTEMA = 'ZEKO')");
    // Stops the case before Fields reads a row that does not exist.
    ASSERT_FALSE(rs->EOF_()) << c.user;
    const QString stored = rs->Fields("Password").Value().ToString();
    // The two checks together require a ciphered password that deciphers back to the clear one.
    EXPECT_NE(stored, c.password) << "stored in clear: " << c.user;
    EXPECT_EQ(fn.Descifrar(stored), c.password) << c.user;
    // The flag is compared as text, so it must read exactly "0" or "1".
    EXPECT_EQ(rs->Fields("Administrador").Value().ToString(), c.admin) << c.user;
  }
}

// Runs the shared DemoContent checks on the small demo only; the large one is instantiated in the
// grande program. The name generator gives the parameter the readable suffix "Small".
INSTANTIATE_TEST_SUITE_P(Sizes, DemoContent, ::testing::Values(DemoSize::Small),
                         [](const auto&) { return "Small"; });

// BASES.TXT gets the entry as the registration writes it, next to what it already holds.
TEST(DemoBases, EntryIsWrittenByteForByte) {
  // The expected fields are display name, database, login, ciphered password and server. The
  // password is ciphered with Cifrar and taken as Latin-1 bytes.
  const QByteArray entry = "QUARNEL_DEMO / LOCAL,QUARNEL_DEMO,QUARNEL_DEMO," +
                           maker::Funciones().Cifrar("QUARNEL_DEMO").toLatin1() + ",local";
  // The helper that gives the entry must agree with the registration byte for byte.
  EXPECT_EQ(dbschema::DemoBasesEntry().toLatin1(), entry);
  struct Case {
    const char* name;
    bool present;
    QByteArray before, after;
  };
  // Stands for an entry from another registration that must survive untouched.
  const QByteArray other = "OTRA / SRV,OTRA,OTRA,0011,srv:1433";
  // A line that lacks its end gets only "\r" before the new entry, and nothing more. A quoted
  // first field equal to the demo's name counts as already registered, so the file is left byte
  // for byte as it was.
  const Case cases[] = {
      {"missing file", false, {}, entry + "\r\n"},
      {"empty file", true, "", entry + "\r\n"},
      {"after a full line", true, other + "\r\n", other + "\r\n" + entry + "\r\n"},
      {"after a line without its end", true, other, other + "\r" + entry + "\r\n"},
      {"already registered", true, other + "\r\n\"QUARNEL_DEMO / LOCAL\",x,x,x,x\r\n",
       other + "\r\n\"QUARNEL_DEMO / LOCAL\",x,x,x,x\r\n"},
  };
  // Each case gets a fresh home, so one case's BASES.TXT never leaks into the next.
  for (const Case& c : cases) {
    testutil::TempHome home;
    // In the "missing file" case nothing is written, so the file is absent and not empty.
    if (c.present) testutil::writeBytes(home.file("BASES.TXT"), c.before);
    QString error;
    // This overload takes the size alone and no report.
    ASSERT_TRUE(dbschema::CreateDemo(home.path(), DemoSize::Small, &error)) << c.name << error;
    EXPECT_EQ(testutil::readBytes(home.file("BASES.TXT")), c.after) << c.name;
  }
}

TEST(DemoBuild, ExistingDemoIsKeptUnlessForced) {
  testutil::TempHome home;
  dbschema::DemoReport first;
  QString error;
  // The options are the size and whether to force. The first build is not forced and has nothing
  // to replace.
  ASSERT_TRUE(dbschema::CreateDemo(home.path(), {DemoSize::Small, false}, &first, &error)) << error;
  // Both databases sit under the "local" server folder of the program folder.
  EXPECT_EQ(first.mainPath, dbschema::DatabasePath(home.path(), "local", "QUARNEL_DEMO"));
  EXPECT_EQ(first.statisticsPath, dbschema::DatabasePath(home.path(), "local", "VE_ZIZODIRIZUZO"));
  // The bytes of all three files are saved, so that the refusal and the forced rebuild can both be
  // checked against them.
  const QStringList files = {first.mainPath, first.statisticsPath, first.basesPath};
  std::vector<QByteArray> before;
  for (const QString& f : files) before.push_back(testutil::readBytes(f));

  // Refused: the message says how to replace it, and nothing changes.
  EXPECT_FALSE(dbschema::CreateDemo(home.path(), {DemoSize::Large, false}, nullptr, &error));
  // The refusal must say how to replace the demo.
  EXPECT_TRUE(error.contains("--force")) << error;
  // A refused build leaves all three files byte for byte as they were.
  for (int i = 0; i < int(files.size()); ++i)
    EXPECT_EQ(testutil::readBytes(files[i]), before[size_t(i)]) << files[i];

  // Forced: the same demo again (the data are fixed), BASES.TXT keeps its single entry.
  dbschema::DemoReport second;
  // Forced over the same size, so the rebuild must give the same bytes.
  ASSERT_TRUE(dbschema::CreateDemo(home.path(), {DemoSize::Small, true}, &second, &error)) << error;
  // The entry was already there, so the report says BASES.TXT was not changed.
  EXPECT_FALSE(second.basesChanged);
  // A byte-identical rebuild shows that the build gives the same output each time.
  for (int i = 0; i < int(files.size()); ++i)
    EXPECT_EQ(testutil::readBytes(files[i]), before[size_t(i)]) << files[i];
  // Only the two databases are left in their folder: no temporary or backup files.
  EXPECT_EQ(QDir(QFileInfo(first.mainPath).path()).entryList(QDir::Files).size(), 2);

  // A database the provider would find under another case counts as an existing demo.
  testutil::TempHome other;
  // This folder and file differ from "local/QUARNEL_DEMO" in case only.
  QDir().mkpath(other.file("datos/LOCAL"));
  testutil::writeBytes(other.file("datos/LOCAL/quarnel_demo.db"), "x");
  // The build refuses because of the file that differs only in case.
  EXPECT_FALSE(dbschema::CreateDemo(other.path(), DemoSize::Small, &error));
  // The refusal does not touch that file.
  EXPECT_EQ(testutil::readBytes(other.file("datos/LOCAL/quarnel_demo.db")), "x");
  // The refusal writes no BASES.TXT either.
  EXPECT_FALSE(QFileInfo::exists(other.file("BASES.TXT")));
}

// The program folder the demo makes, its databases and BASES.TXT are the owner's only.
TEST(DemoBuild, FoldersAndFilesAreTheOwnersOnly) {
  // The demo is built into "quarnel", a folder that does not exist yet, so the build creates it.
  testutil::TempHome home;
  const QString programa = home.file("quarnel");
  dbschema::DemoReport r;
  QString error;
  ASSERT_TRUE(dbschema::CreateDemo(programa, {DemoSize::Small, false}, &r, &error)) << error;
  // Returns the permission bits, or -1 when stat fails, so a missing path never matches the
  // expected mode.
  const auto modo = [](const QString& ruta) {
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  };
  // The new program folder, its "datos" folder and the server folder all check out as 0700.
  for (const QString& carpeta : {programa, programa + "/datos", QFileInfo(r.mainPath).path()})
    EXPECT_EQ(modo(carpeta), 0700) << carpeta;
  // Both databases and BASES.TXT must be 0600.
  for (const QString& archivo : {r.mainPath, r.statisticsPath, r.basesPath})
    EXPECT_EQ(modo(archivo), 0600) << archivo;
}

// The build reaches its files through connections under its own program folder; the program
// folder the caller's connections use is the same afterwards.
TEST(DemoBuild, TheCallersConnectionsKeepTheirProgramFolder) {
  // Two separate homes: the caller's data root and the demo's target.
  testutil::TempHome mine, demo;
  ado::SetDataRoot(mine.path());
  QString error;
  // The build sets up its own connections under the demo folder.
  EXPECT_TRUE(dbschema::CreateDemo(demo.path(), DemoSize::Small, &error)) << error;
  // The root the caller set before the build must be the same after it.
  EXPECT_EQ(ado::DataRoot(), mine.path());
  // No fixture resets the root here, so the test does it itself.
  ado::SetDataRoot({});
}

// The program folder given is an existing plain file, so no folder can be made there.
TEST(DemoBuild, UnusableFolderFailsWithAMessage) {
  testutil::TempHome home;
  testutil::writeBytes(home.file("plain-file"), "x");
  QString error;
  // A path that is a plain file is refused and the build reports why.
  EXPECT_FALSE(dbschema::CreateDemo(home.file("plain-file"), DemoSize::Small, &error));
  EXPECT_FALSE(error.isEmpty());
  // An empty path is refused as well.
  EXPECT_FALSE(dbschema::CreateDemo("", DemoSize::Small, &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
