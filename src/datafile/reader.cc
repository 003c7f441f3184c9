// The reader of the data file: the records in the order the program
// writes them, each value line where the records before it say it must
// be. The long lists (the porous-media zones, the boundary nodes and
// faces, the river segments) are read by a few threads.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <tuple>

#include "base/parallel.h"
#include "datafile/data_file.h"
#include "datafile/text.h"

namespace dr::datafile {

// The list is returned as it was read, whatever count says. Uniform and undefined axes are both
// interpolated: first 0, last 10 and count 5 give 0, 2.5, 5, 7.5, 10. A count of zero or less
// gives an empty vector.
std::vector<double> axis_records::nodes(int count) const {
  if (form == kind::non_uniform) return coordinates;
  std::vector<double> out(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    // A single node sits at first; the general formula would divide by count - 1 = 0.
    out[static_cast<std::size_t>(i)] =
        count == 1 ? first : first + (last - first) * i / (count - 1);
  }
  return out;
}

namespace {

// read() and thru() compare whole lines with this text, so its length matters as much as its
// characters: one dash more or less and the end of a READ3 set is no longer recognised.
constexpr std::string_view rule_line =
    "C------------------------------------------------------------------------------";

// Quotes a line for a message, cut to its first 60 characters so that a long array line does not
// flood the error text.
std::string shown(std::string_view line) {
  std::string s(line.substr(0, 60));
  if (line.size() > 60) s += "...";
  return "'" + s + "'";
}

// The lines of a long array or list cut into parts of at least this many
// lines each, for the threads.
constexpr std::size_t min_part_lines = 2048;

// A cursor over the indexed lines. The record methods run in file order; each moves at_ past what
// it has read and stores the result in d_, and later ones use the counts and flags that read1()
// left there. The parts run by several threads take explicit line numbers and never touch at_ or
// record_ except to name the record in an error. One reader serves one read(), which moves d_ out.
class reader {
 public:
  reader(std::string_view text, const std::string& name) : lines_(text), name_(name) {}

  data_file read();

 private:
  line_index lines_;
  // A reference, not a copy: the string given to the constructor must outlive the reader.
  const std::string& name_;
  // Zero-based, while messages and the line numbers kept in records are 1-based; hence the + 1
  // wherever at_ leaves the class.
  std::size_t at_ = 0;  // the next line
  // Only the pointer is kept, so it must be given string literals or other static text. Set it
  // before reading a record's values, or an error will name the record before.
  const char* record_ = "";  // the record being read, for messages
  data_file d_;

  // Takes a zero-based line and reports it 1-based. Passing lines_.count() is allowed and names
  // the line after the last one.
  [[noreturn]] void fail(std::size_t line, const std::string& what) const {
    std::string where = name_ + ":" + std::to_string(line + 1) + ": record " + record_ + ": ";
    throw read_error(where + what, static_cast<long>(line + 1), record_);
  }
  bool at_end() const { return at_ >= lines_.count(); }
  // Only valid when at_end() is false; callers test that first.
  std::string_view peek() const { return lines_.line(at_); }

  // Skips comment lines up to and past the one that begins with `start`.
  void comment(const char* record, std::string_view start) {
    // Set before the search, so that a missing heading is reported under the record that was
    // wanted, not the one just finished.
    record_ = record;
    // Comment lines between the old position and the wanted one are dropped unseen, but a value
    // line among them is an error, so values that no method asked for can not be skipped by
    // accident. Comment lines after the match stay unread. That is why a heading of several lines
    // takes a second call that names its last line: value_line() would otherwise meet a comment.
    while (!at_end()) {
      const std::string_view l = peek();
      if (!is_comment(l)) {
        fail(at_, "expected the comment line '" + std::string(start) + "', found the value line " +
                      shown(l));
      }
      ++at_;
      if (l.substr(0, start.size()) == start) return;
    }
    fail(at_, "the file ends before the comment line '" + std::string(start) + "'");
  }
  // True when the next line is a comment line that begins with `start`.
  bool next_comment_is(std::string_view start) const {
    // Looks without moving, which lets wells() decide whether an optional list is there before
    // committing to it.
    if (at_end()) return false;
    const std::string_view l = peek();
    return is_comment(l) && l.substr(0, start.size()) == start;
  }
  // Returns the next line and moves past it. A caller that wants to report an error on this line
  // must save at_ beforehand.
  std::string_view value_line() {
    if (at_end()) fail(at_, "the file ends where a value line was expected");
    const std::string_view l = peek();
    if (is_comment(l)) fail(at_, "expected a value line, found the comment line " + shown(l));
    return lines_.line(at_++);
  }
  // Consumes the END line that closes a list or block. runs() and list() stop before it, so the
  // callers have to ask for it themselves.
  void end_line() {
    if (at_end()) fail(at_, "the file ends where END was expected");
    if (!is_end(peek())) fail(at_, "expected END, found " + shown(peek()));
    ++at_;
  }

