#pragma once
// Session values the data layer reads. The start-up and the settings load write them; they live
// here because the data layer sits below the application shell.

#include <QString>

// The logged-in operator and that operator's password.
extern QString gUsuarioSesion;
extern QString gClaveSesion;
// Setting SS_CONFIDENCIALIDAD: confidential synonyms also apply to ledger-entry statements.
extern bool gSSConfidencialidad;
