/*
 * Reads and appends entries of the databases list file. LeerBases normalises line ends, splits
 * each line with CamposDeLinea and keeps lines with at least five fields. RegistrarBaseEnArchivo
 * appends one comma-joined line, enciphering the password through the shared Funciones object and
 * separating the entry from an unterminated last line. NombreEntradaBase, TextoValidoParaBases and
 * TextoRepresentableEnBases build or check the values that go into those fields.
 */
#include "app/bases.h"

#include "platform/maker/funciones.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/win1252.h"

QString RutaBases() {
  return maker::gFunciones().AgregarBarra(rt::App::Path()) + QStringLiteral("BASES.TXT");
}

QString NombreEntradaBase(const QString& base, const QString& servidor) {
  QString host = rt::Trim(servidor);
  const int dos = host.indexOf(QLatin1Char(':'));
  // Example: base " ventas " and servidor " srv1 : 1433" give "VENTAS / SRV1".
  if (dos >= 0) host = rt::Trim(host.left(dos));
  return rt::UCase(rt::Trim(base)) + QStringLiteral(" / ") + rt::UCase(host);
}

bool TextoValidoParaBases(const QString& texto) {
  for (QChar c : texto) {
    if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QChar(13) || c == QChar(10))
      return false;
  }
  return true;
}

bool TextoRepresentableEnBases(const QString& texto) {
  // A name passes only when converting it to Windows-1252 and back returns it unchanged.
  return rt::FromWin1252(rt::ToWin1252(texto)) == texto;
}

namespace {

// The fields of one line: split at commas outside quotes, as Input # reads them.
std::vector<QString> CamposDeLinea(const QString& linea) {
  std::vector<QString> campos;
  qsizetype i = 0;
  const qsizetype n = linea.size();
  // Example: the line   "a, b" x ,c , gives three fields. The first is "a, b", with the text " x "
  // after the quote dropped. The second is "c", and the trailing comma adds an empty third. A
  // quote with no closing quote takes the rest of the line.
  for (;;) {
    while (i < n && linea.at(i) == QLatin1Char(' ')) ++i;
    QString campo;
    if (i < n && linea.at(i) == QLatin1Char('"')) {
      const qsizetype cierre = linea.indexOf(QLatin1Char('"'), i + 1);
      const qsizetype fin = cierre < 0 ? n : cierre;
      campo = linea.mid(i + 1, fin - i - 1);
      i = cierre < 0 ? n : cierre + 1;
      // Anything between the closing quote and the comma is dropped, as Input # does.
      const qsizetype coma = linea.indexOf(QLatin1Char(','), i);
      i = coma < 0 ? n : coma;
    } else {
      const qsizetype coma = linea.indexOf(QLatin1Char(','), i);
      const qsizetype fin = coma < 0 ? n : coma;
      campo = linea.mid(i, fin - i);
      while (campo.endsWith(QLatin1Char(' '))) campo.chop(1);
      i = fin;
    }
    campos.push_back(campo);
    // Reaching n means no comma followed, so the last field is already pushed; otherwise i stands
    // on a comma.
    if (i >= n) break;
    ++i;  // the comma; a field (maybe empty) follows
  }
  return campos;
}

}  // namespace

std::vector<EntradaBase> LeerBases(const QString& ruta) {
  std::vector<EntradaBase> entradas;
  if (!rt::FileExists(ruta)) return entradas;
  QString texto = rt::ReadAllText(ruta);
  texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // A lone CR also ends a line, which is how the CR written before an entry by
  // RegistrarBaseEnArchivo separates it from the line before.
  texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  for (const QString& linea : texto.split(QLatin1Char('\n'))) {
    if (rt::Trim(linea).isEmpty()) continue;
    const std::vector<QString> c = CamposDeLinea(linea);
    // Fields beyond the fifth are ignored.
    if (c.size() < 5) continue;
    entradas.push_back(EntradaBase{c[0], c[1], c[2], c[3], c[4]});
  }
  return entradas;
}

void RegistrarBaseEnArchivo(const QString& nombre, const QString& base, const QString& login,
                            const QString& clave, QString servidor, bool oracle) {
  RegistrarBaseEnArchivo(RutaBases(), nombre, base, login, clave, std::move(servidor), oracle);
}

void RegistrarBaseEnArchivo(const QString& ruta, const QString& nombre, const QString& base,
                            const QString& login, const QString& clave, QString servidor,
                            bool oracle) {
  if (oracle) servidor = QStringLiteral("#") + servidor;

  QString ultimo;
  if (rt::FileExists(ruta)) {
    // Only the text after the last CR LF matters: when it is not blank, the file's last entry has
    // no line end yet.
    const QStringList trozos = rt::ReadAllText(ruta).split(QStringLiteral("\r\n"));
    ultimo = trozos.isEmpty() ? QString() : trozos.last();
  }
  // The password is enciphered before the file is opened for appending.
  const QString cifrada = maker::gFunciones().Cifrar(clave);

  rt::OutputFile f(ruta, rt::OutputFile::kAppend);
  QString linea;
  if (!rt::Trim(ultimo).isEmpty()) linea += QChar(13);
  linea += rt::Trim(nombre) + QLatin1Char(',') + rt::Trim(base) + QLatin1Char(',') +
           rt::Trim(login) + QLatin1Char(',') + rt::Trim(cifrada) + QLatin1Char(',') +
           rt::Trim(servidor);
  f.Print(linea);
  f.Close();
}
