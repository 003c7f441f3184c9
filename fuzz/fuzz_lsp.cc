// The language server's message parser and dispatch on hostile input: the
// bytes of one input are the stream a client writes (Content-Length framed
// messages, or anything else). The server must answer or skip every
// message and end at the end of the stream, never crash or hang.
//
// Built as a libFuzzer target with clang (DIRUDERERO_FUZZ=ON); with
// DIRUDERERO_FUZZ_REPLAY, main() replays every file of the directories or
// files named on the command line (the test fuzz.lsp_replay).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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
// Replays every regular file of the directories (or the files) named on
// the command line; exits 1 when one cannot be read or none was found.
int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int a = 1; a < argc; ++a) {
    const std::string path = argv[a];
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      std::fprintf(stderr, "fuzz_lsp_replay: %s: not found\n", path.c_str());
      return 1;
    }
    if (!S_ISDIR(st.st_mode)) {
      files.push_back(path);
      continue;
    }
    DIR* d = opendir(path.c_str());
    if (d == nullptr) return 1;
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") files.push_back(path + "/" + name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "fuzz_lsp_replay: no input\n");
    return 1;
  }
  for (const std::string& f : files) {
    FILE* in = std::fopen(f.c_str(), "rb");
    if (in == nullptr) return 1;
    std::string bytes;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.append(buf, n);
    std::fclose(in);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("fuzz_lsp_replay: %zu inputs replayed\n", files.size());
  return 0;
}
#endif
