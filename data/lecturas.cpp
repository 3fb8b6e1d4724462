// Reading by key: whether a row exists, and one column of the first matching row.

#include "data/db_dll.h"
#include "data/pasos.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/locale.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"

namespace {

// The type code of a Tipodato: 8 text, 7 date, 3/4/5 number; -1 for anything else. A single
// apostrophe counts as text where `comillaEsTexto`.
long CodigoTipo(const rt::Variant& tipo, bool comillaEsTexto) {
  // A string Tipodato is tested here because the numeric test below would reject it; the existence
  // tests pass false, so for them an apostrophe gives -1 and the value goes into the statement
  // unquoted.
  if (tipo.IsString() && tipo.ToString() == QLatin1String("'")) return comillaEsTexto ? 8 : -1;
  // Empty, null, object and non-numeric variants give -1, which every statement builder here
  // treats as "append the value as written".
  if (tipo.IsEmpty() || tipo.IsNull() || tipo.IsObject() || !tipo.IsNumeric()) return -1;
  long codigo = -1;
  rt::Try([&] { codigo = long(tipo.ToDouble()); });
  return codigo;
}

// Asks the operator about the error (Abort/Retry/Ignore) and sends the run where the answer says.
int PreguntarDestino(const rt::Error& e, int failing) {
  // datos::Destino maps the operator's answer: Retry repeats `failing`, Ignore goes on with
  // `failing + 1`, and anything else gives -1, which ends the run.
  return datos::Destino(ui::MsgBox(e.Description(), 18, QStringLiteral("Aviso al Operador")),
                        failing);
}

bool EsNumero(long codigo) {
  return codigo == 3 || codigo == 4 || codigo == 5;
}

// A date typed as text, as an ISO literal; text that reads as no date is quoted as it is.
QString LiteralFecha(const QString& valor) {
  // Trimming first keeps surrounding blanks from blocking the date parse and out of the quoted
  // fallback.
  const QString v = rt::Trim(valor);
  if (const auto fecha = rt::ParseDate(v))
    return QStringLiteral("'") + rt::DateSqlAuto(*fecha) + QStringLiteral("'");
  return TextoSQL(v);
}

// The leading number of the text, written with a full stop whatever the locale.
QString LiteralNumero(const QString& valor) {
  // Formatting with the point locale keeps a decimal comma out of the SQL, so the literal reads
  // the same whatever the client's locale.
  return rt::Trim(rt::FormatGeneral(rt::Val(valor), rt::Locale::Point()));
}

// The statement of the existence tests. `todas` is the form that reads every matching row and
// compares text untrimmed.
QString SentenciaExiste(bool todas, const QString& Tabla, const QString& ValorBuscado,
                        const QString& Campo, long tipo, const QString& Condicion) {
  // The single-row form is enough to decide existence; the all-rows form is the one
  // ExisteEnTablaST asks for.
  const QString select =
      todas ? QStringLiteral("SELECT * FROM ") : QStringLiteral("SELECT TOP 1 * FROM ");
  // A non-empty Condicion replaces the Campo test entirely: ValorBuscado and the type code are
  // then ignored.
  if (!Condicion.isEmpty()) {
    // The search ignores case and needs blanks on both sides of WHERE, since rt::InStr returns a
    // 1-based position and 0 when absent. A condition already holding " WHERE " is appended as it
    // is; a bare predicate gets WHERE put before it.
    const bool tieneWhere = rt::InStr(Condicion, QStringLiteral(" WHERE "), rt::Compare::Text) > 0;
    return select + Tabla +
           (todas ? QStringLiteral(" with(nolock)  ") : QStringLiteral(" with(nolock) ")) +
           (tieneWhere ? QStringLiteral(" ") : QStringLiteral(" WHERE ")) + Condicion;
  }
  // The two forms differ only in the number of blanks, which the server ignores.
  const QString where =
      todas ? QStringLiteral(" with(nolock)   WHERE ") : QStringLiteral(" with(nolock)  WHERE ");
  // For text, the single-row form compares both sides trimmed, so a stored "AB  " matches a sought
  // " AB". The all-rows form compares the untrimmed column with the untrimmed value.
  if (tipo == 8) {
    if (todas)
      return select + Tabla + where + Campo + QStringLiteral(" =") + TextoSQL(ValorBuscado);
    return QStringLiteral("SELECT TOP 1  * FROM ") + Tabla + where +
           QStringLiteral("LTRIM(RTRIM(") + Campo + QStringLiteral(")) =") +
           TextoSQL(rt::Trim(ValorBuscado));
  }
  // LiteralFecha turns a parsable text into an ISO literal and quotes anything else as plain text.
  if (tipo == 7)
    return select + Tabla + where + Campo + QStringLiteral(" = ") + LiteralFecha(ValorBuscado) +
           QStringLiteral(" ");
  if (EsNumero(tipo))
    return select + Tabla + where + Campo + QStringLiteral(" = ") + LiteralNumero(ValorBuscado);
  // Any other code, -1 included, appends ValorBuscado unquoted, so the caller has to pass a value
  // that is already valid SQL.
  return select + Tabla + where + Campo + QStringLiteral(" = ") + ValorBuscado;
}

}  // namespace

