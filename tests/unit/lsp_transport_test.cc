// The language server's framing: a message longer than the limit is
// skipped whole (and answered as too large by the server), a header
// without a length puts the stream out of step, and the messages after a
// skipped one are read as they come.
#include "lsp/transport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace dr::lsp {
namespace {

TEST(LspTransport, TooLargeBadHeaderAndEnd) {
  std::string stream = "Content-Length: 20\r\n\r\n" + std::string(20, 'x') +
                       "Content-Length: 2\r\n\r\n{}" + "Content-Type: x\r\n\r\n" +
                       "Content-Length: 4\r\n\r\nab";
  FILE* in = fmemopen(stream.data(), stream.size(), "r");
  ASSERT_NE(in, nullptr);
  std::string body;
  EXPECT_EQ(read_message(in, body, 10), read_result::too_large);
  EXPECT_EQ(read_message(in, body, 10), read_result::message);
  EXPECT_EQ(body, "{}");
  EXPECT_EQ(read_message(in, body, 10), read_result::bad_header);
  // A message cut short by the end of the stream is no message.
  EXPECT_EQ(read_message(in, body, 10), read_result::end);
  std::fclose(in);
}

TEST(LspTransport, WriteToAClosedStreamFails) {
  FILE* out = std::fopen("/dev/full", "w");
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(write_message(out, "{\"jsonrpc\":\"2.0\"}"));
  std::fclose(out);
}

}  // namespace
}  // namespace dr::lsp
