// The editor files of the data file format, made from the program's own
// keyword table and the option lists of the blocks, so that they name what
// the reader accepts: a Vim syntax file, its file type detection and file
// type plugin, and a VS Code extension (TextMate grammar, language
// configuration, a problem matcher for diruderero-check).
#pragma once

#include <string>
#include <vector>

namespace dr {

struct editor_file {
  std::string path;  // relative to the editors folder
  std::string text;
};

// The keywords (upper case, as decks write them) and every option name of
// every block (lower case, sorted, each once).
std::vector<std::string> editor_keywords();
std::vector<std::string> editor_options();

std::vector<editor_file> make_editor_files();

// Writes the files under `folder`; false (after a message on standard
// error) when one can not be written.
bool write_editor_files(const std::string& folder);

}  // namespace dr
