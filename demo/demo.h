#pragma once
// The demo databases: a main database and a statistics database, with two users who can log in,
// built from fixed data (the same content on every run) in a program folder, with the
// registered-databases file BASES.TXT, or on a database server. Their rows are written through
// ado::Connection, as the program writes.

#include <QString>
#include <QStringList>

namespace dbschema {

enum class DemoSize {
  Small,  // a person can read it: ~150 positions, ~50 articles
  Large,  // the same shape at ~50,000 positions, 20,000 articles, 200,000 balance rows
};

// Names the demo uses. The statistics database has the fixed name the start-up connects to on
// the session's server.
inline constexpr const char* kDemoServer = "local";
inline constexpr const char* kDemoDatabase = "QUARNEL_DEMO";
inline constexpr const char* kDemoStatisticsDatabase = "VE_ZIZODIRIZUZO";
inline constexpr const char* kDemoAdministrator = "administrador";
inline constexpr const char* kDemoAdministratorPassword = "admin";
inline constexpr const char* kDemoOperator = "operador";
inline constexpr const char* kDemoOperatorPassword = "demo";

struct DemoOptions {
  DemoSize size = DemoSize::Small;
  bool force = false;  // replace an existing demo
};

// What a build made.
struct DemoReport {
  QString mainPath;           // the main database file
  QString statisticsPath;     // the statistics database file
  QString basesPath;          // BASES.TXT
  bool basesChanged = false;  // false when BASES.TXT already held the entry
  long long positions = 0;
  long long articles = 0;
  long long equivalences = 0;
  long long balances = 0;
  long long milliseconds = 0;  // time taken to build both databases
};

// The session parameter string that starts the program logged in as the demo operator.
QString DemoParameterString();

// The entry of BASES.TXT for the demo's main database, without its line end:
// "<DB> / <SERVER>,<db>,<db>,<Cifrar(db)>,<server>".
QString DemoBasesEntry();

// The demo database files already present under `home` (names compared without regard to case,
// as the provider finds them); empty when there is no demo.
QStringList ExistingDemoFiles(const QString& home);

// Builds the demo in the program folder `home`. Refuses (false, `error` says why, nothing
// touched) when a demo database already exists and `force` is not set. With `force` the new
// databases are built aside and replace the old ones only once complete, so a failed rebuild
// keeps the old demo. BASES.TXT gets the demo's entry appended unless it already holds it.
bool CreateDemo(const QString& home, const DemoOptions& options, DemoReport* report,
                QString* error);

// Builds the demo's main and statistics databases (same data) on the database server that
// `admin` reaches (ServerAdministrator), as a user that may create logins and databases; each
// database gets its login, owner of the database, and its rows are written as that login. The
// report's paths are the databases' names on the server; BASES.TXT is not touched. Refuses when a
// demo database exists there and `force` is not set; with `force` the new databases are built
// aside and replace the old ones only once complete, so a failed rebuild keeps the old demo.
bool CreateServerDemo(const QString& admin, const DemoOptions& options, DemoReport* report,
                      QString* error);

// The administrator's connection to the database server "host[:port]", as the user the
// server's client library takes from its environment.
QString ServerAdministrator(const QString& server);

inline bool CreateDemo(const QString& home, DemoSize size, QString* error) {
  return CreateDemo(home, DemoOptions{size, false}, nullptr, error);
}

}  // namespace dbschema
