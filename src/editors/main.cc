// Writes the editor files into the folder given (editors/ of the source
// tree): diruderero-editor-files FOLDER
#include <cstdio>

#include "editors/editor_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: diruderero-editor-files folder\n", stderr);
    return 2;
  }
  return dr::write_editor_files(argv[1]) ? 0 : 1;
}
