#!/usr/bin/python3
"""The per-user installer under Wine, in an empty prefix on a virtual display:
its first page comes up in Arabic (photographed) and in English; an older
build installs silently, its program runs and a second install while it runs
is refused; the newer build upgrades it in place, dropping the older build's
own file and keeping the user's settings and history; the files, Start-menu
shortcut and uninstall key are checked; the silent uninstaller leaves none of
them, and removes history and settings only when asked. Then the bad cases:
a folder with Arabic letters and spaces, a disk without the space, a folder
holding someone else's files (kept), one holding a file under a name of the
package's (refused), a write that fails midway (taken back), an uninstall
after the folder was deleted by hand, and a copy of the uninstaller started
in another folder (which removes nothing there).
   wine_installer_check.py SETUP_EXE PACKAGE_DIR WORK_FOLDER SCREENSHOT_PNG
PACKAGE_DIR is the portable package's folder the installer was built from.
Needs Xvfb, ImageMagick's import, makensis, python3-xlib, and root for a
tmpfs in a mount namespace of its own."""
import json
import os
import re
import shutil
import subprocess
import sys
import time

from wine_window import close_until_gone, start_display, wait_for_exit, wait_for_window

setup, package, work, screenshot = (os.path.abspath(a) for a in sys.argv[1:5])
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
prefix = os.path.join(work, "prefix")
drive_c = os.path.join(prefix, "drive_c")
version = os.path.basename(package).split("-")[1]
uninstall_key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Dustora"
settings_key = r"HKCU\Software\Dustora\Dustora"
# The installer's exit codes for a run it refused.
IN_USE, NO_SPACE, NAME_TAKEN, WRITE_FAILED = 3, 4, 5, 7
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def windows_path(path):
    return "C:\\" + os.path.relpath(path, drive_c).replace("/", "\\")


def wine(*args, **variables):
    """Runs a Windows program to its end; its exit code, or None on a hang."""
    env = dict(os.environ, **variables)
    with open(os.path.join(work, "wine.log"), "a") as log:
        try:
            return subprocess.run(["wine", *args], env=env, timeout=180, stdout=log,
                                  stderr=subprocess.STDOUT).returncode
        except subprocess.TimeoutExpired:
            return None


def install_in(folder):
    """Runs the installer silently for that folder. /D= must come last and
    unquoted, as Windows passes it; wine would quote it for its spaces, so
    the command line is handed to cmd as it is."""
    setup_path = subprocess.run(["winepath", "-w", setup], capture_output=True,
                                text=True).stdout.strip()
    return wine("cmd", "/c", f"{setup_path} /S /D={windows_path(folder)}")


def uninstall(folder, *options):
    """Runs the installed uninstaller silently by its Windows path, as the
    uninstall key says; it starts a copy of itself and returns at once, so the
    wait is for every program of the prefix."""
    code = wine(windows_path(folder) + "\\uninstall.exe", "/S", *options)
    subprocess.run(["wineserver", "-w"])
    return code


def files_in(folder):
    """The relative paths of the files under folder, with "/"."""
    found = set()
    for parent, _, names in os.walk(folder):
        found.update(os.path.relpath(os.path.join(parent, n), folder).replace(os.sep, "/")
                     for n in names)
    return found


def reg_values(key):
    """The values of a registry key, {name: text or int}, or None without the
    key. Exported to a file: reg query's output is in the console's code page,
    which has no Arabic letters."""
    exported = os.path.join(drive_c, "exported.reg")
    if os.path.exists(exported):
        os.remove(exported)
    if subprocess.run(["wine", "reg", "export", key, "C:\\exported.reg", "/y"],
                      capture_output=True).returncode != 0:
        return None
    values = {}
    with open(exported, encoding="utf-16") as f:
        # The header, a blank line and the key's own name come first.
        for line in f.read().splitlines()[3:]:
            if line.startswith("["):  # a subkey's values
                break
            text = re.fullmatch(r'"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"', line)
            number = re.fullmatch(r'"((?:[^"\\]|\\.)*)"=dword:([0-9a-f]{8})', line)
            if text:
                values[unescape(text[1])] = unescape(text[2])
            elif number:
                values[unescape(number[1])] = int(number[2], 16)
    return values


def unescape(text):
    return re.sub(r"\\(.)", r"\1", text)


def start_setup(language):
    """Starts the installer, not silent, for a user of that language (LANG)."""
    env = dict(os.environ, LANG=language, LC_ALL=language)
    return subprocess.Popen(["wine", setup], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.STDOUT)


