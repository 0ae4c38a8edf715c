// The spinner's step, which the window and the page share, held to the
// designed window's reading of its edit (Qt's trimming and whole-number
// conversion) on texts a careless user types.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>

#include "model/spinner.h"

namespace banyan {
namespace {

TEST(SpinnerTest, StepsFromTheTypedNumberOrItsLastPosition) {
  const struct {
    const char* text;
    int position;
    int delta;
    int expected;
  } cases[] = {
      {"3", 1, +1, 4},
      {" 3 ", 1, -1, 2},
      {"+6", 0, +1, 7},
      {"7", 1, +1, 7},
      {"0", 5, -1, 0},
      {"99", 1, -1, 6},
      {"-5", 4, +1, 1},
      {"-2147483648", 1, +1, 1},
      {"2147483647", 1, -1, 6},
      {"2147483648", 1, +1, 2},
      {"", 5, +1, 6},
      {"abc", 2, -1, 1},
      {"3x", 2, +1, 3},
      {"1 2", 4, +1, 5},
      {"$5", 4, +1, 5},
      {"++3", 2, +1, 3},
      {"+", 2, +1, 3},
      {"-", 2, -1, 1},
      {"\u00A04\u3000", 0, +1, 5},  // no-break and ideographic spaces
      {"\xEF\xBC\x93", 2, +1, 3},   // a full-width digit is no number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpinnerStep(c.text, c.position, c.delta, 0, 7), c.expected)
        << "'" << c.text << "' from " << c.position << " by " << c.delta;
  }
}

// The designed window read its edit with Qt's own trimming and conversion:
// the shared rule reads every one of these texts as Qt does.
TEST(SpinnerTest, ReadsTheEditAsQtDoes) {
  const char* const texts[] = {
      "5",   " 5",          "5 ",         "\t5\n",      "+5",          "-0",
      "007", "-2147483648", "2147483647", "2147483648", "-2147483649", "5.0",
      "0x5", "1e1",         "",           " ",          "+",           "-",
      "--5", "+-5",         "5-",         "\u00A05",    "5\u2028",     "\u200B5",

      "٥"};
  for (const char* text : texts) {
    bool isNumber = false;
    const int typed = QString::fromUtf8(text).trimmed().toInt(&isNumber);
    const int start = isNumber ? std::clamp(typed, 0, 7) : 3;
    EXPECT_EQ(SpinnerStep(text, 3, 0, 0, 7), start) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace banyan
