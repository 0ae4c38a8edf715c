/*
 * Turns the lab's command line into LabOptions and reads the scenario file it may name. The
 * arguments are first sorted into the lab's own settings, one scenario file and the rest, which is
 * handed back for the caller. The file is then parsed, and the settings are applied over it in the
 * order typed. Rules that span several options, such as fabric against depth or the shape of a
 * Clos network, are checked only after that, when the values are final. The first problem found
 * ends the parsing with its message and no options.
 */
#include "core/lab/lab_options.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/fabrics/fabric_table.h"
#include "core/fabrics/options.h"
#include "core/lab/lab_controls.h"
#include "model/numbers.h"

namespace banyan::lab {
namespace {

// A file of exactly this size is still accepted. The message in ReadScenarioFile spells the limit
// out as 64 KiB, so the two have to change together.
constexpr std::size_t kMaxScenarioFileBytes = std::size_t{64} * 1024;

std::string Got(const std::string& value) {
  return ", got '" + load::Shown(value) + "'";
}

}  // namespace

// On failure `why` is the end of a sentence, which ParseLabOptions puts after the path and a
// colon. On success it is left as it was.
std::optional<std::string> ReadScenarioFile(const std::string& path, std::string& why) {
  // Opened without waiting, so that a FIFO no one writes to is refused at
  // once rather than waited on; only a regular file is a scenario.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot be read";
    return std::nullopt;
  }
  struct stat status {};
  // Asked of the open descriptor rather than of the path, so that the answer concerns the very
  // file read below. A directory can be opened for reading and is turned away here.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    why = "is not a regular file";
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal before any data came is tried again and is no failure.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      why = "cannot be read";
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // Counts the bytes read rather than trusting the size in `status`, so a file that grows
    // meanwhile is stopped too. At most one buffer beyond the limit is ever held.
    if (text.size() > kMaxScenarioFileBytes) {
      ::close(fd);
      why = "is larger than a scenario (64 KiB)";
      return std::nullopt;
    }
  }
  ::close(fd);
  return text;
}

