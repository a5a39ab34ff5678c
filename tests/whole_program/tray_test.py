#!/usr/bin/env python3
"""Whole-program test of the tray icon and the widget window under Xvfb, with
`trayer` as the notification-area host.

usage: tray_test.py <movark_desktop> <output dir>
The program runs with a temporary HOME and XDG folders and is driven like a
user would: clicks and keys through xdotool, no automation. Checks that the
icon is embedded, that the tray menu opens the widget at the default corner,
that moving the widget is saved once, 400 ms after the last move, and that
after quitting from the tray the next start reopens the widget where it was
left. Exits 77 (skipped) when a tool is missing.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from harness import SKIP, check, hermetic_env, missing_tools, request_close, start_xvfb, stop, wait_until
from screen import WIDGET_SIZE, main_window, tray_icon, visible_windows, widget_window, x

SCREEN = (1920, 1080)  # the main window (1280 x 800, centred) leaves the top-left corner free
CORNER_INSET = 16
SAVE_DELAY = 0.4
# Tray menu items that can be chosen, top to bottom; the status header is disabled.
MENU = ["open", "page:orders", "page:appointments", "page:messages", "widget", "settings",
        "check_updates", "quit"]



def icon_pixels(png):
    """How many pixels of the image carry the application icon's indigo."""
    count = 0
    for line in subprocess.run(["convert", png, "txt:-"], capture_output=True, text=True,
                               check=True, timeout=30).stdout.splitlines()[1:]:
        m = re.search(r"\((\d+),(\d+),(\d+)", line)
        if m:
            r, g, b = (int(v) for v in m.groups())
            count += b - r > 60 and b - g > 60
    return count


def choose_from_tray(env, pid, icon, item):
    """Right-clicks the icon, waits for the menu and picks `item` with the keyboard."""
    before = set(visible_windows(env, pid))
    cx, cy = icon[0] + icon[2] // 2, icon[1] + icon[3] // 2
    x(env, "xdotool", "mousemove", str(cx), str(cy), "click", "3")
    wait_until("the tray menu", lambda: set(visible_windows(env, pid)) - before, 10)
    keys = ["Down"] * (MENU.index(item) + 1) + ["Return"]
    x(env, "xdotool", "key", "--delay", "50", *keys)


