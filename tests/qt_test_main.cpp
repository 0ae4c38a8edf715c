// Runs GoogleTest inside a QApplication on the offscreen platform, so window
// tests need no display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "ui/program.h"

namespace {

// The offscreen screen: the design's desktop of 1600 x 1000 with frameless
// windows, or, with BANYAN_TEST_SCREEN=WIDTHxHEIGHT, a screen of that size
// whose windows get frames as from a window manager.
QByteArray OffscreenPlatform(const QTemporaryDir& folder) {
  const QByteArray size = qgetenv("BANYAN_TEST_SCREEN");
  const QList<QByteArray> parts = size.split('x');
  const bool custom = parts.size() == 2;
  const QByteArray config = R"({ "windowFrameMargins": )" + QByteArray(custom ? "true" : "false") +
                            R"(, "screens": [ { "name": "test", "x": 0, "y": 0, "width": )" +
                            (custom ? parts[0] : QByteArray("1600")) + R"(, "height": )" +
                            (custom ? parts[1] : QByteArray("1000")) +
                            R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })";
  const QString file = folder.filePath(QStringLiteral("offscreen.json"));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(config) != config.size()) return "offscreen";
  return "offscreen:configfile=" + QFile::encodeName(file);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's runtime folder is made and removed with the run, not left in /tmp.
  const QTemporaryDir runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", OffscreenPlatform(runtime));
  }
  const QApplication application(argc, argv);
  banyan::ui::ConfigureApplication();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
