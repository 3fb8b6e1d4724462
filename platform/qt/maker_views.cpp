#include "platform/qt/maker_views.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QScreen>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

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
    if (!widget_->isVisible()) Centrar();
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
  // Centred over the window it belongs to (the active one), else over the screen.
  void Centrar() {
    widget_->adjustSize();
    QWidget* over = QApplication::activeWindow();
    if (over == widget_.get()) over = nullptr;
    QRect area;
    if (over) {
      area = over->frameGeometry();
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
      area = s->availableGeometry();
    }
    if (!area.isValid()) return;
    QRect r(QPoint(0, 0), widget_->size());
    r.moveCenter(area.center());
    widget_->move(r.topLeft());
  }

 public:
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

// ---- The report's PDF ------------------------------------------------------------------------
//
// The pages are drawn directly, row by row, in time proportional to the rows. Their layout is
// the one the report has always had (A4, 15 mm margins and 2 cm more around the text, a bordered
// table whose header repeats on every page, the page number at the foot), with the same measures
// and roundings, so that a document puts the same rows on the same pages as before. Texts show
// as they always did: runs of blanks as one, none at the ends.
//
// Lengths are device units of the PDF writer, kept in 64ths (Fixed) and rounded as that layout
// rounds them; a CSS pixel is 1/96 inch.

using Fixed = int64_t;
constexpr Fixed kUno = 64;
constexpr Fixed kSinMaximo = std::numeric_limits<Fixed>::max();

Fixed FromReal(qreal x) {
  return Fixed(std::llround(x * kUno));
}
qreal ToReal(Fixed f) {
  return qreal(f) / kUno;
}
Fixed Round(Fixed f) {
  return (f + 32) & ~Fixed(63);
}
Fixed Ceil(Fixed f) {
  return (f + 63) & ~Fixed(63);
}

QTextOption OpcionCelda() {
  QTextOption o;
  o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return o;
}

// A text's narrowest and natural widths in a font; an empty text widens no column.
struct Medida {
  Fixed minimo = 0;
  Fixed maximo = kSinMaximo;
};

class Medidor {
 public:
  Medidor(const QFont& font, QPaintDevice* device) : font_(font), device_(device) {}

  const Medida& Medir(const QString& text) {
    auto it = cache_.constFind(text);
    if (it != cache_.constEnd()) return *it;
    Medida m;
    if (!text.isEmpty()) {
      QTextLayout tl(text, font_, device_);
      tl.setTextOption(OpcionCelda());
      tl.beginLayout();
      for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine())
        line.setLineWidth(1e9);
      tl.endLayout();
      m.minimo = FromReal(tl.minimumWidth());
      m.maximo = FromReal(tl.maximumWidth());
    }
    return *cache_.insert(text, m);
  }

  // The lines of a text that does not fit in `width`, as (start, length).
  std::vector<std::pair<int, int>> Partir(const QString& text, Fixed width) const {
    QTextLayout tl(text, font_, device_);
    tl.setTextOption(OpcionCelda());
    tl.beginLayout();
    std::vector<std::pair<int, int>> lines;
    for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
      line.setLineWidth(ToReal(width));
      lines.emplace_back(line.textStart(), line.textLength());
    }
    tl.endLayout();
    return lines;
  }

  const QFont& Font() const { return font_; }

 private:
  QFont font_;
  QPaintDevice* device_;
  QHash<QString, Medida> cache_;
};

// The height of a line of a font and the distance from its top to the baseline.
struct Linea {
  Fixed alto = 0;
  qreal ascenso = 0;
};
Linea LineaDe(const QFont& font, QPaintDevice* device) {
  const QFontMetricsF fm(font, device);
  return {Fixed(std::ceil(fm.ascent() + fm.descent() + qMax<qreal>(fm.leading(), 0))) * kUno,
          fm.ascent()};
}

struct CeldaDibujo {
  QString texto;
  std::vector<std::pair<int, int>> partes;  // its lines when it does not fit on one
  std::vector<Fixed> lineas;                // the top of each line, absolute
};

