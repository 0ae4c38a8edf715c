// banyan-load: throughput and delay of a banyan switch of any size under
// random traffic, on the element rules of the 8x8 simulator.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "model/load_study.h"
#include "tools/load/load_options.h"
#include "tools/load/plot.h"
#include "tools/load/progress_bar.h"
#include "tools/load/report.h"

int main(int argc, char** argv) {
  using namespace banyan;
  const loadtool::ParseResult parsed = loadtool::ParseLoadOptions(argc, argv);
  if (!parsed.Options) {
    if (parsed.Error.empty()) {
      std::fputs(parsed.Message.c_str(), stdout);
      return 0;
    }
    std::string line = parsed.Error;
    for (char& c : line) c = c == '\n' ? ' ' : c;
    std::fprintf(stderr, "banyan-load: %s\n", line.c_str());
    return 2;
  }
  const loadtool::LoadOptions& options = *parsed.Options;

  // A file that cannot be written is found before the run, not after it.
  for (const std::string* path : {&options.CsvPath, &options.PlotPath}) {
    std::string error;
    if (!path->empty() && !loadtool::CanWrite(*path, error)) {
      std::fprintf(stderr, "banyan-load: %s\n", error.c_str());
      return 1;
    }
  }

  std::vector<load::LoadPointResult> results;
  {
    const std::uint64_t perLoad = load::StudyCycles(options.Study, 1);
    loadtool::ProgressBar progress(!options.Quiet && isatty(STDERR_FILENO) == 1,
                                   perLoad * options.Loads.size(), perLoad, options.Loads.size());
    results = load::RunStudy(options.Study, options.Loads, options.Threads, &progress.Counter());
  }

  const std::string table = loadtool::FormatTable(options.Study, results);
  std::fputs(table.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::perror("banyan-load: standard output");
    return 1;
  }
  std::string error;
  if (!options.CsvPath.empty() &&
      !loadtool::WriteFileWhole(options.CsvPath, loadtool::FormatCsv(options.Study, results),
                                error)) {
    std::fprintf(stderr, "banyan-load: %s\n", error.c_str());
    return 1;
  }
  if (!options.PlotPath.empty() &&
      !loadtool::WritePlot(options.PlotPath, options.Study, results, error)) {
    std::fprintf(stderr, "banyan-load: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
