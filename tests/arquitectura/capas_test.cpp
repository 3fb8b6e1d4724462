// The includes of the tree against the tables of docs/architecture.md ("What each folder may
// include"): which folders each folder may include, which library headers only some folders may
// include, and the named exceptions. The tables are read from the page itself.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include "testutil.h"

namespace {

const QString kPagina = QStringLiteral("docs/architecture.md");

// Headers that only the folders of soloEn may include: every header of a Qt module named in
// modulos, and the headers named in cabeceras.
struct Restriccion {
  QStringList modulos;
  QSet<QString> cabeceras;
  QStringList soloEn;
  QString fila;  // the row's text, for messages
};

struct Excepcion {
  QString archivo;
  QString include;
};

struct Reglas {
  QStringList carpetas;                    // the rows, in the page's order
  QHash<QString, QStringList> permitidas;  // folder -> the folders it may include
  QList<Restriccion> restricciones;
  QList<Excepcion> excepciones;
};

// One include that breaks a rule, and whether an exception of the page accepts it.
struct Hallazgo {
  QString archivo;
  int linea = 0;
  QString include;
  QString motivo;
  bool comillas = true;     // "include" or <include>
  bool deCabecera = false;  // a library header out of its folders, else a folder's include
};

QString Raiz() {
  return QStringLiteral(TF_SOURCE_DIR);
}

QStringList Celdas(const QString& linea) {
  QStringList celdas = linea.trimmed().split('|');
  if (!celdas.isEmpty() && celdas.first().trimmed().isEmpty()) celdas.removeFirst();
  if (!celdas.isEmpty() && celdas.last().trimmed().isEmpty()) celdas.removeLast();
  return celdas;
}

// The `quoted` names of a cell, a folder's trailing "/" dropped.
QStringList Nombres(const QString& celda) {
  static const QRegularExpression re(QStringLiteral("`([^`]+)`"));
  QStringList nombres;
  for (auto it = re.globalMatch(celda); it.hasNext();) {
    QString n = it.next().captured(1).trimmed();
    if (n.endsWith('/')) n.chop(1);
    nombres << n;
  }
  return nombres;
}

// The Qt headers folder of the Qt the test runs with.
QString CabecerasQt() {
  return QLibraryInfo::path(QLibraryInfo::HeadersPath);
}

// Every header file of a Qt module, by name ("QWidget", "qwidget.h", ...).
QSet<QString> CabecerasDeModulo(const QString& modulo) {
  QSet<QString> nombres;
  const QDir dir(CabecerasQt() + '/' + modulo);
  for (const QString& n : dir.entryList(QDir::Files)) nombres.insert(n);
  return nombres;
}

// Reads the tables that follow the heading "What each folder may include", up to the next
// section. Fails the test (and returns empty rules) when the page or a table is missing.
Reglas LeerReglas() {
  Reglas r;
  QFile f(Raiz() + '/' + kPagina);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    ADD_FAILURE() << "cannot read " << kPagina;
    return r;
  }
  QTextStream in(&f);
  bool dentro = false;
  enum class Tabla { Ninguna, Carpetas, Cabeceras, Excepciones } tabla = Tabla::Ninguna;
  while (!in.atEnd()) {
    const QString linea = in.readLine();
    if (linea.startsWith(QStringLiteral("#"))) {
      if (dentro) break;
      dentro = linea.contains(QStringLiteral("What each folder may include"));
      continue;
    }
    if (!dentro) continue;
    if (!linea.trimmed().startsWith('|')) {
      tabla = Tabla::Ninguna;
      continue;
    }
    const QStringList celdas = Celdas(linea);
    if (celdas.size() < 2 || celdas.first().trimmed().startsWith(QStringLiteral("---"))) continue;
    const QString primera = celdas.at(0).trimmed(), segunda = celdas.at(1).trimmed();
    if (tabla == Tabla::Ninguna) {  // the heading row names the table
      if (primera == QStringLiteral("folder") && segunda == QStringLiteral("may include"))
        tabla = Tabla::Carpetas;
      else if (primera == QStringLiteral("headers") && segunda == QStringLiteral("only in"))
        tabla = Tabla::Cabeceras;
      else if (primera == QStringLiteral("file") && segunda == QStringLiteral("includes"))
        tabla = Tabla::Excepciones;
      else
        ADD_FAILURE() << kPagina << ": a table of unknown kind: " << linea;
      continue;
    }
    const QStringList izquierda = Nombres(celdas.at(0)), derecha = Nombres(celdas.at(1));
    switch (tabla) {
      case Tabla::Carpetas:
        if (izquierda.size() != 1) {
          ADD_FAILURE() << kPagina << ": a row must name one folder: " << linea;
          break;
        }
        if (r.permitidas.contains(izquierda.first()))
          ADD_FAILURE() << kPagina << ": folder named twice: " << izquierda.first();
        r.carpetas << izquierda.first();
        r.permitidas.insert(izquierda.first(), derecha);
        break;
      case Tabla::Cabeceras: {
        Restriccion x;
        for (const QString& n : izquierda) {
          if (n.contains('.'))
            x.cabeceras.insert(n);
          else
            x.modulos << n;
        }
        x.soloEn = derecha;
        x.fila = linea;
        if (izquierda.isEmpty() || derecha.isEmpty())
          ADD_FAILURE() << kPagina << ": a row must name headers and folders: " << linea;
        r.restricciones << x;
        break;
      }
      case Tabla::Excepciones:
        if (izquierda.size() != 1 || derecha.size() != 1) {
          ADD_FAILURE() << kPagina << ": an exception names one file and one include: " << linea;
          break;
        }
        r.excepciones << Excepcion{izquierda.first(), derecha.first()};
        break;
      case Tabla::Ninguna:
        break;
    }
  }
  if (r.carpetas.isEmpty()) ADD_FAILURE() << kPagina << ": no table \"folder | may include\"";
  if (r.restricciones.isEmpty()) ADD_FAILURE() << kPagina << ": no table \"headers | only in\"";
  return r;
}

