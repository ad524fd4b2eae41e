#!/usr/bin/python3
"""The Windows zip, unpacked into an empty Wine prefix, on a virtual display:
it holds the network library and TLS backend of the release check; the
window comes up, is photographed, outlives its release check without a fault
and ends cleanly when closed; a scan of a folder with Arabic letters and
spaces ends with the expected summary; without its assets folder the program
still starts; at 144 dpi the window is drawn at 1.5 times its pixels.
   wine_package_check.py ZIP WORK_FOLDER SCREENSHOT_PNG
Needs Xvfb, ImageMagick's import and python3-xlib (Debian's python)."""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zipfile

from wine_window import close_until_gone, start_display, wait_for_exit, wait_for_window

zip_path, work, screenshot = (os.path.abspath(a) for a in sys.argv[1:4])
prefix = os.path.join(work, "prefix")
drive_c = os.path.join(prefix, "drive_c")
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def png_size(path):
    """(width, height) of a PNG file, or None."""
    try:
        with open(path, "rb") as f:
            header = f.read(24)
    except OSError:
        return None
    return struct.unpack(">II", header[16:24]) if header[:8] == b"\x89PNG\r\n\x1a\n" else None


def log_file(name):
    return open(os.path.join(work, name + ".log"), "w")


def run_unattended(name, exe, **variables):
    """Runs the program with the unattended-run variables; returns its exit code."""
    env = dict(os.environ, **variables)
    with log_file(name) as log:
        try:
            return subprocess.run(["wine", exe], env=env, timeout=180, stdout=log,
                                  stderr=subprocess.STDOUT).returncode
        except subprocess.TimeoutExpired:
            return None


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
# No crash debugger: a fault ends the program instead of holding it open.
os.environ.update(WINEPREFIX=prefix, WINEDEBUG="-all",
                  WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d", LC_ALL="C.UTF-8")
os.environ.pop("WINEPATH", None)
xvfb, os.environ["DISPLAY"] = start_display()
try:
    subprocess.run(["wineboot", "-i"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with zipfile.ZipFile(zip_path) as z:
        z.extractall(drive_c)
        names = {n.split("/", 1)[-1] for n in z.namelist()}
    # The release check talks https through the system's TLS.
    check("Qt6Network.dll" in names and "tls/qschannelbackend.dll" in names,
          "the zip holds Qt6Network and the TLS backend the release check needs")
    folder_name = os.path.basename(zip_path)[:-len(".zip")]
    exe = os.path.join(drive_c, folder_name, "dustora.exe")

    # The window comes up, is photographed, and ends cleanly when closed.
    program = subprocess.Popen(["wine", exe], stdout=log_file("window"), stderr=subprocess.STDOUT)
    window = wait_for_window("Dustora", 120)
    check(window is not None, "the window comes up")
    if window is not None:
        time.sleep(3)  # let the drive panel and the guide settle
        subprocess.run(["import", "-window", str(window), screenshot], check=False)
        check(os.path.exists(screenshot) and os.path.getsize(screenshot) > 0,
              f"screenshot saved: {screenshot}")
        # The release check starts 2 s after the window and, with no network
        # here, gives up after its 6 s timeout: the program lives on past it.
        time.sleep(8)
        with open(os.path.join(work, "window.log"), errors="replace") as log:
            faulted = "Unhandled" in log.read()
        check(program.poll() is None and not faulted,
              "the program outlives its release check's timeout without a fault")
        # On a loaded machine Wine has taken over two minutes to let the
        # window go here, asked again every 5 s; it is given five.
        requests = close_until_gone(program, window, "Dustora", 300)
        check(requests is not None, f"the window closes when asked to ({requests} request(s))")
    # Once its window is gone the program ends at once.
    code = wait_for_exit(program)
    check(code == 0, f"the program ends cleanly when its window is closed (exit {code})")

    # The companion runs from the zip too, and reads the window's version resource.
    package = "C:\\" + folder_name
    explained = subprocess.run(["wine", os.path.join(drive_c, folder_name, "dustora-cli.exe"),
                                "explain", package + "\\dustora.exe"], capture_output=True)
    try:
        record = json.loads(explained.stdout.decode("utf-8"))
    except ValueError:
        record = {}
    version = folder_name.split("-")[1]
    found = (record.get("product"), record.get("version"), record.get("publisher"))
    check(found == ("Dustora", version, "korvanth"), f"dustora.exe's version resource: {found}")

    # A scan of a folder with Arabic letters and spaces.
    target = os.path.join(drive_c, "مجلد الفحص 1")
    for relative, size in (("صورة 1.jpg", 3000), ("مقطع.mp4", 5000), ("sub dir/ملاحظة.txt", 1000)):
        path = os.path.join(target, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(os.urandom(size))
    code = run_unattended("scan", exe, DUSTORA_SCAN="C:\\مجلد الفحص 1", DUSTORA_STATUS_FILE="C:\\status.txt")
    status_path = os.path.join(drive_c, "status.txt")
    status = open(status_path, encoding="utf-8").read() if os.path.exists(status_path) else ""
    # Directional isolates keep numbers and sizes in their order; they are not text.
    status = "".join(c for c in status if c not in "\u2066\u2067\u2068\u2069")
    expected = "اكتمل الفحص: 3 ملف بحجم 8.8 كيلوبايت، اكثرها وسائط 7.8 كيلوبايت"
    # Small files take whole blocks: the space on disk may follow, when it
    # differs from the length by more than a tenth.
    on_disk = status[len(expected):]
    check(code == 0 and status.startswith(expected)
          and re.fullmatch(r"(، على القرص [0-9.,]+ (بايت|كيلوبايت))?", on_disk) is not None,
          f"scan summary {status!r} (exit {code})")

    # Without its assets folder the program still starts and draws its window.
    bare = os.path.join(drive_c, "bare")
    shutil.copytree(os.path.join(drive_c, folder_name), bare,
                    ignore=shutil.ignore_patterns("assets"))
    code = run_unattended("bare", os.path.join(bare, "dustora.exe"), DUSTORA_SCREENSHOT="C:\\bare.png")
    check(code == 0 and os.path.exists(os.path.join(drive_c, "bare.png")),
          f"starts without its assets folder (exit {code})")

    # At 150 % (144 dpi) Qt's own DPI awareness draws the window at 1.5 times
    # its pixels, rather than Windows stretching a 96-dpi picture.
    for key in (r"HKCU\Control Panel\Desktop",
                r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts"):
        subprocess.run(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144",
                        "/f"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"])
    code = run_unattended("scaled", exe, DUSTORA_SCREENSHOT="C:\scaled.png")
    normal = png_size(os.path.join(drive_c, "bare.png"))
    scaled = png_size(os.path.join(drive_c, "scaled.png"))
    check(code == 0 and normal and scaled and scaled == tuple(round(n * 1.5) for n in normal),
          f"at 144 dpi the window is {scaled} pixels, at 96 dpi {normal} (exit {code})")
finally:
    subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
    xvfb.terminate()
    xvfb.wait()

if failures:
    print(f"The programs' output is in {work}/*.log")
sys.exit(1 if failures else 0)
