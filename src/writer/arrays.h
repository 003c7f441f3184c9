// The array writers of the data file: run-length encoded node and element
// arrays, the plain value list and the whole-grid range line.
//
// The run-length writers format their numbers with std::to_chars and hand
// padding into a local buffer that goes to the data file in large blocks;
// the text is byte for byte that of the printf conversions named beside
// each call ("%20.12e", "%-14e", ...). Each writer hands its whole buffer to
// the data file before it returns, so its text stands in order with the
// fprintf writes of the other records.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/parallel.h"
#include "base/run_context.h"
#include "model/model.h"

namespace dr {

// printf "%W.Pe" (right-aligned) or "%-W.Pe" (left-aligned) of v into out,
// which must have room for max(W, 32) characters; returns the end.
inline char* put_scientific(char* out, double v, int precision, int width, bool left) {
  char digits[40];
  const auto r = std::to_chars(digits, digits + sizeof digits, v,
                               std::chars_format::scientific, precision);
  const int n = static_cast<int>(r.ptr - digits);
  const int pad = width > n ? width - n : 0;
  if (!left) {
    std::memset(out, ' ', static_cast<std::size_t>(pad));
    out += pad;
  }
  std::memcpy(out, digits, static_cast<std::size_t>(n));
  out += n;
  if (left) {
    std::memset(out, ' ', static_cast<std::size_t>(pad));
    out += pad;
  }
  return out;
}

// printf "%d" of v into out (room for 12 characters); returns the end.
inline char* put_integer(char* out, int v) {
  return std::to_chars(out, out + 12, v).ptr;
}

// How many of the arguments are floating-point numbers that are not finite.
template <class T>
long nonfinite(const T& v) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::isfinite(v) ? 0 : 1;
  } else {
    return 0;
  }
}
template <class... Args>
long count_nonfinite(const Args&... args) {
  return (0L + ... + nonfinite(args));
}

// fprintf of data-file text; numbers that are not finite are counted in
// the run context.
template <class... Args>
void put_record(run_context& rc, const char* format, Args... args) {
  rc.nonfinite_values += count_nonfinite(args...);
  std::fprintf(rc.data_file, format, args...);
}

// A block of data-file text on its way to the data file.
class data_buffer {
 public:
  explicit data_buffer(run_context& rc)
      : file_(rc.data_file), nonfinite_(rc.nonfinite_values), team_(&rc.workers) {}
  ~data_buffer() { flush(); }
  data_buffer(const data_buffer&) = delete;
  data_buffer& operator=(const data_buffer&) = delete;

  // Any length: a text longer than half the buffer goes out directly.
  void text(const char* s, std::size_t n) {
    if (n > sizeof buf_ / 2) {
      flush();
      std::fwrite(s, 1, n, file_);
      return;
    }
    char* p = room(n);
    std::memcpy(p, s, n);
    pos_ += n;
  }
  void character(char c) {
    *room(1) = c;
    ++pos_;
  }
  void scientific(double v, int precision, int width, bool left) {
    if (!std::isfinite(v)) ++nonfinite_;
    char* p = room(static_cast<std::size_t>(width) + 40);
    pos_ = static_cast<std::size_t>(put_scientific(p, v, precision, width, left) - buf_);
  }
  void integer(int v) {
    char* p = room(12);
    pos_ = static_cast<std::size_t>(put_integer(p, v) - buf_);
  }
  // Non-finite numbers that reached this buffer as text.
  void add_nonfinite(long n) { nonfinite_ += n; }
  void flush() {
    if (pos_ > 0) std::fwrite(buf_, 1, pos_, file_);
    pos_ = 0;
  }
  // The threads that format the pieces of a long array.
  worker_team* team() const { return team_; }

 private:
  char* room(std::size_t n) {
    if (pos_ + n > sizeof buf_) flush();
    return buf_ + pos_;
  }
  FILE* file_;
  long& nonfinite_;
  worker_team* team_;
  std::size_t pos_ = 0;
  char buf_[1 << 16];
};

// Data-file text held in memory (the same interface as data_buffer), for
// an array that is made in the same pass over the cells as the one before
// it but written after it.
class text_block {
 public:
  // `team`: the threads that format the pieces of a long array written
  // into this block (none: threads of their own).
  explicit text_block(worker_team* team = nullptr) : team_(team) {}
  worker_team* team() const { return team_; }