// The folder of the table a path of the tree belongs to: the longest row it begins with.
QString CarpetaDe(const Reglas& r, const QString& ruta) {
  QString mejor;
  for (const QString& c : r.carpetas)
    if ((ruta == c || ruta.startsWith(c + '/')) && c.size() > mejor.size()) mejor = c;
  return mejor;
}

// The .cpp and .h files of the tree, relative to its root, without tests/, bench/ and fuzz/,
// hidden folders and build folders.
void Fuentes(const QString& relativa, QStringList* out) {
  const QDir dir(Raiz() + (relativa.isEmpty() ? QString() : '/' + relativa));
  if (dir.exists(QStringLiteral("CMakeCache.txt"))) return;
  for (const QFileInfo& fi :
       dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString ruta = relativa.isEmpty() ? fi.fileName() : relativa + '/' + fi.fileName();
    if (fi.isDir()) {
      if (fi.fileName().startsWith('.')) continue;
      if (relativa.isEmpty() &&
          (fi.fileName() == QStringLiteral("tests") || fi.fileName() == QStringLiteral("bench") ||
           fi.fileName() == QStringLiteral("fuzz")))
        continue;
      Fuentes(ruta, out);
    } else if (fi.suffix() == QStringLiteral("cpp") || fi.suffix() == QStringLiteral("h")) {
      *out << ruta;
    }
  }
}

// Where a "quoted" include (or an <angled> one that names a file of the tree) leads, relative
// to the root, as the compiler finds it: next to the including file first, then from the root.
// Empty for a header of another library.
QString Destino(const QString& archivo, const QString& include, bool comillas) {
  const QString junto = QDir::cleanPath(QFileInfo(archivo).path() + '/' + include);
  const QDir raiz(Raiz());
  if (comillas && (QFileInfo::exists(raiz.filePath(junto)) || !include.contains('/') ||
                   include.startsWith(QStringLiteral("."))))
    return junto;
  // From the root when its first folder is one of the tree ("db/schema_sql.h" is generated).
  if (QFileInfo::exists(raiz.filePath(include)) ||
      (comillas && QFileInfo(raiz.filePath(include.section('/', 0, 0))).isDir()))
    return QDir::cleanPath(include);
  return {};
}

bool Restringida(const Restriccion& x, const QHash<QString, QSet<QString>>& modulos,
                 const QString& include) {
  if (x.cabeceras.contains(include)) return true;
  for (const QString& m : x.modulos) {
    if (include == m || include.startsWith(m + '/')) return true;
    if (!include.contains('/') && modulos.value(m).contains(include)) return true;
  }
  return false;
}

