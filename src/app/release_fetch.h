#pragma once

#include <optional>
#include <string>

#include "updater/updater.h"

namespace dustora::app {

// The release check's request: GET with the two headers, redirects followed
// only to https addresses, the timeout applied to connecting, to each read
// and to the whole exchange, and the body capped at 1 MiB (counted as it is
// read; a larger announced length ends the exchange at once). Nothing when no
// whole answer came: a transfer error, a body cut short, a refusal. Runs its own event loop, so it
// may run on any thread.
std::optional<updater::HttpResponse> fetch_release(const std::string& url, int timeout_seconds);

}  // namespace dustora::app
