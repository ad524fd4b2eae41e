#!/bin/sh
# Gathers the Windows build into a portable folder and zip beside it, and
# builds the per-user installer from the same folder:
#   package-windows.sh BUILD_DIR OUT_DIR   ->  OUT_DIR/dustora-<version>-windows-x64{,.zip,-setup.exe}
# and OUT_DIR/manifests/{winget,scoop}: packaging/'s manifests with the
# version, the release's download addresses and the files' SHA-256.
# The programs, the Qt and MinGW runtime DLLs they load (followed from their
# imports, so nothing they do not load), the Qt plugins they need, the assets
# folder, Qt's Arabic translation, README and LICENSE.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
out=$2
. "$root/scripts/windows-dlls.sh"
objdump=x86_64-w64-mingw32-objdump

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="dustora-$version-windows-x64"
pkg="$out/$name"
rm -rf "$pkg" "$pkg.zip" "$pkg-setup.exe" "$out/manifests"
mkdir -p "$pkg"

# Copies into the package each DLL that $1 imports from the Qt kit or the
# MinGW runtime, and what those import in turn; system DLLs stay behind.
add_imports() {
    for dll in $($objdump -p "$1" | awk '/DLL Name:/ {print $3}'); do
        [ -f "$pkg/$dll" ] && continue
        for dir in $dll_dirs; do
            if [ -f "$dir/$dll" ]; then
                cp "$dir/$dll" "$pkg/"
                add_imports "$pkg/$dll"
                break
            fi
        done
    done
}

add_plugin() {
    mkdir -p "$pkg/$(dirname "$1")"
    cp "$qt/plugins/$1" "$pkg/$1"
    add_imports "$pkg/$1"
}

cp "$build/src/app/dustora.exe" "$build/src/dustora-cli.exe" "$pkg/"
add_imports "$pkg/dustora.exe"
add_imports "$pkg/dustora-cli.exe"
# The window's platform and the icon's format; the window draws with Qt's
# built-in Fusion style, so no style plugin is needed.
add_plugin platforms/qwindows.dll
add_plugin imageformats/qico.dll
# HTTPS through the system's TLS, for as long as the program uses the network.
[ -f "$pkg/Qt6Network.dll" ] && add_plugin tls/qschannelbackend.dll
# Qt's own texts in Arabic (box buttons, the folder chooser), copied beside
# the window by the build from Debian's qt6-translations-l10n.
mkdir -p "$pkg/translations"
cp "$build/src/app/translations/qtbase_ar.qm" "$pkg/translations/"
mkdir -p "$pkg/assets"
cp "$root"/assets/icon.ico "$root"/assets/logo_*.png "$pkg/assets/"
cp "$root/README.md" "$root/LICENSE" "$pkg/"
# Symbols are of no use to the people who run it.
find "$pkg" -name "*.exe" -o -name "*.dll" | xargs x86_64-w64-mingw32-strip

(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
"$root/packaging/windows/make-installer.sh" "$pkg" "$version" "$pkg-setup.exe"

# The releases of the repository the build names are where both are published.
repo=$(sed -n 's/^DUSTORA_REPO_URL:STRING=//p' "$build/CMakeCache.txt")
release="$repo/releases/download/v$version"
fill() {
    mkdir -p "$(dirname "$2")"
    sed -e "s|@VERSION@|$version|g" -e "s|@REPO_URL@|$repo|g" \
        -e "s|@SETUP_URL@|$release/$name-setup.exe|g" \
        -e "s|@SETUP_SHA256@|$(sha256sum "$pkg-setup.exe" | cut -d' ' -f1)|g" \
        -e "s|@ZIP_URL@|$release/$name.zip|g" \
        -e "s|@ZIP_SHA256@|$(sha256sum "$pkg.zip" | cut -d' ' -f1)|g" "$1" >"$2"
}
for f in "$root"/packaging/winget/*.yaml; do
    fill "$f" "$out/manifests/winget/$version/$(basename "$f")"
done
fill "$root/packaging/scoop/dustora.json" "$out/manifests/scoop/dustora.json"
echo "$pkg.zip"