// This is the single-row, trimmed-text test on this instance's own connection. The statement also
// goes through SS_TSinonimos, and through ORACLE_Dicc when no recordset is passed.
bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                           ado::Recordset* LRCS, const rt::Variant& Tipodato,
                           const QString& Condicion, bool SoloLectura) {
  return Existe(false, nullptr, Tabla, ValorBuscado, Campo, LRCS, Tipodato, Condicion, SoloLectura);
}

// This is the all-rows test on gBaseDatos's connection instead of this instance's. The statement
// gets neither the synonym nor the dictionary translation.
bool DB_Dll::ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado,
                             const QString& Campo, ado::Recordset* LRCS,
                             const rt::Variant& Tipodato, const QString& Condicion,
                             bool SoloLectura) {
  return Existe(true, gBaseDatos->gCnn.Get(), Tabla, ValorBuscado, Campo, LRCS, Tipodato, Condicion,
                SoloLectura);
}

bool DB_Dll::Existe(bool todas, const std::shared_ptr<ado::Connection>& sesion,
                    const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                    ado::Recordset* LRCS, const rt::Variant& Tipodato, const QString& Condicion,
                    bool SoloLectura) {
  QString sql;
  bool resultado = false;
  int16_t contador = 0;
  const PlazoOperacion plazo(*this);
  // `contador` is shared with the handler's ReconectarTrasPerdida calls, so the open and the
  // reconnections count against the same variable.
  AbrirSiCerrada(Forma::A, contador);
  std::shared_ptr<ado::Recordset> temporal;
  // Nothing ever sets this, so a run goes through all six steps unless a step raises and the
  // handler sends it elsewhere.
  const bool salir = false;
  // The instance's own connection is read at the open, so a re-opened one is used on a retry.
  const auto conexion = [&]() -> const std::shared_ptr<ado::Connection>& {
    return todas ? sesion : gCnn.Get();
  };
  // Each action is a separate step so that a Retry repeats only the step that raised. For example,
  // a failing Open is retried without the statement being rebuilt or translated again.
  const std::vector<std::function<void()>> pasos = {
      [&] {
        sql = SentenciaExiste(todas, Tabla, ValorBuscado, Campo, CodigoTipo(Tipodato, false),
                              Condicion);
      },
      [&] {
        if (!todas) sql = SS_TSinonimos(sql);
      },
      [&] {
        // A caller's recordset left open from earlier use is closed, so that it can be opened on
        // the new statement.
        if (LRCS && LRCS->State() == ado::adStateOpen) LRCS->Close();
      },
      [&] {
        if (LRCS) {
          // With SoloLectura, forward-only read-only overrides the recordset's own cursor and lock
          // settings; without it, those settings are kept. The caller gets the recordset back open
          // on the result.
          LRCS->Open(sql, conexion(),
                     SoloLectura ? int(ado::adOpenForwardOnly) : LRCS->CursorType(),
                     SoloLectura ? int(ado::adLockReadOnly) : LRCS->LockType(), -1);
        } else {
          // Without LRCS a private recordset is used. It is closed and dropped in the last step,
          // after resultado has been read from BOF (BOF is true when the result has no rows).
          temporal = std::make_shared<ado::Recordset>();
          temporal->Open(todas ? sql : ORACLE_Dicc(sql), conexion(), ado::adOpenForwardOnly,
                         ado::adLockReadOnly);
        }
      },
      [&] { resultado = LRCS ? !LRCS->BOF() : !temporal->BOF(); },
      [&] {
        if (temporal && temporal->State() == ado::adStateOpen) temporal->Close();
        // Resetting here means a later run of the open step starts from a fresh temporary
        // recordset.
        temporal.reset();
      },
  };
  // `completo` is false when the run was left early, so a test the operator aborted gives false
  // even if resultado had already been set.
  const bool completo = datos::CorrerPasos(
      pasos,
      [&](const rt::Error& e, int failing) -> int {
        // A lost session outside a transaction is reconnected and the failing step run again.
        // Inside a transaction, or when reconnecting fails, the operator decides.
        if (SesionPerdida() && !TransaccionAbierta() && ReconectarTrasPerdida(Forma::A, contador))
          return failing;
        return PreguntarDestino(e, failing);
      },
      salir);
  return completo && resultado;
}

