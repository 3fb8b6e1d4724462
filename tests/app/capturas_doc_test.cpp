// docs/screenshots.md shows its pictures: every PNG of docs/screenshots/ is embedded as an image
// with a caption, and every image it embeds is there.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "testutil.h"  // readable texts in test failures

TEST(Capturas, EveryPictureOfTheFolderIsShownWithItsCaption) {
  const QString docs = QStringLiteral(TF_SOURCE_DIR) + QStringLiteral("/docs/");
  QFile f(docs + QStringLiteral("screenshots.md"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString texto = QString::fromUtf8(f.readAll());
  QSet<QString> embebidas;
  static const QRegularExpression imagen(QStringLiteral(R"(!\[([^\]]*)\]\(screenshots/([^)]+)\))"));
  for (auto it = imagen.globalMatch(texto); it.hasNext();) {
    const auto m = it.next();
    EXPECT_FALSE(m.captured(1).trimmed().isEmpty()) << m.captured(2);
    EXPECT_TRUE(QFile::exists(docs + QStringLiteral("screenshots/") + m.captured(2)))
        << m.captured(2);
    embebidas.insert(m.captured(2));
  }
  const QStringList archivos =
      QDir(docs + QStringLiteral("screenshots")).entryList({QStringLiteral("*.png")}, QDir::Files);
  ASSERT_FALSE(archivos.isEmpty());
  for (const QString& a : archivos) EXPECT_TRUE(embebidas.contains(a)) << a;
}
