// The strict floor for start-up: an empty window of the design's size that
// writes the window's kinds of text (Cyrillic, the Latin packet letters A
// and B, digits) in each of the five fonts that end up on its screen (13 and
// 17 px, normal and bold, and the 17 px monospace of the packet fields),
// asked for by their installed families, so that no font goes through the
// system's fallback. Any window with the design's texts starts the font
// system and loads these fonts for both scripts; nothing less can show them.
// Usage: startup_text_floor [SANS_FAMILY MONO_FAMILY]   (default: Liberation's)
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "bench/quit_after_first_paint.h"

namespace {

class FiveFontWindow : public QWidget {
 public:
  FiveFontWindow(const QString& sans, const QString& mono) {
    const auto font = [](const QString& family, int pixels, bool bold) {
      QFont f(family);
      f.setPixelSize(pixels);
      f.setBold(bold);
      return f;
    };
    fonts_[0] = font(sans, 13, false);
    fonts_[1] = font(sans, 13, true);
    fonts_[2] = font(sans, 17, false);
    fonts_[3] = font(sans, 17, true);
    fonts_[4] = font(mono, 17, false);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    int y = 20;
    for (const QFont& font : fonts_) {
      painter.setFont(font);
      painter.drawText(20, y, QStringLiteral("Номер входа A B 01234567"));
      y += 24;
    }
  }

 private:
  QFont fonts_[5];
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments();
  const QString sans = args.size() > 2 ? args.at(1) : QStringLiteral("Liberation Sans");
  const QString mono = args.size() > 2 ? args.at(2) : QStringLiteral("Liberation Mono");
  FiveFontWindow window(sans, mono);
  window.resize(1323, 655);
  return ShowUntilFirstPaint(window);
}
