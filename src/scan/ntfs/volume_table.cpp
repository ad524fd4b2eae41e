/*
 * Reads an NTFS volume's file table straight from the device or image into flat lists of facts and
 * names. The boot sector gives the sizes and the table's place, record 0 gives the table's own
 * runs and its bitmap of used records, and the table is then read in chunks through those runs.
 * Base records become facts at once, while extension records wait until the whole table has been
 * read, since either may come before the other. The upper-case table of record 10 is loaded last.
 * Runs are checked by assemble() before the main loop reads through them, and sizes are bounded
 * before memory is taken for them.
 */
#include "scan/ntfs/volume_table.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace dustora::scan::ntfs {

namespace {

constexpr std::size_t CHUNK = std::size_t{4} << 20;
// An attribute list never exceeds 256 KiB on a real volume.
constexpr std::uint64_t MAX_ATTRIBUTE_LIST = std::uint64_t{1} << 20;
// Two bytes for each of the 65,536 possible UTF-16 units.
constexpr std::uint64_t UPCASE_BYTES = 131072;
constexpr std::uint64_t TABLE_RECORD = 0;
constexpr std::uint64_t UPCASE_RECORD = 10;
// Streams longer than this (in bytes) are no real volume's.
constexpr std::uint64_t MAX_STREAM = std::uint64_t{1} << 62;

// A non-resident attribute's runs, assembled from its pieces.
struct Stream {
    // Ordered by virtual cluster with no gaps, which the binary search in Reader::each_piece
    // relies on.
    std::vector<ClusterRun> runs;
    std::uint64_t size = 0;
    std::uint64_t stored_clusters = 0;  // not counting holes
};

// The pieces must follow one another from cluster 0 and hold the length
// they claim.
std::optional<Stream> assemble(std::vector<Segment> segments, std::uint32_t cluster_size) {
    // Callers may pass the pieces in whatever order the records gave them.
    std::sort(segments.begin(), segments.end(),
              [](const Segment& a, const Segment& b) { return a.first_vcn < b.first_vcn; });
    Stream stream;
    std::uint64_t next = 0;
    for (auto& segment : segments) {
        // Refuses gaps and overlaps alike: after a piece covering clusters 0 to 9 the next must
        // start at 10, so one starting at 12 or at 8 fails.
        if (segment.first_vcn != next)
            return std::nullopt;
        if (next == 0)
            stream.size = segment.data_size;
        for (const ClusterRun& run : segment.runs) {
            stream.runs.push_back(run);
            if (!run.sparse)
                stream.stored_clusters += run.length;
        }
        // An empty attribute has its last cluster at UINT64_MAX, one before 0, so this wraps to 0
        // and the size check after the loop then accepts only a length of 0.
        next = segment.last_vcn + 1;
        // Dividing the limit instead of multiplying `next` keeps the check itself, and the product
        // after the loop, from overflowing.
        if (next > MAX_STREAM / cluster_size)
            return std::nullopt;
    }
    // With clusters of 4096 bytes, 3 clusters hold 12288 bytes, so a claimed length of 12289 is
    // refused. The length may be smaller, as the last cluster is seldom full.
    if (segments.empty() || stream.size > next * cluster_size)
        return std::nullopt;
    return stream;
}

// The runs of the pieces that follow one another from cluster 0, to read
// records through before the rest of the pieces are known.
std::optional<Stream> known_prefix(std::vector<Segment> segments, std::uint32_t cluster_size) {
    std::sort(segments.begin(), segments.end(),
              [](const Segment& a, const Segment& b) { return a.first_vcn < b.first_vcn; });
    std::uint64_t next = 0;
    std::size_t n = 0;
    // Stops at the first gap and drops what lies beyond it, where assemble() would refuse the
    // whole set.
    while (n < segments.size() && segments[n].first_vcn == next) {
        next = segments[n].last_vcn + 1;
        ++n;
    }
    segments.resize(n);
    // The first piece tells the length of the whole stream, which the prefix may be too short to
    // hold, and assemble() would then refuse it. The result therefore has size 0 and can be read
    // with read_stream() but not with read_whole(), which checks the size.
    if (n > 0)
        segments.front().data_size = 0;
    return assemble(std::move(segments), cluster_size);
}

// Keeps references to the source and the boot sector, so both must outlive it. The boot sector has
// to be filled in before the first read, as its sizes drive all the arithmetic here.
class Reader {
  public:
    Reader(platform::VolumeSource& source, const BootSector& boot) : source_(source), boot_(boot) {}

