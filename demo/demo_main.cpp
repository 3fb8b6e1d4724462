// transferencias-demo --home <folder> [--size small|large] [--force]
// transferencias-demo --server <host[:port]> [--size small|large] [--force]
// Builds the demo databases, BASES.TXT and the demo users in a program folder, or the demo
// databases and their login roles on a PostgreSQL server.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "demo/demo.h"
#include "platform/runtime/app.h"

namespace {

// Written to stdout for --help and to stderr after every usage error, which exits with 2.
const char* kUsage =
    "usage: transferencias-demo [--home <folder> | --server <host[:port]>] [--size small|large]\n"
    "                           [--force]\n"
    "  --home   program folder (default: the program's own folder)\n"
    "  --server a PostgreSQL server: the databases and their login roles are built there, as the\n"
    "           user libpq connects as (PGUSER, PGPASSWORD or ~/.pgpass), who may create roles\n"
    "           and databases\n"
    "  --size   small (default, readable by a person) or large (for benchmarks)\n"
    "  --force  replace an existing demo\n";

// Converts to the local 8-bit encoding, so folder names and error texts reach the console in its
// own encoding.
void Print(FILE* out, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), out);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString home, server;
  dbschema::DemoOptions options;
  // mid(1) drops the program name. If an option is repeated, the last value given wins.
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Answered at once, wherever it stands among the arguments, and before anything is checked or
    // built.
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == QLatin1String("--force")) {
      options.force = true;
    } else if ((a == QLatin1String("--home") || a == QLatin1String("--size") ||
                a == QLatin1String("--server")) &&
               i + 1 < args.size()) {
      // "++i" takes the next argument as the value. An option that needs a value but comes last
      // fails the condition above and is reported as an unexpected argument.
      const QString value = args[++i];
      if (a == QLatin1String("--home")) {
        home = value;
      } else if (a == QLatin1String("--server")) {
        server = value;
      } else if (value == QLatin1String("small")) {
        options.size = dbschema::DemoSize::Small;
      } else if (value == QLatin1String("large")) {
        options.size = dbschema::DemoSize::Large;
      } else {
        Print(stderr, QStringLiteral("transferencias-demo: unknown size \"%1\"\n").arg(value));
        std::fputs(kUsage, stderr);
        return 2;
      }
    } else {
      Print(stderr, QStringLiteral("transferencias-demo: unexpected argument \"%1\"\n").arg(a));
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  // The two options build different demos, so they are refused together.
  if (!home.isEmpty() && !server.isEmpty()) {
    std::fputs("transferencias-demo: --home and --server build different demos: give one\n",
               stderr);
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Without either option, the demo goes into the program's own folder.
  if (server.isEmpty() && home.isEmpty()) home = rt::App::Path();

  dbschema::DemoReport report;
  QString error;
  // Exactly one builder runs, chosen by whether a server was given. A failure prints its error and
  // exits with 1.
  const bool ok = server.isEmpty()
                      ? dbschema::CreateDemo(home, options, &report, &error)
                      : dbschema::CreateServerDemo(dbschema::ServerAdministrator(server), options,
                                                   &report, &error);
  if (!ok) {
    Print(stderr, QStringLiteral("transferencias-demo: %1\n").arg(error));
    return 1;
  }
  const bool large = options.size == dbschema::DemoSize::Large;
  // Built by concatenation: a folder name may hold "%".
  QString out;
  out += QStringLiteral("Demo (") + (large ? "large" : "small") + ") created " +
         (server.isEmpty() ? "in " + home : "on the PostgreSQL server " + server) + "\n";
  out += "  main database        " + report.mainPath + "\n";
  out += "  statistics database  " + report.statisticsPath + "\n";
  // A folder demo reports BASES.TXT and whether an entry was added to it. A server demo reports
  // the login roles instead: their names are the database names, and each password is the matching
  // kDemo constant.
  if (server.isEmpty())
    out += "  registered databases " + report.basesPath +
           (report.basesChanged ? " (entry added)\n" : " (entry already present)\n");
  else
    out += "  login roles          " + report.mainPath + " (password " + dbschema::kDemoDatabase +
           "), " + report.statisticsPath + " (password " + dbschema::kDemoStatisticsDatabase +
           ")\n";
  out += "  " + QString::number(report.positions) + " positions, " +
         QString::number(report.articles) + " articles, " + QString::number(report.equivalences) +
         " unit equivalences, " + QString::number(report.balances) + " balance rows, built in " +
         QString::number(report.milliseconds) + " ms\n";
  out += QStringLiteral("  users: ") + dbschema::kDemoAdministrator + " / " +
         dbschema::kDemoAdministratorPassword + " (administrator), " + dbschema::kDemoOperator +
         " / " + dbschema::kDemoOperatorPassword + " (operator)\n";
  // The parameter string is printed only for a folder demo.
  if (server.isEmpty())
    out += "Parameter string that starts the program logged in as the operator:\n" +
           dbschema::DemoParameterString() + "\n";
  Print(stdout, out);
  return 0;
}
