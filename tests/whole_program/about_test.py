#!/usr/bin/env python3
"""Whole-program test of the settings page's about tab: the real
movark_desktop test build signed in against the fake service on
127.0.0.1, under Xvfb. The tab shows the program's own version; its widget
button shows and hides the real widget window (read from the X server); its
update button starts the update notifier's check, which asks the fake
service's download area and, with nothing published there, ends in
"Movark güncel".

usage: about_test.py <movark_desktop> <fixtures dir> <server.mjs> <screenshot dir>
Exits 77 (skipped) when a tool is missing or the service cannot start (its port taken).
"""
import json
import os
import subprocess
import sys
import time

from harness import (Session, check, click, click_xpath, fake_service, hermetic_env, page_ready, present,
                     run_against_service, screenshot, sign_in_on_page, text_of, wait_until)
from screen import program_pid, widget_window

VERSION = "1.0.21"
# The main window (1280 x 800, centred) leaves the widget's corner free.
SCREEN = "1920x1080x24"
UPDATE_PATHS = ("/downloads/masaustu/release-control.json", "/downloads/masaustu/latest.json")
ABOUT_PANEL = "#ayarlar-panel-about"

# Every state the update card passes through, kept by the page itself: the
# "checking" card can be shorter than one WebDriver round trip.
WATCH_CARD = """
window.__cardStates = [];
const note = () => {
  const c = document.querySelector('[data-testid="update-card"]');
  const s = c ? c.dataset.status : null;
  if (window.__cardStates[window.__cardStates.length - 1] !== s) window.__cardStates.push(s);
};
new MutationObserver(note).observe(document.body, {subtree: true, childList: true, attributes: true,
                                                   attributeFilter: ['data-status']});
return true;
"""


def button(text):
    return f'//*[@id="ayarlar-panel-about"]//button[normalize-space()="{text}"]'


def map_state(env, wid):
    """The X server's map state of a window: IsViewable, IsUnMapped or IsUnviewable."""
    out = subprocess.run(["xwininfo", "-id", wid], env=env, capture_output=True, text=True, timeout=15).stdout
    for line in out.splitlines():
        if "Map State:" in line:
            return line.split(":", 1)[1].strip()
    return None


def update_requests(svc):
    return [r for r in svc.log() if r["path"] in UPDATE_PATHS]


def settled_update_requests(svc):
    """The download-area requests once none has come for a second (the start-up
    and first automatic checks are over)."""
    last = update_requests(svc)
    end = time.monotonic() + 30
    while time.monotonic() < end:
        time.sleep(1)
        now = update_requests(svc)
        if len(now) == len(last):
            return now
        last = now
    raise AssertionError("the download area kept being asked")


def shoot(s, shots, name):
    path = os.path.join(shots, name)
    colours = screenshot(s.env, path)
    print(f"screenshot: {path}")
    check(f"{name} shows a drawn screen", colours > 4, True)


def open_about(d):
    click(d, '[data-page="ayarlar"]')
    wait_until("the settings page", lambda: present(d, '#ayarlar-tab-about'), 20)
    click(d, '#ayarlar-tab-about')
    wait_until("the about tab", lambda: d.eval(
        f"(e => !!e && !e.hidden)(document.querySelector({json.dumps(ABOUT_PANEL)}))"), 10)
    wait_until("the version", lambda: text_of(d, '[data-testid="about-version"]') != "Sürüm —", 10)
    check("the about tab shows the program's version", text_of(d, '[data-testid="about-version"]'),
          f"Sürüm {VERSION}")


def press_widget_button(d):
    click_xpath(d, button("Widget'ı göster/gizle"))


def shown_widget(s, pid):
    """The id of the widget window once the X server shows it."""
    wait_until("the widget window on the screen", lambda: widget_window(s.env, pid) is not None, 15)
    return widget_window(s.env, pid)[0]


