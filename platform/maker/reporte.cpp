#include "platform/maker/reporte.h"

#include <sqlite3.h>

#include <QDir>
#include <memory>

#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/maker/funciones.h"
#include "platform/maker/sistema.h"
#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/runtime/files.h"
#include "platform/runtime/numbers.h"

namespace maker {

namespace {

GeneradorPdf& Generador() {
  static GeneradorPdf g;
  return g;
}

[[noreturn]] void Fail(const QString& description) {
  rt::Raise(kErrReporte, description);
}

const QString kAsignacion = QStringLiteral("RP_AsignacionUbicacion");
const QString kTabla = QStringLiteral("V_MV_STOCK_QUARNEL");

// Closes the statement on every way out.
struct Statement {
  sqlite3_stmt* s = nullptr;
  ~Statement() { sqlite3_finalize(s); }
};

QString ColumnText(sqlite3_stmt* s, int col) {
  const void* p = sqlite3_column_text16(s, col);
  if (!p) return {};
  return QString::fromUtf16(static_cast<const char16_t*>(p), sqlite3_column_bytes16(s, col) / 2);
}

// The table's columns as the database spells them.
QStringList ColumnsOf(sqlite3* db, const QString& table) {
  Statement st;
  const QByteArray sql = "PRAGMA table_info(\"" + table.toUtf8() + "\")";
  if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st.s, nullptr) != SQLITE_OK)
    Fail(QStringLiteral("No se pudo leer la tabla %1: %2")
             .arg(table, QString::fromUtf8(sqlite3_errmsg(db))));
  QStringList cols;
  while (sqlite3_step(st.s) == SQLITE_ROW) cols << ColumnText(st.s, 1);
  return cols;
}

// The rows of the transfer document that the conditions select, in the order they were
// written. Values are bound; only column names checked against the table reach the text.
std::vector<QStringList> LeerFilasAsignacion(const QString& connString,
                                             const std::vector<CondicionSeleccion>& conds) {
  auto cn = std::make_shared<ado::Connection>();
  cn->Open(connString);
  sqlite3* db = cn->Handle();
  const QStringList columns = ColumnsOf(db, kTabla);
  if (columns.isEmpty()) Fail(QStringLiteral("La base de datos no tiene la tabla %1").arg(kTabla));

  QString where;
  QStringList values;
  for (const CondicionSeleccion& c : conds) {
    if (c.tabla.compare(kTabla, Qt::CaseInsensitive) != 0)
      Fail(QStringLiteral("La fórmula de selección nombra la tabla %1; el reporte lee %2")
               .arg(c.tabla, kTabla));
    QString column;
    for (const QString& col : columns)
      if (col.compare(c.campo, Qt::CaseInsensitive) == 0) column = col;
    if (column.isEmpty())
      Fail(QStringLiteral("La tabla %1 no tiene el campo %2").arg(kTabla, c.campo));
    where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    where += QStringLiteral("s.\"%1\"").arg(column);
    switch (c.tipo) {
      case CondicionSeleccion::Igual:
        values << c.valor;
        where += QStringLiteral(" = ?%1").arg(values.size());
        break;
      case CondicionSeleccion::NoNulo:
        where += QStringLiteral(" IS NOT NULL");
        break;
      case CondicionSeleccion::Nulo:
        where += QStringLiteral(" IS NULL");
        break;
    }
  }
  const QString sql =
      QStringLiteral(
          "SELECT s.IDARTICULO, a.Descripcion, s.NROLOTE, s.CANTIDAD, s.IDUNIDADBASE, "
          "s.IDPOSICION FROM V_MV_STOCK_QUARNEL AS s LEFT JOIN V_MA_ARTICULOS AS a "
          "ON a.IdArticulo = s.IDARTICULO") +
      where + QStringLiteral(" ORDER BY s.rowid");
  Statement st;
  if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &st.s, nullptr) != SQLITE_OK)
    Fail(QStringLiteral("No se pudieron leer los datos del reporte: %1")
             .arg(QString::fromUtf8(sqlite3_errmsg(db))));
  for (int i = 0; i < values.size(); ++i)
    sqlite3_bind_text16(st.s, i + 1, values[i].utf16(), int(values[i].size() * 2),
                        SQLITE_TRANSIENT);
  std::vector<QStringList> rows;
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    QStringList row;
    for (int col = 0; col < 6; ++col) {
      const int type = sqlite3_column_type(st.s, col);
      if (col == 3 && (type == SQLITE_INTEGER || type == SQLITE_FLOAT))
        row << rt::FormatGeneral(sqlite3_column_double(st.s, col));
      else
        row << ColumnText(st.s, col).trimmed();
    }
    rows.push_back(row);
  }
  if (rc != SQLITE_DONE)
    Fail(QStringLiteral("No se pudieron leer los datos del reporte: %1")
             .arg(QString::fromUtf8(sqlite3_errmsg(db))));
  return rows;
}

