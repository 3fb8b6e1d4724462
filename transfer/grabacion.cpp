// The save of an article transfer and the delete of a document, and the write transaction in
// which a new document takes its number.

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

namespace {

const QString kCR = QStringLiteral("\r");

QString Linea(long numero, const QString& descripcion) {
  return QString::number(numero) + QStringLiteral(" : ") + descripcion + QStringLiteral("\r\n");
}

}  // namespace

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
  return QStringLiteral(" AND NroLote=") +
         gBaseDatos->SQLValue(rt::Variant(lote), QStringLiteral("'")).ToString();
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

QString SiguienteNumeroTRP(const QString& sinNumero) {
  auto rs = gBaseDatos->gCnn->Execute(QStringLiteral(
      "SELECT TOP 1 CONVERT(INT,NUMERO) AS NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC='TRP' "
      "ORDER BY CONVERT(INT,NUMERO) DESC"));
  long long ultimo = 0;
  if (!rs->EOF_() && !rs->Fields(0).Value().IsNull()) ultimo = rs->Fields(0).Value().ToLong();
  if (ultimo < 0) ultimo = 0;
  if (ultimo + 1 > frmQUARNEL_TRANSFERENCIAS::kUltimoNumeroPosible) throw Rechazo{sinNumero};
  return QString::number(ultimo + 1).rightJustified(8, QLatin1Char('0'));
}

bool EnTransaccion(const std::function<QStringList()>& cuerpo, long* filas) {
  ado::Connection& cnn = *gBaseDatos->gCnn;
  QString lote;
  QString texto;
  long numero = 0;
  try {
    cnn.Errors().Clear();
    cnn.Execute(QStringLiteral("BEGIN TRANSACTION "));
    QStringList sentencias = cuerpo();
    for (const QString& s : sentencias)
      if (!rt::Trim(s).isEmpty()) lote += kCR + s;
    long afectadas = 0;
    if (!lote.isEmpty()) cnn.Execute(lote, &afectadas);
    cnn.Execute(QStringLiteral("COMMIT TRANSACTION"));
    if (filas) *filas = afectadas;
    return true;
  } catch (const Rechazo& r) {
    if (cnn.State() == ado::adStateOpen && cnn.InTransaction())
      rt::Try([&] { cnn.Execute(QStringLiteral("ROLLBACK TRANSACTION")); });
    ui::MsgBox(r.mensaje, ui::Mb::OKOnly | ui::Mb::Exclamation, r.titulo);
    return false;
  } catch (const rt::ProgramEnded&) {
    throw;
  } catch (const std::exception& e) {
    const ado::Errors& errores = cnn.Errors();
    for (long i = 0; i < errores.Count(); ++i) {
      if (i == 0) numero = errores.Item(0).NativeError;
      texto += Linea(errores.Item(i).NativeError, errores.Item(i).Description);
    }
    if (texto.isEmpty()) {
      const rt::Error err = rt::ToError(e);
      numero = err.Number();
      texto = Linea(numero, err.Description());
    }
  }
  // The whole batch goes back; the error is logged and told as every transaction does.
  if (cnn.State() == ado::adStateOpen && cnn.InTransaction())
    rt::Try([&] { cnn.Execute(QStringLiteral("ROLLBACK TRANSACTION")); });
  rt::Try([&] {
    if (cnn.State() != ado::adStateOpen) return;
    QString proceso = rt::App::EXEName();
    RegistrarError(QStringLiteral("BEGIN TRANSACTION ") + lote, proceso, numero, texto);
  });
  ui::MsgBox(texto, ui::Mb::Critical, QStringLiteral("Aviso al Operador!"));
  if (filas) *filas = 0;
  return false;
}

}  // namespace transfer

// ---- The window's save and delete ------------------------------------------------------------

