#!/bin/sh
# Installs, with apt-get, whatever of the build and test dependencies is
# missing on a Debian 12 machine; with the argument "windows", also what the
# Windows build needs (MinGW-w64, Wine, the host's Qt tools, the virtual
# display tools of the package check). Safe to run again: it does nothing
# when all are present.
set -eu
packages="cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
libgtest-dev libsodium-dev libsqlite3-dev nlohmann-json3-dev zlib1g-dev ncdu gdu python3 python3-yaml coreutils xvfb xauth xdg-utils fonts-noto-core fonts-dejavu-core
ntfs-3g libfsntfs-utils attr forensics-samples-ntfs btrfs-progs"
if [ "${1:-}" = windows ]; then
    packages="$packages g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
libz-mingw-w64-dev googletest dpkg-dev autoconf automake libtool tcl xz-utils xdotool imagemagick python3-xlib nsis"
fi

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
"$(dirname "$0")/apt-install.sh" $missing
