#pragma once

// Hand-built NTFS records and volumes for the reader's tests and its fuzz
// driver: each field placed as the on-disk format lays it out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/volume_source.h"
#include "scan/ntfs/bytes.h"
#include "scan/ntfs/runlist.h"

namespace dustora::ntfs_test {

using Bytes = std::vector<std::uint8_t>;
using scan::ntfs::ClusterRun;
using scan::ntfs::FileReference;

inline constexpr std::uint32_t RECORD_SIZE = 1024;
inline constexpr std::uint32_t CLUSTER_SIZE = 4096;

// The mapping pairs of `runs`, each offset relative to the previous run's.
Bytes encode_runs(const std::vector<ClusterRun>& runs);

// One FILE record, its attributes in the order added.
class RecordBuilder {
  public:
    explicit RecordBuilder(std::uint16_t sequence = 1, bool directory = false,
                           FileReference base = {});
    RecordBuilder& standard_information(std::uint32_t attributes);
    RecordBuilder& file_name(FileReference parent, std::uint8_t space, const std::u16string& name);
    RecordBuilder& resident(std::uint32_t type, const std::u16string& name, const Bytes& value);
    // `compressed` is written when the flags say sparse or compressed.
    RecordBuilder& non_resident(std::uint32_t type, const std::u16string& name,
                                std::uint64_t first_vcn, std::uint64_t last_vcn,
                                const std::vector<ClusterRun>& runs, std::uint64_t data_size,
                                std::uint16_t flags = 0, std::uint64_t compressed = 0);
    // An attribute's raw bytes, as given, for malformed cases.
    RecordBuilder& raw(const Bytes& attribute);
    RecordBuilder& not_in_use();

    // The record with its fixups applied, as it lies on disk.
    Bytes bytes() const;

  private:
    std::uint16_t sequence_;
    std::uint16_t flags_;
    FileReference base_;
    std::vector<Bytes> attributes_;
};

// An $ATTRIBUTE_LIST entry's bytes.
Bytes list_entry(std::uint32_t type, std::uint64_t first_vcn, FileReference record,
                 std::uint16_t id = 0);
// A u16 value as two bytes, for a reparse tag or a value.
Bytes u32_bytes(std::uint32_t value);

// A volume held in memory: 512-byte sectors, 4 KiB clusters, 1 KiB records.
// Its table sits in two extents (the second named by an extension record
// of record 0 through its attribute list) and its bitmap in two runs, so
// that a reader that follows only the first of either loses records.
class VolumeBuilder {
  public:
    static constexpr std::uint64_t RECORDS = 64;
    VolumeBuilder();
    // Puts a record's bytes at its number in the table.
    void put(std::uint64_t number, const Bytes& record);
    // Marks a record used or free in the table's bitmap.
    void mark(std::uint64_t number, bool used);
    // The folder every user file of the tests is in: the root, record 5.
    static FileReference root() { return {5, 5}; }
    Bytes image() const { return image_; }
    Bytes& image_bytes() { return image_; }

  private:
    std::uint64_t offset_of(std::uint64_t number) const;
    Bytes image_;
};

// A volume source over bytes in memory.
class MemoryVolume final : public platform::VolumeSource {
  public:
    explicit MemoryVolume(Bytes bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) override;

  private:
    Bytes bytes_;
};

}  // namespace dustora::ntfs_test
