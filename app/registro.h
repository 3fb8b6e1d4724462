#pragma once
// The session's rows in the suite's shared tables: one Control_Acceso row per program session
// (entry, then exit time), audit rows of V_MV_CPTEACCIONES and error rows of AUX_ERR; the server's
// date-time; and the session's shut-down. Dates and date-times are written as ISO 8601 literals.

#include <QDateTime>
#include <QString>
#include <vector>

// The Id of this session's Control_Acceso row; 0 until it is written (and when it is not).
extern long gIdAcceso;
// The batch process the audit rows name; nothing in this program sets it.
extern QString gProcesoLote;

// How the entry row treats a sibling program of the suite, by its name (ignoring case).
struct AliasPrograma {
  enum Tipo {
    Alias,     // logged under the name `alias`
    SinTarea,  // logged with an empty task, without looking it up
    SinFila,   // writes no row at all
  };
  QString programa;
  Tipo tipo = Alias;
  QString alias;
};
// The table of the entry row's alias step; first match wins. It names sibling programs only, so
// it is empty by default: this program is never in it.
std::vector<AliasPrograma>& TablaAliasProgramas();

// Writes the session's Control_Acceso row (through the transaction executor) and keeps its Id
// in gIdAcceso. `Programa` empty means this program. Passes over every error.
void RegistrarAccesoTarea(const QString& Programa = {});
// Stamps the exit time on the session's own row, unless it is already closed.
void RegistrarEgresoAcceso();
// Inserts one audit row. An empty IdComplemento becomes "0", in the caller's variable too.
// Action: "ER" with EsError, else "A" with EsAlta, else "M" with EsModificacion, else "B".
// Passes over every error.
void RegistrarAccion(const QString& TC, const QString& IdComprobante, QString& IdComplemento,
                     bool EsAlta, bool EsModificacion, bool EsBaja, const QString& DetalleSistema,
                     const QString& Cuenta, int EsError);
// Appends one AUX_ERR row. An empty Proceso becomes the executable's name, in the caller's
// variable too. Passes over every error.
void RegistrarError(const QString& Sentencia, QString& Proceso, long NroError,
                    const QString& Descripcion);
// The server's date-time to the whole second. When the server gives none: with the setting
// UTILIZARFECHADIA the date of setting FECHAOPERHASTA when it reads as one, else the local clock.
QDateTime FechaServidor();
// The session's end: the exit time, then the shared objects are released.
void CerrarSesion();
