#include "app/transacciones.h"

#include <optional>

#include "app/errores.h"
#include "app/registro.h"
#include "data/db_dll.h"
#include "platform/ado/errors.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"

std::vector<CampoValor> gListaCampos;
QStringList gSentencias;

namespace {

constexpr rt::Compare kText = rt::Compare::Text;
const QString kCR = QStringLiteral("\r");

// The outcome of one call on the session connection: its errors, or the error it raised when
// the connection listed none.
struct Resultado {
  bool fallo = false;
  long numero = 0;
  QString texto;         // one "n : description" CRLF line per error (the last of several left out)
  QString descripcion;   // the first error's description
  bool perdida = false;  // the session was lost (or given up at the time-out)
  bool enDuda = false;   // ... at a COMMIT whose outcome could not be learnt
};

QString Linea(long numero, const QString& descripcion) {
  return QString::number(numero) + QStringLiteral(" : ") + descripcion + QStringLiteral("\r\n");
}

// The outcome of a call: the connection's errors, else the error the call raised, else success.
// The connection's errors are cleared afterwards.
Resultado ResultadoDe(const std::optional<rt::Error>& levantado) {
  ado::Errors& errores = gBaseDatos->Enlace().Errors();
  Resultado r;
  const long n = errores.Count();
  if (n > 0) {
    r.fallo = true;
    r.numero = errores.Item(0).NativeError;
    r.descripcion = errores.Item(0).Description;
    r.perdida = ado::IsLostSession(errores.Item(0));
    r.enDuda = r.perdida && errores.Item(0).SQLState == ado::kCommitInDoubtState;
    const long hasta = n == 1 ? 0 : n - 2;
    for (long i = 0; i <= hasta; ++i)
      r.texto += Linea(errores.Item(i).NativeError, errores.Item(i).Description);
  } else if (levantado) {
    r.fallo = true;
    r.numero = levantado->Number();
    r.descripcion = levantado->Description();
    r.texto = Linea(r.numero, r.descripcion);
  }
  if (gBaseDatos->gCnn->TransactionLost()) r.perdida = true;
  errores.Clear();
  return r;
}

Resultado Ejecutar(const QString& sentencia) {
  gBaseDatos->Enlace().Errors().Clear();
  QString texto = sentencia;
  std::optional<rt::Error> levantado;
  try {
    if (!gBaseDatos->EjecutaConsultaSQL(texto))
      levantado = rt::Error(rt::Err().Number, rt::Err().Description, rt::Err().Source);
  } catch (const rt::Error& e) {
    levantado = e;
  } catch (const std::exception& e) {
    levantado = rt::ToError(e);
  }
  return ResultadoDe(levantado);
}

// A transaction asked for while the connection already has one open.
constexpr long kTransaccionYaAbierta = 266;

// The elements of a pair list, each through `parte`, joined by ",". An erased list raises 9.
template <class F>
QString Unir(const std::vector<CampoValor>& lista, F parte) {
  if (lista.empty()) rt::Raise(rt::kErrSubscript);
  QStringList partes;
  for (const CampoValor& c : lista) partes << parte(c);
  return partes.join(QLatin1Char(','));
}

}  // namespace

void EjecutarTransaccion(const QStringList& sentencias, bool& fallo, long& nroError,
                         bool silenciarDuplicado, bool silenciarRestriccion, QString& lote,
                         QString& textoError, bool mostrarMensaje) {
  EjecutarTransaccion(sentencias, fallo, nroError, silenciarDuplicado, silenciarRestriccion, lote,
                      textoError, mostrarMensaje, PasoEnTransaccion());
}

