"""Builds the benchmark tree: COUNT files of mixed types and sizes (sparse)
spread over COUNT/15 folders nested at random under ROOT.
    bench-tree.py ROOT COUNT"""
import os
import random
import sys

root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
folders = [root]
for i in range(max(1, count // 15)):
    parent = rng.choice(folders)
    folders.append(os.path.join(parent, f"d{i}"))
for f in folders:
    os.makedirs(f, exist_ok=True)
for i in range(count):
    with open(os.path.join(rng.choice(folders), f"f{i}.{rng.choice(['txt','jpg','log','dll','bin'])}"), "wb") as fh:
        fh.truncate(rng.choice([0, 100, 4096, 70000, 6 << 20]))
