/*
 * Scans a folder and prints the result as one JSON object, written straight to the stream piece by
 * piece. scan_command checks the target, sets up the engine, lets run_scan drive it to its final
 * message, then prints the result and, when asked, keeps it in the history. Folder totals come
 * either from the result's path-keyed sizes or from the engine's folder tree, and the engine's
 * setting and the pointer given to write_result must agree on which. write_result also serves the
 * NTFS command, which adds fields of its own.
 */
#include "cli/scan_command.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <sstream>

#include "cli/history_commands.h"
#include "cli/json_writer.h"
#include "cli/run_to_final.h"
#include "fileinfo/size_text.h"
#include "history/history_file.h"
#include "platform/files.h"
#include "platform/system.h"
#include "scan/scan_engine.h"
#include "scan/size_kind.h"

namespace dustora::cli {

namespace {

// Written as an array of [name, bytes] pairs, which keeps the order the scan gave them.
void write_categories(const scan::CategoryBytes& cats, std::ostream& out) {
    out << "[";
    for (std::size_t i = 0; i < cats.size(); ++i)
        out << (i ? ", " : "") << "[" << json_string(cats[i].first) << ", " << cats[i].second
            << "]";
    out << "]";
}

// Folder keys sorted, so the same tree always prints the same text.
// Every folder of the result in path order, with its total by `kind`.
void write_folders(const scan::ScanResult& r, scan::SizeKind kind, std::ostream& out) {
    // Holds pointers to the keys rather than copies of the paths; they stay valid because the
    // result is not changed meanwhile.
    std::vector<const std::string*> dirs;
    dirs.reserve(r.dir_sizes.size());
    for (const auto& item : r.dir_sizes)
        dirs.push_back(&item.first);
    // Compares the strings, not the pointers, whose order would depend on where the keys lie in
    // memory.
    std::sort(dirs.begin(), dirs.end(), [](auto* a, auto* b) { return *a < *b; });
    out << "{";
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        // A folder without a total of this kind is printed as 0, so both folder objects list the
        // same paths.
        out << (i ? ", " : "") << json_string(*dirs[i]) << ": "
            << scan::folder_total(r, kind, *dirs[i]).value_or(0);
    }
    out << "}";
}

// The same from the scan's folder tree, one path at a time.
void write_folders(const scan::FolderTree& tree, scan::SizeKind kind, std::ostream& out) {
    // Both arrays are indexed by the folder number that the walk below hands out.
    const auto& totals = kind == scan::SizeKind::on_disk ? tree.disk_totals : tree.totals;
    // The callback gets a folder's number, not its position in the output, so a flag decides where
    // the comma goes.
    bool first = true;
    out << "{";
    scan::for_each_in_path_order(tree, [&](const std::string& path, std::size_t folder) {
        out << (first ? "" : ", ") << json_string(path) << ": " << totals[folder];
        first = false;
    });
    out << "}";
}

// Big files are [path, bytes] pairs, or with `detail` objects that also
// give each file's size on disk.
void write_big_files(const scan::ScanResult& r, bool detail, std::ostream& out) {
    out << "[";
    for (std::size_t i = 0; i < r.big_files.size(); ++i) {
        // With detail, big_disk_bytes is read at the same index, so the two lists must stay in
        // step.
        const auto& [path, bytes] = r.big_files[i];
        out << (i ? ", " : "");
        if (detail) {
            out << "{\"path\": " << json_string(path) << ", \"bytes\": " << bytes
                << ", \"disk_bytes\": " << r.big_disk_bytes[i] << "}";
        } else {
            out << "[" << json_string(path) << ", " << bytes << "]";
        }
    }
    out << "]";
}

// The parts of the used space the files do not explain, as the extra
// field of the scan's JSON.
std::string unexplained_field(const scan::ScanResult& r) {
    // Starts with a comma, as write_result requires of its extra fields.
    std::ostringstream out;
    out << ", \"unexplained\": [";
    for (std::size_t i = 0; i < r.unexplained.size(); ++i) {
        const scan::UnexplainedPart& part = r.unexplained[i];
        out << (i ? ", " : "") << "{\"part\": " << json_string(part.name) << ", \"bytes\": ";
        // A part whose size is not known prints null, which a reader can tell from a measured 0.
        if (part.bytes)
            out << *part.bytes;
        else
            out << "null";
        out << ", \"reason\": " << json_string(part.reason) << "}";
    }
    out << "]";
    return out.str();
}

}  // namespace

