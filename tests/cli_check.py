#!/usr/bin/env python3
"""dustora-cli scan agrees with an independent walk of the same tree,
explain prints the item record, the action verbs do what they report, and all
keep the contract of their exit codes."""
import json
import os
import resource
import shutil
import sqlite3
import subprocess
import time
import sys
import tempfile

CLI = os.environ["DUSTORA_CLI"]
BIG = 5 * 1024 * 1024


def independent_count(root):
    """Folder totals by os.walk: links and other devices are not followed."""
    dev = os.lstat(root).st_dev
    totals, files, total = {}, [], 0
    for folder, dirs, names in os.walk(root, followlinks=False):
        dirs[:] = [d for d in dirs if os.lstat(os.path.join(folder, d)).st_dev == dev]
        totals[folder] = 0
        for n in names:
            st = os.lstat(os.path.join(folder, n))
            if os.path.isfile(os.path.join(folder, n)) and not os.path.islink(os.path.join(folder, n)):
                files.append((os.path.join(folder, n), st.st_size))
                totals[folder] += st.st_size
    for folder in sorted(totals, key=len, reverse=True):
        parent = os.path.dirname(folder)
        if folder != root and parent in totals:
            totals[parent] += totals[folder]
    return totals, files


def make_tree(root):
    sizes = [0, 1, 4095, 4096, BIG - 1, BIG, BIG + 7, 123456]
    for i in range(40):
        d = os.path.join(root, f"d{i % 7}", f"e{i % 3}")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, f"f{i}.{['txt', 'mp4', 'zip', 'bin'][i % 4]}"), "wb") as f:
            f.truncate(sizes[i % len(sizes)])
    os.makedirs(os.path.join(root, "empty"))
    os.symlink(os.path.join(root, "d1"), os.path.join(root, "d0", "loop"))
    os.symlink("/", os.path.join(root, "to_root"))
    odd = os.path.join(root.encode(), b"caf\xe9 \xff.mp4")
    with open(odd, "wb") as f:
        f.truncate(BIG * 2)
    return odd


def without_threads():
    """In the child, before the program starts: a user of its own that may
    start no thread or process at all (root ignores the limit)."""
    uid = 0x40000000 + os.getpid()
    os.setgroups([])
    os.setgid(uid)
    os.setuid(uid)
    resource.setrlimit(resource.RLIMIT_NPROC, (0, 0))