  void text(const char* s, std::size_t n) {
    if (n == 0) return;
    std::memcpy(room(n), s, n);
    pos_ += n;
  }
  void character(char c) {
    *room(1) = c;
    ++pos_;
  }
  void scientific(double v, int precision, int width, bool left) {
    if (!std::isfinite(v)) ++nonfinite_;
    char* p = room(static_cast<std::size_t>(width) + 40);
    pos_ = static_cast<std::size_t>(put_scientific(p, v, precision, width, left) - text_.data());
  }
  void integer(int v) {
    char* p = room(12);
    pos_ = static_cast<std::size_t>(put_integer(p, v) - text_.data());
  }
  // Non-finite numbers that reached this block as text.
  void add_nonfinite(long n) { nonfinite_ += n; }
  // To a data_buffer or another text_block.
  template <class Out>
  void write_to(Out& out) const {
    out.text(text_.data(), pos_);
    out.add_nonfinite(nonfinite_);
  }
  // Empty again; the memory is kept for the next text.
  void clear() {
    pos_ = 0;
    nonfinite_ = 0;
  }
  // The memory beyond the text given back (for a block held until later).
  void trim() {
    text_.resize(pos_);
    text_.shrink_to_fit();
  }

 private:
  char* room(std::size_t n) {
    if (pos_ + n > text_.size()) text_.resize(std::max(2 * text_.size(), pos_ + n + 4096));
    return text_.data() + pos_;
  }
  std::string text_;
  std::size_t pos_ = 0;
  long nonfinite_ = 0;
  worker_team* team_ = nullptr;
};

// " %W.Pe" texts of the values of one grid axis, remembered by node index:
// records that repeat the coordinates of the nodes (the zone lines of the
// elements) format each one once. A value that differs, to the bit, from
// the one remembered for its index is formatted again, so the text is
// always that of the value given.
class axis_texts {
 public:
  axis_texts(int count, int precision, int width)
      : entries_(static_cast<std::size_t>(count > 0 ? count : 0)),
        precision_(precision),
        width_(width) {}
  template <class Out>
  void put(Out& out, int index, double v) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size() || width_ > 40 ||
        precision_ > 24 || !std::isfinite(v)) {
      out.character(' ');
      out.scientific(v, precision_, width_, false);
      return;
    }
    entry& e = entries_[static_cast<std::size_t>(index)];
    if (!e.set || std::memcmp(&e.value, &v, sizeof v) != 0) {
      char text[80];
      text[0] = ' ';
      e.length = static_cast<unsigned char>(put_scientific(text + 1, v, precision_, width_, false) -
                                            text);
      std::memcpy(e.text, text, e.length);
      e.value = v;
      e.set = true;
    }
    out.text(e.text, e.length);
  }

 private:
  struct entry {
    double value = 0;
    bool set = false;
    unsigned char length = 0;
    char text[46];
  };
  std::vector<entry> entries_;
  int precision_;
  int width_;
};

// The "%20.12e" texts of recently written values, by the bits of the
// value (a direct-mapped table): node arrays repeat values from node to
// node without forming runs (a mixing fraction that varies along one axis
// only, ...), and each is then formatted once. A value is looked up by all
// its bits, so the text is always that of the value given.
class node_value_texts {
 public:
  // The text of v and its length.
  const char* text(double v, std::size_t& length) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    entry& e = entries_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - table_bits)];
    if (!e.set || e.bits != bits) {
      char text[80];
      e.length = static_cast<unsigned char>(put_scientific(text, v, 12, 20, false) - text);
      std::memcpy(e.text, text, e.length);
      e.bits = bits;
      e.set = true;
    }
    length = e.length;
    return e.text;
  }

 private:
  static constexpr int table_bits = 10;
  struct entry {
    std::uint64_t bits = 0;
    bool set = false;
    unsigned char length = 0;
    char text[38];
  };
  entry entries_[std::size_t{1} << table_bits];
};

// The table shared by the node array writers (of this thread).
inline node_value_texts& shared_node_value_texts() {
  thread_local node_value_texts texts;
  return texts;
}

// Where a run-length encoding stands between two values: the value of the
// run being counted (0 before the first value), how many values it holds
// so far (0 before the first value) and how many runs the current line
// holds.
template <class T>
struct run_state {
  T held = 0;
  int count = 0;
  int runs_on_line = 0;
};

