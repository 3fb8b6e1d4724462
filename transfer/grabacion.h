#pragma once
// Writing transfer documents: one write transaction on the session connection in which a new
// document takes its number, so that two workstations saving at once never share one.

#include <QString>
#include <QStringList>
#include <functional>

namespace transfer {

// Raised by the body of EnTransaccion to refuse the save with a message of its own (shown by
// EnTransaccion after the rollback).
struct Rechazo {
  QString mensaje;
  QString titulo = QStringLiteral("Aviso al operador...");
};

// The message of a save refused because the origin no longer holds what is moved.
QString TextoStockCambiado();
// The message of a delete refused because the stock the document brought in has moved on.
QString TextoBorradoSinStock();

// Runs `cuerpo` inside one write transaction of the session connection: the write lock is taken
// first, then `cuerpo` may read through the same connection and returns the statements, which
// run as one batch before the COMMIT. Any failure (of the body, the batch or the COMMIT) rolls
// everything back, writes the error row, shows the error lines under "Aviso al Operador!" and
// gives false; a Rechazo shows its own message instead. `filas` gets the rows the statements
// changed.
bool EnTransaccion(const std::function<QStringList()>& cuerpo, long* filas = nullptr);

// The next TRP number, read inside the caller's transaction: the last numeric number of every
// TRP document, whatever its branch and letter, plus one, in eight digits. Raises Rechazo with
// `sinNumero` when no number is left.
QString SiguienteNumeroTRP(const QString& sinNumero);

// " AND <the balance's lot is `lote`>" for a query of ac_saldoslayout: compared as the
// database compares codes (case and trailing blanks ignored); no lot matches NULL or "".
QString CondicionLote(const QString& lote);

// A quantity of 4 decimals as a SQL number ("-7.5", "12").
QString LiteralCantidad(long long diezMilesimos);

}  // namespace transfer
