#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace banyan {

// The simulation log: whole lines appended in order, or all cleared.
class Log {
 public:
  virtual ~Log() = default;
  virtual void Append(std::string_view line) = 0;
  virtual void Clear() = 0;
};

// A log kept in memory, for runs without a window.
class LineLog final : public Log {
 public:
  void Append(std::string_view line) override;
  void Clear() override;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace banyan
