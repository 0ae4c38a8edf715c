#pragma once

#include <cstdint>
#include <optional>

namespace banyan::loadtool {

// The bytes this process can still take, the least of: its address-space
// limit less what it maps now, the memory the system has available, and its
// control group's limit less what the group uses. None when no figure is to
// be had.
std::optional<std::uint64_t> AvailableMemory();

// How many threads can each hold a network of `perRun` bytes (and a thread's
// stack) within `available` bytes: at most `threads`, and 0 when not even
// one can.
unsigned ThreadsForMemory(unsigned threads, std::uint64_t perRun, std::uint64_t available);

}  // namespace banyan::loadtool