const frmQUARNEL_TRANSFERENCIAS::ClaveDocumento* frmQUARNEL_TRANSFERENCIAS::ClaveVigente() const {
  // A reset (a new document) drops the key: it lives while the number is fixed or a stored
  // document is shown.
  if (!hayClaveRetenida_ || (EsNuevo && !NumeroAsignado)) return nullptr;
  return &claveRetenida_;
}

void frmQUARNEL_TRANSFERENCIAS::MostrarClave(const ClaveDocumento& clave) {
  rt::Try([&] {
    Campo(QStringLiteral("SUCURSAL")).SetText(clave.Sucursal);
    Campo(QStringLiteral("NUMERO")).SetText(clave.Numero);
    Campo(QStringLiteral("LETRA")).SetText(clave.Letra);
  });
}

void frmQUARNEL_TRANSFERENCIAS::GrabarDocumentoNuevo(
    const std::function<QStringList(const ClaveDocumento&)>& filas) {
  ClaveDocumento clave{QStringLiteral("0001"), QString(), QStringLiteral("X")};
  const bool ok = transfer::EnTransaccion([&] {
    clave.Numero = transfer::SiguienteNumeroTRP(TextoSinNumero());
    return filas(clave);
  });
  HayError = !ok;
  if (!ok) return;
  claveRetenida_ = clave;
  hayClaveRetenida_ = true;
  NumeroAsignado = true;
  MostrarClave(clave);
}

