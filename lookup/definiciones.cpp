/*
 * Reads and writes the fixed records of consultas.kvt. CodificarDefinicion cuts or pads the four
 * texts at their widths and DecodificarDefinicion takes them back by offset.
 * EscribirDefinicionesPorDefecto appends the built-in table through a record file.
 * BuscarDefinicionConsulta scans the records in order, stops at the first one whose cleaned table
 * name matches, and turns its "|" column list into a comma list for a SELECT.
 */
#include "lookup/definiciones.h"

#include "platform/maker/funciones.h"
#include "platform/runtime/files.h"
#include "platform/runtime/strings.h"

namespace {

// The widths add up to 1200, and CR LF makes kLargoDefinicion's 1202. The field offsets follow
// from them: title at 0, table at 100, columns at 200, condition at 700.
constexpr int kTitulo = 100, kTabla = 100, kCampos = 500, kCondicion = 500;

// NUL and character 255, the fillers other writers leave in the fields.
QString Limpiar(const QString& s) {
  return maker::gFunciones().QuitarCaracteres(s, QString(QChar(0)) + QChar(255));
}

struct Defecto {
  const char* titulo;
  const char* tabla;
  const char* campos;
};
// The columns are kept in the stored "|COL|COL|" form. No default carries a condition, so that
// field is written blank.
constexpr Defecto kDefectos[] = {
    {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
    {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
    {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
    {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
    {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
    {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
    {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
    {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
    {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|"},
    {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
    {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
};

}  // namespace

QByteArray CodificarDefinicion(const DefinicionConsulta& d) {
  QByteArray r;
  r.reserve(kLargoDefinicion);
  r += rt::FixedField(d.Titulo, kTitulo);
  r += rt::FixedField(d.Tabla, kTabla);
  r += rt::FixedField(d.Campos, kCampos);
  r += rt::FixedField(d.Condicion, kCondicion);
  r += "\r\n";
  return r;
}

DefinicionConsulta DecodificarDefinicion(const QByteArray& registro) {
  DefinicionConsulta d;
  d.Titulo = rt::FieldText(registro, 0, kTitulo);
  d.Tabla = rt::FieldText(registro, kTitulo, kTabla);
  d.Campos = rt::FieldText(registro, kTitulo + kTabla, kCampos);
  d.Condicion = rt::FieldText(registro, kTitulo + kTabla + kCampos, kCondicion);
  return d;
}

void EscribirDefinicionesPorDefecto(const QString& ruta) {
  rt::RandomFile f(ruta, kLargoDefinicion);
  for (const Defecto& x : kDefectos) {
    DefinicionConsulta d;
    d.Titulo = rt::Trim(QString::fromLatin1(x.titulo));
    d.Tabla = QString::fromLatin1(x.tabla);
    d.Campos = rt::Trim(QString::fromLatin1(x.campos));
    // The record number comes from the file length. An empty file gives 0/1202+1 = 1, and a file
    // of 2404 bytes gives record 3. A 1300-byte file also gives 1300/1202+1 = 2, so the incomplete
    // tail is written over.
    f.Put(f.Lof() / kLargoDefinicion + 1, CodificarDefinicion(d));
  }
  f.Close();
}

std::optional<DefinicionHallada> BuscarDefinicionConsulta(const QString& ruta,
                                                          const QString& tabla) {
  std::optional<DefinicionHallada> hallada;
  // Any error while opening or reading is absorbed here, and hallada stays empty: "nothing" to the
  // caller.
  rt::Try([&] {
    if (!rt::FileExists(ruta)) return;
    rt::RandomFile f(ruta, kLargoDefinicion);
    const QString buscada = rt::Trim(tabla);
    while (!f.Eof()) {
      const DefinicionConsulta d = DecodificarDefinicion(f.Get());
      const QString nombre = rt::Trim(Limpiar(d.Tabla));
      if (!rt::TextEquals(nombre, buscada)) continue;
      // Other writers pad with NUL or character 255 in every field, the columns included.
      QString campos = rt::Trim(maker::gFunciones().Reemplazar(
          Limpiar(d.Campos), QStringLiteral("|"), QStringLiteral(",")));
      if (campos.startsWith(QLatin1Char(','))) campos.remove(0, 1);
      if (campos.endsWith(QLatin1Char(','))) campos.chop(1);
      if (rt::Trim(campos).isEmpty()) campos = QStringLiteral("*");
      hallada = DefinicionHallada{nombre, campos, rt::Trim(Limpiar(d.Condicion))};
      // Only the first match counts: later records of the same table are never read.
      break;
    }
    f.Close();
  });
  return hallada;
}
