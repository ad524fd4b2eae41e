#!/usr/bin/env python3
"""dustora-cli of the Linux build and dustora-cli.exe under Wine give the same
scan totals and the same duplicate groups on one tree.
   compare_cli_builds.py LINUX_CLI WINDOWS_CLI HOST_FOLDER WINDOWS_FOLDER"""
import json
import os
import random
import shutil
import subprocess
import sys

linux_cli, windows_cli, host, windows = sys.argv[1:5]
shutil.rmtree(host, ignore_errors=True)
rng = random.Random(3)
blobs = [os.urandom(rng.randrange(1 << 20, 3 << 20)) for _ in range(4)]
for i in range(60):
    folder = os.path.join(host, f"d{i % 6}", f"ملف {i % 3}")
    os.makedirs(folder, exist_ok=True)
    data = blobs[i % 4] if i % 5 == 0 else os.urandom(rng.choice([10, 5000, 6 << 20]))
    with open(os.path.join(folder, f"f{i}.{['mp4', 'txt', 'zip', 'exe'][i % 4]}"), "wb") as f:
        f.write(data)


def run(cmd):
    return json.loads(subprocess.run(cmd, capture_output=True, check=True).stdout.decode("utf-8"))


def relative(path, base, sep):
    return path[len(base):].lstrip(sep).replace(sep, "/")


lin = run([linux_cli, "scan", host])
win = run(["wine", windows_cli, "scan", windows])
failures = []
for key in ("total_bytes", "file_count"):
    if lin[key] != win[key]:
        failures.append(f"scan {key}: {lin[key]} != {win[key]}")
# The order of first occurrence follows each system's listing order.
if dict(lin["cat_bytes"]) != dict(win["cat_bytes"]):
    failures.append("scan cat_bytes differ")
if {relative(p, host, "/"): n for p, n in lin["dir_sizes"].items()} != \
        {relative(p, windows, "\\"): n for p, n in win["dir_sizes"].items()}:
    failures.append("scan dir_sizes differ")
if sorted(relative(p, host, "/") for p, _ in lin["big_files"]) != \
        sorted(relative(p, windows, "\\") for p, _ in win["big_files"]):
    failures.append("scan big_files differ")

lin = run([linux_cli, "dupes", host])
win = run(["wine", windows_cli, "dupes", windows])
groups = lambda r, base, sep: sorted(sorted(relative(p, base, sep) for p in g["paths"]) for g in r["groups"])
if groups(lin, host, "/") != groups(win, windows, "\\") or lin["wasted"] != win["wasted"]:
    failures.append("dupes groups differ")
shutil.rmtree(host, ignore_errors=True)
for f in failures:
    print("FAIL:", f)
print("the two builds agree" if not failures else "the two builds differ")
sys.exit(1 if failures else 0)
