// JSON text for the programs that print it (the check program's records,
// the editor files).
#pragma once

#include <string>

namespace dr {

// A JSON string literal of `text` (quoted, escaped, invalid UTF-8 replaced).
std::string json_string(const std::string& text);

}  // namespace dr
