/*
 * Finds the program folder and keeps the title and help file in one function-local static
 * AppState. The executable name is fixed. Path is worked out on every call: a pinned path wins,
 * then QUARNEL_HOME, then an absolute XDG_DATA_HOME or ~/.local/share, with "quarnel" added. The
 * result is made absolute, cleaned and created owner-only each time.
 */
#include "platform/runtime/app.h"

#include <QDir>

#include "platform/runtime/files.h"

namespace rt {

namespace {

struct AppState {
  QString path;  // pinned by SetPath; empty follows the environment
  QString title = QStringLiteral("Transferencia entre Posiciones");
  QString helpFile;
};

AppState& State() {
  // Built on first use, so the default title is in place before any call.
  static AppState state;
  return state;
}

// An absolute folder without its trailing separators ("/" stays "/").
QString CleanFolder(const QString& folder) {
  QString p = QDir::cleanPath(QDir(folder).absolutePath());
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  return p;
}

}  // namespace

QString App::Path() {
  QString folder = State().path;
  if (folder.isEmpty()) folder = qEnvironmentVariable("QUARNEL_HOME");
  if (folder.isEmpty()) {
    // A relative XDG_DATA_HOME is invalid and ignored.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base = !data.isEmpty() && QDir::isAbsolutePath(data)
                             ? data
                             : QDir::homePath() + QStringLiteral("/.local/share");
    folder = base + QStringLiteral("/quarnel");
  }
  folder = CleanFolder(folder);
  MakeOwnerOnlyFolder(folder);
  return folder;
}

void App::SetPath(const QString& path) {
  State().path = path;
}

QString App::EXEName() {
  return QStringLiteral("transferencias");
}

QString App::Title() {
  return State().title;
}
void App::SetTitle(const QString& title) {
  State().title = title;
}

QString App::HelpFile() {
  return State().helpFile;
}
void App::SetHelpFile(const QString& path) {
  State().helpFile = path;
}

}  // namespace rt
