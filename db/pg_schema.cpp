#include "db/pg_schema.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <functional>
#include <memory>

#include "db/ledger_check.h"
#include "db/schema_sql.h"

namespace dbschema::pg {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;
using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

QString ServerMessage(const char* message) {
  return QString::fromUtf8(message).trimmed();
}

// Runs `sql` (one or more statements); false, with the server's message, when it fails.
bool Exec(PGconn* cnn, const QByteArray& sql, QString* error) {
  const Result r(PQexec(cnn, sql.constData()), &PQclear);
  const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
  SetError(error, ServerMessage(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(cnn)));
  return false;
}

// A query with text parameters; null when it fails (`error` says why).
Result Query(PGconn* cnn, const char* sql, const QList<QByteArray>& params, QString* error) {
  std::vector<const char*> values;
  for (const QByteArray& p : params) values.push_back(p.constData());
  Result r(PQexecParams(cnn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0),
           &PQclear);
  if (r && PQresultStatus(r.get()) == PGRES_TUPLES_OK) return r;
  SetError(error, ServerMessage(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(cnn)));
  return Result(nullptr, &PQclear);
}

bool Exists(PGconn* cnn, const char* sql, const QString& name, bool* exists, QString* error) {
  const Result r = Query(cnn, sql, {name.toUtf8()}, error);
  if (r) *exists = PQntuples(r.get()) > 0;
  return r != nullptr;
}

Connection Connect(const QString& conninfo, QString* error) {
  const QByteArray info = conninfo.toUtf8();
  const char* const keys[] = {"dbname", "client_encoding", nullptr};
  const char* const values[] = {info.constData(), "UTF8", nullptr};
  Connection cnn(PQconnectdbParams(keys, values, 1), &PQfinish);
  // Notices ("... does not exist, skipping") are no concern of the caller's.
  if (cnn)
    PQsetNoticeProcessor(
        cnn.get(), [](void*, const char*) {}, nullptr);
  if (!cnn || PQstatus(cnn.get()) != CONNECTION_OK) {
    SetError(error, QStringLiteral("Cannot connect to the PostgreSQL server: %1")
                        .arg(ServerMessage(cnn ? PQerrorMessage(cnn.get()) : "out of memory")));
    return Connection(nullptr, &PQfinish);
  }
  return cnn;
}

// `text` quoted as an identifier or a literal for the server.
QByteArray Quoted(PGconn* cnn, const QString& text, bool identifier) {
  const QByteArray utf8 = text.toUtf8();
  char* q = identifier ? PQescapeIdentifier(cnn, utf8.constData(), utf8.size())
                       : PQescapeLiteral(cnn, utf8.constData(), utf8.size());
  const QByteArray out(q ? q : "");
  PQfreemem(q);
  return out;
}

// The indexes of ledger.sql and schema.sql a database made by an earlier build may lack. Two
// workstations opening it at once take turns (the second finds them made).
const char* const kIndicesNuevos =
    "CREATE INDEX IF NOT EXISTS IX_V_MV_STOCK_QUARNEL_numero_convert ON V_MV_STOCK_QUARNEL (TC, "
    "(CAST(trunc(CAST(NUMERO AS numeric)) AS integer))) WHERE TC = 'TRP'; "
    "CREATE INDEX IF NOT EXISTS IX_V_MV_STOCK_QUARNEL_saldo "
    "ON V_MV_STOCK_QUARNEL (IDDEPOSITO, IDPOSICION, IDARTICULO, id)";

}  // namespace

QString ServerName(const QString& database) {
  static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
  return valid.match(database).hasMatch() ? database.toLower() : QString();
}

QString Conninfo(const QString& adminConninfo, const QString& database) {
  QString out;
  PQconninfoOption* options = PQconninfoParse(adminConninfo.toUtf8().constData(), nullptr);
  for (PQconninfoOption* o = options; o && o->keyword; ++o) {
    const QString keyword = QString::fromUtf8(o->keyword);
    if (keyword == QLatin1String("dbname") || !o->val) continue;
    QString value = QString::fromUtf8(o->val);
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\''), QLatin1String("\\'"));
    out += QStringLiteral("%1='%2' ").arg(keyword, value);
  }
  PQconninfoFree(options);
  return out + QStringLiteral("dbname='%1'").arg(database);
}

