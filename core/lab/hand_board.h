#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/fabrics/element_wiring.h"
#include "core/lab/lab_session.h"
#include "core/lab/permutations.h"

namespace banyan::lab {

// Routing by hand, in a network of two-by-two elements (the banyan of 2x2
// elements in any wiring, and the Beneš network): a permutation drawn
// connection by connection, an input and then its output, and every element
// set straight or crossed by hand; each drawn packet's path under the
// setting, the permutation the setting realises, and the check of the
// setting against the permutation drawn ("find the settings" as an
// exercise: any setting that realises it is right).
class HandBoard {
 public:
  static bool Applies(const LabSettings& settings);
  explicit HandBoard(const LabSettings& settings);

  const LabSettings& Settings() const { return settings_; }
  const load::ElementWiring& Wiring() const { return wiring_; }
  const Permutation& Drawn() const { return drawn_; }
  const load::NetworkSetting& Setting() const { return setting_; }
  // An input chosen, waiting for its output.
  std::optional<std::uint32_t> Chosen() const { return chosen_; }
  // Where each input's packet leaves under the setting.
  std::vector<std::uint32_t> Realised() const { return load::Realised(wiring_, setting_); }

  // What the user can act on, in the keyboard's order: the inputs, the
  // elements stage by stage, the outputs.
  struct Target {
    enum class Kind { Input, Element, Output } What = Kind::Input;
    int Stage = 0;  // an element's, from 0
    std::uint32_t Index = 0;
    friend bool operator==(const Target&, const Target&) = default;
  };
  std::vector<Target> Targets() const;
  // What acting on a target does, and what it says: an input is chosen (or,
  // chosen again, let go; one connected is disconnected first); an output
  // takes the chosen input's connection (an output another input had is
  // taken from it); an element turns from straight to crossed or back.
  std::string Act(const Target& target);
  // What a target is, for a screen reader and a tooltip.
  std::string Describe(const Target& target) const;

  // The permutation drawn, all at once (from the list field); the setting
  // stays.
  void Draw(const Permutation& permutation);
  // The setting the network's own routing gives the permutation drawn (the
  // looping algorithm; a banyan's packets' address digits), or why there
  // is none (a banyan blocks it).
  std::string Solve();
  // The network's routing at a teacher's pace: each call sets the elements
  // of the algorithm's next decision and says it (the looping algorithm's
  // packet sent to a half, and why; a banyan's packet by its address
  // digits), from every element straight; a new permutation drawn, or an
  // element turned by hand, starts it again.
  std::string StepAlgorithm();
  // Every element straight, nothing drawn.
  void Clear();
  // The verdict on the setting: right when every drawn packet reaches its
  // output; else the first element at fault, by name, with the packet it
  // sends astray.
  std::string Check() const;
  // The element's name as the picture writes it.
  std::string ElementName(int stage, std::uint32_t element) const;
  // The setting as a scenario writes it: a digit an element, 1 crossed,
  // stage by stage; and read back (false, changing nothing, when it is not
  // one of this network's).
  std::string SettingText() const;
  bool ReadSetting(std::string_view text);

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
  std::vector<AlgorithmStep> steps_;
  std::size_t stepsTold_ = 0;
  Permutation stepsFor_;
  load::NetworkSetting settingTold_;
};

}  // namespace banyan::lab
