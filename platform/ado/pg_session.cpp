#include "platform/ado/pg_session.h"

#include <libpq-fe.h>
#include <netdb.h>
#include <poll.h>

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>
#include <thread>

#include "platform/ado/pg_rows.h"
#include "platform/ado/sqltokenizer.h"
#include "platform/ado/translator.h"

namespace ado {

namespace {

using ResultHandle = PgResultHandle;

[[noreturn]] void ThrowNative(long native) {
  throw NativeFailure(native);
}

QString ErrorField(const PGresult* r, int code) {
  const char* p = PQresultErrorField(r, code);
  return p ? QString::fromUtf8(p) : QString();
}

// The row key of a keyed result row: ctid (block, offset) and the low bits of xmin.
int64_t PackKey(const char* ctid, const char* xmin) {
  unsigned long long block = 0, offset = 0;
  std::sscanf(ctid, "(%llu,%llu)", &block, &offset);
  const unsigned long long x = std::strtoull(xmin, nullptr, 10) & 0xffffULL;
  return int64_t((x << 48) | ((block & 0xffffffffULL) << 16) | (offset & 0xffffULL));
}

std::vector<std::optional<QByteArray>> KeyParams(int64_t key) {
  const auto k = uint64_t(key);
  return {QByteArray("(") + QByteArray::number((k >> 16) & 0xffffffffULL) + ',' +
              QByteArray::number(k & 0xffffULL) + ')',
          QByteArray::number((k >> 48) & 0xffffULL)};
}

QString KeyCondition(int first) {
  return QStringLiteral("ctid = $%1::tid AND (xmin::text::bigint & 65535) = $%2")
      .arg(first)
      .arg(first + 1);
}

QString Quoted(const QString& name) {
  QString q = name;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

// "SELECT q.ctid, q.xmin, <rest>" for a SELECT that reads one table (q its alias or name) with
// no grouping, joins or compounds; empty otherwise.
QString WithRowKey(const QString& sql) {
  const std::vector<SqlSpan> spans = ScanSql(sql);
  std::vector<const SqlSpan*> sig;
  for (const SqlSpan& s : spans) {
    if (s.kind != SqlTokenKind::Space && s.kind != SqlTokenKind::Comment) sig.push_back(&s);
  }
  auto up = [&](size_t i) {
    return i < sig.size() && sig[i]->kind == SqlTokenKind::Word
               ? sql.mid(sig[i]->pos, sig[i]->len).toUpper()
               : QString();
  };
  if (up(0) != QLatin1String("SELECT") || up(1) == QLatin1String("DISTINCT") ||
      up(1) == QLatin1String("ALL"))
    return {};
  int depth = 0;
  size_t from = 0;
  for (size_t i = 1; i < sig.size(); ++i) {
    if (sig[i]->kind == SqlTokenKind::Open) ++depth;
    if (sig[i]->kind == SqlTokenKind::Close) --depth;
    if (depth != 0) continue;
    const QString w = up(i);
    if (w == QLatin1String("GROUP") || w == QLatin1String("HAVING") ||
        w == QLatin1String("UNION") || w == QLatin1String("EXCEPT") ||
        w == QLatin1String("INTERSECT") || w == QLatin1String("JOIN"))
      return {};
    if (w == QLatin1String("FROM") && !from) from = i;
    if (from && sig[i]->kind == SqlTokenKind::Comma) return {};
  }
  if (!from) return {};
  size_t i = from + 1;
  auto isName = [&](size_t k) {
    return k < sig.size() &&
           (sig[k]->kind == SqlTokenKind::QuotedName || sig[k]->kind == SqlTokenKind::Word);
  };
  if (!isName(i)) return {};
  QString qualifier = sql.mid(sig[i]->pos, sig[i]->len);
  while (i + 2 < sig.size() && sig[i + 1]->kind == SqlTokenKind::Dot && isName(i + 2)) {
    i += 2;
    qualifier = sql.mid(sig[i]->pos, sig[i]->len);
  }
  ++i;
  static const QStringList kAfter = {"WHERE", "ORDER", "LIMIT", "OFFSET", "FOR"};
  if (up(i) == QLatin1String("AS")) ++i;
  if (isName(i) && !kAfter.contains(up(i))) {
    qualifier = sql.mid(sig[i]->pos, sig[i]->len);
    ++i;
  }
  if (i < sig.size() && !kAfter.contains(up(i))) return {};
  const qsizetype at = sig[0]->pos + sig[0]->len;
  return sql.left(at) + QStringLiteral(" %1.ctid, %1.xmin,").arg(qualifier) + sql.mid(at);
}

bool IsWrite(const char* status) {
  return std::strncmp(status, "INSERT", 6) == 0 || std::strncmp(status, "UPDATE", 6) == 0 ||
         std::strncmp(status, "DELETE", 6) == 0 || std::strncmp(status, "MERGE", 5) == 0;
}

void IgnoreNotice(void*, const char*) {}

// The advisory lock that write transactions take (one key for the whole database), and the
// transaction's id, by which a COMMIT whose answer was lost is looked up afterwards.
constexpr char kTakeWriteLock[] = "SELECT pg_advisory_xact_lock(7316752), pg_current_xact_id()";

// A session may sit idle inside a transaction this many command time-outs before the server
// ends it: a workstation stuck or gone in the middle of a save releases the write lock.
constexpr long kIdleInTransactionTimeouts = 3;

// The server-side settings of a command time-out of `ms` milliseconds (0: no limit), each as
// prefix + name + assign + value, joined by separator.
QByteArray TimeoutSettings(long ms, const char* prefix, const char* assign, const char* separator) {
  const QByteArray t = QByteArray::number(qint64(ms));
  const QByteArray idle = QByteArray::number(qint64(ms) * kIdleInTransactionTimeouts);
  return prefix + QByteArray("lock_timeout") + assign + t + separator + prefix +
         "statement_timeout" + assign + t + separator + prefix +
         "idle_in_transaction_session_timeout" + assign + idle;
}

// How much later than the server's own time-outs the client gives a call up: a lock wait or a
// statement the server ends at the time-out still answers as such (1222).
constexpr std::chrono::milliseconds kClientMargin(500);

// Connects as PQconnectdbParams does, with libpq's messages at the verbose level: each error the
// server sent reads "<severity>:  <SQLSTATE>: <text>" in PQerrorMessage, whatever the language
// of its words. `timedOut` tells a server that did not answer in time.
PGconn* Connect(const char* const* keys, const char* const* values,
                std::chrono::milliseconds timeout, bool* timedOut) {
  *timedOut = false;
  PGconn* conn = PQconnectStartParams(keys, values, 0);
  if (!conn) return nullptr;
  PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  PostgresPollingStatusType st = PGRES_POLLING_WRITING;
  while (PQstatus(conn) != CONNECTION_BAD && st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
    pollfd fd{PQsocket(conn), short(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const int ready = poll(&fd, 1, int(std::max<long long>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      *timedOut = true;
      break;
    }
    st = PQconnectPoll(conn);
  }
  return conn;
}

// What a failed connection's verbose message says: the SQLSTATE of the last error the server
// sent (empty when none came: the failure was the client's), and the message as the default
// verbosity shows it (without the codes and the server's source locations).
struct StartupFailure {
  QString sqlState;
  QString message;
};
StartupFailure ReadStartupFailure(const QString& verbose) {
  static const QRegularExpression code(QStringLiteral("(\\S+):  ([0-9A-Z]{5}): "));
  static const QRegularExpression location(QStringLiteral("^\\S+:  \\S+, \\S+:\\d+$\\n?"),
                                           QRegularExpression::MultilineOption);
  StartupFailure f;
  for (auto it = code.globalMatch(verbose); it.hasNext();) f.sqlState = it.next().captured(2);
  f.message = verbose;
  f.message.replace(code, QStringLiteral("\\1:  "));
  f.message.replace(location, QString());
  f.message = f.message.trimmed();
  return f;
}

// Whether the host name leads anywhere (a name that does not is no server, as a server folder
// that does not exist).
bool Resolves(const QString& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found);
  if (found) freeaddrinfo(found);
  return rc == 0;
}

}  // namespace

void PgResultDeleter::operator()(PGresult* r) const {
  PQclear(r);
}

// ---- Addresses and errors -------------------------------------------------------------------

std::optional<PgAddress> ParsePgServer(const QString& server) {
  static const QRegularExpression re(
      QStringLiteral("^\\s*([A-Za-z0-9][A-Za-z0-9._-]*)\\s*(?:[:,]\\s*(\\d{1,5}))?\\s*$"));
  const auto m = re.match(server);
  if (!m.hasMatch()) return std::nullopt;
  PgAddress a;
  a.host = m.captured(1);
  if (!m.captured(2).isEmpty()) a.port = m.captured(2).toInt();
  if (a.port <= 0 || a.port > 65535) return std::nullopt;
  return a;
}

// What a statement as sent holds at a 1-based position in characters (as the server counts
// them): a name with its qualifiers, each part quoted or not (without its quotes), or else the
// one character there; empty when the position is not in the statement.
QString NamedAt(const QByteArray& sent, int position) {
  const QString text = QString::fromUtf8(sent);
  const qsizetype size = text.size();
  auto next = [&](qsizetype i) {
    return i + (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate() ? 2 : 1);
  };
  qsizetype at = 0;
  for (int n = 1; n < position && at < size; ++n) at = next(at);
  if (position < 1 || at >= size) return QString();
  auto word = [&](qsizetype i) {
    return i < size && (text[i].isLetterOrNumber() || text[i] == u'_' || text[i] == u'$' ||
                        text[i].isSurrogate());
  };
  QString name;
  for (qsizetype i = at;;) {
    if (text[i] == u'"') {
      for (++i; i < size; ++i) {
        if (text[i] == u'"' && !(i + 1 < size && text[i + 1] == u'"')) break;
        if (text[i] == u'"') ++i;  // a doubled quote stands for one
        name += text[i];
      }
      ++i;
    } else if (word(i)) {
      while (word(i)) name += text[i++];
    } else {
      break;
    }
    if (i + 1 < size && text[i] == u'.' && (text[i + 1] == u'"' || word(i + 1))) {
      name += text[i++];
      continue;
    }
    return name;
  }
  return text.mid(at, next(at) - at);
}

Error MapPgError(const QString& sqlState, const QString& message, const QString& named) {
  auto withDetail = [&](long native) {
    Error e = MakeProviderError(native);
    e.Description += QStringLiteral(" (") + message + QStringLiteral(")");
    return e;
  };
  const QString cls = sqlState.left(2);
  if (sqlState == QLatin1String("23505")) return withDetail(kNativeDuplicateKey);
  if (sqlState == QLatin1String("23503") || sqlState == QLatin1String("23514"))
    return withDetail(kNativeConstraint);
  if (sqlState == QLatin1String("23502")) return withDetail(kNativeNotNull);
  if (sqlState == QLatin1String("42P01"))
    return MakeProviderError(kNativeInvalidObject,
                             QStringLiteral("Invalid object name '%1'.").arg(named));
  if (sqlState == QLatin1String("42703"))
    return MakeProviderError(kNativeInvalidColumn,
                             QStringLiteral("Invalid column name '%1'.").arg(named));
  if (sqlState == QLatin1String("42601")) {
    if (!named.isEmpty())
      return MakeProviderError(kNativeSyntax,
                               QStringLiteral("Incorrect syntax near '%1'.").arg(named));
    return withDetail(kNativeSyntax);
  }
  if (sqlState == QLatin1String("55P03") || sqlState == QLatin1String("57014") ||
      sqlState == QLatin1String("40P01"))
    return withDetail(kNativeBusy);
  if (sqlState == QLatin1String("3D000") || cls == QLatin1String("28"))
    return withDetail(kNativeCannotOpenDatabase);
  // 25P03: the server ended a session left idle inside its transaction.
  if (cls == QLatin1String("08") || sqlState == QLatin1String("25P03") ||
      sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02") ||
      sqlState == QLatin1String("57P03"))
    return withDetail(kNativeNetwork);
  if (sqlState == QLatin1String("22001")) return withDetail(kNativeTruncated);
  if (sqlState == QLatin1String("22007") || sqlState == QLatin1String("22008"))
    return withDetail(kNativeDateConversion);
  if (sqlState == QLatin1String("22P02")) return withDetail(kNativeValueConversion);
  Error e = MakeProviderError(kNativeNone, message);
  if (cls == QLatin1String("42")) e.Number = kErrCommand;
  return e;
}

// ---- The session ----------------------------------------------------------------------------

struct PgSession::Result {
  ResultHandle r;
  PGresult* get() const { return r.get(); }
};

PgSession::PgSession(const PgAddress& address, const QString& database, const QString& user,
                     const QString& password, long commandTimeout,
                     std::chrono::milliseconds connectTimeout)
    : address_(address),
      database_(database),
      user_(user),
      password_(password),
      timeout_(commandTimeout),
      connectTimeout_(connectTimeout),
      shapes_(std::make_unique<StatementCache>(256, SqlTarget::Postgres)) {
  const long ms = std::min(commandTimeout, 2000000L) * 1000;
  const QByteArray host = address.host.toUtf8();
  const QByteArray port = QByteArray::number(address.port);
  // The suite names databases and logins in any case; the server keeps them as its unquoted
  // names, in lower case (dbschema::pg::ServerName).
  const QByteArray db = database.trimmed().toLower().toUtf8();
  const QByteArray u = user.trimmed().toLower().toUtf8();
  const QByteArray pw = password.toUtf8();
  // Dates as ISO text and day-first text read day first, as the system writes them. A statement
  // prepared for a shape is planned for its values each time, as its text would be: the plans
  // stay those of the statements as written.
  const QByteArray options = "-c DateStyle=ISO,DMY -c plan_cache_mode=force_custom_plan " +
                             TimeoutSettings(ms, "-c ", "=", " ");
  std::vector<const char*> keys = {"host",
                                   "port",
                                   "dbname",
                                   "client_encoding",
                                   "options",
                                   "application_name",
                                   "keepalives_idle",
                                   "keepalives_interval",
                                   "keepalives_count"};
  // A server that vanishes without closing the link is found lost within about a minute.
  std::vector<const char*> values = {host.constData(),
                                     port.constData(),
                                     db.constData(),
                                     "UTF8",
                                     options.constData(),
                                     "transferencias",
                                     "30",
                                     "10",
                                     "3"};
  if (!u.isEmpty()) keys.push_back("user"), values.push_back(u.constData());
  if (!pw.isEmpty()) keys.push_back("password"), values.push_back(pw.constData());
  keys.push_back(nullptr);
  values.push_back(nullptr);
  bool timedOut = false;
  conn_ = Connect(keys.data(), values.data(), connectTimeout, &timedOut);
  if (conn_ && !timedOut && PQstatus(conn_) == CONNECTION_OK) {
    PQsetErrorVerbosity(conn_, PQERRORS_DEFAULT);
    PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
    QString why;
    if (RunOpenHook({nullptr, conn_}, &why) != 0) {
      PQfinish(conn_);
      conn_ = nullptr;
      Error e = MakeProviderError(
          kNativeCannotOpenDatabase,
          QStringLiteral("Cannot open database \"%1\" requested by the login.").arg(database));
      e.Description += QStringLiteral(" (") + why + QStringLiteral(")");
      throw ProviderFailure{{e}};
    }
    return;
  }
  const StartupFailure failure =
      timedOut ? StartupFailure{{}, QStringLiteral("timeout expired")}
               : ReadStartupFailure(conn_ ? QString::fromUtf8(PQerrorMessage(conn_))
                                          : QStringLiteral("out of memory"));
  const bool needsPassword = conn_ && PQconnectionNeedsPassword(conn_);
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  // Told by what the server answered (its SQLSTATE) and the connection's state, never by the
  // words of the message, which come in the server's or the workstation's language. A database
  // or login the server refuses, a password the server asked for and none was given, and a name
  // that is no host (as a server folder that does not exist) are a database that cannot be
  // opened; a host that does not answer, or a server that cannot take the session now, is an
  // unreachable server.
  const bool refused = failure.sqlState.isEmpty()
                           ? needsPassword || (!timedOut && !Resolves(address.host))
                           : failure.sqlState == QLatin1String("3D000") ||
                                 failure.sqlState.startsWith(QLatin1String("28"));
  Error e = refused ? MakeProviderError(kNativeCannotOpenDatabase,
                                        QStringLiteral("Cannot open database \"%1\" requested by "
                                                       "the login. The login failed.")
                                            .arg(database))
                    : MakeProviderError(kNativeServerNotFound);
  e.Description += QStringLiteral(" (") + failure.message + QStringLiteral(")");
  throw ProviderFailure{{e}};
}

PgSession::~PgSession() {
  if (conn_) PQfinish(conn_);
}

std::unique_ptr<Backend> PgSession::Reopen(const QString& database) const {
  return std::make_unique<PgSession>(address_, database, user_, password_, timeout_,
                                     connectTimeout_);
}

BatchResult PgSession::Run(const QString& sqlServerText, bool keyed, int& tranCount) {
  BatchPlan plan;
  try {
    plan = Plan(sqlServerText);
  } catch (const rt::Error& e) {
    throw RefusedStatement(e);
  }
  return Run(plan, keyed, tranCount);
}

void PgSession::Transaction(TransactionStep step, int& tranCount) {
  Run(TranslateBatch(TransactionText(step), SqlTarget::Postgres), false, tranCount);
}

bool PgSession::InTransaction() const {
  const PGTransactionStatusType s = PQtransactionStatus(conn_);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

void PgSession::Fail(PGresult* result, const QByteArray& sent) {
  throw FailureOf(result, sent);
}

ProviderFailure PgSession::FailureOf(PGresult* result, const QByteArray& sent) const {
  ProviderFailure f;
  if (PQstatus(conn_) == CONNECTION_BAD) {
    Error e = MakeProviderError(kNativeNetwork);
    e.Description += QStringLiteral(" (") + QString::fromUtf8(PQerrorMessage(conn_)).trimmed() +
                     QStringLiteral(")");
    f.entries.push_back(e);
    return f;
  }
  QString msg = result ? ErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : QString();
  if (msg.isEmpty()) msg = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
  const int position = result ? ErrorField(result, PG_DIAG_STATEMENT_POSITION).toInt() : 0;
  f.entries.push_back(MapPgError(result ? ErrorField(result, PG_DIAG_SQLSTATE) : QString(), msg,
                                 NamedAt(sent, position)));
  if (f.entries.front().NativeError != kNativeNetwork)
    f.entries.push_back(TerminatedNotice(f.entries.front().Number));
  return f;
}

PgSession::Result PgSession::Exec(const QString& sql,
                                  const std::vector<std::optional<QByteArray>>& params) {
  // Inside a transaction a failure rolls back to here, leaving the transaction usable.
  const bool guarded = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
  const QByteArray text = sql.toUtf8();
  auto failed = [](const PGresult* r) {
    const ExecStatusType st = PQresultStatus(r);
    return st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY;
  };
  if (guarded && params.empty()) {
    // The savepoint, the statement and the release in one round trip: the server answers each
    // in turn and skips the rest after a failure.
    const QByteArray all = "SAVEPOINT ado_statement; " + text + "\n; RELEASE ado_statement";
    std::vector<ResultHandle> results = CallAll(all);
    if (results.empty() || failed(results.front().get()))
      Fail(results.empty() ? nullptr : results.front().get());
    if (results.size() < 2) Fail(nullptr);
    if (failed(results[1].get())) {
      RollBackStatement();
      Fail(results[1].get(), all);
    }
    return Result{std::move(results[1])};
  }
  if (guarded) {
    ResultHandle s = Call("SAVEPOINT ado_statement");
    if (PQresultStatus(s.get()) != PGRES_COMMAND_OK) Fail(s.get());
  }
  std::vector<const char*> values;
  for (const auto& p : params) values.push_back(p ? p->constData() : nullptr);
  std::vector<ResultHandle> all = CallAll(text, &values);
  Result res{all.empty() ? ResultHandle() : std::move(all.back())};
  if (!res.get() || failed(res.get())) {
    if (guarded) RollBackStatement();
    Fail(res.get(), text);
  }
  if (guarded) Call("RELEASE ado_statement");
  return res;
}

void PgSession::RollBackStatement() {
  if (conn_ && PQstatus(conn_) == CONNECTION_OK)
    Call("ROLLBACK TO SAVEPOINT ado_statement; RELEASE ado_statement");
}

void PgSession::Transaction(const QString& kind, int& count) {
  if (PQtransactionStatus(conn_) == PQTRANS_IDLE) count = 0;  // the server ended it
  auto run = [&](const char* sql) {
    ResultHandle r = Call(sql);
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) Fail(r.get());
    return QByteArray(PQcmdStatus(r.get()));
  };
  if (kind == QLatin1String("BEGIN")) {
    if (count == 0) {
      run("BEGIN");
      // The write lock at once, as on a database file: write transactions of every workstation
      // take turns, so what one reads to decide (a document number, the stock it moves) holds
      // until it commits. Waits up to the command time-out (1222 then).
      ResultHandle lock = Call(kTakeWriteLock);
      if (PQresultStatus(lock.get()) != PGRES_TUPLES_OK) {
        ProviderFailure f = FailureOf(lock.get());
        Call("ROLLBACK");
        throw f;
      }
      transactionId_ = QByteArray(PQgetvalue(lock.get(), 0, 1));
    }
    ++count;
  } else if (kind == QLatin1String("COMMIT")) {
    if (count == 0) ThrowNative(kNativeCommitNoTran);
    if (count == 1 && !Commit()) {
      // A transaction the server had already failed ends in a rollback: never a success.
      count = 0;
      ProviderFailure f;
      f.entries.push_back(
          MapPgError(QStringLiteral("25P02"),
                     QStringLiteral("The transaction was rolled back by the server.")));
      throw f;
    }
    --count;
  } else {
    if (count == 0) ThrowNative(kNativeRollbackNoTran);
    run("ROLLBACK");
    count = 0;
    if (timeoutChangedInTransaction_) ApplyTimeout();
    timeoutChangedInTransaction_ = false;
  }
}

BatchResult PgSession::Run(const std::vector<QString>& statements, bool keyed, int& tranCount) {
  BatchResult result;
  const BatchProgress progress = statements.size() > 1 ? CurrentBatchProgress() : BatchProgress();
  size_t done = 0;
  for (const QString& text : statements) {
    if (progress) progress(done++, statements.size());
    if (auto native = faults::TakeStatementFailure(text)) ThrowNative(*native);
    RunText(text, keyed, result, tranCount);
  }
  return result;
}

void PgSession::RunText(const QString& text, bool keyed, BatchResult& result, int& tranCount) {
  if (text == QLatin1String("BEGIN") || text == QLatin1String("COMMIT") ||
      text == QLatin1String("ROLLBACK")) {
    Transaction(text, tranCount);
    return;
  }
  if (keyed && !result.rowset) {
    const QString withKey = WithRowKey(text);
    if (!withKey.isEmpty()) {
      try {
        Result r = Exec(withKey);
        if (PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
          result.rowset = MakeSnapshot(r.get(), text, true);
          return;
        }
      } catch (const ProviderFailure&) {
        // Not a table (a view has no row addresses): read it without keys, as below.
        if (PQstatus(conn_) != CONNECTION_OK) throw;
      }
    }
  }
  Result r = Exec(text);
  if (PQresultStatus(r.get()) == PGRES_TUPLES_OK && !result.rowset) {
    result.rowset = MakeSnapshot(r.get(), text, false);
  } else if (IsWrite(PQcmdStatus(r.get()))) {
    result.recordsAffected += std::atol(PQcmdTuples(r.get()));
  }
}

// ---- Batches of planned statements ----------------------------------------------------------

namespace {

// The server's type of each literal of statement `i`, as it reads the literal written in the
// text: an integer is int4 when it fits, else int8; a number with a point or an exponent is
// numeric; a string is left for the server to infer, as it infers a quoted literal's.
QByteArray LiteralTypes(const BatchPlan& plan, size_t i) {
  const BatchPlan::Statement& s = plan.statements[i];
  QByteArray types(qsizetype(s.literals), 's');
  for (size_t k = 0; k < s.literals; ++k) {
    const Literal& lit = plan.literals[s.firstLiteral + k];
    if (lit.kind == Literal::Integer)
      types[qsizetype(k)] = lit.integer <= std::numeric_limits<int32_t>::max() ? 'i' : 'l';
    else if (lit.kind == Literal::Double)
      types[qsizetype(k)] = 'n';
  }
  return types;
}

unsigned TypeOid(char type) {
  switch (type) {
    case 'i':
      return 23;  // int4
    case 'l':
      return 20;  // int8
    case 'n':
      return 1700;  // numeric
    default:
      return 0;  // unknown: inferred from where it stands
  }
}

// A prepared statement whose result columns changed since it was prepared (a table altered):
// the server refuses it before it runs anything.
bool StalePlan(const PGresult* r) {
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  return state && std::strcmp(state, "0A000") == 0 &&
         std::strstr(PQresultErrorMessage(r), "cached plan must not change result type");
}

// The savepoint and the release around the statements of a transaction, prepared once per
// session.
constexpr char kSavepoint[] = "SAVEPOINT ado_statement";
constexpr char kSavepointName[] = "ado_savepoint";
constexpr char kRelease[] = "RELEASE ado_statement";
constexpr char kReleaseName[] = "ado_release";
// Inside a transaction: statements sent between two syncs (under one savepoint), and answers
// that may be waiting before the sending stops to read them.
constexpr int kStatementsPerSync = 100;
constexpr size_t kCommandsInFlight = 4000;

}  // namespace

// The statements of a batch sent as prepared shapes in libpq's pipeline mode, and the reading
// of their answers in order. Outside a transaction each statement is synced and read at once:
// it commits on its own, and nothing after a failure runs.
// Inside one, the statements between two syncs go under one savepoint, not one each: a
// savepoint per statement costs the server a subtransaction per statement. When a statement of
// the group fails, the group is rolled back to its savepoint and the statements before the
// failing one are run again, this time each under its own savepoint up to the failing one, so
// that the batch ends as if each statement had had its own: those before it done, its own
// effects undone, nothing after it run.
class PgSession::Pipeline {
 public:
  Pipeline(PgSession& session, const BatchPlan& plan, BatchResult& result, BatchProgress progress)
      : s_(session), plan_(plan), result_(result), progress_(std::move(progress)) {
    if (progress_) waiting_ = [this] { progress_(told_, plan_.statements.size()); };
  }
  ~Pipeline() { Leave(); }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // Whether a statement run now goes under a savepoint.
  bool Guarded() const {
    return active_ ? guarded_ : s_.conn_ && PQtransactionStatus(s_.conn_) == PQTRANS_INTRANS;
  }
  bool HasRowset() const { return rowset_ || result_.rowset; }
  bool Failed() const { return failure_.has_value(); }

  // Tells the batch progress that `done` statements are done (once per count, never backwards).
  void Tell(size_t done) {
    if (!progress_ || (toldAny_ && done <= told_)) return;
    toldAny_ = true;
    told_ = done;
    progress_(done, plan_.statements.size());
  }
  // Whether statements of a transaction were sent whose answers are still awaited: the progress
  // is then told as they come.
  bool Awaiting() const { return active_ && guarded_ && !commands_.empty(); }

  // Sends statement `i` as the shape's statement `name`, prepared first when `prepare`.
  void Send(size_t i, const std::shared_ptr<StatementShape>& shape, const QByteArray& types,
            const QByteArray& name, bool prepare) {
    PGconn* c = s_.conn_;
    if (!active_) {
      guarded_ = Guarded();
      if (!c || !PQenterPipelineMode(c)) return Lost(i);
      PQsetnonblocking(c, 1);
      active_ = true;
    }
    bool sent = true;
    if (guarded_ && !s_.savepointPrepared_) {
      sent = PQsendPrepare(c, kSavepointName, kSavepoint, 0, nullptr) &&
             PQsendPrepare(c, kReleaseName, kRelease, 0, nullptr);
      commands_.push_back({Command::Setup, i, {}});
      commands_.push_back({Command::Setup, i, {}});
      s_.savepointPrepared_ = true;  // until the server says otherwise
    }
    const BatchPlan::Statement& st = plan_.statements[i];
    const int n = int(st.literals);
    values_.resize(size_t(n));
    numbers_.resize(size_t(n));
    for (size_t k = 0; k < st.literals; ++k) {
      const Literal& lit = plan_.literals[st.firstLiteral + k];
      char* number = numbers_[k].data();
      if (lit.kind == Literal::Text) {
        values_[k] = lit.text.c_str();
      } else if (lit.kind == Literal::Integer) {
        *std::to_chars(number, number + numbers_[k].size() - 1, lit.integer).ptr = 0;
        values_[k] = number;
      } else {  // as written (shorter than the buffer: a longer one stays in the shape)
        const QStringView text = QStringView(plan_.source).mid(lit.pos, lit.len);
        for (qsizetype j = 0; j < text.size(); ++j) number[j] = char(text[j].unicode());
        number[text.size()] = 0;
        values_[k] = number;
      }
    }
    if (guarded_ && !groupOpen_) {
      sent = sent && PQsendQueryPrepared(c, kSavepointName, 0, nullptr, nullptr, nullptr, 0);
      commands_.push_back({Command::Savepoint, i, {}});
      groupOpen_ = true;
    }
    if (prepare) {
      std::vector<unsigned> oids;
      for (char t : types) oids.push_back(TypeOid(t));
      sent = sent && PQsendPrepare(c, name.constData(), shape->utf8.constData(), n, oids.data());
      commands_.push_back({Command::Prepare, i, shape});
    }
    sent = sent && PQsendQueryPrepared(c, name.constData(), n, values_.data(), nullptr, nullptr, 0);
    // Watched, the server sends each answer as soon as it has it, not at the group's end.
    if (guarded_ && progress_) sent = sent && PQsendFlushRequest(c);
    commands_.push_back({Command::Statement, i, prepare ? nullptr : shape});
    if (!sent) return Lost(i);
    if (!guarded_) {
      Sync();
      return;
    }
    const bool alone = alonePast_ != SIZE_MAX && i <= alonePast_;
    if (alone || ++unsynced_ >= kStatementsPerSync) CloseGroup(i);
    Read(commands_.size() > kCommandsInFlight ? kCommandsInFlight / 2 : SIZE_MAX);
  }

  // Ends the pipeline once every answer is read. Returns the statement to go on from when one
  // was refused before it ran (the server could not prepare its shape, or its prepared plan went
  // stale: that shape's statement is then run again, or as text), or when a statement failed
  // after others of its group (the first of the group). Throws the first failure otherwise, its
  // statement rolled back to its savepoint.
  std::optional<size_t> Finish() {
    if (!active_) return std::nullopt;
    if (groupOpen_ && !lost_) CloseGroup(commands_.empty() ? 0 : commands_.back().statement);
    Read(0);
    Leave();
    // A session lost midway cannot go on: closed, it is opened again by whoever uses it next.
    if (lost_) s_.Discard();
    std::optional<ProviderFailure> f = std::move(failure_);
    failure_.reset();
    if (f && guarded_ && failedKind_ != Command::Setup && failedKind_ != Command::Savepoint)
      s_.RollBackStatement();
    if (f && !lost_ && guarded_ && failedGroup_ < failedAt_ &&
        (failedKind_ == Command::Statement || failedKind_ == Command::Prepare)) {
      // The statements of the group before the failing one were undone with it: they run
      // again, each under its own savepoint up to the failing one, and what they gave counts
      // once.
      result_.recordsAffected -= groupAffected_;
      if (rowset_ && rowsetStatement_ >= failedGroup_) rowset_.reset();
      alonePast_ = failedAt_;
      return failedGroup_;
    }
    if (f && (!retry_ || lost_)) throw *f;
    if (rowset_) {
      result_.rowset = s_.MakeSnapshot(rowset_.get(), plan_.Text(rowsetStatement_), false);
      rowset_.reset();
    }
    if (f) return failedAt_;
    return std::nullopt;
  }

 private:
  struct Command {
    enum Kind : uint8_t { Setup, Savepoint, Prepare, Statement, Release, Sync } kind;
    size_t statement;
    std::shared_ptr<StatementShape> shape;  // a Prepare's, or the Statement's of a prepared shape
  };

  void Sync() {
    if (!PQpipelineSync(s_.conn_)) return Lost(commands_.empty() ? 0 : commands_.back().statement);
    commands_.push_back({Command::Sync, 0, {}});
    unsynced_ = 0;
  }

  // Releases the savepoint of the statements sent since the last sync (`last` the last of
  // them) and syncs.
  void CloseGroup(size_t last) {
    groupOpen_ = false;
    if (!PQsendQueryPrepared(s_.conn_, kReleaseName, 0, nullptr, nullptr, nullptr, 0))
      return Lost(last);
    commands_.push_back({Command::Release, last, {}});
    Sync();
  }

  // The session is lost at statement `i` (`why`: the server's word on it, if any): a lost
  // connection, whatever failed before it, since the transaction went with the session.
  void Lost(size_t i, const PGresult* why = nullptr) {
    if (!lost_) {
      Error e = MakeProviderError(kNativeNetwork);
      QString text = why ? ErrorField(why, PG_DIAG_MESSAGE_PRIMARY) : QString();
      if (text.isEmpty() && s_.conn_) text = QString::fromUtf8(PQerrorMessage(s_.conn_)).trimmed();
      if (!text.isEmpty()) e.Description += QStringLiteral(" (") + text + QStringLiteral(")");
      failure_ = ProviderFailure{{e}};
      failedAt_ = i;
      failedKind_ = Command::Statement;
      retry_ = false;
    }
    lost_ = true;
  }

  // Reads answers until at most `keep` commands wait for theirs; SIZE_MAX: only those that came.
  void Read(size_t keep) {
    const bool wait = keep != SIZE_MAX;
    auto deadline = s_.Deadline();
    while (!commands_.empty() && !lost_ && (!wait || commands_.size() > keep)) {
      if (!wait && PQisBusy(s_.conn_)) {
        if (PQflush(s_.conn_) < 0 || !PQconsumeInput(s_.conn_))
          return Lost(commands_.front().statement);
        if (PQisBusy(s_.conn_)) return;
      }
      PGresult* r =
          wait ? s_.NextResult(deadline, progress_ ? &waiting_ : nullptr) : PQgetResult(s_.conn_);
      deadline = s_.Deadline();
      Take(r);
    }
  }

  // One answer for the first command waiting for it.
  void Take(PGresult* raw) {
    ResultHandle r(raw);
    Command& c = commands_.front();
    if (c.kind == Command::Sync) {
      if (!r && PQstatus(s_.conn_) == CONNECTION_BAD) return Lost(c.statement);
      // Anything else in place of the sync's answer is the server ending the session.
      if (r && PQresultStatus(r.get()) != PGRES_PIPELINE_SYNC) return Lost(c.statement, r.get());
      commands_.pop_front();
      return;
    }
    if (awaitingEnd_) {  // the null that ends a command's results
      if (!r) {
        awaitingEnd_ = false;
        commands_.pop_front();
      }
      return;
    }
    if (!r) {
      if (PQstatus(s_.conn_) == CONNECTION_BAD) return Lost(c.statement);
      commands_.pop_front();
      return;
    }
    awaitingEnd_ = true;
    const ExecStatusType st = PQresultStatus(r.get());
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
    if (!ok && c.kind == Command::Setup) s_.savepointPrepared_ = false;
    if (st == PGRES_PIPELINE_ABORTED) {
      if (c.kind == Command::Prepare) Forget(*c.shape, c.statement);  // never made
      return;
    }
    if (!ok) {
      ProviderFailure f = s_.FailureOf(r.get(), c.shape ? c.shape->utf8 : QByteArray());
      // The server ended the session (or the link went): whatever failed before, it is lost.
      if (IsLostSession(f.entries.front())) return Lost(c.statement, r.get());
      if (failure_) {  // after the failure (the transaction is aborted): nothing was made
        if (c.kind == Command::Prepare) Forget(*c.shape, c.statement);
        return;
      }
      failure_ = std::move(f);
      failedAt_ = c.statement;
      failedKind_ = c.kind;
      failedGroup_ = readGroup_;
      if (c.kind == Command::Prepare) {
        Refuse(*c.shape, c.statement);
        retry_ = true;
      } else if (c.kind == Command::Statement && c.shape && StalePlan(r.get()) &&
                 retried_ != c.statement) {
        Forget(*c.shape, c.statement);
        retried_ = c.statement;
        retry_ = true;
      } else {
        retry_ = false;
      }
      return;
    }
    if (c.kind == Command::Savepoint) {
      readGroup_ = c.statement;
      groupAffected_ = 0;
    } else if (c.kind == Command::Prepare) {
      if (const auto* e = Entry(*c.shape, c.statement)) s_.prepared_.emplace_back(c.shape, e->name);
    } else if (c.kind == Command::Statement) {
      if (st == PGRES_TUPLES_OK && !HasRowset()) {
        rowset_ = std::move(r);
        rowsetStatement_ = c.statement;
      } else if (IsWrite(PQcmdStatus(r.get()))) {
        const long affected = std::atol(PQcmdTuples(r.get()));
        result_.recordsAffected += affected;
        groupAffected_ += affected;
      }
      if (guarded_ && c.statement + 1 < plan_.statements.size()) Tell(c.statement + 1);
    }
  }

  // The shape's server statement for the literal types of statement `i`.
  StatementShape::ServerStatement* Entry(StatementShape& shape, size_t i) {
    const QByteArray types = LiteralTypes(plan_, i);
    for (auto& e : shape.serverStatements)
      if (e.types == types) return &e;
    return nullptr;
  }
  // The server cannot take the shape with parameters: its statements run as text.
  void Refuse(StatementShape& shape, size_t i) {
    if (auto* e = Entry(shape, i)) e->name.clear();
  }
  // The server statement is not (or no longer) usable: it is prepared again when next used, and
  // one the server still holds is dropped.
  void Forget(StatementShape& shape, size_t i) {
    const QByteArray types = LiteralTypes(plan_, i);
    auto& all = shape.serverStatements;
    for (auto it = all.begin(); it != all.end(); ++it) {
      if (it->types != types) continue;
      for (auto& p : s_.prepared_)
        if (p.second == it->name) p.first.reset();
      all.erase(it);
      return;
    }
  }

  void Leave() {
    if (active_ && s_.conn_) {
      if (PQexitPipelineMode(s_.conn_)) {
        PQsetnonblocking(s_.conn_, 0);
      } else {
        // Answers are still owed (the session went midway, or reading stopped early): the
        // session cannot leave the pipeline, so it cannot go on.
        Lost(commands_.empty() ? 0 : commands_.front().statement);
        s_.Discard();
      }
    }
    active_ = false;
    groupOpen_ = false;
    awaitingEnd_ = false;
    commands_.clear();
    unsynced_ = 0;
  }

  PgSession& s_;
  const BatchPlan& plan_;
  BatchResult& result_;
  BatchProgress progress_;
  std::function<void()> waiting_;  // tells the progress again while answers are awaited
  size_t told_ = 0;
  bool toldAny_ = false;
  bool active_ = false;
  bool guarded_ = false;
  bool awaitingEnd_ = false;
  bool lost_ = false;
  bool retry_ = false;
  bool groupOpen_ = false;  // a savepoint sent and not yet released
  int unsynced_ = 0;
  // The statements up to this one run each under its own savepoint (SIZE_MAX: none).
  size_t alonePast_ = SIZE_MAX;
  // The first statement of the group whose answers are being read, what its statements read so
  // far affected, and the group of the failure.
  size_t readGroup_ = 0;
  long groupAffected_ = 0;
  size_t failedGroup_ = 0;
  std::deque<Command> commands_;
  std::optional<ProviderFailure> failure_;
  size_t failedAt_ = 0;
  Command::Kind failedKind_ = Command::Statement;
  size_t retried_ = SIZE_MAX;
  ResultHandle rowset_;
  size_t rowsetStatement_ = 0;
  std::vector<const char*> values_;
  std::vector<std::array<char, 64>> numbers_;
};

BatchPlan PgSession::Plan(const QString& sqlServerText) {
  return shapes_->Plan(sqlServerText);
}

BatchResult PgSession::Run(const BatchPlan& plan, bool keyed, int& tranCount) {
  ReleaseEvictedStatements();
  BatchResult result;
  const size_t n = plan.statements.size();
  Pipeline pipe(*this, plan, result, n > 1 ? CurrentBatchProgress() : BatchProgress());
  size_t announced = 0;  // statements told to the progress and the fault hooks
  std::optional<std::pair<size_t, long>> injected;
  size_t i = 0;
  // Ends the pipeline; true when the batch goes on from another statement (now `i`).
  auto resumed = [&] {
    const std::optional<size_t> from = pipe.Finish();
    if (from) i = *from;
    return from.has_value();
  };
  for (;;) {
    if (i == n) {
      if (resumed()) continue;
      break;
    }
    if (i == announced) {
      ++announced;
      try {
        if (!pipe.Awaiting()) pipe.Tell(i);
        if (faults::AnyStatementFailure()) {
          if (auto native = faults::TakeStatementFailure(plan.Text(i))) injected = {{i, *native}};
        }
      } catch (...) {
        pipe.Finish();  // what went before is done, or its failure goes instead
        throw;
      }
    }
    if (injected && injected->first == i) {
      if (resumed()) continue;
      ThrowNative(injected->second);
    }
    const std::shared_ptr<StatementShape>& shape = plan.statements[i].shape;
    // A keyed read prepares its own form of the SELECT.
    if (!shape->byValue && shape->reusable && !(keyed && shape->verb.select && !pipe.HasRowset())) {
      const QByteArray types = LiteralTypes(plan, i);
      auto& all = shape->serverStatements;
      auto it =
          std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.types == types; });
      const bool prepare = it == all.end();
      if (prepare) {
        all.push_back({types, "ado_" + QByteArray::number(++preparedNames_)});
        it = all.end() - 1;
      }
      if (!it->name.isEmpty()) {  // empty: the server cannot take it with parameters
        const QByteArray name = it->name;
        pipe.Send(i, shape, types, name, prepare);
        if ((pipe.Failed() || !pipe.Guarded()) && resumed()) continue;
        ++i;
        continue;
      }
    }
    if (resumed()) continue;
    RunText(plan.Text(i), keyed, result, tranCount);
    ++i;
  }
  return result;
}

void PgSession::ReleaseEvictedStatements() {
  if (!conn_ || PQtransactionStatus(conn_) != PQTRANS_IDLE) return;
  QByteArray sql;
  std::erase_if(prepared_, [&](const auto& p) {
    if (!p.first.expired()) return false;
    sql += "DEALLOCATE " + p.second + ";";
    return true;
  });
  if (!sql.isEmpty()) Call(sql);
}

const std::pair<QString, std::map<int, QString>>& PgSession::Table(unsigned oid) {
  auto it = tables_.find(oid);
  if (it != tables_.end()) return it->second;
  Result r = Exec(QStringLiteral("SELECT c.relname, a.attnum, a.attname FROM pg_class c JOIN "
                                 "pg_attribute a ON a.attrelid = c.oid WHERE c.oid = $1 AND "
                                 "a.attnum > 0 AND NOT a.attisdropped"),
                  {QByteArray::number(oid)});
  std::pair<QString, std::map<int, QString>> t;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    t.first = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
    t.second[std::atoi(PQgetvalue(r.get(), i, 1))] = QString::fromUtf8(PQgetvalue(r.get(), i, 2));
  }
  return tables_.emplace(oid, std::move(t)).first->second;
}

Snapshot PgSession::MakeSnapshot(PGresult* result, const QString& statement, bool keyed) {
  Snapshot s;
  const int first = keyed ? 2 : 0;
  const std::map<QString, QString> spelling = SelectListSpelling(statement);
  unsigned base = 0;
  bool single = true;
  for (int c = first; c < PQnfields(result); ++c) {
    PgOrigin origin;
    const unsigned table = PQftable(result, c);
    if (table != 0) {
      const auto& t = Table(table);
      origin.table = t.first;
      auto col = t.second.find(PQftablecol(result, c));
      if (col != t.second.end()) origin.column = col->second;
      if (base == 0) base = table;
      single = single && base == table;
    }
    s.AddColumn(PgColumnInfo(QString::fromUtf8(PQfname(result, c)), PQftype(result, c),
                             PQfmod(result, c), origin, spelling));
  }
  // Keyed only when every column that has a base table has the same one (the key is that
  // table's); Finish finds that table.
  s.SetKeyed(keyed && single);
  AppendPgRows(result, first, s);
  if (s.Keyed()) {
    for (int r = 0; r < PQntuples(result); ++r)
      s.AppendRowid(PackKey(PQgetvalue(result, r, 0), PQgetvalue(result, r, 1)));
  }
  s.Finish();
  return s;
}

void PgSession::SetCommandTimeout(long seconds) {
  timeout_ = seconds;
  timeoutMs_ = QByteArray::number(std::min(seconds, 2000000L) * 1000);
  if (!conn_) return;
  // A setting made inside a transaction goes with its rollback: it is made again after it.
  timeoutChangedInTransaction_ = InTransaction();
  ApplyTimeout();
}

void PgSession::ApplyTimeout() {
  if (timeoutMs_.isEmpty()) return;
  Call(TimeoutSettings(timeoutMs_.toLong(), "SET ", " = ", "; "));
}

void PgSession::DropTransaction() {
  if (conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE) Call("ROLLBACK");
}

// ---- Calls with the command time-out ---------------------------------------------------------

std::vector<ResultHandle> PgSession::CallAll(const QByteArray& text,
                                             const std::vector<const char*>* params) {
  std::vector<ResultHandle> results;
  const int sent = !conn_   ? 0
                   : params ? PQsendQueryParams(conn_, text.constData(), int(params->size()),
                                                nullptr, params->data(), nullptr, nullptr, 0)
                            : PQsendQuery(conn_, text.constData());
  if (!sent) return results;  // the link is gone: the caller reports it
  const auto deadline = Deadline();
  while (PGresult* r = NextResult(deadline)) results.emplace_back(r);
  return results;
}

std::chrono::steady_clock::time_point PgSession::Deadline() const {
  using Clock = std::chrono::steady_clock;
  if (timeout_ <= 0) return Clock::time_point::max();
  return Clock::now() + std::chrono::seconds(std::min(timeout_, 2000000L)) + kClientMargin;
}

PGresult* PgSession::NextResult(std::chrono::steady_clock::time_point deadline,
                                const std::function<void()>* waiting) {
  using Clock = std::chrono::steady_clock;
  const bool limited = deadline != Clock::time_point::max();
  constexpr int kWaitingTickMs = 100;
  for (;;) {
    const int unsent = PQflush(conn_);  // what a pipeline queued without sending
    if (unsent < 0 || !PQisBusy(conn_)) break;
    pollfd fd{PQsocket(conn_), short(POLLIN | (unsent ? POLLOUT : 0)), 0};
    int wait = -1;
    if (limited) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      wait = int(std::max<long long>(0, left.count()));
    }
    const bool tick = waiting && (wait < 0 || wait > kWaitingTickMs);
    if (tick) wait = kWaitingTickMs;
    const int ready = poll(&fd, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 && tick) {
      (*waiting)();
      if (!conn_) return nullptr;
      continue;
    }
    if (ready == 0) {
      // The server did not answer in time (stopped, frozen, or the link is dead without a
      // word): the session is given up. Closing it ends whatever it had open on the server
      // once the server reads again.
      Discard();
      throw ProviderFailure{{TimeoutError()}};
    }
    if ((fd.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(conn_))
      break;  // the link is gone: PQgetResult says so
  }
  return PQgetResult(conn_);
}

void PgSession::Discard() {
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
}

ResultHandle PgSession::Call(const QByteArray& text) {
  std::vector<ResultHandle> results = CallAll(text);
  return results.empty() ? ResultHandle() : std::move(results.back());
}

bool PgSession::Commit() {
  using Clock = std::chrono::steady_clock;
  // The outcome of a COMMIT whose answer was lost is asked for until one and a half command
  // time-outs after it went out (a few seconds at most after the call ended), so that the
  // operator hears within twice the time-out, a re-open included.
  const Clock::time_point lookUpUntil =
      timeout_ > 0 ? Clock::now() + std::chrono::milliseconds(std::min(timeout_, 2000000L) * 1500)
                   : Clock::time_point::max();
  ResultHandle r;
  std::optional<ProviderFailure> lost;
  try {
    r = Call("COMMIT");
  } catch (const ProviderFailure& f) {
    lost = f;
  }
  if (!lost && PQstatus(conn_) == CONNECTION_BAD) lost = FailureOf(r.get());
  if (lost) {
    // The COMMIT went out but its answer did not come back: the server may have committed.
    // Never reported as failed when it did, nor as done when it did not.
    const std::optional<bool> committed =
        OutcomeOf(transactionId_, std::min(lookUpUntil, Clock::now() + std::chrono::seconds(5)));
    if (committed && *committed) return true;
    Error& e = lost->entries.front();
    if (!committed) {
      e.SQLState = kCommitInDoubtState;
      e.Description +=
          QStringLiteral(" The server could not be asked whether the transaction was committed.");
    }
    throw *lost;
  }
  if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) Fail(r.get());
  return QByteArray(PQcmdStatus(r.get())) == "COMMIT";
}

