#!/bin/sh
# Times `dustora-cli dupes` (its default reading mode, one reader and four)
# against jdupes and rdfind on two generated data sets with a 1 MiB minimum:
#   mixed: groups of 2 to 5 copies, same-size files of other content, pairs
#          equal in their first 64 KiB only, hard links, small files;
#   heads: larger files (6 GB), most of them same-size pairs that differ from
#          their first bytes or only after the first 64 KiB, few real groups.
# Warm and cold (the page cache dropped before every run; needs root), in
# ROUNDS rounds that take the tools in turn (5 by default); prints medians of
# wall and system time, ratios to jdupes and the targets set for them, and
# checks that all three tools find the same groups (compared by file
# identity, since the tools differ in which hard link they name).
# Not a test: timings depend on the machine.
#   usage: scripts/bench-dupes.sh [ROUNDS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
base=${TMPDIR:-/tmp}/dustora-bench-dupes
cli="$root/build/src/dustora-cli"
[ -x "$cli" ] || { cmake --preset default >/dev/null && cmake --build --preset default; }
for tool in jdupes rdfind; do
    command -v $tool >/dev/null 2>&1 || "$root/scripts/apt-install.sh" $tool
done

generate() {
    [ -d "$base/$1" ] && return 0
    echo "generating $base/$1"
    python3 - "$base/$1" "$1" <<'PY'
import os, random, sys
root, shape = sys.argv[1], sys.argv[2]
rng = random.Random(11)
MiB = 1 << 20
# Contents are slices of one random pool at random offsets: distinct slices
# differ from their first bytes, and writing them costs no random numbers.
pool = os.urandom(24 * MiB)
def content(size):
    out = bytearray()
    while len(out) < size:
        at = rng.randrange(len(pool) - MiB)
        out += pool[at:at + min(MiB, size - len(out))]
    return bytes(out)
def folder():
    d = os.path.join(root, f"d{rng.randrange(40)}", f"e{rng.randrange(5)}")
    os.makedirs(d, exist_ok=True)
    return d
n = 0
def write(data):
    global n
    n += 1
    path = os.path.join(folder(), f"f{n}.bin")
    with open(path, "wb") as f:
        f.write(data)
    return path
def copies(count, size):                  # a group of equal files
    data = content(size)
    for _ in range(count):
        write(data)
def pair(size, same_head):                # same size, other content
    head = content(65536) if same_head else b""
    for _ in range(2):
        write(head + content(size - len(head)))
if shape == "mixed":
    for _ in range(400):
        copies(rng.randrange(2, 6), rng.randrange(MiB, 2 * MiB))
    for _ in range(300):
        pair(rng.randrange(MiB, 2 * MiB), False)
    for _ in range(100):
        pair(rng.randrange(MiB, 2 * MiB), True)
    for _ in range(200):                  # unique sizes
        write(content(rng.randrange(MiB, 3 * MiB)))
    files = sorted(os.path.join(d, f) for d, _, fs in os.walk(root) for f in fs)
    for i, target in enumerate(rng.sample(files, 100)):   # hard links
        os.link(target, os.path.join(os.path.dirname(target), f"link{i}.bin"))
    for _ in range(300):                  # below the minimum
        write(content(rng.randrange(1, MiB)))
else:
    for _ in range(53):
        copies(rng.randrange(2, 5), rng.randrange(MiB, 8 * MiB))
    for _ in range(300):
        pair(rng.randrange(MiB, 8 * MiB), False)
    for _ in range(200):
        pair(rng.randrange(MiB, 8 * MiB), True)
    for _ in range(240):
        write(content(rng.randrange(MiB, 8 * MiB)))
PY
}

