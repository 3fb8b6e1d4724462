/*
 * Helpers the program's windows and menus share. AplicarSkin reads a style number into gEstilo and
 * loads the matching skin through the window's ControlesVentana accessor. AsignarIconoYBarras sets
 * the icon and toolbar look. ObtenerDatosUnidadNegocio fills fiscal data from a business unit with
 * company settings as fallback, and leaves gCondicionIva and gCondIvaEmpresa set. EjecutarPrograma
 * starts a sibling program with the session string that ParametrosParaPrograma builds in the
 * format LeerParametrosSesion reads. The rest are date formats, file, list and text utilities, and
 * document opening.
 */
#include "app/servicios.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "app/configuracion.h"
#include "app/errores.h"
#include "app/parametros.h"
#include "data/db_dll.h"
#include "data/sesion.h"
#include "platform/maker/barkon.h"
#include "platform/maker/globales.h"
#include "platform/maker/skin.h"
#include "platform/runtime/app.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/files.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/host.h"

// The style number AplicarSkin reads from the INI (4 when missing); it chooses the skin file.
int16_t gEstilo = 0;
QString gCondicionIva;

namespace {

constexpr rt::Compare kText = rt::Compare::Text;

// The program's own icon, when the build carries one.
const QString kIconoPrograma = QStringLiteral(":/icons/transferencias.ico");

ControlesVentana* Controles(ui::Form& form) {
  return dynamic_cast<ControlesVentana*>(&form);
}

// A toolbar of the window by name (Barkon1 through the window's accessor when it has one);
// error 91 when the window has none.
maker::Barkon& Barra(ui::Form& form, const QString& nombre) {
  // Barkon1 goes through the ControlesVentana accessor first and falls back to FindControl; other
  // toolbars are found by name only.
  if (nombre == QStringLiteral("Barkon1")) {
    if (ControlesVentana* c = Controles(form)) {
      if (maker::Barkon* b = c->Barkon1()) return *b;
    }
  }
  auto* barra = dynamic_cast<maker::Barkon*>(form.FindControl(nombre));
  if (!barra) rt::Raise(rt::kErrObjectNotSet);
  return *barra;
}

QString Configuracion(const QString& clave) {
  QString aux;
  return LeerConfiguracion(clave, aux, QStringLiteral("DATOS"));
}

}  // namespace

void AplicarSkin(ui::Form& form) {
  maker::SkinFramework* skin = nullptr;
  rt::PassOver({
      [&] {
        // The style is kept per Windows user and database: the group is "USER_DBNAMEStyles", both
        // upper-cased.
        const QString grupo = rt::UCase(maker::gSistema().UsuarioWindows()) + QStringLiteral("_") +
                              rt::UCase(gBaseDatos->gDBName) + QStringLiteral("Styles");
        QString valor;
        maker::gArchivoIni().LeerIni(kArchivoIniEstilos, grupo, QStringLiteral("Styles"),
                                     QStringLiteral("4"), valor);
        gEstilo = rt::CInt(rt::Val(valor));
      },
      [&] {
        if (ControlesVentana* c = Controles(form)) skin = c->SkinFramework1();
        if (!skin) rt::Raise(rt::kErrObjectNotSet);
        const QString carpeta = maker::gFunciones().AgregarBarra(rt::App::Path());
        // 1 to 4 select the named skins; 0 or any other number loads the Office2007 skin. Only
        // style 4 passes an INI file with its skin folder.
        switch (gEstilo) {
          case 1:
            skin->LoadSkin(carpeta + QStringLiteral("Styles/Vista.cjstyles"), {});
            break;
          case 2:
            skin->LoadSkin(carpeta + QStringLiteral("Styles/WinXP.Luna.cjstyles"), {});
            break;
          case 3:
            skin->LoadSkin(carpeta + QStringLiteral("Styles/WinXP.Royale.cjstyles"), {});
            break;
          case 4:
            skin->LoadSkin(carpeta + QStringLiteral("Styles/iTunes"),
                           QStringLiteral("Normalitunes.ini"));
            break;
          default:
            skin->LoadSkin(carpeta + QStringLiteral("Styles/Office2007.cjstyles"), {});
            break;
        }
      },
      [&] {
        if (!skin) rt::Raise(rt::kErrObjectNotSet);
        skin->ApplyWindow(form);
      },
      [&] {
        if (!skin) rt::Raise(rt::kErrObjectNotSet);
        // The existing apply options are kept and bit 1 is added to them.
        skin->SetApplyOptions(skin->ApplyOptions() | 1);
      },
  });
}

