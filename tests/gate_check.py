#!/usr/bin/env python3
"""The action verbs of dustora-cli reach the item the system would reach, as
an unprivileged user: a '..' after a link, relative paths, a home directly in
/tmp while the junk is cleaned, devices and pipes, hard links. The /tmp case
runs in a private mount namespace over its own tmpfs, never on the machine's
/tmp."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading

CLI = os.environ["DUSTORA_CLI"]
NOBODY = 65534
MiB = 1024 * 1024
SKIPPED = 77

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def as_nobody():
    """Drops to the unprivileged user for good."""
    os.setgroups([])
    os.setresgid(NOBODY, NOBODY, NOBODY)
    os.setresuid(NOBODY, NOBODY, NOBODY)


def run(args, home, cwd=None, unprivileged=True, root=None, cli=CLI, env_over=None):
    """dustora-cli with `args`, HOME at `home` and TMPDIR unset (or the
    variables of `env_over`), inside `root` when given: (status, JSON)."""
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "LANG": "C.UTF-8",
           "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
           "XDG_CONFIG_HOME": os.path.join(home, ".config")}
    env.update(env_over or {})

    def enter():
        if root:
            os.chroot(root)
            os.chdir("/")
        if unprivileged:
            as_nobody()
    done = subprocess.run([cli] + args, capture_output=True, env=env, cwd=cwd, preexec_fn=enter)
    try:
        return done.returncode, json.loads(done.stdout)
    except ValueError:
        return done.returncode, {"stdout": done.stdout, "stderr": done.stderr}


def write(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"x" * size)


def give_to_nobody(root):
    os.lchown(root, NOBODY, NOBODY)
    for folder, dirs, names in os.walk(root):
        for name in [folder] + [os.path.join(folder, n) for n in dirs + names]:
            os.lchown(name, NOBODY, NOBODY)


def system_root(root):
    """A root of its own on a tmpfs, where /tmp is a plain folder of the root
    file system (as on a machine without a tmpfs /tmp), the system's programs
    and libraries bound in, and the command line at /dustora-cli."""
    os.chmod(root, 0o755)
    os.makedirs(f"{root}/tmp")
    os.chmod(f"{root}/tmp", 0o1777)
    for place in ("usr", "etc", "dev", "proc"):
        os.makedirs(f"{root}/{place}")
        subprocess.run(["mount", "--rbind", f"/{place}", f"{root}/{place}"], check=True)
    for link in ("bin", "lib", "lib64", "sbin"):
        os.symlink(f"usr/{link}", f"{root}/{link}")
    open(f"{root}/dustora-cli", "w").close()
    subprocess.run(["mount", "--bind", CLI, f"{root}/dustora-cli"], check=True)


def home_in_tmp(root):
    """A guest's home directly in /tmp, TMPDIR unset: the temporary row is /tmp."""
    system_root(root)
    home = "/tmp/guest"
    write(f"{root}{home}/Documents/report.txt", 100)
    write(f"{root}{home}/.ssh/id_rsa", 10)
    write(f"{root}{home}/notes.txt", 10)
    write(f"{root}/tmp/leftover.log", 1000)
    write(f"{root}/tmp/old-build/obj/a.o", 2000)
    for item in (home, "/tmp/leftover.log", "/tmp/old-build"):
        give_to_nobody(f"{root}{item}")
    os.chmod(f"{root}{home}", 0o700)

    def guest(args):
        return run(args, home, root=root, cli="/dustora-cli")
    for path, safe in ((f"{home}/.ssh/id_rsa", "unsafe"), (f"{home}/Documents/report.txt", "review"),
                       (f"{home}/notes.txt", "review"), ("/tmp/leftover.log", "safe")):
        got = guest(["explain", path])[1]
        check(got.get("safe") == safe, f"explain {path} in a home inside /tmp: {got.get('safe')}")
    rows = [row["key"] for row in guest(["junk"])[1].get("rows", [])]
    check("/tmp" in rows, f"the temporary row is /tmp: {rows}")
    # A home that is /tmp itself is never offered as a temporary folder.
    rows = [row["key"] for row in run(["junk"], "/tmp", root=root, cli="/dustora-cli")[1]["rows"]]
    check("/tmp" not in rows, f"a home at /tmp is no temporary row: {rows}")
    status, report = guest(["junk", "--clean"])
    for kept in ("Documents/report.txt", ".ssh/id_rsa", "notes.txt"):
        check(os.path.exists(f"{root}{home}/{kept}"), f"cleaning /tmp kept the home's {kept}")
    check(not os.path.exists(f"{root}/tmp/leftover.log") and
          not os.path.exists(f"{root}/tmp/old-build"), "cleaning /tmp removed what is junk")
    check(status == 3, f"a home kept whole is not reported as success: status {status}")
    check([r.get("path") for r in report.get("refused", [])] == [home],
          f"the home is reported as kept, with its reason: {report}")
    check(all(r.get("reason") for r in report.get("refused", [])), "a kept folder has a reason")
    check("/tmp" not in report.get("done", []), f"the temporary row is not done: {report}")


