#include "data/sesion.h"

QString gUsuarioSesion;
QString gClaveSesion;
bool gSSConfidencialidad = false;
