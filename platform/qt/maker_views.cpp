#include "platform/qt/maker_views.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProgressBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/maker/dialogoarchivo.h"
#include "platform/maker/skin.h"
#include "platform/runtime/err.h"

namespace qtb {

namespace {

// The status window: caption, three lines and a progress bar shown only with a count.
class StatusWindow : public maker::VistaEspera {
 public:
  StatusWindow() : widget_(new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)) {
    widget_->setObjectName(QStringLiteral("VentanaEspera"));
    widget_->setAttribute(Qt::WA_ShowWithoutActivating);
    widget_->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(widget_.get());
    layout->setContentsMargins(16, 14, 16, 14);
    for (int i = 0; i < 3; ++i) {
      lines_[i] = new QLabel(widget_.get());
      lines_[i]->setObjectName(QStringLiteral("Linea%1").arg(i + 1));
      lines_[i]->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
      layout->addWidget(lines_[i]);
    }
    QFont bold = lines_[0]->font();
    bold.setBold(true);
    lines_[0]->setFont(bold);
    bar_ = new QProgressBar(widget_.get());
    bar_->setObjectName(QStringLiteral("Progreso"));
    bar_->setTextVisible(true);
    bar_->hide();
    layout->addWidget(bar_);
  }

  void Mostrar(const maker::EstadoEspera& estado) override {
    Sync(estado);
    widget_->show();
    widget_->raise();
    Paint();
  }
  void Actualizar(const maker::EstadoEspera& estado) override {
    Sync(estado);
    Paint();
  }
  void Cerrar() override { widget_->hide(); }

  QWidget* Widget() const { return widget_.get(); }

 private:
  void Sync(const maker::EstadoEspera& estado) {
    widget_->setWindowTitle(estado.titulo);
    for (int i = 0; i < 3; ++i) {
      lines_[i]->setText(estado.lineas[i]);
      lines_[i]->setVisible(!estado.lineas[i].isEmpty() || i == 0);
    }
    if (estado.progreso) {
      bar_->setRange(0, estado.progreso->second);
      bar_->setValue(estado.progreso->first);
      bar_->show();
    } else {
      bar_->hide();
    }
    widget_->adjustSize();
  }
  // Callers update the window inside long loops on this thread: paint now, and let the window
  // system map it, without running the operator's input.
  void Paint() {
    widget_->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

  std::unique_ptr<QWidget> widget_;
  QLabel* lines_[3] = {};
  QProgressBar* bar_ = nullptr;
};

QString Html(const QString& s) {
  return s.toHtmlEscaped();
}

void WritePdf(const maker::DatosReporte& d, const QString& path);

}  // namespace

std::unique_ptr<maker::VistaEspera> MakeStatusWindowView() {
  return std::make_unique<StatusWindow>();
}

QWidget* StatusWindowWidget(maker::VistaEspera& view) {
  auto* w = dynamic_cast<StatusWindow*>(&view);
  return w ? w->Widget() : nullptr;
}

void WriteReportPdf(const maker::DatosReporte& d, const QString& path) {
  // A file left from an earlier print must not pass for this one.
  if (QFileInfo::exists(path) && !QFile::remove(path))
    rt::Raise(maker::kErrReporte,
              QStringLiteral("No se pudo reemplazar el reporte %1 (¿está abierto?)").arg(path));
  { WritePdf(d, path); }
  if (QFileInfo(path).size() <= 0)
    rt::Raise(maker::kErrReporte, QStringLiteral("No se pudo escribir el reporte %1").arg(path));
}

namespace {
void WritePdf(const maker::DatosReporte& d, const QString& path) {
  QPdfWriter pdf(path);
  if (!pdf.setPageSize(QPageSize(QPageSize::A4)) ||
      !pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter))
    rt::Raise(maker::kErrReporte, QStringLiteral("No se pudo preparar la página del reporte"));
  pdf.setTitle(d.titulo.isEmpty() ? d.nombre : d.titulo);
  pdf.setCreator(QStringLiteral("transferencias"));

  QString html =
      QStringLiteral(
          "<html><body style='font-family: sans-serif; font-size: 9pt;'>"
          "<p style='font-size: 12pt; font-weight: bold; margin: 0;'>%1</p>"
          "<p style='margin: 0;'>%2</p><p style='margin: 0;'>%3</p>"
          "<p align='center' style='font-size: 13pt; font-weight: bold; margin-top: 14px;'>%4</p>")
          .arg(Html(d.nombreEmpresa), Html(d.direccion), Html(d.localidad), Html(d.titulo));
  html += QStringLiteral(
      "<table width='100%' cellspacing='0' cellpadding='3' border='1' "
      "style='border-collapse: collapse; border-color: #808080;'><thead><tr>");
  for (const QString& c : d.columnas)
    html += QStringLiteral("<th bgcolor='#d8d8d8' align='left'>%1</th>").arg(Html(c));
  html += QStringLiteral("</tr></thead>");
  for (const QStringList& row : d.filas) {
    html += QStringLiteral("<tr>");
    for (int i = 0; i < row.size(); ++i) {
      const bool number = i < d.columnas.size() && d.columnas[i] == QStringLiteral("Cantidad");
      html += QStringLiteral("<td align='%1'>%2</td>")
                  .arg(number ? QStringLiteral("right") : QStringLiteral("left"), Html(row[i]));
    }
    html += QStringLiteral("</tr>");
  }
  html += QStringLiteral("</table>");
  if (d.filas.empty())
    html += QStringLiteral("<p><i>No hay movimientos para este comprobante.</i></p>");
  html += QStringLiteral("</body></html>");

  QTextDocument doc;
  doc.setHtml(html);
  doc.print(&pdf);
}
}  // namespace

QString QtFileFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1].trimmed();
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns);
  }
  return out.join(QStringLiteral(";;"));
}

void InstallMakerViews() {
  maker::InstalarFabricaVistaEspera([] { return MakeStatusWindowView(); });
  maker::InstalarGeneradorPdf(WriteReportPdf);
  maker::InstalarPresentadorDialogoArchivo([](const maker::DialogoArchivo& d) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), d.Title, QString(),
                                        QtFileFilter(d.Filter));
  });
  maker::InstalarAplicadorEstilo([](const QString& sheet) {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
      app->setStyleSheet(sheet);
  });
}

}  // namespace qtb
