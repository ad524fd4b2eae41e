#!/bin/sh
# Redraws the icon and logos in assets/ (they are committed; run this only
# after changing make_assets.cpp). Needs Debian's qt6-base-dev.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tool=$(mktemp -d)/make_assets
g++ -std=c++20 -fPIC -O1 -o "$tool" "$root/scripts/make_assets.cpp" $(pkg-config --cflags --libs Qt6Gui)
"$tool" "$root/assets"
