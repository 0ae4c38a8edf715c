#pragma once

#include <string>
#include <string_view>

#include "core/pictures/picture.h"
#include "model/scheme.h"

namespace banyan::draw {

// The scheme's own captions.
inline constexpr std::string_view kElementLabelTemplate = "КЭ44";  // widest label, for centring
inline constexpr std::string_view kInputsCaption = "входы";
inline constexpr std::string_view kOutputsCaption = "выходы";

// The two widths the scheme's layout takes from the host's font, in whole
// pixels: every element label is centred as if it were as wide as the widest,
// and the port numbers stand a few digits away from their wires.
struct SchemeTextMetrics {
  int LabelWidth = 0;      // of kElementLabelTemplate in the normal font
  int BoldDigitWidth = 0;  // of "0" in the bold font
};

// The designed scheme as a picture: the area cleared white, each element's
// box and label, its setting as dotted connections, stubs and wires in the
// colour of the packet they carry (packet A green, B blue, any other black)
// with the output digits, and the captions with the port numbers. Drawing is
// the moment the elements are evaluated, so the scheme's State and Blocked
// are brought up to date first.
Picture SchemePicture(Scheme& scheme, std::int32_t panelHeight, const std::string& packetA,
                      const std::string& packetB, const SchemeTextMetrics& metrics);

inline constexpr Color kPacketAColor{0, 128, 0};
inline constexpr Color kPacketBColor{0, 0, 255};

}  // namespace banyan::draw
