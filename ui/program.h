#pragma once

#include "qt/application.h"

namespace banyan::ui {

// The designed window's program: what `banyan` says before its window, and
// the names it runs under.
const ProgramTexts& BanyanProgram();

// The application set up as `banyan` sets it up, for tests and benchmarks
// that make its window without its main.
void ConfigureApplication();

}  // namespace banyan::ui
