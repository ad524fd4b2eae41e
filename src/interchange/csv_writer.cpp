/*
 * Turns the calls of a tree walk into CSV rows, keeping running totals for the open folders on a
 * stack. A file adds to the top entry; closing a folder writes its row and adds its totals to the
 * folder beneath. Calls must nest: a file needs an open folder, and a close needs its open.
 */
#include "interchange/csv_writer.h"

#include "core/utc_time.h"

#include <cstdio>

#include "core/utf8.h"

namespace dustora::interchange {

namespace {

// A field quoted when it holds a comma, a quote or a line end (RFC 4180).
void append_field(std::string& out, std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t length = decode_utf8(text, i, cp);
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            // Steps a single byte, so each bad byte gives its own mark and decoding resumes at the
            // next one.
            ++i;
        } else {
            valid.append(text.substr(i, length));
            i += length;
        }
    }
    if (valid.find_first_of(",\"\r\n") == std::string::npos) {
        out += valid;
        return;
    }
    out += '"';
    for (const char c : valid) {
        // A quote inside is doubled: a"b is written as "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

CsvWriter::CsvWriter(OutputBytes& out) : out_(out) {
    out_.write("\xEF\xBB\xBF");
    out_.write(CSV_HEADER);
    out_.write("\r\n");
}

void CsvWriter::row(std::string_view path, std::string_view kind, std::uint64_t size,
                    std::uint64_t disk, std::uint64_t files, std::uint64_t folders,
                    const std::optional<std::int64_t>& modified) {
    std::string text;
    append_field(text, path);
    text += ',';
    text += kind;
    for (const std::uint64_t n : {size, disk, files, folders}) {
        text += ',';
        text += std::to_string(n);
    }
    text += ',';
    if (modified)
        text += iso_utc(*modified);
    text += "\r\n";
    out_.write(text);
}

void CsvWriter::open_folder(const TreeItem& folder, std::string_view path) {
    // The disk total starts at the folder's own size on disk, while the size total counts files
    // alone.
    open_.push_back({std::string(path), folder.modified, 0, folder.disk_size, 0, 0});
}

void CsvWriter::item(const TreeItem& item, std::string_view path) {
    if (item.kind != ItemKind::file)
        return;
    // The insert runs only when the link count is not 1 and the id is known. For 4096 bytes on
    // disk under two names, the first row shows 4096 and the second 0, both with the full size.
    const bool counted_before =
        item.links != 1 && item.id.known() && !shared_.insert(item.id).second;
    const std::uint64_t disk = counted_before ? 0 : item.disk_size;
    row(path, "file", item.size, disk, 1, 0, item.modified);
    Open& folder = open_.back();
    folder.size += item.size;
    folder.disk += disk;
    ++folder.files;
}

void CsvWriter::close_folder() {
    const Open done = std::move(open_.back());
    open_.pop_back();
    row(done.path, "folder", done.size, done.disk, done.files, done.folders, done.modified);
    if (open_.empty())
        return;
    Open& parent = open_.back();
    parent.size += done.size;
    parent.disk += done.disk;
    parent.files += done.files;
    // A folder's row does not count the folder itself, so its parent adds one for it.
    parent.folders += done.folders + 1;
}

}  // namespace dustora::interchange
