#!/bin/sh
# Times `dustora-cli scan` against `du -s` (and gdu when installed) on one
# generated tree, warm and then cold (the page cache dropped before every run,
# as on the first scan after a restart; needs root), in alternating rounds,
# and prints the medians and ratios; also the scan with one reader.
# Not a test: timings depend on the machine.
#   scripts/bench-scan.sh [FILES [ROUNDS]]    (default 300000 files in
#   FILES/15 folders, 5 rounds)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-300000}
rounds=${2:-5}
tree=${TMPDIR:-/tmp}/dustora-bench-$files
cli="$root/build/src/dustora-cli"
[ -x "$cli" ] || { cmake --preset default >/dev/null && cmake --build --preset default; }

if [ ! -d "$tree" ]; then
    echo "building $tree ($files files)"
    python3 "$root/scripts/bench-tree.py" "$tree" "$files"
fi

. "$root/scripts/bench-lib.sh"
gdu=""
if command -v gdu >/dev/null 2>&1; then gdu=gdu; fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for mode in warm cold; do
    begin_rounds "$mode" || break
    if [ "$mode" = warm ]; then
        du -s "$tree" >/dev/null; "$cli" scan "$tree" >/dev/null
    fi
    : >"$out/cli"; : >"$out/one"; : >"$out/du"; : >"$out/gdu"
    for _ in $(seq "$rounds"); do
        run_time "$cli" scan "$tree" >>"$out/cli"
        run_time du -s "$tree" >>"$out/du"
        run_time "$cli" scan "$tree" --readers 1 >>"$out/one"
        if [ -n "$gdu" ]; then run_time gdu -n "$tree" >>"$out/gdu"; fi
    done
    t_cli=$(median <"$out/cli"); t_du=$(median <"$out/du"); t_one=$(median <"$out/one")
    echo "$mode, median of $rounds:"
    printf "  dustora-cli scan:             %.3f s   ratio dustora/du = %s\n" "$t_cli" "$(ratio "$t_cli" "$t_du")"
    printf "  dustora-cli scan --readers 1: %.3f s   ratio dustora/du = %s\n" "$t_one" "$(ratio "$t_one" "$t_du")"
    printf "  du -s:                        %.3f s\n" "$t_du"
    if [ -n "$gdu" ]; then
        t_gdu=$(median <"$out/gdu")
        printf "  gdu -n:                       %.3f s   ratio dustora/gdu = %s\n" "$t_gdu" "$(ratio "$t_cli" "$t_gdu")"
    fi
done
