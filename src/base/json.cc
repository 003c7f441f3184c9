/*
 * Turns a text into a quoted JSON string in one pass over its bytes, checking multi-byte sequences
 * on the way so that the result is valid UTF-8 for any input.
 */
#include "base/json.h"

#include "base/diagnostics.h"

namespace dr {

std::string json_string(const std::string& text) {
  std::string out = "\"";
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\n') {
      out += "\\n";
      ++i;
    } else if (c == '\t') {
      out += "\\t";
      ++i;
    } else if (c == '\r') {
      out += "\\r";
      ++i;
    } else if (c < 0x20 || c == 0x7f) {
      out += format("\\u%04x", c);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      // A well-formed UTF-8 sequence passes; any other byte becomes U+FFFD.
      std::size_t len = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
      // The choice above gives 0xf5 and higher a length of 3, because they also pass the test for
      // 0xe0.
      if (c >= 0xf5) len = 0;
      bool ok = len > 0 && i + len <= n;
      for (std::size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xc0) == 0x80;
      if (ok && len == 3) {
        // Refuses overlong forms such as e0 80 80 and the surrogates, which begin at ed a0 80.
        ok = !(c == 0xe0 && s[i + 1] < 0xa0) && !(c == 0xed && s[i + 1] >= 0xa0);
      }
      if (ok && len == 4) {
        ok = !(c == 0xf0 && s[i + 1] < 0x90) && !(c == 0xf4 && s[i + 1] >= 0x90);
      }
      if (ok) {
        out.append(text, i, len);
        i += len;
      } else {
        out += "\\ufffd";
        // One byte is skipped, not the sequence: e2 82 41 gives two replacements, then A.
        ++i;
      }
    }
  }
  out += '"';
  return out;
}

}  // namespace dr
