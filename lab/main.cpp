// Start-up of banyan-lab, the banyan network under traffic in a window.
#include <QApplication>

#include "lab/lab_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("banyan-lab"));
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.banyansim.banyan-lab"));
  banyan::lab::LabWindow window;
  window.show();
  return QApplication::exec();
}
