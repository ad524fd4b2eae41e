#!/bin/sh
# Times the Windows `dustora-cli.exe scan` under Wine on one generated tree
# with one reader and with its default readers, warm and then cold (the page
# cache dropped before every run; needs root), in alternating rounds; prints
# the medians and their ratio and checks that both print the same result.
# Absolute times under Wine say nothing of Windows; the listing path and its
# threads are what it exercises. Needs the Windows build (scripts/test-windows.sh).
# Not a test: timings depend on the machine.
#   scripts/bench-scan-windows.sh [FILES [ROUNDS]]   (default 300000 files, 3 rounds)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-win"
exe="$out/build/src/dustora-cli.exe"
files=${1:-300000}
rounds=${2:-3}
tree=${TMPDIR:-/tmp}/dustora-bench-$files
[ -f "$exe" ] || { echo "no Windows build: run scripts/test-windows.sh first" >&2; exit 1; }

if [ ! -d "$tree" ]; then
    echo "building $tree ($files files)"
    python3 "$root/scripts/bench-tree.py" "$tree" "$files"
fi

. "$root/scripts/windows-dlls.sh"
. "$root/scripts/wine-env.sh"
. "$root/scripts/bench-lib.sh"
target="Z:$(printf '%s' "$tree" | tr / '\\')"
work=$(mktemp -d)
# One Wine server for all the runs, so none pays for starting it.
wineserver -p || true  # already running: it is used
trap 'wineserver -k; rm -rf "$work"' EXIT

# Under Wine, writing to /dev/null is far slower than to a file: the result
# goes to a file.
scan() {
    wine "$exe" scan "$target" --readers "$1" >"$work/result-$1.json"
}

for mode in warm cold; do
    begin_rounds "$mode" || break
    if [ "$mode" = warm ]; then
        scan 1
    fi
    : >"$work/one"; : >"$work/many"
    for _ in $(seq "$rounds"); do
        run_time scan 1 >>"$work/one"
        run_time scan 8 >>"$work/many"
    done
    t_one=$(median <"$work/one"); t_many=$(median <"$work/many")
    echo "$mode, median of $rounds, under Wine:"
    printf "  dustora-cli.exe scan --readers 1: %.3f s\n" "$t_one"
    printf "  dustora-cli.exe scan --readers 8: %.3f s   ratio 8/1 = %s\n" "$t_many" \
        "$(ratio "$t_many" "$t_one")"
done
if cmp -s "$work/result-1.json" "$work/result-8.json"; then
    echo "the same result with 1 and 8 readers"
else
    echo "THE RESULTS DIFFER"
    exit 1
fi
