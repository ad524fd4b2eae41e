"""What the Wine checks share: a virtual display, and finding, closing and
waiting for a program's window there (python3-xlib)."""
import os
import subprocess
import time

from Xlib import X, display, error
from Xlib.protocol import event


def start_display():
    """Starts Xvfb on a free display; returns (server, ":N")."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "2880x1620x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    return server, ":" + number


def find_windows(name):
    """The ids of the windows whose title is exactly name (any script: the
    title is compared as text, not as a pattern)."""
    d = display.Display()
    utf8, net_name = d.intern_atom("UTF8_STRING"), d.intern_atom("_NET_WM_NAME")
    found = []
    pending = [d.screen().root]
    while pending:
        window = pending.pop()
        try:
            title = window.get_full_property(net_name, utf8)
            pending.extend(window.query_tree().children)
        except error.XError:  # a window that went meanwhile
            continue
        if title is not None and title.value.decode("utf-8", "replace") == name:
            found.append(window.id)
    d.close()
    return found


def wait_for_window(name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find_windows(name)
        if found:
            return found[0]
        time.sleep(0.5)
    return None


def close_window(window_id):
    """Asks the window to close, as its close button does."""
    d = display.Display()
    window = d.create_resource_object("window", window_id)
    message = event.ClientMessage(
        window=window, client_type=d.intern_atom("WM_PROTOCOLS"),
        data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    d.close()


def close_until_gone(program, window, name, seconds=120):
    """Asks the window to close until it goes or the program ends; returns
    the number of requests, or None when it stayed. Under load Wine's X11
    driver may drop a close request (the program is found idle, waiting for
    messages): it is repeated, as a user would click the close button again."""
    requests = 0
    deadline = time.monotonic() + seconds
    while program.poll() is None and time.monotonic() < deadline:
        close_window(window)
        requests += 1
        for _ in range(10):
            time.sleep(0.5)
            if window not in find_windows(name):
                return requests
    return requests if program.poll() is not None else None


def wait_for_exit(program, seconds=30):
    """The program's exit code once its window is gone, or None after the wait
    (which allows for Wine's own slowness on a loaded machine)."""
    try:
        return program.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        program.kill()
        return None
