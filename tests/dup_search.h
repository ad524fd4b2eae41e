/*
 * Runs a duplicate search from start to end for the tests and makes the files it works on. The
 * search function gives an engine a fresh queue, runs it, and only then drains the queue into a
 * Search, from which tests read the result or the progress texts. Files come from write_file, and
 * as_walked turns a path into the Candidate that the lower-level functions take.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "duplicates/duplicate_engine.h"
#include "duplicates/fingerprint.h"
#include "platform/files.h"
#include "platform/identity.h"

namespace dustora::testing {

// The messages of one duplicate search, in order.
struct Search {
    std::vector<duplicates::DupMessage> messages;

    // Needs a search that ended in DupDone: std::get throws for another last message, such as a
    // cancellation. The reference points into messages, so copy the result when the Search is a
    // temporary.
    const duplicates::DuplicateResult& result() const {
        return std::get<duplicates::DupDone>(messages.back()).result;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages) {
            if (const auto* progress = std::get_if<duplicates::DupProgress>(&m))
                out.push_back(progress->text);
        }
        return out;
    }
};

inline Search search(const std::string& root, std::uint64_t min_size, unsigned readers = 0,
                     const std::function<void(duplicates::DuplicateEngine&)>& setup = {}) {
    auto q = std::make_shared<duplicates::DupQueue>();
    duplicates::DuplicateEngine engine(root, min_size, q,
                                       std::make_shared<duplicates::StopFlag>(false));
    engine.readers = readers;
    // Runs after readers is set and before the engine starts, so it can override that count or
    // replace the clock.
    if (setup)
        setup(engine);
    engine.run();
    Search s;
    while (auto m = q->take())
        s.messages.push_back(std::move(*m));
    return s;
}

// A file of `size` bytes drawn from `seed`, so equal seeds give equal content.
inline void write_file(const std::string& path, std::uint64_t size, unsigned seed,
                       std::uint64_t flip_at = UINT64_MAX) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(rng());
    // Flipping one bit makes two files of equal seed and size differ in exactly one byte. The
    // default position is never below the size and changes nothing.
    if (flip_at < size)
        bytes[flip_at] ^= 1;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

// A file as the walk would have seen it; a missing one with nothing seen.
inline duplicates::Candidate as_walked(const std::string& path) {
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    const auto id = dustora::platform::file_identity(path);
    // On failure file_size returns the largest value, not zero, so the error has to be checked
    // here.
    return {path, {error ? 0 : size, id.value_or(dustora::platform::FileId{})}};
}

}  // namespace dustora::testing
