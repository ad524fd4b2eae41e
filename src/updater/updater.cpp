/*
 * Asks for the latest release through the caller's fetch and decides whether its tag is newer than
 * the version given. check turns each answer into a state, and newer_release keeps only the newer
 * case. The address in an outcome is passed on as the answer gave it; release_page is the step
 * that tests it and falls back to the project's own page.
 */
#include "updater/updater.h"

#include <nlohmann/json.hpp>

namespace dustora::updater {

namespace {

// "https://host/..." -> "host"; empty when the address is not https.
std::string_view https_host(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (!url.starts_with(scheme))
        return {};
    url.remove_prefix(scheme.size());
    // Cuts at the first slash, question mark or hash, so a port or user name stays in the piece
    // and counts in the comparison.
    return url.substr(0, url.find_first_of("/?#"));
}

std::string text_field(const nlohmann::json& object, const char* name) {
    // A missing field and one of another type both read as empty text.
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag_field(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

VersionKey parse_version(std::string_view text) {
    VersionKey key;
    std::size_t i = 0;
    while (i < text.size() && key.size() < 3) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        unsigned long long value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Saturate: a run of digits too long for the number stays the largest.
            const unsigned digit = static_cast<unsigned>(text[i] - '0');
            // The test runs before the multiplication, which would otherwise wrap and make a huge
            // number look small.
            value = value > (~0ULL - digit) / 10 ? ~0ULL : value * 10 + digit;
            ++i;
        }
        key.push_back(value);
    }
    return key;
}

CheckOutcome check(const std::string& current, const Fetch& fetch, int timeout) {
    const CheckOutcome offline{ReleaseState::offline, "", ""};
    // An empty std::function throws when called, so having no fetch counts as having no answer.
    const auto response = fetch ? fetch(API_URL, timeout) : std::nullopt;
    if (!response)
        return offline;
    if (response->status == 404)
        return {ReleaseState::none, "", ""};
    if (response->status < 200 || response->status >= 300)
        return offline;
    // With exceptions turned off, a malformed body comes back as a discarded value, tested next.
    const nlohmann::json release = nlohmann::json::parse(response->body, nullptr, false);
    if (release.is_discarded() || !release.is_object())
        return offline;
    const std::string tag = text_field(release, "tag_name");
    const std::string url = text_field(release, "html_url");
    const VersionKey key = parse_version(tag);
    if (flag_field(release, "draft") || flag_field(release, "prerelease") || key.empty()) {
        return {ReleaseState::none, "", ""};
    }
    // Vectors compare number by number, so 1.10 is above 1.9; when one is the start of the other,
    // the longer is greater, so 1.2.0 is above 1.2.
    return {key > parse_version(current) ? ReleaseState::newer : ReleaseState::latest, tag, url};
}

std::optional<std::pair<std::string, std::string>> newer_release(const std::string& current,
                                                                 const Fetch& fetch) {
    const CheckOutcome outcome = check(current, fetch);
    if (outcome.state != ReleaseState::newer)
        return std::nullopt;
    return std::pair{outcome.tag, outcome.url};
}

bool is_release_address(std::string_view url) {
    for (const char c : url) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ' ')
            return false;
    }
    const std::string_view host = https_host(url);
    return !host.empty() && host == https_host(REPO_URL);
}

std::string release_page(std::string_view url) {
    // An empty address has no host, so a release without one gets the fallback page.
    if (is_release_address(url))
        return std::string(url);
    return std::string(REPO_URL) + "/releases/latest";
}

}  // namespace dustora::updater
