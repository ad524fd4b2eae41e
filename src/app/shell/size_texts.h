#pragma once

#include <QString>
#include <cstdint>

namespace dustora::app {

// A size for a table cell (Latin units), and for a sentence (Arabic units).
QString size_cell(std::uint64_t bytes);
QString ar_size_text(std::uint64_t bytes);

}  // namespace dustora::app
