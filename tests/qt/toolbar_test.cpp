// The command toolbar as the operator sees it: every button with its icon, a switched-off button
// greyed, icon and caption.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>

#include "platform/maker/barkon.h"
#include "qt_support.h"

namespace {

// Whether a picture holds a coloured pixel: the bar and the captions are grey or black, so only
// an icon in colour puts one there.
bool HasColour(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.hsvSaturation() > 100 && c.value() > 60) return true;
    }
  return false;
}

int Darkest(const QImage& image) {
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  return darkest;
}

TEST(Toolbar, ButtonsShowTheirIconsAndASwitchedOffButtonIsGreyed) {
  qttest::HostScope scope;
  struct Form : ui::Form {
    maker::Barkon& Barkon1 = Add<maker::Barkon>("Barkon1");
    Form() : ui::Form("frmBarra") { Move(0, 0, 10000, 2000); }
  } f;
  f.Barkon1.SetStyleBar(1);  // flat, as the main window has it
  qtb::FormWindow* win = scope.ShowActive(f);
  ASSERT_NE(win, nullptr);
  for (const maker::BotonBarkon& b : maker::BotonesBarkon()) {
    QWidget* button = win->WidgetOf(f.Barkon1.Boton(b.palabra));
    ASSERT_TRUE(button) << b.palabra;
    EXPECT_TRUE(HasColour(button->grab().toImage())) << b.palabra;
    // The caption and its icon fit the button.
    EXPECT_LE(button->sizeHint().width(), button->width()) << b.palabra;
  }

  QWidget* borrar = win->WidgetOf(f.Barkon1.Boton("BORRAR"));
  const QImage on = borrar->grab().toImage();
  f.Barkon1.SetBotonC(false);
  const QImage off = borrar->grab().toImage();
  EXPECT_FALSE(HasColour(off));
  EXPECT_GT(Darkest(off), Darkest(on) + 40);
  f.Barkon1.SetBotonC(true);
  EXPECT_EQ(borrar->grab().toImage(), on);
}

}  // namespace