QString AdminConninfo(const QString& server) {
  const int colon = server.lastIndexOf(QLatin1Char(':'));
  bool numeric = false;
  if (colon > 0) server.mid(colon + 1).toInt(&numeric);
  const QString host = numeric ? server.left(colon) : server;
  QString out = QStringLiteral("host='%1' dbname=postgres").arg(host);
  if (numeric) out += QStringLiteral(" port=%1").arg(server.mid(colon + 1));
  return out;
}

QString AdoServer(const QString& adminConninfo) {
  QString host, port = QStringLiteral("5432");
  PQconninfoOption* options = PQconninfoParse(adminConninfo.toUtf8().constData(), nullptr);
  for (PQconninfoOption* o = options; o && o->keyword; ++o) {
    if (!o->val) continue;
    const QByteArray keyword(o->keyword);
    if (keyword == "host" || (keyword == "hostaddr" && host.isEmpty()))
      host = QString::fromUtf8(o->val);
    else if (keyword == "port" && *o->val)
      port = QString::fromUtf8(o->val);
  }
  PQconninfoFree(options);
  if (host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.contains(QLatin1Char(',')))
    return {};
  return host + QLatin1Char(':') + port;
}

bool Holds(const QString& adminConninfo, const QString& name, bool role, bool* exists,
           QString* error) {
  const Connection admin = Connect(adminConninfo, error);
  return admin && Exists(admin.get(),
                         role ? "SELECT 1 FROM pg_roles WHERE rolname = $1"
                              : "SELECT 1 FROM pg_database WHERE datname = $1",
                         ServerName(name), exists, error);
}

bool ReplaceDatabase(const QString& adminConninfo, const QString& from, const QString& to,
                     QString* error) {
  const Connection admin = Connect(adminConninfo, error);
  if (!admin) return false;
  const QByteArray target = Quoted(admin.get(), ServerName(to), true);
  return Exec(admin.get(), "DROP DATABASE IF EXISTS " + target + " WITH (FORCE)", error) &&
         Exec(admin.get(),
              "ALTER DATABASE " + Quoted(admin.get(), ServerName(from), true) + " RENAME TO " +
                  target,
              error);
}

bool ApplySchema(PGconn* cnn, QString* error) {
  if (!cnn || PQstatus(cnn) != CONNECTION_OK) {
    SetError(error, QStringLiteral("No database connection."));
    return false;
  }
  if (!Exec(cnn, "BEGIN", error)) return false;
  const QByteArray version = QStringLiteral("INSERT INTO VERSION_ESQUEMA (version) VALUES (%1)")
                                 .arg(kSchemaVersion)
                                 .toUtf8();
  // The collation first: every text column of the schema names it.
  const bool ok = Exec(cnn,
                       "CREATE COLLATION SQLSERVER (provider = icu, locale = 'und-u-ks-level2', "
                       "deterministic = false)",
                       error) &&
                  Exec(cnn, kPgSchemaSql, error) && Exec(cnn, kPgLedgerSql, error) &&
                  Exec(cnn, kPgNumeroSql, error) && Exec(cnn, version, error) &&
                  Exec(cnn, "COMMIT", error);
  if (!ok) Exec(cnn, "ROLLBACK", nullptr);
  return ok;
}

bool CreateDatabase(const QString& adminConninfo, const QString& database, QString* error,
                    const QString& login) {
  const QString owner = login.isEmpty() ? database : login;
  for (const QString& n : {database, owner})
    if (ServerName(n).isEmpty()) {
      SetError(error, QStringLiteral("The name \"%1\" cannot be used on a PostgreSQL server: "
                                     "letters, digits and _ only, not starting with a digit, up "
                                     "to 63 characters.")
                          .arg(n));
      return false;
    }
  const QString name = ServerName(database);
  const Connection admin = Connect(adminConninfo, error);
  if (!admin) return false;
  bool exists = false;
  if (!Exists(admin.get(), "SELECT 1 FROM pg_database WHERE datname = $1", name, &exists, error))
    return false;
  if (exists) {
    SetError(error, QStringLiteral("The database %1 already exists on the server.").arg(name));
    return false;
  }
  bool roleExists = false;
  if (!Exists(admin.get(), "SELECT 1 FROM pg_roles WHERE rolname = $1", ServerName(owner),
              &roleExists, error))
    return false;
  const QByteArray base = Quoted(admin.get(), name, true);
  const QByteArray role = Quoted(admin.get(), ServerName(owner), true);
  if (!roleExists &&
      !Exec(admin.get(),
            "CREATE ROLE " + role + " LOGIN PASSWORD " + Quoted(admin.get(), owner, false), error))
    return false;
  // A failure from here on takes back what this call created, and only that.
  bool created = false;
  auto undo = [&] {
    if (created) Exec(admin.get(), "DROP DATABASE IF EXISTS " + base + " WITH (FORCE)", nullptr);
    if (!roleExists) Exec(admin.get(), "DROP ROLE IF EXISTS " + role, nullptr);
    return false;
  };
  // An administrator who is no superuser gives the database to the role, and then creates its
  // objects as that role, only as one of its members.
  bool member = false;
  if (!Exists(admin.get(), "SELECT 1 WHERE pg_has_role($1, 'MEMBER')", ServerName(owner), &member,
              error) ||
      (!member && !Exec(admin.get(), "GRANT " + role + " TO CURRENT_USER", error)))
    return undo();
  created = Exec(
      admin.get(),
      "CREATE DATABASE " + base + " OWNER " + role + " TEMPLATE template0 ENCODING 'UTF8'", error);
  // Short statements on few rows: compiling one would cost far more than running it.
  if (!created || !Exec(admin.get(), "ALTER DATABASE " + base + " SET jit = off", error))
    return undo();
  bool ok = false;
  {
    const Connection cnn = Connect(Conninfo(adminConninfo, name), error);
    ok = cnn && Exec(cnn.get(), "SET ROLE " + role, error) && ApplySchema(cnn.get(), error);
  }
  return ok || undo();
}

