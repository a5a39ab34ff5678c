"""Shared pieces of the whole-program tests, the backend demo's test and the
start-up benchmark: a private Xvfb display, a WebKitWebDriver session on a
program started with --automation, page and X11 helpers, the fake service,
and small checks.

Nothing here knows the program under test; callers pass its path and args.
"""
import ctypes
import ctypes.util
import fcntl
import json
import os
import re
import shutil
import socket
import ssl
import stat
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


# A wait ends when what it waits for holds; its limit only ends a test that
# would hang. A busy machine (a build and browsers beside the tests) takes
# several times as long as a quiet one, so no limit is shorter than this.
SLOWEST_WAIT_S = 90


def wait_until(what, probe, limit=20, step=0.1):
    end = time.time() + max(limit, SLOWEST_WAIT_S)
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


def free_display(first=None, span=400):
    """A display number with neither a lock file nor a socket in /tmp. Xvfb's
    own choice looks only at lock files, and an Xvfb in another network
    namespace whose lock file is gone takes over the same socket path, which is
    the one a sandboxed web process connects through."""
    first = 100 + os.getpid() % span if first is None else first
    for i in range(span):
        n = 100 + (first - 100 + i) % span
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    raise RuntimeError("no free X display")


def processes(match):
    """Pids whose program file path satisfies `match`."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            exe = os.readlink(f"/proc/{pid}/exe")
        except OSError:
            continue
        if match(exe):
            found.append(int(pid))
    return found


def start_xvfb(env, size="1280x800x24", tries=5):
    """Starts Xvfb on a display no other X server holds and sets DISPLAY in env."""
    first = None
    for _ in range(tries):
        number = free_display(first)
        r, w = os.pipe()
        proc = subprocess.Popen(["Xvfb", f":{number}", "-displayfd", str(w), "-screen", "0", size,
                                 "-nolisten", "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            display = f.readline().strip()
        if display:
            env["DISPLAY"] = ":" + display
            return proc
        # Taken between the look and the start: try the next one.
        proc.kill()
        proc.wait()
        first = number + 1
    raise RuntimeError("Xvfb did not start")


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
    """Xvfb + WebKitWebDriver + one automation session on `binary`. `helpers`
    are commands started on the display before the program (a tray host, say)."""

    def __init__(self, binary, args=(), env=None, tmp=None, window_manager=False, size="1280x800x24",
                 helpers=()):
        self.binary = binary
        self.window_manager = window_manager
        self.size = size
        self.helpers = [list(h) for h in helpers]
        self.args = list(args)
        self.own_tmp = tmp is None
        self.tmp = tmp or tempfile.mkdtemp(prefix="movark-wp-")
        self.env = env or hermetic_env(self.tmp)
        self.procs = []
        self.driver = None

    def __enter__(self):
        try:
            self.procs.append(start_xvfb(self.env, self.size))
            if self.window_manager:
                # Minimising and maximising need a window manager to act on them.
                self.procs.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL))
            for helper in self.helpers:
                self.procs.append(subprocess.Popen(helper, env=self.env, stdout=subprocess.DEVNULL,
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


# ---- page helpers (WebDriver)

def find(d, css):
    el = d.s("POST", "/element", {"using": "css selector", "value": css})
    return next(iter(el.values()))


def present(d, css):
    return d.eval(f"document.querySelector({json.dumps(css)}) !== null")


def click(d, css):
    d.s("POST", f"/element/{find(d, css)}/click", {})


def type_into(d, css, text):
    d.s("POST", f"/element/{find(d, css)}/value", {"text": text})


# The general tour starts by itself for a user new to a business and covers
# the panel; tests that click through the panel mark it seen for the seeded
# accounts before signing in (local storage outlives a restart).
TOUR_USERS = ("u1", "u2", "u3")
TOUR_BUSINESSES = ("b1", "b2", "b3", "b4")


def mark_tours_seen(d):
    keys = [f"kolvu_onboarding_seen:{u}:{b}" for u in TOUR_USERS for b in TOUR_BUSINESSES]
    d.eval(f"{json.dumps(keys)}.forEach((k) => localStorage.setItem(k, '1')) || true")



def sign_in_on_page(d, email="ayse@example.com", password="dogru-sifre", tour=False):
    """Signs in through the page's card as a user would; unless `tour`, the
    general tour is marked seen first so that it does not cover the panel."""
    if not tour:
        mark_tours_seen(d)
    type_into(d, 'input[type="email"]', email)
    type_into(d, 'input[autocomplete="current-password"]', password)
    click(d, 'button[type="submit"]')

# ---- the fake service

def service_port(fixtures):
    """The port the build's service origins name: the test build writes it
    beside its fixtures (service-port); 443 when it names none."""
    try:
        with open(os.path.join(fixtures, "service-port"), encoding="ascii") as f:
            return int(f.read().strip())
    except FileNotFoundError:
        return 443


def service_origin(fixtures):
    port = service_port(fixtures)
    return "https://localhost" + ("" if port == 443 else f":{port}")


def _private_folder(path):
    """True when path is a real folder of this user that nobody else may write to."""
    st = os.lstat(path)
    return stat.S_ISDIR(st.st_mode) and st.st_uid == os.getuid() and not st.st_mode & 0o022


def user_lock_folder():
    """A folder only this user writes to, for locks that must not meet another
    user's files: $XDG_RUNTIME_DIR, else movark-<uid> in the temporary folder."""
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    if runtime and os.path.isabs(runtime):
        try:
            if _private_folder(runtime):
                return runtime
        except OSError:
            pass
    folder = os.path.join(tempfile.gettempdir(), f"movark-{os.getuid()}")
    try:
        os.mkdir(folder, 0o700)
    except FileExistsError:
        pass
    if not _private_folder(folder):
        raise OSError(f"{folder} is not a private folder of this user")
    return folder