void AsignarIconoYBarras(ui::Form& form) {
  rt::PassOver({
      [&] {
        // The icon from the program's resources is tried first; an error here falls to the next
        // step.
        if (!QFile::exists(kIconoPrograma)) rt::Raise(rt::kErrFileNotFound);
        form.SetIcon(kIconoPrograma);
      },
      [&] {
        // The next step sets korvane.ico from the current folder only when no icon was set.
        if (!form.Icon().isEmpty()) return;
        const QString archivo = QDir::current().filePath(QStringLiteral("korvane.ico"));
        if (!QFileInfo(archivo).isFile()) rt::Raise(rt::kErrFileNotFound);
        form.SetIcon(archivo);
      },
  });
  // The window named FRMMDI gets its icon but no form adjustment or toolbar style.
  if (rt::TextEquals(form.Name(), QStringLiteral("FRMMDI"))) return;
  rt::PassOver({
      [&] { maker::gSistema().AjustarFormulario(form); },
      [&] { Barra(form, QStringLiteral("Barkon1")).SetStyleBar(rt::CInt(gFlatToolbars)); },
      [&] { Barra(form, QStringLiteral("TBarRep1")).SetStyleBar(rt::CInt(gFlatToolbars)); },
      [&] { Barra(form, QStringLiteral("Util0011")).SetStyleBar(rt::CInt(gFlatToolbars)); },
      [&] { ui::DoEvents(); },
  });
}

void ObtenerDatosUnidadNegocio(const QString& UnidadNegocio, QString& RazonSocial, QString& Cuit,
                               QString& InicioActividades, QString& IngresosBrutos,
                               QString& CondicionIva, QString& PuntoVenta, QString& Domicilio) {
  DB_Dll& db = *gBaseDatos;
  maker::Funciones& f = maker::gFunciones();
  // The outputs are in/out: with an empty unit, or a unit that is not found, only the outputs
  // still empty are filled from the company settings below.
  if (!UnidadNegocio.isEmpty()) {
    ado::Recordset rs;
    const QString codigo = f.FormatearCodigo(UnidadNegocio, 4);
    if (db.ExisteEnTabla(QStringLiteral("v_ta_unidadNegocio"), codigo, QStringLiteral("codigo"),
                         &rs, rt::Variant(int32_t(8)), QString(), true)) {
      RazonSocial = f.CampoATexto(rs.Fields(QStringLiteral("razon_social")).Value());
      Cuit = f.CampoATexto(rs.Fields(QStringLiteral("Cuit")).Value());
      // A unit with a Cuit takes its fiscal data from settings suffixed "_UN_" plus the trimmed
      // unit code, e.g. "DOMICILIO_UN_3" for unit "3".
      if (!Cuit.isEmpty()) {
        const QString unidad = rt::Trim(UnidadNegocio);
        InicioActividades =
            rt::Trim(Configuracion(QStringLiteral("INICIO_ACTIVIDADES_UN_") + unidad));
        IngresosBrutos = rt::Trim(Configuracion(QStringLiteral("INGRESOS_BRUTOS_UN_") + unidad));
        CondicionIva = rt::Trim(Configuracion(QStringLiteral("CONDICIONIVA_UN_") + unidad));
        Domicilio = rt::Trim(Configuracion(QStringLiteral("DOMICILIO_UN_") + unidad));
      } else {
        // No fiscal data of its own: the company's below.
        RazonSocial.clear();
        InicioActividades.clear();
        IngresosBrutos.clear();
        CondicionIva.clear();
        Domicilio.clear();
      }
      // The point of sale comes from the unit's row whether or not the unit has its own Cuit.
      PuntoVenta = rt::Trim(f.CampoATexto(rs.Fields(QStringLiteral("PDV")).Value()));
    }
    db.CierraRecordset(rs);
  }
  if (RazonSocial.isEmpty()) RazonSocial = Configuracion(QStringLiteral("NOMBRE"));
  if (Cuit.isEmpty()) Cuit = Configuracion(QStringLiteral("cuit"));
  if (CondicionIva.isEmpty()) CondicionIva = Configuracion(QStringLiteral("CONDIVAEMPRESA"));
  if (InicioActividades.isEmpty())
    InicioActividades = Configuracion(QStringLiteral("INICIOACTIVIDADES"));
  if (IngresosBrutos.isEmpty()) IngresosBrutos = Configuracion(QStringLiteral("NROINGRESOSBRUTOS"));
  // The company address joins CALLE, NUMERO, PISO and Departamento, with two blanks before PISO.
  if (Domicilio.isEmpty())
    Domicilio = Configuracion(QStringLiteral("CALLE")) + QStringLiteral(" ") +
                Configuracion(QStringLiteral("NUMERO")) + QStringLiteral("  ") +
                Configuracion(QStringLiteral("PISO")) + QStringLiteral(" ") +
                Configuracion(QStringLiteral("Departamento"));
  gCondicionIva = CondicionIva;
  // Both globals follow whatever CondicionIva ended up as, company fallback included.
  gCondIvaEmpresa = rt::Variant(CondicionIva).ToInteger();
}

// Day, month and two-digit year, with a 24-hour time, from the local clock.
QString FormatoFechaHora() {
  return rt::Now().toString(QStringLiteral("dd/MM/yy HH:mm"));
}

QString FormatoFecha() {
  return rt::Now().toString(QStringLiteral("dd/MM/yy"));
}

QString FormatoHora() {
  return rt::Now().toString(QStringLiteral("HH:mm"));
}

