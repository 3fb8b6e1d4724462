/*
 * Builds the stress runs' small warehouse and opens the session that reaches it. Posiciones and
 * Articulos are fixed tables built once. Poblar writes one row per Insert (users, stock reason,
 * articles and equivalences, positions, opening stock) and stops inserting at the first refusal.
 * FijarDestino changes the server and database that Cadena and AbrirSesion use, so it must come
 * before them when the SRV/EMP default is not wanted.
 */
#include "estres/almacen.h"

#include <QDate>
#include <tuple>

#include "app/shell.h"
#include "db/fixture.h"
#include "platform/runtime/err.h"
#include "platform/runtime/strings.h"

namespace almacen {

// The order here becomes ORDENINGRESO. "A" is the only title and has no capacity, and C02 is kept
// for TOM.
const std::vector<Posicion>& Posiciones() {
  static const std::vector<Posicion> p = {
      {"A", "UN", 0, true, {}},      {"A01", "CJ", 40, false, {}},
      {"A011", "PQ", 30, false, {}}, {"A02", "UN", 500, false, {}},
      {"B01", "CJ", 30, false, {}},  {"B02", "PQ", 80, false, {}},
      {"C01", "UN", 600, false, {}}, {"C02", "UN", 300, false, "TOM"},
  };
  return p;
}

const QStringList& Articulos() {
  static const QStringList a = {"TOM", "ACE", "SAL"};
  return a;
}

// A title never admits. The article is trimmed first, so a padded code still matches C02's
// reservation.
bool Admite(const Posicion& p, const QString& articulo) {
  return !p.titulo &&
         (p.reservadaPara.isEmpty() || rt::TextEquals(p.reservadaPara, rt::Trim(articulo)));
}

bool Poblar(dbschema::Fixture& db, const QStringList& usuarios, int escala) {
  using Fila = dbschema::Fixture::Row;
  auto ins = [&](const char* tabla, const Fila& f) {
    return db.Insert(QString::fromLatin1(tabla), f);
  };
  // Each step is chained with &&, so after a refused row no later Insert runs and false comes
  // back.
  bool ok =
      ins("V_TA_DEPOSITO",
          {{"IdDeposito", kDeposito}, {"Descripcion", "Central"}, {"UnidadNegocio", "   1"}}) &&
      ins("V_TA_MotivoStock", {{"IdMotivoStock", "   1"}, {"Descripcion", "Reubicacion"}}) &&
      ins("TA_CONFIGURACION",
          {{"CLAVE", "MOTIVOSTOCKDEFAULT"}, {"GRUPO", "DATOS"}, {"VALOR", kMotivo}});
  // One user per workstation, all in business unit "   1".
  for (const QString& u : usuarios)
    ok = ok && ins("TA_USUARIOS", {{"Nombre", u}, {"UNegocio", "   1"}});

  struct Articulo {
    const char* id;
    const char* descripcion;
    bool lotes;
  };
  const Articulo articulos[] = {
      {"TOM", "Tomate", true}, {"ACE", "Aceite", true}, {"SAL", "Sal fina", false}};
  for (const Articulo& a : articulos) {
    ok = ok && ins("V_MA_ARTICULOS", {{"IdArticulo", a.id},
                                      {"Descripcion", a.descripcion},
                                      {"Presentacion", "x 1"},
                                      {"IdUnidad", "UN"},
                                      {"UsaLote", a.lotes}});
    // 1 box = 12 units, 1 pack = 6 units, 1 box = 2 packs.
    for (const auto& [desde, hasta, coeficiente] :
         {std::tuple{"CJ", "UN", 12.0}, std::tuple{"PQ", "UN", 6.0}, std::tuple{"CJ", "PQ", 2.0}})
      ok = ok && ins("S_TA_EQUIV", {{"IdArticulo", a.id},
                                    {"IDUNIDAD", desde},
                                    {"IDUNIDAD_EQUIV", hasta},
                                    {"Coeficiente", coeficiente}});
  }

  int orden = 0;
  // Numbered 1 to 8 in table order. Capacity is multiplied by escala, so with the coordinator's
  // 10, A02 holds 5000.
  for (const Posicion& p : Posiciones())
    ok = ok &&
         ins("MA_POSICIONES",
             {{"IdDeposito", kDeposito},
              {"IdPosicion", p.id},
              {"Descripcion", QStringLiteral("Posicion ") + p.id},
              {"ORDENINGRESO", ++orden},
              {"IdUnidad", p.unidad},
              {"HABILITADO", true},
              {"CAPACIDAD", p.capacidad * escala},
              {"TITULO", p.titulo},
              {"IdArticulo", p.reservadaPara.isEmpty() ? QVariant() : QVariant(p.reservadaPara)}});

  // Opening stock, some of it in another unit than its position's, some of it fractional, and
  // a few debts (balances below zero): one beside stock of its article under the same origin,
  // which a whole-position transfer moves with it, and some alone, which no transfer lists.
  struct Existencia {
    const char* articulo;
    const char* lote;  // nullptr: an article without lots
    const char* posicion;
    const char* unidad;
    // The quantity is in the row's own unit and multiplied by escala on insert. For example, 7.5
    // PQ at B02 becomes 75.
    double cantidad;
  };
  const Existencia existencias[] = {
      {"TOM", "L1", "A01", "CJ", 10},      {"TOM", "L1", "B02", "PQ", 7.5},
      {"TOM", "L1", "C02", "UN", 40},      {"TOM", "L2", "A011", "PQ", 3.5},
      {"TOM", "L2", "B01", "CJ", 2.5},     {"TOM", "L3", "B01", "UN", 30},
      {"ACE", "L7", "A02", "UN", 100},     {"ACE", "L7", "B01", "CJ", 4},
      {"ACE", "L8", "A01", "CJ", 0.3333},  {"ACE", "L8", "A011", "UN", 5},
      {"SAL", nullptr, "C01", "UN", 250},  {"SAL", nullptr, "A01", "CJ", 5},
      {"SAL", nullptr, "B02", "PQ", 0.3},  {"TOM", "L3", "A01", "CJ", -0.25},
      {"TOM", "L2", "B02", "PQ", -0.5},    {"TOM", "L2", "A02", "UN", -4},
      {"SAL", nullptr, "B01", "CJ", -0.5}, {"ACE", "L8", "C02", "UN", -1.5},
  };
  // All rows belong to one INI document key and date, entered by user "inicial".
  for (const Existencia& e : existencias)
    ok = ok && ins("V_MV_STOCK_QUARNEL", {{"FECHA", QDate(2026, 3, 1)},
                                          {"TC", "INI"},
                                          {"SUCURSAL", "0001"},
                                          {"NUMERO", "00000000"},
                                          {"LETRA", "X"},
                                          {"IDARTICULO", e.articulo},
                                          {"IDUNIDADBASE", e.unidad},
                                          {"CANTIDAD", e.cantidad * escala},
                                          {"NROLOTE", e.lote ? QVariant(e.lote) : QVariant()},
                                          {"IDDEPOSITO", kDeposito},
                                          {"IDPOSICION", e.posicion},
                                          {"USUARIO", "inicial"},
                                          {"IDMOTIVOSTOCK", "   1"}});
  return ok;
}

namespace {
// The target of Cadena and AbrirSesion; only FijarDestino changes it.
QString servidor = kServidor;
QString base = kBase;
}  // namespace

void FijarDestino(const QString& s, const QString& b) {
  servidor = s;
  base = b;
}

QString Cadena() {
  // The same %2 fills Database, UId and Pwd. For example, base EMP gives Database=EMP and user
  // EMP.
  return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database=%2;UId=%2;Pwd=%2;")
      .arg(servidor, base);
}

void AbrirSesion() {
  DB_Dll& b = *gBaseDatos;
  b.gServidor = servidor;
  // The database name also fills the user and password, matching Cadena.
  b.gDBName = b.gUsuario = b.gUserPassWord = base;
  b.OpenServerADODB(false, 3, {}, false, true);
  // Raises only when the open left gOpenFlag unset.
  if (!b.gOpenFlag) rt::Raise(3709);
}

}  // namespace almacen
