// The options of a block as rows, each an option's name and what the
// option does. The order of the rows is the order of the block's option
// list: it decides which option an abbreviation matches, the suggestions
// for a misspelt option and the order of the editor files.
#pragma once

#include <array>
#include <cstddef>

#include "input/reader.h"

namespace dr {

template <class Action>
struct option_row {
  const char* name;
  Action action;
};

// The rows of a block seen without their number: the names and the
// actions, one per option number.
template <class Action>
struct option_table {
  option_list names;
  const Action* actions;

  // What option `option` (a number from get_option) does; nullptr for a
  // result that is no option (the end, a keyword, an unknown word, a line
  // without an option).
  constexpr const Action* action(int option) const {
    return option >= 0 && option < names.count ? &actions[option] : nullptr;
  }
};

// Rows whose actions are equal are synonyms: one option under several
// names (an Action is compared with ==).
template <class Action, std::size_t N>
class option_rows {
 public:
  constexpr explicit option_rows(const option_row<Action> (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      names_[i] = rows[i].name;
      actions_[i] = rows[i].action;
      synonym_of_[i] = static_cast<int>(i);
      for (std::size_t j = 0; j < i; ++j) {
        if (rows[j].action == rows[i].action) {
          synonym_of_[i] = static_cast<int>(j);
          break;
        }
      }
    }
  }

  // The names in row order, as the line reader takes them, with their
  // synonyms.
  constexpr option_list list() const {
    return option_list{names_.data(), static_cast<int>(N), synonym_of_.data()};
  }

  constexpr option_table<Action> table() const { return {list(), actions_.data()}; }

  // What option `option` does (see option_table::action).
  constexpr const Action* action(int option) const { return table().action(option); }

 private:
  std::array<const char*, N> names_{};
  std::array<Action, N> actions_{};
  std::array<int, N> synonym_of_{};
};

// The rows of a block, N counted from the list:
//   constexpr auto rows = make_option_rows<what>({{"zone", what::zone}, ...});
template <class Action, std::size_t N>
constexpr option_rows<Action, N> make_option_rows(const option_row<Action> (&rows)[N]) {
  return option_rows<Action, N>(rows);
}

}  // namespace dr
