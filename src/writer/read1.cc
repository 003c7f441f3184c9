// The file-name header, the comment preamble and the READ1 records.
#include <cctype>
#include <cstdio>
#include <string>

#include "base/diagnostics.h"
#include "writer/arrays.h"
#include "writer/records.h"
#include "writer/writer.h"

namespace dr {


// Puts three lines at the current position of the data file: chemistry file name, database file,
// prefix. They go through put_record, so with data_file_numbers_only set none of them is written.
int write_file_header(run_context& rc) {
  FILE* f = rc.files.data_file;
  if (f == nullptr) {
    error_msg(rc, "Can not open temporary data file (Kalvo.tmp)", true);
  }
  put_record(rc, "%s\n", rc.chemistry_file_name.c_str());
  put_record(rc, "%s\n", rc.database_file.c_str());
  put_record(rc, "%s\n", rc.prefix.c_str());
  return 1;
}

// Returns the text up to the next newline and moves the caller's cursor past it; a null cursor
// means the text is used up and gives an empty line. For "A\nB" the calls return "A", "B", then
// empty strings. The cursor points into the caller's string, which must stay alive and unchanged
// between calls.
std::string next_title_line(const char*& cursor) {
  if (cursor == nullptr) return std::string();
  const char* start = cursor;
  const char* end = start;
  while (*end != '\0' && *end != '\n') ++end;
  std::string line(start, end);
  cursor = *end == '\n' ? end + 1 : nullptr;
  return line;
}

// Writes the records in numeric order, each under its own comment line. Fixed text goes out with
// fputs; records holding values go through put_record, which checks the format against the
// argument types and counts numbers that are not finite.
int write_read1(run_context& rc, const model& m) {
  FILE* f = rc.files.data_file;
  const settings& s = m.s;

  std::fputs("C.....KALVO Data-Input Form\n", f);
  std::fputs("C.....UNRELEASE 1.0\n", f);
  std::fputs("C...   Notes:\n", f);
  std::fputs("C...   Input lines are denoted by C.N1.N2.N3 where\n", f);
  std::fputs("C...        N1 is the read group number, N2.N3 is the record number\n", f);
  std::fputs("C...        A letter indicates an exclusive record choice must be made.\n", f);
  std::fputs("C...          i.e. A or B or C\n", f);
  std::fputs("C...   (O) - Optional data with conditions for requirement\n", f);
  std::fputs("C...   P [n.n.n] - The record where parameter P is set\n", f);
  std::fputs("C.....Input by x,y,z range format is;\n", f);
  std::fputs("C.0.1.. X1,X2,Y1,Y2,Z1,Z2\n", f);
  std::fputs("C.0.2.. VAR1,IMOD1,[VAR2,IMOD2,VAR3,IMOD3]\n", f);
  std::fputs("C...     Use as many of line 0.1 & 0.2 sets as necessary\n", f);
  std::fputs("C...     End with line 0.3\n", f);
  std::fputs("C.0.3.. END OR end\n", f);
  std::fputs("C...   {nnn} - Indicates that the default number, nnn, is used if a zero\n", f);
  std::fputs("C...           is entered for that variable\n", f);
  std::fputs("C...   [T/F] - Indicates a logical variable\n", f);
  std::fputs("C...   [I] - Indicates an integer variable\n", f);
  std::fputs(rule_line, f);
  std::fputs(rule_line, f);
  std::fputs("C.....Start of the data file\n", f);
  std::fputs("C.....Specification and dimensioning data - READ1\n", f);

  // 1.1, 1.2: the first two lines of the title.
  const char* cursor = s.title_defined ? s.title.c_str() : nullptr;
  std::string line = next_title_line(cursor);
  std::fputs("C.1.1 .. TITLE LINE 1\n", f);
  // The leading dot keeps the record from being blank when the title is missing or has an empty
  // line.
  put_record(rc, ".%s\n", line.c_str());
  // Only two lines are taken; a third or later line of the title is dropped.
  line = next_title_line(cursor);
  std::fputs("C.1.2 .. TITLE LINE 2\n", f);
  put_record(rc, ".%s\n", line.c_str());

  std::fputs("C.1.3 .. RESTRT[T/F],TIMRST\n", f);
  std::fputs("     f 0.\n", f);
  std::fputs("C.....If RESTART, skip to READ3 group\n", f);

  std::fputs("C.1.4 .. HEAT[T/F],SOLUTE[T/F],EEUNIT[T/F],CYLIND[T/F],SCALMF[T/F]\n", f);
  // Only the second flag, SOLUTE, depends on the settings.
  if (s.flow_only) {
    std::fputs("     f f f f f\n", f);
  } else {
    std::fputs("     f t f f f\n", f);
  }

  std::fputs("C.1.4.1 STEADY_FLOW[T/F], EPS_HEAD (head), EPS_FLOW (fraction)\n", f);
  if (s.steady_flow) {
    // Head tolerance converted to SI and multiplied by density and gravity, so it becomes a
    // pressure: 1000 * 9.80665 * 0.00001 * 1 is written as 0.0980665.
    const double eps_head =
        s.fluid_density * 9.80665 * s.head_tolerance * m.units.head.input_to_si;
    put_record(rc, "     t  %g %g \n", eps_head, s.flow_balance_tolerance);
  } else {
    std::fputs("     f  0  0 \n", f);
  }

  std::fputs("C   axes t/f t/f t/f (x y z)\n", f);
  put_record(rc, "     %d %d %d\n", s.chemistry_dimensions[0], s.chemistry_dimensions[1],
               s.chemistry_dimensions[2]);

  std::fputs("C.1.5 .. TMUNIT[I]\n", f);
  std::string time_text = m.units.time.input;
  for (char& c : time_text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only the first letter, in lower case, decides the code, so "Days" gives 4. Empty text takes
  // the default branch, as an unknown letter does.
  switch (time_text.empty() ? '\0' : time_text[0]) {
    case 's':
      std::fputs("1\n", f);
      break;
    case 'm':
      std::fputs("2\n", f);
      break;
    case 'h':
      std::fputs("3\n", f);
      break;
    case 'd':
      std::fputs("4\n", f);
      break;
    case 'y':
      std::fputs("6\n", f);
      break;
    default:
      error_msg(rc, "Can not interpret time units", true);
  }

  std::fputs("C.1.6 .. NX,NY,NZ,NHCN, Number of elements\n", f);
  // Elements lie between nodes, one fewer in each direction: 3 x 4 x 2 nodes give 2 * 3 * 1 = 6.
  // The literal 0 is NHCN.
  put_record(rc, "     %d %d %d 0 %d\n", m.nx, m.ny, m.nz,
               (m.nx - 1) * (m.ny - 1) * (m.nz - 1));

  std::fputs("C.1.7 .. NSBC,NFBC,NLBC,NRBC,NAIFC,NHCBC,NWEL\n", f);
  // NSBC, NFBC and NLBC are the same counts that decide whether records 2.15 to 2.16.2 list any
  // nodes or faces, so they must agree with those lists. NAIFC and NHCBC are fixed at 0, matching
  // records 2.18 and 2.19, which are comment lines only.
  put_record(rc, "     %d %d %d %d 0 0 %d\n", m.nsbc, m.nfbc, m.nlbc, m.nrbc,
               static_cast<int>(m.wells.size()));

  std::fputs("C.1.8 .. SLMETH[I], NPA4\n", f);
  switch (s.solver_type) {
    case solver::direct:
      put_record(rc, "     1 %d\n", 0);
      break;
    case solver::iterative:
      put_record(rc, "     5 %d\n", 0);
      break;
    default:
      error_msg(rc, "Solver method not defined", true);
  }
  return 1;
}

}  // namespace dr
