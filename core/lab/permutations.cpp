/*
 * Makes, reads, prints and checks permutations held as vectors whose index is the input and whose
 * value is the destination. The generators fill a vector of the required size, and the random one
 * draws from a counter-based generator, so no state survives between calls. Typed text is turned
 * into the same vector or into a message for the user, and the printer writes a form the parser
 * accepts. The conflict check hands the vector to the wiring code and translates the port it
 * reports into an element row and output. All functions work on their arguments alone.
 */
#include "core/lab/permutations.h"

#include "core/fabrics/options.h"
#include "core/fabrics/random123.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace banyan::lab {
namespace {

// Three stages give 1 << 3 = 8 ports. The count must lie between 0 and 31, as a wider or negative
// shift of a 32-bit value is undefined.
std::uint32_t Ports(int stages) {
  return std::uint32_t{1} << stages;
}

// Runs of these characters count as one gap, because the parser skips them one at a time; "3, 7"
// is therefore two numbers.
bool IsSeparator(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == ';' || c == '\n';
}

}  // namespace

Permutation Identity(int stages) {
  Permutation p(Ports(stages));
  std::iota(p.begin(), p.end(), 0U);
  return p;
}

Permutation BitReversal(int stages) {
  Permutation p(Ports(stages));
  for (std::uint32_t i = 0; i < p.size(); ++i) {
    std::uint32_t reversed = 0;
    // Bit number `bit` moves to the mirrored place. With three stages, input 3 (011) becomes 110,
    // which is 6, and input 6 goes back to 3: the permutation is its own inverse.
    for (int bit = 0; bit < stages; ++bit) reversed |= ((i >> bit) & 1U) << (stages - 1 - bit);
    p[i] = reversed;
  }
  return p;
}

Permutation PerfectShuffle(int stages) {
  Permutation p(Ports(stages));
  const std::uint32_t mask = Ports(stages) - 1;
  for (std::uint32_t i = 0; i < p.size(); ++i) {
    // The left shift pushes the top bit out and the right shift brings it back as the lowest one;
    // the mask drops the copy left above the address. With three stages, input 5 (101) gives 1010
    // | 1 = 1011, masked to 011, which is 3. At least one stage is needed, or the right shift
    // would be by a negative amount.
    p[i] = ((i << 1) | (i >> (stages - 1))) & mask;
  }
  return p;
}

// Gives the same result as RandomPermutationOf for 2^stages ports and the same seed.
Permutation RandomPermutation(int stages, std::uint64_t seed) {
  return RandomPermutationOf(Ports(stages), seed);
}

// A Fisher–Yates shuffle of the identity. It needs at least one port, since size() - 1 would wrap
// round at zero; with one port the loop does not run.
Permutation RandomPermutationOf(std::uint32_t ports, std::uint64_t seed) {
  using Philox = r123::Philox4x32;
  const Philox philox;
  // Both halves of the seed go into the key, so seeds that differ in their upper 32 bits alone
  // still select different random streams.
  const Philox::key_type key = {
      {static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)}};
  Permutation p(ports);
  std::iota(p.begin(), p.end(), 0U);
  for (std::uint32_t i = static_cast<std::uint32_t>(p.size()) - 1; i > 0; --i) {
    // The draw depends on the key and the position i alone, which makes the result repeatable.
    // Changing the fixed counter words or taking another output word would change the permutation
    // that a saved seed produces.
    const std::uint32_t random = philox(Philox::ctr_type{{i, 0x1ab, 0, 0}}, key)[0];
    // Scales a 32-bit draw to 0..i without a division: for i = 7, a draw of 0x80000000 gives 2^31
    // * 8 / 2^32 = 4, and the largest draw gives 7. The product must be 64 bits wide, or its upper
    // half would be lost. j may equal i, which leaves the element in place; excluding that case
    // would make the shuffle uneven.
    const auto j = static_cast<std::uint32_t>((std::uint64_t{random} * (i + 1)) >> 32);
    std::swap(p[i], p[j]);
  }
  return p;
}

std::uint32_t PacketsOf(const Permutation& permutation) {
  return static_cast<std::uint32_t>(std::count_if(permutation.begin(), permutation.end(),
                                                  [](std::uint32_t d) { return d != kNoPacket; }));
}