    // Reads `length` bytes from `offset` of the volume. Reads the device sees
    // start and end on sector boundaries.
    bool read(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
        const std::uint64_t sector = boot_.sector_size;
        if (offset % sector == 0 && length % sector == 0)
            return source_.read_at(offset, out, length);
        // Widens the read to whole sectors and copies out the part asked for. With 512-byte
        // sectors, 100 bytes from offset 1000 become a read of bytes 512 to 1536, and the copy
        // starts 488 bytes into the buffer.
        const std::uint64_t start = offset - offset % sector;
        const std::uint64_t end = (offset + length + sector - 1) / sector * sector;
        bounce_.resize(end - start);
        if (!source_.read_at(start, bounce_.data(), bounce_.size()))
            return false;
        std::memcpy(out, bounce_.data() + (offset - start), length);
        return true;
    }

    // Reads bytes [offset, offset + length) of a stream through its runs,
    // holes as zeros; false when a run is missing or a read fails.
    bool read_stream(const Stream& stream, std::uint64_t offset, std::uint8_t* out,
                     std::size_t length) {
        // The pieces come in stream order, so moving `out` on by each part fills the buffer from
        // front to back. After a failure the buffer may be partly written.
        return each_piece(stream, offset, length,
                          [&](const ClusterRun& run, std::uint64_t at, std::size_t part) {
                              if (run.sparse)
                                  std::memset(out, 0, part);
                              else if (!read(at, out, part))
                                  return false;
                              out += part;
                              return true;
                          });
    }

    // Tells the source these bytes of a stream are read next, so a disk
    // fetches them while the ones before are parsed.
    void will_read_stream(const Stream& stream, std::uint64_t offset, std::size_t length) {
        // The result is dropped because this is only a hint: a missing run is reported when the
        // same bytes are really read.
        each_piece(stream, offset, length,
                   [&](const ClusterRun& run, std::uint64_t at, std::size_t part) {
                       if (!run.sparse)
                           source_.will_read(at, part);
                       return true;
                   });
    }

    // A stream's first `length` bytes, which must lie within its length.
    std::optional<std::vector<std::uint8_t>> read_whole(const Stream& stream,
                                                        std::uint64_t length) {
        if (length > stream.size)
            return std::nullopt;
        std::vector<std::uint8_t> bytes(length);
        if (!read_stream(stream, 0, bytes.data(), bytes.size()))
            return std::nullopt;
        return bytes;
    }

  private:
    // Calls `piece(run, volume offset, length)` for each run's part of bytes
    // [offset, offset + length) of a stream, in order; false when a run is
    // missing or `piece` says so.
    template <typename Piece>
    bool each_piece(const Stream& stream, std::uint64_t offset, std::size_t length, Piece piece) {
        // For example, with 4096-byte clusters, let clusters 0 and 1 be stored from cluster 100
        // and clusters 2 to 5 from cluster 50. Then 8192 bytes from offset 4096 come as two
        // pieces: 4096 bytes at volume offset 413696, the second half of the first run, and 4096
        // bytes at 204800.
        const std::uint64_t cs = boot_.cluster_size;
        auto run =
            std::upper_bound(stream.runs.begin(), stream.runs.end(), offset / cs,
                             [](std::uint64_t vcn, const ClusterRun& r) { return vcn < r.vcn; });
        // The search finds the first run that starts after the wanted cluster, and the one before
        // it is the candidate. At the beginning there is none: the stream has no runs, or starts
        // later.
        if (run == stream.runs.begin())
            return false;
        --run;
        while (length > 0) {
            // Catches an offset past the end of the candidate run, the end of the runs while bytes
            // are still wanted, and a gap between two runs.
            if (run == stream.runs.end() || offset < run->vcn * cs ||
                offset >= (run->vcn + run->length) * cs)
                return false;
            const std::uint64_t inside = offset - run->vcn * cs;
            const auto part = static_cast<std::size_t>(
                std::min<std::uint64_t>(length, run->length * cs - inside));
            // The volume offset means nothing for a hole, whose `lcn` stays 0, so `piece` must
            // look at `sparse` before using it.
            if (!piece(*run, run->lcn * cs + inside, part))
                return false;
            offset += part;
            length -= part;
            ++run;
        }
        return true;
    }

