#pragma once
// The session start-up the main window runs first in its Load event.

// Opens the session (parameters, connection, login, settings, access row) with no parameter
// string of its own, so the command line's is used; ends the program when none can be opened.
void IniciarSesionPrograma();
