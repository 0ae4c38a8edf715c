// Start-up of the banyan switch simulator window.
#include "ui/application.h"
#include "ui/unit1.h"

namespace {

constexpr banyan::ui::ProgramTexts kTexts = {
    "banyan",
    BANYAN_VERSION,
    "Usage: banyan [--help] [--version]\n"
    "Opens the window of the 8x8 banyan switch simulator: set two packets, build the\n"
    "scheme and step it packet cycle by packet cycle. Ctrl+Q closes it.\n"
    "banyan-trace prints the same log without a window; banyan-load measures larger\n"
    "networks under traffic. See banyan(1).\n",
    "Start it from a desktop session; banyan-trace prints the same log without a window.",
    "io.github.banyansim.banyan",
    true};

}  // namespace

int main(int argc, char** argv) {
  return banyan::ui::RunWindowed(argc, argv, kTexts, [] {
    banyan::ui::TForm1 form1;
    form1.show();
    return banyan::ui::RunEventLoop();
  });
}
