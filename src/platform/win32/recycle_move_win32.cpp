// Moving an item of an opened folder to the Recycle Bin. The shell takes
// paths only, so the item is opened through the folder's handle first, and
// the shell is given the path where that very item is at the moment of the
// move (its handle's final path), once that path is seen to lie in the
// folder as it was opened and to reach that very item when opened by path:
// a folder above swapped for a junction or moved away since is refused,
// not followed. The item's handle stays open until
// the shell is done (on NTFS an open item keeps the folders above it from
// being renamed meanwhile), and the move counts only when the item left its
// place.
//
// windows.h first: the shell headers build on its types.
#include <windows.h>

#include <shellapi.h>

#include "core/paths.h"
#include "platform/opened_folder.h"
#include "platform/recycle_policy.h"
#include "platform/win32/handles.h"
#include "platform/win32/opened_folder_impl.h"
#include "platform/win32/wide.h"

namespace dustora::platform {

namespace {

const char* const missing_item = "العنصر غير موجود";
const char* const moved_away = "لم يعد العنصر في مكانه داخل المجلد، فلم ينقل";
const char* const no_desktop =
    "لا سطح مكتب لهذا التشغيل (خدمة او مهمة مجدولة)، فلا يمكن ان يسال ويندوز قبل حذف ما لا "
    "تقبله سلة المهملات، لذلك لم ينقل العنصر";

// A DWORD value of the current user's registry, or of the machine's.
std::optional<DWORD> registry_number(HKEY top, const wchar_t* key, const wchar_t* value) {
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegGetValueW(top, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

// The Recycle Bin settings of the volume that holds the drive `root` ("C:\").
RecyclePolicy recycle_policy(const std::wstring& root) {
    RecyclePolicy policy;
    const wchar_t* policies = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
    policy.bin_off = registry_number(HKEY_CURRENT_USER, policies, L"NoRecycleFiles").value_or(0) ||
                     registry_number(HKEY_LOCAL_MACHINE, policies, L"NoRecycleFiles").value_or(0);
    wchar_t volume[MAX_PATH];
    if (!GetVolumeNameForVolumeMountPointW(root.c_str(), volume, MAX_PATH))
        return policy;
    // "\\?\Volume{guid}\": the settings live under the {guid}.
    const std::wstring name(volume);
    const std::size_t open = name.find(L'{');
    const std::size_t close = name.find(L'}');
    if (open == std::wstring::npos || close == std::wstring::npos)
        return policy;
    const std::wstring key =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BitBucket\\Volume\\" +
        name.substr(open, close - open + 1);
    policy.bin_off = policy.bin_off ||
                     registry_number(HKEY_CURRENT_USER, key.c_str(), L"NukeOnDelete").value_or(0);
    if (const auto megabytes = registry_number(HKEY_CURRENT_USER, key.c_str(), L"MaxCapacity"))
        policy.max_bytes = static_cast<std::uint64_t>(*megabytes) * 1024 * 1024;
    return policy;
}

// Whether the process runs where someone can answer the shell's warning: a
// window station shown to a user. A service or a task run without a logged
// on user has none, and a warning there would wait for ever.
bool interactive_desktop() {
    USEROBJECTFLAGS flags{};
    const HWINSTA station = GetProcessWindowStation();
    return station != nullptr &&
           GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
           (flags.dwFlags & WSF_VISIBLE) != 0;
}

bool same_path(const std::string& a, const std::string& b) {
    return paths::windows::case_fold(a) == paths::windows::case_fold(b);
}

std::string last_name(const std::string& path) {
    const std::size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// True when `name` is the name of the item at `final` (its own or its short
// 8.3 one), so the final path is the item's own and not, say, where a link
// the system followed leads.
bool names_item(const std::string& name, const std::string& final) {
    if (same_path(name, last_name(final)))
        return true;
    const std::wstring exact = win32::exact_path(final);
    std::wstring short_form(exact.size() + 1, L'\0');
    const DWORD n =
        GetShortPathNameW(exact.c_str(), short_form.data(), static_cast<DWORD>(short_form.size()));
    if (n == 0 || n >= short_form.size())
        return false;
    short_form.resize(n);
    return same_path(name, last_name(win32::from_wide(short_form.data(), short_form.size())));
}

// True when `path`, opened the way the shell will open it (by path, the
// item itself not followed), reaches the item `id`: a folder above swapped
// for a junction, or moved away and another put in its place, reaches
// something else.
bool reaches(const std::string& path, const FileId& id) {
    const win32::Handle h(
        CreateFileW(win32::exact_path(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return h.valid() && win32::handle_id(h.h) == id;
}

}  // namespace

// SHFileOperationW deletes for good, and reports success, what the Recycle
// Bin cannot take (a path that is not fully qualified, a drive that is not a
// fixed local disk, a path too long for it, a name Windows rewrites, a bin
// turned off or too small); such items are refused first and stay where
// they are, and the shell is asked to warn before destroying anything else,
// which needs someone to answer it.
std::optional<std::string> OpenedFolder::move_to_recycle_bin(const std::string& name,
                                                             const Environment&) const {
    if (const auto refusal = unactionable_name(name))
        return refusal;
    if (!is_open() || name.empty() || name.find_first_of("\\/") != std::string::npos)
        return missing_item;
    if (!interactive_desktop())
        return no_desktop;
    const win32::Handle opened = win32::open_in(impl_->handle, name, 0, 0);
    DirEntry entry;
    if (!opened.valid() || !win32::describe(opened.h, name, entry))
        return missing_item;
    if (entry.kind == EntryKind::link && win32::mounts_volume(opened.h))
        return MOUNT_POINT_REFUSED;
    // Where the item is now (a link's own path, as it is opened without
    // being followed): in the folder as it was opened, under its own name.
    const auto now = win32::final_path(opened.h);
    if (!now || !same_path(paths::windows::parent(*now), impl_->real) || !names_item(name, *now) ||
        !reaches(*now, entry.id))
        return moved_away;
    const std::wstring wide = win32::wide_text(*now);
    if (wide.size() < 3 || wide[1] != L':' || wide[2] != L'\\')
        return "المسار غير كامل";
    if (wide.size() >= MAX_PATH)
        return "المسار اطول مما تقبله سلة المهملات";
    // A name Windows opens as another ("Desktop." opens "Desktop") would
    // send that other item to the bin, or delete it for good.
    wchar_t full[MAX_PATH];
    const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH || std::wstring(full, n) != wide)
        return "اسم العنصر يقرؤه ويندوز باسم اخر، لذلك لم ينقل";
    // Only fixed local disks keep a Recycle Bin; on any other drive the shell
    // deletes for good.
    const std::wstring root = wide.substr(0, 3);
    if (GetDriveTypeW(root.c_str()) != DRIVE_FIXED)
        return "سلة المهملات لا تقبل عناصر من هذا القرص (قرص شبكة او قرص قابل للازالة)";
    // What is mounted inside is not the user's to throw away with the
    // folder; the bytes count only against a limit the bin has.
    const win32::Inside inside = win32::look_inside(impl_->handle, entry, *now);
    if (inside.mounted)
        return HOLDS_MOUNT_REFUSED;
    if (auto refusal = recycle_refusal(recycle_policy(root), inside.bytes))
        return refusal;

    std::wstring from = wide;
    from.push_back(L'\0');  // the list ends with a second NUL
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags =
        FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_WANTNUKEWARNING;
    const int rc = SHFileOperationW(&op);
    if (rc != 0)
        return "فشل النقل الى سلة المهملات (رمز " + std::to_string(rc) + ")";
    if (op.fAnyOperationsAborted)
        return "تم الغاء النقل الى سلة المهملات";
    if (const auto left = item(name); left && left->id == entry.id)
        return "بقي العنصر في مكانه";
    return std::nullopt;
}

}  // namespace dustora::platform