// Unlike SentenciaExiste, this joins Condicion to the Campo test with AND instead of replacing it,
// and it treats an apostrophe Tipodato as text.
QString SentenciaDatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                            const rt::Variant& Tipodato, const QString& Condicion, bool UsaTrim) {
  const long tipo = CodigoTipo(Tipodato, true);
  // A blank condition is appended unchanged, so no dangling AND is written.
  const QString k = rt::Trim(Condicion).isEmpty() ? Condicion : QStringLiteral(" AND ") + Condicion;
  const QString inicio =
      QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE ");
  // Trimming is the caller's choice here, through UsaTrim.
  if (tipo == 8 && UsaTrim)
    return inicio + QStringLiteral("LTRIM(RTRIM(") + Campo + QStringLiteral(")) =") +
           TextoSQL(rt::Trim(ValorBuscado)) + QStringLiteral(" ") + k;
  if (tipo == 8)
    return inicio + Campo + QStringLiteral(" =") + TextoSQL(ValorBuscado) + QStringLiteral(" ") + k;
  if (tipo == 7)
    return inicio + Campo + QStringLiteral(" = ") + LiteralFecha(ValorBuscado) +
           QStringLiteral(" ") + k;
  // A number literal gets no blank before k, but a non-blank k already starts with " AND ".
  if (EsNumero(tipo))
    return inicio + Campo + QStringLiteral(" = ") + LiteralNumero(ValorBuscado) + k;
  return inicio + Campo + QStringLiteral(" = ") + ValorBuscado + k;
}

// Returns CampoDevuelto of the first matching row as text. It gives an empty string when no row
// matches, when IgnoraError swallows an error, or when the connection is found closed.
QString DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado,
                           const QString& CampoDevuelto, const QString& Campo,
                           const rt::Variant& Tipodato, const QString& Condicion, bool UsaTrim,
                           bool IgnoraError) {
  QString sql;
  QString valor;
  int16_t contador = 0;
  const PlazoOperacion plazo(*this);
  AbrirSiCerrada(Forma::B, contador);
  // This is set right after the open when gOpenFlag is off, so that CorrerPasos skips reading the
  // field and closing.
  bool salir = false;
  auto rs = std::make_shared<ado::Recordset>();
  const std::vector<std::function<void()>> pasos = {
      [&] { sql = SentenciaDatosTabla(Tabla, ValorBuscado, Campo, Tipodato, Condicion, UsaTrim); },
      [&] {
        // A forward-only, read-only recordset on the instance's connection is enough to read the
        // first row.
        AbrirSinManejo(sql, *rs, gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
      },
      [&] { salir = !gOpenFlag; },
      [&] {
        // EOF straight after the open means no row matched, and valor stays empty.
        if (!rs->EOF_()) valor = funciones_.CampoATexto(rs->Fields(CampoDevuelto).Value());
      },
      [&] {
        if (rs->State() == ado::adStateOpen) rs->Close();
      },
  };
  datos::CorrerPasos(
      pasos,
      [&](const rt::Error& e, int failing) -> int {
        // With IgnoraError, any error clears valor and ends the run at once, without reconnecting
        // or asking the operator.
        if (IgnoraError) {
          valor.clear();
          return -1;
        }
        if (SesionPerdida() && !TransaccionAbierta() && ReconectarTrasPerdida(Forma::B, contador))
          return failing;
        return PreguntarDestino(e, failing);
      },
      salir);
  // gOpenFlag is checked again after the run, so a connection found closed gives an empty result
  // even if a value was read.
  return gOpenFlag ? valor : QString();
}
