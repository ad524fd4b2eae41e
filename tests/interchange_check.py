#!/usr/bin/env python3
"""Scans that travel, checked against the real clients: dustora-cli's ncdu
export of a hostile little tree read back by `ncdu -f FILE -o -` and by
`gdu -f FILE -n -p` gives the scan's totals and names, its CSV export the
scan's rows, and ncdu's and gdu's own exports imported by dustora-cli give
the scan's result in every field the format carries.

As root the script runs itself in a private mount namespace, so the tree can
hold a mount of its own, and runs every tool as nobody, so a folder of mode
000 is unreadable to them."""
import csv
import gzip
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

CLI = os.environ["DUSTORA_CLI"]
NOBODY = 65534
AS_ROOT = os.geteuid() == 0
BIG = 5 * 1024 * 1024
HOME = ""


def as_nobody():
    if AS_ROOT:
        os.setgroups([])
        os.setresgid(NOBODY, NOBODY, NOBODY)
        os.setresuid(NOBODY, NOBODY, NOBODY)


def run(args, **kw):
    # A home of nobody's own, so no tool reads root's settings.
    env = dict(os.environ, HOME=HOME, XDG_CONFIG_HOME=HOME, XDG_DATA_HOME=HOME)
    return subprocess.run(args, capture_output=True, preexec_fn=as_nobody, timeout=120, env=env,
                          **kw)


def make_tree(top):
    """The fixture: Arabic names, a name that is not UTF-8, hard links within
    and across folders, a sparse file, an unreadable folder, a FIFO, links to
    a folder and to a file and, as root, a mount of its own."""
    t = os.path.join(top, "t")
    os.makedirs(os.path.join(t, "a", "b"))
    os.makedirs(os.path.join(t, "عربي", "مجلد"))
    with open(os.path.join(t, "عربي", "مجلد", "ملف.txt"), "wb") as f:
        f.write(b"x" * 1000)
    with open(os.path.join(t, "a", "f.txt"), "wb") as f:
        f.write(b"y" * 5000)
    os.link(os.path.join(t, "a", "f.txt"), os.path.join(t, "a", "b", "g.txt"))
    os.link(os.path.join(t, "a", "f.txt"), os.path.join(t, "a", "h.txt"))
    with open(os.path.join(t.encode(), b"bad\xff name.mp4"), "wb") as f:
        f.write(b"z" * (BIG + 3))
    with open(os.path.join(t, "a", "sparse.img"), "wb") as f:
        f.truncate(10 * 1024 * 1024)
    os.mkfifo(os.path.join(t, "pipe"))
    os.symlink("a", os.path.join(t, "to_a"))
    os.symlink("a/f.txt", os.path.join(t, "to_f"))
    os.makedirs(os.path.join(t, "unr"))
    with open(os.path.join(t, "unr", "hidden"), "wb") as f:
        f.write(b"h" * 77)
    open(os.path.join(t, "empty"), "wb").close()
    mounted = False
    if AS_ROOT:
        os.makedirs(os.path.join(t, "mnt"))
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs",
                                  os.path.join(t, "mnt")]).returncode == 0
        if mounted:
            with open(os.path.join(t, "mnt", "inside"), "wb") as f:
                f.write(b"m" * 3000)
        subprocess.run(["chown", "-R", f"{NOBODY}:{NOBODY}", top], check=True)
    os.chmod(os.path.join(t, "unr"), 0)
    return t, mounted


def names_of(root):
    """Every path of the tree as a walk that follows no link lists it, as
    nobody: a folder of mode 000 is not listed."""
    dev = os.lstat(root).st_dev
    found = {root}
    for folder, dirs, files in os.walk(root.encode()):
        for n in dirs + files:
            found.add(os.fsdecode(os.path.join(folder, n)))
        dirs[:] = [d for d in dirs if os.lstat(os.path.join(folder, d)).st_dev == dev
                   and os.lstat(os.path.join(folder, d)).st_mode & 0o777]
    return found


def read_ncdu(text):
    """Totals of an ncdu document as the scan counts them: regular files'
    lengths, every name counted; on disk each folder's own blocks and a file
    of several names once, at its first name."""
    doc = json.loads(text.decode("utf-8", "surrogateescape"))
    sizes, disks, names, seen = {}, {}, set(), set()
    files = 0

    def folder(node, parent, dev):
        nonlocal files
        info = node[0]
        path = info["name"] if parent is None else parent + "/" + info["name"]
        dev = info.get("dev", dev)
        names.add(path)
        size, disk = 0, info.get("dsize", 0)
        for child in node[1:]:
            if isinstance(child, list):
                s, d = folder(child, path, dev)
                size, disk = size + s, disk + d
                continue
            names.add(path + "/" + child["name"])
            if child.get("notreg") or child.get("excluded"):
                continue
            files += 1
            size += child.get("asize", 0)
            # ncdu counts a file once only where it is marked as linked.
            key = (dev, child.get("ino"))
            if not child.get("hlnkc") or key not in seen:
                disk += child.get("dsize", 0)
            seen.add(key)
        sizes[path], disks[path] = size, disk
        return size, disk

    folder(doc[3], None, 0)
    return sizes, disks, names, files


