#!/bin/sh
# Installs what is missing, builds Dustora and starts it. Without a display
# it runs on a virtual screen, scans this source folder and saves a
# screenshot of the finished scan.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
cmake --preset default >/dev/null
# Only what it starts: the window and the command line, not the tests.
cmake --build --preset default --target dustora dustora-cli
program="$root/build/src/app/dustora"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$program"
fi

shot="$root/build/dustora-screenshot.png"
echo "No display is available: running Dustora on a virtual screen (Xvfb)."
echo "It scans $root and saves a picture of the window."
DUSTORA_SCREENSHOT="$shot" DUSTORA_SCAN="$root" \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$program" 2>/dev/null
