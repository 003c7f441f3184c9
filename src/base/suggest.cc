#include "base/suggest.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace dr {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

int edit_distance(const std::string& a, const std::string& b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // Three rows of the table: the one before the last, the last and this.
  std::vector<int> before(m + 1), last(m + 1), row(m + 1);
  for (std::size_t j = 0; j <= m; ++j) last[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= m; ++j) {
      const int change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      int d = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1])) {
        d = std::min(d, before[j - 2] + 1);
      }
      row[j] = d;
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[m];
}

std::string suggest_name(const std::string& word, const char* const* names, int count,
                         const int* synonym_of) {
  if (word.empty()) return {};
  // The first name of the synonyms of name i.
  const auto group = [synonym_of](int i) { return synonym_of != nullptr ? synonym_of[i] : i; };
  int best = 3;
  int closest_group = -1;
  std::string closest;
  bool tied = false;
  for (int i = 0; i < count; ++i) {
    const std::string name = names[i];
    const int d = edit_distance(word, name);
    if (d == 0) return {};  // the word is a name: nothing to suggest
    if (d < best) {
      best = d;
      closest = name;
      closest_group = group(i);
      tied = false;
    } else if (d == best && name != closest && group(i) != closest_group) {
      tied = true;
    }
  }
  // Two edits make almost any short word into another: one edit is allowed
  // for every three letters of the word, two at most.
  const int allowed = std::min(2, static_cast<int>(word.size()) / 3);
  if (!closest.empty() && !tied && best <= allowed) return closest;
  std::string completion;
  int completion_group = -1;
  for (int i = 0; i < count; ++i) {
    const std::string name = names[i];
    if (name.size() <= word.size()) continue;
    bool begins = true;
    for (std::size_t k = 0; k < word.size() && begins; ++k) begins = lower(name[k]) == lower(word[k]);
    if (!begins) continue;
    if (!completion.empty() && completion != name) {
      if (group(i) == completion_group) continue;  // a later synonym
      return {};
    }
    completion = name;
    completion_group = group(i);
  }
  return completion;
}

}  // namespace dr