# The tools, by name, with their command lines for a data set in $data.
run_tool() {
    case $1 in
        dustora) "$cli" dupes "$data" --min 1048576 ;;
        readers1) "$cli" dupes "$data" --min 1048576 --readers 1 ;;
        readers4) "$cli" dupes "$data" --min 1048576 --readers 4 ;;
        jdupes) jdupes -r -X size+=:1048576 "$data" ;;
        rdfind) rdfind -minsize 1048576 -outputname "$out/rdfind-run.txt" "$data" ;;
    esac
}
tools="dustora readers1 readers4 jdupes rdfind"

# The wall and system time of one run, in seconds ("WALL SYS").
measure() {
    python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
wall = time.monotonic() - start
print(f"{wall:.4f} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_stime:.4f}")
PY
}

# Prints one line per tool for MODE (warm or cold): medians of ROUNDS
# alternating rounds and the ratio of wall times to jdupes'.
rounds_of() {
    mode=$1
    begin_rounds "$mode" || return 0
    for t in $tools; do : >"$out/$mode.$t"; done
    for t in $tools; do run_tool "$t" >/dev/null 2>&1; done   # caches warm for warm rounds
    for _ in $(seq "$rounds"); do
        for t in $tools; do
            [ "$cold" = 1 ] && drop_caches
            measure "$root/scripts/bench-dupes.sh" --run "$t" "$data" "$out" >>"$out/$mode.$t"
        done
    done
    cold=0
    jd=$(cut -d' ' -f1 "$out/$mode.jdupes" | median)
    echo "  $mode, median of $rounds:"
    for t in $tools; do
        wall=$(cut -d' ' -f1 "$out/$mode.$t" | median)
        sys=$(cut -d' ' -f2 "$out/$mode.$t" | median)
        printf "    %-9s %7.3f s wall  %7.3f s system  %s x jdupes\n" "$t" "$wall" "$sys" "$(ratio "$wall" "$jd")"
    done
}

# Checks that the three tools find the same groups on $data.
same_groups() {
    run_tool dustora >"$out/dustora.json"
    run_tool jdupes >"$out/jdupes.txt"
    rdfind -minsize 1048576 -outputname "$out/rdfind.txt" "$data" >/dev/null
    python3 - "$out" <<'PY'
import json, os, sys
out = sys.argv[1]
def ident(p):
    st = os.stat(p)
    return (st.st_dev, st.st_ino)
def norm(groups):
    sets = set()
    for g in groups:
        s = frozenset(ident(p) for p in g)
        if len(s) > 1:
            sets.add(s)
    return sets
ours = norm(g["paths"] for g in json.load(open(f"{out}/dustora.json"))["groups"])
jd, cur = [], []
for line in open(f"{out}/jdupes.txt"):
    line = line.rstrip("\n")
    if line:
        cur.append(line)
    elif cur:
        jd.append(cur); cur = []
if cur:
    jd.append(cur)
rd = {}
for line in open(f"{out}/rdfind.txt"):
    if line.startswith("#"):
        continue
    parts = line.rstrip("\n").split(" ", 7)
    rd.setdefault(abs(int(parts[1])), []).append(parts[7])
jd, rd = norm(jd), norm(rd.values())
print(f"  groups: dustora {len(ours)}, jdupes {len(jd)}, rdfind {len(rd)}:",
      "the same in all three" if ours == jd == rd else "THE GROUPS DIFFER")
sys.exit(0 if ours == jd == rd else 1)
PY
}

# One timed run, called through `measure` so it is a single command.
if [ "${1:-}" = --run ]; then
    data=$3 out=$4
    run_tool "$2" >/dev/null
    exit 0
fi

. "$root/scripts/bench-lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for shape in mixed heads; do
    generate $shape
    data="$base/$shape"
    echo "$shape: $(find "$data" -type f | wc -l) files, $(du -sh "$data" | cut -f1)"
    same_groups || status=1
    rounds_of warm
    rounds_of cold
done
echo "targets: dustora <= 0.8 x jdupes warm and <= 0.6 cold, readers4 <= 0.5 in both,"
echo "         dustora's system time no more than jdupes'"
exit $status
