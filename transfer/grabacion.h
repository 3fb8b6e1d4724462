#pragma once
// What the saves of transfer documents share: their refusal messages and the pieces of their
// statements.

#include <QString>
#include <QStringList>

#include "platform/runtime/variant.h"

namespace transfer {

// The caption of a description that is not known.
inline const QString kSinDescripcion = QStringLiteral("...");

// A value as a SQL text literal of the session's database (apostrophes doubled).
QString Texto(const rt::Variant& valor);

// The message of a save refused because the origin no longer holds what is moved.
QString TextoStockCambiado();
// The message of a delete refused because the stock the document brought in has moved on.
QString TextoBorradoSinStock();

// " AND <the balance's lot is `lote`>" for a query of ac_saldoslayout: compared as the
// database compares codes (case and trailing blanks ignored); no lot matches NULL or "".
QString CondicionLote(const QString& lote);

// The condition on a code column for the codes that start with `codigo`, taken literally (its
// %, _ and [ stand for themselves), comparing as the database compares codes: a range an index
// answers, then the exact LIKE test. Starts with " and ".
QString CondicionPrefijo(const QString& columna, const QString& codigo);

// A quantity of 4 decimals as a SQL number ("-7.5", "12").
QString LiteralCantidad(long long diezMilesimos);

// A quantity or balance read from the database, in ten-thousandths; Null is 0.
long long DiezMilesimos(const rt::Variant& cantidad);

}  // namespace transfer
