/*
 * Converts article quantities between units by reading base units and equivalence rows, with an
 * optional cache whose life is governed by CacheEquivalencias objects through a shared nesting
 * counter. ObtenerUnidadArticulo and BuscarEquivalencia read and fill the caches only while that
 * counter is above zero. BuscarEquivalencia runs its lookups as ordered steps that each do nothing
 * once a result or a dead end is reached, and ConvertirCantidad applies the operator it returns.
 * Every query goes through Abrir, which counts it.
 */
#include "layout/stock.h"

#include <QHash>
#include <optional>

#include "app/configuracion.h"
#include "data/db_dll.h"
#include "platform/ado/recordset.h"
#include "platform/maker/globales.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "platform/runtime/strings.h"

namespace {

// A cached lookup result; a miss is kept too, as encontrada false, so an article without an
// equivalence is not queried again.
struct Equivalencia {
  bool encontrada = false;
  QString operador;
  double coeficiente = 0;
};

// Number of live CacheEquivalencias objects; zero means no caching at all.
int gProfundidadCache = 0;
QHash<QString, QString> gUnidades;            // article -> base unit
QHash<QString, Equivalencia> gEquivalencias;  // article|origin|destination -> result
// Grows with every query run through Abrir and goes back to 0 only in Reiniciar.
long gConsultas = 0;

// Cache keys ignore case and surrounding blanks, so " kg" and "KG" share one entry.
QString Clave(const QString& s) {
  return rt::UCase(rt::Trim(s));
}

QString Codigo(const QString& codigo, int ancho) {
  return TextoSQL(maker::gFunciones().FormatearCodigo(rt::Trim(codigo), ancho));
}

// Opens a read-only recordset on the session connection.
void Abrir(QString sql, ado::Recordset& rs) {
  ++gConsultas;
  gBaseDatos->AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
}

// The coefficient of the row (unidad, equivalente) of the article; nothing when there is no row
// or its coefficient is 0 or Null.
std::optional<double> Coeficiente(const QString& articulo, const QString& unidad,
                                  const QString& equivalente) {
  ado::Recordset rs;
  Abrir(QStringLiteral("SELECT * FROM  S_TA_EQUIV  with(nolock)  WHERE IdArticulo = ") +
            Codigo(articulo, 25) + QStringLiteral(" AND IDUNIDAD = ") + Codigo(unidad, 4) +
            QStringLiteral(" AND IDUNIDAD_EQUIV = ") + Codigo(equivalente, 4),
        rs);
  // A coefficient of 0 counts as no row, so that route fails and the lookup moves on to the next
  // one.
  std::optional<double> c;
  if (!rs.BOF()) {
    const rt::Variant v = rs.Fields(QStringLiteral("Coeficiente")).Value();
    if (!v.IsNull() && !v.IsEmpty() && v.ToDouble() != 0) c = v.ToDouble();
  }
  gBaseDatos->CierraRecordset(rs);
  return c;
}

// The base unit as the kilogram route reads it: nothing when the article has no row.
std::optional<QString> UnidadBase(const QString& articulo) {
  ado::Recordset rs;
  Abrir(QStringLiteral("SELECT IDUNIDAD FROM V_MA_ARTICULOS  with(nolock)  WHERE IdArticulo = ") +
            Codigo(articulo, 25),
        rs);
  std::optional<QString> u;
  if (!rs.BOF()) u = rt::Trim(rs.Fields(QStringLiteral("IdUnidad")).Value().Text());
  gBaseDatos->CierraRecordset(rs);
  return u;
}

}  // namespace

CacheEquivalencias::CacheEquivalencias() {
  ++gProfundidadCache;
}

CacheEquivalencias::~CacheEquivalencias() {
  // Only the outermost object clears: with two nested objects the inner destructor leaves the
  // count at 1 and keeps the caches, and the outer one drops them.
  if (--gProfundidadCache == 0) {
    gUnidades.clear();
    gEquivalencias.clear();
  }
}

long CacheEquivalencias::Consultas() {
  return gConsultas;
}

void CacheEquivalencias::Reiniciar() {
  gUnidades.clear();
  gEquivalencias.clear();
  gConsultas = 0;
}

QString ObtenerUnidadArticulo(const QString& articulo) {
  const QString clave = Clave(articulo);
  // A blank unit is cached as well, so an article without a row costs one query per cache
  // lifetime.
  if (gProfundidadCache > 0) {
    auto it = gUnidades.constFind(clave);
    if (it != gUnidades.constEnd()) return *it;
  }
  ado::Recordset rs;
  Abrir(QStringLiteral("SELECT IDUNIDAD FROM V_MA_ARTICULOS WHERE IDARTICULO = ") +
            Codigo(articulo, 25),
        rs);
  QString unidad;
  if (!rs.BOF()) unidad = rt::Trim(rs.Fields(QStringLiteral("IdUnidad")).Value().Text());
  gBaseDatos->CierraRecordset(rs);
  if (gProfundidadCache > 0) gUnidades.insert(clave, unidad);
  return unidad;
}

