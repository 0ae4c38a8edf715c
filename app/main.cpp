// Start-up of the banyan switch simulator window.
#include "ui/program.h"
#include "ui/unit1.h"

int main(int argc, char** argv) {
  return banyan::ui::RunWindowed(argc, argv, banyan::ui::BanyanProgram(), [] {
    banyan::ui::TForm1 form1;
    form1.show();
    return banyan::ui::RunEventLoop();
  });
}
