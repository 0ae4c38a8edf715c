// Start-up of banyan-lab, the banyan network under traffic in a window.
#include <QString>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/lab/lab_options.h"

#include "lab_window/lab_window.h"
#include "qt/application.h"

namespace {

constexpr banyan::ui::ProgramTexts kTexts = {
    "banyan-lab", BANYAN_VERSION,
    "Usage: banyan-lab [FILE] [--stages N] [--radix 2|4|8] [--fabric banyan|crossbar|\n"
    "                  crossbar-input|crossbar-output|batcher-banyan|crossbar-voq|benes|clos]\n"
    "                  [--wiring banyan|omega|baseline|butterfly] [--buffer single|none|B]\n"
    "                  [--priority alternate|random] [--load P]\n"
    "                  [--traffic uniform|permutation|hotspot:F[@K]|bursty:L|diagonal|\n"
    "                  unbalanced:W] [--scheduler pim|islip|rrm|mwm] [--iterations K]\n"
    "                  [--speedup S] [--clos m,n,r] [--seed S]\n"
    "                  [--cycles C] [--save-picture FILE.png|FILE.svg] [--help] [--version]\n"
    "Opens a window with a switching fabric of up to 64x64 ports under traffic (a banyan\n"
    "network of k x k elements in any of four wirings, with FIFOs of B packets, the\n"
    "crossbars, the Batcher-banyan, the Benes and Clos networks): its packets cycle by\n"
    "cycle, and its throughput, losses and delay beside the theory.\n"
    "FILE is a scenario (the text after '#' in the page's links, as view=lab&stages=3...);\n"
    "the settings, named as banyan-load names them, override it; --cycles runs that many\n"
    "cycles as the window opens, showing how far it is with a way to stop;\n"
    "--save-picture writes the network's picture after them and exits, with no window\n"
    "and no display.\n"
    "F6 steps, Shift+F6 steps back, F5 runs and pauses, F9 routes by hand, Ctrl+R resets,\n"
    "Ctrl+Q closes. See banyan-lab(1).\n",
    "Start it from a desktop session; banyan-load measures the same networks without a "
    "window.",
    "io.github.banyansim.banyan-lab"};

}  // namespace

int main(int argc, char** argv) {
  // The lab's own arguments first; the rest are the toolkit's, or mistakes.
  const banyan::lab::ParsedLabOptions parsed = banyan::lab::ParseLabOptions(
      std::vector<std::string>(argv + 1, argv + argc), banyan::lab::ReadScenarioFile,
      [](const std::string& argument) {
        bool takesValue = false;
        return banyan::ui::IsQtOption(argument.c_str(), takesValue) && takesValue;
      });
  if (!parsed.Options) {
    std::fprintf(stderr, "banyan-lab: %s\n", parsed.Error.c_str());
    return 2;
  }
  std::vector<std::string> rest = parsed.Options->Rest;
  std::vector<char*> kept = {argv[0]};
  for (std::string& argument : rest) kept.push_back(argument.data());
  kept.push_back(nullptr);
  argc = static_cast<int>(kept.size()) - 1;
  argv = kept.data();
  // A picture to a file needs no display: the window is made offscreen.
  if (parsed.Options->SavePicture) qputenv("QT_QPA_PLATFORM", "offscreen");
  const banyan::lab::LabOptions& options = *parsed.Options;
  return banyan::ui::RunWindowed(argc, argv, kTexts, [&options] {
    banyan::lab::LabWindow window;
    window.Open(options.Scenario);
    if (const auto& path = options.SavePicture) {
      window.FinishOpening();
      QString error;
      if (!window.SavePicture(QString::fromStdString(*path), error)) {
        std::fprintf(stderr, "banyan-lab: %s: %s\n", path->c_str(),
                     error.toLocal8Bit().constData());
        return 1;
      }
      return 0;
    }
    window.Present();
    return banyan::ui::RunEventLoop();
  });
}
