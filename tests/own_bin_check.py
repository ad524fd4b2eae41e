#!/usr/bin/env python3
"""The tests that empty the Recycle Bin, run by a user without root: that
user's own trash folder at the top of a mount holds an item of theirs, and it
is still there afterwards. Root, who makes the mount and the user, runs the
tests as `nobody` in a private mount namespace over tmpfs."""
import os
import subprocess
import sys

NOBODY = 65534
SKIPPED = 77


def inside_namespace(tests):
    for place in ("/tmp", "/mnt"):
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", place], check=True)
    trash = f"/mnt/.Trash-{NOBODY}"
    for folder in (trash, f"{trash}/files", f"{trash}/info"):
        os.mkdir(folder, 0o700)
        os.chown(folder, NOBODY, NOBODY)
    for name, text in (("files/precious.txt", "theirs\n"),
                       ("info/precious.txt.trashinfo",
                        "[Trash Info]\nPath=/mnt/precious.txt\nDeletionDate=2026-01-01T00:00:00\n")):
        with open(f"{trash}/{name}", "w") as f:
            f.write(text)
        os.chown(f"{trash}/{name}", NOBODY, NOBODY)

    def as_nobody():
        os.setgroups([])
        os.setresgid(NOBODY, NOBODY, NOBODY)
        os.setresuid(NOBODY, NOBODY, NOBODY)
    done = subprocess.run([tests, "--gtest_filter=RecycleBin.*"], capture_output=True, text=True,
                          env={"PATH": "/usr/bin:/bin", "HOME": "/tmp", "TMPDIR": "/tmp"},
                          preexec_fn=as_nobody)
    kept = os.path.exists(f"{trash}/files/precious.txt")
    if not kept:
        print("FAIL: the tests emptied the trash of the user who ran them")
        print(done.stdout[-2000:])
    return 0 if kept else 1


def main():
    tests = os.environ["DUSTORA_CORE_TESTS"]
    if os.geteuid() != 0:
        print("skipped: needs root to make a mount and run the tests as another user")
        sys.exit(SKIPPED)
    if sys.argv[1:] == ["--inside"]:
        sys.exit(inside_namespace(tests))
    if subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode != 0:
        print("skipped: no private mount namespace may be made here (unshare -m)")
        sys.exit(SKIPPED)
    inner = subprocess.run(["unshare", "-m", "--propagation", "private", sys.executable,
                            os.path.abspath(__file__), "--inside"])
    sys.exit(inner.returncode)


if __name__ == "__main__":
    main()
