#include <cstddef>
#include <string_view>

#include "platform/win32/directory_reader.h"
#include "platform/win32/handles.h"
#include "platform/win32/wide.h"
#include "platform/windows_attributes.h"

namespace dustora::platform::win32 {

namespace {

constexpr std::size_t batch_bytes = 64 * 1024;

// What both listing records tell alike; the tag and id come from the caller,
// as the two records carry them differently.
template <typename Record>
void describe(const Record& d, std::uint32_t tag, FileId id, DirEntry& entry) {
    entry.name = from_wide(d.FileName, d.FileNameLength / sizeof(wchar_t));
    entry.attributes = d.FileAttributes;
    entry.attributes_read = d.FileAttributes != INVALID_ATTRIBUTES;
    entry.cloud = cloud_placeholder(d.FileAttributes);
    entry.kind = classify_windows_entry(d.FileAttributes,
                                        (d.FileAttributes & ATTRIBUTE_REPARSE_POINT) ? tag : 0);
    entry.size =
        entry.kind == EntryKind::file ? static_cast<std::uint64_t>(d.EndOfFile.QuadPart) : 0;
    entry.disk_size = static_cast<std::uint64_t>(d.AllocationSize.QuadPart);
    // The listing does not tell how many names a file has.
    entry.links = 0;
    entry.id = id;
    // Hundreds of nanoseconds since 1601; none where the file system keeps no time.
    entry.modified.reset();
    if (d.LastWriteTime.QuadPart > 0)
        entry.modified = d.LastWriteTime.QuadPart / 10000000 - 11644473600LL;
    entry.owned_by_other = false;
    entry.shared = false;
}

template <typename Record>
std::wstring_view name_of(const Record& d) {
    return {d.FileName, d.FileNameLength / sizeof(wchar_t)};
}

}  // namespace

DirectoryReader::DirectoryReader(HANDLE folder, std::uint64_t volume)
    : folder_(folder),
      volume_(volume),
      buffer_(std::make_unique<std::uint64_t[]>(batch_bytes / sizeof(std::uint64_t))) {}

DirectoryReader::~DirectoryReader() = default;

bool DirectoryReader::fill() {
    for (;;) {
        const FILE_INFO_BY_HANDLE_CLASS kind =
            extended_ ? (started_ ? FileIdExtdDirectoryInfo : FileIdExtdDirectoryRestartInfo)
                      : (started_ ? FileIdBothDirectoryInfo : FileIdBothDirectoryRestartInfo);
        if (GetFileInformationByHandleEx(folder_, kind, buffer_.get(), batch_bytes)) {
            started_ = true;
            at_ = 0;
            pending_ = true;
            return true;
        }
        const DWORD code = GetLastError();
        // A system or file system without the 128-bit listing refuses it at
        // its first batch; the 64-bit one serves from the start instead.
        if (!started_ && extended_ &&
            (code == ERROR_INVALID_PARAMETER || code == ERROR_NOT_SUPPORTED ||
             code == ERROR_INVALID_FUNCTION || code == ERROR_INVALID_LEVEL ||
             code == ERROR_CALL_NOT_IMPLEMENTED)) {
            extended_ = false;
            continue;
        }
        done_ = true;
        if (code != ERROR_NO_MORE_FILES)
            error_ = code;
        return false;
    }
}

ReadStatus DirectoryReader::next(DirEntry& entry) {
    for (;;) {
        if (!pending_ && (done_ || !fill()))
            return error_ == ERROR_SUCCESS ? ReadStatus::end : ReadStatus::failed;
        const auto* at = reinterpret_cast<const std::byte*>(buffer_.get()) + at_;
        ULONG next_offset = 0;
        std::wstring_view name;
        if (extended_) {
            const auto& d = *reinterpret_cast<const FILE_ID_EXTD_DIR_INFO*>(at);
            next_offset = d.NextEntryOffset;
            name = name_of(d);
            if (name != L"." && name != L"..")
                describe(d, d.ReparsePointTag, file_id(volume_, d.FileId), entry);
        } else {
            const auto& d = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            next_offset = d.NextEntryOffset;
            name = name_of(d);
            // This record gives a reparse point's tag where the extended
            // attributes' size would be.
            if (name != L"." && name != L"..")
                describe(d, d.EaSize, {volume_, static_cast<std::uint64_t>(d.FileId.QuadPart)},
                         entry);
        }
        if (next_offset == 0)
            pending_ = false;
        else
            at_ += next_offset;
        if (name != L"." && name != L"..")
            return ReadStatus::entry;
    }
}

}  // namespace dustora::platform::win32