def link_then_dotdot(scratch):
    home = f"{scratch}/home"
    for verb in (["delete", "--yes"], ["trash"]):
        top = f"{home}/{verb[0]}"
        write(f"{top}/w/victim", 10)
        write(f"{top}/other/victim", 20)
        os.makedirs(f"{top}/other/inner")
        os.symlink(f"{top}/other/inner", f"{top}/w/link")
        give_to_nobody(scratch)
        given = f"{top}/w/link/../victim"
        explained = run(["explain", given], home)[1]
        check(explained.get("size") == 20, f"explain {given} describes the file beside the "
                                           f"link's target: {explained.get('size')}")
        status, report = run(verb + [given], home)
        check(status == 0 and report.get("done") == [given], f"{verb[0]} {given}: {report}")
        check(not os.path.exists(f"{top}/other/victim"),
              f"{verb[0]} reached the victim beside the link's target")
        check(os.path.exists(f"{top}/w/victim"), f"{verb[0]} left the text's victim alone")
    # A key reached through a link and "..": the system rule sees the key.
    write(f"{home}/.ssh/id_rsa", 10)
    os.makedirs(f"{home}/.ssh/keys")
    write(f"{home}/keys/w/id_rsa", 10)
    os.symlink(f"{home}/.ssh/keys", f"{home}/keys/w/link")
    give_to_nobody(scratch)
    given = f"{home}/keys/w/link/../id_rsa"
    explained = run(["explain", given], home)[1]
    check(explained.get("system_item") is True and explained.get("safe") == "unsafe",
          f"explain {given} is the key it leads to: {explained}")
    status, report = run(["delete", "--yes", given], home)
    check(status == 3 and [r["path"] for r in report.get("refused", [])] == [given],
          f"a key reached through a link is refused without --system: {report}")
    check(os.path.exists(f"{home}/.ssh/id_rsa") and os.path.exists(f"{home}/keys/w/id_rsa"),
          "neither key was touched")


def relative_paths(scratch):
    home = f"{scratch}/home"
    work = f"{home}/rel"
    for rel in ("one.txt", "sub/two.txt", "three.txt"):
        write(f"{work}/{rel}", 10)
    give_to_nobody(scratch)
    status, report = run(["trash", "one.txt"], home, cwd=work)
    check(status == 0 and report.get("done") == ["one.txt"], f"trash one.txt: {report}")
    check(not os.path.exists(f"{work}/one.txt"), "trash took the relative path")
    status, report = run(["delete", "--yes", "sub/two.txt"], home, cwd=work)
    check(status == 0 and report.get("done") == ["sub/two.txt"], f"delete sub/two.txt: {report}")
    check(not os.path.exists(f"{work}/sub/two.txt"), "delete took the relative path")
    for given in (".", "..", "sub/..", "sub/.", "three.txt/"):
        status, report = run(["delete", "--yes", given], home, cwd=work)
        check(status == 3 and report.get("done") == [], f"delete {given} is not done: {report}")
    check(os.path.exists(f"{work}/three.txt") and os.path.isdir(f"{work}/sub"),
          "the refused paths stay")
    status, report = run(["trash", "sub/"], home, cwd=work)
    check(status == 0 and not os.path.exists(f"{work}/sub"), f"trash sub/ takes the folder: {report}")


