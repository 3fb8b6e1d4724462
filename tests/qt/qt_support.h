#pragma once
// Shared set-up of the Qt binding's tests: one QApplication for the program, and a way to act
// on the next modal window once it shows.

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/qt/qthost.h"
#include "platform/ui/ui.h"
#include "testutil.h"  // readable texts in test failures

namespace qttest {

// The program's QApplication, created on first use.
QApplication* App();

// Runs `act` on the next modal window as soon as it is visible (from the window's own event
// loop). Gives up after `timeoutMs`.
void OnNextModal(std::function<void(QWidget*)> act, int timeoutMs = 5000);

// The push button of `w` whose text is `text` (without "&"), or nullptr.
QAbstractButton* ButtonByText(QWidget* w, const QString& text);

// A QtHost installed as the current host for one test.
class HostScope {
 public:
  HostScope();
  ~HostScope();
  qtb::QtHost& host() { return host_; }
  // Shows `form` modelessly, makes its window active and lets it lay out.
  qtb::FormWindow* ShowActive(ui::Form& form);

 private:
  qtb::QtHost host_;
  std::unique_ptr<ui::ScopedHost> scope_;
};

// An event log the tests' forms write to ("KeyDown 65", "Change", ...).
using Log = QStringList;

}  // namespace qttest
