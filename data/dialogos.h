#pragma once
// What the data class needs of the windows it opens: the connection dialog (asked for server
// and database when a connection must be chosen) and a file-open dialog (the Access path).
// The application installs the real ones; tests install scripted ones.

#include <QString>
#include <functional>
#include <memory>

// The connection dialog frmAcceso, as the connection routine drives it.
class DialogoAcceso {
 public:
  virtual ~DialogoAcceso() = default;

  virtual void Load() = 0;
  virtual void Unload() = 0;
  virtual void Hide() = 0;
  // Shows the dialog modally; returns when the operator has closed it.
  virtual void ShowModal() = 0;
  // True when the operator accepted the dialog.
  virtual bool Aceptar() const = 0;

  virtual QString TxtDbName() const = 0;
  virtual void SetTxtDbName(const QString& text) = 0;
  virtual QString TxtServidor() const = 0;
  virtual void SetTxtServidor(const QString& text) = 0;
  virtual void SetTxtUserId(const QString& text) = 0;
  virtual void SetTxtUserPassword(const QString& text) = 0;
  // The platform list: 0 SQL Server, any later entry Oracle.
  virtual int CboPlataformaDB() const = 0;
  virtual void SetCboPlataformaDB(int listIndex) = 0;
};

// The one connection dialog; nullptr while none is installed (a connection that needs it is
// then treated as cancelled).
DialogoAcceso* frmAcceso();
// Installs the dialog (nullptr removes it); returns the previous one.
DialogoAcceso* InstalarFrmAcceso(DialogoAcceso* dialog);

// A file-open dialog: title, filter, the chosen file and whether the operator cancelled.
class DialogoArchivoAbrir {
 public:
  virtual ~DialogoArchivoAbrir() = default;
  QString Title;
  QString Filter;
  QString FileName;
  bool Cancelado = false;
  // Shows the dialog; sets FileName, or Cancelado when the operator cancelled.
  virtual void ShowOpen() = 0;
};

// Makes the file dialog of a data class on first use; none installed means no dialog (a pick
// then counts as cancelled).
using FabricaDialogoArchivo = std::function<std::shared_ptr<DialogoArchivoAbrir>()>;
void InstalarFabricaDialogoArchivo(FabricaDialogoArchivo factory);
std::shared_ptr<DialogoArchivoAbrir> NuevoDialogoArchivo();
