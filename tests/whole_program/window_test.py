#!/usr/bin/env python3
"""Whole-program test of the main window's native side under Xvfb with a window
manager and no tray host: records reach the page in their field order, the
badge is drawn over the window icon, the widget never takes the focus when it
is shown, and closing the main window minimises it while no tray host shows
the icon.

usage: window_test.py <movark_desktop>
Exits 77 (skipped) when a tool is missing.
"""
import os
import subprocess
import sys
import time

from harness import (SKIP, Session, cardinal_property, check, invoke, missing_tools, present, request_close,
                     wait_until)

MAIN_URL = "zozavaza://localhost/index.html"
BADGE_RED = (0xDC, 0x26, 0x26)


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=15).stdout.split()


def visible(env, name):
    ids = xdotool(env, "search", "--onlyvisible", "--name", name)
    return ids[0] if ids else None


def wm_state(env, win):
    return subprocess.run(["xprop", "-id", win, "WM_STATE", "_NET_WM_STATE"], env=env, capture_output=True,
                          text=True, timeout=15).stdout


def user_time(env, win):
    """The window's _NET_WM_USER_TIME as the window manager reads it; 0 asks
    not to be given the focus when mapped."""
    holder = cardinal_property(env, win, "_NET_WM_USER_TIME_WINDOW")
    values = [cardinal_property(env, w, "_NET_WM_USER_TIME") for w in ([str(holder[0])] if holder else []) + [win]]
    value = next((v for v in values if v), None)
    return value[0] if value else None


def main_page_loaded(d):
    return (d.s("GET", "/url", timeout=5) == MAIN_URL and d.eval("document.readyState") == "complete"
            and d.eval("typeof window.__native__") == "object")


