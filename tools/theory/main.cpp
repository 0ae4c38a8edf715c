// banyan-theory: runs every classic result of the theory page and the
// saturation of every fabric against the network's size, and writes the page
// (Markdown) and its chart (SVG or PNG). scripts/theory.sh runs it for
// docs/theory.md.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/files/whole_file.h"
#include "core/study/theory.h"
#include "core/study/theory_page.h"
#include "tools/load/plot.h"

namespace {

// Works in a fixed order: measure the rows, compose the page in memory, write the chart, then
// write the page. Returns 0 when as many results held as were checked, 3 when the counts differ,
// and 1 when a file could not be written.
int Run(int argc, char** argv) {
  CLI::App app{"Reproduces the classic results of switching theory on banyan-load's fabrics.",
               "banyan-theory"};
  std::uint64_t cycles = 100'000;
  std::uint64_t chartCycles = 20'000;
  std::string markdown = "docs/theory.md";
  std::string chart = "docs/theory.svg";
  // hardware_concurrency may return 0 when the count is unknown, so the default is raised to one
  // thread.
  unsigned threads = std::max(1U, std::thread::hardware_concurrency());
  app.add_option("--cycles", cycles, "measured cycles per row")->capture_default_str();
  app.add_option("--chart-cycles", chartCycles, "measured cycles per point of the chart")
      ->capture_default_str();
  app.add_option("--markdown", markdown, "the page to write")->capture_default_str();
  app.add_option("--chart", chart, "the chart to write, .svg or .png")->capture_default_str();
  app.add_option("--threads", threads, "threads")->check(CLI::Range(1U, 4096U));
  // The macro returns from Run by itself on --help or a bad option, so nothing is measured or
  // written then.
  CLI11_PARSE(app, argc, argv);

  const std::vector<banyan::load::TheoryRow> rows = banyan::load::TheoryRows(cycles);
  std::vector<banyan::load::TheoryMeasurement> measured;
  for (const banyan::load::TheoryRow& row : rows) {
    // Appended in step with the loop, so measured[i] belongs to rows[i].
    measured.push_back(banyan::load::MeasureRow(row, threads));
    std::fprintf(stderr, "%s: %.4f, %s\n", row.Result.c_str(), measured.back().Value,
                 banyan::loadtool::RowVerdict(row, measured.back()).c_str());
  }
  // Only the chart's file name is passed on: "docs/theory.svg" gives "theory.svg". Without a
  // slash, npos + 1 wraps to 0 and the whole name is kept.
  const banyan::loadtool::TheoryPage page = banyan::loadtool::MakeTheoryPage(
      rows, measured, cycles, chart.substr(chart.find_last_of('/') + 1));
  std::string error;
  // The chart's own cycles are simulated inside the callback, which WritePage calls once a
  // QApplication exists. A failure here returns before the page is touched.
  if (!banyan::loadtool::WritePage(
          chart, [&] { return banyan::loadtool::SaturationChart(chartCycles, threads); }, error)) {
    std::fprintf(stderr, "banyan-theory: %s\n", error.c_str());
    return 1;
  }
  if (!banyan::files::WriteWhole(markdown, page.Markdown, error)) {
    std::fprintf(stderr, "banyan-theory: %s\n", error.c_str());
    return 1;
  }
  // Both files are already written here, so status 3 still leaves a page to read.
  return page.Held == page.Checked ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "banyan-theory: %s\n", error.what());
    return 1;
  }
}
