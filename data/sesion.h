#pragma once
// Session values the data layer reads. The start-up and the settings load write them; they live
// here because the data layer sits below the application shell.

#include <QString>

// The logged-in operator and that operator's password.
extern QString gUsuarioSesion;
extern QString gClaveSesion;
// Setting SS_CONFIDENCIALIDAD: confidential synonyms also apply to ledger-entry statements.
extern bool gSSConfidencialidad;

// Puts the data layer's session state back as a fresh process has it: the four instances
// released (an instance nobody else holds closes its connection), the values above cleared, no
// connection dialog and no file dialog installed, the synonym exception lists empty, and the
// provider without a batch progress or injected faults. The schema upgrade every DB_Dll installs
// on the provider's opens stays: it holds nothing of the session, and a DB_Dll that outlives the
// reset still needs it. ReiniciarSesion of the shell calls this.
void ReiniciarDatos();
