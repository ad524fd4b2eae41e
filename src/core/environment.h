#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dustora {

// A snapshot of environment variables, handed to the rules that depend on
// them so that they stay pure functions. Names are looked up without regard
// to case, as Windows does; a variable set to an empty value counts as unset.
class Environment {
  public:
    Environment() = default;
    explicit Environment(std::vector<std::pair<std::string, std::string>> variables)
        : variables_(std::move(variables)) {}

    std::optional<std::string> get(std::string_view name) const;

  private:
    std::vector<std::pair<std::string, std::string>> variables_;
};

}  // namespace dustora
