/*
 * Builds NTFS structures byte by byte: mapping pairs, FILE records, and a 128-cluster volume
 * image. RecordBuilder gathers finished attributes, and bytes() lays them behind a record header
 * and applies the fixups last. VolumeBuilder's constructor writes the boot sector and the system
 * records; put then places a record and mark sets its bitmap bit, two separate steps, so a test
 * can leave a record out of use or torn. Integers are copied in host order, which matches the
 * on-disk format on a little-endian machine.
 */
#include "ntfs_builder.h"

#include <cstring>

namespace dustora::ntfs_test {

namespace {

// Grows the buffer with zeros when the field ends past it, so a caller may start from an empty
// one. T is spelled out at the calls because it alone decides how many bytes are written; memcpy
// allows any alignment.
template <typename T>
void put_at(Bytes& b, std::size_t at, T value) {
    if (b.size() < at + sizeof value)
        b.resize(at + sizeof value);
    std::memcpy(b.data() + at, &value, sizeof value);
}

// Rounds up to a multiple of 8: 0x22 gives 0x28, and 0x18 stays 0x18.
std::size_t align8(std::size_t n) {
    return (n + 7) / 8 * 8;
}

// The record number takes the low 48 bits and the sequence the top 16: {5, 5} becomes
// 0x0005000000000005. A record number of 2^48 or more would spill into the sequence.
std::uint64_t packed(FileReference r) {
    return r.record | static_cast<std::uint64_t>(r.sequence) << 48;
}

// Two bytes a UTF-16 unit, with no terminator: the length is kept apart, in units, by whoever
// writes the name.
void put_name(Bytes& b, std::size_t at, const std::u16string& name) {
    for (std::size_t i = 0; i < name.size(); ++i)
        put_at<char16_t>(b, at + 2 * i, name[i]);
}

// Each table extent is 8 clusters of 4 records, so the layout is: table 4 to 11, bitmap 12 and 13,
// upper-case table 16 to 47, second extent 48 to 55, the root's index 56. Tests place their own
// clusters from 57 on; moving a constant must keep these ranges apart.
constexpr std::uint64_t TABLE_CLUSTER = 4;
constexpr std::uint64_t SECOND_EXTENT = 48;
constexpr std::uint64_t BITMAP_CLUSTER = 12;
constexpr std::uint64_t UPCASE_CLUSTER = 16;
constexpr std::uint64_t VOLUME_CLUSTERS = 128;

}  // namespace

Bytes encode_runs(const std::vector<ClusterRun>& runs) {
    Bytes out;
    std::int64_t previous = 0;
    // Low byte first. A size of 0 writes nothing, which is how a hole gets no offset field.
    auto put_varint = [&out](std::uint64_t value, unsigned size) {
        for (unsigned i = 0; i < size; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    for (const ClusterRun& run : runs) {
        // The fewest bytes that hold the length: 70000 is 0x11170 and takes three.
        unsigned length_size = 1;
        while (length_size < 8 && (run.length >> (8 * length_size)) != 0)
            ++length_size;
        unsigned offset_size = 0;
        // The offset is signed, so bytes are added until only copies of the sign bit remain above
        // them. A step from 64 to 48 is -16, one byte 0xF0; a step of 128 needs two bytes, as 0x80
        // alone would read as -128.
        const std::int64_t delta = static_cast<std::int64_t>(run.lcn) - previous;
        if (!run.sparse) {
            offset_size = 1;
            while (offset_size < 8 && (delta >> (8 * offset_size - 1)) != 0 &&
                   (delta >> (8 * offset_size - 1)) != -1)
                ++offset_size;
            // Moved by stored runs only: the run after a hole is counted from the last run that
            // has clusters.
            previous = static_cast<std::int64_t>(run.lcn);
        }
        // Size of the offset in the high half, of the length in the low half. Four clusters at 16
        // come out as 0x11 0x04 0x10.
        out.push_back(static_cast<std::uint8_t>(offset_size << 4 | length_size));
        put_varint(run.length, length_size);
        put_varint(static_cast<std::uint64_t>(delta), offset_size);
    }
    // A zero header byte ends the list; with no runs it is the whole output.
    out.push_back(0);
    return out;
}

// Bit 1 of the flags says in use and bit 2 directory, hence 3 or 1. Passing a base turns the
// record into an extension of that one.
RecordBuilder::RecordBuilder(std::uint16_t sequence, bool directory, FileReference base)
    : sequence_(sequence), flags_(directory ? 3 : 1), base_(base) {}

// Just the attribute bits are filled in; the times stay zero.
RecordBuilder& RecordBuilder::standard_information(std::uint32_t attributes) {
    Bytes value(0x48);
    put_at<std::uint32_t>(value, 0x20, attributes);
    return resident(0x10, u"", value);
}

// The name starts at 0x42, after its length in units and its name space. The size fields before
// them stay zero, so a file's size can come from its data attribute alone.
RecordBuilder& RecordBuilder::file_name(FileReference parent, std::uint8_t space,
                                        const std::u16string& name) {
    Bytes value(0x42 + 2 * name.size());
    put_at<std::uint64_t>(value, 0, packed(parent));
    value[0x40] = static_cast<std::uint8_t>(name.size());
    value[0x41] = space;
    put_name(value, 0x42, name);
    return resident(0x30, u"", value);
}

RecordBuilder& RecordBuilder::resident(std::uint32_t type, const std::u16string& name,
                                       const Bytes& value) {
    Bytes a(0x18);
    // The value starts on an 8-byte boundary after the name: five units end at 0x22, so the value
    // goes to 0x28.
    const std::size_t value_at = align8(0x18 + 2 * name.size());
    put_at<std::uint32_t>(a, 0, type);
    a[8] = 0;
    a[9] = static_cast<std::uint8_t>(name.size());
    put_at<std::uint16_t>(a, 0x0A, 0x18);
    put_at<std::uint32_t>(a, 0x10, static_cast<std::uint32_t>(value.size()));
    put_at<std::uint16_t>(a, 0x14, static_cast<std::uint16_t>(value_at));
    put_name(a, 0x18, name);
    a.resize(value_at);
    a.insert(a.end(), value.begin(), value.end());
    a.resize(align8(a.size()));
    // Written last, when the padding is known: a reader steps to the next attribute by this
    // length. The value's own length at 0x10 leaves the padding out.
    put_at<std::uint32_t>(a, 4, static_cast<std::uint32_t>(a.size()));
    attributes_.push_back(std::move(a));
    return *this;
}

RecordBuilder& RecordBuilder::non_resident(std::uint32_t type, const std::u16string& name,
                                           std::uint64_t first_vcn, std::uint64_t last_vcn,
                                           const std::vector<ClusterRun>& runs,
                                           std::uint64_t data_size, std::uint16_t flags,
                                           std::uint64_t compressed) {
    // Sparse (0x8000) or compressed (low byte) attributes have one more size field at 0x40, which
    // moves the name and the pairs 8 bytes on.
    const bool packed_sizes = (flags & 0x80FF) != 0;
    const std::size_t header = packed_sizes ? 0x48 : 0x40;
    const std::size_t pairs_at = align8(header + 2 * name.size());
    Bytes a(header);
    put_at<std::uint32_t>(a, 0, type);
    a[8] = 1;
    a[9] = static_cast<std::uint8_t>(name.size());
    put_at<std::uint16_t>(a, 0x0A, static_cast<std::uint16_t>(header));
    put_at<std::uint16_t>(a, 0x0C, flags);
    put_at<std::uint64_t>(a, 0x10, first_vcn);
    put_at<std::uint64_t>(a, 0x18, last_vcn);
    put_at<std::uint16_t>(a, 0x20, static_cast<std::uint16_t>(pairs_at));
    // The allocated size follows from the cluster range, holes included: 0 to 2 gives 12288. The
    // range is not compared with the runs, so a test can make the two disagree.
    put_at<std::uint64_t>(a, 0x28, (last_vcn + 1 - first_vcn) * CLUSTER_SIZE);
    put_at<std::uint64_t>(a, 0x30, data_size);
    put_at<std::uint64_t>(a, 0x38, data_size);
    if (packed_sizes)
        put_at<std::uint64_t>(a, 0x40, compressed);
    put_name(a, header, name);
    a.resize(pairs_at);
    const Bytes pairs = encode_runs(runs);
    a.insert(a.end(), pairs.begin(), pairs.end());
    a.resize(align8(a.size()));
    put_at<std::uint32_t>(a, 4, static_cast<std::uint32_t>(a.size()));
    attributes_.push_back(std::move(a));
    return *this;
}

RecordBuilder& RecordBuilder::raw(const Bytes& attribute) {
    attributes_.push_back(attribute);
    return *this;
}

// Clears the directory bit as well; the attributes stay in the record, as in a deleted file.
RecordBuilder& RecordBuilder::not_in_use() {
    flags_ = 0;
    return *this;
}

// The attributes must fit in the 960 bytes between the header's 0x38 and the 8 bytes of the end
// marker. The builder is left unchanged, so it can be asked again.
Bytes RecordBuilder::bytes() const {
    Bytes r(RECORD_SIZE);
    std::memcpy(r.data(), "FILE", 4);
    put_at<std::uint16_t>(r, 4, 0x30);
    // Three words: the update number and one saved word for each of the two blocks. They end at
    // 0x36, so attributes start at 0x38.
    put_at<std::uint16_t>(r, 6, RECORD_SIZE / 512 + 1);
    put_at<std::uint16_t>(r, 0x10, sequence_);
    put_at<std::uint16_t>(r, 0x12, 1);
    put_at<std::uint16_t>(r, 0x14, 0x38);
    put_at<std::uint16_t>(r, 0x16, flags_);
    put_at<std::uint32_t>(r, 0x1C, RECORD_SIZE);
    put_at<std::uint64_t>(r, 0x20, packed(base_));
    std::size_t at = 0x38;
    for (const Bytes& a : attributes_) {
        std::memcpy(r.data() + at, a.data(), a.size());
        at += a.size();
    }
    put_at<std::uint32_t>(r, at, 0xFFFFFFFF);
    at += 8;
    put_at<std::uint32_t>(r, 0x18, static_cast<std::uint32_t>(at));
    // The update number goes at the end of every 512-byte block; what it
    // covers is kept in the array after it.
    const std::uint16_t number = 7;
    put_at<std::uint16_t>(r, 0x30, number);
    // Must follow every other write, since it saves what lies at the block ends: bytes 510 and 511
    // go to 0x32, 1022 and 1023 to 0x34.
    for (std::size_t i = 1; i <= RECORD_SIZE / 512; ++i) {
        const std::size_t end = i * 512 - 2;
        r[0x30 + 2 * i] = r[end];
        r[0x30 + 2 * i + 1] = r[end + 1];
        put_at<std::uint16_t>(r, end, number);
    }
    return r;
}

Bytes list_entry(std::uint32_t type, std::uint64_t first_vcn, FileReference record,
                 std::uint16_t id) {
    Bytes e(0x20);
    put_at<std::uint32_t>(e, 0, type);
    put_at<std::uint16_t>(e, 4, 0x20);
    e[7] = 0x1A;
    put_at<std::uint64_t>(e, 8, first_vcn);
    put_at<std::uint64_t>(e, 0x10, packed(record));
    put_at<std::uint16_t>(e, 0x18, id);
    return e;
}

// Four bytes, low byte first; put_at grows the empty buffer to that size.
Bytes u32_bytes(std::uint32_t value) {
    Bytes b;
    put_at<std::uint32_t>(b, 0, value);
    return b;
}

VolumeBuilder::VolumeBuilder() : image_(VOLUME_CLUSTERS * CLUSTER_SIZE) {
    std::memcpy(image_.data() + 3, "NTFS    ", 8);
    put_at<std::uint16_t>(image_, 0x0B, 512);
    image_[0x0D] = CLUSTER_SIZE / 512;
    put_at<std::uint64_t>(image_, 0x28, VOLUME_CLUSTERS * CLUSTER_SIZE / 512 - 1);
    put_at<std::uint64_t>(image_, 0x30, TABLE_CLUSTER);
    put_at<std::uint64_t>(image_, 0x38, 2);
    image_[0x40] = 0xF6;  // 2^10 bytes a record
    image_[0x44] = 1;
    image_[510] = 0x55;
    image_[511] = 0xAA;

    // Record 0 holds the first pieces and lists the second, kept in record 16.
    Bytes list;
    // Entries go by type, then by first cluster. Record 16 lies in the first extent, so it can be
    // read before the second extent is known.
    for (const Bytes& e :
         {list_entry(0x10, 0, {0, 1}), list_entry(0x80, 0, {0, 1}), list_entry(0x80, 8, {16, 1}),
          list_entry(0xB0, 0, {0, 1}), list_entry(0xB0, 1, {16, 1})})
        list.insert(list.end(), e.begin(), e.end());
    put(0, RecordBuilder(1)
               .standard_information(0x06)
               .resident(0x20, u"", list)
               .file_name(root(), 3, u"$MFT")
               .non_resident(0x80, u"", 0, 7, {{0, TABLE_CLUSTER, 8}}, RECORDS * RECORD_SIZE)
               .non_resident(0xB0, u"", 0, 0, {{0, BITMAP_CLUSTER, 1}}, 2 * CLUSTER_SIZE)
               .bytes());
    // The cluster numbers go on from record 0's pieces, at 8 and 1. The sizes are 0 because the
    // first pieces give them for the whole attribute.
    put(16, RecordBuilder(1, false, {0, 1})
                .non_resident(0x80, u"", 8, 15, {{8, SECOND_EXTENT, 8}}, 0)
                .non_resident(0xB0, u"", 1, 1, {{1, BITMAP_CLUSTER + 1, 1}}, 0)
                .bytes());
    put(5, RecordBuilder(5, true)
               .standard_information(0x06)
               .file_name(root(), 3, u".")
               .non_resident(0xA0, u"$I30", 0, 0, {{0, 56, 1}}, CLUSTER_SIZE)
               .bytes());
    // One entry for each of the 65536 UTF-16 units; only a to z change.
    Bytes upcase(131072);
    for (std::uint32_t c = 0; c < 65536; ++c) {
        const auto up = static_cast<char16_t>(c >= u'a' && c <= u'z' ? c - 32 : c);
        put_at<char16_t>(upcase, 2 * c, up);
    }
    std::memcpy(image_.data() + UPCASE_CLUSTER * CLUSTER_SIZE, upcase.data(), upcase.size());
    put(10, RecordBuilder(10)
                .file_name(root(), 3, u"$UpCase")
                .non_resident(0x80, u"", 0, 31, {{0, UPCASE_CLUSTER, 32}}, upcase.size())
                .bytes());
    put(11, RecordBuilder(11, true).file_name(root(), 3, u"$Extend").bytes());
    // A system file numbered above the first 16 records and inside $Extend, which a scan must not
    // count among the user's files.
    put(24, RecordBuilder(24).file_name({11, 11}, 3, u"$Quota").bytes());
    for (const std::uint64_t n : {0, 5, 10, 11, 16, 24})
        mark(n, true);
}

// 32 records an extent: number 33 is the second record at cluster 48. Numbers must stay below
// RECORDS, as 64 would land on record 32.
std::uint64_t VolumeBuilder::offset_of(std::uint64_t number) const {
    const std::uint64_t extent = number < 32 ? TABLE_CLUSTER : SECOND_EXTENT;
    return extent * CLUSTER_SIZE + (number % 32) * RECORD_SIZE;
}

void VolumeBuilder::put(std::uint64_t number, const Bytes& record) {
    std::memcpy(image_.data() + offset_of(number), record.data(), record.size());
}

// Record 33 is bit 1 of byte 4. The 64 records fill only 8 bytes of the first bitmap cluster, so
// the second stays zero.
void VolumeBuilder::mark(std::uint64_t number, bool used) {
    std::uint8_t& byte = image_[BITMAP_CLUSTER * CLUSTER_SIZE + number / 8];
    const auto bit = static_cast<std::uint8_t>(1U << (number % 8));
    byte = used ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}

bool MemoryVolume::read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) {
    // The offset is compared first so that the subtraction cannot wrap. A read is whole or fails
    // with the buffer untouched.
    if (offset > bytes_.size() || length > bytes_.size() - offset)
        return false;
    std::memcpy(buffer, bytes_.data() + offset, length);
    return true;
}

}  // namespace dustora::ntfs_test
