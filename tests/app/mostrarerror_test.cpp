// The operator error dialog of the shell and its KVERR.LOG line in the temporary folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "app/errores.h"
#include "platform/runtime/app.h"
#include "platform/runtime/clock.h"
#include "platform/ui/scripted_host.h"
#include "support/host_prueba.h"
#include "support/testutil.h"

namespace {

// Sets or unsets environment variables for the life of the object.
class Variables {
 public:
  // Records the value the variable had before the first change, then sets it; the destructor puts
  // that value back.
  void Set(const char* name, const QString& value) {
    Save(name);
    qputenv(name, value.toUtf8());
  }
  // Unset also saves first, so a variable the test removes comes back when the object is
  // destroyed.
  void Unset(const char* name) {
    Save(name);
    qunsetenv(name);
  }
  // A null saved value marks a variable that was unset before the test, so it is unset again
  // rather than set to empty.
  ~Variables() {
    for (const auto& [name, value] : saved_) {
      if (value.isNull())
        qunsetenv(name.constData());
      else
        qputenv(name.constData(), value);
    }
  }

 private:
  // Only the first save of a name is kept, so after Set and then Unset of one name the destructor
  // restores the value from before the test, not the one in between.
  void Save(const char* name) {
    for (const auto& s : saved_)
      if (s.first == name) return;
    saved_.push_back({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
  }
  std::vector<std::pair<QByteArray, QByteArray>> saved_;
};

class MostrarError : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program folder is where the log lands when the temporary folder is not used.
    rt::App::SetPath(programa.path());
    QDir().mkpath(tmp.path());
    // Every spelling of TEMP and TMP is cleared so the runner's own environment cannot choose
    // where the log goes.
    for (const char* n : {"temp", "TEMP", "Temp", "tmp", "TMP", "Tmp"}) env.Unset(n);
  }
  void TearDown() override {
    // The scripted host must have used every call it was given; a leftover means a dialog was not
    // shown, or was shown differently.
    EXPECT_TRUE(host.Unexpected().empty());
    rt::App::SetPath({});
  }
  static rt::ErrObject Error(long n, const QString& d, const QString& source) {
    return {n, d, source};
  }

  testutil::TempHome programa;
  testutil::TempHome tmp;
  Variables env;
  tf_test::HostPrueba host;
  ui::ScopedHost scoped{host};
  // With the clock pinned here, the log line's stamp reads 05-13-2025 09:05:07, month first.
  rt::ScopedClock clock{QDateTime(QDate(2025, 5, 13), QTime(9, 5, 7), Qt::UTC)};
};

TEST_F(MostrarError, ShowsTheErrorAndLogsTheLineInTheTemporaryFolder) {
  env.Set("TEMP", "x");
  // TMP is padded with spaces and the log still lands in that folder, so the path is trimmed
  // before use.
  env.Set("TMP", "  " + tmp.path() + "  ");
  host.QueueAnswer(5);
  // With no buttons given the dialog uses style 18, and the host's queued answer 5 is returned
  // unchanged.
  EXPECT_EQ(MostrarErrorOperador(Error(13, " Type mismatch ", "transferencias"), std::nullopt,
                                 QStringLiteral("DatosBase")),
            5);
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  // The spaces around the description are dropped in the prompt.
  EXPECT_EQ(host.MsgBoxes()[0].prompt, "Ha ocurrido el Siguiente Error (13) Type mismatch");
  EXPECT_EQ(host.MsgBoxes()[0].style, 18);
  // The title is the source, " - ", the routine, then the fixed notice.
  EXPECT_EQ(host.MsgBoxes()[0].title, "transferencias - DatosBase Aviso al operador!!! - 2 ");
  // The answer is logged as a word after the message, and the entry ends in CR LF.
  EXPECT_EQ(testutil::readBytes(tmp.file("KVERR.LOG")),
            QByteArray("05-13-2025 09:05:07 Rutina: - DatosBase Mensaje Ha ocurrido el Siguiente "
                       "Error (13) Type mismatch Respondi\xF3 : Ignorar\r\n"));
  EXPECT_FALSE(QFile::exists(programa.file("KVERR.LOG")));
}

TEST_F(MostrarError, WithoutTempOrTmpTheLogGoesToTheFallbackFolder) {
  struct Caso {
    bool temp;
    bool tmpSet;
    bool enTmp;
  };
  // Of the three combinations shown, the log goes to TMP only when TEMP and TMP are both set;
  // either one alone falls back to the program folder.
  for (const Caso c :
       {Caso{true, false, false}, Caso{false, true, false}, Caso{true, true, true}}) {
    if (c.temp)
      env.Set("TEMP", "x");
    else
      env.Unset("TEMP");
    if (c.tmpSet)
      env.Set("TMP", tmp.path());
    else
      env.Unset("TMP");
    // Both logs are removed each round so that whether a file exists reflects only this call.
    QFile::remove(tmp.file("KVERR.LOG"));
    QFile::remove(programa.file("KVERR.LOG"));
    host.QueueAnswer(1);
    EXPECT_EQ(MostrarErrorOperador(Error(5, "x", "s"), 16), 1);
    EXPECT_EQ(QFile::exists(tmp.file("KVERR.LOG")), c.enTmp) << c.temp << c.tmpSet;
    EXPECT_EQ(QFile::exists(programa.file("KVERR.LOG")), !c.enTmp) << c.temp << c.tmpSet;
  }
  // Buttons 16: OK only, logged with no answer word; no routine: title straight after source.
  EXPECT_EQ(host.MsgBoxes().back().style, 16);
  EXPECT_EQ(host.MsgBoxes().back().title, "s Aviso al operador!!! - 2 ");
  EXPECT_TRUE(testutil::readBytes(tmp.file("KVERR.LOG"))
                  .endsWith(QByteArray("Rutina:  Mensaje Ha ocurrido el Siguiente Error (5) x "
                                       "Respondi\xF3 : \r\n")));
}

TEST_F(MostrarError, ErrorZeroShowsNothingAndLeavesAnEmptyLog) {
  // Error number 0 returns 0 without any host call, yet it still creates an empty log in the
  // program folder.
  EXPECT_EQ(MostrarErrorOperador(Error(0, "x", "s"), std::nullopt, QStringLiteral("R")), 0);
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_TRUE(QFile::exists(programa.file("KVERR.LOG")));
  EXPECT_TRUE(testutil::readBytes(programa.file("KVERR.LOG")).isEmpty());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(programa.file("KVERR.LOG")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the log is the owner's only";
}

TEST_F(MostrarError, AnUnusableFolderCostsOnlyTheLine) {
  env.Set("TEMP", "x");
  env.Set("TMP", tmp.file("missing/folder"));
  host.QueueAnswer(4);
  // The missing folder costs only the log line; the dialog still runs and its answer is returned.
  EXPECT_EQ(MostrarErrorOperador(Error(5, "x", "s")), 4);
  EXPECT_FALSE(QFile::exists(tmp.file("missing/folder/KVERR.LOG")));
}

}  // namespace
