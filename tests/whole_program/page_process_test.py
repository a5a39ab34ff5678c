#!/usr/bin/env python3
"""Whole-program test of a window whose page's process dies: the real
movark_desktop test build under Xvfb, in a network namespace of its own. The
engine's web process behind a window is killed as the system's out-of-memory
killer would (SIGKILL).

1. The main window loads its page again, which answers input and commands.
2. Killed again soon after, it shows its built-in page, whose reload button
   brings the page back.
3. The widget window (a web process of its own) loads its page again too.

usage: page_process_test.py <movark_desktop> <screenshot dir>
Exits 77 (skipped) when a tool is missing.
"""
import os
import sys
import tempfile
import shutil

from attached import AttachedProgram, in_private_network
from harness import (MAIN_URL, SKIP, check, click, hermetic_env, invoke, missing_tools, page_ready,
                     present, screenshot, switch_window, text_of, type_into, wait_until,
                     window_handles)

CRASH_URL = "zozavaza://localhost/__crashed/index.html"
WIDGET_URL = "zozavaza://localhost/widget.html"


def url_of(d):
    return d.s("GET", "/url", timeout=5)


def mark(d):
    """Marks the page that is shown now; a page loaded again has no mark."""
    d.eval("(window.__beforeKill = true)")


def reloaded(d, url):
    return url_of(d) == url and d.eval("document.readyState") == "complete" and \
        d.eval("window.__beforeKill === undefined")


def kill_and_attach(p, pid, gone):
    """Kills a page process and, once the window has a new one, attaches a new
    session: the engine ended the old one with the page. `gone`: every page
    process killed so far; the killed one is added."""
    windows = len(p.page_processes())
    p.kill(pid)
    gone.add(pid)
    wait_until("a new page process",
               lambda: len([q for q in p.page_processes() if q not in gone]) == windows, 40)
    return p.session()


def the_new_one(p, gone):
    new = [pid for pid in p.page_processes() if pid not in gone]
    check("one page process not seen before", len(new), 1)
    return new[0]


def main_window(p, shots):
    d = p.session()
    wait_until("the page", lambda: page_ready(d), 40)
    first = p.page_processes()
    check("one page process for the main window", len(first), 1)

    mark(d)
    gone = set()
    d = kill_and_attach(p, first[0], gone)
    wait_until("the page loaded again", lambda: reloaded(d, MAIN_URL) and page_ready(d), 40)
    type_into(d, 'input[type="email"]', "ayse@example.com")
    check("the page takes input", d.eval("document.querySelector('input[type=\"email\"]').value"),
          "ayse@example.com")
    check("the page reaches the program", invoke(d, "app_version"), {"ok": True, "value": "1.0.21"})

    # Soon after, again: the built-in page. The first kill is within the
    # short time on any machine; one more covers a reload slower than that.
    shown = False
    for _ in range(2):
        d = kill_and_attach(p, the_new_one(p, gone), gone)
        wait_until("the page or the built-in page",
                   lambda: url_of(d) == CRASH_URL or (reloaded(d, MAIN_URL) and page_ready(d)), 40)
        if url_of(d) == CRASH_URL:
            shown = True
            break
        mark(d)
    check("the built-in page after the page died again soon", shown, True)
    wait_until("the built-in page drawn", lambda: present(d, '[data-testid="crash-page-reload"]'), 20)
    check("the built-in page says so", text_of(d, '[data-testid="crash-page"] h1'), "Sayfa kapandı")
    path = os.path.join(shots, "crash_page.png")
    check("the built-in page is drawn", screenshot(p.env, path) > 4, True)
    print(f"screenshot: {path}", flush=True)

    click(d, '[data-testid="crash-page-reload"]')
    wait_until("the page back from the built-in page", lambda: page_ready(d), 40)
    check("the reload button brings the page back", url_of(d), MAIN_URL)
    return d


def widget_window(p, d):
    main = d.s("GET", "/window")
    seen = set(p.page_processes())
    check("the widget opens", invoke(d, "widget_toggle")["ok"], True)
    wait_until("the widget window", lambda: len(window_handles(d)) == 2, 20)
    switch_window(d, next(h for h in window_handles(d) if h != main))
    wait_until("the widget page", lambda: present(d, '[data-testid="widget-card"]'), 20)
    wait_until("the widget's own page process", lambda: len(set(p.page_processes()) - seen) == 1, 20)
    mark(d)
    d = kill_and_attach(p, the_new_one(p, seen), set())
    wait_until("the widget window", lambda: len(window_handles(d)) == 2, 20)
    for handle in window_handles(d):
        switch_window(d, handle)
        if url_of(d) == WIDGET_URL:
            break
    wait_until("the widget page loaded again",
               lambda: reloaded(d, WIDGET_URL) and present(d, '[data-testid="widget-card"]'), 40)
    check("the widget page reaches the program", invoke(d, "widget_status")["ok"], True)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    missing = missing_tools("Xvfb", "WebKitWebDriver", "bwrap", "import", "identify")
    if missing:
        print("SKIP: missing " + ", ".join(missing))
        return SKIP
    outer = in_private_network()
    if outer is not None:
        return outer
    app, shots = (os.path.abspath(a) for a in sys.argv[1:])
    os.makedirs(shots, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="movark-page-process-")
    try:
        with AttachedProgram(app, hermetic_env(tmp)) as p:
            d = main_window(p, shots)
            widget_window(p, d)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
