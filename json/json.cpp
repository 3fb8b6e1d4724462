#include "json/json.h"

#include <limits>

#include "json/stringbuilder.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"

namespace JSON {
namespace {

// The reader's state: the error text, the buffer strings are collected in, and how deeply the
// containers being read are nested. A parse nested too deeply is abandoned as a whole.
struct State {
  QString errors;
  cStringBuilder text;
  int depth = 0;
  bool abandoned = false;
};
thread_local State state;

const QString kCrLf = QStringLiteral("\r\n");
// Messages quote at most this much of the text that follows a position, so that many errors
// in a large text do not each copy the rest of it.
constexpr int kQuoted = 40;

int Len(const QString& t) {
  return int(t.size());
}

bool Inside(const QString& t, int pos) {
  return pos >= 1 && pos <= Len(t);
}

// The character at a 1-based position; a NUL stands for "none" and is never a delimiter here.
QChar At(const QString& t, int pos) {
  return Inside(t, pos) ? t.at(pos - 1) : QChar();
}

// Up to n characters from a 1-based position.
QString From(const QString& t, int pos, int n) {
  if (pos < 1 || pos > Len(t)) return {};
  return t.mid(pos - 1, n);
}

bool Matches(const QString& t, int pos, QLatin1StringView word) {
  return Inside(t, pos) && QStringView(t).mid(pos - 1).startsWith(word);
}

QString Pos(int pos) {
  return QString::number(pos);
}

void Record(const QString& entry) {
  state.errors += entry + kCrLf;
}

QString Description(const std::exception& e) {
  if (auto* err = dynamic_cast<const rt::Error*>(&e)) return err->Description();
  return rt::ToError(e).Description();
}

// Counts one open container for as long as it is being read.
class Level {
 public:
  Level() {
    if (state.depth == 0) state.abandoned = false;
    ++state.depth;
  }
  ~Level() { --state.depth; }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;
};

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

bool IsNumberChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E';
}

}  // namespace

void SaltarBlancosJson(const QString& text, int& pos) {
  bool pending = false, comment = false, block = false;
  const int len = Len(text);
  while (pos >= 1 && pos <= len) {
    const char16_t c = text.at(pos - 1).unicode();
    switch (c) {
      case '\r':
      case '\n':
        if (!block) comment = pending = false;
        break;
      case '\t':
      case ' ':
      case '(':
      case ')':
        break;
      case '/':
        if (block) {
          if (pending) block = comment = pending = false;
        } else if (pending) {
          comment = true;  // a line comment
          pending = false;
        } else {
          pending = true;
          comment = block = false;
        }
        break;
      case '*':
        if (pending) {
          pending = false;
          comment = block = true;  // a block comment
        } else {
          pending = true;
        }
        break;
      default:
        if (!comment) return;
    }
    ++pos;
  }
}

rt::ObjectPtr ParsearJson(const QString& text) {
  state.errors.clear();
  state.depth = 0;
  state.abandoned = false;
  rt::ObjectPtr result;
  if (text.size() >= std::numeric_limits<int>::max()) {
    state.errors = QStringLiteral("Invalid JSON");
    return result;
  }
  int pos = 1;
  try {
    SaltarBlancosJson(text, pos);
    const QChar c = At(text, pos);
    if (c == QLatin1Char('{'))
      result = LeerObjetoJson(text, pos);
    else if (c == QLatin1Char('['))
      result = LeerArrayJson(text, pos);
    else
      state.errors = QStringLiteral("Invalid JSON");
  } catch (const std::exception& e) {
    Record(Description(e));
    result = nullptr;
  }
  state.text.Clear();  // do not keep the memory of a long string
  return result;
}

QString LeerErroresJson() {
  return state.errors;
}

rt::DictionaryPtr LeerObjetoJson(const QString& text, int& pos) {
  Level level;
  auto result = rt::Dictionary::New(rt::Compare::Binary);
  SaltarBlancosJson(text, pos);
  if (At(text, pos) != QLatin1Char('{')) {
    Record(QStringLiteral("Invalid Object at position ") + Pos(pos) + QStringLiteral(" : ") +
           From(text, pos, kQuoted));
    return result;
  }
  ++pos;
  for (;;) {
    SaltarBlancosJson(text, pos);
    const QChar c = At(text, pos);
    if (c == QLatin1Char('}')) {
      ++pos;
      break;
    }
    if (c == QLatin1Char(',')) {
      ++pos;
      SaltarBlancosJson(text, pos);
    } else if (pos > Len(text)) {
      Record(QStringLiteral("Missing '}': ") + text.right(20));
      break;
    }
    const QString key = LeerClaveJson(text, pos);
    try {
      rt::Variant value = LeerValorJson(text, pos);
      if (state.abandoned) break;
      result->Add(key, value);
    } catch (const std::exception& e) {
      Record(Description(e) + QStringLiteral(": ") + key);
      break;
    }
  }
  return result;
}

rt::CollectionPtr LeerArrayJson(const QString& text, int& pos) {
  Level level;
  auto result = rt::Collection::New();
  SaltarBlancosJson(text, pos);
  if (At(text, pos) != QLatin1Char('[')) {
    Record(QStringLiteral("Invalid Array at position ") + Pos(pos) + QStringLiteral(" : ") +
           From(text, pos, 20));
    return result;
  }
  ++pos;
  for (;;) {
    SaltarBlancosJson(text, pos);
    const QChar c = At(text, pos);
    if (c == QLatin1Char(']')) {
      ++pos;
      break;
    }
    if (c == QLatin1Char(',')) {
      ++pos;
      SaltarBlancosJson(text, pos);
    } else if (pos > Len(text)) {
      Record(QStringLiteral("Missing ']': ") + text.right(20));
      break;
    }
    const int before = pos;
    try {
      rt::Variant value = LeerValorJson(text, pos);
      if (state.abandoned) break;
      // A value that consumed nothing (an unreadable true/false/null, whose entry is already
      // recorded) would be read again and again: the array stops there.
      if (pos == before && Inside(text, pos)) break;
      result->Add(value);
    } catch (const std::exception& e) {
      Record(Description(e) + QStringLiteral(": ") + From(text, pos, 20));
      break;
    }
  }
  return result;
}

