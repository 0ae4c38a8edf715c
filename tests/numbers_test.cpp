// Decimal text of doubles: the fallback that targets without floating-point
// std::to_chars use (WebAssembly) writes and reads exactly what the exact
// conversions do, on values of every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "model/numbers.h"

namespace banyan {
namespace {

// The exact text is both the expected output of the printf writer and the input of the strtod
// reader, so a fault in the fallback writer cannot hide one in the reader.
TEST(NumbersTest, TheFallbackWritesWhatTheExactConversionWrites) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                60,
                                800,
                                0.5,
                                0.1 + 0.2,
                                1e-7,
                                1e22,
                                123456.,
                                1e16,
                                1e15,
                                0.0001,
                                0.00012,
                                2.5,
                                -3.75,
                                1e-300,
                                5e-324,
                                1e308,
                                0.5165,
                                100000,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  // A fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = random();
    double value = 0;
    // Copying the bits, where a cast would convert the number, reaches subnormals and extreme
    // exponents.
    std::memcpy(&value, &bits, sizeof value);
    // NaN equals nothing, itself included, and would fail the round trip below; it is checked
    // apart at the end.
    if (!std::isnan(value)) values.push_back(value);
    values.push_back(static_cast<double>(random() % 100000) / 1000.0);  // loads, figures
  }
  for (const double value : values) {
    const std::string exact = ShortestDecimal(value);
    EXPECT_EQ(ShortestDecimalByPrintf(value), exact);
    const auto back = ReadDecimalByStrtod(exact);
    ASSERT_TRUE(back.has_value()) << exact;
    // The same double, the sign of zero included.
    EXPECT_TRUE(*back == value && std::signbit(*back) == std::signbit(value)) << exact;
  }
  EXPECT_EQ(ShortestDecimalByPrintf(std::nan("")), "nan");
  EXPECT_TRUE(std::isnan(*ReadDecimalByStrtod("nan")));
}

TEST(NumbersTest, TheFallbackRefusesWhatTheExactReadingRefuses) {
  // strtod on its own skips leading blanks, takes a plus sign and hexadecimal, and stops quietly
  // at a bad tail, so the fallback has to refuse these itself.
  for (const char* text : {"", " 1", "+1", "1 ", "0x10", "1e", "abc", "1,5", "--1", "\t2"}) {
    EXPECT_EQ(ReadDecimal(text).has_value(), ReadDecimalByStrtod(text).has_value()) << text;
    // Agreement alone would also hold if both readers accepted the text.
    EXPECT_FALSE(ReadDecimalByStrtod(text).has_value()) << text;
  }
  for (const char* text : {"0.25", "-1", "1e-3", "7", ".5", "5."}) {
    EXPECT_EQ(ReadDecimal(text), ReadDecimalByStrtod(text)) << text;
  }
}

}  // namespace
}  // namespace banyan
