#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/build_settings.h"

namespace dustora::updater {

// Where the latest published release is asked for, and the project's page.
using dustora::API_URL;
using dustora::REPO_URL;

// The first three runs of digits of a text, as numbers; empty when it has none.
using VersionKey = std::vector<unsigned long long>;
VersionKey parse_version(std::string_view text);

// An HTTP answer: its status and body.
struct HttpResponse {
    int status = 0;
    std::string body;
};
// Sends the release request to a URL with a timeout in seconds; nothing when
// no answer came (no connection, timeout, an address that is not allowed,
// a body that is too large).
using Fetch = std::function<std::optional<HttpResponse>(const std::string& url, int timeout)>;

// What a check found: a newer release, this one the latest, no published
// release, or no usable answer.
enum class ReleaseState { newer, latest, none, offline };

// The outcome of a check, with the release's tag and page address for a
// newer release and for the latest.
struct CheckOutcome {
    ReleaseState state = ReleaseState::offline;
    std::string tag;
    std::string url;

    bool operator==(const CheckOutcome&) const = default;
};

CheckOutcome check(const std::string& current, const Fetch& fetch, int timeout = 6);

// (tag, url) of a newer published release, or nothing.
std::optional<std::pair<std::string, std::string>> newer_release(const std::string& current,
                                                                 const Fetch& fetch);

// True for an address the program may open for a release: https on the
// host of REPO_URL, with no control characters.
bool is_release_address(std::string_view url);
// The page to open for a release: its own address when it is one of those,
// else REPO_URL + "/releases/latest".
std::string release_page(std::string_view url);

}  // namespace dustora::updater