// A paragraph of the page's header.
struct Bloque {
  QFont font;
  QString texto;
  bool centrado = false;
  Fixed antes = 0;  // space above it
  Fixed y = 0;
  Linea linea;
  QStringList lineas;
};

struct FilaDibujo {
  Fixed y = 0;     // top, absolute (page n starts at n times the page height)
  Fixed alto = 0;  // height
  std::vector<CeldaDibujo> celdas;
};

class PaginasReporte {
 public:
  PaginasReporte(const maker::DatosReporte& d, QPdfWriter& pdf)
      : d_(d),
        pdf_(pdf),
        columnas_(int(d.columnas.size())),
        escala_(qreal(pdf.logicalDpiY()) / 96),
        alto_(Fixed(pdf.height()) * kUno),
        ancho_(Fixed(pdf.width()) * kUno) {
    // Sans serif, 9 points; the header row bold; the company 12 points bold, the title 13.
    QFont normal(QStringLiteral("sans-serif"));
    normal.setPointSizeF(9);
    QFont negrita = normal;
    negrita.setBold(true);
    empresa_ = negrita;
    empresa_.setPointSizeF(12);
    titulo_ = negrita;
    titulo_.setPointSizeF(13);
    cursiva_ = normal;
    cursiva_.setItalic(true);
    normal_.emplace(normal, &pdf);
    negrita_.emplace(negrita, &pdf);

    // 2 cm around the text (as whole pixels), 1-pixel borders, cells padded by 3 pixels and
    // half their border.
    margen_ = Round(Px(int((2 / 2.54) * 96)));
    borde_ = Round(Px(1));
    bordeExterior_ = Round(Px(0.5));
    relleno_ = Px(3) + Px(0.5);
    margenTabla_ = margen_ + borde_;
    pieCelda_ = margenTabla_ + bordeExterior_ + relleno_;
    lineaNormal_ = LineaDe(normal, &pdf);
    lineaNegrita_ = LineaDe(negrita, &pdf);
  }

  void Dibujar() {
    Medir();
    Distribuir();
    Ubicar();
    Pintar();
  }

 private:
  Fixed Px(qreal px) const { return FromReal(px * escala_); }

  QString Texto(int fila, int col) const {
    if (fila == 0) return d_.columnas[col].simplified();
    const QStringList& f = d_.filas[size_t(fila - 1)];
    return col < f.size() ? f[col].simplified() : QString();
  }
  int Filas() const { return int(d_.filas.size()) + 1; }  // the header is row 0
  Medidor& MedidorDe(int fila) { return fila == 0 ? *negrita_ : *normal_; }

  // Each column's narrowest and widest width, the header's included.
  void Medir() {
    const Fixed relleno = 2 * relleno_;
    minimos_.assign(size_t(columnas_), kUno);
    maximos_.assign(size_t(columnas_), kSinMaximo);
    for (int c = 0; c < columnas_; ++c) {
      Fixed& mn = minimos_[size_t(c)];
      Fixed& mx = maximos_[size_t(c)];
      for (int r = 0; r < Filas(); ++r) {
        const Medida& m = MedidorDe(r).Medir(Texto(r, c));
        mn = Ceil(std::max(mn, m.minimo + relleno));
        Fixed w = mx;
        if (m.maximo != kSinMaximo)
          w = w == kSinMaximo ? m.maximo + relleno : std::max(w, m.maximo + relleno);
        if (w != kSinMaximo) mx = std::max(mn, Ceil(w));
      }
    }
  }

