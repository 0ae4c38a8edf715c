// banyan-trace: the simulator's log for two packets, printed without a window.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "model/log.h"
#include "model/packet.h"
#include "model/run.h"
#include "model/scheme.h"
#include "tools/trace/trace_options.h"

namespace {

// Prints each line as it is appended, so a long run needs no memory for its
// log. The only clear comes before the first line, when nothing is printed yet.
class PrintedLog final : public banyan::Log {
 public:
  void Append(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  void Clear() override {}
};

}  // namespace

int main(int argc, char** argv) {
  using namespace banyan;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const trace::ParseResult parsed = trace::ParseTraceOptions(args);
  if (!parsed.Options) {
    std::fprintf(stderr, "banyan-trace: %s\n", parsed.Error.c_str());
    return 2;
  }
  const trace::TraceOptions& options = *parsed.Options;
  if (options.Help) {
    std::fputs(trace::kUsage, stdout);
    return 0;
  }
  if (options.Version) {
    std::puts("banyan-trace " BANYAN_VERSION);
    return 0;
  }

  const auto placement = [](const trace::PacketFields& fields) {
    return Placement{fields.Input, EncodePacket(fields.OutputText, fields.InfoText)};
  };
  Scheme scheme;
  PrintedLog log;
  StartRun(scheme, kDesignPanelHeight, placement(options.A), placement(options.B), log);
  if (options.Cycles) {
    for (std::uint64_t cycle = 0; cycle < *options.Cycles; ++cycle) StepRun(scheme, log);
  } else {
    do {
      StepRun(scheme, log);
    } while (HoldsPacket(scheme));
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::perror("banyan-trace: standard output");
    return 1;
  }
  return 0;
}
