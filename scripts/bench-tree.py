"""Builds the benchmark tree: COUNT files of mixed types and sizes (sparse)
spread over COUNT/PER_FOLDER folders nested at random under ROOT.
    bench-tree.py ROOT COUNT [PER_FOLDER]   (default 15)"""
import os
import random
import sys

root, count = sys.argv[1], int(sys.argv[2])
per_folder = int(sys.argv[3]) if len(sys.argv) > 3 else 15
rng = random.Random(7)
folders = [root]
for i in range(max(1, count // per_folder)):
    parent = rng.choice(folders)
    folders.append(os.path.join(parent, f"d{i}"))
for f in folders:
    os.makedirs(f, exist_ok=True)
for i in range(count):
    with open(os.path.join(rng.choice(folders), f"f{i}.{rng.choice(['txt','jpg','log','dll','bin'])}"), "wb") as fh:
        fh.truncate(rng.choice([0, 100, 4096, 70000, 6 << 20]))
