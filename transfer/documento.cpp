// The document of the main window: its key, its proposal, its save and its delete.

#include "transfer/documento.h"

#include <cmath>

#include "app/shell.h"
#include "platform/ado/connection.h"
#include "platform/maker/globales.h"
#include "platform/runtime/err.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "transfer/frm_transferencias.h"
#include "transfer/grabacion.h"

namespace transfer {

namespace {

// The next TRP number, read inside the caller's transaction: the last numeric number of every
// TRP document, whatever its branch and letter, plus one, in eight digits.
QString SiguienteNumeroTRP() {
  auto rs = gBaseDatos->gCnn->Execute(QStringLiteral(
      "SELECT TOP 1 CONVERT(INT,NUMERO) AS NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC='TRP' "
      "ORDER BY CONVERT(INT,NUMERO) DESC"));
  long long ultimo = 0;
  if (!rs->EOF_() && !rs->Fields(0).Value().IsNull()) ultimo = rs->Fields(0).Value().ToLong();
  if (ultimo < 0) ultimo = 0;
  if (ultimo + 1 > frmQUARNEL_TRANSFERENCIAS::kUltimoNumeroPosible)
    throw RechazoTransaccion{TextoSinNumero()};
  return QString::number(ultimo + 1).rightJustified(8, QLatin1Char('0'));
}

// Runs `paso` inside one write transaction of the session; false when it failed or was
// refused (the operator was told).
bool EnTransaccion(const PasoEnTransaccion& paso) {
  bool fallo = false;
  long numero = 0;
  QString lote, texto;
  EjecutarTransaccion(QStringList(), fallo, numero, false, false, lote, texto, true, paso);
  return !fallo;
}

}  // namespace

ClaveDocumento ClaveDeCajas(const QString& sucursal, const QString& numero, const QString& letra) {
  maker::Funciones& f = maker::gFunciones();
  return {rt::Format(static_cast<double>(f.ValorEntero(sucursal)), QStringLiteral("0000")),
          rt::Format(static_cast<double>(f.ValorEntero(numero)), QStringLiteral("00000000")),
          rt::Trim(letra)};
}

QString TextoSinNumero() {
  return QStringLiteral(
      "No se pudo proponer el numero de la Transferencia: no se pudo leer el ultimo numero "
      "o no queda un numero disponible. El documento no puede grabarse sin numero.");
}

void Documento::Nuevo() {
  estado_ = Estado::Nuevo;
  clave_.reset();
  propuesta_.reset();
}

void Documento::Mostrar(const ClaveDocumento& clave) {
  estado_ = Estado::Guardado;
  clave_ = clave;
  propuesta_.reset();
}

void Documento::DejarGuardado() {
  if (estado_ == Estado::Guardado) Nuevo();
}

bool Documento::DescartarPropuesta() {
  const bool habia = propuesta_.has_value();
  propuesta_.reset();
  return habia;
}

std::optional<ClaveDocumento> Documento::Grabar(
    const std::function<QStringList(const ClaveDocumento&)>& filas) {
  // A stored document on show receives no rows.
  if (estado_ == Estado::Guardado) return std::nullopt;
  const bool nuevo = estado_ == Estado::Nuevo;
  ClaveDocumento clave =
      nuevo ? ClaveDocumento{QStringLiteral("0001"), QString(), QStringLiteral("X")} : *clave_;
  const bool ok = EnTransaccion([&] {
    if (nuevo) clave.Numero = SiguienteNumeroTRP();
    return filas(clave);
  });
  if (!ok) return std::nullopt;
  estado_ = Estado::Numerado;
  clave_ = clave;
  return clave;
}

bool Documento::Borrar(long& borradas) {
  borradas = 0;
  if (!clave_) return true;
  const QString comprobante = Texto(rt::Variant(clave_->Sucursal + clave_->Numero + clave_->Letra));
  return EnTransaccion([&] {
    ado::Connection& cnn = *gBaseDatos->gCnn;
    // The balances the document brought stock into, as they stand before the delete: taking
    // that stock back may not leave one below zero (it may have moved on since).
    struct Saldo {
      rt::Variant deposito, posicion, articulo, lote;
      double antes = 0;
    };
    std::vector<Saldo> saldos;
    auto rs = cnn.Execute(
        QStringLiteral(
            "SELECT b.IdDeposito, b.IdPosicion, b.IdArticulo, ISNULL(b.NroLote,''), "
            "ISNULL(b.saldoPOSICION,0) FROM ac_saldoslayout b WHERE EXISTS (SELECT 1 FROM "
            "V_MV_STOCK_QUARNEL m WHERE m.TC='TRP' AND m.IDCOMPROBANTE=") +
        comprobante +
        QStringLiteral(
            " AND m.ANULADO=0 AND m.CANTIDAD>0 AND m.IDDEPOSITO=b.IdDeposito "
            "AND m.IDPOSICION=b.IdPosicion AND m.IDARTICULO=b.IdArticulo "
            "AND (m.NROLOTE=b.NroLote OR (ISNULL(m.NROLOTE,'')='' AND ISNULL(b.NroLote,'')='')))"));
    for (; !rs->EOF_(); rs->MoveNext())
      saldos.push_back({rs->Fields(0).Value(), rs->Fields(1).Value(), rs->Fields(2).Value(),
                        rs->Fields(3).Value(), rs->Fields(4).Value().ToDouble()});
    cnn.Execute(QStringLiteral(" delete from V_MV_STOCK_QUARNEL  WHERE TC=") +
                    QStringLiteral("'TRP'") + QStringLiteral(" AND IDCOMPROBANTE=") + comprobante,
                &borradas);
    for (const Saldo& s : saldos) {
      auto r = cnn.Execute(
          QStringLiteral(
              "SELECT ISNULL(SUM(saldoPOSICION),0) FROM ac_saldoslayout WHERE IdDeposito=") +
          Texto(s.deposito) + QStringLiteral(" AND IdPosicion=") + Texto(s.posicion) +
          QStringLiteral(" AND IdArticulo=") + Texto(s.articulo) +
          CondicionLote(s.lote.ToString()));
      const double despues = r->Fields(0).Value().ToDouble();
      // A balance that was already below zero is not this delete's doing.
      if (std::llround(despues * 10000.0) < 0 && std::llround(s.antes * 10000.0) >= 0)
        throw RechazoTransaccion{TextoBorradoSinStock()};
    }
    return QStringList();
  });
}

}  // namespace transfer
