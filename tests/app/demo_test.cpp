// The demo databases: what the start-up and the transfer window read from them, their inner
// consistency at both sizes, BASES.TXT, and the refusal to overwrite.

#include "demo/demo.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>

#include "db/fixture.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/ado/recordset.h"
#include "platform/ado/translator.h"
#include "platform/maker/funciones.h"
#include "testutil.h"

namespace {

using dbschema::DemoSize;

// A demo built once per size for the tests that only read it.
struct Built {
  testutil::TempHome home;
  dbschema::DemoReport report;
  QString error;
  bool ok = false;
};

Built& Demo(DemoSize size) {
  static std::map<DemoSize, std::unique_ptr<Built>> built;
  auto& b = built[size];
  if (!b) {
    b = std::make_unique<Built>();
    b->ok = dbschema::CreateDemo(b->home.path(), {size, false}, &b->report, &b->error);
  }
  return *b;
}

// A value of the session parameter string: the text after the first occurrence of the key up to
// the next ";", without "=" and blanks around it.
QString Parameter(const QString& text, const QString& key) {
  const int p = text.indexOf(key, 0, Qt::CaseInsensitive);
  if (p < 0) return {};
  const int e = text.indexOf(u';', p);
  return text.mid(p + key.size(), e - p - key.size()).remove(u'=').trimmed();
}

class DemoSession : public ::testing::Test {
 protected:
  void SetUp() override {
    Built& b = Demo(DemoSize::Small);
    ASSERT_TRUE(b.ok) << b.error;
    ado::SetDataRoot(b.home.path());
  }
  void TearDown() override { ado::SetDataRoot({}); }

  // Opened as the start-up does: the database value is also the login and the password.
  static std::shared_ptr<ado::Connection> Open(const QString& server, const QString& db) {
    auto c = std::make_shared<ado::Connection>();
    c->Open("PROVIDER=SQLOLEDB;Server=" + server + ";Database =" + db + ";UId=" + db +
            ";Pwd=" + db + ";");
    return c;
  }
  static QString First(ado::Connection& c, const QString& sql, const QString& field) {
    auto rs = c.Execute(sql);
    if (rs->EOF_()) return QStringLiteral("<no row>");
    return rs->Fields(field).Value().ToString();
  }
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
  EXPECT_GT(First(*stats,
                  "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE "
                  "CLAVE = 'TimeOut'",
                  "VALOR")
                .toInt(),
            0);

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
  for (const auto& [key, value] : expected) EXPECT_EQ(Setting(*main, key), value) << key;
  // Report settings and the company data: present and not blank.
  for (const QString key : {"NOMBRE", "CALLE", "NUMERO", "PISO", "LOCALIDAD", "cuit",
                            "CONDIVAEMPRESA", "Top_Default", "INICIO_ACTIVIDADES_UN_1"}) {
    const QString v = Setting(*main, key);
    EXPECT_NE(v, "<no row>") << key;
    EXPECT_FALSE(v.trimmed().isEmpty()) << key;
  }

