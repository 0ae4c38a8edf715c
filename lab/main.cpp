// Start-up of banyan-lab, the banyan network under traffic in a window.
#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "lab/lab_window.h"
#include "ui/application.h"

namespace {

constexpr banyan::ui::ProgramTexts kTexts = {
    "banyan-lab", BANYAN_VERSION,
    "Usage: banyan-lab [--help] [--version]\n"
    "Opens a window with a banyan network of 2x2 to 64x64 ports under traffic: its\n"
    "packets cycle by cycle, and its throughput, losses and delay beside the theory.\n"
    "F6 steps, F5 runs and pauses, Ctrl+R resets, Ctrl+Q closes. See banyan-lab(1).\n",
    "Start it from a desktop session; banyan-load measures the same networks without a "
    "window."};

}  // namespace

int main(int argc, char** argv) {
  // An answer here ends the program before a QApplication exists, so it needs no display.
  if (const auto status = banyan::ui::AnswerBeforeWindow(argc, argv, kTexts)) return *status;
  banyan::ui::CatchEndingSignals();
  // Held until main returns. It is declared before the application and so destroyed after it: a
  // folder made here outlives the Qt objects below.
  const std::unique_ptr<QTemporaryDir> runtimeFolder = banyan::ui::ProvideRuntimeFolder();
  const QtMessageHandler before = banyan::ui::ReportStartFailures(kTexts.Name);
  QApplication application(argc, argv);
  // The reporting handler covers only the building of the QApplication; from here on messages go
  // to the handler that was there before.
  qInstallMessageHandler(before);
  banyan::ui::QuitOnEndingSignals();
  banyan::ui::UseUtf8CharacterType();
  QApplication::setApplicationName(QStringLiteral("banyan-lab"));
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.banyansim.banyan-lab"));
  banyan::ui::ConfigureLook();
  banyan::ui::SetWindowIcon();
  // Made once the look is set, and destroyed before the application, which widgets must not
  // outlive.
  banyan::lab::LabWindow window;
  window.show();
  return banyan::ui::ExitStatus(QApplication::exec());
}
