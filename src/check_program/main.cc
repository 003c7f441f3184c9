/*
 * Passes the standard streams to run_check, whose result becomes the exit status.
 */
#include <cstdio>

#include "check_program/checker.h"

int main(int argc, char** argv) { return dr::run_check(argc, argv, stdout, stderr); }