    platform::VolumeSource& source_;
    const BootSector& boot_;
    std::vector<std::uint8_t> bounce_;
};

RecordGeometry geometry_of(const BootSector& boot) {
    return {boot.record_size, boot.clusters, boot.cluster_size};
}

// The entries of a record's attribute list, read from the volume when not
// resident.
std::optional<std::vector<ListedAttribute>> listed_attributes(FileRecord& record, Reader& reader,
                                                              const BootSector& boot) {
    // Runs or a length mark the list as non-resident; without them the resident entries are moved
    // out below, so a record's list can be taken only once.
    if (!record.attribute_list_data.runs.empty() || record.attribute_list_data.data_size != 0) {
        // The length comes from the disk and decides how much memory read_whole() takes, so it is
        // bounded first.
        if (record.attribute_list_data.data_size > MAX_ATTRIBUTE_LIST)
            return std::nullopt;
        // A single piece is expected to be the whole list: assemble() refuses it unless it starts
        // at cluster 0 and holds the full length.
        auto stream = assemble({record.attribute_list_data}, boot.cluster_size);
        if (!stream)
            return std::nullopt;
        const auto bytes = reader.read_whole(*stream, stream->size);
        if (!bytes)
            return std::nullopt;
        return parse_attribute_list(*bytes);
    }
    return std::move(record.attribute_list);
}

// The table's own record, with the pieces its attribute list places in other
// records, read in the list's order through the runs known so far.
std::optional<FileRecord> table_record(Reader& reader, const BootSector& boot) {
    std::vector<std::uint8_t> bytes(boot.record_size);
    // Read by volume offset, because the runs that lead to the other records are inside this one.
    // parse_boot_sector() has checked that the cluster lies on the volume.
    if (!reader.read(boot.table_cluster * boot.cluster_size, bytes.data(), bytes.size()))
        return std::nullopt;
    FileRecord zero = parse_file_record(bytes, geometry_of(boot), true);
    if (zero.state != RecordState::in_use || !zero.is_base())
        return std::nullopt;
    if (!zero.has_attribute_list)
        return zero;
    const auto entries = listed_attributes(zero, reader, boot);
    if (!entries)
        return std::nullopt;
    // Starts with record 0, whose own pieces are already in `zero`, and also skips a record the
    // list names more than once, so no piece is merged twice.
    std::unordered_set<std::uint64_t> read_records{TABLE_RECORD};
    for (const ListedAttribute& entry : *entries) {
        const auto type = static_cast<AttributeType>(entry.type);
        if ((type != AttributeType::data && type != AttributeType::bitmap) ||
            !read_records.insert(entry.record.record).second)
            continue;
        // The pieces known so far must already reach the record.
        const auto so_far = known_prefix(zero.data_segments, boot.cluster_size);
        // Bounding the record number first keeps its product with the record size from wrapping
        // round to some other place in the table.
        if (!so_far || entry.record.record > MAX_STREAM / boot.record_size ||
            !reader.read_stream(*so_far, entry.record.record * boot.record_size, bytes.data(),
                                bytes.size()))
            return std::nullopt;
        FileRecord extension = parse_file_record(bytes, geometry_of(boot), true);
        // The link must hold both ways: the extension names record 0 with its current sequence
        // number, and the list names the extension with its own. A reused record has another
        // sequence number and fails. Here a mismatch gives up the whole table, unlike in
        // merge_extensions(), because without the piece part of the table cannot be found.
        if (extension.state != RecordState::in_use ||
            extension.base != FileReference{TABLE_RECORD, zero.sequence} ||
            extension.sequence != entry.record.sequence)
            return std::nullopt;
        merge_extension(zero, std::move(extension));
    }
    return zero;
}

// Bit 10, for example, is bit 2 of byte 1. A record past the bitmap's end counts as unused.
bool bit_set(const std::vector<std::uint8_t>& bitmap, std::uint64_t i) {
    return i / 8 < bitmap.size() && (bitmap[i / 8] >> (i % 8) & 1) != 0;
}

// Keeps what the scan needs of a base record's own attributes.
FileFacts facts_of(const FileRecord& r) {
    FileFacts f;
    f.size = r.data_size;
    // Space on disk covers named streams and folder indexes too, while `size` is the unnamed
    // data's length alone, so `disk` can be larger than `size` suggests.
    f.disk = r.data_disk + r.streams_disk + r.index_disk;
    f.attributes = r.attributes;
    f.reparse_tag = r.reparse_tag;
    f.sequence = r.sequence;
    f.state = r.state;
    f.directory = r.directory;
    f.reparse_point = r.has_reparse_point;
    return f;
}

void add_names(VolumeTable& table, std::uint64_t owner, const std::vector<FileName>& names) {
    for (const FileName& n : names) {
        if (n.space == NameSpace::dos)
            continue;
        // All names share one string, and each entry holds its start and its length in UTF-16
        // units. The start is the text's length before appending, so the entry must be pushed
        // first: after a first name of 5 units the second starts at 5. A file with several hard
        // links gets an entry for each.
        table.names.push_back({owner, n.parent, static_cast<std::uint32_t>(table.name_text.size()),
                               static_cast<std::uint16_t>(n.name.size())});
        table.name_text += n.name;
    }
}

// Adds to each base record the extension records its attribute list names,
// in the list's order; a listed record that is not its extension counts as
// damaged.
void merge_extensions(VolumeTable& table, std::unordered_map<std::uint64_t, FileRecord>& extensions,
                      std::vector<std::pair<std::uint64_t, FileRecord>>& listed, Reader& reader) {
    // Runs after the whole table has been read, when `extensions` holds every extension record
    // that could be parsed.
    for (auto& [number, base] : listed) {
        const auto entries = listed_attributes(base, reader, table.boot);
        if (!entries) {
            // The base keeps the facts and names of its own record; only what its extensions would
            // have added is left out.
            ++table.damaged;
            continue;
        }
        FileFacts& facts = table.files[number];
        // A list also names the base record itself, and names an extension once for each attribute
        // in it. Each record is taken once, or its space on disk would be added again.
        std::unordered_set<std::uint64_t> merged{number};
        for (const ListedAttribute& entry : *entries) {
            if (!merged.insert(entry.record.record).second)
                continue;
            const auto found = extensions.find(entry.record.record);
            if (found == extensions.end() ||
                found->second.base != FileReference{number, facts.sequence} ||
                found->second.sequence != entry.record.sequence) {
                ++table.damaged;
                continue;
            }
            FileRecord& extension = found->second;
            add_names(table, number, extension.names);
            // Only the record holding the first piece of the unnamed data knows its length; taking
            // the size from another extension would reset it to 0.
            if (extension.has_data)
                facts.size = extension.data_size;
            facts.disk += extension.data_disk + extension.streams_disk + extension.index_disk;
            if (extension.has_reparse_point) {
                facts.reparse_point = true;
                facts.reparse_tag = extension.reparse_tag;
            }
            // Extensions still in the map at the end, which no list has claimed, are dropped
            // without being counted as damaged.
            extensions.erase(found);
        }
    }
}

}  // namespace

