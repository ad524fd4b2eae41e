#!/bin/sh
# Times dustora-cli's ncdu and CSV exports and its import of a tree of FILES
# files (1,000,000 by default, 15 to a folder), warm, in ROUNDS rounds (3 by
# default), printing the medians, the export's bytes per entry (files and
# folders) and the import's peak memory beside the scan's.
#     scripts/bench-interchange.sh [FILES [ROUNDS]]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
files="${1:-1000000}"
rounds="${2:-3}"
cli="${DUSTORA_CLI:-$root/build/src/dustora-cli}"
work="${TMPDIR:-/tmp}/dustora-bench-interchange"
tree="$work/tree-$files"
if [ ! -d "$tree" ]; then
    echo "building $tree"
    mkdir -p "$work"
    python3 "$root/scripts/bench-tree.py" "$tree" "$files" 15
fi
python3 - "$cli" "$tree" "$work" "$rounds" <<'PY'
import os, statistics, subprocess, sys, time
cli, tree, work, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])

def run(args):
    """Wall seconds and peak memory (MiB) of one run."""
    start = time.monotonic()
    with open(os.devnull, "wb") as null:
        p = subprocess.Popen(args, stdout=null)
        _, status, usage = os.wait4(p.pid, 0)
    if status:
        sys.exit(f"failed: {args}")
    return time.monotonic() - start, usage.ru_maxrss / 1024

plain, packed, sheet = (os.path.join(work, n) for n in ("t.json", "t.json.gz", "t.csv"))
cases = [("scan", [cli, "scan", tree]),
         ("export ncdu", [cli, "scan", tree, "--export", "ncdu", plain]),
         ("export ncdu .gz", [cli, "scan", tree, "--export", "ncdu", packed]),
         ("export csv", [cli, "scan", tree, "--export", "csv", sheet]),
         ("import", [cli, "scan", "--import", plain]),
         ("import .gz", [cli, "scan", "--import", packed])]
times = {name: [] for name, _ in cases}
memory = {}
for _ in range(rounds):
    for name, args in cases:
        seconds, mib = run(args)
        times[name].append(seconds)
        memory[name] = max(memory.get(name, 0), mib)
entries = sum(1 + len(fs) for _, _, fs in os.walk(tree))
print(f"{entries:,} entries, nproc {os.cpu_count()}, readers 8 (the default)")
for name, _ in cases:
    print(f"{name:16} {statistics.median(times[name]):6.2f} s  peak {memory[name]:7.1f} MiB")
for path in (plain, packed, sheet):
    size = os.path.getsize(path)
    print(f"{os.path.basename(path):10} {size:>12,} bytes, {size / entries:5.1f} per entry")
PY