bool DropDatabase(const QString& adminConninfo, const QString& database, QString* error) {
  const QString name = ServerName(database);
  if (name.isEmpty()) {
    SetError(error, QStringLiteral("The database name \"%1\" cannot be used on a PostgreSQL "
                                   "server.")
                        .arg(database));
    return false;
  }
  const Connection admin = Connect(adminConninfo, error);
  if (!admin) return false;
  const QByteArray role = Quoted(admin.get(), name, true);
  if (!Exec(admin.get(), "DROP DATABASE IF EXISTS " + role + " WITH (FORCE)", error)) return false;
  // The role stays while it owns or may use something else on the server.
  const Result r(PQexec(admin.get(), ("DROP ROLE IF EXISTS " + role).constData()), &PQclear);
  const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
  if (r && (PQresultStatus(r.get()) == PGRES_COMMAND_OK || (state && QByteArray(state) == "2BP01")))
    return true;
  SetError(error, ServerMessage(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(admin.get())));
  return false;
}

namespace {

// The part of ledger.sql that creates the balance triggers, from its marker line on.
QByteArray LedgerTriggersSql() {
  const QByteArray ledger(kPgLedgerSql);
  const qsizetype at = ledger.indexOf("\n-- Balance triggers.");
  return at < 0 ? QByteArray() : ledger.mid(at + 1);
}

// The operators of the dialect's arithmetic in schema.sql, from their marker line to the next
// rule line.
QByteArray ArithmeticSql() {
  const QByteArray schema(kPgSchemaSql);
  const qsizetype at = schema.indexOf("\n-- Arithmetic of the dialect");
  const qsizetype end = at < 0 ? -1 : schema.indexOf("\n-- ----", at);
  return end < 0 ? QByteArray() : schema.mid(at + 1, end - at);
}

}  // namespace

