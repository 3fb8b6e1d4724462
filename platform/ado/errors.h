#pragma once
// The connection's Errors collection and the error numbers the provider raises.
//
// Every provider call (Open, Execute, Recordset.Open, Update, Delete, OpenSchema, the Trans
// calls, DefaultDatabase) clears the collection first and fills it with its own errors only, so
// a caller never reads an entry left by an earlier call. A failed statement adds its own entry
// and then the notice 3621 "The statement has been terminated.".
//
// The rt::Error raised for a provider failure carries the Number and Description of the first
// entry. Numbers are the ADO HRESULT-style codes the system tests:
//   -2147217873  constraint violation (native 2627, 547, 515)
//   -2147217865  invalid object (native 208)
//   -2147217900  command error: syntax, unknown column, transaction mismatch (102, 207, 3902...)
//   -2147217833  truncation (native 8152)
//   -2147217913  conversion of an assigned value (native 241, 245)
//   -2147217871  the command time-out ran out on the client (SQLState HYT00, native 0): the
//                server did not answer in time and the session was given up
//   -2147467259  unspecified: missing database (4060), busy (1222), lost connection (11),
//                server not reachable (17), and anything unmapped (native 0)

#include <QString>
#include <vector>

namespace ado {

// ADO-level error numbers (raised as rt::Error with these numbers).
enum AdoErr : long {
  kAdoInvalidArgument = 3001,
  kAdoNoCurrentRecord = 3021,
  kAdoNotAllowed = 3219,
  kAdoNotUpdatable = 3251,
  kAdoItemNotFound = 3265,
  kAdoObjectClosed = 3704,
  kAdoObjectOpen = 3705,
  kAdoProviderNotFound = 3706,
  kAdoConnectionInvalid = 3709,
};

// Provider-level numbers (the Number of an Errors entry and of the raised error).
enum ProviderErr : long {
  kErrUnspecified = -2147467259,  // E_FAIL
  kErrCommand = -2147217900,
  kErrConstraint = -2147217873,
  kErrInvalidObject = -2147217865,
  kErrTruncated = -2147217833,
  kErrCantConvert = -2147217913,
  kErrTimeout = -2147217871,
};

// SQL Server native error numbers the provider reports.
enum NativeErr : long {
  kNativeNone = 0,
  kNativeNetwork = 11,         // general network error (lost connection)
  kNativeServerNotFound = 17,  // server does not exist or access denied
  kNativeInvalidColumn = 207,
  kNativeInvalidObject = 208,
  kNativeDateConversion = 241,
  kNativeValueConversion = 245,
  kNativeSyntax = 102,
  kNativeNotNull = 515,
  kNativeConstraint = 547,
  kNativeBusy = 1222,
  kNativeDuplicateKey = 2627,
  kNativeTerminated = 3621,
  kNativeCommitNoTran = 3902,
  kNativeRollbackNoTran = 3903,
  kNativeCannotOpenDatabase = 4060,
  kNativeTruncated = 8152,
};

// Source of provider errors and of the raised rt::Error.
inline const QString kProviderSource = QStringLiteral("SQLOLEDB");

// One entry of the Errors collection.
struct Error {
  long Number = 0;
  QString Description;
  QString Source;
  QString SQLState;
  long NativeError = 0;
};

// The standard entry for a native error number: Number and SQLState of the mapping table, the
// given description (or a standard text when empty), Source SQLOLEDB.
Error MakeProviderError(long nativeError, const QString& description = {});

// The 3621 notice that follows a failed statement.
Error TerminatedNotice(long number);

// "Query timeout expired": a call the server did not answer within the command time-out.
Error TimeoutError();
// Whether an error means the session is gone: a lost connection (native 11) or a call given up
// at the command time-out. A transaction open on it is lost with it.
bool IsLostSession(const Error& e);
// SQLState of a COMMIT whose answer was lost and whose outcome could not be learnt: the
// transaction may or may not be committed.
inline const QString kCommitInDoubtState = QStringLiteral("08007");

class Errors {
 public:
  long Count() const { return long(items_.size()); }
  // 0-based; raises 3265 when out of range.
  const Error& Item(long index) const;
  const Error& operator[](long index) const { return Item(index); }
  void Clear() { items_.clear(); }
  void Add(Error e) { items_.push_back(std::move(e)); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Error> items_;
};

}  // namespace ado
