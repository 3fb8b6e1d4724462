/*
 * Builds and writes a desktop launcher that starts this program with a session parameter string.
 * TextoLanzador assembles the launcher text from two private escapers. ArgumentoExec quotes each
 * Exec argument first, and EscaparValor then escapes the whole Exec value. CrearLanzador writes
 * that text through QSaveFile and then adds the execute bits. CarpetaEscritorio,
 * ProgramaEjecutable and ArgumentosAccesoDirecto supply the folder, program and arguments it is
 * given.
 */
#include "app/atajo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/runtime/err.h"

QString CarpetaEscritorio() {
  return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString ProgramaEjecutable() {
  // applicationFilePath needs a live application object; without one the path comes from resolving
  // the /proc/self/exe link, which yields an empty string when it cannot be resolved.
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ArgumentosAccesoDirecto(const QString& servidor, const QString& base,
                                const QString& usuario) {
  // Only server, database and user vary; every other parameter is written with an empty value.
  return QStringLiteral(" ; @server=") + servidor + QStringLiteral("; @dbname=") + base +
         QStringLiteral("; @usuario=") + usuario +
         QStringLiteral("; @Password=; @ParametroAdicional=; zeko@ ; @UsuarioLogeado = ; @Caja=;");
}

namespace {

// A value of a launcher key: backslash, CR, LF and tab escaped.
QString EscaparValor(const QString& s) {
  QString r;
  for (QChar c : s) {
    if (c == QLatin1Char('\\'))
      r += QStringLiteral("\\\\");
    else if (c == QChar(10))
      r += QStringLiteral("\\n");
    else if (c == QChar(13))
      r += QStringLiteral("\\r");
    else if (c == QChar(9))
      r += QStringLiteral("\\t");
    else
      r += c;
  }
  return r;
}

// One argument of Exec: in double quotes, with ", `, $ and \ escaped by a backslash, and % doubled
// (it would start a field code).
QString ArgumentoExec(const QString& s) {
  QString r = QStringLiteral("\"");
  for (QChar c : s) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
        c == QLatin1Char('\\'))
      r += QLatin1Char('\\');
    if (c == QLatin1Char('%')) r += QLatin1Char('%');
    r += c;
  }
  return r + QLatin1Char('"');
}

}  // namespace

// The escaping order matters: a backslash in an argument is doubled by ArgumentoExec and doubled
// again by EscaparValor, so "a\b" ends up as "a\\\\b" inside its quotes, while "50%" becomes
// "50%%".
QString TextoLanzador(const QString& nombre, const QString& programa, const QString& argumentos) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Version=1.0\n"
             "Name=") +
         EscaparValor(nombre) + QStringLiteral("\nExec=") +
         EscaparValor(ArgumentoExec(programa) + QLatin1Char(' ') + ArgumentoExec(argumentos)) +
         QStringLiteral("\nTerminal=false\n");
}

bool CrearLanzador(const QString& carpeta, const QString& nombre, const QString& programa,
                   const QString& argumentos) {
  const QString ruta = QDir(carpeta).filePath(nombre + QStringLiteral(".desktop"));
  // An existing file returns false before the folder is checked, so a duplicate name never raises.
  if (QFileInfo::exists(ruta)) return false;
  if (!QFileInfo(carpeta).isDir()) rt::Raise(76, QStringLiteral("Path not found: ") + carpeta);

  // QSaveFile writes to a temporary file and renames it only on commit, so a failed write leaves
  // no launcher at ruta.
  QSaveFile f(ruta);
  const QByteArray texto = TextoLanzador(nombre, programa, argumentos).toUtf8();
  if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size() || !f.commit())
    rt::Raise(rt::kErrFileAccess, QStringLiteral("Path/File access error: ") + ruta);
  const auto permisos = QFile::permissions(ruta) | QFileDevice::ExeOwner | QFileDevice::ExeUser |
                        QFileDevice::ExeGroup | QFileDevice::ExeOther;
  // When the run bits cannot be added, the committed file is removed before raising, so no
  // launcher is left without them.
  if (!QFile::setPermissions(ruta, permisos)) {
    QFile::remove(ruta);
    rt::Raise(rt::kErrFileAccess, QStringLiteral("Path/File access error: ") + ruta);
  }
  return true;
}
