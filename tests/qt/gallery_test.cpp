// The gallery form drawn under the current platform and saved as a picture. Set
// TF_GALLERY_PNG=/path/gallery.png to keep a copy, and TF_GALLERY_HOLD_MS=n to leave the window
// on screen for n milliseconds (for a screen capture under Xvfb).

#include "gallery.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include "qt_support.h"

namespace {

TEST(Gallery, DrawsEveryControlAndSavesAPicture) {
  qttest::HostScope hs;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString icon = dir.filePath("icono.png");
  ASSERT_TRUE(qttest::WriteSampleIcon(icon));
  qttest::GalleryForm form(icon);
  auto* w = hs.ShowActive(form);
  ASSERT_TRUE(w);
  QCoreApplication::processEvents();

  // Every control but the image list has its widget, shown.
  for (ui::Control* c : form.Controls()) {
    SCOPED_TRACE(c->Name().toStdString());
    QWidget* cw = w->WidgetOf(c);
    if (c->Kind() == ui::Kind::ImageList) {
      EXPECT_EQ(cw, nullptr);
      continue;
    }
    ASSERT_TRUE(cw);
    EXPECT_TRUE(cw->isVisible());
  }

  const QPixmap shot = w->grab();
  EXPECT_EQ(shot.size(), w->size());
  const QString png = dir.filePath("gallery.png");
  ASSERT_TRUE(shot.save(png, "PNG"));
  const QImage back(png);
  ASSERT_FALSE(back.isNull());
  // The cyan text box is drawn cyan.
  const QRect box = w->WidgetOf(form.text)->geometry();
  EXPECT_EQ(back.pixelColor(box.right() - 6, box.center().y()).rgb() & 0xFFFFFF, 0x00FFFFu);

  if (const QByteArray out = qgetenv("TF_GALLERY_PNG"); !out.isEmpty()) {
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(out), "PNG"));
  }
  if (const int hold = qEnvironmentVariableIntValue("TF_GALLERY_HOLD_MS"); hold > 0) {
    QTest::qWait(hold);
  }
}

}  // namespace