std::optional<bool> PgSession::OutcomeOf(const QByteArray& transaction,
                                         std::chrono::steady_clock::time_point deadline) const {
  if (transaction.isEmpty()) return std::nullopt;
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  auto left = [&] {
    return std::max(milliseconds(1),
                    std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
  };
  // Asked on new sessions, each given no more than the time left: a server that was restarted
  // answers once it is back, one that stopped answering is not waited for beyond it.
  for (;;) {
    try {
      PgSession probe(address_, database_, user_, password_, timeout_,
                      std::min(connectTimeout_, left()));
      Result r = probe.Exec(QStringLiteral("SELECT pg_xact_status($1::xid8)"), {transaction});
      if (PQntuples(r.get()) == 1 && !PQgetisnull(r.get(), 0, 0)) {
        const QByteArray status(PQgetvalue(r.get(), 0, 0));
        if (status == "committed") return true;
        if (status == "aborted") return false;
      } else {
        return std::nullopt;  // too old to be known
      }
    } catch (const ProviderFailure&) {
      // Not back yet.
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::min(milliseconds(200), left()));
  }
}

// ---- Catalog --------------------------------------------------------------------------------

std::vector<std::pair<QString, QString>> PgSession::Objects() {
  Result r = Exec(QStringLiteral(
      "SELECT relname, CASE relkind WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'VIEW' ELSE 'TABLE' END "
      "FROM pg_class WHERE relnamespace = current_schema()::regnamespace AND relkind IN ('r', "
      "'p', 'v', 'm') ORDER BY relname"));
  std::vector<std::pair<QString, QString>> out;
  for (int i = 0; i < PQntuples(r.get()); ++i)
    out.emplace_back(PgSpelling(QString::fromUtf8(PQgetvalue(r.get(), i, 0))),
                     QString::fromUtf8(PQgetvalue(r.get(), i, 1)));
  return out;
}

std::vector<CatalogColumn> PgSession::Columns(const QString& name) {
  const QString table = name.toLower();
  Result r = Exec(
      QStringLiteral("SELECT a.attname, NOT a.attnotnull, pg_get_expr(d.adbin, d.adrelid), "
                     "a.atttypid, a.atttypmod FROM pg_attribute a JOIN pg_class c ON c.oid = "
                     "a.attrelid LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = "
                     "a.attnum WHERE c.relname = $1 AND c.relnamespace = "
                     "current_schema()::regnamespace AND a.attnum > 0 AND NOT a.attisdropped "
                     "ORDER BY a.attnum"),
      {table.toUtf8()});
  std::vector<CatalogColumn> out;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    CatalogColumn c;
    const QString name = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
    c.ordinal = i + 1;
    c.nullable = PQgetvalue(r.get(), i, 1)[0] == 't';
    if (!PQgetisnull(r.get(), i, 2)) c.defaultText = QString::fromUtf8(PQgetvalue(r.get(), i, 2));
    c.info = PgColumnInfo(name, unsigned(std::atol(PQgetvalue(r.get(), i, 3))),
                          std::atoi(PQgetvalue(r.get(), i, 4)), {table, name}, {});
    c.name = c.info.name;
    out.push_back(std::move(c));
  }
  return out;
}

