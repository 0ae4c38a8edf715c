/*
 * Appends JSON strings and numbers to the caller's text, keeping what it already holds; keys and
 * separators are left to the caller.
 */
#include "draw/json.h"

#include <cmath>
#include <cstdio>

#include "model/numbers.h"

namespace banyan::draw {

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up cannot compare as negative and be escaped as
    // control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
      out += buffer;
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  out += ShortestDecimal(value);
}

}  // namespace banyan::draw
