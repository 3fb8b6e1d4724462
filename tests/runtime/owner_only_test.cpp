// What the program writes is the owner's only: the runtime's file writers create files 0600, the
// program folder and the folders made for it are 0700, and an existing tree is tightened.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "support/testutil.h"

using testutil::TempHome;

namespace {

// The permission bits of a file or folder (-1 when missing).
int Mode(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool SetMode(const QString& path, mode_t mode) {
  return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The usual desktop umask for one test, so that "created 0644" would show.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

}  // namespace

TEST(OwnerOnly, WritersCreateFilesAndFoldersForTheOwnerOnly) {
  Umask umask(022);
  TempHome home;
  {
    rt::OutputFile o(home.file("BASES.TXT"), rt::OutputFile::kOutput);
    o.Print("x");
    o.Close();
  }
  rt::AppendLine(home.file("KVERR.LOG"), "linea");
  {
    rt::RandomFile r(home.file("consultas.kvt"), 4);
    r.Put(1, "abcd");
    r.Close();
  }
  for (const char* name : {"BASES.TXT", "KVERR.LOG", "consultas.kvt"})
    EXPECT_EQ(Mode(home.file(name)), 0600) << name;

  // An existing file keeps its mode: tightening is the start-up's.
  ASSERT_TRUE(SetMode(home.file("KVERR.LOG"), 0640));
  rt::AppendLine(home.file("KVERR.LOG"), "otra");
  EXPECT_EQ(Mode(home.file("KVERR.LOG")), 0640);

  // The program folder, made with its missing parents.
  rt::App::SetPath(home.file("share/quarnel"));
  EXPECT_EQ(rt::App::Path(), home.file("share/quarnel"));
  rt::App::SetPath({});
  EXPECT_EQ(Mode(home.file("share")), 0700);
  EXPECT_EQ(Mode(home.file("share/quarnel")), 0700);
}

TEST(OwnerOnly, TighteningTakesAwayGroupAndOthersAndFollowsNoLink) {
  TempHome home;
  TempHome outside;
  struct Case {
    const char* path;
    bool folder;
    mode_t before;
    int after;
  };
  const Case cases[] = {
      {"datos", true, 0755, 0700},
      {"datos/SRV", true, 0775, 0700},
      {"datos/SRV/EMP.db", false, 0644, 0600},
      {"datos/SRV/EMP.db-journal", false, 0666, 0600},
      {"datos/ODBC.exe", false, 0755, 0700},
      {"datos/solo-lectura", false, 0444, 0400},
  };
  for (const Case& c : cases) {
    if (c.folder)
      ASSERT_TRUE(QDir().mkpath(home.file(c.path)));
    else
      testutil::writeBytes(home.file(c.path), "x");
  }
  testutil::writeBytes(outside.file("ajeno.txt"), "x");
  ASSERT_TRUE(QDir().mkpath(outside.file("carpeta")));
  testutil::writeBytes(outside.file("carpeta/dentro.txt"), "x");
  ASSERT_TRUE(QFile::link(outside.file("ajeno.txt"), home.file("datos/enlace.txt")));
  ASSERT_TRUE(QFile::link(outside.file("carpeta"), home.file("datos/SRV/enlace")));
  // Set innermost first, so that the folders can still be entered.
  for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
    ASSERT_TRUE(SetMode(home.file(it->path), it->before)) << it->path;
  for (const QString& p : {outside.file("ajeno.txt"), outside.file("carpeta/dentro.txt")})
    ASSERT_TRUE(SetMode(p, 0644));
  ASSERT_TRUE(SetMode(outside.file("carpeta"), 0755));

  rt::MakeOwnerOnlyTree(home.file("datos"));
  for (const Case& c : cases) EXPECT_EQ(Mode(home.file(c.path)), c.after) << c.path;
  EXPECT_EQ(Mode(outside.file("ajeno.txt")), 0644);
  EXPECT_EQ(Mode(outside.file("carpeta")), 0755);
  EXPECT_EQ(Mode(outside.file("carpeta/dentro.txt")), 0644);

  // Folders made for the program: every missing level.
  ASSERT_TRUE(rt::MakeOwnerOnlyFolder(home.file("reportes/a/b")));
  for (const char* f : {"reportes", "reportes/a", "reportes/a/b"})
    EXPECT_EQ(Mode(home.file(f)), 0700) << f;
  EXPECT_FALSE(rt::MakeOwnerOnly(home.file("no-existe")));
  EXPECT_FALSE(rt::MakeOwnerOnlyFolder(home.file("datos/SRV/EMP.db/x")));
}
