// The language server's message parser and dispatch on hostile input: the
// bytes of one input are the stream a client writes (Content-Length framed
// messages, or anything else). The server must answer or skip every
// message and end at the end of the stream, never crash or hang.
//
// Built as a libFuzzer target with clang (DIRUDERERO_FUZZ=ON); with
// DIRUDERERO_FUZZ_REPLAY, main() replays every file of the directories or
// files named on the command line (the test fuzz.lsp_replay).
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/output_file.h"
#include "lsp/server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // fmemopen of an empty buffer fails: one byte more, never read.
  bytes.push_back('\0');
  FILE* in = fmemopen(bytes.data(), size == 0 ? 1 : size, "r");
  if (in == nullptr) return 0;
  if (size == 0) std::fgetc(in);
  dr::discarding_stream out;
  if (out.f != nullptr) {
    dr::lsp::server server(out.f);
    server.run(in);
  }
  std::fclose(in);
  return 0;
}

#ifdef DIRUDERERO_FUZZ_REPLAY
#include "replay_main.h"

int main(int argc, char** argv) { return fuzz_replay::replay(argc, argv, "fuzz_lsp_replay"); }
#endif