def hard_links(scratch):
    home = f"{scratch}/home"
    work = f"{home}/links"
    write(f"{work}/a", MiB)
    os.link(f"{work}/a", f"{work}/b")
    write(f"{work}/c", MiB)
    os.link(f"{work}/c", f"{work}/d")
    give_to_nobody(scratch)
    freed = [run(["delete", "--yes", f"{work}/{n}"], home)[1].get("freed") for n in "ab"]
    check(freed == [0, MiB], f"delete frees a file's bytes only with its last name: {freed}")
    freed = run(["trash", f"{work}/c"], home)[1].get("freed")
    check(freed == 0, f"trash of a name whose file keeps another frees nothing: {freed}")
    freed = run(["empty-bin"], home)[1].get("freed")
    check(freed == 0, f"emptying a name whose file keeps another frees nothing: {freed}")


def unlistable_folders(scratch):
    """A folder its owner may enter and write but not list (mode 0311): its
    items are reached by name, as the system reaches them."""
    home = f"{scratch}/home"
    work = f"{home}/dropbox"
    for name in ("a.txt", "b.txt"):
        write(f"{work}/{name}", 10)
    write(f"{work}/sub/c.txt", 10)
    give_to_nobody(scratch)
    os.chmod(work, 0o311)
    status, report = run(["delete", "--yes", f"{work}/a.txt"], home)
    check(status == 0 and report.get("freed") == 10 and not os.path.exists(f"{work}/a.txt"),
          f"delete reaches a file of a folder that cannot be listed: {report}")
    status, report = run(["trash", f"{work}/b.txt"], home)
    check(status == 0 and not os.path.exists(f"{work}/b.txt")
          and os.path.exists(f"{home}/.local/share/Trash/files/b.txt"),
          f"trash reaches a file of a folder that cannot be listed: {report}")
    status, report = run(["delete", "--yes", f"{work}/sub"], home)
    check(status == 0 and not os.path.exists(f"{work}/sub"),
          f"delete reaches a folder inside a folder that cannot be listed: {report}")
    status, report = run(["delete", "--yes", f"{work}/none.txt"], home)
    check(status == 3 and [f.get("reason") for f in report.get("failed", [])] == ["العنصر غير موجود"],
          f"a name that is not there is still missing: {report}")
    os.chmod(work, 0o700)
    write(f"{work}/d.txt", 10)
    os.chown(f"{work}/d.txt", NOBODY, NOBODY)
    os.chmod(work, 0o000)
    status, report = run(["delete", "--yes", f"{work}/d.txt"], home)
    check(status == 3 and os.path.exists(f"{work}/d.txt")
          and [f.get("reason") for f in report.get("failed", [])] == ["لا تملك صلاحية الوصول الى هذا العنصر"],
          f"a file of a folder that cannot be entered is not called missing: {report}")
    os.chmod(work, 0o700)
    # The Trash's own files folder that may be entered but not listed: what
    # it holds cannot be seen, so the bin is not reported empty.
    trash = f"{home}/.local/share/Trash"
    write(f"{trash}/files/old.txt", 10)
    write(f"{trash}/info/old.txt.trashinfo", 10)
    give_to_nobody(scratch)
    os.chmod(f"{trash}/files", 0o311)
    status, report = run(["empty-bin"], home)
    check(status == 3 and report.get("remaining", 0) > 0
          and [f.get("reason") for f in report.get("failed", [])] == ["لا تملك صلاحية الوصول الى هذا العنصر"]
          and os.path.exists(f"{trash}/info/old.txt.trashinfo"),
          f"a Trash whose files cannot be listed is not reported emptied: {report}")
    os.chmod(f"{trash}/files", 0o700)


