#pragma once
// DB_Dll: the data-access class. Every window and module reaches the database through an
// instance of it, above all the session instance gBaseDatos. Text comparisons and searches of
// the class ignore letter case.

#include <QString>
#include <QStringList>
#include <chrono>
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
  // Milliseconds an open waits for the server to answer.
  virtual long ConnectionTimeoutMs() const { return 15000; }
  virtual void ConnectionTimeoutMs(long ms) {}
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

  // Bounds the waits of one operation on this instance's connection: while the outermost of them
  // lives, a re-open of a lost connection waits no longer than the time left until twice the
  // command time-out from its start (less a quarter of it, kept for telling the operator). The
  // operator's Yes to the lost-connection question starts that time again.
  class PlazoOperacion {
   public:
    explicit PlazoOperacion(DB_Dll& db);
    ~PlazoOperacion();
    PlazoOperacion(const PlazoOperacion&) = delete;
    PlazoOperacion& operator=(const PlazoOperacion&) = delete;

   private:
    DB_Dll& db_;
    bool propio_;
  };

  // ---- Queries, recordsets and execution ----
  // Opens LRCS on the statement over Conexionactiva (gCnn when null). The caller's SentenciaSQL
  // is replaced by its synonym-rewritten form, even when the open then fails. A lost connection
  // is re-opened and the read run again (the operator may end the program; a session lost a
  // third time in the call goes to the error dialog); any other error goes to
  // TratamientoErrores ("AbrirRecordset"), after which LRCS may be closed.
  void AbrirRecordset(QString& SentenciaSQL, ado::Recordset& LRCS,
                      const std::shared_ptr<ado::Connection>& Conexionactiva, int CursorType,
                      int LockType, long Options, bool ConvOracle = true);
  // Closes the recordset when it is open; a pending edit is cancelled first.
  void CierraRecordset(ado::Recordset& LrcsTemp);
  void CierraRecordset(const std::shared_ptr<ado::Recordset>& LrcsTemp);

  // Whether a row of Tabla has Campo equal to ValorBuscado (or satisfies Condicion when it is
  // not empty). Tipodato: 8 text (compared trimmed), 7 date, 3/4/5 number, anything else
  // written as given. With LRCS, it is left open on the row found (forward-only read-only when
  // SoloLectura). Errors: an "Aviso al Operador" box (Abort/Retry/Ignore); Abort gives False.
  bool ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                     ado::Recordset* LRCS = nullptr, const rt::Variant& Tipodato = rt::Variant(),
                     const QString& Condicion = QString(), bool SoloLectura = false);
  // The same test on all matching rows of the session connection, without trimming, synonyms
  // or Oracle rewriting.
  bool ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                       ado::Recordset* LRCS = nullptr, const rt::Variant& Tipodato = rt::Variant(),
                       const QString& Condicion = QString(), bool SoloLectura = false);
  // The text of CampoDevuelto in the first row where Campo equals ValorBuscado (" AND "
  // Condicion when not blank); "" when no row matches. Tipodato "'" counts as 8. IgnoraError
  // turns every error into "" without a message.
  QString DatosTabla(const QString& Tabla, const QString& ValorBuscado,
                     const QString& CampoDevuelto, const QString& Campo,
                     const rt::Variant& Tipodato, const QString& Condicion, bool UsaTrim,
                     bool IgnoraError);

  // Runs a statement on the instance's connection. The caller's text loses every "@Admin_"
  // (statements that both CREATE and DROP get synonyms instead when they have none). Shows
  // nothing: the provider's errors stay in gBaseDatos' connection error list, except a
  // truncation notice (native 8152) of a statement without BEGIN/COMMIT/ROLLBACK TRAN, which
  // is cleared. A lost connection is re-opened and the statement run again, unless the
  // connection had a transaction open before or after the call. Returns false when
  // the statement failed (Err() holds the error), including a failure whose list was cleared.
  bool EjecutaConsultaSQL(QString& SentenciaSQL, long* RecordsAffected = nullptr,
                          std::shared_ptr<ado::Recordset>* LRCS = nullptr);
  // The same without the lost-connection protocol; failures other than the usual provider
  // ones are shown in an "Aviso al operador!!!" box. Returns false when the statement failed.
  bool EjecutaConsultaRSQL(QString& SentenciaSQL, long* RecordsAffected = nullptr,
                           std::shared_ptr<ado::Recordset>* LRCS = nullptr);
  // Kept for callers of the class's interface; they do nothing.
  void QConsulta(const rt::Variant& TB, const rt::Variant& Rsp, const rt::Variant& Cl1,
                 const rt::Variant& Cl2, const rt::Variant& CmpDisplay,
                 const rt::Variant& SQLWHERE) {}
  void QGridConsulta(const rt::Variant& Sentencia, const rt::Variant& CampoDevuelto1,
                     const rt::Variant& gCnnString, const rt::Variant& CampoDevuelto2,
                     const rt::Variant& CampoDevuelto3) {}

  // ---- SQL values and field types ----
  // The SQL literal of a value. Tipo "@": a number (Null is 0) with "." as decimal point, no
  // quotes; raises 13 for text that is no number, 6 beyond the currency range. Tipo "'": the
  // text between apostrophes, inner apostrophes doubled. Any other Tipo: the text as it is.
  // Null (not "@") gives NULL; a date always gives a quoted ISO literal.
  rt::Variant SQLValue(rt::Variant Valor, const QString& Tipo);
  rt::Variant SQLValue2(rt::Variant Valor, const QString& Tipo);
  // ADO DataTypeEnum classification of a field type code.
  bool adodate(const rt::Variant& Qtype) const;
  bool ADOText(const rt::Variant& Qtype) const;
  bool ADONumeric(const rt::Variant& Qtype) const;
  bool ADOCurrency(const rt::Variant& Qtype) const;
  bool ADOBoolean(const rt::Variant& Qtype) const;
  // "'" for date and text codes, "" for the others.
  QString ADOComilla(const rt::Variant& Qtype) const;

  // ---- Object names ----
  // "a.b": a when rnPart is 0, else b; with two or more full stops, StripOwner(rsName) (which
  // also changes rsName).
  QString stSTF(QString& rsName, int16_t rnPart);
  // "[" + name + "]" for a name with a blank that has no bracket yet.
  QString AddBrackets(const QString& rObjName) const;
  // The name before "->" less its last character; raises 5 when the name starts with "->".
  QString StripConnect(const QString& rsTblName) const;
  // The name without its first and last characters when it starts with "[".
  QString StripBrackets(const QString& rsObjName) const;
  // Everything after the first full stop; rsTblName is set to the result.
  QString StripOwner(QString& rsTblName) const;
  // The folder of a path ("" without a folder); never raises.
  QString StripFileName(const QString& rsFileName) const;

  // ---- Schema ----
  // Adds a column (ALTER TABLE dbo.Tabla ADD ...) through EjecutaConsultaSQL; a failure goes to
  // gBaseDatos' TratamientoErrores ("errAddField").
  void AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                const std::optional<rt::Variant>& ValorDefault = std::nullopt);
  // Whether the connection has a table or view of that name (trimmed, any case).
  bool ExisteTablaDB(const QString& Tabla);
  // Whether the table has the column; always true on an Oracle session.
  bool ExisteCampoDB(const QString& Tabla, const QString& Campo);
  // Adds the column when the table exists without it and Agregar; always true.
  bool VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo,
                  bool PermiteNulos, const std::optional<rt::Variant>& ValorDefault);

  // ---- Single values ----
  // MAX of the column (WHERE Condicion when not blank): its text when Tipo is 7, else its
  // leading number; Empty without a row. On V_MA_ARTICULOS an article code starting with "0" is
  // never the maximum: Condicion (the caller's variable when given) is extended to exclude
  // them. Errors reach the caller.
  rt::Variant BuscaMaximo(const QString& QueTabla, const QString& QueCampo,
                          const rt::Variant& Tipo = rt::Variant(), QString* Condicion = nullptr);
  // MIN of the column, as a leading number; Empty without a row. Errors reach the caller.
  rt::Variant BuscaMinimo(const QString& QueTabla, const QString& QueCampo,
                          const rt::Variant& Tipo = rt::Variant(),
                          const std::optional<QString>& Condicion = std::nullopt);
  // MAX of the column as a leading number (0 for an empty table); Empty without a row.
  rt::Variant BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo,
                                const QString& Tipo, const QString& Condicion);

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

  // The lost-connection protocol. The two shapes differ in how they count failed re-opens.
  enum class Forma { A, B };
  // Re-opens the connection after a lost one. True: run the failed step again; false: go on
  // to the operation's ordinary error handling. Ends the program when the operator says No.
  bool ReconectarTrasPerdida(Forma forma, int16_t& contador);
  // The connection was opened and is closed now (a re-open failed): it is re-opened first, with
  // the lost-connection protocol of `forma`, so that no operation fails on it for that alone.
  void AbrirSiCerrada(Forma forma, int16_t contador);
  // Starts the time of PlazoOperacion from now (none without a command time-out).
  void IniciarPlazo();
  // Milliseconds a re-open may wait now.
  long TiempoParaAbrir();
  // The session connection's first error is a lost connection (native 11) or the command
  // time-out the client gave up at.
  static bool SesionPerdida();
  // gCnn has a transaction open (also one lost with its session and not yet rolled back): a
  // lost connection is then never re-opened and nothing is run again.
  bool TransaccionAbierta();
  // Runs the statement once, as a script on Oracle, and gives the rows it affected and (not on
  // Oracle) its recordset; every error reaches the caller.
  void EjecutarSentencia(QString& SentenciaSQL, long* RecordsAffected,
                         std::shared_ptr<ado::Recordset>* LRCS);
  // The body of ExisteEnTabla (`todas` false) and ExisteEnTablaST (`todas` true: every matching
  // row, untrimmed, on `sesion`, without synonyms or Oracle rewriting).
  bool Existe(bool todas, const std::shared_ptr<ado::Connection>& sesion, const QString& Tabla,
              const QString& ValorBuscado, const QString& Campo, ado::Recordset* LRCS,
              const rt::Variant& Tipodato, const QString& Condicion, bool SoloLectura);
  // Opens LRCS as AbrirRecordset does, letting every error reach the caller.
  void AbrirSinManejo(QString& SentenciaSQL, ado::Recordset& LRCS,
                      const std::shared_ptr<ado::Connection>& Conexionactiva, int CursorType,
                      int LockType, long Options, bool ConvOracle);
  bool OracleEnConexion();
  rt::Variant ValorSQL(const rt::Variant& Valor, const QString& Tipo);

  maker::Funciones funciones_;
  std::optional<std::chrono::steady_clock::time_point> plazo_;
  bool conPlazo_ = false;  // a PlazoOperacion lives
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

// Whether a statement opens, commits or rolls back a transaction: BEGIN, COMMIT or ROLLBACK
// followed by TRAN (any case). A name that merely contains the letters does not count.
bool MencionaTransaccion(const QString& sql);
// A text as an SQL string literal: between apostrophes, inner apostrophes doubled.
QString TextoSQL(const QString& text);
// The statement DatosTabla runs.
QString SentenciaDatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                            const rt::Variant& Tipodato, const QString& Condicion, bool UsaTrim);
// The question asked when the session's connection stays lost.
QString TextoConexionPerdida();
