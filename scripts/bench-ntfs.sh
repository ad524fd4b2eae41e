#!/bin/sh
# Benchmark of the NTFS reader against the walk of the same tree mounted
# through ntfs-3g. Builds once, in build-ci/bench-ntfs/, an image of
# FILES files (1,000,000 by default, 1000 to a folder, written through FUSE by
# 8 writers; about 1.2 GB of real disk) and keeps it for the next run.
#   scripts/bench-ntfs.sh [FILES]
# Prints the reader's whole scan from the page cache (best of 3) with its
# records per second, the same cold (the image's pages dropped) beside a
# sequential read of the table's extents, peak memory of each, and the walk.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-1000000}
bench="$root/build-ci/bench-ntfs"
image="$bench/files-$files.img"
mnt="$bench/mnt"
tool="$root/build-ci/tests/dustora-bench-ntfs"
[ -x "$tool" ] || { echo "build the ci preset first" >&2; exit 1; }
mkdir -p "$mnt"
if [ ! -f "$image" ]; then
    echo "== filling $image with $files files through ntfs-3g"
    rm -f "$image.part"
    truncate -s $((files / 1000 * 1400 + 256))K "$image.part"
    mkntfs -F -f -q "$image.part" >/dev/null 2>&1
    ntfs-3g -o big_writes "$image.part" "$mnt"
    python3 - "$mnt" "$files" <<'PY'
import os, sys
from concurrent.futures import ThreadPoolExecutor
root, files = sys.argv[1], int(sys.argv[2])
folders = max(1, files // 1000)
def fill(w):
    for d in range(w, folders, 8):
        path = os.path.join(root, f"d{d // 100:03}", f"f{d % 100:02}")
        os.makedirs(path, exist_ok=True)
        for i in range(min(1000, files - d * 1000)):
            fd = os.open(os.path.join(path, f"file{i:04}.dat"), os.O_CREAT | os.O_WRONLY, 0o644)
            if i % 100 == 0:
                os.write(fd, b"x" * 5000)
            os.close(fd)
with ThreadPoolExecutor(8) as pool:
    list(pool.map(fill, range(8)))
PY
    umount "$mnt"
    mv "$image.part" "$image"
fi

echo "== reader, from the page cache (nproc $(nproc), one reading thread)"
cat "$image" >/dev/null
for i in 1 2 3; do "$tool" --ntfs "$image"; done
echo "== reader, cold"
python3 -c "import os,sys; fd=os.open(sys.argv[1], os.O_RDONLY); os.posix_fadvise(fd,0,0,os.POSIX_FADV_DONTNEED)" "$image"
"$tool" --ntfs "$image"
echo "== sequential read of the table's extents, cold"
python3 -c "import os,sys; fd=os.open(sys.argv[1], os.O_RDONLY); os.posix_fadvise(fd,0,0,os.POSIX_FADV_DONTNEED)" "$image"
"$tool" --table-bytes "$image"
echo "== walk of the same tree mounted through ntfs-3g (8 readers)"
ntfs-3g -o ro "$image" "$mnt"
"$tool" --walk "$mnt" || true
"$tool" --walk "$mnt" || true
umount "$mnt"
