#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/worker_control.h"
#include "platform/elevated.h"
#include "scan/scan_engine.h"

namespace dustora::scan::ntfs {

// Starts the program's own reader with an administrator's rights and waits
// for it: the system's prompt and process in the program, a test's stand-in
// in the tests.
using ElevatedRunner = std::function<platform::ElevatedRun(
    const std::vector<std::string>& arguments, const StopFlag& stop)>;

// The arguments that make `dustora-cli` read `volume` as the drive `root`
// and write the result to `result_file`, and nothing else.
std::vector<std::string> elevated_reader_arguments(const std::string& volume,
                                                   const std::string& root,
                                                   const std::string& result_file);

// The volume of a drive root ("C:\" is "\\.\C:"); empty for any other path.
std::string volume_of_drive_root(const std::string& root);

// Reads `volume`, the drive of `engine`'s root (volume_of_drive_root),
// through the elevated reader, its result written to
// a new file in `private_folder`, a folder only this user may write into,
// and read back without trusting it. On success posts the result, the
// volume's unexplained space reconciled as a walk's is, and returns true;
// a stop posts the cancel and returns true. Otherwise posts a note saying
// why and returns false for the engine to walk.
bool read_drive_elevated(ScanEngine& engine, const std::string& volume,
                         const std::string& private_folder, const ElevatedRunner& runner);

}  // namespace dustora::scan::ntfs