def read_settings(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


class Program:
    def __init__(self, binary, env, log):
        self.proc = subprocess.Popen([binary], env=env, stdout=log, stderr=subprocess.STDOUT)
        self.pid = self.proc.pid


def start(binary, env, log, host):
    p = Program(binary, env, log)

    def embedded():
        # A program or tray host gone ends the wait at once, saying which.
        for name, proc in (("the program", p.proc), ("trayer", host)):
            if proc.poll() is not None:
                raise AssertionError(f"{name} exited with {proc.returncode} before the icon was embedded")
        return tray_icon(env) is not None

    wait_until("the tray icon embedded in trayer", embedded, 30)
    return p


def scenario(binary, env, out, log):
    settings = os.path.join(env["XDG_DATA_HOME"], "com.movark.desktop", "widget.json")
    procs = []
    try:
        procs.append(subprocess.Popen(
            ["trayer", "--edge", "top", "--align", "left", "--widthtype", "request", "--height", "32"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

        # ---- first start: the icon, the menu, the widget at the default corner
        p = start(binary, env, log, procs[0])
        procs.append(p.proc)
        shot = os.path.join(out, "tray_screen.png")
        crop = os.path.join(out, "tray_icon.png")
        seen = {}

        def icon_drawn():
            # Embedded first, then sized by trayer and painted: a busy machine
            # shows the first moments, so look until the icon settles.
            icon = tray_icon(env)
            subprocess.run(["import", "-window", "root", shot], env=env, check=True, timeout=30)
            subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (icon[2], icon[3], icon[0], icon[1]),
                            "+repage", crop], check=True, timeout=30)
            seen.update(icon=icon, pixels=icon_pixels(crop))
            return seen["pixels"] > icon[2] * icon[3] // 3

        try:
            wait_until("the embedded tray icon to show mostly the program icon's indigo", icon_drawn, 15, 0.5)
        finally:
            print(f"tray icon at {seen.get('icon')}, {seen.get('pixels')} indigo pixels, crop: {crop}")
        icon = seen["icon"]
        print("ok - the embedded tray icon is mostly the program icon's indigo")
        check("no widget window before it is asked for", widget_window(env, p.pid), None)

        # ---- closing the main window hides it; a left click on the icon brings it back
        wait_until("the main window", lambda: main_window(env, p.pid) is not None, 15)
        request_close(env, main_window(env, p.pid))
        wait_until("the main window to hide", lambda: main_window(env, p.pid) is None, 10)
        check("closing the main window keeps the program running", p.proc.poll(), None)
        cx, cy = icon[0] + icon[2] // 2, icon[1] + icon[3] // 2
        before = set(visible_windows(env, p.pid))
        x(env, "xdotool", "mousemove", str(cx), str(cy), "click", "3")
        wait_until("the tray menu", lambda: set(visible_windows(env, p.pid)) - before, 10)
        x(env, "xdotool", "key", "Escape")
        wait_until("the tray menu to close", lambda: set(visible_windows(env, p.pid)) == before, 10)
        check("a right click on the icon does not show the main window", main_window(env, p.pid), None)
        x(env, "xdotool", "click", "1")
        wait_until("the main window after a left click", lambda: main_window(env, p.pid) is not None, 10)
        print("ok - a left click on the icon shows the hidden main window")

        choose_from_tray(env, p.pid, icon, "widget")
        wait_until("the widget window", lambda: widget_window(env, p.pid) is not None, 15)
        wid, geo = widget_window(env, p.pid)
        corner = (SCREEN[0] - WIDGET_SIZE[0] - CORNER_INSET, SCREEN[1] - WIDGET_SIZE[1] - CORNER_INSET)
        check("the tray item widget opens the widget at the default corner", geo[:2], corner)
        wait_until("widget.json with visible true",
                   lambda: (read_settings(settings) or {}).get("visible") is True, 5)

        # ---- a burst of moves is saved once, after the last one
        time.sleep(SAVE_DELAY + 0.2)  # the placement's own save is over
        # One xdotool run sends the three moves 50 ms apart: separate runs can
        # be spaced by more than the save delay on a loaded machine.
        seen, stop_watch = set(), threading.Event()

        def watch():
            while not stop_watch.is_set():
                s = read_settings(settings) or {}
                seen.add((s.get("x"), s.get("y")))
                time.sleep(0.01)

        watcher = threading.Thread(target=watch)
        watcher.start()
        x(env, "xdotool", "windowmove", wid, "700", "500", "sleep", "0.05",
          "windowmove", wid, "650", "450", "sleep", "0.05", "windowmove", wid, "600", "400")
        last_move = time.monotonic()
        saved_after = None
        try:
            while time.monotonic() - last_move < 5:
                s = read_settings(settings) or {}
                if (s.get("x"), s.get("y")) == (600, 400):
                    saved_after = time.monotonic() - last_move
                    break
                time.sleep(0.02)
        finally:
            stop_watch.set()
            watcher.join()
        check("the widget's last position is saved", saved_after is not None, True)
        check("the save waits for the move delay", saved_after >= SAVE_DELAY - 0.05, True)
        check("no position of the burst but the last is ever written",
              seen - {(corner[0], corner[1]), (600, 400)}, set())
        check("the widget window stands where it was moved", widget_window(env, p.pid)[1][:2], (600, 400))

        # ---- quitting from the tray ends the program with code 0 and keeps the widget open
        choose_from_tray(env, p.pid, icon, "quit")
        try:
            code = p.proc.wait(15)
        except subprocess.TimeoutExpired:
            code = None
        check("the tray item quit ends the program with exit code 0", code, 0)
        s = read_settings(settings) or {}
        check("widget.json after quitting", (s.get("x"), s.get("y"), s.get("visible")),
              (600, 400, True))

        # ---- second start: the widget reopens where it was left
        p = start(binary, env, log, procs[0])
        procs.append(p.proc)
        wait_until("the widget window after the restart", lambda: widget_window(env, p.pid) is not None, 15)
        check("the widget reopens at its saved position", widget_window(env, p.pid)[1][:2], (600, 400))
        subprocess.run(["import", "-window", "root", os.path.join(out, "tray_restart.png")], env=env,
                       check=True, timeout=30)
        choose_from_tray(env, p.pid, tray_icon(env), "quit")
        check("the second run quits from the tray as well", p.proc.wait(15), 0)
    finally:
        stop(procs)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    missing = missing_tools("Xvfb", "trayer", "xdotool", "xwininfo", "import", "convert", "identify")
    if missing:
        print("SKIP: missing " + ", ".join(missing))
        return SKIP
    binary, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="movark-tray-")
    env = hermetic_env(tmp)
    xvfb = start_xvfb(env, "%dx%dx24" % SCREEN)
    try:
        with open(os.path.join(out, "tray_program.log"), "w") as log:
            scenario(binary, env, out, log)
    finally:
        stop([xvfb])
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
