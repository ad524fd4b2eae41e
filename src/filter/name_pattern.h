#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dustora::filter {

// Why a name pattern cannot be used.
enum class PatternProblem { none, unclosed_class, empty_class, trailing_escape };

// A file name pattern: `*` any run of characters, `?` one character, `[abc]`,
// `[a-z]` and `[!abc]` one of a set (or not), `\` takes the next character as
// it is. A text without any of these matches names that contain it. Names
// and patterns are bytes; a byte that is not valid UTF-8 stands for itself.
class NamePattern {
  public:
    // Matches every name.
    NamePattern() = default;
    // The pattern `text`, letters compared without case when `fold_case`.
    static NamePattern compile(std::string_view text, bool fold_case, PatternProblem& problem);

    bool matches(std::string_view name) const;
    bool matches_all() const { return all_; }

  private:
    enum class Kind : std::uint8_t { one, any, run, set };
    struct Range {
        char32_t low;
        char32_t high;
    };
    struct Token {
        Kind kind = Kind::one;
        char32_t c = 0;  // for one
        bool negated = false;
        std::vector<Range> ranges;  // for set
    };
    static Token token(Kind kind, char32_t c = 0) {
        Token made;
        made.kind = kind;
        made.c = c;
        return made;
    }
    bool matches_points(std::u32string_view name) const;
    static bool in_set(const Token& token, char32_t c);

    std::vector<Token> tokens_;
    std::size_t least_ = 0;  // characters a name needs at least
    bool fold_ = false;
    bool all_ = true;
};

// The code points of a name into `out`, lower-cased when `fold_case`; a
// byte that is not valid UTF-8 becomes a value past U+10FFFF of its own, so
// no two names read the same.
void code_points(std::string_view name, bool fold_case, std::u32string& out);

}  // namespace dustora::filter
