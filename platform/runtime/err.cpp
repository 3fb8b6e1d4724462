/*
 * Maps error numbers to their standard texts, builds and throws Error exceptions, keeps the
 * process-wide Err object, and runs lists of steps under three error regimes. When a step throws,
 * ToError turns the exception into an Error and Err() records it. RunSteps then lets a handler
 * choose what happens next, while PassOver and Try simply go on. Ending the program goes through a
 * replaceable terminator that by default exits the process, and End exits by itself if the
 * installed terminator returns.
 */
#include "platform/runtime/err.h"

#include <cstdlib>
#include <new>

namespace rt {

// Any number without a case here gets the generic application text.
QString ErrorText(long number) {
  switch (number) {
    case 3:
      return QStringLiteral("Return without GoSub");
    case 5:
      return QStringLiteral("Invalid procedure call or argument");
    case 6:
      return QStringLiteral("Overflow");
    case 7:
      return QStringLiteral("Out of memory");
    case 9:
      return QStringLiteral("Subscript out of range");
    case 11:
      return QStringLiteral("Division by zero");
    case 13:
      return QStringLiteral("Type mismatch");
    case 52:
      return QStringLiteral("Bad file name or number");
    case 53:
      return QStringLiteral("File not found");
    case 55:
      return QStringLiteral("File already open");
    case 58:
      return QStringLiteral("File already exists");
    case 62:
      return QStringLiteral("Input past end of file");
    case 70:
      return QStringLiteral("Permission denied");
    case 75:
      return QStringLiteral("Path/File access error");
    case 76:
      return QStringLiteral("Path not found");
    case 91:
      return QStringLiteral("Object variable or With block variable not set");
    case 94:
      return QStringLiteral("Invalid use of Null");
    case 360:
      return QStringLiteral("Object already loaded");
    case 380:
      return QStringLiteral("Invalid property value");
    case 424:
      return QStringLiteral("Object required");
    case 438:
      return QStringLiteral("Object doesn't support this property or method");
    case 457:
      return QStringLiteral("This key is already associated with an element of this collection");
    case 3021:
      return QStringLiteral(
          "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
          "requires a current record.");
    case 3219:
      return QStringLiteral("Operation is not allowed in this context.");
    case 3265:
      return QStringLiteral(
          "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    case 3704:
      return QStringLiteral("Operation is not allowed when the object is closed.");
    case 3705:
      return QStringLiteral("Operation is not allowed when the object is open.");
    case 3709:
      return QStringLiteral(
          "The connection cannot be used to perform this operation. It is either closed or "
          "invalid in this context.");
    case 35601:
      return QStringLiteral("Element not found");
    case 35602:
      return QStringLiteral("Key is not unique in collection");
    default:
      return QStringLiteral("Application-defined or object-defined error");
  }
}

Error::Error(long number, QString description, QString source)
    : number_(number),
      description_(description.isEmpty() ? ErrorText(number) : std::move(description)),
      source_(std::move(source)) {
  // what_ is built once here so that what() can return a pointer that stays valid; Error(6) gives
  // "6: Overflow".
  what_ = QString("%1: %2").arg(number_).arg(description_).toStdString();
}

void Raise(long number, const QString& description, const QString& source) {
  throw Error(number, description, source);
}

ErrObject& Err() {
  // One ErrObject for the whole process, made on the first call.
  static ErrObject err;
  return err;
}

Error ToError(const std::exception& e) {
  // An Error passes through unchanged. bad_alloc becomes 7 with its standard text, and any other
  // std::exception becomes 5 with its own message as the description.
  if (auto* own = dynamic_cast<const Error*>(&e)) return *own;
  if (dynamic_cast<const std::bad_alloc*>(&e)) return Error(7);
  return Error(kErrInvalidCall, QString::fromLocal8Bit(e.what()));
}

void ExitTerminator::End(int status) {
  // _Exit skips stdio flushing and atexit handlers, so all C output streams are flushed first.
  std::fflush(nullptr);
  std::_Exit(status);
}

namespace {
ExitTerminator gExitTerminator;
// The default is a static ExitTerminator, so gTerminator is never null.
Terminator* gTerminator = &gExitTerminator;
}  // namespace

void SetTerminator(Terminator* t) {
  gTerminator = t ? t : &gExitTerminator;
}

void End(int status) {
  gTerminator->End(status);
  // A terminator that returns still ends the program: End never comes back.
  std::fflush(nullptr);
  std::_Exit(status);
}

bool RunSteps(const std::vector<Step>& steps, const ErrorHandler& onError) {
  size_t i = 0;
  // i advances only after a success or a kNext answer; a kRetry answer runs steps[i] again, so the
  // loop goes on until the handler stops answering 4.
  while (i < steps.size()) {
    try {
      steps[i]();
      ++i;
      continue;
    } catch (const std::exception& e) {
      Error err = ToError(e);
      Err().Set(err);
      // With no handler the answer is kLeave, so the first failure ends the run.
      int answer = onError ? onError(err) : kLeave;
      if (answer == kRetry) continue;
      if (answer == kNext) {
        ++i;
        continue;
      }
      // Any other answer, such as 3 or 0, returns false; Err() still holds the error.
      return false;
    }
  }
  return true;
}

int PassOver(const std::vector<Step>& steps) {
  int failed = 0;
  // Every step runs even after failures; three steps where only the second fails return 1.
  for (const auto& s : steps)
    if (!Try(s)) ++failed;
  return failed;
}

bool Try(const Step& step) {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    // Err is set only on a failure, so a success leaves an earlier error in place.
    Err().Set(ToError(e));
    return false;
  }
}

}  // namespace rt
