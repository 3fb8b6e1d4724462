#pragma once
// The transfer document the main window edits: the key it is written under, the article
// proposal its next save writes, and the save and delete of its rows. The key is one value that
// follows the document's state, so that no save ever lands under a key the operator only
// looked at.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/runtime/currency.h"
#include "platform/runtime/variant.h"

namespace transfer {

// A document key as stored.
struct ClaveDocumento {
  QString Sucursal, Numero, Letra;
};

// The key the header's texts name, in the form the rows store it: the branch in four digits and
// the number in eight, with their zeros ("1" is "0001"), the letter trimmed.
ClaveDocumento ClaveDeCajas(const QString& sucursal, const QString& numero, const QString& letra);

// What the destinations of an article transfer were proposed for: the save writes exactly this.
struct PropuestaArticulo {
  QString Articulo, Deposito, PosicionOrigen, Lote, Unidad;
  int FilaOrigen = 0, FilaLote = 0;
  std::vector<std::pair<QString, rt::Currency>> Destinos;
};

// The movement rows of one save of a TRP document, as the session's database receives them. What
// every row of the save shares (the key, today's date, the warehouse, the user, the reason) is
// quoted once; each row adds its article, unit, quantity, lot and position.
class FilasMovimiento {
 public:
  FilasMovimiento(const ClaveDocumento& clave, const rt::Variant& deposito,
                  const rt::Variant& usuario, const rt::Variant& motivo);
  // The statement's head: the table and its 14 columns, up to "Values"; one or more rows follow,
  // separated by commas.
  static QString Insercion();
  // One row's values, "(...)": the quantity in ten-thousandths (below zero for what leaves its
  // position); a null lot goes as NULL.
  QString Valores(const rt::Variant& articulo, const rt::Variant& unidad, long long cantidad,
                  const rt::Variant& lote, const rt::Variant& posicion) const;
  // The INSERT of one row.
  QString Fila(const rt::Variant& articulo, const rt::Variant& unidad, long long cantidad,
               const rt::Variant& lote, const rt::Variant& posicion) const {
    return Insercion() + Valores(articulo, unidad, cantidad, lote, posicion);
  }

 private:
  QString cabeza_;  // "(date,'TRP',branch,number,letter,"
  QString deposito_;
  QString cola_;  // "user,0 ,reason)"
};

class Documento {
 public:
  // The highest number a document can have: eight digits.
  static constexpr long long kUltimoNumero = 99999999;
  // The number that follows the last one stored (none stored, or below zero, counts as 0); none
  // when no number is left.
  static std::optional<long long> NumeroSiguiente(long long ultimo);

  // New: no key yet, the first save takes a number. Numerado: a save took its number, and
  // further saves add rows under it. Guardado: a stored document is shown; nothing is saved
  // into it, the delete and the report act on it.
  enum class Estado { Nuevo, Numerado, Guardado };

  Estado estado() const { return estado_; }
  bool Numerado() const { return estado_ == Estado::Numerado; }
  // The key of a numbered or shown document; none for a new one.
  const std::optional<ClaveDocumento>& Clave() const { return clave_; }

  // A new document (the window's reset): no key, no proposal.
  void Nuevo();
  // A stored document found by its key is shown.
  void Mostrar(const ClaveDocumento& clave);
  // The key typed no longer names a stored document: a shown document gives way to a new one.
  // A numbered or new document stays as it is.
  void DejarGuardado();

  const std::optional<PropuestaArticulo>& Propuesta() const { return propuesta_; }
  void Proponer(PropuestaArticulo propuesta) { propuesta_ = std::move(propuesta); }
  // Drops the proposal; true when there was one.
  bool DescartarPropuesta();
  // What the proposal moves, exactly: the sum of its destinations in ten-thousandths; 0 without
  // a proposal. A save has something to write when it is above zero.
  long long TotalPropuesto() const;

  // The rows of the proposal's save, for the key it is written under: the origin row takes out
  // what the destinations receive, each destination its own row, after checking inside the
  // transaction that the origin lot still holds it (refused with TextoStockCambiado otherwise).
  // `motivo` is the reason box's text. Raises for a proposal that cannot be written (none, or a
  // destination below zero); its codes are put in their stored form here, before the
  // transaction.
  std::function<QStringList(const ClaveDocumento&)> FilasPropuesta(const QString& motivo) const;

  // Writes the rows `filas` builds for the key, in one write transaction of the session: under
  // the document's number once it has one, else under the next number, taken inside that same
  // transaction (the document is then numbered). `filas` runs inside the transaction and may
  // read, or refuse with a RechazoTransaccion. Gives the key written; none when the save failed
  // or was refused (the operator was told) or the document is a stored one.
  std::optional<ClaveDocumento> Grabar(
      const std::function<QStringList(const ClaveDocumento&)>& filas);
  // The last save failed because its session was lost: the server rolled it back, nothing was
  // written, and the same proposal may be saved again once the connection is back.
  bool GrabacionPerdida() const { return grabacionPerdida_; }

  // A delete that takes back this many balances or more is long: it shows the status window.
  static constexpr int kSaldosEspera = 250;

  // Deletes every row of the document's key in one transaction; refused, with a message, when
  // taking its stock back would leave a balance below zero. False when it failed or was
  // refused; `borradas` gets the rows deleted. The balances are read before and checked after
  // in one statement each, however many they are.
  bool Borrar(long& borradas);

 private:
  Estado estado_ = Estado::Nuevo;
  std::optional<ClaveDocumento> clave_;
  std::optional<PropuestaArticulo> propuesta_;
  bool grabacionPerdida_ = false;
};

// The message of a save refused because no number is left or none could be read.
QString TextoSinNumero();

}  // namespace transfer
