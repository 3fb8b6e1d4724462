// The document of the main window: its key, its proposal, its save and its delete.

#include "transfer/documento.h"

#include <QHash>
#include <QSet>
#include <cmath>

#include "app/shell.h"
#include "db/ledger_check.h"
#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/maker/globales.h"
#include "platform/maker/ventanaespera.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/err.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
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
  const std::optional<long long> siguiente = Documento::NumeroSiguiente(ultimo);
  if (!siguiente) throw RechazoTransaccion{TextoSinNumero()};
  return QString::number(*siguiente).rightJustified(8, QLatin1Char('0'));
}

// What the movements of balance `b` (correlated) moved it, in its position's unit, from the
// first row of a document on; the document's key, quoted, and "))" follow.
#define FACTOR_A_POSICION LEDGER_FACTOR("s.IDARTICULO", "s.IDUNIDADBASE", "b.idunidadposicion")
constexpr char kMovidoDesde[] =
    "(SELECT ISNULL(SUM(CASE WHEN s.IDUNIDADBASE = b.idunidadposicion THEN ROUND(s.CANTIDAD, 4) "
    "ELSE ROUND(ROUND(s.CANTIDAD, 4) * ISNULL(" FACTOR_A_POSICION
    ", 1), 4) END), 0) FROM V_MV_STOCK_QUARNEL s WHERE s.ANULADO=0 AND s.IDDEPOSITO=b.IdDeposito "
    "AND s.IDPOSICION=b.IdPosicion AND s.IDARTICULO=b.IdArticulo AND (s.NROLOTE=b.NroLote OR "
    "(ISNULL(s.NROLOTE,'')='' AND ISNULL(b.NroLote,'')='')) AND s.id >= (SELECT MIN(d.id) FROM "
    "V_MV_STOCK_QUARNEL d WHERE d.TC='TRP' AND d.IDCOMPROBANTE=";
#undef FACTOR_A_POSICION

// A code as the database tells codes apart: two codes are the same code when their texts are
// equal but for case and trailing blanks (ado::CompareSqlServerText gives 0 exactly then).
QString CodigoComparable(const QString& codigo) {
  qsizetype n = codigo.size();
  while (n > 0 && codigo[n - 1] == QLatin1Char(' ')) --n;
  return codigo.left(n).toCaseFolded();
}

// A balance's key as read (deposit, position, article and lot, a lot of none read as empty), in
// the form two keys the database takes for one are equal in.
QString LeerClave(ado::Recordset& rs) {
  QString clave;
  for (int i = 0; i < 4; ++i) {
    clave += CodigoComparable(rs.Fields(i).Value().ToString());
    clave += QChar(0x1f);
  }
  return clave;
}

