#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace banyan::draw {

// The one JSON writer of the pictures, the page's data and its results.

// A JSON string, quoted and escaped; the text is UTF-8 and stays so.
void AppendJsonString(std::string& out, std::string_view text);
// A JSON number, shortest-exact; NaN and infinities, which JSON lacks, as null.
void AppendJsonNumber(std::string& out, double value);

// A JSON object written field by field, into a text of its own or at the
// end of another's (a picture's thousands of operations go straight into
// one text).
class JsonObject {
 public:
  JsonObject() : out_(&own_) { Open(); }
  explicit JsonObject(std::string& out) : out_(&out) { Open(); }
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;

  JsonObject& Text(std::string_view key, std::string_view value);
  JsonObject& Number(std::string_view key, double value);
  // A coordinate, rounded to a ten-thousandth of a pixel and written by
  // integer arithmetic: the same text on every target, and cheap.
  JsonObject& Coordinate(std::string_view key, double value);
  JsonObject& Flag(std::string_view key, bool value);
  // A value that is JSON already.
  JsonObject& Raw(std::string_view key, std::string_view json);
  // The closing brace; the object's text, when it has one of its own.
  std::string Close();

 private:
  void Open();
  void Key(std::string_view key);

  std::string own_;
  std::string* out_;
  std::size_t start_ = 0;
};

// A JSON array of `values`, each written by `write(out, value)`.
template <typename T, typename Write>
std::string JsonArray(const std::vector<T>& values, Write&& write) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    write(out, values[i]);
  }
  return out + "]";
}

}  // namespace banyan::draw
