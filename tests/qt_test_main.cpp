// Runs GoogleTest inside a QApplication on the offscreen platform, so window
// tests need no display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ui/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's runtime folder is made and removed with the run, not left in /tmp.
  const QTemporaryDir runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  const QApplication application(argc, argv);
  banyan::ui::ConfigureApplication();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
