#pragma once
// Connection over SQLite or PostgreSQL. "PROVIDER=SQLOLEDB;Server=s;Database =d;UId=u;Pwd=p;"
// opens the file <program folder>/datos/<s>/<d>.db (names compared without regard to case) when
// s is a folder under datos/ (or empty), never creating it: a missing database fails as on a
// server (native 4060). Any other s names a PostgreSQL server "host[:port]" (or "host,port"),
// where d is the database and u/p the login. The connection holds one backend for the engine
// (backend.h: SqliteSession or PgSession), which translates every text sent for its engine.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ado/backend.h"
#include "platform/ado/errors.h"
#include "platform/ado/recordset.h"
#include "platform/runtime/variant.h"

namespace ado {

enum CursorLocationEnum : int { adUseServer = 2, adUseClient = 3 };
enum SchemaEnum : int { adSchemaColumns = 4, adSchemaTables = 20 };
enum ExecuteOptionEnum : long { adExecuteNoRecords = 128 };
enum IsolationLevelEnum : long { adXactReadUncommitted = 256, adXactCursorStability = 4096 };

// Runs on every database right after it is opened and before it is used, a file or a session on a
// server (OpenedDatabase, backend.h, says which): the program brings the database's schema up to
// date there. Returns 0 when all is well; on failure the engine's code (on a file, SQLite's
// result code, mapped as SQLite's failures are: busy is 1222) and a text saying why, and the open
// fails with that error (on a server, 4060 with the text).
using OpenHook = std::function<int(const OpenedDatabase& opened, QString* error)>;
// Installs the hook (an empty one removes it).
void SetOpenHook(OpenHook hook);

// What the program's schema declares and the server's catalog cannot tell: the SQL Server types
// of the columns (BIT, DATETIME, NVARCHAR...) and the spelling of table and column names, which a
// PostgreSQL server keeps in lower case. `ddl` is the schema's text as the database file's
// CREATE TABLE and CREATE VIEW statements write it. Installed by the program as the open hook
// is; without it, columns read from a server are typed by their server types and named in lower
// case.
void SetReferenceSchema(const std::vector<QString>& ddl);

class Connection : public rt::Object, public std::enable_shared_from_this<Connection> {
 public:
  Connection();
  ~Connection() override;  // closes, rolling back an open transaction
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  QString TypeName() const override { return QStringLiteral("Connection"); }

  // Opens with the given string (or ConnectionString when empty). A non-empty user or password
  // overrides the string's. Raises 3705 when already open; 3706 "provider not available on this
  // system" for other providers; the provider's error (Errors filled) when the database is
  // missing or cannot be opened (native 4060). A file locked by another connection's write is
  // waited for up to CommandTimeout, as every other call; still locked, the error is native 1222.
  void Open(const QString& connectionString = {}, const QString& userId = {},
            const QString& password = {}, long options = -1);
  // Raises 3704 when closed. An open transaction is rolled back.
  void Close();
  int State() const { return backend_ ? adStateOpen : adStateClosed; }

  // Runs a batch (statements separated by ";", CR, LF or nothing). Returns the rows of the first
  // statement that returned columns, or a closed recordset. `recordsAffected` gets the rows
  // changed by INSERT, UPDATE and DELETE. "BEGIN TRANSACTION" takes the write lock at once and
  // the transaction stays open until a later COMMIT or ROLLBACK on this connection. At the first
  // failing statement the batch stops, Errors is filled and the error is raised; a transaction
  // opened before it stays open for the caller to roll back.
  std::shared_ptr<Recordset> Execute(const QString& commandText, long* recordsAffected = nullptr,
                                     long options = -1);

  // Returns the nesting level (1).
  long BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  // A transaction is open: this connection began one and no COMMIT or ROLLBACK has ended it,
  // including one the server dropped with a lost session (TransactionLost).
  bool InTransaction() const;
  // The session was lost (native 11, or the client's command time-out) while a transaction was
  // open: the server rolled it back. Until a COMMIT or ROLLBACK ends it, every call fails as a
  // lost connection and nothing runs, so no statement meant for the transaction is ever run
  // outside it; the ROLLBACK succeeds, a COMMIT fails. Close ends it too.
  bool TransactionLost() const { return transactionLost_; }

