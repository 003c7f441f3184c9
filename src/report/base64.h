// Base64 (RFC 4648, with padding) of bytes, for the data the model
// report's page carries inline.
#pragma once

#include <string>
#include <string_view>

namespace dr {

std::string base64(std::string_view bytes);

}  // namespace dr
