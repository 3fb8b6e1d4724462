// The form and text services: skin and toolbars, date texts, sibling programs, files, search
// and split.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "platform/maker/barkon.h"
#include "platform/maker/globales.h"
#include "platform/maker/skin.h"
#include "platform/runtime/environment.h"
#include "platform/runtime/strings.h"
#include "platform/ui/form.h"
#include "sesion_prueba.h"

namespace {

// Ventana answers the ControlesVentana overrides with its own skin and its "Barkon1" toolbar. It
// also adds a second toolbar, "TBarRep1", which no override returns. The default name is that of
// an ordinary form, not "frmMDI".
struct Ventana : ui::Form, ControlesVentana {
  maker::SkinFramework skin;
  maker::Barkon& barra = Add<maker::Barkon>("Barkon1");
  maker::Barkon& reportes = Add<maker::Barkon>("TBarRep1");
  explicit Ventana(const QString& nombre = "frmQUARNEL_TRANSFERENCIAS") : ui::Form(nombre) {}
  maker::SkinFramework* SkinFramework1() override { return &skin; }
  maker::Barkon* Barkon1() override { return &barra; }
};

class Servicios : public SesionPrueba {};

// The style is read from qz417mr.ini in the program folder. The group name is the upper-cased user
// name joined to the upper-cased database name: "deposito" gives "..._DEPOSITOStyles". With no
// group, the style is 4 and the sheet is the iTunes one.
TEST_F(Servicios, TheSkinComesFromTheIniOfUserAndDatabase) {
  gBaseDatos->gDBName = QStringLiteral("deposito");
  const QString grupo = rt::UCase(rt::UserName()) + QStringLiteral("_DEPOSITOStyles");
  const QString app = home.path() + QStringLiteral("/");
  struct Caso {
    QByteArray ini;
    int estilo;
    QString hoja;
  };
  for (const Caso& c : {
           Caso{"", 4, "Styles/iTunes/Normalitunes.qss"},
           Caso{"[" + grupo.toLatin1() + "]\r\nStyles=7\r\n", 7, "Styles/Office2007.qss"},
           Caso{"[" + grupo.toLatin1() + "]\r\nStyles=2\r\n", 2, "Styles/WinXP.Luna.qss"},
       }) {
    // The ini is rewritten before each window is built, so every case reads only its own file.
    testutil::writeBytes(home.file("qz417mr.ini"), c.ini);
    Ventana v;
    AplicarSkin(v);
    EXPECT_EQ(gEstilo, c.estilo);
    EXPECT_EQ(v.skin.RutaEstilo(), app + c.hoja);
    // Every case leaves bit 1 of the skin's apply options set, whatever the style.
    EXPECT_EQ(v.skin.ApplyOptions() & 1, 1);
  }
  // A window without the controls keeps its look.
  ui::Form plana(QStringLiteral("frmOtra"));
  // This form has no ControlesVentana, so both calls must return without touching anything and
  // without raising.
  AplicarSkin(plana);
  AsignarIconoYBarras(plana);
}

// With gFlatToolbars at 1, both toolbars of an ordinary form get style 1, including "TBarRep1",
// which no override exposes. A form named "frmMDI" keeps style 0.
TEST_F(Servicios, TheToolbarsTakeTheWorkstationStyleExceptOnTheMdiFrame) {
  gFlatToolbars = 1;
  Ventana v;
  AsignarIconoYBarras(v);
  EXPECT_EQ(v.barra.StyleBar(), 1);
  EXPECT_EQ(v.reportes.StyleBar(), 1);
  Ventana mdi(QStringLiteral("frmMDI"));
  AsignarIconoYBarras(mdi);
  EXPECT_EQ(mdi.barra.StyleBar(), 0);
}

TEST_F(Servicios, DateAndTimeTexts) {
  // The texts come from the session's pinned clock, so they are fixed: two-digit day, month and
  // year, and a 24-hour time without seconds.
  EXPECT_EQ(FormatoFechaHora(), "14/03/26 15:09");
  EXPECT_EQ(FormatoFecha(), "14/03/26");
  EXPECT_EQ(FormatoHora(), "15:09");
}

TEST_F(Servicios, ASiblingProgramStartsWithTheSessionString) {
  const QString salida = home.file("argumentos.txt");
  const QString programa = home.file("hermano");
  // The script writes its arguments to a .tmp file and then renames it. Polling for the final name
  // therefore never sees a half-written text.
  testutil::writeBytes(programa, ("#!/bin/sh\nprintf '%s' \"$*\" > '" + salida + ".tmp'\nmv '" +
                                  salida + ".tmp' '" + salida + "'\n")
                                     .toUtf8());
  QFile::setPermissions(programa, QFile::permissions(programa) | QFile::ExeOwner);
  gBaseDatos->gServidor = QStringLiteral("SRV");
  gBaseDatos->gDBName = QStringLiteral("EMP");
  gUsuarioSesion = QStringLiteral("ana");
  gCaja = QStringLiteral("1");

  QString adicional = QStringLiteral("NUEVO CLIENTE");
  long id = 0;
  // "SHELL:" plus a bare name runs the program from the program folder. The extra text "NUEVO
  // CLIENTE" comes back as "CLIENTE", and the program receives ParametrosParaPrograma of that
  // returned text.
  EjecutarPrograma(QStringLiteral("SHELL:hermano"), adicional, id);
  EXPECT_EQ(adicional, "CLIENTE");
  EXPECT_GT(id, 0);
  QElapsedTimer t;
  t.start();
  while (!QFile::exists(salida) && t.elapsed() < 10000) QThread::msleep(20);
  const QString recibido = QString::fromUtf8(testutil::readBytes(salida));
  EXPECT_EQ(recibido, ParametrosParaPrograma(QStringLiteral("CLIENTE")));
  EXPECT_EQ(ValorParametro(recibido, QStringLiteral("@ParametroAdicional")), "CLIENTE");
  EXPECT_EQ(ValorParametro(recibido, QStringLiteral("@UsuarioLogeado")), "ana");
  // A successful start shows no message and asks the host nothing.
  EXPECT_TRUE(host.Calls().empty());

  // A full path after the prefix is used as it stands.
  QFile::remove(salida);
  EjecutarPrograma(QStringLiteral("SHELL:") + programa, adicional, id);
  EXPECT_GT(id, 0);

  // The one queued answer is for the "Opcion no Implementada!" box. A program that does not exist
  // leaves id at 0.
  host.QueueAnswer(1);
  EjecutarPrograma(QStringLiteral("SHELL:no_existe"), adicional, id);
  EXPECT_EQ(id, 0);
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt,
            "Opcion no Implementada!\rComuniquese con su proveedor de sistemas");
  EXPECT_EQ(host.MsgBoxes()[0].style, 16);
  EXPECT_EQ(host.MsgBoxes()[0].title, "Atención");
}

