#include "lab_window/picture_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <string_view>

#include "core/files/whole_file.h"
#include "core/pictures/network_picture.h"
#include "qt/picture_painter.h"

namespace banyan::lab {

bool WritePictureFile(const draw::Picture& picture, QSize size, const QFont& font,
                      const QString& path, QString& error) {
  return WritePaintingFile(size, path, error,
                           [&](QPainter& painter) { ui::PaintPicture(painter, picture, font); });
}

namespace {

// Writes the bytes whole, or leaves the file as it was, as every program
// here writes a file; the reason in the system's words.
bool WriteBytes(const QString& path, std::string_view bytes, QString& error) {
  std::string why;
  if (files::WriteWhole(path.toStdString(), bytes, why)) return true;
  // The reason after the path the message starts with, which the lab says
  // itself.
  const std::string head = "cannot write " + path.toStdString() + ": ";
  error = QString::fromStdString(why.rfind(head, 0) == 0 ? why.substr(head.size()) : why);
  return false;
}

}  // namespace

bool WritePaintingFile(QSize size, const QString& path, QString& error,
                       const std::function<void(QPainter&)>& paint) {
  // Drawn whole into memory first, so that nothing half made reaches the
  // file when the disk or the painter fails.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(QStringLiteral("banyan-lab"));
    QPainter painter;
    if (!painter.begin(&generator)) {
      error = QStringLiteral("cannot be drawn");
      return false;
    }
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    paint(painter);
    if (!painter.end()) {
      error = QStringLiteral("cannot be drawn");
      return false;
    }
  } else {
    QImage image(size * lab::kSlideScale, QImage::Format_RGB32);
    image.setDevicePixelRatio(lab::kSlideScale);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::TextAntialiasing);
      paint(painter);
    }
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
      error = writer.errorString();
      return false;
    }
  }
  return WriteBytes(
      path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error);
}

bool WriteTextFile(const QString& path, const std::string& text, QString& error) {
  return WriteBytes(path, text, error);
}

}  // namespace banyan::lab
