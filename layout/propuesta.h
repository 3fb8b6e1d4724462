#pragma once
// What the transfer window uses of the position proposal dialog: its properties, a modal show
// and the unload, behind an interface so that the window can be tested with a fake.
//
// Protocol: set the input properties, exec() (the dialog loads, proposes, lets the operator
// edit and returns once accepted or cancelled), read Posiciones and Cantidades, unload().
// On return both lists are parallel bar lists of the chosen positions and quantities; both are
// empty after a cancel or a failed loading. No position of PosicionesASACAR is among them, and
// their total never exceeds eCantidadPedida (which acceptance may set to that total).

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class IPositionProposal {
 public:
  virtual ~IPositionProposal() = default;

  QString eIdArticulo;
  QString eDescripcion;
  QString eIdDeposito;
  QString eDepositoDescripcion;
  QString eUnidadArticulo;
  double eCantidadPedida = 0;
  bool ePermiteModificarCantidadesParaArriba = false;
  bool ePermiteModificarCantidadesParaAbajo = false;
  bool eProposicionAutomatica = false;
  QString Cantidades;
  QString Posiciones;
  QString CantidadesEnELFORMULARIO;
  QString PosicionesEnELFORMULARIO;
  QString PosicionesASACAR;

  // Shows the dialog modally; returns when it hid itself.
  virtual void exec() = 0;
  // Unloads the dialog: Posiciones and Cantidades become empty.
  virtual void unload() = 0;
};

// Makes the dialog the transfer window shows: the real one unless a factory is installed.
using FabricaPropuestaPosiciones = std::function<std::unique_ptr<IPositionProposal>()>;
std::unique_ptr<IPositionProposal> NuevaPropuestaPosiciones();
// Installs a factory (an empty one restores the real dialog).
void InstalarFabricaPropuestaPosiciones(FabricaPropuestaPosiciones fabrica);

// Bar lists: "|" then each item followed by "|" ("|P1|P2|"); no items give "".
QString ArmarListaBarras(const QStringList& items);
// The items of a bar list: the trimmed text less its first and last characters, split at "|".
// A blank text has no items.
QStringList LeerListaBarras(const QString& lista);
