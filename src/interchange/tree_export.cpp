/*
 * Runs one export: walk_tree feeds the writer of the chosen format, and both writers sit on one
 * OutputBytes, which is finished last so that the closing bracket still passes through it.
 */
#include "interchange/tree_export.h"

#include <ctime>

#include "core/build_settings.h"
#include "interchange/csv_writer.h"
#include "interchange/ncdu_writer.h"
#include "interchange/output_bytes.h"

namespace dustora::interchange {

std::optional<ExportFormat> export_format(std::string_view word) {
    if (word == "ncdu")
        return ExportFormat::ncdu;
    if (word == "csv")
        return ExportFormat::csv;
    return std::nullopt;
}

ExportOutcome export_tree(const std::string& root, ExportFormat format, std::ostream& out,
                          bool gzip, unsigned readers, std::shared_ptr<StopFlag> stop) {
    OutputBytes bytes(out, gzip);
    ExportOutcome outcome;
    if (format == ExportFormat::csv) {
        CsvWriter writer(bytes);
        outcome.count = walk_tree(root, writer, readers, std::move(stop));
    } else {
        NcduWriter writer(bytes, APP_VERSION, static_cast<std::int64_t>(std::time(nullptr)));
        outcome.count = walk_tree(root, writer, readers, std::move(stop));
        if (!outcome.count.stopped)
            writer.finish();
    }
    // finish stands first in the condition so that it runs for a stopped walk too, and what was
    // buffered still goes to the stream.
    outcome.written = bytes.finish() && !outcome.count.stopped;
    return outcome;
}

}  // namespace dustora::interchange
