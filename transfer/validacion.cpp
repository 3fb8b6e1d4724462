// The field validation of the main window: one rule per DataField, which checks the box and
// completes the window (codes padded, descriptions, modes, grids); the quantity rule proposes
// the destinations.

#include <memory>

#include "app/shell.h"
#include "layout/propuesta.h"
#include "layout/regimen.h"
#include "layout/stock.h"
#include "platform/maker/globales.h"
#include "platform/runtime/format.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"
#include "transfer/frm_transferencias.h"
#include "transfer/grabacion.h"

namespace {

using transfer::kSinDescripcion;
using transfer::Texto;

// Null and Empty count as false, so a flag column left unset reads the same as a false one.
bool Verdadero(const rt::Variant& v) {
  return !v.IsNull() && !v.IsEmpty() && v.ToBool();
}

// A quantity of the window at 4 decimals; text that is no number counts as 0.
rt::Currency Cantidad(const QString& s) {
  maker::Funciones& f = maker::gFunciones();
  // The raw zero makes a caption like "-" or an empty label read as nothing available.
  if (!f.EsNumerico(s)) return rt::Currency::FromRaw(0);
  return f.ValorMoneda(s);
}

}  // namespace

// The rule for the box is chosen by its trimmed DataField, and a field with no branch passes
// untouched. The rule runs once under RunSteps with the operator regime "CAMPO_VALIDA". Errors are
// gathered and shown in a single dialog afterwards, and HayError carries the outcome to
// DatosValidos and ValidarEncabezado.
void frmQUARNEL_TRANSFERENCIAS::CampoValida(ui::TextBox& Texto_, bool /*xNumero*/) {
  maker::Funciones& f = maker::gFunciones();
  HayError = false;
  QString pendiente;
  // Recording rather than showing lets each branch end with "return falla(...)" and keeps the
  // dialog until RunSteps has finished.
  auto falla = [&](const QString& mensaje) {
    HayError = true;
    pendiente = mensaje;
  };
  auto es = [](const QString& a, const char* b) { return rt::TextEquals(a, QLatin1String(b)); };
  // existe and descripcion share this recordset, so descripcion only reads the row that the last
  // successful existe found.
  auto rsExiste = std::make_shared<ado::Recordset>();
  auto existe = [&](const char* tabla, const QString& valor, const char* columna) {
    return gBaseDatos->ExisteEnTabla(QString::fromLatin1(tabla), valor,
                                     QString::fromLatin1(columna), rsExiste.get(), rt::Variant(8),
                                     QString(), true);
  };
  auto descripcion = [&](const char* campo) {
    return rt::Trim(f.CampoATexto(rsExiste->Fields(QString::fromLatin1(campo)).Value()));
  };
  // The row of the position in the warehouse of the header; null when there is none.
  auto posicion = [&](const QString& valor) {
    auto rs = std::make_shared<ado::Recordset>();
    // The warehouse comes from the header box IDDEPOSITO, trimmed and formatted to width 4 by
    // FormatearCodigo, so the lookup uses the code as stored.
    const QString w = f.FormatearCodigo(rt::Trim(Campo(QStringLiteral("IDDEPOSITO")).Text()), 4);
    QString sql = QStringLiteral("SELECT * FROM MA_POSICIONES WHERE IDDEPOSITO=") + Texto(w) +
                  QStringLiteral(" AND IDPOSICION=") + Texto(valor);
    gBaseDatos->AbrirRecordset(sql, *rs, nullptr, 0, 1, -1, true);
    // Abandoned at the read's error dialog: that error, with its own words, ends the rule.
    if (rs->State() != ado::adStateOpen) {
      if (rt::Err().Number) rt::Err().Raise();
      rt::Raise(rt::kErrObjectClosed);
    }
    // On an open recordset BOF means no row, and a missing position returns null rather than
    // failing.
    return rs->BOF() ? nullptr : rs;
  };

  const QString value = rt::Trim(Texto_.Text());
  const QString field = rt::Trim(Texto_.DataField());

  auto regla = [&] {
    // State is cleared at the start of each run, so a message from an earlier pass is never shown
    // again.
    HayError = false;
    pendiente.clear();
    if (es(field, "SUCURSAL") || es(field, "NUMERO")) {
      const bool sucursal = es(field, "SUCURSAL");
      if (value.isEmpty() || !f.EsNumerico(value)) {
        return falla(sucursal ? QStringLiteral("El campo sucursal debe ser un dato numerico")
                              : QStringLiteral("El campo numero debe ser un dato numerico"));
      }
      // The number is zero-padded, e.g. sucursal "12" becomes "0012" and numero "5" becomes
      // "00000005". That is why ValidarEncabezado checks these two before LETRA looks the document
      // up.
      Texto_.SetText(
          rt::Format(value, sucursal ? QStringLiteral("0000") : QStringLiteral("00000000")));
    } else if (es(field, "LETRA")) {
      // Until a stored document turns up under the key, the window treats it as new.
      EsNuevo = true;
      EsBorrado = false;
      const transfer::ClaveDocumento clave = transfer::ClaveDeCajas(
          Campo(QStringLiteral("SUCURSAL")).Text(), Campo(QStringLiteral("NUMERO")).Text(),
          Campo(QStringLiteral("LETRA")).Text());
      QString sql = QStringLiteral("Select * from v_mv_stock_quarnel where sucursal=") +
                    Texto(clave.Sucursal) + QStringLiteral(" and numero=") + Texto(clave.Numero) +
                    QStringLiteral(" and letra=") + Texto(clave.Letra) +
                    QStringLiteral(" and tc='TRP'");
      gBaseDatos->AbrirRecordset(sql, *RsDocumento, gBaseDatos->gCnn.Get(), 2, 3, -1, true);
      // A lookup that failed to open counts the same as one that found nothing.
      const bool hay = RsDocumento->State() == ado::adStateOpen && !RsDocumento->BOF();
      // While EnProceso is set, a found document still takes the else branch, but because hay is
      // true the shown document is not dropped.
      if (hay && !EnProceso) {
        EsNuevo = false;
        EsBorrado = false;
        // The document shown is the one the later commands act on, and the header shows its key
        // as its rows store it, whatever was typed ("1" for "0001", "x" for "X"): the detail,
        // the report and the delete all read that one key.
        auto guardado = [&](const char* campo) {
          return f.CampoATexto(RsDocumento->Fields(QString::fromLatin1(campo)).Value());
        };
        const transfer::ClaveDocumento mostrada{guardado("SUCURSAL"), guardado("NUMERO"),
                                                guardado("LETRA")};
        Documento.Mostrar(mostrada);
        MostrarClave(mostrada);
        // A stored document on show is the one the toolbar may delete.
        barkon1_->SetBotonC(true);
        SSTab1->SetTabEnabled(0, false);
        SSTab1->SetTabEnabled(1, false);
        SSTab1->SetTabEnabled(2, true);
        // CargarTransferencia is called directly only when tab 2 is already current; otherwise the
        // tab is just switched.
        if (SSTab1->CurrentTab() == 2) {
          CargarTransferencia();
        } else {
          SSTab1->SetCurrentTab(2);
        }
      } else {
        // No stored document under the key typed: one that was shown gives way to a new one,
        // whose first save takes a number of its own.
        if (!hay) Documento.DejarGuardado();
        barkon1_->SetBotonC(false);
        SSTab1->SetTabEnabled(0, true);
        SSTab1->SetTabEnabled(1, true);
        SSTab1->SetTabEnabled(2, false);
        // Tab 1 is kept if the operator is already on it; any other tab goes back to 0.
        if (SSTab1->CurrentTab() != 1) SSTab1->SetCurrentTab(0);
      }
    } else if (es(field, "IdMotivoStock")) {
      if (value.isEmpty()) return falla(QStringLiteral("Debe Informar el Motivo de Stock"));
      if (existe("V_TA_MotivoStock", value, "IdMotivoStock")) {
        lblDescMotivo->SetCaption(descripcion("Descripcion"));
      } else {
        lblDescMotivo->SetCaption(kSinDescripcion);
        return falla(QStringLiteral("El motivo de Stock Informado es Inexistente"));
      }
    } else if (es(field, "IdDeposito")) {
      if (value.isEmpty()) return falla(QStringLiteral("Debe Informar el Deposito"));
      if (existe("V_TA_Deposito", value, "IdDeposito")) {
        if (!EnProceso) {
          LblDescDeposito->SetCaption(descripcion("Descripcion"));
          // A new warehouse makes the positions already entered meaningless, so they are cleared,
          // but not while EnProceso is set.
          LimpiarPosiciones(true);
        }
      } else {
        LblDescDeposito->SetCaption(kSinDescripcion);
        return falla(QStringLiteral("El Deposito Informado es Inexistente"));
      }
    } else if (es(field, "IdArticulo")) {
      if (value.isEmpty()) return falla(QStringLiteral("Debe Informar el Articulo"));
      if (existe("V_MA_ARTICULOS", value, "IdARTICULO")) {
        lblDescArticulo->SetCaption(descripcion("Descripcion") + QStringLiteral(" ") +
                                    descripcion("Presentacion"));
        // The lot frame shows when any of UsaLote, UsaTalle or Perecedero is set on the article
        // row that existe found.
        const bool lotes = Verdadero(rsExiste->Fields(QStringLiteral("UsaLote")).Value()) ||
                           Verdadero(rsExiste->Fields(QStringLiteral("UsaTalle")).Value()) ||
                           Verdadero(rsExiste->Fields(QStringLiteral("Perecedero")).Value());
        // The grids are cleared before the origin positions of the new article are loaded.
        LimpiarGrillas();
        CargarPosicionesOrigen();
        GridPosicionOrigen->SetFocus();
        frmLoteOrigen->SetVisible(lotes);
      } else {
        lblDescArticulo->SetCaption(kSinDescripcion);
        return falla(QStringLiteral("El Articulo Informado es Inexistente"));
      }
    } else if (es(field, "idposicionOrigen")) {
      if (value.isEmpty()) return falla(QStringLiteral("Debe especificar La posicion de origen!"));
      if (rt::TextEquals(value, Campo(QStringLiteral("IdposicionDestino")).Text())) {
        LimpiarPosiciones(false);
        Texto_.SetText(QString());
        return falla(QStringLiteral("La posicion de origen debe ser distinta a la de destino!"));
      }
      // Only a position that exists and is disabled is refused; a code with no row in
      // MA_POSICIONES passes.
      if (auto rs = posicion(value);
          rs && !Verdadero(rs->Fields(QStringLiteral("HABILITADO")).Value())) {
        LimpiarPosiciones(false);
        Texto_.SetText(QString());
        return falla(QStringLiteral(
            "La posicion de origen no puede recibir movimientos, esta Inhabilitada!"));
      }
      // The articles stored at the origin are loaded only outside EnProceso.
      if (!EnProceso) CargarArticulosPosicion();
    } else if (es(field, "idposicionDestino")) {
      if (value.isEmpty()) {
        LimpiarPosiciones(false);
        return falla(QStringLiteral("Debe especificar La posicion Destino!"));
      }
      if (rt::TextEquals(value, Campo(QStringLiteral("IdposicionOrigen")).Text())) {
        LimpiarPosiciones(false);
        Texto_.SetText(QString());
        return falla(QStringLiteral("La posicion de origen debe ser distinta a la de destino!"));
      }
      // As with the origin, an unknown destination passes. A found one must be enabled and must
      // not be a Titulo position.
      if (auto rs = posicion(value)) {
        if (!Verdadero(rs->Fields(QStringLiteral("HABILITADO")).Value())) {
          LimpiarPosiciones(false);
          Texto_.SetText(QString());
          return falla(QStringLiteral(
              "La posicion de destino no puede recibir movimientos, esta Inhabilitada!"));
        }
        if (Verdadero(rs->Fields(QStringLiteral("Titulo")).Value())) {
          LimpiarPosiciones(false);
          Texto_.SetText(QString());
          return falla(
              QStringLiteral("La posicion de destino no puede recibir movimientos, es titulo!"));
        }
      }
    } else if (es(field, "Cantidad")) {
      // An empty quantity is accepted without a message.
      if (value.isEmpty()) return;
      // A group separator is refused, not read as thousands ("8.0" pasted under a
      // comma-decimal workstation is not 80).
      if (!EsCantidadNumerica(value)) {
        Texto_.SetText(QString());
        return falla(QStringLiteral("Debe Ingresar un Valor Numerico"));
      }
      // Quantities compare at 4 decimals.
      const rt::Currency pedida = f.ValorMoneda(value);
      // Raw is compared at 4 decimals, so zero and negatives are refused here.
      if (pedida.Raw() <= 0) {
        Texto_.SetText(QString());
        return falla(QStringLiteral("Debe Ingresar un Valor Positivo distinto a cero"));
      }
      const QString disponible = lblcantidad->Caption();
      // Example: with lblcantidad at "10" and a request of "12", the message reads "...mayor a 10"
      // and the box is refilled with "10". A caption that is no number counts as 0, so then any
      // positive request fails.
      if (Cantidad(disponible).Raw() < pedida.Raw()) {
        Texto_.SetText(QString());
        falla(QStringLiteral("El Valor Ingresado no puede ser mayor a ") + disponible);
        Texto_.SetText(disponible);
        return;
      }
      // The destination dialog opens only after every quantity check has passed.
      ProponerDestinos(pedida);
    }
  };
  rt::RunSteps({regla}, RegimenOperador(QStringLiteral("CAMPO_VALIDA")));
  // The dialog appears only once RunSteps has returned, and only for an error that left a message.
  if (HayError && !pendiente.isEmpty()) {
    ui::MsgBox(pendiente, ui::Mb::OKOnly | ui::Mb::Critical,
               QStringLiteral("Aviso al operador..."));
    pendiente.clear();
  }
}