// Every include of the tree that breaks a rule of the page, exceptions included.
QList<Hallazgo> Hallazgos(const Reglas& r) {
  QHash<QString, QSet<QString>> modulos;
  for (const Restriccion& x : r.restricciones)
    for (const QString& m : x.modulos) {
      modulos.insert(m, CabecerasDeModulo(m));
      if (modulos.value(m).isEmpty())
        ADD_FAILURE() << "no headers of the Qt module " << m << " in " << CabecerasQt();
    }
  QStringList fuentes;
  Fuentes(QString(), &fuentes);
  QSet<QString> conFuentes;
  QList<Hallazgo> hallazgos;
  static const QRegularExpression re(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
  for (const QString& archivo : fuentes) {
    const QString carpeta = CarpetaDe(r, archivo);
    if (carpeta.isEmpty()) {
      hallazgos << Hallazgo{archivo, 0, QString(),
                            QStringLiteral("the file is in no folder of the table of ") + kPagina};
      continue;
    }
    conFuentes.insert(carpeta);
    QFile f(Raiz() + '/' + archivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
      ADD_FAILURE() << "cannot read " << archivo;
      continue;
    }
    QTextStream in(&f);
    for (int n = 1; !in.atEnd(); ++n) {
      const auto m = re.match(in.readLine());
      if (!m.hasMatch()) continue;
      const bool comillas = m.captured(1) == QStringLiteral("\"");
      const QString include = m.captured(2).trimmed();
      for (const Restriccion& x : r.restricciones)
        if (!x.soloEn.contains(carpeta) && Restringida(x, modulos, include))
          hallazgos << Hallazgo{
              archivo,  n,
              include,  QStringLiteral("only %1 may include it").arg(x.soloEn.join(", ")),
              comillas, true};
      const QString destino = Destino(archivo, include, comillas);
      if (destino.isEmpty()) continue;
      const QString a = CarpetaDe(r, destino);
      if (a.isEmpty())
        hallazgos << Hallazgo{archivo, n, include,
                              QStringLiteral("it is in no folder of the table"), comillas};
      else if (a != carpeta && !r.permitidas.value(carpeta).contains(a))
        hallazgos << Hallazgo{archivo, n, include,
                              QStringLiteral("%1 may include only %2")
                                  .arg(carpeta, r.permitidas.value(carpeta).isEmpty()
                                                    ? QStringLiteral("itself")
                                                    : r.permitidas.value(carpeta).join(", ")),
                              comillas};
    }
  }
  for (const QString& c : r.carpetas)
    if (!conFuentes.contains(c))
      ADD_FAILURE() << kPagina << " names " << c << ", which has no source";
  return hallazgos;
}

bool Exceptuado(const Reglas& r, const Hallazgo& h) {
  for (const Excepcion& e : r.excepciones)
    if (e.archivo == h.archivo && e.include == h.include) return true;
  return false;
}

QString Texto(const Hallazgo& h) {
  if (h.include.isEmpty()) return h.archivo + ": " + h.motivo;
  const QString include = h.comillas ? '"' + h.include + '"' : '<' + h.include + '>';
  return QStringLiteral("%1:%2 includes %3: %4 (%5)")
      .arg(h.archivo)
      .arg(h.linea)
      .arg(include, h.motivo, kPagina);
}

TEST(Capas, TheTableNamesOnlyFoldersBelowEachRow) {
  const Reglas r = LeerReglas();
  for (int i = 0; i < r.carpetas.size(); ++i) {
    const QString& c = r.carpetas.at(i);
    EXPECT_TRUE(QFileInfo::exists(Raiz() + '/' + c)) << kPagina << " names " << c;
    for (const QString& p : r.permitidas.value(c))
      EXPECT_GT(r.carpetas.indexOf(p), i)
          << kPagina << ": " << c << " may include " << p << ", which is not a row below it";
  }
  for (const Restriccion& x : r.restricciones)
    for (const QString& c : x.soloEn)
      EXPECT_TRUE(r.carpetas.contains(c)) << kPagina << ": " << c << " is no row of the table";
}

TEST(Capas, EachFolderIncludesOnlyTheFoldersTheTableAllows) {
  const Reglas r = LeerReglas();
  for (const Hallazgo& h : Hallazgos(r))
    if (!h.deCabecera && !Exceptuado(r, h)) ADD_FAILURE() << Texto(h);
}

TEST(Capas, QtWidgetsQtGuiAndTheEnginesOnlyWhereTheTableSays) {
  const Reglas r = LeerReglas();
  for (const Hallazgo& h : Hallazgos(r))
    if (h.deCabecera && !Exceptuado(r, h)) ADD_FAILURE() << Texto(h);
}

TEST(Capas, EveryExceptionOfThePageIsStillAnInclude) {
  const Reglas r = LeerReglas();
  const QList<Hallazgo> hallazgos = Hallazgos(r);
  for (const Excepcion& e : r.excepciones) {
    bool usada = false;
    for (const Hallazgo& h : hallazgos)
      usada = usada || (h.archivo == e.archivo && h.include == e.include);
    EXPECT_TRUE(usada) << e.archivo << " no longer includes \"" << e.include
                       << "\" against the rule: remove its exception from " << kPagina;
  }
}

}  // namespace
