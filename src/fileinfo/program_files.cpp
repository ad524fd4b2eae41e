/*
 * Tells ELF programs from shared libraries by a few header bytes, and knows library names by their
 * suffix. binary_kind() takes the class and byte order from the fixed header, and walks the
 * program headers only for a shared object. A failed read yields an answer, not an error: none
 * while the header is incomplete, library once the type is known.
 */
#include "fileinfo/program_files.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/files.h"

namespace dustora::fileinfo {

namespace {

constexpr std::uint16_t ET_EXEC = 2;
constexpr std::uint16_t ET_DYN = 3;
constexpr std::uint32_t PT_INTERP = 3;
// Program headers looked at: a loader is named among the first few.
constexpr std::uint16_t headers_read = 64;

// A number of `bytes` bytes at `at`, in the file's byte order.
std::uint64_t number(const std::uint8_t* at, int bytes, bool big_endian) {
    // Byte i of the result has weight 8 * i. The bytes 01 02 give 0x0201 in little-endian order
    // and 0x0102 in big-endian.
    std::uint64_t n = 0;
    for (int i = 0; i < bytes; ++i)
        n |= static_cast<std::uint64_t>(at[big_endian ? bytes - 1 - i : i]) << (8 * i);
    return n;
}

bool read_exactly(platform::InputFile& file, std::uint64_t offset, std::uint8_t* buffer,
                  std::size_t size) {
    const auto got = file.read_at(offset, buffer, size);
    return got && *got == size;
}

// Nothing, or dot-separated whole numbers each after its dot: ".6", ".1.2.3".
bool is_version(std::string_view rest) {
    while (!rest.empty()) {
        // Counts the dot as well, so 1 means that no digit followed it. ".1.2" loses ".1", then
        // ".2".
        std::size_t digits = 1;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
            ++digits;
        if (rest.front() != '.' || digits == 1)
            return false;
        rest.remove_prefix(digits);
    }
    return true;
}

}  // namespace

BinaryKind binary_kind(const std::string& path) {
    platform::InputFile file(path);
    std::array<std::uint8_t, 64> head{};
    if (!file.is_open() || !read_exactly(file, 0, head.data(), 52) || head[0] != 0x7f ||
        head[1] != 'E' || head[2] != 'L' || head[3] != 'F')
        return BinaryKind::none;
    const bool wide = head[4] == 2;  // ELFCLASS64
    const bool big_endian = head[5] == 2;
    // The first read took 52 bytes, the 32-bit header; a 64-bit one needs all 64.
    if ((head[4] != 1 && !wide) || (head[5] != 1 && !big_endian) ||
        (wide && !read_exactly(file, 0, head.data(), 64)))
        return BinaryKind::none;
    const auto type = static_cast<std::uint16_t>(number(&head[16], 2, big_endian));
    if (type == ET_EXEC)
        return BinaryKind::program;
    if (type != ET_DYN)
        return BinaryKind::none;
    const std::uint64_t table = number(&head[wide ? 32 : 28], wide ? 8 : 4, big_endian);
    const auto entry_size = number(&head[wide ? 54 : 42], 2, big_endian);
    const auto count = number(&head[wide ? 56 : 44], 2, big_endian);
    std::array<std::uint8_t, 4> kind{};
    // The type is the first four bytes of an entry in both classes, so a smaller entry size is
    // refused.
    for (std::uint64_t i = 0; i < count && i < headers_read && entry_size >= 4; ++i) {
        if (!read_exactly(file, table + i * entry_size, kind.data(), kind.size()))
            break;
        if (number(kind.data(), 4, big_endian) == PT_INTERP)
            return BinaryKind::program;
    }
    return BinaryKind::library;
}

bool is_shared_library_name(std::string_view name) {
    // Starting at 1 demands a name before the suffix. Later matches are tried too: "a.sound.so.2"
    // fails at ".sound" and passes at ".so.2".
    for (std::size_t at = name.find(".so", 1); at != std::string_view::npos;
         at = name.find(".so", at + 1)) {
        if (is_version(name.substr(at + 3)))
            return true;
    }
    return false;
}

}  // namespace dustora::fileinfo
