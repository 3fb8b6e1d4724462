/*
 * Tests a script engine that turns JSON text into output text. Arrays join the text of their
 * elements. Objects run commands such as set, get, return, switch, if, alert and input, and a
 * command name the engine does not know becomes a <%NAME(args)%> marker. The fixture builds one
 * engine on a FakeDialogs object, so message and input boxes are recorded and answered from a
 * queue, and variables set by one Eval are still there in the next. Parse errors are reported
 * through a message box and Eval gives empty text. Values a command cannot use raise rt::Error
 * instead, and calls nested too deep are replaced by a fixed message.
 */
#include "json/jsonscript.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/runtime/decimal.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "testutil.h"

namespace {

// Answers input boxes from a queue and records every box.
class FakeDialogs : public cJSONScript::Dialogs {
 public:
  // One recorded call. MsgBox fills style and leaves defaultText empty; InputBox leaves style at 0
  // and keeps the default text.
  struct Box {
    QString prompt;
    int style = 0;
    QString title;
    QString defaultText;
  };
  // Returns 1 for every box, whatever its style, so only the recorded calls are checked.
  int MsgBox(const QString& prompt, int style, const QString& title) override {
    boxes.push_back({prompt, style, title, {}});
    return 1;
  }
  // Takes the next queued answer. With the queue empty it returns an empty QString, which the
  // engine turns into empty output, as a cancelled box would.
  QString InputBox(const QString& prompt, const QString& title, const QString& def) override {
    inputs.push_back({prompt, 0, title, def});
    QString a = answers.empty() ? QString() : answers.front();
    if (!answers.empty()) answers.pop_front();
    return a;
  }
  std::vector<Box> boxes, inputs;
  std::deque<QString> answers;
};

// Members are built in declaration order. locale_ sets the point locale before the engine exists
// and is restored only after the engine is destroyed. dialogs_ must come before engine_ because
// the engine is built with a reference to it.
class JsonScript : public ::testing::Test {
 protected:
  QString Run(const char* script) { return engine_.Eval(QString::fromUtf8(script)); }
  // Returns the rt::Error number the script raises, or 0 when Eval returns normally; exceptions of
  // other types propagate to the test.
  long ErrorOf(const char* script) {
    try {
      Run(script);
    } catch (const rt::Error& e) {
      return e.Number();
    }
    return 0;
  }
  // A script whose text "x" sits inside `depth` arrays below the top-level one.
  static QByteArray Nested(int depth) {
    // Nested(2) is [[["x"]]], three arrays in all, so Nested(40) reaches the 41 calls the limit
    // allows and Nested(41) goes one past it.
    return "[" + QByteArray("[").repeated(depth) + "\"x\"" + QByteArray("]").repeated(depth) + "]";
  }