// The run-length encoding of one array, fed value by value: equal
// neighbours make one run. Every line begins with five blanks; `Style`
// puts a run (put_run(out, value, count)) and gives the text after each
// run but the last (`separator`) and the runs a line (`runs_per_line`);
// the last run is ended by a newline. An encoder can also take up an
// array where another one stood (`state`): it then writes only the runs
// that end in its own values, and the text of the two follows on.
template <class Out, class T, class Style>
class run_encoder {
 public:
  explicit run_encoder(Out& out) : out_(out) { out_.text("     ", 5); }
  run_encoder(Out& out, const run_state<T>& from)
      : out_(out), held_(from.held), count_(from.count), runs_on_line_(from.runs_on_line) {}
  void value(T v) {
    if (count_ == 0) {
      held_ = v;
      count_ = 1;
      return;
    }
    if (v == held_) {
      ++count_;
      return;
    }
    style_.put_run(out_, held_, count_);
    out_.text(Style::separator, sizeof Style::separator - 1);
    held_ = v;
    count_ = 1;
    if (++runs_on_line_ == Style::runs_per_line) {
      out_.text("\n     ", 6);
      runs_on_line_ = 0;
    }
  }
  // An inactive node of a node array: it repeats the held value (an
  // inactive first node gives 0.0) in an array of doubles and is -1 in an
  // array of integers.
  void inactive() {
    if constexpr (std::is_floating_point_v<T>) {
      value(held_);
    } else {
      value(-1);
    }
  }
  // n more values equal to the held one (after value()).
  void add_held(int n) { count_ += n; }
  void finish() {
    if (count_ > 0) style_.put_run(out_, held_, count_);
    out_.character('\n');
  }

 private:
  Out& out_;
  Style style_;
  T held_ = 0;
  int count_ = 0;
  int runs_on_line_ = 0;
};

// Node arrays: six runs a line, each followed by a blank. Doubles: runs
// "%20.12e" or "%d*%-20.12e". Integers: runs "%d" or "%d*%d".
template <class T>
struct node_run_style {
  static constexpr char separator[] = " ";
  static constexpr int runs_per_line = 6;
  template <class Out>
  void put_run(Out& out, T held, int count) {
    if constexpr (std::is_floating_point_v<T>) {
      if (count == 1 && !std::isfinite(held)) {
        out.scientific(held, 12, 20, false);  // counted by the output
      } else if (count == 1) {
        std::size_t length = 0;
        const char* text = texts.text(held, length);  // "%20.12e"
        out.text(text, length);
      } else {
        out.integer(count);  // "%d*%-20.12e"
        out.character('*');
        out.scientific(held, 12, 20, true);
      }
    } else {
      if (count > 1) {
        out.integer(count);
        out.character('*');
      }
      out.integer(held);
    }
  }
  node_value_texts& texts = shared_node_value_texts();
};

// ---------------------------------------------------------------------
// Arrays formatted in pieces. A long array is cut into pieces of
// consecutive items; the pieces are formatted by a few threads at once,
// each into its own text block, and the blocks are written in order, the
// blocks of one round while the next round is formatted. The text is that
// of one encoder fed every item in order: the runs of every piece are
// decided first, from which the state every piece starts from follows in
// order, so a run that crosses a piece boundary is still one run and the
// lines break where they would.

// Text made in pieces, in order.
struct text_chain {
  std::vector<text_block> blocks;
  template <class Out>
  void write_to(Out& out) const {
    for (const text_block& b : blocks) b.write_to(out);
  }
};

// The items of a long array in a piece, and of a short array in all.
inline constexpr std::size_t piece_items_default = std::size_t{1} << 15;

// How [0, count) is cut: `pieces` pieces of `items` items (the last one
// shorter), formatted by `threads` threads (1 to `pieces`).
struct piece_plan {
  std::size_t count = 0;
  std::size_t items = 1;
  std::size_t pieces = 0;
  unsigned threads = 1;
  std::size_t begin(std::size_t piece) const { return std::min(count, piece * items); }
  std::size_t end(std::size_t piece) const { return std::min(count, (piece + 1) * items); }
};

