#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/lab/scenario.h"

namespace banyan::lab {

// The lab's command line: a scenario file, then settings named as
// banyan-load names them, each overriding the file's; and the cycles to run
// before the window opens. Arguments that are not the lab's are left for
// the window's toolkit and its own checks.
struct LabOptions {
  LabScenario Scenario;
  // Where to write the picture after the scenario's cycles, with no window:
  // a .png or .svg file.
  std::optional<std::string> SavePicture;
  std::vector<std::string> Rest;  // not the lab's, in their order
};

struct ParsedLabOptions {
  std::optional<LabOptions> Options;
  std::string Error;  // one line, banyan-load's way: "--stages: expected ..."
};

// `args` without the program's name; `readFile` gives a file's text, or
// nothing when it cannot be read (then `why` says why); `takesValue` tells
// the toolkit's options that take the next argument as their value.
using ReadFile = std::function<std::optional<std::string>(const std::string&, std::string& why)>;
ParsedLabOptions ParseLabOptions(const std::vector<std::string>& args, const ReadFile& readFile,
                                 const std::function<bool(const std::string&)>& takesValue);

// Reads a scenario file whole, up to a size no scenario comes near.
std::optional<std::string> ReadScenarioFile(const std::string& path, std::string& why);

}  // namespace banyan::lab
