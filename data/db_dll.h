#pragma once
// DB_Dll: the data-access class. Every window and module reaches the database through an
// instance of it, above all the session instance gBaseDatos. Text comparisons and searches of
// the class ignore letter case.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include "data/auto_new.h"
#include "data/dialogos.h"
#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/maker/funciones.h"
#include "platform/runtime/err.h"
#include "platform/runtime/variant.h"

// The calls the class itself makes on its connection when it opens, re-opens or runs an Oracle
// script. The instance's ADO connection answers them; the Oracle and Access forms, whose
// providers this system lacks, are exercised with a recording stand-in.
class EnlaceConexion {
 public:
  virtual ~EnlaceConexion() = default;
  virtual void Open(const QString& connectionString, const QString& user,
                    const QString& password) = 0;
  virtual void Close() = 0;
  virtual int State() const = 0;
  virtual QString ConnectionString() const = 0;
  virtual void CursorLocation(int location) = 0;
  virtual long CommandTimeout() const = 0;
  virtual void CommandTimeout(long seconds) = 0;
  virtual void DefaultDatabase(const QString& name) = 0;
  // Runs a statement; returns the rows it affected.
  virtual long Execute(const QString& text, long options) = 0;
  virtual void BeginTrans() = 0;
  virtual void CommitTrans() = 0;
  virtual void RollbackTrans() = 0;
  virtual ado::Errors& Errors() = 0;
};

class DB_Dll {
 public:
  DB_Dll();
  ~DB_Dll();
  DB_Dll(const DB_Dll&) = delete;
  DB_Dll& operator=(const DB_Dll&) = delete;

  // ---- Public variables ----
  std::shared_ptr<DialogoArchivoAbrir> CmdDlg;  // made by NuevoDialogoArchivo() on first use
  bool gOpenFlag = false;
  rt::Variant gIgnoraPassWord;
  AutoNew<ado::Connection> gCnn;
  std::shared_ptr<ado::Recordset> glrcs;
  rt::Variant gCursorLocation;
  QString gProveedor;
  QString gDsn;
  QString gServidor;
  QString gDBName;
  QString gUsuario;
  bool gEsAdmin = false;
  QString gUserPassWord;
  QString gConnString;
  QString gExtended;
  QString gLogErr;
  int16_t ParametrosSQL = 0;
  int16_t gKVTimeOut = 0;

  // ---- Provider names ----
  QString pJETOLEDB40() const { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
  QString pJETOLEDB35() const { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
  QString pSQLOLEDB() const { return QStringLiteral("SQLOLEDB"); }

  // ---- Connection ----
  // Opens gCnn on SQL Server or Oracle (a "#" in gServidor marks Oracle). With
  // PideParametrosSQL the connection dialog asks first; a non-blank ConnString is used as given
  // otherwise. ValidaAdmin runs the administrator check; MuestraError asks the operator after a
  // failed connect. The caller reads gOpenFlag afterwards.
  void OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString,
                       bool ValidaAdmin, bool MuestraError);
  // Closes and re-opens gCnn with its own connection string and this instance's login.
  void ReintentaConectar();
  // Opens gCnn on an Access file (gDBName, else picked by the operator).
  void OpenLocalADODB(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD);

  // The connection string OpenServerADODB builds from the variables.
  QString ArmarCadenaConexion() const;
  // Whether a connection string names an Oracle provider (the Provider key, not the word
  // anywhere in the text).
  static bool EsCadenaOracle(const QString& connectionString);
  // gConnString names an Oracle provider.
  bool EsOracle() const { return EsCadenaOracle(gConnString); }

  // The connection calls of this class. By default the instance's ADO connection.
  EnlaceConexion& Enlace();
  // Puts a stand-in in place of the ADO connection (nullptr goes back to it).
  void UsarEnlace(std::unique_ptr<EnlaceConexion> link);

  // ---- Look-ups used by the administrator check ----
  bool ExisteTablaDB(const QString& Tabla);
  QString DatosTabla(const QString& Tabla, const QString& ValorBuscado,
                     const QString& CampoDevuelto, const QString& Campo, int Tipodato,
                     const QString& Condicion, bool UsaTrim, bool IgnoraError);

  // ---- SQL rewriting ----
  // Confidential synonyms for a user who is not an administrator; "@Admin_" asks for the real
  // object and is removed.
  QString SS_TSinonimos(const QString& s) const;
  // SQL Server text rewritten for Oracle when gConnString is an Oracle one; else unchanged.
  // Raises 5 on an unpaired apostrophe and on "top " with no blank after its count.
  QString ORACLE_Dicc(const QString& Valor) const;
  // Runs a SQL Server script on an Oracle connection statement by statement; adds the rows
  // affected to `counter`. The script is consumed. Errors reach the caller.
  QString EjecutaScriptOracle(QString& script, long& counter);
  // Empties statements Oracle cannot run ("SET NOCOUNT", "IF NOT EXIST").
  QString FiltraSentenciaOracle(QString& s) const;

  // Executable names of other programs of the suite that read the real warehouses and
  // families instead of their synonyms. This program is in neither list.
  static QStringList& ProgramasSinSinonimoDeposito();
  static QStringList& ProgramasSinSinonimoFamilias();

  // ---- Errors ----
  rt::Variant ArchivoErrores() const { return rt::Variant(gLogErr); }
  void ArchivoErrores(const rt::Variant& vNewValue) { gLogErr = vNewValue.ToString(); }
  // Shows the error (Abort/Retry/Ignore by default), appends a line to the error log and
  // returns the answer; 0 without a box or a line when the error number is 0.
  int16_t TratamientoErrores(const rt::ErrObject& CodErr, std::optional<int> Botones = {},
                             std::optional<QString> Rutina = {});
  int16_t TratamientoErrores(const rt::Error& CodErr, std::optional<int> Botones = {},
                             std::optional<QString> Rutina = {});

 private:
  class EnlaceAdo;
  bool ProtocoloDialogo();
  QString TextoFallaConexion(const ado::Error& e) const;
  bool ElegirArchivoAccess();

  maker::Funciones funciones_;
  std::unique_ptr<EnlaceConexion> enlace_;
  std::unique_ptr<EnlaceConexion> enlaceAdo_;
};

// The instances, each created on first use.
extern AutoNew<DB_Dll> gBaseDatos;              // the session connection
extern AutoNew<DB_Dll> gBaseDatosEstadisticas;  // the statistics database
extern AutoNew<DB_Dll> gBaseDatosUDBC;          // never connected by this system
extern AutoNew<DB_Dll> gBaseDatosAux;           // never connected by this system

// The prompt of the operator error dialogs: "Ha ocurrido el Siguiente Error (n) description".
QString TextoErrorOperador(long number, const QString& description);
// The routine part of their title and log line: " - " + routine, or nothing.
QString ParteRutina(const std::optional<QString>& rutina);
