#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace banyan::fuzzing {

// Reads the fuzzer's bytes as a sequence of fields: a length byte, then that
// many bytes; the last field takes whatever remains.
class FieldReader {
 public:
  FieldReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() {
    if (position_ >= size_) return 0;
    return data_[position_++];
  }

  std::string Field() {
    const std::size_t length = Byte();
    const std::size_t available = size_ - position_;
    const std::size_t taken = length < available ? length : available;
    std::string field(reinterpret_cast<const char*>(data_ + position_), taken);
    position_ += taken;
    return field;
  }

  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_ + position_), size_ - position_);
    position_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Stops the run with a message; libFuzzer records the input that got here.
[[noreturn]] void Fail(const char* what, const std::string& detail);

}  // namespace banyan::fuzzing
