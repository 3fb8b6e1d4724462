// The toolbar commands of the main window and the report of the transfer document; the event
// wiring of the trees, the tabs, the whole-position button and the toolbar.

#include "app/inicio.h"
#include "app/shell.h"
#include "data/db_dll.h"
#include "layout/regimen.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"
#include "transfer/frm_transferencias.h"
#include "transfer/reporte_asignacion.h"
#include "transfer/restablecer.h"

namespace {

using transfer::Restablecer;

// A text inside a quoted formula value: a doubled quote stands for one.
QString EnFormula(const QString& s) {
  QString r = s;
  return r.replace(QLatin1Char('\''), QStringLiteral("''"));
}

}  // namespace

void frmQUARNEL_TRANSFERENCIAS::ConectarArbolesYComandos() {
  barkon1_->OnClick = [this](QString& word) { Barkon1_Click(word); };
  OnKeyDown = [this](int& k, int s) { Form_KeyDown(k, s); };
  SSTab1->OnTabClick = [this](int previo) { SSTab1_Click(previo); };
  TreeOrigen->OnNodeClick = [this](ui::Node& n) { TreeOrigen_NodeClick(n); };
  TreeDestino->OnNodeClick = [this](ui::Node& n) { TreeDestino_NodeClick(n); };
  // Node labels are never edited.
  TreeOrigen->OnBeforeLabelEdit = [](int& Cancel) { Cancel = 1; };
  TreeDestino->OnBeforeLabelEdit = [](int& Cancel) { Cancel = 1; };
  cmdAceptarTree->OnClick = [this] { cmdAceptarTree_Click(); };
}

void frmQUARNEL_TRANSFERENCIAS::Form_KeyDown(int& KeyCode, int Shift) {
  barkon1_->ProcesarTecla(KeyCode);
}

void frmQUARNEL_TRANSFERENCIAS::Barkon1_Click(QString& word) {
  // An invalid call (a box that cannot take the focus) is passed over in silence; any other
  // error goes to the operator.
  const rt::ErrorHandler regimen = RegimenPasaError5(QStringLiteral("Barkon1_click"));
  const QString comando = word.toUpper();
  auto es = [&](const char* w) { return rt::TextEquals(comando, QString::fromLatin1(w)); };

  if (es("NUEVO")) {
    rt::RunSteps({[&] { Inicializa(); },
                  [&] {
                    EsNuevo = true;
                    EsBorrado = false;
                  },
                  [&] { RestablecerValoresIniciales(); }},
                 regimen);
  } else if (es("BORRAR")) {
    if (EsNuevo) return;  // no stored document to delete
    const int respuesta =
        ui::MsgBox(QStringLiteral("Esta seguro que desea eliminar la Transferencia?"),
                   ui::Mb::YesNo | ui::Mb::Question | ui::Mb::DefaultButton2, rt::App::Title());
    if (respuesta != ui::Mb::Yes) return;
    Restablecer fin(EnProceso);
    rt::RunSteps({[&] {
                    EsBorrado = true;
                    EnProceso = true;
                  },
                  [&] { BorrarTransferencia(); }, [&] { Inicializa(); },
                  [&] { RestablecerValoresIniciales(); }, [&] { EnProceso = false; }},
                 regimen);
  } else if (es("GRABAR")) {
    // Saving is done by the buttons of the tabs; the command only goes to the entry.
    rt::RunSteps({[&] { TxtFields(0).SetFocus(); }}, regimen);
  } else if (es("CONSULTAR")) {
    rt::RunSteps({[&] { CmdConsultar(); }}, regimen);
  } else if (es("REPORTE")) {
    QString nombreEmpresa, direccion, localidad, titulo, seleccion;
    std::vector<QString> arreglo2(2);
    auto config = [](const char* clave) {
      QString aux;
      return LeerConfiguracion(QString::fromLatin1(clave), aux, QStringLiteral("DATOS"));
    };
    // The key of the document the window numbered or showed; the boxes only when it has none.
    const std::optional<transfer::ClaveDocumento> clave = Documento.Clave();
    auto caja = [&](const char* campo) {
      const QString c = QString::fromLatin1(campo);
      if (clave) {
        if (rt::TextEquals(c, QStringLiteral("sucursal"))) return clave->Sucursal;
        if (rt::TextEquals(c, QStringLiteral("numero"))) return clave->Numero;
        if (rt::TextEquals(c, QStringLiteral("letra"))) return clave->Letra;
      }
      return Campo(c).Text();
    };
    rt::RunSteps(
        {
            [&] { NombreReporte = QStringLiteral("RP_AsignacionUbicacion"); },
            [&] {
              nombreEmpresa =
                  QStringLiteral("NombreEmpresa = '") + config("NOMBRE") + QStringLiteral("'");
            },
            [&] {
              direccion = QStringLiteral("Direccion = '") + config("CALLE") + QStringLiteral(" ") +
                          config("NUMERO") + QStringLiteral(" ") + config("PISO") +
                          QStringLiteral("'");
            },
            [&] {
              localidad =
                  QStringLiteral("Localidad = '") + config("LOCALIDAD") + QStringLiteral("'");
            },
            [&] {
              titulo = QStringLiteral("TITULO = 'Transferencia entre posiciones ") +
                       caja("sucursal") + caja("numero") + caja("letra") + QStringLiteral("'");
            },
            [&] { arreglo2[0] = QString(); },
            [&] {
              // The document the header names, in the form its rows store the key: a branch or
              // number typed without its zeros names the same document.
              const transfer::ClaveDocumento k =
                  clave ? *clave
                        : transfer::ClaveDeCajas(caja("sucursal"), caja("numero"), caja("letra"));
              seleccion = QStringLiteral("{V_MV_Stock_QUARNEL.TC} ='TRP'") +
                          QStringLiteral(" and {V_MV_Stock_QUARNEL.sucursal} ='") +
                          EnFormula(k.Sucursal) + QStringLiteral("'") +
                          QStringLiteral(" and {V_MV_Stock_QUARNEL.numero} ='") +
                          EnFormula(k.Numero) + QStringLiteral("'") +
                          QStringLiteral(" and {V_MV_Stock_QUARNEL.letra} ='") +
                          EnFormula(k.Letra) + QStringLiteral("'") +
                          QStringLiteral(" and  not isnull({V_MV_Stock_QUARNEL.idposicion}) ");
            },
            [&] { maker::gReporte().Formulas(std::vector<QString>(6), 5); },
            [&] {
              transfer::DefinirReporteAsignacion(maker::gReporte());
              maker::gReporte().Sesion(gBaseDatos->gCnn.Get());
              maker::gReporte().Imprimir(NombreReporte, arreglo2, seleccion, gCadenaODBC,
                                         nombreEmpresa, direccion, localidad, titulo, rt::Variant(),
                                         QString(), QString(), QString());
            },
        },
        regimen);
  } else if (es("CERRAR")) {
    int cancel = 0;
    Form_Unload(cancel);
  } else if (es("CANCELAR")) {
    const int respuesta =
        ui::MsgBox(QStringLiteral("¿Realmente desea abandonar la carga de datos?"),
                   ui::Mb::YesNo | ui::Mb::Question | ui::Mb::DefaultButton2,
                   QStringLiteral("Aviso al Operador"));
    if (respuesta != ui::Mb::Yes) return;
    rt::RunSteps({[&] { Inicializa(); }, [&] { RestablecerValoresIniciales(); },
                  [&] { AbrirRecordset(TablaActiva); }, [&] { TxtFields(0).SetFocus(); },
                  [&] { barkon1_->SetBotonC(false); }},
                 regimen);
  }
}
