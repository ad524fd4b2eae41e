/*
 * Turns the raw bytes of one NTFS file record into a FileRecord, checking offsets and lengths
 * against the bytes before following them. parse_file_record undoes the fixups in place, then
 * walks the attributes: read_attribute decodes a header and take_attribute adds its facts to the
 * record. One malformed attribute makes the whole record damaged. A file spread over several
 * records is put together afterwards, with parse_attribute_list telling where its attributes are
 * and merge_extension joining the parsed pieces.
 */
#include "scan/ntfs/file_record.h"

#include <utility>

namespace dustora::scan::ntfs {

namespace {

constexpr std::size_t BLOCK = 512;
constexpr std::uint16_t IN_USE = 0x0001;
constexpr std::uint16_t IS_DIRECTORY = 0x0002;
// A mask and not a single flag: a non-zero low byte counts as compressed.
constexpr std::uint16_t COMPRESSED = 0x00FF;
constexpr std::uint16_t SPARSE = 0x8000;
// The least size of a record and the earliest place for its first attribute, so the fixed header
// fields read below lie inside it.
constexpr std::size_t RECORD_HEADER = 0x30;

bool is_magic(std::span<const std::uint8_t> bytes, const char (&magic)[5]) {
    return bytes.size() >= 4 && bytes[0] == magic[0] && bytes[1] == magic[1] &&
           bytes[2] == magic[2] && bytes[3] == magic[3];
}

// The caller has checked that all the units fit. They are copied one by one because the offset may
// be odd.
std::u16string utf16_at(std::span<const std::uint8_t> bytes, std::size_t offset,
                        std::size_t units) {
    std::u16string text(units, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        text[i] = field<char16_t>(bytes, offset + 2 * i);
    return text;
}

// One attribute's header, checked to lie inside its record.
struct Attribute {
    AttributeType type = AttributeType::end;
    std::u16string name;
    std::uint16_t flags = 0;
    bool resident = true;
    std::span<const std::uint8_t> value;  // resident
    std::uint64_t first_vcn = 0;          // the rest non-resident
    std::uint64_t last_vcn = 0;
    std::uint64_t allocated = 0;
    std::uint64_t data_size = 0;
    std::uint64_t compressed = 0;
    std::span<const std::uint8_t> pairs;

    // The space its clusters take: a sparse or compressed attribute tells
    // what is really stored apart from what it spans.
    std::uint64_t disk() const {
        // A resident value lives in the record itself and takes no clusters. A later piece of a
        // split attribute counts 0, so the total told by the first piece is added once.
        if (resident || first_vcn != 0)
            return 0;
        return (flags & (COMPRESSED | SPARSE)) != 0 ? compressed : allocated;
    }
};

// Needs at least 0x18 bytes, which parse_file_record checks. The value and the pairs are views
// into the record's buffer, so the Attribute must not outlive it.
std::optional<Attribute> read_attribute(std::span<const std::uint8_t> a) {
    Attribute out;
    out.type = static_cast<AttributeType>(field<std::uint32_t>(a, 0));
    const std::uint8_t name_units = a[9];
    const auto name_offset = field<std::uint16_t>(a, 0x0A);
    if (!fits(a.size(), name_offset, 2ULL * name_units))
        return std::nullopt;
    out.name = utf16_at(a, name_offset, name_units);
    out.flags = field<std::uint16_t>(a, 0x0C);
    out.resident = a[8] == 0;
    if (out.resident) {
        const auto length = field<std::uint32_t>(a, 0x10);
        const auto offset = field<std::uint16_t>(a, 0x14);
        if (!fits(a.size(), offset, length))
            return std::nullopt;
        out.value = a.subspan(offset, length);
        return out;
    }
    if (a.size() < 0x40)
        return std::nullopt;
    out.first_vcn = field<std::uint64_t>(a, 0x10);
    out.last_vcn = field<std::uint64_t>(a, 0x18);
    const auto pairs_offset = field<std::uint16_t>(a, 0x20);
    out.allocated = field<std::uint64_t>(a, 0x28);
    out.data_size = field<std::uint64_t>(a, 0x30);
    const bool packed = (out.flags & (COMPRESSED | SPARSE)) != 0;
    // The first piece of a sparse or compressed attribute has an extra 8-byte field at 0x40, so
    // its pairs start at 0x48 or later. As they must also start within the attribute, this check
    // makes the read at 0x40 fit.
    if (pairs_offset > a.size() || pairs_offset < (packed && out.first_vcn == 0 ? 0x48 : 0x40))
        return std::nullopt;
    if (packed && out.first_vcn == 0)
        out.compressed = field<std::uint64_t>(a, 0x40);
    out.pairs = a.subspan(pairs_offset);
    return out;
}

std::optional<Segment> segment_of(const Attribute& a, const RecordGeometry& geometry) {
    auto runs = decode_runlist(a.pairs, a.first_vcn, a.last_vcn, geometry.volume_clusters);
    if (!runs)
        return std::nullopt;
    // Only the piece starting at cluster 0 carries the data size; later pieces get 0.
    return Segment{a.first_vcn, a.last_vcn, a.first_vcn == 0 ? a.data_size : 0, std::move(*runs)};
}

// Adds one attribute's facts; false when it is malformed.
bool take_attribute(const Attribute& a, const RecordGeometry& geometry, bool keep_segments,
                    FileRecord& r) {
    switch (a.type) {
        case AttributeType::standard_information:
            // A value too short for the field at 0x20 is passed over and does not make the record
            // damaged.
            if (a.resident && a.value.size() >= 0x24)
                r.attributes = field<std::uint32_t>(a.value, 0x20);
            return true;
        case AttributeType::attribute_list: {
            r.has_attribute_list = true;
            if (a.resident) {
                auto entries = parse_attribute_list(a.value);
                if (!entries)
                    return false;
                r.attribute_list = std::move(*entries);
                return true;
            }
            // A list stored outside the record is not parsed here: its clusters are kept, to be
            // read and given to parse_attribute_list. It has to start at cluster 0, as a later
            // piece alone could not be read as a list.
            auto segment = segment_of(a, geometry);
            if (!segment || a.first_vcn != 0)
                return false;
            r.attribute_list_data = std::move(*segment);
            return true;
        }
        case AttributeType::file_name: {
            if (!a.resident || a.value.size() < 0x42)
                return false;
            const std::uint8_t units = a.value[0x40];
            const std::uint8_t space = a.value[0x41];
            // The name starts after 0x42 (66) fixed bytes, so a name of 5 units needs a value of
            // at least 76 bytes.
            if (space > 3 || !fits(a.value.size(), 0x42, 2ULL * units))
                return false;
            r.names.push_back({file_reference(field<std::uint64_t>(a.value, 0)),
                               static_cast<NameSpace>(space), utf16_at(a.value, 0x42, units)});
            return true;
        }
        case AttributeType::data:
            if (!a.name.empty()) {
                // Named streams add only their disk space; the file's own size stays that of the
                // unnamed data.
                r.streams_disk += a.disk();
                return true;
            }
            // A later piece leaves the sizes alone but still goes on to have its runs kept below.
            if (a.resident || a.first_vcn == 0) {
                r.has_data = true;
                r.data_size = a.resident ? a.value.size() : a.data_size;
                r.data_disk = a.disk();
            }
            break;
        case AttributeType::index_allocation:
            if (a.name == u"$I30")
                r.index_disk += a.disk();
            return true;
        case AttributeType::bitmap:
            if (keep_segments && a.resident && a.name.empty())
                r.bitmap_value.assign(a.value.begin(), a.value.end());
            break;
        case AttributeType::reparse_point:
            r.has_reparse_point = true;
            if (a.resident && a.value.size() >= 4)
                r.reparse_tag = field<std::uint32_t>(a.value, 0);
            return true;
        default:
            return true;
    }
    // The unnamed $DATA or $BITMAP, whose runs the table's own records need.
    if (!keep_segments || a.resident || !a.name.empty())
        return true;
    auto segment = segment_of(a, geometry);
    if (!segment)
        return false;
    (a.type == AttributeType::data ? r.data_segments : r.bitmap_segments)
        .push_back(std::move(*segment));
    return true;
}

// Starts from a fresh record, so facts gathered before the damage was met are dropped.
FileRecord damaged() {
    FileRecord r;
    r.state = RecordState::damaged;
    return r;
}

}  // namespace

// Checks every block before writing, so a failure leaves the record unchanged. A 1024-byte record
// has 2 blocks and needs a count of 3: the number itself and two saved pairs, for the bytes at 510
// and 1022. After success the block ends hold their real bytes, so a second call on the same
// buffer would normally fail.
bool restore_fixups(std::span<std::uint8_t> record) {
    if (record.size() < RECORD_HEADER || record.size() % BLOCK != 0)
        return false;
    const auto offset = field<std::uint16_t>(record, 4);
    const auto count = field<std::uint16_t>(record, 6);
    // The array must end before byte 510, or restoring the first block's end would overwrite the
    // array itself.
    if (offset % 2 != 0 || count != record.size() / BLOCK + 1 ||
        !fits(BLOCK - 2, offset, 2ULL * count))
        return false;
    const auto number = field<std::uint16_t>(record, offset);
    for (std::size_t i = 1; i < count; ++i) {
        const std::size_t end = i * BLOCK - 2;
        if (field<std::uint16_t>(record, end) != number)
            return false;
    }
    for (std::size_t i = 1; i < count; ++i) {
        const std::size_t end = i * BLOCK - 2;
        // Entry 0 is the number, so block i takes entry i: with the array at 48, bytes 50 and 51
        // go to 510 and 511.
        record[end] = record[offset + 2 * i];
        record[end + 1] = record[offset + 2 * i + 1];
    }
    return true;
}

FileRecord parse_file_record(std::span<std::uint8_t> bytes, const RecordGeometry& geometry,
                             bool keep_segments) {
    if (is_magic(bytes, "BAAD"))
        return damaged();
    if (bytes.size() != geometry.record_size || !is_magic(bytes, "FILE"))
        return {};
    // The flags lie before the first block's end, so they can be read before the fixups are
    // undone, and a free record is left untouched.
    if ((field<std::uint16_t>(bytes, 0x16) & IN_USE) == 0)
        return {};
    if (!restore_fixups(bytes))
        return damaged();
    FileRecord r;
    r.state = RecordState::in_use;
    r.sequence = field<std::uint16_t>(bytes, 0x10);
    r.directory = (field<std::uint16_t>(bytes, 0x16) & IS_DIRECTORY) != 0;
    r.base = file_reference(field<std::uint64_t>(bytes, 0x20));
    const auto first = field<std::uint16_t>(bytes, 0x14);
    const auto used = field<std::uint32_t>(bytes, 0x18);
    if (used > bytes.size() || first < RECORD_HEADER || first % 8 != 0 || first > used)
        return damaged();
    const std::span<const std::uint8_t> in_use(bytes.data(), used);
    // Each attribute is at least 24 bytes long, so the walk ends within the
    // record whatever it claims.
    std::size_t at = first;
    for (;;) {
        // The end marker needs only 4 bytes, so it is looked for before a full 0x18-byte header is
        // required. Used bytes that run out without a marker mean damage.
        if (!fits(in_use.size(), at, 4))
            return damaged();
        if (field<std::uint32_t>(in_use, at) == static_cast<std::uint32_t>(AttributeType::end))
            break;
        if (!fits(in_use.size(), at, 0x18))
            return damaged();
        const auto length = field<std::uint32_t>(in_use, at + 4);
        if (length < 0x18 || length % 8 != 0 || !fits(in_use.size(), at, length))
            return damaged();
        // The attribute sees only its own bytes, so its offsets cannot reach into the next one.
        const auto attribute = read_attribute(in_use.subspan(at, length));
        if (!attribute || !take_attribute(*attribute, geometry, keep_segments, r))
            return damaged();
        at += length;
    }
    return r;
}

// An empty value gives an empty list, while a cut-off or inconsistent entry fails the whole list.
// An entry has 0x1A (26) fixed bytes; with a 4-unit name at offset 26 its length must be at least
// 34. The name is checked but not kept.
std::optional<std::vector<ListedAttribute>> parse_attribute_list(
    std::span<const std::uint8_t> value) {
    std::vector<ListedAttribute> entries;
    std::size_t at = 0;
    while (at < value.size()) {
        if (!fits(value.size(), at, 0x1A))
            return std::nullopt;
        const auto length = field<std::uint16_t>(value, at + 4);
        const std::uint8_t name_units = value[at + 6];
        const std::uint8_t name_offset = value[at + 7];
        if (length < 0x1A || !fits(value.size(), at, length) ||
            !fits(length, name_offset, 2ULL * name_units))
            return std::nullopt;
        entries.push_back({field<std::uint32_t>(value, at), field<std::uint64_t>(value, at + 8),
                           file_reference(field<std::uint64_t>(value, at + 0x10))});
        at += length;
    }
    return entries;
}

// Disk totals are added up, but the data size is replaced only if the extension holds the resident
// data or its first piece. Segments are appended in the order the extensions are merged, not
// sorted by cluster. The base keeps its own state, sequence, attributes and attribute list.
void merge_extension(FileRecord& base, FileRecord&& extension) {
    for (auto& name : extension.names)
        base.names.push_back(std::move(name));
    if (extension.has_data) {
        base.has_data = true;
        base.data_size = extension.data_size;
        base.data_disk = extension.data_disk;
    }
    base.streams_disk += extension.streams_disk;
    base.index_disk += extension.index_disk;
    if (extension.has_reparse_point) {
        base.has_reparse_point = true;
        base.reparse_tag = extension.reparse_tag;
    }
    for (auto& segment : extension.data_segments)
        base.data_segments.push_back(std::move(segment));
    for (auto& segment : extension.bitmap_segments)
        base.bitmap_segments.push_back(std::move(segment));
    // An extension without a bitmap value must not wipe the one already found.
    if (!extension.bitmap_value.empty())
        base.bitmap_value = std::move(extension.bitmap_value);
}

}  // namespace dustora::scan::ntfs
