/*
 * Maps each ui::Form to a FormWindow that WindowOf creates on demand and holds through a QPointer
 * in windows_, so a window Qt has deleted reads as null. A modal show runs a nested QEventLoop
 * recorded in loops_. Hide, Release and the window's onDetached callback all quit that loop, which
 * is how ShowModal returns when the form is hidden, unloaded or destroyed. Modal shows, message
 * boxes and input boxes hide any visible top-level widget named "VentanaEspera" while they wait.
 * Screen and text sizes are measured in pixels and answered in twips.
 */
#include "platform/qt/qthost.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTranslator>
#include <vector>

#include "platform/qt/convert.h"
#include "platform/qt/dialogs.h"

namespace qtb {

namespace {

// The first control in tab order takes the focus when the Load handler gave it to none.
void GiveFocus(ui::Host& host, ui::Form& form) {
  // If the Load handler already chose an active control, focus goes to it through SetFocus, which
  // can reach its binding now that the window exists.
  if (ui::Control* c = form.ActiveControl()) {
    host.SetFocus(*c);
  } else if (ui::Control* first = form.NextControl(nullptr)) {
    // NextControl(nullptr) gives the first control in tab order.
    Guarded([&] { first->SetFocus(); });
  }
}

}  // namespace

QtHost::QtHost() = default;

QtHost::~QtHost() {
  // The map is moved into a local first, so the loop walks a map that windows_ no longer refers
  // to.
  auto windows = std::move(windows_);
  for (auto& [form, w] : windows) {
    if (w) {
      // Clearing onDetached before Detach keeps the callback from touching windows_ or loops_ of a
      // host being destroyed.
      w->onDetached = nullptr;
      w->Detach();
      delete w.data();
    }
  }
}

FormWindow* QtHost::FindWindow(const ui::Form& form) const {
  auto it = windows_.find(&form);
  // An entry whose window was deleted (null QPointer) or detached counts as no window, and
  // WindowOf then makes a fresh one for the form.
  if (it == windows_.end() || !it->second || !it->second->Attached()) return nullptr;
  return it->second.data();
}

FormWindow* QtHost::WindowOf(ui::Form& form) {
  if (FormWindow* w = FindWindow(form)) return w;
  auto* w = new FormWindow(form);
  windows_[&form] = w;
  // A form destroyed while shown: its window goes and a modal show of it returns.
  const ui::Form* key = &form;
  // The callback erases the entry only while it still holds this very window, so a newer window
  // made later for the same form is kept.
  w->onDetached = [this, key](FormWindow* dead) {
    auto it = windows_.find(key);
    if (it != windows_.end() && it->second == dead) windows_.erase(it);
    if (auto l = loops_.find(key); l != loops_.end()) l->second->quit();
  };
  return w;
}

void QtHost::Release(ui::Form& form) {
  auto it = windows_.find(&form);
  if (it == windows_.end()) return;
  // The QPointer is copied before the erase so the window can still be reached afterwards, and
  // reads null if Qt already deleted it.
  QPointer<FormWindow> w = it->second;
  windows_.erase(it);
  // Quitting the loop lets a ShowModal still running on this form return.
  if (auto l = loops_.find(&form); l != loops_.end()) l->second->quit();
  if (w) {
    w->onDetached = nullptr;
    w->Detach();
    w->hide();
    w->deleteLater();  // an event of the window itself may have asked for this
  }
}

void QtHost::Show(ui::Form& form) {
  FormWindow* w = WindowOf(form);
  w->SyncForm();
  w->show();
  w->raise();
  w->activateWindow();
  GiveFocus(*this, form);
}

namespace {

// While a modal window or box waits for the operator, the status window steps aside: it stays
// on top of every window and would cover what the operator must read and answer.
class EsperaApartada {
 public:
  EsperaApartada() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("VentanaEspera") && w->isVisible()) {
        w->hide();
        ocultas_.emplace_back(w);
      }
  }
  ~EsperaApartada() {
    for (const QPointer<QWidget>& w : ocultas_)
      if (w) w->show();
  }
  EsperaApartada(const EsperaApartada&) = delete;
  EsperaApartada& operator=(const EsperaApartada&) = delete;