void EjecutarTransaccion(const QStringList& sentencias, bool& fallo, long& nroError,
                         bool silenciarDuplicado, bool silenciarRestriccion, QString& lote,
                         QString& textoError, bool mostrarMensaje, const PasoEnTransaccion& paso,
                         bool* sesionPerdida) {
  fallo = false;
  if (sesionPerdida) *sesionPerdida = false;
  // The save is one operation: a re-open after its session was lost waits only what is left.
  const DB_Dll::PlazoOperacion plazo(*gBaseDatos);
  QString lote_;
  long n = 0;
  QString e;
  Resultado r;
  std::optional<RechazoTransaccion> rechazo;
  auto agregar = [&](const QStringList& lista) {
    for (const QString& s : lista)
      if (!rt::Trim(s).isEmpty()) lote_ += kCR + s;
  };
  // The batch as it is logged and given back: the transaction's opening, then the statements.
  auto cerrarLote = [&] {
    lote_ = QStringLiteral("BEGIN TRANSACTION ") + kCR + kCR + lote_ + kCR;
    lote = lote_;
  };
  rt::RunSteps(
      {
          [&] {
            lote_.clear();
            agregar(sentencias);
          },
          [&] {
            if (lote_.isEmpty() && !paso) return;
            // Inside a transaction opened before, the COMMIT below would only close a
            // nesting level and nothing would be saved yet: refused, not reported done.
            if (gBaseDatos->gCnn->State() == ado::adStateOpen &&
                gBaseDatos->gCnn->InTransaction()) {
              r.fallo = true;
              r.numero = kTransaccionYaAbierta;
              r.descripcion =
                  QStringLiteral("La conexion ya tiene una transaccion abierta: no se grabo nada.");
              r.texto = Linea(r.numero, r.descripcion);
              cerrarLote();
              return;
            }
            if (!paso) {
              cerrarLote();
              r = Ejecutar(lote_);
            } else {
              // The write lock first; then the step reads and adds its statements.
              r = Ejecutar(QStringLiteral("BEGIN TRANSACTION "));
              if (!r.fallo) {
                try {
                  agregar(paso());
                } catch (const RechazoTransaccion& x) {
                  rechazo = x;
                  r.fallo = true;
                } catch (const rt::ProgramEnded&) {
                  Ejecutar(QStringLiteral("ROLLBACK TRANSACTION"));
                  throw;
                } catch (const std::exception& x) {
                  r = ResultadoDe(rt::ToError(x));
                }
              }
              const QString cuerpo = lote_;
              cerrarLote();
              if (!r.fallo && !cuerpo.isEmpty()) r = Ejecutar(cuerpo + kCR);
            }
            // A batch that went through is committed; a COMMIT that fails fails the batch.
            if (!r.fallo) r = Ejecutar(QStringLiteral("COMMIT TRANSACTION"));
          },
          [&] {
            if (!rechazo) return;
            // Refused by the step: nothing is kept, the operator is told why.
            fallo = true;
            Ejecutar(QStringLiteral("ROLLBACK TRANSACTION"));
            ui::MsgBox(rechazo->mensaje, ui::Mb::OKOnly | ui::Mb::Exclamation, rechazo->titulo);
            lote_.clear();
          },
          [&] {
            if (lote_.isEmpty() || !r.fallo) return;
            fallo = true;
            if (r.numero == kTransaccionYaAbierta) {
              // Not this batch's transaction: the caller's stays as it is.
              n = r.numero;
              e = r.texto;
              textoError = e;
              return;
            }
            n = r.numero;
            e = r.texto;
            if (sesionPerdida) *sesionPerdida = r.perdida && !r.enDuda;
            // A lost session took the transaction with it: the server rolled everything back.
            // Said plainly, as the document stays on screen to be saved again.
            if (r.enDuda)
              e += TextoGrabacionEnDuda() + QStringLiteral("\r\n");
            else if (r.perdida)
              e += TextoGrabacionPerdida() + QStringLiteral("\r\n");
            textoError = e;
            if ((silenciarDuplicado && n == ado::kNativeDuplicateKey) ||
                (silenciarRestriccion && n == ado::kNativeConstraint)) {
              textoError = r.descripcion;
              e.clear();
            }
            Ejecutar(QStringLiteral("ROLLBACK TRANSACTION"));
            // The session went with the transaction: a new one is opened now, quietly, so that
            // saving again finds a live session (while the server is still away, the connection
            // is left closed and the next operation of the data layer re-opens it first).
            if (r.perdida) gBaseDatos->ReintentaConectar();
          },
          [&] {
            if (!fallo || rechazo) return;
            // The error row needs a usable connection; without one (lost with the save) there
            // is nothing to write.
            if (gBaseDatos->Enlace().State() == ado::adStateOpen && !r.perdida) {
              QString proceso = rt::App::EXEName();
              RegistrarError(lote_, proceso, n, e);
            }
          },
          [&] {
            if (fallo && !rt::Trim(e).isEmpty() && mostrarMensaje)
              ui::MsgBox(e, 16, QStringLiteral("Aviso al Operador!"));
          },
          [&] {
            if (!lote_.isEmpty() || rechazo) nroError = n;
          },
      },
      [](const rt::Error& err) {
        return MostrarErrorOperador(err, std::nullopt, QStringLiteral("GActualizarDatoScript"));
      });
}

QString TextoGrabacionPerdida() {
  return QStringLiteral(
      "Se perdio la conexion con la base de datos durante la grabacion: no se grabo nada. "
      "Vuelva a grabar cuando la conexion se restablezca.");
}

QString TextoGrabacionEnDuda() {
  return QStringLiteral(
      "Se perdio la conexion con la base de datos al confirmar la grabacion y no se pudo saber "
      "si quedo grabada. Verifique el documento antes de volver a grabarlo.");
}

