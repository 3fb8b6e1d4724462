#pragma once
// DialogoArchivo: the file-open dialog. The program installs the Qt dialog; tests install a
// scripted one. With none installed ShowOpen counts as cancelled.

#include <QString>
#include <functional>

namespace maker {

class DialogoArchivo;

// Shows the dialog for `d`: returns the chosen file, or nothing (an empty text) when cancelled.
using PresentadorDialogoArchivo = std::function<QString(const DialogoArchivo& d)>;
void InstalarPresentadorDialogoArchivo(PresentadorDialogoArchivo presentador);

class DialogoArchivo {
 public:
  QString Title;
  // "Description|pattern[|Description|pattern...]", e.g. "Base de Datos |*.MDB".
  QString Filter;
  QString FileName;
  // True after ShowOpen when the operator cancelled; FileName is then left as it was.
  bool Cancelado = false;

  void ShowOpen();
};

}  // namespace maker
