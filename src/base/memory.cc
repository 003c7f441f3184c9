/*
 * Answers whether an array would fit in memory before it is allocated, from a limit set by hand or
 * else from the machine's.
 */
#include "base/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>

namespace dr {

namespace {

std::size_t limit_override = 0;

std::size_t machine_limit() {
  // Worked out once, at the first call; a later change of the process limit is not seen.
  static const std::size_t machine = [] {
    std::uint64_t bytes = SIZE_MAX;
    long pages = sysconf(_SC_PHYS_PAGES);
    long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page_size > 0) {
      bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
    }
    struct rlimit rl;
    if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY &&
        rl.rlim_cur < bytes) {
      bytes = rl.rlim_cur;
    }
    return static_cast<std::size_t>(bytes);
  }();
  return machine;
}

}  // namespace

std::size_t memory_limit() {
  return limit_override != 0 ? limit_override : machine_limit();
}

void set_memory_limit(std::size_t bytes) { limit_override = bytes; }

bool fits_memory(std::size_t count, std::size_t size) {
  if (size == 0) return true;
  // Dividing avoids the overflow of count * size: with limit 100 and size 30, 3 records fit and 4
  // do not.
  return count <= memory_limit() / size;
}

}  // namespace dr