  // The table takes the whole width: each column its narrowest, then the rest shared out up to
  // each one's widest, then what is still left evenly.
  void Distribuir() {
    anchos_ = minimos_;
    posiciones_.assign(size_t(columnas_), 0);
    if (columnas_ == 0) return;
    Fixed resto = ancho_ - 2 * margen_ - 2 * borde_ - 2 * bordeExterior_;
    for (Fixed w : minimos_) resto -= w;
    if (resto > 0) {
      std::vector<size_t> conMaximo;
      for (size_t c = 0; c < size_t(columnas_); ++c)
        if (maximos_[c] != kSinMaximo) conMaximo.push_back(c);
      Fixed anterior = resto;
      while (resto > 0) {
        for (size_t k = 0; k < conMaximo.size(); ++k) {
          const size_t c = conMaximo[k];
          const Fixed w = std::min(maximos_[c] - anchos_[c], resto / Fixed(conMaximo.size() - k));
          anchos_[c] += w;
          resto -= w;
        }
        if (resto == anterior) break;
        anterior = resto;
      }
      if (resto > 0) {
        const Fixed cada = resto / columnas_;
        for (Fixed& w : anchos_) w += cada;
      }
    }
    // Whole units, each column's rounding carried into the next.
    Fixed error = 0;
    for (Fixed& w : anchos_) {
      const Fixed original = w;
      w = Round(w - error);
      error = w - original;
    }
    posiciones_[0] = margen_ + bordeExterior_ + borde_;
    for (size_t c = 1; c < size_t(columnas_); ++c)
      posiciones_[c] = posiciones_[c - 1] + anchos_[c - 1];
  }

  // Places the header's lines, then the table's rows. A row whose first line does not fit above
  // the foot of its page goes to the next page, under the repeated header; a later line of a
  // row that does not fit continues there.
  void Ubicar() {
    auto bloque = [](const QFont& font, const QString& texto, bool centrado, Fixed antes) {
      Bloque b;
      b.font = font;
      b.texto = texto;
      b.centrado = centrado;
      b.antes = antes;
      return b;
    };
    cabecera_ = {bloque(empresa_, d_.nombreEmpresa, false, 0),
                 bloque(normal_->Font(), d_.direccion, false, 0),
                 bloque(normal_->Font(), d_.localidad, false, 0),
                 bloque(titulo_, d_.titulo, true, Px(14))};
    Fixed y = margen_;
    for (Bloque& b : cabecera_) {
      y += b.antes;
      b.y = y;
      b.linea = LineaDe(b.font, &pdf_);
      const QString texto = b.texto.simplified();
      if (!texto.isEmpty()) {
        for (const auto& [desde, largo] :
             Medidor(b.font, &pdf_).Partir(texto, ancho_ - 2 * margen_))
          b.lineas << texto.mid(desde, largo).trimmed();
      }
      y += b.linea.alto * std::max<Fixed>(1, b.lineas.size());
    }
    tablaY_ = y;

    // Only a table with rows repeats its header.
    repite_ = !d_.filas.empty();
    Fixed margenSuperior = margenTabla_;
    filas_.resize(size_t(Filas()));
    for (int r = 0; r < Filas(); ++r) {
      FilaDibujo& fila = filas_[size_t(r)];
      const FilaDibujo* previa = r > 0 ? &filas_[size_t(r - 1)] : nullptr;
      // Relative to the table, as are the page's limits below.
      Fixed pos = previa ? previa->y + previa->alto - tablaY_ : bordeExterior_ + borde_;
      const Fixed pagina = (pos + tablaY_) / alto_;
      const Fixed fondo = (pagina + 1) * alto_ - margenTabla_ - tablaY_ - borde_;
      const Fixed arriba = pagina * alto_ + margenSuperior - tablaY_ + borde_;
      const Fixed siguiente = arriba + alto_;
      if (pos > fondo)
        pos = siguiente;
      else if (pos < arriba)
        pos = arriba;
      const Fixed topeCelda = margenSuperior + borde_ + Px(3) + Px(0.5);
      const Linea& linea = r == 0 ? lineaNegrita_ : lineaNormal_;
      for (;;) {
        fila.celdas.assign(size_t(columnas_), {});
        fila.alto = 0;
        bool bajar = columnas_ > 0;
        for (int c = 0; c < columnas_; ++c) {
          CeldaDibujo& celda = fila.celdas[size_t(c)];
          celda.texto = Texto(r, c);
          const Fixed disponible = anchos_[size_t(c)] - 2 * relleno_;
          size_t n = 1;
          if (!celda.texto.isEmpty() && MedidorDe(r).Medir(celda.texto).maximo > disponible) {
            celda.partes = MedidorDe(r).Partir(celda.texto, disponible);
            n = std::max<size_t>(1, celda.partes.size());
          }
          const Fixed marco = tablaY_ + pos + relleno_;
          Fixed pie = (marco / alto_ + 1) * alto_ - pieCelda_;
          const bool cabeEnPagina = alto_ - pieCelda_ - topeCelda >= linea.alto;
          Fixed y = std::max<Fixed>(0, (marco / alto_) * alto_ + topeCelda - marco);
          for (size_t i = 0; i < n; ++i) {
            while (marco + y + linea.alto > pie && cabeEnPagina) {
              pie += alto_;
              y = std::max(y, pie - alto_ + pieCelda_ + topeCelda - marco);
            }
            celda.lineas.push_back(marco + y);
            y += linea.alto;
          }
          fila.alto = std::max(fila.alto, Round(y + 2 * relleno_));
          if (pos + relleno_ + (celda.lineas.front() - marco) < fondo) bajar = false;
        }
        if (bajar && pos != siguiente) {
          pos = siguiente;
          continue;
        }
        break;
      }
      fila.y = tablaY_ + pos;
      if (r == 0 && repite_) {
        altoEncabezado_ = fila.alto - fila.alto * (fila.alto / alto_);
        margenSuperior += altoEncabezado_;
      }
    }

    // The note of a table without rows follows it as a paragraph, on the next page when it does
    // not fit.
    const FilaDibujo& ultima = filas_.back();
    y = ultima.y + ultima.alto + borde_ + bordeExterior_ + Px(12);
    const Fixed alto = LineaDe(cursiva_, &pdf_).alto;
    if (y + alto > (y / alto_ + 1) * alto_ - margen_) y = (y / alto_ + 1) * alto_ + margen_;
    ySinFilas_ = y;
  }