  int CursorLocation() const { return cursorLocation_; }
  void CursorLocation(int location);  // 2 or 3; recordsets are client snapshots either way
  // Seconds a statement waits for a lock held by another connection (SQLite's busy timeout;
  // on PostgreSQL the lock time-out, and the longest a statement runs; a server that has not
  // answered by then is given up on the client, the call failing with kErrTimeout);
  // 0 waits without limit; negative raises 3001.
  long CommandTimeout() const { return commandTimeout_; }
  void CommandTimeout(long seconds);
  // Milliseconds an open waits for a server to answer (15 seconds unless set); one that has not
  // answered by then fails as an unreachable server. Below 1, 1. A file database opens at once.
  long ConnectionTimeoutMs() const { return connectionTimeoutMs_; }
  void ConnectionTimeoutMs(long ms) { connectionTimeoutMs_ = ms < 1 ? 1 : ms; }
  // Accepted and kept; readers never block on writers' uncommitted rows anyway (SQLite's and
  // PostgreSQL's alike).
  long IsolationLevel() const { return isolationLevel_; }
  void IsolationLevel(long level) { isolationLevel_ = level; }
  // The open database; setting it while open switches to that file of the same server folder,
  // or that database of the same PostgreSQL server with the same login (error 4060 when
  // missing, the current database stays open).
  QString DefaultDatabase() const { return database_; }
  void DefaultDatabase(const QString& name);
  // The server the open string named: a server folder or a PostgreSQL server.
  QString Server() const { return server_; }
  // The string given to Open (or set here while closed; 3705 when open).
  QString ConnectionString() const { return connectionString_; }
  void ConnectionString(const QString& text);

  ado::Errors& Errors() { return errors_; }
  const ado::Errors& Errors() const { return errors_; }

  // adSchemaTables (20): TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE" or
  // "VIEW"), restrictions {catalog, schema, table, type}. adSchemaColumns (4): TABLE_CATALOG,
  // TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_HASDEFAULT, COLUMN_DEFAULT,
  // IS_NULLABLE, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE,
  // restrictions {catalog, schema, table, column}. Empty or Null restrictions match all; names
  // compare without regard to case. Other schemas raise 3251.
  std::shared_ptr<Recordset> OpenSchema(int schema,
                                        const std::vector<rt::Variant>& restrictions = {});

  // Used by Recordset: a provider call on this connection (clears Errors, checks the state and
  // injected faults), the raising of a provider failure, a batch, and the rows of an updatable
  // recordset (Backend's row operations, their failures raised).
  void BeginProviderCall();
  [[noreturn]] void Fail(const ProviderFailure& failure);
  BatchResult Run(const QString& sqlServerText, bool keyed);
  RowKey InsertRow(const QString& table, const std::vector<ColumnInfo>& columns,
                   const std::vector<rt::Variant>& values, bool keyed);
  std::optional<RowKey> UpdateRow(const QString& table, const std::vector<ColumnInfo>& columns,
                                  const std::vector<rt::Variant>& values, RowKey key);
  bool DeleteRow(const QString& table, RowKey key);
  std::vector<rt::Variant> ReadRow(const QString& table, const std::vector<ColumnInfo>& columns,
                                   RowKey key);

 private:
  // The backend of `database` on `server` for the engine the server names.
  std::unique_ptr<Backend> OpenBackend(const QString& server, const QString& database,
                                       const QString& user, const QString& password);
  std::shared_ptr<Connection> Self();  // empty when not held by a shared_ptr
  // A transaction step on the backend.
  void RunTransaction(TransactionStep step);
  // Runs `call` on the backend, raising its failure.
  template <typename Call>
  auto OnBackend(Call&& call);
  // The session was lost: a transaction it had open is lost with it (dropped on the engine).
  void Lose();
  // Refuses a call while a lost transaction is open; `text`, when given, is the call's SQL: a
  // COMMIT or ROLLBACK in it ends the lost transaction (the ROLLBACK then succeeds: true).
  bool RefuseInLostTransaction(const QString* text);
  // An injected lost connection on a call that sends `text`: fails as the link would.
  [[noreturn]] void DropStatement(const QString& text);

  std::unique_ptr<Backend> backend_;  // while open
  QString connectionString_;
  QString server_;
  QString database_;
  QString user_;
  int tranCount_ = 0;  // nesting level of BEGIN TRANSACTION, as the server counts it
  bool transactionLost_ = false;
  int cursorLocation_ = adUseServer;
  long commandTimeout_ = 30;
  long connectionTimeoutMs_ = 15000;
  long isolationLevel_ = adXactCursorStability;
  ado::Errors errors_;
};

}  // namespace ado
