#!/usr/bin/env python3
"""dustora-cli scan --ntfs reads images that mkntfs made and an ntfs-3g
mount filled, and agrees with the walk of the same image mounted: every
folder's size and the files, folder by folder; the size on disk wherever the
mount can see the same thing. ntfsinfo confirms what each fixture record
really holds, so a fixture that stopped exercising its case fails too.
Corrupt images end in exit 1 with a sentence, never a crash."""
import json
import lzma
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

CLI = os.environ.get("DUSTORA_CLI", "")
SKIP = 77
LINKS = 122  # enough names to spill into extension records
CLOUD_BYTES = 50000


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, **kw)


def reparse_value(tag, data):
    return "0x" + (struct.pack("<IHH", tag, len(data), 0) + data).hex()


def junction_data(target):
    sub = ("\\??\\" + target).encode("utf-16-le")
    prn = target.encode("utf-16-le")
    buf = sub + b"\0\0" + prn + b"\0\0"
    return struct.pack("<HHHH", 0, len(sub), len(sub) + 2, len(prn)) + buf


def fill(root):
    """Everything the reader must tell apart, written through the mount."""
    rnd = random.Random(5)
    arabic = os.path.join(root, "مجلد عربي", "داخلي")
    os.makedirs(arabic)
    with open(os.path.join(root, "مجلد عربي", "ملف.txt"), "wb") as f:
        f.write(b"x" * 3000)
    with open(os.path.join(arabic, "صورة.png"), "wb") as f:
        f.write(rnd.randbytes(6 * 1024 * 1024))
    os.makedirs(os.path.join(root, "links"))
    target = os.path.join(root, "links", "target.dat")
    with open(target, "wb") as f:
        f.write(rnd.randbytes(10000))
    for i in range(1, LINKS):
        os.link(target, os.path.join(root, "links", f"name{i:03}.dat"))
    os.makedirs(os.path.join(root, "sparse"))
    with open(os.path.join(root, "sparse", "holes.bin"), "wb") as f:
        f.truncate(20 * 1024 * 1024)
        f.seek(1024 * 1024)
        f.write(rnd.randbytes(8192))
    os.makedirs(os.path.join(root, "compressed"))
    run("setfattr", "-n", "system.ntfs_attrib_be", "-v", "0x00000800",
        os.path.join(root, "compressed"))
    with open(os.path.join(root, "compressed", "text.txt"), "wb") as f:
        f.write(b"a line that compresses well\n" * 12000)
    os.makedirs(os.path.join(root, "streams"))
    host = os.path.join(root, "streams", "host.bin")
    with open(host, "wb") as f:
        f.write(rnd.randbytes(3000))
    run("setfattr", "-n", "user.Zone", "-v", "0x" + rnd.randbytes(5000).hex(), host)
    os.makedirs(os.path.join(root, "dos"))
    long_name = os.path.join(root, "dos", "A long file name.txt")
    with open(long_name, "wb") as f:
        f.write(b"y" * 2000)
    run("setfattr", "-n", "system.ntfs_dos_name", "-v", "ALONGF~1.TXT", long_name)
    junction = os.path.join(root, "junction")
    os.makedirs(junction)
    run("setfattr", "-n", "system.ntfs_reparse_data", "-v",
        reparse_value(0xA0000003, junction_data("C:\\links")), junction)
    # A cloud file: the mount cannot show it, the reader counts its length.
    cloud = os.path.join(root, "cloud")
    os.makedirs(cloud)
    with open(os.path.join(cloud, "placeholder.bin"), "wb") as f:
        f.write(rnd.randbytes(CLOUD_BYTES))
    run("setfattr", "-n", "system.ntfs_reparse_data", "-v",
        reparse_value(0x9000001A, b"\1\0\0\0" * 4), os.path.join(cloud, "placeholder.bin"))
    many = os.path.join(root, "many")
    os.makedirs(many)
    for i in range(300):
        with open(os.path.join(many, f"file{i:04}.log"), "wb") as f:
            f.write(rnd.randbytes(rnd.choice([0, 10, 900, 5000])))
    # Deleted records: files and a folder written, then removed.
    gone = os.path.join(root, "gone")
    os.makedirs(gone)
    for i in range(20):
        with open(os.path.join(gone, f"g{i}"), "wb") as f:
            f.write(rnd.randbytes(4000))
    shutil.rmtree(gone)
    os.makedirs(os.path.join(root, "empty"))


