/*
 * Turns picture names into icons and pixmaps. A plain name is loaded as a file or Qt resource. A
 * name with the theme prefix is looked up in the desktop icon theme, and a drawing made here is
 * the fallback. Each drawing function paints on a 16-unit grid, and the name table maps theme
 * names to these functions. DrawnIcon renders the chosen function at several sizes into one QIcon,
 * and PicturePixmap goes through PictureIcon for theme names so both share the same fallback.
 */
#include "platform/qt/icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace qtb {

namespace {

// PictureIcon strips this prefix, so "theme:document-new" looks up "document-new" in the theme and
// in the drawing table.
const QString kThemePrefix = QStringLiteral("theme:");

// Drawings on a 16 x 16 grid, scaled to the pixmap's size.
const QColor kOutline(60, 60, 60);

// Round caps and joins keep stroke ends soft once the 16-unit drawing is scaled up to 24, 32 or 48
// pixels.
QPen Outline(double width = 1.0) {
  return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Coordinates end in .5 so that, at scale 1, a one-unit pen centred there covers exactly one pixel
// column or row instead of blurring over two. The polyline adds the folded top-right corner over
// the white page.
void Page(QPainter& p) {
  p.setPen(Outline());
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({{3.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {3.5, 14.5}}));
  p.drawPolyline(QPolygonF({{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}}));
}

// Draws the page, then a yellow star near its lower right corner.
void New(QPainter& p) {
  Page(p);
  p.setPen(QPen(QColor(196, 140, 0), 1.0));
  p.setBrush(QColor(252, 211, 60));
  QPainterPath star;
  const QPointF c(11.5, 11.5);
  // Eight points 45 degrees apart alternate between radius 4.0 (tips) and 1.6 (notches). sin gives
  // x and minus cos gives y, so i = 0 points straight up from (11.5, 11.5) to (11.5, 7.5) and the
  // angle then turns clockwise.
  for (int i = 0; i < 8; ++i) {
    const double r = i % 2 ? 1.6 : 4.0;
    const double a = i * 3.14159265 / 4.0;
    const QPointF pt(c.x() + r * std::sin(a), c.y() - r * std::cos(a));
    if (i == 0) {
      star.moveTo(pt);
    } else {
      star.lineTo(pt);
    }
  }
  star.closeSubpath();
  p.drawPath(star);
}

void Save(QPainter& p) {
  p.setPen(Outline());
  p.setBrush(QColor(52, 101, 164));
  p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 1.5, 7, 5));
  p.setBrush(QColor(186, 189, 182));
  p.drawRect(QRectF(4.5, 9.5, 7, 5));
  p.setBrush(QColor(52, 101, 164));
  p.drawRect(QRectF(9.0, 2.5, 1.5, 3));
}

// The cross is stroked twice along the same lines: a 3.2-wide dark red pass and then a 1.6-wide
// bright red pass on top, which leaves a dark border around a light core.
void Delete(QPainter& p) {
  p.setPen(QPen(QColor(164, 0, 0), 3.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
  p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
  p.setPen(QPen(QColor(239, 41, 41), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
  p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void Search(QPainter& p) {
  p.setPen(QPen(QColor(92, 53, 102), 3.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9.5, 9.5), QPointF(14.0, 14.0));
  p.setPen(Outline(1.6));
  p.setBrush(QColor(214, 231, 248));
  p.drawEllipse(QPointF(6.5, 6.5), 4.6, 4.6);
}

void Print(QPainter& p) {
  p.setPen(Outline());
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 1.5, 7, 5));
  p.setBrush(QColor(136, 138, 133));
  p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.0, 1.0);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 9.5, 7, 5));
  p.setPen(QPen(QColor(78, 154, 6), 1.0));
  p.drawPoint(QPointF(12.5, 7.5));
}

