/*
 * Implements the stateless text, number and code helpers. The number conversions all go through
 * rt::ParseNumber and differ only in how they treat failure and range. Cifrar and Descifrar share
 * KeyByte, a byte stream indexed by position that is XORed with the UTF-8 bytes, which are then
 * written as two hex digits each. TratarError shows a box through the current UI host and then
 * appends a KVERR line, each step inside rt::Try.
 */
#include "platform/maker/funciones.h"

#include <QByteArray>
#include <cmath>
#include <limits>

#include "platform/maker/kverr.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/err.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"

namespace maker {

namespace {

// Only the space counts as blank; a tab or any other white space does not.
bool IsBlank(const QString& s) {
  for (QChar c : s)
    if (c != QLatin1Char(' ')) return false;
  return true;
}

// Key stream of the cipher: a small linear congruential sequence seeded by the position.
uint8_t KeyByte(int i) {
  // The byte depends only on i, so Descifrar rebuilds the same byte for the same position.
  uint32_t x = 0x9E3779B9u ^ uint32_t(i * 2654435761u);
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  return uint8_t(x & 0xFF);
}

const char kHex[] = "0123456789ABCDEF";

}  // namespace

QString Funciones::LimitarLargo(const QString& text, int n) const {
  if (n <= 0) return {};
  return text.left(n);
}

double Funciones::ValorDoble(const QString& text) const {
  auto d = rt::ParseNumber(text);
  return d ? *d : 0.0;
}

rt::Currency Funciones::ValorMoneda(const QString& text) const {
  // Blank is checked before parsing, so "" gives zero instead of raising 13.
  if (IsBlank(text)) return rt::Currency{};
  auto d = rt::ParseNumber(text);
  if (!d) rt::Raise(rt::kErrTypeMismatch);
  return rt::Currency::FromDouble(*d);
}

int32_t Funciones::ValorEntero(const QString& text) const {
  auto d = rt::ParseNumber(text);
  if (!d) return 0;
  // Half to even: 2.5 gives 2 and 3.5 gives 4.
  double r = std::nearbyint(*d);  // the default rounding mode is half to even
  // Written as a negation, so a NaN, for which both comparisons are false, also raises 6.
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
    rt::Raise(rt::kErrOverflow);
  return int32_t(r);
}

bool Funciones::EsNumerico(const QString& text) const {
  return rt::ParseNumber(text).has_value();
}

QString Funciones::CampoATexto(const rt::Variant& v) const {
  return v.Text();
}

int Funciones::CantidadPalabras(const QString& text) const {
  int words = 0;
  bool inWord = false;
  for (QChar c : text) {
    bool blank = c == QLatin1Char(' ');
    // A word is counted at each change from blank to non-blank: "  a  bc " gives 2.
    if (!blank && !inWord) ++words;
    inWord = !blank;
  }
  return words;
}

QString Funciones::QuitarCaracteres(const QString& text, const QString& characters) const {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (!characters.contains(c)) out += c;
  return out;
}

QString Funciones::Reemplazar(const QString& text, const QString& find,
                              const QString& replacement) const {
  // An empty find leaves the text unchanged.
  if (find.isEmpty()) return text;
  QString out = text;
  return out.replace(find, replacement, Qt::CaseSensitive);
}

QString Funciones::ReemplazarTexto(const QString& text, const QString& find,
                                   const QString& replacement) const {
  if (find.isEmpty()) return text;
  QString out = text;
  return out.replace(find, replacement, Qt::CaseInsensitive);
}

QString Funciones::FormatearCodigo(const QString& code, int width) const {
  QString t = rt::Trim(code);
  if (width <= 0 || t.isEmpty()) return t;
  // Only codes made entirely of digits are padded: "12" at width 4 gives "  12", while "A1" stays
  // "A1".
  for (QChar c : t)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return t;
  // A code as long as the width or longer is returned whole: "12345" at width 4 stays "12345".
  if (t.size() >= width) return t;
  return QString(width - t.size(), QLatin1Char(' ')) + t;
}

QString Funciones::Cifrar(const QString& text) const {
  QByteArray plain = text.toUtf8();
  QString out;
  out.reserve(plain.size() * 2);
  // Each UTF-8 byte becomes two hex digits, so "ñ", which is two bytes, gives four characters.
  for (int i = 0; i < plain.size(); ++i) {
    uint8_t b = uint8_t(plain[i]) ^ KeyByte(i);
    out += QLatin1Char(kHex[b >> 4]);
    out += QLatin1Char(kHex[b & 15]);
  }
  return out;
}

QString Funciones::Descifrar(const QString& text) const {
  // Text of odd length cannot be hex pairs, so it comes back as it was.
  if (text.size() % 2 != 0) return text;
  QByteArray plain;
  plain.reserve(text.size() / 2);
  auto nibble = [](QChar c) -> int {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    // Only upper-case digits are accepted, as Cifrar writes them; lower-case hex comes back
    // unchanged.
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    return -1;
  };
  for (int i = 0; i < text.size(); i += 2) {
    int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return text;
    // The pair at i is byte i / 2, the same index that Cifrar used for it.
    plain += char(uint8_t((hi << 4) | lo) ^ KeyByte(i / 2));
  }
  QString decoded = QString::fromUtf8(plain);
  // Bytes that are not valid text mean this was never our cipher: give it back unchanged.
  if (decoded.toUtf8() != plain) return text;
  return decoded;
}

QString Funciones::AgregarBarra(const QString& folder) const {
  if (folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

int Funciones::TratarError(const rt::ErrObject& err, const rt::Variant&,
                           const QString& label) const {
  // Err.Number 0 means no error, so nothing is shown or logged.
  if (err.Number == 0) return 0;
  const QString message = QStringLiteral("Ha ocurrido el Siguiente Error (%1) %2")
                              .arg(err.Number)
                              .arg(rt::Trim(err.Description));
  const QString routine = label.isEmpty() ? QString() : QStringLiteral(" - ") + label;
  // With source "Modulo" and label "Grabar", the title is "Modulo - Grabar Aviso al operador!!!".
  const QString title = err.Source + routine + QStringLiteral(" Aviso al operador!!!");
  int answer = 0;
  // The box is the whole point of the routine; a host that fails counts as Abort.
  if (!rt::Try([&] {
        answer =
            ui::CurrentHost().MsgBox(message, ui::Mb::AbortRetryIgnore | ui::Mb::Critical, title);
      }))
    answer = ui::Mb::Abort;
  // A failure to write the log is swallowed, and the answer is still returned.
  rt::Try([&] {
    AgregarLineaKverr(RutaKverrPorDefecto(), LineaKverr(rt::Now(), routine, message, answer));
  });
  return answer;
}

int Funciones::TratarError(const rt::Error& err, const rt::Variant& omitted,
                           const QString& label) const {
  // The error is copied into an ErrObject so that both overloads share one path.
  rt::ErrObject e;
  e.Set(err);
  return TratarError(e, omitted, label);
}

}  // namespace maker