// The plan of an array of `count` items, pieces of `items` (0: the
// default), a thread for every `thread_items` items at most. A short
// array, or a process on one processor, is one thread; with small parts on
// (the tests) the pieces are small and many.
inline piece_plan plan_pieces(std::size_t count, std::size_t items = 0,
                              std::size_t thread_items = min_part_items) {
  piece_plan plan;
  plan.count = count;
  plan.threads = part_count(count, thread_items);
  if (items == 0) items = piece_items_default;
  if (small_parts()) items = 1 + count / 97;
  plan.items = std::max<std::size_t>(items, 1);
  plan.pieces = (count + plan.items - 1) / plan.items;
  plan.threads = static_cast<unsigned>(
      std::max<std::size_t>(1, std::min<std::size_t>(plan.threads, plan.pieces)));
  return plan;
}

// format(piece, block) for every piece of the plan, into an empty block;
// the blocks go to `out` in piece order. Up to `threads` threads take the
// pieces in order, one at a time, each as soon as it has finished the one
// before; the calling thread writes every block as soon as it and all
// before it are formatted, and formats a piece itself while the next
// block to write is not ready. At most two blocks a thread are held at
// once: a piece is taken only when the block it is formatted into has
// been written. A piece (or a write to `out`) that throws stops the
// others; its exception (the first in piece order) is thrown once every
// thread has stopped.
template <class Out, class Format>
void write_pieces(Out& out, const piece_plan& plan, const Format& format) {
  if (plan.pieces == 0) return;
  const unsigned threads = std::max(1u, plan.threads);
  if (threads == 1) {
    text_block block;
    for (std::size_t i = 0; i < plan.pieces; ++i) {
      format(i, block);
      block.write_to(out);
      block.clear();
    }
    return;
  }
  const std::size_t window = 2 * static_cast<std::size_t>(threads);
  std::vector<text_block> blocks(window);
  // ready[slot]: 1 + the piece whose block in that slot is formatted.
  std::vector<std::atomic<std::size_t>> ready(window);
  std::vector<std::exception_ptr> failed(window);
  std::atomic<std::size_t> next{0};     // the next piece to take
  std::atomic<std::size_t> written{0};  // the blocks written so far
  std::atomic<unsigned> events{0};      // counts the blocks made ready
  std::atomic<bool> stopped{false};     // a piece threw
  std::exception_ptr write_failure;      // of the calling thread's writes
  auto stop = [&] {
    stopped.store(true);
    // A change of the count wakes the threads that wait for a free slot.
    written.store(std::numeric_limits<std::size_t>::max());
    written.notify_all();
  };
  // Formats piece i into its slot and marks it ready.
  auto take = [&](std::size_t i) {
    const std::size_t slot = i % window;
    try {
      format(i, blocks[slot]);
    } catch (...) {
      failed[slot] = std::current_exception();
      stop();
    }
    ready[slot].store(i + 1, std::memory_order_release);
    events.fetch_add(1, std::memory_order_release);
    events.notify_one();
  };
  run_parts(out.team(), threads, threads, [&](unsigned part, std::size_t, std::size_t) {
    if (part != 0) {
      for (;;) {
        const std::size_t i = next.fetch_add(1);
        if (i >= plan.pieces) return;
        for (std::size_t w = written.load(std::memory_order_acquire);
             i >= w + window && !stopped.load(); w = written.load(std::memory_order_acquire)) {
          written.wait(w);
        }
        if (stopped.load()) return;
        take(i);
      }
    }
    for (std::size_t w = 0; w < plan.pieces && !stopped.load();) {
      const unsigned seen = events.load(std::memory_order_acquire);
      const std::size_t slot = w % window;
      if (ready[slot].load(std::memory_order_acquire) == w + 1) {
        if (failed[slot]) return;  // its piece threw: nothing more is written
        try {
          blocks[slot].write_to(out);
        } catch (...) {
          write_failure = std::current_exception();
          stop();
          return;
        }
        blocks[slot].clear();
        written.store(++w, std::memory_order_release);
        written.notify_all();
        continue;
      }
      // The next block is not ready: take a piece whose slot is free.
      std::size_t i = next.load();
      if (i < plan.pieces && i < w + window && next.compare_exchange_strong(i, i + 1)) {
        take(i);
        continue;
      }
      events.wait(seen);
    }
  });
  if (!stopped.load()) return;
  // A failed write comes before every piece not yet written.
  if (write_failure) std::rethrow_exception(write_failure);
  std::size_t first = 0;
  std::exception_ptr failure;
  for (std::size_t slot = 0; slot < window; ++slot) {
    const std::size_t piece = ready[slot].load();
    if (failed[slot] && (!failure || piece < first)) {
      failure = failed[slot];
      first = piece;
    }
  }
  std::rethrow_exception(failure);
}

