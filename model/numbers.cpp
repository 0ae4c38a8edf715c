#include "model/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <version>

namespace banyan {

// The shortest digits that read back, then written fixed or scientific,
// whichever is shorter (fixed on a tie), as std::to_chars writes them; a
// whole number written fixed has all its exact digits.
std::string ShortestDecimalByPrintf(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  // Whole numbers below 10^5 are written whole, fixed being the shorter.
  if (std::abs(value) < 1e5 && value == std::trunc(value)) {
    char whole[16];
    std::snprintf(whole, sizeof whole, "%d", static_cast<int>(value));
    return whole;
  }
  // The fewest digits that read back: once some number of digits does, every
  // larger number does too, so they are searched by halves.
  char buffer[48];
  const auto reads_back = [&](int digits) {
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
    return std::strtod(buffer, nullptr) == value;
  };
  int low = 1;
  int high = 17;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (reads_back(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  reads_back(low);
  const std::string text = buffer;  // [-]d[.ddd]e(+|-)xx
  const std::size_t e = text.find('e');
  const bool negative = text.front() == '-';
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  const int exponent = std::atoi(text.c_str() + e + 1);
  const std::string sign = negative ? "-" : "";
  std::string scientific = sign + digits.substr(0, 1);
  if (digits.size() > 1) scientific += "." + digits.substr(1);
  char power[16];
  std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += power;
  std::string fixed = sign;
  if (exponent >= 0) {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      // A whole number is written with all its digits, exact.
      char exact[400];
      std::snprintf(exact, sizeof exact, "%.0f", std::abs(value));
      fixed += exact;
    } else {
      fixed += digits.substr(0, whole) + "." + digits.substr(whole);
    }
  } else {
    fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return fixed.size() <= scientific.size() ? fixed : scientific;
}

std::optional<double> ReadDecimalByStrtod(std::string_view text) {
  if (text.empty() || text.front() == '+' || text.front() == ' ' || text.front() == '\t' ||
      text.find_first_of("xX\n\r\f\v") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string whole(text);
  char* end = nullptr;
  const double value = std::strtod(whole.c_str(), &end);
  if (end != whole.c_str() + whole.size()) return std::nullopt;
  return value;
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

std::string ShortestDecimal(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, result.ptr};
}

std::optional<double> ReadDecimal(std::string_view text) {
  double value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || status != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

#else

std::string ShortestDecimal(double value) {
  return ShortestDecimalByPrintf(value);
}

std::optional<double> ReadDecimal(std::string_view text) {
  return ReadDecimalByStrtod(text);
}

#endif

std::optional<double> ReadFiniteDecimal(std::string_view text) {
  const std::optional<double> value = ReadDecimal(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> ReadWhole(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || status != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace banyan
