// The memory the run may use: large arrays whose size comes from the input
// (the cell array, coordinate axes, value lists) are refused before they
// are allocated when they would not fit, so that the run stops with its
// out-of-memory message instead of being killed by the system.
#pragma once

#include <cstddef>

namespace dr {

// Bytes the run may allocate for one array: the machine's physical memory,
// or the address-space limit of the process when that is smaller, or the
// limit set by set_memory_limit.
std::size_t memory_limit();

// Sets the limit for the rest of the process (0 restores the machine's).
// For test harnesses that must stay below their own memory bound.
void set_memory_limit(std::size_t bytes);

// True when `count` records of `size` bytes fit the limit.
bool fits_memory(std::size_t count, std::size_t size);

}  // namespace dr