// The runs of a piece of a run-length array, decided before any of them
// is formatted: fed the piece's values as an encoder would be, it keeps
// each run (value and count) and the inactive nodes before the first value
// (which repeat the value held before the piece). Values are compared as
// the encoder compares them (==: 0.0 and -0.0 are one run, a NaN is never
// equal to anything).
template <class T>
class run_list {
 public:
  void value(T v) {
    if (!runs_.empty() && v == runs_.back().value) {
      ++runs_.back().count;
    } else {
      runs_.push_back({v, 1});
    }
  }
  void inactive() {
    if constexpr (std::is_floating_point_v<T>) {
      if (runs_.empty()) {
        ++lead_;
      } else {
        value(runs_.back().value);
      }
    } else {
      value(-1);
    }
  }

  // The state after the piece, from the state before it.
  run_state<T> after(run_state<T> s, int runs_per_line) const {
    auto close = [&](std::size_t runs) {
      s.runs_on_line = static_cast<int>((s.runs_on_line + runs) % runs_per_line);
    };
    if (lead_ > 0) {
      if (s.count == 0) {  // the first inactive node begins a run of 0.0
        s.held = 0;
        s.count = static_cast<int>(lead_);
      } else if (s.held == s.held) {
        s.count += static_cast<int>(lead_);
      } else {  // a NaN: every repetition is a run of its own
        close(lead_);
        s.count = 1;
      }
    }
    if (runs_.empty()) return s;
    const std::size_t inner = runs_.size() - 1;  // runs the piece itself ends
    if (s.count == 0 || runs_.front().value == s.held) {
      close(inner);
      if (s.count > 0 && inner == 0) {
        s.count += runs_.back().count;
        return s;
      }
    } else {
      close(1 + inner);
    }
    s.held = runs_.back().value;
    s.count = runs_.back().count;
    return s;
  }

  // The piece's values again, to an encoder that stands where the piece
  // begins.
  template <class Encoder>
  void replay(Encoder& e) const {
    for (std::size_t k = 0; k < lead_; ++k) e.inactive();
    for (const run& r : runs_) {
      e.value(r.value);
      e.add_held(r.count - 1);
    }
  }

 private:
  struct run {
    T value;
    int count;
  };
  std::size_t lead_ = 0;
  std::vector<run> runs_;
};

// One run-length array of a pass: its values and how its runs are put.
template <class T, class Style>
struct runs_lane {
  using value_type = T;
  template <class Out>
  using encoder = run_encoder<Out, T, Style>;
  using runs = run_list<T>;
  static constexpr int runs_per_line = Style::runs_per_line;
};