  // The default reason exists; the operator's business unit exists and has a warehouse.
  EXPECT_NE(First(*main,
                  "SELECT TOP 1  * FROM V_TA_MotivoStock with(nolock)  WHERE "
                  "LTRIM(RTRIM(IdMotivoStock)) ='" +
                      Setting(*main, "MOTIVOSTOCKDEFAULT").trimmed() + "'",
                  "Descripcion"),
            "<no row>");
  EXPECT_NE(First(*main,
                  "SELECT TOP 1  * FROM v_ta_unidadNegocio with(nolock)  WHERE "
                  "LTRIM(RTRIM(codigo)) ='1'",
                  "Cuit"),
            "<no row>");
  EXPECT_EQ(First(*main,
                  "Select top 1 v_ta_deposito.iddeposito, v_ta_deposito.DESCRIPCION from "
                  "v_ta_deposito inner join ta_usuarios on v_ta_deposito.unidadnegocio "
                  "=ta_usuarios.unegocio where ta_usuarios.nombre='" +
                      Parameter(params, "@UsuarioLogeado") + "'",
                  "iddeposito"),
            maker::Funciones().FormatearCodigo("1", 4));
}

TEST_F(DemoSession, DemoUsersPassTheUserCheck) {
  const QString params = dbschema::DemoParameterString();
  auto main = Open(Parameter(params, "@Server"), Parameter(params, "@DbName"));
  struct Case {
    QString user, password, admin;
  };
  const Case cases[] = {
      {Parameter(params, "@UsuarioLogeado"), Parameter(params, "@Password"), "0"},
      {dbschema::kDemoOperator, dbschema::kDemoOperatorPassword, "0"},
      {dbschema::kDemoAdministrator, dbschema::kDemoAdministratorPassword, "1"},
  };
  const maker::Funciones fn;
  for (const Case& c : cases) {
    auto rs = main->Execute("SELECT * FROM TA_USUARIOS WHERE NOMBRE = '" + c.user +
                            "' AND (SISTEMA = 'qz417mr' OR SISTEMA = 'ZEKO')");
    ASSERT_FALSE(rs->EOF_()) << c.user;
    const QString stored = rs->Fields("Password").Value().ToString();
    EXPECT_NE(stored, c.password) << "stored in clear: " << c.user;
    EXPECT_EQ(fn.Descifrar(stored), c.password) << c.user;
    EXPECT_EQ(rs->Fields("Administrador").Value().ToString(), c.admin) << c.user;
  }
}

// Inner consistency, checked on the files themselves at both sizes: each query counts rows that
// break a rule the program relies on.
class DemoContent : public ::testing::TestWithParam<DemoSize> {};

TEST_P(DemoContent, RowsAreConsistent) {
  Built& b = Demo(GetParam());
  ASSERT_TRUE(b.ok) << b.error;
  sqlite3* db = nullptr;
  ASSERT_EQ(
      sqlite3_open_v2(b.report.mainPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
      SQLITE_OK);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, &sqlite3_close);
  ado::RegisterSqlServerFunctions(db);
  auto scalar = [&](const QString& sql) -> long long {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
      return -1;
    }
    long long v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
  };
  auto width = [&](int n) {
    return scalar(QStringLiteral("SELECT CAST(VALOR AS INTEGER) FROM TA_CONFIGURACION WHERE "
                                 "CLAVE = 'LAYOUT_NIVEL%1'")
                      .arg(n));
  };
  const long long e1 = width(1), e2 = e1 + width(2), e3 = e2 + width(3);
  ASSERT_GT(width(1), 0);
  ASSERT_EQ(width(4), 0);
  const QString ends = QStringLiteral("(%1, %2, %3)").arg(e1).arg(e2).arg(e3);

