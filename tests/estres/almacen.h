#pragma once
// A small warehouse for the randomised and the concurrent runs of the transfer window: one
// warehouse whose positions keep boxes (CJ), packs (PQ) or units (UN), articles counted in units
// (a box holds 12 units or 2 packs, a pack 6 units), lots, and opening stock brought in by the
// movement rows of an 'INI' document, so that every balance follows from the movements; a few
// of those balances are debts (below zero).

#include <QString>
#include <QStringList>
#include <vector>

namespace dbschema {
class Fixture;
}

namespace almacen {

// The database of the runs: <program folder>/datos/SRV/EMP.db, unless FijarDestino names
// another (a database on a PostgreSQL server: its Server and Database, the login being the
// database's name).
inline const QString kServidor = QStringLiteral("SRV");
inline const QString kBase = QStringLiteral("EMP");
void FijarDestino(const QString& servidor, const QString& base);
// The connection string of that database.
QString Cadena();
// The warehouse and the stock reason, as the header boxes take them.
inline const QString kDeposito = QStringLiteral("   1");
inline const QString kMotivo = QStringLiteral("1");

struct Posicion {
  QString id;
  QString unidad;
  double capacidad;
  bool titulo;
  QString reservadaPara;  // the article it is kept for; empty when free
};

// The positions. "A" is a title over A01, A011 and A02; A011 lies under A01.
const std::vector<Posicion>& Posiciones();
// The article codes: two with lots, one without.
const QStringList& Articulos();
// Whether the proposal may put the article into the position: no title, free or kept for it.
bool Admite(const Posicion& p, const QString& articulo);

// Fills a database made from the reference schema: users `usuarios` of business unit 1 (whose
// default warehouse is kDeposito), the stock reason, the positions, the articles with their
// equivalences and the opening stock, each quantity times `escala`. False when a row is refused
// (db.error() says why).
bool Poblar(dbschema::Fixture& db, const QStringList& usuarios, int escala = 1);

// Opens the session of the current program folder on the database, as the start-up does.
// Raises when it cannot.
void AbrirSesion();

}  // namespace almacen
