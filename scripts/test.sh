#!/bin/sh
# Installs what is missing, then builds and runs every test twice: with
# warnings as errors, and with AddressSanitizer and UndefinedBehaviorSanitizer;
# then cross-builds everything for Windows, runs those tests under Wine and
# checks the packaged zip under Wine on a virtual display.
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
# The Windows build, tested under Wine; the check of its zip closes the run.
scripts/test-windows.sh
