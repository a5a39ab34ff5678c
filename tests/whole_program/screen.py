"""What the X server shows of the program: its windows, the tray icon trayer
embeds and the status its tray menu draws (xdotool, xwininfo, ImageMagick)."""

import re
import subprocess
import time

from harness import wait_until

WIDGET_SIZE = (300, 196)
MAIN_MIN_WIDTH = 960
TREE_LINE = re.compile(r'^(\s*)(0x[0-9a-f]+) (.*?)  (\d+)x(\d+)\+-?\d+\+-?\d+  \+(-?\d+)\+(-?\d+)$')


def x(env, *args):
    return subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=15).stdout


def tray_icon(env):
    """(x, y, w, h) on screen of the program's window embedded in trayer's panel, or None."""
    panel_depth = None
    for line in x(env, "xwininfo", "-root", "-tree").splitlines():
        m = TREE_LINE.match(line)
        if not m:
            continue
        depth, name = len(m.group(1)), m.group(3)
        if panel_depth is not None and depth <= panel_depth:
            panel_depth = None
        if '("panel" "trayer")' in name:
            panel_depth = depth
        elif panel_depth is not None and name.startswith('"movark_desktop"'):
            w, h, ax, ay = (int(m.group(i)) for i in (4, 5, 6, 7))
            if w >= 8 and h >= 8:
                return ax, ay, w, h
    return None


def visible_windows(env, pid):
    """{window id: (x, y, width, height)} of the program's mapped windows."""
    out = {}
    for wid in x(env, "xdotool", "search", "--onlyvisible", "--pid", str(pid)).split():
        g = dict(kv.split("=", 1) for kv in
                 x(env, "xdotool", "getwindowgeometry", "--shell", wid).split())
        if {"X", "Y", "WIDTH", "HEIGHT"} <= g.keys():
            out[wid] = tuple(int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    return out


def widget_window(env, pid):
    """(id, geometry) of the visible widget window, or None."""
    for wid, geo in visible_windows(env, pid).items():
        if geo[2:] == WIDGET_SIZE:
            return wid, geo
    return None


def main_window(env, pid):
    """Id of the visible main window, or None."""
    # The embedded tray icon answers to the name too; the main window is the large one.
    for wid in x(env, "xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Movark$").split():
        if visible_windows(env, pid).get(wid, (0, 0, 0, 0))[2] >= MAIN_MIN_WIDTH:
            return wid
    return None


def program_pid(env):
    """The pid of the program that shows the main window (for a program started by the driver)."""
    for wid in x(env, "xdotool", "search", "--onlyvisible", "--name", "^Movark$").split():
        pid = x(env, "xdotool", "getwindowpid", wid).strip()
        if pid.isdigit():
            return int(pid)
    return None


def status_dots(png):
    """How many pixels of the running (green) and offline (amber) status dots the image holds."""
    counts = {"running": 0, "offline": 0}
    for line in subprocess.run(["convert", png, "txt:-"], capture_output=True, text=True,
                               check=True, timeout=30).stdout.splitlines()[1:]:
        m = re.search(r"\((\d+),(\d+),(\d+)", line)
        if not m:
            continue
        r, g, b = (int(v) for v in m.groups())
        # Hues, not exact colours: the disabled header may be drawn dimmed.
        if g - r > 40 and g - b > 25:
            counts["running"] += 1
        elif r - b > 80 and g - b > 40 and r >= g:
            counts["offline"] += 1
    return counts


def tray_status(env, pid, shot):
    """The status the tray menu's header shows ("running", "offline" or None for
    neither): opens the menu, photographs it and closes it again."""
    icon = tray_icon(env)
    if icon is None:
        return None
    before = set(visible_windows(env, pid))
    x(env, "xdotool", "mousemove", str(icon[0] + icon[2] // 2), str(icon[1] + icon[3] // 2), "click", "3")
    end = time.monotonic() + 10
    while not set(visible_windows(env, pid)) - before:
        if time.monotonic() > end:
            return None  # the click went astray (a busy machine): the caller asks again
        time.sleep(0.1)
    try:
        menus = {w: g for w, g in visible_windows(env, pid).items() if w not in before}
        mx, my, mw, mh = max(menus.values(), key=lambda g: g[2] * g[3])
        subprocess.run(["import", "-window", "root", "-crop", f"{mw}x{mh}+{mx}+{my}", "+repage", shot],
                       env=env, check=True, timeout=30)
    finally:
        x(env, "xdotool", "key", "Escape")
        wait_until("the tray menu to close", lambda: not set(visible_windows(env, pid)) - before, 10)
    dots = status_dots(shot)
    shown = [k for k, n in dots.items() if n >= 8]
    return shown[0] if len(shown) == 1 else None