  Fixed PaginaDe(Fixed y) const { return y / alto_; }
  qreal EnPagina(Fixed y, Fixed pagina) const { return ToReal(y - pagina * alto_); }

  void Pintar() {
    QPainter p(&pdf_);
    if (!p.isActive())
      rt::Raise(maker::kErrReporte, QStringLiteral("No se pudo dibujar el reporte"));
    Fixed ultimaPagina = 0;
    for (const FilaDibujo& f : filas_)
      for (const CeldaDibujo& c : f.celdas)
        for (Fixed y : c.lineas) ultimaPagina = std::max(ultimaPagina, PaginaDe(y));
    if (d_.filas.empty() && !d_.sinFilas.isEmpty())
      ultimaPagina = std::max(ultimaPagina, PaginaDe(ySinFilas_));

    const Fixed izquierda = posiciones_.empty() ? margen_ : posiciones_.front();
    const Fixed derecha = posiciones_.empty() ? margen_ : posiciones_.back() + anchos_.back();
    const QPen lapiz(QColor(0x80, 0x80, 0x80), ToReal(Px(1)));
    size_t primera = 0;    // the first row that may still show on this page
    size_t dibujadas = 0;  // rows finished, the header not counted
    for (Fixed pagina = 0; pagina <= ultimaPagina; ++pagina) {
      if (pagina > 0 && !pdf_.newPage())
        rt::Raise(maker::kErrReporte, QStringLiteral("No se pudo agregar una página al reporte"));
      if (pagina == 0) PintarCabecera(p);
      // The table's part on this page: under the repeated header, above the foot.
      const Fixed tope = pagina * alto_ + margenTabla_ + borde_;
      const Fixed pie = (pagina + 1) * alto_ - margenTabla_ - borde_;
      std::vector<std::pair<Fixed, Fixed>> tramos;  // rows' top and bottom on this page
      if (repite_ && pagina > PaginaDe(filas_.front().y)) {
        const FilaDibujo& encabezado = filas_.front();
        const Fixed y = tope;
        p.fillRect(QRectF(ToReal(izquierda), EnPagina(y, pagina), ToReal(derecha - izquierda),
                          ToReal(encabezado.alto)),
                   QColor(0xd8, 0xd8, 0xd8));
        PintarFila(p, encabezado, pagina, y - encabezado.y);
        tramos.emplace_back(y, y + encabezado.alto);
      }
      while (primera < filas_.size() && filas_[primera].y + filas_[primera].alto <= tope) ++primera;
      for (size_t r = primera; r < filas_.size(); ++r) {
        const FilaDibujo& f = filas_[r];
        if (f.y >= pie && PaginaDe(f.y) > pagina) break;
        const Fixed desde = std::max(f.y, pagina == PaginaDe(f.y) ? f.y : tope + altoEncabezado_);
        const Fixed hasta =
            std::min(f.y + f.alto, PaginaDe(f.y + f.alto) > pagina ? pie : f.y + f.alto);
        if (hasta <= desde) continue;
        if (r == 0)
          p.fillRect(QRectF(ToReal(izquierda), EnPagina(f.y, pagina), ToReal(derecha - izquierda),
                            ToReal(f.alto)),
                     QColor(0xd8, 0xd8, 0xd8));
        PintarFila(p, f, pagina, 0);
        tramos.emplace_back(desde, hasta);
      }
      PintarReticula(p, lapiz, tramos, pagina, izquierda, derecha);
      if (d_.filas.empty() && !d_.sinFilas.isEmpty() && PaginaDe(ySinFilas_) == pagina) {
        p.setFont(cursiva_);
        p.setPen(Qt::black);
        p.drawText(QPointF(ToReal(margen_),
                           EnPagina(ySinFilas_, pagina) + LineaDe(cursiva_, &pdf_).ascenso),
                   d_.sinFilas.simplified());
      }
      PintarNumero(p, int(pagina + 1));
      // The rows whose every line is on a page already drawn.
      while (dibujadas + 1 < filas_.size() &&
             PaginaDe(UltimaLinea(filas_[dibujadas + 1])) <= pagina)
        ++dibujadas;
      maker::AvanceReporte(int(dibujadas));
    }
  }

