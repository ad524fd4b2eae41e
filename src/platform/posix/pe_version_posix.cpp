// The version resource of a PE file (an .exe or .dll of Windows), read
// straight from the file: Linux has no version library, and this lets an
// executable on a mounted Windows disk be explained too. Every offset and
// length comes from the file, so each is checked before it is used.
#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/version_resource.h"

namespace dustora::platform {

namespace {

constexpr std::uint32_t RT_VERSION = 16;
constexpr std::uint32_t VS_VERSION_INFO = 1;
constexpr std::size_t max_resource_bytes = 64u << 20;
constexpr std::size_t max_version_bytes = 1u << 20;

// Exactly `length` bytes at `offset`, or nothing. A length read from the
// file is checked against the file's real size before anything is allocated.
std::optional<std::vector<std::uint8_t>> read_exactly(InputFile& file, std::uint64_t offset,
                                                      std::size_t length) {
    if (offset > file.size() || length > file.size() - offset)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(length);
    std::size_t done = 0;
    while (done < length) {
        const auto n = file.read_at(offset + done, bytes.data() + done, length - done);
        if (!n || *n == 0)
            return std::nullopt;
        done += *n;
    }
    return bytes;
}

std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

struct Section {
    std::uint32_t virtual_address;
    std::uint32_t raw_size;
    std::uint32_t raw_offset;
};

// File offset of `length` bytes at an RVA, when they lie in one section's raw data.
std::optional<std::uint64_t> file_offset(const std::vector<Section>& sections, std::uint32_t rva,
                                         std::size_t length, std::size_t* room = nullptr) {
    for (const Section& s : sections) {
        if (rva < s.virtual_address)
            continue;
        const std::uint64_t into = rva - s.virtual_address;
        if (into + length > s.raw_size)
            continue;
        if (room != nullptr)
            *room = static_cast<std::size_t>(s.raw_size - into);
        return static_cast<std::uint64_t>(s.raw_offset) + into;
    }
    return std::nullopt;
}

// One entry of a resource directory: an id (names are skipped) and where it leads.
struct DirEntryRef {
    std::uint32_t id;
    std::uint32_t target;
    bool is_directory;
};

std::optional<std::vector<DirEntryRef>> directory(const std::vector<std::uint8_t>& rsrc,
                                                  std::uint32_t at) {
    if (static_cast<std::uint64_t>(at) + 16 > rsrc.size())
        return std::nullopt;
    const std::size_t count = static_cast<std::size_t>(u16(rsrc, at + 12)) + u16(rsrc, at + 14);
    if (static_cast<std::uint64_t>(at) + 16 + 8 * count > rsrc.size())
        return std::nullopt;
    std::vector<DirEntryRef> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = at + 16 + 8 * i;
        const std::uint32_t name = u32(rsrc, e);
        const std::uint32_t data = u32(rsrc, e + 4);
        if (name & 0x80000000u)
            continue;
        entries.push_back({name, data & 0x7FFFFFFFu, (data & 0x80000000u) != 0});
    }
    return entries;
}

// The entry with `id`, else the first; `fallback` says whether the first may stand in.
std::optional<DirEntryRef> pick(const std::vector<DirEntryRef>& entries,
                                std::initializer_list<std::uint32_t> ids, bool fallback) {
    for (std::uint32_t id : ids) {
        for (const DirEntryRef& e : entries) {
            if (e.id == id)
                return e;
        }
    }
    if (fallback && !entries.empty())
        return entries.front();
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> file_version_info(const std::string& path) {
    InputFile file(path);
    if (!file.is_open())
        return std::nullopt;
    const auto dos = read_exactly(file, 0, 64);
    if (!dos || (*dos)[0] != 'M' || (*dos)[1] != 'Z')
        return std::nullopt;
    const std::uint32_t pe = u32(*dos, 0x3C);
    const auto coff = read_exactly(file, pe, 24);
    if (!coff || std::memcmp(coff->data(), "PE\0\0", 4) != 0)
        return std::nullopt;
    const std::uint16_t section_count = u16(*coff, 6);
    const std::uint16_t optional_size = u16(*coff, 20);
    const auto opt = read_exactly(file, static_cast<std::uint64_t>(pe) + 24, optional_size);
    if (!opt || optional_size < 2)
        return std::nullopt;
    const std::uint16_t magic = u16(*opt, 0);
    const std::size_t count_at = magic == 0x20b ? 108 : magic == 0x10b ? 92 : 0;
    if (count_at == 0 || count_at + 4 > opt->size())
        return std::nullopt;
    const std::size_t resource_dir = count_at + 4 + 2 * 8;
    if (u32(*opt, count_at) < 3 || resource_dir + 8 > opt->size())
        return std::nullopt;
    const std::uint32_t rsrc_rva = u32(*opt, resource_dir);

    const auto table = read_exactly(file, static_cast<std::uint64_t>(pe) + 24 + optional_size,
                                    static_cast<std::size_t>(section_count) * 40);
    if (!table)
        return std::nullopt;
    std::vector<Section> sections;
    for (std::size_t i = 0; i < section_count; ++i) {
        sections.push_back(
            {u32(*table, i * 40 + 12), u32(*table, i * 40 + 16), u32(*table, i * 40 + 20)});
    }

    std::size_t room = 0;
    const auto rsrc_at = file_offset(sections, rsrc_rva, 16, &room);
    if (!rsrc_at)
        return std::nullopt;
    // A section may claim more raw bytes than the file holds: read what is there.
    if (*rsrc_at >= file.size())
        return std::nullopt;
    const auto rsrc = read_exactly(file, *rsrc_at,
                                   static_cast<std::size_t>(std::min<std::uint64_t>(
                                       {room, max_resource_bytes, file.size() - *rsrc_at})));
    if (!rsrc)
        return std::nullopt;

    // Three fixed levels (type, name, language), so a directory that points
    // back at itself cannot make this loop.
    const auto types = directory(*rsrc, 0);
    const auto type = types ? pick(*types, {RT_VERSION}, false) : std::nullopt;
    if (!type || !type->is_directory)
        return std::nullopt;
    const auto names = directory(*rsrc, type->target);
    const auto name = names ? pick(*names, {VS_VERSION_INFO}, false) : std::nullopt;
    if (!name || !name->is_directory)
        return std::nullopt;
    const auto languages = directory(*rsrc, name->target);
    const auto language = languages ? pick(*languages, {0, 0x409}, true) : std::nullopt;
    if (!language || language->is_directory ||
        static_cast<std::uint64_t>(language->target) + 16 > rsrc->size()) {
        return std::nullopt;
    }
    const std::uint32_t data_rva = u32(*rsrc, language->target);
    const std::uint32_t data_size = u32(*rsrc, language->target + 4);
    if (data_size == 0 || data_size > max_version_bytes)
        return std::nullopt;
    const auto data_at = file_offset(sections, data_rva, data_size);
    if (!data_at)
        return std::nullopt;
    return read_exactly(file, *data_at, data_size);
}

}  // namespace dustora::platform