bool BuscarEquivalencia(const QString& articulo, const QString& origen, QString& operador,
                        QString destino, double& coeficiente) {
  // Zeroed first, so a false return always leaves 0 here while operador keeps its old value.
  coeficiente = 0;
  Equivalencia r;
  bool terminado = false;
  bool huboError = false;
  QString claveCache;
  QString base;
  double c1 = 1;

  // Stops at the first route whose row has a non-zero coefficient.
  auto busca = [&](const QString& unidad, const QString& equivalente, const char* op) {
    if (terminado) return;
    if (auto c = Coeficiente(articulo, unidad, equivalente)) {
      r = {true, QString::fromLatin1(op), *c};
      terminado = true;
    }
  };
  // The routes run in order: row (destino, origen) with "/", then row (origen, destino) with "*",
  // then the kilogram route. Every step returns at once when terminado is set.
  const std::vector<rt::Step> pasos = {
      [&] {
        if (destino.isEmpty()) destino = ObtenerUnidadArticulo(articulo);
        if (rt::Trim(destino).isEmpty()) {
          terminado = true;
          return;
        }
        // The key uses the resolved destination, so an empty destination and the explicit base
        // unit share one entry. Clearing it on a hit keeps the entry from being written again at
        // the end.
        if (gProfundidadCache > 0) {
          claveCache = Clave(articulo) + u'|' + Clave(origen) + u'|' + Clave(destino);
          auto it = gEquivalencias.constFind(claveCache);
          if (it != gEquivalencias.constEnd()) {
            r = *it;
            terminado = true;
            claveCache.clear();  // already kept
          }
        }
      },
      [&] { busca(destino, origen, "/"); },
      [&] { busca(origen, destino, "*"); },
      [&] {
        // The kilogram route applies only when the origin equals the configured kilogram unit.
        if (terminado) return;
        const QString kg = rt::Trim(gUnidadMedidaKG);
        if (kg.isEmpty() || !rt::TextEquals(rt::Trim(origen), kg)) terminado = true;
      },
      [&] {
        if (terminado) return;
        auto b = UnidadBase(articulo);
        if (!b) {
          terminado = true;
          return;
        }
        base = *b;
      },
      [&] {
        if (terminado) return;
        // The route needs a base unit different from the destination.
        if (base.isEmpty() || rt::TextEquals(base, rt::Trim(destino))) {
          terminado = true;
          return;
        }
        // c1 comes from row (destino, base), c2 from row (origen, base). For example, 12 and 4
        // give "/" with 48, so ConvertirCantidad divides the quantity by 48.
        auto c = Coeficiente(articulo, destino, base);
        if (!c) {
          terminado = true;
          return;
        }
        c1 = *c;
      },
      [&] {
        if (terminado) return;
        auto c2 = Coeficiente(articulo, origen, base);
        if (c2) r = {true, QStringLiteral("/"), *c2 * c1};
        // Ends here whether or not the origin row exists.
        terminado = true;
      },
  };
  // Any error, even one the operator chose to retry, stops the result from being cached.
  rt::RunSteps(pasos, [&](const rt::Error& e) {
    huboError = true;
    return int(gBaseDatos->TratamientoErrores(e, std::nullopt,
                                              QStringLiteral("IdArticuloTieneEquivalencias")));
  });
  if (!claveCache.isEmpty() && !huboError) gEquivalencias.insert(claveCache, r);
  if (r.encontrada) {
    operador = r.operador;
    coeficiente = r.coeficiente;
  }
  return r.encontrada;
}

double ConvertirCantidad(const QString& articulo, const QString& destino, double cantidad,
                         const QString& origen) {
  // Both early returns run no query.
  if (cantidad == 0) return 0;
  if (rt::TextEquals(rt::Trim(origen), rt::Trim(destino))) return cantidad;
  QString operador;
  double coeficiente = 0;
  if (!BuscarEquivalencia(articulo, origen, operador, destino, coeficiente)) return cantidad;
  if (operador == QLatin1String("*")) return cantidad * coeficiente;
  if (operador == QLatin1String("/")) {
    if (coeficiente == 0) rt::Raise(rt::kErrDivisionByZero);
    return cantidad / coeficiente;
  }
  return cantidad;
}

bool EsCantidadNumerica(const QString& texto) {
  const rt::Locale& l = rt::Locale::Current();
  // With "," as decimal and "." as group separator, "1.000" is refused.
  if (l.group != l.decimal && texto.contains(l.group)) return false;
  return maker::gFunciones().EsNumerico(texto);
}
