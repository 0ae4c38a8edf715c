/*
 * Turns a load point's result into one line of words parted by spaces, and such a line back into a
 * result. Writing and reading both go through EachField, whose fixed order is the whole format,
 * since no field carries a name. Reading gives no result at all, rather than a partial one, when a
 * word does not fit.
 */
#include "core/study/point_record.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "model/numbers.h"

namespace banyan::loadtool {
namespace {

class RecordWriter {
 public:
  void Put(double value) { Append(ShortestDecimal(value)); }
  void Put(std::uint64_t value) {
    // The largest value, 2^64 - 1, has 20 digits, so the conversion cannot run out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    Append(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
  }
  template <typename T>
  void Put(const std::vector<T>& values) {
    // The length goes first, since nothing else marks where a vector ends: {5, 0, 7} becomes "3 5
    // 0 7", and an empty one "0".
    Put(static_cast<std::uint64_t>(values.size()));
    for (const T& value : values) Put(value);
  }
  std::string Text() && { return std::move(text_); }

 private:
  void Append(std::string_view word) {
    if (!text_.empty()) text_ += ' ';
    text_ += word;
  }
  std::string text_;
};

class RecordReader {
 public:
  explicit RecordReader(std::string_view text) : text_(text) {}

  bool Get(std::uint64_t& value) {
    const std::string_view word = Word();
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be digits: "12x" stops early, "-1" does not start, and a number above
    // 2^64 - 1 gives an error code.
    return !word.empty() && result.ec == std::errc() && result.ptr == word.data() + word.size();
  }
  bool Get(double& value) {
    // NaN is written as "nan", which reads back.
    const std::optional<double> read = ReadDecimal(Word());
    if (read) value = *read;
    return read.has_value();
  }
  template <typename T>
  bool Get(std::vector<T>& values) {
    std::uint64_t size = 0;
    // No vector of a point is longer than the widest network's stages or
    // the longest delays counted; a longer one is not a record.
    if (!Get(size) || size > text_.size()) return false;
    // Each value takes at least one character, so a count above the text's length was refused
    // before it could size an allocation.
    values.assign(static_cast<std::size_t>(size), T{});
    for (T& value : values) {
      if (!Get(value)) return false;
    }
    return true;
  }
  // The next word, up to a space or the end.
  std::string_view Word() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    const std::size_t end = std::min(text_.find(' ', at_), text_.size());
    const std::string_view word = text_.substr(at_, end - at_);
    at_ = end;
    return word;
  }
  bool AtEnd() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    return at_ == text_.size();
  }

 private:
  // Only a view: the record's characters must outlive the reader.
  std::string_view text_;
  std::size_t at_ = 0;
};

// Every field, in one order for writing and reading.
template <typename Point, typename Visit>
void EachField(Point& p, std::uint64_t& state, std::uint64_t& settled, Visit&& visit) {
  // Point is const when writing and plain when reading, so one body serves both and c follows its
  // constness.
  auto& c = p.Total;
  visit(p.OfferedLoad);
  visit(p.Throughput);
  visit(p.ThroughputCi95);
  visit(p.Refused);
  visit(p.Dropped);
  visit(p.DelayMean);
  visit(p.DelayCi95);
  visit(p.DelayP99);
  visit(settled);
  visit(state);
  visit(p.Warmup);
  visit(p.StillInside);
  visit(p.OldestInside);
  visit(p.Occupancy);
  visit(p.Patel);
  visit(p.Crossbar);
  for (auto* field : {&c.Cycles, &c.Copies, &c.Offered, &c.Refused, &c.Accepted, &c.Dropped,
                      &c.ForbiddenConflicts, &c.ReadOut, &c.DelaySum}) {
    visit(*field);
  }
  visit(c.Delays);
  visit(c.Occupancy);
  for (auto* field : {&c.InFlightAtStart, &c.InFlightAtEnd, &c.Warmup, &c.OldestInside,
                      &c.InsideEarly, &c.InsideLate}) {
    visit(*field);
  }
}

}  // namespace

std::string WritePointRecord(const load::LoadPointResult& point) {
  RecordWriter writer;
  auto state = static_cast<std::uint64_t>(point.State);
  std::uint64_t settled = point.DelaySettled ? 1 : 0;
  EachField(point, state, settled, [&](const auto& field) { writer.Put(field); });
  return std::move(writer).Text();
}

std::optional<load::LoadPointResult> ReadPointRecord(std::string_view record) {
  RecordReader reader(record);
  load::LoadPointResult point;
  std::uint64_t state = 0;
  std::uint64_t settled = 0;
  bool ok = true;
  EachField(point, state, settled, [&](auto& field) { ok = ok && reader.Get(field); });
  // Words left over mean the line is no record of this form, and Steadiness has just the values 0
  // to 2, so the range is checked before the cast.
  if (!ok || !reader.AtEnd() || state > 2 || settled > 1) return std::nullopt;
  point.State = static_cast<load::Steadiness>(state);
  point.DelaySettled = settled == 1;
  return point;
}

}  // namespace banyan::loadtool
