/*
 * Builds the one QApplication the Qt tests share, a 5 ms poller that acts on the next visible
 * modal window, a button lookup by text without "&", and a scope that makes a QtHost current and
 * shows forms active. HostScope and OnNextModal call App() first, so the application exists before
 * any widget or timer.
 */
#include "qt_support.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace qttest {

QApplication* App() {
  // argc and argv are static because QApplication keeps references to them for its whole lifetime.
  static int argc = 1;
  static char name[] = "test_qt";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    a->setApplicationName(QStringLiteral("transferencias"));
    return a;
  }();
  return app;
}

void OnNextModal(std::function<void(QWidget*)> act, int timeoutMs) {
  auto* timer = new QTimer(App());
  auto* clock = new QElapsedTimer;
  clock->start();
  timer->setInterval(5);
  // When a visible modal window appears, or timeoutMs has passed, the callback stops the timer,
  // frees the timer and the clock, and runs act only if a window was found.
  QObject::connect(timer, &QTimer::timeout, [timer, clock, act, timeoutMs] {
    QWidget* w = QApplication::activeModalWidget();
    const bool expired = clock->elapsed() > timeoutMs;
    if ((w && w->isVisible()) || expired) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      if (w && w->isVisible()) act(w);
    }
  });
  timer->start();
}

QAbstractButton* ButtonByText(QWidget* w, const QString& text) {
  for (auto* b : w->findChildren<QAbstractButton*>()) {
    QString t = b->text();
    t.remove(QLatin1Char('&'));
    if (t == text) return b;
  }
  return nullptr;
}

HostScope::HostScope() {
  App();
  scope_ = std::make_unique<ui::ScopedHost>(host_);
}

HostScope::~HostScope() {
  scope_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

qtb::FormWindow* HostScope::ShowActive(ui::Form& form) {
  form.Show();
  qtb::FormWindow* w = host_.FindWindow(form);
  if (!w) return nullptr;
  QApplication::setActiveWindow(w);
  (void)QTest::qWaitForWindowActive(w);
  QCoreApplication::processEvents();
  return w;
}

}  // namespace qttest
