#pragma once
// The modal message and input boxes with the original styles and answer codes, Spanish captions.

#include <QString>

class QWidget;

namespace qtb {

// Answer codes.
enum MsgAnswer : int {
  kOk = 1,
  kCancel = 2,
  kAbort = 3,
  kRetry = 4,
  kIgnore = 5,
  kYes = 6,
  kNo = 7
};

// Shows a message box for `style` (buttons 0-5, icon 16/32/48/64, default button 256/512) and
// returns the code of the pressed button. Closing the box by its frame or Esc answers the
// box's cancelling button: Cancel where there is one, else OK, No or Abort.
int RunMessageBox(QWidget* parent, const QString& prompt, int style, const QString& title);

// Shows an input box; returns the text, or "" when cancelled.
QString RunInputBox(QWidget* parent, const QString& prompt, const QString& title,
                    const QString& defaultText);

}  // namespace qtb
