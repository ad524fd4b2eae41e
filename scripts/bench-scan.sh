#!/bin/sh
# Times `dustora-cli scan` against `du -s`, a bare walker (scripts/bare_walk.c:
# 8 folders at once, getdents and fstatat, nothing else: what the machine
# allows) and gdu when installed, warm and then cold (the page cache dropped
# before every run, as on the first scan after a restart; needs root), in
# alternating rounds, and prints the medians and ratios; also the scan with
# one reader. Two shapes of tree: 15 files a folder, and 1000 files a folder.
# Not a test: timings depend on the machine.
#   scripts/bench-scan.sh [FILES [ROUNDS [SHAPES]]]    (default 300000 files,
#   5 rounds, shapes "15 1000": files a folder)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-300000}
rounds=${2:-5}
shapes=${3:-15 1000}
cli="$root/build/src/dustora-cli"
[ -x "$cli" ] || { cmake --preset default >/dev/null && cmake --build --preset default; }

. "$root/scripts/bench-lib.sh"
gdu=""
if command -v gdu >/dev/null 2>&1; then gdu=gdu; fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cc -O2 -pthread -o "$out/bare_walk" "$root/scripts/bare_walk.c"

for per in $shapes; do
    tree=${TMPDIR:-/tmp}/dustora-bench-$files-$per
    if [ ! -d "$tree" ]; then
        echo "building $tree ($files files, $per a folder)"
        python3 "$root/scripts/bench-tree.py" "$tree" "$files" "$per"
    fi
    for mode in warm cold; do
        begin_rounds "$mode" || break
        if [ "$mode" = warm ]; then
            du -s "$tree" >/dev/null; "$cli" scan "$tree" >/dev/null
        fi
        : >"$out/cli"; : >"$out/one"; : >"$out/du"; : >"$out/bare"; : >"$out/gdu"
        for _ in $(seq "$rounds"); do
            run_time "$cli" scan "$tree" >>"$out/cli"
            run_time du -s "$tree" >>"$out/du"
            run_time "$out/bare_walk" "$tree" >>"$out/bare"
            run_time "$cli" scan "$tree" --readers 1 >>"$out/one"
            if [ -n "$gdu" ]; then run_time gdu -n "$tree" >>"$out/gdu"; fi
        done
        t_cli=$(median <"$out/cli"); t_du=$(median <"$out/du"); t_one=$(median <"$out/one")
        t_bare=$(median <"$out/bare")
        echo "$per files a folder, $mode, median of $rounds:"
        printf "  dustora-cli scan:             %.3f s   /du = %s   /bare walker = %s\n" \
            "$t_cli" "$(ratio "$t_cli" "$t_du")" "$(ratio "$t_cli" "$t_bare")"
        printf "  dustora-cli scan --readers 1: %.3f s   /du = %s\n" "$t_one" "$(ratio "$t_one" "$t_du")"
        printf "  du -s:                        %.3f s\n" "$t_du"
        printf "  bare walker:                  %.3f s\n" "$t_bare"
        if [ -n "$gdu" ]; then
            t_gdu=$(median <"$out/gdu")
            printf "  gdu -n:                       %.3f s   ratio dustora/gdu = %s\n" "$t_gdu" "$(ratio "$t_cli" "$t_gdu")"
        fi
    done
done