def main():
    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    with tempfile.TemporaryDirectory() as root:
        odd = make_tree(root)
        out = subprocess.run([CLI, "scan", root], capture_output=True, check=True)
        check(out.stderr == b"", "progress goes to stderr only on a terminal")
        got = json.loads(out.stdout.decode("utf-8"))
        totals, files = independent_count(root)
        check(got["root"] == root, "root as given")
        check(got["file_count"] == len(files), "file_count")
        check(got["total_bytes"] == sum(s for _, s in files), "total_bytes")
        check({os.fsencode(k): v for k, v in got["dir_sizes"].items()}
              == {os.fsencode(k): v for k, v in totals.items()}, "dir_sizes")
        want_big = sorted(((os.fsencode(p), s) for p, s in files if s >= BIG),
                          key=lambda x: -x[1])
        got_big = [(os.fsencode(p), s) for p, s in got["big_files"]]
        check(sorted(got_big) == sorted(want_big), "big_files")
        check([s for _, s in got_big] == [s for _, s in want_big], "big_files order")
        check(got_big[0][0] == odd, "a name that is not UTF-8 maps back to its bytes")
        check(sum(v for _, v in got["cat_bytes"]) == got["total_bytes"], "cat_bytes sum")
        # A file of written blocks with a second name inside the tree: its
        # blocks count once on disk, as du counts them (the tree's other
        # files are sparse).
        linked = os.path.join(root, "d0", "linked.bin")
        with open(linked, "wb") as f:
            f.write(os.urandom(20000))
        os.link(linked, os.path.join(root, "d1", "again.bin"))
        du = subprocess.run(["du", "-s", "--block-size=1", root], capture_output=True, check=True)
        detail = json.loads(subprocess.run([CLI, "scan", root, "--detail"], capture_output=True,
                                           check=True).stdout.decode("utf-8"))
        check(detail["total_disk_bytes"] == int(du.stdout.split()[0]), "total_disk_bytes is du's")
        check(detail["dir_disk_sizes"][root] == detail["total_disk_bytes"], "the root's disk size")
        check(set(detail["dir_disk_sizes"]) == set(detail["dir_sizes"]), "every folder on disk")
        check(sum(v for _, v in detail["cat_disk_bytes"]) <= detail["total_disk_bytes"],
              "cat_disk_bytes leave out the folders' own blocks")
        check(all(set(f) == {"path", "bytes", "disk_bytes"} for f in detail["big_files"]),
              "--detail gives big files as objects")
        check(detail["unreadable"] == [], "nothing unreadable")
        check(list(detail)[-2:] == ["unreadable", "unexplained"], "unexplained comes last")
        parts = {p["part"]: p for p in detail["unexplained"]}
        linked_disk = os.stat(linked).st_blocks * 512
        check(parts.get("ملفات لها أكثر من اسم", {}).get("bytes") == linked_disk,
              "the second name's blocks are the shared part")
        rest = detail["unexplained"][-1]
        check(rest["part"] == "مساحة لم يعرف سببها" and rest["bytes"] is None and rest["reason"],
              "a folder that is not a volume's root has a rest of unknown size, with a reason")
        check(detail["total_bytes"] == got["total_bytes"] + 40000, "both names in total_bytes")
        os.unlink(linked)
        os.unlink(os.path.join(root, "d1", "again.bin"))
        for readers in ("1", "3"):
            same = subprocess.run([CLI, "scan", root, "--readers", readers], capture_output=True)
            check(same.stdout == out.stdout, f"scan --readers {readers} prints the same result")
        if os.geteuid() == 0:
            # No thread to be had: the same result, worked out on the main thread.
            os.chmod(root, 0o755)
            # The leak check of a sanitizer build would need a thread of its own.
            quiet = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
            for verb in (["scan", root], ["dupes", root]):
                alone = subprocess.run([CLI, *verb], capture_output=True, env=quiet,
                                       preexec_fn=without_threads)
                normal = subprocess.run([CLI, *verb], capture_output=True)
                check(alone.returncode == 0 and alone.stdout == normal.stdout,
                      f"{verb[0]} without a thread to start: {alone.returncode} {alone.stderr[-300:]}")
        for readers in ("0", "65", "x"):
            bad = subprocess.run([CLI, "scan", root, "--readers", readers], capture_output=True)
            check(bad.returncode == 2, f"scan --readers {readers} is a usage error")

    missing = subprocess.run([CLI, "scan", "/nonexistent/dustora"], capture_output=True)
    check(missing.returncode == 1 and missing.stdout == b"", "missing target exits 1")
    check(missing.stderr.count(b"\n") == 1, "one-line message for a missing target")
    usage = subprocess.run([CLI, "scan"], capture_output=True)
    check(usage.returncode == 2, "usage error exits 2")

    exe = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "pe", "versioned.exe")
    record = json.loads(subprocess.run([CLI, "explain", exe], capture_output=True, check=True).stdout)
    fields = ["name", "path", "exists", "is_dir", "is_link", "size", "modified", "created", "ext", "type_desc",
              "category", "category_label", "owner", "owner_note", "publisher", "product",
              "description", "version", "safe", "safe_text", "protected", "system_item"]
    check(list(record) == fields, "explain prints the item record's fields in order")

    def explain(path, home):
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        env.pop("TMPDIR", None)
        return json.loads(subprocess.run([CLI, "explain", path], capture_output=True, check=True,
                                         env=env).stdout)

    # A home outside the temporary folders, whose contents count as junk.
    bases = [os.path.expanduser("~"), os.path.dirname(os.path.abspath(CLI))]
    base = next(b for b in bases if not b.startswith(("/tmp/", "/var/tmp/")) and os.access(b, os.W_OK))
    with tempfile.TemporaryDirectory(dir=base) as home:
        os.makedirs(os.path.join(home, ".config"))
        with open(os.path.join(home, ".config", "user-dirs.dirs"), "w", encoding="utf-8") as f:
            f.write('XDG_DOWNLOAD_DIR="$HOME/تنزيلات"\n')
        os.makedirs(os.path.join(home, "تنزيلات"))
        expected = [  # path, owner, safe, protected, system item
            ("/usr/bin/ls", "نظام التشغيل لينكس", "unsafe", False, True),
            ("/etc/passwd", "نظام التشغيل لينكس", "unsafe", False, True),
            ("/", "غير معروف", "review", True, False),
            ("/proc", "غير معروف", "review", True, False),
            (home, "ملفاتك الشخصية", "review", True, False),
            (os.path.join(home, ".config"), "ملفاتك الشخصية", "review", True, False),
            (os.path.join(home, ".ssh/known_hosts"), "مفاتيح الدخول (SSH)", "unsafe", False, True),
            (os.path.join(home, ".cache/thumbnails/x.png"), "كاش برنامج: thumbnails", "safe",
             False, False),
            (os.path.join(home, "تنزيلات"), "ملفاتك الشخصية (التنزيلات)", "review", True, False),
        ]
        for path, owner, safe, protected, system_item in expected:
            for rel in (".ssh/known_hosts", ".cache/thumbnails/x.png"):
                os.makedirs(os.path.dirname(os.path.join(home, rel)), exist_ok=True)
                open(os.path.join(home, rel), "w").close()
            got = explain(path, home)
            check((got["owner"], got["safe"], got["protected"], got["system_item"]) ==
                  (owner, safe, protected, system_item), f"explain {path} tells its Linux rules: {got}")
    check(record["publisher"] == "Acme Tools" and record["size"] == os.path.getsize(exe),
          "explain reads the file")
    gone = json.loads(subprocess.run([CLI, "explain", "/nonexistent/x.mp4"], capture_output=True,
                                     check=True).stdout)
    check(gone["type_desc"] == "غير موجود ربما حذف" and gone["exists"] is False,
          "a vanished path is explained, not an error")

    with tempfile.TemporaryDirectory() as root:
        data = os.urandom(2 * 1024 * 1024)
        for rel in ("a/one.bin", "b/two.bin", "three.bin"):
            os.makedirs(os.path.dirname(os.path.join(root, rel)) or root, exist_ok=True)
            with open(os.path.join(root, rel), "wb") as f:
                f.write(data)
        with open(os.path.join(root, "small.bin"), "wb") as f:
            f.write(data[:1000])
        with open(os.path.join(root, "small2.bin"), "wb") as f:
            f.write(data[:1000])
        got = json.loads(subprocess.run([CLI, "dupes", root], capture_output=True, check=True).stdout)
        check(got == {"groups": [{"size": len(data), "count": 3,
                                  "paths": sorted(os.path.join(root, r) for r in ("a/one.bin", "b/two.bin", "three.bin"))}],
                      "wasted": 2 * len(data), "unreadable": []},
              "dupes prints the groups above the default minimum")
        small = json.loads(subprocess.run([CLI, "dupes", root, "--min", "1000"], capture_output=True,
                                          check=True).stdout)
        check(small["wasted"] == 2 * len(data) + 1000, "dupes --min lowers the minimum")
        for readers in ("1", "4"):
            same = json.loads(subprocess.run([CLI, "dupes", root, "--readers", readers, "--min", "1000"],
                                             capture_output=True, check=True).stdout)
            check(same == small, f"dupes --readers {readers} finds the same groups")
    # Ten groups of two to four copies, each copy a day older than the one
    # before it in its group: keep rules in a dry run, then --trash.
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
        root = os.path.join(home, "files")
        now = time.time()
        groups = []
        for g in range(10):
            copies = [os.path.join(root, f"{'abcd'[c]}/{'x' * (c % 3)}g{g}.bin")
                      for c in range(2 + g % 3)]
            for age, path in enumerate(copies):
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(bytes([g]) * (1 << 20) + os.urandom(0) + str(g).encode() * 10)
                os.utime(path, (now - 86400 * age, now - 86400 * age))
            groups.append(copies)

        def dupes(*args):
            run = subprocess.run([CLI, "dupes", root, *args], capture_output=True, env=env)
            return run.returncode, json.loads(run.stdout) if run.stdout else None

        code, got = dupes("--keep", "oldest")
        check(code == 0 and len(got["groups"]) == 10, f"dupes --keep finds the ten groups: {code}")
        kept = {g["keep"] for g in got["groups"]}
        check(kept == {c[-1] for c in groups}
              and all(sorted(g["remove"] + [g["keep"]]) == g["paths"] for g in got["groups"]),
              "--keep oldest keeps each group's oldest copy and removes the rest")
        code, got = dupes("--keep", "in:" + os.path.join(root, "b"))
        check({g["keep"] for g in got["groups"]} == {c[1] for c in groups}, "--keep in:FOLDER")
        check(dupes("--keep", "largest")[0] == 2 and dupes("--trash")[0] == 2,
              "an unknown rule, or --trash without --keep, is a usage error")
        check(all(os.path.exists(p) for c in groups for p in c), "a dry run removes nothing")
        code, got = dupes("--keep", "newest", "--trash")
        check(code == 0 and got["skipped"] == [] and got["trash"]["refused"] == []
              and got["trash"]["failed"] == []
              and sorted(got["trash"]["done"]) == sorted(p for c in groups for p in c[1:]),
              f"--trash moves every copy but the newest: {code} {got and got.get('trash')}")
        check(all(os.path.exists(c[0]) and not any(os.path.exists(p) for p in c[1:]) for c in groups),
              "exactly one copy of each content is left")
        trashed = os.listdir(os.path.join(home, "data/Trash/files"))
        check(len(trashed) == sum(len(c) - 1 for c in groups), "the rest lie in the Trash")

        # Relative paths, a tie, and a file of two names.
        shutil.rmtree(root)
        os.makedirs(os.path.join(root, "sub"))
        for rel, seed in (("aa.bin", 1), ("bb.bin", 1), ("sub/c.bin", 2), ("d.bin", 2), ("e.bin", 3),
                          ("sub/f.bin", 3)):
            with open(os.path.join(root, rel), "wb") as f:
                f.write(bytes([seed]) * (1 << 20))
        os.link(os.path.join(root, "sub/f.bin"), os.path.join(root, "f2.bin"))
        run = subprocess.run([CLI, "dupes", ".", "--keep", "shortest", "--trash"], capture_output=True,
                             env=env, cwd=root)
        got = json.loads(run.stdout)
        by_keep = {g["keep"]: g for g in got["groups"]}
        check(all(p.startswith("./") for g in got["groups"] for p in g["paths"]),
              f"dupes . prints relative paths: {got['groups']}")
        check(by_keep["./aa.bin"]["decided"] is False and by_keep["./d.bin"]["decided"] is True,
              "a tie for the shortest is not decided; the first of the tied is named")
        check([s["keep"] for s in got["skipped"]] == ["./aa.bin"] and os.path.exists(os.path.join(root, "bb.bin")),
              f"the undecided group is skipped, never trashed: {got['skipped']}")
        check(sorted(got["trash"]["done"]) == ["./f2.bin", "./sub/c.bin", "./sub/f.bin"]
              and got["trash"]["refused"] == [] and got["trash"]["failed"] == [],
              f"relative copies go to the Trash, with every name of a file: {got['trash']}")
        check(got["trash"]["freed"] == 2 << 20, f"each file freed once: {got['trash']['freed']}")
        check(any(g.get("other_names") for g in got["groups"]), "the other names of a file are listed")
        check(run.returncode == 3, f"a skipped group exits 3: {run.returncode}")

    check(subprocess.run([CLI, "dupes", "/nonexistent/x"], capture_output=True).returncode == 1,
          "dupes of a missing folder exits 1")
    check(subprocess.run([CLI, "dupes", "/tmp", "--min", "-5"], capture_output=True).returncode == 2,
          "dupes with a bad minimum is a usage error")
    check(subprocess.run([CLI, "dupes", "/tmp", "--readers", "x"], capture_output=True).returncode == 2,
          "dupes with a bad reader count is a usage error")

    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), TMPDIR=os.path.join(home, "tmp"))

        # The actions run as a user of their own: as root, "empty-bin" would
        # empty root's trash on every mount of the machine.
        bin_user = 0x40000000 + os.getpid() + 1 if os.geteuid() == 0 else None

        def as_bin_user():
            if bin_user is not None:
                os.setgroups([])
                os.setgid(bin_user)
                os.setuid(bin_user)

        def act(*args):
            run = subprocess.run([CLI, *args], capture_output=True, env=env, preexec_fn=as_bin_user)
            return run.returncode, json.loads(run.stdout) if run.stdout else None

        for rel in ("docs/a.txt", "docs/sub/b.txt", "Documents/keep.txt", "tmp/junk/c.tmp"):
            os.makedirs(os.path.dirname(os.path.join(home, rel)), exist_ok=True)
            with open(os.path.join(home, rel), "wb") as f:
                f.write(b"12345")
        os.symlink(home, os.path.join(home, "homelink"))
        if bin_user is not None:
            for folder, names, files in os.walk(home):
                for name in [folder] + [os.path.join(folder, n) for n in names + files]:
                    os.lchown(name, bin_user, bin_user)
        code, got = act("trash", os.path.join(home, "docs/a.txt"), os.path.join(home, "homelink/Documents"))
        check(code == 3 and got["done"] == [os.path.join(home, "docs/a.txt")] and got["freed"] == 5
              and [r["path"] for r in got["refused"]] == [os.path.join(home, "homelink/Documents")],
              f"trash moves an item and refuses a protected folder reached through a link: {got}")
        check(os.path.exists(os.path.join(home, "data/Trash/files/a.txt")), "trash lands in the Trash")
        code, got = act("delete", os.path.join(home, "docs"))
        check(code == 2 and os.path.exists(os.path.join(home, "docs/sub/b.txt")),
              "delete without --yes deletes nothing")
        code, got = act("delete", "--yes", os.path.join(home, "docs"), os.path.join(home, "nowhere"))
        check(code == 3 and got["done"] == [os.path.join(home, "docs")] and len(got["failed"]) == 1
              and not os.path.exists(os.path.join(home, "docs")), f"delete --yes: {got}")
        code, got = act("junk")
        keys = {row["key"]: row for row in got["rows"]}
        check(code == 0 and keys.get(os.path.join(home, "tmp"), {}).get("size") == 5
              and keys.get("recycle-bin", {}).get("kind") == "bin", f"junk lists its rows: {got}")
        code, got = act("junk", "--clean", os.path.join(home, "tmp"), "no-such-row")
        check(code == 3 and got["done"] == [os.path.join(home, "tmp")] and got["remaining"] == 0
              and [r["path"] for r in got["refused"]] == ["no-such-row"]
              and os.path.isdir(os.path.join(home, "tmp")) and os.listdir(os.path.join(home, "tmp")) == [],
              f"junk --clean empties the rows named: {got}")
        code, got = act("empty-bin")
        check(code == 0 and got == {"done": ["recycle-bin"], "refused": [], "failed": [], "freed": 5,
                                    "remaining": 0}, f"empty-bin: {got}")
        check(os.listdir(os.path.join(home, "data/Trash/info")) == [], "empty-bin leaves no restore record")
        check(act("junk", "x")[0] == 2 and act("empty-bin", "x")[0] == 2, "action usage errors exit 2")

    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
        root = os.path.join(home, "scanned")

        def put(rel, size):
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "wb") as f:
                f.truncate(size)

        def cli(*args):
            return subprocess.run([CLI, *args], capture_output=True, env=env)

        put("أفلام/رحلة.mkv", 6 << 20)
        put("docs/a.pdf", 1 << 20)
        check(cli("diff", root).returncode == 1, "diff without kept scans exits 1")
        check(cli("scan", root, "--save").returncode == 0, "scan --save keeps the scan")
        one = cli("diff", root)
        check(one.returncode == 1 and b"two" in one.stderr, f"diff with one kept scan exits 1: {one.stderr}")
        put("أفلام/رحلة.mkv", 9 << 20)
        shutil.rmtree(os.path.join(root, "docs"))
        put("new/x.iso", 7 << 20)
        check(cli("scan", root, "--save").returncode == 0, "a second scan is kept")
        scans = json.loads(cli("history", root).stdout)["scans"]
        check(len(scans) == 2 and scans[0]["id"] > scans[1]["id"] and scans[0]["root"] == root
              and scans[0]["total_bytes"] == 16 << 20, f"history lists both, newest first: {scans}")
        st = os.stat(os.path.join(home, "data/dustora/history.sqlite"))
        check(st.st_mode & 0o777 == 0o600, "the history is the user's alone")
        got = json.loads(cli("diff", root).stdout)
        rows = [(os.path.relpath(c["path"], root), c["item"], c["kind"], c["before"], c["after"])
                for c in got["changes"]]
        check(got["from"]["id"] == scans[1]["id"] and got["to"]["id"] == scans[0]["id"]
              and rows == [(".", "folder", "grown", 7 << 20, 16 << 20),
                           ("new", "folder", "new", 0, 7 << 20),
                           ("new/x.iso", "file", "new", 0, 7 << 20),
                           ("أفلام", "folder", "grown", 6 << 20, 9 << 20),
                           ("أفلام/رحلة.mkv", "file", "grown", 6 << 20, 9 << 20),
                           ("docs", "folder", "gone", 1 << 20, 0)], f"diff: {rows}")
        since = json.loads(cli("diff", root, "--since", str(scans[1]["id"])).stdout)
        check(since["changes"] == got["changes"], "diff --since ID names the earlier scan")
        check(cli("diff", root, "--since", "1999-01-01").returncode == 1,
              "diff --since a day before every scan exits 1")
        check(cli("diff").returncode == 2 and cli("history", "a", "b").returncode == 2,
              "history usage errors exit 2")
        # A damaged history whose folder id asks for a table of 2^31 folders.
        db = sqlite3.connect(os.path.join(home, "data/dustora/history.sqlite"))
        db.execute("UPDATE folders SET id = 2147483648 WHERE id = (SELECT max(id) FROM folders)")
        db.commit()
        db.close()
        damaged = cli("diff", root)
        check(damaged.returncode == 1 and damaged.stdout == b"" and damaged.stderr.count(b"\n") == 1,
              f"diff of a damaged history exits 1 with a sentence: {damaged.returncode} {damaged.stderr}")

    # Saved scans imported with --save join the history at their file's time,
    # named by their file, in the form of their own system's paths.
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
        root = os.path.join(home, "scanned")
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "a.pdf"), "wb") as f:
            f.truncate(1 << 20)

        def cli(*args):
            return subprocess.run([CLI, *args], capture_output=True, env=env, cwd=home)

        exported = os.path.join(home, "old.json")
        check(cli("scan", root, "--export", "ncdu", exported).returncode == 0, "export for import")
        with open(exported) as f:
            saved = json.load(f)
        saved[2]["timestamp"] = 1600000000
        with open(exported, "w") as f:
            json.dump(saved, f)
        with open(os.path.join(root, "docs", "a.pdf"), "wb") as f:
            f.truncate(3 << 20)
        check(cli("scan", root, "--save").returncode == 0, "a live scan is kept")
        got = cli("scan", "--import", "old.json", "--save")
        check(got.returncode == 0 and json.loads(got.stdout)["root"] == root,
              f"scan --import --save: {got.returncode} {got.stderr}")
        scans = json.loads(cli("history", root).stdout)["scans"]
        check(len(scans) == 2 and "imported_from" not in scans[0]
              and scans[1].get("imported_from") == exported
              and scans[1]["time"] == "2020-09-13T12:26:40Z",
              f"the imported scan is kept at its file's time, named by its file: {scans}")
        diff = json.loads(cli("diff", root).stdout)
        check(diff["from"]["id"] == scans[1]["id"]
              and [(c["path"], c["kind"]) for c in diff["changes"]] ==
              [(root, "grown"), (os.path.join(root, "docs"), "grown")],
              f"diff compares the imported scan with the live one: {diff}")

        def windows_scan(name, sub):
            with open(os.path.join(home, name), "w") as f:
                json.dump([1, 2, {"progname": "ncdu", "timestamp": 1600000000 + sub},
                           [{"name": "C:\\srv"}, {"name": "a.bin", "asize": 100},
                            [{"name": "sub"}, {"name": "b.bin", "asize": sub}]]], f)
            return cli("scan", "--import", name, "--save")

        check(windows_scan("w1.json", 50).returncode == 0, "a Windows scan imported and kept")
        check(windows_scan("w2.json", 80).returncode == 0, "a second one kept")
        diff = json.loads(cli("diff", "C:\\srv").stdout)
        check([(c["path"], c["before"], c["after"]) for c in diff["changes"]] ==
              [("C:\\srv", 150, 180), ("C:\\srv\\sub", 50, 80)]
              and diff["to"]["imported_from"] == os.path.join(home, "w2.json"),
              f"a Windows scan's folders are kept under their parents: {diff}")
        with open(os.path.join(home, "cut.json"), "w") as f:
            f.write('[1, 2, {"timestamp": 1}, [{"name": "/x"}')
        bad = cli("scan", "--import", "cut.json", "--save")
        check(bad.returncode == 1 and bad.stdout == b""
              and len(json.loads(cli("history").stdout)["scans"]) == 4,
              f"a file that cannot be imported keeps nothing: {bad.stderr}")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
