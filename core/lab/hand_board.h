#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fabrics/element_wiring.h"
#include "core/lab/lab_session.h"
#include "core/lab/permutations.h"

namespace banyan::lab {

// Routing by hand, on a board of the lab's network drawn in place of its
// run: connections drawn one at a time, an input and then its output, and
// what the network makes of them (see ElementBoard and ClosBoard). Every
// surface acts on a board through this.
class HandBoard {
 public:
  // What the user can act on, in the keyboard's order: the inputs, the
  // elements stage by stage where there are any, the outputs.
  struct Target {
    enum class Kind { Input, Element, Output } What = Kind::Input;
    int Stage = 0;  // an element's, from 0
    std::uint32_t Index = 0;
    friend bool operator==(const Target&, const Target&) = default;
  };

  virtual ~HandBoard() = default;
  // Whether the settings' fabric has a board, and one for it.
  static bool Applies(const LabSettings& settings);
  static std::unique_ptr<HandBoard> Make(const LabSettings& settings);

  virtual const LabSettings& Settings() const = 0;
  // The connections drawn: each input's output, or kNoPacket.
  virtual const Permutation& Drawn() const = 0;
  // An input chosen, waiting for its output.
  virtual std::optional<std::uint32_t> Chosen() const = 0;
  virtual std::vector<Target> Targets() const = 0;
  // What acting on a target does, and what it says.
  virtual std::string Act(const Target& target) = 0;
  // What a target is, for a screen reader and a tooltip.
  virtual std::string Describe(const Target& target) const = 0;
  // The connections drawn all at once (from the list field).
  virtual void Draw(const Permutation& permutation) = 0;
  // The network's own routing of the connections drawn, or why there is
  // none; the same at a teacher's pace, a decision at a time; the verdict
  // on the board as it stands; a clean board.
  virtual std::string Solve() = 0;
  virtual std::string StepAlgorithm() = 0;
  virtual std::string Check() const = 0;
  virtual void Clear() = 0;
  // How the network is set, as a scenario writes it, and read back (false,
  // changing nothing, when it is not one of this network's).
  virtual std::string SettingText() const = 0;
  virtual bool ReadSetting(std::string_view text) = 0;
  // A network that can block: the shortest way into a blocked call it
  // knows, played onto the board; nothing where it never blocks.
  virtual std::optional<std::string> ShowBlocking() { return std::nullopt; }
};

// Routing by hand in a network of two-by-two elements (the banyan of 2x2
// elements in any wiring, and the Beneš network): a permutation drawn
// connection by connection, and every element set straight or crossed by
// hand; each drawn packet's path under the setting, the permutation the
// setting realises, and the check of the setting against the permutation
// drawn ("find the settings" as an exercise: any setting that realises it
// is right).
class ElementBoard final : public HandBoard {
 public:
  static bool Applies(const LabSettings& settings);
  explicit ElementBoard(const LabSettings& settings);

  const LabSettings& Settings() const override { return settings_; }
  const load::ElementWiring& Wiring() const { return wiring_; }
  const Permutation& Drawn() const override { return drawn_; }
  const load::NetworkSetting& Setting() const { return setting_; }
  // An input chosen, waiting for its output.
  std::optional<std::uint32_t> Chosen() const override { return chosen_; }
  // Where each input's packet leaves under the setting.
  std::vector<std::uint32_t> Realised() const { return load::Realised(wiring_, setting_); }

  std::vector<Target> Targets() const override;
  // What acting on a target does, and what it says: an input is chosen (or,
  // chosen again, let go; one connected is disconnected first); an output
  // takes the chosen input's connection (an output another input had is
  // taken from it); an element turns from straight to crossed or back.
  std::string Act(const Target& target) override;
  // What a target is, for a screen reader and a tooltip.
  std::string Describe(const Target& target) const override;

  // The permutation drawn, all at once (from the list field); the setting
  // stays.
  void Draw(const Permutation& permutation) override;
  // The setting the network's own routing gives the permutation drawn (the
  // looping algorithm; a banyan's packets' address digits), or why there
  // is none (a banyan blocks it).
  std::string Solve() override;
  // The network's routing at a teacher's pace: each call sets the elements
  // of the algorithm's next decision and says it (the looping algorithm's
  // packet sent to a half, and why; a banyan's packet by its address
  // digits), from every element straight; a new permutation drawn, or an
  // element turned by hand, starts it again.
  std::string StepAlgorithm() override;
  // Every element straight, nothing drawn.
  void Clear() override;
  // The verdict on the setting: right when every drawn packet reaches its
  // output; else the first element at fault, by name, with the packet it
  // sends astray.
  std::string Check() const override;
  // The element's name as the picture writes it.
  std::string ElementName(int stage, std::uint32_t element) const;
  // The setting as a scenario writes it: a digit an element, 1 crossed,
  // stage by stage; and read back (false, changing nothing, when it is not
  // one of this network's).
  std::string SettingText() const override;
  bool ReadSetting(std::string_view text) override;

 private:
  LabSettings settings_;
  load::ElementWiring wiring_;
  Permutation drawn_;
  load::NetworkSetting setting_;
  std::optional<std::uint32_t> chosen_;
  // The algorithm's steps, what each says and the elements it sets, for
  // the permutation they were made for; how many were told, and the
  // setting they left.
  struct Set {
    int Stage = 0;
    std::uint32_t Element = 0;
    bool Crossed = false;
  };
  struct AlgorithmStep {
    std::string Said;
    std::vector<Set> Sets;
  };
  std::vector<AlgorithmStep> MakeSteps() const;
  // Why a banyan has no setting for the permutation drawn, or nothing.
  std::optional<std::string> Blocked() const;
  std::vector<AlgorithmStep> steps_;
  std::size_t stepsTold_ = 0;
  Permutation stepsFor_;
  load::NetworkSetting settingTold_;
};

}  // namespace banyan::lab