 private:
  std::vector<QPointer<QWidget>> ocultas_;
};

}  // namespace

void QtHost::ShowModal(ui::Form& form) {
  FormWindow* w = WindowOf(form);
  // A second ShowModal on a form whose loop is running returns at once instead of nesting another
  // loop.
  if (loops_.count(&form)) return;  // already modal
  // Qt applies a modality change to a visible window only after it is hidden and shown again, so
  // the window is hidden first.
  w->hide();
  w->setWindowModality(Qt::ApplicationModal);
  w->SyncForm();
  w->show();
  w->raise();
  w->activateWindow();
  GiveFocus(*this, form);
  // The object lives until the function returns, so the status window stays hidden through the
  // whole loop and comes back afterwards.
  EsperaApartada apartada;
  QEventLoop loop;
  loops_[&form] = &loop;
  // The guard reads null if the window was deleted while the loop ran, and the window is then left
  // alone.
  QPointer<FormWindow> guard(w);
  // If the form was already hidden or unloaded during the show, no loop runs, because nothing
  // would be left to quit it.
  if (form.Visible() && form.IsLoaded()) loop.exec(QEventLoop::DialogExec);
  loops_.erase(&form);
  if (guard) {
    guard->hide();
    guard->setWindowModality(Qt::NonModal);
  }
}

void QtHost::Hide(ui::Form& form) {
  if (FormWindow* w = FindWindow(form)) w->hide();
  // Hiding a form that is shown modally ends its ShowModal.
  if (auto l = loops_.find(&form); l != loops_.end()) l->second->quit();
}

void QtHost::Unloaded(ui::Form& form) {
  Release(form);
}

int QtHost::MsgBox(const QString& prompt, int style, const QString& title) {
  EsperaApartada apartada;
  return RunMessageBox(QApplication::activeWindow(), prompt, style,
                       title.isEmpty() ? AppTitle() : title);
}

QString QtHost::InputBox(const QString& prompt, const QString& title, const QString& def) {
  EsperaApartada apartada;
  return RunInputBox(QApplication::activeWindow(), prompt, title.isEmpty() ? AppTitle() : title,
                     def);
}

void QtHost::DoEvents() {
  QCoreApplication::processEvents();
}

int QtHost::ScreenWidth() const {
  QScreen* s = QGuiApplication::primaryScreen();
  // Returns 0 when there is no primary screen.
  return s ? qRound(PixelsToTwipsX(s->geometry().width())) : 0;
}

int QtHost::ScreenHeight() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? qRound(PixelsToTwipsY(s->geometry().height())) : 0;
}

int QtHost::TextWidth(const QString& text, const ui::Font& font) const {
  const QFontMetrics fm(QtFont(font));
  int widest = 0;
  // Each line is measured on its own and the widest one wins: "ab\nabcdef" gives the width of
  // "abcdef".
  for (const QString& line : PlainLines(text).split(QLatin1Char('\n')))
    widest = std::max(widest, fm.horizontalAdvance(line));
  return qRound(PixelsToTwipsX(widest));
}

int QtHost::TextHeight(const QString& text, const ui::Font& font) const {
  const QFontMetrics fm(QtFont(font));
  // The line count is the number of newlines plus one, so text with two newlines is three font
  // heights tall.
  const int lines = int(PlainLines(text).count(QLatin1Char('\n'))) + 1;
  return qRound(PixelsToTwipsY(fm.height() * lines));
}

QTranslator* InstallQtTranslation(const QString& language) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return nullptr;
  // The application is the parent and owner; on failure the translator is deleted here instead.
  auto* translator = new QTranslator(app);
  if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

void QtHost::SetFocus(ui::Control& control) {
  ui::Form* form = control.ParentForm();
  if (!form) return;
  FormWindow* w = FindWindow(*form);
  if (!w) return;  // not shown yet: the focus is given when it shows
  // A control without a binding in the window gets no focus.
  if (Binding* b = w->BindingOf(&control)) b->FocusWidget();
}

}  // namespace qtb
