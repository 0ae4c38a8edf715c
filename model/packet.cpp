#include "model/packet.h"

#include <array>
#include <cstdint>
#include <optional>

namespace banyan {
namespace {

// Blanks and control characters are every code up to 32. In UTF-8 such bytes
// never occur inside a multi-byte sequence, so trimming bytes is exact.
std::string_view Trim(std::string_view text) {
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view EncodeAddress(std::string_view outputText) {
  // A text comparison, not a number conversion: "07" or "+3" are not outputs.
  static constexpr std::array<std::string_view, 8> kCodes = {"000", "001", "010", "011",
                                                             "100", "101", "110", "111"};
  if (outputText.size() == 1 && outputText[0] >= '0' && outputText[0] <= '7') {
    return kCodes[static_cast<std::size_t>(outputText[0] - '0')];
  }
  return kInvalidAddress;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // |INT32_MIN|
  std::int64_t magnitude = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kLimit) return std::nullopt;
  }
  if (negative) return static_cast<std::int32_t>(-magnitude);
  if (magnitude == kLimit) return std::nullopt;
  return static_cast<std::int32_t>(magnitude);
}

// The digits form a 32-bit pattern read as two's complement ("$FFFFFFFF" is
// -1); a minus sign negates that value, wrapping as 32-bit arithmetic does.
std::optional<std::int32_t> ParseHex(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t pattern = 0;
  int significant = 0;
  for (char c : digits) {
    const int value = HexDigitValue(c);
    if (value < 0) return std::nullopt;
    if (significant > 0 || value != 0) {
      if (++significant > 8) return std::nullopt;
    }
    pattern = (pattern << 4) | static_cast<std::uint32_t>(value);
  }
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

// Signed 32-bit conversion: [sign] decimal digits, or [sign] hex prefix
// ("$", "x", "X", "0x", "0X") and hex digits. Anything else fails.
std::optional<std::int32_t> ParseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
    return ParseHex(text.substr(1), negative);
  }
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ParseHex(text.substr(2), negative);
  }
  return ParseDecimal(text, negative);
}

std::string EncodeInfo(std::string_view infoText) {
  const std::optional<std::int32_t> parsed = ParseInteger(infoText);
  if (!parsed) return std::string(kInvalidInfo);
  // Each weight that still fits is taken, so values above 255 saturate to all
  // ones and negative values give all zeros.
  std::int32_t value = *parsed;
  std::string bits;
  bits.reserve(kInfoLength);
  for (std::int32_t weight = 128; weight >= 1; weight /= 2) {
    if (value < weight) {
      bits += '0';
    } else {
      bits += '1';
      value -= weight;
    }
  }
  return bits;
}

}  // namespace

std::string EncodePacket(std::string_view outputText, std::string_view infoText) {
  std::string packet(EncodeAddress(Trim(outputText)));
  packet += EncodeInfo(Trim(infoText));
  return packet;
}

}  // namespace banyan
