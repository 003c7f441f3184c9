// The name a misspelt word most likely meant, for the notes of a message.
#pragma once

#include <string>

namespace dr {

// The edits between `a` and `b`, letters compared without case: inserting,
// deleting or changing one letter, or swapping two neighbouring letters,
// each count one (no letter is edited twice).
int edit_distance(const std::string& a, const std::string& b);

// The name of `names` that `word` most likely meant: the one name closest
// to it when that is within two edits (one for every three letters of
// `word`: "hed" may be "head", "its" is not "units"), else the one name
// that begins with `word`; empty when no name or more than one fits, and
// when `word` is a name. Case is ignored. With `synonym_of` (for each name
// the number of the first name of its synonyms), synonyms count as one
// name: the first of them in the list is suggested.
std::string suggest_name(const std::string& word, const char* const* names, int count,
                         const int* synonym_of = nullptr);

}  // namespace dr
