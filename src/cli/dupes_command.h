#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/action_report.h"
#include "duplicates/keep_rules.h"

namespace dustora::cli {

// What `--keep` chose: a rule, and for in:FOLDER its folder.
struct KeepChoice {
    duplicates::KeepRule rule = duplicates::KeepRule::newest;
    std::string folder;
};
// `newest`, `oldest`, `shortest` or `in:FOLDER`; nothing for any other text.
std::optional<KeepChoice> parse_keep(const std::string& text);

// Moves every copy of `group` but the one `kept` names to the Recycle Bin,
// each with every other name of its file, into `report`. The kept copy is
// opened once with its folder and must be the file the search saw (kind,
// size, identity) before each copy goes; each copy is opened once, compared
// with what the search saw and moved through that opened folder. A group the
// rule could not decide, or whose kept copy is not (or no longer) what the
// search saw, is left (the rest of it) whole and added to `skipped`.
void trash_copies(const duplicates::DuplicateGroup& group, const duplicates::KeptMember& kept,
                  const Environment& env, const cleaner::ItemRules& rules, ActionReport& report,
                  std::vector<cleaner::ItemFailure>& skipped);

// `dustora-cli dupes PATH [--min BYTES] [--readers N] [--keep RULE [--trash]]`:
// runs the duplicate search (N files read at once; 0, the default, lets the
// device decide) and writes its result as one JSON object. With `keep`, each
// group also names the copy kept and the copies to remove; with `trash`
// those are moved to the Recycle Bin as the trash verb moves items, each
// checked first against what the search saw, and a group whose kept copy
// changed since is left whole and reported. Returns the process exit code.
int dupes_command(const std::string& target, std::uint64_t min_size, unsigned readers,
                  const std::optional<KeepChoice>& keep, bool trash, std::ostream& out,
                  std::ostream& err);

}  // namespace dustora::cli
