# Sourced by the Windows scripts after windows-dlls.sh: runs Windows programs
# under Wine in the private prefix build-win/wineprefix (made on first use),
# finding the Qt and MinGW runtime DLLs where they are installed. Needs $out.
export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPATH=""
for dir in $dll_dirs; do WINEPATH="$WINEPATH${WINEPATH:+;}Z:$dir"; done
export WINEPATH
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== Wine prefix"
    wineboot -i >/dev/null 2>&1 || true
fi
