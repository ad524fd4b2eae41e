/*
 * Turns the calls of a tree walk into JSON text and hands it to OutputBytes. The constructor
 * leaves an outer array open after the metadata; each open_folder opens a nested array that its
 * close_folder ends, and finish closes the outer one, so calls must nest and finish comes last.
 * Commas are written in front of elements, so nothing has to know which element is the last.
 */
#include "interchange/ncdu_writer.h"

#include <charconv>

namespace dustora::interchange {

namespace {

// A cloud folder goes out as "pattern" too, so the file does not tell it apart.
std::string_view exclusion_name(Exclusion why) {
    switch (why) {
        case Exclusion::other_device:
            return "otherfs";
        case Exclusion::link_to_folder:
            return "frmlnk";
        case Exclusion::cloud:
        case Exclusion::none:
            break;
    }
    return "pattern";
}

void append_number(std::string& out, std::string_view key, std::uint64_t value) {
    out += ",\"";
    out += key;
    out += "\":";
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so to_chars cannot run out of
    // room.
    char digits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

void append_ncdu_string(std::string& out, std::string_view name) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    // Runs of bytes that need no escape go in whole.
    std::size_t from = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Unsigned, or bytes from 0x80 up could be negative and pass for control characters.
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(name.substr(from, i - from));
        if (byte >= 0x20) {
            out += '\\';
            out += name[i];
        } else {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
        from = i + 1;
    }
    // Empty when the last byte was escaped, as `from` then equals the size.
    out.append(name.substr(from));
    out += '"';
}

NcduWriter::NcduWriter(OutputBytes& out, std::string_view program_version, std::int64_t timestamp)
    : out_(out) {
    std::string head = "[1,2,{\"progname\":\"dustora\",\"progver\":";
    append_ncdu_string(head, program_version);
    head += ",\"timestamp\":" + std::to_string(timestamp) + "}";
    out_.write(head);
}

void NcduWriter::object(const TreeItem& item, bool root) {
    // One text for every object, so that its room is kept from one to the next.
    std::string& text = text_;
    text = "{\"name\":";
    append_ncdu_string(text, item.name);
    if (item.size)
        append_number(text, "asize", item.size);
    if (item.disk_size)
        append_number(text, "dsize", item.disk_size);
    if (root)
        append_number(text, "dev", item.id.volume);
    // Only the names of a file with several need its number: a reader counts
    // such a file's space once.
    if (item.kind == ItemKind::file && item.links != 1 && item.id.known()) {
        append_number(text, "ino", item.id.index);
        text += ",\"hlnkc\":true";
        if (item.links > 1)
            append_number(text, "nlink", item.links);
    }
    // A negative time is left out: the cast would turn -1 into 18446744073709551615.
    if (item.modified && *item.modified >= 0)
        append_number(text, "mtime", static_cast<std::uint64_t>(*item.modified));
    if (item.read_error)
        text += ",\"read_error\":true";
    if (item.kind == ItemKind::excluded) {
        text += ",\"excluded\":\"";
        text += exclusion_name(item.exclusion);
        text += '"';
    }
    if (item.kind == ItemKind::special)
        text += ",\"notreg\":true";
    text += '}';
    out_.write(text);
}

void NcduWriter::open_folder(const TreeItem& folder, std::string_view) {
    // The comma is right even for the root, which follows the metadata object.
    out_.write(",\n[");
    object(folder, !root_written_);
    root_written_ = true;
}

void NcduWriter::item(const TreeItem& item, std::string_view) {
    out_.write(",\n");
    object(item, false);
}

void NcduWriter::close_folder() {
    out_.put(']');
}

// Leaves `out_` itself to be finished by its owner.
void NcduWriter::finish() {
    out_.write("]\n");
}

}  // namespace dustora::interchange