// Several run-length arrays made from one walk over the items [0, count):
// feed(begin, end, lanes&...) feeds every lane (one per array, each with
// value(v) and inactive()) the values of the items begin .. end-1 in
// order. The first array goes to `out`; the text of each of the others
// is returned, to be written after it. The text is that of one encoder
// per array fed every item in order. `feed` is called once for every
// piece, from several threads at once for different pieces, and may write
// only what belongs to its own items; the runs it gives are formatted
// afterwards, without another look at the items.
template <class... Lanes, class Out, class Feed>
std::array<text_chain, sizeof...(Lanes) - 1> write_runs(Out& out, std::size_t count,
                                                       const Feed& feed,
                                                       std::size_t piece_items = 0) {
  using states = std::tuple<run_state<typename Lanes::value_type>...>;
  using run_lists = std::tuple<typename Lanes::runs...>;
  constexpr std::size_t lanes = sizeof...(Lanes);
  const auto each = std::index_sequence_for<Lanes...>{};
  const piece_plan plan = plan_pieces(count, piece_items);
  std::array<text_chain, lanes - 1> rest;
  if (plan.pieces <= 1 || (plan.threads <= 1 && piece_items == 0)) {
    // A short array, or one thread: one encoder per array, fed directly.
    for (text_chain& chain : rest) chain.blocks.resize(1);
    [&]<std::size_t... L>(std::index_sequence<L...>) {
      auto make = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
        using lane = std::tuple_element_t<K, std::tuple<Lanes...>>;
        if constexpr (K == 0) {
          return typename lane::template encoder<Out>(out);
        } else {
          return typename lane::template encoder<text_block>(rest[K - 1].blocks[0]);
        }
      };
      auto encoders = std::tuple(make(std::integral_constant<std::size_t, L>{})...);
      std::apply([&](auto&... e) { feed(std::size_t{0}, count, e...); }, encoders);
      (std::get<L>(encoders).finish(), ...);
    }(each);
    return rest;
  }
  // The runs of every piece, decided in one walk over the items.
  std::vector<run_lists> runs(plan.pieces);
  run_parts(out.team(), plan.pieces,
            plan.threads,
            [&](unsigned, std::size_t begin, std::size_t end) {
              for (std::size_t i = begin; i < end; ++i) {
                std::apply([&](auto&... r) { feed(plan.begin(i), plan.end(i), r...); }, runs[i]);
              }
            });
  // The state every piece starts from, and the one after the last.
  std::vector<states> from(plan.pieces + 1);
  for (std::size_t i = 0; i < plan.pieces; ++i) {
    [&]<std::size_t... L>(std::index_sequence<L...>) {
      ((std::get<L>(from[i + 1]) = std::get<L>(runs[i]).after(
            std::get<L>(from[i]), std::tuple_element_t<L, std::tuple<Lanes...>>::runs_per_line)),
       ...);
    }(each);
  }
  for (text_chain& chain : rest) chain.blocks.resize(plan.pieces + 2);
  out.text("     ", 5);
  for (text_chain& chain : rest) chain.blocks.front().text("     ", 5);
  // The block of lane L for piece i (lane 0: the block being written).
  auto block = [&]<std::size_t L>(std::integral_constant<std::size_t, L>, std::size_t i,
                                  text_block& first) -> text_block& {
    if constexpr (L == 0) {
      return first;
    } else {
      return i == plan.pieces ? rest[L - 1].blocks.back() : rest[L - 1].blocks[i + 1];
    }
  };
  write_pieces(out, plan, [&](std::size_t i, text_block& first) {
    [&]<std::size_t... L>(std::index_sequence<L...>) {
      std::tuple<typename Lanes::template encoder<text_block>...> encoders(
          typename Lanes::template encoder<text_block>(
              block(std::integral_constant<std::size_t, L>{}, i, first),
              std::get<L>(from[i]))...);
      (std::get<L>(runs[i]).replay(std::get<L>(encoders)), ...);
    }(each);
    runs[i] = run_lists{};  // formatted: its memory goes back
    // The other arrays' blocks are held until the first array is written:
    // they keep only their text (a block grows by doubling).
    for (text_chain& chain : rest) chain.blocks[i + 1].trim();
  });
  // The last run of every array: the first one's to `out`.
  text_block last_text;
  [&]<std::size_t... L>(std::index_sequence<L...>) {
    std::tuple<typename Lanes::template encoder<text_block>...> encoders(
        typename Lanes::template encoder<text_block>(
            block(std::integral_constant<std::size_t, L>{}, plan.pieces, last_text),
            std::get<L>(from[plan.pieces]))...);
    std::apply([](auto&... e) { (e.finish(), ...); }, encoders);
  }(each);
  last_text.write_to(out);
  return rest;
}

using node_doubles_lane = runs_lane<double, node_run_style<double>>;
using node_integers_lane = runs_lane<int, node_run_style<int>>;

template <class Field>
concept cell_double_field = std::invocable<const Field&, const cell&> &&
    std::convertible_to<std::invoke_result_t<const Field&, const cell&>, double>;

template <class Field>
concept cell_integer_field = std::invocable<const Field&, const cell&> &&
    std::convertible_to<std::invoke_result_t<const Field&, const cell&>, int>;

template <class Field>
concept cell_mix_field = std::invocable<const Field&, const cell&> &&
    std::convertible_to<std::invoke_result_t<const Field&, const cell&>, mix>;

// Whether a node is active: the writer's copy of the flags (model
// active_nodes, made with the boundary counts at the start of a period's
// records) when there is one for every cell, else the cell's own flag. The
// copy spares the array writers a look at the cells of inactive nodes and
// at the flag's place in the cells of active ones.
class node_activity {
 public:
  explicit node_activity(const model& m)
      : flags_(m.active_nodes.size() == m.cells.size() ? m.active_nodes.data() : nullptr) {}
  bool operator()(std::size_t n, const cell& c) const {
    return flags_ != nullptr ? flags_[n] != 0 : c.cell_active != 0;
  }

 private:
  const unsigned char* flags_;
};