  static Fixed UltimaLinea(const FilaDibujo& f) {
    Fixed y = f.y;
    for (const CeldaDibujo& c : f.celdas)
      if (!c.lineas.empty()) y = std::max(y, c.lineas.back());
    return y;
  }

  // The company, its address and town, and the title, centred.
  void PintarCabecera(QPainter& p) {
    p.setPen(Qt::black);
    const qreal ancho = ToReal(ancho_ - 2 * margen_);
    for (const Bloque& b : cabecera_) {
      p.setFont(b.font);
      const QFontMetricsF fm(b.font, &pdf_);
      for (int i = 0; i < b.lineas.size(); ++i) {
        qreal x = ToReal(margen_);
        if (b.centrado) x += (ancho - fm.horizontalAdvance(b.lineas[i])) / 2;
        p.drawText(QPointF(x, ToReal(b.y + i * b.linea.alto) + b.linea.ascenso), b.lineas[i]);
      }
    }
  }

  // The texts of a row whose lines fall on this page; `corrimiento` moves them (the header
  // repeated at the top of a page).
  void PintarFila(QPainter& p, const FilaDibujo& f, Fixed pagina, Fixed corrimiento) {
    const bool encabezado = &f == &filas_.front();
    Medidor& m = encabezado ? *negrita_ : *normal_;
    const Linea& linea = encabezado ? lineaNegrita_ : lineaNormal_;
    p.setFont(m.Font());
    p.setPen(Qt::black);
    for (int c = 0; c < columnas_; ++c) {
      const CeldaDibujo& celda = f.celdas[size_t(c)];
      if (celda.texto.isEmpty()) continue;
      const bool aLaDerecha =
          !encabezado && size_t(c) < d_.aLaDerecha.size() && d_.aLaDerecha[size_t(c)];
      const qreal x = ToReal(posiciones_[size_t(c)] + relleno_);
      const qreal disponible = ToReal(anchos_[size_t(c)] - 2 * relleno_);
      for (size_t i = 0; i < celda.lineas.size(); ++i) {
        const Fixed y = celda.lineas[i] + corrimiento;
        if (PaginaDe(y) != pagina) continue;
        QString texto = celda.texto;
        qreal natural = ToReal(m.Medir(celda.texto).maximo);
        if (!celda.partes.empty()) {
          texto = celda.texto.mid(celda.partes[i].first, celda.partes[i].second).trimmed();
          if (aLaDerecha) natural = QFontMetricsF(m.Font(), &pdf_).horizontalAdvance(texto);
        }
        p.drawText(
            QPointF(aLaDerecha ? x + disponible - natural : x, EnPagina(y, pagina) + linea.ascenso),
            texto);
      }
    }
  }