void frmQUARNEL_TRANSFERENCIAS::GrabarTransferencia() {
  maker::Funciones& f = maker::gFunciones();
  auto texto = [](const QString& s) {
    return gBaseDatos->SQLValue(rt::Variant(s), QStringLiteral("'")).ToString();
  };
  HayError = false;
  const std::optional<PropuestaArticulo> p = Propuesta;

  // The rows as the destinations were proposed; the key goes in last. Anything that fails here
  // abandons the whole save.
  QString fecha, articulo, unidad, lote, deposito, origen, usuario, motivo;
  long long total = 0;
  bool armado = false;
  if (EsNuevo && p && !p->Destinos.empty()) {
    try {
      fecha = gBaseDatos->SQLValue(rt::Variant(rt::Today()), QStringLiteral("'")).ToString();
      articulo = texto(f.FormatearCodigo(p->Articulo, 25));
      unidad = texto(f.FormatearCodigo(p->Unidad, 4));
      const QString l = rt::Trim(p->Lote);
      lote = l.isEmpty() ? QStringLiteral("NULL") : texto(l);
      deposito = texto(f.FormatearCodigo(rt::Trim(p->Deposito), 4));
      origen = texto(rt::Trim(p->PosicionOrigen));
      usuario = texto(gUsuarioSesion);
      motivo = texto(f.FormatearCodigo(Campo(QStringLiteral("idmotivostock")).Text(), 4));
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
  auto fila = [&](const ClaveDocumento& k, const QString& posicion, long long cantidad) {
    return QStringLiteral(
               " INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,"
               "IDUNIDADBASE,CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,USUARIO,ANULADO,"
               "IDMOTIVOSTOCK) Values(") +
           QStringList{fecha,
                       QStringLiteral("'TRP'"),
                       texto(k.Sucursal),
                       texto(k.Numero),
                       texto(k.Letra),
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
    if (hay < total) throw transfer::Rechazo{transfer::TextoStockCambiado()};
  };
  auto filas = [&](const ClaveDocumento& k) {
    verificarOrigen();
    QStringList s{QString()};
    s.last() = fila(k, origen, -total);
    s.append(QString());
    for (const auto& d : p->Destinos) {
      s.last() = fila(k, texto(rt::Trim(d.first)), d.second.Raw());
      s.append(QString());
    }
    return s;
  };

  if (armado) {
    if (const ClaveDocumento* k = NumeroAsignado ? ClaveVigente() : nullptr) {
      // A further article of a document that already has its number.
      const ClaveDocumento clave = *k;
      HayError = !transfer::EnTransaccion([&] { return filas(clave); });
      MostrarClave(clave);
    } else {
      // A new document: its number is taken inside the transaction that writes its rows.
      GrabarDocumentoNuevo(filas);
    }
  }
  if (SSTab1->CurrentTab() == 0) LimpiarGrillas();
}

void frmQUARNEL_TRANSFERENCIAS::BorrarTransferencia() {
  HayError = false;
  if (!EsBorrado) return;
  // The document shown from the database, not whatever the boxes hold now.
  const ClaveDocumento* k = ClaveVigente();
  if (!k) return;
  const ClaveDocumento clave = *k;
  const QString comprobante =
      gBaseDatos
          ->SQLValue(rt::Variant(clave.Sucursal + clave.Numero + clave.Letra), QStringLiteral("'"))
          .ToString();
  long borradas = 0;
  const bool ok = transfer::EnTransaccion([&] {
    ado::Connection& cnn = *gBaseDatos->gCnn;
    // The balances the document brought stock into, as they stand before the delete: taking
    // that stock back may not leave one below zero (it may have moved on since).
    const QString entradas =
        QStringLiteral(
            " FROM ac_saldoslayout b WHERE EXISTS (SELECT 1 FROM V_MV_STOCK_QUARNEL m "
            "WHERE m.TC='TRP' AND m.IDCOMPROBANTE=") +
        comprobante +
        QStringLiteral(
            " AND m.ANULADO=0 AND m.CANTIDAD>0 AND m.IDDEPOSITO=b.IdDeposito "
            "AND m.IDPOSICION=b.IdPosicion AND m.IDARTICULO=b.IdArticulo "
            "AND (m.NROLOTE=b.NroLote OR (ISNULL(m.NROLOTE,'')='' AND ISNULL(b.NroLote,'')='')))");
    struct Saldo {
      rt::Variant deposito, posicion, articulo, lote;
      double antes = 0;
    };
    std::vector<Saldo> saldos;
    auto rs = cnn.Execute(
        QStringLiteral("SELECT b.IdDeposito, b.IdPosicion, b.IdArticulo, ISNULL(b.NroLote,''), "
                       "ISNULL(b.saldoPOSICION,0)") +
        entradas);
    for (; !rs->EOF_(); rs->MoveNext())
      saldos.push_back({rs->Fields(0).Value(), rs->Fields(1).Value(), rs->Fields(2).Value(),
                        rs->Fields(3).Value(), rs->Fields(4).Value().ToDouble()});
    cnn.Execute(QStringLiteral(" delete from V_MV_STOCK_QUARNEL  WHERE TC=") +
                    QStringLiteral("'TRP'") + QStringLiteral(" AND IDCOMPROBANTE=") + comprobante,
                &borradas);
    auto sql = [](const rt::Variant& v) {
      return gBaseDatos->SQLValue(v, QStringLiteral("'")).ToString();
    };
    for (const Saldo& s : saldos) {
      auto r = cnn.Execute(
          QStringLiteral("SELECT ISNULL(SUM(saldoPOSICION),0) FROM ac_saldoslayout WHERE "
                         "IdDeposito=") +
          sql(s.deposito) + QStringLiteral(" AND IdPosicion=") + sql(s.posicion) +
          QStringLiteral(" AND IdArticulo=") + sql(s.articulo) +
          transfer::CondicionLote(s.lote.ToString()));
      const double despues = r->Fields(0).Value().ToDouble();
      // A balance that was already below zero is not this delete's doing.
      if (std::llround(despues * 10000.0) < 0 && std::llround(s.antes * 10000.0) >= 0)
        throw transfer::Rechazo{transfer::TextoBorradoSinStock()};
    }
    return QStringList();
  });
  HayError = !ok;
  if (ok && borradas == 0)
    ui::MsgBox(TextoNadaBorrado(), ui::Mb::OKOnly | ui::Mb::Exclamation,
               QStringLiteral("Aviso al operador..."));
}
