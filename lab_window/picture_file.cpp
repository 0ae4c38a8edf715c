#include "lab_window/picture_file.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cerrno>
#include <cstring>

#include "qt/picture_painter.h"

namespace banyan::lab {

bool WritePictureFile(const draw::Picture& picture, QSize size, const QFont& font,
                      const QString& path, QString& error) {
  return WritePaintingFile(size, path, error,
                           [&](QPainter& painter) { ui::PaintPicture(painter, picture, font); });
}

bool WritePaintingFile(QSize size, const QString& path, QString& error,
                       const std::function<void(QPainter&)>& paint) {
  // Opened here, so that a failure says why in the system's words.
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(QStringLiteral("banyan-lab"));
    QPainter painter;
    if (!painter.begin(&generator)) {
      error = QStringLiteral("cannot be written");
      return false;
    }
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    paint(painter);
    if (!painter.end()) {
      error = QStringLiteral("cannot be written");
      return false;
    }
    return true;
  }
  constexpr int kScale = 2;
  QImage image(size * kScale, QImage::Format_RGB32);
  image.setDevicePixelRatio(kScale);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter);
  }
  QImageWriter writer(&file, "png");
  if (writer.write(image) && file.flush()) return true;
  error = QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
  return false;
}

bool WriteTextFile(const QString& path, const std::string& text, QString& error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  const auto size = static_cast<qint64>(text.size());
  if (file.write(text.data(), size) != size || !file.commit()) {
    error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace banyan::lab
