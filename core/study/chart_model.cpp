/*
 * Turns the results of load studies into a page of four chart panels and a title, in Russian or
 * English, without drawing anything. BuildCharts works out what the studies share and passes that
 * on, so that the page title carries the common facts and the legends the differing ones. One
 * builder per panel then walks the studies in the same order, and a study's index is its series
 * style, which ties its lines together across the panels. The wording comes from one of two
 * constant tables chosen by language, and small helpers format numbers, sizes, buffers, fabrics
 * and traffic from it. DescribeConfiguration uses the same helpers to put a single configuration
 * into words. Nothing is kept between calls.
 */
#include "core/study/chart_model.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

#include "core/fabrics/fabric_table.h"

namespace banyan::loadtool {
namespace {

// Counts the intervals, not the points: a theory curve has 101 points, at loads 0, 0.01 and so on
// up to 1.
constexpr int kTheoryPoints = 100;

// One language's wording. Many entries are fragments that the helpers join around a number, so
// their leading and trailing spaces and punctuation are part of the text.
struct Texts {
  const char* Buffered;
  const char* Unbuffered;
  const char* Uniform;
  const char* Permutation;
  const char* Hotspot;  // before the fraction
  const char* HotspotAfter;
  const char* Alternate;
  const char* Random;
  const char* Cycles;  // after the number of measured cycles
  const char* Model;
  const char* ThroughputTitle;
  const char* LoadAxis;
  const char* ThroughputAxis;
  const char* Patel;
  const char* Crossbar;
  const char* DelayTitle;
  const char* DelayAxis;
  const char* LogScale;
  const char* Mean;
  const char* Percentile;
  const char* NotSettled;
  const char* Unbounded;       // before the lowest load with no steady state: a queue without bound
  const char* UnboundedPanel;  // the same, after a panel's title
  const char* LossTitle;
  const char* LossAxis;
  const char* Refused;
  const char* Dropped;
  const char* OccupancyTitle;  // before the load
  const char* StageAxis;
  const char* OccupancyAxis;
  const char* PacketsPerInput;   // the occupancy axis with deeper buffers
  const char* QueuesTitle;       // the output-queued crossbar's occupancy, before the load
  const char* PacketsPerOutput;  // and its axis
  // Each fabric by its row's name, the banyan fabric by its wiring, before
  // the size.
  std::string_view load::FabricRules::*FabricName;
  // Indexed by the numeric value of a configuration's Wires, so the names must stand in the order
  // of that enumeration.
  std::array<const char*, load::kWirings.size()> Wirings;
  const char* OfElements;    // before "k×k"
  const char* Depth;         // before a deeper buffer's depth
  const char* OutputQueues;  // the output-queued crossbar's buffers
  const char* Identity;
  const char* Reversal;
  const char* Shuffle;
  const char* Bursty;  // before the mean burst
  const char* BurstyAfter;
  const char* Diagonal;
  const char* Unbalanced;  // before the own output's share
  const char* Iterations;  // after their number
  const char* Speedup;     // before its factor
};

// Designated initialisers must follow the order in which Texts declares its fields, and a field
// left out becomes a null pointer. A new text therefore goes into the struct and into both tables.
constexpr Texts kRussian = {
    .Buffered = "буфер на один пакет",
    .Unbuffered = "без буфера",
    .Uniform = "равномерный трафик",
    .Permutation = "трафик-перестановка",
    .Hotspot = "горячая точка: доля ",
    .HotspotAfter = " пакетов на выход ",
    .Alternate = "приоритет чередуется",
    .Random = "случайный приоритет",
    .Cycles = " циклов на точку",
    .Model = "модель",
    .ThroughputTitle = "Пропускная способность",
    .LoadAxis = "Предлагаемая нагрузка, пакетов на вход за цикл",
    .ThroughputAxis = "Пакетов на выход за цикл",
    .Patel = "теория Пателя (без буфера)",
    .Crossbar = "кроссбар без буфера, теория",
    .DelayTitle = "Задержка от поступления до считывания",
    .DelayAxis = "Задержка, циклов",
    .LogScale = " (логарифмическая шкала)",
    .Mean = "средняя",
    .Percentile = "99-й процентиль",
    .NotSettled = " (не установилась)",
    .Unbounded = " (без предела от ",
    .UnboundedPanel = " — без предела от нагрузки ",
    .LossTitle = "Отказы на входах и потери в сети",
    .LossAxis = "Доля предложенных пакетов",
    .Refused = "отказы на входах",
    .Dropped = "потери в сети",
    .OccupancyTitle = "Заполнение ступеней при нагрузке ",
    .StageAxis = "Ступень",
    .OccupancyAxis = "Доля занятых входов",
    .PacketsPerInput = "Пакетов на вход ступени",
    .QueuesTitle = "Заполнение очередей на выходах при нагрузке ",
    .PacketsPerOutput = "Пакетов в очереди выхода",
    .FabricName = &load::FabricRules::ChartRussian,
    .Wirings = {"Баньян-сеть", "Омега-сеть", "Базовая сеть", "Сеть-бабочка"},
    .OfElements = " из элементов ",
    .Depth = "буфер, пакетов: ",
    .OutputQueues = "очереди на выходах",
    .Identity = "тождественная перестановка",
    .Reversal = "перестановка с обращением цифр",
    .Shuffle = "перестановка «идеальное перемешивание»",
    .Bursty = "пачки по ",
    .BurstyAfter = " пакетов в среднем",
    .Diagonal = "диагональный трафик (2/3 на свой выход, 1/3 на следующий)",
    .Unbalanced = "несбалансированный трафик: на свой выход доля ",
    .Iterations = " итер.",
    .Speedup = "ускорение ",
};

// Fragments may be split differently from the Russian ones as long as each fits the same place in
// the joined text: " of " takes "4×4" after it just as the Russian words do.
constexpr Texts kEnglish = {
    .Buffered = "one-packet buffers",
    .Unbuffered = "no buffers",
    .Uniform = "uniform traffic",
    .Permutation = "permutation traffic",
    .Hotspot = "hotspot: ",
    .HotspotAfter = " of the packets to output ",
    .Alternate = "alternating priority",
    .Random = "random priority",
    .Cycles = " cycles per point",
    .Model = "model",
    .ThroughputTitle = "Throughput",
    .LoadAxis = "Offered load, packets per input per cycle",
    .ThroughputAxis = "Packets per output per cycle",
    .Patel = "Patel's theory (no buffers)",
    .Crossbar = "crossbar without buffers, theory",
    .DelayTitle = "Delay from arrival to read-out",
    .DelayAxis = "Delay, cycles",
    .LogScale = " (log scale)",
    .Mean = "mean",
    .Percentile = "99th percentile",
    .NotSettled = " (not settled)",
    .Unbounded = " (unbounded from ",
    .UnboundedPanel = " — unbounded from load ",
    .LossTitle = "Refused at the inputs and dropped in the network",
    .LossAxis = "Share of the offered packets",
    .Refused = "refused at the inputs",
    .Dropped = "dropped in the network",
    .OccupancyTitle = "Occupancy of the stages at load ",
    .StageAxis = "Stage",
    .OccupancyAxis = "Share of the inputs holding a packet",
    .PacketsPerInput = "Packets per input of the stage",
    .QueuesTitle = "Occupancy of the output queues at load ",
    .PacketsPerOutput = "Packets per output queue",
    .FabricName = &load::FabricRules::ChartEnglish,
    .Wirings = {"Banyan network", "Omega network", "Baseline network", "Butterfly network"},
    .OfElements = " of ",
    .Depth = "buffers of ",
    .OutputQueues = "output queues",
    .Identity = "identity permutation",
    .Reversal = "digit-reversal permutation",
    .Shuffle = "perfect-shuffle permutation",
    .Bursty = "bursts of ",
    .BurstyAfter = " packets on average",
    .Diagonal = "diagonal traffic (2/3 to its own output, 1/3 to the next)",
    .Unbalanced = "unbalanced traffic: a share to its own output of ",
    .Iterations = " iter.",
    .Speedup = "speed-up ",
};

// The name array is sized by load::kWirings, so a wiring added there without a name here leaves a
// null last entry. Checked at compile time, that stops the build instead of reaching a
// std::string.
constexpr bool EveryWiringNamed(const Texts& t) {
  for (const char* name : t.Wirings) {
    if (name == nullptr) return false;
  }
  return true;
}
static_assert(EveryWiringNamed(kRussian) && EveryWiringNamed(kEnglish));

// Formats with a fixed number of decimals, then strips what carries no information: with three
// decimals 0.25 goes from "0.250" to "0.25" and 8 from "8.000" to "8". The search for a point
// protects whole numbers, since with no decimals 100 must not lose its zeros.
std::string Decimal(double value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // Trailing zeros say nothing in a title: 0.250 reads as 0.25.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    // A value with nothing but zeros after the point ends in a bare point once they are gone.
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

// 100000 as "100 000", with a narrow no-break space between the groups.
std::string Grouped(std::uint64_t number) {
  std::string digits = std::to_string(number);
  // Works from the right, so an insertion never shifts a position still to come: 1234567 is split
  // at 4, then at 1. The index is signed because it runs below zero, and for "42" it starts at -1
  // and nothing is inserted. Stopping at 0 keeps a separator from standing before the first digit
  // of 100.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), "\u202F");
  }
  return digits;
}

// The number of ports is two to the power of PortBits, so 3 bits read as "8×8".
std::string Size(const load::StudySettings& settings) {
  const std::string ports = std::to_string(1ULL << load::PortBits(settings));
  return ports + "×" + ports;
}

std::string BufferText(const Texts& t, const load::StudySettings& settings) {
  // Decided before the depth is looked at, so an output-queued fabric gets this text whatever
  // Depth holds.
  if (load::RulesOf(settings.Fabric).OutputQueued) return t.OutputQueues;
  const int depth = settings.Depth;
  if (depth == 0) return t.Unbuffered;
  if (depth == 1) return t.Buffered;
  // Depths 0 and 1 have wordings of their own above; a depth of 4 reads "buffers of 4".
  return t.Depth + std::to_string(depth);
}

// The fabric, by its kind, its wiring and its elements, before its size.
std::string FabricText(const Texts& t, const load::StudySettings& settings) {
  const load::FabricRules& fabric = load::RulesOf(settings.Fabric);
  // The kinds are tested in order and the first match returns: scheduled, Clos-shaped, then any
  // other without wiring. Wires and Radix are read only for what remains.
  if (fabric.Scheduled) {
    // Its scheduler as the papers name it, its iterations and speed-up.
    const load::SchedulerRow& scheduler = load::SchedulerRowOf(settings.Schedule);
    // FabricName is a pointer to a member, so this reads the name in the table's language from the
    // fabric's own row. The parentheses may hold up to three parts, as in "(name, 4 iter.,
    // speed-up 2)".
    std::string text = std::string(fabric.*t.FabricName) + " (" + std::string(scheduler.PaperName);
    if (scheduler.Iterates) {
      text += ", " + std::to_string(load::IterationsOf(settings)) + t.Iterations;
    }
    // A speed-up of 1 goes unmentioned.
    if (settings.Speedup != 1)
      text += ", " + std::string(t.Speedup) + std::to_string(settings.Speedup);
    return text + ")";
  }
  if (fabric.ClosShaped) {
    return std::string(fabric.*t.FabricName) + " C(" + load::ClosShapeText(settings.Clos) + ")";
  }
  if (!fabric.Wired) {
    return std::string(fabric.*t.FabricName);
  }
  std::string text = t.Wirings[static_cast<std::size_t>(settings.Wires)];
  // Elements of 2×2 are taken as the usual case and left out; a radix of 4 adds " of 4×4".
  if (settings.Radix != 2) {
    const std::string k = std::to_string(settings.Radix);
    text += t.OfElements + k + "×" + k;
  }
  return text;
}

// The switch lists the kinds without a default, so a compiler that checks enumerations can point
// out a new one left unhandled.
std::string TrafficText(const Texts& t, const load::Traffic& traffic) {
  switch (traffic.Kind) {
    case load::TrafficKind::Uniform:
      return t.Uniform;
    case load::TrafficKind::Permutation:
      return t.Permutation;
    case load::TrafficKind::Identity:
      return t.Identity;
    case load::TrafficKind::Reversal:
      return t.Reversal;
    case load::TrafficKind::Shuffle:
      return t.Shuffle;
    case load::TrafficKind::Bursty:
      return t.Bursty + Decimal(traffic.BurstLength, 3) + t.BurstyAfter;
    case load::TrafficKind::Diagonal:
      return t.Diagonal;
    case load::TrafficKind::Unbalanced:
      // HotFraction serves two patterns: here it is the share each input sends to its own output,
      // and for a hotspot the share sent to HotOutput.
      return t.Unbalanced + Decimal(traffic.HotFraction, 3);
    // Hotspot leaves the switch for the return below, which also ends the function for a value
    // outside the enumeration. A fraction of 0.25 and output 3 give "hotspot: 0.25 of the packets
    // to output 3".
    case load::TrafficKind::Hotspot:
      break;
  }
  return t.Hotspot + Decimal(traffic.HotFraction, 3) + t.HotspotAfter +
         std::to_string(traffic.HotOutput);
}

// A configuration's name in the legend: its buffer mode, and its size where
// the sizes differ (the title names what they share).
std::string Label(const Texts& t, const load::StudySettings& settings, bool sizesDiffer) {
  std::string label = sizesDiffer ? Size(settings) + ", " : std::string();
  return label + BufferText(t, settings);
}

// Samples a theory function, called with stages, load and radix, over loads from 0 to 1 with both
// ends included. Each load is computed from its index rather than by adding steps, so rounding
// does not build up and the last one is exactly 1.
std::vector<ChartPoint> Curve(double (*figure)(int, double, int), int stages, int radix) {
  std::vector<ChartPoint> points;
  for (int i = 0; i <= kTheoryPoints; ++i) {
    const double p = static_cast<double>(i) / kTheoryPoints;
    points.push_back({p, figure(stages, p, radix)});
  }
  return points;
}

ChartPanel MakePanel(std::string title, const char* xTitle, const char* yTitle) {
  ChartPanel panel;
  panel.Title = std::move(title);
  panel.XTitle = xTitle;
  panel.YTitle = yTitle;
  return panel;
}

// The style is the caller's index, of a study or of a theory pattern, and the points may be left
// out and appended later.
ChartSeries MakeSeries(std::string name, LineKind kind, std::size_t style,
                       std::vector<ChartPoint> points = {}) {
  ChartSeries series;
  series.Name = std::move(name);
  series.Kind = kind;
  series.Style = static_cast<int>(style);
  series.Points = std::move(points);
  return series;
}

// Builds a point with its confidence interval: 0.6 with a half-width of 0.02 spans 0.58 to 0.62. A
// NaN half-width means there is no interval, and Low and High then keep the defaults of
// ChartPoint.
ChartPoint WithInterval(double x, double y, double halfWidth) {
  ChartPoint point;
  point.X = x;
  point.Y = y;
  if (!std::isnan(halfWidth)) {
    point.Low = y - halfWidth;
    point.High = y + halfWidth;
  }
  return point;
}

// The series name's note for a configuration with load points that have no
// steady state, naming the lowest; empty when every point has one.
std::string UnboundedNote(const Texts& t, const StudyResults& study) {
  // Stops at the first unbounded point in the list, which is the lowest one because the points are
  // expected in rising order of load.
  for (const load::LoadPointResult& r : study.Points) {
    if (r.State == load::Steadiness::Unbounded) {
      return t.Unbounded + Decimal(r.OfferedLoad, 3) + ")";
    }
  }
  return "";
}

// A panel's title says so too, where the legend may have no room: the
// lowest load of any configuration with no steady state.
void NoteUnbounded(const Texts& t, const std::vector<StudyResults>& studies, ChartPanel& panel) {
  // Offered load is in packets per input per cycle, so 2 lies above the range up to 1 and stands
  // for "none found". With unbounded points at 0.7 and 0.85 the title names 0.7; with none, lowest
  // stays 2 and the title is unchanged.
  double lowest = 2;
  for (const StudyResults& study : studies) {
    for (const load::LoadPointResult& r : study.Points) {
      if (r.State == load::Steadiness::Unbounded) lowest = std::min(lowest, r.OfferedLoad);
    }
  }
  if (lowest <= 1) panel.Title += t.UnboundedPanel + Decimal(lowest, 3);
}

// Measured series come first, one per study, then the pairs of theory curves. The unbounded note
// joins the name after the label, so it closes the legend entry.
ChartPanel ThroughputPanel(const Texts& t, const std::vector<StudyResults>& studies,
                           bool sizesDiffer) {
  ChartPanel panel = MakePanel(t.ThroughputTitle, t.LoadAxis, t.ThroughputAxis);
  for (std::size_t i = 0; i < studies.size(); ++i) {
    ChartSeries measured =
        MakeSeries(std::string(t.Model) + ": " + Label(t, studies[i].Settings, sizesDiffer),
                   LineKind::Measured, i);
    for (const load::LoadPointResult& r : studies[i].Points) {
      measured.Points.push_back(WithInterval(r.OfferedLoad, r.Throughput, r.ThroughputCi95));
    }
    measured.Name += UnboundedNote(t, studies[i]);
    panel.Series.push_back(measured);
  }
  NoteUnbounded(t, studies, panel);
  // The theory holds for uniform traffic only: one curve per size.
  if (studies.front().Settings.Pattern.Kind == load::TrafficKind::Uniform) {
    std::set<int> drawn;
    for (const StudyResults& study : studies) {
      const int stages = study.Settings.Stages;
      // Studies that differ in buffers but not in stages would give the same curves, so a stage
      // count already in the set is passed over. The first study with that count supplies the
      // radix.
      if (!drawn.insert(stages).second) continue;
      const std::string size = sizesDiffer ? ", " + Size(study.Settings) : std::string();
      // Theory is told apart by its dashes, one pattern per size: Patel's
      // black, the crossbar's grey (a negative style).
      const std::size_t pattern = drawn.size() - 1;
      panel.Series.push_back(
          MakeSeries(t.Patel + size, LineKind::Theory, pattern,
                     Curve(load::PatelThroughput, stages, study.Settings.Radix)));
      ChartSeries crossbar =
          MakeSeries(t.Crossbar + size, LineKind::Theory, pattern,
                     Curve(load::CrossbarThroughput, stages, study.Settings.Radix));
      // Maps 0 to -1 and 1 to -2. Plain negation would leave pattern 0 as it is, and the first
      // crossbar curve would look like Patel's.
      crossbar.Style = -1 - crossbar.Style;
      panel.Series.push_back(crossbar);
    }
  }
  return panel;
}

// Gives each study two series in one style, the mean with its interval and the 99th percentile
// without one, and gathers the extremes of both to choose the scale of the delay axis.
ChartPanel DelayPanel(const Texts& t, const std::vector<StudyResults>& studies, bool sizesDiffer) {
  ChartPanel panel = MakePanel(t.DelayTitle, t.LoadAxis, t.DelayAxis);
  // Zero means that no delay has been seen yet; the first usable mean replaces it.
  double least = 0;
  double most = 0;
  for (std::size_t i = 0; i < studies.size(); ++i) {
    const std::string label = Label(t, studies[i].Settings, sizesDiffer);
    ChartSeries mean = MakeSeries(std::string(t.Mean) + ": " + label, LineKind::Measured, i);
    ChartSeries p99 = MakeSeries(std::string(t.Percentile) + ": " + label, LineKind::Percentile, i);
    bool settled = true;
    for (const load::LoadPointResult& r : studies[i].Points) {
      // A point without a mean delay is left out of both curves. Let through, its NaN would also
      // spoil the comparisons that find the least and the most.
      if (std::isnan(r.DelayMean)) continue;
      settled = settled && r.DelaySettled;
      mean.Points.push_back(WithInterval(r.OfferedLoad, r.DelayMean, r.DelayCi95));
      p99.Points.push_back({r.OfferedLoad, r.DelayP99});
      least = least == 0 ? r.DelayMean : std::min(least, r.DelayMean);
      most = std::max(most, r.DelayP99);
    }
    // One unsettled point is enough to mark the whole study, and the mark goes on the mean's name
    // alone.
    if (!settled) mean.Name += t.NotSettled;
    mean.Name += UnboundedNote(t, studies[i]);
    panel.Series.push_back(mean);
    panel.Series.push_back(p99);
  }
  NoteUnbounded(t, studies, panel);
  // Keeps the axis from collapsing when no study has a delay to show.
  panel.YMax = std::max(most, 1.0);
  // A hotspot in the first study selects the logarithmic scale outright. Otherwise the spread
  // decides: a least mean of 4 and a highest percentile of 100 give 25, above 20, so logarithmic,
  // while 4 and 60 give 15 and stay linear. Testing least first avoids dividing by zero when there
  // were no points.
  panel.LogY = studies.front().Settings.Pattern.Kind == load::TrafficKind::Hotspot ||
               (least > 0 && most / least > 20);
  if (panel.LogY) panel.YTitle += t.LogScale;
  return panel;
}

// Both series are filled for each study, then its depth picks the one that is shown, so a study
// adds a single line here. The differing line kinds tell refusals from drops when buffered and
// unbuffered studies share the panel.
ChartPanel LossPanel(const Texts& t, const std::vector<StudyResults>& studies, bool sizesDiffer) {
  ChartPanel panel = MakePanel(t.LossTitle, t.LoadAxis, t.LossAxis);
  for (std::size_t i = 0; i < studies.size(); ++i) {
    const std::string label = Label(t, studies[i].Settings, sizesDiffer);
    ChartSeries refused = MakeSeries(std::string(t.Refused) + ": " + label, LineKind::Measured, i);
    ChartSeries dropped = MakeSeries(std::string(t.Dropped) + ": " + label, LineKind::Secondary, i);
    for (const load::LoadPointResult& r : studies[i].Points) {
      refused.Points.push_back({r.OfferedLoad, r.Refused});
      dropped.Points.push_back({r.OfferedLoad, r.Dropped});
    }
    // A buffered network drops nothing, an unbuffered one refuses nothing:
    // a line along zero would only hide the axis.
    if (studies[i].Settings.Depth > 0) {
      panel.Series.push_back(refused);
    } else {
      panel.Series.push_back(dropped);
    }
  }
  return panel;
}

ChartPanel OccupancyPanel(const Texts& t, const std::vector<StudyResults>& studies,
                          bool sizesDiffer) {
  // The last point of a study counts as its heaviest load. The title takes that load from the
  // first study, while each series below uses its own study's last point, so the studies should
  // end at the same load.
  const load::LoadPointResult& heaviest = studies.front().Points.back();
  // One study with deeper buffers changes the axis for all of them, since a share of occupied
  // inputs could not express more than one packet per input.
  const bool deep = std::any_of(studies.begin(), studies.end(),
                                [](const StudyResults& study) { return study.Settings.Depth > 1; });
  // The output-queued crossbar's one "stage" is its output queues, and what
  // it holds is counted per output.
  const bool outputs = load::RulesOf(studies.front().Settings.Fabric).OutputQueued;
  ChartPanel panel = MakePanel(
      (outputs ? t.QueuesTitle : t.OccupancyTitle) + Decimal(heaviest.OfferedLoad, 3), t.StageAxis,
      outputs ? t.PacketsPerOutput
      : deep  ? t.PacketsPerInput
              : t.OccupancyAxis);
  panel.XMin = 1;
  panel.WholeX = true;
  for (std::size_t i = 0; i < studies.size(); ++i) {
    ChartSeries stages =
        MakeSeries(Label(t, studies[i].Settings, sizesDiffer), LineKind::Measured, i);
    const std::vector<double>& occupancy = studies[i].Points.back().Occupancy;
    for (std::size_t s = 0; s < occupancy.size(); ++s) {
      // Stages are numbered from 1 on the axis, the vector from 0.
      stages.Points.push_back({static_cast<double>(s + 1), occupancy[s]});
      // Deeper buffers hold more than one packet per input.
      panel.YMax = std::max(panel.YMax, occupancy[s]);
    }
    // The network with the most stages sets the right end, so shorter ones simply stop earlier.
    panel.XMax = std::max(panel.XMax, static_cast<double>(occupancy.size()));
    panel.Series.push_back(stages);
  }
  // A fabric of one stage has one point: half a stage either side of it
  // gives its axis a width to draw the point in.
  if (panel.XMax <= panel.XMin) {
    panel.XMin -= 0.5;
    panel.XMax += 0.5;
  }
  return panel;
}

}  // namespace

// Spells out one configuration in full, for example "Banyan network 8×8: one-packet buffers,
// uniform traffic, random priority, 100 000 cycles per point". Nothing is left to a legend, unlike
// the page title.
std::string DescribeConfiguration(const load::StudySettings& settings, Language language) {
  const Texts& t = language == Language::English ? kEnglish : kRussian;
  return FabricText(t, settings) + " " + Size(settings) + ": " + BufferText(t, settings) + ", " +
         TrafficText(t, settings.Pattern) + ", " +
         (settings.Priority == load::Contention::Alternate ? t.Alternate : t.Random) + ", " +
         Grouped(settings.Cycles) + t.Cycles;
}

// Fabric, traffic, priority and cycle count are read from the first study for the title, so the
// studies on a page are expected to agree in them. Size and buffer depth are what may vary between
// them.
ChartPage BuildCharts(const std::vector<StudyResults>& studies, Language language) {
  const Texts& t = language == Language::English ? kEnglish : kRussian;
  ChartPage page;
  // The panel builders call front() on the studies and back() on the points, so an empty list, or
  // a first study without points, returns a page with no title and no panels.
  if (studies.empty() || studies.front().Points.empty()) return page;
  const load::StudySettings& first = studies.front().Settings;
  bool sizesDiffer = false;
  bool buffersDiffer = false;
  for (const StudyResults& study : studies) {
    // Comparing with the first study is enough, as all are equal exactly when each equals the
    // first. Size is judged by the number of stages.
    sizesDiffer = sizesDiffer || study.Settings.Stages != first.Stages;
    buffersDiffer = buffersDiffer || study.Settings.Depth != first.Depth;
  }
  page.Title = FabricText(t, first);
  // When sizes differ the title leaves them out, and the same flag makes Label put them into the
  // legend.
  if (!sizesDiffer) page.Title += " " + Size(first);
  page.Title += ": ";
  // The output-queued crossbar's name says where its buffers are.
  if (!buffersDiffer && !load::RulesOf(first.Fabric).OutputQueued) {
    page.Title += BufferText(t, first) + ", ";
  }
  page.Title += TrafficText(t, first.Pattern) + ", " +
                (first.Priority == load::Contention::Alternate ? t.Alternate : t.Random) + ", " +
                Grouped(first.Cycles) + t.Cycles;
  // The panels appear in this order: throughput, delay, loss, occupancy.
  page.Panels = {ThroughputPanel(t, studies, sizesDiffer), DelayPanel(t, studies, sizesDiffer),
                 LossPanel(t, studies, sizesDiffer), OccupancyPanel(t, studies, sizesDiffer)};
  return page;
}

}  // namespace banyan::loadtool
