/*
 * Builds modal message and input boxes from a numeric style: the low four bits choose a fixed set
 * of Spanish-captioned buttons, bits 0x70 the icon and bits 0x300 the default button.
 * RunMessageBox pairs each added button with its answer code, makes the set's cancelling button
 * the escape button, and after exec returns the code of the button clicked.
 */
#include "platform/qt/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/qt/convert.h"

namespace qtb {

namespace {

struct ButtonSpec {
  const char* text;
  int code;
};

// Sets 1 to 5 are listed below; 0 and any other value give OK alone.
std::vector<ButtonSpec> ButtonsFor(int buttons) {
  switch (buttons) {
    case 1:
      return {{"Aceptar", kOk}, {"Cancelar", kCancel}};
    case 2:
      return {{"Anular", kAbort}, {"Reintentar", kRetry}, {"Omitir", kIgnore}};
    case 3:
      return {{"Sí", kYes}, {"No", kNo}, {"Cancelar", kCancel}};
    case 4:
      return {{"Sí", kYes}, {"No", kNo}};
    case 5:
      return {{"Reintentar", kRetry}, {"Cancelar", kCancel}};
    default:
      return {{"Aceptar", kOk}};
  }
}

// The button that Esc and the frame's close box press.
int EscapeCode(int buttons) {
  switch (buttons) {
    case 1:
    case 3:
    case 5:
      return kCancel;
    case 2:
      return kAbort;
    case 4:
      return kNo;
    default:
      return kOk;
  }
}

QMessageBox::Icon IconFor(int style) {
  // Only the icon bits count: style 36 (32 + 4) shows the question icon over Yes and No.
  switch (style & 0x70) {
    case 16:
      return QMessageBox::Critical;
    case 32:
      return QMessageBox::Question;
    case 48:
      return QMessageBox::Warning;
    case 64:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// An empty title falls back to the application name.
QString TitleOr(const QString& title) {
  return title.isEmpty() ? QApplication::applicationName() : title;
}

}  // namespace

int RunMessageBox(QWidget* parent, const QString& prompt, int style, const QString& title) {
  QMessageBox box(parent);
  box.setWindowTitle(TitleOr(title));
  box.setTextFormat(Qt::PlainText);  // error descriptions may hold "<" and "&"
  box.setText(PlainLines(prompt));
  box.setIcon(IconFor(style));
  const int buttonSet = style & 0x0F;
  const auto specs = ButtonsFor(buttonSet);
  std::vector<std::pair<QAbstractButton*, int>> made;
  for (const auto& s : specs) {
    // QMessageBox lays buttons out by role; keep the original left-to-right order instead.
    QPushButton* b = box.addButton(QString::fromUtf8(s.text), QMessageBox::ActionRole);
    made.emplace_back(b, s.code);
  }
  // Bits 0x300 number the default button from zero: 512 picks the third button, and an index past
  // the set's end, such as 512 with Yes and No, falls back to the first.
  std::size_t defaultIndex = std::size_t((style & 0x300) >> 8);
  if (defaultIndex >= made.size()) defaultIndex = 0;
  box.setDefaultButton(static_cast<QPushButton*>(made[defaultIndex].first));
  // Esc and the close box press this button, so clickedButton below reports it and its code is
  // returned.
  const int escape = EscapeCode(buttonSet);
  for (const auto& [b, code] : made)
    if (code == escape) box.setEscapeButton(b);
  box.exec();
  for (const auto& [b, code] : made)
    if (box.clickedButton() == b) return code;
  // Reached only when no added button was clicked; the cancelling code answers then too.
  return escape;
}

QString RunInputBox(QWidget* parent, const QString& prompt, const QString& title,
                    const QString& defaultText) {
  QInputDialog dlg(parent);
  dlg.setWindowTitle(TitleOr(title));
  dlg.setLabelText(PlainLines(prompt));
  dlg.setTextValue(defaultText);
  dlg.setOkButtonText(QStringLiteral("Aceptar"));
  dlg.setCancelButtonText(QStringLiteral("Cancelar"));
  // Any result but Accepted, Esc and the close box included, returns an empty string.
  if (dlg.exec() != QDialog::Accepted) return {};
  return dlg.textValue();
}

}  // namespace qtb
