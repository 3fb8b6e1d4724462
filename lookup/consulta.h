#pragma once
// The lookup controller Lib_ClsCons3, as far as the start-up configures it: the connection
// string it hands to its dialogs, whether bare table names are looked up in consultas.kvt, and
// that file's path. The one instance is gConsulta, created on first use.

#include <QString>

#include "data/auto_new.h"

class Lib_ClsCons3 {
 public:
  QString gConnString;
  bool gUsarMascarasConsultas = false;
  QString gRutaMascaraConsultas;
};

extern AutoNew<Lib_ClsCons3> gConsulta;

// Writes the default lookup definitions into the file gConsulta.gRutaMascaraConsultas names,
// after the last complete record. Errors reach the caller.
void CrearDefinicionesConsulta();

// Hands gConsulta to the start-up (IniciarAplicacion configures it); the program does this once
// before the start-up runs.
void InstalarConsultaEnInicio();
