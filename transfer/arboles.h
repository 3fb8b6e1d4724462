#pragma once
// The placement of the warehouse layout tree as a plan of node additions, kept apart from the
// tree control so that it can be checked on its own. A position goes under the longest code
// that begins it (a level under its position, a position under its street, however many
// characters lie between them), at the root when no code begins it; the codes under one node
// follow in code order.

#include <QString>
#include <array>
#include <vector>

namespace transfer {

struct PosicionLayout {
  QString codigo;
  QString descripcion;
};

// One Nodes.Add: relative key, relationship (2 next sibling, 4 child), key, text and image.
struct NodoPlan {
  QString relativo;
  int relacion = 0;
  QString clave;
  QString texto;
  int imagen = 0;
  bool operator==(const NodoPlan&) const = default;
};

// The key and text of the root node.
inline const QString kClaveRaiz = QStringLiteral("A");
inline const QString kTextoRaiz = QStringLiteral("Definición de LayOut");

// The nodes to add under the root, in order, for the positions given in any order: they are
// placed in code order (as the database orders codes: ignoring case and trailing blanks).
// `fines` are the cumulative level ends and `imagenes` the image of each level: a code as long as
// the first end gets the first image, and so on, the first match winning; a code that matches no
// end keeps the image of the code before it (0 before any match). Blank codes, and codes whose
// key is already placed, are left out. Linear in the number of positions once they are sorted
// (codes have a bounded length).
std::vector<NodoPlan> PlanArbolLayout(std::vector<PosicionLayout> posiciones,
                                      const std::array<int, 4>& fines,
                                      const std::array<int, 4>& imagenes);

}  // namespace transfer