def valid(text):
    return text.encode("utf-8", "surrogateescape").decode("utf-8", "replace")


def same_but_reasons(a, b):
    """Equal, but for why a folder was unreadable, which the format does not
    carry, and the volume's unexplained space, which a saved tree does not
    tell."""
    def strip(v):
        if isinstance(v, dict):
            return {k: strip(x) for k, x in v.items() if k not in ("reason", "unexplained")}
        if isinstance(v, list):
            return [strip(x) for x in v]
        return v
    return strip(a) == strip(b)


def main():
    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    for tool in ("ncdu", "gdu"):
        if not shutil.which(tool):
            print(f"{tool} is missing: scripts/install-deps.sh installs it")
            return 1
    with tempfile.TemporaryDirectory() as top:
        os.chmod(top, 0o755)
        t, mounted = make_tree(top)
        try:
            check_tree(t, top, check)
        finally:
            os.chmod(os.path.join(t, "unr"), 0o755)
            if mounted:
                subprocess.run(["umount", os.path.join(t, "mnt")], check=True)
        check(mounted or not AS_ROOT, "the fixture's mount")

    # A large real tree exported and imported again prints the scan's result.
    own = subprocess.run([CLI, "scan", "/usr"], capture_output=True)
    with tempfile.TemporaryDirectory() as top:
        exported = os.path.join(top, "usr.json.gz")
        ex = subprocess.run([CLI, "scan", "/usr", "--export", "ncdu", exported],
                            capture_output=True)
        check(ex.returncode == 0, f"export of /usr: {ex.stderr!r}")
        back = subprocess.run([CLI, "scan", "--import", exported], capture_output=True)
        walked = json.loads(own.stdout)
        walked.pop("unexplained")
        check(back.returncode == 0 and json.loads(back.stdout) == walked,
              f"/usr imported again differs: {back.stderr!r}")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