def run(s, svc, shots):
    d = s.driver
    d.s("POST", "/timeouts", {"script": 20000})
    wait_until("the sign-in screen", lambda: page_ready(d), 40)
    sign_in_on_page(d)
    wait_until("the panel", lambda: present(d, '[data-page="ayarlar"]'), 20)
    wait_until("the start-up splash gone",
               lambda: d.eval("document.querySelector('[data-testid=\"startup-splash\"]') === null"), 20)
    pid = program_pid(s.env)
    check("the program's main window is on the screen", pid is not None, True)
    check("no widget window at the start", widget_window(s.env, pid), None)

    open_about(d)
    time.sleep(0.3)
    shoot(s, shots, "about_light.png")

    # The widget button: the real window appears, then the same window is unmapped.
    press_widget_button(d)
    wid = shown_widget(s, pid)
    check("the widget window is mapped", map_state(s.env, wid), "IsViewable")
    wait_until("the widget's page", lambda: len(d.s("GET", "/window/handles")) == 2, 10)
    main = d.s("GET", "/window")
    d.s("POST", "/window", {"handle": next(h for h in d.s("GET", "/window/handles") if h != main)})
    wait_until("the summary in the widget",
               lambda: text_of(d, '[data-count="pendingOrders"]') == "3Bekleyen sipariş", 20)
    d.s("POST", "/window", {"handle": main})
    time.sleep(0.3)
    shoot(s, shots, "about_widget_shown.png")
    press_widget_button(d)
    wait_until("the widget window hidden", lambda: map_state(s.env, wid) == "IsUnMapped", 15)
    check("no widget window on the screen", widget_window(s.env, pid), None)
    check("the about tab is still shown", present(d, ABOUT_PANEL + ":not([hidden])"), True)
    # Shown again by the same button, hidden for the rest of the test.
    press_widget_button(d)
    check("the button shows the same window again", shown_widget(s, pid), wid)
    press_widget_button(d)
    wait_until("the widget window hidden again", lambda: map_state(s.env, wid) == "IsUnMapped", 15)

    # The update button: the notifier's manual check asks the download area.
    before = len(settled_update_requests(svc))
    check("no update card before the check", present(d, '[data-testid="update-card"]'), False)
    d.s("POST", "/execute/sync", {"script": WATCH_CARD, "args": []})
    click_xpath(d, button("Güncellemeleri denetle"))
    seen = {}

    def up_to_date():
        # Read together: the card leaves by itself a few seconds later.
        seen.update(d.eval("(e => e ? {status: e.dataset.status, text: e.textContent} : {})"
                           "(document.querySelector('[data-testid=\"update-card\"]'))"))
        return seen.get("status") == "up-to-date"

    wait_until("the up-to-date card", up_to_date, 30)
    check("the card went from checking to up to date", d.eval("window.__cardStates.slice(0, 2)"),
          ["checking", "up-to-date"])
    check("the card says the program is up to date",
          ("Movark güncel" in seen["text"], f"Sürüm {VERSION}" in seen["text"]), (True, True))
    asked = {r["path"] for r in update_requests(svc)[before:]}
    check("the check reached the update endpoint and release control", asked, set(UPDATE_PATHS))
    d.eval("document.documentElement.classList.contains('dark') || "
           "document.querySelector('button[aria-label=\"Karanlık mod\"]').click()")
    wait_until("the dark theme", lambda: d.eval("document.documentElement.classList.contains('dark')"), 20)
    time.sleep(0.3)
    shoot(s, shots, "about_dark_up_to_date.png")
    wait_until("the up-to-date card to go", lambda: not present(d, '[data-testid="update-card"]'), 15)
    print("ok - the up-to-date card went away by itself", flush=True)


def scenario(args, tmp, svc):
    app, _fixtures, _server, shots = args
    os.makedirs(shots, exist_ok=True)
    with Session(app, env=hermetic_env(tmp), tmp=tmp, size=SCREEN) as s:
        run(s, svc, shots)


def main():
    return run_against_service(__doc__, 4, ("Xvfb", "WebKitWebDriver", "import", "identify", "xdotool", "xwininfo",
                                            "node"), "movark-about-", fake_service, scenario)


if __name__ == "__main__":
    sys.exit(main())