// Runs `paso` inside one write transaction of the session; false when it failed or was
// refused (the operator was told). `sesionPerdida`: it failed with its session, nothing written.
bool EnTransaccion(const PasoEnTransaccion& paso, bool* sesionPerdida = nullptr) {
  bool fallo = false;
  long numero = 0;
  QString lote, texto;
  EjecutarTransaccion(QStringList(), fallo, numero, false, false, lote, texto, true, paso,
                      sesionPerdida);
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

FilasMovimiento::FilasMovimiento(const ClaveDocumento& clave, const rt::Variant& deposito,
                                 const rt::Variant& usuario, const rt::Variant& motivo)
    : cabeza_(QLatin1Char('(') + Texto(rt::Variant(rt::Today())) + QStringLiteral(",'TRP',") +
              Texto(rt::Variant(clave.Sucursal)) + QLatin1Char(',') +
              Texto(rt::Variant(clave.Numero)) + QLatin1Char(',') +
              Texto(rt::Variant(clave.Letra)) + QLatin1Char(',')),
      deposito_(Texto(deposito)),
      cola_(Texto(usuario) + QStringLiteral(",0 ,") + Texto(motivo) + QLatin1Char(')')) {}

QString FilasMovimiento::Insercion() {
  return QStringLiteral(
      " INSERT INTO V_MV_STOCK_QUARNEL (FECHA,TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,IDUNIDADBASE,"
      "CANTIDAD,NROLOTE,IDDEPOSITO,IDPOSICION,USUARIO,ANULADO,IDMOTIVOSTOCK) Values");
}

QString FilasMovimiento::Valores(const rt::Variant& articulo, const rt::Variant& unidad,
                                 long long cantidad, const rt::Variant& lote,
                                 const rt::Variant& posicion) const {
  return cabeza_ + Texto(articulo) + QLatin1Char(',') + Texto(unidad) + QLatin1Char(',') +
         LiteralCantidad(cantidad) + QLatin1Char(',') + Texto(lote) + QLatin1Char(',') + deposito_ +
         QLatin1Char(',') + Texto(posicion) + QLatin1Char(',') + cola_;
}

std::optional<long long> Documento::NumeroSiguiente(long long ultimo) {
  if (ultimo < 0) ultimo = 0;
  if (ultimo + 1 > kUltimoNumero) return std::nullopt;
  return ultimo + 1;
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

long long Documento::TotalPropuesto() const {
  long long total = 0;
  if (propuesta_)
    for (const auto& d : propuesta_->Destinos) total += d.second.Raw();
  return total;
}

std::function<QStringList(const ClaveDocumento&)> Documento::FilasPropuesta(
    const QString& motivo) const {
  maker::Funciones& f = maker::gFunciones();
  if (!propuesta_ || propuesta_->Destinos.empty()) rt::Raise(rt::kErrInvalidCall);
  const PropuestaArticulo p = *propuesta_;
  // The codes as the rows store them; the lot of an article without lots is NULL.
  const QString articulo = f.FormatearCodigo(p.Articulo, 25);
  const QString unidad = f.FormatearCodigo(p.Unidad, 4);
  const QString l = rt::Trim(p.Lote);
  const rt::Variant lote = l.isEmpty() ? rt::Variant::Null() : rt::Variant(l);
  const QString deposito = f.FormatearCodigo(rt::Trim(p.Deposito), 4);
  const QString origen = rt::Trim(p.PosicionOrigen);
  const QString razon = f.FormatearCodigo(motivo, 4);
  long long total = 0;
  for (const auto& d : p.Destinos) {
    if (d.second.Raw() < 0) rt::Raise(rt::kErrInvalidCall);
    total += d.second.Raw();
  }
  return [=](const ClaveDocumento& k) {
    // Inside the write lock: the origin lot still holds what is moved (another workstation may
    // have moved it since the grids were read). The lot grid shows it in the position's unit.
    auto rs = gBaseDatos->gCnn->Execute(
        QStringLiteral(
            "SELECT ISNULL(SUM(saldoPOSICION),0) FROM ac_saldoslayout WHERE IdDeposito=") +
        Texto(deposito) + QStringLiteral(" AND IdPosicion=") + Texto(origen) +
        QStringLiteral(" AND IdArticulo=") + Texto(articulo) + CondicionLote(l) +
        QStringLiteral(" AND idunidadposicion=") + Texto(unidad));
    const long long hay = rs->EOF_() ? 0 : DiezMilesimos(rs->Fields(0).Value());
    if (hay < total) throw RechazoTransaccion{TextoStockCambiado()};

    const FilasMovimiento filas(k, deposito, gUsuarioSesion, razon);
    QStringList s{filas.Fila(articulo, unidad, -total, lote, origen)};
    for (const auto& d : p.Destinos)
      s.append(filas.Fila(articulo, unidad, d.second.Raw(), lote, rt::Trim(d.first)));
    s.append(QString());
    return s;
  };
}

std::optional<ClaveDocumento> Documento::Grabar(
    const std::function<QStringList(const ClaveDocumento&)>& filas) {
  grabacionPerdida_ = false;
  // A stored document on show receives no rows.
  if (estado_ == Estado::Guardado) return std::nullopt;
  const bool nuevo = estado_ == Estado::Nuevo;
  ClaveDocumento clave =
      nuevo ? ClaveDocumento{QStringLiteral("0001"), QString(), QStringLiteral("X")} : *clave_;
  const bool ok = EnTransaccion(
      [&] {
        if (nuevo) clave.Numero = SiguienteNumeroTRP();
        return filas(clave);
      },
      &grabacionPerdida_);
  if (!ok) return std::nullopt;
  estado_ = Estado::Numerado;
  clave_ = clave;
  return clave;
}

bool Documento::Borrar(long& borradas) {
  borradas = 0;
  if (!clave_) return true;
  const QString comprobante = Texto(rt::Variant(clave_->Sucursal + clave_->Numero + clave_->Letra));
  const QString nombre =
      clave_->Sucursal + QLatin1Char('-') + clave_->Numero + QLatin1Char('-') + clave_->Letra;
  return EnTransaccion([&] {
    // The status window of a long delete goes on every way out of this step, before the
    // operator is told of a refusal or a failure.
    struct Espera {
      bool abierta = false;
      ~Espera() {
        if (abierta) rt::Try([] { maker::gVentanaEspera().Cerrar(); });
      }
    } espera;
    ado::Connection& cnn = *gBaseDatos->gCnn;
    // The balances the document raised, as they stand before the delete, and as they stood
    // before the document was written (what stands now less every movement since, the
    // document's own included, each in the balance's unit). Taking the document back may not
    // leave one below zero when the stock it brought has moved on since; a debt the document
    // moved away (its origin row raised a balance below zero to nothing) may come back.
    struct Saldo {
      QString clave;
      long long antes = 0, previo = 0;  // ten-thousandths
    };
    std::vector<Saldo> saldos;
    // Driven from the document's own rows (its key's index): each balance found by its key,
    // and kept when one of those rows raised it, the lot matched as before.
    const QString filas =
        QStringLiteral(" FROM V_MV_STOCK_QUARNEL m WHERE m.TC='TRP' AND m.IDCOMPROBANTE=") +
        comprobante + QStringLiteral(" AND m.ANULADO=0 AND m.CANTIDAD>0");
    auto rs = cnn.Execute(
        QStringLiteral("SELECT b.IdDeposito, b.IdPosicion, b.IdArticulo, ISNULL(b.NroLote,''), "
                       "ISNULL(b.saldoPOSICION,0), ") +
        QLatin1String(kMovidoDesde) + comprobante +
        QStringLiteral(")) FROM (SELECT DISTINCT m.IDDEPOSITO, m.IDPOSICION, m.IDARTICULO") +
        filas +
        QStringLiteral(") k INNER JOIN ac_saldoslayout b ON b.IdDeposito=k.IDDEPOSITO AND "
                       "b.IdPosicion=k.IDPOSICION AND b.IdArticulo=k.IDARTICULO WHERE EXISTS "
                       "(SELECT 1") +
        filas +
        QStringLiteral(
            " AND m.IDDEPOSITO=b.IdDeposito AND m.IDPOSICION=b.IdPosicion AND "
            "m.IDARTICULO=b.IdArticulo "
            "AND (m.NROLOTE=b.NroLote OR (ISNULL(m.NROLOTE,'')='' AND ISNULL(b.NroLote,'')='')))"));
    // The deposits, positions and articles of those balances, each once, as literals.
    QSet<QString> vistos[3];
    QStringList listas[3];
    for (; !rs->EOF_(); rs->MoveNext()) {
      for (int i = 0; i < 3; ++i) {
        const QString codigo = rs->Fields(i).Value().ToString();
        if (!vistos[i].contains(codigo)) {
          vistos[i].insert(codigo);
          listas[i] << Texto(rt::Variant(codigo));
        }
      }
      const long long antes = DiezMilesimos(rs->Fields(4).Value());
      saldos.push_back({LeerClave(*rs), antes, antes - DiezMilesimos(rs->Fields(5).Value())});
    }
    if (saldos.size() >= static_cast<size_t>(kSaldosEspera)) {
      maker::VentanaEspera& v = maker::gVentanaEspera();
      v.Mostrar(QStringLiteral("Borrando la Transferencia...."), 0);
      espera.abierta = true;
      v.Actualizar(0, QStringLiteral("Borrando la Transferencia"), nombre,
                   QStringLiteral("Este proceso puede tardar"));
    }
    cnn.Execute(QStringLiteral(" delete from V_MV_STOCK_QUARNEL  WHERE TC=") +
                    QStringLiteral("'TRP'") + QStringLiteral(" AND IDCOMPROBANTE=") + comprobante,
                &borradas);
    if (saldos.empty()) return QStringList();
    if (espera.abierta)
      maker::gVentanaEspera().Actualizar(0, QStringLiteral("Comprobando los saldos"), nombre);
    // Every one of those balances as the delete left it, in one statement: the balance rows of
    // their deposits, positions and articles (a few more may come), added up by key and lot,
    // whatever their unit, the codes compared as the database compares them.
    auto r = cnn.Execute(
        QStringLiteral("SELECT IdDeposito, IdPosicion, IdArticulo, ISNULL(NroLote,''), "
                       "ISNULL(saldoPOSICION,0) FROM ac_saldoslayout WHERE IdDeposito IN (") +
        listas[0].join(QLatin1Char(',')) + QStringLiteral(") AND IdPosicion IN (") +
        listas[1].join(QLatin1Char(',')) + QStringLiteral(") AND IdArticulo IN (") +
        listas[2].join(QLatin1Char(',')) + QStringLiteral(")"));
    QHash<QString, long long> despues;  // a balance no longer there holds 0
    for (; !r->EOF_(); r->MoveNext()) despues[LeerClave(*r)] += DiezMilesimos(r->Fields(4).Value());
    for (const Saldo& s : saldos) {
      const long long d = despues.value(s.clave, 0);
      // A balance that was already below zero is not this delete's doing, nor is one that
      // comes back to the debt it held before the document.
      if (d < 0 && s.antes >= 0 && d < s.previo) throw RechazoTransaccion{TextoBorradoSinStock()};
    }
    return QStringList();
  });
}

}  // namespace transfer
