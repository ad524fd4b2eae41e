#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/paths.h"

namespace dustora::scan {

// `path` is `folder` or lies inside it, by the bytes the scan wrote; a drive
// or file-system root ends with its separator already.
bool path_within(paths::Style style, std::string_view path, std::string_view folder);

// The folders of a result in the byte order of their paths, as views of the
// keys of its folder totals, so that a folder and everything inside it are
// one run, found without looking at the rest. Built when first needed. A
// copy starts without it, as its views would name the other result's keys;
// it moves with its result, whose keys stay where they are.
class FolderOrder {
  public:
    using Totals = std::unordered_map<std::string, std::uint64_t>;

    FolderOrder() = default;
    FolderOrder(const FolderOrder&) {}
    FolderOrder& operator=(const FolderOrder& other);
    FolderOrder(FolderOrder&& other) noexcept;
    FolderOrder& operator=(FolderOrder&& other) noexcept;
    ~FolderOrder() = default;

    bool built() const { return built_; }
    // Sorts the keys of `totals`, the result's.
    void build(const Totals& totals);
    // Takes out, and gives in order, the paths of `folder` and of everything
    // inside it, while their keys are still in the totals.
    std::vector<std::string_view> take_within(paths::Style style, std::string_view folder);
    // Puts in `added`, keys of the totals.
    void add(std::vector<std::string_view> added);
    // Takes out one path, before its key leaves the totals.
    void erase(std::string_view path);

  private:
    std::vector<std::string_view> paths_;
    bool built_ = false;
};

}  // namespace dustora::scan
