/*
 * Checks how the runtime finds its program folder, pinned path, name, title and help file, and how
 * it reads environment variables, the command line, and the computer and user names. EnvGuard
 * changes variables for one scope and puts every old value back when it is destroyed, so each case
 * and each test starts from the environment it found.
 */
#include "platform/runtime/app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <optional>

#include "platform/runtime/environment.h"
#include "support/testutil.h"

using namespace rt;
using testutil::TempHome;

namespace {

// Sets or unsets environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  // Restores newest first, so a name saved twice ends with its first saved value: Set("A","1")
  // then Set("A","2") records the original and then "1", and the original is put back last.
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        qputenv(it->first.constData(), *it->second);
      else
        qunsetenv(it->first.constData());
    }
  }
  void Set(const QByteArray& name, const QByteArray& value) {
    Save(name);
    qputenv(name.constData(), value);
  }
  void Unset(const QByteArray& name) {
    Save(name);
    qunsetenv(name.constData());
  }

 private:
  void Save(const QByteArray& name) {
    // An empty optional means the variable was unset, which is not the same as set to an empty
    // value; the destructor unsets those.
    std::optional<QByteArray> old;
    if (qEnvironmentVariableIsSet(name.constData())) old = qgetenv(name.constData());
    saved_.emplace_back(name, old);
  }
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

}  // namespace

TEST(App, ProgramFolderFromTheEnvironment) {
  TempHome home;
  const QString base = home.path();
  struct Case {
    const char* name;
    QByteArray quarnelHome;  // empty: unset
    QByteArray xdgDataHome;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"QUARNEL_HOME wins, trailing separator dropped", (base + "/prog/").toUtf8(),
       (base + "/xdg").toUtf8(), base + "/prog"},
      {"XDG_DATA_HOME next", "", (base + "/xdg//").toUtf8(), base + "/xdg/quarnel"},
      {"home folder last", "", "", base + "/home/.local/share/quarnel"},
      {"a relative XDG_DATA_HOME is ignored", "", "rel/xdg", base + "/home/.local/share/quarnel"},
  };
  for (const Case& c : cases) {
    EnvGuard env;
    env.Set("HOME", (base + "/home").toUtf8());
    // An empty field in the table means unset rather than set to an empty string.
    if (c.quarnelHome.isEmpty())
      env.Unset("QUARNEL_HOME");
    else
      env.Set("QUARNEL_HOME", c.quarnelHome);
    if (c.xdgDataHome.isEmpty())
      env.Unset("XDG_DATA_HOME");
    else
      env.Set("XDG_DATA_HOME", c.xdgDataHome);

    // Each case expects the folder both resolved and created: "/prog/" becomes base+"/prog", and
    // "/xdg//" gets "/quarnel" appended.
    EXPECT_EQ(App::Path(), c.expected) << c.name;
    EXPECT_TRUE(QFileInfo(c.expected).isDir()) << c.name << ": created when missing";
  }
}

TEST(App, PinnedPathNameTitleAndHelpFile) {
  TempHome home;
  EnvGuard env;
  env.Set("QUARNEL_HOME", (home.path() + "/env").toUtf8());
  // A pinned path wins over QUARNEL_HOME, losing its trailing separator; an empty one falls back
  // to the environment.
  App::SetPath(home.path() + "/pinned/");
  EXPECT_EQ(App::Path(), home.path() + "/pinned");
  App::SetPath({});
  EXPECT_EQ(App::Path(), home.path() + "/env");

  EXPECT_EQ(App::EXEName(), "transferencias");
  EXPECT_EQ(App::Title(), "Transferencia entre Posiciones");
  App::SetTitle("Otro");
  EXPECT_EQ(App::Title(), "Otro");
  // Puts the title back so later tests see the default.
  App::SetTitle("Transferencia entre Posiciones");

  EXPECT_EQ(App::HelpFile(), "");
  App::SetHelpFile("/x/htmlhelp/ayuda.chm");
  EXPECT_EQ(App::HelpFile(), "/x/htmlhelp/ayuda.chm");
  App::SetHelpFile({});
}

TEST(Environment, VariablesByNameInAnyCase) {
  EnvGuard env;
  env.Set("TF_PROBE_TEMP", "/var/tmp/x");
  env.Set("Tf_Mixed", "mixed");
  env.Set("tf_mixed", "lower");
  env.Unset("TF_NOT_SET");

  EXPECT_EQ(Environ("TF_PROBE_TEMP"), "/var/tmp/x");
  EXPECT_EQ(Environ("tf_probe_temp"), "/var/tmp/x");
  // When both casings are set, the exact name is read first.
  EXPECT_EQ(Environ("tf_mixed"), "lower");  // the exact name first
  EXPECT_EQ(Environ("Tf_Mixed"), "mixed");
  EXPECT_EQ(Environ("TF_NOT_SET"), "");
  EXPECT_EQ(Environ(""), "");
}

TEST(Environment, CommandLineJoinsTheArguments) {
  const char* argv[] = {
      "/usr/bin/transferencias", "@server=srv;", "@UsuarioLogeado", "=", "ana", "Año"};
  // argv[0] is left out and the rest are joined with single spaces, so a count of 1 gives an empty
  // string.
  SetCommandLine(6, argv);
  EXPECT_EQ(CommandLine(), u"@server=srv; @UsuarioLogeado = ana Año"_qs);
  SetCommandLine(1, argv);
  EXPECT_EQ(CommandLine(), "");
}

TEST(Environment, ComputerAndUser) {
  EXPECT_FALSE(ComputerName().isEmpty());
  EXPECT_FALSE(UserName().isEmpty());
}
