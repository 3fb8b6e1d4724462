#pragma once
// Small services the windows and the other modules share: the skin of a window, its icon and
// toolbar style, the fiscal data of the business unit, the date and time texts, the start of a
// sibling program with the session parameter string, and text and file helpers.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/runtime/variant.h"

namespace maker {
class Barkon;
class SkinFramework;
}  // namespace maker
namespace ui {
class Form;
}

// What the services use of a window that has a skin control and a command toolbar (the main
// window implements it). Each answers nullptr when the window lacks the control.
class ControlesVentana {
 public:
  virtual ~ControlesVentana() = default;
  virtual maker::SkinFramework* SkinFramework1() { return nullptr; }
  virtual maker::Barkon* Barkon1() { return nullptr; }
};

// The skin number last read.
extern int16_t gEstilo;
// The business unit's IVA condition as text (its number goes to gCondIvaEmpresa).
extern QString gCondicionIva;

// The INI file of the skins, read only.
inline const QString kArchivoIniEstilos = QStringLiteral("qz417mr.ini");

// Loads the skin of this Windows user and database (INI group USER_DATABASEStyles, key "Styles",
// default 4) into the window's skin control and applies it. A window without the control, or a
// missing skin file, keeps its plain look.
void AplicarSkin(ui::Form& form);
// The window's icon (the program's, else "korvane.ico" of the current folder when it has none)
// and, except for the MDI frame, the toolbar style gFlatToolbars on its toolbars Barkon1,
// TBarRep1 and Util0011. Every step passes over its errors.
void AsignarIconoYBarras(ui::Form& form);

// The fiscal data of a business unit, from view v_ta_unidadNegocio and the per-unit settings;
// a unit without a CUIT (or values still empty) takes the company-wide settings. Sets
// gCondicionIva, then gCondIvaEmpresa; a condition that is no number raises to the caller.
void ObtenerDatosUnidadNegocio(const QString& UnidadNegocio, QString& RazonSocial, QString& Cuit,
                               QString& InicioActividades, QString& IngresosBrutos,
                               QString& CondicionIva, QString& PuntoVenta, QString& Domicilio);

// The local clock as "dd/mm/yy hh:mm", "dd/mm/yy" and "hh:mm".
QString FormatoFechaHora();
QString FormatoFecha();
QString FormatoHora();

// The session parameter string handed to sibling programs.
QString ParametrosParaPrograma(const QString& ParametroAdicional);
// Starts a sibling program ("SHELL:" + name, from the program folder; or "SHELL:" + a full
// path) detached, with the session parameter string as its argument. A ParametroAdicional with a
// blank keeps only what follows the first one, in the caller's variable too. IdProceso is the
// started process's id; a program that cannot start gives "Opcion no Implementada!".
void EjecutarPrograma(const QString& Programa, QString& ParametroAdicional, long& IdProceso);

// Whether the path, without its double quotes, is a regular file that opens for reading.
// Never raises.
bool ExisteArchivo(const QString& Ruta);

// The first index from `Desde` whose element equals Texto ignoring case; -1 when none or when
// Desde is past the end. A negative Desde raises 9.
int BuscarEnArreglo(const QStringList& Lista, const QString& Texto, int Desde);

// Splits Texto at each Separador (found ignoring case) into Partes, which always ends with one
// empty element ("|P1|P2|" gives "", "P1", "P2", ""). An empty separator splits into single
// characters. Texto is consumed: it is empty on return.
void SepararTexto(QString& Texto, const QString& Separador, QStringList& Partes);

// Opens a document or address with the desktop's default handler.
void AbrirDocumento(QString Documento, const rt::Variant& ModoAlterno = rt::Variant(false));
