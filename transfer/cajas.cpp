// The entry boxes of the main window: colours on focus, keys, the lookups of a right click, and
// the wiring of the boxes, grids and buttons of the article tab.

#include "app/shell.h"
#include "lookup/consulta.h"
#include "platform/maker/globales.h"
#include "platform/runtime/strings.h"
#include "transfer/frm_transferencias.h"
#include "transfer/grabacion.h"

namespace {

constexpr ui::Color kCyan = 0xFFFF00;
constexpr ui::Color kBlanco = 0xFFFFFF;

// The boxes whose right click opens a lookup (CmdConsultar), by the table in their Tag.
bool TieneConsulta(const QString& tag) {
  for (const char* tabla : {"V_MA_ARTICULOS", "v_ta_deposito", "ma_posiciones", "V_TA_MotivoStock"})
    if (rt::TextEquals(tag, QLatin1String(tabla))) return true;
  return false;
}

}  // namespace

void frmQUARNEL_TRANSFERENCIAS::TxtFields_GotFocus(int Index) {
  ui::TextBox& t = TxtFields(Index);
  CampoActivo = &t;
  t.SetBackColor(kCyan);
  t.SetSelStart(0);
  t.SetSelLength(static_cast<int>(t.Text().size()));
}

void frmQUARNEL_TRANSFERENCIAS::TxtFields_LostFocus(int Index) {
  TxtFields(Index).SetBackColor(kBlanco);
}

void frmQUARNEL_TRANSFERENCIAS::TxtFields_KeyDown(int Index, int& KeyCode, int /*Shift*/) {
  maker::Controles& c = maker::gControles();
  // Esc leaves a box as it is: it never validates it nor raises a message.
  if (KeyCode == ui::Key::Escape || !c.EsTeclaAceptar(KeyCode)) return;
  ui::TextBox& t = TxtFields(Index);
  CampoValida(t, true);
  if (!HayError) c.SiguienteControl(KeyCode, t);
}

void frmQUARNEL_TRANSFERENCIAS::TxtFields_KeyPress(int Index, int& KeyAscii) {
  maker::gControles().FiltrarTecla(TxtFields(Index), KeyAscii);
  if (KeyAscii == 13) KeyAscii = 0;  // Enter never reaches the box as a character
}

void frmQUARNEL_TRANSFERENCIAS::TxtFields_MouseDown(int Index, int Button, int /*Shift*/,
                                                    double /*X*/, double /*Y*/) {
  CampoActivo = &TxtFields(Index);
  if (Button == 2) CmdConsultar();
}

void frmQUARNEL_TRANSFERENCIAS::CmdConsultar() {
  if (!CampoActivo) return;
  ui::TextBox& caja = *CampoActivo;
  const QString tag = caja.Tag();
  if (tag.isEmpty()) return;
  auto es = [&](const char* t) { return rt::TextEquals(tag, QLatin1String(t)); };

  QString sql;
  QString devuelto;
  bool articulo = false;
  if (es("V_MA_ARTICULOS")) {
    devuelto = QStringLiteral("IdArticulo");
    sql = QStringLiteral("V_MA_ARTICULOS");
    articulo = true;
  } else if (es("v_ta_deposito")) {
    devuelto = QStringLiteral("iddeposito");
    sql = QStringLiteral(
              "Select v_ta_deposito.descripcion,  v_ta_deposito.iddeposito from v_ta_deposito "
              "inner join ") +
          QStringLiteral(
              "ta_usuarios on v_ta_deposito.unidadnegocio =ta_usuarios.unegocio where "
              "ta_usuarios.nombre=") +
          transfer::Texto(gUsuarioSesion) + QStringLiteral(" order by descripcion");
  } else if (es("ma_posiciones")) {
    devuelto = QStringLiteral("idposicion");
    const QString w = maker::gFunciones().FormatearCodigo(
        rt::Trim(Campo(QStringLiteral("Iddeposito")).Text()), 4);
    sql = QStringLiteral(
              "Select descripcion,  idposicion, idunidad, capacidad from ma_posiciones "
              "where iddeposito=") +
          transfer::Texto(w) + QStringLiteral(" order by idposicion");
  } else if (es("V_TA_MotivoStock")) {
    devuelto = QStringLiteral("IDMOTIVOSTOCK");
    sql = QStringLiteral(
        "SELECT IDMOTIVOSTOCK,DESCRIPCION FROM V_TA_MotivoStock ORDER BY DESCRIPCION");
  } else {
    // The date box has no lookup: nothing to choose from.
    return;
  }

  Lib_ClsCons3& consulta = *gConsulta;
  consulta.CampoDevuelto = devuelto;
  rt::CollectionPtr campos = articulo ? consulta.CmpsDevueltos : rt::CollectionPtr();
  QString clave, campoBusqueda, where, sentenciaOpcional, valoresDefault;
  bool arbol = false;
  consulta.ConsultaSearch(sql, campos, clave, campoBusqueda, where, sentenciaOpcional, arbol,
                          valoresDefault);
  const QString resultado = rt::Trim(consulta.ValorDevuelto.ToString());
  // The article lookup always writes (a cancel empties the box); the others only a choice.
  if (articulo || !resultado.isEmpty()) caja.SetText(resultado);
  if (rt::TextEquals(caja.Name(), QStringLiteral("txtfields"))) {
    int enter = 13;
    TxtFields_KeyDown(caja.Index(), enter, 0);
  }
}