  rt::ScopedLocale locale_{rt::Locale::Point()};
  FakeDialogs dialogs_;
  cJSONScript engine_{dialogs_};
};

TEST_F(JsonScript, RunsCommands) {
  struct Case {
    const char* script;
    const char* output;
  };
  // Traced outputs: null prints as "null" and numbers print with a point. A get without a default
  // gives nothing. In an object holding both set and get, the set takes effect before the get
  // reads. return copies its text without expanding braces. Unknown names are upper-cased, with
  // object values joined by commas and arrays or empty objects giving empty parentheses. switch
  // evaluates its case ("B" from an array), matches items ignoring case, takes the first match and
  // falls back to default.
  const Case cases[] = {
      {R"(["a", "b", null, "c"])", "abnullc"},
      {R"(["x", ["y", ["z", 1.5, true, null]]])", "xyz1.5truenull"},
      {"{}", ""},
      {R"([{"set":{"name":"v","value":["h","i"]}}, "<", {"get":{"name":"v"}}, ">"])", "<hi>"},
      {R"([{"get":{"name":"never","default":["d", 2]}}])", "d2"},
      {R"([{"get":{"name":"never"}}])", ""},
      {R"([{"set":{"name":"a","value":"1"},"get":{"name":"a"}}])", "1"},
      {R"([{"return":"<b>{raw}</b>"}])", "<b>{raw}</b>"},
      {R"([{"myfunc":{"x":1,"y":2}}])", "<%MYFUNC(1,2)%>"},
      {R"([{"Tpl":"a,b"}, {"empty":{}}, {"list":["q"]}])", "<%TPL(a,b)%><%EMPTY()%><%LIST()%>"},
      {R"([{"switch":{"default":"none","case":["B"],"items":[
            {"case":"a","return":"A!"},{"case":"b","return":["B","!"]},{"case":"b","return":"2"}]}}])",
       "B!"},
      {R"([{"switch":{"default":"none","case":"z","items":[{"case":"a","return":"A"}]}}])", "none"},
      {R"([{"switch":{"default":"none","case":"z"}}])", "none"},
  };
  // All cases share one engine, so a variable set in one case stays set for the later ones; none
  // of them may open a box.
  for (const Case& c : cases) EXPECT_EQ(Run(c.script), QString::fromUtf8(c.output)) << c.script;
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(JsonScript, IfComparesTextsByType) {
  struct Case {
    const char* a;
    const char* b;
    const char* type;
    bool holds;
  };
  // eq ignores case, accented letters included, and the type name is matched ignoring case too.
  // The ordering types compare code units, so "9" is greater than "10" and "a" greater than "B".
  const Case cases[] = {
      {"ABC", "abc", "eq", true}, {"Ñandú", "ñANDÚ", "EQ", true}, {"abc", "abd", "eq", false},
      {"9", "10", "gt", true},  // as texts, 10 sorts before 9
      {"10", "9", "lt", true},    {"a", "a", "gte", true},        {"a", "a", "lte", true},
      {"b", "a", "lte", false},   {"a", "B", "gt", true},  // code units: "a" after "B"
      {"a", "a", "ne", false},
  };
  for (const Case& c : cases) {
    // Builds one if command per case. The false branch is an array, so both branches are checked
    // to evaluate to plain text.
    const QByteArray script = QByteArray(R"([{"if":{"value1":")") + c.a + R"(","value2":")" + c.b +
                              R"(","type":")" + c.type + R"(","true":"yes","false":["n","o"]}}])";
    EXPECT_EQ(engine_.Eval(QString::fromUtf8(script)), c.holds ? "yes" : "no") << script.data();
  }
}

TEST_F(JsonScript, VariablesSurviveFromOneRunToTheNext) {
  // A set produces no output of its own.
  EXPECT_EQ(Run(R"([{"set":{"name":"who","value":"Ana"}}])"), QString());
  EXPECT_EQ(Run(R"(["Hola ", {"get":{"name":"who","default":"nadie"}}])"), "Hola Ana");
  Run(R"([{"set":{"name":"who","value":"Luis"}}])");
  EXPECT_EQ(Run(R"([{"get":{"name":"who"}}])"), "Luis");
  EXPECT_EQ(Run(R"([{"get":{"name":"WHO","default":"-"}}])"), "-");  // names compare exactly
}

// alert joins its message array and shows it with kInformation style. input passes prompt, title
// and default to the dialogs, and the queued answer becomes the output.
TEST_F(JsonScript, AlertAndInputUseTheDialogs) {
  dialogs_.answers = {QStringLiteral("42")};
  EXPECT_EQ(Run(R"([{"alert":{"message":["Hi ", "there"],"title":"T"}},
                    {"input":{"prompt":"How many?","title":"Q","default":"1"}}, "!"])"),
            "42!");
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].prompt, "Hi there");
  EXPECT_EQ(dialogs_.boxes[0].style, cJSONScript::kInformation);
  EXPECT_EQ(dialogs_.boxes[0].title, "T");
  ASSERT_EQ(dialogs_.inputs.size(), 1u);
  EXPECT_EQ(dialogs_.inputs[0].prompt, "How many?");
  EXPECT_EQ(dialogs_.inputs[0].title, "Q");
  EXPECT_EQ(dialogs_.inputs[0].defaultText, "1");
  // A cancelled input box gives nothing.
  EXPECT_EQ(Run(R"([{"input":{"prompt":"p"}}])"), QString());
}