  // Reads the fields of one value line into the targets, in order: bool&,
  // int&, long&, double&. The line must hold exactly these.
  template <class... T>
  void values(T&... targets) {
    // Saved first because value_line() moves at_ on, and the errors must name the line that was
    // read.
    const std::size_t line = at_;
    values_of(line, value_line(), targets...);
  }
  // Does not use the cursor, so threads can call it at the same time on different lines and
  // targets. The comma fold runs left to right, so the fields go to the targets in argument order
  // and the index in a message counts from 1.
  template <class... T>
  void values_of(std::size_t line, std::string_view text, T&... targets) const {
    fields f(text);
    int i = 0;
    (one_value(line, f, ++i, targets), ...);
    // Fields left over are an error too: a line with more values than the record has means that
    // the reader and the file disagree about the layout.
    if (!f.done()) {
      fail(line, "more than " + std::to_string(sizeof...(T)) + " values on the line " +
                     shown(text));
    }
  }
  template <class T>
  void one_value(std::size_t line, fields& f, int index, T& target) const {
    // An empty field means that the line has run out, which is how a line with too few values is
    // found.
    const std::string_view t = f.next();
    if (t.empty()) {
      fail(line, "value " + std::to_string(index) + " is missing");
    }
    bool ok;
    if constexpr (std::is_same_v<T, bool>) {
      ok = to_flag(t, target);
    } else {
      ok = to_number(t, target);
    }
    if (!ok) {
      fail(line, "value " + std::to_string(index) + ", '" + std::string(t) + "', is not " +
                     (std::is_same_v<T, bool> ? "t or f"
                      : std::is_floating_point_v<T> ? "a number"
                                                    : "an integer"));
    }
  }
  // Spreads the array into one target per element, so the line must hold exactly N values.
  template <std::size_t N, class T>
  void array_values(std::array<T, N>& a) {
    std::apply([&](auto&... e) { values(e...); }, a);
  }

  // A run-length array of `count` values ("n*value" or "value"), which
  // begins on a line of its own and ends at the end of a line. The values
  // on each line are counted first and then read by a few threads.
  template <class T>
  datafile::values<T> runs(std::size_t count) {
    datafile::values<T> out;
    // A count of zero occurs for the element arrays when the zone list is empty. A line with
    // values is left in place here, and the next comment() or end_line() then rejects it.
    if (count == 0) {
      // Nothing to hold: at most a blank line.
      if (!at_end() && !is_comment(peek()) && fields(peek()).done()) ++at_;
      return out;
    }
    const std::size_t first = at_;
    // The first comment or END line bounds the array, so counting can not run into the next
    // record.
    const std::size_t end = list_end();
    // The values of each line (counted by the line index, runs here), then
    // where each line's values begin.
    std::vector<std::size_t> at(end - first);
    // Runs count as the values they stand for: the line "3*0.5 1.0" counts 4.
    for (std::size_t i = 0; i < at.size(); ++i) {
      const std::uint32_t n = lines_.values_on(first + i);
      at[i] = n != line_index::recount ? n : values_on(first + i);
    }
    std::size_t total = 0, lines = 0;
    // Turns the counts into start offsets in place. With count 10 and the lines "3*0.5 1.0" and
    // "6*2", the counts 4 and 6 become the offsets 0 and 4, total reaches 10 and lines is 2.
    // Stopping as soon as total reaches count leaves later value lines for whatever is read next,
    // such as the fraction array after the solution numbers in mix_block().
    for (; lines < at.size() && total < count; ++lines) {
      const std::size_t n = at[lines];
      at[lines] = total;
      total += n;
    }
    if (total < count) {
      fail(end, "the array ends after " + std::to_string(total) + " of " +
                    std::to_string(count) + " values");
    }
    // The last line used went past count, so the array does not end at the end of a line. This
    // must be refused before the threads start, since they write as many values as the lines hold,
    // without a bound of their own.
    if (total > count) {
      fail(first + lines - 1, "the array holds more than " + std::to_string(count) + " values");
    }
    out.resize(count);  // not filled: every value is set below
    // Each line has its own offset, so the parts write to separate stretches of out and need no
    // lock.
    run_parts(&team_, lines, part_count(lines, min_part_lines),
              [&](unsigned, std::size_t b, std::size_t e) {
                for (std::size_t i = b; i < e; ++i) read_runs(first + i, out.data() + at[i]);
              });
    // Moves past the lines used, not to end: several arrays may follow each other without a
    // comment line between them.
    at_ = first + lines;
    return out;
  }
  // The number of values the runs of one line stand for.
  std::size_t values_on(std::size_t line) const {
    fields f(lines_.line(line));
    std::size_t total = 0;
    for (std::string_view t = f.next(); !t.empty(); t = f.next()) {
      std::size_t n = 1;
      const std::size_t star = t.find('*');
      if (star != std::string_view::npos && (!to_number(t.substr(0, star), n) || n == 0)) {
        fail(line, "the repeat count of '" + std::string(t) + "' is not a count");
      }
      total += n;
    }
    return total;
  }
  // Writes the values of one line from `to` onwards. It checks no bound: runs() has already made
  // sure that the offsets and counts add up to the size of the array.
  template <class T>
  void read_runs(std::size_t line, T* to) const {
    const std::string_view l = lines_.line(line);
    const bool repeats = l.find('*') != std::string_view::npos;
    // The quick path serves lines of doubles without a star; it returns at the end of the line and
    // never reaches the loop below. Integers and lines with runs take that loop.
    if constexpr (std::is_same_v<T, double>) {
      if (!repeats) {
        // Each field converted as it is scanned; a field the exact path
        // does not take goes the general way.
        const char* p = l.data();
        const char* const e = p + l.size();
        for (;;) {
          while (p < e && is_blank(*p)) ++p;
          if (p == e) return;
          const char* stop = exact_decimal_prefix(p, e, *to);
          // The converted prefix counts only if it reaches a blank or the end of the line.
          // Otherwise the number is just the start of a longer field, and the whole field is
          // converted again below.
          if (stop != nullptr && (stop == e || is_blank(*stop))) {
            ++to;
            p = stop;
            continue;
          }
          const char* q = p;
          while (q < e && !is_blank(*q)) ++q;
          const std::string_view t(p, static_cast<std::size_t>(q - p));
          if (!to_number(t, *to)) fail(line, "'" + std::string(t) + "' is not a number");
          ++to;
          p = q;
        }
      }
    }
    fields f(l);
    for (std::string_view t = f.next(); !t.empty(); t = f.next()) {
      std::size_t n = 1;
      const std::size_t star = repeats ? t.find('*') : std::string_view::npos;
      // For "3*0.5", n becomes 3 and t is cut down to "0.5".
      if (star != std::string_view::npos) {
        to_number(t.substr(0, star), n);
        t.remove_prefix(star + 1);
      }
      T v;
      if (!to_number(t, v)) {
        fail(line, "'" + std::string(t) + "' is not " +
                       (std::is_floating_point_v<T> ? "a number" : "an integer"));
      }
      // fill_n returns the position after the last value written, which is where the next field of
      // the line begins.
      to = std::fill_n(to, n, v);
    }
  }
  // Reads two lines: exactly six range numbers, then an IMOD line with however many numbers it
  // holds.
  range_line range_and_imod() {
    range_line r;
    array_values(r.range);
    const std::size_t line = at_;
    fields f(value_line());
    for (std::string_view t = f.next(); !t.empty(); t = f.next()) {
      double v;
      if (!to_number(t, v)) fail(line, "IMOD value '" + std::string(t) + "' is not a number");
      r.imod.push_back(v);
    }
    return r;
  }
  // Reads a range line, an IMOD line, three arrays of one value per node and END. It relies on the
  // caller for record_ and on read1() for the node count. Each array begins where the one before
  // it ended, so the order of the three reads is the order in the file.
  mix_record mix_block() {
    mix_record m;
    m.range = range_and_imod();
    const std::size_t n = static_cast<std::size_t>(d_.nodes());
    m.mix.i1 = runs<int>(n);
    m.mix.i2 = runs<int>(n);
    m.mix.f1 = runs<double>(n);
    end_line();
    return m;
  }

