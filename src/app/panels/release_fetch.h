#pragma once

#include <optional>
#include <string>

#include "updater/updater.h"

namespace dustora::app {

// The release check's request: GET with the two headers, redirects followed
// only to https addresses, the timeout applied to connecting, to each read
// and to the whole exchange, and the body capped at 1 MiB (counted as it is
// read; a larger announced length ends the exchange at once). Nothing when no
// whole answer came: a transfer error, a body cut short, a refusal.
//
// The exchange itself runs on the application's thread, where Qt's network
// objects belong: a worker asks the system for the address's proxies, which
// can take minutes, then hands the exchange over and waits; on that thread a
// local event loop runs until it ends.
std::optional<updater::HttpResponse> fetch_release(const std::string& url, int timeout_seconds);

}  // namespace dustora::app
