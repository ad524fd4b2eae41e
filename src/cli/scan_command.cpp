#include "cli/scan_command.h"

#include <algorithm>
#include <memory>

#include "cli/json_writer.h"
#include "cli/run_to_final.h"
#include "fileinfo/size_text.h"
#include "platform/files.h"
#include "platform/system.h"
#include "scan/scan_engine.h"

namespace dustora::cli {

namespace {

void write_result(const std::string& root, const scan::ScanResult& r, std::ostream& out) {
    out << "{\"root\": " << json_string(root) << ", \"total_bytes\": " << r.total_bytes
        << ", \"file_count\": " << r.file_count << ", \"cat_bytes\": [";
    for (std::size_t i = 0; i < r.cat_bytes.size(); ++i) {
        out << (i ? ", " : "") << "[" << json_string(r.cat_bytes[i].first) << ", "
            << r.cat_bytes[i].second << "]";
    }
    out << "], \"big_files\": [";
    for (std::size_t i = 0; i < r.big_files.size(); ++i) {
        out << (i ? ", " : "") << "[" << json_string(r.big_files[i].first) << ", "
            << r.big_files[i].second << "]";
    }
    // Folder keys sorted, so the same tree always prints the same text.
    std::vector<const std::pair<const std::string, std::uint64_t>*> dirs;
    dirs.reserve(r.dir_sizes.size());
    for (const auto& item : r.dir_sizes) {
        dirs.push_back(&item);
    }
    std::sort(dirs.begin(), dirs.end(), [](auto* a, auto* b) { return a->first < b->first; });
    out << "], \"dir_sizes\": {";
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        out << (i ? ", " : "") << json_string(dirs[i]->first) << ": " << dirs[i]->second;
    }
    out << "}}\n";
}

}  // namespace

int scan_command(const std::string& target, unsigned readers, std::ostream& out,
                 std::ostream& err) {
    if (!platform::exists(target)) {
        err << "dustora-cli: no such file or folder: " << target << "\n";
        return 1;
    }
    if (!platform::is_directory(target)) {
        err << "dustora-cli: not a folder: " << target << "\n";
        return 1;
    }
    auto queue = std::make_shared<scan::ScanQueue>();
    scan::ScanEngine engine(target, queue, std::make_shared<scan::StopFlag>(false), readers);
    const bool show_progress = platform::stderr_is_terminal();
    const scan::ScanMessage message = run_to_final<scan::ScanProgress>(
        [&engine] { engine.run(); }, *queue,
        [&](const scan::ScanProgress& p) {
            if (!show_progress)
                return;
            err << "\r" << fileinfo::with_commas(p.file_count) << " files, "
                << fileinfo::human_size(static_cast<double>(p.total_bytes)) << std::flush;
        });
    if (show_progress)
        err << "\n";
    if (const auto* done = std::get_if<scan::ScanDone>(&message)) {
        write_result(target, done->result, out);
        out.flush();
        return out.good() ? 0 : 1;
    }
    const auto* error = std::get_if<scan::ScanError>(&message);
    err << "dustora-cli: scan failed: " << (error ? error->text : kind_of(message)) << "\n";
    return 1;
}

}  // namespace dustora::cli
