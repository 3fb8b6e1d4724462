// The session reset the fixtures run before and after every test: whatever a test left in the
// session, each piece is back as a fresh process has it, so the tests of a program can share
// one process in any order.

#include <gtest/gtest.h>

#include <memory>

#include "app/frmacceso.h"
#include "app/inicio.h"
#include "layout/ast.h"
#include "layout/propuesta.h"
#include "layout/stock.h"
#include "platform/maker/dialogoarchivo.h"
#include "transfer/sesion_ventana.h"

namespace {

// Adds nothing to SesionVentana: each test calls its Reiniciar directly, between setting the
// pieces and checking them.
class Reinicio : public SesionVentana {};

TEST_F(Reinicio, SessionValuesAndSettingsAreFreshAgain) {
  // Every global gets a value unlike the one a fresh process has, so a piece that Reiniciar leaves
  // alone shows up as a failed expectation below.
  gUsuarioSesion = "ana";
  gClaveSesion = "secreta";
  gSSConfidencialidad = true;
  gTablaConfiguracion = "ta_configuracion";
  gUnidadNegocio = "   7";
  gUnidadMedidaKG = "KG";
  gCFondo = 0xFFFF00;
  gMaxDto = rt::Currency::FromDouble(12.5);
  gTopDefault = "50";
  gCaja = "3";
  gFlatToolbars = 0;
  gEstilo = 2;
  gIdAcceso = 12;
  gListaCampos.push_back({"IdArticulo", "'A1'"});
  gSentencias << "DELETE FROM X";
  gCadenaODBC = "DSN=EMP; UID=EMP; PWD=EMP";
  gTimeOutComando = 120;
  TablaAliasProgramas().push_back({"VENTAS2", AliasPrograma::Alias, "VENTAS"});
  gLargoCodigoPosicion = 6;
  gTituloNivelLayout1 = "CALLE";
  gFinNivelFamilia2 = 4;
  gConsulta->gConnString = "PROVIDER=SQLOLEDB;Server=SRV;Database=EMP;";
  gConsulta->gUsarMascarasConsultas = true;
  // A runtime error is left pending; after the reset its number must be back to 0.
  rt::Err().Set(rt::Error(3704));

  Reiniciar();

  EXPECT_EQ(gUsuarioSesion, "");
  EXPECT_EQ(gClaveSesion, "");
  EXPECT_FALSE(gSSConfidencialidad);
  EXPECT_EQ(gTablaConfiguracion, "");
  EXPECT_EQ(gUnidadNegocio, "");
  EXPECT_EQ(gUnidadMedidaKG, "");
  EXPECT_EQ(gCFondo, 0);
  EXPECT_EQ(gMaxDto, rt::Currency());
  EXPECT_EQ(gTopDefault, "");
  EXPECT_EQ(gCaja, "");
  // This one's fresh value is 1, not zero, which is why the test sets it to 0 beforehand.
  EXPECT_EQ(gFlatToolbars, 1);
  EXPECT_EQ(gEstilo, 0);
  EXPECT_EQ(gIdAcceso, 0);
  EXPECT_TRUE(gListaCampos.empty());
  EXPECT_TRUE(gSentencias.isEmpty());
  EXPECT_EQ(gCadenaODBC, "");
  EXPECT_EQ(gTimeOutComando, 0);
  EXPECT_TRUE(TablaAliasProgramas().empty());
  EXPECT_EQ(gLargoCodigoPosicion, 0);
  EXPECT_EQ(gTituloNivelLayout1, "");
  EXPECT_EQ(gFinNivelFamilia2, 0);
  EXPECT_EQ(gConsulta->gConnString, "");
  EXPECT_FALSE(gConsulta->gUsarMascarasConsultas);
  EXPECT_EQ(rt::Err().Number, 0);
}

TEST_F(Reinicio, InstalledPiecesAndOpenObjectsAreGone) {
  // A wait view that draws nothing, so the installed factory can hand one out without a screen.
  struct VistaMuda : maker::VistaEspera {
    void Mostrar(const maker::EstadoEspera&) override {}
    void Actualizar(const maker::EstadoEspera&) override {}
    void Cerrar() override {}
  };
  // Each counter counts calls to one installed piece; after the reset none may rise, which shows
  // the pieces were uninstalled and not just left idle.
  int vistas = 0, dialogos = 0, presentados = 0, propuestas = 0, avances = 0;
  FrmAcceso acceso;
  InstalarFrmAcceso(&acceso);
  InstalarFabricaDialogoArchivo([&] {
    ++dialogos;
    return std::shared_ptr<DialogoArchivoAbrir>();
  });
  InstalarConsultaEnInicio();
  InstalarFabricaPropuestaPosiciones([&] {
    ++propuestas;
    return std::unique_ptr<IPositionProposal>();
  });
  maker::InstalarFabricaVistaEspera([&] {
    ++vistas;
    return std::make_unique<VistaMuda>();
  });
  maker::InstalarPresentadorDialogoArchivo([&](const maker::DialogoArchivo&) {
    ++presentados;
    return QString("/tmp/elegido.mdb");
  });
  ado::SetBatchProgress([&](size_t, size_t) { ++avances; });
  // Opening the wait window calls the view factory once; vistas must still be 1 at the end, so the
  // Mostrar after the reset cannot use this factory.
  maker::gVentanaEspera().Mostrar("Grabando");
  ASSERT_EQ(vistas, 1);
  ASSERT_NO_THROW(AbrirSesion());
  // A weak pointer lets the test see whether the reset released the session object, without
  // keeping it alive itself.
  const std::weak_ptr<DB_Dll> sesion = gBaseDatos.Get();
  frmQUARNEL_TRANSFERENCIAS ventanaSuelta;
  // Building the window registers it as the global one; the reset must clear that pointer even
  // though the window still lives on the stack.
  ASSERT_EQ(gfrmQUARNEL_TRANSFERENCIAS, &ventanaSuelta);
  long filas = 0;
  // Two statements split by '\r' run as a batch that calls the progress callback, so avances > 0
  // proves the callback is in place before the reset.
  QString lote = "UPDATE TA_USUARIOS SET Nombre = Nombre\rUPDATE TA_USUARIOS SET Nombre = Nombre";
  ASSERT_TRUE(gBaseDatos->EjecutaConsultaSQL(lote, &filas));
  ASSERT_GT(avances, 0);
  avances = 0;
  // One open failure is left armed; the AbrirSesion after the reset succeeding shows that
  // Reiniciar cleared it.
  ado::faults::FailOpens(1);

  Reiniciar();

  // The session connection was let go and closed; the next use makes an unopened one.
  EXPECT_TRUE(sesion.expired());
  EXPECT_FALSE(gBaseDatos->gOpenFlag);
  EXPECT_EQ(gfrmQUARNEL_TRANSFERENCIAS, nullptr);
  EXPECT_EQ(frmAcceso(), nullptr);
  EXPECT_EQ(InstalarConsultaInicio(nullptr), nullptr);
  EXPECT_EQ(NuevoDialogoArchivo(), nullptr);
  // The position-proposal factory falls back to a default that still builds an object, unlike the
  // file dialog factory.
  EXPECT_NE(NuevaPropuestaPosiciones(), nullptr);
  EXPECT_FALSE(maker::gVentanaEspera().Abierta());
  maker::gVentanaEspera().Mostrar("Otra vez");
  maker::DialogoArchivo archivo;
  // With the test's presenter gone, the dialog ends cancelled instead of returning the path that
  // presenter gave.
  archivo.ShowOpen();
  EXPECT_TRUE(archivo.Cancelado);
  // No open fault is left: the session opens again; a batch reports its progress to nobody.
  ASSERT_NO_THROW(AbrirSesion());
  lote = "UPDATE TA_USUARIOS SET Nombre = Nombre\rUPDATE TA_USUARIOS SET Nombre = Nombre";
  EXPECT_TRUE(gBaseDatos->EjecutaConsultaSQL(lote, &filas));
  EXPECT_EQ(dialogos + presentados + propuestas + avances, 0);
  EXPECT_EQ(vistas, 1);
}

}  // namespace
