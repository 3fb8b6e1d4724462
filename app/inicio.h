#pragma once
// The start-up: the program folder made owner-only (what an earlier version left readable by
// others is tightened), the session parameters, the main and the statistics connections, the lookup
// controller's settings, the session settings and the operator's login, with up to three
// attempts through the connection dialog. Every way it cannot complete ends the program through
// rt::End: status 1 when the connection is not made, the dialog is cancelled or the attempts run
// out; status 2 after an unexpected error, which is first logged in KVERR.LOG and shown once.

#include <QString>
#include <cstdint>

// "DSN=<db>; UID=<login>; PWD=<password>" of the session connection, for the reports.
extern QString gCadenaODBC;
// The command time-out in seconds, from the statistics database's "TimeOut" (90 by default).
extern int16_t gTimeOutComando;

// The statistics database: its name, login and password alike.
inline const QString kBaseEstadisticas = QStringLiteral("VE_ZIZODIRIZUZO");

// The lookup controller as the start-up configures it. The lookup subsystem installs its
// controller here before the start-up runs; with none installed the step is skipped.
class ConsultaInicio {
 public:
  virtual ~ConsultaInicio() = default;
  // Sets the controller's gConnString, gUsarMascarasConsultas and gRutaMascaraConsultas.
  virtual void Configurar(const QString& gConnString, bool gUsarMascarasConsultas,
                          const QString& gRutaMascaraConsultas) = 0;
  // Writes the default lookup definitions to gRutaMascaraConsultas; errors reach the caller.
  virtual void CrearDefinicionesConsulta() = 0;
};
// Installs the controller (nullptr removes it); returns the previous one.
ConsultaInicio* InstalarConsultaInicio(ConsultaInicio* consulta);

// The start-up. Returns with the session open and the user accepted, or ends the program.
void IniciarAplicacion(bool& UsarIni, QString& Parametros, QString& CadenaConexion,
                       long& UbicacionCursor);

// Whether the user may work: a name equal to the session's database (any case) passes without a
// read; otherwise the user's TA_USUARIOS row of the accepted systems ('TORVEX' for a program
// named TORVEX, else 'qz417mr' and 'ZEKO') must hold that password, compared ignoring case.
// A row found makes the name the session user. Errors reach the caller.
bool ValidarUsuario(QString& NombreUsuario, QString& ClaveUsuario);

// The executable name the user check goes by: rt::App::EXEName() unless pinned (tests); an
// empty name follows the program again.
void FijarNombrePrograma(const QString& nombre);

// Opens the statistics database on the session's server and sets gTimeOutComando from its
// "TimeOut" setting (written as 0 when missing); 0 or below, out of range or unreadable gives 90.
// Passes over every error.
void ConectarEstadisticas();