def check_tree(t, top, check):
    if True:
        global HOME
        out = HOME = os.path.join(top, "out")
        os.makedirs(out)
        if AS_ROOT:
            os.chown(out, NOBODY, NOBODY)
        scan = run([CLI, "scan", t])
        check(scan.returncode == 0, f"scan: {scan.stderr!r}")
        result = json.loads(scan.stdout)
        if AS_ROOT:
            check([u["path"] for u in result["unreadable"]] == [t + "/unr"],
                  f"unreadable: {result['unreadable']}")

        # ncdu reads the export back: the same totals and names.
        for name in ("t.json", "t.json.gz"):
            exported = os.path.join(out, name)
            ex = run([CLI, "scan", t, "--export", "ncdu", exported])
            check(ex.returncode == 0, f"export {name}: {ex.stderr!r}")
            if name.endswith(".gz"):
                with open(exported, "rb") as f:
                    check(f.read(2) == b"\x1f\x8b", "a .gz export is gzip")
            # ncdu 1.x reads no gzip itself: its manual pipes it in.
            if name.endswith(".gz"):
                with open(exported, "rb") as f:
                    back = run(["ncdu", "-f", "-", "-o", "-"], input=gzip.decompress(f.read()))
            else:
                back = run(["ncdu", "-f", exported, "-o", "-"])
            check(back.returncode == 0, f"ncdu -f {name}: {back.stderr!r}")
            if back.returncode:
                continue
            sizes, disks, names, files = read_ncdu(back.stdout)
            check(sizes == result["dir_sizes"], f"ncdu sizes {sizes} != {result['dir_sizes']}")
            check(disks == result["dir_disk_sizes"],
                  f"ncdu disk sizes {disks} != {result['dir_disk_sizes']}")
            check(files == result["file_count"], f"ncdu files {files}")
            check(names == names_of(t), f"ncdu names {sorted(names ^ names_of(t))}")
        stdout_export = run([CLI, "scan", t, "--export", "ncdu", "-"])
        with open(os.path.join(out, "t.json"), "rb") as f:
            plain = f.read()
        # The timestamp may differ by a second; everything after it may not.
        check(stdout_export.stdout.split(b"}", 1)[1] == plain.split(b"}", 1)[1],
              "the export to standard output is the file's")
        with gzip.open(os.path.join(out, "t.json.gz")) as f:
            check(f.read().split(b"}", 1)[1] == plain.split(b"}", 1)[1],
                  "the gzip export holds the plain one")

        # gdu reads it too: each top-level item's size on disk and the total.
        exported = os.path.join(out, "t.json")
        listed = run(["gdu", "-f", exported, "-n", "-p", "--no-prefix"])
        check(listed.returncode == 0, f"gdu -f: {listed.stderr!r}")
        expected = {}
        for path in names_of(t):
            if os.path.dirname(path) == t:
                expected[os.path.basename(path)] = result["dir_disk_sizes"].get(path)
        for line in listed.stdout.decode().splitlines():
            size, name = line.lstrip("@ ").split(None, 1)
            name = name.lstrip("/")
            match = [k for k in expected if k.encode("utf-8", "surrogateescape")
                     .decode("utf-8", "replace") == name]
            check(len(match) == 1, f"gdu names {name!r}")
            if match and expected[match[0]] is not None:
                check(int(size) == expected[match[0]], f"gdu size of {name}: {size}")
        total = run(["gdu", "-f", exported, "-n", "-p", "-s", "--no-prefix"])
        check(int(total.stdout.split()[0]) == result["total_disk_bytes"],
              f"gdu total {total.stdout!r}")

        # This program's own export imported: the scan's result to the byte.
        exported = os.path.join(out, "t.json.gz")
        back = run([CLI, "scan", "--import", exported])
        # The format marks a folder unreadable without saying why.
        check(back.returncode == 0, f"import of the export: {back.stderr!r}")
        check(same_but_reasons(json.loads(back.stdout), result),
              f"import of the export: {back.stdout!r}")

        # ncdu's and gdu's own exports of the tree imported: the scan's
        # result in every field the format carries. The order of categories
        # and of equal big files follows the walk, which the format does not
        # keep.
        absolute = json.loads(run([CLI, "scan", t]).stdout)
        for tool, args in (("ncdu", ["ncdu", "-x", "-o"]), ("gdu", ["gdu", "-x", "-n", "-o"])):
            theirs = os.path.join(out, tool + ".json")
            made = run(args + [theirs, t])
            check(made.returncode == 0, f"{tool} -o: {made.stderr!r}")
            got = run([CLI, "scan", "--import", theirs])
            check(got.returncode == 0, f"import of {tool}'s export: {got.stderr!r}")
            if got.returncode:
                continue
            mine = json.loads(got.stdout)
            fields = ["root", "total_bytes", "dir_sizes"]
            if tool == "ncdu":
                # gdu writes no folder sizes, marks no pipe as special and
                # no folder as unreadable.
                fields += ["file_count", "total_disk_bytes", "dir_disk_sizes", "unreadable"]
                check(dict(mine["cat_disk_bytes"]) == dict(absolute["cat_disk_bytes"]),
                      f"{tool} cat_disk_bytes")
            else:
                check(mine["file_count"] == absolute["file_count"] + 1, "gdu's pipe is a file")
            for field in fields:
                check(same_but_reasons(mine[field], absolute[field]),
                      f"{tool} {field}: {mine[field]} != {absolute[field]}")
            check(dict(mine["cat_bytes"]) == dict(absolute["cat_bytes"]), f"{tool} cat_bytes")
            # gdu writes a name that is not UTF-8 with U+FFFD in its place.
            check(sorted(mine["big_files"]) == sorted(
                [[valid(p) if tool == "gdu" else p, s] for p, s in absolute["big_files"]]),
                f"{tool} big files {mine['big_files']}")

        # The CSV export: a header in English, one row per file and folder.
        ex = run([CLI, "scan", t, "--export", "csv", "-"])
        check(ex.stdout.startswith(b"\xef\xbb\xbfpath,kind,size,size_on_disk,files,folders,"
                                   b"modified\r\n"), "CSV header")
        rows = list(csv.DictReader(io.StringIO(ex.stdout[3:].decode("utf-8"))))
        folders = {r["path"]: r for r in rows if r["kind"] == "folder"}
        want = {k.encode("utf-8", "surrogateescape").decode("utf-8", "replace"): v
                for k, v in result["dir_sizes"].items()}
        check({p: int(r["size"]) for p, r in folders.items()} == want, f"CSV folders {folders}")
        check(int(folders[t]["size_on_disk"]) == result["total_disk_bytes"], "CSV disk total")
        check(int(folders[t]["files"]) == result["file_count"], "CSV file count")
        check(sum(r["kind"] == "file" for r in rows) == result["file_count"], "CSV file rows")
        check(all(r["modified"].endswith("Z") and r["modified"][10] == "T" for r in rows),
              "CSV times are ISO 8601 UTC")


if __name__ == "__main__":
    if AS_ROOT and not os.environ.get("DUSTORA_OWN_MOUNTS"):
        os.environ["DUSTORA_OWN_MOUNTS"] = "1"
        os.execvp("unshare", ["unshare", "-m", "--propagation", "private", sys.executable]
                  + sys.argv)
    sys.exit(main())
