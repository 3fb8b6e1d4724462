/*
 * Keeps the status window's state and repaints its installed view sparingly. Actualizar takes the
 * progress bar from the first line holding "i de n". Pintar skips a repaint when, within 100 ms,
 * only the count moved or the text is unchanged. EsperaLarga opens the shared window only after
 * umbralMs and feeds it "i de n" lines. Both classes read one steady clock, which starts on its
 * first read.
 */
#include "platform/maker/ventanaespera.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>

namespace maker {

namespace {
FabricaVistaEspera& Fabrica() {
  static FabricaVistaEspera f;
  return f;
}

// Milliseconds on a steady clock.
qint64 RelojMs() {
  static QElapsedTimer reloj;
  if (!reloj.isValid()) reloj.start();
  return reloj.elapsed();
}

// Read at each Avance, so a change also affects EsperaLarga objects already made.
qint64 umbralMs = 500;
}  // namespace

void InstalarFabricaVistaEspera(FabricaVistaEspera fabrica) {
  Fabrica() = std::move(fabrica);
}

std::optional<std::pair<int, int>> ProgresoDeLinea(const QString& line) {
  static const QRegularExpression re(QStringLiteral("(\\d+)\\s+de\\s+(\\d+)"),
                                     QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(line);
  if (!m.hasMatch()) return std::nullopt;
  bool okI = false, okN = false;
  const int i = m.captured(1).toInt(&okI);
  const int n = m.captured(2).toInt(&okN);
  // For example, "12 de 10" gives {10, 10}, while "3 de 0" or a count too large for int gives
  // nothing.
  if (!okI || !okN || n <= 0) return std::nullopt;
  return std::make_pair(std::clamp(i, 0, n), n);
}

VentanaEspera::VentanaEspera() = default;

VentanaEspera::~VentanaEspera() {
  if (abierta_ && vista_) vista_->Cerrar();
}

void VentanaEspera::Mostrar(const QString& caption, long) {
  Anotar(QStringLiteral("Mostrar|") + caption);
  if (!abierta_) estado_ = EstadoEspera{};
  estado_.titulo = caption;
  abierta_ = true;
  // Forgetting the last paint makes the next Actualizar paint at once.
  pintado_.clear();
  pintadoTotal_ = -1;
  pintadoMs_ = -1;
  // The view is made once and kept across Cerrar, so a reopened window reuses it.
  if (!vista_ && Fabrica()) vista_ = Fabrica()();
  if (vista_) vista_->Mostrar(estado_);
}

void VentanaEspera::Actualizar(long, const QString& line1, const QString& line2,
                               const QString& line3) {
  Anotar(QStringLiteral("Actualizar|%1|%2|%3").arg(line1, line2, line3));
  if (!abierta_) return;
  estado_.lineas[0] = line1;
  estado_.lineas[1] = line2;
  estado_.lineas[2] = line3;
  estado_.progreso.reset();
  for (const QString& l : estado_.lineas) {
    // The first line with a count wins: the lines "x", "3 de 10", "5 de 9" give {3, 10}.
    if ((estado_.progreso = ProgresoDeLinea(l))) break;
  }
  Pintar();
}

void VentanaEspera::Pintar() {
  if (!vista_) return;
  const qint64 ahora = RelojMs();
  const bool completo = estado_.progreso && estado_.progreso->first == estado_.progreso->second;
  const int total = estado_.progreso ? estado_.progreso->second : -1;
  // For example, with 4 de 10 painted, a 5 de 10 arriving 50 ms later is skipped, but 10 de 10 is
  // painted.
  const bool reciente = pintadoMs_ >= 0 && ahora - pintadoMs_ < 100;
  // A count that moves, with whatever its loop writes beside it, a few times a second and at its
  // end; a new count at once.
  if (total >= 0 && total == pintadoTotal_ && !completo && reciente) return;
  static const QRegularExpression cuenta(QStringLiteral("\\d+\\s+de\\s+\\d+"));
  QString lineas;
  for (const QString& l : estado_.lineas) lineas += QString(l).remove(cuenta) + QLatin1Char('\n');
  // Without a count, a new text at once.
  if (total < 0 && lineas == pintado_ && reciente) return;
  pintado_ = lineas;
  pintadoTotal_ = total;
  pintadoMs_ = ahora;
  vista_->Actualizar(estado_);
}

void VentanaEspera::Cerrar() {
  Anotar(QStringLiteral("Cerrar"));
  if (!abierta_) return;
  abierta_ = false;
  if (vista_) vista_->Cerrar();
}

// ---- EsperaLarga -------------------------------------------------------------------------------

EsperaLarga::EsperaLarga(QString caption)
    : caption_(std::move(caption)), inicioMs_(RelojMs()), ajena_(gVentanaEspera().Abierta()) {}

EsperaLarga::~EsperaLarga() {
  // Closes only a window this object opened; one that was already open belongs to its caller.
  if (mostrada_) gVentanaEspera().Cerrar();
}

void EsperaLarga::Avance(int hechos, int total, const QString& line1, const QString& line2) {
  if (ajena_) return;
  const qint64 ahora = RelojMs();
  if (!mostrada_) {
    // A load shorter than umbralMs since construction never shows a window.
    if (ahora - inicioMs_ < umbralMs) return;
    mostrada_ = true;
    gVentanaEspera().Mostrar(caption_, 0);
  } else if (hechos < total && avisoMs_ >= 0 && ahora - avisoMs_ < 50) {
    // The window repaints a few times a second: the lines in between would not be seen.
    return;
  }
  avisoMs_ = ahora;
  gVentanaEspera().Actualizar(
      0, line1, line2, QString::number(hechos) + QStringLiteral(" de ") + QString::number(total));
}

qint64 EsperaLarga::UmbralMs() {
  return umbralMs;
}

void EsperaLarga::FijarUmbralMs(qint64 ms) {
  umbralMs = ms;
}

}  // namespace maker
