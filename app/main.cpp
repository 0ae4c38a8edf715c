// Start-up of the banyan switch simulator window.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ui/application.h"
#include "ui/unit1.h"

namespace {

// Qt ends a program that cannot reach its window server with an abort; say
// so plainly and exit instead.
void ReportFatal(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
  std::fprintf(stderr, "banyan: %s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg) std::_Exit(1);
}

// --version and --help are answered without a window, so they work on a
// machine with no display too; every other argument is Qt's.
bool AnswerWithoutWindow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("banyan %s\n", BANYAN_VERSION);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(
          "Usage: banyan [--help] [--version]\n"
          "Opens the window of the 8x8 banyan switch simulator: set two packets, build the\n"
          "scheme and step it packet cycle by packet cycle. Ctrl+Q closes it.\n"
          "banyan-trace prints the same log without a window; banyan-load measures larger\n"
          "networks under traffic. See banyan(1).\n",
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
        "banyan: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
        "Start it from a desktop session; banyan-trace prints the same log without a window.\n",
        stderr);
    return 1;
  }
  const std::unique_ptr<QTemporaryDir> runtimeFolder = banyan::ui::ProvideRuntimeFolder();
  qInstallMessageHandler(ReportFatal);
  QApplication application(argc, argv);
  qInstallMessageHandler(nullptr);
  banyan::ui::UseUtf8CharacterType();
  banyan::ui::ConfigureApplication();
  banyan::ui::SetWindowIcon();

  banyan::ui::TForm1 form1;
  form1.show();
  return QApplication::exec();
}
