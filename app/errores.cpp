/*
 * Shows an error to the operator and records it. MostrarErrorOperador first builds the log path
 * from CarpetaLogOperador and opens the file for appending. For a nonzero error it then shows a
 * message box built from the error text and routine label, and appends a line with the answer to
 * KVERR.LOG. The rt::Error overload converts to rt::ErrObject and delegates.
 */
#include "app/errores.h"

#include <QFile>

#include "data/db_dll.h"
#include "platform/maker/funciones.h"
#include "platform/maker/kverr.h"
#include "platform/maker/sistema.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/environment.h"
#include "platform/runtime/files.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"

QString CarpetaLogOperador() {
  QString carpeta;
  if (!rt::Environ(QStringLiteral("temp")).isEmpty())
    carpeta = rt::Trim(rt::Environ(QStringLiteral("tmp")));
  // When no temporary folder is found, the system's alternative folder is used.
  if (carpeta.isEmpty()) carpeta = maker::gSistema().CarpetaAlternativa();
  carpeta = maker::gFunciones().AgregarBarra(carpeta);
  // This ensures a trailing "/" even when AgregarBarra ended the path otherwise.
  if (!carpeta.endsWith(QLatin1Char('/'))) carpeta += QLatin1Char('/');
  return carpeta;
}

int MostrarErrorOperador(const rt::ErrObject& ErrObj, std::optional<int> Botones,
                         std::optional<QString> Rutina) {
  QString ruta;
  rt::Try([&] { ruta = CarpetaLogOperador() + QStringLiteral("KVERR.LOG"); });
  // The log is opened (and so created) before the box, whatever the error.
  rt::Try([&] {
    QFile f(rt::ResolveFileName(ruta));
    f.open(QIODevice::Append, rt::kOwnerOnlyFile);
  });
  // Error 0 shows no box and logs nothing, although the log file has already been opened.
  if (ErrObj.Number == 0) return 0;

  const QString mensaje = TextoErrorOperador(ErrObj.Number, ErrObj.Description);
  const QString rutina = ParteRutina(Rutina);
  const QString titulo = ErrObj.Source + rutina + QStringLiteral(" Aviso al operador!!! - 2 ");
  int answer = 0;
  // When the box raises, answer stays 0, and that value is both logged and returned.
  rt::Try([&] { answer = ui::MsgBox(mensaje, Botones.value_or(18), titulo); });
  // ruta is empty only when building it raised; no line is written then.
  if (!ruta.isEmpty())
    maker::AgregarLineaKverr(ruta, maker::LineaKverr(rt::Now(), rutina, mensaje, answer));
  return answer;
}

int MostrarErrorOperador(const rt::Error& ErrObj, std::optional<int> Botones,
                         std::optional<QString> Rutina) {
  rt::ErrObject e;
  e.Set(ErrObj);
  return MostrarErrorOperador(e, Botones, std::move(Rutina));
}
