// Feeds arbitrary field texts to EncodePacket and compares the result with a
// reference written another way: from_chars for the numbers, explicit prefix
// handling, and saturation instead of the weight loop.
#include <algorithm>
#include <bitset>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "model/packet.h"

namespace banyan::fuzzing {

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

namespace {

// Drops bytes up to the space, control characters included, from both ends. The cast keeps bytes
// from 0x80 up, which a signed char would make negative. With nothing to keep, first is the end
// and last the beginning, so the test also avoids dereferencing the end.
std::string_view ReferenceTrim(std::string_view text) {
  const auto keep = [](char c) { return static_cast<unsigned char>(c) > ' '; };
  const auto first = std::find_if(text.begin(), text.end(), keep);
  const auto last = std::find_if(text.rbegin(), text.rend(), keep).base();
  return first < last ? std::string_view(&*first, static_cast<std::size_t>(last - first))
                      : std::string_view();
}

std::optional<std::int64_t> ReferenceValue(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // At most one prefix is taken off, so "$x1" leaves "x1", and its x then fails the digit test.
  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (text.substr(0, prefix.size()) == prefix) {
      base = 16;
      text.remove_prefix(prefix.size());
      break;
    }
  }
  const auto digit = [base](char c) {
    return (c >= '0' && c <= '9') ||
           (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
  };
  // from_chars stops quietly at the first foreign character, so "12z" would read as 12 without
  // this test.
  if (text.empty() || !std::all_of(text.begin(), text.end(), digit)) return std::nullopt;
  const std::size_t significant = text.find_first_not_of('0');
  if (significant == std::string_view::npos) return 0;
  text.remove_prefix(significant);
  // Leading zeros are gone, so the length bounds the value: eight hexadecimal digits fill 32 bits,
  // and ten decimal ones fit 64, which is why the from_chars result needs no check.
  if (text.size() > (base == 16 ? 8u : 10u)) return std::nullopt;
  std::uint64_t magnitude = 0;
  std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (base == 16) {
    // A 32-bit pattern read as two's complement, then negated with wrap-around.
    auto value = static_cast<std::int64_t>(magnitude);
    // FFFFFFFF is 4294967295, and less 4294967296 that gives -1.
    if (value >= (std::int64_t{1} << 31)) value -= std::int64_t{1} << 32;
    if (negative) value = -value;
    // Takes effect only for 80000000 with a minus: -2147483648 negates to 2147483648 and wraps
    // back.
    if (value >= (std::int64_t{1} << 31)) value -= std::int64_t{1} << 32;
    return value;
  }
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  // Tested with the sign applied, since -2147483648 fits and 2147483648 does not.
  if (value < -(std::int64_t{1} << 31) || value >= (std::int64_t{1} << 31)) return std::nullopt;
  return value;
}

std::string ReferenceEncode(std::string_view output, std::string_view info) {
  output = ReferenceTrim(output);
  std::string packet = "???";
  if (output.size() == 1 && output[0] >= '0' && output[0] <= '7') {
    packet = std::bitset<3>(static_cast<unsigned>(output[0] - '0')).to_string();
  }
  const std::optional<std::int64_t> value = ReferenceValue(ReferenceTrim(info));
  if (!value) return packet + "????????";
  // A pattern such as $FFFFFFFF has become -1 by now and encodes as eight zeros, not eight ones.
  return packet + std::bitset<8>(static_cast<unsigned>(std::clamp<std::int64_t>(*value, 0, 255)))
                      .to_string();
}

bool AllOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

}  // namespace
}  // namespace banyan::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace banyan;
  fuzzing::FieldReader reader(data, size);
  const std::string output = reader.Field();
  const std::string info = reader.Rest();
  const std::string packet = EncodePacket(output, info);

  // Comes first because the slices below count on a full-length packet; substr throws when its
  // start lies past the end.
  if (packet.size() != kPacketLength) fuzzing::Fail("length", packet);
  const std::string_view address = std::string_view(packet).substr(0, kAddressLength);
  const std::string_view bits = std::string_view(packet).substr(kAddressLength);
  if (address != kInvalidAddress && !fuzzing::AllOf(address, "01"))
    fuzzing::Fail("address", packet);
  if (bits != kInvalidInfo && !fuzzing::AllOf(bits, "01")) fuzzing::Fail("information", packet);
  const std::string expected = fuzzing::ReferenceEncode(output, info);
  if (packet != expected) fuzzing::Fail("differs from the reference", packet + " vs " + expected);
  return 0;
}
