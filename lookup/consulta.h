#pragma once
// The lookup controller Lib_ClsCons3: the one object through which a window lets the operator
// pick a row of a table. The caller names a table or view (or gives a whole SELECT), says which
// column it wants back in CampoDevuelto and calls ConsultaSearch; the controller builds the
// lookup statement (from consultas.kvt, from built-in column lists or from the table's own
// columns), shows the list dialog Lib_FrmCons3 or the tree dialog Lib_FrmCons3Tree modally and
// keeps what the operator chose in ValorDevuelto, Valores and Cantidades. It also offers three
// small pickers over option texts or the lines of a file. The one instance is gConsulta,
// created on first use; creating it reads its settings.

#include <QString>
#include <QStringList>

#include "data/auto_new.h"
#include "platform/runtime/collection.h"
#include "platform/runtime/variant.h"

class Lib_ClsCons3 {
 public:
  // Reads the settings Stk_Nivel1..4, MostrarStockenConsultas and UsaConsultaLike once.
  Lib_ClsCons3();
  ~Lib_ClsCons3();

  // ---- Public variables ----
  rt::Variant StkNivel1, StkNivel2, StkNivel3, StkNivel4;
  QString MuestraStock;
  rt::CollectionPtr CmpsDevueltos = rt::Collection::New();
  rt::CollectionPtr Valores = rt::Collection::New();
  rt::CollectionPtr Cantidades;
  bool Checks = false;
  rt::Variant ValorDevuelto;
  QString gConnString;
  QString gRutaMascaraConsultas;
  bool gUsarMascarasConsultas = false;
  bool UsaCantidades = false;
  QString CampoDevuelto;

  // ---- Lookups ----
  // Builds the lookup statement for `sql` (a bare table or view name, or a SELECT), shows the
  // tree dialog when TreeView, else the list dialog, and keeps the results. CmpsDevueltos is
  // handed to the list dialog, emptied in place afterwards and the caller's variable set to
  // null. CampoBusqueda and Where come back as the controller used them.
  void ConsultaSearch(QString sql, rt::CollectionPtr& CmpsDevueltos, QString& Clave,
                      QString& CampoBusqueda, QString& Where, QString& SentenciaOpcional,
                      bool& TreeView, QString& ValoresDefault);
  // Kept for the class's interface; does nothing.
  void GrabaConsultaDefault() {}

  // ---- Pickers ----
  // A check list over option values whose first character is the starting mark ("1" checked)
  // and the rest the text; the texts left checked come back in Valores. Returns "".
  QString CheckOpciones(const QString& Titulo, const rt::CollectionPtr& CmpsDevueltos,
                        const QStringList& Opc);
  // A single-choice list over option texts; the chosen text, "" when cancelled.
  QString MenuOpciones(const QString& Titulo, const QStringList& Opc);
  // A single-choice list over the lines of a text file; the chosen line, "" when cancelled or
  // when the file does not exist (then a message says so).
  QString ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo,
                               const QString& Separador = {});

  // The statement ConsultaSearch would show, without showing anything (the message about an
  // unconfigured lookup aside). False when the lookup stops there. Same argument rules.
  bool ArmarSentencia(QString sql, QString& CampoBusqueda, QString& Where,
                      const QString& SentenciaOpcional, QString& sentencia);

 private:
  enum class Picker { Checks, Menu, File };
  QString MostrarPicker(Picker kind, const QString& Titulo, const QStringList& filas,
                        const QList<bool>& marcas);
  bool UsaConsultaLike = false;
};

extern AutoNew<Lib_ClsCons3> gConsulta;

// Puts the lookups' state back as a fresh process has it: gConsulta released (the next use makes
// an unconfigured controller). The test fixtures call it beside ReiniciarSesion; the controller
// handed to the start-up is taken back there.
void ReiniciarConsulta();

// The row limit of lookup statements from a "TopConsArt" text: its leading number rounded half
// to even, 1000 when that is 0 or less.
long LimiteFilasConsulta(const QString& topConsArt);

// Writes the default lookup definitions into the file gConsulta.gRutaMascaraConsultas names,
// after the last complete record. Errors reach the caller.
void CrearDefinicionesConsulta();

// Hands gConsulta to the start-up (IniciarAplicacion configures it); the program does this once
// before the start-up runs.
void InstalarConsultaEnInicio();
