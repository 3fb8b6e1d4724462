#pragma once
// Errors as the system's code knows them: a number, a description and a source, raised as a
// C++ exception and handled by the step runner (ask the operator: retry, next step, or leave).

#include <QString>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace rt {

// Error numbers the system tests for.
enum ErrNo : long {
  kErrInvalidCall = 5,        // Invalid procedure call or argument
  kErrOverflow = 6,           // Overflow
  kErrSubscript = 9,          // Subscript out of range
  kErrDivisionByZero = 11,    // Division by zero
  kErrTypeMismatch = 13,      // Type mismatch
  kErrBadFileName = 52,       // Bad file name or number
  kErrFileNotFound = 53,      // File not found
  kErrInputPastEnd = 62,      // Input past end of file
  kErrFileAccess = 75,        // Path/File access error
  kErrObjectNotSet = 91,      // Object variable not set
  kErrInvalidNull = 94,       // Invalid use of Null
  kErrAlreadyLoaded = 360,    // Object already loaded
  kErrInvalidProperty = 380,  // Invalid property value
  kErrKeyExists = 457,        // Key already associated with an element of this collection
  kErrNoCurrentRecord = 3021,
  kErrProviderGeneric = 3219,  // Operation is not allowed in this context
  kErrItemNotFound = 3265,
  kErrObjectClosed = 3704,
  kErrObjectOpen = 3705,
  kErrConnectionInvalid = 3709,
  kErrNodeKeyNotFound = 35601,
  kErrNodeKeyNotUnique = 35602,
};

// The standard text of an error number ("Overflow", "Subscript out of range", ...).
QString ErrorText(long number);

// A raised error. Not the program's end: that is ProgramEnded, which no handler catches.
class Error : public std::exception {
 public:
  Error(long number, QString description = {}, QString source = {});
  long Number() const { return number_; }
  const QString& Description() const { return description_; }
  const QString& Source() const { return source_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  long number_;
  QString description_;
  QString source_;
  std::string what_;
};

// Raises error `number`; an empty description takes the standard text.
[[noreturn]] void Raise(long number, const QString& description = {}, const QString& source = {});

// The Err object: the last error seen by a handler. Cleared by Clear().
struct ErrObject {
  long Number = 0;
  QString Description;
  QString Source;
  void Clear() { *this = ErrObject{}; }
  void Set(const Error& e) {
    Number = e.Number();
    Description = e.Description();
    Source = e.Source();
  }
  [[noreturn]] void Raise() const { rt::Raise(Number, Description, Source); }
};
ErrObject& Err();

// Turns any exception the steps may throw into an Error (std::bad_alloc becomes 7, others 5).
Error ToError(const std::exception& e);

// ---- Ending the program ---------------------------------------------------------------------

// Thrown by End() under the test terminator. Deliberately not a std::exception, so that no
// error handler of the system can swallow it.
struct ProgramEnded {
  int status = 0;
};

class Terminator {
 public:
  virtual ~Terminator() = default;
  [[noreturn]] virtual void End(int status) = 0;
};

// The program's terminator exits the process at once; tests install ThrowingTerminator.
class ExitTerminator : public Terminator {
 public:
  [[noreturn]] void End(int status) override;
};
class ThrowingTerminator : public Terminator {
 public:
  [[noreturn]] void End(int status) override { throw ProgramEnded{status}; }
};

void SetTerminator(Terminator* t);  // nullptr restores the exiting one
[[noreturn]] void End(int status = 0);

// ---- Error regimes --------------------------------------------------------------------------

// Answers an error handler gives: 4 runs the failing step again, 5 goes on with the next step,
// anything else (3 in practice) leaves the procedure.
enum StepAnswer : int { kLeave = 3, kRetry = 4, kNext = 5 };

using Step = std::function<void()>;
using ErrorHandler = std::function<int(const Error&)>;

// Runs the steps in order. On an Error (or std::exception) the handler is asked and its answer
// decides. Returns true when the last step was passed, false when the procedure was left.
// Err() holds the last error seen. ProgramEnded is never caught.
bool RunSteps(const std::vector<Step>& steps, const ErrorHandler& onError);

// Runs every step, passing over any that fails ("resume next"). Returns the number of steps
// that failed; Err() holds the last error.
int PassOver(const std::vector<Step>& steps);

// Runs one action, passing over a failure. Returns false when it failed.
bool Try(const Step& step);

}  // namespace rt
