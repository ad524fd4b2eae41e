#pragma once

// What the build was configured with: the project's version, the release
// check's addresses and the about dialog's links and texts (CMake cache
// values, README "Release check"). They are
// defined in a source that CMake writes, so changing one recompiles that
// source alone.
namespace dustora {

extern const char* const APP_VERSION;
extern const char* const REPO_URL;
extern const char* const API_URL;
extern const char* const SITE_URL;
extern const char* const CONTACT_EMAIL;
// The about dialog's rights heading, credit line and closing rights line.
extern const char* const RIGHTS_HEADING;
extern const char* const CREDIT_LINE;
extern const char* const CLOSING_RIGHTS;

}  // namespace dustora
