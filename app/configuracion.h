#pragma once
// The settings table TA_CONFIGURACION: reading and writing one setting on the session database
// and on the statistics database, and the session settings loaded once at start-up.
//
// Group "DATOS" (any case) does not filter on GRUPO: a key is found under any group, and the
// first row wins. Keys and groups go into the statements as escaped literals.

#include <QString>
#include <cstdint>

#include "data/sesion.h"  // gSSConfidencialidad, loaded here
#include "platform/runtime/currency.h"
#include "platform/runtime/variant.h"

// The table LeerConfiguracion and GrabarConfiguracion use; blank reads as "TA_CONFIGURACION".
extern QString gTablaConfiguracion;

// ---- Session settings loaded by CargarConfiguracion (key in the table in brackets) ----
extern bool gMostrarStockenConsultas;          // [MostrarStockenConsultas]
extern QString gTituloClientes;                // [TituloClientes]
extern QString gTituloProveedores;             // [TituloProveedores]
extern QString gRutaDocTareas;                 // Carpeta + "KVDOCTareas.kvt"
extern bool gExigeClaveConsultaLikeArticulos;  // [EXIGECLAVECONSULTALIKEARTICULOS]
extern bool gUsaConsultaLike;                  // [UsaConsultaLike]
extern QString gCantidadDecimales;             // [CantidadDecimales]
extern bool gUsaMultilesMonedas;               // [UsaMultilesMonedas]
extern bool gUsaFacturaProforma;               // [UsaFacturaProforma], then the user's
extern bool gUsaCCosto;                        // [USACCOSTO]
extern bool gUsaStkStockUdKg;                  // [USA_STK_STOCK_UDKG]
extern QString gUnidadNegocio;                 // TA_USUARIOS.UNegocio, "   1" when none
extern QString gClasePUsa;                     // TA_USUARIOS.clasepusa without commas
extern QString gUnidadMedidaM3;                // [UNIDADDEMEDIDA_M3]
extern QString gUnidadMedidaBL;                // [UNIDADDEMEDIDA_BL]
extern QString gUnidadMedidaKG;                // [UNIDADDEMEDIDA_KG]
extern int16_t gPeriodo;                       // [PERIODO]
extern bool gRazonSocialPorUneg;               // [RazonSocialPorUneg]
extern bool gValidaCodigoBarra;                // [VALIDACODIGOBARRA]
extern int32_t gCFondo;                        // [CFondo], 0 becomes &HFFFF00
extern int32_t gCLetra;                        // [CLetra]
extern bool gModuloOrdenDeTrabajo;             // [ModuloOrdenDeTrabajo]
extern bool gVModificaCPrecio;                 // [V_ModificaCPrecio]
extern bool gCModificaCPrecio;                 // [C_ModificaCPrecio]
extern bool gMaderera;                         // [MADERERA]
extern QString gMadTiras;                      // [MAD_TIRAS]
extern QString gMadP2;                         // [MAD_P2]
extern QString gMadML;                         // [MAD_ML]
extern QString gMadM2;                         // [MAD_M2]
extern QString gMadHojas;                      // [MAD_HOJAS]
extern QString gMadMLP2;                       // [MAD_ML_P2]
extern QString gMadM2P2;                       // [MAD_M2_P2]
extern QString gMadMLM2;                       // [MAD_ML_M2]
extern QString gCuentaCtroDist;                // [CuentaCtroDist]
extern rt::Currency gMaxDto;                   // [MaxDto]
extern rt::Currency gMaxDtoProforma;           // [MaxDtoProforma]
extern bool gPideClaveStockNeg;                // [PideClave_StockNeg]
extern bool gPideClaveMarkUpBase;              // [PideClave_MarkUpBase]
extern bool gPideClaveLimiteCredito;           // [PideClave_LimiteCredito]
extern bool gSSBloqueoActivo;                  // [SS_BloqueoActivo]
extern bool gUtilizarFechaDia;                 // [UTILIZARFECHADIA]
extern bool gAsignacionAutomaticaDeLoteING;    // [AsignacionAutomaticaDeLoteING]
extern bool gAsignacionAutomaticaDeLoteINGOP;  // [AsignacionAutomaticaDeLoteINGOP]
extern int16_t gCondIvaEmpresa;                // [CONDIVAEMPRESA], then the unit's
extern QString gTopDefault;                    // [Top_Default], "1000" when blank

// The value of a setting on the session database: " " when the key has no row (ValorAux then
// ""), "" for a null value, "" at once when the session is not connected (ValorAux untouched).
// "THEME" blank or missing reads "1". Errors ask the operator (label "Cfg"): 4 repeats the
// failing step, 5 goes on, anything else gives "".
QString LeerConfiguracion(const QString& Clave, QString& ValorAux,
                          const QString& Grupo = QStringLiteral("DATOS"));
// The same on the statistics database, always on TA_CONFIGURACION and without a group filter,
// whether or not a session is open (label "CfgKV").
QString LeerConfiguracionKV(const QString& Clave, QString& ValorAux);

// Writes a setting on the session database: the row of the key (looked up untrimmed) is updated,
// or added when there is none; with Borrar the row is deleted instead, and a key without a row
// is left alone. The key is stored trimmed and upper-cased, the value trimmed with Recortar;
// ValorAux is written only when not empty. Errors are passed over silently.
void GrabarConfiguracion(const QString& Clave, const rt::Variant& Valor, const QString& ValorAux,
                         bool PoliticaNegocio, const QString& Grupo, bool Recortar,
                         bool Borrar = false);
// The same on the statistics database: no group filter, no delete, ValorAux always trimmed.
void GrabarConfiguracionKV(const QString& Clave, const rt::Variant& Valor, const QString& ValorAux,
                           bool PoliticaNegocio, const QString& Grupo, bool Recortar);

// Loads the session settings above, and the session user's TA_USUARIOS row; `Carpeta` is the
// application folder ending in its separator. Every step passes over its errors.
void CargarConfiguracion(const QString& Carpeta);
