"""Whole-program smoke test of the GTK backend under Xvfb: driven by WebDriver,
then as a user would (xdotool, no automation) for the page's own close.

usage: smoke_test.py <smoke_app> [screenshot.png]
Exits 77 (skipped) when a tool is missing.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "tests", "whole_program"))
from harness import (SKIP, Session, check, hermetic_env, invoke, missing_tools, screenshot,  # noqa: E402
                     start_xvfb, stop, wait_until)


def scenario(d, env, shot):
    wait_until("the page and its bridge",
               lambda: d.eval("document.getElementById('status') && document.getElementById('status').textContent") == "bridge ready")
    url = d.s("GET", "/url")
    check("page served by the own scheme", url, "smoke://localhost/index.html")

    out = invoke(d, "ping", {"x": [1, "ç"]})
    check("invoke resolves with the answer", out,
          {"ok": True, "value": {"pong": {"x": [1, "ç"]}, "url": url, "window": "main"}})

    got = d.run('__native__.invoke("ping", {b: 1, a: {d: 2, c: 3}})'
                '.then(v => done([Object.keys(v), Object.keys(v.pong), Object.keys(v.pong.a)]))')
    check("an answer keeps the member order the native side wrote", got,
          [["window", "url", "pong"], ["b", "a"], ["d", "c"]])

    check("a refused command rejects with the ACL text", invoke(d, "secret"),
          {"ok": False, "error": "Command secret not allowed by ACL"})
    check("an ungranted framework command is refused", invoke(d, "plugin:window|frobnicate"),
          {"ok": False, "error": "Command plugin:window|frobnicate not allowed by ACL"})

    got = d.run("""
      const seen = [];
      __native__.listen("hello", e => { seen.push(e.payload); if (seen.length === 2) done(seen); })
        .then(() => __native__.invoke("emit_hello", {payload: {from: "native"}}))
        .then(() => __native__.emit("hello", "from page"))
        .catch(e => done("failed: " + e));
    """)
    check("native and page events reach a page listener", got, [{"from": "native"}, "from page"])

    got = d.run("""
      const got = [];
      const ch = new __native__.Channel(m => got.push(m));
      __native__.invoke("count", {n: 200, channel: ch})
        .then(n => setTimeout(() => done({n, inOrder: got.every((v, i) => v === i + 1), count: got.length}), 100))
        .catch(e => done("failed: " + e));
    """)
    check("a channel delivers every message in order", got, {"n": 200, "inOrder": True, "count": 200})

    d.run("""
      __native__.window.onResized(e => { window.__sizes = (window.__sizes || []).concat([e.payload]); })
        .then(() => done(1));
    """)
    d.s("POST", "/window/rect", {"width": 700, "height": 520})
    wait_until("a resize event", lambda: d.eval("(window.__sizes || []).length") > 0, 10)
    check("a resize of the window reaches the page", d.eval("window.__sizes.slice(-1)[0]"),
          {"width": 700, "height": 520})

    check("window state query", invoke(d, "plugin:window|is_maximized"), {"ok": True, "value": False})
    check("notification permission", invoke(d, "plugin:notification|is_permission_granted"),
          {"ok": True, "value": True})
    check("notify", invoke(d, "plugin:notification|notify", {"options": {"title": "T", "body": "B"}}),
          {"ok": True, "value": None})

    check("window.open is refused", d.eval("window.open('https://example.invalid/x') === null"), True)
    link = d.s("POST", "/element", {"using": "css selector", "value": "#out"})
    d.s("POST", f"/element/{list(link.values())[0]}/click", {})
    d.s("POST", "/execute/sync", {"script": "location.href = 'https://example.invalid/'; return 1", "args": []})
    time.sleep(1.0)
    check("an outside navigation leaves the page where it was", d.s("GET", "/url"), url)
    refusals = invoke(d, "refusals")["value"]
    check("the guard saw both", refusals,
          ["new-window:https://example.invalid/blank", "https://example.invalid/"])

    # The isolated world is out of the page's reach.
    check("the page world has no native handler",
          d.eval("!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.__native__)"
                 " && typeof window.__nativeRelayDeliver"), "undefined")

    check("the screen shows more than a blank window", screenshot(env, shot) > 4, True)


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                          timeout=15).stdout.split()


def map_state(env, win):
    out = subprocess.run(["xwininfo", "-id", win], env=env, capture_output=True, text=True, timeout=15)
    if out.returncode != 0:
        return None  # the window is gone
    return next((line.split(":")[1].strip() for line in out.stdout.splitlines()
                 if "Map State:" in line), None)


def page_close(app, tmp):
    """The page's own window.close() asks to close; the program's handler hides the window."""
    env = hermetic_env(os.path.join(tmp, "plain"))
    out_path = os.path.join(tmp, "plain-stdout.txt")
    procs = [start_xvfb(env)]
    try:
        with open(out_path, "w") as out:
            procs.append(subprocess.Popen([app, "--data-root", os.path.join(tmp, "plain-data")], env=env,
                                          stdout=out, stderr=subprocess.DEVNULL))
        app_proc = procs[-1]
        found = []
        wait_until("the window", lambda: found.extend(xdotool(env, "search", "--onlyvisible", "--name",
                                                              "^smoke$")) or found, 30)
        win = found[0]

        def closed():
            if "close requested" in open(out_path).read():
                return True
            # Clicked until the page has loaded and its button answers.
            xdotool(env, "mousemove", "--window", win, "120", "140", "click", "1")
            return False
        wait_until("the page's close", closed, 30, step=0.5)
        wait_until("the window hidden", lambda: map_state(env, win) == "IsUnMapped", 10)
        time.sleep(0.5)
        check("the page's window.close() hides the window and keeps it", map_state(env, win), "IsUnMapped")
        check("the program keeps running", app_proc.poll(), None)
    finally:
        stop(procs)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    missing = missing_tools("Xvfb", "WebKitWebDriver", "xdotool", "xwininfo", "import", "identify")
    if missing:
        print("SKIP: missing " + ", ".join(missing))
        return SKIP
    app = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="gtk-smoke-") as tmp:
        shot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.join(tmp, "shot.png")
        with Session(app, args=["--data-root", os.path.join(tmp, "appdata")],
                     env=hermetic_env(os.path.join(tmp, "wd")), tmp=tmp) as s:
            s.driver.s("POST", "/timeouts", {"script": 20000, "pageLoad": 5000})
            scenario(s.driver, s.env, shot)
        page_close(app, tmp)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