// `takesValue` tells which options outside the lab's own are followed by a value, and `readFile`
// supplies the file's text, so the parsing itself touches no disk.
ParsedLabOptions ParseLabOptions(const std::vector<std::string>& args, const ReadFile& readFile,
                                 const std::function<bool(const std::string&)>& takesValue) {
  LabOptions options;
  // The settings, each once, applied after the file's.
  std::vector<std::pair<std::string, std::string>> settings;
  std::optional<std::string> file;
  const auto fail = [](std::string error) {
    return ParsedLabOptions{std::nullopt, std::move(error)};
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Only the first equals sign splits: "--save-picture=a=b.png" gives the value "a=b.png". An
    // argument without the leading dashes stays whole, so a file's name may contain one.
    if (const std::size_t equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const load::OptionRow* row = load::OptionFlagged(name);
    const bool ours = row != nullptr && (row->Faces & load::kLabFace) != 0;
    if (ours) {
      if (!value) {
        if (i + 1 >= args.size()) return fail(name + ": a value is needed");
        // The next argument is taken as the value whatever it looks like: "--seed --load" reads
        // "--load" as the seed, which is refused later as no number.
        value = args[++i];
      }
      // Names are compared after the split, so "--load 0.5 --load=0.7" counts as given twice.
      for (const auto& [seen, ignored] : settings) {
        if (seen == name) return fail(name + ": given twice");
      }
      settings.emplace_back(name, *value);
    } else if (takesValue(args[i])) {
      options.Rest.push_back(args[i]);
      // The value goes along with its option; left in place, it would be taken for the scenario
      // file on the next turn.
      if (i + 1 < args.size()) options.Rest.push_back(args[++i]);
    } else if (!args[i].empty() && args[i][0] != '-') {
      if (file) return fail("one scenario file at most, got '" + *file + "' and '" + args[i] + "'");
      file = args[i];
    } else {
      options.Rest.push_back(args[i]);
    }
  }

  if (file) {
    std::string why;
    const std::optional<std::string> text = readFile(*file, why);
    if (!text) return fail(*file + ": " + why);
    ParsedScenario parsed = ParseScenario(*text);
    if (!parsed.Value) return fail(*file + ": " + parsed.Problem);
    // ParseScenario also accepts scenarios of other views; get_if gives null for those.
    auto* lab = std::get_if<LabScenario>(&*parsed.Value);
    if (lab == nullptr) return fail(*file + ": not a scenario of the lab (view=lab)");
    // Replaces the scenario whole, before any setting is applied, so that the command line wins
    // over the file.
    options.Scenario = std::move(*lab);
  }

  LabSettings& s = options.Scenario.Settings;
  // What was named, on the command line or in the file, for the rules
  // between the options.
  load::OptionSet named;
  for (const auto& [name, value] : settings) {
    // The row cannot be null here, as only names that OptionFlagged found were put into settings.
    named.set(static_cast<std::size_t>(load::OptionFlagged(name)->Id));
  }
  const auto isNamed = [&named](load::Option option) {
    return named[static_cast<std::size_t>(option)];
  };
  const bool fileClos = options.Scenario.Given[static_cast<std::size_t>(load::Option::Clos)];
  std::optional<load::ClosShape> closGiven;
  for (const auto& [name, value] : settings) {
    if (name == "--stages") {
      const auto stages = ReadWhole(value);
      // The message below writes the limits out in words and has to follow kMinStages and
      // kMaxStages if they change.
      if (!stages || *stages < kMinStages || *stages > kMaxStages) {
        return fail("--stages: expected a number of stages from 1 to 6 (2x2 to 64x64)" +
                    Got(value));
      }
      s.Stages = static_cast<int>(*stages);
      options.Scenario.Placed.reset();  // a permutation is of one size
    } else if (name == "--radix") {
      const auto radix = load::RadixNamed(value);
      if (!radix) return fail(load::Expected(load::Option::Radix, value, load::kLabFace));
      s.Radix = *radix;
      options.Scenario.Placed.reset();
    } else if (name == "--fabric") {
      const auto fabric = load::FabricNamed(value);
      if (!fabric || !IsLabFabric(*fabric)) {
        return fail(load::Expected(load::Option::Fabric, value, load::kLabFace));
      }
      s.Fabric = *fabric;
      // A fabric that is not Wired goes back to the Banyan wiring, so that one left over from the
      // file does not stay with it.
      if (!load::RulesOf(s.Fabric).Wired) s.Wires = load::Wiring::Banyan;
    } else if (name == "--wiring") {
      const auto wiring = load::WiringNamed(value);
      if (!wiring) return fail(load::Expected(load::Option::Wiring, value, load::kLabFace));
      s.Wires = *wiring;
    } else if (name == "--buffer") {
      const auto depth = load::DepthNamed(value);
      if (!depth) {
        return fail("--buffer: expected single (1), none (0) or a FIFO's depth up to 64" +
                    Got(value));
      }
      s.Depth = *depth;
    } else if (name == "--priority") {
      const auto priority = load::PriorityNamed(value);
      if (!priority) return fail(load::Expected(load::Option::Priority, value, load::kLabFace));
      s.Priority = *priority;
    } else if (name == "--load") {
      const auto load = ReadFiniteDecimal(value);
      if (!load || *load < 0 || *load > 1) {
        return fail(load::Expected(load::Option::Load, value, load::kLabFace));
      }
      s.Load = *load;
    } else if (name == "--traffic") {
      // banyan-load's traffics, of which the lab runs the random ones; the
      // fixed permutations it places by hand.
      std::string error;
      const std::optional<load::Traffic> traffic = load::ParseTraffic(value, error);
      if (!traffic) return fail(error);
      // Used as a probe: if the lab's own control does not take this kind, the settings it returns
      // carry another one. Only the kind is compared; the traffic with all its parameters is
      // stored afterwards.
      if (Choose(s, Control::Pattern, static_cast<double>(traffic->Kind)).Pattern.Kind !=
          traffic->Kind) {
        return fail(load::Expected(load::Option::Traffic, value, load::kLabFace));
      }
      s.Pattern = *traffic;
    } else if (name == "--scheduler") {
      const auto scheduler = load::SchedulerNamed(value);
      if (!scheduler) {
        return fail(load::Expected(load::Option::Scheduler, value, load::kLabFace));
      }
      s.Schedule = *scheduler;
    } else if (name == "--iterations" || name == "--speedup") {
      const bool iterations = name == "--iterations";
      const int most = iterations ? load::kMaxIterations : load::kMaxSpeedup;
      const auto whole = ReadWhole(value);
      if (!whole || *whole < 1 || *whole > static_cast<std::uint64_t>(most)) {
        return fail(name + ": expected a whole number from 1 to " + std::to_string(most) +
                    Got(value));
      }
      (iterations ? s.Iterations : s.Speedup) = static_cast<int>(*whole);
    } else if (name == "--clos") {
      std::string error;
      // Only parsed here. The shape is applied after the loop, since a later --fabric can still
      // decide whether it fits.
      closGiven = load::ParseClosShape(value, error);
      if (!closGiven) return fail(error);
    } else if (name == "--seed") {
      const auto seed = ReadWhole(value);
      if (!seed || *seed > kMaxSeed) {
        return fail(load::Expected(load::Option::Seed, value, load::kLabFace));
      }
      s.Seed = *seed;
    } else if (name == "--cycles") {
      const auto cycles = ReadWhole(value);
      if (!cycles || *cycles > kMaxScenarioCycles) {
        return fail("--cycles: expected a whole number from 0 to " +
                    std::to_string(kMaxScenarioCycles) + Got(value));
      }
      options.Scenario.Cycle = *cycles;
      // A permutation placed at 500 with --cycles 200 moves to 200. Left at 500 it would never be
      // placed, as the run ends before that cycle comes.
      options.Scenario.PlacedAt = std::min(options.Scenario.PlacedAt, *cycles);
    } else if (name == "--save-picture") {
      const std::string& path = value;  // a lambda cannot capture a structured binding
      const auto endsWith = [&path](const std::string& tail) {
        // Strictly longer than the ending, so a bare ".png" with no name before it is refused.
        // Capitals do not match.
        return path.size() > tail.size() &&
               path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
      };
      if (!endsWith(".png") && !endsWith(".svg")) {
        return fail("--save-picture: the file must end in .png or .svg" + Got(value));
      }
      options.SavePicture = value;
    }
  }
  // At this point isNamed knows only the command line, hence the separate test for a file. The
  // size is settled before Ports(s) is worked out from it below.
  if (std::string problem = SizeProblem(s, isNamed(load::Option::Stages) || file.has_value());
      !problem.empty()) {
    return fail(std::move(problem));
  }
  // A file's options go with its fabric: those a fabric named here does not
  // take are left behind with it.
  for (std::size_t i = 0; i < load::kOptionCount; ++i) {
    if (options.Scenario.Given[i] && load::Takes(s.Fabric, static_cast<load::Option>(i))) {
      // From here on isNamed also answers yes for the file's options, because the lambda refers to
      // this same set. The tests of Buffer and Stages below depend on it.
      named.set(i);
    }
  }
  // A fabric's own depth unless one is given.
  if (!isNamed(load::Option::Buffer)) s.Depth = load::DepthFor(s.Fabric, s.Depth);
  load::Asked asked;
  asked.Fabric = s.Fabric;
  asked.Named = named;
  asked.Depths = {s.Depth};
  asked.Schedule = s.Schedule;
  // The ports as a power of two: 64 ports give 6.
  asked.MostPortBits = std::countr_zero(Ports(s));
  if (const load::Refusal refusal = load::Refuse(asked)) return fail(refusal.English);
  if (load::RulesOf(s.Fabric).ClosShaped && (closGiven || isNamed(load::Option::Stages))) {
    // The shape from --clos, or from --stages with the file's (or the
    // default) switches, as banyan-load reads them.
    load::ClosAsked clos;
    clos.ShapeNamed = closGiven.has_value();
    clos.Shape = closGiven.value_or(load::ClosShape{});
    clos.StagesNamed = isNamed(load::Option::Stages);
    clos.PortBits = s.Stages;
    load::Refusal why;
    std::optional<load::ClosShape> shape;
    // With a Clos shape from the file and only the stages named, Applied works the shape out from
    // the settings, keeping to the file's switches. Otherwise ClosShapeOf decides, and it alone
    // fills in `why`.
    if (!clos.ShapeNamed && fileClos) {
      shape = Applied(s).Clos;
    } else {
      shape = load::ClosShapeOf(clos, why);
    }
    if (!shape) return fail(why.English);
    if (std::string refusal = load::ClosShapeRefusal(*shape); !refusal.empty()) {
      return fail(std::move(refusal));
    }
    // The shape may be valid in general and still be outside what the lab can draw, so this
    // narrower test comes second.
    if (!LabDrawsClos(*shape)) {
      return fail("--clos: the lab draws 4 to " + std::to_string(kMaxPorts) +
                  " ports, r >= 2 and n <= m <= 2n - 1" + Got(load::ClosShapeText(*shape)));
    }
    s.Clos = *shape;
    // Stages and radix are rewritten to agree with the shape: 16 ports become 4 stages of radix 2.
    s.Stages = std::countr_zero(shape->Ports());
    s.Radix = 2;
    // A shape that came from --stages needs no reset here, as the loop above already dropped the
    // permutation for that option.
    if (closGiven) options.Scenario.Placed.reset();
  }
  const std::uint32_t ports = Ports(s);
  // Checked last, because --stages, --radix or --clos may have changed the size after --traffic
  // was read. Outputs count from 0, so 7 is the last one of an 8x8 network and 8 is refused.
  if (s.Pattern.HotOutput >= ports) {
    return fail("the hot output " + std::to_string(s.Pattern.HotOutput) +
                " is not an output of the " + std::to_string(ports) + "x" + std::to_string(ports) +
                " network");
  }
  return {std::move(options), {}};
}

}  // namespace banyan::lab