def unlistable_folder_swapped(scratch):
    """A folder that cannot be listed, swapped again and again for a link to
    the user's keys while a file of it is deleted by name: the deletion acts
    in the folder it opened or, through the link, is refused; the keys' file
    is never lost. Counted over a fixed number of rounds."""
    home = f"{scratch}/home"
    work = f"{home}/drop"
    keys = f"{home}/.ssh"
    os.makedirs(work)
    os.makedirs(keys)
    give_to_nobody(scratch)
    stop = threading.Event()

    def swap():
        while not stop.is_set():
            try:
                os.rename(work, f"{work}.real")
                os.symlink(keys, work)
                os.unlink(work)
                os.rename(f"{work}.real", work)
            except OSError:
                pass
    lost = 0
    for _ in range(40):
        for folder in (work, keys):
            write(f"{folder}/x", 1)
            os.chown(f"{folder}/x", NOBODY, NOBODY)
        os.chmod(work, 0o311)
        stop.clear()
        swapper = threading.Thread(target=swap)
        swapper.start()
        run(["delete", "--yes", f"{work}/x"], home)
        stop.set()
        swapper.join()
        if os.path.islink(work):
            os.unlink(work)
        if os.path.exists(f"{work}.real"):
            os.rename(f"{work}.real", work)
        os.chmod(work, 0o700)
        lost += 0 if os.path.exists(f"{keys}/x") else 1
    check(lost == 0, f"a folder swapped for a link lost the keys' file in {lost} of 40 rounds")


def devices_and_pipes(scratch):
    """Root only: device nodes and FIFOs are system items."""
    home = f"{scratch}/home"
    work = f"{home}/dev"
    os.makedirs(work)
    os.mknod(f"{work}/null-copy", 0o666 | 0o020000, os.makedev(1, 3))
    os.mkfifo(f"{work}/pipe")
    for path in ("/dev/null", "/dev/shm", "/proc/self/status", "/sys/kernel"):
        got = run(["explain", path], home, unprivileged=False)[1]
        check(got.get("system_item") is True and got.get("safe") == "unsafe",
              f"explain {path} is a system item: {got.get('safe')} {got.get('system_item')}")
    for name in ("null-copy", "pipe"):
        status, report = run(["delete", "--yes", f"{work}/{name}"], home, unprivileged=False)
        check(status == 3 and os.path.lexists(f"{work}/{name}"),
              f"{name} is refused without --system: {report}")
        status, report = run(["delete", "--yes", "--system", f"{work}/{name}"], home,
                             unprivileged=False)
        check(status == 0 and not os.path.lexists(f"{work}/{name}"),
              f"{name} goes with --system: {report}")


