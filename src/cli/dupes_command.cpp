#include "cli/dupes_command.h"

#include <memory>

#include "cli/json_writer.h"
#include "cli/run_to_final.h"
#include "duplicates/duplicate_engine.h"
#include "platform/files.h"
#include "platform/system.h"

namespace dustora::cli {

int dupes_command(const std::string& target, std::uint64_t min_size, unsigned readers,
                  std::ostream& out, std::ostream& err) {
    if (!platform::is_directory(target)) {
        err << "dustora-cli: not a folder: " << target << "\n";
        return 1;
    }
    auto queue = std::make_shared<duplicates::DupQueue>();
    duplicates::DuplicateEngine engine(target, min_size, queue,
                                       std::make_shared<duplicates::StopFlag>(false));
    engine.readers = readers;
    const bool show_progress = platform::stderr_is_terminal();
    const duplicates::DupMessage message =
        run_to_final<duplicates::DupProgress>([&engine] { engine.run(); }, *queue,
                                              [&](const duplicates::DupProgress& p) {
                                                  if (show_progress)
                                                      err << "\r" << p.text << std::flush;
                                              });
    if (show_progress)
        err << "\n";
    const auto* done = std::get_if<duplicates::DupDone>(&message);
    if (done == nullptr) {
        const auto* error = std::get_if<duplicates::DupError>(&message);
        err << "dustora-cli: duplicate search failed: " << (error ? error->text : kind_of(message))
            << "\n";
        return 1;
    }
    const duplicates::DuplicateResult& result = done->result;
    out << "{\"groups\": [";
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        const auto& group = result.groups[g];
        out << (g ? ", " : "") << "{\"size\": " << group.size << ", \"count\": " << group.count
            << ", \"paths\": [";
        for (std::size_t p = 0; p < group.paths.size(); ++p) {
            out << (p ? ", " : "") << json_string(group.paths[p]);
        }
        out << "]}";
    }
    out << "], \"wasted\": " << result.wasted << "}\n";
    out.flush();
    return out.good() ? 0 : 1;
}

}  // namespace dustora::cli
