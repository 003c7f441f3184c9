// Files of a run held in memory by its host (run_context::held_files).
#pragma once

#include <cstdio>
#include <string>

#include "base/run_context.h"

namespace dr {

// True when the host holds the file `name` of the run in memory.
inline bool is_held_file(const run_context& rc, const std::string& name) {
  return rc.files.held_files != nullptr && rc.files.held_files->count(name) != 0;
}

// A stream reading the held text of `name`, or null when the host holds no
// such file (or the stream can not be made, errno then says why). The
// text must stay unchanged while the stream is open.
inline FILE* open_held_file(const run_context& rc, const std::string& name) {
  if (rc.files.held_files == nullptr) return nullptr;
  const auto it = rc.files.held_files->find(name);
  if (it == rc.files.held_files->end()) return nullptr;
  // Opened for reading only: the text is never written.
  const std::string& text = it->second;
  return fmemopen(const_cast<char*>(text.data()), text.size(), "r");
}

}  // namespace dr
