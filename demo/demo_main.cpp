// transferencias-demo --home <folder> [--size small|large] [--force]
// Builds the demo databases, BASES.TXT and the demo users in a program folder.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "demo/demo.h"
#include "platform/runtime/app.h"

namespace {

const char* kUsage =
    "usage: transferencias-demo [--home <folder>] [--size small|large] [--force]\n"
    "  --home   program folder (default: the program's own folder)\n"
    "  --size   small (default, readable by a person) or large (for benchmarks)\n"
    "  --force  replace an existing demo\n";

void Print(FILE* out, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), out);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString home;
  dbschema::DemoOptions options;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == QLatin1String("--force")) {
      options.force = true;
    } else if ((a == QLatin1String("--home") || a == QLatin1String("--size")) &&
               i + 1 < args.size()) {
      const QString value = args[++i];
      if (a == QLatin1String("--home")) {
        home = value;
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
  if (home.isEmpty()) home = rt::App::Path();

  dbschema::DemoReport report;
  QString error;
  if (!dbschema::CreateDemo(home, options, &report, &error)) {
    Print(stderr, QStringLiteral("transferencias-demo: %1\n").arg(error));
    return 1;
  }
  const bool large = options.size == dbschema::DemoSize::Large;
  // Built by concatenation: a folder name may hold "%".
  QString out;
  out += QStringLiteral("Demo (") + (large ? "large" : "small") + ") created in " + home + "\n";
  out += "  main database        " + report.mainPath + "\n";
  out += "  statistics database  " + report.statisticsPath + "\n";
  out += "  registered databases " + report.basesPath +
         (report.basesChanged ? " (entry added)\n" : " (entry already present)\n");
  out += "  " + QString::number(report.positions) + " positions, " +
         QString::number(report.articles) + " articles, " + QString::number(report.equivalences) +
         " unit equivalences, " + QString::number(report.balances) + " balance rows, built in " +
         QString::number(report.milliseconds) + " ms\n";
  out += QStringLiteral("  users: ") + dbschema::kDemoAdministrator + " / " +
         dbschema::kDemoAdministratorPassword + " (administrator), " + dbschema::kDemoOperator +
         " / " + dbschema::kDemoOperatorPassword + " (operator)\n";
  out += "Parameter string that starts the program logged in as the operator:\n" +
         dbschema::DemoParameterString() + "\n";
  Print(stdout, out);
  return 0;
}