// Reads from left to right and returns at the first bad word, so the count is judged only once
// every word is good: "0 0" for 8 ports is reported as a repeated output, not as a list that is
// too short.
ParsedPermutation ParsePermutation(std::string_view text, std::uint32_t ports) {
  // The highest valid output, used for the messages; `ports` must be at least 1.
  const std::string last = std::to_string(ports - 1);
  Permutation numbers;
  std::size_t at = 0;
  while (at < text.size()) {
    if (IsSeparator(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string_view word = text.substr(at, end - at);
    // The whole word is compared, so "-1" is not taken for an empty input. It goes on to
    // from_chars, which accepts no minus sign for an unsigned type, and is reported as not being
    // an output number.
    if (word == "-" || word == "\u2014" || word == "\u2013") {  // hyphen, em or en dash
      // Added without the duplicate check, as any number of inputs may be empty.
      numbers.push_back(kNoPacket);
      at = end;
      continue;
    }
    std::uint32_t value = 0;
    // from_chars stops at the first character that is not a digit and still reports success, so
    // "3x" yields 3; comparing `stop` with the end of the word is what tells the two apart.
    const auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Catches numbers too large for 32 bits as well as whole numbers past the last output, such as
    // "8" for 8 ports. "8x" is left to the next check, since its trouble is not the range.
    if (error == std::errc::result_out_of_range ||
        (error == std::errc{} && stop == word.data() + word.size() && value >= ports)) {
      return {std::nullopt,
              "Число " + std::string(word) + " вне диапазона выходов 0–" + last + "."};
    }
    if (error != std::errc{} || stop != word.data() + word.size()) {
      return {std::nullopt, "«" + load::Shown(word) +
                                "» — не номер выхода: нужны целые числа от 0 до " + last +
                                " или «-» для пустого входа."};
    }
    // The value is below `ports` here, so it cannot equal kNoPacket and match an empty input by
    // mistake.
    if (std::find(numbers.begin(), numbers.end(), value) != numbers.end()) {
      return {std::nullopt,
              "Выход " + std::string(word) +
                  " назван дважды: в перестановке каждый выход встречается один раз."};
    }
    numbers.push_back(value);
    at = end;
  }
  // Empty inputs count as entries: for 4 ports "3 - 0 1" is complete, while "3 0 1" is one short.
  // With range and repeats already checked, the right length is all that remains to be proved.
  if (numbers.size() != ports) {
    return {std::nullopt, "Нужно " + std::to_string(ports) +
                              " номеров выходов, по одному на вход, а введено " +
                              std::to_string(numbers.size()) + "."};
  }
  return {std::move(numbers), {}};
}

std::string PermutationText(const Permutation& permutation) {
  std::string list;
  for (const std::uint32_t destination : permutation) {
    // Every item adds at least one character, so an empty string means that the first item is
    // still to come. {3, kNoPacket, 0} prints as "3 - 0".
    if (!list.empty()) list += ' ';
    list += destination == kNoPacket ? "-" : std::to_string(destination);
  }
  return list;
}

// The banyan case is the general search with 2x2 elements.
std::optional<Conflict> FirstConflict(int stages, const Permutation& permutation) {
  return FirstConflict(load::Wiring::Banyan, 2, stages, permutation);
}

std::optional<Conflict> FirstConflict(load::Wiring wiring, int radix, int stages,
                                      const Permutation& permutation) {
  // The vector goes to load::FirstMeeting as it is, so both sides must mark an empty input with
  // the same value; otherwise empty inputs would be taken for packets with a destination.
  static_assert(kNoPacket == load::kNoDestination);
  const load::DigitWiring wires(wiring, radix, stages);
  // No value is returned for a permutation of the wrong size as well as for one without conflicts,
  // so a caller that has to tell them apart must compare the sizes itself.
  if (permutation.size() != wires.Ports()) return std::nullopt;
  const auto meeting = load::FirstMeeting(wires, permutation);
  if (!meeting) return std::nullopt;
  const auto k = static_cast<std::uint32_t>(radix);
  // Ports of a stage are numbered straight through its elements, k to each, so division gives the
  // row and the remainder the output. With radix 2, port 5 is output 1 of row 2; with radix 4,
  // port 13 is output 1 of row 3.
  return Conflict{meeting->Stage, meeting->Port / k, meeting->Inputs,
                  static_cast<int>(meeting->Port % k)};
}

// The answer is meaningful for a permutation of exactly 2^stages entries, because it rests on
// FirstConflict finding nothing.
bool PassesWithoutConflict(int stages, const Permutation& permutation) {
  return !FirstConflict(stages, permutation).has_value();
}

}  // namespace banyan::lab