// One value per node, every node of the grid, in cell order. An active
// node's value is field times factor; an inactive node repeats the held
// value (an inactive first node gives 0.0). `field` is a pointer to a
// double member of `cell` or any callable taking a `const cell&`.
template <cell_double_field Field>
int write_node_doubles(run_context& rc, const model& m, const Field& field, double factor) {
  data_buffer out(rc);
  const node_activity active(m);
  write_runs<node_doubles_lane>(out, m.cells.size(), [&](std::size_t begin, std::size_t end,
                                                         auto& runs) {
    for (std::size_t n = begin; n < end; ++n) {
      const cell& c = m.cells[n];
      if (active(n, c)) {
        runs.value(static_cast<double>(std::invoke(field, c)) * factor);
      } else {
        runs.inactive();
      }
    }
  });
  return 1;
}

// One integer per node, every node of the grid, in cell order; an inactive
// node is written as -1.
template <cell_integer_field Field>
int write_node_integers(run_context& rc, const model& m, const Field& field) {
  data_buffer out(rc);
  const node_activity active(m);
  write_runs<node_integers_lane>(out, m.cells.size(), [&](std::size_t begin, std::size_t end,
                                                          auto& runs) {
    for (std::size_t n = begin; n < end; ++n) {
      const cell& c = m.cells[n];
      if (active(n, c)) {
        runs.value(static_cast<int>(std::invoke(field, c)));
      } else {
        runs.inactive();
      }
    }
  });
  return 1;
}

// Two integer node arrays as write_node_integers writes them, made in one
// pass over the cells: the first goes to the data file, the second is
// returned as text, to be written (write_text) after the records between.
template <cell_integer_field First, cell_integer_field Second>
text_chain write_node_integers_keep_second(run_context& rc, const model& m, const First& first,
                                           const Second& second) {
  data_buffer out(rc);
  const node_activity active(m);
  auto kept = write_runs<node_integers_lane, node_integers_lane>(
      out, m.cells.size(), [&](std::size_t begin, std::size_t end, auto& runs, auto& later) {
        for (std::size_t n = begin; n < end; ++n) {
          const cell& c = m.cells[n];
          if (active(n, c)) {
            runs.value(static_cast<int>(std::invoke(first, c)));
            later.value(static_cast<int>(std::invoke(second, c)));
          } else {
            runs.inactive();
            later.inactive();
          }
        }
      });
  return std::move(kept[0]);
}

// Text held in memory, to the data file.
template <class Text>
void write_text(run_context& rc, const Text& text) {
  data_buffer out(rc);
  text.write_to(out);
}

// The three node arrays of a mix per node, i1 and i2 as write_node_integers
// and f1 as write_node_doubles (factor 1) write them, one after the other,
// made in a single pass over the cells: the i1 array goes to the data file
// as it is made, the other two are held in memory until it is complete.
template <cell_mix_field Field>
int write_node_mixes(run_context& rc, const model& m, const Field& field) {
  data_buffer out(rc);
  const node_activity active(m);
  const auto later = write_runs<node_integers_lane, node_integers_lane, node_doubles_lane>(
      out, m.cells.size(),
      [&](std::size_t begin, std::size_t end, auto& i1, auto& i2, auto& f1) {
        for (std::size_t n = begin; n < end; ++n) {
          const cell& c = m.cells[n];
          if (active(n, c)) {
            const mix x = std::invoke(field, c);
            i1.value(x.i1);
            i2.value(x.i2);
            f1.value(static_cast<double>(x.f1) * 1.0);
          } else {
            i1.inactive();
            i2.inactive();
            f1.inactive();
          }
        }
      });
  later[0].write_to(out);
  later[1].write_to(out);
  return 1;
}

// The nodes of several node arrays written from one look at the cells:
// which nodes are active, and, in cell order, the active nodes where a
// written field may differ from its plain value (0.0, or the empty mix).
// Every other active node has the plain value in all of those arrays, so
// the arrays are written without touching those cells again.
struct node_selection {
  std::vector<unsigned char> active;
  std::vector<int> listed;
};

// The selection of the active nodes for which `listed(cell)` holds.
template <class Listed>
node_selection select_nodes(const model& m, const Listed& listed) {
  node_selection s;
  s.active.resize(m.cells.size());
  for (std::size_t n = 0; n < m.cells.size(); ++n) {
    const cell& c = m.cells[n];
    s.active[n] = c.cell_active != 0;
    if (c.cell_active && listed(c)) s.listed.push_back(static_cast<int>(n));
  }
  return s;
}

