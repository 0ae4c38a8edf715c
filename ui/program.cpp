/*
 * Keeps the program's fixed texts in one constant table, which the application setup reads through
 * the same accessor that other callers use.
 */
#include "ui/program.h"

#include "core/pictures/window_texts.h"

namespace banyan::ui {

const ProgramTexts& BanyanProgram() {
  // Static storage keeps the returned reference valid after the call. The title is passed as a
  // bare pointer without its length, so kTitle must end in a null character.
  static constexpr ProgramTexts kTexts = {
      "banyan",
      BANYAN_VERSION,
      "Usage: banyan [--help] [--version]\n"
      "Opens the window of the 8x8 banyan switch simulator: set two packets, build the\n"
      "scheme and step it packet cycle by packet cycle. Ctrl+Q closes it.\n"
      "banyan-trace prints the same log without a window; banyan-load measures larger\n"
      "networks under traffic, and banyan-lab shows them running in a window. See\n"
      "banyan(1).\n",
      "Start it from a desktop session; banyan-trace prints the same log without a window.",
      "io.github.banyansim.banyan",
      draw::texts::kTitle.data()};
  return kTexts;
}

void ConfigureApplication() {
  ConfigureProgram(BanyanProgram());
}

}  // namespace banyan::ui
