#include "model/spinner.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace banyan {
namespace {

// The code point that starts at `at` in UTF-8 and its length; a broken
// sequence is one byte that is no space.
std::pair<char32_t, std::size_t> CodePoint(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 4;
  if (length == 1 || at + length > text.size()) return {lead, 1};
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  return {value, length};
}

// White space as a text field's trimming knows it: the ASCII controls and
// space, the next line, and Unicode's space, line and paragraph separators.
bool IsSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty()) {
    const auto [c, length] = CodePoint(text, 0);
    if (!IsSpace(c)) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    // The last code point: back over continuation bytes to its lead.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const auto [c, length] = CodePoint(text, start);
    if (start + length != text.size() || !IsSpace(c)) break;
    text.remove_suffix(length);
  }
  return text;
}

// One sign at most: "+5", "-5", never "+-5".
std::optional<std::int32_t> Whole(std::string_view text) {
  const bool plus = !text.empty() && text[0] == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || text[0] == '+' || (plus && text[0] == '-')) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int SpinnerStep(std::string_view text, int position, int delta, int minimum, int maximum) {
  const std::optional<std::int32_t> typed = Whole(Trimmed(text));
  const int start = typed ? std::clamp(static_cast<int>(*typed), minimum, maximum) : position;
  return std::clamp(start + delta, minimum, maximum);
}

}  // namespace banyan
