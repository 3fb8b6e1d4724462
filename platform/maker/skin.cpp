/*
 * Maps a skin file or folder to the Qt style sheet beside it, and applies that sheet through the
 * applier the program installs. LoadSkin stores the path that ApplyWindow later reads, so it must
 * run first.
 */
#include "platform/maker/skin.h"

#include <QFileInfo>

#include "platform/runtime/err.h"
#include "platform/runtime/files.h"

namespace maker {

namespace {
AplicadorEstilo& Aplicador() {
  static AplicadorEstilo a;
  return a;
}
}  // namespace

void InstalarAplicadorEstilo(AplicadorEstilo aplicador) {
  Aplicador() = std::move(aplicador);
}

bool SkinFramework::LoadSkin(const QString& skinFile, const QString& definition) {
  QString file = rt::NativePath(skinFile);
  while (file.endsWith(QLatin1Char('/'))) file.chop(1);
  const QString def = rt::NativePath(definition).trimmed();
  if (!def.isEmpty()) {
    // A skin folder with its definition file: the sheet is named after the definition.
    ruta_ = file + QLatin1Char('/') + QFileInfo(def).completeBaseName() + QStringLiteral(".qss");
  } else {
    // Without a definition only the last suffix is swapped: completeBaseName turns "a.b.cjstyles"
    // into "a.b", giving "a.b.qss".
    const QFileInfo info(file);
    ruta_ = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".qss");
  }
  ruta_ = rt::ResolveFileName(ruta_);
  return rt::FileExists(ruta_);
}

bool SkinFramework::ApplyWindow(ui::Form&) {
  if (ruta_.isEmpty() || !rt::FileExists(ruta_)) return false;
  QString sheet;
  // An unreadable file counts as not applied and leaves aplicado_ unchanged.
  if (!rt::Try([&] { sheet = rt::ReadAllText(ruta_); })) return false;
  // Without an installed applier the sheet is still read and recorded as applied, and the call
  // returns true.
  if (Aplicador()) Aplicador()(sheet);
  aplicado_ = ruta_;
  return true;
}

}  // namespace maker