QString ParametrosParaPrograma(const QString& ParametroAdicional) {
  DB_Dll& db = *gBaseDatos;
  // The string opens with " ; " and carries "@UsuarioLogeado" after the marker, so the started
  // program sets its session user from it. gClaveSesion may hold kMarcaClave rather than a
  // password.
  return QStringLiteral(" ; @server=") + db.gServidor + QStringLiteral("; @dbname=") + db.gDBName +
         QStringLiteral("; @usuario=") + gUsuarioSesion + QStringLiteral("; @Password=") +
         gClaveSesion + QStringLiteral("; @ParametroAdicional=") + ParametroAdicional +
         QStringLiteral("; zeko@ ; @UsuarioLogeado = ") + gUsuarioSesion +
         QStringLiteral("; @Caja=") + gCaja + QStringLiteral(";");
}

void EjecutarPrograma(const QString& Programa, QString& ParametroAdicional, long& IdProceso) {
  QString parametros, comando;
  rt::RunSteps(
      {
          [&] {
            // Everything up to and including the first blank is dropped, in the caller's variable
            // too: "MENU 123" becomes "123".
            const int blanco = rt::InStr(ParametroAdicional, QStringLiteral(" "));
            if (blanco > 0) ParametroAdicional = rt::Mid(ParametroAdicional, blanco + 1);
          },
          [&] { parametros = ParametrosParaPrograma(ParametroAdicional); },
          [&] {
            // "SHELL:" and a full path, or "SHELL:" and a program of the program folder.
            if (Programa.contains(QLatin1Char('\\')) || Programa.contains(QLatin1Char('/'))) {
              // Mid from position 7 drops the first six characters, the "SHELL:" prefix.
              comando = rt::Mid(Programa, 7);
            } else {
              QString nombre = Programa;
              if (rt::InStr(nombre, QStringLiteral("SHELL"), kText) > 0)
                nombre = rt::Mid(nombre, 7);
              // A bare name is run from the program's own folder. "SHELL" is stripped only when it
              // appears in the name, compared as text.
              comando = maker::gFunciones().AgregarBarra(rt::App::Path()) + nombre;
            }
          },
          [&] {
            IdProceso = 0;
            qint64 pid = 0;
            // The whole parameter string goes as a single argument. A start that fails leaves
            // IdProceso at 0.
            if (QProcess::startDetached(rt::NativePath(comando), {parametros}, QString(), &pid))
              IdProceso = long(pid);
          },
          [&] {
            // A failed start is reported to the operator rather than raised.
            if (IdProceso == 0)
              ui::MsgBox(QStringLiteral("Opcion no Implementada!") + QStringLiteral("\r") +
                             QStringLiteral("Comuniquese con su proveedor de sistemas"),
                         16, QStringLiteral("Atención"));
          },
      },
      [](const rt::Error& e) {
        return MostrarErrorOperador(e, std::nullopt, QStringLiteral("MenuExes"));
      });
}

bool ExisteArchivo(const QString& Ruta) {
  try {
    QString ruta = Ruta;
    ruta.remove(QLatin1Char('"'));
    if (ruta.isEmpty()) return false;
    // Quotes are removed before resolving, so a quoted path is tested as the bare path. An empty
    // path is false at once.
    const QString archivo = rt::ResolveFileName(ruta);
    if (!QFileInfo(archivo).isFile()) return false;
    QFile f(archivo);
    // The file must also open for reading; QFile closes it when it goes out of scope. Any
    // exception yields false.
    return f.open(QIODevice::ReadOnly);
  } catch (...) {
    return false;
  }
}

int BuscarEnArreglo(const QStringList& Lista, const QString& Texto, int Desde) {
  // A negative start raises the subscript error; a start past the end returns -1.
  if (Desde < 0) rt::Raise(rt::kErrSubscript);
  for (qsizetype i = Desde; i < Lista.size(); ++i)
    if (rt::TextEquals(Lista.at(i), Texto)) return int(i);
  return -1;
}

void SepararTexto(QString& Texto, const QString& Separador, QStringList& Partes) {
  // Partes always ends with one empty element. "a,b" with "," gives ["a","b",""], and an empty
  // Texto gives [""].
  Partes = QStringList{QString()};
  const int largoSeparador = Separador.size();
  while (!Texto.isEmpty()) {
    QString parte;
    if (largoSeparador == 0) {
      parte = Texto.left(1);
    } else {
      // The separator is matched as text. Without it, the rest of Texto is the last part.
      const int p = rt::InStr(Texto, Separador, kText);
      parte = p > 0 ? Texto.left(p - 1) : Texto;
    }
    Partes.last() = parte;
    // Texto is consumed as it is split, and is empty when the call returns. An empty separator
    // splits it into single characters.
    Texto = Texto.mid(parte.size() + largoSeparador);
    Partes << QString();
  }
}

void AbrirDocumento(QString Documento, const rt::Variant& ModoAlterno) {
  // The document goes to the handler as one argument, so a blank in it needs no quoting.
  long resultado = 0;
  // ModoAlterno chooses between the two show modes passed to the handler; the handler's result is
  // not used.
  maker::gSistema().AbrirDocumento(0, QString(), Documento, QString(), QString(),
                                   ModoAlterno.ToBool() ? 6 : 1, resultado);
}