void write_result(const std::string& root, const scan::ScanResult& r, bool detail,
                  std::ostream& out, std::string_view extra_fields, const scan::FolderTree* tree) {
    out << "{\"root\": " << json_string(root) << ", \"total_bytes\": " << r.total_bytes
        << ", \"total_disk_bytes\": " << r.total_disk_bytes << ", \"file_count\": " << r.file_count
        << ", \"cat_bytes\": ";
    write_categories(r.cat_bytes, out);
    out << ", \"cat_disk_bytes\": ";
    write_categories(r.cat_disk_bytes, out);
    out << ", \"big_files\": ";
    write_big_files(r, detail, out);
    // Two passes over the same folders, first by length and then by size on disk, each under its
    // own key.
    for (const scan::SizeKind kind : {scan::SizeKind::length, scan::SizeKind::on_disk}) {
        out << (kind == scan::SizeKind::length ? ", \"dir_sizes\": " : ", \"dir_disk_sizes\": ");
        if (tree)
            write_folders(*tree, kind, out);
        else
            write_folders(r, kind, out);
    }
    out << ", \"unreadable\": ";
    write_unreadable(r.unreadable, out);
    out << extra_fields << "}\n";
}

void write_unreadable(const std::vector<scan::Unreadable>& unreadable, std::ostream& out) {
    out << "[";
    for (std::size_t i = 0; i < unreadable.size(); ++i) {
        out << (i ? ", " : "") << "{\"path\": " << json_string(unreadable[i].path)
            << ", \"reason\": " << json_string(scan::failure_text(unreadable[i].reason)) << "}";
    }
    out << "]";
}

bool is_folder_to_scan(const std::string& target, std::ostream& err) {
    // Existence is tested first, so a missing path is reported as missing and not as something
    // other than a folder.
    if (!platform::exists(target)) {
        err << "dustora-cli: no such file or folder: " << target << "\n";
        return false;
    }
    if (!platform::is_directory(target)) {
        err << "dustora-cli: not a folder: " << target << "\n";
        return false;
    }
    return true;
}

scan::ScanMessage run_scan(scan::ScanEngine& engine, scan::ScanQueue& queue, std::ostream& err) {
    // Governs the running counter only; notes are printed even when the error stream goes to a
    // file.
    const bool show_progress = platform::stderr_is_terminal();
    const scan::ScanMessage message = run_to_final<scan::ScanProgress>(
        [&engine] { engine.run(); }, queue,
        [&](const scan::ScanProgress& p) {
            if (!p.note.empty())
                err << "dustora-cli: " << p.note << "\n";
            if (!show_progress)
                return;
            // The carriage return makes each count overwrite the last one. No newline follows, so
            // the flush is what brings it to the screen.
            err << "\r" << fileinfo::with_commas(p.file_count) << " files, "
                << fileinfo::human_size(static_cast<double>(p.total_bytes)) << std::flush;
        });
    // Ends the counter's line, so that whatever is printed next starts on a line of its own.
    if (show_progress)
        err << "\n";
    return message;
}

void write_scan_failure(const scan::ScanMessage& message, std::ostream& err) {
    // A final message that is not a ScanError has no text to show, so its kind is named instead.
    const auto* error = std::get_if<scan::ScanError>(&message);
    err << "dustora-cli: scan failed: " << (error ? error->text : kind_of(message)) << "\n";
}

int scan_command(const std::string& given, unsigned readers, bool detail, bool save,
                 std::ostream& out, std::ostream& err) {
    // Resolved before the checks, so the path that is tested, scanned, printed and kept is one and
    // the same.
    const std::string target = save ? history_root(given) : given;
    if (!is_folder_to_scan(target, err))
        return 1;
    const auto started = static_cast<std::int64_t>(std::time(nullptr));
    auto queue = std::make_shared<scan::ScanQueue>();
    scan::ScanEngine engine(target, queue, std::make_shared<scan::StopFlag>(false), readers);
    // Kept in the history, the result needs its folders by path; printed
    // only, they are written out path by path.
    if (!save)
        engine.folder_keys = scan::FolderKeys::tree;
    // Printed or kept, the result needs no file records.
    engine.keep_records = false;
    const scan::ScanMessage message = run_scan(engine, *queue, err);
    if (const auto* done = std::get_if<scan::ScanDone>(&message)) {
        // The tree is passed exactly when the engine was told to fill it above; with save the null
        // pointer makes write_result use the path-keyed sizes.
        write_result(target, done->result, detail, out, unexplained_field(done->result),
                     save ? nullptr : &engine.folder_tree);
        // Output that could not be written ends the command with 1 before anything is kept in the
        // history.
        out.flush();
        if (!out.good())
            return 1;
        if (!save)
            return 0;
        const auto finished = static_cast<std::int64_t>(std::time(nullptr));
        // The exit code now depends on the history, although the result has already been printed.
        return keep_in_history(target, done->result, started, finished, {}, err);
    }
    write_scan_failure(message, err);
    return 1;
}

}  // namespace dustora::cli
