#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/worker_control.h"
#include "platform/volume_source.h"
#include "scan/ntfs/file_record.h"

namespace dustora::scan::ntfs {

// The layout a volume's boot sector gives.
struct BootSector {
    std::uint32_t sector_size = 512;
    std::uint32_t cluster_size = 4096;
    std::uint64_t clusters = 0;  // on the volume, and within what the source holds
    std::uint64_t table_cluster = 0;
    std::uint32_t record_size = 1024;
};

// Nothing when the sector is not an NTFS boot sector with a layout this
// reader can follow; `volume_size` bounds the clusters.
std::optional<BootSector> parse_boot_sector(std::span<const std::uint8_t> sector,
                                            std::uint64_t volume_size);

// Why a volume's table could not be read.
enum class VolumeFailure {
    cannot_open,        // the image or device could not be opened
    not_ntfs,           // no NTFS boot sector
    unexpected_layout,  // the table's own records or runs make no sense
    read_failed,        // a read of the volume failed
    stopped,            // the stop flag was set
};
// The sentence the status line and the command line show.
std::string failure_sentence(VolumeFailure failure);

// What the scan keeps of one file record: 32 bytes, the names apart.
struct FileFacts {
    std::uint64_t size = 0;  // the unnamed $DATA's length
    std::uint64_t disk = 0;  // its space on disk, named streams' and index blocks' added
    std::uint32_t attributes = 0;
    std::uint32_t reparse_tag = 0;
    std::uint16_t sequence = 0;
    RecordState state = RecordState::unused;
    bool directory = false;
    bool reparse_point = false;
};

// One name of a file (hard link) other than a DOS short name, with its own
// parent; its text is name_text[text_at, text_at + units).
struct NameEntry {
    std::uint64_t owner = 0;
    FileReference parent;
    std::uint32_t text_at = 0;
    std::uint16_t units = 0;
};

// Every record of a volume's table, by record number, with each base
// record's extension records (those its attribute list names) merged in.
struct VolumeTable {
    BootSector boot;
    std::vector<FileFacts> files;
    std::vector<NameEntry> names;
    std::u16string name_text;
    std::vector<char16_t> upcase;  // the volume's upper-case table, 65536 units
    std::uint64_t damaged = 0;     // records marked used that could not be read

    std::u16string_view name(const NameEntry& n) const {
        return std::u16string_view(name_text).substr(n.text_at, n.units);
    }
};

// Reads the table of the volume: its own record's runs and every extent of
// its bitmap, then every record the bitmap marks used, in large sequential
// reads. Memory and time grow with the table, which its runs bound by the
// volume's size; malformed input gives a failure, never a crash.
std::variant<VolumeTable, VolumeFailure> read_volume_table(platform::VolumeSource& source,
                                                           const StopFlag& stop);

}  // namespace dustora::scan::ntfs
