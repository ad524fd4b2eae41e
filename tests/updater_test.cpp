/*
 * Checks how a reply about the latest release becomes a decision, and which page addresses may be
 * opened. check() and newer_release() take the fetch function as an argument, so answer() and
 * release() supply canned replies and no network is used. Version keys decide between newer and
 * latest, while release_page() separately settles the address.
 */
#include <gtest/gtest.h>

#include "updater/updater.h"

using namespace dustora::updater;

namespace {

// The status and body are captured by copy because the returned function outlives this call. Each
// fetch also checks that the expected address was asked for.
Fetch answer(int status, std::string body) {
    return [status, body](const std::string& url, int) -> std::optional<HttpResponse> {
        EXPECT_EQ(url, API_URL);
        return HttpResponse{status, body};
    };
}

// The tag is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
std::string release(const std::string& tag, bool draft = false, bool prerelease = false) {
    return R"({"tag_name": ")" + tag + R"(", "html_url": "https://example.org/r/)" + tag +
           R"(", "draft": )" + (draft ? "true" : "false") + R"(, "prerelease": )" +
           (prerelease ? "true" : "false") + "}";
}

}  // namespace

TEST(Updater, ParseVersion) {
    const std::pair<const char*, VersionKey> cases[] = {
        {"v2.2.0", {2, 2, 0}}, {"2.2.0-beta.1", {2, 2, 0}},
        {"v2.2", {2, 2}},      {"release-10", {10}},
        {"letters", {}},       {"", {}},
        {"v007.01", {7, 1}},   {"1.2.3.4", {1, 2, 3}},
    };
    for (const auto& [text, key] : cases) {
        EXPECT_EQ(parse_version(text), key) << text;
    }
    // Keys compare number by number and a shorter prefix comes first, so {2, 2} is below {2, 2,
    // 0}.
    EXPECT_LT(parse_version("2.2"), parse_version("2.2.0"));
}

TEST(Updater, DecisionTable) {
    const struct {
        int status;
        std::string body;
        ReleaseState state;
    } cases[] = {
        {200, release("v2.2.1"), ReleaseState::newer},
        {200, release("v2.10.0"), ReleaseState::newer},
        {200, release("v2.2.0"), ReleaseState::latest},
        {200, release("2.2"), ReleaseState::latest},
        {200, release("v1.9.9"), ReleaseState::latest},
        {200, release("2.2.0.1"), ReleaseState::latest},
        {200, release("letters"), ReleaseState::none},
        {200, release("v9.0.0", true), ReleaseState::none},
        {200, release("v9.0.0", false, true), ReleaseState::none},
        {404, "Not Found", ReleaseState::none},
        {403, release("v9.0.0"), ReleaseState::offline},
        {500, "", ReleaseState::offline},
        {200, "<html><body>maintenance</body></html>", ReleaseState::offline},
        {200, "[" + release("v9.0.0") + "]", ReleaseState::offline},
        {200, R"({"tag_name": null, "html_url": null})", ReleaseState::none},
    };
    for (const auto& c : cases) {
        const CheckOutcome outcome = check("2.2.0", answer(c.status, c.body));
        EXPECT_EQ(outcome.state, c.state) << c.status << " " << c.body;
        if (outcome.state == ReleaseState::newer || outcome.state == ReleaseState::latest) {
            EXPECT_FALSE(outcome.tag.empty());
            EXPECT_TRUE(outcome.url.starts_with("https://example.org/r/"));
        } else {
            // Joining the two strings checks in one step that both are empty.
            EXPECT_EQ(outcome.tag + outcome.url, "");
        }
    }
    const Fetch unreachable = [](const std::string&, int) { return std::optional<HttpResponse>(); };
    EXPECT_EQ(check("2.2.0", unreachable), (CheckOutcome{ReleaseState::offline, "", ""}));
    EXPECT_EQ(newer_release("2.2.0", answer(200, release("v3"))),
              (std::pair<std::string, std::string>{"v3", "https://example.org/r/v3"}));
    EXPECT_FALSE(newer_release("2.2.0", answer(200, release("v2.2.0"))).has_value());
}

TEST(Updater, OnlyHttpsAddressesOfTheProjectsHost) {
    const std::string repo = REPO_URL;
    EXPECT_TRUE(is_release_address(repo + "/releases/tag/v3"));
    // substr(5) drops "https", so this is the same address with the plain http scheme.
    EXPECT_FALSE(is_release_address("http" + repo.substr(5) + "/releases"));
    EXPECT_FALSE(is_release_address("https://evil.example/releases"));
    // The prefix is right here, but a line break inside the address must still be refused.
    EXPECT_FALSE(is_release_address(repo + "/releases\n/x"));
    EXPECT_FALSE(is_release_address("javascript:alert(1)"));

    // An address that is not accepted, even an empty one, is replaced by the latest-release page,
    // so the caller still has a page to open.
    const std::string fallback = repo + "/releases/latest";
    const std::pair<std::string, std::string> pages[] = {
        {repo + "/releases/tag/v3", repo + "/releases/tag/v3"},
        {"", fallback},
        {"file:///etc/passwd", fallback},
        {"javascript:alert(1)", fallback},
        {"https://evil.example/releases/tag/v3", fallback},
        {"http" + repo.substr(5) + "/releases/tag/v3", fallback},
    };
    for (const auto& [url, want] : pages)
        EXPECT_EQ(release_page(url), want) << url;
}