def port_lock(port):
    """Holds this user's lock of a service port until the returned file is closed;
    waits while another test of this user holds it. Another user's test on the
    same port makes the service's start fail instead (the port is taken)."""
    path = os.path.join(user_lock_folder(), f"movark-fake-service-{port}.lock")
    fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
    lock = os.fdopen(fd, "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
    except BaseException:
        lock.close()
        raise
    return lock


class FakeService:
    """The fake service (tests/fake-service) on the port the build's service
    origins name (service_port). One test of a user runs it at a time; with
    `demo`, seeded as `./dev.sh run` starts it, and `demo` is its account."""

    def __init__(self, server, fixtures, downloads=None, demo=False):
        self.server, self.fixtures, self.downloads, self.with_demo = server, fixtures, downloads, demo
        self.port = service_port(fixtures)
        self.origin = service_origin(fixtures)
        self.ctx = ssl.create_default_context(cafile=os.path.join(fixtures, "ca.pem"))
        self.demo = None

    def __enter__(self):
        self.lock = port_lock(self.port)
        self.proc = subprocess.Popen(
            ["node", self.server, "--cert", os.path.join(self.fixtures, "server.pem"),
             "--key", os.path.join(self.fixtures, "server.key"), "--port", str(self.port)]
            + (["--downloads", self.downloads] if self.downloads else [])
            + (["--demo"] if self.with_demo else []),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        if "listening" not in line:
            err = self.proc.stderr.read()
            self.proc.kill()
            self.proc.wait()
            self.lock.close()
            raise OSError(f"fake service did not start on port {self.port}: {line}{err}")
        if self.with_demo:
            m = re.match(r"demo account: (\S+) / (\S+)$", self.proc.stdout.readline().strip())
            self.demo = (m.group(1), m.group(2)) if m else None
        return self

    def url(self, path):
        return self.origin + path

    def log(self):
        with urllib.request.urlopen(self.url("/__test/log"), context=self.ctx, timeout=5) as r:
            return json.loads(r.read())

    def count(self, path):
        return sum(1 for r in self.log() if r["path"] == path)

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(5)
        self.lock.close()
        return False


def run_against_service(doc, nargs, tools, prefix, start, scenario):
    """The frame of a test against the fake service, as its main(): checks the
    arguments and tools, makes a scratch folder, starts the service
    `start(args, tmp)` returns and runs `scenario(args, tmp, svc)`; cleans up
    and prints PASS. Arguments are made absolute. Returns the exit code:
    2 for wrong usage, 77 (skipped) for a missing tool or a service that cannot start."""
    if len(sys.argv) != nargs + 1:
        print(doc)
        return 2
    missing = missing_tools(*tools)
    if missing:
        print("SKIP: missing " + ", ".join(missing))
        return SKIP
    args = [os.path.abspath(a) for a in sys.argv[1:]]
    tmp = tempfile.mkdtemp(prefix=prefix)
    try:
        try:
            svc = start(args, tmp).__enter__()
        except OSError as e:
            print(f"SKIP: {e}")
            return SKIP
        try:
            scenario(args, tmp, svc)
        finally:
            svc.__exit__(None, None, None)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")
    return 0


def fake_service(args, _tmp):
    """The fake service of a test called with <program> <fixtures dir> <server.mjs> ..."""
    return FakeService(args[2], args[1])


# ---- X11 (through Xlib, as a window manager or a taskbar sees a window)

class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _xlib():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.c_void_p]
    xlib.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
        ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_void_p)]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XFlush.argtypes = xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return xlib


