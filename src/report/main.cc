/*
 * Passes the command line and standard streams to run_report, whose result is the exit status.
 */
#include <cstdio>

#include "report/report.h"

int main(int argc, char** argv) { return dr::run_report(argc, argv, stdout, stderr); }
