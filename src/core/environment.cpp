#include "core/environment.h"

#include "core/case_fold.h"

namespace dustora {

std::optional<std::string> Environment::get(std::string_view name) const {
    // An exact match wins over one that differs only in case.
    for (const auto& [key, value] : variables_) {
        if (key == name)
            return value;
    }
    const std::string folded = fold_case(name);
    for (const auto& [key, value] : variables_) {
        if (fold_case(key) == folded)
            return value;
    }
    return std::nullopt;
}

}  // namespace dustora
