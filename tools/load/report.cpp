/*
 * Turns the results of a load study into text, either an aligned table or CSV, and puts text on
 * disk. Both formatters build one string in memory and pass their figures through Number, so a
 * missing figure reads the same in each. The file functions share TemporaryBeside: WriteFileWhole
 * fills that temporary file and renames it, while CanWrite only creates and removes it. They
 * report failure by returning false with a message in `error`.
 */
#include "tools/load/report.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace banyan::loadtool {
namespace {

// Fixed notation, the same in every locale; "nan" where there is no figure.
std::string Number(double value, int decimals) {
  // The C library may print a NaN with a sign or in another spelling, so the word is fixed here.
  if (std::isnan(value)) return "nan";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Aligns to the right. Text wider than its column is kept whole, so the row shifts rather than
// losing digits.
std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string FormatTable(const load::StudySettings& settings,
                        const std::vector<load::LoadPointResult>& results) {
  // The widths, the headers and the cells of each row are matched by position: a new column needs
  // an entry in all three.
  const std::size_t widths[] = {6, 10, 8, 8, 8, 9, 8, 6, 8, 8};
  const char* headers[] = {"load",  "thruput", "+-95%", "refused", "dropped",
                           "delay", "+-95%",   "p99",   "patel",   "xbar"};
  // Each stage doubles the ports, so 3 stages give "8x8".
  const unsigned long long ports = 1ULL << settings.Stages;
  // Indexed by the numeric value of TrafficKind, so the names must stand in the order of that
  // enumeration.
  const char* traffic[] = {"uniform", "permutation", "hotspot"};
  std::string table = std::to_string(ports) + "x" + std::to_string(ports) + " banyan network, " +
                      (settings.Buffer == load::Buffering::Single ? "buffer single" : "no buffer") +
                      ", priority " +
                      (settings.Priority == load::Contention::Alternate ? "alternate" : "random") +
                      ", " + traffic[static_cast<int>(settings.Pattern.Kind)] + " traffic";
  if (settings.Pattern.Kind == load::TrafficKind::Hotspot) {
    table += " (" + Number(settings.Pattern.HotFraction, 3) + " to output 0)";
  }
  table += "; " + std::to_string(settings.Cycles) + " cycles in " +
           std::to_string(load::BatchCount(settings.Cycles)) + " batches, each after " +
           std::to_string(settings.Warmup) + " warm-up cycles; seed " +
           std::to_string(settings.Seed) + "\n";
  const auto row = [&](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      table += Padded(cells[i], widths[i]);
      table += i + 1 < cells.size() ? "  " : "\n";
    }
  };
  row(std::vector<std::string>(std::begin(headers), std::end(headers)));
  for (const load::LoadPointResult& r : results) {
    row({Number(r.OfferedLoad, 3), Number(r.Throughput, 5), Number(r.ThroughputCi95, 5),
         Number(r.Refused, 4), Number(r.Dropped, 4), Number(r.DelayMean, 3), Number(r.DelayCi95, 3),
         Number(r.DelayP99, 0), Number(r.Patel, 4), Number(r.Crossbar, 4)});
  }
  return table;
}

std::string FormatCsv(const load::StudySettings& settings,
                      const std::vector<load::LoadPointResult>& results) {
  std::string csv =
      "offered_load,throughput,throughput_ci95,refused,dropped,delay_mean,delay_ci95,delay_p99,"
      "patel_unbuffered,crossbar";
  // The stage columns are numbered from 1 and depend on the settings: with 3 stages the header
  // ends in occupancy_stage3.
  for (int s = 1; s <= settings.Stages; ++s) csv += ",occupancy_stage" + std::to_string(s);
  csv += "\n";
  for (const load::LoadPointResult& r : results) {
    csv += Number(r.OfferedLoad, 6) + "," + Number(r.Throughput, 8) + "," +
           Number(r.ThroughputCi95, 8) + "," + Number(r.Refused, 8) + "," + Number(r.Dropped, 8) +
           "," + Number(r.DelayMean, 6) + "," + Number(r.DelayCi95, 6) + "," +
           Number(r.DelayP99, 0) + "," + Number(r.Patel, 8) + "," + Number(r.Crossbar, 8);
    for (int s = 1; s <= settings.Stages; ++s) {
      csv += ",occupancy_stage";
      csv += std::to_string(s);
    }
    csv += "\n";
  }
  return csv;
}

// The process id keeps two running programs from sharing a temporary file, and staying in the same
// folder keeps the later rename within one file system.
std::string TemporaryBeside(const std::string& path) {
  return path + ".part-" + std::to_string(getpid());
}

bool WriteFileWhole(const std::string& path, const std::string& content, std::string& error) {
  const std::string temporary = TemporaryBeside(path);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    // Tested after close, because buffered bytes may reach the disk only then; a failed open or
    // write also leaves the stream in a failed state and ends here.
    if (!out) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      std::remove(temporary.c_str());
      return false;
    }
  }
  // The rename replaces an existing file in one step, so the old content stays readable until the
  // new one is complete.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// Tries the temporary name rather than `path` itself, so a file already there is neither emptied
// nor removed by the test.
bool CanWrite(const std::string& path, std::string& error) {
  const std::string temporary = TemporaryBeside(path);
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(file);
  std::remove(temporary.c_str());
  return true;
}

}  // namespace banyan::loadtool