def make_setup(source, setup_version, out):
    """Builds an installer from a package folder (zlib: quick, for a test)."""
    subprocess.run([os.path.join(root, "packaging/windows/make-installer.sh"), source, setup_version,
                    out, "-DCOMPRESSOR=zlib"], check=True)


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
# No crash debugger, and no menu entries on this machine for the shortcuts.
os.environ.update(WINEPREFIX=prefix, WINEDEBUG="-all",
                  WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d",
                  LC_ALL="C.UTF-8")
os.environ.pop("WINEPATH", None)
xvfb, os.environ["DISPLAY"] = start_display()
try:
    subprocess.run(["wineboot", "-i"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    user = next(u for u in os.listdir(os.path.join(drive_c, "users")) if u != "Public")
    profile = os.path.join(drive_c, "users", user)
    default_folder = os.path.join(profile, "AppData/Local/Programs/Dustora")
    data_folder = os.path.join(profile, "AppData/Local/Dustora")
    shortcut = os.path.join(profile, "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Dustora.lnk")
    package_files = files_in(package)
    installed_files = package_files | {"uninstall.exe"}

    # The first page, in Arabic for an Arabic user and in English otherwise.
    for language, title in (("ar_SA.UTF-8", "تثبيت Dustora"), ("C.UTF-8", "Dustora Setup")):
        program = start_setup(language)
        window = wait_for_window(title, 60)
        check(window is not None, f"the first page comes up titled {title!r} for LANG={language}")
        if window is not None and language.startswith("ar"):
            time.sleep(1)
            subprocess.run(["import", "-window", str(window), screenshot], check=False)
            check(os.path.exists(screenshot) and os.path.getsize(screenshot) > 0,
                  f"screenshot saved: {screenshot}")
        program.kill()
        program.wait()
    subprocess.run(["wineserver", "-w"])

    # An older build, with a file of its own that the newer one no longer has.
    old_package = os.path.join(work, "old-package")
    shutil.copytree(package, old_package)
    with open(os.path.join(old_package, "old-only.txt"), "w") as f:
        f.write("only in the older build\n")
    old_setup = os.path.join(work, "old-setup.exe")
    make_setup(old_package, "0.9.0", old_setup)
    started = time.monotonic()
    code = wine(old_setup, "/S")
    seconds = time.monotonic() - started
    check(code == 0 and files_in(default_folder) == installed_files | {"old-only.txt"}
          and (reg_values(uninstall_key) or {}).get("DisplayVersion") == "0.9.0",
          f"the older build installs silently in the default folder in {seconds:.1f} s (exit {code})")

    # The installed program runs; an install over it meanwhile is refused and
    # changes nothing; closed, it ends cleanly.
    program = subprocess.Popen(["wine", os.path.join(default_folder, "dustora.exe")],
                               stdout=open(os.path.join(work, "window.log"), "w"),
                               stderr=subprocess.STDOUT)
    window = wait_for_window("Dustora", 120)
    check(window is not None, "the installed program's window comes up")
    if window is not None:
        code = wine(setup, "/S")
        check(code == IN_USE and files_in(default_folder) == installed_files | {"old-only.txt"}
              and reg_values(uninstall_key).get("DisplayVersion") == "0.9.0",
              f"an install while the program runs fails with exit code {IN_USE} and changes nothing"
              f" (exit {code})")
        # On a loaded machine Wine has taken over two minutes to let the
        # window go, asked again every 5 s; it is given five.
        requests = close_until_gone(program, window, "Dustora", 300)
        check(requests is not None, f"the window closes when asked to ({requests} request(s))")
    code = wait_for_exit(program)
    check(code == 0, f"the installed program ends cleanly when its window is closed (exit {code})")

    # The user's settings and history, written before the upgrade.
    scanned = os.path.join(drive_c, "scanned")
    os.makedirs(scanned)
    with open(os.path.join(scanned, "a.bin"), "wb") as f:
        f.write(b"x" * 4096)
    subprocess.run(["wine", "reg", "add", settings_key + r"\sizes", "/v", "kind", "/d", "on_disk", "/f"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    code = wine(os.path.join(default_folder, "dustora-cli.exe"), "scan", "C:\\scanned", "--save")
    history = os.path.join(data_folder, "history.sqlite")
    check(code == 0 and os.path.exists(history), f"a scan is kept in {history} (exit {code})")

    # The upgrade replaces the older build in place.
    started = time.monotonic()
    code = wine(setup, "/S")
    seconds = time.monotonic() - started
    found = files_in(default_folder)
    check(code == 0 and found == installed_files,
          f"the upgrade installs in {seconds:.1f} s (exit {code}); files missing "
          f"{sorted(installed_files - found)}, left over {sorted(found - installed_files)}")
    values = reg_values(uninstall_key) or {}
    folder = windows_path(default_folder)
    size_kb = sum(os.path.getsize(os.path.join(default_folder, f)) for f in installed_files) // 1024
    expected = {"DisplayName": "Dustora", "DisplayVersion": version, "Publisher": "korvanth",
                "DisplayIcon": folder + "\\dustora.exe,0", "InstallLocation": folder,
                "UninstallString": f'"{folder}\\uninstall.exe"',
                "QuietUninstallString": f'"{folder}\\uninstall.exe" /S'}
    check(all(values.get(k) == v for k, v in expected.items())
          and abs(values.get("EstimatedSize", 0) - size_kb) < size_kb // 10,
          f"the uninstall key names the program, its version, publisher, size and icon: {values}")
    check(os.path.exists(shortcut), "the Start-menu shortcut is there")
    check((reg_values(settings_key + r"\sizes") or {}).get("kind") == "on_disk"
          and os.path.exists(history), "the settings value and the history survive the upgrade")

    # The silent uninstaller leaves no file, shortcut or key of its own; the
    # history and settings stay, as its option to remove them is unchecked.
    started = time.monotonic()
    code = uninstall(default_folder)
    seconds = time.monotonic() - started
    check(code == 0 and not os.path.exists(default_folder) and not os.path.exists(shortcut)
          and reg_values(uninstall_key) is None,
          f"the uninstaller removes the folder, shortcut and key in {seconds:.1f} s (exit {code})")
    check(os.path.exists(history) and reg_values(settings_key + r"\sizes") is not None,
          "without its option the uninstaller keeps the history and settings")
    with open(os.path.join(prefix, "user.reg"), encoding="utf-8", errors="replace") as f:
        registry = f.read()
    left = [line for line in registry.splitlines()
            if "dustora" in line.lower() and not line.startswith("[Software\\\\Dustora\\\\")]
    check(not left, f"no other key or value names the program: {left}")

    # With /PURGE it removes the history (journals and damaged copies too) and
    # settings, and nothing else of the data folder.
    code = wine(setup, "/S")
    for name in ("history.sqlite-wal", "history.sqlite.damaged-2026-01-01"):
        open(os.path.join(data_folder, name), "w").close()
    with open(os.path.join(data_folder, "ملاحظاتي.txt"), "w") as f:
        f.write("mine\n")
    code = uninstall(default_folder, "/PURGE")
    check(code == 0 and os.listdir(data_folder) == ["ملاحظاتي.txt"]
          and reg_values(r"HKCU\Software\Dustora") is None and not os.path.exists(default_folder),
          f"with /PURGE the history and settings go and the user's own file stays (exit {code})")

    # A folder with Arabic letters and spaces: the program runs from there.
    arabic = os.path.join(profile, "برامج خاصة", "دستورا 2")
    code = install_in(arabic)
    explained = subprocess.run(["wine", os.path.join(arabic, "dustora-cli.exe"), "explain",
                                windows_path(arabic) + "\\dustora.exe"], capture_output=True)
    try:
        record = json.loads(explained.stdout.decode("utf-8"))
    except ValueError:
        record = {}
    check(code == 0 and files_in(arabic) == installed_files
          and (reg_values(uninstall_key) or {}).get("InstallLocation") == windows_path(arabic)
          and record.get("version") == version,
          f"installs in {windows_path(arabic)} and runs from there (exit {code})")
    code = uninstall(arabic)
    check(code == 0 and not os.path.exists(arabic) and reg_values(uninstall_key) is None,
          f"and is removed from there (exit {code})")

    # A disk too small for the files: refused before anything is written. The
    # disk is a tmpfs of 8 MB, mounted in a mount namespace of its own (with
    # the wine server of that run, which must see it) as drive S:.
    small = os.path.join(work, "small disk")
    os.makedirs(small)
    os.symlink(small, os.path.join(prefix, "dosdevices", "s:"))
    subprocess.run(["wineserver", "-w"])
    run = subprocess.run(
        ["unshare", "-m", "sh", "-c", 'mount -t tmpfs -o size=8m dustora-small "$1" || exit 99; '
         'wine "$2" /S "/D=S:\\Dustora" >/dev/null 2>&1; code=$?; wineserver -w; '
         'echo "$code"; ls -A "$1"', "sh", small, setup], capture_output=True, text=True)
    code, *left = run.stdout.split("\n")[:-1] or ["none"]
    check(code == str(NO_SPACE) and left == [] and reg_values(uninstall_key) is None,
          f"on a disk without the space it fails with exit code {NO_SPACE} and writes nothing"
          f" (exit {code}, left {left})")

    # A folder holding someone else's files: they stay, as they were.
    theirs = {"ملاحظة 1.txt": "first\n", "sub dir/keep.txt": "second\n"}
    for relative, text in theirs.items():
        os.makedirs(os.path.dirname(os.path.join(default_folder, relative)), exist_ok=True)
        with open(os.path.join(default_folder, relative), "w") as f:
            f.write(text)
    code = wine(setup, "/S")
    check(code == 0 and files_in(default_folder) == installed_files | set(theirs),
          f"installs beside someone else's files (exit {code})")
    code = uninstall(default_folder)
    kept = {r: open(os.path.join(default_folder, r)).read() for r in files_in(default_folder)}
    check(code == 0 and kept == theirs and reg_values(uninstall_key) is None,
          f"the uninstaller removes its own files and leaves theirs: {sorted(kept)} (exit {code})")
    shutil.rmtree(default_folder)

    # A file of someone else's under a name of the package's: refused, untouched.
    os.makedirs(default_folder)
    with open(os.path.join(default_folder, "README.md"), "w") as f:
        f.write("my own readme\n")
    code = wine(setup, "/S")
    check(code == NAME_TAKEN and files_in(default_folder) == {"README.md"}
          and open(os.path.join(default_folder, "README.md")).read() == "my own readme\n"
          and reg_values(uninstall_key) is None,
          f"an install over someone else's README.md fails with exit code {NAME_TAKEN} (exit {code})")
    shutil.rmtree(default_folder)

    # A write that fails midway (a file of someone else's stands where a
    # folder of the package goes): what was written is removed again.
    os.makedirs(default_folder)
    with open(os.path.join(default_folder, "translations"), "w") as f:
        f.write("my own notes\n")
    code = wine(setup, "/S")
    check(code == WRITE_FAILED and files_in(default_folder) == {"translations"}
          and open(os.path.join(default_folder, "translations")).read() == "my own notes\n"
          and reg_values(uninstall_key) is None and not os.path.exists(shortcut),
          f"a write failing midway ends with exit code {WRITE_FAILED} and takes back what it wrote"
          f" (exit {code})")
    shutil.rmtree(default_folder)

    # The folder deleted by hand: a new install works, and the uninstaller
    # (a copy kept elsewhere, started for that folder) removes the shortcut
    # and key without a fault.
    code = wine(setup, "/S")
    kept_copy = os.path.join(profile, "kept uninstaller")
    os.makedirs(kept_copy)
    shutil.copy(os.path.join(default_folder, "uninstall.exe"), kept_copy)
    shutil.rmtree(default_folder)
    code = wine(setup, "/S")
    check(code == 0 and files_in(default_folder) == installed_files,
          f"installs again after its folder was deleted by hand (exit {code})")
    shutil.rmtree(default_folder)
    code = wine(windows_path(kept_copy) + "\\uninstall.exe", "/S", "_?=" + windows_path(default_folder))
    subprocess.run(["wineserver", "-w"])
    check(code == 0 and reg_values(uninstall_key) is None and not os.path.exists(shortcut)
          and not os.path.exists(default_folder) and os.listdir(kept_copy) == ["uninstall.exe"],
          f"an uninstall after the folder was deleted removes the shortcut and key (exit {code})")

    # That copy, started in a folder it was not installed in, refuses and
    # deletes nothing (its exit code is 0 even so: the uninstaller's own).
    with open(os.path.join(kept_copy, "README.md"), "w") as f:
        f.write("my own readme\n")
    code = wine(setup, "/S")
    code = wine(windows_path(kept_copy) + "\\uninstall.exe", "/S", "_?=" + windows_path(kept_copy))
    check(files_in(kept_copy) == {"README.md", "uninstall.exe"}
          and files_in(default_folder) == installed_files and reg_values(uninstall_key) is not None,
          f"an uninstaller copied into another folder removes nothing, there or installed (exit {code})")
finally:
    subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
    xvfb.terminate()
    xvfb.wait()

if failures:
    print(f"Wine's output is in {work}/*.log")
sys.exit(1 if failures else 0)