  const std::pair<const char*, QString> rules[] = {
      {"a position code's length is not a level end, or it carries blanks",
       "SELECT COUNT(*) FROM MA_POSICIONES WHERE LENGTH(IdPosicion) NOT IN " + ends +
           " OR IdPosicion <> TRIM(IdPosicion) COLLATE BINARY"},
      {"stock-taking positions are exactly the last level",
       QStringLiteral("SELECT COUNT(*) FROM MA_POSICIONES WHERE (TITULO = 0) <> "
                      "(LENGTH(IdPosicion) = %1)")
           .arg(e3)},
      {"a position whose upper level is missing (the tree would hang it elsewhere)",
       QStringLiteral("SELECT COUNT(*) FROM MA_POSICIONES c WHERE LENGTH(c.IdPosicion) > %1 AND "
                      "NOT EXISTS (SELECT 1 FROM MA_POSICIONES p WHERE p.IdDeposito = "
                      "c.IdDeposito AND p.IdPosicion = SUBSTR(c.IdPosicion, 1, CASE "
                      "LENGTH(c.IdPosicion) WHEN %3 THEN %2 ELSE %1 END) AND p.IdPosicion = "
                      "SUBSTR(c.IdPosicion, 1, CASE LENGTH(c.IdPosicion) WHEN %3 THEN %2 ELSE %1 "
                      "END) COLLATE BINARY)")
           .arg(e1)
           .arg(e2)
           .arg(e3)},
      {"a stock-taking position without unit or capacity",
       "SELECT COUNT(*) FROM MA_POSICIONES WHERE TITULO = 0 AND (IdUnidad IS NULL OR "
       "CAPACIDAD IS NULL OR CAPACIDAD <= 0)"},
      {"a balance outside an existing stock-taking position, or in another unit",
       "SELECT COUNT(*) FROM ac_saldoslayout s LEFT JOIN MA_POSICIONES p ON p.IdDeposito = "
       "s.IdDeposito AND p.IdPosicion = s.IdPosicion WHERE p.IdPosicion IS NULL OR "
       "p.IdPosicion <> s.IdPosicion COLLATE BINARY OR p.IdDeposito <> s.IdDeposito COLLATE "
       "BINARY OR p.TITULO <> 0 OR p.IdUnidad <> s.idunidadposicion COLLATE BINARY"},
      {"a balance of an unknown article, or not in its base unit",
       "SELECT COUNT(*) FROM ac_saldoslayout s LEFT JOIN V_MA_ARTICULOS a ON a.IdArticulo = "
       "s.IdArticulo WHERE a.IdArticulo IS NULL OR a.IdArticulo <> s.IdArticulo COLLATE "
       "BINARY OR a.IdUnidad <> s.idunidadArticulo COLLATE BINARY"},
      {"a balance whose two quantities disagree with the article's equivalence",
       "SELECT COUNT(*) FROM ac_saldoslayout s LEFT JOIN S_TA_EQUIV e ON e.IdArticulo = "
       "s.IdArticulo AND e.IDUNIDAD = s.idunidadposicion AND e.IDUNIDAD_EQUIV = "
       "s.idunidadArticulo WHERE s.saldoPOSICION <= 0 OR e.Coeficiente IS NULL OR "
       "ABS(s.saldoPOSICION * e.Coeficiente - s.SaldoArticulo) > 0.0001"},
      {"a position holding more than its capacity",
       "SELECT COUNT(*) FROM (SELECT p.CAPACIDAD, SUM(s.saldoPOSICION) AS t FROM ac_saldoslayout "
       "s JOIN MA_POSICIONES p ON p.IdDeposito = s.IdDeposito AND p.IdPosicion = s.IdPosicion "
       "GROUP BY s.IdDeposito, s.IdPosicion) WHERE t > CAPACIDAD"},
      {"a lot on an article without lots, or none on one with lots",
       "SELECT COUNT(*) FROM ac_saldoslayout s JOIN V_MA_ARTICULOS a ON a.IdArticulo = "
       "s.IdArticulo WHERE (a.UsaLote = 1) <> (s.NroLote IS NOT NULL)"},
      {"an article without its base unit paired with itself",
       "SELECT COUNT(*) FROM V_MA_ARTICULOS a WHERE NOT EXISTS (SELECT 1 FROM S_TA_EQUIV e "
       "WHERE e.IdArticulo = a.IdArticulo AND e.IDUNIDAD = a.IdUnidad AND e.IDUNIDAD_EQUIV = "
       "a.IdUnidad AND e.Coeficiente = 1)"},
      {"a reservation naming an unknown article, family or type",
       "SELECT COUNT(*) FROM MA_POSICIONES p WHERE (p.IdArticulo IS NOT NULL AND NOT EXISTS "
       "(SELECT 1 FROM V_MA_ARTICULOS a WHERE a.IdArticulo = p.IdArticulo AND a.IdArticulo = "
       "p.IdArticulo COLLATE BINARY)) OR "
       "(p.IdFamilia IS NOT NULL AND NOT EXISTS (SELECT 1 FROM V_TA_FAMILIAS f WHERE "
       "f.IdFamilia = p.IdFamilia COLLATE BINARY)) OR (p.IdTipo IS NOT NULL AND NOT EXISTS "
       "(SELECT 1 FROM v_ta_tipoarticulo t WHERE t.IdTipo = p.IdTipo COLLATE BINARY))"},
      {"an article whose family or type is unknown (compared trimmed, as the proposal does)",
       "SELECT COUNT(*) FROM V_MA_ARTICULOS a WHERE NOT EXISTS (SELECT 1 FROM V_TA_FAMILIAS f "
       "WHERE f.IdFamilia = TRIM(a.IdFamilia) COLLATE BINARY) OR NOT EXISTS (SELECT 1 FROM "
       "v_ta_tipoarticulo t WHERE t.IdTipo = TRIM(a.IdTipo) COLLATE BINARY)"},
      {"a family whose parent (its first two characters) is missing",
       "SELECT COUNT(*) FROM V_TA_FAMILIAS f WHERE LENGTH(f.IdFamilia) NOT IN (2, 4) OR "
       "(LENGTH(f.IdFamilia) = 4 AND NOT EXISTS (SELECT 1 FROM V_TA_FAMILIAS p WHERE "
       "p.IdFamilia = SUBSTR(f.IdFamilia, 1, 2)))"},
      {"a warehouse or user outside the business unit",
       "SELECT (SELECT COUNT(*) FROM V_TA_DEPOSITO WHERE UnidadNegocio NOT IN (SELECT codigo "
       "FROM V_TA_UnidadNegocio)) + (SELECT COUNT(*) FROM TA_USUARIOS WHERE UNegocio NOT IN "
       "(SELECT codigo FROM V_TA_UnidadNegocio))"},
  };
  for (const auto& [what, sql] : rules) EXPECT_EQ(scalar(sql), 0) << what;

