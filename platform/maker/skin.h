#pragma once
// SkinFramework: the window skin. LoadSkin takes the skin file (or folder) and its definition
// as the original skins were named under Styles/ in the program folder; the look is a Qt style
// sheet of the same name beside it ("Styles/Office2007.cjstyles" -> "Styles/Office2007.qss",
// the folder "Styles/iTunes" with "Normalitunes.ini" -> "Styles/iTunes/Normalitunes.qss").
// ApplyWindow applies the sheet when the file exists; a missing file leaves the plain look.
// The drawing side (the program's Qt application) is installed at start-up.

#include <QString>
#include <functional>

namespace ui {
class Form;
}

namespace maker {

// Applies a style sheet's text to the program's windows; installed by the program.
using AplicadorEstilo = std::function<void(const QString& styleSheet)>;
void InstalarAplicadorEstilo(AplicadorEstilo aplicador);

class SkinFramework {
 public:
  // Chooses the style sheet for the skin; returns whether that file exists.
  bool LoadSkin(const QString& skinFile, const QString& definition = {});
  // Applies the chosen sheet (when it exists). Returns whether a sheet was applied.
  bool ApplyWindow(ui::Form& form);

  // Accepted and kept; the Qt look has no options.
  long ApplyOptions() const { return applyOptions_; }
  void SetApplyOptions(long v) { applyOptions_ = v; }

  // The style sheet LoadSkin chose (whether or not it exists), and the one last applied.
  const QString& RutaEstilo() const { return ruta_; }
  const QString& EstiloAplicado() const { return aplicado_; }

 private:
  QString ruta_;
  QString aplicado_;
  long applyOptions_ = 0;
};

}  // namespace maker
