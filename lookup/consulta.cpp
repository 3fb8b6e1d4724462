#include "lookup/consulta.h"

#include "app/inicio.h"
#include "lookup/definiciones.h"

AutoNew<Lib_ClsCons3> gConsulta;

void CrearDefinicionesConsulta() {
  EscribirDefinicionesPorDefecto(gConsulta->gRutaMascaraConsultas);
}

namespace {

class ConsultaDelInicio : public ConsultaInicio {
 public:
  void Configurar(const QString& connString, bool usarMascaras, const QString& ruta) override {
    gConsulta->gConnString = connString;
    gConsulta->gUsarMascarasConsultas = usarMascaras;
    gConsulta->gRutaMascaraConsultas = ruta;
  }
  void CrearDefinicionesConsulta() override { ::CrearDefinicionesConsulta(); }
};

}  // namespace

void InstalarConsultaEnInicio() {
  static ConsultaDelInicio consulta;
  InstalarConsultaInicio(&consulta);
}
