#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scan/ntfs/bytes.h"
#include "scan/ntfs/runlist.h"

namespace dustora::scan::ntfs {

// Attribute types the reader looks at.
enum class AttributeType : std::uint32_t {
    standard_information = 0x10,
    attribute_list = 0x20,
    file_name = 0x30,
    data = 0x80,
    index_allocation = 0xA0,
    bitmap = 0xB0,
    reparse_point = 0xC0,
    end = 0xFFFFFFFF,
};

// The name spaces of a $FILE_NAME. A DOS name is a second, short name of a
// file that has a long one: never a file of its own.
enum class NameSpace : std::uint8_t { posix = 0, win32 = 1, dos = 2, win32_and_dos = 3 };

struct FileName {
    FileReference parent;
    NameSpace space = NameSpace::posix;
    std::u16string name;
};

// One piece of a non-resident attribute, as one record holds it: the
// virtual clusters it covers and where they are stored.
struct Segment {
    std::uint64_t first_vcn = 0;
    std::uint64_t last_vcn = 0;
    std::uint64_t data_size = 0;  // told by the piece starting at cluster 0 only
    std::vector<ClusterRun> runs;
};

// An entry of an $ATTRIBUTE_LIST: which record holds (a piece of) which
// attribute.
struct ListedAttribute {
    std::uint32_t type = 0;
    std::uint64_t first_vcn = 0;
    FileReference record;
};

enum class RecordState : std::uint8_t {
    unused,   // free, or never written
    damaged,  // marked used but unreadable: a bad fixup, header or attribute
    in_use,
};

// What the scan needs of one FILE record. Sizes come from the pieces that
// start at cluster 0, where the attribute's sizes are kept; the space on
// disk of a non-resident attribute is its allocated size, or for a sparse or
// compressed one its compressed size; resident data takes no clusters.
struct FileRecord {
    RecordState state = RecordState::unused;
    bool directory = false;
    std::uint16_t sequence = 0;
    // None (0, sequence 0) for a base record; else the record it extends,
    // which may be record 0 itself, with its sequence number.
    FileReference base;
    std::uint32_t attributes = 0;  // from $STANDARD_INFORMATION
    bool has_reparse_point = false;
    std::uint32_t reparse_tag = 0;
    std::vector<FileName> names;
    bool has_data = false;           // the unnamed $DATA's first piece was here
    std::uint64_t data_size = 0;     // its length
    std::uint64_t data_disk = 0;     // its space on disk
    std::uint64_t streams_disk = 0;  // named $DATA streams' space on disk
    std::uint64_t index_disk = 0;    // a folder's index blocks ($I30)
    bool has_attribute_list = false;
    std::vector<ListedAttribute> attribute_list;  // when resident, or read later
    Segment attribute_list_data;                  // when not resident
    // Kept only when asked (the table's own record, the upper-case table):
    // the pieces of the unnamed $DATA and of the unnamed $BITMAP.
    std::vector<Segment> data_segments;
    std::vector<Segment> bitmap_segments;
    std::vector<std::uint8_t> bitmap_value;  // a resident $BITMAP

    bool is_base() const { return base == FileReference{}; }
};

// What the records of a volume share.
struct RecordGeometry {
    std::uint32_t record_size = 1024;
    std::uint64_t volume_clusters = 0;
    std::uint32_t cluster_size = 4096;
};

// Checks and undoes the update sequence of a record read from disk: the
// last two bytes of every 512-byte block must hold the record's update
// number and are given back their saved bytes. False when they do not match
// or the array does not fit, which means a torn or damaged write.
bool restore_fixups(std::span<std::uint8_t> record);

// Reads one record of `geometry.record_size` bytes, undoing its fixups in
// place. `keep_segments` also keeps the runs of its unnamed $DATA and
// $BITMAP. Never reads outside `record`; anything malformed marks it damaged.
FileRecord parse_file_record(std::span<std::uint8_t> record, const RecordGeometry& geometry,
                             bool keep_segments);

// The entries of an $ATTRIBUTE_LIST's value; nothing when one is malformed.
std::optional<std::vector<ListedAttribute>> parse_attribute_list(
    std::span<const std::uint8_t> value);

// Adds what an extension record holds to its base record's facts.
void merge_extension(FileRecord& base, FileRecord&& extension);

}  // namespace dustora::scan::ntfs
