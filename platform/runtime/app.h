#pragma once
// The App object: the program folder, the executable's name, the title and the help file.

#include <QString>

namespace rt {

class App {
 public:
  // The program folder, with no trailing separator, created (owner-only) when missing:
  // $QUARNEL_HOME, else $XDG_DATA_HOME/quarnel, else ~/.local/share/quarnel.
  // Every file the program writes goes here (the install folder is read-only).
  static QString Path();
  // Pins the program folder (tests); an empty path goes back to the environment.
  static void SetPath(const QString& path);

  // The executable's name without extension.
  static QString EXEName();

  // The default title of message boxes; some forms change it.
  static QString Title();
  static void SetTitle(const QString& title);

  static QString HelpFile();
  static void SetHelpFile(const QString& path);
};

}  // namespace rt
