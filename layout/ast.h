#pragma once
// Family code levels: the widths of the six levels of an article family code (settings
// FLIA_NIVEL1..FLIA_NIVEL6, group DATOS), their cumulative ends, and the parent of a code.

#include <QString>
#include <cstdint>

extern int16_t gLargoNivelFamilia1, gLargoNivelFamilia2, gLargoNivelFamilia3, gLargoNivelFamilia4,
    gLargoNivelFamilia5, gLargoNivelFamilia6;
extern int16_t gLargoFamiliaTotal;
extern int16_t gFinNivelFamilia1, gFinNivelFamilia2, gFinNivelFamilia3, gFinNivelFamilia4,
    gFinNivelFamilia5, gFinNivelFamilia6;
extern int16_t gFinFamiliaTotal;

// Reads the six widths and their 16-bit sum (an overflow raises 6 to the caller).
void LeerNivelesFamilia();
// Reads the settings again and sets the ends: end1 = width1, endN = (widthN + end(N-1))
// rounded half to even, the sum taken in double precision.
void AcumularNivelesFamilia();
// The parent of a family code: the code cut to the end of the level before the first level
// whose end equals its length; "" for a level-1 code and for a length that matches no end.
QString ObtenerFamiliaPadre(const QString& codigo);

// The width a setting text stands for: its leading number ("." decimal point), rounded half to
// even; 0 when it has none. Raises 6 outside the 16-bit range.
int16_t AnchoDeConfiguracion(const QString& valor);
