#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/study/load_study.h"

namespace banyan::loadtool {

// The language of the charts' texts.
enum class Language { Russian, English };

struct LoadOptions {
  // One study per network size and buffer mode asked for, sizes first, in
  // the order given; they share the loads and the other settings.
  std::vector<load::StudySettings> Studies;
  std::vector<double> Loads;
  unsigned Threads = 1;
  std::string CsvPath;   // empty: no CSV
  std::string PlotPath;  // empty: no picture; else ends in .svg or .png
  bool Quiet = false;
  Language ChartLanguage = Language::Russian;
};

// What the command line asks for, or why it cannot be run. Help and version
// requests come back as text to print and an exit status of 0.
struct ParseResult {
  std::optional<LoadOptions> Options;
  std::string Error;    // one line, when the command line is wrong
  std::string Message;  // help or version text
};

ParseResult ParseLoadOptions(int argc, const char* const* argv);

// FROM:TO:STEP as the loads FROM, FROM+STEP, ... up to TO; empty when the
// text is malformed or holds no point.
std::optional<std::vector<double>> ParseSweep(const std::string& text, std::string& error);
// A whole decimal number from 0 to 2^64 - 1, with no sign.
std::optional<std::uint64_t> ParseSeed(const std::string& text, std::string& error);

}  // namespace banyan::loadtool
