// Opening and closing recordsets, running statements, and re-opening a lost connection.

#include <QRegularExpression>

#include "data/db_dll.h"
#include "data/pasos.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"

namespace {

constexpr rt::Compare kText = rt::Compare::Text;
const QString kCRLF = QStringLiteral("\r\n");

bool Contiene(const QString& s, const QString& find) {
  return rt::InStr(s, find, kText) > 0;
}

// The caller's statement without "@Admin_", or with synonyms for a script that both creates
// and drops objects and asks for no real object.
QString PrefijoYSinonimos(const DB_Dll& db, const QString& s) {
  const QString admin = QStringLiteral("@Admin_");
  if (!(Contiene(s, QStringLiteral("CREATE")) && Contiene(s, QStringLiteral("DROP"))))
    return rt::Replace(s, admin, QString(), kText);
  if (Contiene(s, admin)) return rt::Replace(s, admin, QString(), kText);
  if (Contiene(s, QStringLiteral("DELETE"))) return s;
  return db.SS_TSinonimos(s);
}

}  // namespace

// A statement that ends a transaction it did not begin: on a closed connection there is none.
static bool TerminaTransaccionAjena(const QString& sql) {
  static const QRegularExpression fin(QStringLiteral("\\b(COMMIT|ROLLBACK)\\s+TRAN"),
                                      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression inicio(QStringLiteral("\\bBEGIN\\s+TRAN"),
                                         QRegularExpression::CaseInsensitiveOption);
  return fin.match(sql).hasMatch() && !inicio.match(sql).hasMatch();
}

bool MencionaTransaccion(const QString& sql) {
  static const QRegularExpression re(QStringLiteral("\\b(BEGIN|COMMIT|ROLLBACK)\\s+TRAN"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re.match(sql).hasMatch();
}

QString TextoSQL(const QString& text) {
  return QStringLiteral("'") + rt::Replace(text, QStringLiteral("'"), QStringLiteral("''")) +
         QStringLiteral("'");
}

QString TextoConexionPerdida() {
  DB_Dll& sesion = *gBaseDatos;
  return kCRLF + kCRLF + kCRLF + QStringLiteral("Se perdio la conexion con la base de datos ") +
         sesion.gDBName + kCRLF + QStringLiteral(" Servidor ") + sesion.gServidor + kCRLF + kCRLF +
         QStringLiteral("Elija SI para reintentar conectarse") + kCRLF +
         QStringLiteral("Elija NO para cerrar la aplicacion") + kCRLF + kCRLF + kCRLF;
}

bool DB_Dll::OracleEnConexion() {
  return EsCadenaOracle(Enlace().ConnectionString());
}

bool DB_Dll::SesionPerdida() {
  ado::Errors& errores = gBaseDatos->Enlace().Errors();
  return errores.Count() > 0 && ado::IsLostSession(errores.Item(0));
}

bool DB_Dll::TransaccionAbierta() {
  return gCnn->InTransaction();
}

bool DB_Dll::ReconectarTrasPerdida(Forma forma, int16_t& contador) {
  auto preguntar = [this] {
    const int answer =
        ui::MsgBox(TextoConexionPerdida(), 4 + 16, QStringLiteral("AVISO AL OPERADOR"));
    // No: the program ends here; nothing of the operation runs after it.
    if (answer != 6) rt::End(1);
    // Yes: the operator chose to wait; the re-opens get their time again.
    if (conPlazo_) IniciarPlazo();
  };

  ReintentaConectar();
  if (gOpenFlag) return ++contador < 3;
  if (forma == Forma::A) {
    for (;;) {
      ReintentaConectar();
      if (gOpenFlag) return ++contador < 3;
      preguntar();
    }
  }
  for (;;) {
    ReintentaConectar();
    if (gOpenFlag) return true;
    if (++contador >= 3) preguntar();
  }
}

void DB_Dll::AbrirSiCerrada(Forma forma, int16_t contador) {
  if (Enlace().State() != ado::adStateClosed || Enlace().ConnectionString().isEmpty()) return;
  ReconectarTrasPerdida(forma, contador);
}

void DB_Dll::AbrirSinManejo(QString& SentenciaSQL, ado::Recordset& LRCS,
                            const std::shared_ptr<ado::Connection>& Conexionactiva, int CursorType,
                            int LockType, long Options, bool ConvOracle) {
  CierraRecordset(LRCS);
  SentenciaSQL = SS_TSinonimos(SentenciaSQL);
  const std::shared_ptr<ado::Connection> cnn = Conexionactiva ? Conexionactiva : gCnn.Get();
  LRCS.Open(OracleEnConexion() && ConvOracle ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL, cnn,
            CursorType, LockType, Options);
  ui::DoEvents();
}

void DB_Dll::AbrirRecordset(QString& SentenciaSQL, ado::Recordset& LRCS,
                            const std::shared_ptr<ado::Connection>& Conexionactiva, int CursorType,
                            int LockType, long Options, bool ConvOracle) {
  int16_t contador = 2;
  // A lost session (native 11, or the client's time-out) is counted from 0, as in every other
  // operation: a re-open that succeeds at once runs the read again, so a session lost to a server
  // restarted meanwhile is no error for the operator; the third loss in one call goes to the
  // error dialog. Any other failure keeps the count from 2: re-opened, it goes to the dialog.
  int16_t perdidas = 0;
  const PlazoOperacion plazo(*this);
  if (!Conexionactiva || Conexionactiva == gCnn.Get()) AbrirSiCerrada(Forma::B, contador);
  const std::shared_ptr<ado::Connection> cnn = Conexionactiva ? Conexionactiva : gCnn.Get();
  const bool salir = false;
  const std::vector<std::function<void()>> pasos = {
      [&] { CierraRecordset(LRCS); },
      [&] { SentenciaSQL = SS_TSinonimos(SentenciaSQL); },
      [&] {
        LRCS.Open(OracleEnConexion() && ConvOracle ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL, cnn,
                  CursorType, LockType, Options);
      },
      [&] { ui::DoEvents(); },
  };
  datos::CorrerPasos(
      pasos,
      [&](const rt::Error& e, int failing) {
        // Never inside a transaction: the re-opened session would not hold it.
        ado::Errors& errores = Enlace().Errors();
        const bool perdida =
            (e.Number() == ado::kErrUnspecified || e.Number() == ado::kAdoConnectionInvalid ||
             e.Number() == ado::kErrTimeout) &&
            errores.Count() > 0 && !cnn->InTransaction();
        int16_t& cuenta = perdida && ado::IsLostSession(errores.Item(0)) ? perdidas : contador;
        if (perdida && ReconectarTrasPerdida(Forma::B, cuenta)) return failing;
        return datos::Destino(TratamientoErrores(e, std::nullopt, QStringLiteral("AbrirRecordset")),
                              failing);
      },
      salir);
}

void DB_Dll::CierraRecordset(ado::Recordset& LrcsTemp) {
  const bool salir = false;
  const std::vector<std::function<void()>> pasos = {[&] {
    if (LrcsTemp.State() != ado::adStateClosed) LrcsTemp.Close();
  }};
  datos::CorrerPasos(
      pasos,
      [&](const rt::Error& e, int failing) {
        if (e.Number() == ado::kAdoNotAllowed) {
          // A pending edit: drop it and close, whatever else fails.
          rt::Try([&] { LrcsTemp.CancelUpdate(); });
          rt::Try([&] {
            if (LrcsTemp.State() != ado::adStateClosed) LrcsTemp.Close();
          });
          return -1;
        }
        return datos::Destino(
            TratamientoErrores(e, std::nullopt, QStringLiteral("CierraRecordset")), failing);
      },
      salir);
}

void DB_Dll::CierraRecordset(const std::shared_ptr<ado::Recordset>& LrcsTemp) {
  if (LrcsTemp) CierraRecordset(*LrcsTemp);
}

void DB_Dll::EjecutarSentencia(QString& SentenciaSQL, long* RecordsAffected,
                               std::shared_ptr<ado::Recordset>* LRCS) {
  long filas = 0;
  if (OracleEnConexion()) {
    EjecutaScriptOracle(SentenciaSQL, filas);
  } else {
    auto rs = gCnn->Execute(SentenciaSQL, &filas, -1);
    if (LRCS) *LRCS = rs;
  }
  if (RecordsAffected) *RecordsAffected = filas;
}

bool DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long* RecordsAffected,
                                std::shared_ptr<ado::Recordset>* LRCS) {
  SentenciaSQL = PrefijoYSinonimos(*this, SentenciaSQL);
  const bool transaccion = MencionaTransaccion(SentenciaSQL);
  int16_t contador = 0;
  const PlazoOperacion plazo(*this);
  if (!TerminaTransaccionAjena(SentenciaSQL)) AbrirSiCerrada(Forma::B, contador);
  // A transaction open before the call (or opened by it) is lost with the session: nothing is
  // re-opened or run again, whatever the statement says.
  const bool abierta = TransaccionAbierta();
  std::optional<rt::Error> falla;
  for (;;) {
    try {
      EjecutarSentencia(SentenciaSQL, RecordsAffected, LRCS);
      falla.reset();
      break;
    } catch (const rt::Error& e) {
      falla = e;
    } catch (const std::exception& ex) {
      falla = rt::ToError(ex);
    }
    // A lost connection is re-opened and the statement run again, except when a transaction
    // was open: its statements would run outside it on the new session.
    if (abierta || TransaccionAbierta() || !SesionPerdida() ||
        !ReconectarTrasPerdida(Forma::B, contador))
      break;
  }
  ado::Errors& errores = gBaseDatos->Enlace().Errors();
  if ((errores.Count() == 1 || errores.Count() == 2) && !transaccion &&
      errores.Item(0).NativeError == ado::kNativeTruncated)
    errores.Clear();
  if (falla) rt::Err().Set(*falla);
  return !falla;
}

bool DB_Dll::EjecutaConsultaRSQL(QString& SentenciaSQL, long* RecordsAffected,
                                 std::shared_ptr<ado::Recordset>* LRCS) {
  SentenciaSQL = PrefijoYSinonimos(*this, SentenciaSQL);
  const bool transaccion = MencionaTransaccion(SentenciaSQL);
  try {
    EjecutarSentencia(SentenciaSQL, RecordsAffected, LRCS);
    return true;
  } catch (const std::exception& ex) {
    const rt::Error e = dynamic_cast<const rt::Error*>(&ex) ? *dynamic_cast<const rt::Error*>(&ex)
                                                            : rt::ToError(ex);
    rt::Err().Set(e);
    ado::Errors& aux = gBaseDatosAux->Enlace().Errors();
    if ((aux.Count() == 1 || aux.Count() == 2) && !transaccion &&
        aux.Item(0).NativeError == ado::kNativeTruncated) {
      aux.Clear();
      return false;
    }
    const long n = e.Number();
    const bool habitual = n == ado::kErrUnspecified || n == ado::kErrConstraint ||
                          n == ado::kErrInvalidObject || n == ado::kErrCommand;
    if (!habitual && !transaccion)
      ui::MsgBox(e.Description(), 16, QStringLiteral("Aviso al operador!!!"));
    return false;
  }
}
