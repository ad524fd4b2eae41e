#pragma once

// What the build was configured with: the project's version and the release
// check's addresses (CMake cache values, README "Release check"). They are
// defined in a source that CMake writes, so changing one recompiles that
// source alone.
namespace dustora {

extern const char* const APP_VERSION;
extern const char* const REPO_URL;
extern const char* const API_URL;

}  // namespace dustora
