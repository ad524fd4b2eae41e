#include "core/environment.h"

#include "core/case_fold.h"

namespace dustora {

namespace {

// A variable set to nothing names no folder: treating "" as a path would
// make every path lie inside it.
std::optional<std::string> value_if_set(const std::string& value) {
    if (value.empty())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> Environment::get(std::string_view name) const {
    // An exact match wins over one that differs only in case.
    for (const auto& [key, value] : variables_) {
        if (key == name)
            return value_if_set(value);
    }
    const std::string folded = fold_case(name);
    for (const auto& [key, value] : variables_) {
        if (fold_case(key) == folded)
            return value_if_set(value);
    }
    return std::nullopt;
}

}  // namespace dustora
