// Start-up of banyan-lab, the banyan network under traffic in a window.
#include <QString>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/fabrics/options.h"
#include "core/lab/lab_options.h"

#include "lab_window/lab_window.h"
#include "qt/application.h"

namespace {

// The usage line is the table's options that banyan-lab takes.
std::string HelpText() {
  // The length of this start, 25 characters, serves twice: UsageOf gets it beside the width of 79,
  // and the line with --help is indented by it, so a new wording keeps both in step.
  const std::string start = "Usage: banyan-lab [FILE] ";
  return start + banyan::load::UsageOf(banyan::load::kLabFace, 79, start.size()) + "\n" +
         std::string(start.size(), ' ') +
         "[--help] [--version]\n"
         "Opens a window with a switching fabric of up to 64x64 ports under traffic (a banyan\n"
         "network of k x k elements in any of four wirings, with FIFOs of B packets, the\n"
         "crossbars, one with virtual output queues and a scheduler, the Batcher-banyan, the\n"
         "Benes and Clos networks): its packets cycle by cycle, and its throughput, losses\n"
         "and delay beside the theory.\n"
         "FILE is a scenario (the text after '#' in the page's links, as view=lab&stages=3...);\n"
         "the settings, named as banyan-load names them, override it; --cycles runs that many\n"
         "cycles as the window opens, showing how far it is with a way to stop;\n"
         "--save-picture writes the network's picture after them and exits, with no window\n"
         "and no display.\n"
         "F1 shows the legend and the keys, F6 steps, Shift+F6 steps back, F7 shows a\n"
         "scheduler's matching a phase at a time, F5 runs and pauses, F9 routes by hand and\n"
         "F8 takes one step of the network's routing on the board, F11 shows the picture\n"
         "alone, Ctrl++, Ctrl+- and Ctrl+0 zoom it, Ctrl+R resets, Ctrl+Q closes.\n"
         "See banyan-lab(1).\n";
}

}  // namespace

int main(int argc, char** argv) {
  // ProgramTexts is given a bare pointer into this string, so it has to stay unchanged until
  // RunWindowed has returned.
  const std::string help = HelpText();
  const banyan::ui::ProgramTexts kTexts = {
      "banyan-lab", BANYAN_VERSION, help.c_str(),
      "Start it from a desktop session; banyan-load measures the same networks without a "
      "window.",
      "io.github.banyansim.banyan-lab"};
  // The lab's own arguments first; the rest are the toolkit's, or mistakes.
  const banyan::lab::ParsedLabOptions parsed = banyan::lab::ParseLabOptions(
      std::vector<std::string>(argv + 1, argv + argc), banyan::lab::ReadScenarioFile,
      [](const std::string& argument) {
        // The && reads takesValue only after IsQtOption has had the chance to set it, so the
        // answer is yes just for a toolkit option that takes a value.
        bool takesValue = false;
        return banyan::ui::IsQtOption(argument.c_str(), takesValue) && takesValue;
      });
  if (!parsed.Options) {
    std::fprintf(stderr, "banyan-lab: %s\n", parsed.Error.c_str());
    return 2;
  }
  // A copy, since parsed is const and argv needs writable characters. The pointers taken below
  // lead into these strings, so rest must not be changed or resized afterwards.
  std::vector<std::string> rest = parsed.Options->Rest;
  std::vector<char*> kept = {argv[0]};
  for (std::string& argument : rest) kept.push_back(argument.data());
  kept.push_back(nullptr);
  // The closing null is argv's usual end and is not counted: two remaining arguments make four
  // entries and an argc of 3.
  argc = static_cast<int>(kept.size()) - 1;
  argv = kept.data();
  // A picture to a file needs no display: the window is made offscreen.
  if (parsed.Options->SavePicture) qputenv("QT_QPA_PLATFORM", "offscreen");
  const banyan::lab::LabOptions& options = *parsed.Options;
  return banyan::ui::RunWindowed(argc, argv, kTexts, [&options] {
    // A widget can only be made once Qt's application object exists, hence inside the callback; as
    // a local, the window is gone before control returns to RunWindowed.
    banyan::lab::LabWindow window;
    window.Open(options.Scenario);
    if (const auto& path = options.SavePicture) {
      // The picture is to show the network after the --cycles run, so the opening is finished
      // before it is saved.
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
