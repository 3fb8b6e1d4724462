/*
 * Runs a JSON script and returns the text it produces. Eval parses the script with the JSON reader
 * and walks its top-level items: texts, nulls and dates are copied to the output, and objects are
 * run. ExecCommand decides what a value is. A scalar becomes its text, a Dictionary goes to
 * Command, and a Collection is run item by item. Command treats each member as a named command and
 * writes unknown names as a placeholder. All of them share level_, which counts nesting,
 * variables_, which Eval does not reset, and dialogs_ for message and input boxes.
 */
#include "json/jsonscript.h"

#include <string_view>

#include "json/json.h"
#include "json/stringbuilder.h"
#include "platform/runtime/collection.h"
#include "platform/runtime/err.h"
#include "platform/runtime/strings.h"

namespace {

// The text of a value that is not an object: numbers always with a point as the decimal
// separator (their text follows the workstation locale otherwise). An object raises 13.
QString ScalarText(const rt::Variant& v) {
  switch (v.Type()) {
    case rt::VarType::Null:
      return QStringLiteral("null");
    case rt::VarType::String:
      return *v.As<QString>();
    case rt::VarType::Date:
      return v.ToString();
    case rt::VarType::Boolean:
      return *v.As<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case rt::VarType::Object:
      rt::Raise(rt::kErrTypeMismatch);
    default:  // Empty and every number
      // Every comma becomes a point. For example, a Decimal shown as "1,5" under a comma locale
      // comes out as "1.5". Empty gives an empty text.
      return v.ToString().replace(QLatin1Char(','), QLatin1Char('.'));
  }
}

// Code unit by code unit, as the texts are stored.
int Ordinal(const QString& a, const QString& b) {
  // Compares raw UTF-16 units, so "B" sorts before "a" (0x42 < 0x61) and "10" sorts before "9".
  // The result is only -1, 0 or 1.
  const std::u16string_view x(reinterpret_cast<const char16_t*>(a.utf16()), size_t(a.size()));
  const std::u16string_view y(reinterpret_cast<const char16_t*>(b.utf16()), size_t(b.size()));
  const int c = x.compare(y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

rt::Variant Member(const rt::Dictionary& d, const char* name) {
  return d.Item(QString::fromLatin1(name));
}

// The members of a command other than return must be an object with named members.
const rt::Dictionary& Arguments(const rt::DictionaryPtr& o) {
  // A command given a text where it needs an object of named arguments arrives here with a null
  // pointer and raises 13.
  if (!o) rt::Raise(rt::kErrTypeMismatch);
  return *o;
}

// Raises the nesting level for one call and lowers it on every way out.
class Nest {
 public:
  // Lowers the level even when a command raises, so an error does not leave the nesting count
  // raised.
  explicit Nest(int& level) : level_(level) { ++level_; }
  ~Nest() { --level_; }
  Nest(const Nest&) = delete;
  Nest& operator=(const Nest&) = delete;

 private:
  int& level_;
};

}  // namespace

QString cJSONScript::Eval(const QString& sJSON) {
  const rt::ObjectPtr top = JSON::ParsearJson(sJSON);
  const QString errors = JSON::LeerErroresJson();
  cStringBuilder out;
  // Runs only when the parse recorded no error and produced a container. Otherwise the errors go
  // to a message box and the output stays empty. A text that is not a container gives the error
  // "Invalid JSON".
  if (errors.isEmpty() && top) {
    // The script is an array; an object's members are not found by number, read as Empty and
    // so fail as any other value that is not a text or an object.
    const rt::CollectionPtr list = std::dynamic_pointer_cast<rt::Collection>(top);
    const rt::DictionaryPtr object = std::dynamic_pointer_cast<rt::Dictionary>(top);
    const int count = list ? list->Count() : object ? object->Count() : 0;
    for (int i = 1; i <= count; ++i) {
      const rt::Variant item = list ? list->Item(int32_t(i)) : object->Item(int32_t(i));
      // A top-level number, Boolean or Empty raises 13.
      switch (item.Type()) {
        case rt::VarType::Null:
        case rt::VarType::String:
        case rt::VarType::Date:
          out.Append(ScalarText(item));
          break;
        case rt::VarType::Object:
          out.Append(ExecCommand(item));
          break;
        default:
          rt::Raise(rt::kErrTypeMismatch);
      }
    }
  } else {
    dialogs_.MsgBox(errors, kExclamation, QStringLiteral("Parser Error"));
  }
  return out.toString();
}

QString cJSONScript::ExecCommand(const rt::Variant& obj) {
  // The check comes before Nest raises the level. A call arriving when level_ already exceeds
  // kMaxLevel returns the kNestingExceeded text instead of running.
  if (level_ > kMaxLevel) return kNestingExceeded;
  Nest nest(level_);
  // A value that is not an object gives its text, for example a number written with a point. A
  // null object gives an empty text.
  if (!obj.IsObject()) return ScalarText(obj);
  const rt::ObjectPtr o = *obj.As<rt::ObjectPtr>();
  if (!o) return {};
  // Only Dictionaries and Collections are run. Any other kind of object yields an empty text.
  if (o->TypeName() == QLatin1String("Dictionary")) {
    return Command(static_cast<const rt::Dictionary&>(*o));
  }
  if (o->TypeName() == QLatin1String("Collection")) {
    cStringBuilder out;
    out.ChunkSize(256);  // many small outputs: keep each buffer small
    for (const rt::Variant& item : static_cast<const rt::Collection&>(*o))
      out.Append(ExecCommand(item));
    return out.toString();
  }
  return {};
}

QString cJSONScript::Command(const rt::Dictionary& commands) {
  cStringBuilder out;
  out.ChunkSize(256);
  const auto& keys = commands.Keys();
  const auto& values = commands.Items();
  for (size_t i = 0; i < keys.size(); ++i) {
    // Names are matched in lowercase, so "ALERT" runs alert. Members run in the Dictionary's key
    // order.
    const QString key = ScalarText(keys[i]);
    const QString name = rt::LCase(key);
    const rt::Variant& v = values[i];
    const QString* text = v.As<QString>();
    // A value must be a text or an object, otherwise 13 is raised. o is null for a text, so
    // commands that read arguments raise 13 when given one.
    if (!text && !v.IsObject()) rt::Raise(rt::kErrTypeMismatch);
    const rt::DictionaryPtr o = text ? nullptr : rt::AsDictionary(v);

    if (name == QLatin1String("alert")) {
      const rt::Dictionary& a = Arguments(o);
      // alert adds nothing to the output.
      const QString message = ExecCommand(Member(a, "message"));
      const QString title = ExecCommand(Member(a, "title"));
      dialogs_.MsgBox(message, kInformation, title);
    } else if (name == QLatin1String("input")) {
      const rt::Dictionary& a = Arguments(o);
      const QString prompt = ExecCommand(Member(a, "prompt"));
      const QString title = ExecCommand(Member(a, "title"));
      const QString def = ExecCommand(Member(a, "default"));
      out.Append(dialogs_.InputBox(prompt, title, def));
    } else if (name == QLatin1String("switch")) {
      const rt::Dictionary& a = Arguments(o);
      // The default and the wanted case are both worked out before any item is checked. Each
      // item's case is compared as plain text in lowercase, and the first match runs its return
      // member. Without items the default is used.
      QString result = ExecCommand(Member(a, "default"));
      const QString wanted = rt::LCase(ExecCommand(Member(a, "case")));
      const rt::Variant items = Member(a, "items");
      if (!items.IsEmpty()) {
        const rt::CollectionPtr cases = rt::AsCollection(items);
        if (!cases) rt::Raise(rt::kErrTypeMismatch);
        for (const rt::Variant& item : *cases) {
          // Every item must be a Dictionary, or 13 is raised.
          const rt::Dictionary& c = Arguments(rt::AsDictionary(item));
          if (rt::LCase(ScalarText(Member(c, "case"))) == wanted) {
            result = ExecCommand(Member(c, "return"));
            break;
          }
        }
      }
      out.Append(result);
    } else if (name == QLatin1String("set")) {
      const rt::Dictionary& a = Arguments(o);
      // The name is used as text and is not run. The value is run, so what gets stored is always
      // the resulting text.
      const QString variable = ScalarText(Member(a, "name"));
      const QString value = ExecCommand(Member(a, "value"));
      if (!variables_) variables_ = rt::Dictionary::New();
      variables_->SetItem(variable, value);
    } else if (name == QLatin1String("get")) {
      const rt::Dictionary& a = Arguments(o);
      const QString variable = ScalarText(Member(a, "name"));
      if (!variables_) variables_ = rt::Dictionary::New();
      // The stored text is passed through ExecCommand again. An empty result falls back to the
      // default, which is also run.
      QString result = ExecCommand(variables_->Item(variable));
      if (result.isEmpty()) result = ExecCommand(Member(a, "default"));
      out.Append(result);
    } else if (name == QLatin1String("if")) {
      const rt::Dictionary& a = Arguments(o);
      const QString left = ExecCommand(Member(a, "value1"));
      const QString right = ExecCommand(Member(a, "value2"));
      const QString type = rt::LCase(ScalarText(Member(a, "type")));
      // An unrecognised type leaves holds false, so the "false" member runs. eq uses
      // rt::TextEquals; the other types compare code units through Ordinal.
      bool holds = false;
      if (type == QLatin1String("eq"))
        holds = rt::TextEquals(left, right);
      else if (type == QLatin1String("gt"))
        holds = Ordinal(left, right) > 0;
      else if (type == QLatin1String("lt"))
        holds = Ordinal(left, right) < 0;
      else if (type == QLatin1String("gte"))
        holds = Ordinal(left, right) >= 0;
      else if (type == QLatin1String("lte"))
        holds = Ordinal(left, right) <= 0;
      out.Append(ExecCommand(Member(a, holds ? "true" : "false")));
    } else if (name == QLatin1String("return")) {
      // return accepts only a text and appends it as it is, without running it.
      if (!text) rt::Raise(rt::kErrTypeMismatch);
      out.Append(*text);
    } else {
      // An unknown command becomes a placeholder with its name in uppercase. {"foo": "x"} gives
      // "<%FOO(x)%>", and {"foo": {"a": 1, "b": "y"}} gives "<%FOO(1,y)%>". An argument that is
      // itself an object raises 13 in ScalarText.
      QString arguments;
      if (text) {
        arguments = *text;
      } else if (o) {
        QStringList parts;
        for (const rt::Variant& item : o->Items()) parts << ScalarText(item);
        arguments = parts.join(QLatin1Char(','));
      }
      out.Append(QStringLiteral("<%") + rt::UCase(key) + QLatin1Char('(') + arguments +
                 QStringLiteral(")%>"));
    }
  }
  return out.toString();
}
