#pragma once

// What Windows' own reports say about the space they manage, parsed from
// their text as English and Arabic Windows print it; a text in a language
// not recorded here reads as nothing (unknown), never as zero.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dustora::scan {

struct ComponentStore {
    std::uint64_t actual_bytes = 0;       // the store's real size, hard links counted once
    std::uint64_t reclaimable_bytes = 0;  // backups, disabled features, cache
    bool cleanup_recommended = false;
};

// The shadow copies' storage from `vssadmin list shadowstorage`: the used
// storage of every association, added.
std::optional<std::uint64_t> parse_shadow_storage(std::string_view text);
// Whether hibernation is on, from `powercfg /a`.
std::optional<bool> parse_hibernation(std::string_view text);
// The component store from `DISM /Online /Cleanup-Image /AnalyzeComponentStore`.
std::optional<ComponentStore> parse_component_store(std::string_view text);

// What was read of these reports; each empty when not read.
struct SystemReports {
    std::optional<std::uint64_t> shadow_storage;
    std::optional<bool> hibernation;
    std::optional<ComponentStore> component_store;
    bool operator==(const SystemReports&) const = default;
};

// The reports a scan of the drive root `root` ("C:\\") can read: whether
// hibernation is on (`powercfg /a`, any user) and, for an administrator,
// the shadow copies' storage (`vssadmin list shadowstorage`). Each tool is
// given two seconds. The component store's analysis takes minutes and is
// not run. Nothing for any other folder, and nothing on POSIX.
SystemReports read_system_reports(const std::string& root);

}  // namespace dustora::scan
