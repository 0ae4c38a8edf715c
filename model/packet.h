#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace banyan {

// A packet text: 3 address bits then 8 information bits, most significant
// first, each '0' or '1'. An invalid part is all '?'. The empty text marks an
// empty contact.
inline constexpr std::size_t kAddressLength = 3;
inline constexpr std::size_t kInfoLength = 8;
inline constexpr std::size_t kPacketLength = kAddressLength + kInfoLength;
inline constexpr std::string_view kInvalidAddress = "???";
inline constexpr std::string_view kInvalidInfo = "????????";

// Encodes the raw contents of a packet's output-number field and
// information field (UTF-8, anything a person may type) into a packet text.
// Never fails: an unusable part becomes its run of '?'.
std::string EncodePacket(std::string_view outputText, std::string_view infoText);

}  // namespace banyan
