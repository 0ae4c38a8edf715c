// The floor for start-up: an empty Qt window of the main window's size that
// quits after its first paint.
#include <QApplication>
#include <QWidget>

#include "bench/quit_after_first_paint.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(1323, 655);
  return ShowUntilFirstPaint(window);
}