  // Codes are stored as the code formatting gives them.
  const maker::Funciones fn;
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT IdArticulo, 25 FROM V_MA_ARTICULOS UNION ALL SELECT "
                               "IdDeposito, 4 FROM V_TA_DEPOSITO UNION ALL SELECT "
                               "IdMotivoStock, 4 FROM V_TA_MotivoStock UNION ALL SELECT "
                               "IdUnidad, 4 FROM V_MA_ARTICULOS",
                               -1, &st, nullptr),
            SQLITE_OK);
  int badCodes = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const QString code =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (fn.FormatearCodigo(code, sqlite3_column_int(st, 1)) != code && ++badCodes < 5)
      ADD_FAILURE() << "code not as formatted: '" << code << "'";
  }
  sqlite3_finalize(st);

  // The size promised.
  const bool large = GetParam() == DemoSize::Large;
  const auto between = [](long long v, long long lo, long long hi) { return v >= lo && v <= hi; };
  EXPECT_TRUE(between(b.report.positions, large ? 45000 : 120, large ? 55000 : 180));
  EXPECT_TRUE(between(b.report.articles, large ? 19000 : 45, large ? 21000 : 55));
  EXPECT_TRUE(between(b.report.balances, large ? 190000 : 50, large ? 210000 : 200));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM MA_POSICIONES"), b.report.positions);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ac_saldoslayout"), b.report.balances);
  // Some of every kind the proposal distinguishes: reserved by article, family and type, free.
  for (const char* column : {"IdArticulo", "IdFamilia", "IdTipo"})
    EXPECT_GT(
        scalar(
            QStringLiteral("SELECT COUNT(*) FROM MA_POSICIONES WHERE %1 IS NOT NULL").arg(column)),
        0)
        << column;
  EXPECT_GT(scalar("SELECT COUNT(*) FROM MA_POSICIONES WHERE TITULO = 0 AND IdArticulo IS NULL "
                   "AND IdFamilia IS NULL AND IdTipo IS NULL AND IdRubro IS NULL"),
            0);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM V_TA_DEPOSITO"), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DemoContent, ::testing::Values(DemoSize::Small, DemoSize::Large),
                         [](const auto& info) {
                           return info.param == DemoSize::Large ? "Large" : "Small";
                         });

// BASES.TXT gets the entry as the registration writes it, next to what it already holds.
TEST(DemoBases, EntryIsWrittenByteForByte) {
  const QByteArray entry = "QUARNEL_DEMO / LOCAL,QUARNEL_DEMO,QUARNEL_DEMO," +
                           maker::Funciones().Cifrar("QUARNEL_DEMO").toLatin1() + ",local";
  EXPECT_EQ(dbschema::DemoBasesEntry().toLatin1(), entry);
  struct Case {
    const char* name;
    bool present;
    QByteArray before, after;
  };
  const QByteArray other = "OTRA / SRV,OTRA,OTRA,0011,srv:1433";
  const Case cases[] = {
      {"missing file", false, {}, entry + "\r\n"},
      {"empty file", true, "", entry + "\r\n"},
      {"after a full line", true, other + "\r\n", other + "\r\n" + entry + "\r\n"},
      {"after a line without its end", true, other, other + "\r" + entry + "\r\n"},
      {"already registered", true, other + "\r\n\"QUARNEL_DEMO / LOCAL\",x,x,x,x\r\n",
       other + "\r\n\"QUARNEL_DEMO / LOCAL\",x,x,x,x\r\n"},
  };
  for (const Case& c : cases) {
    testutil::TempHome home;
    if (c.present) testutil::writeBytes(home.file("BASES.TXT"), c.before);
    QString error;
    ASSERT_TRUE(dbschema::CreateDemo(home.path(), DemoSize::Small, &error)) << c.name << error;
    EXPECT_EQ(testutil::readBytes(home.file("BASES.TXT")), c.after) << c.name;
  }
}

