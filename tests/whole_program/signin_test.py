#!/usr/bin/env python3
"""Whole-program test of sign-in: the real movark_desktop test build against
the fake service on 127.0.0.1:443, under Xvfb with a window manager.

usage: signin_test.py <movark_desktop> <fixtures dir> <fake service server.mjs> <screenshot dir>
Exits 77 (skipped) when a tool is missing or port 443 cannot be bound.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from harness import (SKIP, FakeService, Session, check, click, hermetic_env, invoke, missing_tools,
                     present, screenshot, type_into, wait_until)

MAIN_URL = "zozavaza://localhost/index.html"


def auth_bin(tmp):
    for root, _dirs, files in os.walk(tmp):
        if "auth.bin" in files:
            return os.path.join(root, "auth.bin")
    return None


def main_window():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Movark$"],
                         capture_output=True, text=True, env=ENV)
    ids = out.stdout.split()
    return ids[0] if ids else None


def window_props(win):
    return subprocess.run(["xprop", "-id", win, "WM_STATE", "_NET_WM_STATE"],
                          capture_output=True, text=True, env=ENV).stdout


def ready(d):
    return (d.s("GET", "/url", timeout=5) == MAIN_URL and d.eval("document.readyState") == "complete"
            and (present(d, '[data-testid="auth-card"]') or present(d, '[data-testid="panel"]')))


def shoot(s, shots, name):
    path = os.path.join(shots, name)
    colours = screenshot(s.env, path)
    print(f"screenshot: {path}")
    check(f"{name} shows a drawn page", colours > 4, True)


def first_run(s, svc, shots):
    d = s.driver
    d.s("POST", "/timeouts", {"script": 20000})
    wait_until("the sign-in screen", lambda: ready(d), 40)
    check("nobody is signed in at the first start", present(d, '[data-testid="auth-card"]'), True)
    shoot(s, shots, "signin_screen.png")

    type_into(d, 'input[type="email"]', "ayse@example.com")
    type_into(d, 'input[autocomplete="current-password"]', "dogru-sifre")
    click(d, 'button[type="submit"]')
    wait_until("the signed-in frame", lambda: present(d, '[data-testid="panel"]'), 20)
    check("one sign-in request reached the service", svc.count("/api/auth/login"), 1)

    wait_until("auth.bin", lambda: auth_bin(s.tmp) is not None, 10)
    data = open(auth_bin(s.tmp), "rb").read()
    check("auth.bin holds neither token in clear", (b"acc-u1-" in data, b"ref-u1-" in data), (False, False))

    wait_until("the sidebar entries", lambda: present(d, '[data-page="siparisler"]'), 20)
    time.sleep(0.5)
    shoot(s, shots, "signed_in_light.png")
    click(d, 'button[aria-label="Karanlık mod"]')
    wait_until("the dark theme", lambda: d.eval("document.documentElement.classList.contains('dark')"), 5)
    time.sleep(0.3)
    shoot(s, shots, "signed_in_dark.png")
    click(d, 'button[aria-label="Aydınlık mod"]')

    win = main_window()
    check("the main window is on the screen", win is not None, True)
    # WebDriver's own click waits for the element to stay on screen, which a
    # minimised window never does; the page's click does not wait.
    d.eval("document.querySelector('[data-testid=\"window-minimize\"]').click()")
    wait_until("the window minimised", lambda: "Iconic" in window_props(win), 10)
    subprocess.run(["xdotool", "windowactivate", win], env=ENV, capture_output=True)
    wait_until("the window back", lambda: "Normal" in window_props(win), 10)

    click(d, '[data-testid="window-maximize"]')
    wait_until("the window maximised", lambda: "MAXIMIZED_VERT" in window_props(win), 10)
    check("the page sees the maximised window",
          invoke(d, "plugin:window|is_maximized"), {"ok": True, "value": True})
    wait_until("the restore button", lambda: present(d, '[data-testid="window-maximize"][data-maximized]'), 5)
    click(d, '[data-testid="window-maximize"]')
    wait_until("the window restored", lambda: "MAXIMIZED_VERT" not in window_props(win), 10)

    print("ok - the window restored from maximised", flush=True)
    # No tray host shows the icon here, so closing minimises rather than hides.
    d.eval("document.querySelector('[data-testid=\"window-close\"]').click()")
    wait_until("the window minimised", lambda: "Iconic" in window_props(win), 10)
    check("the program keeps running with the window closed", invoke(d, "app_version"),
          {"ok": True, "value": "1.0.21"})


def second_run(s, svc):
    d = s.driver
    d.s("POST", "/timeouts", {"script": 20000})
    before = svc.count("/api/auth/login")
    wait_until("the page after the restart", lambda: ready(d), 40)
    wait_until("the restored session", lambda: present(d, '[data-testid="panel"]'), 10)
    check("the restart signed in with no new sign-in request", svc.count("/api/auth/login"), before)

    click(d, '[data-testid="panel-header"] button.btn-secondary')
    wait_until("the sign-in screen after signing out", lambda: present(d, '[data-testid="auth-card"]'), 10)
    wait_until("auth.bin removed", lambda: auth_bin(s.tmp) is None, 10)
    check("signing out removed auth.bin", auth_bin(s.tmp), None)
    check("the service heard the sign-out", svc.count("/api/auth/logout") >= 1, True)


ENV = {}


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    missing = missing_tools("Xvfb", "WebKitWebDriver", "import", "identify", "openbox", "xdotool", "xprop", "node")
    if missing:
        print("SKIP: missing " + ", ".join(missing))
        return SKIP
    app, fixtures, server, shots = (os.path.abspath(a) for a in sys.argv[1:])
    os.makedirs(shots, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="movark-signin-")
    try:
        try:
            svc = FakeService(server, fixtures).__enter__()
        except OSError as e:
            print(f"SKIP: {e}")
            return SKIP
        try:
            env = hermetic_env(tmp)
            ENV.clear()
            ENV.update(env)
            with Session(app, env=env, tmp=tmp, window_manager=True) as s:
                ENV.update(s.env)
                first_run(s, svc, shots)
            with Session(app, env=env, tmp=tmp, window_manager=True) as s:
                ENV.update(s.env)
                second_run(s, svc)
        finally:
            svc.__exit__(None, None, None)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
