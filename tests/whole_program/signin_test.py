#!/usr/bin/env python3
"""Whole-program test of sign-in: the real movark_desktop test build against
the fake service on 127.0.0.1, under Xvfb with a window manager. After
signing out: the camera dialog without a camera, the phone dialog, and the
browser sign-in through a stand-in system opener (stand_in_browser.py).

usage: signin_test.py <movark_desktop> <fixtures dir> <fake service server.mjs> <screenshot dir>
Exits 77 (skipped) when a tool is missing or the service cannot start (its port taken).
"""
import json
import os
import subprocess
import sys
import time
import urllib.request

from harness import (Session, button, check, click, click_xpath, fake_service, hermetic_env, invoke,
                     page_ready, present, run_against_service, screenshot, sign_in_on_page, text_of,
                     type_into, wait_until)

HERE = os.path.dirname(os.path.abspath(__file__))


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


def install_stand_in_browser(env, ca, work):
    """Puts an `xdg-open` first on PATH that hands the URL to the stand-in browser."""
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    opener = os.path.join(bin_dir, "xdg-open")
    with open(opener, "w") as f:
        f.write(f'#!/bin/sh\nexec "{sys.executable}" "{os.path.join(HERE, "stand_in_browser.py")}" '
                f'"{ca}" "{work}" "$@"\n')
    os.chmod(opener, 0o755)
    env["PATH"] = bin_dir + os.pathsep + env.get("PATH", "")


def newest_bridge(svc):
    with urllib.request.urlopen(svc.url("/__test/bridge/list"), context=svc.ctx, timeout=5) as r:
        bridges = json.loads(r.read())
    return bridges[-1]["bridgeId"] if bridges else None


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def shoot(s, shots, name):
    path = os.path.join(shots, name)
    colours = screenshot(s.env, path)
    print(f"screenshot: {path}")
    check(f"{name} shows a drawn page", colours > 4, True)


def first_run(s, svc, shots):
    d = s.driver
    d.s("POST", "/timeouts", {"script": 20000})
    wait_until("the sign-in screen", lambda: page_ready(d), 40)
    check("nobody is signed in at the first start", present(d, '[data-testid="auth-card"]'), True)
    shoot(s, shots, "signin_screen.png")

    sign_in_on_page(d)
    wait_until("the signed-in frame", lambda: present(d, '[data-testid="panel"]'), 20)
    check("one sign-in request reached the service", svc.count("/api/auth/login"), 1)

    wait_until("auth.bin", lambda: auth_bin(s.tmp) is not None, 10)
    data = open(auth_bin(s.tmp), "rb").read()
    check("auth.bin holds neither token in clear", (b"acc-u1-" in data, b"ref-u1-" in data), (False, False))

    wait_until("the sidebar entries", lambda: present(d, '[data-page="siparisler"]'), 20)
    time.sleep(0.5)
    shoot(s, shots, "signed_in_light.png")
    click(d, 'button[aria-label="Karanlık mod"]')
    wait_until("the dark theme", lambda: d.eval("document.documentElement.classList.contains('dark')"), 20)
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
    wait_until("the restore button", lambda: present(d, '[data-testid="window-maximize"][data-maximized]'), 20)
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
    wait_until("the page after the restart", lambda: page_ready(d), 40)
    wait_until("the restored session", lambda: present(d, '[data-testid="panel"]'), 10)
    check("the restart signed in with no new sign-in request", svc.count("/api/auth/login"), before)

    click(d, '[data-testid="panel-header"] button.btn-secondary')
    wait_until("the sign-in screen after signing out", lambda: present(d, '[data-testid="auth-card"]'), 10)
    wait_until("auth.bin removed", lambda: auth_bin(s.tmp) is None, 10)
    check("signing out removed auth.bin", auth_bin(s.tmp), None)
    check("the service heard the sign-out", svc.count("/api/auth/logout") >= 1, True)