void frmQUARNEL_TRANSFERENCIAS::ConectarCajasYArticulo() {
  for (ui::TextBox* t : TxtFields.Elements()) {
    const int i = t->Index();
    t->OnGotFocus = [this, i] { TxtFields_GotFocus(i); };
    t->OnLostFocus = [this, i] { TxtFields_LostFocus(i); };
    t->OnKeyDown = [this, i](int& k, int s) { TxtFields_KeyDown(i, k, s); };
    t->OnKeyPress = [this, i](int& k) { TxtFields_KeyPress(i, k); };
    t->OnMouseDown = [this, i](int b, int s, double x, double y) {
      TxtFields_MouseDown(i, b, s, x, y);
    };
    // The right click of a box with a lookup is the lookup's: no edit menu follows it.
    t->SetDefaultContextMenu(!TieneConsulta(t->Tag()));
    t->SetBackColor(kBlanco);
  }
  // What the destinations were proposed for may not change under them.
  for (const char* caja : {"IdArticulo", "IdDeposito", "Cantidad"})
    Campo(QLatin1String(caja)).OnChange = [this] { DescartarPropuesta(true); };
  GridPosicionOrigen->OnRowColChange = [this] {
    const int fila = GridPosicionOrigen->Row();
    const bool cambio = Propuesta() && fila != Propuesta()->FilaOrigen;
    // The lots shown belong to the origin row they were read for: another row empties them, and
    // the quantity with them, until its own lots are asked for.
    if (filaLotes_ > 0 && fila != filaLotes_) ArmarGrillaLoteOrigen();
    if (cambio) {
      DescartarPropuesta(true);
      propuestaCambiada_ = true;
    }
  };
  GridLoteOrigen->OnRowColChange = [this] {
    if (Propuesta() && GridLoteOrigen->Row() != Propuesta()->FilaLote) DescartarPropuesta(true);
  };

  CMDVerLotes->OnClick = [this] { CMDVerLotes_Click(); };
  CmdAsignarDestino->OnClick = [this] { CmdAsignarDestino_Click(); };
  cmdAceptarART->OnClick = [this] { cmdAceptarART_Click(); };
  auto verLotes = [this] {
    CMDVerLotes->SetFocus();
    CMDVerLotes_Click();
  };
  auto asignar = [this] {
    CmdAsignarDestino->SetFocus();
    CmdAsignarDestino_Click();
  };
  GridPosicionOrigen->OnDblClick = verLotes;
  GridPosicionOrigen->OnKeyPress = [verLotes](int& k) {
    if (k == 13) verLotes();
  };
  GridLoteOrigen->OnDblClick = asignar;
  GridLoteOrigen->OnKeyPress = [asignar](int& k) {
    if (k == 13) asignar();
  };
  GridPosicionDestino->OnKeyPress = [this](int& k) {
    if (k == 13) cmdAceptarART->SetFocus();
  };
}
