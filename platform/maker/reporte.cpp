#include "platform/maker/reporte.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/maker/funciones.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/runtime/files.h"
#include "platform/ui/host.h"

namespace maker {

namespace {

GeneradorPdf& Generador() {
  static GeneradorPdf g;
  return g;
}

[[noreturn]] void Fail(const QString& description) {
  rt::Raise(kErrReporte, description);
}

QString Value(const std::map<QString, QString>& keys, const char* key) {
  auto it = keys.find(QLatin1String(key));
  return it == keys.end() ? QString() : it->second;
}

// The report being drawn, for AvanceReporte.
struct Avance {
  QString linea;  // the status window's first line
  int total = 0;
};
Avance*& AvanceActual() {
  static Avance* actual = nullptr;
  return actual;
}

// Closes the status window and forgets the report being drawn on every way out of Imprimir.
struct FinImpresion {
  Avance avance;
  FinImpresion() { AvanceActual() = &avance; }
  ~FinImpresion() {
    AvanceActual() = nullptr;
    gVentanaEspera().Cerrar();
  }
};

void AvisarVisorNoDisponible(const QString& path) {
  ui::MsgBox(QStringLiteral("No se pudo abrir el visor de PDF. El reporte se guardó en: ") + path,
             ui::Mb::OKOnly | ui::Mb::Exclamation, rt::App::Title());
}

}  // namespace

void InstalarGeneradorPdf(GeneradorPdf generador) {
  Generador() = std::move(generador);
}

void AvanceReporte(int filasDibujadas) {
  const Avance* a = AvanceActual();
  if (!a) return;
  gVentanaEspera().Actualizar(0, a->linea,
                              QStringLiteral("Fila %1 de %2").arg(filasDibujadas).arg(a->total));
}

bool HayPantalla() {
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (platform.startsWith(QLatin1String("offscreen")) ||
      platform.startsWith(QLatin1String("minimal")))
    return false;
  return !qEnvironmentVariable("DISPLAY").isEmpty() ||
         !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

QString ConexionDeOdbc(const QString& odbc, const ado::Connection* sesion) {
  const auto keys = ado::ParseConnectionString(odbc);
  if (!Value(keys, "PROVIDER").isEmpty()) return odbc;
  QString database = Value(keys, "DSN");
  if (database.isEmpty()) database = Value(keys, "DATABASE");
  if (database.isEmpty())
    Fail(QStringLiteral("El texto de conexión del reporte no nombra una base de datos: %1")
             .arg(odbc));
  QStringList servers;
  // The session's database is read where the session has it, whatever else of that name the
  // program folder holds.
  if (sesion && sesion->State() == ado::adStateOpen &&
      sesion->DefaultDatabase().trimmed().compare(database.trimmed(), Qt::CaseInsensitive) == 0) {
    servers << sesion->Server();
  } else {
    const QDir datos(ado::DataRoot() + QStringLiteral("/datos"));
    for (const QString& folder : datos.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
      if (ado::FindDatabaseFile(folder, database)) servers << folder;
    }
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
  if (HayPantalla()) visor = QStringLiteral("xdg-open");
}

void Reporte::Definir(const QString& name, DefinicionReporte definicion) {
  definiciones_.insert_or_assign(name.trimmed().toUpper(),
                                 Definido{name.trimmed(), std::move(definicion)});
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
  const auto found = definiciones_.find(name.trimmed().toUpper());
  if (found == definiciones_.end()) Fail(QStringLiteral("El reporte %1 no existe").arg(name));
  const DefinicionReporte definicion = found->second.definicion;
  if (!Generador()) Fail(QStringLiteral("Este equipo no puede dibujar reportes"));

  DatosReporte d;
  d.nombre = found->second.nombre;
  d.columnas = definicion.columnas;
  d.aLaDerecha = definicion.aLaDerecha;
  d.aLaDerecha.resize(size_t(d.columnas.size()), false);
  d.sinFilas = definicion.sinFilas;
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
  const std::shared_ptr<ado::Connection> sesion = sesion_.lock();
  const QString conexion = ConexionDeOdbc(odbc, sesion.get());

  QString path;
  {
    FinImpresion fin;
    fin.avance.linea = d.titulo.trimmed().isEmpty() ? d.nombre : d.titulo;
    VentanaEspera& espera = gVentanaEspera();
    espera.Mostrar(QStringLiteral("Generando Reporte"), 0);
    espera.Actualizar(0, fin.avance.linea, QStringLiteral("Leyendo los datos...."));
    if (definicion.leerFilas) d.filas = definicion.leerFilas(conexion, conds);
    fin.avance.total = int(d.filas.size());

    const QString base = rutaReportes_.trimmed().isEmpty() ? rt::App::Path() : rutaReportes_;
    const QString folder =
        Funciones().AgregarBarra(rt::NativePath(base)) + QStringLiteral("reportes");
    if (!rt::MakeOwnerOnlyFolder(folder))
      Fail(QStringLiteral("No se pudo crear la carpeta de reportes %1").arg(folder));
    path = folder + QLatin1Char('/') + d.nombre + QStringLiteral(".pdf");
    AvanceReporte(0);
    Generador()(d, path);
    rt::MakeOwnerOnly(path);
  }
  ultimo_ = d;
  ultimoDocumento_ = path;
  if (abrirDocumento)
    abrirDocumento(path);
  else
    AbrirEnVisor(path);
}

void Reporte::AbrirEnVisor(const QString& path) const {
  if (visor.trimmed().isEmpty()) return;
  auto proceso = std::make_unique<QProcess>();
  proceso->setProgram(visor);
  proceso->setArguments({path});
  proceso->setStandardOutputFile(QProcess::nullDevice());
  proceso->setStandardErrorFile(QProcess::nullDevice());
  proceso->start();
  if (!proceso->waitForStarted()) {
    AvisarVisorNoDisponible(path);
    return;
  }
  // The desktop's opener ends with 0 when the viewer showed the file; any other status (1 to 3
  // a bad call, no such file, no viewer for PDF; 4 no application could open it) means the
  // operator saw nothing. A signal ends an opener that stayed while the viewer it started was
  // open, closed with the session or killed: the report was shown.
  auto fallo = [](const QProcess& p) {
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() != 0;
  };
  if (!QCoreApplication::instance()) {
    // No event loop to hear from it later: wait for the viewer here.
    proceso->waitForFinished(-1);
    if (fallo(*proceso)) AvisarVisorNoDisponible(path);
    return;
  }
  // The desktop's opener ends at once when it finds no viewer, and may stay while the viewer
  // is open: its end is heard later, without holding up the window.
  QProcess* p = proceso.release();
  p->setParent(QCoreApplication::instance());
  QObject::connect(p, &QProcess::finished, p, [p, path, fallo] {
    if (fallo(*p)) AvisarVisorNoDisponible(path);
    p->deleteLater();
  });
}

}  // namespace maker
