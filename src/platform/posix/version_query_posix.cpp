// Looks values up in a version resource (VS_VERSIONINFO) the way the Windows
// version library's VerQueryValueW does: a tree of blocks, each a length, a
// value length, a type, a NUL-terminated UTF-16 key, the value and its
// children, every part aligned to four bytes. All lengths are checked
// against the enclosing block.
#include "platform/version_resource.h"

namespace dustora::platform {

namespace {

struct Block {
    std::size_t end = 0;
    std::u16string key;
    std::size_t value_at = 0;
    std::size_t value_length = 0;  // as stored: bytes, or UTF-16 units for text
    std::size_t children_at = 0;
};

std::size_t align4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::optional<Block> read_block(const std::vector<std::uint8_t>& b, std::size_t at,
                                std::size_t limit) {
    if (at + 6 > limit)
        return std::nullopt;
    const std::size_t length = u16(b, at);
    if (length < 6 || at + length > limit)
        return std::nullopt;
    Block block;
    block.end = at + length;
    block.value_length = u16(b, at + 2);
    const bool text = u16(b, at + 4) == 1;
    std::size_t pos = at + 6;
    for (;;) {
        if (pos + 2 > block.end)
            return std::nullopt;
        const char16_t unit = u16(b, pos);
        pos += 2;
        if (unit == 0)
            break;
        block.key += unit;
    }
    block.value_at = std::min(align4(pos), block.end);
    const std::size_t value_bytes = text ? block.value_length * 2 : block.value_length;
    block.children_at = std::min(align4(block.value_at + value_bytes), block.end);
    return block;
}

bool same_key(const std::u16string& key, const std::string& wanted) {
    if (key.size() != wanted.size())
        return false;
    const auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (lower(key[i]) != lower(static_cast<unsigned char>(wanted[i])))
            return false;
    }
    return true;
}

}  // namespace

std::optional<VersionValue> query_version_value(const std::vector<std::uint8_t>& info,
                                                const std::string& sub_block) {
    auto current = read_block(info, 0, info.size());
    if (!current)
        return std::nullopt;
    std::size_t start = 0;
    while (start <= sub_block.size()) {
        std::size_t stop = sub_block.find('\\', start);
        if (stop == std::string::npos)
            stop = sub_block.size();
        const std::string part = sub_block.substr(start, stop - start);
        start = stop + 1;
        if (part.empty())
            continue;
        std::optional<Block> found;
        for (std::size_t pos = current->children_at; pos + 6 <= current->end;) {
            const auto child = read_block(info, pos, current->end);
            if (!child)
                break;
            if (same_key(child->key, part)) {
                found = child;
                break;
            }
            pos = align4(child->end);
        }
        if (!found)
            return std::nullopt;
        current = found;
    }
    VersionValue value;
    value.data = info.data() + current->value_at;
    value.length = current->value_length;
    value.available_bytes = current->end - current->value_at;
    return value;
}

}  // namespace dustora::platform
