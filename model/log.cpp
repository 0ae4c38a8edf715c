/*
 * Each line is copied into its own string, so callers' buffers may go.
 */
#include "model/log.h"

namespace banyan {

void LineLog::Append(std::string_view line) {
  lines_.emplace_back(line);
}

void LineLog::Clear() {
  lines_.clear();
}

}  // namespace banyan