bool UpgradeDatabase(PGconn* cnn, QString* error) {
  // One round trip for a database that is up to date: which of the changes it lacks, the
  // + operator on texts, balances moved once per statement (they moved once per row), the key
  // guard run once per statement (it ran once per row) reading its index of workstations,
  // balances that may be below zero (a check refused them), the indexes of the next number
  // as the program reads it and of the movements of a balance, and a schema version below this
  // build's (its balance triggers derived the article's column from the position's), and the
  // operators of text and number and of date and days. A database
  // without VERSION_ESQUEMA holds no schema of ours.
  const QByteArray version = QByteArray::number(kSchemaVersion);
  const char* const parametros[] = {version.constData()};
  const Result r(
      PQexecParams(
          cnn,
          "SELECT NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '+' AND oprleft = "
          "'text'::regtype AND oprright = 'text'::regtype), EXISTS (SELECT 1 FROM pg_trigger WHERE "
          "tgname = 'tr_v_mv_stock_quarnel_numero' AND (tgtype & 1) = 1) OR "
          "to_regclass('ix_v_mv_stock_quarnel_puesto') IS NULL, EXISTS (SELECT 1 FROM "
          "pg_constraint WHERE conname = 'ck_ac_saldoslayout_no_negativo' AND conrelid = "
          "to_regclass('ac_saldoslayout')), EXISTS (SELECT 1 FROM pg_trigger WHERE tgname IN "
          "('tr_v_mv_stock_quarnel_alta', 'tr_v_mv_stock_quarnel_baja') AND (tgtype & 1) = 1), "
          "to_regclass('ix_v_mv_stock_quarnel_numero_convert') IS NULL OR "
          "to_regclass('ix_v_mv_stock_quarnel_saldo') IS NULL, COALESCE(MAX(version), 0) < "
          "$1::INTEGER, NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '+' AND oprleft = "
          "'text'::regtype AND oprright = 'integer'::regtype) FROM version_esquema",
          1, nullptr, parametros, nullptr, nullptr, 0),
      &PQclear);
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
    const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
    if (state && QByteArray(state) == "42P01") return true;  // no VERSION_ESQUEMA
    SetError(error, ServerMessage(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(cnn)));
    return false;
  }
  const bool sinOperador = *PQgetvalue(r.get(), 0, 0) == 't';
  const bool guardaVieja = *PQgetvalue(r.get(), 0, 1) == 't';
  const bool sinNegativos = *PQgetvalue(r.get(), 0, 2) == 't';
  const bool saldosPorFila = *PQgetvalue(r.get(), 0, 3) == 't';
  const bool sinIndices = *PQgetvalue(r.get(), 0, 4) == 't';
  const bool versionVieja = *PQgetvalue(r.get(), 0, 5) == 't';
  const bool sinAritmetica = *PQgetvalue(r.get(), 0, 6) == 't';
  if (!sinOperador && !guardaVieja && !sinNegativos && !saldosPorFila && !sinIndices &&
      !versionVieja && !sinAritmetica)
    return true;
  const QByteArray triggers = LedgerTriggersSql();
  const QByteArray arithmetic = ArithmeticSql();
  if (sinAritmetica && arithmetic.isEmpty()) {
    SetError(error, QStringLiteral("The dialect's operators are missing from the schema."));
    return false;
  }
  const bool triggersNuevos = saldosPorFila || versionVieja;
  if (triggersNuevos && triggers.isEmpty()) {
    SetError(error, QStringLiteral("The balance triggers are missing from the ledger schema."));
    return false;
  }
  // Two workstations opening the database at once take turns.
  if (!Exec(cnn, "BEGIN", error)) return false;
  const bool ok =
      Exec(cnn, "SELECT pg_advisory_xact_lock(7316753)", error) &&
      (!sinOperador ||
       Exec(cnn, "CREATE OPERATOR + (LEFTARG = TEXT, RIGHTARG = TEXT, FUNCTION = textcat)",
            error)) &&
      (!sinAritmetica || Exec(cnn, arithmetic, error)) &&
      (!triggersNuevos || Exec(cnn, triggers, error)) &&
      (!guardaVieja || Exec(cnn, kPgNumeroSql, error)) &&
      (!sinNegativos ||
       Exec(cnn,
            "ALTER TABLE ac_saldoslayout DROP CONSTRAINT IF EXISTS CK_ac_saldoslayout_no_negativo",
            error)) &&
      (!sinIndices || Exec(cnn, kIndicesNuevos, error)) &&
      (!versionVieja ||
       Exec(cnn, "UPDATE VERSION_ESQUEMA SET version = " + version + " WHERE version < " + version,
            error)) &&
      Exec(cnn, "COMMIT", error);
  if (!ok) Exec(cnn, "ROLLBACK", nullptr);
  return ok;
}

LedgerReport CheckLedger(PGconn* cnn) {
  return CheckLedgerWith([cnn](const char* sql, const std::function<void(const LedgerRow&)>& row,
                               QString* error) {
    class Row : public LedgerRow {
     public:
      Row(PGresult* r, int n) : r_(r), n_(n) {}
      bool IsNull(int col) const override { return PQgetisnull(r_, n_, col); }
      QString Text(int col) const override {
        return IsNull(col) ? QStringLiteral("NULL") : QString::fromUtf8(PQgetvalue(r_, n_, col));
      }
      double Double(int col) const override { return Text(col).toDouble(); }
      long long Int(int col) const override { return Text(col).toLongLong(); }

     private:
      PGresult* r_;
      int n_;
    };
    const Result r = Query(cnn, sql, {}, error);
    if (!r) return false;
    for (int n = 0; n < PQntuples(r.get()); ++n) row(Row(r.get(), n));
    return true;
  });
}

}  // namespace dbschema::pg