rt::Variant LeerValorJson(const QString& text, int& pos) {
  SaltarBlancosJson(text, pos);
  const char16_t c = At(text, pos).unicode();
  if (c == '{' || c == '[') {
    if (state.depth >= kMaxNesting) {
      Record(QStringLiteral("Nesting too deep at position ") + Pos(pos));
      state.abandoned = true;
      return {};
    }
    if (c == '{') return LeerObjetoJson(text, pos);
    return LeerArrayJson(text, pos);
  }
  if (c == '"' || c == '\'') return LeerCadenaJson(text, pos);
  if (c == 't' || c == 'f') return LeerBooleanoJson(text, pos);
  if (c == 'n') return LeerNuloJson(text, pos);
  return LeerNumeroJson(text, pos);
}

QString LeerCadenaJson(const QString& text, int& pos) {
  SaltarBlancosJson(text, pos);
  const QChar close = At(text, pos);
  ++pos;
  cStringBuilder& out = state.text;
  out.Remove(0, out.Length());  // keeps the buffer from one string to the next
  const int len = Len(text);
  const QChar* chars = text.constData();
  while (pos >= 1 && pos <= len) {
    const QChar c = chars[pos - 1];
    if (c == QLatin1Char('\\')) {
      ++pos;
      if (pos > len) break;
      const char16_t e = chars[pos - 1].unicode();
      switch (e) {
        case '"':
        case '\\':
        case '/':
        case '\'':
          out.Append(QStringView(chars + pos - 1, 1));
          ++pos;
          break;
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't': {
          const char16_t code = e == 'b' ? 8 : e == 'f' ? 12 : e == 'n' ? 10 : e == 'r' ? 13 : 9;
          out.Append(QStringView(&code, 1));
          ++pos;
          break;
        }
        case 'u': {
          ++pos;
          // Up to four hexadecimal digits; four characters are consumed whatever they are.
          char16_t code = 0;
          for (int i = 0; i < 4 && pos + i <= len; ++i) {
            const int h = HexValue(chars[pos + i - 1]);
            if (h < 0) break;
            code = char16_t(code * 16 + h);
          }
          out.Append(QStringView(&code, 1));
          pos = pos + 4 > len + 1 ? len + 1 : pos + 4;
          break;
        }
        default:
          break;  // the backslash is dropped; the character is read as an ordinary one
      }
    } else if (c == close) {
      ++pos;
      return out.toString();
    } else {
      // A run of ordinary characters in one copy.
      int end = pos;
      while (end <= len && chars[end - 1] != close && chars[end - 1] != QLatin1Char('\\')) ++end;
      out.Append(QStringView(chars + pos - 1, end - pos));
      pos = end;
    }
  }
  return out.toString();
}

rt::Variant LeerNumeroJson(const QString& text, int& pos) {
  SaltarBlancosJson(text, pos);
  const int start = pos;
  const int len = Len(text);
  while (pos >= 1 && pos <= len) {
    if (!IsNumberChar(text.at(pos - 1))) {
      const QString digits = text.mid(start - 1, pos - start);
      std::optional<rt::Decimal> d = rt::Decimal::FromText(digits, rt::Locale::Current());
      if (!d) rt::Raise(rt::kErrTypeMismatch);
      return *d;
    }
    ++pos;
  }
  return {};
}

bool LeerBooleanoJson(const QString& text, int& pos) {
  SaltarBlancosJson(text, pos);
  if (Matches(text, pos, QLatin1StringView("true"))) {
    pos += 4;
    return true;
  }
  if (Matches(text, pos, QLatin1StringView("false"))) {
    pos += 5;
    return false;
  }
  Record(QStringLiteral("Invalid Boolean at position ") + Pos(pos) + QStringLiteral(" : ") +
         From(text, pos, kQuoted));
  return false;
}

rt::Variant LeerNuloJson(const QString& text, int& pos) {
  SaltarBlancosJson(text, pos);
  if (Matches(text, pos, QLatin1StringView("null"))) {
    pos += 4;
    return rt::Variant::Null();
  }
  Record(QStringLiteral("Invalid null value at position ") + Pos(pos) + QStringLiteral(" : ") +
         From(text, pos, kQuoted));
  return {};
}

QString LeerClaveJson(const QString& text, int& pos) {
  bool inDouble = false, inSingle = false;
  QString key;
  SaltarBlancosJson(text, pos);
  const int len = Len(text);
  while (pos >= 1 && pos <= len) {
    const char16_t c = text.at(pos - 1).unicode();
    if (c == '"' || c == '\'') {
      bool& flag = c == '"' ? inDouble : inSingle;
      flag = !flag;
      ++pos;
      if (!flag) {
        SaltarBlancosJson(text, pos);
        if (At(text, pos) != QLatin1Char(':')) {
          Record(QStringLiteral("Invalid Key at position ") + Pos(pos) + QStringLiteral(" : ") +
                 key);
          return key;
        }
      }
    } else if (c == ':') {
      ++pos;
      if (!inDouble && !inSingle) return key;
      key += QLatin1Char(':');
    } else if (c == '\r' || c == '\n' || c == '\t' || c == ' ') {
      ++pos;
    } else {
      key += QChar(c);
      ++pos;
    }
  }
  return key;
}

}  // namespace JSON
