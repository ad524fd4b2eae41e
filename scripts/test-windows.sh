#!/bin/sh
# Cross-builds every target, the window included, for 64-bit Windows with the
# Qt kit for MinGW-w64 and Debian's MinGW-w64; runs the tests under Wine in a
# private prefix; packages the portable zip and the installer, and checks both
# under Wine on a virtual display. Libraries the core needs are built for
# MinGW from Debian's own sources and kept in build-win/deps.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-win"
deps="$out/deps"
mkdir -p "$out/src" "$deps/include"
cd "$root"

"$root/scripts/install-deps.sh" windows
. "$root/scripts/windows-dlls.sh"

# Debian's source packages, reachable once its deb-src lines are added.
fetch_source() {
    if ! apt-get source --print-uris "$1" >/dev/null 2>&1; then
        sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $sudo tee /etc/apt/sources.list.d/dustora-deb-src.sources >/dev/null
        $sudo apt-get update -qq
    fi
    (cd "$out/src" && apt-get source -qq "$1" >/dev/null 2>&1)
}

if [ ! -f "$deps/lib/libsodium.a" ]; then
    echo "== libsodium for MinGW, from Debian's source package"
    fetch_source libsodium
    (cd "$out/src"/libsodium-*/ && autoreconf -fi >/dev/null 2>&1 &&
        ./configure -q --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
            --prefix="$deps" --disable-shared --enable-static --with-pic=no >/dev/null &&
        make -s -j2 >/dev/null 2>&1 && make -s install >/dev/null)
fi

if [ ! -f "$deps/lib/libsqlite3.a" ]; then
    echo "== SQLite for MinGW, from Debian's source package"
    fetch_source sqlite3
    # The library's one-file form is generated here (its tools run on this
    # machine, with tclsh), then compiled for Windows.
    sources=$(ls -d "$out"/src/sqlite3-*/ | head -1)
    gen="$out/sqlite-gen"
    rm -rf "$gen" && mkdir -p "$gen" "$deps/lib/pkgconfig"
    (cd "$gen" && "${sources}configure" -q --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null 2>&1)
    x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_DQS=0 -c "$gen/sqlite3.c" -o "$gen/sqlite3.o"
    x86_64-w64-mingw32-ar rcs "$deps/lib/libsqlite3.a" "$gen/sqlite3.o"
    cp "$gen/sqlite3.h" "$deps/include/"
    printf '%s\n' "prefix=$deps" "Name: sqlite3" "Description: SQLite for MinGW" \
        "Version: $(cat "${sources}VERSION")" \
        'Libs: -L${prefix}/lib -lsqlite3' 'Cflags: -I${prefix}/include' \
        >"$deps/lib/pkgconfig/sqlite3.pc"
fi

if [ ! -f "$deps/lib/libgtest.a" ]; then
    echo "== GoogleTest for MinGW, from Debian's googletest sources"
    cmake -S /usr/src/googletest -B "$out/gtest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.toolchain.cmake" -DBUILD_GMOCK=OFF \
        -DCMAKE_INSTALL_PREFIX="$deps" >/dev/null
    cmake --build "$out/gtest" >/dev/null
    cmake --install "$out/gtest" >/dev/null
fi

if [ ! -f "$deps/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ]; then
    # The header-only package's own CMake files beside a copy of its headers,
    # so the cross build finds it under its own root and not in /usr/include.
    rm -rf "$deps/lib/cmake/nlohmann_json"
    cp -r /usr/include/nlohmann "$deps/include/"
    mkdir -p "$deps/share/cmake"
    cp -r /usr/share/cmake/nlohmann_json "$deps/share/cmake/"
fi

if [ ! -x "$qt/bin/qt-cmake" ]; then
    # The kit, built from Debian's qt6-base source for MinGW-w64, expects /opt.
    kit=${DUSTORA_QT_KIT:-$root/../shared/toolchains/qt6-mingw64.tar.xz}
    if [ ! -f "$kit" ]; then
        echo "The Qt kit for MinGW-w64 was not found at $kit: put qt6-mingw64.tar.xz in" \
             "../shared/toolchains/ beside the repository, or name it in DUSTORA_QT_KIT." >&2
        exit 1
    fi
    echo "== Qt kit for MinGW-w64 into /opt"
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo tar xJf "$kit" -C /opt
fi

# Tests and test discovery run under Wine in a private prefix.
. "$root/scripts/wine-env.sh"

echo "== Windows build"
# A build folder configured before the kit (without Qt) starts again.
grep -q "qt.toolchain.cmake" "$out/build/CMakeCache.txt" 2>/dev/null || rm -rf "$out/build"
PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" "$qt/bin/qt-cmake" -S "$root" -B "$out/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64.toolchain.cmake" \
    -DDUSTORA_WIN_DEPS="$deps" -DDUSTORA_WERROR=ON >/dev/null
cmake --build "$out/build"
links="$WINEPREFIX/drive_c/dustora-links"
rm -rf "$links" && mkdir -p "$links/root" "$links/target"
echo keep >"$links/target/keep.txt"
ln -s "$links/target" "$links/root/to_target"
export DUSTORA_LINK_FIXTURE='C:\dustora-links'
# Wine keeps its Recycle Bin in the XDG trash: a private one for the tests.
export XDG_DATA_HOME="$out/wine-data" DUSTORA_PRIVATE_RECYCLE_BIN=1
mkdir -p "$XDG_DATA_HOME"
echo "== dustora-cli.exe under Wine against the Linux build"
# The Linux program of the ci preset, built here when scripts/test.sh has not.
cmake --preset ci >/dev/null
cmake --build --preset ci --target dustora-cli >/dev/null
python3 "$root/tests/compare_cli_builds.py" "$root/build-ci/src/dustora-cli" \
    "$out/build/src/dustora-cli.exe" "$WINEPREFIX/drive_c/dustora-compare" 'C:\dustora-compare'
python3 "$root/tests/compare_ntfs_builds.py" "$root/build-ci/src/dustora-cli" \
    "$out/build/src/dustora-cli.exe" "$WINEPREFIX/drive_c/dustora-ntfs" 'C:\dustora-ntfs'

echo "== Windows tests under Wine"
# Two at a time: the wine server then stays up between tests instead of
# shutting down after each, which is most of a test's time (5 min -> 1 min).
ctest --test-dir "$out/build" --output-on-failure -j2

echo "== The portable zip, unpacked into an empty Wine prefix on a virtual display"
zip=$("$root/scripts/package-windows.sh" "$out/build" "$out")
# Debian's python, which has python3-xlib.
/usr/bin/python3 "$root/tests/wine_package_check.py" "$zip" "$out/package-check" "$out/dustora-wine.png"

echo "== The winget and scoop manifests of the zip and installer"
/usr/bin/python3 "$root/tests/packaging_manifests_check.py" --filled "$out"

echo "== The installer, run in an empty Wine prefix on a virtual display"
/usr/bin/python3 "$root/tests/wine_installer_check.py" "${zip%.zip}-setup.exe" "${zip%.zip}" \
    "$out/installer-check" "$out/dustora-setup-ar.png"
