#include "datafile/text.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "base/parallel.h"

namespace dr::datafile {

void advise_huge_pages(void* p, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
  ::madvise(p, bytes, MADV_HUGEPAGE);  // a hint: without it, small pages
#else
  (void)p;
  (void)bytes;
#endif
}

line_index::line_index(std::string_view text) : text_(text) {
  // Parts of the text cut anywhere; a line belongs to the part its first
  // byte is in, so each part lists the lines that begin after its own
  // newlines.
  const std::size_t n = text.size();
  const unsigned parts = part_count(n, std::size_t{1} << 22);
  std::vector<std::vector<std::size_t>> found(parts);
  run_parts(n, parts, [&](unsigned p, std::size_t begin, std::size_t end) {
    std::vector<std::size_t>& out = found[p];
    out.reserve((end - begin) / 40 + 1);
    const char* base = text.data();
    const char* at = base + begin;
    const char* stop = base + end;
    while (at < stop) {
      const void* nl = std::memchr(at, '\n', static_cast<std::size_t>(stop - at));
      if (nl == nullptr) break;
      const char* next = static_cast<const char*>(nl) + 1;
      out.push_back(static_cast<std::size_t>(next - base));
      at = next;
    }
  });
  std::size_t total = 1;
  for (const auto& f : found) total += f.size();
  starts_.reserve(total + 1);
  starts_.push_back(0);
  for (const auto& f : found) starts_.insert(starts_.end(), f.begin(), f.end());
  // The end of the last line: a text that does not end with a newline has
  // one more line.
  if (starts_.back() != n) starts_.push_back(n);
  // The lines that end lists and the values on the others, by a few
  // threads: a value line's first character is never C, c or E, so most
  // lines are passed at a glance.
  const std::size_t lines = count();
  values_.resize(lines);
  const unsigned line_parts = part_count(lines, std::size_t{1} << 16);
  std::vector<std::vector<std::size_t>> ends(line_parts);
  run_parts(lines, line_parts, [&](unsigned p, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      values_[i] = 0;
      const std::size_t b = starts_[i];
      if (b == starts_[i + 1]) continue;  // the empty last line of no text
      const char c = text[b];
      if (c == 'C' || c == 'c' || ((c == 'E' || is_blank(c)) && is_end(line(i)))) {
        ends[p].push_back(i);
        continue;
      }
      const std::string_view l = line(i);
      if (l.find('*') != std::string_view::npos) {
        values_[i] = recount;  // runs: counted by the reader, which names a bad one
        continue;
      }
      // No repeat: the values are the fields, counted where they begin.
      std::uint32_t total = 0;
      bool in_field = false;
      for (const char ch : l) {
        const bool blank = is_blank(ch);
        total += !blank && !in_field;
        in_field = !blank;
      }
      values_[i] = total;
    }
  });
  for (const auto& e : ends) breaks_.insert(breaks_.end(), e.begin(), e.end());
}

std::size_t line_index::next_break(std::size_t from) const {
  const auto it = std::lower_bound(breaks_.begin(), breaks_.end(), from);
  return it == breaks_.end() ? count() : *it;
}

}  // namespace dr::datafile