// A parse error does not throw. A box titled "Parser Error" with kExclamation style reports it,
// and Eval returns empty text.
TEST_F(JsonScript, ParseErrorsAreShownAndGiveNothing) {
  EXPECT_EQ(Run(R"(["a", tru])"), QString());
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].title, "Parser Error");
  EXPECT_EQ(dialogs_.boxes[0].style, cJSONScript::kExclamation);
  // "t" is the seventh character of ["a", tru], counting from 1. The message quotes the text from
  // there to the end, followed by CRLF.
  EXPECT_EQ(dialogs_.boxes[0].prompt, "Invalid Boolean at position 7 : tru]\r\n");
  // Text that is not JSON at all gets the shorter "Invalid JSON" message in a second box.
  EXPECT_EQ(Run("not json"), QString());
  ASSERT_EQ(dialogs_.boxes.size(), 2u);
  EXPECT_EQ(dialogs_.boxes[1].prompt, "Invalid JSON");
}

// Each script gives a command a value whose kind or shape it does not accept. Each must raise
// kErrTypeMismatch rather than show a box or return text.
TEST_F(JsonScript, ValuesACommandCannotUseRaiseTypeMismatch) {
  const char* scripts[] = {
      "[1]",
      "[true]",
      R"({"a":"b"})",
      R"([{"alert":1}])",
      R"([{"x":null}])",
      R"([{"return":{"a":"b"}}])",
      R"([{"set":"text"}])",
      R"([{"get":["a"]}])",
      R"([{"switch":{"case":"a","items":"a"}}])",
      R"([{"switch":{"case":"a","items":["a"]}}])",
      R"([{"if":{"type":{"t":"eq"}}}])",
      R"([{"tpl":{"a":{"b":1}}}])",
  };
  for (const char* s : scripts) EXPECT_EQ(ErrorOf(s), rt::kErrTypeMismatch) << s;
}

// Nested(40) still prints x. Nested(41) has its too-deep part replaced by kNestingExceeded.
TEST_F(JsonScript, NestingIsLimitedToFortyOneCalls) {
  EXPECT_EQ(engine_.Eval(QString::fromLatin1(Nested(40))), "x");
  EXPECT_EQ(engine_.Eval(QString::fromLatin1(Nested(41))), cJSONScript::kNestingExceeded);
  // The enclosing calls go on after the message.
  const QByteArray mixed = "[[\"a\"," + Nested(41).mid(1, Nested(41).size() - 2) + ",\"b\"]]";
  EXPECT_EQ(engine_.Eval(QString::fromLatin1(mixed)), "a" + cJSONScript::kNestingExceeded + "b");
  // A run that ended with a type error leaves the level where it was.
  const QByteArray failing =
      "[" + QByteArray("[").repeated(30) + "1" + QByteArray("]").repeated(30) + ",1]";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ErrorOf(failing.constData()), rt::kErrTypeMismatch);
  EXPECT_EQ(engine_.Eval(QString::fromLatin1(Nested(40))), "x");
}

// ExecCommand formats one value directly. Under a comma locale, -15 scaled by one decimal prints
// as "-1.5" with a point; an empty Variant gives empty text and Null gives "null".
TEST_F(JsonScript, NumbersPrintWithAPointWhateverTheLocale) {
  rt::ScopedLocale comma(rt::Locale::Comma());
  EXPECT_EQ(engine_.ExecCommand(rt::Decimal::FromScaled(-15, 1)), "-1.5");
  EXPECT_EQ(engine_.ExecCommand(2.25), "2.25");
  EXPECT_EQ(engine_.ExecCommand(rt::Variant()), QString());
  EXPECT_EQ(engine_.ExecCommand(rt::Variant::Null()), "null");
  EXPECT_EQ(engine_.ExecCommand(false), "false");
}

}  // namespace
