#pragma once
// Sistema: the workstation's identity and the desktop's document opener.

#include <QString>

namespace maker {

class Sistema {
 public:
  QString NombreEquipo() const;    // host name
  QString UsuarioWindows() const;  // login name of the operator's session
  // Folder for the error log when the environment gives none: the program folder.
  QString CarpetaAlternativa() const;

  template <typename Form>
  void AjustarFormulario(Form&) const {}

  // Opens a document or address with the desktop's default handler (detached). `result` is
  // above 32 when the handler was started, as callers of the original test it; 2 when the
  // document does not exist, 31 when no handler could be started. Show modes are ignored.
  long AbrirDocumento(long window, const QString& verb, const QString& document,
                      const QString& parameters, const QString& folder, int showMode,
                      long& result) const;
};

Sistema& gSistema();

}  // namespace maker
