/*
 * Turns the results of finished load studies into text: an aligned table to read, a CSV for other
 * programs, and warnings about points whose delays cannot be relied on. Each of the three walks
 * the studies and their points in the order given and returns one string, leaving the printing to
 * the caller. A point's State steers the wording: a settled point is shown plainly, an unsettled
 * one is explained by WhyUnsettled from the study's own figures, and an unbounded one gets a fixed
 * note. The table and the warnings draw on the same helpers, so both give the same reasons.
 * Nothing is kept between calls.
 */
#include "core/study/report.h"

#include "core/study/chart_model.h"
#include "model/numbers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/engines/sliced_run.h"
#include "core/fabrics/crossbar.h"
#include "core/fabrics/fabric_table.h"

namespace banyan::loadtool {
namespace {

// Fixed notation, the same in every locale; "nan" where there is no figure.
std::string Number(double value, int decimals) {
  // The C library may print a NaN with a sign, as "-nan"; catching it first leaves one spelling in
  // the table and the CSV.
  if (std::isnan(value)) return "nan";
  // snprintf cuts a figure longer than 63 characters to fit, rather than running over the buffer.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// An offered load in the CSV: six decimals, as ever, where they hold it;
// a load finer than that (1e-7) in as many digits as it takes, so that no
// load is written as another, or as none.
std::string LoadNumber(double load) {
  std::string six = Number(load, 6);
  // The six decimals are read back to see what they lost: 0.95 gives "0.950000" and returns as
  // itself, while 1e-7 gives "0.000000", which is off by far more than 1e-12 and so goes to the
  // shortest form.
  if (const auto read = ReadDecimal(six); read && std::abs(*read - load) <= 1e-12) return six;
  return ShortestDecimal(load);
}

// Right-aligned in `width` characters, a UTF-8 letter counted once.
std::string Padded(const std::string& text, std::size_t width) {
  // Bytes of the form 10xxxxxx continue a UTF-8 letter and are skipped, so "±95%" counts as four
  // letters though it takes five bytes.
  const auto letters = static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  // Text as wide as its column or wider is returned whole, pushing the row to the right; the test
  // also keeps the unsigned width - letters from wrapping round to a huge count.
  return letters >= width ? text : std::string(width - letters, ' ') + text;
}

std::string Ports(const load::StudySettings& settings) {
  // PortBits is the base-two logarithm of the port count: 3 bits give 1 << 3 = 8 and the text
  // "8x8".
  const std::string ports = std::to_string(1ULL << load::PortBits(settings));
  return ports + "x" + ports;
}

std::string BufferName(const load::StudySettings& settings) {
  return load::DepthName(settings.Depth);
}

// The load points in `state`, as "0.9, 0.95".
std::string LoadsIn(const StudyResults& study, load::Steadiness state) {
  // The string stays empty when no point is in the state, and the callers use that as their test
  // for whether a note is needed. Three decimals are always written, so 0.9 and 0.95 come out as
  // "0.900, 0.950".
  std::string loads;
  for (const load::LoadPointResult& r : study.Points) {
    if (r.State != state) continue;
    if (!loads.empty()) loads += ", ";
    loads += Number(r.OfferedLoad, 3);
  }
  return loads;
}

std::string UnsettledLoads(const StudyResults& study) {
  return LoadsIn(study, load::Steadiness::NotSettled);
}

// Whether an unsettled point's waits outlasted its count, by the study's own
// rule: more cycles, not more warm-up, settle it.
bool CountedTooFew(const StudyResults& study, const load::LoadPointResult& r) {
  return !load::CountedLongEnough(r.Total, load::TransitStages(study.Settings));
}

// Why the delays of the unsettled points cannot be trusted, after "* not
// settled: ".
std::string WhyUnsettled(const StudyResults& study) {
  // One sentence serves all the unsettled points of the study: the packets left inside are added
  // up and the other figures are the largest seen, so they may come from different points. With no
  // unsettled point they would all be zero, so callers check UnsettledLoads first.
  std::uint64_t warmup = 0;
  std::uint64_t waited = 0;
  std::uint64_t inside = 0;
  std::uint64_t oldest = 0;
  std::uint64_t copies = 1;
  std::uint64_t counted = 0;
  bool tooFew = false;
  for (const load::LoadPointResult& r : study.Points) {
    if (r.State != load::Steadiness::NotSettled) continue;
    warmup = std::max(warmup, r.Warmup);
    // The histogram has an entry for each wait from zero up, so its last index is the longest
    // wait: five entries mean four cycles. An empty one is passed over, since size() - 1 would
    // wrap round.
    if (!r.Total.Delays.empty()) {
      waited = std::max<std::uint64_t>(waited, r.Total.Delays.size() - 1);
    }
    inside += r.StillInside;
    oldest = std::max(oldest, r.OldestInside);
    counted = std::max(counted, r.Total.Cycles);
    copies = std::max(copies, r.Total.Copies);
    // A single point that counted too few cycles decides the reason for the whole study, and
    // AdviceForUnsettled follows the same rule, so reason and advice agree.
    tooFew = tooFew || CountedTooFew(study, r);
  }
  std::string why = "after " + std::to_string(warmup) + " warm-up cycles a packet waited " +
                    std::to_string(waited) + " cycles, and " + std::to_string(inside) +
                    " packets were still inside at the end, the oldest for " +
                    std::to_string(oldest) + " cycles";
  if (tooFew && copies > 1) {
    // The fast engine's copies of a small network each count their share.
    return why + ", more than half the " + std::to_string(counted) + " cycles each of " +
           std::to_string(copies) + " copies side by side counted";
  }
  if (tooFew) return why + ", more than half the " + std::to_string(counted) + " cycles counted";
  // Reached only when the count was long enough, so the warm-up is looked at next. The first
  // unsettled point whose warm-up is under three relaxation times gives the figures: at 20,000
  // cycles of relaxation, any warm-up below 60,000 qualifies. Where the relaxation time is unknown
  // it is zero, and no unsigned warm-up is less than that.
  for (const load::LoadPointResult& r : study.Points) {
    const std::uint64_t relaxes = load::RelaxationCycles(study.Settings, r.OfferedLoad);
    if (r.State == load::Steadiness::NotSettled && r.Warmup < load::kWarmupRelaxations * relaxes) {
      return why + "; its busiest output queue, offered " +
             Number(load::BusiestOutputArrivals(study.Settings, r.OfferedLoad).Mean, 4) +
             " packets a cycle, forgets its start over about " + std::to_string(relaxes) +
             " cycles, and the warm-up was shorter than " +
             std::to_string(load::kWarmupRelaxations) + " times that";
    }
  }
  // Filling is named only when no packet was seen to wait or stand inside for more than half the
  // warm-up. With a warm-up of 8000, an oldest packet of 4000 cycles still passes and one of 4001
  // does not.
  if (2 * std::max(waited, oldest) <= warmup) why += "; the queues were still filling";
  return why;
}

// What to do about it: more cycles where the waits outlast the count, a
// longer warm-up otherwise.
std::string AdviceForUnsettled(const StudyResults& study) {
  // One point with too short a count is enough to ask for more cycles, even if others in the study
  // would be helped by a longer warm-up.
  for (const load::LoadPointResult& r : study.Points) {
    if (r.State == load::Steadiness::NotSettled && CountedTooFew(study, r)) {
      return "Give more --cycles.";
    }
  }
  return "Give a longer --warmup.";
}

// Worded to follow both "unbounded: " under the table and "there is " in the warnings, and without
// a full stop, which the warnings add; a change must read well in both places.
constexpr const char* kUnboundedNote =
    "no steady state: an output queue is offered a packet a cycle or more and grows for as "
    "long as the run goes on; its delays depend on the run's length, and no interval holds";

}  // namespace

// These words fill the CSV's state column, so programs reading it depend on them. Settled leaves
// the switch for the last return, which also gives every path a value.
std::string StateName(load::Steadiness state) {
  switch (state) {
    case load::Steadiness::Settled:
      break;
    case load::Steadiness::NotSettled:
      return "not-settled";
    case load::Steadiness::Unbounded:
      return "unbounded";
  }
  return "settled";
}

std::string TrafficName(const load::Traffic& traffic) {
  std::string name(load::TrafficName(traffic.Kind));
  if (traffic.Kind == load::TrafficKind::Bursty)
    return name + ":" + ShortestDecimal(traffic.BurstLength);
  if (traffic.Kind == load::TrafficKind::Unbalanced)
    return name + ":" + Number(traffic.HotFraction, 3);
  if (traffic.Kind != load::TrafficKind::Hotspot) return name;
  return name + ":" + Number(traffic.HotFraction, 3) +
         (traffic.HotOutput != 0 ? "@" + std::to_string(traffic.HotOutput) : "");
}

// The simulator that ran the study: the fast one only where it applies.
std::string EngineName(const load::StudySettings& settings) {
  return load::EngineFor(settings) == load::Engine::Fast ? "fast" : "reference";
}

// Builds the one-line description that heads a study in the English table and names it in the
// warnings. The fabric's rules decide which parts appear, so settings that do not apply to it,
// such as a scheduler or a Clos shape, are not mentioned.
std::string DescribeNetwork(const load::StudySettings& settings) {
  std::string text = Ports(settings) + " ";
  const load::FabricRules& fabric = load::RulesOf(settings.Fabric);
  if (fabric.Wired) {
    // A network of elements by its wiring.
    text += std::string(load::WiringName(settings.Wires)) + " network";
    // Elements of 2x2 are taken as the usual case and left unsaid; only another radix is spelled
    // out.
    if (settings.Radix != 2) {
      const std::string k = std::to_string(settings.Radix);
      text += " of " + k + "x" + k + " elements";
    }
  } else {
    text += fabric.English;
  }
  if (fabric.Scheduled) {
    const load::SchedulerRow& scheduler = load::SchedulerRowOf(settings.Schedule);
    text += ", scheduler " + std::string(scheduler.Name);
    if (scheduler.Iterates) {
      const int iterations = load::IterationsOf(settings);
      text += ", " + std::to_string(iterations) + (iterations == 1 ? " iteration" : " iterations");
    }
    text += ", speed-up " + std::to_string(settings.Speedup);
  }
  if (fabric.ClosShaped) {
    text += " C(" + load::ClosShapeText(settings.Clos) + ") of m,n,r, " +
            (settings.Clos.StrictlyNonBlocking() ? "strictly non-blocking" : "rearrangeable") +
            ", edge colouring";
  }
  const int depth = settings.Depth;
  // An output-queued fabric is described by the crossbar's own queue limit; settings.Depth plays
  // no part in its text.
  if (load::RulesOf(settings.Fabric).OutputQueued) {
    text += ", output queues of up to " + std::to_string(load::Crossbar::kOutputQueue);
  } else {
    text += depth == 0   ? ", no buffer"
            : depth == 1 ? ", buffer single"
                         : ", buffer " + std::to_string(depth);
  }
  text += std::string(", priority ") + std::string(load::PriorityName(settings.Priority)) + ", ";
  // There is no default case, so a traffic kind added without a case here would leave the
  // description with nothing between the priority and the engine.
  switch (settings.Pattern.Kind) {
    case load::TrafficKind::Uniform:
      text += "uniform traffic";
      break;
    case load::TrafficKind::Permutation:
      text += "permutation traffic";
      break;
    case load::TrafficKind::Hotspot:
      text += "hotspot traffic (" + Number(settings.Pattern.HotFraction, 3) + " to output " +
              std::to_string(settings.Pattern.HotOutput) + ")";
      break;
    // These fixed permutations differ only in name, so they share one case and take the name from
    // TrafficName, which adds no parameter for them.
    case load::TrafficKind::Identity:
    case load::TrafficKind::Reversal:
    case load::TrafficKind::Shuffle:
      text += TrafficName(settings.Pattern) + " permutation traffic";
      break;
    case load::TrafficKind::Bursty:
      text += "bursty traffic (bursts of " + ShortestDecimal(settings.Pattern.BurstLength) +
              " packets on average)";
      break;
    case load::TrafficKind::Diagonal:
      text += "diagonal traffic (2/3 to its own output, 1/3 to the next)";
      break;
    case load::TrafficKind::Unbalanced:
      text +=
          "unbalanced traffic (" + Number(settings.Pattern.HotFraction, 3) + " to its own output)";
      break;
  }
  text += ", " + EngineName(settings) + " engine";
  return text;
}

std::string FormatTable(const std::vector<StudyResults>& studies, Language language) {
  const bool russian = language == Language::Russian;
  // One width per column, in the order of both header lists and of the cells passed to row below.
  // A new column needs an entry in all of them, as row looks widths up by cell position without
  // checking.
  const std::size_t widths[] = {6, 10, 8, 8, 8, 9, 8, 6, 8, 8, 7};
  const char* english[] = {"load",  "thruput", "+-95%", "refused", "dropped", "delay",
                           "+-95%", "p99",     "patel", "xbar",    "warmup"};
  const char* russianHeaders[] = {"нагр.", "пропуск", "±95%",  "отказы", "потери", "задержка",
                                  "±95%",  "p99",     "Пател", "кросс.", "разогр."};
  const char* const* headers = russian ? russianHeaders : english;
  std::string table;
  for (const StudyResults& study : studies) {
    const load::StudySettings& settings = study.Settings;
    // Sets a blank line between studies, but none before the first.
    if (!table.empty()) table += "\n";
    if (russian) {
      table += DescribeConfiguration(settings, language) + " в " +
               std::to_string(load::BatchCount(settings.Cycles)) + " партиях, каждая после " +
               std::to_string(settings.Warmup) +
               (settings.ExtendWarmup ? " циклов разогрева или больше, пока сеть не установится"
                                      : " циклов разогрева") +
               "; зерно " + std::to_string(settings.Seed) + "\n";
    } else {
      table += DescribeNetwork(settings) + "; " + std::to_string(settings.Cycles) + " cycles in " +
               std::to_string(load::BatchCount(settings.Cycles)) + " batches, each after ";
      table += settings.ExtendWarmup ? std::to_string(settings.Warmup) +
                                           " warm-up cycles or more, until the network settles"
                                     : std::to_string(settings.Warmup) + " warm-up cycles";
      table += "; seed " + std::to_string(settings.Seed) + "\n";
    }
    // Appends one line to table: cells right-aligned to their widths, two spaces between them and
    // a newline after the last.
    const auto row = [&](const std::vector<std::string>& cells) {
      for (std::size_t i = 0; i < cells.size(); ++i) {
        table += Padded(cells[i], widths[i]);
        table += i + 1 < cells.size() ? "  " : "\n";
      }
    };
    row(std::vector<std::string>(headers, headers + std::size(widths)));
    for (const load::LoadPointResult& r : study.Points) {
      // Throughput and losses are still shown for a point without a steady state, but its
      // intervals and 99th percentile become dashes. The word "unbounded" has nine letters and
      // just fills the delay column.
      if (r.State == load::Steadiness::Unbounded) {
        row({Number(r.OfferedLoad, 3), Number(r.Throughput, 5), "-", Number(r.Refused, 4),
             Number(r.Dropped, 4), "unbounded", "-", "-", Number(r.Patel, 4), Number(r.Crossbar, 4),
             std::to_string(r.Warmup)});
        continue;
      }
      // Unbounded points have been dealt with above, so the star marks those that never settled.
      // It is part of the cell and counts towards its width, which shifts the digits one place
      // left.
      const std::string mark = r.DelaySettled ? "" : "*";
      row({Number(r.OfferedLoad, 3), Number(r.Throughput, 5), Number(r.ThroughputCi95, 5),
           Number(r.Refused, 4), Number(r.Dropped, 4), Number(r.DelayMean, 3) + mark,
           Number(r.DelayCi95, 3) + mark, Number(r.DelayP99, 0) + mark, Number(r.Patel, 4),
           Number(r.Crossbar, 4), std::to_string(r.Warmup)});
    }
    // The explanation stands once under the study's rows, however many of them carry a star.
    if (!UnsettledLoads(study).empty()) {
      table += "* not settled: " + WhyUnsettled(study) +
               "; these delay figures may be too low, and their intervals are not promised\n";
    }
    if (!LoadsIn(study, load::Steadiness::Unbounded).empty()) {
      table += std::string("unbounded: ") + kUnboundedNote + "\n";
    }
  }
  return table;
}

std::string FormatCsv(const std::vector<StudyResults>& studies) {
  // All studies share one header, so it gets as many occupancy columns as the study with the most
  // stages needs.
  int deepest = 0;
  for (const StudyResults& study : studies) deepest = std::max(deepest, study.Settings.Stages);
  // The names here and the values written for each point below must keep the same order and
  // number, since nothing ties them together but position.
  std::string csv =
      "offered_load,throughput,throughput_ci95,refused,dropped,delay_mean,delay_ci95,delay_p99,"
      "patel_unbuffered,crossbar,stages,buffer,priority,traffic,warmup,delay_settled,engine,"
      "fabric,radix,buffer_depth,wiring,state,still_inside,oldest_inside,scheduler,iterations,"
      "speedup,clos_m,clos_n,clos_r";
  for (int s = 1; s <= deepest; ++s) csv += ",occupancy_stage" + std::to_string(s);
  csv += "\n";
  for (const StudyResults& study : studies) {
    const load::StudySettings& settings = study.Settings;
    // Settings a fabric does not have are left empty.
    const bool wired = load::RulesOf(settings.Fabric).Wired;
    const bool buffered = load::RulesOf(settings.Fabric).Buffered;
    for (const load::LoadPointResult& r : study.Points) {
      // Unlike the table, the CSV keeps the delay figures of unbounded points; a reader has to
      // look at delay_settled and state before using them.
      csv += LoadNumber(r.OfferedLoad) + "," + Number(r.Throughput, 8) + "," +
             Number(r.ThroughputCi95, 8) + "," + Number(r.Refused, 8) + "," + Number(r.Dropped, 8) +
             "," + Number(r.DelayMean, 6) + "," + Number(r.DelayCi95, 6) + "," +
             Number(r.DelayP99, 0) + "," + Number(r.Patel, 8) + "," + Number(r.Crossbar, 8) + "," +
             std::to_string(settings.Stages) + "," + (buffered ? BufferName(settings) : "") + "," +
             std::string(load::PriorityName(settings.Priority)) + "," +
             TrafficName(settings.Pattern) + "," + std::to_string(r.Warmup) + "," +
             (r.DelaySettled ? "1" : "0") + "," + EngineName(settings) + "," +
             std::string(load::FabricName(settings.Fabric)) + "," + std::to_string(settings.Radix) +
             "," + (buffered ? std::to_string(settings.Depth) : "") + "," +
             (wired ? std::string(load::WiringName(settings.Wires)) : "") + "," +
             StateName(r.State) + "," + std::to_string(r.StillInside) + "," +
             std::to_string(r.OldestInside) + ",";
      // The text so far ends in a comma, so the three scheduler columns need only two more, and
      // ",," leaves all three empty. A scheduler that does not iterate leaves just the middle one
      // empty.
      if (load::RulesOf(settings.Fabric).Scheduled) {
        const load::SchedulerRow& scheduler = load::SchedulerRowOf(settings.Schedule);
        csv += std::string(scheduler.Name) + "," +
               (scheduler.Iterates ? std::to_string(load::IterationsOf(settings)) : std::string()) +
               "," + std::to_string(settings.Speedup);
      } else {
        csv += ",,";
      }
      // No comma is pending here, so either branch starts with its own: ",,," is the separator and
      // three empty Clos columns.
      if (load::RulesOf(settings.Fabric).ClosShaped) {
        csv += "," + std::to_string(settings.Clos.Middle) + "," +
               std::to_string(settings.Clos.PerSwitch) + "," +
               std::to_string(settings.Clos.Switches);
      } else {
        csv += ",,,";
      }
      // Every row is filled out to the deepest study: with five occupancy columns and a point that
      // has three figures, the last two cells stay empty and the row keeps its length.
      for (int s = 1; s <= deepest; ++s) {
        csv += ",";
        if (static_cast<std::size_t>(s) <= r.Occupancy.size()) {
          csv += Number(r.Occupancy[static_cast<std::size_t>(s) - 1], 8);
        }
      }
      csv += "\n";
    }
  }
  return csv;
}

// Gives an empty string when there is nothing to warn of. A study with both unsettled and
// unbounded points gets two lines, as the two need different words and only the first comes with
// advice.
std::string UnsettledWarnings(const std::vector<StudyResults>& studies) {
  std::string warnings;
  for (const StudyResults& study : studies) {
    const std::string loads = UnsettledLoads(study);
    if (!loads.empty()) {
      warnings += "banyan-load: warning: " + DescribeNetwork(study.Settings) + ": at load " +
                  loads + " the network had not settled (" + WhyUnsettled(study) +
                  "); its delay figures may be too low, and their intervals are not promised. " +
                  AdviceForUnsettled(study) + "\n";
    }
    const std::string unbounded = LoadsIn(study, load::Steadiness::Unbounded);
    if (!unbounded.empty()) {
      warnings += "banyan-load: warning: " + DescribeNetwork(study.Settings) + ": at load " +
                  unbounded + " there is " + kUnboundedNote + ".\n";
    }
  }
  return warnings;
}

}  // namespace banyan::loadtool
