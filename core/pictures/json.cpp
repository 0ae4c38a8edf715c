/*
 * Appends JSON text piece by piece to a string, with no tree in between. Opening an object notes
 * where its brace stands, and each field writer goes through Key, which compares that position
 * with the text's length to place commas. Closing comes last, after the final field.
 */
#include "core/pictures/json.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "model/numbers.h"

namespace banyan::draw {

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the
    // control-character test below.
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

void JsonObject::Open() {
  start_ = out_->size();
  *out_ += '{';
}

void JsonObject::Key(std::string_view key) {
  // Only the brace after start_ means no field yet, so no comma.
  if (out_->size() > start_ + 1) *out_ += ',';
  AppendJsonString(*out_, key);
  *out_ += ':';
}

JsonObject& JsonObject::Text(std::string_view key, std::string_view value) {
  Key(key);
  AppendJsonString(*out_, value);
  return *this;
}

JsonObject& JsonObject::Number(std::string_view key, double value) {
  Key(key);
  AppendJsonNumber(*out_, value);
  return *this;
}

JsonObject& JsonObject::Coordinate(std::string_view key, double value) {
  Key(key);
  const double scaled = std::round(value * 10000.0);
  // Keeps the cast to a 64-bit integer in range; NaN and infinities end up as null.
  if (!std::isfinite(scaled) || std::abs(scaled) > 9e15) {
    AppendJsonNumber(*out_, value);
    return *this;
  }
  auto n = static_cast<std::int64_t>(scaled);
  // The sign goes out separately, since -0.5 gives -5000, whose whole part is a plain 0.
  if (n < 0) {
    *out_ += '-';
    n = -n;
  }
  *out_ += std::to_string(n / 10000);
  std::int64_t fraction = n % 10000;
  if (fraction == 0) return *this;
  // For 12.05, n is 120500 and the fraction 500; padded to "0500" and trimmed to "05", it gives
  // "12.05". The zero fraction has returned already, so the trimming stops at a nonzero digit.
  char digits[5] = {'0', '0', '0', '0', '\0'};
  for (int i = 3; i >= 0; --i, fraction /= 10) digits[i] = static_cast<char>('0' + fraction % 10);
  int end = 4;
  while (digits[end - 1] == '0') --end;
  *out_ += '.';
  out_->append(digits, static_cast<std::size_t>(end));
  return *this;
}

JsonObject& JsonObject::Flag(std::string_view key, bool value) {
  Key(key);
  *out_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::Raw(std::string_view key, std::string_view json) {
  Key(key);
  *out_ += json;
  return *this;
}

std::string JsonObject::Close() {
  *out_ += '}';
  // Empty when the object was written into another's text.
  return std::move(own_);
}

}  // namespace banyan::draw
