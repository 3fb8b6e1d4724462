#pragma once
// frmAcceso, the connection and login dialog: the operator names the user, the database and
// the server, picks a registered database from BASES.TXT, registers a new one after testing
// that it can be reached, or writes a desktop shortcut. The callers (the connection routine and
// the start-up's login loop) drive it through DialogoAcceso; "Conectar" and "Cancelar" hide it.
//
// Hints are placeholders: a box showing its hint reads as empty wherever the dialog hands a
// value on. Registering tests the connection on a connection of its own and never touches the
// session's connection.

#include <QString>
#include <QStringList>
#include <functional>

#include "data/dialogos.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class FrmAcceso : public ui::Form, public DialogoAcceso {
 public:
  FrmAcceso();

  // ---- DialogoAcceso ----
  void Load() override;
  void Unload() override;
  void Hide() override;
  void ShowModal() override;
  bool Aceptar() const override { return aceptar_; }
  QString TxtDbName() const override;
  void SetTxtDbName(const QString& text) override;
  QString TxtServidor() const override;
  void SetTxtServidor(const QString& text) override;
  void SetTxtUserId(const QString& text) override;
  void SetTxtUserPassword(const QString& text) override;
  int CboPlataformaDB() const override;
  void SetCboPlataformaDB(int listIndex) override;

  // The values the boxes hand on ("" for a box showing its hint).
  QString Valor(const ui::TextBox& box) const;
  // The hint of a box ("" for boxes without one).
  QString Hint(const ui::TextBox& box) const;

  // Runs a command line (a program and its arguments, quoted as a shell would) and waits for it
  // to end, letting the window's events through meanwhile. True when it ran, whatever its exit
  // status; false and "Error al ejecutar el comando" in `Error` when it could not be started.
  bool EjecutarCmdRegDB(const QString& CmdLine, QString& Error);

  // Starts the registration program without waiting; false when it could not start. Tests
  // replace it.
  std::function<bool(const QString& programa, const QStringList& argumentos)> Lanzar;

  // The web address Label8 shows and opens.
  static const QString kDireccionWeb;

  // ---- Controls ----
  ui::Label& lblAutenticacion;
  ui::Label& lblUsuario;
  ui::Label& lblContrasena;
  ui::Label& lblBaseDatos;
  ui::Label& lblServidor;
  ui::Label& lblPlataforma;
  ui::Label& lblConexiones;
  ui::Label& Label8;
  ui::TextBox& txtUserId;
  ui::TextBox& txtUserPassword;
  ui::TextBox& txtDbName;
  ui::TextBox& txtServidor;
  ui::TextBox& txtPuerto;
  ui::ComboBox& cboPlataformaDB;
  ui::ListBox& lstBases;
  ui::CommandButton& bcAceptar;
  ui::CommandButton& bcCancelar;
  ui::CommandButton& CmdRegistrar;
  ui::CommandButton& CmdLineaComando;

 private:
  void Form_Load();
  void llenarlist();
  void DatosBase(const QString& entrada);
  static bool ExisteBaseDeDatos(const QString& servidor, const QString& base, const QString& login,
                                const QString& clave, const QString& proveedor);
  void AsignarDatosBase();
  void RegistrarBases();
  void Registrar();
  void MensajeInicial(ui::TextBox& box);
  void TextoCambiado(ui::TextBox& box);
  void bcAceptar_Click();
  void bcCancelar_Click();
  void CmdLineaComando_Click();
  void Label8_Click();
  void SiguienteCaja(ui::Control& siguiente, int& KeyAscii);
  void AsegurarCargado();

  bool aceptar_ = false;
  QString rutaBases_;
  QString servidorHallado_;  // kept by the last look-up
  QString baseHallada_;
  QString puerto_;  // the remembered port; starts empty
};
