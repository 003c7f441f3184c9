// diruderero-diff: two models compared record by record.
#include <cstdio>

#include "diff/diff.h"

int main(int argc, char** argv) { return dr::run_diff(argc, argv, stdout, stderr); }
