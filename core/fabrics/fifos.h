#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/fabrics/load_network.h"

namespace banyan::load {

// A FIFO of up to `capacity` (at most 255) packets at each of `slots`
// places, all in one block: an element input's buffer, a crossbar input's
// queue.
class Fifos {
 public:
  Fifos(std::uint32_t slots, std::uint32_t capacity)
      : capacity_(capacity),
        cells_(static_cast<std::size_t>(slots) * capacity, 0),
        head_(slots, 0),
        count_(slots, 0) {}

  std::uint32_t Capacity() const { return capacity_; }
  std::uint32_t Count(std::uint32_t slot) const { return count_[slot]; }
  bool Full(std::uint32_t slot) const { return count_[slot] >= capacity_; }
  Cell Front(std::uint32_t slot) const {
    return cells_[static_cast<std::size_t>(slot) * capacity_ + head_[slot]];
  }
  // The i-th packet from the front, i < Count(slot).
  Cell At(std::uint32_t slot, std::uint32_t i) const {
    return cells_[static_cast<std::size_t>(slot) * capacity_ + (head_[slot] + i) % capacity_];
  }
  void Pop(std::uint32_t slot) {
    head_[slot] = static_cast<std::uint8_t>((head_[slot] + 1U) % capacity_);
    --count_[slot];
  }
  // The oldest stamp's age at `now` among the packets held, or 0.
  std::uint32_t OldestAge(std::uint32_t now) const {
    std::uint32_t oldest = 0;
    for (std::size_t slot = 0; slot < count_.size(); ++slot) {
      for (std::uint32_t i = 0; i < count_[slot]; ++i) {
        const Cell cell = cells_[slot * capacity_ + (head_[slot] + i) % capacity_];
        oldest = std::max(oldest, now - Stamp(cell));
      }
    }
    return oldest;
  }
  void Push(std::uint32_t slot, Cell cell) {
    const std::uint32_t tail = (head_[slot] + count_[slot]) % capacity_;
    cells_[static_cast<std::size_t>(slot) * capacity_ + tail] = cell;
    ++count_[slot];
  }

 private:
  std::uint32_t capacity_;
  std::vector<Cell> cells_;
  std::vector<std::uint8_t> head_;
  std::vector<std::uint8_t> count_;
};

// A FIFO that grows as it fills, up to a limit: an output queue, which under
// full load can grow long but mostly stays short.
class GrowingFifo {
 public:
  std::size_t Count() const { return count_; }
  Cell Front() const { return cells_[head_]; }
  Cell At(std::size_t i) const { return cells_[(head_ + i) % cells_.size()]; }
  void Pop() {
    head_ = (head_ + 1) % cells_.size();
    --count_;
  }
  std::uint32_t OldestAge(std::uint32_t now) const {
    return count_ == 0 ? 0 : now - Stamp(Front());  // the front is the oldest
  }
  void Push(Cell cell) {
    if (count_ == cells_.size()) {
      // Unrolled into a buffer twice the size, the oldest first.
      std::vector<Cell> grown(cells_.empty() ? 4 : 2 * cells_.size());
      for (std::size_t i = 0; i < count_; ++i) grown[i] = cells_[(head_ + i) % cells_.size()];
      cells_ = std::move(grown);
      head_ = 0;
    }
    cells_[(head_ + count_) % cells_.size()] = cell;
    ++count_;
  }

 private:
  std::vector<Cell> cells_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace banyan::load
