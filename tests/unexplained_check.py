"""The used space of real ext4 and btrfs volumes, reconciled part by part.

A loop-mounted ext4 image made here (5 % kept for the administrator) holds
a folder another user owns with mode 0700, a file held open after it was
deleted, hard links and a nested mount. `dustora-cli scan` of its root, run
as an unprivileged user, must name and size every part, and leave as its
rest no more than 1 % of the used space beyond the folder it could not read.
A btrfs image holds a subvolume and a snapshot, which a scan never enters:
with quotas on, the blocks only they hold are named and sized, the volume's
metadata and reserve too, and nothing is called the administrator's; with
quotas off the snapshots are named with their size unknown.
Needs root and loop devices; skipped with a sentence otherwise.
"""
import json
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

CLI = os.environ["DUSTORA_CLI"]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def skip(why):
    print("skipped:", why)
    sys.exit(0)


if os.geteuid() != 0:
    skip("needs root to mount a loop device")
if not shutil.which("mkfs.ext4") or not os.path.exists("/dev/loop-control"):
    skip("no mkfs.ext4 or no loop devices")
scanner = pwd.getpwnam("nobody")
as_scanner = ["setpriv", f"--reuid={scanner.pw_uid}", f"--regid={scanner.pw_gid}",
              "--clear-groups"]