  // The value lines from the next line up to the first comment or END
  // line: [at_, end).
  std::size_t list_end() const { return lines_.next_break(at_); }
  // Reads `items` items of `per` lines each from the list of value lines
  // starting at the next line with parse(first line, item), a few threads
  // for a long list; `expected` items (a count of READ1) when not negative.
  template <class T, class F, class V = std::vector<T>>
  V list(std::size_t per, long expected, F&& parse) {
    const std::size_t end = list_end();
    const std::size_t lines = end - at_;
    // With two lines per entry, seven lines can not be split into entries, so the list was cut
    // short or holds a stray line.
    if (lines % per != 0) fail(end, "the list ends inside an entry");
    const std::size_t items = lines / per;
    if (expected >= 0 && items != static_cast<std::size_t>(expected)) {
      fail(end, "the list holds " + std::to_string(items) + " entries, READ1 counts " +
                    std::to_string(expected));
    }
    V out(items);
    const std::size_t first = at_;
    // The part size is given in items, so it is divided by per: for two-line entries at least 1024
    // items, which is still 2048 lines.
    run_parts(&team_, items, part_count(items, min_part_lines / per),
              [&](unsigned, std::size_t b, std::size_t e) {
                // Item i starts at line first + i * per: in a list of two-line entries, item 3 is
                // read from the seventh and eighth lines. This fixed spacing lets the threads work
                // without looking at each other's lines.
                for (std::size_t i = b; i < e; ++i) parse(first + i * per, out[i]);
              });
    at_ = end;
    return out;
  }

  // Shared by runs() and list(), which hand it to run_parts() one after the other, never nested.
  worker_team team_;

