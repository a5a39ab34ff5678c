#!/usr/bin/env python3
"""Whole-program test of movark_desktop under Xvfb, driven through WebKitWebDriver.

usage: desktop_test.py <movark_desktop> <screenshot.png>
The program runs with a temporary HOME and XDG folders. Exits 77 (skipped)
when Xvfb or WebKitWebDriver is missing.
"""
import os
import subprocess
import sys

from harness import SKIP, Session, WebDriverError, check, invoke, missing_tools, screenshot, wait_until

MAIN_URL = "zozavaza://localhost/index.html"
OUTSIDE = "https://example.invalid/"


def main_page_loaded(d):
    return (d.s("GET", "/url", timeout=5) == MAIN_URL
            and d.eval("document.readyState") == "complete"
            and d.eval("typeof window.__native__") == "object")


def scenario(s, shot):
    d = s.driver
    # Refused navigations come back as page-load timeouts; keep them short.
    d.s("POST", "/timeouts", {"script": 20000, "pageLoad": 4000})
    wait_until("the main page and its bridge", lambda: main_page_loaded(d), 30)
    check("the main window shows the embedded index page", d.s("GET", "/url"), MAIN_URL)
    titles = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Movark$"], env=s.env,
                            capture_output=True, text=True, timeout=10).stdout.split()
    check("one visible window is titled Movark", len(titles), 1)

    check("app_version answers the program's version", invoke(d, "app_version"),
          {"ok": True, "value": "1.0.21"})
    check("a widget-only command is refused in the main window", invoke(d, "widget_status"),
          {"ok": False, "error": "Command widget_status not allowed by ACL"})

    refused = None
    try:
        d.s("POST", "/url", {"url": OUTSIDE})
    except WebDriverError as e:
        refused = e.error
    check("a navigation to an outside https address never loads", refused, "timeout")
    check("the window stays on its own page", d.s("GET", "/url"), MAIN_URL)
    check("the bridge still answers after the refusal", invoke(d, "app_version"),
          {"ok": True, "value": "1.0.21"})

    colours = screenshot(s.env, shot)
    print(f"screenshot: {shot}")
    check("the screen shows the rendered page, not a blank window", colours > 4, True)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    missing = missing_tools("Xvfb", "WebKitWebDriver", "import", "identify", "xdotool")
    if missing:
        print("SKIP: missing " + ", ".join(missing))
        return SKIP
    app, shot = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(os.path.dirname(shot), exist_ok=True)
    with Session(app) as s:
        scenario(s, shot)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