def other_names_of_the_home(scratch):
    """The home and its Documents reached under another name, a bind mount or
    a ".." after a link, are still protected, and a temporary folder named
    with a ".." after a link is the folder the kernel finds."""
    home = f"{scratch}/home"
    alias = f"{scratch}/alias"
    write(f"{home}/Documents/thesis.txt", 9)
    os.makedirs(alias)
    give_to_nobody(scratch)
    subprocess.run(["mount", "--bind", home, alias], check=True)
    for args, env_over in ((["delete", "--yes", f"{alias}/Documents"], None),
                           (["trash", f"{alias}/Documents"], None),
                           (["delete", "--yes", home], {"HOME": alias})):
        status, report = run(args, home, env_over=env_over)
        check(status == 3 and not report.get("done"),
              f"{' '.join(args)} (HOME {env_over or home}) is refused: {report}")
        check(os.path.exists(f"{home}/Documents/thesis.txt"), f"{' '.join(args)} kept Documents")
    subprocess.run(["umount", alias], check=True)
    # HOME written with a ".." after a link: the kernel's home is protected.
    os.makedirs(f"{scratch}/x/y")
    write(f"{scratch}/x/realhome/Documents/thesis.txt", 9)
    os.symlink(f"{scratch}/x/y", f"{scratch}/L")
    give_to_nobody(scratch)
    written = f"{scratch}/L/../realhome"
    for item in (f"{scratch}/x/realhome/Documents", f"{scratch}/x/realhome"):
        status, report = run(["delete", "--yes", item], written, env_over={"HOME": written})
        check(status == 3 and not report.get("done"), f"delete {item} with HOME {written}: {report}")
    check(os.path.exists(f"{scratch}/x/realhome/Documents/thesis.txt"), "the real home stayed")
    # TMPDIR written with a ".." after a link: the user's own tmp is not it.
    home = f"{scratch}/h2"
    write(f"{home}/cache/tmp/junk", 5)
    write(f"{home}/tmp/work-notes", 7)
    os.makedirs(f"{home}/cache/sub")
    os.symlink(f"{home}/cache/sub", f"{home}/L")
    give_to_nobody(scratch)
    os.chmod(f"{home}/cache/tmp", 0o700)
    os.chmod(f"{home}/tmp", 0o700)
    run(["junk", "--clean"], home, env_over={"TMPDIR": f"{home}/L/../tmp"})
    check(os.path.exists(f"{home}/tmp/work-notes"), "junk --clean left the folder the text names")
    # A folder mounted on the Trash's files is never emptied through it.
    write(f"{home}/Documents/thesis.txt", 9)
    os.makedirs(f"{home}/.local/share/Trash/files")
    os.makedirs(f"{home}/.local/share/Trash/info")
    give_to_nobody(scratch)
    subprocess.run(["mount", "--bind", f"{home}/Documents", f"{home}/.local/share/Trash/files"],
                   check=True)
    run(["empty-bin"], home)
    subprocess.run(["umount", f"{home}/.local/share/Trash/files"], check=True)
    check(os.path.exists(f"{home}/Documents/thesis.txt"),
          "empty-bin left alone a folder mounted on the Trash")


def inside_namespace():
    """Every case, in a private mount namespace with tmpfs over /tmp, /mnt
    and /dev/shm, so that nothing the machine keeps there is seen or touched
    (emptying the bin reaches every trash folder of the user's mounts)."""
    for place in ("/tmp", "/mnt", "/dev/shm"):
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", place], check=True)
    os.chmod("/mnt", 0o755)
    for case in (link_then_dotdot, relative_paths, hard_links, unlistable_folders,
                 unlistable_folder_swapped, devices_and_pipes, other_names_of_the_home):
        scratch = tempfile.mkdtemp(dir="/mnt")
        os.chmod(scratch, 0o755)
        os.makedirs(f"{scratch}/home/.local/share")
        case(scratch)
    home_in_tmp(tempfile.mkdtemp(dir="/mnt"))


def main():
    if os.geteuid() != 0:
        print("skipped: needs root to run its cases as an unprivileged user and make devices")
        sys.exit(SKIPPED)
    if sys.argv[1:] == ["--inside"]:
        inside_namespace()
        for f in failures:
            print("FAIL:", f)
        sys.exit(1 if failures else 0)
    if subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode != 0:
        print("skipped: no private mount namespace may be made here (unshare -m)")
        sys.exit(SKIPPED)
    inner = subprocess.run(["unshare", "-m", "--propagation", "private", sys.executable,
                            os.path.abspath(__file__), "--inside"])
    sys.exit(inner.returncode)


if __name__ == "__main__":
    main()