// ---- Rows of updatable recordsets -----------------------------------------------------------

namespace {

// The base columns' names and the values as text parameters.
std::pair<std::vector<QString>, std::vector<std::optional<QByteArray>>> Parameters(
    const std::vector<ColumnInfo>& columns, const std::vector<rt::Variant>& values) {
  std::pair<std::vector<QString>, std::vector<std::optional<QByteArray>>> out;
  for (size_t k = 0; k < columns.size(); ++k) {
    out.first.push_back(columns[k].origin);
    out.second.push_back(PgParameter(values[k], columns[k]));
  }
  return out;
}

}  // namespace

RowKey PgSession::InsertRow(const QString& table, const std::vector<ColumnInfo>& columnInfo,
                            const std::vector<rt::Variant>& assigned, bool keyed) {
  const auto [columns, values] = Parameters(columnInfo, assigned);
  QString sql = QStringLiteral("INSERT INTO ") + Quoted(table);
  if (columns.empty()) {
    sql += QStringLiteral(" DEFAULT VALUES");
  } else {
    QStringList names, marks;
    for (size_t k = 0; k < columns.size(); ++k) {
      names << Quoted(columns[k]);
      marks << QStringLiteral("$%1").arg(k + 1);
    }
    sql += QStringLiteral(" (%1) VALUES (%2)").arg(names.join(", "), marks.join(", "));
  }
  if (!keyed) {
    Exec(sql, values);
    return {};
  }
  Result r = Exec(sql + QStringLiteral(" RETURNING ctid, xmin"), values);
  if (!PQntuples(r.get())) return {};
  return {PackKey(PQgetvalue(r.get(), 0, 0), PQgetvalue(r.get(), 0, 1)), 0};
}

