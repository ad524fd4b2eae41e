#!/usr/bin/env python3
"""dustora-cli scan --filter and stats agree with an independent walk of the
same tree: the matching files, the folder totals and the three tables; bad
filters end with a sentence and exit status 2."""
import calendar
import fnmatch
import json
import os
import subprocess
import sys
import tempfile

CLI = os.environ["DUSTORA_CLI"]
DAY = 86400
NOW = calendar.timegm((2026, 1, 1, 0, 0, 0))
MEDIA = {"mp4", "mkv", "jpg", "png"}


def make_tree(root):
    names = ["clip.mp4", "Clip.MKV", "notes.txt", "Notes.TXT", "photo.jpg", "data.bin",
             "archive.tar.gz", "README", ".profile"]
    for i in range(60):
        folder = os.path.join(root, f"d{i % 5}", f"e{i % 4}")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, f"{i}-{names[i % len(names)]}")
        with open(path, "wb") as f:
            f.truncate((i * 7919) % 300000 if i % 6 else 0)
        stamp = calendar.timegm((2012 + i % 13, 1 + i % 12, 1 + i % 27, 12, 0, 0))
        os.utime(path, (stamp, stamp))
    odd = os.path.join(root.encode(), b"caf\xe9.txt")
    with open(odd, "wb") as f:
        f.write(b"x" * 99)
    os.makedirs(os.path.join(root, "empty"))


def walk(root):
    files = []
    for folder, _, names in os.walk(root.encode()):
        for n in names:
            st = os.lstat(os.path.join(folder, n))
            files.append((os.path.join(folder, n), n, st.st_size, int(st.st_mtime)))
    return files


def totals_of(root, matched):
    sums = {root.encode(): 0}
    for path, _, size, _ in matched:
        folder = os.path.dirname(path)
        while True:
            sums[folder] = sums.get(folder, 0) + size
            if folder == root.encode():
                break
            folder = os.path.dirname(folder)
    return sums


def extension(name):
    name = name.decode("utf-8", "surrogateescape")
    dot = name.rfind(".")
    if dot < 0 or len(name.lstrip(".")) < len(name) - dot:
        return ""
    return name[dot + 1:].lower()


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True)


def main():
    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    with tempfile.TemporaryDirectory() as root:
        make_tree(root)
        files = walk(root)
        years_ago = lambda n: calendar.timegm(__import__("time").gmtime()) - n * 365 * DAY
        cases = [
            ("name=*.txt", lambda f: fnmatch.fnmatchcase(f[1], b"*.txt")),
            ("name=*.txt,case=no", lambda f: fnmatch.fnmatchcase(f[1].lower(), b"*.txt")),
            ("name=clip", lambda f: b"clip" in f[1]),
            ("name=[0-2]-*", lambda f: fnmatch.fnmatchcase(f[1], b"[0-2]-*")),
            ("min=100K,max=200K", lambda f: 102400 <= f[2] <= 204800),
            ("max=0", lambda f: f[2] == 0),
            ("older=2018-01-01", lambda f: f[3] < calendar.timegm((2018, 1, 1, 0, 0, 0))),
            ("newer=2020-06-01,name=*.bin",
             lambda f: f[3] >= calendar.timegm((2020, 6, 1, 0, 0, 0)) and f[1].endswith(b".bin")),
            ("older=5y", lambda f: f[3] < years_ago(5)),
            ("category=media", lambda f: extension(f[1]) in MEDIA),
            ("name=nothing", lambda f: False),
        ]
        for text, keep in cases:
            out = run("scan", root, "--filter", text, "--detail")
            check(out.returncode == 0, f"{text}: exit status {out.returncode} {out.stderr}")
            if out.returncode:
                continue
            got = json.loads(out.stdout.decode("utf-8"))
            matched = [f for f in files if keep(f)]
            check(got["file_count"] == len(matched), f"{text}: file_count")
            check(got["total_bytes"] == sum(f[2] for f in matched), f"{text}: total_bytes")
            check({os.fsencode(k): v for k, v in got["dir_sizes"].items()}
                  == totals_of(root, matched), f"{text}: dir_sizes")
            check(sorted(os.fsencode(b["path"]) for b in got["big_files"])
                  == sorted(f[0] for f in matched), f"{text}: the largest files of any size")
            sizes = [b["bytes"] for b in got["big_files"]]
            check(sizes == sorted(sizes, reverse=True), f"{text}: largest first")
            check(set(got) >= {"root", "cat_bytes", "dir_disk_sizes", "unreadable"},
                  f"{text}: the scan's shape")

        out = run("stats", root)
        check(out.returncode == 0, "stats runs")
        stats = json.loads(out.stdout.decode("utf-8"))
        check(stats["file_count"] == len(files), "stats: file_count")
        years = {}
        for f in files:
            row = years.setdefault(__import__("time").gmtime(f[3]).tm_year, [0, 0])
            row[0] += 1
            row[1] += f[2]
        check([(r["year"], r["count"], r["bytes"]) for r in stats["years"]]
              == [(y, c, b) for y, (c, b) in sorted(years.items())], "stats: years")
        exts = {}
        for f in files:
            row = exts.setdefault(extension(f[1]), [0, 0])
            row[0] += 1
            row[1] += f[2]
        check({r["extension"]: [r["count"], r["bytes"]] for r in stats["extensions"]} == exts,
              "stats: extensions")
        order = [r["bytes"] for r in stats["extensions"]]
        check(order == sorted(order, reverse=True), "stats: extensions largest first")
        ordered = sorted(f[2] for f in files)
        rank = lambda p: ordered[max(1, -(-len(ordered) * p // 100)) - 1]
        check((stats["sizes"]["median"], stats["sizes"]["p90"], stats["sizes"]["p99"])
              == (rank(50), rank(90), rank(99)), "stats: percentiles")
        for b in stats["sizes"]["buckets"]:
            inside = [f for f in files if b["low"] <= f[2] <= b["high"]]
            check(b["count"] == len(inside), f"stats: bucket {b['low']}")
        check(sum(b["count"] for b in stats["sizes"]["buckets"]) == len(files), "stats: buckets")
        only = json.loads(run("stats", root, "--filter", "category=media").stdout)
        check(only["file_count"] == sum(1 for f in files if extension(f[1]) in MEDIA),
              "stats of a filter's matches")

        for bad in ["name=[abc", "min=lots", "min=9M,max=1M", "older=2999-01-01",
                    "older=2020-01-01,newer=2021-01-01", "category=nonsense", "size=3",
                    "name=" + "[" * 10000]:
            out = run("scan", root, "--filter", bad)
            check(out.returncode == 2 and out.stdout == b"" and b"bad filter" in out.stderr,
                  f"bad filter {bad[:30]}: {out.returncode} {out.stderr[:80]}")
        out = run("scan", root, "--filter", "name=" + "*a" * 5000)
        check(out.returncode == 0 and json.loads(out.stdout)["file_count"] == 0,
              "a wildcard of 10,000 characters matches nothing here")
        check(run("scan", root, "--filter", "min=1", "--save").returncode == 2,
              "a filtered result is not kept")
        check(run("stats", os.path.join(root, "missing")).returncode == 1, "stats of nothing")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
