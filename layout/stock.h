#pragma once
// Units of an article: its base unit, the equivalence between two of its units (table
// S_TA_EQUIV: a row (X, Y, c) says one X is c Y) and the conversion of a quantity. Unit
// comparisons ignore case and surrounding blanks.

#include <QString>

// The trimmed base unit of the article (V_MA_ARTICULOS.IdUnidad); "" when the article has no
// row or no unit. Errors reach the caller.
QString ObtenerUnidadArticulo(const QString& articulo);

// Looks up how a quantity in `origen` becomes one in `destino` (the base unit when empty):
// the row (destino, origen) gives operator "/", the row (origen, destino) operator "*", and for
// an origin equal to the kilogram unit (gUnidadMedidaKG), with base unit B different from the
// destination, the rows (destino, B) = c1 and (KG, B) = c2 give c2 * c1 and "/". A coefficient
// of 0 or Null counts as no equivalence. Errors ask the operator (label
// "IdArticuloTieneEquivalencias"): 4 repeats the failing lookup, 5 goes on, anything else leaves
// with the result as it stands.
bool BuscarEquivalencia(const QString& articulo, const QString& origen, QString& operador,
                        QString destino, double& coeficiente);

// The quantity in `origen` expressed in `destino`: 0 stays 0 and equal units return it as it
// is, both without a query; without an equivalence the quantity comes back unchanged.
double ConvertirCantidad(const QString& articulo, const QString& destino, double cantidad,
                         const QString& origen);

// While an object of this class lives, base units and equivalences are looked up once per
// article and unit pair (the proposal dialog holds one while it loads). Lookups that met an
// error are not kept. Objects may nest; the cache is dropped when the outermost one ends.
class CacheEquivalencias {
 public:
  CacheEquivalencias();
  ~CacheEquivalencias();
  CacheEquivalencias(const CacheEquivalencias&) = delete;
  CacheEquivalencias& operator=(const CacheEquivalencias&) = delete;
  // Queries run by the lookups since the process started or the session was last reset (for
  // tests and benchmarks).
  static long Consultas();
  // Forgets the cached lookups and the query count (part of ReiniciarLayout). Objects still
  // alive keep caching from an empty cache.
  static void Reiniciar();
};

// A quantity typed or pasted by the operator: a number by the workstation's rules that holds no
// group separator. "8.0" under a comma-decimal workstation is refused rather than read as 80.
bool EsCantidadNumerica(const QString& texto);
