// The replay of a fuzzing target's inputs with any compiler: replay() runs
// LLVMFuzzerTestOneInput on every regular file of the directories (or the
// files) named on the command line, each read before the first run. Exits
// 1 when one cannot be read or none was found; a finding aborts inside
// the target. Each target's main(), with DIRUDERERO_FUZZ_REPLAY, calls it.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz_replay {

inline bool read_input(const std::string& name, std::string& out) {
  FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) return false;
  char buf[65536];
  std::size_t n;
  out.clear();
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

inline int replay(int argc, char** argv, const char* program) {
  std::vector<std::string> files;
  for (int a = 1; a < argc; ++a) {
    std::string path = argv[a];
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      std::fprintf(stderr, "%s: %s: not found\n", program, path.c_str());
      return 1;
    }
    if (!S_ISDIR(st.st_mode)) {
      files.push_back(path);
      continue;
    }
    DIR* d = opendir(path.c_str());
    if (d == nullptr) return 1;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.empty() || n[0] == '.') continue;
      names.push_back(path + "/" + n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    files.insert(files.end(), names.begin(), names.end());
  }
  std::vector<std::string> inputs(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!read_input(files[i], inputs[i])) {
      std::fprintf(stderr, "%s: cannot read %s\n", program, files[i].c_str());
      return 1;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "%s: no inputs\n", program);
    return 1;
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::fprintf(stderr, "%s: %s\n", program, files[i].c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(inputs[i].data()),
                           inputs[i].size());
  }
  std::printf("%s: %zu inputs replayed, 0 failed\n", program, inputs.size());
  return 0;
}

}  // namespace fuzz_replay