void frmQUARNEL_TRANSFERENCIAS::ProponerDestinos(rt::Currency pedida) {
  maker::Funciones& f = maker::gFunciones();
  ui::FlexGrid& o = *GridPosicionOrigen;
  ui::FlexGrid& l = *GridLoteOrigen;
  // What the destinations are proposed for: the save writes exactly this.
  transfer::PropuestaArticulo p;
  p.Articulo = Campo(QStringLiteral("idarticulo")).Text();
  p.Deposito = Campo(QStringLiteral("iddeposito")).Text();
  p.FilaOrigen = o.Row();
  p.PosicionOrigen = o.TextMatrix(o.Row(), 0);
  p.FilaLote = l.Row();
  p.Lote = l.TextMatrix(l.Row(), 0);
  p.Unidad = l.TextMatrix(l.Row(), 1);

  std::unique_ptr<IPositionProposal> d = NuevaPropuestaPosiciones();
  d->eIdDeposito = rt::Trim(p.Deposito);
  d->eDepositoDescripcion = rt::Trim(LblDescDeposito->Caption());
  d->eCantidadPedida = pedida.ToDouble();
  d->eIdArticulo = rt::Trim(p.Articulo);
  d->eDescripcion = rt::Trim(lblDescArticulo->Caption());
  d->eUnidadArticulo = p.Unidad;
  d->ePermiteModificarCantidadesParaAbajo = true;
  d->ePermiteModificarCantidadesParaArriba = false;
  d->eProposicionAutomatica = false;
  d->CantidadesEnELFORMULARIO = QString();
  d->PosicionesEnELFORMULARIO = QString();
  // The origin goes to the dialog wrapped in bars, e.g. "|P12|".
  d->PosicionesASACAR = QStringLiteral("|") + p.PosicionOrigen + QStringLiteral("|");
  d->exec();
  // The results are read before unload, while the dialog still holds them.
  const QString posiciones = rt::Trim(d->Posiciones);
  const QString cantidades = rt::Trim(d->Cantidades);
  d->unload();
  // An empty position list means the operator cancelled, so the grid and the current proposal stay
  // as they were.
  if (posiciones.isEmpty()) return;  // cancelled: the window stays as it was

  const QStringList ps = LeerListaBarras(posiciones);
  const QStringList cs = LeerListaBarras(cantidades);
  if (ps.isEmpty()) return;
  // The lists travel in parallel; anything else is no proposal to save.
  if (cs.size() != ps.size()) rt::Raise(rt::kErrInvalidCall);
  rt::Currency total = rt::Currency::FromRaw(0);
  for (qsizetype i = 0; i < ps.size(); ++i) {
    const rt::Currency c = f.ValorMoneda(cs.at(i));  // raises for text that is no number
    // Each quantity must be non-negative and the running total may never pass the request.
    // Example: with pedida 10, quantities 6 and 5 raise at the second, since 11 > 10.
    if (c.Raw() < 0 || total.Raw() + c.Raw() > pedida.Raw()) rt::Raise(rt::kErrInvalidCall);
    total = rt::Currency::FromRaw(total.Raw() + c.Raw());
    p.Destinos.emplace_back(ps.at(i), c);
  }

  // The old proposal is dropped and the grid rebuilt before any new row is written, so rows from
  // an earlier proposal cannot mix in.
  DescartarPropuesta();
  ArmarGrillaPosicionDestino();
  ui::FlexGrid& g = *GridPosicionDestino;
  for (qsizetype i = 0; i < ps.size(); ++i) {
    // Each destination fills the last row and then appends another. The loop therefore ends with a
    // blank row, which is removed only when more than two rows remain.
    const int fila = g.Rows() - 1;
    g.SetTextMatrix(fila, 0, ps.at(i));
    g.SetTextMatrix(fila, 1, p.Unidad);
    g.SetTextMatrix(fila, 2, cs.at(i));
    g.SetRows(g.Rows() + 1);
  }
  if (g.Rows() > 2) g.SetRows(g.Rows() - 1);
  // The proposal is handed over only after every quantity was checked and the grid filled, so a
  // raise above leaves the document unchanged.
  Documento.Proponer(std::move(p));

  // The tip shows the accepted total, which may be below the quantity asked for.
  QString tip = QStringLiteral("Transferir ") + rt::FormatGeneral(total.ToDouble()) +
                QStringLiteral(" Articulo: ") + Campo(QStringLiteral("idarticulo")).Text();
  // The lot is read back from the stored proposal, since p was moved into Documento.
  if (l.Visible()) tip += QStringLiteral(" Nrolote: ") + Propuesta()->Lote;
  cmdAceptarART->SetToolTipText(tip);
  cmdAceptarART->SetFocus();
}

bool frmQUARNEL_TRANSFERENCIAS::DatosValidos(bool xNumero) {
  HayError = false;
  // The boxes are checked in index order and the loop stops at the first error, so only one
  // message is shown.
  for (int i = TxtFields.LBound(); i <= TxtFields.UBound(); ++i) {
    CampoValida(TxtFields(i), xNumero);
    if (HayError) break;
  }
  return !HayError;
}

bool frmQUARNEL_TRANSFERENCIAS::ValidarEncabezado() {
  HayError = false;
  // Sucursal and numero come before letra, so the key is padded before letra runs its lookup.
  for (const char* df : {"sucursal", "numero", "letra", "fecha", "idmotivostock", "iddeposito"}) {
    CampoValida(Campo(QString::fromLatin1(df)), true);
    if (HayError) break;
  }
  return !HayError;
}
