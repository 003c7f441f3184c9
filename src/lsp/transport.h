// The base protocol of the Language Server Protocol: messages framed by a
// Content-Length header, read from and written to byte streams.
#pragma once

#include <cstdio>
#include <string>

namespace dr::lsp {

// What reading the next message gave.
enum class read_result {
  message,    // `body` holds one message's content
  too_large,  // the message was longer than the limit and was skipped
  bad_header, // a header without a usable Content-Length (the stream is out of step)
  end,        // the stream ended
};

// The longest message content taken (a document of 256 MiB).
constexpr std::size_t max_message_bytes = std::size_t{256} << 20;

read_result read_message(FILE* in, std::string& body, std::size_t limit = max_message_bytes);

// Writes one message with its header and flushes; false when the stream
// can not be written (the client went away).
bool write_message(FILE* out, const std::string& body);

// file:// URIs and paths.
std::string uri_to_path(const std::string& uri);
std::string path_to_uri(const std::string& path);

// A position's character (in UTF-16 code units, the protocol's default)
// to a byte offset in `line`, and back.
std::size_t utf16_to_byte(const std::string& line, long units);
long byte_to_utf16(const std::string& line, std::size_t byte);

}  // namespace dr::lsp
