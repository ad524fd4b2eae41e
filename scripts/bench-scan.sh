#!/bin/sh
# Times `dustora-cli scan` against `du -s` (and gdu when installed) on the same
# warm tree and prints the ratios. Not a test: timings depend on the machine.
#   scripts/bench-scan.sh [FILES]    (default 200000)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-200000}
tree=${TMPDIR:-/tmp}/dustora-bench-$files
cli="$root/build/src/dustora-cli"
[ -x "$cli" ] || { cmake --preset default >/dev/null && cmake --build --preset default; }

if [ ! -d "$tree" ]; then
    echo "building $tree ($files files)"
    python3 - "$tree" "$files" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
folders = [root]
for i in range(max(1, count // 40)):
    parent = rng.choice(folders)
    folders.append(os.path.join(parent, f"d{i}"))
for f in folders:
    os.makedirs(f, exist_ok=True)
for i in range(count):
    with open(os.path.join(rng.choice(folders), f"f{i}.{rng.choice(['txt','jpg','log','dll','bin'])}"), "wb") as fh:
        fh.truncate(rng.choice([0, 100, 4096, 70000, 6 << 20]))
PY
fi

. "$root/scripts/bench-lib.sh"

du -s "$tree" >/dev/null; "$cli" scan "$tree" >/dev/null   # warm the cache
t_cli=$(best "$cli" scan "$tree")
t_du=$(best du -s "$tree")
printf "dustora-cli scan: %.3f s\ndu -s:            %.3f s   ratio dustora/du = %.2f\n" \
    "$t_cli" "$t_du" "$(echo "$t_cli / $t_du" | bc -l)"
if command -v gdu >/dev/null 2>&1; then
    t_gdu=$(best gdu -n "$tree")
    printf "gdu -n:           %.3f s   ratio dustora/gdu = %.2f\n" "$t_gdu" "$(echo "$t_cli / $t_gdu" | bc -l)"
fi
