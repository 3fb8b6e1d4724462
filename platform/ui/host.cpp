/*
 * Builds the MsgBox button lists and their Spanish captions, keeps the one process-wide host
 * pointer, and sends the MsgBox, InputBox and DoEvents shortcuts to whichever host is current.
 * CurrentHost falls back to a ScriptedHost built on first use, so callers always get a host.
 * SetHost swaps the pointer and returns the previous one so that it can be restored.
 */
#include "platform/ui/host.h"

#include "platform/ui/scripted_host.h"

namespace ui {

// Mb::Buttons keeps only the low three bits, so style 4 + 32 (YesNo with Question) yields {Yes,
// No}, and the unused values 6 and 7 fall to the single OK button.
std::vector<int> ButtonsOf(int style) {
  switch (Mb::Buttons(style)) {
    case Mb::OKCancel:
      return {Mb::OK, Mb::Cancel};
    case Mb::AbortRetryIgnore:
      return {Mb::Abort, Mb::Retry, Mb::Ignore};
    case Mb::YesNoCancel:
      return {Mb::Yes, Mb::No, Mb::Cancel};
    case Mb::YesNo:
      return {Mb::Yes, Mb::No};
    case Mb::RetryCancel:
      return {Mb::Retry, Mb::Cancel};
    default:
      return {Mb::OK};
  }
}

QString ButtonCaption(int answer) {
  switch (answer) {
    case Mb::OK:
      return QStringLiteral("Aceptar");
    case Mb::Cancel:
      return QStringLiteral("Cancelar");
    case Mb::Abort:
      return QStringLiteral("Anular");
    case Mb::Retry:
      return QStringLiteral("Reintentar");
    case Mb::Ignore:
      return QStringLiteral("Omitir");
    case Mb::Yes:
      return QStringLiteral("Sí");
    case Mb::No:
      return QStringLiteral("No");
  }
  // An answer code outside 1..7 gets an empty caption.
  return {};
}

namespace {
// Function-local statics are built on first call, so both hosts exist before any caller needs
// them.
Host*& Installed() {
  static Host* host = nullptr;
  return host;
}
ScriptedHost& BuiltIn() {
  static ScriptedHost host;
  return host;
}
}  // namespace

Host& CurrentHost() {
  Host* h = Installed();
  return h ? *h : BuiltIn();
}

Host* SetHost(Host* h) {
  Host* old = Installed();
  Installed() = h;
  return old;
}

int MsgBox(const QString& prompt, int style, const QString& title) {
  Host& h = CurrentHost();
  // An empty title is replaced by the host's AppTitle here, so hosts always receive a title.
  return h.MsgBox(prompt, style, title.isEmpty() ? h.AppTitle() : title);
}

QString InputBox(const QString& prompt, const QString& title, const QString& def) {
  Host& h = CurrentHost();
  return h.InputBox(prompt, title.isEmpty() ? h.AppTitle() : title, def);
}

void DoEvents() {
  CurrentHost().DoEvents();
}

}  // namespace ui
