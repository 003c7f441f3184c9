/*
 * Splits a keyword line into an optional number or range and a description, copying tokens in
 * order and keeping the position before the second one, so that a word that is no number can be
 * returned as part of the description.
 */
#include "blocks/number_range.h"

#include <cctype>

#include "base/diagnostics.h"
#include "input/numbers.h"
#include "input/reader.h"

namespace dr {

namespace {

const char* skip_space(const char* p) {
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

}  // namespace

int read_number_range(run_context& rc, const char* keyword, int& first, int& last,
                      std::string& description) {
  std::string word;
  const char* pos = rc.reader.line.c_str();
  copy_token(word, pos);  // the keyword
  const char* before = pos;
  int cls = copy_token(word, pos);
  first = last = -1;
  if (cls != LT_DIGIT) {
    description = skip_space(before);
    return 1;
  }
  description = skip_space(pos);
  bool ok = false;
  std::size_t minus = word.find('-');
  if (minus != std::string::npos) {
    // Blanking the first '-' leaves two integers to scan: "3-5" becomes "3 5", while "3-" and "-3"
    // leave only one and fail.
    word[minus] = ' ';
    long a = 0, b = 0;
    if (const char* end = scan_integer(word.c_str(), a)) {
      if (scan_integer(end, b) != nullptr && a >= -2147483647L && a <= 2147483647L && b >= -2147483647L &&
          b <= 2147483647L) {
        // The bounds stay in the order written: "5-3" gives first 5 and last 3.
        first = static_cast<int>(a);
        last = static_cast<int>(b);
        ok = true;
      }
    }
  } else {
    int n = 0;
    if (parse_int(word, n)) {
      first = last = n;
      ok = true;
    }
  }
  if (!ok) {
    counted_error(rc, format("Reading number range for %s.", keyword));
    first = last = -1;
    return 0;
  }
  return 1;
}

}  // namespace dr
