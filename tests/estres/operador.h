#pragma once
// An operator of the transfer window for the randomised and the concurrent runs. Each operation
// is made as the operator makes it: boxes typed and validated with Enter, grid rows clicked,
// buttons pressed, the toolbar used. A fake proposal dialog spreads the quantity over one or two
// positions that take the article. After each operation the boxes the window showed are sorted
// into expected ones, refusals and faults, and the rows written are checked against what was
// asked.

#include <QString>
#include <QStringList>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "platform/ado/connection.h"

class frmQUARNEL_TRANSFERENCIAS;
namespace ui {
class ScriptedHost;
}

namespace estres {

enum class Desenlace {
  Grabado,    // the rows were written (or, for a delete, removed)
  Rechazado,  // the window refused with a message and wrote nothing
  SinEfecto,  // nothing to do: no stock to take, nothing under the origin, a dropped proposal
  Perdido,    // the connection was lost on the way (the server went away): nothing was written
  Falla,      // anything else: see `fallas`
};

struct Resultado {
  QString operacion;  // what was asked, to repeat it
  Desenlace desenlace = Desenlace::SinEfecto;
  QStringList rechazos;  // the refusals shown
  QStringList fallas;    // unexpected boxes, rows unlike what was asked, errors raised
  // Boxes that said the connection was lost (the server stopped under the run): the save's
  // "nothing was saved", the question to connect again, an error naming a lost connection.
  QStringList perdidas;
  bool enDuda = false;       // the window could not learn whether its COMMIT went through
  bool nadaGrabado = false;  // a save failed and the operator was told nothing was saved
  bool terminado = false;    // the program ended: the window can do nothing more
};

class Operador {
 public:
  // `disputar`: the choices of a workstation competing with others (the fullest origin, the whole
  // lot, a few shared origins for whole positions); otherwise any choice. `solo`: nobody else
  // writes, so what a whole-position transfer leaves behind under its origin is a fault.
  Operador(frmQUARNEL_TRANSFERENCIAS& ventana, ui::ScriptedHost& host, std::mt19937& azar,
           bool disputar, bool solo);
  ~Operador();
  Operador(const Operador&) = delete;
  Operador& operator=(const Operador&) = delete;

  // Article, origin row, lot row and quantity chosen; the proposal; "Aceptar >>". Now and then,
  // outside disputes, the quantity box is changed after the proposal before "Aceptar >>": the
  // proposal is dropped and nothing may be written.
  Resultado TransferirArticulo();
  // Origin and destination typed on the "Por Posicion" tab; "Aceptar".
  Resultado TransferirPosicion();
  // NUEVO on the toolbar.
  Resultado Nuevo();
  // A stored document of this workstation typed into the key boxes, shown, and deleted from the
  // toolbar with the confirmation answered Yes.
  Resultado Borrar();

 private:
  friend class PropuestaAzar;

  // Runs the body of an operation; an error or the end of the program escaping the window is a
  // fault of `r`.
  void Proteger(Resultado& r, const std::function<void()>& cuerpo);
  // One quantity out of `disponible` (ten-thousandths): the whole of it, 0.3, 2.5, a third of it,
  // a third of a box, or any amount; always between 1 and `disponible`.
  long long ElegirCantidad(long long disponible);
  // A new document, the header's warehouse and reason, the tab of the operation.
  void Preparar(int tab, Resultado& r);
  void Enter(const char* dataField, const QString& texto);
  // Sorts the boxes shown since the last call into `r`; `confirmacion` is the one expected.
  void Clasificar(Resultado& r, const QString& confirmacion = {});
  // Rows of a query on the reading connection, columns as text joined by "|". A reading
  // connection lost with the server is opened again until the server is back.
  QStringList Filas(const QString& sql);
  QStringList FilasUnaVez(const QString& sql);
  long long UltimoId();
  // The rows this workstation wrote after row `desde`: "key|article|lot|unit|position|qty".
  QStringList FilasNuevas(long long desde);
  void Falla(Resultado& r, const QString& texto);
  // Stock a grid showed is gone when the next grid is read: a fault unless others write too.
  void Agotado(Resultado& r, const QString& texto);

  frmQUARNEL_TRANSFERENCIAS& v_;
  ui::ScriptedHost& host_;
  std::mt19937& azar_;
  bool disputar_;
  bool solo_;
  QString usuario_;
  // What the proposal dialog gave last: positions and quantities (ten-thousandths).
  std::vector<std::pair<QString, long long>> destinos_;
  bool hayPropuesta_ = false;
  qsizetype modales_ = 0;  // forms shown modally so far
  // The connection was lost in an earlier operation: the header may have been left without the
  // number the window could not read then.
  bool huboPerdida_ = false;
  ado::Connection lectura_;
};

}  // namespace estres
