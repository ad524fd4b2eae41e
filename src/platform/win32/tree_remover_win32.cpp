#include "platform/platform.h"
#include "platform/win32/wide.h"
#include "platform/windows_attributes.h"

namespace dustora::platform {

namespace {

TreeRemover::Result result_of(BOOL ok, std::string& error) {
    if (ok)
        return TreeRemover::Result::ok;
    const DWORD code = GetLastError();
    error = win32::error_text(code);
    return code == ERROR_ACCESS_DENIED ? TreeRemover::Result::access_denied
                                       : TreeRemover::Result::failed;
}

// A path outside the tree, or one whose folders changed since the listing.
constexpr const char* unreachable = "لم يعد العنصر في مكانه داخل المجلد";

}  // namespace

// Windows has no removal relative to an open folder, so each folder between
// the root and the item is checked: a junction or link put there after the
// listing stops the removal instead of being followed.
struct TreeRemover::Impl {
    std::string root;
    std::string error;

    bool reachable(const std::string& path) const {
        std::string prefix = root;
        if (!prefix.ends_with('\\') && !prefix.ends_with('/'))
            prefix += '\\';
        if (!path.starts_with(prefix) || path.size() == prefix.size())
            return false;
        for (std::size_t at = path.find_first_of("\\/", prefix.size()); at != std::string::npos;
             at = path.find_first_of("\\/", at + 1)) {
            const DWORD attributes =
                GetFileAttributesW(win32::api_path(path.substr(0, at)).c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES ||
                (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                return false;
            }
        }
        return true;
    }
};

TreeRemover::TreeRemover(const std::string& root) : impl_(std::make_unique<Impl>()) {
    impl_->root = root;
}

TreeRemover::~TreeRemover() = default;

TreeRemover::Result TreeRemover::remove_file(const std::string& path) {
    if (!impl_->reachable(path)) {
        impl_->error = unreachable;
        return Result::failed;
    }
    return result_of(DeleteFileW(win32::api_path(path).c_str()), impl_->error);
}

TreeRemover::Result TreeRemover::remove_empty_dir(const std::string& path) {
    if (!impl_->reachable(path)) {
        impl_->error = unreachable;
        return Result::failed;
    }
    // On a junction or folder link this removes the link, never its target.
    return result_of(RemoveDirectoryW(win32::api_path(path).c_str()), impl_->error);
}

TreeRemover::Result TreeRemover::clear_readonly(const std::string& path) {
    const std::wstring wide = win32::api_path(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return result_of(FALSE, impl_->error);
    return result_of(SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY),
                     impl_->error);
}

const std::string& TreeRemover::last_error() const {
    return impl_->error;
}

std::optional<EntryKind> item_kind(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win32::api_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EntryKind::link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::folder : EntryKind::file;
}

bool has_readonly_attribute() {
    return true;
}

}  // namespace dustora::platform