  void header();
  void read1();
  void grid();
  void fluid();
  void media();
  void wells();
  void boundaries();
  void initial_conditions();
  void calculation();
  void output();
  void period();
  bool thru();
};

// Goes past value_line(), which refuses a line that looks like a comment; a file name may well
// look like one.
void reader::header() {
  // Three names, whatever their first letter.
  record_ = "file-name header";
  std::string* names[3] = {&d_.chemistry_file, &d_.database_file, &d_.prefix};
  for (std::string* name : names) {
    if (at_end()) fail(at_, "the file ends inside the three file names");
    *name = std::string(lines_.line(at_++));
  }
}

// Must run before the other records: its node count sizes the node arrays, its boundary and well
// counts and the solute flag decide which blocks exist, and slmeth decides whether solver data
// follow.
void reader::read1() {
  read1_records& r = d_.read1;
  comment("1.1 TITLE LINE 1", "C.1.1 ");
  std::size_t line = at_;
  std::string_view t = value_line();
  if (t.empty() || t[0] != '.') fail(line, "a title line begins with a period");
  r.title_1 = std::string(t.substr(1));
  comment("1.2 TITLE LINE 2", "C.1.2 ");
  line = at_;
  t = value_line();
  if (t.empty() || t[0] != '.') fail(line, "a title line begins with a period");
  r.title_2 = std::string(t.substr(1));
  comment("1.3 RESTRT", "C.1.3 ");
  values(r.restart, r.restart_time);
  comment("1.4 HEAT, SOLUTE", "C.1.4 ");
  values(r.heat, r.solute, r.eeunit, r.cylind, r.scalmf);
  comment("1.4.1 STEADY_FLOW", "C.1.4.1 ");
  values(r.steady_flow, r.eps_head, r.eps_flow);
  // A second value line under 1.4.1, behind a comment line of its own.
  comment("1.4.1 axes", "C   axes");
  values(r.chemistry_axes[0], r.chemistry_axes[1], r.chemistry_axes[2]);
  comment("1.5 TMUNIT", "C.1.5 ");
  values(r.time_unit);
  comment("1.6 NX, NY, NZ", "C.1.6 ");
  line = at_;
  values(r.nx, r.ny, r.nz, r.nhcn, r.elements);
  if (r.nx < 1 || r.ny < 1 || r.nz < 1) fail(line, "a node count is below 1");
  // For 11 x 11 x 5 nodes this is 10 * 10 * 4 = 400. The cast on the first factor makes the whole
  // product long, so it is not limited to the range of int. A grid one node thick has no elements.
  if (r.elements != static_cast<long>(r.nx - 1) * (r.ny - 1) * (r.nz - 1)) {
    fail(line, "the number of elements is not (NX-1)(NY-1)(NZ-1)");
  }
  comment("1.7 NSBC, NFBC, NLBC, NRBC", "C.1.7 ");
  values(r.nsbc, r.nfbc, r.nlbc, r.nrbc, r.naifc, r.nhcbc, r.nwel);
  comment("1.8 SLMETH", "C.1.8 ");
  values(r.slmeth, r.npa4);
}

void reader::grid() {
  comment("2.2A.1 UNIGRX, UNIGRY, UNIGRZ", "C.2.2A.1 ");
  // Three pieces: "     t" (an axis not given), "     t " (uniform) or
  // "     f " (not uniform); only the blanks tell the first from the second.
  const std::size_t line = at_;
  const std::string_view v = value_line();
  std::size_t p = 0;
  std::array<char, 3> letter{};
  std::array<bool, 3> trailing{};
  // The blank after one form and the five before the next are counted together. In "     t      f
  // t " the counts are 5, 6 and 6: the six before f show that x is uniform, the six before the
  // last t belong to y, and the final blank makes z uniform. With 5, 5, 5 and no final blank, all
  // three axes are undefined.
  for (int a = 0; a < 3; ++a) {
    std::size_t blanks = 0;
    while (p < v.size() && v[p] == ' ') ++blanks, ++p;
    // A sixth blank can only belong to the axis before, so it is not accepted in front of the
    // first letter.
    if (a > 0 && blanks == 6) {
      trailing[a - 1] = true;
    } else if (blanks != 5) {
      fail(line, "the three grid forms are not '     t', '     t ' or '     f '");
    }
    if (p >= v.size() || (v[p] != 't' && v[p] != 'f')) {
      fail(line, "the grid form of axis " + std::to_string(a + 1) + " is not t or f");
    }
    letter[a] = v[p++];
  }
  if (p < v.size() && v[p] == ' ') trailing[2] = true, ++p;
  if (p != v.size()) fail(line, "more than three grid forms");
  const int counts[3] = {d_.read1.nx, d_.read1.ny, d_.read1.nz};
  static const char* const first_record[3] = {"2.2A.2A X(1), X(NX)", "2.2A.2A Y(1), Y(NY)",
                                              "2.2A.2A Z(1), Z(NZ)"};
  static const char* const list_record[3] = {"2.2A.2B X(I)", "2.2A.2B Y(I)", "2.2A.2B Z(I)"};
  for (int a = 0; a < 3; ++a) {
    axis_records& ax = d_.axes[static_cast<std::size_t>(a)];
    if (letter[a] == 'f') {
      if (!trailing[a]) fail(line, "a grid form 'f' without its blank");
      ax.form = axis_records::kind::non_uniform;
    } else {
      ax.form = trailing[a] ? axis_records::kind::uniform : axis_records::kind::undefined;
    }
    // Both headings are expected for each axis, whichever form it has; only one of them can have
    // values under it.
    comment(first_record[a], "C2.2A.2A ");
    if (ax.form != axis_records::kind::non_uniform) values(ax.first, ax.last);
    comment(list_record[a], "C2.2A.2B ");
    // No list is read for an axis of fewer than two nodes. For the others, runs() returns exactly
    // counts[a] values, so front() and back() exist.
    if (ax.form == axis_records::kind::non_uniform && counts[a] >= 2) {
      const datafile::values<double> c = runs<double>(static_cast<std::size_t>(counts[a]));
      ax.coordinates.assign(c.begin(), c.end());
      ax.first = ax.coordinates.front();
      ax.last = ax.coordinates.back();
    }
  }
  comment("2.3.1 TILT", "C.2.3.1 ");
  values(d_.tilt);
  // Only the heading is taken. The comment() call that follows in the next method would fail on a
  // value line here.
  comment("2.3.2 THETXZ", "C.2.3.2 ");
}

// With solute, two more records have values, 2.4.3 and 2.8; without it their optionals stay empty
// while the headings are still expected.
void reader::fluid() {
  fluid_records& f = d_.fluid;
  const bool solute = d_.read1.solute;
  comment("2.4.1 BP", "C.2.4.1 ");
  values(f.compressibility);
  comment("2.4.2 P0, T0, W0, DENF0", "C.2.4.2 ");
  values(f.p0_t0_w0[0], f.p0_t0_w0[1], f.p0_t0_w0[2], f.density);
  comment("2.4.3 W1, DENF1", "C.2.4.3 ");
  if (solute) {
    f.w1_denf1.emplace();
    array_values(*f.w1_denf1);
  }
  comment("2.5.1 VISFAC", "C.2.5.1 ");
  values(f.visfac);
  comment("2.6.1 PAATM", "C.2.6.1 ");
  values(f.paatm);
  comment("2.6.2 P0H, T0H", "C.2.6.2 ");
  array_values(f.p0h_t0h);
  comment("2.7 CPF, KTHF, BT", "C.2.7 ");
  comment("2.8 DM", "C.2.8 ");
  if (solute) values(f.diffusivity.emplace());
}

void reader::media() {
  media_records& m = d_.media;
  comment("2.9.1 IPMZ, X1Z .. Z2Z", "C.2.9.1 ");
  const auto zone = [this](std::size_t line, zone_box& z) {
    values_of(line, lines_.line(line), z.number, z.x1, z.x2, z.y1, z.y2, z.z1, z.z2);
  };
  // The -1 switches off the count check: READ1 gives only an upper bound for the zones, checked
  // below. The template arguments are spelled out because the container, the last of them, is not
  // the default one.
  m.zones = list<zone_box, decltype(zone)&, datafile::values<zone_box>>(1, -1, zone);
  // Zones must be numbered 1, 2, 3 and so on, so that index i of every element array belongs to
  // zone i + 1.
  for (std::size_t i = 0; i < m.zones.size(); ++i) {
    if (m.zones[i].number != static_cast<long>(i + 1)) {
      // at_ is already past the list, so this counts back to the line of zone i: 400 zones ending
      // before line index 500 begin at 100, and i = 2 gives 102.
      fail(at_ - m.zones.size() + i, "zone " + std::to_string(m.zones[i].number) +
                                         " where zone " + std::to_string(i + 1) + " belongs");
    }
  }
  if (static_cast<long>(m.zones.size()) > d_.read1.elements) {
    fail(at_, "more zones than the elements of READ1");
  }
  comment("2.9.2 END", "C.2.9.2 ");
  end_line();
  // The element arrays are sized by the zones found, not by the element count of READ1, which may
  // be larger.
  const std::size_t n = m.zones.size();
  comment("2.10.1 KXX", "C... X permeability");
  m.kx = runs<double>(n);
  comment("2.10.1 KYY", "C... Y permeability");
  m.ky = runs<double>(n);
  comment("2.10.1 KZZ", "C... Z permeability");
  m.kz = runs<double>(n);
  comment("2.10.2 POROS", "C.2.10.2 ");
  m.porosity = runs<double>(n);
  comment("2.10.3 ABPM", "C.2.10.3 ");
  m.abpm = runs<double>(n);
  comment("2.11.2 KTXPM", "C.2.11.2 ");
  comment("2.12 ALPHL, ALPHT", "C.2.12 ");
  comment("2.12 ALPHL, ALPHT", "C..          and/or HEAT");
  if (d_.read1.solute) {
    comment("2.12 longitudinal dispersivity", "C...longitudinal dispersivity");
    m.alpha_longitudinal = runs<double>(n);
    comment("2.12 horizontal dispersivity", "C...horizontal dispersivity");
    m.alpha_horizontal = runs<double>(n);
    comment("2.12 vertical dispersivity", "C...vertical dispersivity");
    m.alpha_vertical = runs<double>(n);
  }
}

void reader::wells() {
  comment("2.13 DBKD", "C.2.13 ");
  comment("2.14.7 MXITQW", "C.2.14.7 ");
  comment("2.14.7 MXITQW", "C..          and WRCALC");
  // Without this comment line there is no well list: d_.wells stays empty and the count of READ1
  // is not compared.
  if (!next_comment_is("C..  well number, x, y, diameter")) return;
  comment("2.14.1 IWEL, XW, YW", "C..  well number, x, y, zb");
  record_ = "2.14.1 IWEL, XW, YW";
  // Two lists, one inside the other, each closed by its own END: the inner loop takes the END
  // after a well's cells, and an END where a well line could stand closes the whole list.
  while (true) {
    if (!at_end() && is_end(peek())) {
      ++at_;
      break;
    }
    well_record w;
    w.line = static_cast<long>(at_ + 1);
    values(w.number, w.x, w.y, w.zb, w.zt, w.db, w.dt, w.diameter, w.wqmeth);
    comment("2.14.2 well cells", "C..  cell number");
    record_ = "2.14.2 well cells";
    while (true) {
      if (at_end()) fail(at_, "the file ends inside the nodes of well " + std::to_string(w.number));
      if (is_end(peek())) {
        ++at_;
        break;
      }
      well_cell c;
      values(c.node, c.below, c.above);
      // Node numbers are 1-based, so the number of nodes is itself a valid number. at_ has moved
      // on, hence at_ - 1 for the line just read.
      if (c.node < 1 || c.node > d_.nodes()) {
        fail(at_ - 1, "node " + std::to_string(c.node) + " is not a node of the grid");
      }
      w.cells.push_back(c);
    }
    d_.wells.push_back(std::move(w));
    // The next well line is read without a comment() call, so the record name has to be put back
    // here.
    record_ = "2.14.1 IWEL, XW, YW";
  }
  if (static_cast<long>(d_.wells.size()) != d_.read1.nwel) {
    fail(at_ - 1, "the list holds " + std::to_string(d_.wells.size()) +
                      " wells, READ1 counts " + std::to_string(d_.read1.nwel));
  }
}

void reader::boundaries() {
  bc_records& b = d_.bc;
  const read1_records& r = d_.read1;
  // An entry takes two lines, the six range numbers and then the code. The specified, flux and
  // leaky lists share this layout and differ only in the count that READ1 gives.
  auto entries = [this](long count) {
    return list<boundary_entry>(2, count, [this](std::size_t line, boundary_entry& e) {
      values_of(line, lines_.line(line), e.range[0], e.range[1], e.range[2], e.range[3],
                e.range[4], e.range[5]);
      values_of(line + 1, lines_.line(line + 1), e.code);
    });
  };
  comment("2.15 IBC specified value", "C.2.15 ");
  comment("2.15 IBC specified value", "C..          NSBC");
  // Without entries there is no END line either, so both are skipped together. The same holds for
  // the other lists here.
  if (r.nsbc > 0) {
    b.specified = entries(r.nsbc);
    end_line();
  }
  comment("2.16 IBC specified flux", "C.2.16 ");
  comment("2.16 IBC specified flux", "C..          NFBC");
  if (r.nfbc > 0) {
    b.flux = entries(r.nfbc);
    end_line();
  }
  comment("2.16.1 IBC leakage", "C.2.16.1 ");
  comment("2.16.1 IBC leakage", "C..          NLBC");
  if (r.nlbc > 0) {
    b.leaky = entries(r.nlbc);
    end_line();
    comment("2.16.2 KLBC, BBLBC, ZELBC", "C.2.16.2 ");
    b.leaky_parameters =
        list<leaky_face_parameters>(2, r.nlbc, [this](std::size_t line, leaky_face_parameters& e) {
          values_of(line, lines_.line(line), e.range[0], e.range[1], e.range[2], e.range[3],
                    e.range[4], e.range[5]);
          // Each parameter is followed by its own IMOD number, so the targets alternate between
          // the two.
          values_of(line + 1, lines_.line(line + 1), e.k, e.imod[0], e.thickness, e.imod[1],
                    e.elevation, e.imod[2]);
        });
    end_line();
  }
  comment("2.16.3 river leakage", "C.2.16.4 ");
  if (r.nrbc > 0) {
    b.river_segments = list<river_segment>(1, r.nrbc, [this](std::size_t line, river_segment& s) {
      values_of(line, lines_.line(line), s.node, s.area, s.leakance, s.z);
    });
    end_line();
  }
  comment("2.20 FRESUR", "C.2.20 ");
  values(b.free_surface);
}

void reader::initial_conditions() {
  ic_records& ic = d_.ic;
  comment("2.21.1 ICHYDP", "C.2.21.1 ");
  values(ic.ichydp);
  comment("2.21.2 ICHWT", "C.2.21.2 ");
  // Depends on FRESUR, which boundaries() has read just before.
  if (d_.bc.free_surface) values(ic.ichwt.emplace());
  comment("2.21.3B P", "C.2.21.3B ");
  comment("2.21.3B P", "C..          NOT ICHWT");
  ic.pressure_range = range_and_imod();
  ic.pressure = runs<double>(static_cast<std::size_t>(d_.nodes()));
  end_line();
  comment("2.21.6B C", "C.2.21.6B ");
  comment("2.21.6B initial solution", "C...Initial solution");
  // The heading of the initial solution has been consumed above, with or without solute; so the
  // loop calls comment() only from the second entry on and the first entry's empty text is not
  // used.
  if (d_.read1.solute) {
    static const char* const names[7][2] = {
        {"2.21.6B initial solution", ""},
        {"2.21.6B initial equilibrium_phases", "C...Initial equilibrium_phases"},
        {"2.21.6B initial exchange", "C...Initial exchange"},
        {"2.21.6B initial surface", "C...Initial surface"},
        {"2.21.6B initial gas_phase", "C...Initial gas_phase"},
        {"2.21.6B initial solid_solutions", "C...Initial solid_solutions"},
        {"2.21.6B initial kinetics", "C...Initial kinetics"}};
    for (int k = 0; k < 7; ++k) {
      if (k > 0) comment(names[k][0], names[k][1]);
      record_ = names[k][0];
      // Position carries the meaning: index 0 is the solution and index 6 the kinetics, in the
      // order of the table above.
      ic.chemistry.push_back(mix_block());
    }
  }
}

void reader::calculation() {
  calculation_records& c = d_.calculation;
  comment("2.22.1 FDSMTH, FDTMTH", "C.2.22.1 ");
  values(c.fdsmth, c.fdtmth);
  comment("2.22.1a CROSD", "C.2.22.1a ");
  if (d_.read1.solute) values(c.crosd.emplace());
  comment("2.22.2 TOLDEN, MAXITN", "C.2.22.2 ");
  values(c.tolden, c.maxitn);
  comment("2.22.5 IDIR, MILU, NSDR", "C..          (O) - SLMETH");
  // Solver method 5 is the one case with a line of solver data; for others the optional stays
  // empty.
  if (d_.read1.slmeth == 5) {
    calculation_records::iterative& s = c.solver.emplace();
    values(s.idir, s.milu, s.nsdr, s.epsslv, s.maxit2);
  }
}

void reader::output() {
  output_records& o = d_.output;
  comment("2.23.1 PRTPMP .. PRT_KD", "C.2.23.1 ");
  array_values(o.prt);
  comment("2.23.2 PRTIC_C .. PRTIC_FORCE_CHEM", "C.2.23.2 ");
  array_values(o.prtic);
  comment("2.23.2.1 PRTIC_HDF_CONC .. PRTIC_HDF_SS_VEL", "C.2.23.2.1 ");
  array_values(o.prtic_hdf);
  comment("2.23.3 ORENPR", "C.2.23.3 ");
  values(o.orenpr);
  comment("2.23.4 PLTZON", "C.2.23.4 ");
  // The first print flag, PRTPMP, decides whether a value line follows.
  if (o.prt[0]) values(o.pltzon.emplace());
  comment("2.23.5 PRTIC_XYZ_WELL", "C.2.23.5 ");
  values(o.prtic_xyz_well);
  if (d_.read1.solute) {
    const std::size_t n = static_cast<std::size_t>(d_.nodes());
    comment("2.23 cell print O.chem", "C...Cell print information for O.chem");
    o.print_chem_range = range_and_imod();
    o.print_chem = runs<int>(n);
    end_line();
    comment("2.23 cell print xyz.chem", "C...Cell print information for xyz.chem");
    o.print_xyz_range = range_and_imod();
    o.print_xyz = runs<int>(n);
    end_line();
  }
  comment("3.1 THRU", "C.3.1 ");
  bool thru_now = true;
  values(thru_now);
  // At least one READ3 set has to follow, because read() calls period() before it calls thru().
  if (thru_now) fail(at_ - 1, "THRU is true before the first READ3 set");
  comment("3.1 THRU", "C.....If THRU is true");
}

// Adds one entry to d_.periods. An empty optional flag means that the model has no such boundary
// or well; a flag of false means that it has, but this period brings no new data for it. The
// headings are expected in either case.
void reader::period() {
  const read1_records& r = d_.read1;
  const bool solute = r.solute;
  const std::size_t n = static_cast<std::size_t>(d_.nodes());
  period_records& p = d_.periods.emplace_back();
  p.first_line = static_cast<long>(at_ + 1);
  // 3.2 wells.
  comment("3.2.1 RDWTD", "C.3.2.1 ");
  if (r.nwel > 0) values(p.rdwtd.emplace());
  comment("3.2.3 END", "C.3.2.3 ");
  // The rates stand after the heading of 3.2.3, not before it. When they are given, there must be
  // one line for each well of READ1.
  if (p.rdwtd.value_or(false)) {
    comment("3.2.2 IWEL, QWV", "C..  well sequence number");
    p.well_rates = list<well_rate>(1, r.nwel, [this](std::size_t line, well_rate& w) {
      values_of(line, lines_.line(line), w.sequence, w.q, w.solution);
    });
    end_line();
  }
  // 3.3 specified values.
  comment("3.3.1 RDSPBC, RDSTBC, RDSCBC", "C.3.3.1 ");
  if (r.nsbc > 0) array_values(p.rdspbc.emplace());
  // Only the first of the three flags decides whether the blocks below are read; the other two are
  // just stored.
  const bool specified = p.rdspbc && (*p.rdspbc)[0];
  comment("3.3.2 PNP", "C.3.3.2 ");
  if (specified) {
    p.specified_range = range_and_imod();
    p.specified_pressure = runs<double>(n);
    end_line();
  }
  comment("3.3.4 CSBC", "C.3.3.4 ");
  comment("3.3.4 CSBC", "C..          SOLUTE");
  if (specified && solute) p.specified_solution = mix_block();
  comment("3.3.6 CNP", "C.3.3.6 ");
  // 3.4 flux.
  comment("3.4.1 RDFLXQ, RDFLXH, RDFLXS", "C.3.4.1 ");
  if (r.nfbc > 0) array_values(p.rdflx.emplace());
  const bool flux = p.rdflx && (*p.rdflx)[0];
  comment("3.4.2 QFFX, QFFY, QFFZ", "C.3.4.2 ");
  comment("3.4.2 QFFX, QFFY, QFFZ", "C..          RDFLXQ");
  if (flux) {
    p.flux_range = range_and_imod();
    p.flux = runs<double>(n);
    end_line();
  }
  comment("3.4.3 UDENBC", "C.3.4.3 ");
  // Only a range line and an IMOD line, without a node array: the density is in the numbers of the
  // second line.
  if (flux) {
    p.flux_density = range_and_imod();
    end_line();
  }
  comment("3.4.5 CFLX", "C.3.4.5 ");
  comment("3.4.5 CFLX", "C..          SOLUTE");
  if (flux && solute) p.flux_solution = mix_block();
  comment("3.4.7 QSFX", "C.3.4.7 ");
  // 3.5 leakage.
  comment("3.5.1 RDLBC", "C.3.5.1 ");
  if (r.nlbc > 0) values(p.rdlbc.emplace());
  // The headings themselves differ with the flag: 3.5.2a, b and c with data, or a single 3.5.2
  // without. Asking for the wrong set would end in an error.
  if (p.rdlbc.value_or(false)) {
    comment("3.5.2a PHILBC", "C.3.5.2a ");
    p.leaky_range = range_and_imod();
    p.leaky_potential = runs<double>(n);
    end_line();
    comment("3.5.2b DENLBC", "C.3.5.2b ");
    p.leaky_density = range_and_imod();
    end_line();
    comment("3.5.2c VISLBC", "C.3.5.2c ");
    p.leaky_viscosity = range_and_imod();
    end_line();
    comment("3.5.4 CLBC", "C.3.5.4 ");
    if (solute) p.leaky_solution = mix_block();
  } else {
    comment("3.5.2 PHILBC, DENLBC, VISLBC", "C.3.5.2 ");
    comment("3.5.4 CLBC", "C.3.5.4 ");
  }
  // 3.5.5 rivers.
  comment("3.5.5 RDRBC", "C.3.5.5 .. RDRBC");
  if (r.nrbc > 0) values(p.rdrbc.emplace());
  comment("3.5.6 END", "C.3.5.6 ");
  if (p.rdrbc.value_or(false)) {
    // No count is required, since a period may list only some of the segments.
    p.river_values = list<river_value>(1, -1, [this](std::size_t line, river_value& v) {
      values_of(line, lines_.line(line), v.segment, v.head, v.solution_1, v.solution_2,
                v.weight);
    });
    long last = 0;
    for (std::size_t i = 0; i < p.river_values.size(); ++i) {
      const long s = p.river_values[i].segment;
      // Numbers must rise strictly within 1 to nrbc. With five segments, 1, 3, 5 passes, while 1,
      // 3, 3 fails at the third line. Because last starts at 0, this also refuses a first number
      // below 1.
      if (s <= last || s > r.nrbc) {
        fail(at_ - p.river_values.size() + i,
             "segment " + std::to_string(s) + " is not after segment " + std::to_string(last) +
                 " among the " + std::to_string(r.nrbc) + " segments of READ1");
      }
      last = s;
    }
    end_line();
  }
  // 3.7 calculation.
  comment("3.7.1 RDCALC", "C.3.7.1 ");
  values(p.rdcalc);
  comment("3.7.2 AUTOTS", "C.3.7.2 ");
  values(p.autots);
  comment("3.7.3.A DELTIM", "C.3.7.3.A ");
  values(p.deltim);
  comment("3.7.3.B DPTAS, DCTAS, DTIMMN, DTIMMX", "C.3.7.3.B ");
  // Present only for a steady-flow run, a choice made in READ1 for all periods.
  if (r.steady_flow) array_values(p.steady.emplace());
  comment("3.7.3.B DPTAS, DCTAS, DTIMMN, DTIMMX", "C..           (O) - RDCALC");
  comment("3.7.4 TIMCHG", "C.3.7.4 ");
  values(p.timchg);
  // 3.8, 3.9 output.
  comment("3.8.1 PRISLM .. PRIWEL", "C.3.8.1 ");
  array_values(p.print_codes);
  comment("3.8.1.1 PRT_BC", "C.3.8.1.1 ");
  values(p.prt_bc);
  comment("3.8.2 PRIHDF_CONC, PRIHDF_HEAD, PRIHDF_VEL", "C.3.8.2 ");
  array_values(p.print_hdf);
  comment("3.8.2a PRI_ICHEAD", "C.3.8.2a ");
  values(p.pri_ichead);
  comment("3.8.3 CHKPTD, PRICPD, SAVLDO", "C.3.8.3 ");
  values(p.chkptd, p.pricpd, p.savldo);
  comment("3.9.1 CNTMAP .. PRIMAPV", "C.3.9.1 ");
  // Each map flag is followed by its print code, so the two arrays are filled in turn.
  values(p.maps[0], p.map_codes[0], p.maps[1], p.map_codes[1], p.maps[2], p.map_codes[2]);
  comment("3.9.2 PRIXYZ_WELL", "C.3.9.2 ");
  values(p.prixyz_well);
  if (solute) {
    comment("3.9 cell print .O.chem", "C...Cell print information for .O.chem");
    p.print_chem_range = range_and_imod();
    p.print_chem = runs<int>(n);
    end_line();
    comment("3.9 cell print .xyz.chem", "C...Cell print information for .xyz.chem");
    p.print_xyz_range = range_and_imod();
    p.print_xyz = runs<int>(n);
    end_line();
  }
}

// Record 3.99; true when it ends the file.
bool reader::thru() {
  // THRU false takes one rule line and leaves the cursor at the next READ3 set. THRU true needs
  // two rule lines and then the end of the file; only then is the file marked complete.
  comment("3.99.1 THRU", "C.....End of transient information");
  comment("3.99.1 THRU", "C.3.99.1 ");
  bool last = false;
  values(last);
  if (last) {
    comment("3.99.1 end of the data file", "C.....End of the data file");
    for (int i = 0; i < 2; ++i) {
      if (at_end() || peek() != rule_line) {
        fail(at_, "the data file ends with two rule lines");
      }
      ++at_;
    }
    if (!at_end()) fail(at_, "a line after the end of the data file: " + shown(peek()));
    d_.complete = true;
    return true;
  }
  record_ = "3.99.1 THRU";
  if (at_end() || peek() != rule_line) fail(at_, "a rule line follows THRU false");
  ++at_;
  return false;
}

// The calls follow the order of the file and can not be rearranged: each starts where the one
// before stopped. After READ2 at least one period is read, and thru() decides after each one
// whether another follows.
data_file reader::read() {
  d_.name = name_;
  // A run whose input held no keyword wrote only the final record 3.99.
  if (!at_end() && peek() == rule_line) {
    d_.has_model = false;
    // Such a file has no further sets to go on to, so only THRU true is accepted.
    if (!thru()) fail(at_, "record 3.99 with THRU false in a file without READ1");
    return std::move(d_);
  }
  header();
  read1();
  grid();
  fluid();
  media();
  wells();
  boundaries();
  initial_conditions();
  calculation();
  output();
  do {
    period();
  } while (!thru());
  // d_ is a member, so a plain return would copy all the arrays; the move leaves the reader spent.
  return std::move(d_);
}

}  // namespace

data_file parse_data_file(std::string_view text, const std::string& name) {
  // Only the text has to stay valid during the call: the result holds its own strings and numbers,
  // no views into it.
  return reader(text, name).read();
}

data_file read_data_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "can not open " + path);
  // Closes the descriptor on every way out, including a read_error thrown while parsing.
  struct closer {
    int fd;
    ~closer() { ::close(fd); }
  } const closed{fd};
  struct stat st {};
  // The size must be above zero because mmap refuses an empty range. If fstat or mmap fails, the
  // function goes on to the plain read below.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    // A file is mapped, not copied.
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    // Its pages are mapped as the threads that index the lines first
    // touch them.
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      struct unmapper {
        void* p;
        std::size_t size;
        ~unmapper() { ::munmap(p, size); }
      } const unmapped{p, size};
      // The result is complete before the destructors run, so the file is unmapped and then closed
      // only after parsing has ended.
      return parse_data_file(std::string_view(static_cast<const char*>(p), size), path);
    }
  }
  // Anything else (a pipe, an empty file) is read to its end.
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A read interrupted by a signal before it got any data is simply tried again.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "can not read " + path);
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return parse_data_file(text, path);
}

}  // namespace dr::datafile
