#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/worker_control.h"
#include "interchange/tree_walk.h"

namespace dustora::interchange {

enum class ExportFormat { ncdu, csv };

// The format a word names ("ncdu", "csv"); nothing for another.
std::optional<ExportFormat> export_format(std::string_view word);

struct ExportOutcome {
    WalkCount count;
    bool written = false;  // every byte reached the stream
};

// Walks `root` and writes it to `out` in `format`, gzip-compressed when
// `gzip` (throws std::runtime_error when this build has no gzip). A stopped
// walk leaves the document unfinished and `written` false.
ExportOutcome export_tree(const std::string& root, ExportFormat format, std::ostream& out,
                          bool gzip, unsigned readers, std::shared_ptr<StopFlag> stop);

}  // namespace dustora::interchange
