// The save of an article transfer and the delete of a document, through the window's document.

#include "transfer/grabacion.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/shell.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"
#include "transfer/frm_transferencias.h"

namespace transfer {

QString Texto(const rt::Variant& valor) {
  return gBaseDatos->SQLValue(valor, QStringLiteral("'")).ToString();
}

QString TextoStockCambiado() {
  return QStringLiteral(
      "El stock de la posicion de origen cambio desde que se consulto. No se grabo la "
      "transferencia: vuelva a consultar el articulo y su posicion de origen.");
}

QString TextoBorradoSinStock() {
  return QStringLiteral(
      "No se puede eliminar la Transferencia: el stock que ingreso a una posicion de destino ya "
      "fue movido. No se elimino nada.");
}

QString CondicionLote(const QString& lote) {
  if (rt::Trim(lote).isEmpty()) return QStringLiteral(" AND ISNULL(NroLote,'')=''");
  return QStringLiteral(" AND NroLote=") + Texto(lote);
}

QString CondicionPrefijo(const QString& columna, const QString& codigo) {
  QString patron;
  patron.reserve(codigo.size() + 8);
  for (QChar c : codigo) {
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[')) {
      patron += QLatin1Char('[');
      patron += c;
      patron += QLatin1Char(']');
    } else {
      patron += c;
    }
  }
  // Every code that starts with `codigo` sorts from it up to it followed by the highest
  // character, whatever the case and accents of the rest; codes are at most 25 characters.
  const QString hasta = codigo + QString(25, QChar(0xFFFF));
  return QStringLiteral(" and ") + columna + QStringLiteral(" >= ") + Texto(codigo) +
         QStringLiteral(" and ") + columna + QStringLiteral(" < ") + Texto(hasta) +
         QStringLiteral(" and ") + columna + QStringLiteral(" like ") +
         Texto(patron + QLatin1Char('%'));
}

QString LiteralCantidad(long long diezMilesimos) {
  const bool negativo = diezMilesimos < 0;
  const unsigned long long a = negativo ? 0ULL - static_cast<unsigned long long>(diezMilesimos)
                                        : static_cast<unsigned long long>(diezMilesimos);
  QString r = QString::number(a / 10000);
  const unsigned long long resto = a % 10000;
  if (resto != 0) {
    QString dec = QString::number(resto).rightJustified(4, QLatin1Char('0'));
    while (dec.endsWith(QLatin1Char('0'))) dec.chop(1);
    r += QLatin1Char('.') + dec;
  }
  return negativo ? QLatin1Char('-') + r : r;
}

}  // namespace transfer

using transfer::Texto;

// ---- The window's save and delete ------------------------------------------------------------

void frmQUARNEL_TRANSFERENCIAS::MostrarClave(const transfer::ClaveDocumento& clave) {
  rt::Try([&] {
    Campo(QStringLiteral("SUCURSAL")).SetText(clave.Sucursal);
    Campo(QStringLiteral("NUMERO")).SetText(clave.Numero);
    Campo(QStringLiteral("LETRA")).SetText(clave.Letra);
  });
}

