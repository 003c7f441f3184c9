/*
 * Reads and writes length-framed messages on stdio streams, and converts the URIs and character
 * positions they carry. The reader takes header lines up to a blank one, then exactly the
 * announced number of bytes, so the next call starts at the following header. The converters share
 * no state; the two position functions walk UTF-8 by the same lead-byte rules, so they agree on
 * malformed text too.
 */
#include "lsp/transport.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace dr::lsp {

read_result read_message(FILE* in, std::string& body, std::size_t limit) {
  long long length = -1;
  bool any_header = false;
  std::string header;
  for (;;) {
    header.clear();
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') {
      // Bytes past 4096 are read but dropped: memory stays bounded and the line still ends at its
      // newline.
      if (header.size() < 4096) header.push_back(static_cast<char>(c));
    }
    if (c == EOF) return read_result::end;
    if (!header.empty() && header.back() == '\r') header.pop_back();
    if (header.empty()) {
      if (!any_header) continue;  // blank lines between messages
      break;
    }
    any_header = true;
    const std::size_t colon = header.find(':');
    // A line without a colon is ignored, yet it counts as a header, so the next blank line ends
    // the block.
    if (colon == std::string::npos) continue;
    std::string name = header.substr(0, colon);
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (name == "content-length") {
      const char* value = header.c_str() + colon + 1;
      while (*value == ' ' || *value == '\t') ++value;
      char* end = nullptr;
      const long long n = std::strtoll(value, &end, 10);
      // Trailing characters, even spaces, are rejected. An overflowing number saturates in strtoll
      // and is then compared with the limit. If the field repeats, the last value wins.
      if (end == value || *end != '\0' || n < 0) return read_result::bad_header;
      length = n;
    }
  }
  if (length < 0) return read_result::bad_header;
  const auto size = static_cast<std::size_t>(length);
  if (size > limit) {
    // Skipped in pieces, never held.
    char buf[65536];
    std::size_t left = size;
    while (left > 0) {
      const std::size_t n = std::fread(buf, 1, left < sizeof buf ? left : sizeof buf, in);
      if (n == 0) return read_result::end;
      left -= n;
    }
    return read_result::too_large;
  }
  body.resize(size);
  if (size > 0 && std::fread(body.data(), 1, size, in) != size) return read_result::end;
  return read_result::message;
}

bool write_message(FILE* out, const std::string& body) {
  if (std::fprintf(out, "Content-Length: %zu\r\n\r\n", body.size()) < 0) return false;
  if (std::fwrite(body.data(), 1, body.size(), out) != body.size()) return false;
  // Buffered bytes may fail only when flushed, so this result counts as well.
  return std::fflush(out) == 0;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string uri_to_path(const std::string& uri) {
  std::string rest = uri;
  if (rest.rfind("file://", 0) == 0) {
    rest = rest.substr(7);
    // file://host/path: only the local host's paths are files here.
    const std::size_t slash = rest.find('/');
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  std::string out;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // A malformed or cut-off escape stays as it is. "%20" gives 2 * 16 + 0 = 32, a space; output
    // is not decoded again, so "%2520" becomes "%20".
    if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 &&
        hex_value(rest[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2])));
      i += 2;
    } else {
      out.push_back(rest[i]);
    }
  }
  return out;
}

std::string path_to_uri(const std::string& path) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (const char ch : path) {
    // Unsigned, because isalnum needs a non-negative value and the shift below must index within
    // the 16 digits.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

std::size_t utf16_to_byte(const std::string& line, long units) {
  std::size_t i = 0;
  long seen = 0;
  while (i < line.size() && seen < units) {
    const auto c = static_cast<unsigned char>(line[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the line's end advances one byte, so the offset never passes the end.
    if (i + len > line.size()) len = 1;
    // Four-byte characters take a surrogate pair. With "a", a four-byte character and "b", units 2
    // falls inside the pair and gives byte 5, after it.
    seen += len == 4 ? 2 : 1;
    i += len;
  }
  return i;
}

long byte_to_utf16(const std::string& line, std::size_t byte) {
  long units = 0;
  std::size_t i = 0;
  // An offset inside a character counts that whole character.
  while (i < line.size() && i < byte) {
    const auto c = static_cast<unsigned char>(line[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > line.size()) len = 1;
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

}  // namespace dr::lsp
