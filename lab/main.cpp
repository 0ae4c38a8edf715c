// Start-up of banyan-lab, the banyan network under traffic in a window.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lab/lab_window.h"
#include "ui/application.h"

namespace {

void ReportFatal(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
  std::fprintf(stderr, "banyan-lab: %s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg) std::_Exit(1);
}

bool AnswerWithoutWindow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("banyan-lab %s\n", BANYAN_VERSION);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(
          "Usage: banyan-lab [--help] [--version]\n"
          "Opens a window with a banyan network of 2x2 to 64x64 ports under traffic: its\n"
          "packets cycle by cycle, and its throughput, losses and delay beside the theory.\n"
          "F6 steps, F5 runs and pauses, Ctrl+R resets, Ctrl+Q closes. See banyan-lab(1).\n",
          stdout);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerWithoutWindow(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;
  if (!banyan::ui::HasDisplay()) {
    std::fputs(
        "banyan-lab: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
        "set).\nStart it from a desktop session; banyan-load measures the same networks "
        "without a window.\n",
        stderr);
    return 1;
  }
  const std::unique_ptr<QTemporaryDir> runtimeFolder = banyan::ui::ProvideRuntimeFolder();
  qInstallMessageHandler(ReportFatal);
  QApplication application(argc, argv);
  qInstallMessageHandler(nullptr);
  banyan::ui::UseUtf8CharacterType();
  QApplication::setApplicationName(QStringLiteral("banyan-lab"));
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.banyansim.banyan-lab"));
  banyan::ui::ConfigureLook();
  banyan::ui::SetWindowIcon();
  banyan::lab::LabWindow window;
  window.show();
  return QApplication::exec();
}
