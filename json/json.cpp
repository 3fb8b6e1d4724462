#include "json/json.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "json/stringbuilder.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"

namespace JSON {
namespace {

// Keys read during one parse, so that the same key in many objects is one shared text: a
// small table indexed by the key's hash, where a new key takes the place of an older one.
class KeyTable {
 public:
  QString Shared(QStringView key) {
    uint32_t h = 2166136261u;
    for (QChar c : key) h = (h ^ c.unicode()) * 16777619u;
    QString& slot = slots_[(h ^ (h >> 16)) & (kSlots - 1)];
    if (slot != key) slot = key.toString();
    return slot;
  }
  void Clear() {
    for (QString& s : slots_) s = QString();
  }

 private:
  static constexpr size_t kSlots = 256;
  QString slots_[kSlots];
};

// The reader's state: the error text, the buffers strings and keys are collected in, the keys
// of the parse under way, and how deeply the containers being read are nested. A parse nested
// too deeply is abandoned as a whole.
struct State {
  QString errors;
  cStringBuilder text;
  QString key;
  KeyTable keys;
  bool parsing = false;
  int depth = 0;
  bool abandoned = false;
  // How many members and items the last object and array read at each depth held: records of
  // one kind tend to follow each other, so a new container starts with that much room.
  struct Sizes {
    int members = 0, items = 0;
  } last[kMaxNesting + 1];
};
thread_local State state;

// Where the count of the last object or array read at the present depth is kept, so that a new
// one starts with that much room; none outside a parse.
int* LastCount(int State::Sizes::*which) {
  return state.parsing ? &(state.last[state.depth].*which) : nullptr;
}

// Keeps the count of a container just read for the next one, and gives back the room beyond
// its entries (nothing to give back when the guess was right).
template <typename Container>
void Sized(Container& c, int* last) {
  if (!last) return;
  *last = c.Count();
  c.Squeeze();
}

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

// SaltarBlancosJson, returning at once when the position holds nothing it would skip.
void Skip(const QString& text, int& pos) {
  if (Inside(text, pos)) {
    const char16_t c = text.at(pos - 1).unicode();
    if (c > ' ' && c != '(' && c != ')' && c != '/' && c != '*') return;
  }
  SaltarBlancosJson(text, pos);
}

// The characters a key reader stops at: quotes, ":" and the blanks that keys drop.
bool IsKeyBreak(char16_t c) {
  return c == '"' || c == '\'' || c == ':' || c == '\r' || c == '\n' || c == '\t' || c == ' ';
}

// A key as read; within a parse, one text shared by every object with that key.
QString TheKey(QStringView key) {
  return state.parsing ? state.keys.Shared(key) : key.toString();
}

// What stands before an entry of an object or an array: false at the closing `close` (passed
// over) or at the end of the text (recorded as missing), true where an entry follows (after its
// comma, if any).
bool NextEntry(const QString& text, int& pos, QChar close) {
  Skip(text, pos);
  const QChar c = At(text, pos);
  if (c == close) {
    ++pos;
    return false;
  }
  if (c == QLatin1Char(',')) {
    ++pos;
    Skip(text, pos);
  } else if (pos > Len(text)) {
    Record(QStringLiteral("Missing '") + close + QStringLiteral("': ") + text.right(20));
    return false;
  }
  return true;
}

// The number conventions of JSON: the point separates the decimals. A comma is never part of
// a number (it separates items).
const rt::Locale& JsonLocale() {
  static const rt::Locale l = rt::Locale::Point();
  return l;
}

bool IsNumberChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E';
}

// LeerValorJson, made part of the object and array readers that call it, so that reading a
// nested container takes one call per level.
[[gnu::always_inline]] inline rt::Variant Value(const QString& text, int& pos) {
  Skip(text, pos);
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
  std::fill(std::begin(state.last), std::end(state.last), State::Sizes());
  rt::ObjectPtr result;
  if (text.size() >= std::numeric_limits<int>::max()) {
    state.errors = QStringLiteral("Invalid JSON");
    return result;
  }
  int pos = 1;
  state.parsing = true;
  try {
    Skip(text, pos);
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
  // Keeps no memory of a long string, nor any of the keys.
  state.parsing = false;
  state.text.Clear();
  state.key = QString();
  state.keys.Clear();
  return result;
}

QString LeerErroresJson() {
  return state.errors;
}

rt::DictionaryPtr LeerObjetoJson(const QString& text, int& pos) {
  Level level;
  Skip(text, pos);
  if (At(text, pos) != QLatin1Char('{')) {
    Record(QStringLiteral("Invalid Object at position ") + Pos(pos) + QStringLiteral(" : ") +
           From(text, pos, kQuoted));
    return rt::Dictionary::New(rt::Compare::Binary);
  }
  ++pos;
  int* last = LastCount(&State::Sizes::members);
  auto result = rt::Dictionary::New(rt::Compare::Binary, last ? *last : 0);
  while (NextEntry(text, pos, QLatin1Char('}'))) {
    rt::Variant key = LeerClaveJson(text, pos);
    try {
      rt::Variant value = Value(text, pos);
      if (state.abandoned) break;
      result->Add(std::move(key), std::move(value));  // left as it was when Add raises
    } catch (const std::exception& e) {
      Record(Description(e) + QStringLiteral(": ") + key.Text());
      break;
    }
  }
  Sized(*result, last);
  return result;
}

rt::CollectionPtr LeerArrayJson(const QString& text, int& pos) {
  Level level;
  Skip(text, pos);
  if (At(text, pos) != QLatin1Char('[')) {
    Record(QStringLiteral("Invalid Array at position ") + Pos(pos) + QStringLiteral(" : ") +
           From(text, pos, 20));
    return rt::Collection::New();
  }
  ++pos;
  int* last = LastCount(&State::Sizes::items);
  auto result = rt::Collection::New(last ? *last : 0);
  while (NextEntry(text, pos, QLatin1Char(']'))) {
    const int before = pos;
    try {
      rt::Variant value = Value(text, pos);
      if (state.abandoned) break;
      // A value that consumed nothing (an unreadable true/false/null, whose entry is already
      // recorded) would be read again and again: the array stops there.
      if (pos == before && Inside(text, pos)) break;
      result->Add(std::move(value));
    } catch (const std::exception& e) {
      Record(Description(e) + QStringLiteral(": ") + From(text, pos, 20));
      break;
    }
  }
  Sized(*result, last);
  return result;
}

rt::Variant LeerValorJson(const QString& text, int& pos) {
  return Value(text, pos);
}

QString LeerCadenaJson(const QString& text, int& pos) {
  Skip(text, pos);
  const QChar close = At(text, pos);
  ++pos;
  const int len = Len(text);
  const QChar* chars = text.constData();
  // A string without escapes, the common case, is copied straight from the text.
  if (pos >= 1) {
    int end = pos;
    while (end <= len && chars[end - 1] != close && chars[end - 1] != QLatin1Char('\\')) ++end;
    if (end <= len && chars[end - 1] == close) {
      QString plain = end > pos ? QString(chars + pos - 1, end - pos) : QString();
      pos = end + 1;
      return plain;
    }
  }
  cStringBuilder& out = state.text;
  out.Remove(0, out.Length());  // keeps the buffer from one string to the next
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
  Skip(text, pos);
  const int start = pos;
  const int len = Len(text);
  while (pos >= 1 && pos <= len) {
    if (!IsNumberChar(text.at(pos - 1))) {
      // The characters read in place, without a copy.
      const QString digits = QString::fromRawData(text.constData() + start - 1, pos - start);
      // JSON's point is the decimal separator on every workstation.
      std::optional<rt::Decimal> d = rt::Decimal::FromText(digits, JsonLocale());
      if (!d) rt::Raise(rt::kErrTypeMismatch);
      return *d;
    }
    ++pos;
  }
  return {};
}

bool LeerBooleanoJson(const QString& text, int& pos) {
  Skip(text, pos);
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
  Skip(text, pos);
  if (Matches(text, pos, QLatin1StringView("null"))) {
    pos += 4;
    return rt::Variant::Null();
  }
  Record(QStringLiteral("Invalid null value at position ") + Pos(pos) + QStringLiteral(" : ") +
         From(text, pos, kQuoted));
  return {};
}

QString LeerClaveJson(const QString& text, int& pos) {
  Skip(text, pos);
  const int len = Len(text);
  const QChar* chars = text.constData();
  // The common quoted key followed by ":", read in one go.
  if (Inside(text, pos) && (chars[pos - 1] == u'"' || chars[pos - 1] == u'\'')) {
    const QChar quote = chars[pos - 1];
    int end = pos + 1;
    while (end <= len && !IsKeyBreak(chars[end - 1].unicode())) ++end;
    if (end <= len && chars[end - 1] == quote) {
      int after = end + 1;
      Skip(text, after);
      if (At(text, after) == QLatin1Char(':')) {
        const QStringView key(chars + pos, end - pos - 1);
        pos = after + 1;
        return TheKey(key);
      }
    }
  }
  bool inDouble = false, inSingle = false;
  QString& key = state.key;
  key.truncate(0);  // keeps the buffer from one key to the next
  while (pos >= 1 && pos <= len) {
    const char16_t c = chars[pos - 1].unicode();
    if (c == '"' || c == '\'') {
      bool& flag = c == '"' ? inDouble : inSingle;
      flag = !flag;
      ++pos;
      if (!flag) {
        Skip(text, pos);
        if (At(text, pos) != QLatin1Char(':')) {
          Record(QStringLiteral("Invalid Key at position ") + Pos(pos) + QStringLiteral(" : ") +
                 key);
          return TheKey(key);
        }
      }
    } else if (c == ':') {
      ++pos;
      if (!inDouble && !inSingle) return TheKey(key);
      key += QLatin1Char(':');
    } else if (c == '\r' || c == '\n' || c == '\t' || c == ' ') {
      ++pos;
    } else {
      // A run of characters that are kept, in one copy.
      int end = pos + 1;
      while (end <= len && !IsKeyBreak(chars[end - 1].unicode())) ++end;
      key.append(chars + pos - 1, end - pos);
      pos = end;
    }
  }
  return TheKey(key);
}

}  // namespace JSON
