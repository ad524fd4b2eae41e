#!/bin/sh
# Builds the per-user installer from a package folder with Debian's makensis:
#   make-installer.sh PACKAGE_DIR VERSION SETUP_EXE [MAKENSIS_OPTION...]
# The lists of what it copies and what its uninstaller removes are written
# from the folder's files here, so both always hold exactly its files.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pkg=$(cd "$1" && pwd)
version=$2
setup=$3
shift 3

lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT
(cd "$pkg" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$lists/files"
# Quotes, dollars and backquotes would be read by makensis, not copied.
if grep -q '["$`]' "$lists/files"; then
    echo "make-installer.sh: a file name in $pkg holds a character makensis would interpret" >&2
    exit 1
fi
while read -r f; do
    win=$(printf '%s' "$f" | tr / '\\')
    dir=$(dirname "$f" | tr / '\\')
    [ "$dir" = . ] && out='$INSTDIR' || out="\$INSTDIR\\$dir"
    printf 'SetOutPath "%s"\nFile "%s/%s"\n' "$out" "$pkg" "$f" >>"$lists/install.nsh"
    printf 'Delete "$INSTDIR\\%s"\n' "$win" >>"$lists/uninstall.nsh"
    printf '!insertmacro OwnFile "%s"\n' "$win" >>"$lists/own-files.nsh"
done <"$lists/files"
# Folders after their files, the deepest first; RMDir leaves one not empty.
(cd "$pkg" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r) | while read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "$(printf '%s' "$d" | tr / '\\')" >>"$lists/uninstall.nsh"
done
# The output folder is the last one set: the shortcut starts the program there.
echo 'SetOutPath "$INSTDIR"' >>"$lists/install.nsh"

# Its warnings go with the errors: the packaging prints only the zip's path.
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DPACKAGE="$pkg" -DLISTS="$lists" \
    -DOUTFILE="$(cd "$(dirname "$setup")" && pwd)/$(basename "$setup")" "$@" "$here/dustora.nsi" >&2
