/*
 * Puts back, as a fresh process has it, the state the shell and the layers below it keep, so that
 * the next start-up or test begins clean: the shell's globals first, then what the start-up was
 * handed, the Err object and help file, and last the maker library's shared objects and the data
 * layer.
 */
#include "app/shell.h"

#include "app/inicio.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/err.h"

void ReiniciarSesion() {
  // configuracion.h
  gTablaConfiguracion.clear();
  gMostrarStockenConsultas = false;
  gTituloClientes.clear();
  gTituloProveedores.clear();
  gRutaDocTareas.clear();
  gExigeClaveConsultaLikeArticulos = false;
  gUsaConsultaLike = false;
  gCantidadDecimales.clear();
  gUsaMultilesMonedas = false;
  gUsaFacturaProforma = false;
  gUsaCCosto = false;
  gUsaStkStockUdKg = false;
  gUnidadNegocio.clear();
  gClasePUsa.clear();
  gUnidadMedidaM3.clear();
  gUnidadMedidaBL.clear();
  gUnidadMedidaKG.clear();
  gPeriodo = 0;
  gRazonSocialPorUneg = false;
  gValidaCodigoBarra = false;
  gCFondo = 0;
  gCLetra = 0;
  gModuloOrdenDeTrabajo = false;
  gVModificaCPrecio = false;
  gCModificaCPrecio = false;
  gMaderera = false;
  gMadTiras.clear();
  gMadP2.clear();
  gMadML.clear();
  gMadM2.clear();
  gMadHojas.clear();
  gMadMLP2.clear();
  gMadM2P2.clear();
  gMadMLM2.clear();
  gCuentaCtroDist.clear();
  gMaxDto = {};
  gMaxDtoProforma = {};
  gPideClaveStockNeg = false;
  gPideClaveMarkUpBase = false;
  gPideClaveLimiteCredito = false;
  gSSBloqueoActivo = false;
  gUtilizarFechaDia = false;
  gAsignacionAutomaticaDeLoteING = false;
  gAsignacionAutomaticaDeLoteINGOP = false;
  gCondIvaEmpresa = 0;
  gTopDefault.clear();

  // parametros.h
  gParametroAdicional.clear();
  gMenu.clear();
  gCaja.clear();
  gClaveMaquina.clear();
  // Unlike the other flags this returns to 1, its fresh-process value, not to zero.
  gFlatToolbars = 1;

  // servicios.h
  gEstilo = 0;
  gCondicionIva.clear();

  // registro.h
  gIdAcceso = 0;
  gProcesoLote.clear();
  TablaAliasProgramas().clear();

  // transacciones.h
  gListaCampos.clear();
  gSentencias.clear();

  // inicio.h
  gCadenaODBC.clear();
  gTimeOutComando = 0;
  // No lookup controller from an earlier start-up stays installed.
  InstalarConsultaInicio(nullptr);
  FijarNombrePrograma({});

  rt::Err().Clear();
  rt::App::SetHelpFile({});

  // Closes the status window with the other shared objects.
  maker::LiberarGlobales();
  maker::QuitarInstalados();
  ReiniciarDatos();
}
