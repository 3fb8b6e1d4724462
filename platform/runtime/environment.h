#pragma once
// The environment the program runs in: variables, the computer, the user, the command line.

#include <QString>
#include <QStringList>

namespace rt {

// Environ(name): the value of an environment variable, "" when unset. The name is looked up
// as given, then ignoring case ("temp" finds TEMP).
QString Environ(const QString& name);

// The computer's host name.
QString ComputerName();

// The login name of the user running the program.
QString UserName();

// Command$: the arguments after the program's name, joined with single blanks.
QString CommandLine();
void SetCommandLine(int argc, const char* const* argv);

}  // namespace rt