def rebased(result, root):
    """A result's folder keys with its root replaced by "ROOT"."""
    def key(path):
        return "ROOT" + path[len(root):]
    return {k: {key(p): v for p, v in result[k].items()} for k in ("dir_sizes", "dir_disk_sizes")}


def ntfsinfo(image, path):
    return subprocess.run(["ntfsinfo", "-F", path, image], capture_output=True,
                          text=True).stdout


def check_image(work, cluster):
    image = os.path.join(work, f"c{cluster}.img")
    mount = os.path.join(work, f"m{cluster}")
    os.makedirs(mount)
    with open(image, "wb") as f:
        f.truncate(24 * 1024 * 1024)
    run("mkntfs", "-F", "-f", "-q", "-c", str(cluster), image)
    run("ntfs-3g", image, mount)
    try:
        fill(mount)
    finally:
        run("umount", mount)

    read = subprocess.run([CLI, "scan", "--ntfs", image, "--detail"], capture_output=True,
                          text=True)
    assert read.returncode == 0, read.stderr
    ours = json.loads(read.stdout)
    run("ntfs-3g", "-o", "ro", image, mount)
    try:
        walked = json.loads(run(CLI, "scan", mount, "--detail", text=True).stdout)
    finally:
        run("umount", mount)

    # The same files and sizes, folder by folder, but for the cloud file the
    # mount shows as a broken link.
    assert ours["file_count"] == walked["file_count"] + 1
    assert ours["total_bytes"] == walked["total_bytes"] + CLOUD_BYTES
    mine, theirs = rebased(ours, image), rebased(walked, mount)
    assert mine["dir_sizes"].pop("ROOT/cloud") == CLOUD_BYTES
    assert theirs["dir_sizes"].pop("ROOT/cloud") == 0
    mine["dir_sizes"]["ROOT"] -= CLOUD_BYTES
    assert mine["dir_sizes"] == theirs["dir_sizes"], (cluster, mine, theirs)
    strip = lambda files, root: [(f["path"][len(root):], f["bytes"], f["disk_bytes"])
                                 for f in files]
    assert strip(ours["big_files"], image) == strip(walked["big_files"], mount)
    assert ours["orphans"] == {"file_count": 0, "bytes": 0, "disk_bytes": 0}, ours["orphans"]
    assert ours["damaged_records"] == 0
    assert "ROOT/junction" not in mine["dir_sizes"]
    assert mine["dir_sizes"]["ROOT/links"] == 10000 * LINKS
    assert "ROOT/gone" not in mine["dir_sizes"]

    # The space on disk agrees wherever the mount tells the same: not for
    # files kept inside their records (the mount counts their bytes, the
    # volume no cluster) nor for named streams (the mount does not count them).
    same_disk = ["ROOT/links", "ROOT/sparse", "ROOT/compressed", "ROOT/مجلد عربي/داخلي"]
    for folder in same_disk:
        assert mine["dir_disk_sizes"][folder] == theirs["dir_disk_sizes"][folder], (
            cluster, folder, mine["dir_disk_sizes"][folder], theirs["dir_disk_sizes"][folder])
    stream_gap = mine["dir_disk_sizes"]["ROOT/streams"] - theirs["dir_disk_sizes"]["ROOT/streams"]
    assert stream_gap == -(-5000 // cluster) * cluster, (cluster, stream_gap)

    # What ntfsinfo says the fixture records hold.
    links = ntfsinfo(image, "/links/target.dat")
    assert "$ATTRIBUTE_LIST" in links and links.count("Namespace:") >= LINKS, "no attribute list"
    sparse = ntfsinfo(image, "/sparse/holes.bin")
    assert "Compressed size:\t 8192 " in sparse.replace("\t\t", "\t"), sparse
    holes = [f for f in ours["big_files"] if f["path"].endswith("/sparse/holes.bin")]
    assert holes == [{"path": image + "/sparse/holes.bin", "bytes": 20 * 1024 * 1024,
                      "disk_bytes": 8192}], holes
    dos = ntfsinfo(image, "/dos/A long file name.txt")
    assert "DOS" in dos and "Win32" in dos, dos
    assert mine["dir_sizes"]["ROOT/dos"] == 2000

    # fsntfsinfo's hierarchy holds every name but the volume's own files and
    # the streams: our folders, the junction, and one entry a counted file.
    # (Its 2020 release lists no folder whose index blocks span clusters
    # smaller than themselves, so only the 4 KiB image is asked.)
    if cluster < 4096:
        return image
    listed = subprocess.run(["fsntfsinfo", "-H", image], capture_output=True, text=True,
                            check=True).stdout.splitlines()
    listed = {line for line in listed if line.startswith("\\") and not line.startswith("\\$")
              and ":" not in line}
    folders = {"\\" + p[len("ROOT/"):].replace("/", "\\") for p in mine["dir_sizes"]
               if p != "ROOT"} | {"\\cloud"}
    assert folders <= listed and "\\junction" in listed, folders - listed
    assert len(listed - folders - {"\\junction"}) == ours["file_count"], sorted(listed)[:40]
    return image


def check_corrupt(work, image):
    """Corrupt copies of a good image: a sentence and exit 1, or a result."""
    data = bytearray(open(image, "rb").read())
    rnd = random.Random(9)
    cases = {
        "random": bytes(rnd.randbytes(len(data))),
        "truncated": bytes(data[:2 * 1024 * 1024]),
    }
    for name, content in cases.items():
        path = os.path.join(work, name + ".img")
        with open(path, "wb") as f:
            f.write(content)
        r = subprocess.run([CLI, "scan", "--ntfs", path], capture_output=True, text=True,
                           timeout=60)
        assert r.returncode == 1, (name, r.returncode, r.stderr)
        assert r.stderr.startswith("dustora-cli: ") and len(r.stderr.strip()) > 20, r.stderr
    for usage in (["--ntfs"], ["--ntfs", image, "--readers", "2"]):
        r = subprocess.run([CLI, "scan"] + usage, capture_output=True, text=True)
        assert r.returncode == 2 and r.stderr.startswith("usage:"), (usage, r.returncode)
    r = subprocess.run([CLI, "scan", "--ntfs", os.path.join(work, "missing.img")],
                       capture_output=True, text=True)
    assert r.returncode == 1 and "تعذر فتح القرص" in r.stderr, r.stderr


SAMPLE = "/usr/share/forensics-samples/fs.ntfs.xz"


def check_sample(work):
    """Debian's forensics sample, a disk whose first partition is NTFS, made
    elsewhere, its deleted folders among its records: the partition read as
    a volume and walked mounted give the same folders, files and spaces."""
    disk = lzma.open(SAMPLE).read()
    start, sectors = struct.unpack_from("<II", disk, 0x1BE + 8)
    image = os.path.join(work, "sample.ntfs")
    with open(image, "wb") as f:
        f.write(disk[start * 512:(start + sectors) * 512])
    ours = json.loads(run(CLI, "scan", "--ntfs", image, text=True).stdout)
    mount = os.path.join(work, "sample")
    os.makedirs(mount)
    run("ntfs-3g", "-o", "ro", image, mount)
    try:
        walked = json.loads(run(CLI, "scan", mount, text=True).stdout)
    finally:
        run("umount", mount)
    mine, theirs = rebased(ours, image), rebased(walked, mount)
    assert mine == theirs, (mine, theirs)
    assert ours["file_count"] == walked["file_count"] > 10
    assert ours["cat_bytes"] == walked["cat_bytes"]
    assert ours["damaged_records"] == 0


def main():
    # The mounts are made in a mount namespace of their own, so that tests
    # running beside this one that read the mount table never see them come
    # and go.
    if os.environ.get("DUSTORA_NTFS_PRIVATE_MOUNTS") != "1" and shutil.which("unshare"):
        env = dict(os.environ, DUSTORA_NTFS_PRIVATE_MOUNTS="1")
        probe = subprocess.run(["unshare", "-m", "--propagation", "private", "true"],
                               capture_output=True)
        if probe.returncode == 0:
            return subprocess.run(["unshare", "-m", "--propagation", "private", sys.executable,
                                   os.path.abspath(__file__)], env=env).returncode
    if not os.path.exists("/dev/fuse"):
        print("SKIP: /dev/fuse is missing, so no image can be filled through ntfs-3g")
        return SKIP
    work = tempfile.mkdtemp(prefix="dustora-ntfs-")
    try:
        image = check_image(work, 4096)
        check_image(work, 512)
        check_corrupt(work, image)
        check_sample(work)
    finally:
        shutil.rmtree(work)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
