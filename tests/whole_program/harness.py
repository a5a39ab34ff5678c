"""Shared pieces of the whole-program tests and the start-up benchmark: a
private Xvfb display, a WebKitWebDriver session on a program started with
--automation, and small checks.

Nothing here knows the program under test; callers pass its path and args.
"""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

SKIP = 77


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def missing_tools(*tools):
    return [t for t in tools if not shutil.which(t)]


class WebDriverError(RuntimeError):
    def __init__(self, method, path, status, body):
        self.status = status
        try:
            value = json.loads(body).get("value", {})
        except ValueError:
            value = {}
        self.error = value.get("error", "") if isinstance(value, dict) else ""
        super().__init__(f"{method} {path}: {status} {body[:500]!r}")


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
            raise WebDriverError(method, path, e.code, e.read().decode("utf-8", "replace")) from None

    def s(self, method, path, body=None, timeout=60):
        return self.call(method, f"/session/{self.session}{path}", body, timeout)

    def run(self, script):
        """Runs an async script; `done` is its completion callback."""
        wrapped = "const done = arguments[arguments.length - 1];\n" + script
        return self.s("POST", "/execute/async", {"script": wrapped, "args": []})

    def eval(self, expression):
        return self.s("POST", "/execute/sync", {"script": "return " + expression, "args": []})


INVOKE = """
window.__native__.invoke(%s, %s).then(v => done({ok: true, value: v}),
                                       e => done({ok: false, error: String(e && e.message || e)}));
"""


def invoke(d, cmd, args=None):
    """The page's view of a command: {ok, value} or {ok: false, error: text}."""
    return d.run(INVOKE % (json.dumps(cmd), json.dumps(args if args is not None else {})))


def wait_until(what, probe, limit=20, step=0.1):
    end = time.time() + limit
    last = None
    while time.time() < end:
        try:
            if probe():
                return
        except (RuntimeError, OSError) as e:
            last = e
        time.sleep(step)
    raise AssertionError(f"timed out waiting for {what}" + (f" (last error: {last})" if last else ""))


def check(name, got, want):
    if got != want:
        raise AssertionError(f"{name}: got {got!r}, want {want!r}")
    print(f"ok - {name}", flush=True)


def start_xvfb(env, size="1280x800x24"):
    """Starts Xvfb on a display it picks itself and sets DISPLAY in env."""
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", size, "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        display = f.readline().strip()
    if not display:
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    env["DISPLAY"] = ":" + display
    return proc


def hermetic_env(tmp):
    """An environment whose home and XDG folders are all under tmp."""
    env = dict(os.environ, GDK_BACKEND="x11", WEBKIT_DISABLE_COMPOSITING_MODE="1", HOME=tmp)
    for var, sub in (("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                     ("XDG_CONFIG_HOME", "config"), ("XDG_STATE_HOME", "state")):
        env[var] = os.path.join(tmp, sub)
        os.makedirs(env[var], exist_ok=True)
    # No session bus: nothing outside the test may be reached or started.
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    return env


def stop(procs):
    for p in reversed(procs):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


class Session:
    """Xvfb + WebKitWebDriver + one automation session on `binary`."""

    def __init__(self, binary, args=(), env=None, tmp=None, window_manager=False):
        self.binary = binary
        self.window_manager = window_manager
        self.args = list(args)
        self.own_tmp = tmp is None
        self.tmp = tmp or tempfile.mkdtemp(prefix="movark-wp-")
        self.env = env or hermetic_env(self.tmp)
        self.procs = []
        self.driver = None

    def __enter__(self):
        try:
            self.procs.append(start_xvfb(self.env))
            if self.window_manager:
                # Minimising and maximising need a window manager to act on them.
                self.procs.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL))
            port = free_port()
            self.procs.append(subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            d = Driver(port)
            wait_until("the driver", lambda: d.call("GET", "/status", timeout=2) is not None, 20)
            caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
                "binary": self.binary, "args": ["--automation"] + self.args}}}}
            d.session = d.call("POST", "/session", caps, timeout=60)["sessionId"]
            self.driver = d
            return self
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def __exit__(self, *exc):
        if self.driver and self.driver.session:
            try:
                self.driver.s("DELETE", "", timeout=10)
            except Exception:
                pass
        stop(self.procs)
        if self.own_tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
        return False


def screenshot(env, path):
    """The whole screen of env's display as PNG; returns the number of colours in it."""
    subprocess.run(["import", "-window", "root", path], env=env, check=True, timeout=30)
    out = subprocess.run(["identify", "-format", "%k", path], env=env, capture_output=True,
                         text=True, check=True).stdout
    return int(out)
