// The two look-ups the administrator check makes: whether a table exists and one value of a
// row.

#include "data/db_dll.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"

namespace {

QString Literal(const QString& text) {
  return rt::Replace(text, QStringLiteral("'"), QStringLiteral("''"));
}

}  // namespace

bool DB_Dll::ExisteTablaDB(const QString& Tabla) {
  bool existe = false;
  const std::vector<rt::Step> pasos = {[&] {
    auto rs = gCnn->OpenSchema(ado::adSchemaTables);
    const QString buscada = rt::Trim(Tabla);
    while (rs->State() == ado::adStateOpen && !rs->EOF_()) {
      if (rt::TextEquals(rt::Trim(rs->Fields(QStringLiteral("TABLE_NAME")).Value().Text()),
                         buscada)) {
        existe = true;
        break;
      }
      rs->MoveNext();
    }
  }};
  rt::RunSteps(pasos, [&](const rt::Error& e) {
    return TratamientoErrores(e, std::nullopt, QStringLiteral("VerificaCampos"));
  });
  return existe;
}

QString DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado,
                           const QString& CampoDevuelto, const QString& Campo, int Tipodato,
                           const QString& Condicion, bool UsaTrim, bool IgnoraError) {
  QString sql =
      QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE ");
  if (Tipodato == 7) {
    sql += Campo + QStringLiteral(" = #") + rt::Trim(ValorBuscado) + QStringLiteral("# ");
  } else if (Tipodato == 3 || Tipodato == 4 || Tipodato == 5) {
    sql += Campo + QStringLiteral(" = ") + rt::Trim(QString::number(rt::Val(ValorBuscado)));
  } else if (UsaTrim) {
    sql += QStringLiteral("LTRIM(RTRIM(") + Campo + QStringLiteral(")) ='") +
           Literal(rt::Trim(ValorBuscado)) + QStringLiteral("' ");
  } else {
    sql += Campo + QStringLiteral(" ='") + Literal(ValorBuscado) + QStringLiteral("' ");
  }
  if (!rt::Trim(Condicion).isEmpty()) sql += QStringLiteral(" AND ") + Condicion;
  sql = SS_TSinonimos(sql);

  QString valor;
  auto rs = std::make_shared<ado::Recordset>();
  const std::vector<rt::Step> pasos = {
      [&] {
        if (rs->State() == ado::adStateOpen) rs->Close();
        rs->Open(EsOracle() ? ORACLE_Dicc(sql) : sql, gCnn, ado::adOpenForwardOnly,
                 ado::adLockReadOnly, -1);
      },
      [&] {
        if (!gOpenFlag) return;
        if (rs->State() == ado::adStateOpen && !rs->BOF())
          valor = funciones_.CampoATexto(rs->Fields(CampoDevuelto).Value());
      },
      [&] {
        if (rs->State() == ado::adStateOpen) rs->Close();
      },
  };
  const bool completo = rt::RunSteps(pasos, [&](const rt::Error& e) -> int {
    if (IgnoraError) return rt::kLeave;
    return ui::MsgBox(e.Description(), 18, QStringLiteral("Aviso al Operador"));
  });
  if (!completo && IgnoraError) return QString();
  return gOpenFlag ? valor : QString();
}
