#!/bin/sh
# Installs what is missing, then builds and runs every test twice: with
# warnings as errors, and with AddressSanitizer and UndefinedBehaviorSanitizer;
# then cross-builds for Windows and runs those tests under Wine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
for preset in asan ci; do
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    echo "== $preset tests"
    ctest --preset "$preset" -j2
done
# The Windows build of the Qt-free targets, tested under Wine; its ctest
# summary closes the run.
scripts/test-windows.sh
