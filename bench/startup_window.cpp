// The real window, started as the program starts it, shown and painted once,
// then quit: timed as a whole process against startup_floor.
#include <QApplication>

#include "bench/quit_after_first_paint.h"

#include "ui/program.h"
#include "ui/unit1.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  banyan::ui::ConfigureApplication();
  banyan::ui::SetWindowIcon();
  banyan::ui::TForm1 form1;
  return ShowUntilFirstPaint(form1);
}
