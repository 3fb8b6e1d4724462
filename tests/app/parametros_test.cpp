// The session parameter string, the start-up INI and ExtraerServidor.

#include <QFile>

#include "platform/maker/globales.h"
#include "platform/runtime/environment.h"
#include "platform/runtime/strings.h"
#include "sesion_prueba.h"

namespace {

class Parametros : public SesionPrueba {
 protected:
  // Each test starts from a command line holding only the program name, so arguments from another
  // test cannot feed the parser.
  void SetUp() override {
    SesionPrueba::SetUp();
    const char* argv[] = {"transferencias"};
    rt::SetCommandLine(1, argv);
    // The marker value shows which globals a read actually wrote; a global still holding it was
    // never touched.
    gParametroAdicional = gMenu = gCaja = QStringLiteral("sin leer");
  }
  void TearDown() override {
    const char* argv[] = {"transferencias"};
    // The command line is reset before the base teardown so the next fixture starts clean.
    rt::SetCommandLine(1, argv);
    SesionPrueba::TearDown();
  }
  ValoresConexion Leer(const QString& texto, bool usarIni = false) {
    // Cleared on each call so a connection string left by an earlier read cannot pass for this
    // one's.
    cadena.clear();
    return LeerParametrosSesion(usarIni, texto, cadena);
  }
  void Ini(const QByteArray& contenido) {
    testutil::writeBytes(home.file("QZ417MR.INI"), contenido);
  }
  // For machine pc1, user ana and suffix BaseDeDatos this yields "[PC1|ANABaseDeDatos]\r\n"; only
  // the machine and user are upper-cased.
  static QByteArray Grupo(const QString& sufijo) {
    return (QStringLiteral("[") + rt::UCase(rt::ComputerName()) + QStringLiteral("|") +
            rt::UCase(rt::UserName()) + sufijo + QStringLiteral("]\r\n"))
        .toLatin1();
  }
  QString cadena;
};

TEST_F(Parametros, KeysAreFoundWholeIgnoringCaseAndTheLastNeedsNoSemicolon) {
  struct Caso {
    QString texto, clave, valor;
    bool presente;
  };
  for (const Caso& c : {
           // The cases show that keys match ignoring case but only as whole names, so @Usuario
           // does not match @UsuarioLogeado; values are trimmed; equal signs inside a value are
           // removed; a key with no "=" is present with an empty value; and the last pair needs no
           // semicolon.
           Caso{"@SERVER= srv ;", "@Server", "srv", true},
           Caso{"@UsuarioLogeado = ana; @Usuario= emp;", "@Usuario", "emp", true},
           Caso{"@UsuarioLogeado = ana;", "@Usuario", "", false},
           Caso{"@Usuario==a=b=;", "@Usuario", "ab", true},
           Caso{"@Caja;", "@Caja", "", true},
           Caso{"@Caja=2; @ParametroAdicional= un valor largo de mas de diecinueve",
                "@ParametroAdicional", "un valor largo de mas de diecinueve", true},
           Caso{"@DbName= emp", "@DbName", "emp", true},
           Caso{"x;", "@DbName", "", false},
       }) {
    // The flag starts as the opposite of the expected value, so the test proves the call writes
    // it.
    bool presente = !c.presente;
    EXPECT_EQ(ValorParametro(c.texto, c.clave, &presente), c.valor) << c.texto;
    EXPECT_EQ(presente, c.presente) << c.texto;
  }
  // No 16-bit limit on positions.
  const QString largo = QString(40000, QLatin1Char('x')) + QStringLiteral("; @Menu= m;");
  EXPECT_EQ(ValorParametro(largo, "@Menu"), "m");
}

TEST_F(Parametros, TheStringSiblingProgramsGetReadsBackWhole) {
  DB_Dll& db = *gBaseDatos;
  db.gServidor = QStringLiteral("SRV");
  db.gDBName = QStringLiteral("EMP");
  gUsuarioSesion = QStringLiteral("ana");
  gClaveSesion = QStringLiteral("clave");
  gCaja = QStringLiteral("3");
  const QString texto = ParametrosParaPrograma(QStringLiteral("extra"));
  // Cleared before the read so the expected values can only come from the built string.
  gUsuarioSesion.clear();
  gClaveSesion.clear();
  const ValoresConexion v = Leer(texto);
  EXPECT_EQ(v.Servidor, "SRV");
  EXPECT_EQ(v.DbName, "EMP");
  EXPECT_EQ(v.Usuario, "ana");
  EXPECT_EQ(v.Password, "clave");
  EXPECT_EQ(gUsuarioSesion, "ana");
  EXPECT_EQ(gClaveSesion, "clave");
  EXPECT_EQ(gParametroAdicional, "extra");
  EXPECT_EQ(gCaja, "3");
  // @Menu is not in the built string, so the read sets it empty instead of leaving the marker.
  EXPECT_EQ(gMenu, "");
  EXPECT_TRUE(cadena.isEmpty());
}

TEST_F(Parametros, SessionValuesFromTheKeys) {
  struct Caso {
    QString texto;
    QString usuarioSesion, claveSesion, caja;
  };
  // In these cases an empty @UsuarioLogeado falls back to @Usuario, and a password equal to
  // @DbName ignoring case, both empty included, becomes "% %".
  for (const Caso& c : {
           // Nothing at all: the user is empty, the password untouched, the cash desk 1.
           Caso{"", "", "previa", "1"},
           Caso{"@Usuario= emp ; @UsuarioLogeado= ; @Caja;", "emp", "previa", ""},
           Caso{"@UsuarioLogeado=ana; @Usuario=emp; @DbName=EMP; @Password=emp;", "ana", "% %",
                "1"},
           Caso{"@DbName=; @Password=;", "", "% %", "1"},
           Caso{"@DbName=EMP; @Password=secreta", "", "secreta", "1"},
       }) {
    // Reset each round because the first case expects the previous password to be left as it was.
    gClaveSesion = QStringLiteral("previa");
    Leer(c.texto);
    EXPECT_EQ(gUsuarioSesion, c.usuarioSesion) << c.texto;
    EXPECT_EQ(gClaveSesion, c.claveSesion) << c.texto;
    EXPECT_EQ(gCaja, c.caja) << c.texto;
  }
}

TEST_F(Parametros, TheCommandLineIsTheSourceWhenNoStringIsGiven) {
  // The key, the "=" and the value arrive as separate arguments and are still read as one pair, so
  // the arguments are joined before parsing.
  const char* argv[] = {"transferencias", "@UsuarioLogeado", "=", "ana;", "@Caja=2;"};
  rt::SetCommandLine(5, argv);
  Leer({});
  EXPECT_EQ(gUsuarioSesion, "ana");
  EXPECT_EQ(gCaja, "2");
}

TEST_F(Parametros, AnOracleServerBuildsTheOracleStringOnlyWhenNoneIsGiven) {
  // A leading # on the server is stripped from Servidor, and the Oracle string is built from the
  // database name, the user and the password.
  const QString texto = QStringLiteral("@Server= #ora1; @DbName=SERV; @Usuario=u; @Password=p;");
  const ValoresConexion v = Leer(texto);
  EXPECT_EQ(v.Servidor, "ora1");
  EXPECT_EQ(cadena, "Provider=OraOLEDB.Oracle.1;Data Source=SERV;User Id=u;Password=p;");
  QString dada = QStringLiteral("dada");
  // A string the caller gives is left as it was, while the server is still stripped.
  EXPECT_EQ(LeerParametrosSesion(false, texto, dada).Servidor, "ora1");
  EXPECT_EQ(dada, "dada");
}

TEST_F(Parametros, TheIniStandsInForAnEmptyStringWhenAsked) {
  maker::Funciones& f = maker::gFunciones();
  // The pipe characters in the server and in the ciphered user come back removed: "S|1" reads as
  // S1 and "op|e" as ope.
  Ini(Grupo("BaseDeDatos") + "Servidor=S|1\r\nDbName=EMP\r\nUsuario=" +
      f.Cifrar("op|e").toLatin1() + "\r\n" + Grupo("") + "FlatToolbars=0\r\n");
  ValoresConexion v = Leer(QStringLiteral("  "), true);
  EXPECT_EQ(v.Servidor, "S1");
  EXPECT_EQ(v.DbName, "EMP");
  EXPECT_EQ(v.Usuario, "ope");
  EXPECT_EQ(v.Password, "pardexo");  // the default when the key is missing
  EXPECT_EQ(gCaja, "1");
  EXPECT_EQ(gFlatToolbars, 0);
  // Not asked: the INI's connection is not read.
  v = Leer({}, false);
  EXPECT_EQ(v.Servidor, "");

  // No INI at all: the default user and password, and the flat style.
  QFile::remove(home.file("QZ417MR.INI"));
  v = Leer({}, true);
  EXPECT_EQ(v.Usuario, "RezEzed");
  EXPECT_EQ(v.Password, "pardexo");
  EXPECT_EQ(gFlatToolbars, 1);
  Ini(Grupo("") + "FlatToolbars=plano\r\n");
  // This read is made without the INI flag, yet FlatToolbars still changes, so the toolbar setting
  // is read whatever the flag; a non-numeric value gives 0.
  Leer({});
  EXPECT_EQ(gFlatToolbars, 0);

  const QString maquina =
      rt::UCase(rt::ComputerName()) + QStringLiteral("|") + rt::UCase(rt::UserName());
  // The machine key is machine|user upper-cased, cut to 50 characters when its trimmed length is
  // over 50.
  EXPECT_EQ(gClaveMaquina, rt::Len(rt::Trim(maquina)) > 50 ? maquina.left(50) : maquina);
}

TEST_F(Parametros, AnOpenConnectionSkipsTheKeys) {
  gUsuarioSesion = QStringLiteral("ana");
  // The fourth argument set to true stands for an open connection: no key is read, so the result
  // stays empty and the session globals keep their values.
  const ValoresConexion v =
      LeerParametrosSesion(false, QStringLiteral("@Usuario=x; @Caja=4;"), cadena, true);
  EXPECT_EQ(v.Usuario, "");
  EXPECT_EQ(gUsuarioSesion, "ana");
  EXPECT_EQ(gCaja, "sin leer");
}

TEST(ExtraerServidorTest, TakesTheServerOfAConnectionName) {
  // In these cases an instance after a backslash is kept, a port after a colon is cut off, text
  // before a slash is dropped without trimming the rest, and empty stays empty.
  for (const auto& [texto, servidor] : std::vector<std::pair<QString, QString>>{
           {"SRV\\SQL2019", "SRV\\SQL2019"},
           {"srv:1433", "srv"},
           {"EMP / srv:1433", " srv"},
           {"", ""},
       }) {
    QString t = texto;
    EXPECT_EQ(ExtraerServidor(t), servidor) << texto;
    // The argument is passed by reference yet must come back unchanged.
    EXPECT_EQ(t, texto);
  }
}

}  // namespace