void EjecutarTransaccion(const QStringList& sentencias, bool& fallo) {
  long nroError = 0;
  QString lote, textoError;
  EjecutarTransaccion(sentencias, fallo, nroError, false, false, lote, textoError, true);
}

QString ArmarCondicionLista(const QString& Campo, const QString& Operador,
                            const QStringList& Valores, const QString& Conector,
                            const QString& Comilla, const rt::Variant& IncluirNulos,
                            bool OmitirVacios) {
  // Inside apostrophes a value's own apostrophes are doubled, so it stays one literal.
  auto valor = [&Comilla](QString v) {
    if (Comilla == QLatin1String("'")) v.replace(QLatin1Char('\''), QLatin1String("''"));
    return v;
  };
  try {
    if (Valores.isEmpty()) rt::Raise(rt::kErrSubscript);
    QString r = Campo + Operador + Comilla + valor(Valores.at(0)) + Comilla;
    for (qsizetype i = 1; i < Valores.size(); ++i) {
      if (OmitirVacios && rt::Trim(Valores.at(i)).isEmpty()) continue;
      r += Conector + Campo + Operador + Comilla + valor(Valores.at(i)) + Comilla;
    }
    if (IncluirNulos.ToBool()) r += Conector + Campo + QStringLiteral(" is null ");
    return r;
  } catch (const std::exception&) {
    return QStringLiteral("1=1");
  }
}

QString AdaptarSentenciaOracle(const QString& Sentencia) {
  if (rt::InStr(gBaseDatos->gConnString, QStringLiteral("oracle"), kText) == 0) return Sentencia;
  if (maker::gFunciones().CantidadPalabras(Sentencia) < 2) {
    return rt::UCase(Sentencia) == QStringLiteral("LEN") ? QStringLiteral("LENGTH") : Sentencia;
  }
  if (rt::InStr(Sentencia, QStringLiteral("top "), kText) == 0) return Sentencia;
  const int p = rt::InStr(Sentencia, QStringLiteral("top"), kText);
  const QString a = rt::Left(Sentencia, p - 1);
  const QString x = rt::Mid(Sentencia, p + 3);
  const int asterisco = rt::InStr(x, QStringLiteral("*"));
  // No "*" after the limit: an invalid argument, as Left with a negative length.
  const QString n = rt::Left(x, asterisco - 1);
  const QString z = rt::Mid(x, asterisco + 1);
  return a + QStringLiteral(" * ") + z + QStringLiteral(" WHERE ROWNUM <= ") + n;
}

void AgregarCampoValor(const QString& Campo, QString& Valor, const QString& Tipo, bool Nueva) {
  if (Nueva) {
    gListaCampos.assign(1, CampoValor{});
  } else {
    if (gListaCampos.empty()) rt::Raise(rt::kErrSubscript);
    gListaCampos.push_back(CampoValor{});
  }
  Valor.remove(QLatin1Char('\''));
  CampoValor& ultimo = gListaCampos.back();
  ultimo.Campo = Campo;
  ultimo.Valor = rt::UCase(Valor) == QStringLiteral("NULL")
                     ? QStringLiteral("Null")
                     : gBaseDatos->SQLValue(rt::Variant(Valor), Tipo).ToString();
}

void ArmarSentenciaGrabacion(std::vector<CampoValor>& Lista, QStringList& sentencias,
                             const QString& Tabla, bool EsUpdate, QString& Condicion,
                             bool ConservarLista) {
  QString sentencia;
  if (EsUpdate) {
    const QString pares =
        Unir(Lista, [](const CampoValor& c) { return c.Campo + QStringLiteral(" = ") + c.Valor; });
    if (rt::InStr(Condicion, QStringLiteral("WHERE"), kText) == 0)
      Condicion = QStringLiteral(" WHERE ") + Condicion;
    sentencia = QStringLiteral("UPDATE ") + Tabla + QStringLiteral(" SET ") + pares +
                QStringLiteral(" ") + Condicion;
  } else {
    sentencia = QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" ") + QStringLiteral("(") +
                Unir(Lista, [](const CampoValor& c) { return c.Campo; }) + QStringLiteral(")") +
                QStringLiteral(" VALUES (") +
                Unir(Lista, [](const CampoValor& c) { return c.Valor; }) + QStringLiteral(")");
  }
  sentencias << sentencia << QString();
  if (!ConservarLista) Lista.assign(1, CampoValor{});
}

void ArmarValoresInsert(QString& Texto, std::vector<CampoValor>& Lista, bool Vaciar) {
  Texto += QStringLiteral("(") + Unir(Lista, [](const CampoValor& c) { return c.Campo; }) +
           QStringLiteral(")") + QStringLiteral(" VALUES (") +
           Unir(Lista, [](const CampoValor& c) { return c.Valor; }) + QStringLiteral(")");
  if (Vaciar) Lista.clear();
}
