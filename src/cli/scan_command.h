#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "scan/folder_tree.h"
#include "scan/scan_engine.h"
#include "scan/scan_result.h"

namespace dustora::cli {

// Writes a scan's result as the one JSON object `scan` prints, with
// `extra_fields` (each led by ", ") before its closing brace; the folders'
// totals come from `tree` when the scan kept them there (FolderKeys::tree).
void write_result(const std::string& root, const scan::ScanResult& r, bool detail,
                  std::ostream& out, std::string_view extra_fields = {},
                  const scan::FolderTree* tree = nullptr);

// `dustora-cli scan PATH [--readers N] [--detail] [--save]`: runs the scan
// engine with `readers` threads listing folders and writes the result as one
// JSON object to `out` (with `detail`, big files as objects with their size
// on disk); with `save`, scans the folder's real path and keeps the result
// in the history as the window does, exit code 1 with a sentence when it
// could not. Returns the process exit code.
int scan_command(const std::string& target, unsigned readers, bool detail, bool save,
                 std::ostream& out, std::ostream& err);

// Whether `target` is a folder; when not, says so on `err`.
bool is_folder_to_scan(const std::string& target, std::ostream& err);
// Runs `engine`, posting to `queue`, showing its progress on a terminal's
// `err`; answers its final message.
scan::ScanMessage run_scan(scan::ScanEngine& engine, scan::ScanQueue& queue, std::ostream& err);
// A scan that did not finish, as a sentence on `err`.
void write_scan_failure(const scan::ScanMessage& message, std::ostream& err);

// What could not be read, as `[{"path", "reason"}]`, the reason a sentence.
void write_unreadable(const std::vector<scan::Unreadable>& unreadable, std::ostream& out);

}  // namespace dustora::cli