void Stop(QPainter& p) {
  QPolygonF octagon;
  for (int i = 0; i < 8; ++i) {
    // The angles are offset by half a step (22.5 degrees), so the octagon around (8, 8) has flat
    // edges at its top, bottom and sides rather than corners there.
    const double a = (i + 0.5) * 3.14159265 / 4.0;
    octagon << QPointF(8.0 + 6.8 * std::cos(a), 8.0 + 6.8 * std::sin(a));
  }
  p.setPen(QPen(QColor(164, 0, 0), 1.0));
  p.setBrush(QColor(220, 30, 30));
  p.drawPolygon(octagon);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.0, 6.8, 8.0, 2.4));
}

void Exit(QPainter& p) {
  p.setPen(Outline());
  p.setBrush(QColor(143, 89, 2));
  p.drawRect(QRectF(2.5, 1.5, 7, 13));
  p.setBrush(QColor(233, 185, 110));
  p.drawEllipse(QPointF(7.8, 8.0), 0.8, 0.8);
  p.setPen(QPen(QColor(78, 154, 6), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(9.0, 8.0), QPointF(14.5, 8.0));
  p.drawPolyline(QPolygonF({{12.0, 5.5}, {14.5, 8.0}, {12.0, 10.5}}));
}

// The colour legend of a grid's rows: four swatches in a frame.
void Legend(QPainter& p) {
  p.setPen(Outline());
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 1.5, 1.5);
  const QColor swatches[4] = {Qt::white, QColor(224, 224, 224), QColor(192, 192, 192),
                              QColor(255, 84, 0)};
  for (int i = 0; i < 4; ++i) {
    p.setBrush(swatches[i]);
    p.drawRect(QRectF(2.5, 2.5 + i * 2.9, 3, 2.2));
    p.drawLine(QPointF(7.5, 3.6 + i * 2.9), QPointF(13.5, 3.6 + i * 2.9));
  }
}

// The table is built once, on first use. QHash::value returns a null function pointer for a name
// that is not here, and DrawnIcon tests for that null. "help-about" is drawn as the legend.
const QHash<QString, void (*)(QPainter&)>& Drawings() {
  static const QHash<QString, void (*)(QPainter&)> drawings = {
      {QStringLiteral("document-new"), &New},      {QStringLiteral("document-save"), &Save},
      {QStringLiteral("edit-delete"), &Delete},    {QStringLiteral("system-search"), &Search},
      {QStringLiteral("document-print"), &Print},  {QStringLiteral("process-stop"), &Stop},
      {QStringLiteral("application-exit"), &Exit}, {QStringLiteral("help-about"), &Legend},
  };
  return drawings;
}

}  // namespace

// Each side length gets its own pixmap, scaled by side / 16. At 24 pixels the factor is 1.5, so
// the 16-unit drawing fills the pixmap exactly. The painter is ended before the pixmap is added,
// so the icon receives the finished image.
QIcon DrawnIcon(const QString& name) {
  const auto draw = Drawings().value(name);
  if (!draw) return {};
  QIcon icon;
  for (int side : {16, 22, 24, 32, 48}) {
    QPixmap pix(side, side);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 16.0, side / 16.0);
    draw(p);
    p.end();
    icon.addPixmap(pix);
  }
  return icon;
}

// "" gives a null icon, and a name without the prefix is passed to QIcon as a path. A theme name
// uses the desktop theme's icon when there is one, and the drawing otherwise.
QIcon PictureIcon(const QString& picture) {
  if (picture.isEmpty()) return {};
  if (!picture.startsWith(kThemePrefix)) return QIcon(picture);
  const QString name = picture.mid(kThemePrefix.size());
  return QIcon::fromTheme(name, DrawnIcon(name));
}

// A file keeps its own size. A theme name is rendered through PictureIcon as an iconSide by
// iconSide square, so the drawn fallback applies here too.
QPixmap PicturePixmap(const QString& picture, int iconSide) {
  if (picture.isEmpty()) return {};
  if (!picture.startsWith(kThemePrefix)) return QPixmap(picture);
  return PictureIcon(picture).pixmap(iconSide, iconSide);
}

}  // namespace qtb
