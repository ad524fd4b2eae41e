#!/usr/bin/env python3
"""dustora-cli scan --ntfs of the Linux build and dustora-cli.exe under Wine
give the same result, field by field and in the same order, on one image
made by mkntfs and filled through an ntfs-3g mount.
   compare_ntfs_builds.py LINUX_CLI WINDOWS_CLI HOST_FOLDER WINDOWS_FOLDER"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ntfs_image_check  # noqa: E402

linux_cli, windows_cli, host, windows = sys.argv[1:5]
if not os.path.exists("/dev/fuse"):
    print("SKIP: /dev/fuse is missing, so no image can be filled through ntfs-3g")
    sys.exit(0)
shutil.rmtree(host, ignore_errors=True)
os.makedirs(host)
image = os.path.join(host, "volume.img")
mount = os.path.join(host, "mnt")
os.makedirs(mount)
with open(image, "wb") as f:
    f.truncate(24 * 1024 * 1024)
ntfs_image_check.run("mkntfs", "-F", "-f", "-q", image)
ntfs_image_check.run("ntfs-3g", image, mount)
try:
    ntfs_image_check.fill(mount)
finally:
    ntfs_image_check.run("umount", mount)


def scan(cmd, root, sep):
    out = json.loads(subprocess.run(cmd, capture_output=True, check=True).stdout.decode("utf-8"))

    def rel(path):
        assert path.startswith(root), path
        return path[len(root):].replace(sep, "/")
    for key in ("dir_sizes", "dir_disk_sizes"):
        out[key] = {rel(p): v for p, v in out[key].items()}
    out["big_files"] = [[rel(f["path"]), f["bytes"], f["disk_bytes"]] for f in out["big_files"]]
    out.pop("root")
    return out


lin = scan([linux_cli, "scan", "--ntfs", image, "--detail"], image, "/")
win_image = windows + "\\volume.img"
win = scan(["wine", windows_cli, "scan", "--ntfs", win_image, "--detail"], win_image, "\\")
failures = [f"{key}: {lin[key]} != {win.get(key)}" for key in lin if lin[key] != win.get(key)]
shutil.rmtree(host, ignore_errors=True)
if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"same result from both builds: {lin['file_count']} files, {len(lin['dir_sizes'])} folders")
