/*
 * Keeps the one open hook for the whole process, plus helpers both engines share: the
 * refused-statement failure, the indices of base-table columns and the SQL Server text of each
 * transaction step.
 */
#include "platform/ado/backend.h"

#include "platform/ado/connection.h"

namespace ado {

namespace {

// A function-local static, so the hook is constructed on first use whatever the order in which
// globals start.
OpenHook& TheOpenHook() {
  static OpenHook hook;
  return hook;
}

}  // namespace

void SetOpenHook(OpenHook hook) {
  TheOpenHook() = std::move(hook);
}

int RunOpenHook(const OpenedDatabase& opened, QString* error) {
  const OpenHook& hook = TheOpenHook();
  return hook ? hook(opened, error) : 0;
}

ProviderFailure RefusedStatement(const rt::Error& error) {
  return ProviderFailure{{MakeProviderError(kNativeSyntax, error.Description())}};
}

std::vector<size_t> BaseColumns(const std::vector<ColumnInfo>& columns) {
  std::vector<size_t> which;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].origin.isEmpty()) which.push_back(i);
  }
  return which;
}

QString TransactionText(TransactionStep step) {
  switch (step) {
    case TransactionStep::Begin:
      return QStringLiteral("BEGIN TRANSACTION");
    case TransactionStep::Commit:
      return QStringLiteral("COMMIT TRANSACTION");
    case TransactionStep::Rollback:
      // Rollback breaks out to the final return, so every path returns a text.
      break;
  }
  return QStringLiteral("ROLLBACK TRANSACTION");
}

}  // namespace ado