// The listed nodes of `s` from node `begin` on: the first index into
// s.listed of a node at or after it.
inline std::size_t first_listed(const node_selection& s, std::size_t begin) {
  return static_cast<std::size_t>(
      std::lower_bound(s.listed.begin(), s.listed.end(), begin,
                       [](int n, std::size_t b) { return static_cast<std::size_t>(n) < b; }) -
      s.listed.begin());
}

// write_node_doubles(rc, m, field, 1.0) for a field that is 0.0 at every
// active node that `s` does not list.
template <cell_double_field Field>
int write_node_doubles(run_context& rc, const model& m, const node_selection& s,
                       const Field& field) {
  data_buffer out(rc);
  write_runs<node_doubles_lane>(out, s.active.size(), [&](std::size_t begin, std::size_t end,
                                                          auto& runs) {
    std::size_t next = first_listed(s, begin);
    for (std::size_t n = begin; n < end; ++n) {
      if (!s.active[n]) {
        runs.inactive();
      } else if (next < s.listed.size() && static_cast<std::size_t>(s.listed[next]) == n) {
        runs.value(static_cast<double>(std::invoke(field, m.cells[n])) * 1.0);
        ++next;
      } else {
        runs.value(0.0);
      }
    }
  });
  return 1;
}

// write_node_mixes(rc, m, field) for a field that is the empty mix at
// every active node that `s` does not list.
template <cell_mix_field Field>
int write_node_mixes(run_context& rc, const model& m, const node_selection& s,
                     const Field& field) {
  data_buffer out(rc);
  const mix plain{};
  const auto later = write_runs<node_integers_lane, node_integers_lane, node_doubles_lane>(
      out, s.active.size(),
      [&](std::size_t begin, std::size_t end, auto& i1, auto& i2, auto& f1) {
        std::size_t next = first_listed(s, begin);
        for (std::size_t n = begin; n < end; ++n) {
          if (!s.active[n]) {
            i1.inactive();
            i2.inactive();
            f1.inactive();
            continue;
          }
          mix x = plain;
          if (next < s.listed.size() && static_cast<std::size_t>(s.listed[next]) == n) {
            x = std::invoke(field, m.cells[n]);
            ++next;
          }
          i1.value(x.i1);
          i2.value(x.i2);
          f1.value(static_cast<double>(x.f1) * 1.0);
        }
      });
  later[0].write_to(out);
  later[1].write_to(out);
  return 1;
}

// Element arrays of doubles: four runs a line, each followed by two
// blanks; runs "%14e" or "%d*%-14e".
struct element_run_style {
  static constexpr char separator[] = "  ";
  static constexpr int runs_per_line = 4;
  template <class Out>
  void put_run(Out& out, double held, int count) {
    if (count == 1) {
      out.scientific(held, 6, 14, false);  // "%14e"
    } else {
      out.integer(count);  // "%d*%-14e"
      out.character('*');
      out.scientific(held, 6, 14, true);
    }
  }
};

using element_doubles_lane = runs_lane<double, element_run_style>;

// One value per active element (is_element and elt_active), in cell order,
// field times factor; four runs a line.
template <cell_double_field Field>
int write_element_doubles(run_context& rc, const model& m, const Field& field,
                          double factor) {
  data_buffer out(rc);
  write_runs<element_doubles_lane>(out, m.cells.size(), [&](std::size_t begin, std::size_t end,
                                                            auto& runs) {
    for (std::size_t n = begin; n < end; ++n) {
      const cell& c = m.cells[n];
      if (c.is_element == 0 || c.elt_active == 0) continue;
      runs.value(static_cast<double>(std::invoke(field, c)) * factor);
    }
  });
  return 1;
}

// values[0 .. count-1] times factor, "%16.7e" each without separator, six a
// line; a final newline unless nothing was written. No leading blanks.
int write_value_list(run_context& rc, const double* values, double factor, int count);

// The whole-grid range line X1 X2 Y1 Y2 Z1 Z2 from the first and the last
// node, in SI; with indent it begins with five blanks.
void write_grid_range(run_context& rc, const model& m, bool indent);

// The two cell print arrays of the initial conditions or of a period's
// output, each with its comment, range, IMOD line, the flags and END; both
// made in one pass over the cells.
void write_print_flags(run_context& rc, const model& m, const char* first_comment,
                       int cell::*first, const char* second_comment, int cell::*second);

}  // namespace dr