TEST(DemoBuild, ExistingDemoIsKeptUnlessForced) {
  testutil::TempHome home;
  dbschema::DemoReport first;
  QString error;
  ASSERT_TRUE(dbschema::CreateDemo(home.path(), {DemoSize::Small, false}, &first, &error)) << error;
  EXPECT_EQ(first.mainPath, dbschema::DatabasePath(home.path(), "local", "QUARNEL_DEMO"));
  EXPECT_EQ(first.statisticsPath, dbschema::DatabasePath(home.path(), "local", "VE_ZIZODIRIZUZO"));
  const QStringList files = {first.mainPath, first.statisticsPath, first.basesPath};
  std::vector<QByteArray> before;
  for (const QString& f : files) before.push_back(testutil::readBytes(f));

  // Refused: the message says how to replace it, and nothing changes.
  EXPECT_FALSE(dbschema::CreateDemo(home.path(), {DemoSize::Large, false}, nullptr, &error));
  EXPECT_TRUE(error.contains("--force")) << error;
  for (int i = 0; i < int(files.size()); ++i)
    EXPECT_EQ(testutil::readBytes(files[i]), before[size_t(i)]) << files[i];

  // Forced: the same demo again (the data are fixed), BASES.TXT keeps its single entry.
  dbschema::DemoReport second;
  ASSERT_TRUE(dbschema::CreateDemo(home.path(), {DemoSize::Small, true}, &second, &error)) << error;
  EXPECT_FALSE(second.basesChanged);
  for (int i = 0; i < int(files.size()); ++i)
    EXPECT_EQ(testutil::readBytes(files[i]), before[size_t(i)]) << files[i];
  EXPECT_EQ(QDir(QFileInfo(first.mainPath).path()).entryList(QDir::Files).size(), 2);

  // A database the provider would find under another case counts as an existing demo.
  testutil::TempHome other;
  QDir().mkpath(other.file("datos/LOCAL"));
  testutil::writeBytes(other.file("datos/LOCAL/quarnel_demo.db"), "x");
  EXPECT_FALSE(dbschema::CreateDemo(other.path(), DemoSize::Small, &error));
  EXPECT_EQ(testutil::readBytes(other.file("datos/LOCAL/quarnel_demo.db")), "x");
  EXPECT_FALSE(QFileInfo::exists(other.file("BASES.TXT")));
}

// The program folder the demo makes, its databases and BASES.TXT are the owner's only.
TEST(DemoBuild, FoldersAndFilesAreTheOwnersOnly) {
  testutil::TempHome home;
  const QString programa = home.file("quarnel");
  dbschema::DemoReport r;
  QString error;
  ASSERT_TRUE(dbschema::CreateDemo(programa, {DemoSize::Small, false}, &r, &error)) << error;
  const auto modo = [](const QString& ruta) {
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  };
  for (const QString& carpeta : {programa, programa + "/datos", QFileInfo(r.mainPath).path()})
    EXPECT_EQ(modo(carpeta), 0700) << carpeta;
  for (const QString& archivo : {r.mainPath, r.statisticsPath, r.basesPath})
    EXPECT_EQ(modo(archivo), 0600) << archivo;
}

TEST(DemoBuild, UnusableFolderFailsWithAMessage) {
  testutil::TempHome home;
  testutil::writeBytes(home.file("plain-file"), "x");
  QString error;
  EXPECT_FALSE(dbschema::CreateDemo(home.file("plain-file"), DemoSize::Small, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(dbschema::CreateDemo("", DemoSize::Small, &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
