#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace banyan {

// Decimal text of doubles, the same in every locale and on every target:
// the standard library's exact conversions where it has them for floating
// point, and a fallback in the C locale where it does not (WebAssembly's
// library, whose programs never change the locale).

// The shortest text that reads back as the same double; "nan", "inf" and
// "-inf" for the values that have no digits.
std::string ShortestDecimal(double value);
// The double a whole text spells, as std::from_chars reads it (no leading
// space or '+', no hexadecimal); nothing when the text is not one.
std::optional<double> ReadDecimal(std::string_view text);
// The same, finite: NaN and the infinities are no number a user means.
std::optional<double> ReadFiniteDecimal(std::string_view text);
// A whole number of 64 bits that a whole text spells in decimal digits, with
// no sign; nothing when the text is not one.
std::optional<std::uint64_t> ReadWhole(std::string_view text);

// The fallback, on every target, so that it is tested against the exact
// conversions where both exist.
std::string ShortestDecimalByPrintf(double value);
std::optional<double> ReadDecimalByStrtod(std::string_view text);

}  // namespace banyan
