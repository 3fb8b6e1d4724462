#pragma once
// A session on a PostgreSQL server, the Backend (backend.h) of a connection whose Server names a
// server, as SqliteSession is a database file's: it runs translated statements (TranslateBatch
// with SqlTarget::Postgres) and answers as RunStatements does - the same BatchResult and Snapshot,
// failures as the SQL Server native errors the system tests, transactions that span calls with the
// server's nesting counter, the command time-out as the wait for locks and statements, and the
// fault injection hooks.
//
// BEGIN TRANSACTION takes the write lock at once, as on a database file: an advisory lock that
// every session's write transaction takes, so write transactions take turns and what one reads
// to decide stays as read until it commits. It waits up to the command time-out (1222 then).
//
// A statement that fails inside a transaction leaves the transaction usable, as on SQL Server:
// each such statement runs under a savepoint that a failure rolls back to.
//
// A batch is planned as on a database file (StatementCache, translated for the server): a
// statement of a shape the server takes with parameters runs as that shape's statement,
// prepared once on the session with the literals as parameters. Inside a transaction such
// statements go out pipelined, each still between its savepoint and its release, and the
// answers are read as they come: the first failure ends the batch there (the server skips what
// was sent after it), rolls back to that statement's savepoint and is reported as the failure of
// that statement, as if the batch had gone one statement at a time. The fault hooks hear of each
// statement as it is sent, so after a failure they may have heard of a few that were sent behind
// it, which the server skipped. The batch progress counts the statements the server has answered:
// while it watches, the server is asked to send each answer as soon as it has it, and it is told
// again every tenth of a second while the answers are awaited, so that whoever shows it keeps
// painting. A session lost at any point of a pipeline is a lost connection (native 11), and the
// session is closed.
//
// Keyed snapshots carry, per row, the row's physical address (ctid) and the low 16 bits of the
// transaction that wrote that version (xmin), packed into Snapshot::rowids. An update or delete
// by that key touches the very row version that was read: a row changed or deleted by someone
// else since is not found ("Row cannot be located..."), never silently overwritten, and a freed
// slot reused by a new row does not match.

#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ado/backend.h"
#include "platform/ado/provider.h"
#include "platform/ado/statement_cache.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace ado {

struct PgResultDeleter {
  void operator()(PGresult* r) const;
};
using PgResultHandle = std::unique_ptr<PGresult, PgResultDeleter>;

// "host", "host:port" or "host,port" (SQL Server's way); nothing when it is not one.
struct PgAddress {
  QString host;
  int port = 5432;
};
std::optional<PgAddress> ParsePgServer(const QString& server);

// The error of a SQLSTATE with the server's message, as MapSqliteError maps SQLite's codes;
// `named` is what the statement holds where the server's error points (the missing table or
// column, the word a syntax error is near), so that a server in any language names it alike.
Error MapPgError(const QString& sqlState, const QString& message, const QString& named = QString());

class PgSession : public Backend {
 public:
  // Connects, then runs the open hook on the session. Throws ProviderFailure: native 17 when the
  // server cannot be reached (or cannot take the session now), 4060 when the database does not
  // exist, the login is refused, the host name leads nowhere or the open hook fails; told by the
  // server's SQLSTATE and the connection's state, so a server or a workstation that speaks
  // another language fails alike.
  // `connectTimeout` is how long the connection waits for the server to answer.
  PgSession(const PgAddress& address, const QString& database, const QString& user,
            const QString& password, long commandTimeout,
            std::chrono::milliseconds connectTimeout = std::chrono::seconds(15));
  ~PgSession() override;  // an open transaction is rolled back with the session

  // A session on another database of the same server, with the same login and time-out.
  std::unique_ptr<Backend> Reopen(const QString& database) const override;

  // The batch translated for the server (a text the translator refuses is a syntax error), run
  // as below.
  BatchResult Run(const QString& sqlServerText, bool keyed, int& tranCount) override;
  // As RunStatements: throws ProviderFailure at the first failure. With `keyed`, a SELECT over
  // one table also reads each row's key.
  BatchResult Run(const std::vector<QString>& statements, bool keyed, int& tranCount);
  // A SQL Server batch split and translated for the server, each statement with its shape from
  // this session's cache. Raises as TranslateBatch does, before anything runs.
  BatchPlan Plan(const QString& sqlServerText);
  // Runs a planned batch as Run runs the statements TranslateBatch gives for it.
  BatchResult Run(const BatchPlan& plan, bool keyed, int& tranCount);
  void Transaction(TransactionStep step, int& tranCount) override;
  bool InTransaction() const override;
  // Seconds a statement waits for a lock or runs (0: no limit); a call the server has not
  // answered by then (and a little more) is given up on the client: the session is closed and
  // the call fails with TimeoutError. A session idle inside a transaction for a few times that
  // long is ended by the server.
  void SetCommandTimeout(long seconds) override;
  // The transaction is dropped, as the server drops it when the link goes (fault injection).
  void DropTransaction() override;

