/*
 * Hands the command line to the preview; stderr serves as console.
 */
#include <cstdio>

#include "preview/preview.h"

int main(int argc, char** argv) { return dr::run_preview(argc, argv, stderr, stdout); }
