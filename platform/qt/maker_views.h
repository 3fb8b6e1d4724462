#pragma once
// The Qt side of the maker library: the status window, the report's PDF, the file dialog and
// the skin's style sheet. The program's main calls InstallMakerViews once, after creating the
// QApplication.

#include <QStringList>
#include <memory>

#include "platform/maker/reporte.h"
#include "platform/maker/ventanaespera.h"

class QWidget;

namespace qtb {

void InstallMakerViews();

// The pieces, for tests.
std::unique_ptr<maker::VistaEspera> MakeStatusWindowView();
// The widget of a status-window view made by MakeStatusWindowView (nullptr for another).
QWidget* StatusWindowWidget(maker::VistaEspera& view);
// Writes the report as a PDF; raises maker::kErrReporte when the file cannot be written.
void WriteReportPdf(const maker::DatosReporte& datos, const QString& path);
// "Desc |*.MDB|Other|*.a;*.b" as a Qt file-dialog filter ("Desc (*.MDB);;Other (*.a *.b)").
QString QtFileFilter(const QString& filter);

}  // namespace qtb
