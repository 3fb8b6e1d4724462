/*
 * Answers questions about the running process: environment variables, the host name, the effective
 * user's login name and the command-line text. CommandLine returns only what SetCommandLine
 * stored, so it is empty until that is called.
 */
#include "platform/runtime/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <QByteArray>
#include <QSysInfo>
#include <vector>

extern char** environ;

namespace rt {

namespace {

QString& CommandLineText() {
  static QString text;
  return text;
}

}  // namespace

QString Environ(const QString& name) {
  if (name.isEmpty() || name.contains(u'=')) return {};
  if (qEnvironmentVariableIsSet(name.toLocal8Bit().constData()))
    return qEnvironmentVariable(name.toLocal8Bit().constData());
  // The raw environment is scanned so that a name differing only in case still matches; the first
  // matching entry in environ order wins.
  for (char** entry = environ; entry && *entry; ++entry) {
    const QByteArray line(*entry);
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) continue;
    if (QString::fromLocal8Bit(line.left(eq)).compare(name, Qt::CaseInsensitive) == 0)
      return QString::fromLocal8Bit(line.mid(eq + 1));
  }
  return {};
}

QString ComputerName() {
  return QSysInfo::machineHostName();
}

QString UserName() {
  // getpwuid_r puts the entry's strings in this buffer; if the call fails or finds no name, USER
  // and then LOGNAME are used.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name && *found->pw_name)
    return QString::fromLocal8Bit(found->pw_name);
  QString name = qEnvironmentVariable("USER");
  if (name.isEmpty()) name = qEnvironmentVariable("LOGNAME");
  return name;
}

QString CommandLine() {
  return CommandLineText();
}

void SetCommandLine(int argc, const char* const* argv) {
  QStringList args;
  // Index 0, the program's name, is skipped; a null argv or a null entry stops the loop early.
  for (int i = 1; i < argc && argv && argv[i]; ++i) args << QString::fromLocal8Bit(argv[i]);
  CommandLineText() = args.join(u' ');
}

}  // namespace rt
