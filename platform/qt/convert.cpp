/*
 * Converts between the control model's units and Qt's: twips and pixels through the primary
 * screen's logical DPI, Long colours and QColor (system colours read from the application
 * palette), Qt key and mouse events and numeric key, shift, character and button codes, and CR/LF
 * text to Qt line breaks. The functions keep no state, and each twip conversion reads the DPI
 * again.
 */
#include "platform/qt/convert.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>

#include "platform/ui/control.h"

namespace qtb {

namespace {

// Falls back to 96 when the application is not a QGuiApplication, has no primary screen, or
// reports a non-positive DPI, so the twip conversions never divide by zero.
double Dpi(bool horizontal) {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* s = app->primaryScreen()) {
      const double dpi = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
      if (dpi > 0) return dpi;
    }
  }
  return 96.0;
}

}  // namespace

// 1440 twips make an inch: 15 twips per pixel at 96 dpi, 10 at 144 dpi.
double TwipsPerPixelX() {
  return 1440.0 / Dpi(true);
}
double TwipsPerPixelY() {
  return 1440.0 / Dpi(false);
}
// Rounds to the nearest pixel: 1000 twips at 96 dpi is 1000 / 15 = 66.7, giving 67.
int TwipsToPixelsX(double twips) {
  return qRound(twips / TwipsPerPixelX());
}
int TwipsToPixelsY(double twips) {
  return qRound(twips / TwipsPerPixelY());
}
double PixelsToTwipsX(double pixels) {
  return pixels * TwipsPerPixelX();
}
double PixelsToTwipsY(double pixels) {
  return pixels * TwipsPerPixelY();
}

QColor ColorFromLong(long bgr) {
  // Keeps the low 32 bits so a value sign-extended into a 64-bit long, such as 0x80000005 held as
  // a negative 32-bit number, compares as 0x80000005 below.
  const unsigned long u = static_cast<unsigned long>(bgr) & 0xFFFFFFFFul;
  // High byte 0x80 marks a system colour; its low byte picks the palette role, and any index not
  // listed gives the window colour.
  if ((u & 0xFF000000ul) == 0x80000000ul) {
    const QPalette pal = QGuiApplication::palette();
    switch (u & 0xFF) {
      case 0x05:
        return pal.color(QPalette::Base);  // window background
      case 0x08:
        return pal.color(QPalette::Text);  // window text
      case 0x0D:
        return pal.color(QPalette::Highlight);  // highlight
      case 0x0E:
        return pal.color(QPalette::HighlightedText);  // highlight text
      case 0x0F:
        return pal.color(QPalette::Button);  // button face
      case 0x11:
        return pal.color(QPalette::Disabled, QPalette::Text);  // grey text
      case 0x12:
        return pal.color(QPalette::ButtonText);  // button text
      case 0x18:
        return pal.color(QPalette::ToolTipBase);  // tool tip background
      default:
        return pal.color(QPalette::Window);
    }
  }
  // Any other value with bits above the low 24 gives an invalid QColor.
  if (u > 0xFFFFFFul) return {};
  // Low byte is red, then green, then blue: 0x00336699 gives red 0x99, green 0x66, blue 0x33.
  return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

// Alpha is dropped and the high byte stays zero, so a palette colour comes back as its RGB value,
// not as a system colour.
long LongFromColor(const QColor& c) {
  return long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16);
}

QFont QtFont(const ui::Font& f) {
  QFont font(f.Name);
  if (f.Size > 0) font.setPointSizeF(f.Size);
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  return font;
}

int KeyCodeOf(const QKeyEvent* e) {
  const int k = e->key();
  // Keypad digits are tested before plain digits to get their own codes: keypad 5 gives 96 + 5 =
  // 101, the top-row 5 gives 53.
  const bool keypad = e->modifiers() & Qt::KeypadModifier;
  if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) return 96 + (k - Qt::Key_0);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return 48 + (k - Qt::Key_0);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 65 + (k - Qt::Key_A);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F16) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 9;
    case Qt::Key_Clear:
      return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Pause:
      return 19;
    case Qt::Key_CapsLock:
      return 20;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    case Qt::Key_Asterisk:
      // Off the keypad these keys share the main keyboard's codes, so Plus gives 187 like Equal.
      return keypad ? 106 : 56;
    case Qt::Key_Plus:
      return keypad ? 107 : 187;
    case Qt::Key_Minus:
      return keypad ? 109 : 189;
    case Qt::Key_Period:
      return keypad ? 110 : 190;
    case Qt::Key_Slash:
      return keypad ? 111 : 191;
    case Qt::Key_Semicolon:
      return 186;
    case Qt::Key_Equal:
      return 187;
    case Qt::Key_Comma:
      return 188;
    case Qt::Key_QuoteLeft:
      return 192;
    case Qt::Key_BracketLeft:
      return 219;
    case Qt::Key_Backslash:
      return 220;
    case Qt::Key_BracketRight:
      return 221;
    case Qt::Key_Apostrophe:
      return 222;
    default:
      return 0;
  }
}

// The bits add up: Shift+Ctrl gives 3.
int ShiftOf(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
         (m & Qt::AltModifier ? 4 : 0);
}

int KeyAsciiOf(const QKeyEvent* e) {
  // These keys answer fixed codes whatever text the platform attaches; Tab and Delete deliver no
  // character.
  switch (e->key()) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return 0;
    default:
      break;
  }
  const QString t = e->text();
  // Ctrl+C with no text gives 1 + 2 = 3; any other key without text gives 0.
  if (t.isEmpty()) {
    // Ctrl+letter gives its control character even when the platform sends no text.
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
      return 1 + (e->key() - Qt::Key_A);
    return 0;
  }
  // Only the first UTF-16 unit of the text is returned, and DEL (127) counts as no character.
  const char16_t c = t.at(0).unicode();
  if (c == 127) return 0;
  return c;
}

// Keypad and punctuation codes give Key_unknown; 9 and 13 map back to Tab and Return, never
// Backtab or Enter.
Qt::Key QtKeyOf(int keyCode) {
  if (keyCode >= 48 && keyCode <= 57) return Qt::Key(Qt::Key_0 + (keyCode - 48));
  if (keyCode >= 65 && keyCode <= 90) return Qt::Key(Qt::Key_A + (keyCode - 65));
  if (keyCode >= 112 && keyCode <= 127) return Qt::Key(Qt::Key_F1 + (keyCode - 112));
  switch (keyCode) {
    case 8:
      return Qt::Key_Backspace;
    case 9:
      return Qt::Key_Tab;
    case 12:
      return Qt::Key_Clear;
    case 13:
      return Qt::Key_Return;
    case 27:
      return Qt::Key_Escape;
    case 32:
      return Qt::Key_Space;
    case 33:
      return Qt::Key_PageUp;
    case 34:
      return Qt::Key_PageDown;
    case 35:
      return Qt::Key_End;
    case 36:
      return Qt::Key_Home;
    case 37:
      return Qt::Key_Left;
    case 38:
      return Qt::Key_Up;
    case 39:
      return Qt::Key_Right;
    case 40:
      return Qt::Key_Down;
    case 45:
      return Qt::Key_Insert;
    case 46:
      return Qt::Key_Delete;
    default:
      return Qt::Key_unknown;
  }
}

// Any other button gives 0.
int MouseButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

QString PlainLines(const QString& text) {
  QString s = text;
  // CR LF is replaced first; replacing lone CRs first would turn each CR LF into two line breaks.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

}  // namespace qtb
