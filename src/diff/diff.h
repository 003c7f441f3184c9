// The model diff: two data files (or decks, loaded without writing a
// file) compared record by record in model terms, and a data file's
// summary for git's textconv.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "datafile/data_file.h"

namespace dr {

// The data file of `path`: a deck (a name ending in .trans.dat, or a prefix
// whose prefix.trans.dat exists) is read, accumulated and checked like the
// program does and its records made in memory; anything else is read as a
// data file. Throws std::runtime_error (with the deck's first error) when
// the deck has errors, datafile::read_error for a malformed data file.
datafile::data_file load_model_file(const std::string& path);

// One difference: where (the period, 0 for READ1 and READ2), what (the
// record's name in model terms) and the lines that say how.
struct model_difference {
  int period = 0;
  std::string record;  // e.g. "2.10.1"
  std::string what;    // e.g. "x permeability (m2)"
  std::string summary;
  std::vector<std::string> details;  // the first few differing entries
};

struct diff_options {
  // Values whose difference is at most this fraction of the larger of the
  // two magnitudes are equal.
  double tolerance = 0;
  // The differing entries listed under an array or list.
  int listed = 5;
};

std::vector<model_difference> compare_models(const datafile::data_file& a,
                                             const datafile::data_file& b,
                                             const diff_options& options);

void print_differences_text(FILE* out, const std::vector<model_difference>& d);
void print_differences_json(FILE* out, const std::string& a, const std::string& b,
                            const std::vector<model_difference>& d);

// A summary of every record, a line each, that changes where the model
// changes (counts, ranges and a digest of each array).
void print_summary(FILE* out, const datafile::data_file& d);

// The program: returns 0 equal, 1 different, 2 an error.
int run_diff(int argc, char** argv, FILE* out, FILE* err);

}  // namespace dr
