/*
 * Checks the text EncodePacket builds: three address characters, then eight information bits, with
 * question marks in place of a part that cannot be encoded. Two tables drive the parameterised
 * tests, and each test holds the other argument at a valid value and compares only its own slice,
 * so a failure points at one part. The closing tests compare whole packets. GoogleTest finds the
 * PrintTo overloads by argument-dependent lookup, so they must stay in the namespace of the case
 * types.
 */
#include "model/packet.h"

#include <gtest/gtest.h>

#include <string>

namespace banyan {
namespace {

struct AddressCase {
  std::string output;
  std::string address;
};

// A case's text in a test name: printable ASCII as it is, every other byte
// as <HH>, so that names stay on one line and are easy to select with
// ctest -R.
std::string Plain(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The quotes keep an empty text and blanks at the ends visible.
  std::string plain = "'";
  for (const char c : text) {
    // Where char is signed, a byte such as 0xD9 is negative, and shifting it would index outside
    // kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      plain += c;
    } else {
      plain += {'<', kHex[byte >> 4], kHex[byte & 0x0F], '>'};
    }
  }
  return plain + "'";
}

// Test names show the case, not its bytes.
void PrintTo(const AddressCase& c, std::ostream* out) {
  *out << Plain(c.output) << " -> " << c.address;
}

class AddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, EncodesOutputNumberAsText) {
  const std::string packet = EncodePacket(GetParam().output, "0");
  ASSERT_EQ(packet.size(), kPacketLength);
  EXPECT_EQ(packet.substr(0, 3), GetParam().address) << "output '" << GetParam().output << "'";
}

// Blanks and control characters around the number are dropped, then exactly one digit from 0 to 7
// must remain: "07" and "+3" are refused here, though the information part takes "007" and "+5".
// The NUL case passes its length because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    AllOutputsAndNonOutputs, AddressTest,
    testing::Values(AddressCase{"0", "000"}, AddressCase{"1", "001"}, AddressCase{"2", "010"},
                    AddressCase{"3", "011"}, AddressCase{"4", "100"}, AddressCase{"5", "101"},
                    AddressCase{"6", "110"}, AddressCase{"7", "111"}, AddressCase{" 3 ", "011"},
                    AddressCase{"\t6\r\n", "110"}, AddressCase{"8", "???"}, AddressCase{"", "???"},
                    AddressCase{"-1", "???"}, AddressCase{"07", "???"}, AddressCase{"+3", "???"},
                    AddressCase{"3.0", "???"},
                    AddressCase{"\xD9\xA3", "???"} /* Arabic-Indic three */,
                    AddressCase{std::string("3\0", 2),
                                "011"} /* a trailing NUL is a control character */));

struct InfoCase {
  std::string info;
  std::string bits;
};

// One case is 100001 characters long, so the text is cut first and escaped after, which never
// splits a <HH>.
void PrintTo(const InfoCase& c, std::ostream* out) {
  *out << Plain(c.info.size() > 40 ? c.info.substr(0, 40) + "..." : c.info) << " -> " << c.bits;
}

class InfoTest : public testing::TestWithParam<InfoCase> {};

TEST_P(InfoTest, EncodesInformationByte) {
  const std::string packet = EncodePacket("1", GetParam().info);
  ASSERT_EQ(packet.size(), kPacketLength);
  EXPECT_EQ(packet.substr(3), GetParam().bits) << "information '" << GetParam().info << "'";
}

// Values are clamped to 0..255, so 300 gives 255 and -1 gives 0, across the whole signed 32-bit
// range. Leading zeros do not count towards overflow. The literal with \x1f is split because the
// escape would otherwise swallow the digits 128.
INSTANTIATE_TEST_SUITE_P(
    Decimal, InfoTest,
    testing::Values(InfoCase{"0", "00000000"}, InfoCase{"11", "00001011"},
                    InfoCase{"255", "11111111"}, InfoCase{"254", "11111110"},
                    InfoCase{"300", "11111111"}, InfoCase{"100000", "11111111"},
                    InfoCase{"2147483647", "11111111"}, InfoCase{"-1", "00000000"},
                    InfoCase{"-2147483648", "00000000"}, InfoCase{"+5", "00000101"},
                    InfoCase{"007", "00000111"}, InfoCase{" 7 ", "00000111"},
                    InfoCase{"\x01\x1f"
                             "128\x7f",
                             "????????"} /* DEL is no blank */,
                    InfoCase{std::string(100000, '0') + "9", "00001001"}));

// Hexadecimal digits are a 32-bit two's complement pattern, and a sign before the prefix is
// applied afterwards, then the result is clamped: $FFFFFFFF is -1 and gives 0, while $7FFFFFFF
// gives 255.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, InfoTest,
    testing::Values(InfoCase{"$FF", "11111111"}, InfoCase{"$ff", "11111111"},
                    InfoCase{"x10", "00010000"}, InfoCase{"X7f", "01111111"},
                    InfoCase{"0x0A", "00001010"}, InfoCase{"0X80", "10000000"},
                    InfoCase{"+$41", "01000001"}, InfoCase{"$FFFFFFFF", "00000000"},
                    InfoCase{"$7FFFFFFF", "11111111"}, InfoCase{"-$1", "00000000"},
                    InfoCase{"-$FFFFFFFF", "00000001"} /* -(-1) */,
                    InfoCase{"-$80000000", "00000000"} /* wraps to the most negative */,
                    InfoCase{"$0000000001", "00000001"}, InfoCase{"$00000000FF", "11111111"}));

// Many of these sit just past an accepted form: one beyond each 32-bit limit, a ninth significant
// hexadecimal digit, a sign or prefix with no digits, or a sign after the prefix.
INSTANTIATE_TEST_SUITE_P(
    Failures, InfoTest,
    testing::Values(
        InfoCase{"", "????????"}, InfoCase{"   ", "????????"}, InfoCase{"abc", "????????"},
        InfoCase{"2147483648", "????????"}, InfoCase{"-2147483649", "????????"},
        InfoCase{"99999999999999999999", "????????"}, InfoCase{"12abc", "????????"},
        InfoCase{"1 2", "????????"}, InfoCase{"5.0", "????????"}, InfoCase{"--5", "????????"},
        InfoCase{"-", "????????"}, InfoCase{"+", "????????"}, InfoCase{"x", "????????"},
        InfoCase{"$", "????????"}, InfoCase{"0x", "????????"}, InfoCase{"$100000000", "????????"},
        InfoCase{"$G1", "????????"}, InfoCase{"00x10", "????????"}, InfoCase{"- 5", "????????"},
        InfoCase{"$-1", "????????"}, InfoCase{"\xEF\xBC\x95", "????????"} /* fullwidth five */,
        InfoCase{"5\xF0\x9F\x98\x80", "????????"} /* a digit and an emoji */));

TEST(EncodePacketTest, InitialPacketsOfTheWindow) {
  EXPECT_EQ(EncodePacket("1", "11"), "00100001011");
  EXPECT_EQ(EncodePacket("5", "8"), "10100001000");
}

// A part that fails leaves the other intact and keeps its own width, so the information always
// starts at the fourth character.
TEST(EncodePacketTest, BothPartsInvalidKeepElevenCharacters) {
  EXPECT_EQ(EncodePacket("3", "x"), "011????????");
  EXPECT_EQ(EncodePacket("9", "abc"), "???????????");
  EXPECT_EQ(EncodePacket("", ""), "???????????");
}

}  // namespace
}  // namespace banyan