std::optional<RowKey> PgSession::UpdateRow(const QString& table,
                                           const std::vector<ColumnInfo>& columnInfo,
                                           const std::vector<rt::Variant>& assigned, RowKey key) {
  const auto [columns, values] = Parameters(columnInfo, assigned);
  QStringList sets;
  for (size_t k = 0; k < columns.size(); ++k)
    sets << QStringLiteral("%1 = $%2").arg(Quoted(columns[k])).arg(k + 1);
  std::vector<std::optional<QByteArray>> params = values;
  for (auto& p : KeyParams(key.id)) params.push_back(std::move(p));
  Result r = Exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING ctid, xmin")
                      .arg(Quoted(table), sets.join(", "), KeyCondition(int(values.size()) + 1)),
                  params);
  if (PQntuples(r.get()) == 0) return std::nullopt;
  return RowKey{PackKey(PQgetvalue(r.get(), 0, 0), PQgetvalue(r.get(), 0, 1)), 0};
}

bool PgSession::DeleteRow(const QString& table, RowKey key) {
  Result r = Exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Quoted(table), KeyCondition(1)),
                  KeyParams(key.id));
  return std::atol(PQcmdTuples(r.get())) > 0;
}

std::vector<rt::Variant> PgSession::ReadRow(const QString& table,
                                            const std::vector<ColumnInfo>& columns, RowKey key) {
  std::vector<rt::Variant> row(columns.size(), rt::Variant::Null());
  const std::vector<size_t> which = BaseColumns(columns);
  if (which.empty()) return row;
  QStringList names;
  for (size_t i : which) names << Quoted(columns[i].origin);
  Result r = Exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                      .arg(names.join(", "), Quoted(table), KeyCondition(1)),
                  KeyParams(key.id));
  if (PQntuples(r.get()) == 0) return row;
  for (size_t k = 0; k < which.size(); ++k) {
    if (PQgetisnull(r.get(), 0, int(k))) continue;
    row[which[k]] =
        PgValue(PQgetvalue(r.get(), 0, int(k)), PQgetlength(r.get(), 0, int(k)), columns[which[k]]);
  }
  return row;
}

}  // namespace ado
