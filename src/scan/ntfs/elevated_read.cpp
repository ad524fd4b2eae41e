#include "scan/ntfs/elevated_read.h"

#include <atomic>
#include <chrono>

#include "cleaner/gate.h"
#include "core/paths.h"
#include "interchange/result_file.h"
#include "platform/files.h"
#include "platform/private_files.h"
#include "platform/system.h"
#include "platform/volume_facts.h"
#include "scan/ntfs/volume_scan.h"
#include "scan/unexplained.h"

namespace dustora::scan::ntfs {

namespace {

// A name no earlier run of this process or another left there: the file is
// made new, never opened over what stands there.
std::string new_result_name() {
    static std::atomic<std::uint64_t> counter{0};
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    return "drive-" + std::to_string(ticks) + "-" + std::to_string(counter++) + ".scan";
}

std::string run_failure(const platform::ElevatedRun& run) {
    switch (run.end) {
        case platform::ElevatedEnd::refused:
            return "لم تمنح صلاحية المسؤول";
        case platform::ElevatedEnd::not_started:
            return "تعذر تشغيل القارئ بصلاحية المسؤول: " + run.reason;
        case platform::ElevatedEnd::not_on_this_system:
            return "القارئ بصلاحية المسؤول " + run.reason;
        case platform::ElevatedEnd::exited:
            return "لم يستطع القارئ بصلاحية المسؤول قراءة جدول ملفات القرص";
        case platform::ElevatedEnd::stopped:
            break;
    }
    return {};
}

// The result file read back as untrusted bytes: only a regular file, no link
// followed, nothing past the size it had when opened.
interchange::ResultFileOutcome read_back(const std::string& file) {
    platform::InputFile input(file);
    if (!input.is_open())
        return {std::nullopt, interchange::ResultFileFailure::read_failed};
    return interchange::read_result_file(
        input.size(), [&input](std::uint64_t offset, std::uint8_t* buffer, std::size_t length) {
            return input.read_at(offset, buffer, length);
        });
}

// The result file goes once the reader has ended, read or not: through the
// gate, as every removal goes. It is the program's own file in the user's
// private folder, so the rules for system items do not hold it back.
void remove_result_file(const std::string& file) {
    if (!platform::item_kind(file))
        return;
    const Environment env = platform::current_environment();
    cleaner::act_on_item(file, cleaner::ItemAction::delete_permanently, true, env,
                         cleaner::item_rules(env));
}

}  // namespace

std::vector<std::string> elevated_reader_arguments(const std::string& volume,
                                                   const std::string& root,
                                                   const std::string& result_file) {
    return {"scan", "--ntfs", volume, "--root", root, "--write", result_file};
}

std::string volume_of_drive_root(const std::string& root) {
    const bool drive_root =
        root.size() == 3 &&
        ((root[0] >= 'A' && root[0] <= 'Z') || (root[0] >= 'a' && root[0] <= 'z')) &&
        root[1] == ':' && (root[2] == '\\' || root[2] == '/');
    return drive_root ? std::string("\\\\.\\") + root.substr(0, 2) : std::string();
}

bool read_drive_elevated(ScanEngine& engine, const std::string& volume,
                         const std::string& private_folder, const ElevatedRunner& runner) {
    // A refused prompt may be granted when asked again.
    auto walk = [&engine](const std::string& reason, bool ask_again = false) {
        ScanProgress note = walk_note(engine.root_path, reason);
        note.elevation_helps = ask_again;
        engine.q->post(std::move(note));
        return false;
    };
    if (volume.empty())
        return walk("ليس جذر قرص محلي");
    if (!platform::make_private_folder(private_folder) ||
        !platform::is_private_folder(private_folder))
        return walk("لا يوجد مجلد خاص بالمستخدم لنتيجة القارئ");
    const std::string file = paths::native::join(private_folder, new_result_name());
    const platform::ElevatedRun run =
        runner(elevated_reader_arguments(volume, engine.root_path, file), *engine.stop);
    if (run.end == platform::ElevatedEnd::stopped || engine.stopped()) {
        engine.q->post(ScanCancelled{});
        return true;
    }
    if (run.end != platform::ElevatedEnd::exited || run.exit_code != 0) {
        remove_result_file(file);
        return walk(run_failure(run), run.end == platform::ElevatedEnd::refused);
    }
    interchange::ResultFileOutcome read = read_back(file);
    remove_result_file(file);
    if (!read.result)
        return walk(std::string(interchange::failure_sentence(read.failure)));
    ScanResult& result = *read.result;
    result.unexplained =
        reconcile(result, engine.root_path, platform::volume_facts(engine.root_path),
                  read_system_reports(engine.root_path));
    engine.q->post(ScanDone{std::move(result)});
    return true;
}

}  // namespace dustora::scan::ntfs
