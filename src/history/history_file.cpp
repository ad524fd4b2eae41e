/*
 * Finds the history's file, opens it for reading and keeps scans in it, turning database error
 * codes into failures a user can be told. save_scan makes the folder and the file, then opens,
 * checks and writes the store. When the error means damage, it has the file moved aside and goes
 * through the same steps once more on a new one. Reading through existing_history repairs nothing
 * and lets DbError through to the caller.
 */
#include "history/history_file.h"

#include <sqlite3.h>

#include "core/data_folder.h"
#include "history/history_store.h"
#include "history/sqlite_db.h"
#include "platform/files.h"
#include "platform/private_files.h"
#include "platform/system.h"

namespace dustora::history {

namespace {

// Only these codes lead to the file being renamed; a busy history or a full disk must leave it
// where it is.
bool is_damage(int code) {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// Renames the file and its journal to the first free name with the date.
std::optional<std::string> move_aside(const std::string& path, std::int64_t now) {
    const std::string stem =
        path + ".damaged-" + platform::format_local_time(static_cast<std::time_t>(now), "%Y-%m-%d");
    // The first name ends in the date, later ones in "-2" up to "-99". Any failed rename moves on
    // to the next name, whatever its cause, and after the last one nothing is returned.
    for (int n = 1; n < 100; ++n) {
        const std::string aside = n == 1 ? stem : stem + "-" + std::to_string(n);
        if (!platform::rename_aside(path, aside))
            continue;
        // A journal left beside the new file would be read into it.
        for (const char* part : {"-wal", "-shm"})
            platform::rename_aside(path + part, aside + part);
        return aside;
    }
    return std::nullopt;
}

}  // namespace

// The empty path is passed on as it is: save_scan answers it with no_place, existing_history with
// nothing.
std::string history_path(const Environment& env) {
    const std::string folder = data_folder(env);
    return folder.empty() ? std::string() : paths::native::join(folder, "history.sqlite");
}

std::string_view failure_sentence(SaveFailure failure) {
    switch (failure) {
        case SaveFailure::no_place:
            return "no folder for the program's data is known, or it could not be made";
        case SaveFailure::cannot_open:
            return "its file could not be opened or made";
        case SaveFailure::read_only:
            return "its file or folder cannot be written";
        case SaveFailure::busy:
            return "another program held it too long";
        case SaveFailure::disk_full:
            return "the disk is full";
        case SaveFailure::damaged:
            return "its file is damaged and could not be moved aside";
    }
    return {};
}

std::optional<HistoryStore> existing_history(const std::string& path) {
    if (path.empty() || !platform::exists(path))
        return std::nullopt;
    // Opening can write even when the caller only reads: the store sets its journal mode and
    // brings older tables up to the current layout.
    return std::optional<HistoryStore>(std::in_place, path);
}

SaveFailure failure_of(int code) {
    switch (code) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return SaveFailure::busy;
        case SQLITE_FULL:
            return SaveFailure::disk_full;
        case SQLITE_READONLY:
            return SaveFailure::read_only;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return SaveFailure::damaged;
        // This also takes SQLITE_CANTOPEN, which the store throws for a history of a newer
        // version, so such a file is reported and not moved aside.
        default:
            return SaveFailure::cannot_open;
    }
}

SaveOutcome save_scan(const std::string& path, const std::string& root,
                      const scan::ScanResult& result, std::int64_t started, std::int64_t finished,
                      std::int64_t now, const std::string& source, int busy_ms) {
    SaveOutcome outcome;
    if (path.empty() || !platform::make_private_folder(paths::native::parent(path))) {
        outcome.failure = SaveFailure::no_place;
        return outcome;
    }
    // The second round runs only after a damaged file was moved away; damage met again there is
    // reported, not moved.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Comes before the store opens the path, so the file already exists for the user alone
        // when data goes in. In the second round it makes the replacement.
        if (!platform::make_private_file(path)) {
            outcome.failure = SaveFailure::cannot_open;
            return outcome;
        }
        try {
            HistoryStore store(path, busy_ms);
            // A damaged page the save does not touch would fail every
            // later reading, so the file is read whole first.
            store.check_whole();
            outcome.id = store.save(root, result, started, finished, source);
            // After a first round that met damage, failure still holds that; without the reset a
            // kept scan would also report a failure.
            outcome.failure.reset();
            return outcome;
        } catch (const DbError& error) {
            outcome.failure = failure_of(error.code());
            if (!is_damage(error.code()) || attempt > 0)
                return outcome;
        }
        // The store went out of scope with the try block, so it is gone before its file is
        // renamed.
        const auto aside = move_aside(path, now);
        // The failure set above stays and tells the caller that the damaged file is still in
        // place.
        if (!aside)
            return outcome;
        outcome.moved_aside = *aside;
    }
    return outcome;
}

}  // namespace dustora::history