def signed_out_sign_ins(s, svc, shots, browser):
    """The camera and phone dialogs, then the browser sign-in through the system opener."""
    d = s.driver
    # Media streams are on in the real backend: with no camera under Xvfb the
    # page learns that no device fits (WebKit says so as an unmet constraint),
    # rather than finding no camera interface or being refused.
    answer = d.run("navigator.mediaDevices.getUserMedia({video: true})"
                   ".then(() => done('granted'), (e) => done(e.name))")
    check("a camera request on a machine without one finds no device",
          answer in ("NotFoundError", "OverconstrainedError"), True)
    click_xpath(d, button("QR okutarak giriş yap"))
    wait_until("the camera dialog's answer", lambda: text_of(d, '[data-testid="camera-error"]'), 30)
    check("the camera dialog says there is no camera", text_of(d, '[data-testid="camera-error"]'),
          "Kamera bulunamadı.")
    check("the camera dialog never shows the permission text",
          "Kamera izni verilmedi." in text_of(d, '[data-testid="camera-qr-dialog"]'), False)
    click_xpath(d, button("Kapat", "camera-qr-dialog"))
    wait_until("the camera dialog closed", lambda: not present(d, '[data-testid="camera-qr-dialog"]'), 10)

    click_xpath(d, button("QR ile giriş"))
    wait_until("the phone dialog's QR code", lambda: present(d, '[data-testid="phone-qr-dialog"] svg'), 20)
    shoot(s, shots, "signin_phone_dialog.png")
    click_xpath(d, button("Kapat", "phone-qr-dialog"))
    wait_until("the phone dialog closed", lambda: not present(d, '[data-testid="phone-qr-dialog"]'), 10)

    click_xpath(d, button("Google ile Giriş Yap"))
    wait_until("the browser-wait panel", lambda: present(d, '[data-testid="browser-wait"]'), 20)
    wait_until("the sign-in page handed to the system opener", lambda: read(os.path.join(browser, "opened")), 20)
    bridge = newest_bridge(svc)
    check("the opener was given the bridge's sign-in page", read(os.path.join(browser, "opened")),
          svc.url(f"/auth/desktop-bridge?desktopBridge=1&bridgeId={bridge}") + "\n")
    wait_until("the wait panel's QR code", lambda: present(d, '[data-testid="browser-wait"] svg'), 20)
    shoot(s, shots, "signin_browser_wait.png")

    # The user signs in in the browser, which then shows the code.
    open(os.path.join(browser, "go"), "w").close()
    wait_until("the code step", lambda: present(d, '[data-testid="bridge-code-form"] input'), 30)
    wait_until("the code in the browser", lambda: read(os.path.join(browser, "code")), 20)
    type_into(d, '[data-testid="bridge-code-form"] input', read(os.path.join(browser, "code")))
    click(d, '[data-testid="bridge-code-form"] button[type="submit"]')
    wait_until("the signed-in frame after the browser sign-in", lambda: present(d, '[data-testid="panel"]'), 30)
    wait_until("auth.bin after the browser sign-in", lambda: auth_bin(s.tmp) is not None, 10)
    check("the browser sign-in used no password", svc.count("/api/auth/login"), 1)
    print("ok - the browser sign-in through the system opener signed in", flush=True)


ENV = {}


def scenario(args, tmp, svc):
    app, fixtures, _server, shots = args
    os.makedirs(shots, exist_ok=True)
    env = hermetic_env(tmp)
    browser = os.path.join(tmp, "browser")
    os.makedirs(browser)
    install_stand_in_browser(env, os.path.join(fixtures, "ca.pem"), browser)
    ENV.clear()
    ENV.update(env)
    with Session(app, env=env, tmp=tmp, window_manager=True) as s:
        ENV.update(s.env)
        first_run(s, svc, shots)
    with Session(app, env=env, tmp=tmp, window_manager=True) as s:
        ENV.update(s.env)
        second_run(s, svc)
        signed_out_sign_ins(s, svc, shots, browser)


def main():
    return run_against_service(
        __doc__, 4, ("Xvfb", "WebKitWebDriver", "import", "identify", "openbox", "xdotool", "xprop", "node"),
        "movark-signin-", fake_service, scenario)


if __name__ == "__main__":
    sys.exit(main())
