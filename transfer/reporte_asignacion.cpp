/*
 * Builds the RP_AsignacionUbicacion report and supplies the rows it prints from
 * V_MV_STOCK_QUARNEL. DefinirReporteAsignacion registers the six headings, the alignment, the
 * empty-report text and LeerFilasAsignacion as the row reader. When the report runs,
 * LeerFilasAsignacion opens its own connection and first reads the table's column names. It checks
 * each selection condition against those names, builds the WHERE clause, then reads six text cells
 * per row. Rows come back in the order of s.id.
 */
#include "transfer/reporte_asignacion.h"

#include <memory>

#include "data/db_dll.h"
#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/runtime/err.h"
#include "platform/runtime/numbers.h"
#include "transfer/grabacion.h"

namespace transfer {

namespace {

// The name the report engine knows the report by, passed to Definir.
const QString kNombre = QStringLiteral("RP_AsignacionUbicacion");
// Conditions must name this table; the SELECT further down spells the same name in its own text.
const QString kTabla = QStringLiteral("V_MV_STOCK_QUARNEL");

[[noreturn]] void Fail(const QString& description) {
  rt::Raise(maker::kErrReporte, description);
}

// The table's columns as the database spells them.
QStringList ColumnasDeLaTabla(const std::shared_ptr<ado::Connection>& cn) {
  auto rs = std::make_shared<ado::Recordset>();
  // The WHERE 1 = 0 returns no rows but still yields the field list, so the column names cost no
  // data read.
  rs->Open(QStringLiteral("SELECT * FROM ") + kTabla + QStringLiteral(" WHERE 1 = 0"), cn);
  QStringList columnas;
  for (long i = 0; i < rs->Fields().Count(); ++i) columnas << rs->Fields(i).Name();
  rs->Close();
  return columnas;
}

// The text of a field: numbers in the workstation's general form, text trimmed, Null empty.
QString TextoDe(const rt::Variant& v, bool numero) {
  if (v.IsNull() || v.IsEmpty()) return {};
  // A number stored as text is trimmed like any text and is not reformatted.
  if (numero && !v.IsString()) return rt::FormatGeneral(v.ToDouble());
  return v.Text().trimmed();
}

}  // namespace

std::vector<QStringList> LeerFilasAsignacion(
    const QString& conexion, const std::vector<maker::CondicionSeleccion>& condiciones) {
  auto cn = std::make_shared<ado::Connection>();
  cn->Open(conexion);
  const QStringList columnas = ColumnasDeLaTabla(cn);

  // Only field names checked against the table reach the text; values go as quoted literals.
  QString where;
  for (const maker::CondicionSeleccion& c : condiciones) {
    if (c.tabla.compare(kTabla, Qt::CaseInsensitive) != 0)
      Fail(QStringLiteral("La fórmula de selección nombra la tabla %1; el reporte lee %2")
               .arg(c.tabla, kTabla));
    QString columna;
    for (const QString& col : columnas)
      if (col.compare(c.campo, Qt::CaseInsensitive) == 0) columna = col;
    if (columna.isEmpty())
      Fail(QStringLiteral("La tabla %1 no tiene el campo %2").arg(kTabla, c.campo));
    where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    where += QStringLiteral("s.[%1]").arg(columna);
    switch (c.tipo) {
      case maker::CondicionSeleccion::Igual:
        where += QStringLiteral(" = ") + Texto(c.valor);
        break;
      case maker::CondicionSeleccion::NoNulo:
        where += QStringLiteral(" IS NOT NULL");
        break;
      case maker::CondicionSeleccion::Nulo:
        where += QStringLiteral(" IS NULL");
        break;
    }
  }
  auto rs = std::make_shared<ado::Recordset>();
  rs->Open(QStringLiteral("SELECT s.IDARTICULO, a.Descripcion, s.NROLOTE, s.CANTIDAD, "
                          "s.IDUNIDADBASE, s.IDPOSICION FROM V_MV_STOCK_QUARNEL AS s "
                          "LEFT JOIN V_MA_ARTICULOS AS a ON a.IdArticulo = s.IDARTICULO") +
               where + QStringLiteral(" ORDER BY s.id"),
           cn);
  std::vector<QStringList> filas;
  filas.reserve(size_t(rs->RecordCount()));
  for (; !rs->EOF_(); rs->MoveNext()) {
    QStringList fila;
    // The six indexes follow the SELECT list, and index 3 is CANTIDAD, the only cell formatted as
    // a number.
    for (int col = 0; col < 6; ++col) fila << TextoDe(rs->Fields(col).Value(), col == 3);
    filas.push_back(fila);
  }
  rs->Close();
  cn->Close();
  return filas;
}

void DefinirReporteAsignacion(maker::Reporte& reporte) {
  maker::DefinicionReporte d;
  d.columnas = QStringList{QStringLiteral("Artículo"), QStringLiteral("Descripción"),
                           QStringLiteral("Lote"),     QStringLiteral("Cantidad"),
                           QStringLiteral("Unidad"),   QStringLiteral("Posición")};
  // Only Cantidad, the fourth column, is right-aligned, matching the numeric cell at index 3.
  d.aLaDerecha = {false, false, false, true, false, false};
  d.sinFilas = QStringLiteral("No hay movimientos para este comprobante.");
  // The engine later calls this with the connection string and the conditions taken from the
  // selection formula.
  d.leerFilas = LeerFilasAsignacion;
  reporte.Definir(kNombre, std::move(d));
}

}  // namespace transfer