  // The grid of the rows drawn on a page: a line above and below each, and the columns'
  // edges down each run of rows that touch.
  void PintarReticula(QPainter& p, const QPen& lapiz,
                      const std::vector<std::pair<Fixed, Fixed>>& tramos, Fixed pagina,
                      Fixed izquierda, Fixed derecha) {
    if (tramos.empty()) return;
    p.setPen(lapiz);
    const qreal x0 = ToReal(izquierda), x1 = ToReal(derecha);
    size_t i = 0;
    while (i < tramos.size()) {
      size_t j = i;
      p.drawLine(QPointF(x0, EnPagina(tramos[i].first, pagina)),
                 QPointF(x1, EnPagina(tramos[i].first, pagina)));
      while (j + 1 < tramos.size() && tramos[j + 1].first == tramos[j].second) {
        ++j;
        p.drawLine(QPointF(x0, EnPagina(tramos[j].first, pagina)),
                   QPointF(x1, EnPagina(tramos[j].first, pagina)));
      }
      const qreal y0 = EnPagina(tramos[i].first, pagina);
      const qreal y1 = EnPagina(tramos[j].second, pagina);
      p.drawLine(QPointF(x0, y1), QPointF(x1, y1));
      for (size_t c = 0; c < size_t(columnas_); ++c) {
        const qreal x = ToReal(posiciones_[c]);
        p.drawLine(QPointF(x, y0), QPointF(x, y1));
      }
      p.drawLine(QPointF(x1, y0), QPointF(x1, y1));
      i = j + 1;
    }
  }

  // The page number at the right of the foot, in the program's font.
  void PintarNumero(QPainter& p, int numero) {
    const QFont font;
    p.setFont(font);
    p.setPen(Qt::black);
    const QString texto = QString::number(numero);
    const qreal margen = int((2 / 2.54) * 96) * escala_;
    const qreal x = pdf_.width() - margen;
    const qreal y =
        pdf_.height() - margen + QFontMetrics(font, &pdf_).ascent() + 5 * pdf_.logicalDpiY() / 72.0;
    p.drawText(qRound(x - p.fontMetrics().horizontalAdvance(texto)), qRound(y), texto);
  }

  const maker::DatosReporte& d_;
  QPdfWriter& pdf_;
  const int columnas_;
  const qreal escala_;
  const Fixed alto_, ancho_;  // the page's
  std::optional<Medidor> normal_, negrita_;
  QFont empresa_, titulo_, cursiva_;
  Fixed margen_ = 0, borde_ = 0, bordeExterior_ = 0, relleno_ = 0, margenTabla_ = 0, pieCelda_ = 0;
  Linea lineaNormal_, lineaNegrita_;
  std::vector<Fixed> minimos_, maximos_, anchos_, posiciones_;
  std::vector<Bloque> cabecera_;
  Fixed tablaY_ = 0;
  Fixed ySinFilas_ = 0;
  bool repite_ = false;
  Fixed altoEncabezado_ = 0;
  std::vector<FilaDibujo> filas_;
};

void WritePdf(const maker::DatosReporte& d, const QString& path) {
  QPdfWriter pdf(path);
  if (!pdf.setPageSize(QPageSize(QPageSize::A4)) ||
      !pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter))
    rt::Raise(maker::kErrReporte, QStringLiteral("No se pudo preparar la página del reporte"));
  pdf.setTitle(d.titulo.isEmpty() ? d.nombre : d.titulo);
  pdf.setCreator(QStringLiteral("transferencias"));
  PaginasReporte(d, pdf).Dibujar();
}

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
  WritePdf(d, path);
  if (QFileInfo(path).size() <= 0)
    rt::Raise(maker::kErrReporte, QStringLiteral("No se pudo escribir el reporte %1").arg(path));
}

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