// A path wrapped in double quotes is accepted. A folder, a missing file and an empty path all give
// false.
TEST_F(Servicios, ExisteArchivoAnswersForReadableRegularFilesOnly) {
  testutil::writeBytes(home.file("Datos.txt"), "x");
  QDir(home.path()).mkdir("carpeta");
  EXPECT_TRUE(ExisteArchivo(home.file("Datos.txt")));
  EXPECT_TRUE(ExisteArchivo("\"" + home.file("Datos.txt") + "\""));
  EXPECT_FALSE(ExisteArchivo(home.file("carpeta")));
  EXPECT_FALSE(ExisteArchivo(home.file("falta.txt")));
  EXPECT_FALSE(ExisteArchivo(""));
}

TEST(TextoServicios, BuscarEnArreglo) {
  const QStringList lista{"Uno", "dos", "Ñandú", "dos"};
  // The search ignores case, including accented letters ("ñANDÚ" finds "Ñandú"). It returns the
  // zero-based index of the first match at or after the start.
  EXPECT_EQ(BuscarEnArreglo(lista, "DOS", 0), 1);
  EXPECT_EQ(BuscarEnArreglo(lista, "dos", 2), 3);  // from the last element only
  EXPECT_EQ(BuscarEnArreglo(lista, "ñANDÚ", 0), 2);
  EXPECT_EQ(BuscarEnArreglo(lista, "dos ", 0), -1);  // no trimming
  // A start past the last index finds nothing and gives -1. A negative start raises rt::Error.
  EXPECT_EQ(BuscarEnArreglo(lista, "Uno", 4), -1);
  EXPECT_THROW(BuscarEnArreglo(lista, "Uno", -1), rt::Error);
}

// SepararTexto replaces whatever the list held ("viejo") and empties the text it was given. The
// separator matches without regard to case ("X" and "x" both split). An empty separator splits the
// text into single characters.
TEST(TextoServicios, SepararTexto) {
  struct Caso {
    QString texto, separador;
    QStringList partes;
  };
  for (const Caso& c : {
           // The result always ends in an empty element. "A|B" gives A, B and "". "|P1|P2|"
           // already ends in one from its last separator and gets no second. Empty text gives one
           // empty element.
           Caso{"|P1|P2|", "|", {"", "P1", "P2", ""}},
           Caso{"A|B", "|", {"A", "B", ""}},
           Caso{"", "|", {""}},
           Caso{"uno<>dos<>", "<>", {"uno", "dos", ""}},
           Caso{"aXbxc", "x", {"a", "b", "c", ""}},
           Caso{"abc", "", {"a", "b", "c", ""}},
       }) {
    QString texto = c.texto;
    QStringList partes{"viejo"};
    SepararTexto(texto, c.separador, partes);
    EXPECT_EQ(partes, c.partes) << c.texto;
    EXPECT_TRUE(texto.isEmpty());
  }
}

}  // namespace