std::optional<BootSector> parse_boot_sector(std::span<const std::uint8_t> sector,
                                            std::uint64_t volume_size) {
    // The length check comes first and covers all the fixed offsets read below, the last being
    // 511.
    if (sector.size() < 512 || std::memcmp(sector.data() + 3, "NTFS    ", 8) != 0 ||
        sector[510] != 0x55 || sector[511] != 0xAA)
        return std::nullopt;
    BootSector boot;
    boot.sector_size = field<std::uint16_t>(sector, 0x0B);
    const std::uint8_t per_cluster = sector[0x0D];
    if (boot.sector_size < 256 || boot.sector_size > 4096 || !std::has_single_bit(boot.sector_size))
        return std::nullopt;
    // Above 128 the field is a negative power of two.
    const unsigned exponent = per_cluster > 0x80 ? 256U - per_cluster : 0;
    if (exponent > 13)
        return std::nullopt;
    // A byte of 8 means 8 sectors. A byte of 0xF4 is 244, so the exponent is 256 - 244 = 12 and
    // the cluster has 4096 sectors, which is 2 MiB with 512-byte sectors, the largest size
    // accepted below.
    const std::uint64_t sectors = exponent != 0 ? std::uint64_t{1} << exponent : per_cluster;
    if (sectors == 0 || !std::has_single_bit(sectors))
        return std::nullopt;
    const std::uint64_t cluster = sectors * boot.sector_size;
    if (cluster > (std::uint64_t{2} << 20))
        return std::nullopt;
    boot.cluster_size = static_cast<std::uint32_t>(cluster);
    const auto total_sectors = field<std::uint64_t>(sector, 0x28);
    // Takes the smaller of the claimed and the real size, so a cut-off image has only the clusters
    // it really holds. It also keeps the product below within the volume's size, so it cannot
    // overflow. A partial cluster at the end is dropped.
    const std::uint64_t claimed = total_sectors > volume_size / boot.sector_size
                                      ? volume_size / boot.sector_size
                                      : total_sectors;
    boot.clusters = claimed * boot.sector_size / cluster;
    boot.table_cluster = field<std::uint64_t>(sector, 0x30);
    const auto per_record = static_cast<std::int8_t>(sector[0x40]);
    // A positive byte counts clusters and a negative one is a power of two in bytes: 0xF6 is -10,
    // so records have 1 << 10 = 1024 bytes. Anything below -20 becomes 0, which keeps the shift in
    // range and fails the check that follows.
    const std::uint64_t record = per_record < 0
                                     ? (per_record < -20 ? 0 : std::uint64_t{1} << -per_record)
                                     : static_cast<std::uint64_t>(per_record) * cluster;
    if (record < 512 || record > 65536 || !std::has_single_bit(record) ||
        boot.table_cluster >= boot.clusters)
        return std::nullopt;
    boot.record_size = static_cast<std::uint32_t>(record);
    return boot;
}

