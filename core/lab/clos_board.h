#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/fabrics/clos.h"
#include "core/lab/hand_board.h"

namespace banyan::lab {

// Calls set up and cleared by hand in a Clos network C(m, n, r): an input
// and then an output make a call on the lowest middle switch free at both
// its switches, or find none and block; an input connected, clicked, clears
// its call. A blocked call waits for the rearrangement that frees it
// (Paull's move, by Solve); the calls as they stand can be routed afresh by
// colouring the edges of the switch multigraph, all at once or a call at a
// time; and where m < 2n - 1 the board plays a short sequence of calls
// that ends in a blocked one.
class ClosBoard final : public HandBoard {
 public:
  explicit ClosBoard(const LabSettings& settings);

  const LabSettings& Settings() const override { return settings_; }
  const load::ClosShape& Shape() const { return settings_.Clos; }
  const load::ClosConnections& Connections() const { return calls_; }
  const Permutation& Drawn() const override { return drawn_; }
  std::optional<std::uint32_t> Chosen() const override { return chosen_; }
  // The call that found no middle switch free at both its ends, waiting.
  const std::optional<std::pair<std::uint32_t, std::uint32_t>>& Blocked() const { return blocked_; }

  std::vector<Target> Targets() const override;
  std::string Act(const Target& target) override;
  std::string Describe(const Target& target) const override;
  void Draw(const Permutation& permutation) override;
  std::string Solve() override;
  std::string StepAlgorithm() override;
  std::string Check() const override;
  void Clear() override;
  // Each input's middle switch, as a list ("-" for none).
  std::string SettingText() const override;
  bool ReadSetting(std::string_view text) override;
  // A blocking sequence under the board's rule (the lowest middle switch
  // free at both ends) from random calls; where the rule does not block in
  // kBlockingTries of them, the state Clos's bound speaks of, laid down on
  // middle switches chosen to block. Answers at once on every shape.
  static constexpr std::uint64_t kBlockingTries = 32'768;
  std::optional<std::string> ShowBlocking() override;

 private:
  void Follow();  // drawn_ from the calls
  // What a blocked call from `input` to `output` finds at its two ends.
  std::string BlockedText(std::uint32_t input, std::uint32_t output) const;
  std::string MiddleName(std::uint32_t middle) const;

  LabSettings settings_;
  load::ClosConnections calls_;
  Permutation drawn_;
  std::optional<std::uint32_t> chosen_;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> blocked_;
  // The edge colouring told a call at a time: its steps and how many were
  // told, for the calls they were made for.
  std::vector<load::ColouringStep> colouring_;
  std::size_t coloured_ = 0;
  Permutation colouredFor_;
};

}  // namespace banyan::lab