class Icon:
    """The first image of a _NET_WM_ICON value: width, height, ARGB pixels."""

    def __init__(self, cardinals):
        self.width, self.height = cardinals[0], cardinals[1]
        self.pixels = cardinals[2:2 + self.width * self.height]

    def rgb(self, x, y):
        p = self.pixels[y * self.width + x]
        return (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF

    def red_share(self, x0, y0, x1, y1):
        """Share of the pixels in the box that carry the badge's red."""
        box = [self.rgb(x, y) for y in range(y0, y1) for x in range(x0, x1)]
        return sum(all(abs(c - b) < 40 for c, b in zip(px, BADGE_RED)) for px in box) / len(box)


def records_keep_their_order(d):
    got = d.run("window.__native__.invoke('ui_patch_status', {}).then(v => done(Object.keys(v)),"
                " e => done('failed: ' + e))")
    check("ui_patch_status reaches the page in its field order", got,
          ["nativeVersion", "activeHash", "pendingHash", "blocked", "enabled"])


def badge_on_the_window_icon(s, win):
    d = s.driver
    # Once the start-up check ends, the page sets its own badge (none while
    # signed out); on a slow machine that call could land after the test's.
    wait_until("the start-up check over",
               lambda: present(d, '[data-testid="auth-card"], [data-testid="panel"]'), 60)
    d.run("requestAnimationFrame(() => setTimeout(() => done(true)))")

    def icon():
        cardinals = cardinal_property(s.env, win, "_NET_WM_ICON")
        return tuple(cardinals) if cardinals else None

    plain = icon()
    check("the main window has an icon", plain is not None, True)
    def settled():
        # The icon can be rewritten more than once per call; read it until two
        # reads a moment apart agree.
        first = icon()
        time.sleep(0.3)
        return first if icon() == first else None

    seen, before = {}, plain
    for count in (3, 12, 9, 0):
        check(f"app_set_badge {count} answers null", invoke(d, "app_set_badge", {"payload": count}),
              {"ok": True, "value": None})
        want_plain = count == 0
        got = []

        def drawn():
            now = settled()
            ok = now is not None and (now == plain if want_plain else now not in (before, plain))
            if ok:
                got.append(now)
            return ok

        wait_until(f"the icon with badge {count}", drawn, 30)
        seen[count] = before = got[-1]
    check("a cleared badge brings the plain icon back", seen[0], plain)
    check("each count draws its own badge", len({seen[3], seen[12], seen[9], plain}), 4)
    badged = Icon(seen[3])
    w, h = badged.width, badged.height
    check("the badged icon is large enough to read", min(w, h) >= 32, True)
    check("the badge sits over the bottom-right corner, the icon shows beside it",
          (badged.red_share(w // 2, h // 2, w, h) > 0.4, badged.red_share(0, 0, w // 2, h // 2)), (True, 0.0))
    check("app_set_badge 0 again changes nothing", invoke(d, "app_set_badge", {"payload": 0}),
          {"ok": True, "value": None})
    check("the icon stays plain", icon(), plain)


def widget_leaves_the_focus_alone(s, main):
    d, env = s.driver, s.env
    subprocess.run(["xdotool", "windowactivate", "--sync", main], env=env, capture_output=True, timeout=15)
    wait_until("the main window focused", lambda: xdotool(env, "getactivewindow") == [main], 10)
    for round in (1, 2):
        # A key press the program sees, as when the user works in it: a window
        # mapped after it would be handed the focus unless told otherwise.
        subprocess.run(["xdotool", "key", "shift"], env=env, capture_output=True, timeout=15)
        check(f"widget_toggle shows the widget ({round})", invoke(d, "widget_toggle"), {"ok": True, "value": None})
        wait_until("the widget on the screen", lambda: visible(env, "letmem$") is not None, 20)
        # Give the window manager time to hand the focus over, as it would.
        wait_until("the widget drawn", lambda: "Normal" in wm_state(env, visible(env, "letmem$")), 10)
        time.sleep(1)
        check(f"the widget asks not to take the focus ({round})", user_time(env, visible(env, "letmem$")), 0)
        check(f"the main window keeps the focus ({round})", xdotool(env, "getactivewindow"), [main])
        check(f"widget_toggle hides the widget ({round})", invoke(d, "widget_toggle"), {"ok": True, "value": None})
        wait_until("the widget hidden", lambda: visible(env, "letmem$") is None, 10)


def close_minimises_without_a_tray_host(s, main):
    d, env = s.driver, s.env
    closes = [
        ("the page's close button",
         lambda: d.eval("document.querySelector('[data-testid=\"window-close\"]').click()")),
        ("the window manager's close", lambda: request_close(env, main)),
    ]
    for how, close in closes:
        subprocess.run(["xdotool", "windowactivate", "--sync", main], env=env, capture_output=True, timeout=15)
        wait_until("the main window back", lambda: "Normal" in wm_state(env, main), 10)
        close()
        wait_until(f"the window minimised by {how}", lambda: "Iconic" in wm_state(env, main), 10)
        check(f"{how} keeps the window in the taskbar", "Iconic" in wm_state(env, main), True)
        check("the program keeps running", invoke(d, "app_version"), {"ok": True, "value": "1.0.21"})


def scenario(s):
    d = s.driver
    d.s("POST", "/timeouts", {"script": 20000})
    wait_until("the main page and its bridge", lambda: main_page_loaded(d), 40)
    wait_until("the page's window buttons", lambda: present(d, '[data-testid="window-close"]'), 30)
    main = visible(s.env, "^Movark$")
    check("the main window is on the screen", main is not None, True)
    records_keep_their_order(d)
    badge_on_the_window_icon(s, main)
    widget_leaves_the_focus_alone(s, main)
    close_minimises_without_a_tray_host(s, main)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    missing = missing_tools("Xvfb", "WebKitWebDriver", "openbox", "xdotool", "xprop")
    if missing:
        print("SKIP: missing " + ", ".join(missing))
        return SKIP
    with Session(os.path.abspath(sys.argv[1]), window_manager=True) as s:
        scenario(s)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