void frmQUARNEL_TRANSFERENCIAS::GrabarTransferencia() {
  maker::Funciones& f = maker::gFunciones();
  HayError = false;
  const std::optional<transfer::PropuestaArticulo> p = Documento.Propuesta();

  // The rows as the destinations were proposed; the key goes in last. Anything that fails here
  // abandons the whole save.
  QString fecha, articulo, unidad, lote, deposito, origen, usuario, motivo;
  long long total = 0;
  bool armado = false;
  if (EsNuevo && p && !p->Destinos.empty()) {
    try {
      fecha = Texto(rt::Variant(rt::Today()));
      articulo = Texto(f.FormatearCodigo(p->Articulo, 25));
      unidad = Texto(f.FormatearCodigo(p->Unidad, 4));
      const QString l = rt::Trim(p->Lote);
      lote = l.isEmpty() ? QStringLiteral("NULL") : Texto(l);
      deposito = Texto(f.FormatearCodigo(rt::Trim(p->Deposito), 4));
      origen = Texto(rt::Trim(p->PosicionOrigen));
      usuario = Texto(gUsuarioSesion);
      motivo = Texto(f.FormatearCodigo(Campo(QStringLiteral("idmotivostock")).Text(), 4));
      for (const auto& d : p->Destinos) {
        if (d.second.Raw() < 0) rt::Raise(rt::kErrInvalidCall);
        total += d.second.Raw();
      }
      armado = true;
    } catch (const rt::ProgramEnded&) {
      throw;
    } catch (const std::exception& e) {
      f.TratarError(rt::ToError(e));
      HayError = true;
    }
  }
  auto fila = [&](const transfer::ClaveDocumento& k, const QString& posicion, long long cantidad) {
    return QStringLiteral(
               " INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,"
               "IDUNIDADBASE,CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,USUARIO,ANULADO,"
               "IDMOTIVOSTOCK) Values(") +
           QStringList{fecha,
                       QStringLiteral("'TRP'"),
                       Texto(k.Sucursal),
                       Texto(k.Numero),
                       Texto(k.Letra),
                       articulo,
                       unidad,
                       transfer::LiteralCantidad(cantidad),
                       lote,
                       deposito,
                       posicion,
                       usuario}
               .join(QLatin1Char(',')) +
           QStringLiteral(",0 ,") + motivo + QStringLiteral(")");
  };
  // Inside the write lock: the origin lot still holds what is moved (another workstation may
  // have moved it since the grids were read). The lot grid shows it in the position's unit.
  auto verificarOrigen = [&] {
    const QString sql =
        QStringLiteral(
            "SELECT ISNULL(SUM(saldoPOSICION),0) FROM ac_saldoslayout WHERE IdDeposito=") +
        deposito + QStringLiteral(" AND IdPosicion=") + origen +
        QStringLiteral(" AND IdArticulo=") + articulo + transfer::CondicionLote(rt::Trim(p->Lote)) +
        QStringLiteral(" AND idunidadposicion=") + unidad;
    auto rs = gBaseDatos->gCnn->Execute(sql);
    const rt::Variant v = rs->EOF_() ? rt::Variant() : rs->Fields(0).Value();
    const long long hay = v.IsNull() ? 0 : std::llround(v.ToDouble() * 10000.0);
    if (hay < total) throw RechazoTransaccion{transfer::TextoStockCambiado()};
  };
  auto filas = [&](const transfer::ClaveDocumento& k) {
    verificarOrigen();
    QStringList s{QString()};
    s.last() = fila(k, origen, -total);
    s.append(QString());
    for (const auto& d : p->Destinos) {
      s.last() = fila(k, Texto(rt::Trim(d.first)), d.second.Raw());
      s.append(QString());
    }
    return s;
  };

  if (armado) {
    // Under the document's number, or a new one taken inside the transaction; the header then
    // shows the key written.
    const std::optional<transfer::ClaveDocumento> escrita = Documento.Grabar(filas);
    HayError = !escrita;
    if (escrita) MostrarClave(*escrita);
  }
  // A save lost with its session wrote nothing: the grids and the proposal stay, so that the
  // operator can save the same transfer again once the connection is back.
  const bool perdida = HayError && armado && Documento.GrabacionPerdida();
  if (SSTab1->CurrentTab() == 0 && !perdida) LimpiarGrillas();
}

void frmQUARNEL_TRANSFERENCIAS::BorrarTransferencia() {
  HayError = false;
  if (!EsBorrado) return;
  // The document shown from the database, not whatever the boxes hold now.
  if (!Documento.Clave()) return;
  long borradas = 0;
  const bool ok = Documento.Borrar(borradas);
  HayError = !ok;
  if (ok && borradas == 0)
    ui::MsgBox(TextoNadaBorrado(), ui::Mb::OKOnly | ui::Mb::Exclamation,
               QStringLiteral("Aviso al operador..."));
}
