/*
 * Turns a pattern text into a list of tokens once, then tests names against that list. Pattern and
 * name both go through code_points with the same fold flag, so the two sides are compared in one
 * form. compile fills the tokens and derives from them least_ and all_, with which matches settles
 * easy names before it decodes anything. What remains goes to matches_points, which walks tokens
 * and characters together.
 */
#include "filter/name_pattern.h"

#include <algorithm>

#include "core/case_fold.h"
#include "core/utf8.h"

namespace dustora::filter {

namespace {

// Added to the byte itself, so 0xFF becomes 0x1100FF, above the last Unicode code point.
constexpr char32_t invalid_byte_base = 0x110000;

}  // namespace

void code_points(std::string_view name, bool fold_case, std::u32string& out) {
    out.clear();
    // Most names are ASCII: their letters fold without a table.
    if (std::all_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out.resize(name.size());
        for (std::size_t i = 0; i < name.size(); ++i) {
            const char c = name[i];
            // Each byte here is below 0x80, so the cast from char cannot sign-extend.
            out[i] = static_cast<char32_t>(fold_case && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return;
    }
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const std::size_t length = decode_utf8(name, i, c);
        // A length of 0 marks an invalid byte. Only that byte is stepped over, so decoding resumes
        // at the next one and the loop still ends.
        if (length == 0) {
            out.push_back(invalid_byte_base + static_cast<unsigned char>(name[i]));
            ++i;
            continue;
        }
        out.push_back(fold_case ? lower_code_point(c) : c);
        i += length;
    }
}

NamePattern NamePattern::compile(std::string_view text, bool fold_case, PatternProblem& problem) {
    problem = PatternProblem::none;
    NamePattern pattern;
    pattern.fold_ = fold_case;
    std::u32string points;
    code_points(text, fold_case, points);
    // A single special character anchors the whole pattern: "log" becomes run, l, o, g, run and is
    // found in "catalog", while "log*" needs a name that begins with it.
    const bool wild = text.find_first_of("*?[\\") != std::string_view::npos;
    // A plain text is looked for anywhere in the name.
    if (!wild && !points.empty())
        pattern.tokens_.push_back(token(Kind::run));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (c == U'*') {
            // A run of stars is one: matching never backtracks over each.
            if (pattern.tokens_.empty() || pattern.tokens_.back().kind != Kind::run)
                pattern.tokens_.push_back(token(Kind::run));
        } else if (c == U'?') {
            pattern.tokens_.push_back(token(Kind::any));
        } else if (c == U'\\') {
            // Steps onto the escaped character, which is then taken as it is, even a star. The
            // pattern returned with a problem is a default one that matches every name, so the
            // caller must look at the problem first.
            if (++i == points.size()) {
                problem = PatternProblem::trailing_escape;
                return {};
            }
            pattern.tokens_.push_back(token(Kind::one, points[i]));
        } else if (c == U'[') {
            Token set = token(Kind::set);
            std::size_t j = i + 1;
            if (j < points.size() && points[j] == U'!') {
                set.negated = true;
                ++j;
            }
            // The first ] closes the set, so ] cannot be a member, and a backslash in here is an
            // ordinary one.
            for (; j < points.size() && points[j] != U']'; ++j) {
                // A dash makes a range only with a character after it that is not the closing
                // bracket: "[a-z]" is one range, "[a-]" holds a and the dash. The bounds are
                // already folded, and a reversed range such as "[z-a]" holds nothing.
                if (j + 2 < points.size() && points[j + 1] == U'-' && points[j + 2] != U']') {
                    set.ranges.push_back({points[j], points[j + 2]});
                    j += 2;
                } else {
                    set.ranges.push_back({points[j], points[j]});
                }
            }
            if (j == points.size()) {
                problem = PatternProblem::unclosed_class;
                return {};
            }
            if (set.ranges.empty()) {
                problem = PatternProblem::empty_class;
                return {};
            }
            pattern.tokens_.push_back(std::move(set));
            // Leaves i on the closing bracket, which the loop's own step then passes.
            i = j;
        } else {
            pattern.tokens_.push_back(token(Kind::one, c));
        }
    }
    if (!wild && !points.empty())
        pattern.tokens_.push_back(token(Kind::run));
    // Every token but a run takes exactly one character, so "a?*[bc]" needs at least 3.
    for (const Token& token : pattern.tokens_)
        pattern.least_ += token.kind == Kind::run ? 0 : 1;
    pattern.all_ = pattern.tokens_.empty() ||
                   (pattern.tokens_.size() == 1 && pattern.tokens_[0].kind == Kind::run);
    // An empty pattern matches every name; "" as a plain text too.
    if (text.empty())
        pattern.all_ = true;
    return pattern;
}

bool NamePattern::in_set(const Token& token, char32_t c) {
    bool found = false;
    for (const Range& range : token.ranges)
        found = found || (c >= range.low && c <= range.high);
    // For "[!a-c]", b is found and so refused, while x is not found and so accepted.
    return found != token.negated;
}

bool NamePattern::matches(std::string_view name) const {
    if (all_)
        return true;
    // A name has at least a character a byte: too short a name is known at once.
    if (name.size() < least_)
        return false;
    // Keeps its capacity from name to name, and each thread has its own, so const calls on several
    // threads do not share it.
    thread_local std::u32string points;
    code_points(name, fold_, points);
    return matches_points(points);
}

// Greedy matching that returns to the last star only: linear in the name for
// each star, so a long pattern on a long name stays quadratic at worst.
bool NamePattern::matches_points(std::u32string_view name) const {
    if (name.size() < least_)
        return false;
    std::size_t t = 0;
    std::size_t n = 0;
    // One past the last token stands for no star seen yet.
    std::size_t star = tokens_.size();
    std::size_t star_at = 0;
    while (n < name.size()) {
        if (t < tokens_.size() && tokens_[t].kind != Kind::run) {
            const Token& token = tokens_[t];
            const bool ok = token.kind == Kind::any ||
                            (token.kind == Kind::one && token.c == name[n]) ||
                            (token.kind == Kind::set && in_set(token, name[n]));
            if (ok) {
                ++t;
                ++n;
                continue;
            }
        } else if (t < tokens_.size()) {
            // The star first takes nothing; its place and the name's are kept for a later return.
            star = t++;
            star_at = n;
            continue;
        }
        if (star == tokens_.size())
            return false;
        // Lets the last star take one character more and retries behind it. "*ab" on "aab" fails
        // at the second a, then matches from there. Characters left over after the last token come
        // here too.
        t = star + 1;
        n = ++star_at;
    }
    // With the name used up, only runs can still match, as they may take nothing.
    while (t < tokens_.size() && tokens_[t].kind == Kind::run)
        ++t;
    return t == tokens_.size();
}

}  // namespace dustora::filter
