#include "scan/folder_order.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace dustora::scan {

bool path_within(paths::Style style, std::string_view path, std::string_view folder) {
    if (!path.starts_with(folder))
        return false;
    if (path.size() == folder.size())
        return true;
    return paths::is_separator(style, folder.back()) ||
           paths::is_separator(style, path[folder.size()]);
}

FolderOrder& FolderOrder::operator=(const FolderOrder& other) {
    if (this != &other) {
        paths_.clear();
        built_ = false;
    }
    return *this;
}

FolderOrder::FolderOrder(FolderOrder&& other) noexcept
    : paths_(std::move(other.paths_)), built_(std::exchange(other.built_, false)) {
    other.paths_.clear();
}

FolderOrder& FolderOrder::operator=(FolderOrder&& other) noexcept {
    paths_ = std::move(other.paths_);
    built_ = std::exchange(other.built_, false);
    other.paths_.clear();
    return *this;
}

void FolderOrder::build(const Totals& totals) {
    paths_.clear();
    // A sixteenth to spare, as in FolderSpaces.
    paths_.reserve(totals.size() + totals.size() / 16);
    for (const auto& [path, total] : totals)
        paths_.emplace_back(path);
    std::sort(paths_.begin(), paths_.end());
    built_ = true;
}

std::vector<std::string_view> FolderOrder::take_within(paths::Style style,
                                                       std::string_view folder) {
    // Every path inside starts with the folder and a separator (the
    // greatest one the style knows), or is the folder when it ends with one;
    // what lies between may be a folder beside it ("/r/a b" by "/r/a").
    std::string bound(folder);
    if (bound.empty() || !paths::is_separator(style, bound.back()))
        bound += paths::separator(style);
    ++bound.back();
    const auto first = std::lower_bound(paths_.begin(), paths_.end(), folder);
    const auto last = std::lower_bound(first, paths_.end(), std::string_view(bound));
    std::vector<std::string_view> taken;
    const auto kept = std::stable_partition(first, last, [&](std::string_view path) {
        if (!path_within(style, path, folder))
            return true;
        taken.push_back(path);
        return false;
    });
    paths_.erase(kept, last);
    return taken;
}

void FolderOrder::add(std::vector<std::string_view> added) {
    if (added.empty())
        return;
    std::sort(added.begin(), added.end());
    // Only the run the added paths fall in is merged; the rest moves once.
    const auto first = std::lower_bound(paths_.begin(), paths_.end(), added.front());
    const auto last = std::upper_bound(first, paths_.end(), added.back());
    std::vector<std::string_view> run;
    run.reserve(static_cast<std::size_t>(last - first) + added.size());
    std::merge(first, last, added.begin(), added.end(), std::back_inserter(run));
    // The run grows in place: one move of the rest of the list.
    const auto at = first - paths_.begin();
    const auto old_size = last - first;
    paths_.insert(last, run.size() - static_cast<std::size_t>(old_size), std::string_view());
    std::copy(run.begin(), run.end(), paths_.begin() + at);
}

void FolderOrder::erase(std::string_view path) {
    const auto found = std::lower_bound(paths_.begin(), paths_.end(), path);
    if (found != paths_.end() && *found == path)
        paths_.erase(found);
}

}  // namespace dustora::scan
