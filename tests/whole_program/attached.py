"""The program started by the test itself, with its remote inspector on, and
driven by WebKitWebDriver attached to it (--target). The engine ends an
automation session when a page's process dies; attached, the test makes a new
session on the same running program.

in_private_network() runs the calling test again in a network namespace of
its own, so that what the program asks of the build's service port reaches
no service another test runs (an offered update would end the program).

Nothing here knows the program under test; callers pass its path.
"""
import os
import signal
import subprocess
import sys

from harness import SKIP, Driver, WebDriverError, free_port, start_xvfb, stop, wait_until

PRIVATE = "MOVARK_PRIVATE_NETWORK"


def in_private_network():
    """None inside a network namespace of the test's own; otherwise runs this
    test again inside one (bubblewrap) and returns its exit code, or SKIP."""
    if os.environ.get(PRIVATE) == "1":
        return None
    if subprocess.run(["bwrap", "--dev-bind", "/", "/", "--unshare-net", "true"],
                      stderr=subprocess.DEVNULL).returncode != 0:
        print("SKIP: bubblewrap cannot make a network namespace here")
        return SKIP
    os.environ[PRIVATE] = "1"
    return subprocess.run(["bwrap", "--dev-bind", "/", "/", "--unshare-net", "--die-with-parent", "--",
                           sys.executable, *sys.argv]).returncode


def _parent(pid):
    with open(f"/proc/{pid}/stat") as f:
        return int(f.read().rsplit(")", 1)[1].split()[1])


def descendants(root, name):
    """Pids below `root` whose program file is named `name`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        try:
            if os.path.basename(os.readlink(f"/proc/{pid}/exe")) != name:
                continue
            up = pid
            while up > 1:
                up = _parent(up)
                if up == root:
                    found.append(pid)
                    break
        except OSError:
            continue
    return found


class AttachedProgram:
    """Xvfb, `binary --automation` (after `prefix`, a wrapping command) and a
    WebKitWebDriver attached to it. `session()` makes a fresh WebDriver
    session on the running program and answers its driver."""

    def __init__(self, binary, env, prefix=()):
        self.binary, self.env, self.prefix = binary, dict(env), list(prefix)
        self.procs = []
        self.driver = None

    def __enter__(self):
        try:
            self.procs.append(start_xvfb(self.env))
            inspector = free_port()
            self.program = subprocess.Popen(
                self.prefix + [self.binary, "--automation"],
                env=dict(self.env, WEBKIT_INSPECTOR_SERVER=f"127.0.0.1:{inspector}"),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.procs.append(self.program)
            port = free_port()
            self.procs.append(subprocess.Popen(
                ["WebKitWebDriver", f"--port={port}", f"--target=127.0.0.1:{inspector}"],
                env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            self.driver = Driver(port)
            wait_until("the driver", lambda: self.driver.call("GET", "/status", timeout=2) is not None, 20)
            return self
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def session(self):
        """A new session; one whose page died is dropped first."""
        d = self.driver
        if d.session:
            try:
                d.s("DELETE", "", timeout=10)
            except (WebDriverError, OSError):
                pass
            d.session = None

        def made():
            d.session = d.call("POST", "/session", {"capabilities": {}}, timeout=60)["sessionId"]
            return True
        wait_until("a WebDriver session on the program", made, 30, 0.5)
        d.s("POST", "/timeouts", {"script": 20000})
        return d

    def page_processes(self):
        """The engine's web processes of the program: one per window."""
        return descendants(self.program.pid, "WebKitWebProcess")

    def kill(self, pid):
        os.kill(pid, signal.SIGKILL)

    def __exit__(self, *exc):
        if self.driver and self.driver.session:
            try:
                self.driver.s("DELETE", "", timeout=10)
            except (WebDriverError, OSError):
                pass
        stop(self.procs)
        return False