QString Value(const std::map<QString, QString>& keys, const char* key) {
  auto it = keys.find(QLatin1String(key));
  return it == keys.end() ? QString() : it->second;
}

}  // namespace

void InstalarGeneradorPdf(GeneradorPdf generador) {
  Generador() = std::move(generador);
}

bool HayPantalla() {
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (platform.startsWith(QLatin1String("offscreen")) ||
      platform.startsWith(QLatin1String("minimal")))
    return false;
  return !qEnvironmentVariable("DISPLAY").isEmpty() ||
         !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

QString ConexionDeOdbc(const QString& odbc) {
  const auto keys = ado::ParseConnectionString(odbc);
  if (!Value(keys, "PROVIDER").isEmpty()) return odbc;
  QString database = Value(keys, "DSN");
  if (database.isEmpty()) database = Value(keys, "DATABASE");
  if (database.isEmpty())
    Fail(QStringLiteral("El texto de conexión del reporte no nombra una base de datos: %1")
             .arg(odbc));
  const QDir datos(ado::DataRoot() + QStringLiteral("/datos"));
  QStringList servers;
  for (const QString& server : datos.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    if (ado::FindDatabaseFile(server, database)) servers << server;
  }
  if (servers.isEmpty())
    Fail(QStringLiteral("No se encuentra la base de datos %1 del reporte").arg(database));
  if (servers.size() > 1)
    Fail(QStringLiteral("La base de datos %1 del reporte está en más de un servidor (%2)")
             .arg(database, servers.join(QStringLiteral(", "))));
  return QStringLiteral("Provider=SQLOLEDB;Server=%1;Database=%2;UId=%3;Pwd=%4;")
      .arg(servers.front(), database, Value(keys, "UID"), Value(keys, "PWD"));
}

Reporte::Reporte() {
  abrirDocumento = [](const QString& path) {
    if (!HayPantalla()) return;
    long result = 0;
    gSistema().AbrirDocumento(0, {}, path, {}, {}, 1, result);
    if (result <= 32)
      Fail(QStringLiteral("No se pudo abrir el visor de documentos; el reporte está en %1")
               .arg(path));
  };
}

void Reporte::Formulas(const std::vector<QString>& formulas, int count) {
  formulas_.clear();
  for (int i = 1; i <= count && i < static_cast<int>(formulas.size()); ++i)
    formulas_.push_back(formulas[i]);
}

void Reporte::Imprimir(const QString& name, const std::vector<QString>&, const QString& selection,
                       const QString& odbc, const QString& f1, const QString& f2, const QString& f3,
                       const QString& f4, const rt::Variant&, const QString&, const QString&,
                       const QString&) {
  if (name.trimmed().compare(kAsignacion, Qt::CaseInsensitive) != 0)
    Fail(QStringLiteral("El reporte %1 no existe").arg(name));
  if (!Generador()) Fail(QStringLiteral("Este equipo no puede dibujar reportes"));

  DatosReporte d;
  d.nombre = kAsignacion;
  std::vector<QString> texts = formulas_;
  for (const QString* f : {&f1, &f2, &f3, &f4}) texts.push_back(*f);
  for (const QString& text : texts) {
    if (text.trimmed().isEmpty()) continue;
    const FormulaNombrada f = LeerFormula(text);
    auto is = [&](const char* n) {
      return f.nombre.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    };
    if (is("NombreEmpresa"))
      d.nombreEmpresa = f.valor;
    else if (is("Direccion"))
      d.direccion = f.valor;
    else if (is("Localidad"))
      d.localidad = f.valor;
    else if (is("TITULO"))
      d.titulo = f.valor;
  }
  // Parsed before anything is opened, so a bad formula costs nothing.
  const std::vector<CondicionSeleccion> conds = LeerSeleccion(selection);
  d.columnas = QStringList{QStringLiteral("Artículo"), QStringLiteral("Descripción"),
                           QStringLiteral("Lote"),     QStringLiteral("Cantidad"),
                           QStringLiteral("Unidad"),   QStringLiteral("Posición")};
  d.filas = LeerFilasAsignacion(ConexionDeOdbc(odbc), conds);

  const QString base = rutaReportes_.trimmed().isEmpty() ? rt::App::Path() : rutaReportes_;
  const QString folder =
      Funciones().AgregarBarra(rt::NativePath(base)) + QStringLiteral("reportes");
  if (!rt::MakeOwnerOnlyFolder(folder))
    Fail(QStringLiteral("No se pudo crear la carpeta de reportes %1").arg(folder));
  const QString path = folder + QLatin1Char('/') + kAsignacion + QStringLiteral(".pdf");
  Generador()(d, path);
  rt::MakeOwnerOnly(path);
  ultimo_ = d;
  ultimoDocumento_ = path;
  if (abrirDocumento) abrirDocumento(path);
}

}  // namespace maker
