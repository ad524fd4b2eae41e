#!/bin/sh
# Times `dustora-cli dupes` against jdupes and rdfind on one generated data
# set (groups of 2 to 5 copies, same-size files of other content, pairs equal
# in their first 64 KiB only, hard links) with a 1 MiB minimum, warm and then
# cold (the page cache dropped before every run; needs root); prints the
# ratios and checks that all three find the same groups (compared by file
# identity, since the tools differ in which hard link they name).
# Not a test: timings depend on the machine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${TMPDIR:-/tmp}/dustora-bench-dupes
cli="$root/build/src/dustora-cli"
[ -x "$cli" ] || { cmake --preset default >/dev/null && cmake --build --preset default; }
for tool in jdupes rdfind; do
    command -v $tool >/dev/null 2>&1 || "$root/scripts/apt-install.sh" $tool
done

if [ ! -d "$data" ]; then
    echo "generating $data"
    python3 - "$data" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(11)
MiB = 1 << 20
def folder():
    d = os.path.join(root, f"d{rng.randrange(40)}", f"e{rng.randrange(5)}")
    os.makedirs(d, exist_ok=True)
    return d
def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
n = 0
def name():
    global n
    n += 1
    return f"f{n}.bin"
for g in range(400):                      # groups of 2 to 5 copies
    data = os.urandom(rng.randrange(MiB, 2 * MiB))
    for _ in range(rng.randrange(2, 6)):
        write(os.path.join(folder(), name()), data)
for _ in range(300):                      # same size, other content
    size = rng.randrange(MiB, 2 * MiB)
    for _ in range(2):
        write(os.path.join(folder(), name()), os.urandom(size))
for _ in range(100):                      # equal in the first 64 KiB only
    head = os.urandom(65536)
    size = rng.randrange(MiB, 2 * MiB)
    for _ in range(2):
        write(os.path.join(folder(), name()), head + os.urandom(size - 65536))
for _ in range(200):                      # unique sizes
    write(os.path.join(folder(), name()), os.urandom(rng.randrange(MiB, 3 * MiB)))
files = [os.path.join(d, f) for d, _, fs in os.walk(root) for f in fs]
for i, target in enumerate(rng.sample(sorted(files), 100)):   # hard links
    os.link(target, os.path.join(os.path.dirname(target), f"link{i}.bin"))
for i in range(300):                      # below the minimum
    write(os.path.join(folder(), name()), os.urandom(rng.randrange(1, MiB)))
PY
fi

out=$(mktemp -d)
. "$root/scripts/bench-lib.sh"
"$cli" dupes "$data" --min 1048576 >"$out/dustora.json"
jdupes -r -X size+=:1048576 "$data" >"$out/jdupes.txt"
rdfind -minsize 1048576 -outputname "$out/rdfind.txt" "$data" >/dev/null
t_cli=$(best "$cli" dupes "$data" --min 1048576)
# Both reading modes: one file at a time (spinning disks) and in parallel.
t_one=$(best "$cli" dupes "$data" --min 1048576 --readers 1)
t_par=$(best "$cli" dupes "$data" --min 1048576 --readers 4)
t_jd=$(best jdupes -r -X size+=:1048576 "$data")
t_rd=$(best rdfind -minsize 1048576 -outputname "$out/rdfind2.txt" "$data")
echo "warm, best of 3:"
printf "  dustora-cli dupes: %.3f s\n  jdupes:            %.3f s   ratio dustora/jdupes = %s\n  rdfind:            %.3f s   ratio dustora/rdfind = %s\n" \
    "$t_cli" "$t_jd" "$(ratio "$t_cli" "$t_jd")" "$t_rd" "$(ratio "$t_cli" "$t_rd")"
printf "  dustora-cli dupes --readers 1: %.3f s\n  dustora-cli dupes --readers 4: %.3f s\n" "$t_one" "$t_par"

# Cold: the page cache dropped before every run, alternating (needs root).
if can_drop_caches; then
    cold=1
    : >"$out/c_cli"; : >"$out/c_one"; : >"$out/c_par"; : >"$out/c_jd"
    for _ in 1 2 3 4 5; do
        run_time "$cli" dupes "$data" --min 1048576 >>"$out/c_cli"
        run_time jdupes -r -X size+=:1048576 "$data" >>"$out/c_jd"
        run_time "$cli" dupes "$data" --min 1048576 --readers 1 >>"$out/c_one"
        run_time "$cli" dupes "$data" --min 1048576 --readers 4 >>"$out/c_par"
    done
    cold=0
    c_cli=$(median <"$out/c_cli"); c_jd=$(median <"$out/c_jd")
    c_one=$(median <"$out/c_one"); c_par=$(median <"$out/c_par")
    echo "cold, median of 5:"
    printf "  dustora-cli dupes: %.3f s   ratio dustora/jdupes = %s\n  jdupes:            %.3f s\n" \
        "$c_cli" "$(ratio "$c_cli" "$c_jd")" "$c_jd"
    printf "  dustora-cli dupes --readers 1: %.3f s   ratio = %s\n  dustora-cli dupes --readers 4: %.3f s   ratio = %s\n" \
        "$c_one" "$(ratio "$c_one" "$c_jd")" "$c_par" "$(ratio "$c_par" "$c_jd")"
else
    echo "cold rounds skipped: the page cache can be dropped only by root"
fi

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
print(f"groups: dustora {len(ours)}, jdupes {len(jd)}, rdfind {len(rd)}")
print("same groups in all three" if ours == jd == rd else "THE GROUPS DIFFER")
sys.exit(0 if ours == jd == rd else 1)
PY
rm -rf "$out"
