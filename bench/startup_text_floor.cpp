// A second floor for start-up: the empty window of startup_floor that also
// writes one word in the design's font when it paints, so the font system is
// started as in any window that shows text.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "bench/quit_after_first_paint.h"
#include "ui/fonts.h"

namespace {

class OneWordWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setFont(banyan::ui::SansFont(13));
    painter.drawText(20, 20, QStringLiteral("banyan"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  OneWordWindow window;
  window.resize(1323, 655);
  return ShowUntilFirstPaint(window);
}
