/*
 * Builds Errors entries from SQL Server native error numbers through one switch that supplies the
 * provider Number, SQLState and standard text, with separate builders for the terminating notice
 * and the client time-out. IsLostSession classifies finished entries, and Errors keeps them in the
 * order they were added.
 */
#include "platform/ado/errors.h"

#include "platform/runtime/err.h"

namespace ado {

namespace {

struct NativeInfo {
  long number;
  const char* sqlState;
  const char* text;
};

// Any number not listed, native 0 included, maps to E_FAIL with SQLState HY000; the busy case
// alone carries an empty SQLState.
NativeInfo InfoOf(long native) {
  switch (native) {
    case kNativeDuplicateKey:
      return {kErrConstraint, "23000",
              "Violation of a PRIMARY KEY or UNIQUE constraint. "
              "Cannot insert duplicate key."};
    case kNativeConstraint:
      return {kErrConstraint, "23000", "The statement conflicted with a constraint."};
    case kNativeNotNull:
      return {kErrConstraint, "23000",
              "Cannot insert the value NULL into a column that does "
              "not allow nulls."};
    case kNativeInvalidObject:
      return {kErrInvalidObject, "42S02", "Invalid object name."};
    case kNativeInvalidColumn:
      return {kErrCommand, "42S22", "Invalid column name."};
    case kNativeSyntax:
      return {kErrCommand, "42000", "Incorrect syntax."};
    case kNativeBusy:
      return {kErrUnspecified, "", "Lock request time out period exceeded."};
    case kNativeCannotOpenDatabase:
      return {kErrUnspecified, "42000", "Cannot open database requested by the login."};
    case kNativeNetwork:
      return {kErrUnspecified, "08S01",
              "General network error. Check your network "
              "documentation."};
    case kNativeServerNotFound:
      return {kErrUnspecified, "08001", "The server does not exist or access is denied."};
    case kNativeCommitNoTran:
      return {kErrCommand, "25000",
              "The COMMIT TRANSACTION request has no corresponding "
              "BEGIN TRANSACTION."};
    case kNativeRollbackNoTran:
      return {kErrCommand, "25000",
              "The ROLLBACK TRANSACTION request has no corresponding "
              "BEGIN TRANSACTION."};
    case kNativeTruncated:
      return {kErrTruncated, "22001", "String or binary data would be truncated."};
    case kNativeDateConversion:
      return {kErrCantConvert, "22007",
              "Conversion failed when converting date and/or time "
              "from character string."};
    case kNativeValueConversion:
      return {kErrCantConvert, "22018",
              "Conversion failed when converting a value to the "
              "column's data type."};
    case kNativeTerminated:
      return {kErrConstraint, "01000", "The statement has been terminated."};
    default:
      return {kErrUnspecified, "HY000", "Unspecified error."};
  }
}

}  // namespace

Error MakeProviderError(long nativeError, const QString& description) {
  const NativeInfo info = InfoOf(nativeError);
  Error e;
  e.Number = info.number;
  e.NativeError = nativeError;
  e.SQLState = QString::fromLatin1(info.sqlState);
  // A caller's text replaces the standard one; MakeProviderError(208) with no text gives Number
  // -2147217865, SQLState 42S02 and "Invalid object name.".
  e.Description = description.isEmpty() ? QString::fromLatin1(info.text) : description;
  e.Source = kProviderSource;
  return e;
}

Error TerminatedNotice(long number) {
  // Keeps the 3621 SQLState 01000 and text but takes the Number it is given, so
  // TerminatedNotice(kErrCommand) reports -2147217900 with NativeError 3621.
  Error e = MakeProviderError(kNativeTerminated);
  e.Number = number;
  return e;
}

Error TimeoutError() {
  // Built by hand rather than through InfoOf, where native 0 would give E_FAIL and HY000 instead
  // of the time-out number.
  Error e;
  e.Number = kErrTimeout;
  e.NativeError = kNativeNone;
  e.SQLState = QStringLiteral("HYT00");
  e.Description = QStringLiteral("Query timeout expired");
  e.Source = kProviderSource;
  return e;
}

bool IsLostSession(const Error& e) {
  // An entry built from native 11 has Number E_FAIL, so the native test is what catches a lost
  // connection; a time-out entry is caught by its Number.
  return e.NativeError == kNativeNetwork || e.Number == kErrTimeout;
}

const Error& Errors::Item(long index) const {
  // An empty collection rejects every index.
  if (index < 0 || index >= Count())
    rt::Raise(kAdoItemNotFound, {}, QStringLiteral("ADODB.Errors"));
  return items_[size_t(index)];
}

}  // namespace ado
