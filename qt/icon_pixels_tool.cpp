// Build step: decodes a PNG icon into its raw pixels (a width and a height as
// two 32-bit numbers, then one 32-bit ARGB value per pixel, row by row), so
// that the window shows its icon at start-up without an image decoder.
// Usage: icon_pixels_tool IN.png OUT.argb
#include <QFile>
#include <QImage>
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: icon_pixels_tool IN.png OUT.argb\n", stderr);
    return 2;
  }
  const QImage image =
      QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) {
    std::fprintf(stderr, "icon_pixels_tool: cannot read %s\n", argv[1]);
    return 1;
  }
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "icon_pixels_tool: cannot write %s\n", argv[2]);
    return 1;
  }
  const std::uint32_t size[2] = {static_cast<std::uint32_t>(image.width()),
                                 static_cast<std::uint32_t>(image.height())};
  out.write(reinterpret_cast<const char*>(size), sizeof size);
  for (int y = 0; y < image.height(); ++y) {
    out.write(reinterpret_cast<const char*>(image.constScanLine(y)),
              static_cast<qint64>(image.width()) * 4);
  }
  return out.flush() ? 0 : 1;
}
