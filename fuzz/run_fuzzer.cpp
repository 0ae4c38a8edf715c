// Drives whole runs from arbitrary inputs, addresses and information texts
// and checks what the network must always do: no packet lost or duplicated,
// every valid address read out at its own output, at most one conflict, and
// an empty network after cycle 5.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "fuzz/fuzz_input.h"
#include "model/log.h"
#include "model/messages.h"
#include "model/packet.h"
#include "model/run.h"
#include "tests/run_helpers.h"

namespace banyan::fuzzing {

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

namespace {

constexpr int kLastCycle = 5;

int InputFrom(std::uint8_t byte) {
  return byte % 9 == 8 ? kNoNetworkInput : byte % 9;
}

// The output a valid address names, or -1.
int AddressOf(const std::string& packet) {
  if (packet.compare(0, kAddressLength, kInvalidAddress) == 0) return -1;
  return (packet[0] - '0') * 4 + (packet[1] - '0') * 2 + (packet[2] - '0');
}

}  // namespace
}  // namespace banyan::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace banyan;
  using fuzzing::Fail;
  fuzzing::FieldReader reader(data, size);
  Placement a{fuzzing::InputFrom(reader.Byte()), ""};
  Placement b{fuzzing::InputFrom(reader.Byte()), ""};
  a.Packet = EncodePacket(reader.Field(), reader.Field());
  b.Packet = EncodePacket(reader.Field(), reader.Field());

  // B is placed after A, so it takes A's place on a shared input.
  std::multiset<std::string> inNetwork;
  if (a.Input != kNoNetworkInput && a.Input != b.Input) inNetwork.insert(a.Packet);
  if (b.Input != kNoNetworkInput) inNetwork.insert(b.Packet);

  testing_support::RunFixture run(a, b);
  int conflicts = 0;
  for (int cycle = 1; cycle <= fuzzing::kLastCycle; ++cycle) {
    for (int n = 0; n < Scheme::kPorts; ++n) {
      const std::string& packet = run.scheme.Output(n).Packet;
      if (packet.empty()) continue;
      const int address = fuzzing::AddressOf(packet);
      if (address >= 0 && address != n) Fail("read out at a wrong output", packet);
      const auto found = inNetwork.find(packet);
      if (found == inNetwork.end()) Fail("read out a packet that is not there", packet);
      inNetwork.erase(found);
    }
    const std::size_t before = run.Lines().size();
    run.Cycle();
    for (std::size_t i = before; i < run.Lines().size(); ++i) {
      conflicts += testing_support::IsBlockingLine(run.Lines()[i]) ? 1 : 0;
    }
    if (testing_support::PacketsInNetwork(run.scheme) != inNetwork) {
      Fail("a packet was lost or duplicated", "cycle " + std::to_string(cycle));
    }
  }
  if (HoldsPacket(run.scheme)) Fail("network not empty after cycle 5", a.Packet + " " + b.Packet);
  if (conflicts > 1) Fail("more than one conflict", a.Packet + " " + b.Packet);
  return 0;
}
