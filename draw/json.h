#pragma once

#include <string>
#include <string_view>

namespace banyan::draw {

// A JSON string, quoted and escaped; the text is UTF-8 and stays so.
void AppendJsonString(std::string& out, std::string_view text);
// A JSON number, shortest-exact; NaN and infinities, which JSON lacks, as null.
void AppendJsonNumber(std::string& out, double value);

}  // namespace banyan::draw
