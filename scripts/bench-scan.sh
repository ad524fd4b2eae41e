#!/bin/sh
# Times `dustora-cli scan` at several reader counts against the bare walker
# (scripts/bare_walk.c: getdents and fstatat, nothing else, what the machine
# allows) at the same thread count, `du -s` and `gdu -n -p` (installed from
# Debian when missing), warm and then cold (the page cache dropped before
# every run, as on the first scan after a restart; needs root), in
# alternating rounds, and prints the medians and the ratios. Three shapes:
#   files: 300,000 files, 15 a folder, nested at random (20,000 folders);
#   usr:   154,000 files in 17,000 small folders, as a system's /usr;
#   flat:  one folder holding 50,000 empty folders.
# Not a test: timings depend on the machine.
#   scripts/bench-scan.sh [ROUNDS [SHAPES [READERS]]]   (default 5 rounds,
#   shapes "files usr flat", readers "1 2 4 8" and the core count)
# DUSTORA_CLI names the binary to time (build/src/dustora-cli by default).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
shapes=${2:-files usr flat}
cores=$(nproc)
counts=${3:-1 2 4 8 $cores}
cli=${DUSTORA_CLI:-$root/build/src/dustora-cli}
if [ -z "${DUSTORA_CLI:-}" ] && [ ! -x "$cli" ]; then
    cmake --preset default >/dev/null && cmake --build --preset default
fi
command -v gdu >/dev/null 2>&1 || "$root/scripts/apt-install.sh" gdu

. "$root/scripts/bench-lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cc -O2 -pthread -o "$out/bare_walk" "$root/scripts/bare_walk.c"

build_tree() {
    case $1 in
        files) python3 "$root/scripts/bench-tree.py" "$2" 300000 15 ;;
        usr) python3 "$root/scripts/bench-tree.py" "$2" 154000 9 ;;
        flat) python3 -c 'import os, sys
for i in range(50000): os.makedirs(os.path.join(sys.argv[1], f"d{i}"))' "$2" ;;
        *) echo "unknown shape: $1" >&2; exit 2 ;;
    esac
}

echo "$cores cores; load average: $(cut -d' ' -f1-3 /proc/loadavg); default readers: the CLI's own"
for shape in $shapes; do
    tree=${TMPDIR:-/tmp}/dustora-bench-scan-$shape
    if [ ! -d "$tree" ]; then
        echo "building $tree"
        build_tree "$shape" "$tree"
    fi
    for mode in warm cold; do
        begin_rounds "$mode" || break
        if [ "$mode" = warm ]; then
            du -s "$tree" >/dev/null; "$cli" scan "$tree" >/dev/null
        fi
        rm -f "$out"/t-*
        for _ in $(seq "$rounds"); do
            run_time "$cli" scan "$tree" >>"$out/t-default"
            for n in $counts; do
                run_time "$cli" scan "$tree" --readers "$n" >>"$out/t-cli-$n"
                run_time "$out/bare_walk" "$tree" "$n" >>"$out/t-bare-$n"
            done
            run_time du -s "$tree" >>"$out/t-du"
            run_time gdu -n -p "$tree" >>"$out/t-gdu"
        done
        t_du=$(median <"$out/t-du"); t_gdu=$(median <"$out/t-gdu")
        t_default=$(median <"$out/t-default")
        t_top=$(median <"$out/t-bare-$cores" 2>/dev/null || echo "")
        echo "$shape, $mode, median of $rounds (seconds):"
        printf "  %-22s %8s %8s %8s\n" "readers" "dustora" "bare" "ratio"
        for n in $counts; do
            t_cli=$(median <"$out/t-cli-$n"); t_bare=$(median <"$out/t-bare-$n")
            printf "  %-22s %8.3f %8.3f %8s\n" "$n" "$t_cli" "$t_bare" "$(ratio "$t_cli" "$t_bare")"
        done
        printf "  %-22s %8.3f" "default" "$t_default"
        if [ -n "$t_top" ]; then
            printf "   /bare walker at %s threads = %s" "$cores" "$(ratio "$t_default" "$t_top")"
        fi
        printf "\n  %-22s %8.3f   gdu/dustora default = %s\n" "gdu -n -p" "$t_gdu" \
            "$(ratio "$t_gdu" "$t_default")"
        printf "  %-22s %8.3f   du/dustora default = %s\n" "du -s" "$t_du" \
            "$(ratio "$t_du" "$t_default")"
    done
done
