/*
 * Reads two environment settings once, each on first call; later changes to the environment have
 * no effect.
 */
#include "driver/parallel.h"

#include <cstdlib>
#include <thread>

namespace dr {

unsigned max_parts() {
  static const unsigned parts = [] {
    // hardware_concurrency may return 0, which becomes 1 here.
    unsigned n = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
    if (const char* v = std::getenv("DIRUDERERO_THREADS")) {
      char* end = nullptr;
      const long given = std::strtol(v, &end, 10);
      // The whole value must be a number: `12` gives 12, `100` gives 64, while `4x` or `0` keeps
      // the default.
      if (end != v && *end == '\0' && given >= 1) {
        n = static_cast<unsigned>(std::min<long>(given, 64));
      }
    }
    return n;
  }();
  return parts;
}

bool small_parts() {
  static const bool small = [] {
    const char* v = std::getenv("DIRUDERERO_SMALL_PARTS");
    return v != nullptr && v[0] == '1' && v[1] == '\0';
  }();
  return small;
}

}  // namespace dr
