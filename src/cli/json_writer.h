#pragma once

#include <string>
#include <string_view>

namespace dustora::cli {

// A JSON string literal of a UTF-8 text. A byte that is not part of valid
// UTF-8 becomes the escape \udcXX (the surrogate-escape convention), so the
// text maps back to the same bytes.
std::string json_string(std::string_view text);

}  // namespace dustora::cli
