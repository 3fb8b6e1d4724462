#include <gtest/gtest.h>

#include <random>

#include "json/json.h"
#include "platform/runtime/locale.h"
#include "testutil.h"

namespace {

// A compact picture of a parsed value: {k:v,...}, [v,...], "text", numbers as Decimal text,
// true/false, null, and ~ for Empty.
QString Dump(const rt::Variant& v) {
  if (auto d = rt::AsDictionary(v)) {
    QStringList parts;
    for (int i = 0; i < d->Count(); ++i)
      parts << d->Keys()[size_t(i)].ToString() + ':' + Dump(d->Items()[size_t(i)]);
    return '{' + parts.join(',') + '}';
  }
  if (auto c = rt::AsCollection(v)) {
    QStringList parts;
    for (const rt::Variant& item : *c) parts << Dump(item);
    return '[' + parts.join(',') + ']';
  }
  switch (v.Type()) {
    case rt::VarType::Empty:
      return QStringLiteral("~");
    case rt::VarType::Null:
      return QStringLiteral("null");
    case rt::VarType::Boolean:
      return *v.As<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case rt::VarType::String:
      return '"' + *v.As<QString>() + '"';
    case rt::VarType::Decimal:
      return v.As<rt::Decimal>()->ToString();
    default:
      return QStringLiteral("?") + rt::TypeName(v);
  }
}

QString Parse(const QString& text) {
  rt::ObjectPtr o = JSON::ParsearJson(text);
  return o ? Dump(rt::Variant(o)) : QStringLiteral("<nothing>");
}

struct Case {
  const char* json;
  const char* tree;
  const char* errors;  // "" for a clean parse
};

void Check(const Case& c) {
  const QString json = QString::fromUtf8(c.json);
  EXPECT_EQ(Parse(json), QString::fromUtf8(c.tree)) << c.json;
  EXPECT_EQ(JSON::LeerErroresJson(), QString::fromUtf8(c.errors)) << c.json;
}

class JsonParser : public ::testing::Test {
 protected:
  rt::ScopedLocale locale_{rt::Locale::Point()};
};

TEST_F(JsonParser, ReadsWellFormedAndLenientText) {
  const Case cases[] = {
      {"{}", "{}", ""},
      {"[]", "[]", ""},
      {"  \r\n\t// note\n /* block */ [1]", "[1]", ""},
      {R"({"a":[1,{"b":null}],"c":-2.5,"d":true,"e":false,"f":"x"})",
       R"({a:[1,{b:null}],c:-2.5,d:true,e:false,f:"x"})", ""},
      {"{a:1}", "{a:1}", ""},
      {R"({"first name":"x"})", R"({firstname:"x"})", ""},
      {R"({'a':'b', "c:d" : 'e'})", R"({a:"b",c:d:"e"})", ""},
      {R"({"a":1 "b":2})", "{a:1,b:2}", ""},
      {R"(["x" 'y' 3])", R"(["x","y",3])", ""},
      {R"(["it's", 'say "hi"'])", R"(["it's","say "hi""])", ""},
      {R"(["\u0041\u00d1", "\u41zzb"])", R"(["AÑ","Ab"])", ""},
      {R"(["a\"b\\c\/d\'e\x"])", R"(["a"b\c/d'ex"])", ""},
      {"[(1), 0.10, 12345678901234567890.5, 1E3]", "[1,0.1,12345678901234567890.5,1000]", ""},
      {R"({"A":1,"a":2})", "{A:1,a:2}", ""},  // keys compare exactly
      {"[1] trailing text is not read", "[1]", ""},
  };
  for (const Case& c : cases) Check(c);

  rt::ObjectPtr o = JSON::ParsearJson(QStringLiteral(R"(["\b\f\n\r\t"])"));
  ASSERT_TRUE(rt::AsCollection(rt::Variant(o)));
  EXPECT_EQ(rt::AsCollection(rt::Variant(o))->Item(1).ToString(),
            QString::fromUtf16(u"\b\f\n\r\t"));
}

TEST_F(JsonParser, RecordsErrorsAndReturnsWhatWasRead) {
  const Case cases[] = {
      {"", "<nothing>", "Invalid JSON"},
      {"12", "<nothing>", "Invalid JSON"},
      {"/* only a comment */", "<nothing>", "Invalid JSON"},
      {R"({"a":1,"a":2})", "{a:1}",
       "This key is already associated with an element of this collection: a\r\n"},
      {"[True]", "[]", "Type mismatch: True]\r\n"},
      {"[1.2.3, 4]", "[]", "Type mismatch: , 4]\r\n"},
      {"[1,]", "[1]", "Type mismatch: ]\r\n"},
      {"[1e40]", "[]", "Overflow: ]\r\n"},
      // An unterminated string keeps its characters; the container misses its end.
      {R"(["abc)", R"(["abc"])", "Missing ']': [\"abc\r\n"},
      {R"({"a":"b)", R"({a:"b"})", "Missing '}': {\"a\":\"b\r\n"},
      {R"({"a" 1})", "{a:1}", "Invalid Key at position 6 : a\r\n"},
      // A failure inside a nested container stops that one; the outer one goes on from there.
      {R"([{"a":1,"a":2},3])", "[{a:1}]",
       "This key is already associated with an element of this collection: a\r\n"
       "Type mismatch: },3]\r\n"},
      // An object goes on after an unreadable Boolean; its next key takes the rest.
      {R"({"a":tru})", "{a:false,tru}:~}",
       "Invalid Boolean at position 6 : tru}\r\nMissing '}': {\"a\":tru}\r\n"},
      // An array stops there instead of reading the same place forever.
      {"[tru, 1]", "[]", "Invalid Boolean at position 2 : tru, 1]\r\n"},
      {"[1, nul, 2]", "[1]", "Invalid null value at position 5 : nul, 2]\r\n"},
  };
  for (const Case& c : cases) Check(c);

  // A clean parse empties the error text of the previous one.
  Parse(QStringLiteral("[]"));
  EXPECT_EQ(JSON::LeerErroresJson(), QString());
}

TEST_F(JsonParser, ErrorEntriesQuoteABoundedPartOfTheText) {
  QString json = QStringLiteral("{");
  for (int i = 0; i < 2000; ++i) json += QStringLiteral("k%1:tx,").arg(i);
  json += '}';
  rt::ObjectPtr o = JSON::ParsearJson(json);
  ASSERT_TRUE(o);
  const QString errors = JSON::LeerErroresJson();
  EXPECT_TRUE(errors.startsWith(QStringLiteral("Invalid Boolean at position 5 : tx,k1:tx,")))
      << errors.left(100);
  EXPECT_LT(errors.size(), 2000 * 80);  // grows with the number of entries, not their square
}

TEST_F(JsonParser, DeepNestingStopsWithAnErrorInsteadOfCrashing) {
  for (const QString& open : {QStringLiteral("["), QStringLiteral("{\"a\":")}) {
    const QString json = open.repeated(200000);
    rt::ObjectPtr o = JSON::ParsearJson(json);
    EXPECT_TRUE(o);
    EXPECT_TRUE(JSON::LeerErroresJson().startsWith(QStringLiteral("Nesting too deep at position ")))
        << JSON::LeerErroresJson().left(200);
  }
  // The limit itself is readable.
  const QString ok = QStringLiteral("[").repeated(JSON::kMaxNesting) +
                     QStringLiteral("]").repeated(JSON::kMaxNesting);
  EXPECT_TRUE(JSON::ParsearJson(ok));
  EXPECT_EQ(JSON::LeerErroresJson(), QString());
}

TEST_F(JsonParser, NumbersTakeThePointWhateverTheWorkstationLocale) {
  for (const rt::Locale& l : {rt::Locale::Point(), rt::Locale::Comma()}) {
    rt::ScopedLocale workstation(l);
    SCOPED_TRACE(QString(l.decimal).toStdString());
    // The comma separates items; a point is never a group separator.
    Check({"[1.5, 1,5, -0.25e1, {\"a\":2.50}]", "[1.5,1,5,-2.5,{a:2.5}]", ""});
    Check({"[1.000]", "[1]", ""});
    Check({"[1.2.3, 4]", "[]", "Type mismatch: , 4]\r\n"});
  }
}

TEST_F(JsonParser, SkipsCommentsAndParentheses) {
  const Case cases[] = {
      {"[1, // one\r\n 2 /* two */, (3)]", "[1,2,3]", ""},
      {"{/**/a:1}", "{a:1}", ""},
      // A lone slash or star outside a comment is passed over.
      {"[1 / 2 * 3]", "[1,2,3]", ""},
      // An unterminated block comment swallows the rest.
      {"[1 /* 2, 3]", "[1]", "Missing ']': [1 /* 2, 3]\r\n"},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(JsonParser, EveryTruncationIsReportedAndNothingBreaks) {
  const QString doc = QString::fromUtf8(
      R"( /* c */ {"a":[1,-2.5e1,{'b':"x\"y\u0041"}], c : true, "d":null, // e
           "f":[[],{}], "g":'h'} )");
  ASSERT_TRUE(JSON::ParsearJson(doc));
  ASSERT_EQ(JSON::LeerErroresJson(), QString());
  const int end = int(doc.lastIndexOf('}'));
  for (int n = 0; n < end; ++n) {
    JSON::ParsearJson(doc.left(n));
    EXPECT_NE(JSON::LeerErroresJson(), QString()) << doc.left(n);
  }

  // Random text made of the characters that steer the reader.
  const QString alphabet = QStringLiteral("{}[]\"'\\:,/*()tfnrue0123456789.+- \n\tab");
  std::mt19937 random(12345);
  for (int i = 0; i < 3000; ++i) {
    QString text = i % 2 ? QStringLiteral("[") : QStringLiteral("{");
    const int length = int(random() % 60);
    for (int k = 0; k < length; ++k) text += alphabet.at(int(random() % alphabet.size()));
    JSON::ParsearJson(text);  // returns, whatever the text
  }
}

TEST_F(JsonParser, EveryNumberBeyondTheRangeIsAnOverflow) {
  const Case cases[] = {
      {"[1e40]", "[]", "Overflow: ]\r\n"},
      {"[1e400]", "[]", "Overflow: ]\r\n"},
      {"[-1e400]", "[]", "Overflow: ]\r\n"},
      {"[1e99999]", "[]", "Overflow: ]\r\n"},
      {"[79228162514264337593543950336]", "[]", "Overflow: ]\r\n"},
      {R"({"a":1,"b":1e400})", "{a:1}", "Overflow: b\r\n"},
      {"[1e-400]", "[0]", ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(JsonParser, KeysAndTextsInEveryForm) {
  const Case cases[] = {
      {"{\"a\" /* c */ : 1, 'b'\t:2, c :3, \"\":4}", "{a:1,b:2,c:3,:4}", ""},
      {R"({"a":1,"a" :2})", "{a:1}",
       "This key is already associated with an element of this collection: a\r\n"},
      {R"(["", '', "a'b", 'a"b', "tab\tend", 'x\'y'])",
       "[\"\",\"\",\"a'b\",\"a\"b\",\"tab\tend\",\"x'y\"]", ""},
      // Records of one kind followed by ones of another size.
      {R"([{"a":1,"b":2,"c":3},{"a":4},{},{"c":5,"b":6,"a":7,"d":8}])",
       "[{a:1,b:2,c:3},{a:4},{},{c:5,b:6,a:7,d:8}]", ""},
      {"[[1,2,3],[4],[],[5,6,7,8]]", "[[1,2,3],[4],[],[5,6,7,8]]", ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(JsonParser, ManyDifferentKeys) {
  // More keys than one object finds by a scan, and more different keys in the whole text than
  // the reader keeps at hand, with a repeated one at the end.
  QString json = QStringLiteral("[");
  QString tree = QStringLiteral("[");
  for (int i = 0; i < 40; ++i) {
    QString object, members;
    for (int k = 0; k < 30; ++k) {
      const QString key = QStringLiteral("k%1_%2").arg(i).arg(k);
      object += QStringLiteral("%1\"%2\":%3").arg(k ? "," : "", key).arg(k);
      members += QStringLiteral("%1%2:%3").arg(k ? "," : "", key).arg(k);
    }
    json += (i ? "," : "") + ('{' + object + '}');
    tree += (i ? "," : "") + ('{' + members + '}');
  }
  Check({qPrintable(json + ']'), qPrintable(tree + ']'), ""});

  json.chop(1);  // the last object's "}"
  json += QStringLiteral(R"(,"k39_7":0}])");
  Check({qPrintable(json), qPrintable(tree + ']'),
         "This key is already associated with an element of this collection: k39_7\r\n"
         "Type mismatch: }]\r\n"});
}

}  // namespace