class _Display:
    def __init__(self, env):
        self.xlib = _xlib()
        self.dpy = self.xlib.XOpenDisplay(env["DISPLAY"].encode())
        if not self.dpy:
            raise RuntimeError("cannot open " + env["DISPLAY"])

    def atom(self, name):
        return self.xlib.XInternAtom(self.dpy, name.encode(), 0)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.xlib.XCloseDisplay(self.dpy)
        return False


def request_close(env, window):
    """Asks a window to close the way a window manager's close button does (WM_DELETE_WINDOW)."""
    with _Display(env) as x:
        ev = _Event()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = int(window, 0) if isinstance(window, str) else int(window)
        ev.xclient.message_type = x.atom("WM_PROTOCOLS")
        ev.xclient.format = 32
        ev.xclient.data[0] = x.atom("WM_DELETE_WINDOW")
        x.xlib.XSendEvent(x.dpy, ev.xclient.window, 0, 0, ctypes.byref(ev))
        x.xlib.XFlush(x.dpy)


def cardinal_property(env, window, name):
    """A window's 32-bit property (such as _NET_WM_ICON) as a list of numbers;
    None when the window does not have it."""
    with _Display(env) as x:
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        items, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = x.xlib.XGetWindowProperty(
            x.dpy, int(window, 0) if isinstance(window, str) else int(window), x.atom(name), 0,
            1 << 24, 0, 0, ctypes.byref(actual_type), ctypes.byref(actual_format),
            ctypes.byref(items), ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            if actual_format.value != 32:
                return None
            # Xlib hands 32-bit items over as C longs.
            return list((ctypes.c_ulong * items.value).from_address(data.value))
        finally:
            x.xlib.XFree(data)


# The page in the main window, driven through WebDriver.

MAIN_URL = "zozavaza://localhost/index.html"


def page_ready(d):
    """The main page has loaded and shows the sign-in card or the panel."""
    return (d.s("GET", "/url", timeout=5) == MAIN_URL and d.eval("document.readyState") == "complete"
            and (present(d, '[data-testid="auth-card"]') or present(d, '[data-testid="panel"]')))


def button(text, inside=""):
    """XPath of a button by its text, optionally inside an element with that test id."""
    scope = f'//*[@data-testid="{inside}"]' if inside else ""
    return f'{scope}//button[normalize-space()="{text}"]'


def click_xpath(d, xpath):
    el = d.s("POST", "/element", {"using": "xpath", "value": xpath})
    d.s("POST", f"/element/{next(iter(el.values()))}/click", {})


def text_of(d, css):
    return d.eval(f"(e => e && e.textContent)(document.querySelector({json.dumps(css)}))")


def window_handles(d):
    return d.s("GET", "/window/handles")


def switch_window(d, handle):
    d.s("POST", "/window", {"handle": handle})
