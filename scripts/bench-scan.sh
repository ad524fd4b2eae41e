#!/bin/sh
# Times `dustora-cli scan` at several reader counts against the bare walker
# (scripts/bare_walk.c: getdents and fstatat, nothing else, what the machine
# allows) at the same thread count, `du -s` and `gdu -n -p` (installed from
# Debian when missing), warm and then cold (the page cache dropped before
# every run, as on the first scan after a restart; needs root), in
# alternating rounds, and prints the medians and the ratios. Three shapes:
#   files: 300,000 files, 15 a folder, nested at random (20,000 folders);
#   usr:   154,000 files in 17,000 small folders, as a system's /usr;
#   flat:  one folder holding 50,000 empty folders;
#   deep:  a chain 50,000 folders deep, timed once for the walk alone
#          (dustora-bench-walk), scan and dupes, beside the flat folder,
#          with the peak memory of each (see deep_lines); dupes on the
#          chain and the flat folder with a file of its own size (sparse,
#          over the search's 1 MiB least) in every folder, so that every
#          file is a candidate of the walk and none a duplicate;
#   made-up: 10,000,000 files in 1,000,000 folders that exist nowhere,
#          scanned through the listing seam (dustora-bench-scan-synthetic).
# Not a test: timings depend on the machine.
#   scripts/bench-scan.sh [ROUNDS [SHAPES [READERS]]]   (default 5 rounds,
#   shapes "files usr flat deep made-up", readers "1 2 4 8" and the core count)
# DUSTORA_CLI names the binary to time (build/src/dustora-cli by default).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
shapes=${2:-files usr flat deep made-up}
cores=$(nproc)
counts=${3:-1 2 4 8 $cores}
cli=${DUSTORA_CLI:-$root/build/src/dustora-cli}
if [ -z "${DUSTORA_CLI:-}" ] && [ ! -x "$cli" ]; then
    cmake --preset default >/dev/null && cmake --build --preset default
fi
walk=$(dirname "$cli")/../tests/dustora-bench-walk
made_up=$(dirname "$cli")/../tests/dustora-bench-scan-synthetic
command -v gdu >/dev/null 2>&1 || "$root/scripts/apt-install.sh" gdu
[ -x /usr/bin/time ] || "$root/scripts/apt-install.sh" time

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
        # Folder by folder through descriptors: the chain is far past PATH_MAX.
        deep) python3 -c 'import os, sys
os.makedirs(sys.argv[1])
fd = os.open(sys.argv[1], os.O_RDONLY)
for _ in range(50000):
    os.mkdir("d", dir_fd=fd)
    below = os.open("d", os.O_RDONLY, dir_fd=fd)
    os.close(fd)
    fd = below' "$2" ;;
        deep-files) python3 -c 'import os, sys
os.makedirs(sys.argv[1])
fd = os.open(sys.argv[1], os.O_RDONLY)
for i in range(50000):
    f = os.open("f", os.O_WRONLY | os.O_CREAT, dir_fd=fd)
    os.ftruncate(f, 1048576 + i)
    os.close(f)
    os.mkdir("d", dir_fd=fd)
    below = os.open("d", os.O_RDONLY, dir_fd=fd)
    os.close(fd)
    fd = below' "$2" ;;
        flat-files) python3 -c 'import os, sys
for i in range(50000):
    os.makedirs(os.path.join(sys.argv[1], f"d{i}"))
    with open(os.path.join(sys.argv[1], f"d{i}", "f"), "wb") as f:
        f.truncate(1048576 + i)' "$2" ;;
        *) echo "unknown shape: $1" >&2; exit 2 ;;
    esac
}

# The chain: the walk alone, the scan and the duplicate search, each beside
# the flat folder of as many folders: wall time and peak memory of one run.
deep_lines() {
    for t in deep flat deep-files flat-files; do
        [ -d "${TMPDIR:-/tmp}/dustora-bench-scan-$t" ] || build_tree "$t" "${TMPDIR:-/tmp}/dustora-bench-scan-$t"
    done
    echo "deep, warm: a chain of 50,000 folders beside one folder of 50,000 (time, peak memory):"
    for what in walk scan dupes; do
        for t in deep flat; do
            tree=${TMPDIR:-/tmp}/dustora-bench-scan-$t
            [ "$what" = dupes ] && tree=$tree-files
            case $what in
                walk) set -- "$walk" "$tree" ;;
                *) set -- "$cli" "$what" "$tree" ;;
            esac
            "$@" >/dev/null 2>&1
            /usr/bin/time -o "$out/time" -f "%e %M" "$@" >/dev/null 2>&1
            read -r secs kb <"$out/time"
            eval "t_$t=\$secs; m_$t=\$kb"
        done
        printf "  %-6s %8.3f s %8d KiB   /flat: time %s, memory %s\n" "$what" "$t_deep" "$m_deep" \
            "$(ratio "$t_deep" "$t_flat")" "$(ratio "$m_deep" "$m_flat")"
    done
}

echo "$cores cores; load average: $(cut -d' ' -f1-3 /proc/loadavg); default readers: the CLI's own"
for shape in $shapes; do
    if [ "$shape" = deep ]; then
        deep_lines
        continue
    fi
    if [ "$shape" = made-up ]; then
        echo "made-up, 10,000,000 files in 1,000,000 folders through the listing seam:"
        for n in 1 $cores; do
            "$made_up" "$n" | sed 's/^/  /'
        done
        continue
    fi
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
