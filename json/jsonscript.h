#pragma once
// cJSONScript runs a small command language written as JSON. A script is an array whose
// texts are copied to the output and whose objects are commands: alert, input, switch, set,
// get, if and return; any other command name becomes a template marker "<%NAME(args)%>".
// Variables set by a script live as long as the object, across runs.

#include <QString>

#include "platform/runtime/dictionary.h"
#include "platform/runtime/variant.h"

class cJSONScript {
 public:
  // The message box and input box the commands show. The program hands the host's boxes in;
  // tests answer from a script.
  class Dialogs {
   public:
    virtual ~Dialogs() = default;
    virtual int MsgBox(const QString& prompt, int style, const QString& title) = 0;
    // The text typed, "" when cancelled.
    virtual QString InputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;
  };
  static constexpr int kExclamation = 48;
  static constexpr int kInformation = 64;
  // Calls nested deeper than this output kNestingExceeded in place of their value.
  static constexpr int kMaxLevel = 40;
  static inline const QString kNestingExceeded = QStringLiteral("ERROR: Nesting level exceeded.");

  explicit cJSONScript(Dialogs& dialogs) : dialogs_(dialogs) {}

  // Parses and runs a script. A text that does not parse shows its errors in a box titled
  // "Parser Error" and gives "". A value a command cannot use raises Type mismatch (13).
  QString Eval(const QString& sJSON);
  // The output of one value: texts as they are, Null "null", Booleans "true"/"false", numbers
  // with a point as the decimal separator, a Collection item by item, a Dictionary as commands.
  QString ExecCommand(const rt::Variant& obj);

 private:
  QString Command(const rt::Dictionary& commands);

  Dialogs& dialogs_;
  int level_ = 0;
  rt::DictionaryPtr variables_;
};
