/*
 * Turns the session parameter string into session globals and connection values.
 * LeerParametrosSesion picks the text to parse: the caller's string, else the command line, else
 * (with UsarIni) a string built by CadenaDesdeIni from this computer's and user's INI group. It
 * then pulls each "@" key through ValorParametro. LeerEstacion runs on every call, so
 * gClaveMaquina and gFlatToolbars are set even when the open connection makes the key reading stop
 * early. ExtraerServidor is a separate helper for "prefix/server:port" names.
 */
#include "app/parametros.h"

#include "data/sesion.h"
#include "platform/maker/globales.h"
#include "platform/runtime/environment.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"

QString gParametroAdicional;
QString gMenu;
QString gCaja;
QString gClaveMaquina;
double gFlatToolbars = 1;

namespace {

constexpr rt::Compare kText = rt::Compare::Text;

// The string of the INI path: the stored connection of this computer and user.
QString CadenaDesdeIni() {
  maker::Funciones& f = maker::gFunciones();
  const maker::ArchivoIni& ini = maker::gArchivoIni();
  // The INI group is "COMPUTER|USER" with "BaseDeDatos" appended, both names upper-cased.
  const QString grupo = rt::UCase(maker::gSistema().NombreEquipo()) + QStringLiteral("|") +
                        rt::UCase(maker::gSistema().UsuarioWindows()) +
                        QStringLiteral("BaseDeDatos");
  QString servidor, base, usuario, clave;
  ini.LeerIni(kArchivoIni, grupo, QStringLiteral("Servidor"), {}, servidor);
  ini.LeerIni(kArchivoIni, grupo, QStringLiteral("DbName"), {}, base);
  // The stored user and password are read in ciphered form and deciphered, so each default is
  // ciphered first to come out readable after Descifrar.
  ini.LeerIni(kArchivoIni, grupo, QStringLiteral("Usuario"), f.Cifrar(QStringLiteral("RezEzed")),
              usuario);
  usuario = f.Descifrar(usuario);
  ini.LeerIni(kArchivoIni, grupo, QStringLiteral("UserPassWord"),
              f.Cifrar(QStringLiteral("pardexo")), clave);
  clave = f.Descifrar(clave);
  const QString barra = QStringLiteral("|");
  // The result has the same "@key=value;" shape the command line uses, so LeerParametrosSesion
  // parses both the same way. Each value first goes through QuitarCaracteres with "|".
  return QStringLiteral("@server=") + f.QuitarCaracteres(servidor, barra) +
         QStringLiteral("; @dbname= ") + f.QuitarCaracteres(base, barra) +
         QStringLiteral("; @usuario= ") + f.QuitarCaracteres(usuario, barra) +
         QStringLiteral("; @Password= ") + f.QuitarCaracteres(clave, barra) +
         QStringLiteral("; @ParametroAdicional=; @Caja=1;zeko@");
}

void LeerEstacion() {
  const QString clave = rt::UCase(maker::gSistema().NombreEquipo()) + QStringLiteral("|") +
                        rt::UCase(maker::gSistema().UsuarioWindows());
  // The length test uses the trimmed key but the cut keeps the untrimmed text, so a longer
  // "COMPUTER|USER" loses everything past character 50.
  gClaveMaquina = rt::Len(rt::Trim(clave)) > 50 ? rt::Left(clave, 50) : clave;
  QString estilo;
  maker::gArchivoIni().LeerIni(kArchivoIni, gClaveMaquina, QStringLiteral("FlatToolbars"),
                               QStringLiteral("1"), estilo);
  // A missing entry reads as the default "1", so gFlatToolbars stays 1.
  gFlatToolbars = rt::Val(estilo);
}

}  // namespace

