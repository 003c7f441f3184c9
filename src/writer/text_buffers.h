// Data-file text on its way to the file: a block buffer that goes to the
// data file in large writes, a block held in memory to be written later,
// and the caches of the texts of values formatted before (by axis node,
// by the bits of a value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_context.h"
#include "writer/number_text.h"

namespace dr {

// A block of data-file text on its way to the data file. When the run
// makes the records for their numbers only (rc.data_file_numbers_only: the
// check program, the Python module), no text is made: the numbers that are
// not finite are counted all the same, which is what the records are made
// for there.
class data_buffer {
 public:
  explicit data_buffer(run_context& rc)
      : file_(rc.files.data_file),
        nonfinite_(rc.nonfinite_values),
        team_(&rc.workers),
        counting_(rc.data_file_numbers_only) {}
  ~data_buffer() { flush(); }
  data_buffer(const data_buffer&) = delete;
  data_buffer& operator=(const data_buffer&) = delete;

  // Any length: a text longer than half the buffer goes out directly.
  void text(const char* s, std::size_t n) {
    if (counting_) return;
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
    if (counting_) return;
    *room(1) = c;
    ++pos_;
  }
  void scientific(double v, int precision, int width, bool left) {
    if (!std::isfinite(v)) ++nonfinite_;
    if (counting_) return;
    char* p = room(static_cast<std::size_t>(width) + 40);
    pos_ = static_cast<std::size_t>(put_scientific(p, v, precision, width, left) - buf_);
  }
  void integer(int v) {
    if (counting_) return;
    char* p = room(12);
    pos_ = static_cast<std::size_t>(put_integer(p, v) - buf_);
  }
  // Non-finite numbers that reached this buffer as text.
  void add_nonfinite(long n) { nonfinite_ += n; }
  // Only the numbers that are not finite are counted; no text is made.
  bool counting() const { return counting_; }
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
  bool counting_;
  std::size_t pos_ = 0;
  char buf_[1 << 16];
};

// Data-file text held in memory (the same interface as data_buffer), for
// an array that is made in the same pass over the cells as the one before
// it but written after it.
class text_block {
 public:
  // `team`: the threads that format the pieces of a long array written
  // into this block (none: threads of their own); `counting`: as the
  // data_buffer it goes to, only the numbers that are not finite counted.
  explicit text_block(worker_team* team = nullptr, bool counting = false)
      : team_(team), counting_(counting) {}
  worker_team* team() const { return team_; }
  bool counting() const { return counting_; }

  void text(const char* s, std::size_t n) {
    if (n == 0 || counting_) return;
    std::memcpy(room(n), s, n);
    pos_ += n;
  }
  void character(char c) {
    if (counting_) return;
    *room(1) = c;
    ++pos_;
  }
  void scientific(double v, int precision, int width, bool left) {
    if (!std::isfinite(v)) ++nonfinite_;
    if (counting_) return;
    char* p = room(static_cast<std::size_t>(width) + 40);
    pos_ = static_cast<std::size_t>(put_scientific(p, v, precision, width, left) - text_.data());
  }
  void integer(int v) {
    if (counting_) return;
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
  bool counting_ = false;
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
    if (out.counting() || index < 0 || static_cast<std::size_t>(index) >= entries_.size() ||
        width_ > 40 || precision_ > 24 || !std::isfinite(v)) {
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

}  // namespace dr
