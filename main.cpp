// The program: the Qt application, the host that draws the windows, and the main window, whose
// Load event starts the session.

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "app/frmacceso.h"
#include "data/db_dll.h"
#include "lookup/consulta.h"
#include "platform/maker/kverr.h"
#include "platform/qt/maker_views.h"
#include "platform/qt/qthost.h"
#include "platform/runtime/app.h"
#include "platform/runtime/environment.h"
#include "platform/runtime/err.h"
#include "platform/ui/host.h"
#include "transfer/frm_transferencias.h"

namespace {

// An error nothing else handled: one line in KVERR.LOG, one message, and a non-zero status.
int FallaArranque(long number, const QString& description) {
  const QString mensaje = TextoErrorOperador(number, description);
  maker::AgregarLineaKverr(maker::RutaKverrPorDefecto(),
                           maker::LineaKverr(QDateTime::currentDateTime(),
                                             QStringLiteral(" - main"), mensaje, ui::Mb::OK));
  ui::MsgBox(mensaje, ui::Mb::OKOnly | ui::Mb::Critical, rt::App::Title());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer reloj;
  reloj.start();
  QApplication app(argc, argv);
  // Qt's own texts (the edit menu of the boxes, the buttons of standard dialogs) in Spanish,
  // as every text of the program; package qt6-translations-l10n.
  qtb::InstallQtTranslation(QStringLiteral("es"));
  qtb::QtHost host;
  ui::SetHost(&host);
  qtb::InstallMakerViews();
  rt::SetCommandLine(argc, argv);
  rt::ExitTerminator terminador;
  rt::SetTerminator(&terminador);

  try {
    // The connection and login dialog the start-up shows when the parameters do not suffice.
    FrmAcceso acceso;
    InstalarFrmAcceso(&acceso);
    // The lookup controller the start-up configures, and its definitions file.
    InstalarConsultaEnInicio();
    frmQUARNEL_TRANSFERENCIAS ventana;
    ventana.Show();
    // For start-up measurements: end as soon as the window is shown and ready.
    if (!rt::Environ(QStringLiteral("TRANSFERENCIAS_SALIR_AL_MOSTRAR")).isEmpty()) {
      QTimer::singleShot(0, &app, [&] {
        std::fprintf(stderr, "ventana lista en %lld ms\n", static_cast<long long>(reloj.elapsed()));
        app.quit();
      });
    }
    return app.exec();
  } catch (const rt::Error& e) {
    return FallaArranque(e.Number(), e.Description());
  } catch (const std::exception& e) {
    const rt::Error err = rt::ToError(e);
    return FallaArranque(err.Number(), err.Description());
  }
}
