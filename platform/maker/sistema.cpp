/*
 * Reports the host name, user name and program folder from the runtime, and passes documents to
 * the desktop's xdg-open.
 */
#include "platform/maker/sistema.h"

#include <QFileInfo>
#include <QProcess>

#include "platform/runtime/app.h"
#include "platform/runtime/environment.h"

namespace maker {

QString Sistema::NombreEquipo() const {
  return rt::ComputerName();
}
QString Sistema::UsuarioWindows() const {
  return rt::UserName();
}
QString Sistema::CarpetaAlternativa() const {
  return rt::App::Path();
}

long Sistema::AbrirDocumento(long, const QString&, const QString& document, const QString&,
                             const QString&, int, long& result) const {
  // A text containing "://" counts as an address and skips the existence check.
  const bool isAddress = document.contains(QStringLiteral("://"));
  if (!isAddress && !QFileInfo::exists(document)) {
    result = 2;
    return result;
  }
  // The handler is started detached and nothing waits for it, so 42 only says it started, not that
  // it opened the document.
  result = QProcess::startDetached(QStringLiteral("xdg-open"), {document}) ? 42 : 31;
  return result;
}

}  // namespace maker