std::string failure_sentence(VolumeFailure failure) {
    switch (failure) {
        case VolumeFailure::cannot_open:
            return "تعذر فتح القرص للقراءة";
        case VolumeFailure::not_ntfs:
            return "القرص ليس بنظام NTFS";
        case VolumeFailure::unexpected_layout:
            return "جدول ملفات القرص غير مفهوم";
        case VolumeFailure::read_failed:
            return "تعذرت قراءة جدول ملفات القرص";
        case VolumeFailure::stopped:
            break;
    }
    return "تم الايقاف";
}

std::variant<VolumeTable, VolumeFailure> read_volume_table(platform::VolumeSource& source,
                                                           const StopFlag& stop) {
    // The sector size is not known yet, so 4096 bytes are read, a whole number of sectors for each
    // size that parse_boot_sector() accepts. A smaller image is read as far as it goes.
    std::vector<std::uint8_t> first(std::min<std::uint64_t>(source.size(), 4096));
    if (first.size() < 512 || !source.read_at(0, first.data(), first.size()))
        return VolumeFailure::not_ntfs;
    VolumeTable table;
    const auto boot = parse_boot_sector(first, source.size());
    if (!boot)
        return VolumeFailure::not_ntfs;
    table.boot = *boot;
    Reader reader(source, table.boot);
    auto zero = table_record(reader, table.boot);
    if (!zero)
        return VolumeFailure::unexpected_layout;
    const auto mft = assemble(std::move(zero->data_segments), table.boot.cluster_size);
    // The table is never sparse, so its records fit in the clusters it
    // stores, which lie on the volume: that bounds what is kept below.
    if (!mft || mft->size / table.boot.record_size >
                    mft->stored_clusters * table.boot.cluster_size / table.boot.record_size)
        return VolumeFailure::unexpected_layout;
    // Counts whole records only; bytes left over at the end are ignored.
    const std::uint64_t count = mft->size / table.boot.record_size;
    std::vector<std::uint8_t> bitmap = std::move(zero->bitmap_value);
    // Without a resident bitmap, the one stored in clusters is read.
    if (bitmap.empty()) {
        auto stream = assemble(std::move(zero->bitmap_segments), table.boot.cluster_size);
        if (!stream)
            return VolumeFailure::unexpected_layout;
        // One bit a record, rounded up to bytes: 10 records need 2 bytes. A stream that is longer
        // is not read further, and one that is shorter leaves the records after it unused.
        auto bytes = reader.read_whole(*stream, std::min(stream->size, (count + 7) / 8));
        if (!bytes)
            return VolumeFailure::read_failed;
        bitmap = std::move(*bytes);
    }

    table.files.resize(count);
    std::unordered_map<std::uint64_t, FileRecord> extensions;
    std::vector<std::pair<std::uint64_t, FileRecord>> listed;
    std::vector<Segment> upcase_segments;
    const RecordGeometry geometry = geometry_of(table.boot);
    // Record sizes are powers of two up to 64 KiB, so a chunk holds a whole number of them, 4096
    // at 1024 bytes each, and no record is split between chunks.
    const std::size_t per_chunk = CHUNK / table.boot.record_size;
    std::vector<std::uint8_t> chunk(per_chunk * table.boot.record_size);
    for (std::uint64_t start = 0; start < count; start += per_chunk) {
        // Looked at once a chunk, so a stop waits for at most one chunk to be read and parsed.
        if (stop.load(std::memory_order_relaxed))
            return VolumeFailure::stopped;
        // The last chunk may be short: 5000 records of 1024 bytes are read as 4096 and then 904.
        const auto in_chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(per_chunk, count - start));
        const std::size_t length = in_chunk * table.boot.record_size;
        if (!reader.read_stream(*mft, start * table.boot.record_size, chunk.data(), length))
            return VolumeFailure::read_failed;
        // Announced after this chunk is read and before it is parsed, so that the device can work
        // during the parsing.
        if (start + per_chunk < count) {
            const std::uint64_t following =
                std::min<std::uint64_t>(per_chunk, count - start - per_chunk);
            reader.will_read_stream(*mft, (start + per_chunk) * table.boot.record_size,
                                    static_cast<std::size_t>(following * table.boot.record_size));
        }
        for (std::size_t i = 0; i < in_chunk; ++i) {
            const std::uint64_t number = start + i;
            // The bitmap decides before the record is parsed, as a freed record can still hold the
            // names and sizes of a deleted file.
            if (!bit_set(bitmap, number))
                continue;
            const std::span<std::uint8_t> bytes(chunk.data() + i * table.boot.record_size,
                                                table.boot.record_size);
            FileRecord r = parse_file_record(bytes, geometry, number == UPCASE_RECORD);
            // The bitmap calls the record used, so one that parses as unused is counted as damaged
            // too.
            if (r.state != RecordState::in_use) {
                table.files[number].state = RecordState::damaged;
                ++table.damaged;
                continue;
            }
            if (!r.is_base()) {
                extensions.emplace(number, std::move(r));
                continue;
            }
            // Facts, names and segments must be taken before the record is moved into `listed`
            // below.
            table.files[number] = facts_of(r);
            add_names(table, number, r.names);
            if (number == UPCASE_RECORD)
                upcase_segments = std::move(r.data_segments);
            if (r.has_attribute_list)
                listed.emplace_back(number, std::move(r));
        }
    }
    // Needs both collections complete, so it cannot move into the loop: a base may list an
    // extension with a higher or a lower number.
    merge_extensions(table, extensions, listed, reader);

    // If record 10 was free, damaged or an extension there are no pieces, and assemble() refuses
    // the empty set.
    const auto upcase = assemble(std::move(upcase_segments), table.boot.cluster_size);
    if (!upcase)
        return VolumeFailure::unexpected_layout;
    // Also gives nothing when the stream is shorter than the full 131072 bytes, so the copy below
    // has all its bytes.
    const auto upcase_bytes = reader.read_whole(*upcase, UPCASE_BYTES);
    if (!upcase_bytes)
        return VolumeFailure::read_failed;
    table.upcase.resize(UPCASE_BYTES / 2);
    std::memcpy(table.upcase.data(), upcase_bytes->data(), UPCASE_BYTES);
    return table;
}

}  // namespace dustora::scan::ntfs
