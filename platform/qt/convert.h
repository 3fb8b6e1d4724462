#pragma once
// Units, colours and keys between the control objects and Qt: twips and pixels by the screen's
// logical DPI, BGR Long colours and QColor, Qt key events and the original key codes.

#include <QColor>
#include <QString>
#include <Qt>

class QFont;
class QKeyEvent;
class QWidget;

namespace ui {
struct Font;
}

namespace qtb {

// Twips per pixel on the primary screen (15 at 96 dpi). Falls back to 15 with no screen.
double TwipsPerPixelX();
double TwipsPerPixelY();
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
double PixelsToTwipsX(double pixels);
double PixelsToTwipsY(double pixels);

// A colour Long as the model keeps it: &H00BBGGRR, or a system colour (&H800000nn) which is
// taken from the application palette. Negative or unknown values give an invalid QColor.
QColor ColorFromLong(long bgr);
long LongFromColor(const QColor& c);

// A control's font as Qt draws it.
QFont QtFont(const ui::Font& f);

// The key code of a key event (8 Backspace, 13 Enter, 27 Esc, 37-40 arrows, 46 Delete,
// 65-90 letters, 112-123 F1-F12...), 0 for keys without one.
int KeyCodeOf(const QKeyEvent* e);
// The Shift argument: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftOf(Qt::KeyboardModifiers m);
// The character code a key press delivers (KeyAscii), 0 when the key produces no character.
int KeyAsciiOf(const QKeyEvent* e);
// The Qt key for a key code (the inverse of KeyCodeOf for the keys the system sends).
Qt::Key QtKeyOf(int keyCode);

// Mouse buttons as the original numbers them: 1 left, 2 right, 4 middle.
int MouseButtonOf(Qt::MouseButton b);

// Message text as a Qt label shows it: CR, LF and CR LF are all line breaks.
QString PlainLines(const QString& text);

}  // namespace qtb
