#include "base/parallel.h"

#include <sched.h>

#include <atomic>
#include <thread>

namespace dr {

namespace {

std::atomic<bool> small_parts_on{false};

}  // namespace

unsigned max_parts() {
  static const unsigned parts = [] {
    unsigned n = std::thread::hardware_concurrency();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
      const int allowed = CPU_COUNT(&set);
      if (allowed > 0) n = static_cast<unsigned>(allowed);
    }
    return std::max(1u, std::min(n, 8u));
  }();
  return parts;
}

bool small_parts() { return small_parts_on.load(std::memory_order_relaxed); }

void set_small_parts(bool on) { small_parts_on.store(on, std::memory_order_relaxed); }

}  // namespace dr
