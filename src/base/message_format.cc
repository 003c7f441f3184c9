/*
 * Puts one value into a message format by copying characters, without printf, so a '%' inside the
 * value stays plain text. A format without text gives an empty string.
 */
#include "base/message_format.h"

#include <charconv>

namespace dr {

namespace {

// The format's text with `value` in place of its one conversion ("%%" a
// single '%').
std::string put(const char* format, const char* value, std::size_t length) {
  std::string out;
  if (format == nullptr) return out;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
    } else {
      out.append(value, length);
    }
  }
  return out;
}

}  // namespace

std::string complete(text_format format, const std::string& value) {
  return put(format.text(), value.data(), value.size());
}

std::string complete(number_format format, long value) {
  // A 64-bit long takes at most 20 characters; to_chars adds no terminator, so the length is
  // passed on.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return put(format.text(), digits, static_cast<std::size_t>(end - digits));
}

}  // namespace dr
