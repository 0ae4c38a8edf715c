#pragma once

// Small conversions the page's adapters share: lists and lines as JSON or
// text.
#include <string>
#include <vector>

#include "core/pictures/json.h"

namespace banyan::web {

using draw::AppendJsonNumber;
using draw::AppendJsonString;
using draw::JsonArray;
using draw::JsonObject;

inline std::string StringArray(const std::vector<std::string>& values) {
  return JsonArray(values,
                   [](std::string& out, const std::string& v) { AppendJsonString(out, v); });
}

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace banyan::web
