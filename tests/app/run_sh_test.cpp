// ./run.sh builds only the program and the demo builder before it starts them, and creates the
// file demo only when it starts on the files. Run on a copy of the script and of
// scripts/build.sh, with cmake, the install step and the two programs standing in as stubs
// that write down how they were called.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "testutil.h"  // readable texts in test failures

namespace {

class RunSh : public testing::Test {
 protected:
  QTemporaryDir dir;
  QString Ruta(const QString& r) const { return dir.path() + QLatin1Char('/') + r; }

  void Escribir(const QString& ruta, const QByteArray& texto) {
    QFile f(Ruta(ruta));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
    f.write(texto);
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
  }

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* d : {"scripts", "build", "bin", "home"}) QDir(dir.path()).mkpath(d);
    const QString fuente = QStringLiteral(TF_SOURCE_DIR);
    ASSERT_TRUE(QFile::copy(fuente + "/run.sh", Ruta("run.sh")));
    ASSERT_TRUE(QFile::copy(fuente + "/scripts/build.sh", Ruta("scripts/build.sh")));
    Escribir("scripts/deps.sh", "true\n");
    Escribir("build/build.ninja", "");  // configured already
    const QByteArray anotar =
        "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"" + Ruta("llamadas").toUtf8() + "\"\n";
    for (const char* p : {"bin/cmake", "build/transferencias", "build/transferencias-demo"})
      Escribir(p, anotar);
  }

  // The calls the stubs heard, one line each.
  QStringList Correr(const QStringList& argumentos) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", Ruta("bin") + ":" + env.value("PATH"));
    env.insert("QUARNEL_HOME", Ruta("home"));
    // The copy builds in its own build/, whatever folder the test run was given
    // (BUILD_DIR=build-asan ./test.sh).
    env.remove("BUILD_DIR");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start("bash", QStringList{Ruta("run.sh")} + argumentos);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile f(Ruta("llamadas"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList r = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    for (QString& l : r) l.replace(dir.path(), "DIR");
    return r;
  }
};

TEST_F(RunSh, BuildsTheProgramAndTheDemoBuilderOnlyThenStartsThem) {
  const QStringList llamadas = Correr({});
  ASSERT_EQ(llamadas.size(), 3) << llamadas.join(" / ").toStdString();
  EXPECT_TRUE(llamadas[0].startsWith("cmake --build build -j "));
  EXPECT_TRUE(llamadas[0].endsWith(" --target transferencias transferencias-demo")) << llamadas[0];
  EXPECT_EQ(llamadas[1], "transferencias-demo --home DIR/home");
  EXPECT_EQ(llamadas[2],
            "transferencias @Server=local; @DbName=QUARNEL_DEMO; @Usuario=operador; "
            "@UsuarioLogeado=operador; @Password=demo;");
}

// Another server holds its demo already: nothing is made in the program folder.
TEST_F(RunSh, OnAServerMakesNoFileDemo) {
  const QStringList llamadas = Correr({"--server", "dbhost:6000"});
  ASSERT_EQ(llamadas.size(), 2) << llamadas.join(" / ").toStdString();
  EXPECT_TRUE(llamadas[0].endsWith(" --target transferencias transferencias-demo")) << llamadas[0];
  EXPECT_EQ(llamadas[1],
            "transferencias @Server=dbhost,6000; @DbName=QUARNEL_DEMO; @Usuario=operador; "
            "@UsuarioLogeado=operador; @Password=demo;");
  EXPECT_FALSE(QDir(Ruta("home/datos")).exists());
}

}  // namespace
