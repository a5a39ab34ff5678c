"""The browser a user would otherwise use, as a peer in the benchmarks: Debian's
full Chromium (not its headless shell, which draws no window) in one window of
the program's size on the benchmark's Xvfb screen, driven by chromedriver,
showing the same export of the panel (the build's renderer-out, served from
a local origin as the page tests serve it) against the same local service.

Its memory is read over all its processes (not chromedriver's), by kind:
browser, renderer, gpu, utility, zygote and other helpers.
"""
import os
import subprocess
import tempfile

from harness import Driver, free_port, stop, wait_until

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
HERE = os.path.dirname(os.path.abspath(__file__))
STATIC_SERVER = os.path.join(HERE, "..", "..", "tests", "page", "static-server.mjs")
# The program's main window (desktop/src/main/setup.cpp).
WINDOW = (1280, 800)

SERVE = """
const { serveExport } = await import(process.argv[1]);
const site = await serveExport(process.argv[2]);
console.log(site.url);
"""


def available():
    return os.access(CHROMIUM, os.X_OK) and os.access(CHROMEDRIVER, os.X_OK)


def export_of(build):
    """The build's web export, the one its program carries."""
    return os.path.join(build, "renderer-out")


def serve_export(folder):
    """(process, origin) of the export served at the root of a local origin."""
    proc = subprocess.Popen(["node", "--input-type=module", "-e", SERVE, os.path.abspath(STATIC_SERVER),
                             folder], stdout=subprocess.PIPE, text=True)
    origin = proc.stdout.readline().strip()
    if not origin.startswith("http://"):
        stop([proc])
        raise RuntimeError(f"the export's server did not start: {origin!r}")
    return proc, origin


class ChromiumBrowser:
    """chromedriver with one session of a full Chromium on env's display, at `origin`."""

    def __init__(self, env, origin, ready_css=None):
        self.env = env
        self.profile = tempfile.mkdtemp(prefix="movark-chromium-", dir=env.get("HOME"))
        port = free_port()
        self.proc = subprocess.Popen([CHROMEDRIVER, f"--port={port}"], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.d = Driver(port)
        wait_until("chromedriver", lambda: self.d.call("GET", "/status", timeout=2) is not None, 20)
        args = [f"--window-size={WINDOW[0]},{WINDOW[1]}", "--window-position=0,0", f"--user-data-dir={self.profile}",
                "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--password-store=basic", "--use-mock-keychain"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses its sandbox to root
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome", "acceptInsecureCerts": True,  # the service's test certificate
            # No "controlled by automated software" bar: the page gets the window's full height.
            # Nor its offer to save the password over the panel once signed in (a user dismisses it).
            "goog:chromeOptions": {"binary": CHROMIUM, "args": args, "excludeSwitches": ["enable-automation"],
                                   "prefs": {"credentials_enable_service": False,
                                             "profile.password_manager_enabled": False}}}}}
        self.d.session = self.d.call("POST", "/session", caps, timeout=120)["sessionId"]
        self.d.s("POST", "/timeouts", {"script": 180000})
        self.d.s("POST", "/url", {"url": origin + "/"}, timeout=120)

    def pids(self):
        """Pids of Chromium's processes (chromedriver's descendants, not chromedriver)."""
        children = {}
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/stat") as f:
                    children.setdefault(int(f.read().rsplit(")", 1)[1].split()[1]), []).append(int(pid))
            except OSError:
                continue
        out, todo = [], list(children.get(self.proc.pid, []))
        while todo:
            pid = todo.pop()
            out.append(pid)
            todo.extend(children.get(pid, []))
        return out

    def close(self):
        try:
            self.d.s("DELETE", "", timeout=30)
        except Exception:
            pass
        stop([self.proc])


def chromium_kind(pid):
    """browser, renderer, gpu, utility, zygote or other (crashpad and the like)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            # Chromium's helpers rewrite their command line as one line with spaces.
            args = f.read().replace(b"\0", b" ").split()
    except OSError:
        return "other"
    kind = next((a[len(b"--type="):].decode() for a in args if a.startswith(b"--type=")), None)
    if kind is None:
        return "browser" if args and b"chrom" in os.path.basename(args[0]) else "other"
    return {"gpu-process": "gpu"}.get(kind, kind if kind in ("renderer", "utility", "zygote") else "other")


def kib(path, name):
    """A /proc field in KiB (`VmRSS` of status, `Pss` of smaps_rollup), or None."""
    try:
        with open(path) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def memory_by_kind(pids, kind_of):
    """({kind: PSS KiB summed}, total KiB, whether every process gave PSS), VmRSS where PSS is unreadable."""
    parts, total, all_pss = {}, 0, True
    for p in pids:
        size = kib(f"/proc/{p}/smaps_rollup", "Pss")
        if size is None:
            all_pss = False
            size = kib(f"/proc/{p}/status", "VmRSS") or 0
        kind = kind_of(p)
        parts[kind] = parts.get(kind, 0) + size
        total += size
    return parts, total, all_pss


def largest_renderer_rss(pids):
    """VmRSS (KiB) of the largest renderer: the page's, as the program's web process."""
    return max((kib(f"/proc/{p}/status", "VmRSS") or 0 for p in pids if chromium_kind(p) == "renderer"),
               default=0)
