/*
 * Runs the language server on standard input and output and returns its result as the exit status.
 * The version and help flags print and return 0; arguments it does not know print the usage to
 * standard error and return 2.
 */
#include <cstdio>
#include <cstring>

#include "lsp/server.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("diruderero-lsp " DIRUDERERO_VERSION);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::puts("Usage: diruderero-lsp [--stdio]\n"
              "\n"
              "The language server of the data file (prefix.trans.dat): speaks the\n"
              "Language Server Protocol on standard input and output. Editors start it.");
    return 0;
  }
  if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--stdio") != 0)) {
    std::fputs("Usage: diruderero-lsp [--stdio]\n", stderr);
    return 2;
  }
  dr::lsp::server s(stdout);
  return s.run(stdin);
}
