/*
 * Keeps the six family-code level widths and their cumulative ends in globals, read from the
 * settings. The kLargos and kFines tables let the loops reach those globals by level index.
 * LeerNivelesFamilia fills the widths and AcumularNivelesFamilia the ends, each reading the
 * settings itself. ObtenerFamiliaPadre reads only the ends, so AcumularNivelesFamilia has to run
 * before it.
 */
#include "layout/ast.h"

#include "app/configuracion.h"
#include "platform/runtime/numbers.h"

int16_t gLargoNivelFamilia1 = 0, gLargoNivelFamilia2 = 0, gLargoNivelFamilia3 = 0,
        gLargoNivelFamilia4 = 0, gLargoNivelFamilia5 = 0, gLargoNivelFamilia6 = 0;
int16_t gLargoFamiliaTotal = 0;
int16_t gFinNivelFamilia1 = 0, gFinNivelFamilia2 = 0, gFinNivelFamilia3 = 0, gFinNivelFamilia4 = 0,
        gFinNivelFamilia5 = 0, gFinNivelFamilia6 = 0;
int16_t gFinFamiliaTotal = 0;

namespace {

int16_t* const kLargos[6] = {&gLargoNivelFamilia1, &gLargoNivelFamilia2, &gLargoNivelFamilia3,
                             &gLargoNivelFamilia4, &gLargoNivelFamilia5, &gLargoNivelFamilia6};
int16_t* const kFines[6] = {&gFinNivelFamilia1, &gFinNivelFamilia2, &gFinNivelFamilia3,
                            &gFinNivelFamilia4, &gFinNivelFamilia5, &gFinNivelFamilia6};

QString LeerNivel(int n) {
  QString aux;
  return LeerConfiguracion(QStringLiteral("FLIA_NIVEL%1").arg(n), aux, QStringLiteral("DATOS"));
}

}  // namespace

int16_t AnchoDeConfiguracion(const QString& valor) {
  return rt::CInt(rt::Val(valor));
}

void LeerNivelesFamilia() {
  int16_t total = 0;
  for (int i = 0; i < 6; ++i) {
    *kLargos[i] = AnchoDeConfiguracion(LeerNivel(i + 1));
    total = rt::AddInteger(total, *kLargos[i]);
  }
  gLargoFamiliaTotal = total;
}

void AcumularNivelesFamilia() {
  double anterior = 0;
  for (int i = 0; i < 6; ++i) {
    const double valor = rt::Val(LeerNivel(i + 1));
    *kFines[i] = rt::CInt(i == 0 ? valor : valor + anterior);
    anterior = *kFines[i];
  }
  gFinFamiliaTotal = gFinNivelFamilia6;
}

QString ObtenerFamiliaPadre(const QString& codigo) {
  const int largo = codigo.size();
  for (int i = 0; i < 6; ++i) {
    // With ends 2, 4, 7, the code "ABCD" matches the second end and gives "AB". When two levels
    // share an end, the first one wins.
    if (largo != *kFines[i]) continue;
    if (i == 0) return QString();
    return codigo.left(std::max<int>(0, *kFines[i - 1]));
  }
  return QString();
}
