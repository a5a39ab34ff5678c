#!/usr/bin/env python3
"""Whole-program smoke test of the GTK backend under Xvfb, driven by WebDriver.

usage: smoke_test.py <smoke_app> [screenshot.png]
Exits 77 (skipped) when Xvfb or WebKitWebDriver is missing.
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SKIP = 77


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"{method} {path}: {e.code} {e.read()[:500]!r}") from None

    def s(self, method, path, body=None, timeout=60):
        return self.call(method, f"/session/{self.session}{path}", body, timeout)

    def run(self, script):
        """Runs an async script; `done` is its completion callback."""
        wrapped = "const done = arguments[arguments.length - 1];\n" + script
        return self.s("POST", "/execute/async", {"script": wrapped, "args": []})

    def eval(self, expression):
        return self.s("POST", "/execute/sync", {"script": "return " + expression, "args": []})


def wait_until(what, probe, limit=20):
    end = time.time() + limit
    while time.time() < end:
        try:
            if probe():
                return
        except (RuntimeError, OSError):
            pass
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def check(name, got, want):
    if got != want:
        raise AssertionError(f"{name}: got {got!r}, want {want!r}")
    print(f"ok - {name}")


def start_xvfb(env):
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        display = f.readline().strip()
    if not display:
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    env["DISPLAY"] = ":" + display
    return proc


INVOKE = """
__native__.invoke(%s, %s).then(v => done({ok: true, value: v}), e => done({ok: false, error: e}));
"""


def invoke(d, cmd, args=None):
    return d.run(INVOKE % (json.dumps(cmd), json.dumps(args or {})))


def scenario(d, env, shot):
    wait_until("the page and its bridge",
               lambda: d.eval("document.getElementById('status') && document.getElementById('status').textContent") == "bridge ready")
    url = d.s("GET", "/url")
    check("page served by the own scheme", url, "smoke://localhost/index.html")

    out = invoke(d, "ping", {"x": [1, "ç"]})
    check("invoke resolves with the answer", out,
          {"ok": True, "value": {"pong": {"x": [1, "ç"]}, "url": url, "window": "main"}})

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

    subprocess.run(["import", "-window", "root", shot], env=env, check=True, timeout=30)
    check("screenshot written", os.path.getsize(shot) > 1000, True)
    colours = subprocess.run(["identify", "-format", "%k", shot], env=env, capture_output=True,
                             text=True, check=True).stdout
    check("the screen shows more than a blank window", int(colours) > 4, True)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    app = os.path.abspath(sys.argv[1])
    if not shutil.which("Xvfb") or not shutil.which("WebKitWebDriver"):
        print("SKIP: Xvfb or WebKitWebDriver missing")
        return SKIP
    tmp = tempfile.mkdtemp(prefix="gtk-smoke-")
    shot = sys.argv[2] if len(sys.argv) > 2 else os.path.join(tmp, "shot.png")
    env = dict(os.environ, GDK_BACKEND="x11", WEBKIT_DISABLE_COMPOSITING_MODE="1",
               XDG_DATA_HOME=os.path.join(tmp, "data"), XDG_CACHE_HOME=os.path.join(tmp, "cache"))
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    procs = []
    d = None
    try:
        procs.append(start_xvfb(env))
        port = free_port()
        procs.append(subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        d = Driver(port)
        wait_until("the driver", lambda: d.call("GET", "/status", timeout=2) is not None, 20)
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": app, "args": ["--automation", "--data-root", os.path.join(tmp, "appdata")]}}}}
        d.session = d.call("POST", "/session", caps, timeout=60)["sessionId"]
        d.s("POST", "/timeouts", {"script": 20000, "pageLoad": 5000})
        scenario(d, env, shot)
        print("PASS")
        return 0
    finally:
        if d and d.session:
            try:
                d.s("DELETE", "", timeout=10)
            except Exception:
                pass
        for p in reversed(procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(tmp, ignore_errors=True) if len(sys.argv) <= 2 else None


if __name__ == "__main__":
    sys.exit(main())