work = tempfile.mkdtemp(prefix="dustora-unexplained-")
image = os.path.join(work, "volume.img")
top = os.path.join(work, "mnt")
os.mkdir(top)
os.chmod(work, 0o755)
mounted = []
holder = None
try:
    subprocess.run(["truncate", "-s", "96M", image], check=True)
    subprocess.run(["mkfs.ext4", "-q", "-F", "-m", "5", image], check=True)
    if subprocess.run(["mount", "-o", "loop", image, top], capture_output=True).returncode:
        skip("loop devices are not available here")
    mounted.append(top)
    os.chmod(top, 0o755)
    os.mkdir(os.path.join(top, "data"))
    with open(os.path.join(top, "data", "a.bin"), "wb") as f:
        f.write(os.urandom(3 << 20))
    os.link(os.path.join(top, "data", "a.bin"), os.path.join(top, "data", "b.bin"))
    secret = os.path.join(top, "secret")
    os.mkdir(secret)
    with open(os.path.join(secret, "s.bin"), "wb") as f:
        f.write(os.urandom(1 << 20))
    os.chown(os.path.join(secret, "s.bin"), 54321, 54321)
    os.chown(secret, 54321, 54321)
    os.chmod(secret, 0o700)
    nested = os.path.join(top, "nested")
    os.mkdir(nested)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8M", "tmpfs", nested], check=True)
    mounted.insert(0, nested)
    with open(os.path.join(nested, "elsewhere.bin"), "wb") as f:
        f.write(os.urandom(2 << 20))
    held = os.path.join(top, "held.bin")
    with open(held, "wb") as f:
        f.write(os.urandom(2 << 20))
    os.chown(held, scanner.pw_uid, scanner.pw_gid)
    # The scanner's own program holds it, so its /proc entry is readable.
    holder = subprocess.Popen(as_scanner + ["python3", "-c",
                              "import sys,time; f=open(sys.argv[1]); print(1, flush=True); "
                              "time.sleep(60)", held], stdout=subprocess.PIPE)
    holder.stdout.readline()
    os.unlink(held)
    os.sync()

    out = subprocess.run(as_scanner + [CLI, "scan", top], capture_output=True, check=True)
    result = json.loads(out.stdout.decode("utf-8"))
    parts = result["unexplained"]
    print(json.dumps(parts, ensure_ascii=False, indent=1))
    by_name = {p["part"]: p for p in parts}
    st = os.statvfs(top)
    used = (st.f_blocks - st.f_bavail) * st.f_frsize

    unread = by_name.get("مجلد تعذرت قراءته: " + secret)
    check(unread is not None and unread["bytes"] is None, "the other user's folder, size unknown")
    check(by_name.get("ملفات لها أكثر من اسم", {}).get("bytes") == 3 << 20,
          "the second name of a.bin is the shared part")
    deleted = by_name.get("ملفات محذوفة ما زالت مفتوحة", {}).get("bytes") or 0
    check(deleted >= 2 << 20, f"the held deleted file: {deleted}")
    device = os.path.basename(os.path.realpath(
        f"/sys/dev/block/{os.major(os.stat(top).st_dev)}:{os.minor(os.stat(top).st_dev)}"))
    with open(f"/sys/fs/ext4/{device}/reserved_clusters") as f:
        own = int(f.read()) * st.f_bsize
    check(by_name.get("مساحة يحتفظ بها نظام الملفات لنفسه", {}).get("bytes") == own,
          "ext4's reserved clusters")
    check(by_name.get("مساحة محجوزة لمدير النظام", {}).get("bytes") ==
          (st.f_bfree - st.f_bavail) * st.f_frsize - own, "the administrator's 5 %")
    rest = parts[-1]
    check(rest["part"] == "مساحة لم يعرف سببها" and rest["bytes"] is not None, "a sized rest")
    # What the scan could not read is inside the rest: the secret folder's
    # blocks and its own block.
    unseen = os.stat(os.path.join(secret, "s.bin")).st_blocks * 512 + os.stat(secret).st_blocks * 512
    beyond = (rest["bytes"] or 0) - unseen
    print(f"used {used}, rest {rest['bytes']}, unreadable {unseen}, beyond {beyond}")
    check(abs(beyond) <= used // 100, f"rest beyond the unreadable folder within 1 % of used")
finally:
    if holder:
        holder.kill()
        holder.wait()
    for point in mounted:
        subprocess.run(["umount", point])
    shutil.rmtree(work, ignore_errors=True)



def sysfs_number(path):
    with open(path) as f:
        return int(f.read())


def btrfs_case():
    if not shutil.which("mkfs.btrfs"):
        print("btrfs skipped: no mkfs.btrfs")
        return
    work = tempfile.mkdtemp(prefix="dustora-unexplained-btrfs-")
    image = os.path.join(work, "volume.img")
    top = os.path.join(work, "mnt")
    os.mkdir(top)
    os.chmod(work, 0o755)
    try:
        subprocess.run(["truncate", "-s", "300M", image], check=True)
        subprocess.run(["mkfs.btrfs", "-q", image], check=True, capture_output=True)
        if subprocess.run(["mount", "-o", "loop", image, top], capture_output=True).returncode:
            print("btrfs skipped: it cannot be mounted here")
            return
        os.chmod(top, 0o755)
        btrfs = lambda *args: subprocess.run(["btrfs", *args], check=True, capture_output=True)
        with open(os.path.join(top, "top.bin"), "wb") as f:
            f.write(os.urandom(10 << 20))
        btrfs("subvolume", "create", os.path.join(top, "sub"))
        with open(os.path.join(top, "sub", "a.bin"), "wb") as f:
            f.write(os.urandom(20 << 20))
        btrfs("subvolume", "snapshot", os.path.join(top, "sub"), os.path.join(top, "snap"))
        os.unlink(os.path.join(top, "sub", "a.bin"))
        os.sync()
        btrfs("quota", "enable", top)
        btrfs("quota", "rescan", "-w", top)
        os.sync()

        def scan():
            out = subprocess.run(as_scanner + [CLI, "scan", top], capture_output=True, check=True)
            parts = json.loads(out.stdout.decode("utf-8"))["unexplained"]
            print(json.dumps(parts, ensure_ascii=False, indent=1))
            return parts, {p["part"]: p for p in parts}

        parts, by_name = scan()
        st = os.statvfs(top)
        used = (st.f_blocks - st.f_bavail) * st.f_frsize
        fsid = subprocess.run(["findmnt", "-no", "UUID", top], capture_output=True,
                              text=True).stdout.strip()
        sysfs = f"/sys/fs/btrfs/{fsid}"
        check("مساحة محجوزة لمدير النظام" not in by_name, "btrfs keeps nothing for the administrator")
        check(by_name.get("مساحة يحتفظ بها نظام الملفات لنفسه", {}).get("bytes") ==
              (st.f_bfree - st.f_bavail) * st.f_frsize, "btrfs's held-back blocks are its own")
        metadata = sum(sysfs_number(f"{sysfs}/allocation/{kind}/disk_used")
                       for kind in ("metadata", "system")) + \
            sysfs_number(f"{sysfs}/allocation/global_rsv_size")
        check(by_name.get("بنية نظام الملفات", {}).get("bytes") == metadata,
              "btrfs metadata, every copy, and its global reserve")
        groups = [g for g in os.listdir(f"{sysfs}/qgroups") if g.startswith("0_") and g != "0_5"]
        exclusive = sum(sysfs_number(f"{sysfs}/qgroups/{g}/exclusive") for g in groups)
        snapshots = by_name.get("لقطات btrfs ومجلدات فرعية مستقلة (subvolumes)", {})
        check(snapshots.get("bytes") == exclusive and exclusive >= 20 << 20,
              f"the snapshot's own blocks: {snapshots.get('bytes')} of {exclusive}")
        rest = parts[-1]
        check(rest["part"] == "مساحة لم يعرف سببها" and (rest["bytes"] or 0) <= used // 100,
              f"btrfs rest within 1 % of used {used}: {rest}")

        btrfs("quota", "disable", top)
        os.sync()
        _, by_name = scan()
        snapshots = by_name.get("لقطات btrfs ومجلدات فرعية مستقلة (subvolumes)")
        check(snapshots is not None and snapshots["bytes"] is None,
              "without quotas the snapshots are named, their size unknown")
    finally:
        subprocess.run(["umount", top], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)


btrfs_case()
sys.exit(1 if failures else 0)
