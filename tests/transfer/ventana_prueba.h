#pragma once
// The main window's own state, as the tests, the stress program and the benchmarks check and
// set it. Without GoogleTest, so that the programs that are no tests can use it too.

#include <QString>

#include "transfer/frm_transferencias.h"

struct VentanaPrueba {
  static bool& EsNuevo(frmQUARNEL_TRANSFERENCIAS& v) { return v.EsNuevo; }
  static bool& EsBorrado(frmQUARNEL_TRANSFERENCIAS& v) { return v.EsBorrado; }
  static bool HayError(const frmQUARNEL_TRANSFERENCIAS& v) { return v.HayError; }
  static transfer::Documento& Documento(frmQUARNEL_TRANSFERENCIAS& v) { return v.Documento; }
  static bool EnProceso(const frmQUARNEL_TRANSFERENCIAS& v) { return v.EnProceso; }
  static const ui::TextBox* CampoActivo(const frmQUARNEL_TRANSFERENCIAS& v) {
    return v.CampoActivo;
  }
  static const QString& TablaActiva(const frmQUARNEL_TRANSFERENCIAS& v) { return v.TablaActiva; }
  static AutoNew<ado::Recordset>& RsDocumento(frmQUARNEL_TRANSFERENCIAS& v) {
    return v.RsDocumento;
  }
  static const QString& NombreReporte(const frmQUARNEL_TRANSFERENCIAS& v) {
    return v.NombreReporte;
  }
};
