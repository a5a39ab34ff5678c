"""The real movark_setup on a machine without WebKitGTK, made with
bubblewrap: /dev/null is bound over the library file for the process, so
loading it fails as it would where it is not installed.

The setup program ends with 0 at once and the installer package starts
interactively; the package needs GTK alone, installs from its own window, and
its log line tells which mode ran. Run as the test's user and, when that is
root, again as an unprivileged user.

The temporary directory already holds a folder "movark-setup-<uid>" open to
everyone, made by the test's user (another user, for the unprivileged run):
the setup leaves it alone and writes the package into a fresh private folder,
which is gone once the setup has ended.

usage: setup_fallback_test.py <movark_setup> <window part module>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from harness import SKIP, check, missing_tools, processes, start_xvfb, stop, wait_until
from setup_screen import scratch_env

WEBKIT = "libwebkit2gtk-4.1.so.0"
NOBODY = 65534


def loaded_libraries(path):
    """Resolved paths of the libraries `path` loads, by ldd."""
    out = subprocess.run(["ldd", path], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        parts = line.split("=>")
        if len(parts) == 2 and parts[1].split() and parts[1].split()[0].startswith("/"):
            found[parts[0].strip()] = os.path.realpath(parts[1].split()[0])
    return found


def xdo(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                          timeout=30).stdout.strip()


def as_user(uid):
    return [] if uid == os.geteuid() else ["setpriv", f"--reuid={uid}", f"--regid={uid}",
                                           "--clear-groups"]


def report_no_window(env, log):
    """What there is to see when the package's window never came: CI keeps
    only the output."""
    if os.path.exists(log):
        with open(log) as f:
            print(f"package log: {f.read().strip()!r}", flush=True)
    else:
        print("package log: none", flush=True)
    running = processes(lambda exe: "/movark-setup-" in exe)
    print(f"package processes: {running or 'none'}", flush=True)
    for root, _, files in os.walk(env["TMPDIR"]):
        for name in files:
            print(f"temporary file: {os.path.join(root, name)}", flush=True)
    shown = subprocess.run(["xdotool", "search", "--name", "."], env=env, capture_output=True,
                           text=True, timeout=30)
    names = [xdo(env, "getwindowname", w) for w in shown.stdout.split()[:20]]
    print(f"windows: {names} {shown.stderr.strip()}", flush=True)


def run_case(binary, hidden, uid, display):
    tmp = tempfile.mkdtemp(prefix="movark-setup-fallback-")
    try:
        env = scratch_env(tmp)
        env["DISPLAY"] = display
        env["NO_AT_BRIDGE"] = "1"  # no accessibility bus here
        if uid != os.geteuid():
            for root, dirs, files in os.walk(tmp):
                for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                    os.chown(name, uid, uid)
        planted = os.path.join(env["TMPDIR"], f"movark-setup-{uid}")
        os.mkdir(planted)
        os.chmod(planted, 0o777)
        data = env["XDG_DATA_HOME"]
        log = os.path.join(data, "movark-package.log")
        setup = subprocess.run(as_user(uid) + ["bwrap", "--dev-bind", "/", "/",
                                               "--ro-bind", "/dev/null", hidden, binary],
                               env=env, timeout=60)
        check("setup exit code", setup.returncode, 0)
        check("its own folder removed, the planted one left empty", os.listdir(env["TMPDIR"]),
              [os.path.basename(planted)])
        check("nothing put in the planted folder", os.listdir(planted), [])

        wid = None

        def package_window():
            nonlocal wid
            wid = xdo(env, "search", "--onlyvisible", "--name", "^Movark Setup$").split("\n")[0]
            return bool(wid)
        try:
            wait_until("the package's own window", package_window, 30)
        except AssertionError:
            report_no_window(env, log)
            raise
        xdo(env, "windowfocus", "--sync", wid)

        # Return installs, then closes once the install is done.
        def closed():
            if os.path.exists(log):
                return True
            xdo(env, "key", "Return")
            time.sleep(0.5)
            return os.path.exists(log)
        wait_until("the package to install and close", closed, 60, 0)
        with open(log) as f:
            lines = f.read().splitlines()
        check("one package run", len(lines), 1)
        check("package mode and result", lines[0].split(" ", 2)[2], "mode=interactive result=ok")
        check("package ran as the user", os.stat(log).st_uid, uid)
        check("program installed", os.path.isfile(os.path.join(data, "Movark", "Movark")), True)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, window_part = sys.argv[1], sys.argv[2]
    missing = missing_tools("Xvfb", "xdotool", "bwrap", "ldd")
    if missing:
        print("skip: missing " + ", ".join(missing))
        return SKIP
    if subprocess.run(["bwrap", "--dev-bind", "/", "/", "true"]).returncode != 0:
        print("skip: bubblewrap cannot make a sandbox here")
        return SKIP

    front = loaded_libraries(binary)
    check("the front loads no toolkit", sorted(n for n in front if "gtk" in n or "webkit" in n), [])
    part = loaded_libraries(window_part)
    check("the window part loads WebKitGTK", WEBKIT in part, True)
    users = [os.geteuid()]
    if os.geteuid() == 0:
        probe = subprocess.run(as_user(NOBODY) + ["bwrap", "--dev-bind", "/", "/", "test", "-x", binary])
        if probe.returncode == 0:
            users.append(NOBODY)
        else:
            print("note - the unprivileged user cannot run bubblewrap or the program here", flush=True)

    env = dict(os.environ)
    xvfb = start_xvfb(env)
    try:
        for uid in users:
            print(f"# uid {uid}", flush=True)
            run_case(binary, part[WEBKIT], uid, env["DISPLAY"])
        return 0
    finally:
        stop([xvfb])


if __name__ == "__main__":
    sys.exit(main())
