/*
 * Builds the scratch tree that the file tests work in: the constructor claims a fresh folder, and
 * the other methods create entries below it through path(). The destructor and the POSIX helpers
 * are defined per platform.
 */
#include "fixture_tree.h"

#include "core/paths.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace dustora::testing {

FixtureTree::FixtureTree() {
    std::random_device seed;
    // create_directory gives false when the name is already taken, so another number is tried; a
    // folder left by another run is not reused.
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("dustora-test-" + std::to_string(seed()));
        if (fs::create_directory(candidate))
            root_ = candidate.string();
    }
    if (root_.empty())
        throw std::runtime_error("no fixture folder could be made");
    // Readable by everyone, so tests that drop privileges can still enter it.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

std::string native_join(const std::string& top, const std::string& rel) {
    std::string path = top;
    std::size_t from = 0;
    while (from < rel.size()) {
        // After the last "/" find gives npos, which min turns into the length: "a/b" yields "a",
        // then "b".
        const std::size_t cut = std::min(rel.find('/', from), rel.size());
        path = paths::native::join(path, rel.substr(from, cut - from));
        // Skips the "/"; after the last step this passes the end and stops the loop.
        from = cut + 1;
    }
    return path;
}

std::string FixtureTree::path(const std::string& rel) const {
    return rel.empty() ? root_ : (fs::path(root_) / fs::path(rel).make_preferred()).string();
}

void FixtureTree::folder(const std::string& rel) const {
    fs::create_directories(path(rel));
}

void FixtureTree::file(const std::string& rel, std::uint64_t size) const {
    const fs::path p = path(rel);
    fs::create_directories(p.parent_path());
    // resize_file needs an existing file, so an empty one is made first.
    std::ofstream(p, std::ios::binary).close();
    fs::resize_file(p, size);
}

void FixtureTree::symlink(const std::string& target, const std::string& rel) const {
    fs::create_symlink(target, path(rel));
}

}  // namespace dustora::testing
