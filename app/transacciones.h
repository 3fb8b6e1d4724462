#pragma once
// The transaction executor through which every change of data goes, and the small SQL text
// builders beside it: a condition per value, the column/value pair list and the INSERT or UPDATE
// built from it, and the Oracle form of a row limit.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/runtime/variant.h"

// One column and its value exactly as it goes into a statement: a quoted literal, a number or
// "Null".
struct CampoValor {
  QString Campo;
  QString Valor;
};

// The pair list AgregarCampoValor fills; empty means erased.
extern std::vector<CampoValor> gListaCampos;
// The statement list of the session log.
extern QStringList gSentencias;

// Runs the non-blank statements as one batch on the session connection:
// "BEGIN TRANSACTION " CR CR, then CR + statement for each, then CR; then COMMIT, or ROLLBACK
// when the batch failed. A connection that is already inside a transaction fails at once (native
// 266): its COMMIT would commit nothing. The connection's errors are cleared before the batch; the
// batch fails when the connection reports any error or the call itself raised one, and a COMMIT
// that fails is rolled back and reported the same way. A failure sets `fallo`, gives the first
// native error in `nroError` and its text ("n : description" CRLF per error) in `textoError`,
// writes one AUX_ERR row and, with `mostrarMensaje`, shows the text. A silenced duplicate key
// (2627) or constraint (547) still fails, without the message; `textoError` then has the server's
// description. Nothing blank: nothing is sent and only `fallo` is touched. A session lost (or
// given up at the command time-out) inside the transaction fails the whole batch, which the
// server rolled back: nothing is run again, no error row is written (there is no connection to
// write it on) and the message adds TextoGrabacionPerdida (TextoGrabacionEnDuda when the answer
// to the COMMIT was lost and the server could not say whether it committed).
void EjecutarTransaccion(const QStringList& sentencias, bool& fallo, long& nroError,
                         bool silenciarDuplicado, bool silenciarRestriccion, QString& lote,
                         QString& textoError, bool mostrarMensaje);
// What the operator is told after a lost connection inside a transaction.
QString TextoGrabacionPerdida();
QString TextoGrabacionEnDuda();
// The form every caller uses: nothing silenced, the message shown.
void EjecutarTransaccion(const QStringList& sentencias, bool& fallo);

// Thrown by a step inside the transaction to refuse it with a message of its own: everything
// is rolled back and the message is shown (exclamation icon, `titulo`), with no error row.
struct RechazoTransaccion {
  QString mensaje;
  QString titulo = QStringLiteral("Aviso al operador...");
};

// A step that runs inside the open transaction, after the write lock is taken and before the
// batch: it may read through the session connection (what it reads no other workstation can
// change before the COMMIT) and returns statements that go into the batch after the others.
using PasoEnTransaccion = std::function<QStringList()>;

// As above, with `paso` run inside the transaction. Errors the step raises fail the transaction
// like the batch's own; a RechazoTransaccion fails it with its message. `lote` gets the batch
// sent ("BEGIN TRANSACTION " CR CR, then CR + statement for each, then CR). `sesionPerdida`, when
// given, is set when the transaction failed because its session was lost and the server is known
// to have rolled it back (nothing was written; the same batch may be sent again).
void EjecutarTransaccion(const QStringList& sentencias, bool& fallo, long& nroError,
                         bool silenciarDuplicado, bool silenciarRestriccion, QString& lote,
                         QString& textoError, bool mostrarMensaje, const PasoEnTransaccion& paso,
                         bool* sesionPerdida = nullptr);

// Campo + Operador + Comilla + value + Comilla for each value, joined by Conector (blank values
// after the first skipped with OmitirVacios), plus Conector + Campo + " is null " with
// IncluirNulos. With Comilla "'" each value's apostrophes are doubled (it stays one literal);
// nothing else is escaped. Any error (no values) gives "1=1".
QString ArmarCondicionLista(const QString& Campo, const QString& Operador,
                            const QStringList& Valores, const QString& Conector,
                            const QString& Comilla, const rt::Variant& IncluirNulos,
                            bool OmitirVacios);

// On an Oracle session connection: "LEN" alone becomes "LENGTH", and "... TOP n * rest" becomes
// "...  *  rest WHERE ROWNUM <= n". Unchanged otherwise. A "top " with no "*" after it raises 5.
QString AdaptarSentenciaOracle(const QString& Sentencia);

// Adds a pair to gListaCampos (`Nueva` starts a new list; adding to an erased list without it
// raises 9). Apostrophes are removed from Valor, in the caller's variable too; a value reading
// NULL in any case is stored as "Null", any other through the session's SQLValue(Valor, Tipo).
void AgregarCampoValor(const QString& Campo, QString& Valor, const QString& Tipo, bool Nueva);

// Appends "UPDATE Tabla SET c = v,... Condicion" (Condicion gets " WHERE " in front, in the
// caller's variable too, unless it has the word) or "INSERT INTO Tabla (cols) VALUES (vals)" to
// `sentencias`, then one empty element. Without ConservarLista the list becomes one empty pair.
// An erased list raises 9.
void ArmarSentenciaGrabacion(std::vector<CampoValor>& Lista, QStringList& sentencias,
                             const QString& Tabla, bool EsUpdate, QString& Condicion,
                             bool ConservarLista);

// Texto += "(cols) VALUES (vals)"; Vaciar erases the list. An erased list raises 9.
void ArmarValoresInsert(QString& Texto, std::vector<CampoValor>& Lista, bool Vaciar);
