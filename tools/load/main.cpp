// banyan-load: throughput and delay of a banyan switch of any size under
// random traffic, on the element rules of the 8x8 simulator.
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "core/files/whole_file.h"
#include "core/study/load_options.h"
#include "core/study/load_study.h"
#include "core/study/report.h"
#include "tools/load/memory_budget.h"
#include "tools/load/plot.h"
#include "tools/load/progress_bar.h"

namespace {

// While the files are written beside their places and renamed there (and the
// charts' runtime folder exists), SIGTERM, SIGINT and SIGHUP wait: one that
// comes then ends the program once nothing of its own is left behind.
class HoldEndingSignals {
 public:
  HoldEndingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &before_);
  }
  ~HoldEndingSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  HoldEndingSignals(const HoldEndingSignals&) = delete;
  HoldEndingSignals& operator=(const HoldEndingSignals&) = delete;

 private:
  sigset_t before_{};
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "banyan-load: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace banyan;
  const loadtool::ParseResult parsed = loadtool::ParseLoadOptions(argc, argv);
  if (!parsed.Options) {
    if (parsed.Error.empty()) {
      // Help or the version, said or failed aloud: onto a full device it is
      // lost, and that is an error.
      std::fputs(parsed.Message.c_str(), stdout);
      if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("banyan-load: standard output");
        return 1;
      }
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
    if (!path->empty() && !files::CanWriteWhole(*path, error, files::Dash::IsStandardOutput)) {
      return Fail(error);
    }
  }

  // As many threads as the memory holds networks; the results are the same
  // on any number of them.
  const load::StudySettings* largest = &options.Studies.front();
  for (const load::StudySettings& study : options.Studies) {
    if (load::RunBytes(study) > load::RunBytes(*largest)) largest = &study;
  }
  unsigned threads = options.Threads;
  if (const auto available = loadtool::AvailableMemory()) {
    threads = loadtool::ThreadsForMemory(threads, load::RunBytes(*largest), *available);
    if (threads == 0) {
      return Fail("not enough memory for a network of " + std::to_string(largest->Stages) +
                  " stages: it needs " + std::to_string(load::RunBytes(*largest) >> 20) +
                  " MiB, and " + std::to_string(*available >> 20) + " MiB are available");
    }
  }

  std::vector<loadtool::StudyResults> studies;
  try {
    std::uint64_t total = 0;
    for (const load::StudySettings& study : options.Studies) {
      total += load::StudyCycles(study, options.Loads.size());
    }
    loadtool::ProgressBar progress(!options.Quiet && isatty(STDERR_FILENO) == 1, total,
                                   options.Studies.size());
    for (const load::StudySettings& study : options.Studies) {
      studies.push_back({study, load::RunStudy(study, options.Loads, threads, &progress.Counter(),
                                               &progress.Extra())});
      progress.FinishStudy();
    }
  } catch (const std::bad_alloc&) {
    return Fail("out of memory during the run; give fewer --threads or fewer --stages");
  }

  // With --csv -, standard output carries the CSV alone, for a pipe.
  const bool csvOut = options.CsvPath == "-";
  const std::string table = csvOut ? std::string() : loadtool::FormatTable(studies);
  std::fputs(table.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::perror("banyan-load: standard output");
    return 1;
  }
  const std::string warnings = loadtool::UnsettledWarnings(studies);
  std::fputs(warnings.c_str(), stderr);
  std::string error;
  const HoldEndingSignals hold;
  if (!options.CsvPath.empty() && !files::WriteWhole(options.CsvPath, loadtool::FormatCsv(studies),
                                                     error, files::Dash::IsStandardOutput)) {
    return Fail(error);
  }
  if (!options.PlotPath.empty() &&
      !loadtool::WritePlot(options.PlotPath, studies, options.ChartLanguage, error)) {
    return Fail(error);
  }
  return 0;
}
