#pragma once
// VentanaEspera: the modeless status window shown during long work. Mostrar opens it with a
// caption; Actualizar replaces its three lines and repaints at once (callers run it inside
// loops on the interface thread); a line carrying "i de n" also sets a progress bar. Cerrar is
// harmless when nothing is open. The window itself is drawn by a view that the program
// installs (the Qt one); without a view the object only keeps its state, which is what tests
// read. While a count "i de n" moves, the window repaints at most ten times a second (whatever
// else its lines say, such as the item of the loop) and at the count's end; a text without a
// count, or a new count, repaints at once.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace maker {

// What the window shows.
struct EstadoEspera {
  QString titulo;
  QString lineas[3];
  // The progress bar: value and maximum, from the first line holding "i de n" (n > 0).
  std::optional<std::pair<int, int>> progreso;
};

// The progress of a line: "Procesando 3 de 10" gives {3, 10}; the value is kept within 0..n.
// Nothing when the line holds no "i de n" with n > 0.
std::optional<std::pair<int, int>> ProgresoDeLinea(const QString& line);

class VistaEspera {
 public:
  virtual ~VistaEspera() = default;
  // Opens the window (or brings it up again) with the state.
  virtual void Mostrar(const EstadoEspera& estado) = 0;
  // Shows the new state and repaints before returning.
  virtual void Actualizar(const EstadoEspera& estado) = 0;
  virtual void Cerrar() = 0;
};

// Makes the view of a status window; installed by the program at start-up (nullptr: none).
using FabricaVistaEspera = std::function<std::unique_ptr<VistaEspera>()>;
void InstalarFabricaVistaEspera(FabricaVistaEspera fabrica);

class VentanaEspera {
 public:
  VentanaEspera();
  ~VentanaEspera();
  VentanaEspera(const VentanaEspera&) = delete;
  VentanaEspera& operator=(const VentanaEspera&) = delete;

  // Opens the window with this caption; its lines start empty. Called while open it only
  // changes the caption. The owner argument is not used.
  void Mostrar(const QString& caption, long owner = 0);
  // Replaces the three lines (the missing ones become empty). While closed the call is only
  // recorded: it does not open a window.
  void Actualizar(long owner, const QString& line1, const QString& line2 = {},
                  const QString& line3 = {});
  // Closes the window; nothing happens when none is open.
  void Cerrar();

  bool Abierta() const { return abierta_; }
  const EstadoEspera& Estado() const { return estado_; }

  // Tests: every call from now on, in order, goes into `destino` ("Mostrar|caption",
  // "Actualizar|l1|l2|l3", "Cerrar"); nullptr stops it. Nothing is kept otherwise.
  void Registrar(std::vector<QString>* destino) { registro_ = destino; }

 private:
  void Anotar(const QString& llamada) {
    if (registro_) registro_->push_back(llamada);
  }
  // Repaints the view, unless only the progress moved and the last repaint is recent.
  void Pintar();

  EstadoEspera estado_;
  bool abierta_ = false;
  std::unique_ptr<VistaEspera> vista_;
  std::vector<QString>* registro_ = nullptr;
  QString pintado_;        // the lines last painted, less their progress
  int pintadoTotal_ = -1;  // the count's n last painted; -1 without a count
  qint64 pintadoMs_ = -1;
};

VentanaEspera& gVentanaEspera();

// The status window for a load of known length that may be long: nothing is shown while the
// work is short; once it has taken EsperaLarga::UmbralMs() (half a second) since the object was
// made, the next step opens the window with the caption and, from then on, its three lines:
// the two texts and "i de n". The window goes at the end of the object's scope. When the
// window is already open (a caller's), this object leaves it alone.
class EsperaLarga {
 public:
  explicit EsperaLarga(QString caption);
  ~EsperaLarga();
  EsperaLarga(const EsperaLarga&) = delete;
  EsperaLarga& operator=(const EsperaLarga&) = delete;

  // `hechos` of `total` steps are done. Cheap: call it for every row.
  void Avance(int hechos, int total, const QString& line1, const QString& line2);
  bool Mostrada() const { return mostrada_; }

  // Tests: how long a load goes unseen (0: the first step opens the window).
  static qint64 UmbralMs();
  static void FijarUmbralMs(qint64 ms);

 private:
  QString caption_;
  qint64 inicioMs_;
  qint64 avisoMs_ = -1;  // when the lines were last handed to the window
  bool ajena_;           // the window was open before: not ours
  bool mostrada_ = false;
};

}  // namespace maker
