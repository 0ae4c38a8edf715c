/*
 * Sets up a banyan network's state, adapts its packet cycle to a sink and answers questions about
 * the packets inside. RunCycle wraps the sink's calls as the callbacks that the templated cycle in
 * the header takes, and that cycle moves the packets through levels_. WillCross works out an
 * element's next setting from the same cells and priorities without changing them. InNetwork reads
 * the running counts in occupied_, while OldestAge scans the cells themselves.
 */
#include "core/fabrics/load_network.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace banyan::load {

BanyanNetwork::BanyanNetwork(int stages, Buffering buffering, Contention contention)
    : stages_(stages),
      ports_(1U << stages),
      buffering_(buffering),
      contention_(contention),
      occupied_(static_cast<std::size_t>(stages) + 1, 0) {
  if (stages < 1 || stages > kMaxStages) throw std::invalid_argument("stages must be 1..20");
  // One level more than there are stages, the last for the network outputs, and one priority per
  // two-port element: 3 stages give 4 levels of 8 cells and 3 rows of 4 priorities.
  levels_.assign(static_cast<std::size_t>(stages) + 1, std::vector<Cell>(ports_, 0));
  priority_.assign(static_cast<std::size_t>(stages), std::vector<std::uint8_t>(ports_ / 2, 0));
}

namespace {
// The elements of a cycle passed on to a sink that hears them.
struct ElementsToSink {
  static constexpr bool kListens = true;
  FabricSink& sink;
  void operator()(int stage, std::uint32_t row, const ElementMoves& moves) const {
    sink.Element(stage, row, moves);
  }
};
}  // namespace

void BanyanNetwork::RunCycle(FabricSink& sink) {
  const auto readOut = [&sink](std::uint32_t output, Cell packet) { sink.ReadOut(output, packet); };
  const auto coin = [&sink](int stage, std::uint32_t row) {
    return static_cast<std::int32_t>(sink.Draw(stage, row) & 1U);
  };
  // Asked once per cycle, so that kListens settles at compile time whether elements are reported.
  if (sink.HearsElements()) {
    RunCycle(readOut, coin, ElementsToSink{sink});
  } else {
    RunCycle(readOut, coin);
  }
}

bool BanyanNetwork::WillCross(int stage, std::uint32_t row, std::uint32_t draw) const {
  const auto level = static_cast<std::size_t>(stage) - 1;
  const std::size_t port0 = std::size_t{2} * row;
  const Cell a = levels_[level][port0];
  const Cell b = levels_[level][port0 + 1];
  // Bit 0 of a cell marks a packet, so the address starts at bit 1: of 3 stages, stage 1 reads bit
  // 3 and stage 3 bit 1. This must match RunStage.
  const int bitShift = 1 + stages_ - stage;
  const auto hasA = static_cast<unsigned>(a) & 1U;
  const auto hasB = static_cast<unsigned>(b) & 1U;
  const auto bitA = static_cast<unsigned>(a >> bitShift) & 1U;
  const auto bitB = static_cast<unsigned>(b >> bitShift) & 1U;
  unsigned rank = priority_[level][row];
  // The draw replaces the priority only when two packets want the same output, as in RunStage.
  if (contention_ == Contention::Random && (hasA & hasB) != 0 && bitA == bitB) rank = draw & 1U;
  return (kElementMoves[hasA | (bitA << 1) | (hasB << 2) | (bitB << 3) | (rank << 4)] & 1U) != 0;
}

std::uint64_t BanyanNetwork::InNetwork() const {
  // Packets waiting at the network outputs count too.
  return std::accumulate(occupied_.begin(), occupied_.end(), std::uint64_t{0});
}

std::uint32_t BanyanNetwork::OldestAge(std::uint32_t now) const {
  std::uint32_t oldest = 0;
  for (const std::vector<Cell>& level : levels_) {
    for (const Cell cell : level) {
      if (cell != 0) oldest = std::max(oldest, now - Stamp(cell));
    }
  }
  return oldest;
}

}  // namespace banyan::load