  // Tables and views of the database (names as the reference schema spells them), with "TABLE"
  // or "VIEW".
  std::vector<std::pair<QString, QString>> Objects() override;
  std::vector<CatalogColumn> Columns(const QString& table) override;

  // Row operations of updatable recordsets on `table` (its catalog name), by the row version's
  // key (RowKey::id; see above). Values go as text parameters (PgParameter).
  RowKey InsertRow(const QString& table, const std::vector<ColumnInfo>& columns,
                   const std::vector<rt::Variant>& values, bool keyed) override;
  std::optional<RowKey> UpdateRow(const QString& table, const std::vector<ColumnInfo>& columns,
                                  const std::vector<rt::Variant>& values, RowKey key) override;
  bool DeleteRow(const QString& table, RowKey key) override;
  std::vector<rt::Variant> ReadRow(const QString& table, const std::vector<ColumnInfo>& columns,
                                   RowKey key) override;

 private:
  struct Result;
  class Pipeline;
  // Runs one statement; inside a transaction under a savepoint. Throws ProviderFailure.
  Result Exec(const QString& sql, const std::vector<std::optional<QByteArray>>& params = {});
  // Undoes a statement that failed under its savepoint, leaving the transaction usable.
  void RollBackStatement();
  // One statement of a batch, as text (a transaction statement, a keyed read), into `result`.
  void RunText(const QString& text, bool keyed, BatchResult& result, int& tranCount);
  // Drops the prepared statements of shapes the cache no longer holds.
  void ReleaseEvictedStatements();
  // The failure of a result; `sent` is the statement text as sent, which the server's error
  // position counts in.
  [[noreturn]] void Fail(PGresult* result, const QByteArray& sent = {});
  ProviderFailure FailureOf(PGresult* result, const QByteArray& sent = {}) const;
  void Transaction(const QString& kind, int& count);
  Snapshot MakeSnapshot(PGresult* result, const QString& statement, bool keyed);
  // Catalog name and column names of a table by its oid (cached).
  const std::pair<QString, std::map<int, QString>>& Table(unsigned oid);

  void ApplyTimeout();

  // Sends `text` (with `params`: one statement with parameters) and waits for all its results
  // up to the command time-out. Empty when the link is gone; TimeoutError (the session given
  // up) when the server did not answer in time.
  std::vector<PgResultHandle> CallAll(const QByteArray& text,
                                      const std::vector<const char*>* params = nullptr);
  // When a call sent now is given up: the command time-out (and a little more) from now.
  std::chrono::steady_clock::time_point Deadline() const;
  // The next result of what was sent (null at the end of one query's results, or when the link
  // is gone), waiting until `deadline`; what is still to be sent goes out meanwhile. The session
  // is given up (TimeoutError) when the server did not answer in time. `waiting`, when given, is
  // called every tenth of a second while nothing comes.
  PGresult* NextResult(std::chrono::steady_clock::time_point deadline,
                       const std::function<void()>* waiting = nullptr);
  // The session can no longer be used (lost, or its pipeline left in a state it cannot leave):
  // it is closed, and what it had open on the server ends with it.
  void Discard();
  // The last result of CallAll (PQexec's answer).
  PgResultHandle Call(const QByteArray& text);
  // COMMIT; false when the server rolled back instead. A lost answer is looked up: true when the
  // transaction was committed after all; otherwise the lost connection is thrown (SQLState
  // kCommitInDoubtState when the outcome could not be learnt).
  bool Commit();
  // Whether a transaction of this database was committed (nothing: not known in time).
  // Asked until `deadline`.
  std::optional<bool> OutcomeOf(const QByteArray& transaction,
                                std::chrono::steady_clock::time_point deadline) const;

  PGconn* conn_ = nullptr;
  PgAddress address_;
  QString database_;
  QByteArray transactionId_;  // of the transaction open now (or the last one)
  QString user_, password_;
  long timeout_ = 30;
  std::chrono::milliseconds connectTimeout_;
  QByteArray timeoutMs_;
  bool timeoutChangedInTransaction_ = false;
  std::map<unsigned, std::pair<QString, std::map<int, QString>>> tables_;
  std::unique_ptr<StatementCache> shapes_;
  // The statements prepared on the session, by the shape they were prepared for.
  std::vector<std::pair<std::weak_ptr<StatementShape>, QByteArray>> prepared_;
  int preparedNames_ = 0;
  bool savepointPrepared_ = false;  // the savepoint and release of pipelined statements
};

}  // namespace ado