QString ValorParametro(const QString& texto, const QString& clave, bool* presente) {
  if (presente) *presente = false;
  const int largo = clave.size();
  int p = 0;
  // Positions are 1-based, as rt::InStr returns them; 0 means not found, which ends the search
  // with "".
  for (int desde = 1; desde <= texto.size();) {
    const int hallado = rt::InStr(desde, texto, clave, kText);
    if (hallado == 0) return {};
    const int despues = hallado - 1 + largo;  // 0-based index of the next character
    // A hit counts only when no letter or digit follows it. In "@UsuarioLogeado=X; @Usuario= U",
    // searching "@Usuario" skips the first hit (followed by 'L') and takes the second (followed by
    // '=').
    if (despues >= texto.size() || !texto.at(despues).isLetterOrNumber()) {
      p = hallado;
      break;
    }
    // The next search starts one past the rejected hit, so overlapping occurrences are still
    // tried.
    desde = hallado + 1;
  }
  if (p == 0) return {};
  if (presente) *presente = true;
  const int inicio = p + largo;
  // The value runs from just after the key up to the next ";" (or to the end of the text).
  // "@dbname= D;" gives "= D", then " D" once the "=" is removed, then "D" after trimming.
  const int fin = rt::InStr(inicio, texto, QStringLiteral(";"));
  const QString valor = fin == 0 ? rt::Mid(texto, inicio) : rt::Mid(texto, inicio, fin - inicio);
  return rt::Trim(maker::gFunciones().QuitarCaracteres(valor, QStringLiteral("=")));
}

ValoresConexion LeerParametrosSesion(bool UsarIni, const QString& Parametros,
                                     QString& CadenaConexion, bool conexionAbierta) {
  QString texto = Parametros.isEmpty() ? rt::CommandLine() : Parametros;
  // The INI is consulted only when the chosen text is blank after trimming.
  if (UsarIni && rt::Trim(texto).isEmpty()) texto = CadenaDesdeIni();
  LeerEstacion();

  ValoresConexion v;
  // With the connection already open, the caller gets empty values and no session global is
  // touched.
  if (conexionAbierta) return v;

  bool hayUsuarioLogeado = false, hayClave = false, hayCaja = false;
  gParametroAdicional = ValorParametro(texto, QStringLiteral("@ParametroAdicional"));
  gMenu = ValorParametro(texto, QStringLiteral("@Menu"));
  v.Servidor = ValorParametro(texto, QStringLiteral("@Server"));
  v.DbName = ValorParametro(texto, QStringLiteral("@DbName"));
  v.Usuario = ValorParametro(texto, QStringLiteral("@Usuario"));
  const QString logeado =
      ValorParametro(texto, QStringLiteral("@UsuarioLogeado"), &hayUsuarioLogeado);
  v.Password = ValorParametro(texto, QStringLiteral("@Password"), &hayClave);
  const QString caja = ValorParametro(texto, QStringLiteral("@Caja"), &hayCaja);

  // An "@UsuarioLogeado" key with a value wins over "@Usuario". This is how a program started
  // through ParametrosParaPrograma keeps the logged user.
  gUsuarioSesion = hayUsuarioLogeado && !logeado.isEmpty() ? logeado : rt::Trim(v.Usuario);
  // gClaveSesion changes only when "@Password" is present. A password equal to the database name
  // becomes kMarcaClave.
  if (hayClave) gClaveSesion = rt::TextEquals(v.Password, v.DbName) ? kMarcaClave : v.Password;
  gCaja = hayCaja ? caja : QStringLiteral("1");

  const QString servidor = rt::Trim(v.Servidor);
  // A server written as "#NAME" marks an Oracle session: "#SRV" leaves "SRV". A CadenaConexion the
  // caller already filled is kept.
  if (!servidor.isEmpty() && servidor.startsWith(QLatin1Char('#'))) {
    v.Servidor = servidor.mid(1);
    if (CadenaConexion.isEmpty())
      CadenaConexion = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + v.DbName +
                       QStringLiteral(";User Id=") + v.Usuario + QStringLiteral(";Password=") +
                       v.Password + QStringLiteral(";");
  }
  return v;
}

QString ExtraerServidor(QString& TextoServidor) {
  QString r = TextoServidor;
  const int barra = r.indexOf(QLatin1Char('/'));
  // With no "/", the whole text is kept. "a/b:c" gives "b:c" and then "b"; "SRV:1433" gives "SRV".
  if (barra >= 0) r = r.mid(barra + 1);
  const int dos = r.indexOf(QLatin1Char(':'));
  if (dos >= 0) r = r.left(dos);
  return r;
}
