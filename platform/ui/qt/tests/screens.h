// Pictures of the Qt tests: saved under the build's screens folder (path
// printed), and a check that a picture shows more than a blank surface.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <set>

namespace velor::ui::qt::test {

inline QString SavePicture(const QImage& image, const QString& dir, const char* name) {
  QDir().mkpath(dir);
  const QString file = dir + QLatin1Char('/') + QLatin1String(name);
  EXPECT_TRUE(image.save(file));
  std::printf("picture: %s\n", file.toLocal8Bit().constData());
  return file;
}

// More than three colours among every other pixel.
inline bool NotBlank(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  return colours.size() > 3;
}

}  // namespace velor::ui::qt::test
