// The floor for start-up: an empty window of the design's size that writes
// one word in each of the design's five fonts when it paints (13 and 17 px,
// normal and bold, and the 17 px monospace of the packet fields), in the
// design's two alphabets: its texts are Russian, beside the Latin packet
// letters A and B. Any window with the design's texts starts the font system
// and loads these fonts for both scripts; nothing less can show them.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "bench/quit_after_first_paint.h"
#include "ui/fonts.h"

namespace {

class FiveFontWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    using banyan::ui::MonoFont;
    using banyan::ui::SansFont;
    QPainter painter(this);
    const QFont fonts[] = {SansFont(13), SansFont(13, true), SansFont(17), SansFont(17, true),
                           MonoFont(17)};
    int y = 20;
    for (const QFont& font : fonts) {
      painter.setFont(font);
      painter.drawText(20, y, QStringLiteral("баньян banyan"));
      y += 24;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  FiveFontWindow window;
  window.resize(1323, 655);
  return ShowUntilFirstPaint(window);
}
