#!/bin/sh
# Times deleting, clearing and emptying a chain of folders DEPTH deep (2,000
# and 5,000 by default) with dustora-cli against rm -rf on the same chain:
#   delete  dustora-cli delete --yes CHAIN
#   clear   dustora-cli junk --clean TMPDIR, the chain inside the temporary folder
#   empty   dustora-cli trash CHAIN, then dustora-cli empty-bin (the emptying timed)
# Each in a scratch home, temporary folder and data home of its own.
# Usage: scripts/bench-deep-delete.sh [DEPTH...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cli="${DUSTORA_CLI:-$root/build/src/dustora-cli}"
[ -x "$cli" ] || { echo "build dustora-cli first (cmake --build build), or set DUSTORA_CLI" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
[ $# -gt 0 ] || set -- 2000 5000

# A chain of DEPTH folders named "d" below FOLDER, a small file at the bottom.
make_chain() {
    python3 - "$1" "$2" <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
for _ in range(int(sys.argv[2])):
    os.mkdir("d", dir_fd=fd)
    nxt = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = nxt
with open(os.open("bottom.bin", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "wb") as f:
    f.write(b"x")
PY
}

# Seconds one run of a command takes.
timed() {
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    echo "$e - $s" | bc -l
}

export HOME="$scratch/home" TMPDIR="$scratch/home/tmp" XDG_DATA_HOME="$scratch/home/data"
for depth in "$@"; do
    rm -rf "$scratch/home"; mkdir -p "$TMPDIR" "$XDG_DATA_HOME" "$scratch/rm"
    make_chain "$scratch/rm" "$depth"
    rm_s=$(timed rm -rf "$scratch/rm/d")
    make_chain "$scratch/home" "$depth"
    delete_s=$(timed "$cli" delete --yes "$scratch/home/d")
    make_chain "$TMPDIR" "$depth"
    clear_s=$(timed "$cli" junk --clean "$TMPDIR")
    make_chain "$scratch/home" "$depth"
    "$cli" trash "$scratch/home/d" >/dev/null
    empty_s=$(timed "$cli" empty-bin)
    left=$(find "$scratch/home" -name bottom.bin | wc -l)
    printf 'depth %s: rm -rf %.3f s; delete %.3f s (%.2f x); clear %.3f s (%.2f x); empty %.3f s (%.2f x); left behind: %s\n' \
        "$depth" "$rm_s" "$delete_s" "$(echo "$delete_s / $rm_s" | bc -l)" \
        "$clear_s" "$(echo "$clear_s / $rm_s" | bc -l)" "$empty_s" "$(echo "$empty_s / $rm_s" | bc -l)" "$left"
done
